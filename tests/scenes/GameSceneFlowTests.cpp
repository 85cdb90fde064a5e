// The level flow through the real game scene, on a level written by the test: the stage change's
// timeline and the camera rig, the level end's bookkeeping, the restarts, and the heads-up display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assets/SheetConnector/SheetLoader.h"
#include "GameProbe.h"
#include "PointerTaps.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/CameraManager.h"
#include "Scripts/Managers/CoinManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Signals/Data Signals/OnGoldChangedSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelStartSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "Scripts/UI/Frames/GoldFrame.h"
#include "Scripts/UI/Frames/LevelFrame.h"
#include "_Scripts/Canvas/LevelFrameUi.h"
#include "_Scripts/Tutorial/MaskControl.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"

namespace {

using engine::AnalyticsCall;

LevelData::StageData Stage(int bucketLines, int colors = 2) {
    LevelData::StageData s;
    for (int i = 0; i < bucketLines; i++) {
        BucketLineData line;
        BucketObjectData b;
        b.Colors = {1 + i % colors, 1 + i % colors, 1 + i % colors};
        line.Datas = {b, b};
        s.bottleLines.push_back(line);
    }
    ContainerLineData boxes;
    ContainerObjectData box;
    box.Colors = {1};
    boxes.Datas = {box};
    s.boxLines = {boxes, boxes};
    for (int c = 0; c < colors; c++)
        s.levelColors.push_back(c);
    return s;
}

// Who heard which signal in which frame.
struct Ear {
    struct Heard {
        std::string what;
        int stage;
        int frame;
    };
    std::vector<Heard> heard;
    void Init(const OnLevelInitSignal& s) {
        heard.push_back({"init", s.StageIndex, engine::Time::frameCount()});
    }
    void Start(const OnLevelStartSignal& s) {
        heard.push_back({"start", s.Stage, engine::Time::frameCount()});
    }
    void Next(const OnNextStageSignal& s) {
        heard.push_back({"next", s.StageIndex, engine::Time::frameCount()});
    }
    void End(const OnLevelEndSignal& s) {
        heard.push_back({s.IsWin ? "won" : "lost", 0, engine::Time::frameCount()});
    }
    void Listen() {
        KSignalBus::AddListener<OnLevelInitSignal>(this, &Ear::Init);
        KSignalBus::AddListener<OnLevelStartSignal>(this, &Ear::Start);
        KSignalBus::AddListener<OnNextStageSignal>(this, &Ear::Next);
        KSignalBus::AddListener<OnLevelEndSignal>(this, &Ear::End);
    }
    int FrameOf(const std::string& what, int stage) const {
        for (const auto& h : heard)
            if (h.what == what && h.stage == stage) return h.frame;
        return -1;
    }
};

class GameSceneFlowTest : public ::testing::Test {
protected:
    GameSceneFlowTest() { RegisterScenes(rt); }

    // The game scene on `stages` (level index 1, past the first level's tutorial), stepped until
    // stage 0 plays.
    void Load(std::vector<LevelData::StageData> stages) {
        SaveController::SetLevel(1);
        levels.levels.assign(2, LevelData{});
        for (auto& l : levels.levels)
            l.stages = stages;
        rt.LoadSceneNow(scenes::kGameScene);
        level = LevelManager::Instance();
        level->levelParams = &levels;
        level->gameParams = &game;
        LevelFrameUi::Instance()->levelParams = &levels;
        ear.Listen();
        for (int i = 0; i < 10 && !LevelManager::IsPlaying(); i++)
            rt.Step();
        ASSERT_TRUE(LevelManager::IsPlaying());
    }
    void Frames(int n) { rt.StepFrames(n); }
    int Frame() const { return rt.time().frameCount; }
    BucketLine* Line(int stage, int i) const {
        return StageManager::Instance()
            ->GetBucketController(stage)
            ->bucketLines[static_cast<size_t>(i)]
            .Get();
    }
    engine::Camera* Cam() const { return engine::Camera::main(); }
    CameraManager* Rig() const { return rt.FindObjectOfType<CameraManager>(); }
    std::vector<std::string> Custom() const {
        std::vector<std::string> out;
        for (const AnalyticsCall& c : engine::Analytics::Calls())
            if (c.kind == AnalyticsCall::Kind::CustomEvent) out.push_back(c.name);
        return out;
    }
    int Started() const {
        int n = 0;
        for (const AnalyticsCall& c : engine::Analytics::Calls())
            n += c.kind == AnalyticsCall::Kind::GameStarted;
        return n;
    }
    // Wins the stage being played as the rule engine would.
    void WinStage() {
        level->LevelEnded(true);
        for (int i = 0; i < 20 && !LevelManager::IsPlaying(); i++)
            rt.Step();
    }

    engine::CaptureLog log;
    engine::Runtime rt;
    LevelParams levels;
    GameParams game;
    LevelManager* level = nullptr;
    Ear ear;
};

} // namespace

// From the winning end of stage 0: the next stage is announced at once, built at 0.2 s and played one
// update later; the camera zooms out to 0.4 s and back by 0.8 s while it moves to the next table; at
// 0.7 s the old table is cleared once more.
TEST_F(GameSceneFlowTest, StageChangeTimeline) {
    Load({Stage(2), Stage(3), Stage(2)});
    EXPECT_EQ(ear.FrameOf("init", 0), ear.FrameOf("start", 0));
    CameraManager* rig = Rig();
    const float rest = rig->DefaultSize();
    EXPECT_FLOAT_EQ(Cam()->orthographicSize(), rest);
    EXPECT_FALSE(Line(0, 0)->IsEmpty());
    auto* label = rt.FindObjectOfType<LevelFrame>()->levelText.Get();
    EXPECT_EQ(label->text(), "Level 1/1");

    const int f0 = Frame();
    level->LevelEnded(true);
    EXPECT_FALSE(LevelManager::IsPlaying());
    EXPECT_EQ(level->CurrentStage(), 1);
    EXPECT_EQ(ear.FrameOf("next", 1), f0);
    EXPECT_EQ(label->text(), "Level 1/2"); // before the new stage is built
    EXPECT_EQ(ear.FrameOf("won", 0), -1);

    Frames(11);
    EXPECT_FALSE(Line(0, 0)->IsEmpty());
    Frames(1); // 0.2 s: the build starts and clears the old table
    EXPECT_TRUE(Line(0, 0)->IsEmpty());
    EXPECT_FALSE(LevelManager::IsPlaying());
    // On its way out, with the default ease (out-quad): half the time, three quarters of the way.
    EXPECT_NEAR(Cam()->orthographicSize(), rest + 0.75f, 1e-4f);
    Frames(1);
    EXPECT_EQ(ear.FrameOf("init", 1), f0 + 13);
    EXPECT_EQ(ear.FrameOf("start", 1), f0 + 13);
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_FALSE(Line(1, 2)->IsEmpty());
    EXPECT_LT(rig->transform().position().x, 30.0f); // still moving

    Frames(11); // 0.4 s: fully out, and half way to the next table (a linear move)
    EXPECT_NEAR(Cam()->orthographicSize(), rest + 1, 1e-4f);
    const float from = rig->targets[0]->transform().position().x;
    const float to = rig->targets[1]->transform().position().x;
    EXPECT_NEAR(rig->transform().position().x, (from + to) / 2, 1e-3f);

    // A piece left on the old table goes at 0.7 s.
    auto* stray = engine::CreateObject("Stray", &Line(0, 0)->transform());
    stray->AddComponent<BucketObject>();
    Line(0, 0)->bucketObjects[0] = stray->GetComponent<BucketObject>();
    Frames(17);
    EXPECT_FALSE(Line(0, 0)->IsEmpty());
    Frames(1); // 0.7 s
    EXPECT_TRUE(Line(0, 0)->IsEmpty());

    Frames(6); // 0.8 s: back at rest, on the new table
    EXPECT_NEAR(Cam()->orthographicSize(), rest, 1e-4f);
    const auto target = rig->targets[1]->transform().position();
    EXPECT_NEAR(rig->transform().position().x, target.x, 1e-4f);
    for (const auto& line : log.Lines(engine::LogLevel::Error))
        ADD_FAILURE() << line;
}

TEST_F(GameSceneFlowTest, PhonesSeeAWiderBoardAndStageZeroPutsTheRigOnItsTable) {
    rt.SetMobilePlatform(true);
    Load({Stage(2)});
    EXPECT_FLOAT_EQ(Cam()->orthographicSize(), 7.8f + 1.2f);
    EXPECT_EQ(Rig()->transform().position(), Rig()->targets[0]->transform().position());
}

// A restart pressed during stage 2 while something still moves: nothing happens until every busy
// counter is down; then stage 2's table is cleared, stage 0 rebuilt (the rig back on the first
// table), and lose (N, 0) and restart (N) go out before stage 0's game-started event.
TEST_F(GameSceneFlowTest, RestartWaitsForRestThenRebuildsStageZero) {
    SaveController::SetLevelTotal(7);
    Load({Stage(2), Stage(2), Stage(3)});
    WinStage();
    WinStage();
    Frames(50); // the rig has reached the third table
    ASSERT_EQ(level->CurrentStage(), 2);
    ASSERT_FALSE(Line(2, 2)->IsEmpty());
    engine::Analytics::ClearRecord();

    engine::SceneObject* busy = &Line(2, 0)->gameObject();
    TaskManagerExtensions::AddTask(busy);
    level->Restart().Forget();
    EXPECT_FALSE(LevelManager::IsPlaying());
    Frames(30);
    EXPECT_EQ(level->CurrentStage(), 2);
    EXPECT_TRUE(Custom().empty());
    EXPECT_FALSE(Line(2, 2)->IsEmpty());

    TaskManagerExtensions::RemoveTask(busy);
    Frames(1);
    EXPECT_EQ(level->CurrentStage(), 0);
    EXPECT_TRUE(Line(2, 2)->IsEmpty());
    EXPECT_EQ(Custom(), (std::vector<std::string>{"Lose:Level:7_0", "Restart:7"}));
    EXPECT_EQ(Started(), 0);
    Frames(1);
    EXPECT_EQ(Started(), 1);
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_FALSE(Line(0, 0)->IsEmpty());
    EXPECT_EQ(Rig()->transform().position(), Rig()->targets[0]->transform().position());
    // A restart while play is stopped does nothing.
    level->LevelEnded(false);
    level->Restart().Forget();
    Frames(3);
    EXPECT_FALSE(LevelManager::IsPlaying());
}

// The script's tap-buyer taps the buyer of the stage being played. It used to take the first buyer
// of the scene, stage 0's, whose table stands off the screen in later stages (the ray still found
// it), so stage 1's slot was bought while stage 1's buyer stayed shown.
TEST_F(GameSceneFlowTest, TapBuyerBuysOnTheTableOfTheStageBeingPlayed) {
    Load({Stage(2), Stage(2)});
    WinStage();
    ASSERT_EQ(level->CurrentStage(), 1);
    Frames(60); // the rig stands at table 1
    const auto buyerOf = [](int stage) {
        return StageManager::Instance()
            ->stageDatas[static_cast<size_t>(stage)]
            .connectorController->GetComponentInChildren<ConnectorBuyer>(true);
    };
    ASSERT_TRUE(buyerOf(1)->gameObject().activeInHierarchy());
    const auto at = scenes::BuyerScreenPoint();
    ASSERT_TRUE(at.has_value());
    EXPECT_GE(at->x, 0);
    EXPECT_LT(at->x, engine::Input::screenWidth());
    EXPECT_GE(at->y, 0);
    EXPECT_LT(at->y, engine::Input::screenHeight());

    SaveController::SetMoney(60);
    std::string script = "at " + std::to_string(rt.time().unscaledTime + 0.05) + " tap-buyer\n";
    scenes::PlayGameCommands(scenes::TakeGameCommands(script));
    Frames(10);
    EXPECT_TRUE(level->IsLastConnectorBought());
    EXPECT_EQ(SaveController::Money(), 10);
    EXPECT_FALSE(buyerOf(1)->gameObject().activeInHierarchy()) << "the buyer on the table in view is bought";
    EXPECT_FALSE(scenes::BuyerScreenPoint().has_value()) << "nothing for sale on this table now";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "tap-buyer"));
}

// A restart that rebuilds stage 0 while the rig still moves to the next table leaves the rig on the
// first table: the move to the table of the stage that was left does not go on.
TEST_F(GameSceneFlowTest, ARestartDuringTheRigsMoveKeepsItOnTheFirstTable) {
    Load({Stage(2), Stage(2)});
    WinStage(); // stage 1 is played from 0.2 s on; the rig moves until 0.8 s
    ASSERT_EQ(level->CurrentStage(), 1);
    Frames(5);
    level->Restart().Forget();
    Frames(2);
    ASSERT_EQ(level->CurrentStage(), 0);
    Frames(60);
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_EQ(Rig()->transform().position(), Rig()->targets[0]->transform().position());
}

// A loss keeps the stage being played and the bought slot: a play-on goes on on that very board,
// and winning it counts as winning that stage.
TEST_F(GameSceneFlowTest, ALossKeepsTheStageAndTheBoughtSlot) {
    SaveController::SetLevelTotal(4);
    Load({Stage(2), Stage(2), Stage(2)});
    WinStage();
    ASSERT_EQ(level->CurrentStage(), 1);
    level->SetIsLastConnectorBought(true);
    engine::Analytics::ClearRecord();
    level->LevelEnded(false);
    EXPECT_EQ(ear.heard.back().what, "lost");
    EXPECT_EQ(level->CurrentStage(), 1);
    EXPECT_TRUE(level->IsLastConnectorBought());
    EXPECT_EQ(Custom(), (std::vector<std::string>{"Lose:Level:4_1"}));
    EXPECT_EQ(SaveController::LevelTotal(), 4);
    // A second end while stopped is ignored.
    level->LevelEnded(true);
    EXPECT_EQ(ear.heard.back().what, "lost");

    level->PlayOn();
    EXPECT_TRUE(LevelManager::IsPlaying());
    level->LevelEnded(true);
    EXPECT_EQ(level->CurrentStage(), 2);
    EXPECT_EQ(ear.heard.back().what, "next");
    EXPECT_EQ(ear.heard.back().stage, 2);
}

// A cheat restart with no sheet loader in the scene says so and builds stage 0 from the level asset.
TEST_F(GameSceneFlowTest, CheatRestartWithoutASheetLoaderStillRebuilds) {
    SaveController::SetLevelTotal(3);
    Load({Stage(2), Stage(3)});
    WinStage();
    ASSERT_EQ(level->CurrentStage(), 1);
    engine::Analytics::ClearRecord();
    log.Clear();
    level->CheatRestart().Forget();
    EXPECT_TRUE(log.Contains("no SheetLoader"));
    EXPECT_EQ(level->CurrentStage(), 0);
    EXPECT_EQ(Custom(), (std::vector<std::string>{"Lose:Level:3_0", "Restart:3"}));
    Frames(2);
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_EQ(ear.heard.back().what, "start");
    EXPECT_EQ(ear.heard.back().stage, 0);
    EXPECT_FALSE(Line(0, 1)->IsEmpty());
}

// A stored level outside the list is clamped (logged once) before anything indexes with it.
TEST_F(GameSceneFlowTest, StoredLevelOutsideTheListIsClamped) {
    struct Row {
        int stored, expected;
    };
    for (const Row row : {Row{9, 1}, Row{3, 1}, Row{-4, 0}, Row{2, 2}}) {
        engine::Runtime fresh;
        RegisterScenes(fresh);
        engine::CaptureLog rowLog;
        game.LoopLevel = 2;
        SaveController::SetLevel(row.stored);
        levels.levels.assign(3, LevelData{});
        for (auto& l : levels.levels)
            l.stages = {Stage(2)};
        fresh.LoadSceneNow(scenes::kGameScene);
        LevelManager::Instance()->levelParams = &levels;
        LevelManager::Instance()->gameParams = &game;
        fresh.StepFrames(3);
        EXPECT_TRUE(LevelManager::IsPlaying()) << row.stored;
        EXPECT_EQ(SaveController::Level(), row.expected) << row.stored;
        EXPECT_EQ(rowLog.Count(engine::LogLevel::Warning), row.stored == row.expected ? 0 : 1) << row.stored;
        EXPECT_EQ(rowLog.Count(engine::LogLevel::Error), 0) << row.stored;
    }
}

// The won level's bookkeeping: the next index, the loop's skip of index 31 and its wrap.
TEST_F(GameSceneFlowTest, WonLevelsAdvanceTheStoredProgress) {
    struct Row {
        int level;
        bool loop;
        int count;
        int expectedLevel;
        bool expectedLoop;
    };
    const Row rows[] = {
        {0, false, 3, 1, false},  // a plain win
        {2, false, 3, 1, true},   // the last level, first time: LoopLevel - 1, looped from now on
        {30, true, 40, 32, true}, // looped play skips index 31
        {30, false, 40, 31, false}, {30, true, 32, 1, true}, // 32 is past the end: wrapped in the same call
    };
    for (const Row& r : rows) {
        engine::Runtime fresh;
        RegisterScenes(fresh);
        game.LoopLevel = 2;
        SaveController::SetLevel(r.level);
        SaveController::SetIsLoop(r.loop);
        SaveController::SetLevelTotal(12);
        levels.levels.assign(static_cast<size_t>(r.count), LevelData{});
        for (auto& l : levels.levels)
            l.stages = {Stage(2)};
        fresh.LoadSceneNow(scenes::kGameScene);
        LevelManager* lm = LevelManager::Instance();
        lm->levelParams = &levels;
        lm->gameParams = &game;
        fresh.StepFrames(3);
        lm->SetIsLastConnectorBought(true);
        lm->LevelEnded(true);
        EXPECT_EQ(SaveController::Level(), r.expectedLevel) << r.level << " " << r.count;
        EXPECT_EQ(SaveController::IsLoop(), r.expectedLoop) << r.level << " " << r.count;
        EXPECT_EQ(SaveController::LevelTotal(), 13);
        EXPECT_FALSE(lm->IsLastConnectorBought());
        EXPECT_EQ(lm->CurrentStage(), 0);
        const auto& calls = engine::Analytics::Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().name, "Win:Level:13");
    }
}

TEST_F(GameSceneFlowTest, TheTableDecorationFollowsStageZerosLineCount) {
    struct Row {
        int lines;
        int shown; // -1: left as the scene set them (the widest)
    };
    for (const Row r : {Row{2, 0}, Row{3, 1}, Row{4, 2}, Row{1, -1}}) {
        engine::Runtime fresh;
        RegisterScenes(fresh);
        levels.levels.assign(1, LevelData{});
        levels.levels[0].stages = {Stage(r.lines, 1)};
        fresh.LoadSceneNow(scenes::kGameScene);
        LevelManager* lm = LevelManager::Instance();
        lm->levelParams = &levels;
        fresh.StepFrames(3);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(lm->tables[static_cast<size_t>(k)]->activeSelf(), k == (r.shown < 0 ? 2 : r.shown))
                << r.lines << " " << k;
        EXPECT_FALSE(lm->standAndGames->activeSelf());
    }
}

TEST_F(GameSceneFlowTest, DisplayShowsCoinsLevelAndLeafProgress) {
    SaveController::SetMoney(20);
    SaveController::SetLevelTotal(12);
    Load({Stage(2), Stage(2)});
    auto* coins = CoinManager::Instance();
    EXPECT_EQ(coins->coinText->text(), "20");
    coins->AddCoin(-50);
    EXPECT_EQ(SaveController::Money(), -30);
    EXPECT_EQ(coins->coinText->text(), "-30");

    // The fade-in: 0 at the start, full at 0.5 s.
    auto* mask = MaskControl::Instance();
    EXPECT_GT(mask->canvasGroup->alpha(), 0.0f);
    EXPECT_FALSE(mask->driverMask->activeSelf());

    // At 0.4 s the bar is set up for stage 0's leaves (2 lines of 2 buckets of 3) and one point per
    // stage is shown.
    auto* bar = LevelFrameUi::Instance();
    EXPECT_EQ(bar->levelText->text(), "12");
    Frames(30);
    EXPECT_FLOAT_EQ(mask->canvasGroup->alpha(), 1.0f);
    EXPECT_EQ(bar->maksCount, 12);
    EXPECT_FLOAT_EQ(bar->slider->maxValue(), 12.0f);
    EXPECT_TRUE(bar->stagePoints[0]->activeSelf());
    EXPECT_TRUE(bar->stagePoints[1]->activeSelf());
    EXPECT_FALSE(bar->stagePoints[2]->activeSelf());
    bar->AddSlider();
    bar->AddSlider();
    Frames(6);
    EXPECT_FLOAT_EQ(bar->slider->value(), 2.0f);
}

// Restart Level from the settings popup (the scene stays) empties the leaf bar and sets it up for
// stage 0 again, as a new level starts it; the hand-overs after it count from 0.
TEST_F(GameSceneFlowTest, RestartLevelStartsTheLeafBarFromZero) {
    Load({Stage(2), Stage(2)});
    auto* bar = LevelFrameUi::Instance();
    Frames(30);
    for (int i = 0; i < 5; i++)
        bar->AddSlider();
    WinStage(); // the restart comes from the second stage
    Frames(30);
    ASSERT_FLOAT_EQ(bar->slider->value(), 5.0f);

    testing_support::TapNamed(rt, "Settings Button");
    Frames(20);
    testing_support::TapNamed(rt, "Restart");
    for (int i = 0; i < 30 && !(LevelManager::IsPlaying() && level->CurrentStage() == 0); i++)
        rt.Step();
    ASSERT_TRUE(LevelManager::IsPlaying());
    ASSERT_EQ(level->CurrentStage(), 0);
    Frames(10);
    EXPECT_EQ(bar->t, 0);
    EXPECT_FLOAT_EQ(bar->slider->value(), 0.0f);
    EXPECT_EQ(bar->maksCount, 12);
    EXPECT_FLOAT_EQ(bar->slider->maxValue(), 12.0f);
    EXPECT_TRUE(bar->stagePoints[1]->activeSelf());
    EXPECT_FALSE(bar->stagePoints[2]->activeSelf());
    bar->AddSlider();
    Frames(10);
    EXPECT_FLOAT_EQ(bar->slider->value(), 1.0f);
}

// A cheat restart whose sheet load cannot run (the loader has no connector) logs why and still builds
// stage 0 from the level asset as it stands.
TEST_F(GameSceneFlowTest, CheatRestartWhoseSheetLoadFailsStillRebuilds) {
    Load({Stage(2), Stage(3)});
    auto* loader = engine::CreateObject("SheetLoader")->AddComponent<SheetLoader>();
    loader->LevelParams = &levels;
    WinStage();
    log.Clear();
    level->CheatRestart().Forget();
    EXPECT_TRUE(log.Contains("SheetLoader has no SheetConnectorManager"));
    Frames(2);
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_EQ(level->CurrentStage(), 0);
    EXPECT_EQ(ear.heard.back().what, "start");
    EXPECT_EQ(ear.heard.back().stage, 0);
    EXPECT_EQ(levels.levels.size(), 2u);
    // Not at rest: the cheat does nothing.
    engine::SceneObject* busy = &Line(0, 0)->gameObject();
    TaskManagerExtensions::AddTask(busy);
    level->CheatRestart().Forget();
    EXPECT_TRUE(LevelManager::IsPlaying());
    TaskManagerExtensions::RemoveTask(busy);
}

// A one-stage level played through taps: one stage point, and the leaf bar reaches its maximum (the
// leaves of stage 0's buckets) when the last leaf lands, as the level is won.
TEST_F(GameSceneFlowTest, OneStageLevelFillsTheLeafBarAsItIsWon) {
    LevelData::StageData stage;
    BucketLineData line;
    BucketObjectData three, two;
    three.Colors = {1, 1, 1};
    two.Colors = {1, 1};
    line.Datas = {three, two};
    stage.bottleLines = {line};
    ContainerLineData boxes;
    ContainerObjectData box;
    box.Colors = {1};
    boxes.Datas = {box};
    stage.boxLines = {boxes};
    stage.levelColors = {0};
    Load({stage});
    auto* bar = LevelFrameUi::Instance();
    Frames(30); // the bar is set up at 0.4 s
    EXPECT_EQ(bar->maksCount, 5);
    EXPECT_TRUE(bar->stagePoints[0]->activeSelf());
    EXPECT_FALSE(bar->stagePoints[1]->activeSelf());

    ASSERT_TRUE(scenes::TapFrontBox(0));
    for (int f = 0; f < 600 && ear.FrameOf("won", 0) < 0; f++)
        rt.Step();
    ASSERT_GE(ear.FrameOf("won", 0), 0);
    EXPECT_EQ(bar->t, 5);
    Frames(6); // the last step of the bar takes 0.1 s
    EXPECT_FLOAT_EQ(bar->slider->value(), bar->slider->maxValue());
    EXPECT_FLOAT_EQ(bar->slider->maxValue(), 5.0f);
}

// The cheats end the stage as won only at rest. The level-end cheat jumps to stage 2 first: a level
// of at most three stages is won, a longer one goes on to stage 3.
TEST_F(GameSceneFlowTest, StageCheatsWinOnlyAtRest) {
    for (const size_t stages : {size_t{1}, size_t{3}}) {
        engine::Runtime fresh;
        RegisterScenes(fresh);
        levels.levels.assign(2, LevelData{});
        for (auto& l : levels.levels)
            l.stages.assign(stages, Stage(2));
        SaveController::SetLevel(1);
        fresh.LoadSceneNow(scenes::kGameScene);
        LevelManager* lm = LevelManager::Instance();
        lm->levelParams = &levels;
        lm->gameParams = &game;
        fresh.StepFrames(3);
        engine::Analytics::ClearRecord();
        lm->CheatEndLevel();
        EXPECT_EQ(lm->CurrentStage(), 0) << stages;
        EXPECT_FALSE(LevelManager::IsPlaying()) << stages;
        ASSERT_FALSE(engine::Analytics::Calls().empty());
        EXPECT_EQ(engine::Analytics::Calls().back().name.rfind("Win:Level:", 0), 0u) << stages;
    }
    Load({Stage(2), Stage(2), Stage(2), Stage(2)});
    engine::SceneObject* busy = &Line(0, 0)->gameObject();
    TaskManagerExtensions::AddTask(busy);
    level->NextStageCheat();
    level->CheatEndLevel();
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_EQ(level->CurrentStage(), 0);
    TaskManagerExtensions::RemoveTask(busy);

    level->NextStageCheat();
    EXPECT_EQ(level->CurrentStage(), 1);
    EXPECT_EQ(ear.heard.back().what, "next");
    for (int i = 0; i < 20 && !LevelManager::IsPlaying(); i++)
        rt.Step();
    level->CheatEndLevel();
    EXPECT_EQ(level->CurrentStage(), 3);
    EXPECT_EQ(ear.heard.back().what, "next");
    EXPECT_EQ(ear.heard.back().stage, 3);
}

// The unused gold cheat adds to the stored coins and tells the coin frame.
TEST_F(GameSceneFlowTest, AddGoldAddsToTheStoredCoinsAndTellsTheCoinFrame) {
    SaveController::SetMoney(5);
    Load({Stage(2)});
    struct GoldEar {
        int heard = 0;
        void Heard(const OnGoldChangedSignal&) { heard++; }
    } goldEar;
    KSignalBus::AddListener<OnGoldChangedSignal>(&goldEar, &GoldEar::Heard);
    LevelManager::AddGold(40);
    EXPECT_EQ(SaveController::Money(), 45);
    EXPECT_EQ(goldEar.heard, 1);
    EXPECT_EQ(rt.FindObjectOfType<GoldFrame>()->_goldText->text(), "45");
    KSignalBus::RemoveListener<OnGoldChangedSignal>(&goldEar, &GoldEar::Heard);
}
