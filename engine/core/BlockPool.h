#pragma once
// The runtime's pool for the small blocks that play makes and drops: scene objects, components and
// their life tokens, coroutine frames, the shared states of tasks and routines. Blocks come in size
// classes and go back to their class's free list when freed; a block remembers its pool, so whichever
// runtime is current when it is freed, it returns to the one it came from. After a scene load the pool
// tops every class up to kRoomBytes of free blocks, and again when asked (Runtime::KeepRoom, once a
// board is built), so that the pieces the first frames of play make (a sound's player, a couple's
// link, a routine's frame) are taken from room made before play rather than from the heap. The pool is
// released with its runtime: its free blocks wait (up to kSpareBytes) for the next runtime's pool, so a game
// played again in a fresh runtime starts warm; blocks still out then (a handle held past the runtime) go back
// to the heap when they are freed, and the pool goes with the last of them. Main thread only, as the runtimes
// are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine::detail {

class BlockPool {
public:
    // Block sizes, in bytes of payload. Bigger requests go to the heap (still headed, still counted).
    static constexpr size_t kClassSizes[] = {64, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
    static constexpr size_t kClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
    // What the released pools keep for the next ones, at most (the rest goes back to the heap).
    static constexpr size_t kSpareBytes = size_t{4} << 20;
    // The free room every class is topped up to after a scene load: 512 blocks of the smallest
    // class, 16 of the largest; 320 KB in all.
    static constexpr size_t kRoomBytes = size_t{32} << 10;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `size` bytes from the current runtime's pool (from the heap with none).
    static void* AllocateCurrent(size_t size);
    // Gives a block back to the pool it came from (or to the heap); `size` as asked.
    static void Free(void* p, size_t size) noexcept;

    void* Allocate(size_t size);
    // Tops every class's free list up to kRoomBytes (from the spares first, then the heap).
    void KeepRoom();
    // The owner is done with the pool: free blocks go to the heap now, blocks still out when freed.
    void Release() noexcept;

    // Blocks handed out and not yet freed; blocks waiting on the free lists.
    long outstanding() const { return outstanding_; }
    long cached() const { return cached_; }

private:
    ~BlockPool();
    // Before every payload, keeping it aligned as the heap would.
    struct alignas(alignof(std::max_align_t)) Header {
        BlockPool* pool;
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
    size_t freeCount_[kClasses] = {};
    long outstanding_ = 0;
    long cached_ = 0;
    bool released_ = false;
};

// A base whose objects come from the current runtime's pool: coroutine promises (their frames), scene
// objects and components. Deleting through a base with a virtual destructor passes the dynamic size.
struct Pooled {
    static void* operator new(size_t size) { return BlockPool::AllocateCurrent(size); }
    static void operator delete(void* p, size_t size) noexcept { BlockPool::Free(p, size); }
};

// A standard allocator over the current runtime's pool (std::allocate_shared of task and routine
// states). Stateless: every block knows its own pool.
template <class T> struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(BlockPool::AllocateCurrent(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
};

} // namespace engine::detail

namespace engine {
// std::make_shared from the current runtime's pool: for the small states that coroutines of play
// share with their callbacks, and the life tokens of scene objects and components.
template <class T, class... Args> std::shared_ptr<T> MakeShared(Args&&... args) {
    return std::allocate_shared<T>(detail::PoolAllocator<T>{}, std::forward<Args>(args)...);
}
// A vector whose room comes from the current runtime's pool: for the short lists that coroutines of
// play hand one another by value (a list of pieces promised to a box).
template <class T> using PoolVector = std::vector<T, detail::PoolAllocator<T>>;
} // namespace engine
