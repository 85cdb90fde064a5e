/*
 * Checks the path of a log line's colour tags from text to runs, to the terminal line and to the
 * labels of the on-screen console. The tag tests call the splitting and rendering functions
 * directly and need no runtime. The view tests build a canvas with a console and its view on one
 * object, log through Log, and let a frame pass before they read the labels, since the view is
 * brought up to date by the frame and not by the log call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/LogConsole.h"
#include "engine/services/LogConsoleView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

constexpr Color kRed{1, 0, 0, 1};
const Color kGreen = *Color::FromHex("#00FF00");

// An empty color means that no known tag covers the text. The defaulted comparison lets a whole
// vector of pieces be checked in one EXPECT_EQ.
struct Piece {
    std::string text;
    std::optional<Color> color;
    bool operator==(const Piece&) const = default;
};

// Copies each run's text into a string of its own, so an expected list can be written as plain
// literals and compared by value.
std::vector<Piece> Split(std::string_view text) {
    std::vector<ColorRun> runs;
    SplitColorTags(text, runs);
    std::vector<Piece> out;
    for (const ColorRun& r : runs)
        out.push_back({std::string(r.text), r.color});
    return out;
}

} // namespace

TEST(ColorTags, ALineSplitsIntoRunsWithTheColourOfTheInnermostOpenTag) {
    struct Case {
        const char* text;
        std::vector<Piece> runs;
    };
    // Tags nest like a stack: in the fourth row " d" goes back to green once the inner red closes.
    // An unknown colour name is still taken out as a tag but colours nothing, an unclosed tag
    // colours up to the end, and a stray closing tag vanishes yet still cuts the text into two
    // runs. An opening without its ">" is ordinary text.
    const Case cases[] = {
        {"plain", {{"plain", std::nullopt}}},
        {"", {}},
        {"<color=red>Red</color> rest", {{"Red", kRed}, {" rest", std::nullopt}}},
        {"a <color=#00FF00>b <color=red>c</color> d</color> e",
         {{"a ", std::nullopt}, {"b ", kGreen}, {"c", kRed}, {" d", kGreen}, {" e", std::nullopt}}},
        {"<color=nosuch>x</color>", {{"x", std::nullopt}}},
        {"<color=red>open", {{"open", kRed}}},
        {"stray</color> end", {{"stray", std::nullopt}, {" end", std::nullopt}}},
        {"1 <color=red 2", {{"1 <color=red 2", std::nullopt}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text), c.runs) << c.text;
    EXPECT_EQ(ColorTagColor("yellow"), (Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}));
    // A colour with the right length but digits that are not hexadecimal is no colour at all, not
    // a partly read one.
    EXPECT_EQ(ColorTagColor("#zz0000"), std::nullopt);
    // Red's 1, 0, 0 become 255;0;0 in the escape, and the reset comes before the untagged "b" so
    // that the colour does not leak into it.
    EXPECT_EQ(RenderColorTags("<color=red>a</color>b", true), "\x1b[38;2;255;0;0ma\x1b[0mb");
}

TEST(ColorTags, TheTerminalLineNamesTheLevelAndShowsTheTextWithoutItsTags) {
    // A captured stream is no terminal: the tags are dropped, not turned into escapes. The long line
    // is past the room a line is composed in without the heap.
    const std::string longText(700, 'x');
    struct Row {
        LogLevel level;
        std::string text, shown;
    };
    const Row rows[] = {
        {LogLevel::Info, "<color=red>Red</color> rest", "[info] Red rest\n"},
        {LogLevel::Warning, "1 <color=red 2", "[warning] 1 <color=red 2\n"},
        {LogLevel::Error, "<color=#00FF00>" + longText + "</color>", "[error] " + longText + "\n"},
        {LogLevel::Info, "", "[info] \n"},
    };
    for (const Row& row : rows) {
        // GetCapturedStderr also ends the capture, so each row has to start a new one before it
        // writes.
        testing::internal::CaptureStderr();
        Log::Write(row.level, row.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.shown) << row.text;
    }
}

namespace {

class LogConsoleViewTest : public RuntimeTest {
protected:
    // The capacity of 20 is above the number of lines these tests show or log, so what drops out
    // of sight does so because of visibleLines. That count is set before the batch ends.
    LogConsoleView* View(int lines) {
        rt->BeginBatch();
        SceneObject* canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* obj = Make("Console", &canvas->transform());
        RectTransform::Of(*obj)->SetSizeDelta({1000, 400});
        console = obj->AddComponent<LogConsole>(20);
        auto* view = obj->AddComponent<LogConsoleView>();
        view->visibleLines = lines;
        rt->EndBatch();
        return view;
    }
    // The enabled labels of a line, as (text, colour).
    static std::vector<Piece> Shown(const LogConsoleView& view, int line) {
        // Disabled labels are skipped, so a line with nothing to show gives an empty list.
        std::vector<Piece> out;
        for (const Text* t : view.LineLabels(line))
            if (t->enabled()) out.push_back({t->text(), t->color()});
        return out;
    }
    LogConsole* console = nullptr;
};

} // namespace

TEST_F(LogConsoleViewTest, TheLastLinesShowOldestFirstWithTheirTagsAsColoursAndTheLevelsColourElsewhere) {
    LogConsoleView* view = View(3);
    Log::Info("first");
    Log::Info("<color=red>Red</color> and plain");
    Log::Warning("careful");
    // The expectation has to be in place before the error is logged.
    log.ExpectError("broken");
    // Just the part before the line break is shown: the expected pieces of this line end with
    // "green".
    Log::Error("broken <color=#00FF00>green</color>\nsecond line");
    Frames(1);
    EXPECT_EQ(Shown(*view, 0), (std::vector<Piece>{{"Red", kRed}, {" and plain", view->infoColor}}));
    EXPECT_EQ(Shown(*view, 1), (std::vector<Piece>{{"careful", view->warningColor}}));
    EXPECT_EQ(Shown(*view, 2), (std::vector<Piece>{{"broken ", view->errorColor}, {"green", kGreen}}));

    // Runs sit side by side, left to right.
    const auto& labels = view->LineLabels(0);
    const float x0 = RectTransform::Of(labels[0]->gameObject())->anchoredPosition().x;
    const float x1 = RectTransform::Of(labels[1]->gameObject())->anchoredPosition().x;
    // The second label starts where the measured width of "Red" ends, with no gap added.
    EXPECT_NEAR(x1 - x0, Text::Measure("Red", view->fontSize).x, 0.01f);

    // Nothing new: nothing rewritten; a new line scrolls the others up.
    const uint64_t seen = console->changes();
    Frames(2);
    EXPECT_EQ(console->changes(), seen);
    Log::Info("newest");
    Frames(1);
    EXPECT_EQ(Shown(*view, 2), (std::vector<Piece>{{"newest", view->infoColor}}));
    EXPECT_EQ(Shown(*view, 0), (std::vector<Piece>{{"careful", view->warningColor}}));
    console->Clear();
    Frames(1);
    for (int line = 0; line < 3; line++)
        EXPECT_TRUE(Shown(*view, line).empty());
}

TEST_F(LogConsoleViewTest, ALineWithMoreRunsThanLabelsPutsTheRestIntoTheLastOne) {
    LogConsoleView* view = View(1);
    std::string text;
    // Each turn adds two runs, a red name and a plain dot, so there are far more runs than labels.
    for (int i = 0; i < LogConsoleView::kRunsPerLine + 2; i++)
        text += "<color=red>r" + std::to_string(i) + "</color>.";
    Log::Info(text);
    Frames(1);
    const std::vector<Piece> shown = Shown(*view, 0);
    ASSERT_EQ(shown.size(), static_cast<size_t>(LogConsoleView::kRunsPerLine));
    // With six labels and eight tags the first five hold r0, a dot, r1, a dot and r2. The sixth
    // takes what is left as one text without tags. The literal depends on kRunsPerLine being 6 and
    // has to change with it.
    EXPECT_EQ(shown.back().text, ".r3.r4.r5.r6.r7.");
}
