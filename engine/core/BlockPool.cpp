#include "engine/core/BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELO_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELO_POOL_ASAN 1
#endif
#ifdef KELO_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A block on a free list is poisoned past its link, so a piece used after it was freed is still caught.
#define KELO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KELO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KELO_POISON(p, n) ((void)(p), (void)(n))
#define KELO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {

namespace {

constexpr size_t kHeap = BlockPool::kClasses; // the class of a block too big for the pool
constexpr size_t kGranule = 16;
constexpr size_t kLargest = BlockPool::kClassSizes[BlockPool::kClasses - 1];

// The class of every size up to the largest, by 16-byte steps: a lookup, not a search, on every
// allocation and free.
struct ClassTable {
    uint8_t of[kLargest / kGranule + 1] = {};
    constexpr ClassTable() {
        size_t c = 0;
        for (size_t step = 0; step <= kLargest / kGranule; step++) {
            while (BlockPool::kClassSizes[c] < step * kGranule)
                c++;
            of[step] = static_cast<uint8_t>(c);
        }
    }
};
constexpr ClassTable kClassTable;

// A chunk carves blocks of one class: at least 16 KB, or 16 blocks of the biggest classes.
constexpr size_t kChunkBytes = size_t{16} << 10;
size_t ChunkBytes(size_t cls) {
    return std::max(kChunkBytes, 16 * BlockPool::kClassSizes[cls]);
}

// Every chunk ever made, linked through its first bytes, so that the memory stays reachable (the
// pools are never destroyed, and neither are their chunks).
struct Chunk {
    Chunk* next;
};
constexpr size_t kChunkHead = kGranule; // keeps the blocks after it aligned
std::atomic<Chunk*> g_chunks{nullptr};

} // namespace

size_t BlockPool::ClassOf(size_t size) {
    return size <= kLargest ? kClassTable.of[(size + kGranule - 1) / kGranule] : kHeap;
}

BlockPool& BlockPool::Local() {
    thread_local BlockPool* pool = new BlockPool;
    return *pool;
}

void* BlockPool::Carve(size_t cls) {
    const size_t size = kClassSizes[cls];
    if (carveEnd_[cls] - carve_[cls] < static_cast<std::ptrdiff_t>(size)) {
        const size_t bytes = ChunkBytes(cls);
        auto* chunk = static_cast<Chunk*>(std::malloc(kChunkHead + bytes));
        if (!chunk) throw std::bad_alloc();
        chunk->next = g_chunks.load(std::memory_order_relaxed);
        while (!g_chunks.compare_exchange_weak(chunk->next, chunk, std::memory_order_release,
                                               std::memory_order_relaxed)) {
        }
        carve_[cls] = reinterpret_cast<char*>(chunk) + kChunkHead;
        carveEnd_[cls] = carve_[cls] + bytes;
    }
    void* p = carve_[cls];
    carve_[cls] += size;
    return p;
}

void* BlockPool::Take(size_t size) {
    const size_t cls = ClassOf(size);
    void* p = nullptr;
    if (cls == kHeap) {
        p = std::malloc(size);
        if (!p) throw std::bad_alloc();
    } else if (FreeBlock* b = free_[cls]) {
        KELO_UNPOISON(b, kClassSizes[cls]);
        free_[cls] = b->next;
        freeCount_[cls]--;
        p = b;
    } else {
        p = Carve(cls);
    }
    outstanding_++;
    return p;
}

void BlockPool::Push(void* p, size_t cls) noexcept {
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_[cls];
    free_[cls] = b;
    freeCount_[cls]++;
    KELO_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), kClassSizes[cls] - sizeof(FreeBlock));
}

void BlockPool::Give(void* p, size_t size) noexcept {
    outstanding_--;
    const size_t cls = ClassOf(size);
    if (cls == kHeap) {
        std::free(p);
        return;
    }
    // Unpoisoned first: a block given back to another thread's pool may carry that pool's poison.
    KELO_UNPOISON(p, kClassSizes[cls]);
    Push(p, cls);
}

long BlockPool::cached() const {
    size_t n = 0;
    for (size_t count : freeCount_)
        n += count;
    return static_cast<long>(n);
}

void BlockPool::KeepRoom() {
    for (size_t c = 0; c < kClasses; c++) {
        const size_t room = kRoomBytes / kClassSizes[c];
        while (freeCount_[c] < room)
            Push(Carve(c), c);
    }
}

} // namespace engine::detail
