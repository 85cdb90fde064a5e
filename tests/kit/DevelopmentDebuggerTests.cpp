/*
 * Runs the developer tools inside a live engine runtime and checks what the developer-mode flags
 * show, the coin gift, the level slider and the draggable widget. Small builders make the scene
 * objects and fill in their links; the tests then open a menu, load a scene or feed pointer
 * events, and read back object state and stored values. SaveController and Prefs carry state into
 * a set-up, so a test writes them before it opens the menu or builds the widget. Pointer input and
 * requested destruction need a frame to pass before their results are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "Assets/Development Debugger/Development.h"
#include "Assets/Development Debugger/DevelopmentButton.h"
#include "Assets/Development Debugger/Scripts/Debugger_AddGold.h"
#include "Assets/Development Debugger/Scripts/Debugger_Level.h"
#include "Assets/Development Debugger/Scripts/MoveWidget.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/services/LogConsole.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using testing_support::RuntimeTest;

namespace {

// What one scene of the developer tools holds.
struct DevParts {
    // These are weak handles rather than plain pointers, because one test asks whether the
    // component still exists after its object was destroyed: a Ref then reads as false.
    Ref<Development> development;
    Ref<SceneObject> menu;
    Ref<SceneObject> button;
    Ref<engine::LogConsole> console;
};

// Flags and links are assigned between BeginBatch and EndBatch. Callers check the outcome straight
// after this returns, with no frame run, so whatever the component reads at its start must be in
// place before the batch ends.
DevParts BuildDev(engine::Runtime& rt, bool dev, bool console) {
    DevParts parts;
    rt.BeginBatch();
    SceneObject* root = rt.CreateObject("Development");
    auto* d = root->AddComponent<Development>();
    d->IsDevelopment = dev;
    d->IsConsoleActiveDefault = console;
    SceneObject* menu = rt.CreateObject("Menu", &root->transform());
    SceneObject* button = rt.CreateObject("Button", &menu->transform());
    button->AddComponent<DevelopmentButton>();
    SceneObject* consoleObj = rt.CreateObject("Console", &root->transform());
    d->menuObject = menu;
    d->consoleObject = consoleObj->AddComponent<engine::LogConsole>();
    rt.EndBatch();
    parts.development = d;
    parts.menu = menu;
    parts.button = button;
    parts.console = d->consoleObject;
    return parts;
}

class DevelopmentTest : public RuntimeTest {};

} // namespace

TEST_F(DevelopmentTest, TheFlagsDecideWhatShowsAndWithoutDeveloperModeNothingDoes) {
    // The first two flags are the input, the last three the expected active states. The console
    // needs both inputs, while menu and button follow developer mode alone.
    struct Case {
        bool dev, consoleDefault;
        bool menu, console, button;
    };
    const Case cases[] = {
        {true, true, true, true, true},
        {true, false, true, false, true},
        {false, true, false, false, false},
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The trace joins both flags as digits: "10" is developer mode on with the console off by
        // default.
        SCOPED_TRACE(std::to_string(c.dev) + std::to_string(c.consoleDefault));
        // The old runtime has to be gone before the next one is constructed. Assigning make_unique
        // directly would build the new one while the old one still lived, and Development keeps a
        // static instance.
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        DevParts parts = BuildDev(*rt, c.dev, c.consoleDefault);
        EXPECT_EQ(Development::Instance(), parts.development.Get());
        EXPECT_EQ(Development::IsDevelopmentActive(), c.dev);
        EXPECT_EQ(Development::IsConsoleActive(), c.dev && c.consoleDefault);
        EXPECT_EQ(parts.menu->activeSelf(), c.menu);
        EXPECT_EQ(parts.console->gameObject().activeSelf(), c.console);
        // The button is switched on by hand: outside developer mode it switches itself off again.
        parts.menu->SetActive(true);
        EXPECT_EQ(parts.button->activeSelf(), c.button);
        // The object has left the scene it was created in for the persistent one, which is what
        // lets it outlive a scene load in the next test.
        EXPECT_EQ(parts.development->gameObject().scene(), engine::kPersistentScene);
    }
}

TEST_F(DevelopmentTest, ASecondInstanceInALaterSceneLoadIsDestroyedAndTheFirstKeepsRuling) {
    // Counts the scene builds. The builder captures it and `second` by reference, so both must
    // live as long as scene 3 may still be loaded.
    int built = 0;
    DevParts second;
    rt->RegisterScene(3, "Dev", [&] {
        // The first load has developer mode on, the reload brings a copy with it off.
        DevParts parts = BuildDev(*rt, built == 0, true);
        // The post-increment is 0 on the first load, so nothing is kept then; on the reload it is
        // 1 and the copy's parts are stored.
        if (built++) second = parts;
    });
    rt->LoadSceneNow(3);
    Development* first = Development::Instance();
    ASSERT_NE(first, nullptr);
    rt->LoadSceneNow(3);
    // Destruction is only requested at this point: the handle stays valid until the frame below
    // has run, so the inactive state can still be read.
    ASSERT_TRUE(second.development);
    EXPECT_FALSE(second.development->gameObject().activeSelf()) << "switched off before any frame draws it";
    EXPECT_FALSE(second.menu->activeInHierarchy());
    Frames(1);
    EXPECT_FALSE(second.development) << "the newcomer destroyed its object at its creation";
    EXPECT_EQ(Development::Instance(), first);
    // The copy was built with developer mode off, so a true here shows that its flag did not
    // replace the first one's.
    EXPECT_TRUE(Development::IsDevelopmentActive());
    EXPECT_EQ(rt->FindObjectsOfType<Development>(true).size(), 1u);
    EXPECT_TRUE(first->menuObject->activeSelf());
}

TEST_F(DevelopmentTest, AddGoldGivesAThousandStoredCoins) {
    SaveController::SetMoney(20);
    Make("Menu")->AddComponent<Debugger_AddGold>()->AddGold();
    EXPECT_EQ(SaveController::Money(), 1020);
}

// ---------------------------------------------------------------- level jump

namespace {

class DebuggerLevelTest : public RuntimeTest {
protected:
    // The slider and its label under an inactive menu; opening the menu runs the set-up.
    Debugger_Level* Menu(int levelCount = -1) {
        menu = Make("Menu");
        menu->SetActive(false);
        auto* level = menu->AddComponent<Debugger_Level>();
        level->slider = Make("Slider", &menu->transform())->AddComponent<engine::Slider>();
        level->currentThemeText = Make("Label", &menu->transform())->AddComponent<engine::Text>();
        // The default of -1 leaves the level count unset, and the slider then has no upper cap.
        // The lambda copies the number because it outlives this call.
        if (levelCount >= 0) level->levelCount = [levelCount] { return levelCount; };
        return level;
    }
    SceneObject* menu = nullptr;
};

} // namespace

// The range is max(0, stored - 10) to stored + 10, and the label counts from one. Stored 3 gives
// -7, raised to 0, then 13 and "4"; stored 25 gives 15, 35 and "26".
TEST_F(DebuggerLevelTest, TheSliderSpansTenLevelsEitherWayOfTheStoredOneFromZero) {
    const std::tuple<int, float, float, std::string> cases[] = {
        {3, 0, 13, "4"}, {25, 15, 35, "26"}, {0, 0, 10, "1"}, {10, 0, 20, "11"}};
    for (const auto& [stored, low, high, label] : cases) {
        SaveController::SetLevel(stored);
        Debugger_Level* level = Menu();
        menu->SetActive(true);
        EXPECT_EQ(level->slider->minValue(), low) << stored;
        EXPECT_EQ(level->slider->maxValue(), high) << stored;
        EXPECT_EQ(level->slider->value(), static_cast<float>(stored));
        EXPECT_EQ(level->currentThemeText->text(), label);
    }
}

// A half goes to the even neighbour: 12.5 stores 12 but 13.5 stores 14.
TEST_F(DebuggerLevelTest, ApplyRoundsHalvesToEvenStoresTheShownNumberAndCentresTheSlider) {
    const std::tuple<float, int> cases[] = {{12.5f, 12}, {13.5f, 14}, {7.2f, 7}, {7.7f, 8}};
    for (const auto& [value, stored] : cases) {
        // Starting from 5 the slider spans 0 to 15, so each tested value fits without being
        // clamped.
        SaveController::SetLevel(5);
        Debugger_Level* level = Menu();
        menu->SetActive(true);
        level->slider->SetValue(value);
        // The handler is called directly, so the label check does not rest on how the slider's
        // change event is wired. The label adds one before rounding: 7.7 becomes 8.7 and shows 9.
        level->OnSliderValueChanged();
        EXPECT_EQ(level->currentThemeText->text(), std::to_string(static_cast<int>(std::round(value + 1))));
        level->Apply();
        EXPECT_EQ(SaveController::Level(), stored) << value;
        EXPECT_EQ(SaveController::LevelTotal(), stored + 1);
        EXPECT_EQ(level->slider->value(), static_cast<float>(stored));
        // Apply moves the range as well as the handle: storing 12 turns the upper end from 15 into
        // 22.
        EXPECT_EQ(level->slider->maxValue(), static_cast<float>(stored + 10));
    }
}

TEST_F(DebuggerLevelTest, GivenTheLevelAssetTheSliderNeverReachesPastTheLastLevel) {
    // 20 levels: the last index is 19.
    struct Case {
        int stored;
        float low, high, value;
    };
    // Both ends are capped at 19. Stored 15 would reach 25 and stops at 19; stored 40 lies past
    // the list, so low, high and value collapse to 19.
    const Case cases[] = {{3, 0, 13, 3}, {15, 5, 19, 15}, {19, 9, 19, 19}, {40, 19, 19, 19}};
    for (const Case& c : cases) {
        SaveController::SetLevel(c.stored);
        Debugger_Level* level = Menu(20);
        menu->SetActive(true);
        EXPECT_EQ(level->slider->minValue(), c.low) << c.stored;
        EXPECT_EQ(level->slider->maxValue(), c.high) << c.stored;
        EXPECT_EQ(level->slider->value(), c.value);
        // A value far beyond the range ends at the upper limit, 13 for stored 3. The change
        // handler is not called, so Apply has to take its number from the slider and not from the
        // label.
        level->slider->SetValue(1000);
        level->Apply();
        EXPECT_EQ(SaveController::Level(), static_cast<int>(c.high)) << "never past the last level";
        EXPECT_EQ(SaveController::LevelTotal(), static_cast<int>(c.high) + 1);
    }
}

// ---------------------------------------------------------------- movable widget

namespace {

// A 1080x1920 screen (canvas scale 1) with the widget at (200, 300) from the canvas centre.
class MoveWidgetTest : public RuntimeTest {
protected:
    MoveWidgetTest() {
        // The screen size is set before the canvas exists, so the canvas starts out with the size
        // that the tests' coordinates assume.
        engine::Input::SetScreenSize(1080, 1920);
        Make("EventSystem")->AddComponent<engine::EventSystem>();
        canvasObject = Make("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
    }
    MoveWidget* Widget() {
        // Position and `_panel` are set before the batch ends, since tests compare the restored
        // place right after this returns.
        rt->BeginBatch();
        SceneObject* obj = Make("Widget", &canvasObject->transform());
        Make("Sibling", &canvasObject->transform());
        obj->AddComponent<engine::Image>();
        auto* rect = engine::RectTransform::Of(*obj);
        rect->SetSizeDelta({150, 150});
        rect->SetAnchoredPosition({200, 300});
        auto* widget = obj->AddComponent<MoveWidget>();
        widget->_panel = rect;
        widget->onClick.AddPersistentListener([this] { clicks++; });
        rt->EndBatch();
        return widget;
    }
    static Vector2 Anchored(const MoveWidget* w) { return w->_panel->anchoredPosition(); }
    // Feeds one pointer event and runs one frame, so that press, moves and release reach the event
    // system in separate frames.
    void Step(void (*feed)(Vector2), Vector2 at) {
        feed(at);
        Frames(1);
    }
    SceneObject* canvasObject;
    int clicks = 0;
};

// The widget's centre in screen pixels: half the screen plus its offset, 540 + 200 and 960 + 300.
constexpr Vector2 kWidgetOnScreen{740, 1260};

} // namespace

TEST_F(MoveWidgetTest, ADragMovesAndStoresTheWidgetWithoutATapAndAStillPressIsATap) {
    MoveWidget* widget = Widget();
    EXPECT_EQ(widget->transform().GetSiblingIndex(), 0) << "drawn behind its siblings";
    EXPECT_EQ(Anchored(widget), Vector2(200, 300)) << "nothing stored: the place it was made at";

    // The press lands on the widget's exact centre, so the centre ends where the pointer does, at
    // (400, 800).
    Step(engine::Input::FeedPointerDown, kWidgetOnScreen);
    Step(engine::Input::FeedPointerMove, {600, 1100});
    Step(engine::Input::FeedPointerMove, {400, 800});
    Step(engine::Input::FeedPointerUp, {400, 800});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(widget->transform().position().xy(), Vector2(400, 800));
    // Stored values are relative to the canvas centre, not screen pixels: 400 - 540 = -140 and 800
    // - 960 = -160.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(MoveWidget::POSITION_X), -140);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(MoveWidget::POSITION_Y), -160);

    // The press must aim at the widget's new place. With no move before the release it counts as a
    // click, the first one, as the drag added none.
    Step(engine::Input::FeedPointerDown, {400, 800});
    Step(engine::Input::FeedPointerUp, {400, 800});
    EXPECT_EQ(clicks, 1);

    // Enabled again: the stored place.
    widget->gameObject().SetActive(false);
    widget->ResetPosition();
    widget->gameObject().SetActive(true);
    // ResetPosition ran while the object was off, yet enabling it leads to the stored place and
    // not to (200, 300).
    EXPECT_EQ(Anchored(widget), Vector2(-140, -160));
}

TEST_F(MoveWidgetTest, AStoredPlaceThatIsNotANumberOrOffTheCanvasIsIgnored) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        Vector2 expected;
        bool warned;
    };
    // The canvas reaches from -540 to 540 and from -960 to 960, limits included, so 541 is already
    // off. One bad coordinate discards both: (10, inf) falls back to (200, 300) whole, with a
    // single warning.
    const Case cases[] = {
        {-300, 500, {-300, 500}, false}, {540, -960, {540, -960}, false}, // the canvas's corner is on it
        {nan, 10, {200, 300}, true},     {10, inf, {200, 300}, true},     {-inf, 0, {200, 300}, true},
        {541, 0, {200, 300}, true},      {0, 5000, {200, 300}, true},     {-1e30f, -1e30f, {200, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        engine::Prefs::SetFloat(MoveWidget::POSITION_X, c.x);
        engine::Prefs::SetFloat(MoveWidget::POSITION_Y, c.y);
        log.Clear();
        MoveWidget* widget = Widget();
        EXPECT_EQ(Anchored(widget), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warned ? 1 : 0);
        // Each round removes its widget, and the frame lets the destruction happen before the next
        // one is built.
        engine::Destroy(&widget->gameObject());
        Frames(1);
    }
}

// X decides whether a place counts as stored. Y must be deleted before the second half, or the
// widget would land at (-50, 100) instead of (-50, 0).
TEST_F(MoveWidgetTest, AStoredYWithoutXIsIgnoredAndAnXWithoutYReadsYAsZero) {
    engine::Prefs::SetFloat(MoveWidget::POSITION_Y, 100);
    EXPECT_EQ(Anchored(Widget()), Vector2(200, 300));
    engine::Prefs::DeleteKey(MoveWidget::POSITION_Y);
    engine::Prefs::SetFloat(MoveWidget::POSITION_X, -50);
    EXPECT_EQ(Anchored(Widget()), Vector2(-50, 0));
}
