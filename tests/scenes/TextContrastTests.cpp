// Every text of every screen is legible: at least 4.5:1 against what it is drawn on. The screens are
// brought up as a player brings them up (or, for a look the flow shows only by the coins, by
// switching to that look), and every label the drawer would draw is measured.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "GameProbe.h"
#include "GameSceneDev.h"
#include "KitSampleScene.h"
#include "LabelContrast.h"
#include "PointerTaps.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/UI/Panels/LosePanel.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "support/RuntimeFixture.h"

namespace {

constexpr float kLegible = 4.5f;

class TextContrastTest : public ::testing::Test {
protected:
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }

    void Load(int scene, bool dev = false, int level = 1, int coins = 20) {
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        engine::Input::SetScreenSize(1080, 1920);
        scenes::SetDeveloperMode(dev);
        SaveController::SetLevel(level);
        SaveController::SetLevelTotal(level + 1);
        SaveController::SetMoney(coins);
        RegisterScenes(*rt);
        rt->LoadSceneNow(scene);
        Frames(60);
    }
    void Frames(int n) { rt->StepFrames(n); }
    void Tap(const char* name) { testing_support::TapNamed(*rt, name); }

    // Measures every label drawn now.
    void Check(const std::string& screen) {
        for (const testing_support::LabelContrast& l : testing_support::DrawnLabelContrasts()) {
            seen.insert(l.text);
            EXPECT_GE(l.ratio, kLegible) << screen << ": \"" << l.text << "\" (" << l.path << ") ink ("
                                         << l.ink.r << ", " << l.ink.g << ", " << l.ink.b << ") on ("
                                         << l.backing.r << ", " << l.backing.g << ", " << l.backing.b << ")";
        }
    }
    void ExpectSeen(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            EXPECT_TRUE(seen.count(t)) << "\"" << t << "\" was never drawn";
    }

    engine::CaptureLog log;
    std::unique_ptr<engine::Runtime> rt;
    std::set<std::string> seen;
};

} // namespace

TEST_F(TextContrastTest, EveryLabelOfTheGameScreensIsLegible) {
    // The first level: the display and the tutorial banner.
    Load(scenes::kGameScene, false, 0);
    Check("tutorial");

    // The settings popup with every switch on, then with every switch off.
    Load(scenes::kGameScene);
    Check("display");
    Tap("Settings Button");
    Frames(30);
    Check("settings, switches on");
    for (const char* row : {"Music", "Sound", "Vibration"})
        Tap(row);
    Frames(5);
    Check("settings, switches off");
    Tap("Resume");
    Frames(30);

    // The lose panel short of coins (the gray Play On), then with enough (the green one).
    LevelManager::Instance()->LevelEnded(false);
    Frames(90);
    Check("lose panel, short of coins");
    auto* lose = rt->FindObjectOfType<LosePanel>();
    ASSERT_NE(lose, nullptr);
    lose->grayButton->SetActive(false);
    lose->greenButton->SetActive(true);
    Check("lose panel");

    // The win panel.
    Load(scenes::kGameScene);
    for (int i = 0; i < 4 && LevelManager::Instance()->CurrentStage() >= 0; i++) {
        LevelManager::Instance()->LevelEnded(true);
        Frames(60);
        if (scenes::ObjectScreenPoint("Continue")) break;
    }
    ASSERT_TRUE(scenes::ObjectScreenPoint("Continue").has_value());
    Frames(30);
    Check("win panel");

    // Developer mode: the widget, the frame counter, the console, then the open menu.
    Load(scenes::kGameScene, true);
    Check("developer tools");
    Tap("Debug Widget");
    Frames(5);
    Check("debug menu");

    ExpectSeen({"Level 2/1",
                "20",
                "2",
                "Tap the box!",
                "It jumps up and collects its leaves",
                "Settings",
                "Music",
                "ON",
                "OFF",
                "Resume",
                "Restart Level",
                "Out of Moves!",
                "Play On",
                "100",
                "Not enough coins",
                "Try Again",
                "Level Complete!",
                "+10",
                "Reward",
                "Continue",
                "60 FPS",
                "DEBUG",
                "Debug",
                "+1000 coins",
                "Apply"});
}

TEST_F(TextContrastTest, EveryLabelOfTheKitSampleSceneIsLegible) {
    // Its spreadsheet demo reads an unconfigured connector, which logs that the column is missing.
    log.ExpectError("There is no collum with this name");
    Load(scenes::kKitSampleScene);
    Check("kit samples");
    Tap("Haptic Frame");
    Frames(5);
    Check("kit samples, haptic switched");
    Tap("Open Popup");
    Frames(30);
    Check("kit sample popup");
    Tap("Close");
    Frames(30);
    for (const char* button : {"Show Win", "Show Lose", "Show Popup"}) {
        Tap(button);
        Frames(90); // the game's lose panel waits a second before it shows
        Check(button);
    }
    Load(scenes::kKitSampleScene);
    Tap("Open Win");
    Frames(30);
    Check("kit win panel");
    ExpectSeen({"Kit samples", "vib", "off", "Tap to start", "Welcome back", "Level complete", "Win panel",
                "Lose panel", "Any popup", "Load", "Press R to get object from pool while playing"});
}
