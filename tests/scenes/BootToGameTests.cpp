/*
 * Boots the real scenes without a window and checks the way from the boot scene to the game scene.
 * The boot scene waits for the analytics service to report its initialisation, which happens in
 * the second step, and the game scene then takes its place. The sound and pool managers live in
 * the persistent scene, so reloads must neither double them nor restart the music. Most tests step
 * a runtime directly; the last one goes through the player and reads the event and log files it
 * leaves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Player.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/Controllers/LoadSceneController.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"
#include "support/RuntimeFixture.h"

using engine::AudioEvent;
using engine::LogLevel;
using engine::Ref;

namespace fs = std::filesystem;

namespace {

// Whether `wanted` appear in `lines` in this order (other lines may stand between them).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    // One pass with a cursor into the wanted lines: A, X, B contains A, B but not B, A. Lines must
    // match in full, and an empty wanted list is always found.
    size_t next = 0;
    for (const auto& line : lines)
        if (next < wanted.size() && line == wanted[next]) next++;
    return next == wanted.size();
}

// The real scenes in a headless runtime, from the boot scene on.
class BootToGameTest : public ::testing::Test {
protected:
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }
    BootToGameTest() {
        RegisterScenes(rt);
        // Loads at once, so a test body starts with the boot scene in place and no step taken.
        rt.LoadSceneNow(scenes::kBootScene);
    }
    static int Plays(const char* clip) {
        int n = 0;
        for (const auto& e : engine::Audio::Recorded())
            if (e.kind == AudioEvent::Kind::Play && e.clip == clip) n++;
        return n;
    }
    // Declared before the runtime, so it is built first and destroyed last and can capture lines
    // from the runtime's whole life.
    engine::CaptureLog log;
    engine::Runtime rt;
};

} // namespace

TEST_F(BootToGameTest, TheBootSceneWaitsForTheAnalyticsServiceThenLoadsTheGameScene) {
    EXPECT_EQ(rt.activeSceneName(), "Boot");
    ASSERT_NE(rt.FindObjectOfType<LoadSceneController>(), nullptr);
    rt.Step();
    EXPECT_EQ(rt.activeScene(), scenes::kBootScene);
    rt.Step(); // the service reports its initialisation; the game scene replaces the boot scene
    EXPECT_EQ(rt.activeSceneName(), "Game");
    // The argument includes inactive objects, so this shows that the controller is gone and not
    // merely switched off.
    EXPECT_EQ(rt.FindObjectOfType<LoadSceneController>(true), nullptr);
    EXPECT_TRUE(InOrder(log.Lines(LogLevel::Info), {"Scene loaded: Boot (0)", "Scene loaded: Game (1)"}));

    // The sound manager and the pool manager stand there from the start, outliving loads.
    SoundManager* sound = MonoSingleton<SoundManager>::Instance();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->buttonClick, nullptr);
    ASSERT_NE(sound->musicClip, nullptr);
    EXPECT_EQ(sound->buttonClick->name(), "button_click");
    EXPECT_EQ(sound->musicClip->name(), "music");
    EXPECT_EQ(sound->gameObject().scene(), engine::kPersistentScene);
    PoolManager* pools = MonoSingleton<PoolManager>::Instance();
    ASSERT_NE(pools, nullptr);
    EXPECT_EQ(pools->gameObject().scene(), engine::kPersistentScene);

    rt.Step(); // the managers start: the music begins
    EXPECT_EQ(Plays("music"), 1);
    // Lookups find the scene's managers: no clip-less manager is made, no not-found line.
    SoundManagerExtensions::PlayButtonClickedSound(nullptr);
    ASSERT_FALSE(engine::Audio::Recorded().empty());
    EXPECT_EQ(engine::Audio::Recorded().back().clip, "button_click");
    // Playing the click looks the manager up; a second one here would mean the lookup had made its
    // own.
    EXPECT_EQ(rt.FindObjectsOfType<SoundManager>(true).size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

TEST_F(BootToGameTest, ReloadingTheGameSceneKeepsOneOfEachManagerAndTheMusic) {
    // Two steps reach the game scene and the third starts the music, so the single play counted at
    // the end comes from before the reloads.
    rt.StepFrames(3);
    ASSERT_EQ(rt.activeScene(), scenes::kGameScene);
    // Held as Ref because a raw pointer would stay non-null after its object was destroyed and
    // could not show survival.
    Ref<SoundManager> sound(MonoSingleton<SoundManager>::Instance());
    Ref<PoolManager> pools(MonoSingleton<PoolManager>::Instance());
    ASSERT_TRUE(sound && pools);

    for (int i = 0; i < 3; i++) {
        rt.LoadScene(scenes::kGameScene);
        // The requested load takes effect while stepping, so each reload gets frames to finish
        // before the next is asked for.
        rt.StepFrames(2);
    }
    EXPECT_TRUE(sound);
    EXPECT_TRUE(pools);
    EXPECT_EQ(rt.FindObjectsOfType<SoundManager>(true).size(), 1u);
    EXPECT_EQ(rt.FindObjectsOfType<PoolManager>(true).size(), 1u);
    EXPECT_EQ(Plays("music"), 1);
    ASSERT_NE(sound->musicSource(), nullptr);
    EXPECT_TRUE(sound->musicSource()->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

TEST_F(BootToGameTest, WithoutTheServicesEventTheBootSceneStays) {
    // Must come before the first step, as the service would otherwise report in the second one.
    // Sixty frames are far beyond that point.
    engine::Analytics::SetAutoInitialize(false);
    rt.StepFrames(60);
    EXPECT_EQ(rt.activeSceneName(), "Boot");
}

TEST(BootToGameRun, AHeadlessRunShowsTheLoadInItsEventsAndLog) {
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("kelo-boot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::CaptureLog capture;
    {
        player::PlayerOptions o;
        o.headless = true;
        o.frames = 30;
        o.dataDir = dir.string();
        o.events = (dir / "events.jsonl").string();
        o.log = (dir / "run.log").string();
        // The player lives in this inner scope so that it is destroyed, and done with its files,
        // before they are read below.
        player::Player p(o);
        ASSERT_EQ(p.Run(), 0);
        EXPECT_EQ(p.runtime()->activeSceneName(), "Game");
    }

    std::vector<std::string> calls;
    std::ifstream events(dir / "events.jsonl");
    for (std::string line; std::getline(events, line);) {
        const auto j = nlohmann::json::parse(line);
        // Flattens an event to one comparable string: service "scene", call "loaded", index 0 and
        // frame 0 become "scene.loaded 0 @0". Index and frame are optional, but a missing service
        // or call throws and fails the test.
        std::string call = j.at("service").get<std::string>() + "." + j.at("call").get<std::string>();
        if (j.contains("index")) call += " " + std::to_string(j.at("index").get<int>());
        if (j.contains("frame")) call += " @" + std::to_string(j.at("frame").get<int>());
        calls.push_back(call);
    }
    // The game scene's own events follow these.
    ASSERT_GE(calls.size(), 3u);
    // The order within frame 2 matters: the service's report has to precede the load it triggers.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"scene.loaded 0 @0", "analytics.initialization_finished @2",
                                        "scene.loaded 1 @2"}));

    std::ifstream logFile(dir / "run.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(logFile, line);)
        lines.push_back(line);
    // Lines in the file carry their level as a prefix, which the full-line match has to include.
    EXPECT_TRUE(InOrder(lines, {"[info] Scene loaded: Boot (0)", "[info] Scene loaded: Game (1)"}));
    fs::remove_all(dir);
}
