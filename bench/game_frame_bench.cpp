// The game scene's frame on the largest shipped level: every stage's board built and idle, and the
// board in play (taps send front boxes into the connector; buckets spin their leaves over, empty
// buckets leave and their lines move up, full boxes go out). Time per frame and heap allocations per
// frame, over repeated runs (min / median / max).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "AllocCounter.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Level Assets/LevelContent.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Stats.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Routine.h"

namespace {

// The shipped level with the most pieces over all its stages (buckets, boxes and leaves).
int LargestLevel() {
    static const int index = [] {
        ItemParams items;
        LevelParams levels;
        GameParams game;
        if (!LoadShippedContent(items, levels, game)) return 0;
        int best = 0;
        size_t bestSize = 0;
        for (size_t i = 0; i < levels.levels.size(); i++) {
            size_t size = 0;
            for (const auto& stage : levels.levels[i].stages) {
                for (const auto& line : stage.bottleLines)
                    for (const auto& b : line.Datas)
                        size += 1 + b.Colors.size();
                for (const auto& line : stage.boxLines)
                    for (const auto& b : line.Datas)
                        size += 1 + b.Colors.size();
            }
            if (size > bestSize) {
                bestSize = size;
                best = static_cast<int>(i);
            }
        }
        return best;
    }();
    return index;
}

struct Game {
    engine::Runtime rt;
    explicit Game(int level = LargestLevel()) {
        RegisterScenes(rt);
        SaveController::SetLevel(level);
        SaveController::SetLevelTotal(level + 1);
        rt.LoadSceneNow(scenes::kGameScene);
        for (int i = 0; i < 10 && !LevelManager::IsPlaying(); i++)
            rt.Step();
    }
    int Stages() const {
        return static_cast<int>(LevelManager::Instance()->CurrentLevelData().stages.size());
    }
    // Builds the boards of the later stages on their own tables as their stage builds would (each on
    // its own stage's palette, which stays while the build finishes), then announces stage 0 again so
    // that the rule engine and the display stay on it.
    void BuildEveryStage() {
        LevelManager* lm = LevelManager::Instance();
        const LevelData& level = lm->CurrentLevelData();
        for (int s = Stages() - 1; s >= 0; s--) {
            lm->BuildPalette(level.stages[static_cast<size_t>(s)].levelColors);
            OnLevelInitSignal init;
            init.StageIndex = s;
            init.StageData = &level.stages[static_cast<size_t>(s)];
            KSignalBus::Fire(init);
            // The boxes set their leaves down a frame later, from the palette of their stage.
            rt.Step();
        }
    }
    // Taps the first front box whose line takes a tap; false when none is there.
    bool TapFrontBox() {
        ContainerController* boxes = StageManager::Instance()->GetContainerController(0);
        for (auto& line : boxes->lines)
            if (line && line->gameObject().activeSelf())
                if (ContainerObject* front = line->containerObjects[0].Get();
                    front && line->CanClick(front)) {
                    front->Click();
                    return true;
                }
        return false;
    }
    bool AnyBucketBusy() const {
        BucketController* top = StageManager::Instance()->GetBucketController(0);
        for (auto& line : top->bucketLines)
            if (line)
                for (auto& b : line->bucketObjects)
                    if (b && (b->_isTasking || b->IsMoving())) return true;
        return false;
    }
};

void AddMinMax(benchmark::internal::Benchmark* b) {
    bench::MinMedianMax(b);
    b->Unit(benchmark::kMicrosecond);
}

// The heap calls of the frames of play and, apart, of those past the first second of each
// (re)started game ("warm"): a fresh runtime's first taps build what later ones reuse (the pieces'
// first handles and lists, the sound players). A game's start (the runtime, the scene load that
// builds the boards, the frames until play begins) is counted on its own, per load, outside the
// frames. The heap tracer (KELO_HEAP_TRACE) sees warm frames only; with KELO_HEAP_TRACE=fresh, the
// fresh ones only.
struct PlayHeap {
    bench::HeapUse all, warm, load;
    long frames = 0, warmFrames = 0, sinceStart = 0, restarts = 0, loads = 0;
    static constexpr long kWarmUp = 60;
    // A fresh game: the old one goes (its frees are no heap calls), the new one loads.
    template <class F> void Load(F&& f) {
        const long m = bench::HeapCalls();
        f();
        load.mallocs += bench::HeapCalls() - m;
        loads++;
        sinceStart = 0;
    }
    template <class F> void Measure(F&& f) {
        static const bool traceFresh = [] {
            const char* trace = std::getenv("KELO_HEAP_TRACE");
            return trace && std::string_view(trace) == "fresh";
        }();
        const bool isWarm = sinceStart++ >= kWarmUp;
        const long n = bench::AllocCount(), m = bench::HeapCalls();
        bench::TraceHeap(isWarm != traceFresh);
        f();
        bench::TraceHeap(false);
        const long news = bench::AllocCount() - n, mallocs = bench::HeapCalls() - m;
        all.news += news;
        all.mallocs += mallocs;
        if (isWarm) {
            warm.news += news;
            warm.mallocs += mallocs;
            warmFrames++;
        }
        frames++;
    }
    void Report(benchmark::State& state) const {
        all.Report(state, frames);
        state.counters["warm_heap_calls_per_frame"] = bench::PerFrame(warm.mallocs, warmFrames);
        state.counters["fresh_heap_calls_per_frame"] =
            bench::PerFrame(all.mallocs - warm.mallocs, frames - warmFrames);
        state.counters["heap_calls_per_scene_load"] = bench::PerFrame(load.mallocs, loads);
        state.counters["restarts"] = static_cast<double>(restarts);
        state.counters["scene_loads"] = static_cast<double>(loads);
        state.counters["warm_frames"] = static_cast<double>(warmFrames);
    }
};

// Play stops for a stage change (0.2 s); a level that stays stopped past a second has ended and is
// played again in a fresh scene, outside the timing. True when it restarted.
bool RestartWhenEnded(benchmark::State& state, std::unique_ptr<Game>& game, long& stopped, bool everyStage,
                      PlayHeap& heap) {
    stopped = LevelManager::IsPlaying() ? 0 : stopped + 1;
    if (stopped <= 60) return false;
    state.PauseTiming();
    game.reset();
    heap.Load([&] {
        game = std::make_unique<Game>();
        if (everyStage) game->BuildEveryStage();
    });
    heap.restarts++;
    stopped = 0;
    state.ResumeTiming();
    return true;
}

void BM_GameFrameIdle(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    Game game;
    game.BuildEveryStage();
    // The build's one-frame steps, the display's set-up at 0.4 s and the fade-in end well before.
    game.rt.StepFrames(120);
    bench::MeasureFrames(state, [&] { game.rt.Step(); });
    state.counters["level_index"] = LargestLevel();
    state.counters["stages_built"] = game.Stages();
    state.counters["objects"] = static_cast<double>(game.rt.objectCount());
}

// Play with every stage's board built: a tap every quarter second while the connector has room; the
// frames in between carry the jumps, the spins, the moves of buckets and boxes and the goings-out, and
// the stage changes with their builds. A level that ends is played again in a fresh scene (outside
// the timing).
void BM_GameFramePlay(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    PlayHeap heap;
    std::unique_ptr<Game> game;
    heap.Load([&] {
        game = std::make_unique<Game>();
        game->BuildEveryStage();
    });
    long frames = 0, busyFrames = 0, stopped = 0;
    for (auto _ : state) {
        RestartWhenEnded(state, game, stopped, true, heap);
        heap.Measure([&] {
            if (frames % 15 == 0) game->TapFrontBox();
            game->rt.Step();
        });
        frames++;
        busyFrames += game->AnyBucketBusy();
    }
    heap.Report(state);
    state.counters["bucket_busy_share"] = bench::PerFrame(busyFrames, frames);
}

// Boxes on the move on stage 0: a front box is tapped every 0.1 s whenever its line takes a tap and
// the connector has room, so jumps into the connector, fills from the buckets and goings-out overlap.
// The counters say in what share of the frames some box of the connector was jumping, filling and
// going out.
void BM_GameFrameBoxes(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    PlayHeap heap;
    std::unique_ptr<Game> game;
    heap.Load([&] { game = std::make_unique<Game>(); });
    long frames = 0, stopped = 0, jumping = 0, filling = 0, goingOut = 0;
    for (auto _ : state) {
        RestartWhenEnded(state, game, stopped, false, heap);
        ConnectorController* connector = nullptr;
        heap.Measure([&] {
            connector = StageManager::Instance()->GetConnectorController(0);
            if (frames % 6 == 0 && connector->HasSpot(false)) game->TapFrontBox();
            game->rt.Step();
        });
        frames++;
        bool jump = false, fill = false, out = false;
        for (const auto& slot : connector->objects)
            if (const ContainerObject* box = slot.Get()) {
                jump |= box->IsAnimating();
                fill |= box->IsBoxTask;
                out |= box->IsOut();
            }
        jumping += jump;
        filling += fill;
        goingOut += out;
    }
    heap.Report(state);
    state.counters["jumping_share"] = bench::PerFrame(jumping, frames);
    state.counters["filling_share"] = bench::PerFrame(filling, frames);
    state.counters["going_out_share"] = bench::PerFrame(goingOut, frames);
}

// The first level untouched: the tutorial's hand moves over the board (its fade, press and move
// routines, nested, started again and again), not drawn here.
void BM_GameFrameTutorial(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    Game game(0);
    game.rt.StepFrames(600);
    bench::MeasureFrames(state, [&] { game.rt.Step(); });
    state.counters["routines"] = static_cast<double>(game.rt.routines().running());
}

BENCHMARK(BM_GameFrameIdle)->Apply(AddMinMax);
BENCHMARK(BM_GameFrameTutorial)->Apply(AddMinMax);
BENCHMARK(BM_GameFramePlay)->Apply(AddMinMax);
BENCHMARK(BM_GameFrameBoxes)->Apply(AddMinMax);

} // namespace

BENCHMARK_MAIN();
