// Task waits that fall due: N tasks each resumed every frame (a next-frame wait, a delay shorter
// than a frame, a wait-until that holds, and member tasks bound to their component). The time per
// resumed task should stay flat from 100 to 10,000 (linear in what falls due), with no heap
// allocation in a steady frame. BM_IdleWaits: N tasks that are never due, for the cost of looking.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Task.h"

namespace {

engine::Task<> EveryFrame(int kind, long& resumes) {
    for (;;) {
        if (kind == 0)
            co_await engine::Tasks::NextFrame();
        else if (kind == 1)
            co_await engine::Tasks::Delay(1);
        else if (kind == 2)
            co_await engine::Tasks::WaitUntil([] { return true; });
        else
            co_await engine::Tasks::DelaySeconds(1e9f); // never due in the run
        resumes++;
    }
}

struct Looper : engine::Component {
    KELO_TYPE(Looper)
    long resumes = 0;
    engine::Task<> Loop() {
        for (;;) {
            co_await engine::Tasks::NextFrame();
            resumes++;
        }
    }
};

void Run(benchmark::State& state, int kind) {
    engine::Log::SetTerminalEnabled(false);
    const int n = static_cast<int>(state.range(0));
    engine::Runtime rt;
    long resumes = 0;
    std::vector<Looper*> loopers;
    for (int i = 0; i < n; i++) {
        if (kind == 5) {
            auto* l = rt.CreateObject("Looper")->AddComponent<Looper>();
            l->Loop().Forget();
            loopers.push_back(l);
        } else {
            EveryFrame(kind, resumes).Forget();
        }
    }
    rt.StepFrames(5); // buffers reach their size
    bench::MeasureFrames(state, [&] { rt.Step(); });
    for (auto* l : loopers)
        resumes += l->resumes;
    state.counters["tasks"] = n;
    state.counters["ns_per_task"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["resumes"] = static_cast<double>(resumes);
}

void BM_NextFrame(benchmark::State& state) {
    Run(state, 0);
}
void BM_Delay(benchmark::State& state) {
    Run(state, 1);
}
void BM_WaitUntil(benchmark::State& state) {
    Run(state, 2);
}
void BM_MemberTask(benchmark::State& state) {
    Run(state, 5);
}
// What waits that are not due cost a frame: each is looked at once.
void BM_IdleWaits(benchmark::State& state) {
    Run(state, 4);
}
BENCHMARK(BM_NextFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delay)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitUntil)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberTask)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleWaits)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
