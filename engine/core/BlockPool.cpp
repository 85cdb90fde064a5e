#include "engine/core/BlockPool.h"

#include <cstdlib>

#include "engine/core/Runtime.h"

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
// A block on a free list is poisoned, so a frame used after it was freed is still caught.
#define KELO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KELO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KELO_POISON(p, n) ((void)(p), (void)(n))
#define KELO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {

namespace {
constexpr size_t kHeap = BlockPool::kClasses; // the class of a block too big for the pool
} // namespace

size_t BlockPool::ClassOf(size_t size) {
    for (size_t c = 0; c < kClasses; c++)
        if (size <= kClassSizes[c]) return c;
    return kHeap;
}

void* BlockPool::AllocateCurrent(size_t size) {
    if (Runtime* rt = Runtime::CurrentOrNull()) return rt->pool().Allocate(size);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) throw std::bad_alloc();
    h->pool = nullptr;
    h->next = nullptr;
    return h + 1;
}

BlockPool::Spare& BlockPool::Spares() {
    // Never destroyed: a pool may be released during the program's exit.
    static Spare* spare = new Spare;
    return *spare;
}

void* BlockPool::Allocate(size_t size) {
    const size_t cls = ClassOf(size);
    Header* h = nullptr;
    Spare& spare = Spares();
    if (cls < kClasses && free_[cls]) {
        h = free_[cls];
        KELO_UNPOISON(h + 1, kClassSizes[cls]);
        free_[cls] = h->next;
        freeCount_[cls]--;
        cached_--;
    } else if (cls < kClasses && spare.free[cls]) {
        h = spare.free[cls];
        KELO_UNPOISON(h + 1, kClassSizes[cls]);
        spare.free[cls] = h->next;
        spare.bytes -= kClassSizes[cls];
    } else {
        h = static_cast<Header*>(std::malloc(sizeof(Header) + (cls < kClasses ? kClassSizes[cls] : size)));
        if (!h) throw std::bad_alloc();
    }
    h->pool = this;
    h->next = nullptr;
    outstanding_++;
    return h + 1;
}

void BlockPool::Free(void* p, size_t size) noexcept {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    BlockPool* pool = h->pool;
    if (!pool) {
        std::free(h);
        return;
    }
    pool->Return(h, ClassOf(size));
}

void BlockPool::Return(Header* h, size_t cls) noexcept {
    outstanding_--;
    if (released_ || cls >= kClasses) {
        std::free(h);
        if (released_ && outstanding_ == 0) delete this;
        return;
    }
    h->next = free_[cls];
    free_[cls] = h;
    freeCount_[cls]++;
    cached_++;
    KELO_POISON(h + 1, kClassSizes[cls]);
}

void BlockPool::KeepRoom() {
    Spare& spare = Spares();
    for (size_t c = 0; c < kClasses; c++) {
        const size_t room = kRoomBytes / kClassSizes[c];
        while (freeCount_[c] < room) {
            Header* h = spare.free[c];
            if (h) {
                KELO_UNPOISON(h + 1, kClassSizes[c]);
                spare.free[c] = h->next;
                spare.bytes -= kClassSizes[c];
            } else {
                h = static_cast<Header*>(std::malloc(sizeof(Header) + kClassSizes[c]));
                if (!h) throw std::bad_alloc();
            }
            h->pool = this;
            // Returned as if it had been handed out: counted, listed and poisoned in one place.
            outstanding_++;
            Return(h, c);
        }
    }
}

void BlockPool::Release() noexcept {
    released_ = true;
    Spare& spare = Spares();
    for (size_t c = 0; c < kClasses; c++)
        while (free_[c] && spare.bytes + kClassSizes[c] <= kSpareBytes) {
            Header* h = free_[c];
            free_[c] = h->next;
            freeCount_[c]--;
            h->pool = nullptr;
            h->next = spare.free[c];
            spare.free[c] = h;
            spare.bytes += kClassSizes[c];
            cached_--;
        }
    DropFree();
    if (outstanding_ == 0) delete this;
}

void BlockPool::DropFree() noexcept {
    for (size_t c = 0; c < kClasses; c++)
        while (Header* h = free_[c]) {
            free_[c] = h->next;
            KELO_UNPOISON(h + 1, kClassSizes[c]);
            std::free(h);
        }
    for (size_t& n : freeCount_)
        n = 0;
    cached_ = 0;
}

BlockPool::~BlockPool() {
    DropFree();
}

} // namespace engine::detail
