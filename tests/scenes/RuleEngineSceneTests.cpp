// The rule engine driving the real board of the game scene, on levels written by the test: which
// box is served first, fills over two hand-overs, the play-on pass, couples, and the play-on of a
// later stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProbe.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "_Scripts/Canvas/LevelFrameUi.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"
#include "support/RuntimeFixture.h"

namespace {

using Colors = std::vector<int>;

// A stage from its bucket lines (each a queue of buckets, front first) and box lines (each a queue
// of boxes, front first; "C" marks a couple's left half).
struct StagePlan {
    std::vector<std::vector<Colors>> buckets;
    std::vector<std::vector<Colors>> boxes;
    std::vector<std::vector<bool>> couples = {};
};

LevelData::StageData MakeStage(const StagePlan& plan) {
    LevelData::StageData s;
    int maxColor = 1;
    for (const auto& line : plan.buckets) {
        BucketLineData l;
        for (const auto& colors : line) {
            BucketObjectData b;
            b.Colors = colors;
            for (int c : colors)
                maxColor = std::max(maxColor, c);
            l.Datas.push_back(b);
        }
        s.bottleLines.push_back(l);
    }
    for (size_t i = 0; i < plan.boxes.size(); i++) {
        ContainerLineData l;
        for (size_t k = 0; k < plan.boxes[i].size(); k++) {
            ContainerObjectData b;
            b.Colors = plan.boxes[i][k];
            for (int c : b.Colors)
                maxColor = std::max(maxColor, c);
            b.isCouple = i < plan.couples.size() && k < plan.couples[i].size() && plan.couples[i][k];
            l.Datas.push_back(b);
        }
        s.boxLines.push_back(l);
    }
    for (int c = 0; c < maxColor; c++)
        s.levelColors.push_back(c);
    return s;
}

class RuleEngineSceneTest : public ::testing::Test {
protected:
    RuleEngineSceneTest() { RegisterScenes(rt); }
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }

    // The game scene on these stages (level index 1, past the first level's tutorial), stepped
    // until stage 0 is at rest.
    void Load(const std::vector<StagePlan>& stages) {
        SaveController::SetLevel(1);
        levels.levels.assign(3, LevelData{}); // index 1 is not the last, so a win moves on to 2
        for (auto& l : levels.levels)
            for (const auto& s : stages)
                l.stages.push_back(MakeStage(s));
        rt.LoadSceneNow(scenes::kGameScene);
        level = LevelManager::Instance();
        level->levelParams = &levels;
        LevelFrameUi::Instance()->levelParams = &levels;
        rules = TaskManager::Instance();
        ASSERT_TRUE(Rest());
    }
    void Frames(int n) { rt.StepFrames(n); }
    // Steps until the board and the camera are still while the level is played.
    bool Rest(int maxFrames = 600) {
        int still = 0;
        engine::Vector3 last{};
        for (int f = 0; f < maxFrames; f++) {
            const engine::Camera* cam = engine::Camera::main();
            const engine::Vector3 at = cam ? cam->transform().position() : engine::Vector3{};
            const bool camStill = f > 0 && (at - last).magnitude() < 1e-5f;
            last = at;
            still = LevelManager::IsPlaying() && rules->CanEnd() && camStill ? still + 1 : 0;
            if (still >= 6) return true;
            rt.Step();
        }
        return false;
    }
    ContainerObject* Front(int line) const {
        return rules->GetBottomController()->lines[static_cast<size_t>(line)]->containerObjects[0].Get();
    }
    BucketObject* Bucket(int line, int slot) const {
        return rules->GetTopController()
            ->bucketLines[static_cast<size_t>(line)]
            ->bucketObjects[static_cast<size_t>(slot)]
            .Get();
    }
    ConnectorController* Connector() const { return rules->GetConnector(); }
    // Taps the front box of `line` and steps until it has left its line.
    engine::Ref<ContainerObject> Tap(int line) {
        engine::Ref<ContainerObject> box = Front(line);
        EXPECT_TRUE(box) << "no front box in line " << line;
        if (!box) return box;
        EXPECT_TRUE(scenes::TapFrontBox(line));
        const ContainerLine* l = rules->GetBottomController()->lines[static_cast<size_t>(line)].Get();
        for (int f = 0; f < 30 && box && l->IndexOf(box.Get()) >= 0; f++)
            rt.Step();
        EXPECT_TRUE(!box || l->IndexOf(box.Get()) < 0) << "the tap on line " << line << " was not taken";
        return box;
    }
    int Leaves(const engine::Ref<ContainerObject>& box) const { return box ? box->LeafCount() : -1; }
    std::vector<std::string> Custom() const {
        std::vector<std::string> out;
        for (const auto& c : engine::Analytics::Calls())
            if (c.kind == engine::AnalyticsCall::Kind::CustomEvent) out.push_back(c.name);
        return out;
    }

    engine::CaptureLog log;
    engine::Runtime rt;
    LevelParams levels;
    LevelManager* level = nullptr;
    TaskManager* rules = nullptr;
};

} // namespace

// Two boxes of colour 1 wait in the connector until a front bucket of three leaves of colour 1
// arrives: the box with more leaves asks first, and of two with as many leaves the lower slot.
TEST_F(RuleEngineSceneTest, TheBoxWithMostLeavesIsServedFirstAndTiesGoToTheLowerSlot) {
    struct Row {
        int a, b;       // leaves of the box in slot 0 and of the one in slot 1
        int aEnd, bEnd; // their leaves at the end (-1: gone out full)
    };
    const Row rows[] = {{1, 3, 1, -1}, {2, 2, -1, 2}, {3, 1, -1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.a) + " and " + std::to_string(row.b) + " leaves");
        // Colour 3's front bucket hides colour 1 until the box of colour 3 takes its leaf.
        StagePlan stage;
        stage.buckets = {{{3}, Colors(static_cast<size_t>(6 - std::max(row.a, row.b)), 1)}};
        stage.boxes = {{Colors(static_cast<size_t>(row.a), 1)},
                       {Colors(static_cast<size_t>(row.b), 1)},
                       {{3, 3, 3, 3, 3}}};
        Load({stage});
        const auto a = Tap(0);
        const auto b = Tap(1);
        ASSERT_TRUE(Rest());
        EXPECT_EQ(Leaves(a), row.a); // nothing of colour 1 at the front yet
        EXPECT_EQ(Leaves(b), row.b);
        Tap(2);
        Rest();
        EXPECT_EQ(Leaves(a), row.aEnd);
        EXPECT_EQ(Leaves(b), row.bEnd);
    }
}

// A box that needs four takes the two leaves the first front bucket has, and asks again only once
// that bucket has handed them over; the second front bucket gives the other two.
TEST_F(RuleEngineSceneTest, APartialFillAsksAgainAfterTheFirstHandOver) {
    StagePlan stage;
    stage.buckets = {{{1, 1}}, {{1, 1, 1}}};
    stage.boxes = {{{1, 1}}};
    Load({stage});
    const engine::Ref<BucketObject> first = Bucket(0, 0);
    const engine::Ref<BucketObject> second = Bucket(1, 0);
    const auto box = Tap(0);
    int promised = -1, handedOver = -1, askedAgain = -1;
    for (int f = 0; f < 200 && askedAgain < 0; f++) {
        rt.Step();
        if (promised < 0 && first->Leaves.empty()) promised = f;
        if (promised >= 0 && handedOver < 0 && (!first || !first->_isTasking)) handedOver = f;
        if (second->Leaves.size() == 1) {
            askedAgain = f;
            EXPECT_GE(Leaves(box),
                      4); // the first two had landed (a leaf that points at the box at once lands too)
        }
    }
    ASSERT_GE(promised, 0);
    ASSERT_GE(askedAgain, 0);
    EXPECT_GT(askedAgain, promised);
    EXPECT_GE(askedAgain, handedOver);
    Rest();
    EXPECT_FALSE(box); // full, gone out
    EXPECT_EQ(second->Leaves.size(), 1u);
}

// The play-on's pass may take from buckets behind the front (not from secret ones); the passes
// after it take from the front only.
TEST_F(RuleEngineSceneTest, OnlyThePlayOnPassTakesFromRearBuckets) {
    StagePlan stage;
    stage.buckets = {{{2, 2}, {1, 1, 1}, {1, 1, 1}}};
    stage.boxes = {{{1, 1, 1}}, {{1, 1, 1}}, {{2, 2, 2, 2}}};
    Load({stage});
    const auto a = Tap(0);
    ASSERT_TRUE(Rest());
    EXPECT_EQ(Leaves(a), 3); // no colour 1 at the front
    engine::Analytics::ClearRecord();
    rules->PlayOnTest();
    ASSERT_TRUE(Rest());
    EXPECT_FALSE(a); // filled from a rear bucket, gone out
    ASSERT_FALSE(Custom().empty());
    EXPECT_EQ(Custom().front().rfind("PlayOn:", 0), 0u);
    const auto c = Tap(1);
    ASSERT_TRUE(Rest());
    Frames(60);
    EXPECT_EQ(Leaves(c), 3); // the ordinary passes leave the rear bucket alone
}

// A full couple half waits for its partner; when the partner is full too, both go out and free
// both slots.
TEST_F(RuleEngineSceneTest, ACoupleGoesOutWhenBothHalvesAreFull) {
    StagePlan stage;
    stage.buckets = {{{1}}, {{3}, {2}}};
    stage.boxes = {{{1, 1, 1, 1, 1}}, {{2, 2, 2, 2, 2}}, {{3, 3, 3, 3, 3}}};
    stage.couples = {{true}};
    Load({stage});
    const engine::Ref<ContainerObject> right = Front(1);
    ASSERT_TRUE(right && right->couple);
    const auto left = Tap(0);
    ASSERT_TRUE(Rest());
    EXPECT_EQ(Leaves(left), 6);
    EXPECT_FALSE(left->_isOut); // waits for its partner of five
    EXPECT_EQ(Leaves(right), 5);
    Tap(2); // colour 3 clears the way to the 2
    Rest(); // the board is cleared: the level is won
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    EXPECT_FALSE(Connector()->HasObject());
}

// Decided fault: a loss keeps the stage it happened in, so the play-on resumes that stage as it
// stood, and winning it wins the level (not a replay of stage 1 counted as stage 0).
TEST_F(RuleEngineSceneTest, APlayOnAfterLosingTheSecondStageWinsTheLevel) {
    StagePlan first;
    first.buckets = {{{1, 1, 1}}};
    first.boxes = {{{1, 1, 1}}};
    StagePlan second;
    second.buckets = {{{2}, {1, 1, 1, 1}}};
    const Colors five1(5, 1);
    second.boxes = {{five1, five1}, {five1, five1}, {Colors(5, 2)}};
    Load({first, second});
    SaveController::SetMoney(150); // enough for the lose panel's play-on
    Tap(0);
    ASSERT_TRUE(Rest()); // stage 2 is played
    ASSERT_EQ(rules->BoundStage(), 1);
    for (int line : {0, 0, 1, 1}) {
        ASSERT_TRUE(Rest());
        Tap(line);
    }
    for (int f = 0; f < 300 && scenes::LevelEnd() != "lost"; f++)
        rt.Step();
    ASSERT_EQ(scenes::LevelEnd(), "lost"); // four boxes of colour 1, the front offers 2
    EXPECT_EQ(level->CurrentStage(), 1);
    const int storedLevel = SaveController::Level();

    // The lose panel shows a second later; its play-on takes the coins and resumes a second after.
    Frames(90);
    ASSERT_TRUE(scenes::TapObject("Play On"));
    ASSERT_TRUE(Rest());
    EXPECT_EQ(SaveController::Money(), 50);
    EXPECT_FALSE(Connector()->HasObject()); // the play-on pass filled all four from the rear
    Tap(2);
    for (int f = 0; f < 300 && scenes::LevelEnd() == "not yet"; f++)
        rt.Step();
    EXPECT_EQ(scenes::LevelEnd(), "won");
    EXPECT_EQ(SaveController::Level(), storedLevel + 1);
    EXPECT_EQ(level->CurrentStage(), 0);
}

// Decided fault: a hard move (after a play-on pass emptied a rear bucket) that ends while a restart
// waits for the board to rest neither revives play nor reports a play-on.
TEST_F(RuleEngineSceneTest, AHardMoveEndingDuringARestartRevivesNothing) {
    StagePlan stage;
    stage.buckets = {{{2, 2}, {1, 1, 1}}};
    stage.boxes = {{{1, 1, 1}}, {{2, 2, 2, 2}}};
    Load({stage});
    Tap(0);
    ASSERT_TRUE(Rest());
    rules->PlayOnTest();
    const BucketLine* line = rules->GetTopController()->bucketLines[0].Get();
    bool moving = false;
    for (int f = 0; f < 120 && !moving; f++) {
        rt.Step();
        for (const auto& bucket : line->bucketObjects)
            moving = moving || (bucket && bucket->IsMoving());
    }
    ASSERT_TRUE(moving); // the emptied rear bucket was dropped and the line moves up hard
    engine::Analytics::ClearRecord();
    level->Restart().Forget();
    int rebuilt = -1;
    for (int f = 0; f < 300 && rebuilt < 0; f++) {
        rt.Step();
        for (const auto& call : engine::Analytics::Calls())
            if (call.kind == engine::AnalyticsCall::Kind::GameStarted) rebuilt = f;
        if (rebuilt < 0) {
            EXPECT_FALSE(LevelManager::IsPlaying()) << "frame " << f;
        }
    }
    EXPECT_GE(rebuilt, 0);
    for (const std::string& name : Custom())
        EXPECT_NE(name.rfind("PlayOn:", 0), 0u) << name;
    EXPECT_TRUE(LevelManager::IsPlaying());
}
