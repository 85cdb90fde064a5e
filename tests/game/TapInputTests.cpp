/*
 * Plays presses and releases on a built box board and checks which of them count as a tap. The
 * table test builds a fresh board per row, runs the row's gesture and reads two traces of an
 * accepted tap: one selection haptic and an object in the connector's first place. The other test
 * buys a slot by tapping, then ends the level and lets the play-on open the board to taps again.
 * The gestures look boxes up by line and place, so the board must be built first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BoxBoardFixture.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using testing_support::BoxBoardTest;
using testing_support::BoxRecord;
using testing_support::BoxStage;

namespace {

class TapInputTest : public BoxBoardTest {
protected:
    void BuildBoard() {
        Build({BoxStage({{BoxRecord({1}), BoxRecord({2})}, {BoxRecord({3})}})}, true);
        // The buyer test relies on this sum: it expects 50 of the 100 to be left after one
        // purchase.
        SaveController::SetMoney(100);
    }
    // An interface element over the whole screen that takes raycasts.
    void CoverWithInterface() {
        Make("EventSystem")->AddComponent<engine::EventSystem>();
        auto* canvasObj = Make("Canvas");
        canvasObj->AddComponent<engine::Canvas>();
        auto* panel = Make("Panel", &canvasObj->transform());
        auto* rect = engine::RectTransform::Of(*panel);
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetSizeDelta({0, 0});
        panel->AddComponent<engine::Image>();
    }
};

} // namespace

// A tap counts only when the press and the release hit the same piece while play runs, and the
// release is not over the interface.
TEST_F(TapInputTest, TapTable) {
    struct Row {
        const char* what;
        std::function<void()> tap;
        bool boxClicked;
    };
    // The gestures are stored as functions because no board exists yet while the table is filled;
    // each one runs after its row's BuildBoard.
    const std::vector<Row> rows = {
        {"press and release on the front box", [this] { Tap(box(0, 0)->transform()); }, true},
        {"release on another box",
         [this] {
             Press(ScreenPoint(box(0, 0)->transform()));
             Release(ScreenPoint(box(1, 0)->transform()));
         },
         false},
        {"release on empty space",
         [this] {
             Press(ScreenPoint(box(0, 0)->transform()));
             Release({5, 5});
         },
         false},
        {"release over the interface",
         [this] {
             CoverWithInterface();
             Frames(1);
             Tap(box(0, 0)->transform());
         },
         false},
        {"focus lost between press and release",
         [this] {
             const engine::Vector2 at = ScreenPoint(box(0, 0)->transform());
             Press(at);
             runtime().NotifyFocus(false);
             runtime().NotifyFocus(true);
             Release(at);
         },
         false},
        {"the box gone between press and release",
         [this] {
             // The point is taken before the press, since after ClearStage and the next frame
             // there is no box left to ask for it.
             const engine::Vector2 at = ScreenPoint(box(0, 0)->transform());
             Press(at);
             stageManager->ClearStage(0);
             Frames(1);
             Release(at);
         },
         false},
        {"pressed while play is stopped",
         [this] {
             // Play is on again by the release, so a refusal here can come only from the state at
             // the press.
             const engine::Vector2 at = ScreenPoint(box(0, 0)->transform());
             LevelManager::SetIsPlaying(false);
             Press(at);
             LevelManager::SetIsPlaying(true);
             Release(at);
         },
         false},
        {"after the level end",
         [this] {
             // With the play flag put back on, the refusal shows that the level end blocks taps by
             // itself.
             KSignalBus::Fire(OnLevelEndSignal{});
             LevelManager::SetIsPlaying(true);
             Tap(box(0, 0)->transform());
         },
         false},
    };
    for (const Row& row : rows) {
        SetUpFresh();
        BuildBoard();
        const int selections = Haptic(engine::HapticPreset::Selection);
        row.tap();
        EXPECT_EQ(Haptic(engine::HapticPreset::Selection) - selections, row.boxClicked ? 1 : 0) << row.what;
        EXPECT_EQ(connector()->objects[0].Get() != nullptr, row.boxClicked) << row.what;
    }
}

TEST_F(TapInputTest, TheSlotBuyerIsTappedLikeABoxAndThePlayOnLetsTapsThroughAgain) {
    BuildBoard();
    ConnectorBuyer* buyer = buyers[0];
    Tap(buyer->transform());
    EXPECT_TRUE(level->IsLastConnectorBought());
    EXPECT_FALSE(buyer->gameObject().activeSelf());
    EXPECT_EQ(SaveController::Money(), 50);

    // The same two steps as in the table's last row, which leave taps blocked; PlayOn is what
    // makes the tap below succeed.
    KSignalBus::Fire(OnLevelEndSignal{});
    LevelManager::SetIsPlaying(true);
    clicks->PlayOn();
    Tap(box(0, 0)->transform());
    EXPECT_NE(connector()->objects[0].Get(), nullptr);
}
