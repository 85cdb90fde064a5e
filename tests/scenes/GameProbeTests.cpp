// The run-and-check tools' script commands and state file, outside a running game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/PointerScript.h"

using scenes::GameScriptCommand;

// Checks that board commands and pointer events can share one script, and what the state report
// holds with no scene loaded. TakeGameCommands runs first and edits the text in place;
// ParsePointerScript then reads what is left.
TEST(GameScript, BoardCommandsAreTakenOutAndThePixelEventsKeepTheirLines) {
    engine::CaptureLog log;
    std::string text = "# level 1\n"
                       "at 2.5 tap-box 1\n"
                       "at 0.5 tap 10 20\n"
                       "at 1 tap-buyer\n"
                       "at 3 tap-box\n"
                       "at 3 tap-box -1\n"
                       "at x tap-buyer\n"
                       "at 4 tap-buyer now\n"
                       "at inf tap-buyer\n"
                       "at 5 up 1 2\n";
    const auto commands = scenes::TakeGameCommands(text, "s.txt");
    auto command = [](double at, GameScriptCommand::Kind kind, int line, int sourceLine) {
        GameScriptCommand c;
        c.at = at;
        c.kind = kind;
        c.line = line;
        c.sourceLine = sourceLine;
        return c;
    };
    const std::vector<GameScriptCommand> expected{command(1, GameScriptCommand::Kind::TapBuyer, 0, 4),
                                                  command(2.5, GameScriptCommand::Kind::TapBox, 1, 2)};
    EXPECT_EQ(commands, expected);
    // In order: no box line, a negative one, a time that is no number, an extra word, an infinite
    // time.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 5); // lines 5 to 9
    EXPECT_TRUE(log.Contains("s.txt:5: skipped"));
    const auto events = engine::ParsePointerScript(text, "s.txt");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[1].line, 10);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 5); // the blanked lines are not read again
}

TEST(GameState, OutsideTheGameSceneTheBoardIsEmpty) {
    // The runtime alone is enough: no scene is registered or loaded.
    engine::Runtime rt;
    const auto state = scenes::GameState();
    EXPECT_EQ(state["levelIndex"], 0);
    EXPECT_EQ(state["shownLevel"], 1);
    EXPECT_TRUE(state["stage"].is_null());
    EXPECT_EQ(state["levelEnd"], "not yet");
    EXPECT_TRUE(state["bucketLines"].empty());
    EXPECT_TRUE(state["connector"].empty());
    EXPECT_EQ(scenes::GameStateText().back(), '\n');
}
