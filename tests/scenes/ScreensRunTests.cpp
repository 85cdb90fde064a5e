// Whole headless runs of the player through the game's screens, driven by tap-box and tap-object and
// checked through the --state and --events files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "GameProbe.h"
#include "Player.h"
#include "PlayerOptions.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

class ScreensRun : public ::testing::Test {
protected:
    ScreensRun() : dir(fs::temp_directory_path() / ("kelo-screens-" + std::to_string(getpid()))) {
        fs::create_directories(dir);
    }
    ~ScreensRun() override { fs::remove_all(dir); }

    struct Result {
        nlohmann::json state;
        std::string events;
    };
    // A headless run from level index `level`, the store starting with `coins` coins.
    Result Run(int level, int coins, const std::string& script, int frames) {
        const fs::path data = dir / ("run" + std::to_string(runs++));
        fs::create_directories(data);
        {
            auto store = engine::MakeFileStore((data / "prefs.kv").string());
            store->SetInt("Moneyint", coins); // the stored coins' key
            store->Flush();
        }
        const fs::path scriptFile = data / "script.txt";
        std::ofstream(scriptFile) << script;
        player::PlayerOptions o;
        o.headless = true;
        o.frames = frames;
        o.dataDir = data.string();
        o.level = level;
        o.seed = 1;
        o.script = scriptFile.string();
        o.state = (data / "state.json").string();
        o.events = (data / "events.jsonl").string();
        {
            player::Player p(o);
            EXPECT_EQ(p.Run(), 0);
        }
        return {nlohmann::json::parse(Slurp(o.state)), Slurp(o.events)};
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            n++;
        return n;
    }
    static std::string ScriptFile(const char* name) { return Slurp(fs::path(KELO_TEST_SCRIPTS) / name); }

    engine::CaptureLog log;
    fs::path dir;
    int runs = 0;
};

// Taps spread over three lines of level index 29 leave it stuck at 2.4 s; its lose panel is up
// from 3.4 s and has faded in by 3.75 s.
std::string LoseLevel30() {
    std::string text;
    for (int i = 0; i < 20; i++)
        text += "at " + std::to_string(0.3 + i * 0.2) + " tap-box " + std::to_string((i * 2) % 3) + "\n";
    return text;
}

} // namespace

TEST(ScreensScript, TapObjectTakesTheRestOfTheLineAsTheName) {
    engine::CaptureLog log;
    std::string text = "at 2 tap-object Continue\n"
                       "at 1 tap-object   Settings   Button \n"
                       "at 3 tap-object\n";
    const auto commands = scenes::TakeGameCommands(text, "s.txt");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, scenes::GameScriptCommand::Kind::TapObject);
    EXPECT_EQ(commands[0].name, "Settings Button");
    EXPECT_EQ(commands[0].sourceLine, 2);
    EXPECT_EQ(commands[1].name, "Continue");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "s.txt:3: skipped"));
    EXPECT_EQ(text.find("tap-object"), std::string::npos);
}

TEST_F(ScreensRun, WinningLevelOneAndTappingContinueEndsOnLevelTwosBoard) {
    // The level is won at 6.7 s; the win panel's continue is tapped at 8 s.
    const Result run = Run(0, 20, ScriptFile("win1.txt") + "at 8 tap-object Continue\n", 600);
    EXPECT_EQ(run.state["levelIndex"], 1);
    EXPECT_EQ(run.state["shownLevel"], 2);
    EXPECT_EQ(run.state["levelEnd"], "not yet") << "level 2 is being played";
    EXPECT_EQ(run.state["playing"], true);
    EXPECT_EQ(run.state["stage"], 0);
    EXPECT_FALSE(run.state["bucketLines"].empty());
    EXPECT_FALSE(run.state["boxLines"].empty());
    EXPECT_EQ(run.state["coins"], 30) << "the reward, once";
    EXPECT_EQ(Count(run.events, "\"call\":\"game_started\",\"level\":2"), 1);
    EXPECT_EQ(Count(run.events, "Restart:"), 0) << "the win panel's continue reports nothing";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ScreensRun, TheTutorialIsUpOnLevelOneAndItsPanelAndHandLetTheTapThroughToTheBox) {
    // Up from 0.5 s; the tap at 1 s lands under the hand on the first line's front box.
    const Result run = Run(0, 20, "at 1.0 tap-box 0\n", 90);
    ASSERT_FALSE(run.state["connector"].empty());
    EXPECT_FALSE(run.state["connector"][0].is_null()) << "the box went into the connector";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ScreensRun, TheLosePanelsPlayOnIsPaidOnceAndItsContinueReplaysTheLevel) {
    // Two taps on the green play-on (the second during the hide fade): paid once, resumed once, and
    // the play-on pass gets the lost board moving again.
    const Result playOn =
        Run(29, 150, LoseLevel30() + "at 4.0 tap-object Play On\nat 4.1 tap-object Play On\n", 480);
    EXPECT_EQ(playOn.state["coins"], 50);
    EXPECT_EQ(Count(playOn.events, "PlayOn:"), 1);
    EXPECT_EQ(playOn.state["playing"], true);
    EXPECT_EQ(Count(playOn.events, "Lose:Level:30_0"), 1);

    // Too few coins: the gray control does nothing; the continue reloads the level from the start.
    const Result again =
        Run(29, 20, LoseLevel30() + "at 4.0 tap-object Play On Gray\nat 4.2 tap-object Continue\n", 300);
    EXPECT_EQ(again.state["coins"], 20);
    EXPECT_EQ(Count(again.events, "PlayOn:"), 0);
    EXPECT_EQ(Count(again.events, "Restart:29"), 1) << "the stored 0-based index";
    EXPECT_EQ(again.state["levelIndex"], 29);
    EXPECT_EQ(again.state["levelEnd"], "not yet");
    EXPECT_EQ(again.state["playing"], true);
    EXPECT_EQ(Count(again.events, "\"call\":\"game_started\",\"level\":30"), 2);
}
