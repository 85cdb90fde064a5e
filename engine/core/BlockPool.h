#pragma once
// The pool for the small blocks that play makes and drops: scene objects, components and their life
// tokens, coroutine frames, the shared states of tasks and routines, short lists of pieces. Blocks come
// in size classes, carved one after another from chunks, and go back to their class's free list when
// freed, so a frame of play reuses what an earlier one dropped rather than calling the heap. A block
// has no header: its size, which every free passes, names its class. There is one pool per thread (in
// practice the main thread, which runs the runtimes); a block freed on another thread joins that
// thread's lists. Chunks are never given back: the pool holds the most that was ever out at once.
// After a scene load the runtime tops every class up to kRoomBytes of free blocks, and again when a
// game asks (Runtime::KeepRoom, once a board is built), so that the pieces the first frames of play
// make (a sound's player, a couple's link) come from room made before play.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine::detail {

class BlockPool {
public:
    // Block sizes in bytes, each a multiple of 16 (the heap's alignment). Bigger requests go to the
    // heap.
    static constexpr size_t kClassSizes[] = {16,  32,  48,  64,  80,  96,  112,  128,  160, 192,
                                             224, 256, 320, 384, 512, 768, 1024, 1536, 2048};
    static constexpr size_t kClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);
    // The free room every class is topped up to (1,024 blocks of the smallest class, 8 of the
    // largest); 304 KB in all.
    static constexpr size_t kRoomBytes = size_t{16} << 10;

    // This thread's pool (made on first use, never destroyed: blocks may be freed during exit).
    static BlockPool& Local();
    // A block of at least `size` bytes, and its return; `size` as asked.
    static void* Allocate(size_t size) { return Local().Take(size); }
    static void Free(void* p, size_t size) noexcept {
        if (p) Local().Give(p, size);
    }

    // Tops every class's free list up to kRoomBytes.
    void KeepRoom();

    // Blocks handed out and not yet freed (the heap's big ones too); blocks on the free lists.
    long outstanding() const { return outstanding_; }
    long cached() const;

private:
    BlockPool() = default;
    ~BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    struct FreeBlock {
        FreeBlock* next;
    };
    static size_t ClassOf(size_t size);
    void* Take(size_t size);
    void Give(void* p, size_t size) noexcept;
    // A new block of class `cls`, carved from the class's chunk (a new chunk when it is used up).
    void* Carve(size_t cls);
    void Push(void* p, size_t cls) noexcept;

    FreeBlock* free_[kClasses] = {};
    size_t freeCount_[kClasses] = {};
    char* carve_[kClasses] = {};
    char* carveEnd_[kClasses] = {};
    long outstanding_ = 0;
};

// A base whose objects come from the pool: coroutine promises (their frames), scene objects and
// components. Deleting through a base with a virtual destructor passes the dynamic size.
struct Pooled {
    static void* operator new(size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { BlockPool::Free(p, size); }
};

// A standard allocator over the pool (std::allocate_shared of task and routine states). Stateless.
template <class T> struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
};

} // namespace engine::detail

namespace engine {
// std::make_shared from the pool: for the small states that coroutines of play
// share with their callbacks, and the life tokens of scene objects and components.
template <class T, class... Args> std::shared_ptr<T> MakeShared(Args&&... args) {
    return std::allocate_shared<T>(detail::PoolAllocator<T>{}, std::forward<Args>(args)...);
}
// A vector whose room comes from the pool: for the short lists that coroutines of
// play hand one another by value (a list of pieces promised to a box).
template <class T> using PoolVector = std::vector<T, detail::PoolAllocator<T>>;
} // namespace engine
