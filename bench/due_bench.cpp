// Delayed calls and per-frame routines that fall due: N repeating calls due every frame, and N routines
// resumed every frame (waiting a frame, or a time shorter than a frame), each beside 1,000 pending
// ones due an hour away. The frame should cost in proportion to N: compare the times at 100, 1,000
// and 10,000 (a tenfold N should take about ten times as long). Reports time per frame, calls due per
// frame and heap calls per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Routine.h"

namespace {

using namespace engine;

constexpr int kPendingFar = 1000;

struct Ticker : Component {
    KELO_TYPE(Ticker)
    long ticks = 0;
    void Awake() override {
        BindInvokable("Tick", [this] { ticks++; });
        BindInvokable("Later", [this] { ticks--; });
    }
};

Routine EveryFrame(long& ticks) {
    for (;;) {
        ticks++;
        co_yield nullptr;
    }
}

Routine ShortWaits(long& ticks) {
    for (;;) {
        ticks++;
        co_yield WaitForSeconds{0.001f};
    }
}

enum Kind { kDelayedCalls, kRoutinesEveryFrame, kRoutinesShortWaits };

// Range 0: what falls due; range 1: how many fall due every frame.
void BM_DueEveryFrame(benchmark::State& state) {
    Log::SetTerminalEnabled(false);
    const auto kind = static_cast<Kind>(state.range(0));
    const int due = static_cast<int>(state.range(1));
    Runtime rt;
    std::vector<Ticker*> tickers;
    std::vector<long> routineTicks(static_cast<size_t>(due), 0);
    for (int i = 0; i < due; i++) {
        auto* t = rt.CreateObject("Ticker")->AddComponent<Ticker>();
        tickers.push_back(t);
        if (kind == kDelayedCalls)
            t->InvokeRepeating("Tick", 0.0f, 1.0f / 120); // shorter than a frame: due in every one
        else if (kind == kRoutinesEveryFrame)
            t->StartCoroutine(EveryFrame(routineTicks[static_cast<size_t>(i)]));
        else
            t->StartCoroutine(ShortWaits(routineTicks[static_cast<size_t>(i)]));
    }
    auto* far = rt.CreateObject("Far")->AddComponent<Ticker>();
    for (int i = 0; i < kPendingFar; i++)
        far->Invoke("Later", 3600.0f);
    rt.StepFrames(10); // buffers reach their size

    long before = 0;
    for (const Ticker* t : tickers)
        before += t->ticks;
    for (long n : routineTicks)
        before += n;
    bench::MeasureFrames(state, [&] { rt.Step(); });
    long after = 0;
    for (const Ticker* t : tickers)
        after += t->ticks;
    for (long n : routineTicks)
        after += n;
    const double frames = static_cast<double>(state.iterations());
    state.counters["due_per_frame"] = frames > 0 ? static_cast<double>(after - before) / frames : 0;
    state.SetLabel(kind == kDelayedCalls         ? "repeating delayed calls"
                   : kind == kRoutinesEveryFrame ? "routines yielding a frame"
                                                 : "routines waiting 1 ms");
}
BENCHMARK(BM_DueEveryFrame)
    ->ArgsProduct({{kDelayedCalls, kRoutinesEveryFrame, kRoutinesShortWaits}, {100, 1000, 10000}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
