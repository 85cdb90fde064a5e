// Drawn frames of the real scenes at 1080x1920, offscreen: the first level with its tutorial hand
// pulsing, the kit sample scene while its coin count runs, and the largest level at rest drawn in
// full and kept unchanged. The time is the drawing's; each reports the drawing's heap calls per frame
// (operator new and every malloc-level call) and, beside them, the stepping's (the frame's other work), min /
// median / max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <vector>

#include "AllocCounter.h"
#include "KitSampleScene.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/General/EventSystem/EventBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Level Assets/LevelContent.h"
#include "Scripts/Managers/LevelManager.h"
#include "Stats.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Drawer.h"

namespace {

using namespace engine;

constexpr int kWidth = 1080, kHeight = 1920;

void AddMinMax(benchmark::internal::Benchmark* b) {
    bench::MinMedianMax(b);
    b->Unit(benchmark::kMicrosecond)->UseManualTime();
}

// Times the drawing alone (the benchmark's time is the draw's wall time).
template <class F> void TimedDraw(benchmark::State& state, bench::HeapUse& use, F&& draw) {
    const auto start = std::chrono::steady_clock::now();
    use.Measure(draw);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

struct Drawn {
    Runtime rt;
    Drawer drawer{kWidth, kHeight};
    Drawn() {
        Log::SetTerminalEnabled(false);
        Input::SetScreenSize(kWidth, kHeight);
        RegisterScenes(rt);
    }
    void PlayLevel(int index) {
        SaveController::SetLevel(index);
        SaveController::SetLevelTotal(index + 1);
        rt.LoadSceneNow(scenes::kGameScene);
        for (int i = 0; i < 10 && !LevelManager::IsPlaying(); i++)
            rt.Step();
    }
};

// One frame stepped and drawn per iteration; heap calls of each side counted apart.
template <class Before> void StepAndDraw(benchmark::State& state, Drawn& d, Before&& before) {
    long frames = 0, kept = 0;
    bench::HeapUse step, draw;
    for (auto _ : state) {
        before(frames);
        step.Measure([&] { d.rt.Step(); });
        TimedDraw(state, draw, [&] { d.drawer.Draw(); });
        frames++;
        kept += d.drawer.stats().kept;
    }
    state.counters["kept_share"] = bench::PerFrame(kept, frames);
    draw.Report(state, frames);
    state.counters["step_allocs_per_frame"] = bench::PerFrame(step.news, frames);
    state.counters["step_heap_calls_per_frame"] = bench::PerFrame(step.mallocs, frames);
}

// Level 1 with the tutorial: the hand fades in over the first box and pulses on it for as long as
// the level is not touched.
void BM_DrawnTutorialFrame(benchmark::State& state) {
    Drawn d;
    d.PlayLevel(0);
    d.rt.StepFrames(180); // the tutorial's set-up falls due and the hand is shown
    for (int i = 0; i < 30; i++) {
        d.rt.Step();
        d.drawer.Draw();
    }
    StepAndDraw(state, d, [](long) {});
    state.counters["graphics"] = d.drawer.stats().graphics;
}
BENCHMARK(BM_DrawnTutorialFrame)->Apply(AddMinMax);

// The kit sample scene's coin frame counting to a new amount: its text changes every frame. A new
// count starts every 50 frames (a count lasts 60), so every frame of the run shows a running count; it
// runs up and down between four-digit amounts, as a real count stays within a few widths.
void BM_DrawnCoinCountFrame(benchmark::State& state) {
    Drawn d;
    d.rt.LoadSceneNow(scenes::kKitSampleScene);
    d.rt.StepFrames(30);
    const auto count = [](long frame) {
        if (frame % 50 == 0) EventBus::TriggerEvent("Gold", {std::any(frame % 100 == 0 ? 9876 : 1234)});
    };
    // One count up and one down first: every digit's glyph is rendered and the lines' buffers are there.
    for (long frame = 0; frame < 100; frame++) {
        count(frame);
        d.rt.Step();
        d.drawer.Draw();
    }
    StepAndDraw(state, d, count);
}
BENCHMARK(BM_DrawnCoinCountFrame)->Apply(AddMinMax);

// The largest shipped level at rest (index 38), stepped and drawn (the drawing timed): range 0 is 1 to force
// every frame to be drawn in full, 0 to let the drawer keep a picture nothing changed.
void BM_DrawnIdleFrame(benchmark::State& state) {
    Drawn d;
    d.drawer.SetKeepUnchanged(state.range(0) == 0);
    d.PlayLevel(38);
    d.rt.StepFrames(300);
    for (int i = 0; i < 5; i++)
        d.drawer.Draw();
    long frames = 0;
    bench::HeapUse draw;
    for (auto _ : state) {
        d.rt.Step();
        TimedDraw(state, draw, [&] { d.drawer.Draw(); });
        frames++;
    }
    draw.Report(state, frames);
    state.counters["triangles"] = d.drawer.stats().triangles;
    state.counters["kept"] = d.drawer.stats().kept;
    state.SetLabel(state.range(0) ? "forced full draw" : "unchanged frame");
}
BENCHMARK(BM_DrawnIdleFrame)->Arg(1)->Arg(0)->Apply(AddMinMax);

} // namespace

BENCHMARK_MAIN();
