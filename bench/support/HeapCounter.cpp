#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The program's own malloc family: the dynamic linker binds every library's calls to these, and they
// hand on to the C library's allocator under its internal names.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long> g_heapCalls{0};

// With KELO_HEAP_TRACE set, the call stacks of the heap calls made inside measured calls are kept
// (in fixed room: the tracer may not allocate) and the most frequent are printed at exit, with the
// frames as `binary(+offset)` for addr2line.
constexpr int kDepth = 14;
constexpr int kStacks = 4096;
struct Stack {
    void* frames[kDepth];
    int depth;
    long count;
};
Stack g_stacks[kStacks];
int g_stackCount = 0;
long g_dropped = 0;
bool g_traceOn = false;
thread_local bool t_inTrace = false;

void Trace() {
    if (!g_traceOn || t_inTrace) return;
    t_inTrace = true;
    void* frames[kDepth + 2];
    const int n = backtrace(frames, kDepth + 2) - 2;
    if (n > 0) {
        int i = 0;
        for (; i < g_stackCount; i++)
            if (g_stacks[i].depth == n && std::memcmp(g_stacks[i].frames, frames + 2, sizeof(void*) * n) == 0)
                break;
        if (i < g_stackCount)
            g_stacks[i].count++;
        else if (g_stackCount < kStacks) {
            std::memcpy(g_stacks[i].frames, frames + 2, sizeof(void*) * n);
            g_stacks[i].depth = n;
            g_stacks[i].count = 1;
            g_stackCount++;
        } else
            g_dropped++;
    }
    t_inTrace = false;
}

void PrintTrace() {
    g_traceOn = false;
    t_inTrace = true;
    std::sort(g_stacks, g_stacks + g_stackCount,
              [](const Stack& a, const Stack& b) { return a.count > b.count; });
    std::fprintf(stderr, "heap trace: %d stacks (%ld calls not kept)\n", g_stackCount, g_dropped);
    for (int i = 0; i < g_stackCount && i < 40; i++) {
        std::fprintf(stderr, "--- %ld calls\n", g_stacks[i].count);
        std::fflush(stderr);
        backtrace_symbols_fd(g_stacks[i].frames, g_stacks[i].depth, 2);
    }
}

void Count() {
    g_heapCalls.fetch_add(1, std::memory_order_relaxed);
    Trace();
}
} // namespace

void bench::TraceHeap(bool on) {
    static const bool wanted = [] {
        if (!std::getenv("KELO_HEAP_TRACE")) return false;
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder now, not inside a counted call
        std::atexit(PrintTrace);
        return true;
    }();
    g_traceOn = wanted && on;
}

extern "C" {
void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    Count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, n);
    if (!p && n) return ENOMEM;
    *out = p;
    return 0;
}
}

long bench::HeapCalls() {
    return g_heapCalls.load(std::memory_order_relaxed);
}
#else
long bench::HeapCalls() {
    return 0;
}
void bench::TraceHeap(bool) {}
#endif
