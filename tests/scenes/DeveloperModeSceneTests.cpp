// Developer mode in the real game scene: off as shipped, on with the player's --dev.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assets/Development Debugger/Development.h"
#include "Assets/Development Debugger/Scripts/Debugger.h"
#include "Assets/Development Debugger/Scripts/Debugger_Level.h"
#include "Assets/Development Debugger/Scripts/MoveWidget.h"
#include "GameProbe.h"
#include "GameSceneDev.h"
#include "PlayerOptions.h"
#include "PointerTaps.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/UI/Frame/FPSCounterFrame.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/services/LogConsole.h"
#include "engine/services/LogConsoleView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace {

class DeveloperModeSceneTest : public ::testing::Test {
protected:
    // Loading is a call and not part of construction, so a test can store its coins and level
    // first. The developer mode is set both ways, before the scene that reads it is loaded.
    void Load(bool dev) {
        engine::Input::SetScreenSize(540, 960);
        scenes::SetDeveloperMode(dev);
        RegisterScenes(rt);
        rt.LoadSceneNow(scenes::kGameScene);
        rt.StepFrames(10);
    }
    engine::SceneObject* Named(const char* name) const {
        // Passing true includes inactive objects, which is how the closed menu can be found. Only
        // objects with a RectTransform are searched, and the first match wins.
        for (auto* r : rt.FindObjectsOfType<engine::RectTransform>(true))
            if (r->gameObject().name() == name) return &r->gameObject();
        return nullptr;
    }
    // A player's tap on the active element of that name.
    void Tap(const char* name) { testing_support::TapNamed(rt, name); }
    engine::CaptureLog log;
    engine::Runtime rt;
};

} // namespace

TEST_F(DeveloperModeSceneTest, AsShippedNothingOfTheDeveloperToolsShows) {
    Load(false);
    // The Development object exists in either mode; only its tools are left out. The assertion
    // also guards the dereferences below.
    ASSERT_NE(Development::Instance(), nullptr);
    EXPECT_FALSE(Development::IsDevelopmentActive());
    // Without developer mode the tools are not built at all.
    EXPECT_EQ(Named("Debug Root"), nullptr);
    // Inactive objects are searched too, so a tool that was built but hidden would fail here.
    EXPECT_EQ(rt.FindObjectOfType<engine::LogConsole>(true), nullptr);
    EXPECT_EQ(rt.FindObjectOfType<FPSCounterFrame>(true), nullptr);
    EXPECT_EQ(Development::Instance()->GetComponent<engine::Canvas>(), nullptr);
}

TEST_F(DeveloperModeSceneTest, WithDevTheWidgetOpensTheMenuWhoseGiftAndLevelJumpAreStored) {
    SaveController::SetMoney(20);
    SaveController::SetLevel(0);
    Load(true);
    EXPECT_TRUE(Development::IsConsoleActive());
    EXPECT_TRUE(Named("Debug Widget")->activeInHierarchy());
    EXPECT_TRUE(Named("Log Console")->activeInHierarchy());
    auto* fps = rt.FindObjectOfType<FPSCounterFrame>();
    ASSERT_NE(fps, nullptr);
    rt.StepFrames(40);
    EXPECT_EQ(fps->fpsText->text(), "60 FPS");
    // The console shows the scene's log lines.
    EXPECT_FALSE(rt.FindObjectOfType<engine::LogConsole>()->lines().empty());
    // One enabled, non-empty label is enough: this checks that the view draws the lines, where the
    // check above looks only at the console's own list.
    bool shown = false;
    for (const engine::Text* t : rt.FindObjectOfType<engine::LogConsoleView>()->LineLabels(0))
        shown |= t->enabled() && !t->text().empty();
    EXPECT_TRUE(shown);

    // Fetched once while closed and used until the reload: opening and closing only switch the
    // object's active flag.
    engine::SceneObject* menu = Named("Debug Menu");
    EXPECT_FALSE(menu->activeSelf());
    Tap("Debug Widget");
    // Stops here if the menu stayed shut, because the taps that follow need active elements.
    ASSERT_TRUE(menu->activeSelf());
    Tap("Add Gold");
    // The gift adds 1000 to the 20 coins stored before the load.
    EXPECT_EQ(SaveController::Money(), 1020);

    // The slider reaches only the shipped levels; the jump to its end is stored.
    auto* level = menu->GetComponent<Debugger_Level>();
    const int count = level->levelCount();
    // Keeps count - 1 from going below zero. Level indices start at 0, so 4 levels would end the
    // slider at 3, while 40 would end it at 10.
    ASSERT_GT(count, 0);
    EXPECT_EQ(level->slider->maxValue(), static_cast<float>(std::min(10, count - 1)));
    level->slider->SetValue(level->slider->maxValue());
    Tap("Apply");
    EXPECT_EQ(SaveController::Level(), std::min(10, count - 1));
    // The total runs one ahead of the index: a jump to index 10 stores 11.
    EXPECT_EQ(SaveController::LevelTotal(), SaveController::Level() + 1);
    Tap("Close");
    EXPECT_FALSE(menu->activeSelf());
    // This fixture has no TearDown check of the log, so errors are counted here, before the
    // reload.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // A reload keeps the first developer object; the one the scene brings goes.
    Development* first = Development::Instance();
    rt.LoadSceneNow(scenes::kGameScene);
    // Gives the duplicate brought by the reload time to be destroyed before the count, which
    // includes inactive objects.
    rt.StepFrames(2);
    EXPECT_EQ(Development::Instance(), first);
    EXPECT_EQ(rt.FindObjectsOfType<Development>(true).size(), 1u);
}

TEST(PlayerDevOption, DevIsAFlagWithoutAValue) {
    player::PlayerOptions o;
    std::string error;
    ASSERT_TRUE(player::ParseOptions({"--headless", "--dev"}, o, error)) << error;
    EXPECT_TRUE(o.dev);
    // Reuses the options that just had dev set, so this also shows that parsing an empty list
    // resets the flag instead of keeping the earlier value.
    ASSERT_TRUE(player::ParseOptions({}, o, error));
    EXPECT_FALSE(o.dev);
    EXPECT_FALSE(player::ParseOptions({"--dev=1"}, o, error));
    EXPECT_NE(player::Usage("kelo-game").find("[--dev]"), std::string::npos);
}
