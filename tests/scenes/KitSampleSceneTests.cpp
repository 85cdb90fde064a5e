// The kit's sample scene, by its build index.
#include <gtest/gtest.h>

#include <string>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Assets/SheetConnector/SheetDemo.h"
#include "GameProbe.h"
#include "KitSampleScene.h"
#include "PointerTaps.h"
#include "Scenes.h"
#include "Scripts/Controllers/UI/UIController.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/UI/Panel/PreGamePanel.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

// Every test starts in the loaded kit scene on a runtime of its own. The saved money and level go
// through the static SaveController, so the constructor sets them before the scene is built.
class KitSampleSceneTest : public ::testing::Test {
protected:
    KitSampleSceneTest() {
        engine::Input::SetScreenSize(540, 960);
        SaveController::SetMoney(20);
        SaveController::SetLevelTotal(7);
        RegisterScenes(rt);
        rt.LoadSceneNow(scenes::kKitSampleScene);
        rt.StepFrames(3);
    }
    // An active one first.
    engine::SceneObject* Named(const char* name) const {
        // The second pass takes in inactive objects too, so a hidden panel is found only when no
        // active object has the name.
        for (bool inactive : {false, true})
            for (auto* r : rt.FindObjectsOfType<engine::RectTransform>(inactive))
                if (r->gameObject().name() == name) return &r->gameObject();
        return nullptr;
    }
    // The name must exist and its object must carry a Text, as neither pointer is checked here.
    std::string TextOf(const char* name) const { return Named(name)->GetComponent<engine::Text>()->text(); }
    // A player's tap on the active element of that name.
    void Tap(const char* name) { testing_support::TapNamed(rt, name); }
    // Declared ahead of the runtime, so it is there before the scene loads and still there while
    // the runtime is destroyed.
    engine::CaptureLog log;
    engine::Runtime rt;
};

} // namespace

TEST_F(KitSampleSceneTest, TheTaggedPanelsAndFramesShowTheStoredValuesAndTheButtonsOpenTheirScreens) {
    EXPECT_EQ(rt.activeSceneName(), "KitSamples");
    EXPECT_EQ(TextOf("Gold Text"), "20");
    // The stored 7 is padded to two digits.
    EXPECT_EQ(TextOf("Level Text"), "Level 07");
    EXPECT_TRUE(Named("InGame")->activeSelf());
    EXPECT_TRUE(Named("PreGame")->activeSelf());
    EXPECT_FALSE(Named("Win")->activeSelf());
    EXPECT_FALSE(Named("Popup")->activeSelf());
    EXPECT_TRUE(log.Contains("Win Panel is Created"));
    EXPECT_TRUE(log.Contains("Welcome Back Popup is created"));

    Tap("Tap To Start");
    EXPECT_FALSE(Named("Tap To Start")->activeSelf());
    EXPECT_TRUE(log.Contains("Tap to Start Click"));

    // Read before the tap and compared with its opposite, so the test holds whichever way the
    // setting was stored.
    const bool haptic = SaveController::Haptic();
    Tap("Haptic Frame");
    EXPECT_EQ(SaveController::Haptic(), !haptic);

    Tap("Open Popup");
    ASSERT_TRUE(Named("Popup")->activeSelf());
    EXPECT_FALSE(TextOf("Score").empty());
    Tap("Close");
    EXPECT_FALSE(Named("Popup")->activeSelf());
    Tap("Open PreGame");
    // The earlier tap hid this control, so only the reopened panel can have made it active again.
    EXPECT_TRUE(Named("Tap To Start")->activeSelf()) << "a show brings the control back";
    Tap("Open Win");
    EXPECT_TRUE(Named("Win")->activeSelf());
}

TEST_F(KitSampleSceneTest, TheSheetDemoReadsTheEmptyConnectorAndTheShowHideButtonsWork) {
    // Nothing has been tapped yet: the scene's load and the fixture's three frames have already
    // logged this.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "!!There is no collum with this name"));
    EXPECT_EQ(TextOf("Sheet Data"), "Test_2: no such column");
    EXPECT_NE(PoolManager::Instance(), nullptr);

    Tap("Show +action");
    rt.StepFrames(30);
    int copies = 0;
    for (auto* r : rt.FindObjectsOfType<engine::RectTransform>())
        copies += r->gameObject().name() == "AnyPopup";
    // Each match adds 1, so a second popup from the one tap would give 2.
    EXPECT_EQ(copies, 1);
    Tap("Continue");
    rt.StepFrames(30);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Hidden action!"));
}

TEST_F(KitSampleSceneTest, TheKitWinPanelsContinueLoadsTheGameAndReopensThePanelsThatOutliveTheLoad) {
    Tap("Open Win");
    ASSERT_TRUE(Named("Win")->activeSelf());
    Tap("Continue");
    rt.StepFrames(5);
    EXPECT_EQ(rt.activeSceneName(), "Game");
    // The panels sit in the persistent scene, which is why Named still finds them after the
    // samples' scene is gone.
    EXPECT_EQ(Named("Kit Panels")->scene(), engine::kPersistentScene);
    EXPECT_FALSE(Named("Win")->activeSelf());
    EXPECT_TRUE(Named("InGame")->activeSelf());
    EXPECT_TRUE(Named("PreGame")->activeSelf());
    EXPECT_FALSE(log.Contains("There is no panel with tag"));
    // Named looks through inactive objects as well, so null means gone and not just hidden.
    EXPECT_EQ(Named("Sheet Demo"), nullptr) << "the samples' own canvas went with its scene";
}
