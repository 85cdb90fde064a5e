// The first-level tutorial on a box board built the way the game builds it, with a bucket line
// added in front: its set-up, the blocked second line, and its close at the first accepted tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxBoardFixture.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "engine/ui/Canvas.h"

using engine::SceneObject;
using testing_support::BoxRecord;
using testing_support::BoxStage;

namespace {

class TutorialTest : public testing_support::BoxBoardTest {
protected:
    // Two lines of two boxes, the front ones of different colours.
    void BuildBoard(int lines = 2, bool bucketLine = true) {
        std::vector<std::vector<ContainerObjectData>> records;
        for (int i = 0; i < lines; i++)
            records.push_back({BoxRecord({1 + i % 2}), BoxRecord({1 + i % 2})});
        Build({BoxStage(records, 2)});
        if (bucketLine) AddBucketLine();
    }
    // The stage's top board, left out by the box board: one line with one bucket in front.
    void AddBucketLine() {
        auto* top = Make("Buckets")->AddComponent<BucketController>();
        auto* line = Make("Bucket Line 0", &top->transform())->AddComponent<BucketLine>();
        top->bucketLines.push_back(line);
        auto* bucketObj = Make("Bucket", &line->transform());
        bucketObj->transform().SetLocalPosition({0, 0, 0});
        bucket = bucketObj->AddComponent<BucketObject>();
        line->bucketObjects[0] = bucket;
        stageManager->stageDatas[0].bucketController = top;
    }
    // The tutorial as the scene builds it: a panel and a hand on a screen-space canvas.
    void AddTutorial() {
        rt->BeginBatch();
        auto* canvasObj = Make("Canvas");
        canvasObj->AddComponent<engine::Canvas>();
        tutorialObj = Make("Tutorial", &canvasObj->transform());
        tutorial = tutorialObj->AddComponent<TutorialManager>();
        tutorial->panel = Make("Tutorial Panel", &tutorialObj->transform());
        tutorial->panel->SetActive(false);
        SceneObject* hand = Make("Hand", &tutorialObj->transform());
        finger = hand->AddComponent<TutorialFinger>();
        hand->SetActive(false);
        tutorial->finger = finger;
        tutorial->upPos = {0, 0.5f, 0};
        if (box(0, 0)) tutorial->downPos = box(0, 0)->transform().localPosition();
        rt->EndBatch();
    }
    engine::SphereCollider* Collider(int lineIndex) const {
        return box(lineIndex, 0)->GetComponent<engine::SphereCollider>();
    }
    // Steps past the half second after the tutorial's start.
    void PastSetUp() { Frames(32); }
    bool Shown() const { return tutorialObj->activeSelf() && tutorial->panel->activeSelf(); }

    BucketObject* bucket = nullptr;
    SceneObject* tutorialObj = nullptr;
    TutorialManager* tutorial = nullptr;
    TutorialFinger* finger = nullptr;
};

} // namespace

TEST_F(TutorialTest, OnLevelZeroTheHandPressesOnLineZeroAndLineOneWaitsForTheFirstAcceptedTap) {
    BuildBoard();
    AddTutorial();
    Frames(29);
    EXPECT_FALSE(tutorial->panel->activeSelf()) << "half a second after the start";
    EXPECT_TRUE(Collider(1)->enabled());
    Frames(3);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(finger->gameObject().activeSelf());
    EXPECT_EQ(tutorial->plane_down.Get(), &box(0, 0)->gameObject());
    EXPECT_EQ(tutorial->plane_up.Get(), &bucket->gameObject());
    EXPECT_EQ(bucket->transform().localPosition(), (engine::Vector3{0, 0.5f, 0}));
    EXPECT_EQ(tutorial->containerObject.Get(), Collider(1));
    EXPECT_FALSE(Collider(1)->enabled());
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty());

    // The second line's front box finds nothing under the tap; a box behind the front is refused.
    ContainerObject* blocked = box(1, 0);
    Tap(blocked->transform());
    Frames(10);
    EXPECT_EQ(box(1, 0), blocked);
    Tap(box(0, 1)->transform());
    Frames(10);
    EXPECT_TRUE(Shown()) << "a refused tap leaves the tutorial up";

    // The first accepted tap closes it and lets the second line's front box be tapped.
    ContainerObject* first = box(0, 0);
    Tap(first->transform());
    EXPECT_FALSE(tutorialObj->activeSelf());
    EXPECT_FALSE(tutorial->panel->activeSelf());
    EXPECT_FALSE(finger->gameObject().activeInHierarchy());
    EXPECT_TRUE(Collider(1)->enabled());
    Frames(40);
    EXPECT_NE(box(0, 0), first);
    Tap(blocked->transform());
    Frames(40);
    EXPECT_NE(box(1, 0), blocked);
}

TEST_F(TutorialTest, AnAcceptedTapClosesTheTutorialEvenWhenTheConnectorHasNoRoom) {
    BuildBoard();
    AddTutorial();
    PastSetUp();
    ASSERT_TRUE(Shown());
    for (int i = 0; i < 4; i++)
        connector()->objects[i] = Make("Taken")->AddComponent<ContainerObject>();
    ContainerObject* first = box(0, 0);
    Tap(first->transform());
    EXPECT_FALSE(tutorialObj->activeSelf());
    EXPECT_TRUE(Collider(1)->enabled());
}

TEST_F(TutorialTest, OnOtherLevelsNothingIsShownAndNoColliderIsTouched) {
    BuildBoard();
    SaveController::SetLevel(2); // after the level manager's start, which keeps it inside the level list
    AddTutorial();
    Frames(60);
    EXPECT_FALSE(tutorialObj->activeSelf());
    EXPECT_FALSE(tutorial->panel->activeSelf());
    EXPECT_FALSE(finger->gameObject().activeSelf());
    EXPECT_TRUE(Collider(1)->enabled());
    EXPECT_FALSE(tutorial->plane_down);
    EXPECT_FALSE(tutorial->IsInvoking("InitTutorial"));
}

// Decided fault: a tap accepted before the set-up closes the tutorial for good. Before, the pending
// set-up still ran, showed the tutorial again and blocked the second line until another tap.
TEST_F(TutorialTest, ATapBeforeTheSetUpClosesTheTutorialForGood) {
    BuildBoard();
    AddTutorial();
    Frames(5);
    ASSERT_TRUE(tutorial->IsInvoking("InitTutorial"));
    Tap(box(0, 0)->transform());
    EXPECT_FALSE(tutorial->IsInvoking("InitTutorial"));
    EXPECT_TRUE(tutorial->closed());
    Frames(60);
    EXPECT_FALSE(tutorialObj->activeSelf());
    EXPECT_FALSE(tutorial->panel->activeSelf());
    EXPECT_TRUE(Collider(1)->enabled());
    // Called by hand once closed, the set-up does nothing either.
    tutorialObj->SetActive(true);
    tutorial->InitTutorial();
    EXPECT_FALSE(tutorial->panel->activeSelf());
    EXPECT_TRUE(Collider(1)->enabled());
}

// Decided fault: the set-up's reads of the first pieces are checked and logged. Without the first
// line's front box there is nothing to point at, so the tutorial goes; other gaps only skip a step.
TEST_F(TutorialTest, MissingFirstPiecesAreLoggedAndSkipped) {
    struct Case {
        int boxLines;
        bool bucketLine;
        const char* error;
        bool shown;
    };
    for (const Case c :
         {Case{2, false, "TutorialManager: stage 0 has no front bucket in bucket line 0", true},
          Case{1, true, "TutorialManager: stage 0 has no front box in box line 1", true},
          Case{0, true, "TutorialManager: stage 0 has no front box in box line 0", false}}) {
        // The pieces are missing on purpose (with no box line, both box lines are named).
        log.ExpectError("TutorialManager: stage 0 has no front");
        SCOPED_TRACE(c.error);
        SetUpFresh();
        log.Clear();
        BuildBoard(c.boxLines, c.bucketLine);
        AddTutorial();
        PastSetUp();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        EXPECT_EQ(tutorialObj->activeSelf(), c.shown);
        EXPECT_EQ(tutorial->panel->activeSelf(), c.shown);
        EXPECT_EQ(static_cast<bool>(tutorial->containerObject), c.boxLines >= 2);
        if (c.boxLines > 0) {
            EXPECT_EQ(tutorial->plane_down.Get(), &box(0, 0)->gameObject());
        }
    }
}

// A set-up that falls due once the play has moved past the first stage reads nothing of stage 0
// (whose pieces are gone), logs nothing and leaves every tap target as it was.
TEST_F(TutorialTest, ASetUpAfterTheStageMovedOnReadsNothingAndSwitchesTheTutorialOff) {
    BuildBoard();
    AddTutorial();
    Frames(2);
    level->SetCurrentStage(1);
    PastSetUp();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_FALSE(tutorialObj->activeSelf());
    EXPECT_FALSE(tutorial->panel->activeSelf());
    EXPECT_FALSE(tutorial->containerObject);
    EXPECT_TRUE(Collider(1)->enabled());
}
