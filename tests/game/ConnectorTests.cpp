/*
 * Fills the connector's slot arrays by hand or by clicking front boxes, steps frames, and then
 * reads back which slot holds which box. The first tests cover the room test, the slide and glide
 * towards slot 0, couples, and the stage signals. A second fixture builds the board with a buyer
 * and spends coins on the fifth slot. The table tests rebuild the board for each row, because
 * slots, settling counters and the bought flag live on it and would leak into the next row.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BoxBoardFixture.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/services/Analytics.h"

using testing_support::BoxBoardTest;
using testing_support::BoxRecord;
using testing_support::BoxStage;
using testing_support::LinkCouple;

namespace {

class ConnectorTest : public BoxBoardTest {
protected:
    // A box put straight into connector slot `slot`, standing on the slot.
    ContainerObject* Put(int slot) {
        // Writes the slot array directly, so the slot is full at once with no click, jump or
        // settling count. The box is moved onto its slot, so a later difference in x can only come
        // from a slide or glide.
        auto* b = Make("Slot Box", &connector()->transform())->AddComponent<ContainerObject>();
        b->transform().SetPosition(connector()->slots[static_cast<size_t>(slot)]->transform().position());
        connector()->objects[static_cast<size_t>(slot)] = b;
        return b;
    }
    float SlotX(int slot) const {
        return connector()->slots[static_cast<size_t>(slot)]->transform().position().x;
    }
};

} // namespace

TEST_F(ConnectorTest, RoomForASingleBoxOrACouple) {
    // `held` fills slots, `settling` sets their counters (an empty list gives five zeros), and
    // `couple` is the argument of HasSpot, apart from what stands in front.
    struct Row {
        const char* what;
        std::array<bool, 5> held;
        std::array<int, 5> settling;
        bool bought;
        bool frontsAreCouples;
        bool couple;
        bool expected;
    };
    // Asked for a single box while only couples stand in front, HasSpot wants two usable slots:
    // slots 2 and 3 free give true, slot 3 alone gives false. Asked for a couple, it wants two
    // neighbours, so free slots 0 and 2 fail while 1 and 2 pass. In the forgotten purchase row
    // slot 3 is free, and the box in slot 4 alone turns the answer to false.
    const std::vector<Row> rows = {
        {"four full, fifth not bought", {1, 1, 1, 1, 0}, {}, false, false, false, false},
        {"four full, fifth bought, a single front box", {1, 1, 1, 1, 0}, {}, true, false, false, true},
        {"four full, fifth bought, only couple fronts", {1, 1, 1, 1, 0}, {}, true, true, false, false},
        {"one usable slot, a single front box", {1, 1, 1, 0, 0}, {}, false, false, false, true},
        {"one usable slot, only couple fronts", {1, 1, 1, 0, 0}, {}, false, true, false, false},
        {"two usable slots, only couple fronts", {1, 1, 0, 0, 0}, {}, false, true, false, true},
        {"a settling free slot does not count", {1, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, false, true, false, false},
        {"purchase forgotten with a box in slot 4", {1, 1, 1, 0, 1}, {}, false, false, false, false},
        {"couple: only slots 3 and 4, not bought", {1, 1, 1, 0, 0}, {}, false, false, true, false},
        {"couple: only slots 3 and 4, bought", {1, 1, 1, 0, 0}, {}, true, false, true, true},
        {"couple: a free pair with a settling slot",
         {1, 0, 0, 1, 1},
         {0, 0, 1, 0, 0},
         true,
         false,
         true,
         false},
        {"couple: two free slots apart", {0, 1, 0, 1, 1}, {}, true, false, true, false},
        {"couple: free pair 1-2", {1, 0, 0, 1, 0}, {}, false, false, true, true},
    };
    for (const Row& row : rows) {
        SetUpFresh();
        // Two lines of one box each, so box(0, 0) and box(1, 0) are all the front boxes and the
        // two flags below decide whether a single one is there.
        Build({BoxStage({{BoxRecord({1})}, {BoxRecord({2})}})});
        for (int i = 0; i < 5; i++) {
            if (row.held[static_cast<size_t>(i)]) Put(i);
            connector()->animatingObjects[static_cast<size_t>(i)] = row.settling[static_cast<size_t>(i)];
        }
        level->SetIsLastConnectorBought(row.bought);
        box(0, 0)->IsCouple = row.frontsAreCouples;
        box(1, 0)->IsCouple = row.frontsAreCouples;
        EXPECT_EQ(connector()->HasSpot(row.couple), row.expected) << row.what;
    }
}

TEST_F(ConnectorTest, SingleBoxesTakeTheFirstFreeSlotAndTheFifthOnlyOnceBought) {
    Build({BoxStage({{BoxRecord({1}), BoxRecord({2})}, {BoxRecord({3})}})});
    // Slots 0 to 2 are taken, which makes slot 3 the first free one and the last that needs no
    // purchase.
    for (int i : {0, 1, 2})
        Put(i);
    box(0, 0)->Click();
    // Right after the click the box is in the slot and still the one box(0, 0) returns, so no
    // saved pointer is needed.
    EXPECT_EQ(connector()->objects[3].Get(), box(0, 0));
    Frames(40);
    EXPECT_FALSE(connector()->HasSpot(false));
    // Slots 0 to 3 are full now, so a click that ignored the purchase would show up in slot 4.
    box(0, 0)->Click();
    EXPECT_EQ(connector()->objects[4].Get(), nullptr);

    level->SetIsLastConnectorBought(true);
    ContainerObject* b = box(0, 0);
    b->Click();
    EXPECT_EQ(connector()->objects[4].Get(), b);
}

// Slot 0 is where boxes slide to: one slide a frame, each slot settling for 0.3 s after a box slid
// into it, and the boxes glide to their slots at 14 units a second in the frames without a slide.
TEST_F(ConnectorTest, BoxesSlideDownOneSlotAtATimeAndGlide) {
    Build({BoxStage({{BoxRecord({1})}})});
    // Slots 0, 1 and 3 start empty. The box in slot 4 takes part in the sliding although the fifth
    // slot is not bought.
    ContainerObject* b = Put(2);
    ContainerObject* c = Put(4);
    Frames(1); // b slides 2 -> 1 (the first free slot from the bottom decides the frame)
    EXPECT_EQ(connector()->objects[1].Get(), b);
    EXPECT_EQ(connector()->objects[4].Get(), c);
    EXPECT_EQ(connector()->animatingObjects[1], 1);
    EXPECT_EQ(b->transform().position().x, SlotX(2)); // no glide in a frame with a slide
    Frames(1); // c slides 4 -> 3 (slot 0 is free, but b's own slot still settles)
    EXPECT_EQ(connector()->objects[3].Get(), c);
    EXPECT_EQ(connector()->objects[1].Get(), b);
    Frames(1); // nothing can slide: a glide of 14/60
    EXPECT_NEAR(b->transform().position().x, SlotX(2) - 14.0f / 60, 1e-4);

    // b's slot settles for 0.3 s from the frame of its slide; the counter falls after the updates
    // of the 18th frame, so the second slide comes in the 19th.
    Frames(16);
    // Counted from the slide, 1 + 1 + 16 = 18 frames have run, which is 0.3 s at 60 frames a
    // second.
    EXPECT_EQ(connector()->objects[1].Get(), b);
    EXPECT_EQ(connector()->animatingObjects[1], 0);
    Frames(1);
    EXPECT_EQ(connector()->objects[0].Get(), b);
    Frames(12);
    // An exact float comparison, which holds only if the glide ends on the slot's own x and does
    // not stop just short of it.
    EXPECT_EQ(b->transform().position().x, SlotX(0)); // landed exactly
}

TEST_F(ConnectorTest, ABoxGoingOutAboveAGapStopsTheWholeStep) {
    Build({BoxStage({{BoxRecord({1})}})});
    ContainerObject* out = Put(1);
    // Slot 0 is free below this box, so only the flag keeps it from sliding.
    out->_isOut = true;
    ContainerObject* far = Put(3);
    // Moved one unit off its slot, so that a glide would change its x. Standing on the slot, it
    // would look the same whether the step stopped or not.
    far->transform().SetPosition({SlotX(3) + 1, far->transform().position().y, 0});
    Frames(3);
    EXPECT_EQ(connector()->objects[1].Get(), out);
    EXPECT_EQ(far->transform().position().x, SlotX(3) + 1);
    out->_isOut = false;
    out->SetIsJumping(true);
    Frames(1);
    EXPECT_EQ(connector()->objects[1].Get(), out);
    out->SetIsJumping(false);
    // With both flags down one frame is enough, so the earlier frames were held by the flags and
    // not by a settling slot.
    Frames(1);
    EXPECT_EQ(connector()->objects[0].Get(), out);
}

TEST_F(ConnectorTest, ACoupleSlidesAsOnePiece) {
    Build({BoxStage({{BoxRecord({1})}})});
    ContainerObject* left = Put(1);
    ContainerObject* right = Put(2);
    LinkCouple(left, right);
    // One frame moves both halves, 1 to 0 and 2 to 1, where two single boxes would need a slide
    // each.
    Frames(1);
    EXPECT_EQ(connector()->objects[0].Get(), left);
    EXPECT_EQ(connector()->objects[1].Get(), right);
    EXPECT_EQ(connector()->objects[2].Get(), nullptr);

    // A partner that is going out holds the pair.
    SetUpFresh();
    Build({BoxStage({{BoxRecord({1})}})});
    left = Put(1);
    right = Put(2);
    LinkCouple(left, right);
    // Only the right half is marked. The left one has a free slot below it and still has to stay.
    right->_isOut = true;
    Frames(2);
    EXPECT_EQ(connector()->objects[1].Get(), left);
}

TEST_F(ConnectorTest, StageStartEmptiesOnlyItsOwnConnectorAndLevelEndStopsAll) {
    Build({BoxStage({{BoxRecord({1})}}), BoxStage({{BoxRecord({1})}})});
    EXPECT_TRUE(connector(0)->IsActive());
    EXPECT_FALSE(connector(1)->IsActive());
    auto* other = Make("Other")->AddComponent<ContainerObject>();
    connector(1)->objects[2] = other;
    // A default signal carries stage 0, so the second connector has to keep its box.
    KSignalBus::Fire(OnLevelStartSignal{});
    EXPECT_EQ(connector(1)->objects[2].Get(), other);
    KSignalBus::Fire(OnLevelEndSignal{});
    EXPECT_FALSE(connector(0)->IsActive());
    connector(0)->PlayOn();
    EXPECT_TRUE(connector(0)->IsActive());
}

namespace {

class BuyerTest : public ConnectorTest {
protected:
    // Every test here starts with 50 coins, exactly the price, on a board whose fronts are two
    // single boxes.
    void SetUp() override {
        Build({BoxStage({{BoxRecord({1}), BoxRecord({2})}, {BoxRecord({3})}})}, true);
        SaveController::SetMoney(50);
    }
    ConnectorBuyer* buyer() const { return buyers[0]; }
    int ExtraSlotEvents() const {
        int n = 0;
        // rfind with position 0 matches only at the start of the name, so this counts names with
        // that prefix.
        for (const auto& call : engine::Analytics::Calls())
            if (call.name.rfind("ExtraSlot:", 0) == 0) n++;
        return n;
    }
};

} // namespace

TEST_F(BuyerTest, APurchaseTakesThePriceAndOpensTheFifthSlot) {
    ASSERT_TRUE(buyer()->gameObject().activeSelf());
    for (int i : {0, 1, 2, 3})
        Put(i);
    // Coins equal to the price, and four full slots: the room test is for a single box, and the
    // fifth slot makes it.
    buyer()->Click();
    EXPECT_EQ(Haptic(engine::HapticPreset::Failure), 1); // refused: no single box has a spot
    // Only the slots are cleared, the boxes themselves stay alive. Two usable slots are left,
    // enough for the purchase to go through.
    for (int i : {2, 3})
        connector()->objects[static_cast<size_t>(i)] = nullptr;
    buyer()->Click();
    EXPECT_EQ(SaveController::Money(), 0);
    EXPECT_TRUE(level->IsLastConnectorBought());
    EXPECT_TRUE(buyer()->IsBought());
    EXPECT_FALSE(buyer()->gameObject().activeSelf());
    EXPECT_EQ(ExtraSlotEvents(), 1);
    // Fills the first four slots again, so that slot 4 is the only place the next click can use.
    for (int i : {2, 3})
        Put(i);
    EXPECT_TRUE(connector()->HasSpot(false));
    ContainerObject* b = box(0, 0);
    b->Click();
    EXPECT_EQ(connector()->objects[4].Get(), b);

    // Bought: a later tap does nothing, and the stage signals keep it hidden.
    SaveController::SetMoney(80);
    // 80 coins would cover the price again, so it is the purchase already made that stops this tap
    // and not a lack of money.
    buyer()->Click();
    EXPECT_EQ(SaveController::Money(), 80);
    KSignalBus::Fire(OnLevelStartSignal{});
    EXPECT_FALSE(buyer()->gameObject().activeSelf());
}

TEST_F(BuyerTest, RefusalsChangeNothing) {
    struct Row {
        const char* what;
        int money;
        std::vector<int> held;
        bool frontsAreCouples;
        bool allowed;
    };
    // Each refused row fails for one reason: 49 is one below the price, while the other two have
    // coins but no room. The last row has couple fronts too, and passes because slots 2 and 3 are
    // both free.
    const std::vector<Row> rows = {
        {"one coin short", 49, {}, false, false},
        {"four full slots", 500, {0, 1, 2, 3}, false, false},
        {"one usable slot, no single front box", 500, {0, 1, 2}, true, false},
        {"two usable slots", 500, {0, 1}, true, true},
    };
    for (const Row& row : rows) {
        SetUpFresh();
        // The test framework calls SetUp once per test, so each row calls it again to get its own
        // board and buyer. The row's money then replaces the 50 coins it sets.
        SetUp();
        SaveController::SetMoney(row.money);
        for (int i : row.held)
            Put(i);
        box(0, 0)->IsCouple = row.frontsAreCouples;
        box(1, 0)->IsCouple = row.frontsAreCouples;
        buyer()->Click();
        EXPECT_EQ(level->IsLastConnectorBought(), row.allowed) << row.what;
        // The allowed row goes from 500 to 450, the refused ones keep their amount.
        EXPECT_EQ(SaveController::Money(), row.allowed ? row.money - 50 : row.money) << row.what;
        EXPECT_EQ(Haptic(engine::HapticPreset::Failure), row.allowed ? 0 : 1) << row.what;
        EXPECT_EQ(ExtraSlotEvents(), row.allowed ? 1 : 0) << row.what;
        EXPECT_EQ(buyer()->gameObject().activeSelf(), !row.allowed) << row.what;
    }
}
