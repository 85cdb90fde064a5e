#pragma once
// Counts heap allocations by replacing the global operator new. Include in exactly one file of a
// benchmark program, then read AllocCount() around the measured loop.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> g_allocations{0};
inline long AllocCount() { return g_allocations.load(std::memory_order_relaxed); }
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
