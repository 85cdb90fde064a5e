// Stopping one per-frame routine among N running ones (N = 100, 1,000, 10,000): a stop should cost
// the same however many routines run (compare the times: flat in N). Each iteration stops one
// routine by its handle and starts a fresh one in its place; the frame that drops the stopped
// entries runs outside the timing, every 64 iterations. Reports time per stop-and-start (min /
// median / max over repetitions) and heap calls per stop-and-start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "AllocCounter.h"
#include "Stats.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Routine.h"

namespace {

using namespace engine;

struct Runner : Component {
    KELO_TYPE(Runner)
};

Routine Forever() {
    for (;;)
        co_yield nullptr;
}

void BM_RoutineStop(benchmark::State& state) {
    Log::SetTerminalEnabled(false);
    const int n = static_cast<int>(state.range(0));
    Runtime rt;
    auto* runner = rt.CreateObject("Runner")->AddComponent<Runner>();
    std::vector<RoutineHandle> handles;
    handles.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        handles.push_back(runner->StartCoroutine(Forever()));
    rt.StepFrames(2);

    bench::HeapUse heap;
    long ops = 0;
    size_t next = 0;
    for (auto _ : state) {
        heap.Measure([&] {
            runner->StopCoroutine(handles[next]);
            handles[next] = runner->StartCoroutine(Forever());
        });
        // Spread over the list: the old search found early entries fast.
        next = (next + 7919) % handles.size();
        if (++ops % 64 == 0) {
            state.PauseTiming();
            rt.Step();
            state.ResumeTiming();
        }
    }
    heap.Report(state, ops);
    state.counters["running"] = static_cast<double>(rt.routines().running());
}
BENCHMARK(BM_RoutineStop)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Apply(bench::MinMedianMax)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
