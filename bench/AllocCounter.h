#pragma once
// Counts heap allocations by replacing the global operator new. Include in exactly one file of a
// benchmark program, then read AllocCount() around the measured loop. HeapCalls() counts every call
// into the C library's allocator (operator new's own included), so the two side by side show what
// the libraries allocate besides our code.
#include <atomic>
#include <cstdlib>
#include <new>

#include "HeapCounter.h"

namespace bench {
inline std::atomic<long> g_allocations{0};
inline long AllocCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

// `n` per frame (or per whatever `frames` counts); 0 with no frames.
inline double PerFrame(long n, long frames) {
    return frames ? static_cast<double>(n) / static_cast<double>(frames) : 0.0;
}

// Heap calls made inside the measured calls only (the benchmark library's own bookkeeping around them
// is left out): operator new calls and malloc-level calls.
struct HeapUse {
    long news = 0, mallocs = 0;

    template <class F> void Measure(F&& f) {
        const long n = AllocCount(), m = HeapCalls();
        TraceHeap(true);
        f();
        TraceHeap(false);
        news += AllocCount() - n;
        mallocs += HeapCalls() - m;
    }
    // Reports both per frame (or per whatever `frames` counts).
    template <class State> void Report(State& state, long frames) const {
        state.counters["allocs_per_frame"] = PerFrame(news, frames);
        state.counters["heap_calls_per_frame"] = PerFrame(mallocs, frames);
    }
};

// Runs `frame` once per benchmark iteration and reports the heap calls per frame.
template <class State, class F> void MeasureFrames(State& state, F&& frame) {
    long frames = 0;
    HeapUse use;
    for ([[maybe_unused]] auto _ : state) {
        use.Measure(frame);
        frames++;
    }
    use.Report(state, frames);
}
} // namespace bench

// GCC flags free() on memory from a replaced operator new as mismatched once both are inlined;
// here they are a matched pair by construction.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
