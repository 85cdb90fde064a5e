/*
 * Checks the showing and hiding of UI screens, from the screen object itself up to the KShow and
 * KHide helpers. A screen runs its transition, a fade, a clip or an animator trigger, and returns
 * a task that completes when the set duration is over. Given a template, KShow makes a copy under
 * a canvas, and that copy is destroyed after its hide. A screen standing in the scene is only
 * switched on and off. The tests advance time frame by frame, 60 frames to the second, so a
 * one-second fade ends exactly on frame 60.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Assets/UI System/Scripts/Core/KCanvasObject.h"
#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "Assets/UI System/Scripts/Core/KUITransition.h"
#include "Assets/UI System/Scripts/Extensions/KUIExtensions.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animation.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::SceneObject;
using testing_support::RuntimeTest;

namespace {

const char* const kMarkerMissing =
    "KCanvasObject is not found in scene. Please add KInstance typed object to scene.";

// Builds a fading screen on `obj`: its transition, then the screen bound to it.
KUIObject* AddScreen(SceneObject& obj, float fadeDuration = 1) {
    auto* transition = obj.AddComponent<KUITransition>();
    transition->fadeDuration = fadeDuration;
    auto* screen = obj.AddComponent<KUIObject>();
    // The test calls this itself to bind the transition to the screen, so the transition must have
    // been added before.
    screen->OnValidate();
    return screen;
}

class KUIScreenTest : public RuntimeTest {
protected:
    // A screen standing in the scene, inactive until shown, as the scenes place them.
    KUIObject* Standing(const char* name, engine::Transform* parent = nullptr) {
        // The object is switched off before its components are added, so the screen is never on an
        // active object until a test shows it.
        rt->BeginBatch();
        SceneObject* obj = Make(name, parent);
        obj->SetActive(false);
        KUIObject* screen = AddScreen(*obj);
        rt->EndBatch();
        return screen;
    }
    // The unusual position and scale let a test see that a copy keeps its local placement under
    // its new parent.
    KUIObject* Template() {
        SceneObject* templ = rt->RegisterTemplate("Popup", [](SceneObject& root) {
            root.transform().SetLocalPosition({5, 6, 0});
            root.transform().SetLocalScale({2, 2, 2});
            AddScreen(root);
        });
        return templ->GetComponent<KUIObject>();
    }
    // The active state is set before the canvas is added, so a canvas made inactive has never been
    // on an active object.
    SceneObject* CanvasObject(const char* name, bool active = true, bool marked = false) {
        rt->BeginBatch();
        SceneObject* obj = Make(name);
        obj->SetActive(active);
        obj->AddComponent<engine::Canvas>();
        if (marked) obj->AddComponent<KCanvasObject>();
        rt->EndBatch();
        return obj;
    }
    // Only for screens that fade: the clip and trigger kinds have no canvas group, and this would
    // dereference null.
    static float Alpha(const KUIObject* screen) { return screen->transition->canvasGroup()->alpha(); }
    // The argument true includes inactive screens, so a copy that was made but never activated
    // would be found as well.
    std::vector<KUIObject*> Copies() const { return rt->FindObjectsOfType<KUIObject>(true); }
};

} // namespace

TEST_F(KUIScreenTest, AFadeShowAndHideRunTheirSecondOnTheLibraryEaseAndTheHideDeactivatesAtItsEnd) {
    KUIObject* screen = Standing("Popup");
    // Before its first show a screen is neither shown nor hidden. The two are not opposites, so
    // one cannot stand in for the negation of the other.
    EXPECT_FALSE(screen->IsShown());
    EXPECT_FALSE(screen->IsHidden());

    engine::Task<> show = screen->Show();
    EXPECT_TRUE(screen->gameObject().activeSelf()) << "activated before it animates";
    EXPECT_TRUE(screen->IsShown());
    EXPECT_FALSE(screen->IsHidden());
    EXPECT_TRUE(screen->IsAnimating());
    EXPECT_FLOAT_EQ(Alpha(screen), 0.0f);
    Frames(30);
    // 30 of 60 frames is half the duration, so the alpha must equal the ease curve's value at 0.5,
    // which need not be 0.5 itself.
    EXPECT_NEAR(Alpha(screen), engine::EaseValue(KUITransition::kFadeEase, 0.5f), 1e-4f);
    Frames(29);
    // Frame 59 must still be running and frame 60 must finish it, which pins the duration to the
    // exact frame.
    EXPECT_FALSE(show.IsCompleted());
    Frames(1);
    EXPECT_TRUE(show.IsCompleted());
    EXPECT_FALSE(screen->IsAnimating());
    EXPECT_FLOAT_EQ(Alpha(screen), 1.0f);

    // Shown again while fully visible: from 0 once more.
    screen->Show().Forget();
    EXPECT_FLOAT_EQ(Alpha(screen), 0.0f);
    Frames(60);

    int hidden = 0;
    screen->OnHidden.push_back([&] { hidden++; });
    engine::Task<> hide = screen->Hide();
    EXPECT_TRUE(screen->IsHidden());
    EXPECT_FALSE(screen->IsShown());
    Frames(59);
    // The object has to stay active through the whole fade, because the deactivation and the
    // OnHidden actions come only at its end.
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_EQ(hidden, 0);
    Frames(1);
    EXPECT_TRUE(hide.IsCompleted());
    EXPECT_FALSE(screen->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Alpha(screen), 0.0f);
    EXPECT_EQ(hidden, 1);
    // The list is emptied once its actions have run, so an action meant for every hide has to be
    // added again each time.
    EXPECT_TRUE(screen->OnHidden.empty());

    // OnHidden ran once: a second show and hide run nothing more.
    screen->Show().Forget();
    Frames(60);
    screen->Hide().Forget();
    Frames(60);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(screen->gameObject().IsAlive());
}

TEST_F(KUIScreenTest, WithoutSetActiveAHiddenFadeScreenStaysActiveAtAlphaZero) {
    KUIObject* screen = Standing("Popup");
    screen->transition->useSetActive = false;
    screen->Show().Forget();
    // With useSetActive off, the caller is in charge of the active state in both directions. That
    // is why the test activates the object by hand.
    EXPECT_FALSE(screen->gameObject().activeSelf()) << "not activated either";
    screen->gameObject().SetActive(true);
    Frames(60);
    screen->Hide().Forget();
    Frames(60);
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Alpha(screen), 0.0f);
}

TEST_F(KUIScreenTest, ClipAndTriggerKindsWaitTheirSetDurationWhateverTheClipLength) {
    struct Case {
        KUIAnimationType kind;
        const char* name;
    };
    for (const Case& c :
         {Case{KUIAnimationType::Animation, "clip"}, Case{KUIAnimationType::Animator, "trigger"}}) {
        SCOPED_TRACE(c.name);
        KUIObject* screen = Standing(c.name);
        KUITransition* t = screen->transition.Get();
        t->animationType = c.kind;
        auto* clips = screen->gameObject().AddComponent<engine::Animation>();
        auto* machine = screen->gameObject().AddComponent<engine::Animator>();
        t->animationComponent = clips;
        // The clips last 3 seconds, or 180 frames, against a set show duration of 0.5 seconds. A
        // wait based on the clip would still be running at frame 30.
        t->showAnimation = std::make_shared<engine::AnimationClip>("In", 3.0f);
        t->hideAnimation = std::make_shared<engine::AnimationClip>("Out", 3.0f);
        t->animator = machine;
        t->showTrigger = "Open";
        t->hideTrigger = "Close";
        // Both kinds get the same durations, so the frame counts below fit either case: 30 frames
        // for the show and 15 for the hide.
        t->animationComponentShowDuration = t->animatorShowDuration = 0.5f;
        t->animationComponentHideDuration = t->animatorHideDuration = 0.25f;

        engine::Task<> show = screen->Show();
        Frames(29);
        EXPECT_FALSE(show.IsCompleted());
        Frames(1);
        EXPECT_TRUE(show.IsCompleted());
        engine::Task<> hide = screen->Hide();
        Frames(14);
        EXPECT_TRUE(screen->gameObject().activeSelf());
        Frames(1);
        EXPECT_TRUE(hide.IsCompleted());
        EXPECT_FALSE(screen->gameObject().activeSelf());
        // Each screen has both an animation and an animator, so the empty list of the other one
        // shows that only the chosen kind was driven.
        if (c.kind == KUIAnimationType::Animation) {
            EXPECT_EQ(clips->played(), (std::vector<std::string>{"In", "Out"}));
            EXPECT_TRUE(machine->triggers().empty());
        } else {
            EXPECT_TRUE(clips->played().empty());
            // The hide's trigger reaches an animator that still runs: the object goes only after.
            EXPECT_EQ(machine->TriggerCount("Open"), 1);
            EXPECT_EQ(machine->lastTrigger(), "Close");
        }
        EXPECT_EQ(screen->transition->canvasGroup(), nullptr) << "no fade, no canvas group";
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(KUIScreenTest, KShowOfATemplateMakesIndependentCopiesUnderTheMarkedCanvasEachGoneAfterItsHide) {
    SceneObject* canvas = CanvasObject("Canvas", true, true);
    KUIObject* templ = Template();
    int firstHidden = 0, secondHidden = 0;
    // Each copy gets its own counter, so an action stored on the template or shared between the
    // copies would show up in the wrong one.
    KUIObject* first = KUIExtensions::KShow(templ, [&] { firstHidden++; });
    KUIObject* second = KUIExtensions::KShow(templ, [&] { secondHidden++; });

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, templ);
    EXPECT_NE(first, second);
    for (KUIObject* copy : {first, second}) {
        EXPECT_TRUE(copy->isInstantiated);
        EXPECT_EQ(copy->transform().parent(), &canvas->transform());
        EXPECT_EQ(copy->transform().localPosition(), engine::Vector3(5, 6, 0));
        EXPECT_EQ(copy->transform().localScale(), engine::Vector3(2, 2, 2));
        EXPECT_TRUE(copy->IsShown());
        // A copy whose transition still pointed at the template would fade the template and never
        // change its own alpha.
        EXPECT_EQ(copy->transition->gameObject().GetComponent<KUIObject>(), copy) << "its own transition";
    }
    EXPECT_FALSE(templ->isInstantiated);
    Frames(60);

    // The references are taken while both copies live. After the hide the raw pointers must not be
    // used, whereas a reference turns false once its object is destroyed.
    engine::Ref<SceneObject> firstObj(&first->gameObject()), secondObj(&second->gameObject());
    first->Hide().Forget();
    // The fade takes 60 frames, and one more lets the destruction take effect.
    Frames(61);
    EXPECT_FALSE(firstObj);
    EXPECT_TRUE(secondObj);
    EXPECT_EQ(firstHidden, 1);
    EXPECT_EQ(secondHidden, 0);
    // For a copy, KHide ends the same way as its own Hide: the action given to KShow runs and the
    // object goes.
    KUIExtensions::KHide(second);
    Frames(61);
    EXPECT_FALSE(secondObj);
    EXPECT_EQ(secondHidden, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(KUIScreenTest, KShowOfAStandingScreenShowsItAndNeverRunsTheActionGivenWithIt) {
    CanvasObject("Canvas", true, true);
    KUIObject* screen = Standing("Popup");
    int ran = 0;
    // The same pointer comes back because no copy is made. The action is not stored either, so the
    // caller cannot count on it for a standing screen.
    EXPECT_EQ(KUIExtensions::KShow(screen, [&] { ran++; }), screen);
    EXPECT_TRUE(screen->IsShown());
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_TRUE(screen->OnHidden.empty());
    Frames(60);

    // KHide adds its own action; KShow's never runs.
    KUIExtensions::KHide(screen, [&] { ran += 10; });
    Frames(60);
    // The two actions add different amounts, so the sum tells which ran: 10 means KHide's alone,
    // 11 would mean both.
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(screen->gameObject().activeSelf());
    EXPECT_TRUE(screen->gameObject().IsAlive()) << "a standing screen is never destroyed";
}

TEST_F(KUIScreenTest, KHideOfATemplateDoesNothing) {
    KUIObject* templ = Template();
    int ran = 0;
    // The template is only the pattern for copies. Hiding it must neither change its state nor
    // store the action on it.
    KUIExtensions::KHide(templ, [&] { ran++; });
    Frames(70);
    EXPECT_FALSE(templ->IsHidden());
    EXPECT_TRUE(templ->OnHidden.empty());
    EXPECT_EQ(ran, 0);
}

TEST_F(KUIScreenTest, WithoutAMarkerTheFirstActiveCanvasGetsOneAndTheNextShowFindsItQuietly) {
    // Decided: an active canvas is preferred to an inactive one that comes first.
    SceneObject* hidden = CanvasObject("Hidden", false);
    SceneObject* shown = CanvasObject("Shown");
    KUIObject* templ = Template();

    KUIObject* first = KUIExtensions::KShow(templ);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().parent(), &shown->transform());
    // Comparing the whole list of errors shows that the missing marker is reported exactly once in
    // this show.
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{kMarkerMissing});
    EXPECT_NE(shown->GetComponent<KCanvasObject>(), nullptr);
    EXPECT_EQ(hidden->GetComponent<KCanvasObject>(), nullptr);

    // Clearing the log limits the next count to the second show, which must find the marker left
    // by the first.
    log.Clear();
    KUIObject* second = KUIExtensions::KShow(templ);
    EXPECT_EQ(second->transform().parent(), &shown->transform());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(shown->GetComponents<KCanvasObject>().size(), 1u);
}

TEST_F(KUIScreenTest, AMarkerAddedToAnInactiveCanvasIsReusedRatherThanAddedAgain) {
    log.ExpectError("KCanvasObject is not found in scene");
    // Decided: the marker on an inactive canvas never registers, so the lookup misses it (and says
    // so each time), but the copies still go under that canvas and it keeps a single marker.
    SceneObject* hidden = CanvasObject("Hidden", false);
    KUIObject* templ = Template();
    // Three shows give three errors but only one marker, so the existing marker has to be looked
    // for on the canvas itself before another is added.
    for (int i = 0; i < 3; i++) {
        KUIObject* copy = KUIExtensions::KShow(templ);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->transform().parent(), &hidden->transform());
    }
    EXPECT_EQ(hidden->GetComponents<KCanvasObject>().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST_F(KUIScreenTest, WithNoCanvasAtAllKShowLogsAndShowsNothing) {
    log.ExpectError("KCanvasObject is not found in scene");
    log.ExpectError("KShow: the scene has no canvas");
    // Decided: the search has nowhere to put the copy.
    KUIObject* templ = Template();
    const size_t before = rt->objectCount();
    int ran = 0;
    EXPECT_EQ(KUIExtensions::KShow(templ, [&] { ran++; }), nullptr);
    // An equal object count shows that no copy was left behind without a parent when the search
    // for a canvas failed.
    EXPECT_EQ(rt->objectCount(), before);
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no canvas"));
    // 70 frames is longer than a full fade, so an action that was merely delayed would have run by
    // now.
    Frames(70);
    EXPECT_EQ(ran, 0);
}

TEST_F(KUIScreenTest, AGivenParentTakesTheCopyWithoutAnyCanvasSearch) {
    SceneObject* holder = Make("Holder");
    // The scene has no canvas here. The lack of an error therefore shows that a given parent
    // bypasses the search altogether.
    KUIObject* copy = KUIExtensions::KShow(Template(), nullptr, &holder->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(KUIScreenTest, AScreenWithoutATransitionLogsAndIsOnlyActivatedAndDeactivated) {
    log.ExpectError("has no transition; it is only");
    // Decided: a missing transition is reported, and the screen still appears and goes.
    rt->BeginBatch();
    SceneObject* obj = Make("Bare");
    obj->SetActive(false);
    // No transition is added and OnValidate is not called, so the screen has nothing to animate
    // with.
    auto* screen = obj->AddComponent<KUIObject>();
    rt->EndBatch();
    int hidden = 0;
    screen->OnHidden.push_back([&] { hidden++; });

    // With nothing to wait for, the task is complete on return and no frame has to pass.
    EXPECT_TRUE(screen->Show().IsCompleted());
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Bare has no transition"));
    EXPECT_TRUE(screen->Hide().IsCompleted());
    EXPECT_FALSE(obj->activeSelf());
    // The OnHidden actions run even without an animation, so callers that wait for the hide are
    // not left hanging.
    EXPECT_EQ(hidden, 1);
    // Show and Hide each report the missing transition once.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_FALSE(screen->IsAnimating());
}

TEST_F(KUIScreenTest, ACopyDestroyedDuringItsHideEndsTheHideWithoutRunningItsAction) {
    CanvasObject("Canvas", true, true);
    int ran = 0;
    KUIObject* copy = KUIExtensions::KShow(Template(), [&] { ran++; });
    Frames(60);
    // The task is kept because it outlives the copy. After the destruction it is the only thing
    // the test may still ask about the hide.
    engine::Task<> hide = copy->Hide();
    Frames(10);
    // The copy goes 10 frames into a 60-frame hide, so the end of the hide, where its action would
    // run, is never reached.
    rt->Destroy(&copy->gameObject());
    Frames(60);
    EXPECT_TRUE(hide.IsCanceled());
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a cancellation is silent";
}
