// The tween phase under load: 10,000 live tweens stepped every frame. Reports time per frame and
// heap allocations per steady frame; the baseline is the same objects with no tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace {

using namespace engine;

// Sizes both the object loop in Build and g_values, and Build indexes g_values by the loop
// counter, so the two must not drift apart.
constexpr int kTweens = 10000;

enum class Load { None, Moves, Mixed, Churn };

// Must not be resized while tweens run, because the Float tweens hold raw pointers to its
// elements.
std::vector<float> g_values(kTweens);

// Starts one short tween whose completion calls this function again, so each object gets a
// replacement for as long as the runtime steps. The callback holds t by reference, so the
// transform has to outlive the tween; nothing here destroys an object before the runtime goes.
void StartChurn(Transform& t, int i) {
    // Ends every 6 frames and is replaced from its own on-complete.
    Tweens::Move(t, {static_cast<float>(i % 7), 1, 0}, 0.1f).SetRelative().OnComplete([&t, i] {
        StartChurn(t, i);
    });
}

void Build(Runtime& rt, Load load) {
    for (int i = 0; i < kTweens; i++) {
        Transform& t = rt.CreateObject("Piece")->transform();
        // Cycles from 0 to 0.99. For Moves it gives durations from 1 to 1.99 seconds, which
        // spreads the loop ends over many frames instead of one.
        const float f = static_cast<float>(i % 100) * 0.01f;
        switch (load) {
        case Load::None:
            break;
        case Load::Moves:
            Tweens::Move(t, {f, 2, 0}, 1.0f + f).SetLoops(-1, LoopType::Yoyo);
            break;
        case Load::Mixed:
            // Deals the six kinds out in turn, so 10,000 objects give 1,666 or 1,667 of each kind.
            switch (i % 6) {
            case 0:
                Tweens::Move(t, {f, 2, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
                break;
            case 1:
                Tweens::LocalRotate(t, {0, 0, 180}, 0.7f).SetLoops(-1, LoopType::Restart);
                break;
            case 2:
                Tweens::Scale(t, 1.5f, 0.25f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack);
                break;
            case 3:
                Tweens::PunchScale(t, {0, -0.4f, 0}, 0.3f, 3, 0.65f).SetLoops(-1);
                break;
            case 4:
                Tweens::Jump(t, {3, 0, f}, 8, 1, 0.3f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 5: {
                float* slot = &g_values[static_cast<size_t>(i)];
                Tweens::Float(0, 1, 0.5f, [slot](float v) { *slot = v; }).SetLoops(-1, LoopType::Yoyo);
                break;
            }
            }
            break;
        case Load::Churn:
            StartChurn(t, i);
            break;
        }
    }
}

void RunFrames(benchmark::State& state, Load load) {
    Log::SetTerminalEnabled(false);
    Runtime rt;
    Build(rt, load);
    // At 6 frames a life, 30 frames take the churn load through about five generations before
    // measuring starts.
    rt.StepFrames(30); // buffers reach their size; churning tweens have recycled slots
    bench::MeasureFrames(state, [&] { rt.Step(); });
    state.counters["live_tweens"] = Tweens::ActiveCount();
}

void BM_BaselineNoTweens(benchmark::State& state) {
    RunFrames(state, Load::None);
}
void BM_TenThousandMoves(benchmark::State& state) {
    RunFrames(state, Load::Moves);
}
void BM_TenThousandMixedKinds(benchmark::State& state) {
    RunFrames(state, Load::Mixed);
}
void BM_TenThousandRestartingTweens(benchmark::State& state) {
    RunFrames(state, Load::Churn);
}

BENCHMARK(BM_BaselineNoTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenThousandMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenThousandMixedKinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenThousandRestartingTweens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
