/*
 * Drives the engine's UI layer through simulated pointer input and checks what its elements
 * report, where they sit on screen and what they draw. The fixture builds a canvas and an event
 * system; a test feeds a pointer event, runs a frame so that it is handled, then reads recorded
 * events, click counts or raycast hits. Screen points are pixels with y growing upwards, while
 * element sizes and offsets are canvas units, which the canvas scale turns into pixels. The canvas
 * scaling and sprite tests run without that fixture.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/Widgets.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Records every pointer event it receives, in order.
struct PointerProbe : Component, IPointerDownHandler, IPointerUpHandler, IDragHandler, IEndDragHandler {
    KELO_TYPE(PointerProbe)
    std::vector<std::string> events;
    // The overrides drop the event data, so a comparison on `events` checks the order and number
    // of calls and nothing about positions.
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnDrag(PointerEventData&) override { events.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { events.push_back("enddrag"); }
};

// Counts its calls through a member function, which lets a test bind a handler to a component that
// can later be destroyed.
struct Target : Component {
    KELO_TYPE(Target)
    int hits = 0;
    void Hit() { hits++; }
};

// Shows labels the immediate-mode way while `show` is set.
struct Sample : Component {
    KELO_TYPE(Sample)
    bool show = true;
    // Labels have to be asked for again in each frame they should show, so returning early here is
    // all it takes to make them vanish.
    void Update() override {
        if (!show) return;
        GUIStyle style;
        style.fontSize = 34;
        style.alignment = TextAnchor::MiddleCenter;
        // On the fixture's 1080x1920 screen this is x = 540 - 300 = 240 and y = 1920 * 0.25 = 480,
        // which centres the 600-wide label across the screen.
        GUI::Label({Input::screenWidth() / 2 - 300.0f, Input::screenHeight() * 0.25f, 600, 50}, "Press R",
                   style);
        // The layout calls pass a size but no position: the first label lands at (0, 0) and the
        // second right after it at (0, 50).
        GUILayout::Label(".", 300, 50);
        GUILayout::Label("..", 300, 50);
    }
};

// A 1080x1920 window (scale 1, canvas centre at pixel (540, 960)) with one overlay canvas and an
// event system.
class UiTest : public RuntimeTest {
protected:
    // The size is fixed before the canvas exists, and equals the reference resolution, so one
    // canvas unit is one pixel until a test changes the window.
    UiTest() {
        Input::SetScreenSize(1080, 1920);
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        eventSystem = Make("EventSystem")->AddComponent<EventSystem>();
    }

    // An image of `size` canvas units whose centre sits `pos` from its parent's centre.
    Image* Panel(const char* name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
        // With no parent given the element goes directly under the current `canvasObject`, so a
        // test that replaces the canvas must update that member before it calls this again.
        SceneObject* o = Make(name, parent ? parent : &canvasObject->transform());
        auto* image = o->AddComponent<Image>();
        RectTransform* rt = RectTransform::Of(*o);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return image;
    }
    // Names come back in raycast order, the front-most element first, so comparing the whole
    // vector checks stacking as well as which elements were hit.
    std::vector<std::string> HitNames(Vector2 screen) {
        std::vector<RaycastResult> hits;
        eventSystem->RaycastAll(screen, hits);
        std::vector<std::string> names;
        for (const auto& h : hits)
            names.push_back(h.gameObject->name());
        return names;
    }
    // Press, MoveTo and Release run one frame apiece, so the event system handles the steps one by
    // one and not merged into a single frame.
    void Press(Vector2 p) {
        Input::FeedPointerDown(p);
        Frames(1);
    }
    void MoveTo(Vector2 p) {
        Input::FeedPointerMove(p);
        Frames(1);
    }
    void Release(Vector2 p) {
        Input::FeedPointerUp(p);
        Frames(1);
    }

    SceneObject* canvasObject;
    Canvas* canvas;
    EventSystem* eventSystem;
};

// The middle of the fixture's window. A panel placed at {} directly under the canvas is centred
// here, provided the window keeps its starting size.
constexpr Vector2 kCentre{540, 960};

} // namespace

// ---------------------------------------------------------------- button

TEST_F(UiTest, ButtonClicksOnlyOnPressAndReleaseOverIt) {
    // One gesture and the clicks it should cause. The rows share one button, and each gesture ends
    // with a release, so no press leaks into the next row.
    struct Case {
        const char* name;
        Vector2 down;
        std::vector<Vector2> path; // pointer moves while held
        Vector2 up;
        int clicks;
    };
    const Vector2 on = kCentre, off{100, 100};
    const std::vector<Case> cases = {
        {"press and release over it", on, {}, on, 1},
        {"released elsewhere", on, {}, off, 0},
        {"pressed elsewhere, released over it", off, {}, on, 0},
        {"wanders off and comes back", on, {off, {on.x + 20, on.y}}, {on.x + 20, on.y}, 1},
        {"released over a panel in front of it", on, {}, {on.x + 90, on.y}, 0},
    };
    // The button spans x 440 to 640 and the cover x 610 to 710, so they overlap from 610 to 640.
    // The release at on.x + 90 = 630 is inside the button's rectangle but hits the cover, while
    // on.x + 20 = 560 is over the button alone.
    auto* button = Panel("Button", {}, {200, 100})->gameObject().AddComponent<Button>();
    Panel("Cover", {120, 0}, {100, 100}); // in front, over the button's right end
    int clicks = 0;
    button->onClick.AddListener([&] { clicks++; });
    for (const Case& c : cases) {
        clicks = 0;
        Press(c.down);
        for (Vector2 p : c.path)
            MoveTo(p);
        Release(c.up);
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(UiTest, ButtonDoesNotClickWhileNotInteractable) {
    // The button is a child of this panel so that a canvas group added to the panel later also
    // governs the button.
    Image* panel = Panel("Panel", {}, {600, 600});
    auto* button = Panel("Button", {}, {200, 100}, &panel->transform())->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { clicks++; });

    button->SetInteractable(false);
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(clicks, 0);

    // The button's own flag is put back first, which leaves the group as the only thing that can
    // stop the next click.
    button->SetInteractable(true);
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(clicks, 0) << "a canvas group above it stops interaction";
    // Being non-interactable and being transparent to raycasts are separate: the button still
    // stands in front of its parent and takes the hit, it just does not act on it.
    EXPECT_EQ(HitNames(kCentre), (std::vector<std::string>{"Button", "Panel"}))
        << "but it still takes raycasts";

    // The same button clicks again once the group allows it, which shows that the zero above came
    // from the group and that the state is read afresh.
    group->SetInteractable(true);
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ClickHandlersFromTheEditorStayWhenCodeClearsItsOwn) {
    auto* button = Panel("Button", {}, {200, 100})->gameObject().AddComponent<Button>();
    std::vector<std::string> calls;
    button->onClick.AddListener([&] { calls.push_back("code"); });
    // Registered second but expected to run first: persistent handlers are called before those
    // added with AddListener, whatever the order of registration.
    button->onClick.AddPersistentListener([&] { calls.push_back("editor"); });
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(calls, (std::vector<std::string>{"editor", "code"}));

    calls.clear();
    // This drops only the handlers that came from AddListener. The expected calls below still
    // start with "editor", and "code" is gone.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([&] { calls.push_back("new code"); });
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(calls, (std::vector<std::string>{"editor", "new code"}));
}

TEST_F(UiTest, EventSkipsHandlersOfDestroyedTargetsAndRunsOverASnapshot) {
    auto* target = Make("Target")->AddComponent<Target>();
    Event<> event;
    // The handler is bound to a component instead of a plain closure, so the event can tell when
    // its target has been destroyed.
    event.AddPersistentListener(target, &Target::Hit);
    int added = 0;
    // The handler removes itself while it is running and then goes on using its captures, so
    // Invoke has to work on a copy that keeps the handler alive until it returns.
    event.AddListener([&] {
        // Editing the event from a handler takes effect from the next invoke.
        event.RemoveAllListeners();
        event.AddListener([&] { added++; });
    });
    event.Invoke();
    EXPECT_EQ(target->hits, 1);
    // The handler added during the first Invoke is not part of that run. It is called by the
    // second and third, taking `added` from 0 to 1 and then 2.
    EXPECT_EQ(added, 0);
    event.Invoke();
    EXPECT_EQ(added, 1);

    // After this frame `target` points at a destroyed component, so the rest of the test reads
    // only `added`.
    runtime().Destroy(&target->gameObject());
    Frames(1);
    event.Invoke(); // the destroyed target's handler is skipped, not called
    EXPECT_EQ(added, 2);
}

// ---------------------------------------------------------------- toggle and slider

TEST_F(UiTest, ToggleReportsOnlyRealChangesFromCodeAndClicks) {
    Image* box = Panel("Toggle", {}, {100, 100});
    Image* mark = Panel("Mark", {}, {50, 50}, &box->transform());
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    // The toggle switches this graphic on and off with its value, which is why the checks below
    // read `mark->enabled()`.
    toggle->SetGraphic(mark);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });

    // A new toggle starts switched on, so the next call sets the value it already has and must not
    // raise an event.
    EXPECT_TRUE(toggle->isOn());
    toggle->SetIsOn(true);
    EXPECT_TRUE(seen.empty()) << "setting the value it has is no change";
    toggle->SetIsOn(false);
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_FALSE(mark->enabled());

    // The click flips the value from off to on and is reported through the same event as a change
    // from code, hence {false, true}.
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(mark->enabled());

    toggle->SetInteractable(false);
    Press(kCentre);
    Release(kCentre);
    // The count stays at two because a toggle that is not interactable ignores the click, so its
    // value and its listeners are both left alone.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(UiTest, SliderClampsAndReclampsAndReportsOnlyRealChanges) {
    auto* slider = Panel("Slider", {}, {400, 40})->gameObject().AddComponent<Slider>();
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // One change to the slider and its expected result. The steps run in order on a single slider,
    // so a row starts from the value and bounds the earlier rows left, and moving one changes the
    // meaning of those after it.
    struct Step {
        const char* what;
        void (*apply)(Slider&);
        float value;
        std::vector<float> events; // since the previous step
    };
    // Starting with a maximum of 1, setting 5 gives 1. Lowering the maximum to 0.5 pulls the value
    // down with it, and raising it to 20 does not bring it back. A minimum of 3 lifts the value to
    // 3, and a minimum of 25 lifts it to 25 although the maximum is still 20.
    const std::vector<Step> steps = {
        {"value inside", [](Slider& s) { s.SetValue(0.8f); }, 0.8f, {0.8f}},
        {"same value again", [](Slider& s) { s.SetValue(0.8f); }, 0.8f, {}},
        {"above the maximum", [](Slider& s) { s.SetValue(5); }, 1.0f, {1.0f}},
        {"above again, still the maximum", [](Slider& s) { s.SetValue(7); }, 1.0f, {}},
        {"maximum lowered below the value", [](Slider& s) { s.SetMaxValue(0.5f); }, 0.5f, {0.5f}},
        {"maximum raised: the value stays", [](Slider& s) { s.SetMaxValue(20); }, 0.5f, {}},
        {"minimum raised above the value", [](Slider& s) { s.SetMinValue(3); }, 3.0f, {3.0f}},
        {"below the minimum", [](Slider& s) { s.SetValue(-1); }, 3.0f, {}},
        // Bounds briefly in the wrong order (a minimum set before its maximum): the minimum wins.
        {"minimum above the maximum", [](Slider& s) { s.SetMinValue(25); }, 25.0f, {25.0f}},
        {"maximum set after it", [](Slider& s) { s.SetMaxValue(35); }, 25.0f, {}},
    };
    for (const Step& step : steps) {
        // Emptied before each step, so `seen` holds just the events that step raised. An empty
        // expectation therefore means the step must stay silent.
        seen.clear();
        step.apply(*slider);
        EXPECT_FLOAT_EQ(slider->value(), step.value) << step.what;
        EXPECT_EQ(seen, step.events) << step.what;
    }
}

TEST_F(UiTest, SliderFollowsThePointerAndDrivesItsFill) {
    // A 400-unit track from pixel x 340 to 740, its fill stretched to the value.
    Image* track = Panel("Slider", {}, {400, 40});
    auto* slider = track->gameObject().AddComponent<Slider>();
    slider->SetMaxValue(10);
    Image* fill = Panel("Fill", {}, {0, 0}, &track->transform());
    RectTransform* fillRect = fill->rectTransform();
    // Anchors at the parent's corners with a zero size delta make the fill as large as the track.
    // The slider then shortens it by moving the right anchor: 5 of 10 puts anchorMax.x at 0.5.
    fillRect->SetAnchors({0, 0}, {1, 1});
    slider->SetFillRect(fillRect);
    slider->SetValue(5);
    EXPECT_FLOAT_EQ(fillRect->anchorMax().x, 0.5f);

    // The press alone moves the value, without a drag: (640 - 340) / 400 = 0.75 of the track, and
    // 0.75 * 10 = 7.5.
    Press({640, 960}); // three quarters along
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4f);
    // Here the fraction is (800 - 340) / 400 = 1.15, held at 1. The slider keeps following the
    // pointer although it has left the track, because the press began there.
    MoveTo({800, 960}); // past the end: no threshold, clamped
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    EXPECT_FLOAT_EQ(fillRect->anchorMax().x, 1.0f);
    Release({800, 960});
}

// ---------------------------------------------------------------- pointer receivers

TEST_F(UiTest, DragStartsAtTheThresholdAndEventsStayWithThePressedElement) {
    struct Case {
        const char* name;
        std::vector<Vector2> path; // offsets from the press while held
        Vector2 release;           // offset of the release
        std::vector<std::string> events;
    };
    // The distance is measured from the press point, not from the last move: (6, 0) to (0, 9) is a
    // step of about 10.8 pixels, yet both points are within 10 of the press and no drag starts.
    // Exactly 10 does start one. Repeating (60, 0) adds no "drag", since the pointer did not move.
    const std::vector<Case> cases = {
        {"still", {}, {0, 0}, {"down", "up"}},
        {"below the threshold", {{6, 0}, {0, 9}}, {6, 0}, {"down", "up"}},
        {"at the threshold", {{0, 10}}, {0, 10}, {"down", "drag", "up", "enddrag"}},
        {"a drag, then held still, then released far outside",
         {{30, 0}, {60, 0}, {60, 0}},
         {900, 900},
         {"down", "drag", "drag", "up", "enddrag"}},
    };
    auto* probe = Panel("Widget", {}, {200, 200})->gameObject().AddComponent<PointerProbe>();
    // Set explicitly so that the offsets in the table do not depend on the event system's default
    // threshold.
    eventSystem->SetPixelDragThreshold(10);
    for (const Case& c : cases) {
        probe->events.clear();
        Press(kCentre);
        for (Vector2 d : c.path)
            MoveTo(kCentre + d);
        // An offset of (900, 900) ends at (1440, 1860), outside the widget and the 1080-wide
        // window, and the pressed widget still gets its "up" and "enddrag".
        Release(kCentre + c.release);
        EXPECT_EQ(probe->events, c.events) << c.name;
    }
}

TEST_F(UiTest, ADragTakenByAParentEndsTheButtonsPress) {
    Image* panel = Panel("Panel", {}, {600, 600});
    auto* probe = panel->gameObject().AddComponent<PointerProbe>();
    // The button takes the press but the parent's probe takes the drag, so one gesture is split
    // between two objects.
    auto* button = Panel("Button", {}, {200, 100}, &panel->transform())->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { clicks++; });

    Press(kCentre);
    MoveTo(kCentre + Vector2{40, 0});
    EXPECT_FALSE(button->isPressed()) << "the button let go when the drag began";
    // The pointer comes back over the button before the release, so the missing click can only
    // come from the press having ended when the drag began.
    MoveTo(kCentre);
    Release(kCentre);
    EXPECT_EQ(clicks, 0);
    // There is no "down" or "up" because the button, as the element in front, received the press.
    // The parent sees only the drag, and both moves count towards it.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"drag", "drag", "enddrag"}));
}

TEST_F(UiTest, PointerEventsGoOnlyToTheCurrentEventSystem) {
    auto* probe = Panel("Widget", {}, {200, 200})->gameObject().AddComponent<PointerProbe>();
    // A second system does not displace the first: the one that already was current stays so until
    // it is disabled.
    auto* second = Make("Second")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), eventSystem);
    Press(kCentre);
    Release(kCentre);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down", "up"})) << "one delivery, not one per system";

    eventSystem->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), second);
    // With the first system disabled and the second destroyed none is left, so current() is null
    // and pointer input reaches no element.
    runtime().Destroy(&second->gameObject());
    Frames(1);
    EXPECT_EQ(EventSystem::current(), nullptr);
    probe->events.clear();
    Press(kCentre);
    Release(kCentre);
    EXPECT_TRUE(probe->events.empty());
}

// ---------------------------------------------------------------- raycast

TEST_F(UiTest, RaycastHonoursCanvasGroupsAndActivity) {
    // Back, then a group holding an element and its child, then Front; all overlap at the centre.
    struct Case {
        // `arrange` changes one thing in a freshly built scene, and `hits` is what a raycast at
        // the centre should then return, front to back.
        const char* name;
        void (*arrange)(SceneObject& group, Image& inGroup, Image& front);
        std::vector<std::string> hits;
    };
    const std::vector<Case> cases = {
        {"all hit, front-most first",
         [](SceneObject&, Image&, Image&) {},
         {"Front", "Child", "InGroup", "Back"}},
        {"alpha 0 still takes raycasts",
         [](SceneObject& g, Image&, Image&) { g.GetComponent<CanvasGroup>()->SetAlpha(0); },
         {"Front", "Child", "InGroup", "Back"}},
        {"a group that does not block raycasts hides its subtree",
         [](SceneObject& g, Image&, Image&) { g.GetComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         {"Front", "Back"}},
        {"a switched-off group has no effect",
         [](SceneObject& g, Image&, Image&) {
             // Blocking is switched off as well, so only the disabled component can explain why
             // the subtree is hit again.
             g.GetComponent<CanvasGroup>()->SetBlocksRaycasts(false);
             g.GetComponent<CanvasGroup>()->SetEnabled(false);
         },
         {"Front", "Child", "InGroup", "Back"}},
        {"an inactive object and its children are not hit",
         [](SceneObject&, Image& in, Image&) { in.gameObject().SetActive(false); },
         {"Front", "Back"}},
        {"a switched-off graphic is not hit, its child is",
         [](SceneObject&, Image& in, Image&) { in.SetEnabled(false); },
         {"Front", "Child", "Back"}},
        {"a graphic that takes no raycasts is not hit",
         [](SceneObject&, Image&, Image& front) { front.SetRaycastTarget(false); },
         {"Child", "InGroup", "Back"}},
        {"first sibling goes behind",
         [](SceneObject&, Image&, Image& front) { front.transform().SetAsFirstSibling(); },
         {"Child", "InGroup", "Back", "Front"}},
    };
    for (const Case& c : cases) {
        // The scene is rebuilt for each case because the arrangements alter it for good. Both
        // fixture pointers must be set anew, since Panel parents to `canvasObject`.
        runtime().Destroy(canvasObject);
        Frames(1);
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        Panel("Back", {}, {800, 800});
        SceneObject* group = Make("Group", &canvasObject->transform());
        // The group object carries no graphic of its own, so "Group" does not appear in the
        // expected hits; it only influences what lies below it.
        group->AddComponent<CanvasGroup>();
        Image* inGroup = Panel("InGroup", {}, {300, 300}, &group->transform());
        Panel("Child", {}, {100, 100}, &inGroup->transform());
        Image* front = Panel("Front", {}, {50, 50});
        c.arrange(*group, *inGroup, *front);
        EXPECT_EQ(HitNames(kCentre), c.hits) << c.name;
    }
    // The largest element, Back, covers x 140 to 940 and y 560 to 1360, so (1000, 100) lies
    // outside all of them.
    EXPECT_TRUE(HitNames({1000, 100}).empty());
}

TEST_F(UiTest, HigherSortOrderCanvasesAreInFront) {
    Panel("Low", {}, {200, 200});
    SceneObject* top = Make("TopCanvas");
    // Order 5 puts this canvas in front even though "LaterCanvas" is created after it; creation
    // order only decides between canvases of equal order.
    top->AddComponent<Canvas>()->SetSortingOrder(5);
    SceneObject* high = Make("High", &top->transform());
    high->AddComponent<Image>();
    SceneObject* later = Make("LaterCanvas"); // same order as the first: the later one is in front
    later->AddComponent<Canvas>();
    Make("Later", &later->transform())->AddComponent<Image>();
    EXPECT_EQ(HitNames(kCentre), (std::vector<std::string>{"High", "Later", "Low"}));

    // Switching off the canvas component takes its elements out of raycasts, with the image itself
    // left enabled.
    top->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitNames(kCentre), (std::vector<std::string>{"Later", "Low"}));
}

// ---------------------------------------------------------------- covering the window and rect transforms

// The canvas covers the window: the reference fits inside it (width matched on a taller screen,
// height on a wider one) and the canvas grows past it along the spare side.
TEST(CanvasScalingTest, CoversTheWindowMatchingWidthOnTallAndHeightOnWideScreens) {
    struct Case {
        int w, h;
        float scale;
        Vector2 size;           // the canvas in canvas units
        Vector2 screen, canvas; // a screen point and its canvas point
    };
    // The scale is the smaller of w / 1080 and h / 1920, and the canvas size is the window divided
    // by it. For 900x700 the ratios are 0.833 and 0.3646, so the scale is 0.3646 and the canvas is
    // 700 / 0.3646 = 1920 high and 900 / 0.3646 = 2468.57 wide.
    const std::vector<Case> cases = {
        {1080, 1920, 1.0f, {1080, 1920}, {540, 960}, {540, 960}},
        {540, 960, 0.5f, {1080, 1920}, {540, 960}, {1080, 1920}},
        {1080, 2340, 1.0f, {1080, 2340}, {540, 2340}, {540, 2340}},         // tall: width matched
        {1170, 2532, 1.0833333f, {1080, 2337.2307f}, {1170, 0}, {1080, 0}}, //
        {1536, 2048, 1.0666667f, {1440, 1920}, {768, 1024}, {720, 960}},    // wide: height matched
        {900, 700, 0.3645833f, {2468.5714f, 1920}, {0, 700}, {0, 1920}},    //
        {2160, 3840, 2.0f, {1080, 1920}, {2160, 3840}, {1080, 1920}},       // larger than the reference
    };
    for (const Case& c : cases) {
        const CanvasScaling s = CanvasScaling::Cover(Canvas::kReferenceResolution, c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(s.scale, c.scale, 1e-5f);
        EXPECT_NEAR(s.size.x, c.size.x, 1e-2f);
        EXPECT_NEAR(s.size.y, c.size.y, 1e-2f);
        // Whichever side is matched, the canvas must not be smaller than the reference on either
        // axis, or content laid out for 1080x1920 would not fit.
        EXPECT_GE(s.size.x, 1080 - 1e-2f);
        EXPECT_GE(s.size.y, 1920 - 1e-2f);
        EXPECT_EQ(s.screenRect(), (Rect{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)}));
        const Vector2 canvasPoint = s.ScreenToCanvas(c.screen);
        EXPECT_NEAR(canvasPoint.x, c.canvas.x, 1e-2f);
        EXPECT_NEAR(canvasPoint.y, c.canvas.y, 1e-2f);
        const Vector2 back = s.CanvasToScreen(c.canvas);
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
    // A window of no size maps to finite numbers.
    const CanvasScaling empty = CanvasScaling::Cover(Canvas::kReferenceResolution, 0, 0);
    // A plain ratio would give a scale of 0, and converting the point would then be 0 / 0, which
    // is NaN and fails this check.
    EXPECT_TRUE(std::isfinite(empty.ScreenToCanvas({0, 0}).x));
}

// Elements stay on the window's own edges as the window changes shape: a bar hanging from the top
// edge, a badge in the bottom-right corner, a panel in the centre and a full-screen mask.
TEST_F(UiTest, ElementsStayOnTheWindowsEdgesInEveryWindow) {
    Image* bar = Panel("Bar", {}, {200, 100});
    RectTransform* top = bar->rectTransform();
    top->SetAnchors({0.5f, 1}, {0.5f, 1});
    // With the pivot on its top edge, the bar's position is the point it hangs from: it covers 100
    // to 200 units below the top of the window.
    top->SetPivot({0.5f, 1});
    top->SetAnchoredPosition({0, -100});
    RectTransform* corner = Panel("Corner", {}, {80, 80})->rectTransform();
    corner->SetAnchors({1, 0}, {1, 0});
    corner->SetPivot({1, 0});
    corner->SetAnchoredPosition({-20, 20});
    Panel("Middle", {}, {300, 300});
    RectTransform* mask = Panel("Mask", {}, {0, 0})->rectTransform();
    mask->SetAnchors({0, 0}, {1, 1});
    // The mask is created last and would otherwise be in front; as first sibling it lies behind
    // the rest, so it comes last in the hit lists.
    mask->transform().SetAsFirstSibling();
    const std::vector<std::pair<int, int>> windows = {{1080, 1920}, {540, 960}, {1080, 2340}, {1170, 2532},
                                                      {1536, 2048}, {900, 700}, {1080, 1920}};
    for (auto [w, h] : windows) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Input::SetScreenSize(w, h);
        // Runs a frame after the resize before positions are read, so the canvas has had an update
        // at the new size.
        Frames(1);
        const float s = canvas->scaling().scale;
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        EXPECT_NEAR(top->transform().position().x, fw / 2, 1e-2f);
        EXPECT_NEAR(top->transform().position().y, fh - 100 * s, 1e-2f);
        // 150 units down is the middle of the bar, while 90 is 10 units above its top edge and
        // reaches only the mask. The checks on "Middle" work alike: it is 150 units wide on either
        // side, so 140 hits and 160 misses.
        EXPECT_EQ(HitNames({fw / 2, fh - 150 * s}), (std::vector<std::string>{"Bar", "Mask"}));
        EXPECT_EQ(HitNames({fw / 2, fh - 90 * s}), std::vector<std::string>{"Mask"});
        EXPECT_EQ(HitNames({fw - 60 * s, 60 * s}), (std::vector<std::string>{"Corner", "Mask"}));
        EXPECT_EQ(HitNames({fw / 2 + 140 * s, fh / 2}), (std::vector<std::string>{"Middle", "Mask"}));
        EXPECT_EQ(HitNames({fw / 2 + 160 * s, fh / 2}), std::vector<std::string>{"Mask"});
        // The mask reaches every corner of the window.
        for (Vector2 p : {Vector2{1, 1}, Vector2{fw - 1, 1}, Vector2{1, fh - 1}, Vector2{fw - 1, fh - 1}})
            EXPECT_FALSE(HitNames(p).empty()) << p.x << "," << p.y;
    }
}

TEST_F(UiTest, AnchoredPositionFollowsTheTransformAndSurvivesParentResizes) {
    Image* panel = Panel("Panel", {}, {400, 400});
    // A corner badge tied to the panel's top-right corner.
    Image* badge = Panel("Badge", {}, {40, 40}, &panel->transform());
    RectTransform* b = badge->rectTransform();
    b->SetAnchors({1, 1}, {1, 1});
    // The offset is counted from the anchor, the panel's top-right corner: half of 400 is 200, and
    // 200 - 20 = 180 in the panel's local space.
    b->SetAnchoredPosition({-20, -20});
    EXPECT_NEAR(b->transform().localPosition().x, 180, 1e-4f);

    panel->rectTransform()->SetSizeDelta({600, 200});
    // The anchored position is what stays fixed through a resize, and the local position is worked
    // out from it: 300 - 20 = 280 across and 100 - 20 = 80 up.
    EXPECT_NEAR(b->anchoredPosition().x, -20, 1e-4f);
    EXPECT_NEAR(b->transform().localPosition().x, 280, 1e-4f);
    EXPECT_NEAR(b->transform().localPosition().y, 80, 1e-4f);

    // A stretched child takes the parent's size less its size delta.
    Image* fill = Panel("Fill", {}, {-20, -20}, &panel->transform());
    fill->rectTransform()->SetAnchors({0, 0}, {1, 1});
    // A stretched child of a 600x200 panel with a delta of -20 is 580x180, and its rect is
    // measured from its centre, hence -290 and -90.
    EXPECT_EQ(fill->rectTransform()->rect(), (Rect{-290, -90, 580, 180}));

    // Moving the transform (a dragged widget) is read back as the anchored position.
    panel->transform().SetPosition({100, 200, 0});
    // The panel is anchored to the canvas centre at (540, 960), and at scale 1 the pixel offset is
    // the anchored position: -440 and -760.
    EXPECT_NEAR(panel->rectTransform()->anchoredPosition().x, 100 - 540, 1e-3f);
    EXPECT_NEAR(panel->rectTransform()->anchoredPosition().y, 200 - 960, 1e-3f);
    EXPECT_EQ(HitNames({100, 200}), (std::vector<std::string>{"Fill", "Panel"}));
}

TEST_F(UiTest, CameraModeCanvasCoversTheSamePixels) {
    SceneObject* camObject = Make("Camera");
    auto* cam = camObject->AddComponent<Camera>();
    camObject->transform().SetPosition({3, 1, -10});
    Image* panel = Panel("Panel", {200, 300}, {100, 100});
    // Taken while the canvas is still an overlay, when positions are pixels: (540 + 200, 960 +
    // 300) = (740, 1260). The camera mode is compared against this.
    const Vector2 overlayPixels = panel->transform().position().xy();

    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    Frames(1);
    const Vector3 world = panel->transform().position();
    // The camera stands at z = -10, so 90 means the canvas plane lies 100 units ahead of it.
    EXPECT_NEAR(world.z, 90, 1e-3f) << "the plane distance in front of the camera";
    const Vector3 screen = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(screen.x, overlayPixels.x, 1e-2f);
    EXPECT_NEAR(screen.y, overlayPixels.y, 1e-2f);
    // Raycasts still take screen pixels in camera mode, although the element now has a world
    // position.
    EXPECT_EQ(HitNames(overlayPixels), std::vector<std::string>{"Panel"});

    runtime().Destroy(camObject);
    Frames(1);
    EXPECT_NEAR(panel->transform().position().x, overlayPixels.x, 1e-3f) << "without its camera: an overlay";
}

// ---------------------------------------------------------------- drawing data

TEST_F(UiTest, DrawListIsBackToFrontWithGroupAlpha) {
    Image* back = Panel("Back", {}, {200, 100});
    back->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* child = Panel("Child", {}, {50, 50}, &back->transform());
    child->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* label = Make("Label", &canvasObject->transform())->AddComponent<Text>();
    label->SetText("Level 12/2");
    SceneObject* hidden = Make("Hidden", &canvasObject->transform());
    hidden->AddComponent<CanvasGroup>()->SetAlpha(0);
    Panel("Invisible", {}, {10, 10}, &hidden->transform());
    SceneObject* groupOff = Make("GroupOff", &canvasObject->transform());
    auto* off = groupOff->AddComponent<CanvasGroup>();
    off->SetAlpha(0);
    // Its alpha of 0 would drop "Shown" from the list if the disabled group still counted.
    off->SetEnabled(false); // a switched-off group fades nothing
    Image* shown = Panel("Shown", {}, {10, 10}, &groupOff->transform());

    Input::SetScreenSize(540, 960);
    std::vector<UiDrawItem> items;
    // No frame runs between the resize and this call, so the list has to be laid out for the new
    // 540x960 window by the call itself.
    CollectUiDrawList(items);
    // Four entries: "Invisible" is left out because its group's alpha is 0. Unlike raycasts,
    // drawing skips fully faded elements. Assert rather than expect, since the lines below index
    // into the list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].graphic, back);
    EXPECT_EQ(items[1].graphic, child);
    EXPECT_EQ(items[2].graphic, label);
    EXPECT_EQ(items[3].graphic, shown);
    EXPECT_FLOAT_EQ(items[3].groupAlpha, 1.0f);
    EXPECT_FLOAT_EQ(items[0].groupAlpha, 0.5f);
    // Group alphas multiply down the hierarchy: 0.5 from the parent times 0.5 of its own.
    EXPECT_FLOAT_EQ(items[1].groupAlpha, 0.25f);
    // At scale 0.5 the 200x100 panel is 100x50 pixels around (270, 480), so its left edge is at
    // 220 and its top edge at 505.
    EXPECT_NEAR(items[0].corners[0].x, 220, 1e-3f); // (540 - 100) / 2
    EXPECT_NEAR(items[0].corners[2].y, 505, 1e-3f); // (960 + 50) / 2
    EXPECT_NEAR(items[0].pixelsPerUnit, 0.5f, 1e-5f);
}

TEST_F(UiTest, ImmediateLabelsLastOneFrame) {
    auto* sample = Make("Sample")->AddComponent<Sample>();
    Frames(2);
    auto labels = GUI::labels();
    // Two frames have run with three labels in each, so three rather than six shows that a frame's
    // labels replace those of the one before.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "Press R");
    EXPECT_EQ(labels[0].rect, (Rect{240, 480, 600, 50}));
    EXPECT_EQ(labels[0].style.fontSize, 34);
    EXPECT_EQ(labels[1].rect, (Rect{0, 0, 300, 50}));
    EXPECT_EQ(labels[2].rect, (Rect{0, 50, 300, 50}));
    sample->show = false;
    Frames(1);
    EXPECT_TRUE(GUI::labels().empty());
}

TEST(SpriteTest, ReadsAPictureOnFirstUseAndSurvivesAMissingFile) {
    // Has to be in place before the missing picture is loaded, or its warning would not be
    // counted.
    CaptureLog log;
    const std::string path = testing::TempDir() + "ui_sprite_test.png";
    // Width and height differ so that swapping them would be noticed.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(IMG_SavePNG(picture, path.c_str()), 0);
    // The file now holds the picture; the surface belongs to the test, which has to free it.
    SDL_FreeSurface(picture);

    const auto sprite = Sprite::Load(path);
    EXPECT_EQ(sprite->width(), 3);
    EXPECT_EQ(sprite->height(), 2);

    // A missing file still yields a sprite object, one with no surface and a width of 0, so
    // callers can ask for its size without a null check.
    const auto missing = Sprite::Load(testing::TempDir() + "no_such_picture.png");
    EXPECT_EQ(missing->surface(), nullptr);
    EXPECT_EQ(missing->width(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "reported once, not on every use";
}
