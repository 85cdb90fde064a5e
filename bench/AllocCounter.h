#pragma once
// Counts heap allocations by replacing the global operator new. Include in exactly one file of a
// benchmark program, then read AllocCount() around the measured loop.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> g_allocations{0};
inline long AllocCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

// Runs `frame` once per benchmark iteration and reports the heap allocations per frame.
template <class State, class F> void MeasureFrames(State& state, F&& frame) {
    long frames = 0;
    const long before = AllocCount();
    for ([[maybe_unused]] auto _ : state) {
        frame();
        frames++;
    }
    const long allocs = AllocCount() - before;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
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
