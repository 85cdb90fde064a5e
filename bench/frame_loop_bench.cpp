// The frame loop under a steady load: 2,000 objects with per-frame components, 500 pending
// delayed calls and 500 waiting tasks. Reports time per frame and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Task.h"

namespace {

struct Spinner : engine::Component {
    KELO_TYPE(Spinner)
    float angle = 0;
    void Awake() override {
        BindInvokable("Later", [this] { angle = 0; });
    }
    void Update() override {
        angle += 90.0f * engine::Time::deltaTime();
        transform().SetLocalPosition({angle * 0.001f, 0, 0});
    }
};

engine::Task<> Waiter() {
    for (;;)
        co_await engine::Tasks::Delay(3600 * 1000);
}

void BM_SteadyFrame(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    engine::Runtime rt;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 2000; i++) {
        auto* o = rt.CreateObject("Spinner");
        spinners.push_back(o->AddComponent<Spinner>());
    }
    for (int i = 0; i < 500; i++)
        spinners[static_cast<size_t>(i)]->Invoke("Later", 3600.0f);
    for (int i = 0; i < 500; i++)
        Waiter().Forget();
    rt.StepFrames(10); // starts run, buffers reach their size
    bench::MeasureFrames(state, [&] { rt.Step(); });
    state.counters["objects"] = 2000;
    state.counters["pending_calls"] = static_cast<double>(rt.pendingInvokeCount());
    state.counters["waiting_tasks"] = static_cast<double>(rt.tasks().pending());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
