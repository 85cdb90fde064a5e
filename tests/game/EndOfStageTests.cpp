// The rule engine's judgement of a stage: won, lost, at rest; and CheckGameOver's timing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/RuleBoardFixture.h"

using testing_support::LinkCouple;
using testing_support::RuleBoardTest;

namespace {

// The step labels logged when IsLose runs through to its last step. A shorter list shows where it
// stopped: {"13", "14"} means that it returned after 14 and before 15.
const std::vector<std::string> kAllSteps{"13", "14", "15", "16", "17"};

// Builds one lost board, to which most rows make a single change, so a different verdict can be
// put down to that change.
class EndOfStageTest : public RuleBoardTest {
protected:
    // A stage that is lost: four boxes of colours 1-4 fill the usable slots, the front buckets offer
    // 5 and 6 only (colours 1 and 2 wait in a rear bucket), and the one front box cannot enter.
    void LostBoard() {
        // The first argument is the line and the second the place in it, with 0 at the front. The
        // front leaves are chosen to match no box in the connector.
        Bucket(0, 0, {5, 5});
        rear = Bucket(0, 1, {1, 2});
        Bucket(1, 0, {6});
        // Slot 0 gets colour 1, up to slot 3 with colour 4. Two leaves each keep the boxes short
        // of the six that make one full.
        for (int slot = 0; slot < 4; slot++)
            SlotBox(slot, slot + 1, 2);
        LineBox(0, 0, 1, 1);
    }
    // Looks the bucket up on each call. The row lambdas are written before the board exists, so a
    // pointer taken earlier would belong to no board or to an old one.
    BucketObject* Front(int line) { return top->bucketLines[line]->bucketObjects[0].Get(); }
    ContainerObject* Slot(int slot) { return connector->objects[slot].Get(); }
    void Empty(int slot) {
        engine::Destroy(&Slot(slot)->gameObject());
        // The slot is set to null as well, so it reads as empty within the same row.
        connector->objects[slot] = nullptr;
    }

    // Set by LostBoard for each new board and null before that, so rows on a bare board must not
    // use it.
    BucketObject* rear = nullptr;
};

} // namespace

TEST_F(EndOfStageTest, IsLoseStopsAtTheFirstThingThatCanStillMoveAndLogsTheStepsItPassed) {
    struct Row {
        const char* name;
        std::function<void()> change;
        bool lost;
        std::vector<std::string> steps;
    };
    // The lambdas capture by reference and run only after the row's board is built.
    const Row rows[] = {
        {"the lost board", [] {}, true, kAllSteps},
        {"a busy counter is up", [&] { TaskManagerExtensions::AddTask(&Front(0)->gameObject()); }, false, {}},
        {"a busy counter is up on an inactive piece",
         [&] {
             // The counter alone would stop the verdict, as in the row above. On a piece that is
             // switched off it does not count, and the board is still lost.
             TaskManagerExtensions::AddTask(&rear->gameObject());
             rear->gameObject().SetActive(false);
         },
         true, kAllSteps},
        {"a full box is going out", [&] { tm->SetCollectTask(1); }, false, {}},
        {"a front bucket offers the colour of a box in the connector",
         [&] {
             // Colour 3 is what the box in slot 2 holds, so a leaf can still be handed over.
             Front(1)->Leaves = Leaves(Front(1)->gameObject(), {6, 3});
         },
         false,
         {}},
        {"a front bucket has just given its last leaf", [&] { Front(1)->Leaves.clear(); }, false, {}},
        {"a front bucket spins", [&] { Front(0)->_isTasking = true; }, false, {}},
        {"a full single box stands in the connector", [&] { Slot(3)->Leaves.resize(6); }, false, {}},
        {"a full couple half waits for a partner of five",
         [&] {
             // Halves of a couple are judged together: 6 and 5 leaves leave the board lost, 6 and
             // 6 in the next row do not.
             LinkCouple(Slot(2), Slot(3));
             Slot(2)->Leaves.resize(6);
             Slot(3)->Leaves.resize(5);
         },
         true, kAllSteps},
        {"both couple halves are full",
         [&] {
             LinkCouple(Slot(2), Slot(3));
             Slot(2)->Leaves.resize(6);
             Slot(3)->Leaves.resize(6);
         },
         false,
         {}},
        {"a box in the unbought fifth slot is skipped per slot but its colour counts",
         [&] { SlotBox(4, 5, 2); }, false, kAllSteps},
        {"a bought fifth slot is tested per slot",
         [&] {
             SlotBox(4, 5, 2);
             level->SetIsLastConnectorBought(true);
         },
         false,
         {}},
        {"a front box can enter the connector", [&] { Empty(3); }, false, {}},
        {"a front box moves", [&] { bottom->lines[0]->containerObjects[0]->SetIsMoving(true); }, false, {}},
        {"a full single front box",
         [&] { bottom->lines[0]->containerObjects[0]->Leaves.resize(6); },
         false,
         {}},
        {"a box jumps into the connector", [&] { connector->AnimationCount = 1; }, false, {}},
        {"a box settles into a slot", [&] { connector->animatingObjects[1] = 1; }, false, {"13"}},
        {"room for a single box with no front box",
         [&] {
             // With no front box left, nothing can enter, and the two free slots stop the verdict
             // only after steps 13 and 14.
             bottom->lines[0]->Clear();
             Empty(2);
             Empty(3);
         },
         false,
         {"13", "14"}},
        {"a rear bucket spins", [&] { rear->_isTasking = true; }, false, {"13", "14", "15"}},
        {"a rear bucket has no leaves", [&] { rear->Leaves.clear(); }, false, {"13", "14", "15"}},
        {"every bucket line is inactive",
         [&] {
             // Switching the lines off takes no move away from the lost board, since their front
             // buckets offered nothing usable.
             for (auto& line : top->bucketLines)
                 line->gameObject().SetActive(false);
         },
         true, kAllSteps},
        {"an inactive line's front bucket still offers its colours at the last step",
         [&] {
             // Colour 3 matches slot 2, but the line is off, so the earlier checks pass over it
             // and all five steps are logged before the match counts.
             Front(1)->Leaves = Leaves(Front(1)->gameObject(), {3});
             top->bucketLines[1]->gameObject().SetActive(false);
         },
         false, kAllSteps},
        {"every bucket line is empty",
         [&] {
             // Leaves the lines active with null in every place, so the checks have to cope with a
             // line that has no front bucket.
             for (auto& line : top->bucketLines)
                 for (auto& slot : line->bucketObjects)
                     slot = nullptr;
         },
         true, kAllSteps},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpBoard();
        LostBoard();
        row.change();
        // Cleared after the board is built and changed, so StepLines sees only what IsLose itself
        // logs.
        log.Clear();
        EXPECT_EQ(TaskManagerTestAccess::IsLose(*tm), row.lost);
        EXPECT_EQ(StepLines(), row.steps);
    }
}

TEST_F(EndOfStageTest, IsWinWantsEveryLineAndTheConnectorEmptyAndNothingGoingOut) {
    struct Row {
        const char* name;
        std::function<void()> change;
        bool won;
    };
    const Row rows[] = {
        {"an empty board", [] {}, true},
        {"a box is going out", [&] { tm->SetCollectTask(1); }, false},
        {"a box in the connector", [&] { SlotBox(2, 1, 6); }, false},
        {"a box in an inactive box line",
         [&] {
             // A switched-off line still has to be empty for a win, whereas CanEnd passes over a
             // box moving in one.
             LineBox(1, 3, 1, 1);
             bottom->lines[1]->gameObject().SetActive(false);
         },
         false},
        {"a bucket in an inactive bucket line",
         [&] {
             // Stands in place 2 with nothing before it, so looking at the front place alone would
             // miss it.
             Bucket(1, 2, {1});
             top->bucketLines[1]->gameObject().SetActive(false);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpBoard();
        row.change();
        EXPECT_EQ(TaskManagerTestAccess::IsWin(*tm), row.won);
    }
}

TEST_F(EndOfStageTest, CanEndIsTrueOnlyWhenNothingMovesOrFills) {
    struct Row {
        const char* name;
        std::function<void()> change;
        bool atRest;
    };
    const Row rows[] = {
        {"a still board", [] {}, true},
        {"a still board after the level end", [&] { TaskManagerTestAccess::LevelEnd(*tm); }, true},
        {"a busy counter is up", [&] { TaskManagerExtensions::AddTask(&rear->gameObject()); }, false},
        {"a box is going out", [&] { tm->SetCollectTask(1); }, false},
        {"a front bucket spins", [&] { Front(0)->_isTasking = true; }, false},
        {"the front bucket of an inactive line spins",
         [&] {
             // The same spin in an active line, one row up, keeps the board from being at rest.
             Front(1)->_isTasking = true;
             top->bucketLines[1]->gameObject().SetActive(false);
         },
         true},
        {"a rear bucket spins and another has no leaves",
         [&] {
             // IsLose lets neither of these pass, but CanEnd still calls the board at rest.
             rear->_isTasking = true;
             Front(1)->Leaves.clear();
         },
         true},
        {"a box jumps into the connector", [&] { connector->AnimationCount = 1; }, false},
        {"a box settles into a slot", [&] { connector->animatingObjects[4] = 1; }, false},
        {"a box in the connector is being filled", [&] { Slot(1)->IsBoxTask = true; }, false},
        {"a full single box in the connector", [&] { Slot(1)->Leaves.resize(6); }, false},
        {"a full couple half waits for a partner of five",
         [&] {
             // The full half cannot leave before its partner is full too, so nothing is about to
             // move.
             LinkCouple(Slot(0), Slot(1));
             Slot(0)->Leaves.resize(6);
             Slot(1)->Leaves.resize(5);
         },
         true},
        {"both couple halves are full",
         [&] {
             LinkCouple(Slot(0), Slot(1));
             Slot(0)->Leaves.resize(6);
             Slot(1)->Leaves.resize(6);
         },
         false},
        {"a front box lands in the connector",
         [&] { bottom->lines[0]->containerObjects[0]->SetIsAnimating(true); }, false},
        {"a front box jumps", [&] { bottom->lines[0]->containerObjects[0]->SetIsJumping(true); }, false},
        {"a box behind the front moves", [&] { LineBox(0, 2, 3, 1)->SetIsMoving(true); }, false},
        {"a box of an inactive line moves",
         [&] {
             // Compare the row above: a moving box behind the front does count while its line is
             // active.
             LineBox(1, 0, 3, 1)->SetIsMoving(true);
             bottom->lines[1]->gameObject().SetActive(false);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpBoard();
        LostBoard();
        row.change();
        EXPECT_EQ(tm->CanEnd(), row.atRest);
    }
}

TEST_F(EndOfStageTest, AWinFoundAfterAHandOverWaitsForTheFilledBoxToGo) {
    // The box is on no line and in no slot, so the board already counts as won and only the box
    // holds the result back.
    ContainerObject* box = NewBox(1, 6);
    Frames(1);
    engine::Task<> check = tm->CheckGameOver(box);
    Frames(5);
    EXPECT_FALSE(check.IsCompleted());
    EXPECT_TRUE(LevelManager::IsPlaying());
    box->gameObject().SetActive(false); // the box's going out ends so
    Frames(1);
    EXPECT_TRUE(check.IsCompleted());
    EXPECT_FALSE(LevelManager::IsPlaying()); // the one stage, so the level, is won
    EXPECT_TRUE(log.Contains("Hear"));
}

TEST_F(EndOfStageTest, NoWinIsDeclaredWhenTheLevelEndedWhileTheBoxWasGoing) {
    ContainerObject* box = NewBox(1, 6);
    Frames(1);
    engine::Task<> check = tm->CheckGameOver(box);
    Frames(2);
    TaskManagerTestAccess::LevelEnd(*tm);
    // Destroying the box ends the wait just as switching it off does, so the check completes and
    // has to notice the level end by itself.
    engine::Destroy(&box->gameObject());
    Frames(2);
    EXPECT_TRUE(check.IsCompleted());
    EXPECT_TRUE(LevelManager::IsPlaying()); // LevelEnded never ran
}

TEST_F(EndOfStageTest, CheckGameOverJudgesNothingWhileNotPlayingOrNotTasking) {
    LostBoard();
    // Each pass leaves one condition unmet: first the level is not playing, then it is playing but
    // LevelEnd has been called.
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "passes forbidden" : "not playing");
        LevelManager::SetIsPlaying(playing);
        if (playing) TaskManagerTestAccess::LevelEnd(*tm);
        log.Clear();
        // With no box to wait for, the check completes within the call and no frame has to run.
        EXPECT_TRUE(tm->CheckGameOver(nullptr).IsCompleted());
        EXPECT_EQ(StepLines(), std::vector<std::string>{});
        EXPECT_EQ(LevelManager::IsPlaying(), playing);
    }
    // Both allowed again: the lost board ends the level.
    TaskManagerTestAccess::Init(*tm, 0);
    EXPECT_TRUE(tm->CheckGameOver(nullptr).IsCompleted());
    EXPECT_EQ(StepLines(), kAllSteps);
    EXPECT_FALSE(LevelManager::IsPlaying());
}
