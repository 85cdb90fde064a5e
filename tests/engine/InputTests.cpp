/*
 * Feeds pointer presses, moves and releases to Input, then steps the runtime and checks which
 * edge, held state and position each frame reports. The input comes from direct calls, from a text
 * script parsed into timed events and played back, or from feeder callbacks that run during the
 * frames. A press and a release that arrive together are spread over successive frames, so the
 * expected strings are longer than the input suggests. Button state is read only after a step,
 * since an edge belongs to one frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/PointerScript.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using Kind = PointerScriptEvent::Kind;

// One letter a frame: D down, U up, H held (neither edge), - nothing.
std::string PointerFrames(Runtime& rt, int frames) {
    std::string out;
    for (int i = 0; i < frames; i++) {
        // Stepping comes before reading, so index 0 of the result is the first frame run here, not
        // the state at the call.
        rt.Step();
        // The edges are tested before the held state, so a frame with an edge is never recorded as
        // H.
        out += Input::GetMouseButtonDown(0) ? 'D'
               : Input::GetMouseButtonUp(0) ? 'U'
               : Input::GetMouseButton(0)   ? 'H'
                                            : '-';
    }
    return out;
}

class InputTest : public RuntimeTest {};

} // namespace

TEST_F(InputTest, DownAndUpInOneFrameAreSplitSoTheUpComesNextFrame) {
    Input::FeedPointerDown({10, 20});
    Input::FeedPointerUp({30, 40});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0}));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{30, 40, 0}));
    EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "only button 0 exists";

    // Two quick clicks in one frame: each edge gets its own frame.
    Input::FeedPointerDown({1, 1});
    Input::FeedPointerUp({1, 1});
    Input::FeedPointerDown({2, 2});
    Input::FeedPointerUp({2, 2});
    // Four edges fill four frames, and the fifth shows that none is repeated or left over.
    EXPECT_EQ(PointerFrames(runtime(), 5), "DUDU-");

    // A press held over frames, moved, then released.
    Input::FeedPointerDown({5, 5});
    Frames(1);
    Input::FeedPointerMove({6, 7});
    EXPECT_EQ(PointerFrames(runtime(), 1), "H");
    EXPECT_EQ(Input::mousePosition(), (Vector3{6, 7, 0}));
    Input::FeedPointerUp({6, 7});
    EXPECT_EQ(PointerFrames(runtime(), 2), "U-");
}

TEST_F(InputTest, ScriptParserKeepsGoodLinesAndLogsAndSkipsBadOnes) {
    const char* text = "# a tap on the first box\n"
                       "at 0.5 tap 100 200\n"
                       "\n"
                       "   at 0 down 1.5 2\r\n"
                       "at 1 up 3 4\n"
                       "at 1 tap\n"         // too few words
                       "at x down 1 2\n"    // time is no number
                       "at -1 down 1 2\n"   // negative time
                       "at 2 press 1 2\n"   // unknown action
                       "after 2 down 1 2\n" // not "at"
                       "at 2 down 1 2 3\n"  // too many words
                       "at 2 down 1 2y\n"   // trailing junk
                       "at 0.25 up 7 8";    // last line without newline
    const auto events = ParsePointerScript(text, "taps.txt");
    // The events come back sorted by time, not in file order. The last field is the line number
    // counted from 1, with comment and blank lines included, so the event at time 0 carries 4.
    const std::vector<PointerScriptEvent> expected = {
        {0, Kind::Down, {1.5f, 2}, 4},
        {0.25, Kind::Up, {7, 8}, 13},
        {0.5, Kind::Tap, {100, 200}, 2},
        {1, Kind::Up, {3, 4}, 5},
    };
    EXPECT_EQ(events, expected);
    const auto warnings = log.Lines(LogLevel::Warning);
    // Exactly seven warnings for seven bad lines means that the comment and the blank line are
    // passed over silently.
    ASSERT_EQ(warnings.size(), 7u);
    for (int line : {6, 7, 8, 9, 10, 11, 12})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "taps.txt:" + std::to_string(line) + ": skipped"))
            << line;
    EXPECT_TRUE(ParsePointerScript("").empty());
}

TEST_F(InputTest, ScriptPlayerFeedsEachEventInTheFrameItsTimeIsReached) {
    // 1/60 s frames: frame 30 is the first at 0.5 s, frame 60 at 1 s.
    auto player = PlayPointerScript(ParsePointerScript("at 0.5 tap 100 200\nat 1 down 5 6\nat 1.5 up 7 8\n"));
    ASSERT_NE(player, nullptr);
    std::string frames = PointerFrames(runtime(), 100);
    // Index 29 is frame 30, and 30/60 s is the 0.5 s of the tap. A tap gives both edges, so its up
    // falls in the next frame.
    EXPECT_EQ(frames.find('D'), 29u) << frames;
    EXPECT_EQ(frames.substr(29, 3), "DU-");
    // The search starts at 31 to get past the tap's own D and U at 29 and 30.
    EXPECT_EQ(frames.find('D', 31), 59u);
    EXPECT_EQ(frames.find('U', 31), 89u);
    // The press at index 59 and the release at 89 leave indexes 60 to 88 held, which is 29 frames.
    EXPECT_EQ(frames.substr(60, 29), std::string(29, 'H'));
    EXPECT_EQ(Input::mousePosition(), (Vector3{7, 8, 0}));
    EXPECT_TRUE(player->finished());
    // A tap counts as one fed event although it makes two edges.
    EXPECT_EQ(player->fed(), 3u);
}

TEST_F(InputTest, ScriptEventsAtTheStartShowInTheFirstFrame) {
    // Both events are due in the first frame, yet the up waits for the second. The returned player
    // is not kept, and the script still plays.
    PlayPointerScript({{0, Kind::Down, {1, 1}, 1}, {0, Kind::Up, {1, 1}, 2}});
    EXPECT_EQ(PointerFrames(runtime(), 3), "DU-");
}

TEST_F(InputTest, MissingScriptFileIsLoggedAndPlaysNothing) {
    log.ExpectError("Cannot read the pointer script");
    EXPECT_EQ(PlayPointerScriptFile("/nonexistent/taps.txt"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/taps.txt"));
    EXPECT_EQ(PointerFrames(runtime(), 2), "--");
}

TEST_F(InputTest, FeedersMayAddAndRemoveFeedersWhileRunning) {
    std::vector<std::string> calls;
    int second = 0;
    const int first = Input::AddFeeder([&](double) {
        calls.push_back("first");
        // Zero stands for "not added yet", so the second feeder is added on the first call only.
        if (!second)
            second = Input::AddFeeder([&](double) {
                calls.push_back("second");
                return true;
            });
        return true;
    });
    Frames(2);
    Input::RemoveFeeder(first);
    Frames(1);
    Input::AddFeeder([&](double t) {
        // Adding 0.5 before the cast rounds to the nearest frame number, so a time just under 4/60
        // s still reads as 4.
        calls.push_back("once@" + std::to_string(static_cast<int>(t * 60 + 0.5)));
        // Returning false drops the feeder, so it is called in only one of the two frames that
        // follow.
        return false;
    });
    Frames(2);
    // By frame: first; first, second; second; second, once@4; second. A feeder added during a
    // frame therefore starts in the next one, and feeders run in the order they were added.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first", "first", "second", "second", "second", "once@4", "second"}));
}
