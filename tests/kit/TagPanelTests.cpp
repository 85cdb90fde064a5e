/*
 * Checks screens found by tag: a controller collects the frames, panels and popups under it,
 * initialises them and then opens or hides them by tag, and a screen shows itself with or without
 * a clip. Tests build small hierarchies, often inside a batch so that start-up waits until the
 * tree is complete, then step frames to follow the show and hide waits at 60 frames a second. The
 * later tests cover single frames and the win panel, which ties things together by hiding,
 * reloading the scene and opening the game panels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Controllers/UI/CanvasController.h"
#include "Scripts/Controllers/UI/UIController.h"
#include "Scripts/General/EventSystem/EventBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/UI/Frame/GoldFrame.h"
#include "Scripts/UI/Frame/HapticFrame.h"
#include "Scripts/UI/Frame/LevelFrame.h"
#include "Scripts/UI/Internal/FrameBase.h"
#include "Scripts/UI/Internal/PanelBase.h"
#include "Scripts/UI/Internal/PopupBase.h"
#include "Scripts/UI/Panel/InGamePanel.h"
#include "Scripts/UI/Panel/PreGamePanel.h"
#include "Scripts/UI/Panel/WinPanel.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animation.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using testing_support::RuntimeTest;

namespace {

// Shared by all TraceFrame objects, so the fixture clears it before each test.
std::vector<std::string> g_trace;

struct TraceFrame : FrameBase {
    KELO_TYPE(TraceFrame)
    void Initialize() override {
        // The base call must stay: it makes the frame's object active, which a test below checks
        // on an inactive one.
        FrameBase::Initialize();
        g_trace.push_back("init " + Tag());
    }
    void ReAssign() override { g_trace.push_back("reassign " + Tag()); }
};

class TagPanelTest : public RuntimeTest {
protected:
    TagPanelTest() { g_trace.clear(); }
    // Makes a tagged screen. The active state is set before the component is added, so a screen
    // meant to start hidden is never attached to an active object.
    template <class T> T* Screen(const char* name, SceneObject* parent, const char* tag, bool active = true) {
        SceneObject* obj = Make(name, parent ? &parent->transform() : nullptr);
        obj->SetActive(active);
        T* screen = obj->AddComponent<T>();
        screen->SetTag(tag);
        return screen;
    }
    // Gives a panel or popup a clip player with show and hide clips and their waits.
    static engine::Animation* Clips(ClipScreenBase* screen, float show, float hide) {
        auto* clips = screen->gameObject().AddComponent<engine::Animation>();
        screen->animationComponent = clips;
        // The clips are 2 s long, unlike the durations passed in by the tests: the waits follow
        // the durations, not the clips.
        screen->showAnimation = std::make_shared<engine::AnimationClip>("In", 2.0f);
        screen->hideAnimation = std::make_shared<engine::AnimationClip>("Out", 2.0f);
        screen->showDuration = show;
        screen->hideDuration = hide;
        return clips;
    }
};

} // namespace

TEST_F(TagPanelTest, TheControllerCollectsItsScreensInHierarchyOrderAndInitialisesAllBeforeReassigning) {
    // The controller is added before its screens; the batch holds back its start-up until
    // EndBatch, when the tree and the tags are complete.
    rt->BeginBatch();
    SceneObject* top = Make("Top");
    auto* controller = top->AddComponent<UIController>();
    top->AddComponent<TraceFrame>()->SetTag("Top");
    TraceFrame* first = Screen<TraceFrame>("First", top, "First");
    TraceFrame* deep = Screen<TraceFrame>("Deep", &first->gameObject(), "Deep", false);
    Screen<TraceFrame>("Second", top, "Second");
    Make("Other")->AddComponent<UIController>();
    rt->EndBatch();

    // Depth first, parents before children, with the controller's own object and the inactive Deep
    // included. No reassign comes before the last init, so ReAssign may rely on the other screens
    // being initialised.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"init Top", "init First", "init Deep", "init Second", "reassign Top",
                                        "reassign First", "reassign Deep", "reassign Second"}));
    EXPECT_TRUE(deep->gameObject().activeSelf()) << "a frame is always active after its initialisation";
    EXPECT_EQ(controller->uiBases().size(), 4u);

    // It never registers: the lookup finds the first active one by searching, and both stay.
    Frames(1);
    EXPECT_EQ(UIController::Instance(), engine::FindObjectOfType<UIController>());
    EXPECT_EQ(engine::FindObjectsOfType<UIController>().size(), 2u);
    g_trace.clear();
    controller->ReAssign();
    // Four lines and not eight: the repeat reassigns without initialising.
    EXPECT_EQ(g_trace.size(), 4u);
}

TEST_F(TagPanelTest, OpenAndHideReachTheFirstScreenOfATagAndAnUnknownTagIsLoggedOnce) {
    log.ExpectError("KELO : There is no panel with tag: Nope");
    rt->BeginBatch();
    SceneObject* top = Make("Canvas");
    auto* controller = top->AddComponent<UIController>();
    auto* first = Screen<InGamePanel>("First", top, "Panel", false);
    auto* second = Screen<InGamePanel>("Second", top, "Panel", false);
    auto* lower = Screen<InGamePanel>("Lower", top, "panel", false);
    rt->EndBatch();

    controller->Open("Panel");
    EXPECT_TRUE(first->gameObject().activeSelf()) << "no clip: shown at once";
    EXPECT_FALSE(second->gameObject().activeSelf());
    EXPECT_FALSE(lower->gameObject().activeSelf()) << "tags are case-sensitive";
    // Made active by hand, so that a Hide which reached the second screen would be seen.
    second->gameObject().SetActive(true);
    controller->Hide("Panel");
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_TRUE(second->gameObject().activeSelf());

    controller->Open("Nope");
    controller->Hide("Nope");
    EXPECT_EQ(log.Lines(LogLevel::Error),
              (std::vector<std::string>{"KELO : There is no panel with tag: Nope",
                                        "KELO : There is no panel with tag: Nope"}));
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_TRUE(second->gameObject().activeSelf());
}

TEST_F(TagPanelTest, APanelMayStartHiddenAndWithoutAClipShowsAndHidesInTheSameCall) {
    rt->BeginBatch();
    SceneObject* top = Make("Canvas");
    top->AddComponent<UIController>();
    auto* hidden = Screen<InGamePanel>("Hidden", top, "Hidden");
    // Applied when the screen is initialised at EndBatch, so it is already hidden below.
    hidden->deActiveObjectOnCreate = true;
    auto* kept = Screen<InGamePanel>("Kept", top, "Kept");
    kept->deActivateObjectWhenHide = false;
    rt->EndBatch();
    EXPECT_FALSE(hidden->gameObject().activeSelf());

    // With no clip there is nothing to wait for, so the task is complete on return.
    engine::Task<> show = hidden->Show();
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_TRUE(hidden->gameObject().activeSelf());
    EXPECT_TRUE(hidden->IsAnimationEnded());
    EXPECT_TRUE(hidden->Hide().IsCompleted());
    EXPECT_FALSE(hidden->gameObject().activeSelf());
    EXPECT_TRUE(kept->Hide().IsCompleted());
    EXPECT_TRUE(kept->gameObject().activeSelf());
}

TEST_F(TagPanelTest, APopupsClosingButtonWorksOnlyOnceItsShowHasEnded) {
    rt->BeginBatch();
    SceneObject* top = Make("Canvas");
    top->AddComponent<UIController>();
    auto* popup = Screen<PopupBase>("Popup", top, "Popup", false);
    // At 60 frames a second the show takes 30 frames and the hide 15.
    engine::Animation* clips = Clips(popup, 0.5f, 0.25f);
    rt->EndBatch();

    engine::Task<> show = popup->Show();
    EXPECT_TRUE(popup->gameObject().activeSelf());
    EXPECT_FALSE(popup->IsAnimationEnded());
    Frames(10);
    popup->OnButtonClick();
    // 10 + 19 = 29 frames, one short of the show's end.
    Frames(19);
    EXPECT_FALSE(show.IsCompleted());
    Frames(1);
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_EQ(clips->played(), std::vector<std::string>{"In"}) << "the press during the show did nothing";

    popup->OnButtonClick();
    EXPECT_EQ(clips->played(), (std::vector<std::string>{"In", "Out"}));
    popup->OnButtonClick(); // during the hide: nothing
    // One frame short of the 15 the hide takes; the object stays active through the hide and is
    // switched off at its end.
    Frames(14);
    EXPECT_TRUE(popup->gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_EQ(clips->played().size(), 2u);
}

TEST_F(TagPanelTest, AScreenDestroyedDuringItsWaitEndsItWithACancellation) {
    // Initialised or not, the show is bound to its screen: its wait ends with the destruction, and
    // the rest of the show never runs on the freed screen.
    struct Case {
        bool initialised;
        int framesToEnd;
    };
    // Both cases end two frames after Destroy, not in the call: the first frame leaves the task
    // pending, the second finds it cancelled.
    for (const Case c : {Case{true, 2}, Case{false, 2}}) {
        SCOPED_TRACE(c.initialised ? "initialised" : "not initialised");
        rt->BeginBatch();
        auto* panel = Screen<InGamePanel>("Panel", nullptr, "Panel", false);
        Clips(panel, 1.0f, 1.0f);
        rt->EndBatch();
        if (c.initialised) panel->Initialize();
        engine::Task<> show = panel->Show();
        // 10 of the 60 frames of the 1 s show, so the destruction falls inside the wait.
        Frames(10);
        rt->Destroy(&panel->gameObject());
        Frames(c.framesToEnd - 1);
        EXPECT_FALSE(show.IsCompleted());
        Frames(1);
        EXPECT_TRUE(show.IsCanceled());
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TagPanelTest, ATagShorterThanTwoCharactersBecomesTheObjectsName) {
    struct Case {
        const char* tag;
        const char* expected;
    };
    // The limit lies between one and two characters: "S" is replaced, "SH" is kept.
    for (const Case c : {Case{"", "Shop"}, Case{"S", "Shop"}, Case{"SH", "SH"}, Case{"Store", "Store"}}) {
        auto* screen = Screen<UIBase>("Shop", nullptr, c.tag);
        screen->OnValidate();
        EXPECT_EQ(screen->Tag(), c.expected) << "tag '" << c.tag << "'";
    }
}

TEST_F(TagPanelTest, TheCanvasControllerOutlivesLoadsAndTheCopyOfAReloadedSceneRemovesItself) {
    int builds = 0;
    rt->RegisterScene(1, "Game", [&] {
        builds++;
        engine::CreateObject("Canvas " + std::to_string(builds))->AddComponent<CanvasController>();
    });
    // The second load follows with no frame between, the third after one, so a copy must remove
    // itself in both cases.
    rt->LoadSceneNow(1);
    rt->LoadSceneNow(1);
    Frames(1);
    rt->LoadSceneNow(1);
    Frames(1);
    const auto controllers = engine::FindObjectsOfType<CanvasController>(true);
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0]->name(), "Canvas 1");
    EXPECT_EQ(controllers[0]->gameObject().scene(), engine::kPersistentScene);
    // The builder ran three times, so two copies were made and the first canvas is the one that
    // stayed.
    EXPECT_EQ(builds, 3);
}

// ---------------------------------------------------------------- the kit's frames and panels

TEST_F(TagPanelTest, TheLevelFrameWritesTheShownLevelWithAtLeastTwoDigits) {
    struct Case {
        int level;
        const char* text;
    };
    auto* label = Make("Label")->AddComponent<engine::Text>();
    auto* frame = Make("Level")->AddComponent<Kelo::LevelFrame>();
    frame->text = label;
    for (const Case c :
         {Case{1, "Level 01"}, Case{7, "Level 07"}, Case{10, "Level 10"}, Case{123, "Level 123"}}) {
        // The frame reads the stored level when it is initialised, so the row's level must be
        // saved first.
        SaveController::SetLevelTotal(c.level);
        frame->Initialize();
        EXPECT_EQ(label->text(), c.text);
    }
    SaveController::SetLevelTotal(8);
    EXPECT_FALSE(log.Contains("New Level"));
    frame->ReAssign();
    EXPECT_EQ(label->text(), "Level 08");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "New Level"));
}

TEST_F(TagPanelTest, TheHapticFrameFlipsTheStoredSettingAndItsPicturesFollow) {
    SceneObject* obj = Make("Haptic");
    // Inactive until Initialize, which also sets the two pictures from the stored setting: exactly
    // one of them is enabled.
    obj->SetActive(false);
    auto* frame = obj->AddComponent<HapticFrame>();
    frame->off = Make("Off")->AddComponent<engine::Image>();
    frame->on = Make("On")->AddComponent<engine::Image>();
    SaveController::SetHaptic(false);
    frame->Initialize();
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_TRUE(frame->off->enabled());
    EXPECT_FALSE(frame->on->enabled());

    frame->OnClick();
    EXPECT_TRUE(SaveController::Haptic());
    EXPECT_FALSE(frame->off->enabled());
    EXPECT_TRUE(frame->on->enabled());
    frame->OnClick();
    EXPECT_FALSE(SaveController::Haptic());
    EXPECT_TRUE(frame->off->enabled());
    EXPECT_FALSE(frame->on->enabled());
}

TEST_F(TagPanelTest, ThePreGameControlOnlyHidesItselfAndAPanelWithoutOneIsPlain) {
    rt->BeginBatch();
    auto* panel = Screen<PreGamePanel>("PreGame", nullptr, "PreGame");
    auto* button = Make("TapToStart", &panel->transform())->AddComponent<engine::Button>();
    // Switched off here so that Initialize is seen to switch it on.
    button->gameObject().SetActive(false);
    panel->tapToStart = button;
    auto* plain = Screen<PreGamePanel>("Plain", nullptr, "Plain", false);
    rt->EndBatch();
    panel->Initialize();
    plain->Initialize();
    EXPECT_TRUE(button->gameObject().activeSelf());

    // Invoking the button's event, not OnClick, also checks that the panel listens to it.
    button->onClick.Invoke();
    EXPECT_FALSE(button->gameObject().activeSelf());
    EXPECT_TRUE(panel->gameObject().activeSelf()) << "the panel stays";
    EXPECT_EQ(log.Lines(LogLevel::Info), std::vector<std::string>{"Tap to Start Click"});
    panel->Hide().Forget();
    panel->Show().Forget();
    EXPECT_TRUE(button->gameObject().activeSelf()) << "shown again with the panel";

    EXPECT_TRUE(plain->Show().IsCompleted());
    EXPECT_TRUE(plain->gameObject().activeSelf());
    plain->OnClick();
    EXPECT_TRUE(plain->Hide().IsCompleted());
    EXPECT_FALSE(plain->gameObject().activeSelf());
    // Still the one line from the first press: OnClick on a panel without a control logs nothing.
    EXPECT_EQ(log.Lines(LogLevel::Info).size(), 1u);
}

TEST_F(TagPanelTest, TheWinPanelsContinueWorksOncePerShowThenReloadsAndOpensTheGamePanels) {
    int loads = 0;
    rt->RegisterScene(1, "Game", [&] {
        loads++;
        SceneObject* top = engine::CreateObject("Canvas");
        top->AddComponent<UIController>();
        for (const char* tag : {"PreGame", "InGame"}) {
            SceneObject* obj = engine::CreateObject(tag, &top->transform());
            // The tag starting with P gets a PreGamePanel, the other an InGamePanel; the cast
            // gives both branches one type.
            PanelBase* p = tag[0] == 'P' ? static_cast<PanelBase*>(obj->AddComponent<PreGamePanel>())
                                         : obj->AddComponent<InGamePanel>();
            p->SetTag(tag);
            p->deActiveObjectOnCreate = true;
        }
        auto* win = engine::CreateObject("Win", &top->transform())->AddComponent<Kelo::WinPanel>();
        win->SetTag("Win");
        win->deActiveObjectOnCreate = true;
        Clips(win, 0.5f, 0.5f);
    });
    rt->LoadSceneNow(1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Win Panel is Created"));
    // The screens of the current scene by tag, inactive ones included.
    auto Find = [](const char* tag) -> SceneObject* {
        for (UIBase* screen : engine::FindObjectsOfType<UIBase>(true))
            if (screen->Tag() == tag) return &screen->gameObject();
        return nullptr;
    };
    Ref<SceneObject> oldWin(Find("Win"));
    auto* win = oldWin->GetComponent<Kelo::WinPanel>();
    UIController::Instance()->Open("Win");
    Frames(10);
    win->OnContinueButtonClick(); // during the show
    // 10 + 25 = 35 frames are past the 30 of the show, whose end the ignored press did not change.
    Frames(25);
    EXPECT_TRUE(oldWin->activeSelf());
    EXPECT_EQ(win->animationComponent->played(), std::vector<std::string>{"In"});

    // This press starts the hide; the two after it must not start another, or the scene would load
    // more than once.
    win->OnContinueButtonClick();
    win->OnContinueButtonClick(); // a second press
    Frames(10);
    win->OnContinueButtonClick(); // during the hide
    EXPECT_EQ(win->animationComponent->played(), (std::vector<std::string>{"In", "Out"}));
    // 10 + 19 = 29 frames, one short of the hide's 30; the reload waits for the hide to end.
    Frames(19);
    EXPECT_EQ(loads, 1);
    Frames(1);
    EXPECT_FALSE(oldWin) << "hidden, then the scene reloaded";
    EXPECT_EQ(loads, 2);
    // Right after the load the game panels are still hidden; they are open one frame later.
    EXPECT_FALSE(Find("PreGame")->activeSelf());
    Frames(1);
    EXPECT_TRUE(Find("PreGame")->activeSelf());
    EXPECT_TRUE(Find("InGame")->activeSelf());
    EXPECT_FALSE(Find("Win")->activeSelf());
    // As long as a whole show and hide, so a wait left by one of the dropped presses would have
    // reloaded again by now.
    Frames(60);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TagPanelTest, AWinPanelWithoutClipsTakesOnePressPerShowThoughItIsNeverAnimating) {
    log.ExpectError("UIController is not found in scene");
    struct CountingWin : Kelo::WinPanel {
        int hides = 0;
        engine::Task<> Hide() override {
            hides++;
            return WinPanel::Hide();
        }
    };
    int loads = 0;
    // This scene has no UIController, so the opening after the reload ends in the expected error.
    rt->RegisterScene(1, "Game", [&] { loads++; });
    auto* win = Screen<CountingWin>("Win", nullptr, "Win");
    win->Initialize();
    win->Show().Forget();
    win->OnContinueButtonClick();
    // With no clip the panel never counts as animating, so something other than the animation
    // check must drop the second press.
    win->OnContinueButtonClick();
    EXPECT_EQ(win->hides, 1);
    Frames(2);
    EXPECT_EQ(loads, 1);
}

TEST_F(TagPanelTest, TheGoldFrameCountsToEachNewCountFromTheNumberShown) {
    log.ExpectError("the \"Gold\" event carries no coin count");
    SaveController::SetMoney(20);
    auto* label = Make("Label")->AddComponent<engine::Text>();
    auto* frame = Make("Gold")->AddComponent<Kelo::GoldFrame>();
    frame->goldText = label;
    frame->Initialize();
    EXPECT_EQ(label->text(), "20");

    std::vector<int> shown;
    auto Record = [&](int frames) {
        for (int i = 0; i < frames; i++) {
            Frames(1);
            shown.push_back(std::stoi(label->text()));
        }
    };
    EventBus::TriggerEvent("Gold", {std::any(120)});
    // The count takes 1 s, or 60 frames; 62 leave a margin.
    Record(62);
    EXPECT_EQ(shown.back(), 120);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(std::set<int>(shown.begin(), shown.end()).size(), 40u) << "through whole numbers between";
    // Index 28 is the 29th frame, about half way: 20 + 50 = 70. The tolerance of 2 allows for one
    // step of 100 / 60, about 1.7.
    EXPECT_NEAR(shown[28], 20 + 100 * 30 / 60, 2) << "linear in time";

    // A newer count takes over from the number shown at that moment.
    shown.clear();
    EventBus::TriggerEvent("Gold", {std::any(20)});
    // Half of the way from 120 down to 20 is about 70, hence the bounds of 60 and 80.
    Record(30);
    const int midway = frame->currentGold();
    ASSERT_GT(midway, 60);
    ASSERT_LT(midway, 80);
    EventBus::TriggerEvent("Gold", {std::any(150)});
    EXPECT_LE(std::abs(frame->currentGold() - midway), 3) << "no jump";
    Record(62);
    EXPECT_EQ(shown.back(), 150);
    // The first 30 entries belong to the falling count and are skipped.
    EXPECT_TRUE(std::is_sorted(shown.begin() + 30, shown.end()));

    SaveController::SetMoney(7);
    // ReAssign writes the stored money at once, without counting.
    frame->ReAssign();
    EXPECT_EQ(label->text(), "7");
    // A string in place of an int is logged, and the label keeps its number.
    EventBus::TriggerEvent("Gold", {std::any(std::string("lots"))});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "carries no coin count"));
    EXPECT_EQ(label->text(), "7");

    EventBus::TriggerEvent("Gold", {std::any(500)});
    Frames(5);
    rt->Destroy(&frame->gameObject()); // in the middle of a count
    Frames(5);
    // The "Gold" entry stays in the dictionary with no listeners, and the count that was cut off
    // adds no error to the one from the string payload.
    EXPECT_EQ(EventBus::eventDictionary().at("Gold").Count(), 0u) << "it stopped listening";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
