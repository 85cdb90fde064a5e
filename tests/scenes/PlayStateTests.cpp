// Whole runs of the player on the real game, checked through the --state file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Player.h"
#include "PlayerOptions.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "support/RuntimeFixture.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PlayState : public ::testing::Test {
protected:
    PlayState() : dir(fs::temp_directory_path() / ("kelo-playstate-" + std::to_string(getpid()))) {
        fs::create_directories(dir);
    }
    ~PlayState() override { fs::remove_all(dir); }
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }

    // A headless run from level index `level` with `script`; gives the state file's text.
    std::string Run(int level, uint64_t seed, const std::string& script, int frames, const std::string& tag) {
        player::PlayerOptions o;
        o.headless = true;
        o.frames = frames;
        o.dataDir = (dir / tag).string();
        fs::create_directories(o.dataDir);
        o.level = level;
        o.seed = seed;
        o.script = script;
        o.state = (dir / (tag + ".json")).string();
        player::Player p(o);
        EXPECT_EQ(p.Run(), 0);
        return Slurp(o.state);
    }
    std::string Script(const std::string& text) {
        const fs::path p = dir / ("script" + std::to_string(scripts++) + ".txt");
        std::ofstream(p) << text;
        return p.string();
    }

    engine::CaptureLog log;
    fs::path dir;
    int scripts = 0;
};

} // namespace

TEST_F(PlayState, TheWinScriptWinsLevelOneAndMovesTheStoredLevelOn) {
    const std::string state = Run(0, 1, KELO_TEST_SCRIPTS "/win1.txt", 600, "win1");
    const auto json = nlohmann::json::parse(state);
    EXPECT_EQ(json["levelEnd"], "won");
    EXPECT_EQ(json["levelIndex"], 1);
    EXPECT_EQ(json["shownLevel"], 2);
    EXPECT_EQ(engine::MakeFileStore((dir / "win1" / "prefs.kv").string())->GetInt("Levelint"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Taps land while boxes jump, fill and go out, on a level of two stages, and the buyer is tapped:
// the same level, seed and script give the same state file byte for byte.
TEST_F(PlayState, TheSameLevelSeedAndScriptGiveTheSameStateFile) {
    std::string text;
    for (int i = 0; i < 40; i++)
        text += "at " + std::to_string(0.2 + i * 0.37) + " tap-box " + std::to_string((i * 7) % 4) + "\n";
    text += "at 3.3 tap-buyer\n";
    const std::string script = Script(text);
    const std::string first = Run(9, 42, script, 1200, "a");
    const std::string second = Run(9, 42, script, 1200, "b");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    const auto json = nlohmann::json::parse(first);
    EXPECT_FALSE(json["bucketLines"].empty() && json["levelEnd"] == "not yet") << first;
}
