// The rule engine's busy counters, its passes and their re-arm, the level end and the play-on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "Scripts/Signals/Level Signals/OnTopLineMovedSignal.h"
#include "engine/services/Analytics.h"
#include "game/RuleBoardFixture.h"

using testing_support::RuleBoardTest;

namespace {

class TaskManagerTest : public RuleBoardTest {
protected:
    int Count(engine::SceneObject* target) const {
        for (const TaskData& d : tm->taskDatas)
            if (d.target.Get() == target) return d.taskCount;
        return -1; // no entry
    }
    // The frames (counted from 0) in which a pass judged the board, over `frames` frames. Each pass
    // of these boards writes "13" once: a settle counter stops the loss test there.
    std::vector<int> PassFrames(int frames) {
        std::vector<int> out;
        for (int f = 0; f < frames; f++) {
            log.Clear();
            if (f == 0)
                TaskManagerTestAccess::Pass(*tm);
            else
                Frames(1);
            if (!StepLines().empty()) out.push_back(f);
        }
        return out;
    }
    std::vector<std::string> CustomEvents() const {
        std::vector<std::string> out;
        for (const auto& call : engine::Analytics::Calls())
            if (call.kind == engine::AnalyticsCall::Kind::CustomEvent) out.push_back(call.name);
        return out;
    }
};

} // namespace

TEST_F(TaskManagerTest, BusyCountersRiseFallAndLeaveOnlyBelowZero) {
    auto* a = Make("A");
    auto* b = Make("B");
    auto* stranger = Make("Stranger");
    using namespace TaskManagerExtensions;
    AddTask(a);
    AddTask(b);
    AddTask(a);
    ASSERT_EQ(tm->taskDatas.size(), 2u);
    EXPECT_EQ(tm->taskDatas[0].target.Get(), a); // order of the first AddTask
    EXPECT_EQ(Count(a), 2);
    RemoveTask(stranger); // no entry: nothing
    EXPECT_EQ(tm->taskDatas.size(), 2u);
    RemoveTask(b);
    EXPECT_EQ(Count(b), 0); // at 0 the entry stays
    EXPECT_FALSE(tm->taskDatas[1].IsTasking());
    AddTask(b);
    EXPECT_EQ(Count(b), 1); // and is raised again
    RemoveTask(b);
    RemoveTask(b); // below 0: the entry goes
    EXPECT_EQ(Count(b), -1);
    EXPECT_EQ(tm->taskDatas.size(), 1u);
    EXPECT_TRUE(tm->IsAnyTasking());
}

TEST_F(TaskManagerTest, ACounterOfAnInactiveOrDestroyedPieceKeepsNothingBusy) {
    auto* parent = Make("Parent");
    auto* child = Make("Child", &parent->transform());
    TaskManagerExtensions::AddTask(child);
    parent->SetActive(false); // only the piece's own flag counts
    EXPECT_TRUE(tm->IsAnyTasking());
    child->SetActive(false);
    EXPECT_FALSE(tm->IsAnyTasking());
    child->SetActive(true);
    engine::Destroy(child);
    EXPECT_TRUE(tm->IsAnyTasking()); // a destroy request takes effect at the frame's end
    Frames(1);
    EXPECT_FALSE(tm->IsAnyTasking());
    EXPECT_EQ(tm->taskDatas.size(), 1u); // the entry stays with its last count
}

// 1/256 s frames: the 0.01 s re-arm falls due in the third frame, the 0.02 s one in the sixth.
TEST_F(TaskManagerTest, APassRearmsAfterAHundredthOverAnEmptyConnectorAndTwoHundredthsOtherwise) {
    for (bool boxInConnector : {false, true}) {
        SCOPED_TRACE(boxInConnector ? "a busy box in the connector" : "an empty connector");
        SetUpBoard(1.0f / 256);
        LineBox(0, 0, 1, 1);
        connector->animatingObjects[2] = 1;
        if (boxInConnector) SlotBox(0, 1, 2)->IsBoxTask = true; // busy boxes count as holding
        Frames(1);
        const std::vector<int> expected =
            boxInConnector ? std::vector<int>{0, 6, 12, 18} : std::vector<int>{0, 3, 6, 9, 12, 15, 18};
        EXPECT_EQ(PassFrames(20), expected);
        EXPECT_EQ(TaskManagerTestAccess::PassesRunning(*tm), 0);
    }
}

TEST_F(TaskManagerTest, PassesStopWhenPlayStopsAndTheLevelEndCancelsTheRearm) {
    LineBox(0, 0, 1, 1);
    connector->animatingObjects[2] = 1;
    Frames(1);
    TaskManagerTestAccess::Pass(*tm);
    EXPECT_TRUE(tm->IsInvoking("Task"));
    LevelManager::SetIsPlaying(false);
    log.Clear();
    Frames(3);
    EXPECT_EQ(StepLines(), std::vector<std::string>{}); // the scheduled pass did nothing
    EXPECT_FALSE(tm->IsInvoking("Task"));               // and scheduled nothing

    LevelManager::SetIsPlaying(true);
    TaskManagerTestAccess::Pass(*tm);
    EXPECT_TRUE(tm->IsInvoking("Task"));
    log.Clear();
    KSignalBus::Fire(OnLevelEndSignal{});
    EXPECT_TRUE(log.Contains("Hear"));
    EXPECT_FALSE(tm->IsInvoking("Task"));
    TaskManagerTestAccess::Pass(*tm); // passes are forbidden now
    Frames(3);
    EXPECT_EQ(StepLines(), std::vector<std::string>{});
    EXPECT_FALSE(tm->IsInvoking("Task"));
}

TEST_F(TaskManagerTest, TheSignalsEndThePlayOnModeAndStartAPass) {
    LineBox(0, 0, 1, 1);
    connector->animatingObjects[2] = 1;
    Frames(1);
    tm->TopLineMovedPlayOn();
    EXPECT_TRUE(TaskManagerTestAccess::PlayOnMode(*tm)); // stays on
    log.Clear();
    KSignalBus::Fire(OnTopLineMovedSignal{});
    EXPECT_FALSE(TaskManagerTestAccess::PlayOnMode(*tm));
    EXPECT_EQ(StepLines(), std::vector<std::string>{"13"});
    tm->TopLineMovedPlayOn();
    log.Clear();
    KSignalBus::Fire(OnContainerAddedToConnectorSignal{});
    EXPECT_FALSE(TaskManagerTestAccess::PlayOnMode(*tm));
    EXPECT_EQ(StepLines(), std::vector<std::string>{"13"});
}

TEST_F(TaskManagerTest, ANextStageRebindsTheControllersAndZeroesTheCountersButKeepsPassesAsTheyWere) {
    Frames(1);
    tm->SetCollectTask(2);
    TaskManagerTestAccess::LevelEnd(*tm);
    OnNextStageSignal next;
    next.StageIndex = 0;
    KSignalBus::Fire(next);
    EXPECT_EQ(tm->CollectTask(), 0);
    EXPECT_EQ(tm->GetConnector(), connector);
    EXPECT_FALSE(tm->CanTask());
    OnLevelInitSignal init;
    init.StageIndex = 0;
    init.StageData = &levels->levels[0].stages[0];
    tm->SetCollectTask(1);
    KSignalBus::RemoveListener<OnLevelInitSignal>(top, &BucketController::LevelCreated);
    KSignalBus::RemoveListener<OnLevelInitSignal>(bottom, &ContainerController::LevelCreated);
    KSignalBus::Fire(init);
    EXPECT_EQ(tm->CollectTask(), 0);
    EXPECT_TRUE(tm->CanTask());
}

TEST_F(TaskManagerTest, PlayOnReportsResumesAndRunsOnePlayOnPass) {
    SaveController::SetLevelTotal(7);
    LineBox(0, 0, 1, 1);
    connector->animatingObjects[2] = 1;
    Frames(1);
    TaskManagerTestAccess::LevelEnd(*tm); // a loss: no passes, no play
    LevelManager::SetIsPlaying(false);
    engine::Analytics::ClearRecord();
    log.Clear();
    tm->PlayOnTest();
    EXPECT_EQ(CustomEvents(), std::vector<std::string>{"PlayOn:7"});
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_TRUE(LevelManager::CanClick());
    EXPECT_TRUE(tm->CanTask());
    EXPECT_TRUE(connector->IsActive());
    EXPECT_EQ(StepLines(), std::vector<std::string>{"13"}); // its pass ran at once
    EXPECT_FALSE(TaskManagerTestAccess::PlayOnMode(*tm));   // and later passes are ordinary
    EXPECT_TRUE(tm->IsInvoking("Task"));
}

// A hard move that ends while the level is not played (a restart waiting for rest, or after the
// level end) must not revive play nor report a play-on.
TEST_F(TaskManagerTest, AHardMoveRunsThePlayOnPassOnlyWhileTheLevelIsPlayedAndPassesAllowed) {
    struct Row {
        const char* name;
        bool playing;
        bool canTask;
        bool playOn;
    };
    const Row rows[] = {
        {"in play", true, true, true},
        {"a restart waits for rest", false, true, false},
        {"after the level end", false, false, false},
        {"level ended, play flag back on", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpBoard();
        LineBox(0, 0, 1, 1); // a board that is neither won nor lost
        connector->animatingObjects[2] = 1;
        Frames(1);
        if (!row.canTask) TaskManagerTestAccess::LevelEnd(*tm);
        LevelManager::SetIsPlaying(row.playing);
        engine::Analytics::ClearRecord();
        tm->HardMovePlayOn();
        EXPECT_EQ(CustomEvents().size(), row.playOn ? 1u : 0u);
        EXPECT_EQ(LevelManager::IsPlaying(), row.playing);
        EXPECT_EQ(tm->CanTask(), row.canTask);
        EXPECT_EQ(connector->IsActive(), row.playOn);
    }
}

// A pass serves the boxes that are not jumping, going out, landing or already being filled; a box
// that moves or carries is served, and a full one asks for nothing. A served box's request takes
// its leaves out of the front bucket at once.
TEST_F(TaskManagerTest, APassServesOnlyIdleBoxes) {
    BucketObject* front = Bucket(0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    SlotBox(0, 1, 2);                            // idle
    SlotBox(1, 2, 2)->SetIsJumping(true);        // excluded
    SlotBox(2, 3, 2)->_isOut = true;             // excluded
    SlotBox(3, 4, 2)->SetIsAnimating(true);      // excluded: still landing
    ContainerObject* filling = SlotBox(4, 5, 2); // excluded: a fill runs for it
    filling->IsBoxTask = true;
    Frames(1);
    std::vector<int> left;
    auto leftColors = [&] {
        left.clear();
        for (const auto& leaf : front->Leaves)
            left.push_back(leaf->Color());
        return left;
    };
    TaskManagerTestAccess::Pass(*tm);
    EXPECT_EQ(leftColors(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));

    // A moving or carrying box is served; a full one is not.
    connector->objects = {};
    SlotBox(0, 8, 6);
    SlotBox(1, 6, 2)->SetIsMoving(true);
    SlotBox(2, 7, 2)->SetIsCarrying(true);
    TaskManagerTestAccess::Pass(*tm);
    EXPECT_EQ(leftColors(), (std::vector<int>{2, 3, 4, 5, 8}));
}
