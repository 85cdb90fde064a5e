#pragma once
// The runtime's pool for coroutine frames and the small shared states of tasks and routines, so that a
// frame of play starts and ends coroutines without a heap call once the pool has warmed up. Blocks
// come in size classes and go back to their class's free list when freed; a block remembers its pool,
// so whichever runtime is current when it is freed, it returns to the one it came from. The pool is
// released with its runtime: its free blocks wait (up to kSpareBytes) for the next runtime's pool, so
// a game played again in a fresh runtime starts warm; blocks still out then (a task state held past
// the runtime) go back to the heap when they are freed, and the pool goes with the last of them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine::detail {

class FramePool {
public:
    // Block sizes, in bytes of payload. Bigger requests go to the heap (still headed, still counted).
    static constexpr size_t kClassSizes[] = {64, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
    static constexpr size_t kClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
    // What the released pools keep for the next ones, at most (the rest goes back to the heap).
    static constexpr size_t kSpareBytes = size_t{4} << 20;

    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // A block of at least `size` bytes from the current runtime's pool (from the heap with none).
    static void* AllocateCurrent(size_t size);
    // Gives a block back to the pool it came from (or to the heap); `size` as asked.
    static void Free(void* p, size_t size) noexcept;

    void* Allocate(size_t size);
    // The owner is done with the pool: free blocks go to the heap now, blocks still out when freed.
    void Release() noexcept;

    // Blocks handed out and not yet freed; blocks waiting on the free lists.
    long outstanding() const { return outstanding_; }
    long cached() const { return cached_; }

private:
    ~FramePool();
    // Before every payload, keeping it aligned as the heap would.
    struct alignas(alignof(std::max_align_t)) Header {
        FramePool* pool;
        Header* next; // on a free list
    };
    static size_t ClassOf(size_t size);
    void Return(Header* h, size_t cls) noexcept;
    void DropFree() noexcept;
    // The blocks released pools left, per class (main thread only, as the runtimes are).
    struct Spare {
        Header* free[kClasses] = {};
        size_t bytes = 0;
    };
    static Spare& Spares();

    Header* free_[kClasses] = {};
    long outstanding_ = 0;
    long cached_ = 0;
    bool released_ = false;
};

// Every coroutine promise of the engine takes its frame from the pool.
struct PooledFrame {
    static void* operator new(size_t size) { return FramePool::AllocateCurrent(size); }
    static void operator delete(void* p, size_t size) noexcept { FramePool::Free(p, size); }
};

// A standard allocator over the current runtime's pool (std::allocate_shared of task and routine
// states). Stateless: every block knows its own pool.
template <class T> struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(FramePool::AllocateCurrent(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FramePool::Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
};

} // namespace engine::detail

namespace engine {
// std::make_shared from the current runtime's pool: for the small states that coroutines of play
// share with their callbacks.
template <class T, class... Args> std::shared_ptr<T> MakeShared(Args&&... args) {
    return std::allocate_shared<T>(detail::PoolAllocator<T>{}, std::forward<Args>(args)...);
}
// A vector whose room comes from the current runtime's pool: for the short lists that coroutines of
// play hand one another by value (a list of pieces promised to a box).
template <class T> using PoolVector = std::vector<T, detail::PoolAllocator<T>>;
} // namespace engine
