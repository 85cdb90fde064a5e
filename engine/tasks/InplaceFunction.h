/*
 * Wraps a callable behind one pointer to a table of three functions (call, move, destroy), picked
 * when the wrapper is built. The callable sits in the wrapper's own buffer, or in a pool block
 * whose address the buffer then holds, and the table hides which of the two applies. A null table
 * pointer is the empty state, so it is set only after the callable has been built.
 */
#pragma once
// A move-only callable kept in place: the wait conditions of tasks and routines are made every frame
// of play, and a std::function would put most of their lambdas on the heap. A callable larger than the
// room goes to the block pool instead.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/BlockPool.h"

namespace engine {

template <class Signature, size_t Capacity = 32> class InplaceFunction;

template <class R, class... Args, size_t Capacity> class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}
    // Excluding InplaceFunction itself leaves moves to the move constructor instead of wrapping
    // one wrapper inside another.
    template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, InplaceFunction> && std::is_invocable_r_v<R, D&, Args...>)
        InplaceFunction(F&& f) {
        // An empty std::function or a null function pointer stays empty, as std::function would.
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      std::is_same_v<D, std::function<R(Args...)>>)
            if (!f) return;
        if constexpr (Fits<D>) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
            ops_ = &InlineOps<D>::ops;
        } else {
            void* p = detail::BlockPool::Allocate(sizeof(D));
            try {
                ::new (p) D(std::forward<F>(f));
            } catch (...) {
                // The constructor has not finished, so the destructor won't run and the block must
                // be returned here.
                detail::BlockPool::Free(p, sizeof(D));
                throw;
            }
            *reinterpret_cast<void**>(buffer_) = p;
            ops_ = &PooledOps<D>::ops;
        }
    }
    InplaceFunction(InplaceFunction&& o) noexcept { MoveFrom(o); }
    InplaceFunction& operator=(InplaceFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            MoveFrom(o);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    R operator()(Args... args) {
        if (!ops_) throw std::bad_function_call();
        return ops_->call(buffer_, std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*move)(void* to, void* from) noexcept; // constructs `to` from `from` and ends `from`
        void (*destroy)(void*) noexcept;
    };
    // The move condition matters as much as the size: moves here are noexcept, so a type whose
    // move may throw goes to the pool, where only its address moves. With the default 32 bytes, a
    // lambda holding four 8-byte pointers stays in place and one holding five (40 bytes) does not.
    template <class D>
    static constexpr bool
        Fits = sizeof(D) <= Capacity &&
               alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
    template <class D> struct InlineOps {
        static R Call(void* b, Args&&... a) {
            return std::invoke(*static_cast<D*>(b), std::forward<Args>(a)...);
        }
        static void Move(void* to, void* from) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        }
        static void Destroy(void* b) noexcept { static_cast<D*>(b)->~D(); }
        static constexpr Ops ops{&Call, &Move, &Destroy};
    };
    template <class D> struct PooledOps {
        static D* Of(void* b) { return static_cast<D*>(*static_cast<void**>(b)); }
        static R Call(void* b, Args&&... a) { return std::invoke(*Of(b), std::forward<Args>(a)...); }
        static void Move(void* to, void* from) noexcept {
            *static_cast<void**>(to) = *static_cast<void**>(from);
        }
        static void Destroy(void* b) noexcept {
            Of(b)->~D();
            detail::BlockPool::Free(Of(b), sizeof(D));
        }
        static constexpr Ops ops{&Call, &Move, &Destroy};
    };
    void Reset() noexcept {
        if (ops_) ops_->destroy(buffer_);
        ops_ = nullptr;
    }
    // Expects this object to be empty, which is why assignment calls Reset first. Leaves `o`
    // empty, so the callable has one owner and is destroyed once.
    void MoveFrom(InplaceFunction& o) noexcept {
        if (!o.ops_) return;
        o.ops_->move(buffer_, o.buffer_);
        ops_ = std::exchange(o.ops_, nullptr);
    }

    // In the pooled case the first bytes hold the block's address, so Capacity must be at least
    // the size of a pointer.
    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    const Ops* ops_ = nullptr;
};

} // namespace engine
