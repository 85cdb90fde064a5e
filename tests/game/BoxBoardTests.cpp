#include <gtest/gtest.h>

#include <vector>

#include "BoxBoardFixture.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "engine/tween/Tween.h"

using testing_support::BoxBoardTest;
using testing_support::BoxRecord;
using testing_support::BoxStage;

namespace {

struct ArrivalEar {
    std::vector<int> frames;
    std::vector<engine::Ref<ContainerObject>> boxes;
    void Heard(const OnContainerAddedToConnectorSignal& s) {
        frames.push_back(engine::Time::frameCount());
        boxes.push_back(s.ContainerObject);
    }
};

} // namespace

TEST_F(BoxBoardTest, StageBuildFillsLinesFrontFirstAndHidesUnusedLines) {
    Build({BoxStage({{BoxRecord({1}), BoxRecord({2, 2, 3}), BoxRecord({1, 1}, false, true)}, {}})});
    // Two lines used: the grid lays out two columns, the other three lines are hidden and empty.
    EXPECT_EQ(board()->grid->Columns(), 2);
    EXPECT_TRUE(line(0)->gameObject().activeSelf());
    EXPECT_TRUE(line(1)->gameObject().activeSelf());
    for (int i = 2; i < 5; i++) {
        EXPECT_FALSE(line(i)->gameObject().activeSelf()) << i;
        EXPECT_FALSE(line(i)->HasAnyContainer()) << i;
    }
    EXPECT_FALSE(line(1)->HasAnyContainer()); // an empty queue gives an active line without boxes

    ContainerObject* front = box(0, 0);
    ContainerObject* second = box(0, 1);
    ContainerObject* third = box(0, 2);
    ASSERT_TRUE(front && second && third);
    EXPECT_EQ(box(0, 3), nullptr);
    EXPECT_EQ(front->LeafCount(), 1);
    EXPECT_EQ(second->LeafCount(), 3);
    EXPECT_EQ(second->assignedColor, 3);
    EXPECT_EQ(second->Leaves[0]->Color(), 2);
    // Placed at rest in their slots, without a move.
    EXPECT_FLOAT_EQ(third->transform().position().y, line(0)->transform().position().y + 2 * kLineStep);
    EXPECT_FALSE(line(0)->AnyAnimating());
    // Boxes behind the front show closed leaves, the front one keeps them open.
    EXPECT_FALSE(front->Leaves[0]->isDown);
    EXPECT_TRUE(second->Leaves[0]->isDown);
    EXPECT_FALSE(second->Leaves[0]->isSecret);
    EXPECT_TRUE(third->isSecret);
    EXPECT_TRUE(third->Leaves[0]->isSecret);
    EXPECT_EQ(third->skin->sharedMaterial(), third->secretMaterial);
    EXPECT_EQ(front->_containerController.Get(), board());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The road of one accepted tap, frame by frame (60 frames a second): the jump and the selection
// preset at once, the box leaves its line at 0.1 s, the connector announces it at 0.25 s, the jump
// lands at 0.3 s and the landing punch ends at 0.6 s.
TEST_F(BoxBoardTest, OneTapTimeline) {
    Build({BoxStage({{BoxRecord({1}), BoxRecord({2})}})});
    ArrivalEar ear;
    KSignalBus::AddListener<OnContainerAddedToConnectorSignal>(&ear, &ArrivalEar::Heard);
    ContainerObject* tapped = box(0, 0);
    ContainerObject* next = box(0, 1);
    const int selections = Haptic(engine::HapticPreset::Selection);

    const int f0 = engine::Time::frameCount();
    tapped->Click();
    EXPECT_EQ(Haptic(engine::HapticPreset::Selection), selections + 1);
    EXPECT_EQ(connector()->objects[0].Get(), tapped);
    EXPECT_TRUE(tapped->IsAnimating());
    EXPECT_EQ(connector()->AnimationCount, 1);
    EXPECT_TRUE(tm->IsAnyTasking()); // the connector's busy counter
    EXPECT_TRUE(engine::Tweens::IsTweening(tapped->gameObject()));
    EXPECT_FALSE(line(0)->CanClick(next)); // the line waits while its box jumps

    Frames(5); // 5/60 s: still in its line
    EXPECT_EQ(box(0, 0), tapped);
    Frames(1); // 0.1 s
    EXPECT_EQ(engine::Time::frameCount() - f0, 6);
    EXPECT_EQ(box(0, 0), next);
    EXPECT_FALSE(line(0)->HasContainer(tapped));

    Frames(8); // 14/60 s
    EXPECT_TRUE(ear.frames.empty());
    EXPECT_TRUE(tapped->IsAnimating());
    Frames(1); // 0.25 s
    ASSERT_EQ(ear.frames.size(), 1u);
    EXPECT_EQ(ear.frames[0] - f0, 15);
    EXPECT_EQ(ear.boxes[0].Get(), tapped);
    EXPECT_FALSE(tapped->IsAnimating());
    EXPECT_EQ(connector()->AnimationCount, 0);
    EXPECT_FALSE(tm->IsAnyTasking());

    Frames(3); // 0.3 s: landed exactly on slot 0
    const engine::Vector3 slot = connector()->slots[0]->transform().position();
    EXPECT_EQ(tapped->transform().position().x, slot.x);
    EXPECT_EQ(tapped->transform().position().y, slot.y);
    Frames(17); // 35/60 s: the punch still runs
    EXPECT_TRUE(engine::Tweens::IsTweening(tapped->gameObject()));
    Frames(1); // 0.6 s
    EXPECT_FALSE(engine::Tweens::IsTweening(tapped->gameObject()));
    EXPECT_EQ(tapped->transform().localScale().y, 1.0f);
    KSignalBus::RemoveListener<OnContainerAddedToConnectorSignal>(&ear, &ArrivalEar::Heard);
}

// A front box leaving a full line: the rest slide forward at 12 units a second, the next record
// is placed directly in slot 4, and the new front loses its secret look and opens its leaves.
TEST_F(BoxBoardTest, LineMovesForwardAndSpawnsIntoTheLastSlot) {
    std::vector<ContainerObjectData> queue = {BoxRecord({1}), BoxRecord({2}, false, true),
                                              BoxRecord({3}), BoxRecord({1}),
                                              BoxRecord({2}), BoxRecord({3, 3})};
    Build({BoxStage({queue})});
    ContainerObject* secret = box(0, 1);
    ASSERT_TRUE(secret->isSecret);
    const engine::Vector3 origin = line(0)->transform().position();

    line(0)->RemoveContainer(box(0, 0));
    EXPECT_EQ(box(0, 0), secret);
    // Unhidden at once: the body drops its secret look, the closed leaves get their open trigger.
    EXPECT_FALSE(secret->isSecret);
    EXPECT_EQ(secret->skin->sharedMaterial(), secret->normalMaterial);
    ContainerObject* spawned = box(0, 4);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->LeafCount(), 2);
    EXPECT_FLOAT_EQ(spawned->transform().position().y, origin.y + 4 * kLineStep);
    EXPECT_TRUE(line(0)->AnyAnimating());
    EXPECT_FALSE(line(0)->CanClick(secret));

    // 1.3 units at 12 a second: 0.108 s, so the move ends in the 7th frame.
    Frames(6);
    EXPECT_TRUE(engine::Tweens::IsTweening(secret->gameObject()));
    EXPECT_GT(secret->transform().position().y, origin.y + kLineStep);
    Frames(1);
    EXPECT_FALSE(line(0)->AnyAnimating());
    EXPECT_EQ(secret->transform().position().y, origin.y);
    EXPECT_TRUE(line(0)->CanClick(secret));
    EXPECT_FALSE(line(0)->CanClick(box(0, 1)));

    // The queue ran out: no further spawn, the slot stays empty.
    line(0)->RemoveContainer(box(0, 0));
    EXPECT_EQ(box(0, 4), nullptr);
    EXPECT_EQ(box(0, 3), spawned);
}

TEST_F(BoxBoardTest, RefusedTapsPlayTheClickAndTheFailPreset) {
    Build({BoxStage({{BoxRecord({1}), BoxRecord({2}), BoxRecord({3})}, {BoxRecord({1})}})});
    struct Row {
        const char* what;
        std::function<ContainerObject*()> arrange;
    };
    const std::vector<Row> rows = {
        {"not in front", [&] { return box(0, 1); }},
        {"a box of its line still moving",
         [&] {
             engine::Tweens::Move(box(0, 2)->transform(), box(0, 2)->transform().position(), 1);
             return box(0, 0);
         }},
        {"already in the connector",
         [&] {
             ContainerObject* b = box(1, 0);
             b->Click();
             Frames(40);
             return b;
         }},
    };
    for (const Row& row : rows) {
        ContainerObject* target = row.arrange();
        const int fails = Haptic(engine::HapticPreset::Failure);
        const int selections = Haptic(engine::HapticPreset::Selection);
        const auto inConnector = connector()->objects;
        target->Click();
        EXPECT_EQ(Haptic(engine::HapticPreset::Failure), fails + 1) << row.what;
        EXPECT_EQ(Haptic(engine::HapticPreset::Selection), selections) << row.what;
        EXPECT_EQ(connector()->objects, inConnector) << row.what;
        Frames(30);
    }
}

TEST_F(BoxBoardTest, TwoTapsOnTwoLinesWithinATenthOfASecondBothEnter) {
    Build({BoxStage({{BoxRecord({1}), BoxRecord({2})}, {BoxRecord({3}), BoxRecord({1})}})});
    ContainerObject* first = box(0, 0);
    ContainerObject* second = box(1, 0);
    first->Click();
    Frames(3);
    second->Click();
    EXPECT_EQ(connector()->objects[0].Get(), first);
    EXPECT_EQ(connector()->objects[1].Get(), second);
    Frames(3); // 0.1 s after the first tap: only its line has moved on
    EXPECT_NE(box(0, 0), first);
    EXPECT_EQ(box(1, 0), second);
    Frames(3);
    EXPECT_NE(box(1, 0), second);
}
