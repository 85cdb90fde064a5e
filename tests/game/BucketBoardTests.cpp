// The top board: lines built from their queues, the leaf request's choice of bucket and leaves, the
// spin that hands leaves over, the front bucket leaving and the line moving up.
#include <gtest/gtest.h>

#include <vector>

#include "BucketBoardFixture.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Signals/Level Signals/OnTopLineMovedSignal.h"
#include "engine/tween/Tween.h"

using testing_support::BucketBoardTest;
using testing_support::BucketRecord;
using testing_support::BucketStage;

namespace {

struct MovedEar {
    std::vector<int> frames;
    void Heard(const OnTopLineMovedSignal&) { frames.push_back(engine::Time::frameCount()); }
};

std::vector<BucketObjectData> Queue(int n) {
    std::vector<BucketObjectData> q;
    for (int i = 0; i < n; i++)
        q.push_back(BucketRecord({1 + i % 3}));
    return q;
}

} // namespace

TEST_F(BucketBoardTest, StageBuildFillsFiveSlotsFromTheQueueAndSinksTheLast) {
    Build({BucketStage({Queue(7), {BucketRecord({2, 3})}})});
    EXPECT_EQ(board()->grid->Columns(), 2);
    ASSERT_EQ(board()->FrontedObjects.size(), 2u);
    EXPECT_EQ(board()->FrontedObjects[0].Get(), bucket(0, 0));
    EXPECT_EQ(board()->FrontedObjects[1].Get(), bucket(1, 0));
    for (int s = 0; s < 5; s++) {
        ASSERT_NE(bucket(0, s), nullptr) << s;
        EXPECT_EQ(bucket(0, s)->Leaves.size(), 1u);
        EXPECT_EQ(bucket(0, s)->Leaves[0]->Color(), 1 + s % 3) << s; // records 0..4 in order
        EXPECT_EQ(bucket(0, s)->transform().position(), line(0)->transform().position() + kStep * float(s));
    }
    EXPECT_EQ(line(0)->spawnIndex(), 5);
    // A queue of one leaves the rear slots empty; lines beyond the stage are hidden and empty.
    EXPECT_EQ(bucket(1, 1), nullptr);
    EXPECT_EQ(bucket(1, 0)->Leaves.size(), 2u);
    for (int i = 2; i < kLines; i++) {
        EXPECT_FALSE(line(i)->gameObject().activeSelf());
        EXPECT_TRUE(line(i)->IsEmpty());
    }
    // The last slot's bucket is sunk: its body at world height -0.45, below the board, at plain scale.
    BucketObject* last = bucket(0, 4);
    EXPECT_NEAR(last->transform().GetChild(0)->position().y, -0.45f, 1e-5f);
    EXPECT_EQ(last->transform().localScale(), (engine::Vector3{1, 1, 1}));
    // Leaf i stands at 60 * i degrees.
    EXPECT_EQ(Angles(bucket(1, 0)->Leaves), (std::vector<int>{0, 60}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(BucketBoardTest, LeafRequestPrefersTheAnglesPointingAtTheBoxes) {
    Build({BucketStage({{BucketRecord({1, 1, 1, 1, 1, 1})}, {BucketRecord({2, 1, 2})}})});
    // Leaves at 0, 60, ..., 300: the preference is 180, 120, 60, 0, 300, 240.
    auto first = board()->GetLeafObject(1, 4, false);
    EXPECT_EQ(first.bucket.Get(), bucket(0, 0));
    EXPECT_EQ(Angles(first.leaves), (std::vector<int>{180, 120, 60, 0}));
    // The promised leaves left the bucket's list at once.
    EXPECT_EQ(bucket(0, 0)->Leaves.size(), 2u);

    // A turned circle: 359 counts as nearest to 300 (no wrap round), and equal keys keep list order.
    auto* circle = bucket(1, 0)->circleLayout.Get();
    circle->SetStartAtDegrees(-1);
    EXPECT_EQ(Angles(bucket(1, 0)->Leaves), (std::vector<int>{359, 59, 119}));
    auto turned = board()->GetLeafObject(2, 6, false);
    EXPECT_EQ(Angles(turned.leaves), (std::vector<int>{119, 359}));
    EXPECT_EQ(Colors(turned.leaves), (std::vector<int>{2, 2}));
}

TEST_F(BucketBoardTest, LeafRequestTakesOneBucketAndSkipsMovingOnes) {
    Build({BucketStage(
        {{BucketRecord({1, 2}), BucketRecord({1, 1, 1})}, {BucketRecord({1, 1}, true), BucketRecord({3})}})});
    // Three asked, two there: the first qualifying bucket gives its two, and the next ask goes on.
    auto a = board()->GetLeafObject(1, 3, false);
    EXPECT_EQ(a.bucket.Get(), bucket(0, 0));
    EXPECT_EQ(a.leaves.size(), 1u);
    // The secret front bucket of line 1 gives leaves outside a play-on.
    auto b = board()->GetLeafObject(1, 2, false);
    EXPECT_EQ(b.bucket.Get(), bucket(1, 0));
    EXPECT_EQ(b.leaves.size(), 2u);
    // No front bucket holds colour 1 any more; rear buckets count only in a play-on.
    EXPECT_TRUE(board()->GetLeafObject(1, 2, false).leaves.empty());
    EXPECT_FALSE(board()->GetLeafObject(1, 2, false).bucket);
    auto playOn = board()->GetLeafObject(1, 2, true);
    EXPECT_EQ(playOn.bucket.Get(), bucket(0, 1));
    EXPECT_EQ(playOn.leaves.size(), 2u);

    // A bucket that moves is skipped until its move has ended.
    bucket(0, 1)->Move(bucket(0, 1)->transform().position() + engine::Vector3{0, -1.5f, 0}, 0).Forget();
    EXPECT_TRUE(bucket(0, 1)->IsMoving());
    EXPECT_TRUE(board()->GetLeafObject(1, 1, true).leaves.empty());
    Frames(10);
    EXPECT_FALSE(bucket(0, 1)->IsMoving());
    EXPECT_EQ(board()->GetLeafObject(1, 1, true).leaves.size(), 1u);
}

TEST_F(BucketBoardTest, SpinSpeedAndHandOverTimes) {
    Build({BucketStage({{BucketRecord({1, 2, 2, 3, 2, 2})}})});
    BucketObject* b = bucket(0, 0);
    ContainerObject* box = Receiver(b->leafParent->transform().position() + engine::Vector3{0, -3, 0});
    auto* circle = b->circleLayout.Get();
    const float dt = 1.0f / 60.0f;

    // One promised leaf: factor 3 from the first frame. The leaf at 180 already points at the box
    // and goes over in the first frame, after one turn step (the call itself).
    std::vector<int> handed;
    auto one = board()->GetLeafObject(3, 1, false);
    ASSERT_EQ(Angles(one.leaves), (std::vector<int>{180}));
    auto spin = b->RemoveLeaves(one.leaves, box, board(), [&](LeafObject* leaf) {
        handed.push_back(engine::Time::frameCount());
        box->AddLeaf(leaf).Forget();
    });
    EXPECT_EQ(handed, (std::vector<int>{engine::Time::frameCount()}));
    // 180 is not below 180, so the circle turns the other way.
    EXPECT_NEAR(circle->StartAtDegrees(), -dt * 320 * 3, 1e-3f);
    EXPECT_TRUE(b->_isTasking);
    Frames(1);
    EXPECT_TRUE(spin.IsCompleted());
    EXPECT_FALSE(b->_isTasking);
    EXPECT_EQ(b->_waitingTaskCount, 0);

    // Several leaves: factor 1, growing by 4 per second; each goes when it points at the box.
    circle->SetStartAtDegrees(0);
    auto several = board()->GetLeafObject(2, 4, false);
    ASSERT_EQ(several.leaves.size(), 4u);
    handed.clear();
    const float before = circle->StartAtDegrees();
    auto spin2 = b->RemoveLeaves(several.leaves, box, board(), [&](LeafObject* leaf) {
        handed.push_back(engine::Time::frameCount());
        box->AddLeaf(leaf).Forget();
    });
    const float firstStep = std::fabs(circle->StartAtDegrees() - before);
    EXPECT_NEAR(firstStep, dt * 320, 1e-3f);
    Frames(1);
    const float secondStep = std::fabs(circle->StartAtDegrees() - before) - firstStep;
    EXPECT_NEAR(secondStep, dt * 320 * (1 + dt * 4), 1e-3f);
    Frames(120);
    EXPECT_TRUE(spin2.IsCompleted());
    EXPECT_EQ(handed.size(), 4u);
    EXPECT_EQ(box->Leaves.size(), 5u);
    EXPECT_FALSE(tm->IsAnyTasking());
}

TEST_F(BucketBoardTest, SecondRequestWaitsForTheFirstSpin) {
    Build({BucketStage({{BucketRecord({1, 2, 1, 2, 1, 2})}})});
    BucketObject* b = bucket(0, 0);
    ContainerObject* boxA = Receiver(b->leafParent->transform().position() + engine::Vector3{-1, -3, 0});
    ContainerObject* boxB = Receiver(b->leafParent->transform().position() + engine::Vector3{1, -3, 0});
    std::vector<int> order;
    auto a = board()->GetLeafObject(1, 3, false);
    auto bb = board()->GetLeafObject(2, 3, false);
    auto spinA = b->RemoveLeaves(a.leaves, boxA, board(), [&](LeafObject*) { order.push_back(1); });
    auto spinB = b->RemoveLeaves(bb.leaves, boxB, board(), [&](LeafObject*) { order.push_back(2); });
    EXPECT_EQ(b->_waitingTaskCount, 2);
    for (int i = 0; i < 600 && !spinB.IsCompleted(); i++)
        Frames(1);
    ASSERT_TRUE(spinA.IsCompleted());
    ASSERT_TRUE(spinB.IsCompleted());
    // Every leaf of the first request went before any of the second.
    EXPECT_EQ(order, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(b->_waitingTaskCount, 0);
}

// The front bucket's last leaf has gone over: it hops and shrinks away in 0.2 s, the line moves up at
// 14 units a second, the next queued bucket comes up sunk into the last slot, and the line announces
// its move.
TEST_F(BucketBoardTest, EmptiedFrontLeavesAndTheLineMovesUp) {
    std::vector<BucketObjectData> q = {BucketRecord({1}), BucketRecord({2}, true), BucketRecord({3}),
                                       BucketRecord({2}), BucketRecord({3}),       BucketRecord({1})};
    Build({BucketStage({q})});
    MovedEar ear;
    KSignalBus::AddListener<OnTopLineMovedSignal>(&ear, &MovedEar::Heard);
    BucketObject* front = bucket(0, 0);
    BucketObject* secret = bucket(0, 1);
    EXPECT_TRUE(secret->isSecret);
    ContainerObject* box = Receiver(front->leafParent->transform().position() + engine::Vector3{0, -3, 0});
    auto request = board()->GetLeafObject(1, 1, false);
    auto spin = front->RemoveLeaves(request.leaves, box, board(), nullptr);
    // The leaf at 0 turns half a circle at 960 degrees a second; when the spin ends, being the
    // bucket's last, it sweeps the lines: the front is no longer offered.
    while (!spin.IsCompleted())
        Frames(1);
    EXPECT_EQ(board()->FrontedObjects[0].Get(), nullptr);
    EXPECT_TRUE(line(0)->alreadyRemovingObject());
    const engine::Ref<BucketObject> gone(front);
    Frames(11); // 0.2 s of shrinking, less a frame
    ASSERT_TRUE(gone);
    EXPECT_GT(front->transform().localScale().x, 0.0f);
    // At 0.2 s the shrink ends and, in the same frame, the bucket is handed back and the line moves
    // its buckets up; the secret one, now in front, shows.
    Frames(1);
    const int handBack = engine::Time::frameCount();
    EXPECT_FALSE(gone);
    EXPECT_EQ(bucket(0, 0), secret);
    EXPECT_FALSE(secret->isSecret);
    EXPECT_EQ(secret->skin->sharedMaterial(), secret->normalMaterial);
    EXPECT_EQ(secret->transform().localScale(), (engine::Vector3{1.1f, 1.1f, 1.1f}));
    EXPECT_TRUE(secret->IsMoving());
    // Record 5 spawned sunk into slot 4; the formerly sunk one is raised.
    EXPECT_EQ(bucket(0, 4)->Leaves[0]->Color(), 1);
    EXPECT_EQ(bucket(0, 3)->transform().GetChild(0)->localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_TRUE(tm->IsAnyTasking());
    // 1.5 units at 14 a second: 0.107 s, so the moves end in their seventh frame and the line sees
    // that in the next frame's task step.
    while (ear.frames.empty() && engine::Time::frameCount() < handBack + 30)
        Frames(1);
    ASSERT_EQ(ear.frames.size(), 1u);
    EXPECT_EQ(ear.frames[0] - handBack, 8);
    EXPECT_EQ(board()->FrontedObjects[0].Get(), secret);
    EXPECT_FALSE(line(0)->alreadyRemovingObject());
    EXPECT_FALSE(tm->IsAnyTasking());
}

TEST_F(BucketBoardTest, AFrontBucketWithLeavesOrASpinToComeStays) {
    Build({BucketStage({{BucketRecord({1}), BucketRecord({2})}})});
    BucketObject* front = bucket(0, 0);
    // Still holds a leaf.
    line(0)->UpdateFrontObject().Forget();
    EXPECT_FALSE(line(0)->alreadyRemovingObject());
    // Its leaf promised and a hand-over queued on it but not yet spinning: it must not go, or the
    // queued hand-over would run on a bucket that has gone.
    auto request = board()->GetLeafObject(1, 1, false);
    front->_waitingTaskCount = 1;
    line(0)->UpdateFrontObject().Forget();
    EXPECT_FALSE(line(0)->alreadyRemovingObject());
    EXPECT_EQ(board()->FrontedObjects[0].Get(), front);
    // Nothing queued any more: it leaves.
    front->_waitingTaskCount = 0;
    line(0)->UpdateFrontObject().Forget();
    EXPECT_TRUE(line(0)->alreadyRemovingObject());
}

TEST_F(BucketBoardTest, AnEmptiedRearBucketIsDroppedAndTheLineClosesUp) {
    Build({BucketStage({{BucketRecord({1}), BucketRecord({2}), BucketRecord({3})}})});
    BucketObject* rear = bucket(0, 1);
    BucketObject* third = bucket(0, 2);
    ContainerObject* box = Receiver({0, -5, 0});
    auto request = board()->GetLeafObject(2, 1, true);
    ASSERT_EQ(request.bucket.Get(), rear);
    const engine::Ref<BucketObject> dropped(rear);
    rear->RemoveLeaves(request.leaves, box, board(), [&](LeafObject* leaf) { box->AddLeaf(leaf).Forget(); })
        .Forget();
    for (int i = 0; i < 200 && dropped; i++)
        Frames(1);
    // Dropped without an animation; the gap closes (a hard move, which asks for a play-on pass).
    EXPECT_FALSE(dropped);
    EXPECT_EQ(bucket(0, 1), third);
    EXPECT_FALSE(line(0)->alreadyRemovingObject());
}

// A bucket destroyed while it moves or spins ends its step: the counters come back to rest and the
// caller that awaits the spin goes on (and so says its leaves were handed over). The move is bound
// to the bucket and ends as cancelled; the line awaiting it takes that as the end of its part.
TEST_F(BucketBoardTest, ABucketDestroyedMidStepCompletesIt) {
    Build({BucketStage({{BucketRecord({1, 1, 1}), BucketRecord({2}), BucketRecord({3})}})});
    BucketObject* front = bucket(0, 0);
    ContainerObject* box = Receiver({0, -5, 0});
    auto request = board()->GetLeafObject(1, 3, false);
    int handed = 0;
    auto spin = front->RemoveLeaves(request.leaves, box, board(), [&](LeafObject*) { handed++; });
    BucketObject* mover = bucket(0, 1);
    auto move = mover->Move(mover->transform().position() + engine::Vector3{0, 20, 0}, 1);
    EXPECT_TRUE(tm->IsAnyTasking());
    Frames(2);
    ASSERT_FALSE(spin.IsCompleted());
    ASSERT_FALSE(move.IsCompleted());
    engine::Destroy(&front->gameObject());
    engine::Destroy(&mover->gameObject());
    Frames(2);
    EXPECT_TRUE(spin.IsCompleted());
    EXPECT_FALSE(spin.IsFaulted());
    EXPECT_TRUE(move.IsCompleted());
    EXPECT_TRUE(move.IsCanceled());
    EXPECT_FALSE(tm->IsAnyTasking());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // A line moving buckets that are destroyed mid-move finishes its move and releases its counter.
    line(0)->bucketObjects[0] = nullptr;
    line(0)->bucketObjects[1] = nullptr;
    auto lineMove = line(0)->MoveBuckets(false);
    engine::Destroy(&bucket(0, 0)->gameObject());
    Frames(2);
    EXPECT_TRUE(lineMove.IsCompleted());
    EXPECT_FALSE(lineMove.IsFaulted());
    EXPECT_FALSE(tm->IsAnyTasking());
}

TEST_F(BucketBoardTest, ClearHandsEveryPieceBack) {
    Build({BucketStage({Queue(6), Queue(2)})});
    std::vector<engine::Ref<LeafObject>> leaves;
    for (int s = 0; s < 5; s++)
        leaves.push_back(bucket(0, s)->Leaves[0]);
    board()->Clear();
    Frames(1);
    EXPECT_TRUE(line(0)->IsEmpty());
    EXPECT_TRUE(line(1)->IsEmpty());
    for (auto& l : leaves)
        EXPECT_FALSE(l);
}

// Heights are world heights, read one way: a template of its own scale still has the sunk body at
// world height -0.45 (the scale is reset first), the leaving front bucket lifts to height 0.2 off
// the board at 0, and a bucket spawned into the last slot stands sunk until its line moves it up.
TEST_F(BucketBoardTest, SunkBodyAndHopAreWorldHeightsWhateverTheTemplatesScale) {
    {
        const float scale = 0.8f;
        bucketTemplateScale = {scale, scale, scale};
        Build({BucketStage({Queue(7)})});
        BucketObject* last = bucket(0, 4);
        EXPECT_EQ(last->transform().localScale(), (engine::Vector3{1, 1, 1}));
        EXPECT_NEAR(last->transform().GetChild(0)->position().y, -0.45f, 1e-5f);
        EXPECT_EQ(bucket(0, 3)->transform().localScale(), (engine::Vector3{scale, scale, scale}))
            << "the build keeps the template's scale in the other slots";

        BucketObject* front = bucket(0, 0);
        const engine::Ref<BucketObject> leaving(front);
        ContainerObject* box =
            Receiver(front->leafParent->transform().position() + engine::Vector3{0, -3, 0});
        auto request = board()->GetLeafObject(front->Leaves[0]->Color(), 1, false);
        front->RemoveLeaves(request.leaves, box, board(), nullptr).Forget();
        float highest = front->transform().position().y;
        for (int i = 0; i < 120 && leaving; i++) {
            Frames(1);
            if (leaving) highest = std::max(highest, leaving->transform().position().y);
        }
        EXPECT_FALSE(leaving);
        EXPECT_NEAR(highest, 0.2f, 0.02f) << "the hop lifts off the board";
        // Record 5 came up sunk into the last slot; the one sunk before rose with its line.
        EXPECT_NEAR(bucket(0, 4)->transform().GetChild(0)->position().y, -0.45f, 1e-5f);
        EXPECT_EQ(bucket(0, 4)->transform().localScale(), (engine::Vector3{1, 1, 1}));
        EXPECT_EQ(bucket(0, 3), last);
        EXPECT_EQ(last->transform().GetChild(0)->localPosition(), (engine::Vector3{0, 0, 0}));
        EXPECT_GT(last->transform().GetChild(0)->position().y, -0.45f);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    }
}
