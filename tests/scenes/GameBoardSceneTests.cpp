// The box side of the real game scene: a player's tap through the pointer sends level 1's front box
// into the connector, where it takes leaves from the buckets and goes out full.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameProbe.h"
#include "PointerTaps.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"

namespace {

// Plays the game scene through pointer taps and reads the outcome from the live objects. Each test
// gets its own runtime, with the scene loaded and ten frames run before its body starts. The
// scenes helpers give the screen points, TapAt sends the taps in, and the effects show in stage
// 0's controllers, the save, the haptics count and the canvases. The stored money decides whether
// a tap on the buyer buys.
class GameBoardSceneTest : public ::testing::Test {
protected:
    GameBoardSceneTest() {
        engine::Input::SetScreenSize(540, 960);
        RegisterScenes(rt);
        rt.LoadSceneNow(scenes::kGameScene);
        rt.StepFrames(10);
    }
    ContainerController* Boxes() const {
        return rt.FindObjectOfType<StageManager>()->stageDatas[0].containerController.Get();
    }
    ConnectorController* Connector() const {
        return rt.FindObjectOfType<StageManager>()->stageDatas[0].connectorController.Get();
    }
    void TapAt(engine::Vector2 at) { testing_support::TapAt(rt, at); }
    // Declared before the runtime, so it is built first and destroyed last: errors logged while
    // the scene loads count too.
    engine::CaptureLog log;
    engine::Runtime rt;
};

} // namespace

TEST_F(GameBoardSceneTest, AFrontBoxTappedThroughThePointerFillsInTheConnectorAndGoesOut) {
    ContainerLine* line = Boxes()->lines[0].Get();
    ContainerObject* front = line->containerObjects[0].Get();
    ASSERT_NE(front, nullptr);
    ASSERT_TRUE(LevelManager::IsPlaying());
    // The box wears its palette colour, and its leaves stand on its ring.
    EXPECT_EQ(front->skin->sharedMaterial(), LevelManager::Instance()->PotMaterial(front->assignedColor));
    const int before = front->LeafCount();
    EXPECT_GT(before, 0);

    const auto at = scenes::FrontBoxScreenPoint(0);
    ASSERT_TRUE(at.has_value());
    // The box is destroyed during the test, so its life is followed through this reference; the
    // raw pointer serves only for address comparisons after the tap.
    const engine::Ref<ContainerObject> tapped(front);
    TapAt(*at);
    EXPECT_EQ(Connector()->objects[0].Get(), front);
    rt.StepSeconds(0.5);
    // Holds whether the next box has moved up or the place is empty.
    EXPECT_NE(line->containerObjects[0].Get(), front);
    int most = 0;
    // Ends as soon as the box is gone; 300 steps is the limit if it never goes.
    for (int i = 0; i < 300 && tapped; i++) {
        rt.Step();
        // The step just run may have destroyed the box, so the reference is tested again before it
        // is read. The peak is kept because the count can't be read afterwards.
        if (tapped) most = std::max(most, tapped->LeafCount());
    }
    EXPECT_EQ(most, ContainerObject::MAX_LEAF_COUNT);
    EXPECT_FALSE(tapped);
    EXPECT_EQ(Connector()->objects[0].Get(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(GameBoardSceneTest, TheBuyerRefusesWhenCoinsAreShortAndSellsTheFifthSlot) {
    auto* buyer = rt.FindObjectOfType<ConnectorBuyer>();
    ASSERT_NE(buyer, nullptr);
    EXPECT_EQ(buyer->cost, 50);
    // With 50 coins or more the first tap would buy, and the refusal would go untested.
    ASSERT_LT(SaveController::Money(), 50);
    const auto at = scenes::BuyerScreenPoint();
    ASSERT_TRUE(at.has_value());
    // The count isn't tied to this runtime, so only its growth is checked.
    const int fails = engine::Haptics::Count(engine::HapticPreset::Failure);
    TapAt(*at);
    EXPECT_EQ(engine::Haptics::Count(engine::HapticPreset::Failure), fails + 1);
    EXPECT_FALSE(LevelManager::Instance()->IsLastConnectorBought());

    SaveController::SetMoney(60);
    TapAt(*at);
    EXPECT_TRUE(LevelManager::Instance()->IsLastConnectorBought());
    // 60 coins less the cost of 50.
    EXPECT_EQ(SaveController::Money(), 10);
    EXPECT_FALSE(buyer->gameObject().activeSelf());
}

// The buyer's price is a canvas text under the screens: its canvas draws before the one of the
// panels and the popup, so they cover it; it stands at the buyer's screen point and goes when the
// buyer does.
TEST_F(GameBoardSceneTest, TheBuyersPriceIsACanvasTextDrawnUnderTheScreens) {
    EXPECT_TRUE(engine::GUI::labels().empty()) << "no immediate-mode label over every canvas";
    engine::SceneObject* tags = rt.Find("Price Tags");
    ASSERT_NE(tags, nullptr);
    std::vector<engine::Canvas*> order;
    engine::Canvas::GetRootCanvasesInOrder(order);
    // Position in drawing order; a name that isn't found gives order.size().
    auto place = [&](const char* name) {
        return std::find_if(order.begin(), order.end(),
                            [&](const engine::Canvas* c) { return c->gameObject().name() == name; }) -
               order.begin();
    };
    EXPECT_LT(place("Price Tags"), place("Display"));
    // Without this, a missing Display would get the position order.size() and the check above
    // would pass for the wrong reason.
    EXPECT_LT(place("Display"), static_cast<std::ptrdiff_t>(order.size()));

    const auto* price = tags->GetComponentInChildren<engine::Text>();
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text(), "50");
    const auto at = scenes::BuyerScreenPoint();
    ASSERT_TRUE(at.has_value());
    // The tap point is in screen pixels and the text's position in canvas units, so the point is
    // converted before the two are compared.
    const engine::Vector2 expected = tags->GetComponent<engine::Canvas>()->ScreenToCanvas(*at);
    const engine::Vector2 shown = price->rectTransform()->anchoredPosition();
    EXPECT_NEAR(shown.x, expected.x, 1.0f);
    EXPECT_NEAR(shown.y, expected.y, 1.0f);

    SaveController::SetMoney(60);
    TapAt(*at);
    EXPECT_FALSE(price->gameObject().activeInHierarchy()) << "bought: the buyer and its price are gone";
}
