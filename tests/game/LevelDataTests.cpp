/*
 * Checks how sheet pages become level records and how one settings row becomes the loop level.
 * Small tables of C strings are built into pages; ReadPages parses them and counts its reports,
 * while Load also runs the level check and keeps the old levels when either step fails. The up
 * page fills the bucket lines, the down page the box lines and the colour list, so a down block
 * needs an up block for the same stage. An engine::CaptureLog set up before the call collects the
 * error lines for comparison.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Level Assets/GameParams.h"
#include "Scripts/Level Assets/LevelParams.h"
#include "engine/core/Log.h"

namespace {

using Rows = std::vector<std::vector<const char*>>; // nullptr: a cell the service sent as null

// Puts one entry into columns per table row, so despite its name that field is indexed by sheet
// row first and cell second. A nullptr cell becomes std::nullopt, which stays distinct from an
// empty string.
Page MakePage(std::string name, const Rows& rows) {
    Page page;
    page.pageName = std::move(name);
    for (const auto& row : rows) {
        KSData line;
        for (const char* cell : row)
            line.value.push_back(cell ? std::optional<std::string>(cell) : std::nullopt);
        page.columns.push_back(std::move(line));
    }
    return page;
}

// Both pages exist even when a table is empty, so passing {} means a page without rows, not a
// missing page, which would be reported.
std::vector<Page> Pages(const Rows& up, const Rows& down) {
    return {MakePage("LevelUp", up), MakePage("LevelDown", down)};
}

// The messages of the error lines, without the colour tags and the sender in front.
std::vector<std::string> ErrorTexts(const engine::CaptureLog& log) {
    std::vector<std::string> out;
    for (const auto& line : log.Lines(engine::LogLevel::Error)) {
        std::string text = engine::RenderColorTags(line, false);
        // Without its tags a line reads "[LevelParams]  Error at ...", with one space from inside
        // the first tag pair and one from between the pairs. The message starts after both; a line
        // without that mark is kept whole.
        const auto at = text.find("]  ");
        out.push_back(at == std::string::npos ? text : text.substr(at + 3));
    }
    return out;
}

bool HasError(const engine::CaptureLog& log, const std::string& text) {
    for (const auto& line : ErrorTexts(log))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Level 1 stage 1 of the example block, with boxes that need exactly its leaves.
const Rows kExampleUp = {
    {"Level-1-1", "", "2x2"},
    {"1-1-2", "2-2-2"},
    {"2-1-1-S", "1-2"},
};
// A box is full at six leaves. Colour 1 has 2 + 2 + 1 = 5 leaves in the buckets, and its one box
// starts with 1 and needs 5. Colour 2 has 1 + 3 + 1 + 1 = 6, and its two boxes need 3 each.
const Rows kExampleDown = {
    {"Level-1-1", "", "2x2"},
    {"1", "2-2-2"},
    {"", "2-2-2"},
};

} // namespace

TEST(LevelSheet, ExampleBlockGivesFrontBucketsFirst) {
    LevelParams asset;
    auto pages = Pages(kExampleUp, kExampleDown);
    ASSERT_TRUE(asset.Load(pages));
    ASSERT_EQ(asset.levels.size(), 1u);
    ASSERT_EQ(asset.levels[0].stages.size(), 1u);
    const auto& stage = asset.levels[0].stages[0];
    EXPECT_EQ(stage.stageIndex, 0);
    ASSERT_EQ(stage.bottleLines.size(), 2u);

    // The up page is read from the bottom, so the last row's "2-1-1-S" stands first in its line
    // with "1-1-2" behind it. The S sets the secret mark and adds no colour.
    const auto& line0 = stage.bottleLines[0].Datas;
    ASSERT_EQ(line0.size(), 2u);
    EXPECT_EQ(line0[0].Colors, (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(line0[0].isSecret);
    EXPECT_EQ(line0[1].Colors, (std::vector<int>{1, 1, 2}));
    EXPECT_FALSE(line0[1].isSecret);

    const auto& line1 = stage.bottleLines[1].Datas;
    ASSERT_EQ(line1.size(), 2u);
    EXPECT_EQ(line1[0].Colors, (std::vector<int>{1, 2}));
    EXPECT_EQ(line1[1].Colors, (std::vector<int>{2, 2, 2}));

    // Box lines keep the sheet's order, front first; the empty cell leaves no gap.
    ASSERT_EQ(stage.boxLines.size(), 2u);
    ASSERT_EQ(stage.boxLines[0].Datas.size(), 1u);
    EXPECT_EQ(stage.boxLines[0].Datas[0].Colors, (std::vector<int>{1}));
    ASSERT_EQ(stage.boxLines[1].Datas.size(), 2u);
    // Entries are box colours minus one: colours 1 and 2 give 0 and 1.
    EXPECT_EQ(stage.levelColors, (std::vector<int>{0, 1}));
}

TEST(LevelSheet, CellTable) {
    struct Case {
        const char* cell; // nullptr: a null cell
        bool piece;       // the cell holds a piece
        std::vector<int> colors;
        bool secret = false, couple = false;
        bool bad = false; // a colour token is not a whole number
    };
    // Members left out of a row keep their defaults, so the "S" row is a secret piece with no
    // colours. A "!" token means no piece and no error, while a bad token drops the whole cell and
    // is reported.
    const std::vector<Case> cases = {
        {"1-2", true, {1, 2}},
        {"3", true, {3}},
        {" 3 ", true, {3}},
        {"3.0", true, {3}},
        {"2,0", true, {2}},
        {"S", true, {}, true},
        {"2-S", true, {2}, true},
        {"S-2-S", true, {2}, true},
        {"C-4", true, {4}, false, true},
        {"4-C-C", true, {4}, false, true},
        {"2-!-2", false, {}},
        {"!", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
        {"S-C-3", false, {}, false, false, true}, // both marks: secret, and "C" then fails as a colour
        {"1--2", false, {}, false, false, true},  // an empty token between two "-"
        {"1-", false, {}, false, false, true},
        {"2,5", false, {}, false, false, true},
        {"x", false, {}, false, false, true},
        {"s", false, {}, false, false, true}, // marks are case-sensitive
    };

    // One block per case, so a bad cell ends only its own block. Up and Down read the same cells.
    Rows up, down;
    // Rows keeps bare pointers into these strings, so all headers are pushed before the first
    // c_str() is taken. Growing the vector later could move the strings and leave the pointers
    // dangling.
    std::vector<std::string> headers;
    for (std::size_t i = 0; i < cases.size(); i++)
        headers.push_back("Level-" + std::to_string(i + 1) + "-1");
    for (std::size_t i = 0; i < cases.size(); i++) {
        up.push_back({headers[i].c_str(), "", "1x1"});
        up.push_back({cases[i].cell});
        down.push_back({headers[i].c_str(), "", "1x1"});
        down.push_back({cases[i].cell});
    }

    engine::CaptureLog log;
    LevelParams asset;
    auto pages = Pages(up, down);
    // ReadPages and not Load, as these cells need not form valid levels: "S" alone gives a box
    // without colours, which the level check rejects.
    const auto parse = asset.ReadPages(pages);
    ASSERT_EQ(parse.levels.size(), cases.size());
    int bad = 0;
    for (std::size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cell ? c.cell : "(null)");
        const auto& stage = parse.levels[i].stages.at(0);
        // The 1x1 header makes the line even when its cell gives no piece, so at(0) works and
        // Datas is just empty.
        const auto& buckets = stage.bottleLines.at(0).Datas;
        const auto& boxes = stage.boxLines.at(0).Datas;
        ASSERT_EQ(buckets.size(), c.piece ? 1u : 0u);
        ASSERT_EQ(boxes.size(), c.piece ? 1u : 0u);
        if (c.piece) {
            EXPECT_EQ(buckets[0].Colors, c.colors);
            EXPECT_EQ(buckets[0].isSecret, c.secret);
            EXPECT_EQ(buckets[0].isCouple, c.couple);
            EXPECT_EQ(boxes[0].Colors, c.colors);
            EXPECT_EQ(boxes[0].isSecret, c.secret);
            EXPECT_EQ(boxes[0].isCouple, c.couple);
        }
        // The case's piece row is page row 2i + 1, its cell 0.
        const std::string where = " ---> Col: " + std::to_string(2 * i + 2) + " Row: 1";
        // Messages count from 1: case 0 has its piece in page row 1, reported as Col 2, and case 4
        // in page row 9, reported as Col 10.
        EXPECT_EQ(HasError(log, "Error at Up Bottle Color" + where), c.bad);
        EXPECT_EQ(HasError(log, "Error at Down Box Color" + where), c.bad);
        bad += c.bad;
    }
    EXPECT_EQ(parse.reports, 2 * bad);
}

// The message's Col is the index into Page::columns plus one, and its Row the cell index plus one:
// row index 6 and cell index 2 give Col 7 Row 3. The raw line is compared here, colour tags
// included.
TEST(LevelSheet, ErrorLineNamesThePageRowAsColAndTheCellAsRow) {
    // A bad colour in the third cell of the seventh row of "LevelUp".
    const Rows up = {
        {"Level-1-1", "", "3x6"}, {"1", "1", "1"}, {"1", "1", "1"},   {"1", "1", "1"},
        {"1", "1", "1"},          {"1", "1", "1"}, {"1", "1", "1-y"},
    };
    engine::CaptureLog log;
    LevelParams asset;
    auto pages = Pages(up, {});
    asset.ReadPages(pages);
    const auto lines = log.Lines(engine::LogLevel::Error);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "<color=yellow>[LevelParams] </color> <color=#FFEB04>Error at Up Bottle Color ---> "
                        "Col: 7 Row: 3</color>");
}

TEST(LevelSheet, ReportedErrors) {
    struct Case {
        const char* name;
        Rows up, down;
        std::vector<std::string> expected; // every error line, in order
    };
    // A valid up page for level 1 stage 1, so a down case fails for its own reason and not for
    // lack of an up block.
    const Rows okUp = {{"Level-1-1", "", "1x1"}, {"1"}};
    // A short up header such as "Level-1" logs twice, for its parts and for its id, while the same
    // header on the down page logs the id alone. The rows under a refused header add no errors of
    // their own. An empty cell past the line count is not reported either: in {"1", "", "2"} under
    // a 1x1 header, the third cell is the one named.
    const std::vector<Case> cases = {
        {"header with too few parts",
         {{"Level-1", "", "1x1"}, {"1"}},
         {},
         {"Error at Level Header ---> Col: 1 Row: 1", "Error at Up Level Id ---> Col: 1 Row: 1"}},
        {"level part not a number",
         {{"Level-a-1", "", "1x1"}, {"1"}},
         {},
         {"Error at Up Level Id ---> Col: 1 Row: 1"}},
        {"stage part below 1",
         {{"Level-1-0", "", "1x1"}, {"1"}},
         {},
         {"Error at Up Level Id ---> Col: 1 Row: 1"}},
        {"level above 1000",
         {{"Level-1001-1", "", "1x1"}, {"1"}},
         {},
         {"Error at Up Level Range ---> Col: 1 Row: 1"}},
        {"stage above 3",
         {{"Level-1-4", "", "1x1"}, {"1"}},
         {},
         {"Error at Up Level Range ---> Col: 1 Row: 1"}},
        {"repeated up block",
         {{"Level-1-1", "", "1x1"}, {"1"}, {"Level-1-1", "", "1x1"}, {"1"}},
         {},
         {"Error at Up Duplicate Block ---> Col: 3 Row: 1"}},
        {"up header with two cells",
         {{"Level-1-1", ""}, {"1"}},
         {},
         {"Error at Up Grid Count ---> Col: 1 Row: 1"}},
        {"up line count not a number",
         {{"Level-1-1", "", "ax1"}, {"1"}},
         {},
         {"Error at Up Grid Count ---> Col: 1 Row: 1"}},
        {"up line count beyond any table",
         {{"Level-1-1", "", "101x1"}, {"1"}},
         {},
         {"Error at Up Grid Count ---> Col: 1 Row: 1"}},
        {"bucket past the line count",
         {{"Level-1-1", "", "1x1"}, {"1", "", "2"}},
         {},
         {"Error at Up Line Index ---> Col: 2 Row: 3"}},
        {"down level part not a number",
         okUp,
         {{"Level-b-1", "", "1x1"}},
         {"Error at Down Level Id ---> Col: 1 Row: 1"}},
        {"down stage below 1",
         okUp,
         {{"Level-1-0", "", "1x1"}},
         {"Error at Down Level Id ---> Col: 1 Row: 1"}},
        {"down header with too few parts",
         okUp,
         {{"Level-1", "", "1x1"}},
         {"Error at Down Level Id ---> Col: 1 Row: 1"}},
        {"down level above 1000",
         okUp,
         {{"Level-2000-1", "", "1x1"}},
         {"Error at Down Level Range ---> Col: 1 Row: 1"}},
        {"down level that up did not make",
         okUp,
         {{"Level-1-1", "", "1x1"}, {"5"}, {"Level-3-1", "", "1x1"}, {"1"}},
         {"Error at Down -| Upda bu level yok? ---> Col: 3 Row: 1"}},
        {"down stage that up did not make",
         okUp,
         {{"Level-1-2", "", "1x1"}},
         {"Error at Down -| Upda bu stage yok? ---> Col: 1 Row: 1"}},
        {"repeated down block",
         okUp,
         {{"Level-1-1", "", "1x1"}, {"5"}, {"Level-1-1", "", "1x1"}, {"5"}},
         {"Error at Down Duplicate Block ---> Col: 3 Row: 1"}},
        {"down header with two cells",
         okUp,
         {{"Level-1-1", ""}},
         {"Error at Down Grid X ---> Col: 1 Row: 1"}},
        {"down line count 0", okUp, {{"Level-1-1", "", "0x1"}}, {"Error at Down Grid X ---> Col: 1 Row: 1"}},
        {"down line count not a number",
         okUp,
         {{"Level-1-1", "", "x1"}},
         {"Error at Down Grid X ---> Col: 1 Row: 1"}},
        {"down line count beyond any table",
         okUp,
         {{"Level-1-1", "", "101x1"}},
         {"Error at Down Grid X ---> Col: 1 Row: 1"}},
        {"box past the line count",
         okUp,
         {{"Level-1-1", "", "2x1"}, {"5", "5", "5"}},
         {"Error at Down Line Index ---> Col: 2 Row: 3"}},
        {"bad box colour",
         okUp,
         {{"Level-1-1", "", "2x2"}, {"5", "5"}, {"", "5-?"}},
         {"Error at Down Box Color ---> Col: 3 Row: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::CaptureLog log;
        LevelParams asset;
        auto pages = Pages(c.up, c.down);
        // The boxes of colour 5 have no matching bucket, yet nothing is logged for them, as
        // comparing leaves with boxes is left to the level check in Load.
        const auto parse = asset.ReadPages(pages);
        EXPECT_EQ(ErrorTexts(log), c.expected);
        EXPECT_EQ(parse.reports, static_cast<int>(c.expected.size()));
    }
}

// The skipped blocks carry rows that would show if they were read: the repeated ones have two
// lines and colour 2, while the result must keep one line with colour 1.
TEST(LevelSheet, RepeatedAndOutOfRangeBlocksAreSkipped) {
    engine::CaptureLog log;
    LevelParams asset;
    auto pages = Pages({{"Level-1-1", "", "1x1"},
                        {"1"},
                        {"Level-1-1", "", "2x1"},
                        {"2", "2"},
                        {"Level-1001-1", "", "1x1"},
                        {"1"},
                        {"Level-1-4", "", "1x1"},
                        {"1"}},
                       {{"Level-1-1", "", "1x1"}, {"1"}, {"Level-1-1", "", "2x1"}, {"2", "2"}});
    const auto parse = asset.ReadPages(pages);
    // Three from the up page (the repeat, level 1001 and stage 4) and one from the down page (the
    // repeat).
    EXPECT_EQ(parse.reports, 4);
    // Only the first block of level 1 stage 1 was read, on either page.
    ASSERT_EQ(parse.levels.size(), 1u);
    ASSERT_EQ(parse.levels[0].stages.size(), 1u);
    const auto& stage = parse.levels[0].stages[0];
    ASSERT_EQ(stage.bottleLines.size(), 1u);
    ASSERT_EQ(stage.bottleLines[0].Datas.size(), 1u);
    EXPECT_EQ(stage.bottleLines[0].Datas[0].Colors, (std::vector<int>{1}));
    ASSERT_EQ(stage.boxLines.size(), 1u);
    ASSERT_EQ(stage.boxLines[0].Datas.size(), 1u);
    EXPECT_EQ(stage.boxLines[0].Datas[0].Colors, (std::vector<int>{1}));
    EXPECT_EQ(stage.levelColors, (std::vector<int>{0}));
}

TEST(LevelSheet, MissingPagesAreReported) {
    engine::CaptureLog log;
    LevelParams asset;
    // A page with another name does not stand in for either level page, so there are two reports,
    // up before down.
    std::vector<Page> pages = {MakePage("Game", {{"Loop Level", "1"}})};
    const auto parse = asset.ReadPages(pages);
    EXPECT_TRUE(parse.levels.empty());
    EXPECT_EQ(parse.reports, 2);
    EXPECT_EQ(ErrorTexts(log), (std::vector<std::string>{"Error at Missing Page ---> LevelUp",
                                                         "Error at Missing Page ---> LevelDown"}));
}

TEST(LevelSheet, BlockShapes) {
    LevelParams asset;
    engine::CaptureLog log;

    // Level-1-3 as the first header: three stages, the first two empty, all with stageIndex 2.
    // "3x" reads three lines; rows without cells do not end a block.
    auto pages = Pages({{"Level-1-3", "", "3x"}, {}, {"1", "", "2"}, {"1", "1", "2"}}, {});
    auto parse = asset.ReadPages(pages);
    ASSERT_EQ(parse.levels.size(), 1u);
    const auto& stages = parse.levels[0].stages;
    ASSERT_EQ(stages.size(), 3u);
    for (const auto& s : stages)
        EXPECT_EQ(s.stageIndex, 2);
    EXPECT_TRUE(stages[0].bottleLines.empty());
    ASSERT_EQ(stages[2].bottleLines.size(), 3u);
    EXPECT_EQ(stages[2].bottleLines[0].Datas.size(), 2u);
    EXPECT_EQ(stages[2].bottleLines[1].Datas.size(), 1u);
    EXPECT_EQ(stages[2].bottleLines[2].Datas.size(), 2u);
    EXPECT_EQ(parse.reports, 0);

    // Cells holding no piece inside a column leave no gap in the line's queue.
    pages = Pages({{"Level-1-1", "", "1x1"}, {"4"}, {"4-!-4"}, {""}, {"5"}},
                  {{"Level-1-1", "", "1x1"}, {"1"}, {"!"}, {}, {""}, {"2-1"}});
    parse = asset.ReadPages(pages);
    ASSERT_EQ(parse.levels.size(), 1u);
    // The up column is read from the bottom, giving 5 then 4, and the down column from the top,
    // giving 1 then 2-1. The "!" cells, empty cells and the row without cells are passed over
    // without a report.
    const auto& gaps = parse.levels[0].stages.at(0);
    ASSERT_EQ(gaps.bottleLines.at(0).Datas.size(), 2u);
    EXPECT_EQ(gaps.bottleLines[0].Datas[0].Colors, (std::vector<int>{5}));
    EXPECT_EQ(gaps.bottleLines[0].Datas[1].Colors, (std::vector<int>{4}));
    ASSERT_EQ(gaps.boxLines.at(0).Datas.size(), 2u);
    EXPECT_EQ(gaps.boxLines[0].Datas[0].Colors, (std::vector<int>{1}));
    EXPECT_EQ(gaps.boxLines[0].Datas[1].Colors, (std::vector<int>{2, 1}));
    EXPECT_EQ(parse.reports, 0);

    // A header further on makes the levels in between as empty records.
    pages = Pages({{"Level-3-1", "", "1x1"}, {"1"}}, {});
    parse = asset.ReadPages(pages);
    // Level 3 sits at index 2, so levels 1 and 2 have to exist in front of it. The level check in
    // Load would refuse them for having no stages.
    ASSERT_EQ(parse.levels.size(), 3u);
    EXPECT_TRUE(parse.levels[0].stages.empty());
    EXPECT_EQ(parse.levels[2].stages.size(), 1u);
}

TEST(LevelSheet, LevelColorsFollowTheDownPageFirstShowing) {
    LevelParams asset;
    // Bucket colour 4 never enters levelColors; boxes read row by row, cell by cell.
    auto pages = Pages({{"Level-1-1", "", "2x1"}, {"4", "4"}},
                       {{"Level-1-1", "", "2x2"}, {"2-3", "1"}, {"3-1", "2"}, {"Level-1-1-extra"}});
    engine::CaptureLog log;
    const auto parse = asset.ReadPages(pages);
    ASSERT_EQ(parse.levels.size(), 1u);
    // The cells "2-3" and "1" show colours 2, 3 and 1 in that order, stored minus one as 1, 2, 0;
    // the repeats in the next row add nothing. Bucket colour 4 would have appeared as 3. The
    // closing row, which looks like a header, adds no colour.
    EXPECT_EQ(parse.levels[0].stages[0].levelColors, (std::vector<int>{1, 2, 0}));
}

TEST(LevelSheet, FailedAndBrokenLoadsKeepTheLevels) {
    LevelParams asset;
    auto good = Pages(kExampleUp, kExampleDown);
    ASSERT_TRUE(asset.Load(good));
    // A copy of the colours and not a reference, so a Load that changed the levels in place would
    // be noticed.
    const auto before = asset.levels[0].stages[0].bottleLines[0].Datas[0].Colors;

    struct Case {
        const char* name;
        std::vector<Page> pages;
        const char* logged;
    };
    std::vector<Case> cases;
    // Every fetch failed: the pages exist but hold no rows.
    cases.push_back({"empty pages", Pages({}, {}), "Level check: there are no levels"});
    cases.push_back({"no pages", {}, "Error at Missing Page ---> LevelUp"});
    Rows badColour = kExampleUp;
    badColour[1][0] = "1-one";
    cases.push_back(
        {"bad colour", Pages(badColour, kExampleDown), "Error at Up Bottle Color ---> Col: 2 Row: 1"});
    // Parses cleanly, but colour 2's boxes need one leaf more than the buckets hold.
    Rows short2 = kExampleDown;
    // Starting with 2 leaves, this box needs 4 and not 3, so colour 2 needs 3 + 4 = 7 against the
    // 6 in the buckets.
    short2[2][1] = "2-2";
    cases.push_back({"leaves do not add up", Pages(kExampleUp, short2),
                     "Level check: Level 1 stage 1: colour 2: the buckets hold 6 leaves, its boxes need 7"});

    // One asset goes through all cases in turn, so each failed Load must leave it whole for the
    // next.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::CaptureLog log;
        EXPECT_FALSE(asset.Load(c.pages));
        EXPECT_TRUE(HasError(log, c.logged));
        EXPECT_TRUE(HasError(log, "the levels stay as they were"));
        ASSERT_EQ(asset.levels.size(), 1u);
        EXPECT_EQ(asset.levels[0].stages[0].bottleLines[0].Datas[0].Colors, before);
    }
}

// Load takes the value from the second cell of the "Loop Level" row on the first page named
// "Game". If the page, the row or a usable value is lacking, it returns false, logs one error and
// leaves LoopLevel alone.
TEST(GameSettings, LoopLevelRow) {
    struct Case {
        const char* name;
        std::vector<Page> pages;
        int loopLevel; // expected afterwards (7 = unchanged)
        const char* why = nullptr;
    };
    // Spaces and a plus sign are accepted, so " +3 " gives 3, but "2.0" is refused here although a
    // colour cell of "3.0" counts as 3. The first cell must match in full, so "Loop Level 2" is a
    // different row.
    const std::vector<Case> cases = {
        {"plain", {MakePage("Game", {{"Setting", "Value"}, {"Loop Level", "12"}})}, 12},
        {"blanks and sign", {MakePage("Game", {{"Loop Level", " +3 "}})}, 3},
        {"first Game page wins",
         {MakePage("Game", {{"Loop Level", "4"}}), MakePage("Game", {{"Loop Level", "9"}})},
         4},
        {"row without cells first", {MakePage("Game", {{}, {"Loop Level", "5"}})}, 5},
        {"other text in the cell", {MakePage("Game", {{"Loop Level 2", "5"}})}, 7, "no row \"Loop Level\""},
        {"no second cell", {MakePage("Game", {{"Loop Level"}})}, 7, "no second cell"},
        {"decimal point", {MakePage("Game", {{"Loop Level", "2.0"}})}, 7, "\"2.0\" was not a whole number"},
        {"below 1", {MakePage("Game", {{"Loop Level", "0"}})}, 7, "below 1"},
        {"no Game page", {MakePage("LevelUp", {})}, 7, "no page \"Game\""},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        engine::CaptureLog log;
        GameParams game;
        // No case expects 7 from a successful load, so it tells an untouched field from a written
        // one.
        game.LoopLevel = 7;
        EXPECT_EQ(game.Load(c.pages), c.why == nullptr);
        EXPECT_EQ(game.LoopLevel, c.loopLevel);
        if (c.why) {
            ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
            EXPECT_TRUE(log.Contains("[GameParams]"));
            const std::string line = ErrorTexts(log)[0];
            // rfind with position 0 tests that the message begins with this fixed line; the reason
            // comes after the newline.
            EXPECT_EQ(line.rfind(":)))) error on parsing loop level\n", 0), 0u) << line;
            EXPECT_NE(line.find(c.why), std::string::npos) << line;
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        }
    }
}
