// The rule engine's costs. A full level (the largest shipped, by its boxes) played to a
// win through the real game headless, as game time over wall time; and the game frame during a
// pass in which every connector slot is filling at once. Repeated runs give min / median / max
// (the median is the library's own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "Autoplay.h"
#include "GameProbe.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Stats.h"
#include "_Scripts/Canvas/LevelFrameUi.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

void BM_FullLevelToWin(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    double game = 0, wall = 0;
    long frames = 0, won = 0, runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const autoplay::LevelRun run = autoplay::PlayLevel(autoplay::LargestShippedLevel(), 1);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game += run.gameSeconds;
        frames += run.frames;
        won += run.won;
        runs++;
    }
    state.counters["level_index"] = autoplay::LargestShippedLevel();
    state.counters["game_seconds"] = runs ? game / static_cast<double>(runs) : 0;
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
    state.counters["us_per_frame"] = frames ? wall * 1e6 / static_cast<double>(frames) : 0;
    state.counters["won"] = runs ? static_cast<double>(won) / static_cast<double>(runs) : 0;
}
BENCHMARK(BM_FullLevelToWin)
    ->Apply(bench::MinMedianMax)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Five boxes of five colours wait in the five slots (the fifth bought) while the front buckets offer
// none of them; the play-on's pass then lets all five draw from the buckets behind the front at
// once, each from its own bucket, so five spins and five fills run side by side.
struct FillingBoard {
    engine::Runtime rt;
    LevelParams levels;
    TaskManager* rules = nullptr;

    FillingBoard() {
        RegisterScenes(rt);
        LevelData::StageData stage;
        for (int line = 0; line < 4; line++) {
            BucketLineData l;
            l.Datas.push_back({std::vector<int>(6, 6), false, false}); // the front offers colour 6 only
            l.Datas.push_back({std::vector<int>(6, line + 1), false, false});
            if (line == 3) l.Datas.push_back({std::vector<int>(6, 5), false, false});
            stage.bottleLines.push_back(l);
        }
        for (int c = 1; c <= 5; c++) {
            ContainerLineData l;
            l.Datas.push_back({{c}, false, false});
            stage.boxLines.push_back(l);
        }
        for (int c = 0; c < 6; c++)
            stage.levelColors.push_back(c);
        levels.levels.assign(3, LevelData{});
        for (auto& l : levels.levels)
            l.stages = {stage};
        SaveController::SetLevel(1);
        SaveController::SetMoney(1000);
        rt.LoadSceneNow(scenes::kGameScene);
        LevelManager::Instance()->levelParams = &levels;
        LevelFrameUi::Instance()->levelParams = &levels;
        rules = TaskManager::Instance();
        Until([] { return LevelManager::IsPlaying(); });
        LevelManager::Instance()->SetIsLastConnectorBought(true);
        for (int line = 0; line < 5; line++) {
            Until([&] { return rules->CanEnd(); });
            rt.StepFrames(30); // lines and camera settle
            scenes::TapFrontBox(line);
            rt.StepFrames(20);
        }
        Until([&] { return rules->CanEnd(); });
    }
    template <class F> void Until(F done) {
        for (int i = 0; i < 600 && !done(); i++)
            rt.Step();
    }
    int Filling() const {
        int n = 0;
        for (const auto& slot : rules->GetConnector()->objects)
            if (const ContainerObject* box = slot.Get(); box && box->IsBoxTask) n++;
        return n;
    }
};

void BM_FrameWhileEverySlotFills(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    std::unique_ptr<FillingBoard> board;
    long frames = 0, slots = 0;
    bench::HeapUse heap;
    for (auto _ : state) {
        if (!board || board->Filling() < 5) {
            state.PauseTiming();
            board.reset();
            board = std::make_unique<FillingBoard>();
            board->rules->PlayOnTest(); // the pass: every box starts drawing
            state.ResumeTiming();
        }
        heap.Measure([&] { board->rt.Step(); });
        slots += board->Filling();
        frames++;
    }
    state.counters["slots_filling"] = bench::PerFrame(slots, frames);
    heap.Report(state, frames);
}
BENCHMARK(BM_FrameWhileEverySlotFills)
    ->Apply(bench::MinMedianMax)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
