/*
 * Runs the sample popups, the pooled-effect demo and the sheet demo inside the test runtime and
 * checks what they leave in the scene and in the log. Each case builds its objects by hand, fills
 * in the fields that a scene would carry, and then drives the component by calling it, feeding a
 * key or stepping frames. Shows, hides and hand-backs take time, so the frame counts belong to the
 * expectations: at 60 frames a second, 40 frames outlast a half-second fade. Errors that a case
 * provokes are announced with ExpectError before the step that logs them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Assets/Kelo Pool/Demo/KeloPoolDemo.h"
#include "Assets/Kelo Pool/Scripts/Objects/ParticlePoolObject.h"
#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "Assets/SheetConnector/SheetDemo.h"
#include "Assets/UI System/Examples/Scripts/AnyPopup.h"
#include "Assets/UI System/Examples/Scripts/UISystemExampleController.h"
#include "Assets/UI System/Scripts/Core/KCanvasObject.h"
#include "Assets/UI System/Scripts/Core/KUITransition.h"
#include "Scripts/Controllers/UI/UIController.h"
#include "Scripts/UI/Popup/ExamplePopup.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using testing_support::RuntimeTest;

namespace {

// Adds helpers for the UI cases; the runtime, the log and Make come from the base fixture.
class KitSampleTest : public RuntimeTest {
protected:
    // A fading screen of type T standing inactive in the scene.
    template <class T> T* Standing(const char* name) {
        // The batch lets the fields be assigned after AddComponent and still be in place when the
        // components come to use them. The object is switched off inside it, so the screen begins
        // hidden.
        rt->BeginBatch();
        SceneObject* obj = Make(name);
        obj->SetActive(false);
        auto* transition = obj->AddComponent<KUITransition>();
        transition->fadeDuration = 0.5f;
        T* screen = obj->AddComponent<T>();
        screen->transition = transition;
        rt->EndBatch();
        return screen;
    }
    int HiddenActions() const {
        // Counts exact matches at whatever log level since the last Clear, so the result is a
        // running total and not the number for one press.
        int n = 0;
        for (const auto& e : log.entries)
            n += e.text == "Hidden action!";
        return n;
    }
};

} // namespace

TEST_F(KitSampleTest, TheExamplePopupShowsANewScoreOnEveryShowAndLogsAroundItsHide) {
    // deActiveObjectOnCreate is set after AddComponent, yet it must hold when the popup is
    // created. The creation message and the inactive object are therefore checked only after
    // EndBatch.
    rt->BeginBatch();
    SceneObject* top = Make("Screens");
    SceneObject* obj = Make("Popup", &top->transform());
    auto* popup = obj->AddComponent<ExamplePopup>();
    popup->SetTag("Popup");
    popup->deActiveObjectOnCreate = true;
    popup->scoreText = Make("Score", &obj->transform())->AddComponent<engine::Text>();
    auto* controller = top->AddComponent<UIController>();
    rt->EndBatch();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Welcome Back Popup is created"));
    EXPECT_FALSE(obj->activeSelf());

    std::set<std::string> scores;
    for (int i = 0; i < 6; i++) {
        // The popup is found by its tag, the one given to SetTag above, not by a pointer.
        controller->Open("Popup");
        EXPECT_TRUE(obj->activeSelf());
        const std::string score = popup->scoreText->text();
        const int n = std::stoi(score);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 1000);
        // The round trip rejects padding: "007" would parse to 7 and come back as "7".
        EXPECT_EQ(std::to_string(n), score);
        scores.insert(score);
        // Drops the lines logged by the show, so the exact comparison below sees just the two hide
        // messages and their order.
        log.Clear();
        popup->OnButtonClick();
        // This popup was given no transition, so it is already inactive when the click returns and
        // no frames are needed.
        EXPECT_FALSE(obj->activeSelf());
        ASSERT_EQ(log.Lines(LogLevel::Info), (std::vector<std::string>{"Popup Hide Called", "Popup Hidden"}));
    }
    // Six draws out of a thousand values may repeat by chance, so one repeat is tolerated. A score
    // drawn once and kept would give a set of size 1.
    EXPECT_GE(scores.size(), 5u) << "a new draw on every show";
}

// The same field can hold a popup standing in the scene or a template's component, and the button
// treats them differently: the first is shown itself, the second is copied.
TEST_F(KitSampleTest, TheButtonsShowTheirScreensAndTheActionRunsOnlyForATemplatesCopy) {
    auto* canvas = Make("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<KCanvasObject>();
    auto* controller = Make("Example")->AddComponent<UISystemExampleController>();
    controller->winPanel = Standing<KUIObject>("Win");
    controller->losePanel = Standing<KUIObject>("Lose");
    AnyPopup* standing = Standing<AnyPopup>("Any");
    controller->anyPopup = standing;

    controller->ButtonClick(0);
    controller->ButtonClick(1);
    EXPECT_TRUE(controller->winPanel->IsShown());
    EXPECT_TRUE(controller->losePanel->IsShown());
    // Numbers with no button behind them must do nothing. The error count at the end of the test
    // covers these two calls as well.
    controller->ButtonClick(7);
    controller->ButtonClick(-1);

    // Standing in the scene: shown, and the action is dropped.
    controller->ButtonClick(3);
    EXPECT_TRUE(standing->IsShown());
    // 40 frames are about 0.67 s, which lets the 0.5 s fade finish before Continue starts the
    // hide. The second wait does the same for the hide.
    Frames(40);
    standing->Continue();
    Frames(40);
    EXPECT_FALSE(standing->gameObject().activeSelf());
    EXPECT_EQ(HiddenActions(), 0);

    // A template: each press shows a copy; the action runs once that copy has hidden.
    SceneObject* templ = rt->RegisterTemplate("AnyPopup", [](SceneObject& root) {
        auto* transition = root.AddComponent<KUITransition>();
        transition->fadeDuration = 0.5f;
        root.AddComponent<AnyPopup>()->transition = transition;
    });
    // From here the buttons work on the template, while the earlier popup stays in the scene,
    // hidden.
    controller->anyPopup = templ->GetComponent<AnyPopup>();
    controller->ButtonClick(3);
    // The standing popup is hidden (inactive): the one shown is the copy.
    std::vector<AnyPopup*> copies = rt->FindObjectsOfType<AnyPopup>();
    ASSERT_EQ(copies.size(), 1u);
    AnyPopup* copy = copies[0];
    EXPECT_EQ(copy->transform().parent(), &canvas->transform());
    Frames(40);
    // The copy is fully shown by now and the action still has not run, so it is tied to the hide
    // and not to the show.
    EXPECT_EQ(HiddenActions(), 0);
    copy->Continue();
    Frames(40);
    EXPECT_EQ(HiddenActions(), 1);
    // Button 2 shows the same popup without an action, so the total must stay at the 1 reached
    // through button 3.
    controller->ButtonClick(2);
    Frames(40);
    for (AnyPopup* p : rt->FindObjectsOfType<AnyPopup>())
        if (p != standing) p->Continue();
    Frames(40);
    EXPECT_EQ(HiddenActions(), 1) << "a show without the action leaves it out";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(KitSampleTest, EachPressOfRFiresTwoPooledEffectsOnceWhateverHowLongItIsHeld) {
    // The label's rectangle is checked in pixels below, so the screen size is fixed first: (1080 -
    // 600) / 2 = 240 centres the 600 wide label, and 480 is a quarter of 1920.
    engine::Input::SetScreenSize(1080, 1920);
    SceneObject* templ = rt->RegisterTemplate("Spark", [](SceneObject& root) {
        auto* ps = root.AddComponent<engine::ParticleSystem>();
        auto* pooled = root.AddComponent<ParticlePoolObject>();
        pooled->particleItem = ps;
        // One second, so the copies are due back 60 frames after they are shown.
        pooled->duration = 1;
    });
    // No manager in the scene: the first pool creation's lookup names it before making one.
    log.ExpectError("PoolManager is not found in scene");
    auto* demo = Make("Demo")->AddComponent<KeloPoolDemo>();
    // Assigned before the first frame, because the demo makes its pool from this template when it
    // starts.
    demo->particlePoolObject = templ->GetComponent<ParticlePoolObject>();
    Frames(1);
    ASSERT_NE(PoolManager::Instance(), nullptr) << "the pool is made when the demo starts";

    // The label of every pass.
    const auto labels = engine::GUI::labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, KeloPoolDemo::kHint);
    EXPECT_EQ(labels[0].rect, engine::Rect(240, 480, 600, 50));
    EXPECT_EQ(labels[0].style.fontSize, 34);
    EXPECT_EQ(labels[0].style.alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(labels[0].style.textColor.g, 0.92156863f);
    EXPECT_EQ(labels[1].text, ".");
    EXPECT_EQ(labels[1].rect.width, 300);

    // The lookup skips inactive objects, so the waiting stock is not counted. That is why it gives
    // 0 although the pool already exists.
    auto live = [&] { return rt->FindObjectsOfType<ParticlePoolObject>().size(); };
    EXPECT_EQ(live(), 0u);
    // The key goes down once and is not released during the five frames. Firing on the held state
    // would leave more than two copies.
    engine::Input::FeedKeyDown("r");
    Frames(5);
    ASSERT_EQ(live(), 2u);
    std::vector<ParticlePoolObject*> copies = rt->FindObjectsOfType<ParticlePoolObject>();
    // One upwards, one downwards.
    EXPECT_NEAR(copies[0]->transform().forward().y + copies[1]->transform().forward().y, 0, 1e-4);
    EXPECT_NEAR(std::abs(copies[0]->transform().forward().y), 1, 1e-4);
    for (auto* c : copies)
        EXPECT_EQ(c->transform().position(), engine::Vector3::zero());
    // Handed back when their time is up.
    Frames(60);
    EXPECT_EQ(live(), 0u);
    engine::Input::FeedKeyDown("r");
    Frames(1);
    EXPECT_EQ(live(), 2u);
}

TEST_F(KitSampleTest, TheSheetDemoBeforeAnyLoadLogsTheMissingColumnAndCellAndKeepsNoList) {
    auto* connector = Make("Connector")->AddComponent<SheetConnectorManager>();
    // Fresh settings with nothing loaded into them, so the manager is found and only the data is
    // absent.
    connector->settingsData = std::make_shared<SheetConnectorData>();
    // Nothing loaded: the column and its cell are missing.
    log.ExpectError("!!There is no collum with this name");
    log.ExpectError("!!There is no data");
    auto* demo = Make("Demo")->AddComponent<SheetDemo>();
    // The list holds a value before the first frame. This makes its absence afterwards the work of
    // the demo's start.
    ASSERT_TRUE(demo->l.has_value());
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "!!There is no collum with this name"));
    EXPECT_FALSE(demo->l.has_value());

    // Without the clear, the errors from the start would satisfy the checks on Load.
    log.Clear();
    demo->Load();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "!!There is no collum with this name"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "!!There is no data"));
    EXPECT_EQ(log.Lines(LogLevel::Info), std::vector<std::string>{""});
    EXPECT_FALSE(demo->l.has_value());
}

TEST_F(KitSampleTest, TheSheetDemoWithoutAConnectorLogsAndDoesNothing) {
    log.ExpectError("SheetConnectorManager is not found in scene");
    auto* demo = Make("Demo")->AddComponent<SheetDemo>();
    Frames(1);
    demo->Load();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SheetConnectorManager is not found in scene"));
    // The count spans both uses of the demo, the first frame and the explicit Load.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SheetDemo: there is no SheetConnectorManager"));
    // Differs from the case with a connector but no data, where the list ends up without a value.
    ASSERT_TRUE(demo->l.has_value()) << "the list is left as it was";
    EXPECT_TRUE(demo->l->empty());
    EXPECT_TRUE(log.Lines(LogLevel::Info).empty());
}
