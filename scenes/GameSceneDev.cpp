/*
 * Puts a debug overlay on a canvas of its own when developer mode is on. SetDeveloperMode stores a
 * flag in the current runtime's state, and BuildDeveloperTools reads it once, so the flag has to
 * be set before the scene is built. The builders create the UI elements and wire their events to
 * components that do the work: a tap on the widget opens the menu, and the menu's controls drive
 * the coin and level tools. The menu is built before the widget because the widget's listener
 * needs its Debugger.
 */
#include "GameSceneDev.h"

#include "Assets/Development Debugger/Development.h"
#include "Assets/Development Debugger/DevelopmentButton.h"
#include "Assets/Development Debugger/Scripts/Debugger.h"
#include "Assets/Development Debugger/Scripts/Debugger_AddGold.h"
#include "Assets/Development Debugger/Scripts/Debugger_Level.h"
#include "Assets/Development Debugger/Scripts/MoveWidget.h"
#include "SceneBuild.h"
#include "Scripts/UI/Frame/FPSCounterFrame.h"
#include "engine/core/Runtime.h"
#include "engine/services/LogConsole.h"
#include "engine/services/LogConsoleView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vector2;

// Kept through RuntimeState, so the flag belongs to the current runtime; off by default, so a
// runtime that never sets it gets no tools.
struct DeveloperSwitch {
    bool on = false;
};

// Over the game's screens.
constexpr int kDevCanvasOrder = 100;
constexpr Color kPanel{0.12f, 0.1f, 0.2f, 0.94f};
constexpr Color kAccent{0.55f, 0.3f, 0.95f, 1};
constexpr Color kInk{1, 1, 1, 1};
// Button faces deep enough for their white captions.
constexpr Color kCloseFace{0.75f, 0.2f, 0.25f, 1};
constexpr Color kGoldFace{0.62f, 0.36f, 0.0f, 1};
constexpr Color kApplyFace{0.12f, 0.5f, 0.2f, 1};

// The menu: closed at first; the widget opens it.
Debugger* BuildMenu(engine::Transform& root, const LevelParams& levels) {
    auto* menu = Element("Debug Menu", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {900, 760});
    Box(menu, kPanel, 40);
    auto* debugger = menu->AddComponent<Debugger>();
    engine::Transform& m = menu->transform();
    Label(Element("Title", m, {0.5f, 1}, {0.5f, 1}, {0, -70}, {700, 80}), "Debug", 60, kInk);
    TextButton("Close", m, {1, 1}, {-70, -70}, {90, 90}, "X", kCloseFace, 44)
        ->onClick.AddPersistentListener(debugger, &Debugger::Close);

    auto* gold = menu->AddComponent<Debugger_AddGold>();
    TextButton("Add Gold", m, {0.5f, 1}, {0, -210}, {620, 110}, "+1000 coins", kGoldFace, 44)
        ->onClick.AddPersistentListener(gold, &Debugger_AddGold::AddGold);

    // The level jump: the level number, the slider, then its apply.
    auto* level = menu->AddComponent<Debugger_Level>();
    // The capture refers to the caller's LevelParams, not a copy, so it stays usable after this
    // function returns and each call counts the levels present at that moment.
    level->levelCount = [&levels] { return static_cast<int>(levels.levels.size()); };
    Label(Element("Level Caption", m, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 70}, {360, 80}), "Level", 48, kInk);
    level->currentThemeText =
        Label(Element("Level Number", m, {0.5f, 0.5f}, {0.5f, 0.5f}, {130, 70}, {200, 80}), "1", 56, kInk);
    engine::Slider* slider =
        TrackSlider(Element("Level Slider", m, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {720, 70}), 70,
                    {0.3f, 0.3f, 0.38f, 1}, kAccent, {0.9f, 0.88f, 1, 1});
    level->slider = slider;
    // The slider's event passes a float but the handler takes no argument, so the lambda drops it;
    // the handler can reach the slider through level->slider, set just above.
    slider->onValueChanged.AddPersistentListener([level](float) { level->OnSliderValueChanged(); });
    TextButton("Apply", m, {0.5f, 0}, {0, 110}, {420, 110}, "Apply", kApplyFace, 44)
        ->onClick.AddPersistentListener(level, &Debugger_Level::Apply);
    // Switched off once all is wired; the returned Debugger still exists on the inactive object,
    // so the widget can call Open on it.
    menu->SetActive(false);
    return debugger;
}

// The widget: a round button that can be dragged anywhere on the canvas; a tap opens the menu.
void BuildWidget(engine::Transform& root, Debugger& menu) {
    auto* widget = Element("Debug Widget", root, {0, 0.5f}, {0, 0.5f}, {110, -260}, {150, 150});
    // A radius of 75 is half the 150 side, which turns the square into a circle.
    Box(widget, kAccent, 75);
    Caption(widget->transform(), "DEBUG", 34, kInk);
    widget->AddComponent<DevelopmentButton>();
    auto* move = widget->AddComponent<MoveWidget>();
    // The widget's own rect is what gets dragged, and the tap comes from the same component's
    // onClick rather than from a separate Button.
    move->_panel = engine::RectTransform::Of(*widget);
    move->onClick.AddPersistentListener(&menu, &Debugger::Open);
}

void BuildFrameCounter(engine::Transform& root) {
    // Anchor and pivot are both the top right corner, so the frame's right edge stays 30 units in
    // and its top 290 down at any canvas size.
    auto* frame = Element("FPS Counter", root, {1, 1}, {1, 1}, {-30, -290}, {210, 64}, {1, 1});
    Box(frame, {0, 0, 0, 0.55f}, 16)->SetRaycastTarget(false);
    auto* counter = frame->AddComponent<FPSCounterFrame>();
    counter->fpsText = Caption(frame->transform(), "00 FPS", 36, {0.5f, 1, 0.55f, 1});
}

engine::LogConsole* BuildConsole(engine::Transform& root) {
    // The anchors span the canvas width with no extra width and the pivot is on the bottom edge: a
    // canvas 1080 wide gets a 1080 by 310 strip along its bottom. Raycasts are off so that presses
    // there reach what lies behind.
    auto* obj = Element("Log Console", root, {0, 0}, {1, 0}, {0, 0}, {0, 310}, {0.5f, 0});
    Box(obj, {0, 0, 0, 0.72f})->SetRaycastTarget(false);
    auto* console = obj->AddComponent<engine::LogConsole>(64);
    obj->AddComponent<engine::LogConsoleView>();
    return console;
}

} // namespace

void SetDeveloperMode(bool on) {
    engine::RuntimeState<DeveloperSwitch>().on = on;
}

bool DeveloperMode() {
    return engine::RuntimeState<DeveloperSwitch>().on;
}

void BuildDeveloperTools(const LevelParams& levels) {
    auto* obj = engine::CreateObject("Development");
    auto* development = obj->AddComponent<Development>();
    // The flag is copied here, so a later SetDeveloperMode does not change this object.
    development->IsDevelopment = DeveloperMode();
    development->IsConsoleActiveDefault = true;
    // Outside developer mode nothing of the tools is built: no canvas, so no frame can show them.
    if (!development->IsDevelopment) return;
    auto* canvas = obj->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kDevCanvasOrder);

    auto* root = Element("Debug Root", obj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    development->menuObject = root;
    Debugger* menu = BuildMenu(root->transform(), levels);
    BuildWidget(root->transform(), *menu);
    BuildFrameCounter(root->transform());
    // Parented to the canvas object rather than the debug root, so hiding the root leaves the
    // console as it is.
    development->consoleObject = BuildConsole(obj->transform());
}

} // namespace scenes
