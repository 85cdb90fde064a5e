#pragma once
// Awaitable tasks: C++20 coroutines that start eagerly (they run synchronously to their first wait)
// and are resumed by the frame loop on the main thread.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/tasks/Cancellation.h"
#include "engine/tasks/InplaceFunction.h"

namespace engine {

class Component;

namespace detail {

// Every coroutine frame that is alive, kept by the runtime that was current when it started, so a
// runtime that goes away frees its own suspended frames and no other runtime's.
struct FrameNode;
struct FrameList {
    FrameNode* head = nullptr;
    ~FrameList() { DestroyAll(); }
    void DestroyAll();
};
struct FrameNode {
    FrameNode* prev = nullptr;
    FrameNode* next = nullptr;
    FrameList* list = nullptr;
    std::coroutine_handle<> handle;
};
void LinkFrame(FrameNode* node);
void UnlinkFrame(FrameNode* node);
void ReportUnobserved(std::exception_ptr error);
bool IsCancellation(std::exception_ptr error);

struct TaskStateBase {
    bool done = false;
    bool observed = false;
    bool forgotten = false;
    std::exception_ptr error;
    // Nearly every task has at most one awaiter: it is kept in place, any more in the list.
    std::coroutine_handle<> waiter;
    std::vector<std::coroutine_handle<>> moreWaiters;
    ~TaskStateBase() {
        if (error && !observed) ReportUnobserved(error);
    }
    void AddWaiter(std::coroutine_handle<> h) {
        if (!waiter)
            waiter = h;
        else
            moreWaiters.push_back(h);
    }
    void Finish() {
        done = true;
        if (error && forgotten) {
            observed = true;
            ReportUnobserved(error);
        }
        const auto first = std::exchange(waiter, {});
        auto more = std::move(moreWaiters);
        moreWaiters.clear();
        if (first) first.resume();
        for (auto h : more)
            h.resume();
    }
    void Forget() {
        forgotten = true;
        if (done && error && !observed) {
            observed = true;
            ReportUnobserved(error);
        }
    }
    void Rethrow() {
        observed = true;
        if (error) std::rethrow_exception(error);
    }
};

template <class T> struct TaskState : TaskStateBase { std::optional<T> value; };
template <> struct TaskState<void> : TaskStateBase {};

// A task's state, from the block pool.
template <class T> std::shared_ptr<TaskState<T>> MakeTaskState() {
    return std::allocate_shared<TaskState<T>>(PoolAllocator<TaskState<T>>{});
}

// Every wait of a task goes through this. A task bound to an owner ends as cancelled at the first
// wait that finds the owner destroyed, so it never resumes into freed memory.
template <class A> struct OwnerBoundAwait {
    const LifeToken* owner; // null: not bound
    A inner;
    bool OwnerGone() const { return owner && !owner->alive; }
    bool await_ready() {
        if (OwnerGone()) return true;
        if constexpr (requires { inner.owner = owner; })
            inner.owner = owner; // lets the frame loop drop the wait as soon as the owner goes
        return inner.await_ready();
    }
    template <class H> auto await_suspend(H h) { return inner.await_suspend(h); }
    decltype(auto) await_resume() {
        if (OwnerGone()) throw OperationCanceledException();
        return inner.await_resume();
    }
};

template <class A> decltype(auto) AwaiterOf(A&& a) {
    if constexpr (requires { std::forward<A>(a).operator co_await(); })
        return std::forward<A>(a).operator co_await();
    else
        return std::forward<A>(a);
}

// A lambda's closure is still incomplete inside its own body: test completeness first.
template <class S>
concept Complete = requires {
    sizeof(S);
};
template <class S>
concept OwnerType = Complete<S> && std::is_base_of_v<Component, S>;

// The frame comes from the block pool (Pooled).
template <class T> struct PromiseBase : Pooled {
    std::shared_ptr<TaskState<T>> state = MakeTaskState<T>();
    FrameNode node;
    // Set when the coroutine's first parameter is a component: the object of a member coroutine.
    std::shared_ptr<LifeToken> owner;
    PromiseBase() = default;
    template <class Self, class... Args>
    requires OwnerType<std::remove_cvref_t<Self>>
    explicit PromiseBase(Self& self, Args&...) : owner(self.Life()) {}
    ~PromiseBase() { UnlinkFrame(&node); }
    template <class A> auto await_transform(A&& a) {
        using Awaiter = decltype(AwaiterOf(std::forward<A>(a)));
        return OwnerBoundAwait<Awaiter>{owner.get(), AwaiterOf(std::forward<A>(a))};
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P> void await_suspend(std::coroutine_handle<P> h) noexcept {
            auto st = h.promise().state;
            h.destroy();
            st->Finish();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->error = std::current_exception(); }
};

// What every task handle shares: the state it reads and the awaiting protocol.
template <class T> class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState<T>> s) : state_(std::move(s)) {}

    bool IsValid() const { return state_ != nullptr; }
    bool IsCompleted() const { return !state_ || state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    bool IsCanceled() const { return IsFaulted() && IsCancellation(state_->error); }
    // Failures are logged (cancellations are silent); nobody waits for the result.
    void Forget() {
        if (state_) state_->Forget();
    }
    bool await_ready() const { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> h) { state_->AddWaiter(h); }
    const std::shared_ptr<TaskState<T>>& state() const { return state_; }

protected:
    std::shared_ptr<TaskState<T>> state_;
};

// Links a new coroutine frame and hands out its task.
template <class TaskT, class Promise> TaskT StartTask(Promise& promise) {
    promise.node.handle = std::coroutine_handle<Promise>::from_promise(promise);
    LinkFrame(&promise.node);
    return TaskT(promise.state);
}

} // namespace detail

template <class T = void> class Task;

template <class T> class Task : public detail::TaskHandle<T> {
public:
    struct promise_type : detail::PromiseBase<T> {
        using detail::PromiseBase<T>::PromiseBase;
        Task get_return_object() { return detail::StartTask<Task>(*this); }
        template <class U> void return_value(U&& v) { this->state->value.emplace(std::forward<U>(v)); }
    };
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : detail::TaskHandle<T>(std::move(s)) {}
    static Task FromResult(T value) {
        auto s = detail::MakeTaskState<T>();
        s->value.emplace(std::move(value));
        s->done = true;
        return Task(s);
    }

    // Only valid once completed without a failure.
    T& Result() {
        if (!this->state_) throw std::logic_error("Reading the result of a task that was never started.");
        this->state_->Rethrow();
        return *this->state_->value;
    }
    // Every awaiter (and Result()) reads the same value, so it is copied out where it can be.
    T await_resume() {
        if (!this->state_) throw std::logic_error("Awaiting a task that was never started.");
        this->state_->Rethrow();
        if constexpr (std::is_copy_constructible_v<T>)
            return *this->state_->value;
        else
            return std::move(*this->state_->value);
    }
};

template <> class Task<void> : public detail::TaskHandle<void> {
public:
    struct promise_type : detail::PromiseBase<void> {
        using detail::PromiseBase<void>::PromiseBase;
        Task get_return_object() { return detail::StartTask<Task>(*this); }
        void return_void() {}
    };
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<void>> s) : TaskHandle(std::move(s)) {}
    static Task CompletedTask() { return Task(); }

    void await_resume() {
        if (state_) state_->Rethrow();
    }
};

// --- waits driven by the frame loop (see TaskScheduler)

enum class WaitClock { Scaled, Unscaled, Real };
// A wait condition, kept in place (no heap call for the lambdas the game writes).
using Predicate = InplaceFunction<bool()>;

struct FrameWait {
    enum class Kind { Frames, Seconds, Until };
    Kind kind;
    int frames = 1;
    double seconds = 0;
    WaitClock clock = WaitClock::Scaled;
    Predicate predicate;
    CancellationToken token;
    const LifeToken* owner = nullptr; // the owner of a bound task: the wait ends when it goes
    bool cancelled = false;

    bool await_ready() const noexcept { return token.IsCancellationRequested(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const {
        if (cancelled || token.IsCancellationRequested()) throw OperationCanceledException();
    }
};

namespace Tasks {
// Resumes in the next frame.
FrameWait NextFrame(CancellationToken token = {});
FrameWait Yield(CancellationToken token = {});
FrameWait DelayFrame(int frames, CancellationToken token = {});
// Milliseconds of scaled game time (or unscaled / real time by `clock`).
FrameWait Delay(int milliseconds, CancellationToken token = {}, WaitClock clock = WaitClock::Scaled);
// The same in seconds (`WaitForSeconds` is the per-frame routines' instruction, not this).
FrameWait DelaySeconds(float seconds, CancellationToken token = {}, WaitClock clock = WaitClock::Scaled);
// Checked once a frame, from the next frame on.
FrameWait WaitUntil(Predicate predicate, CancellationToken token = {});

Task<> WhenAll(std::vector<Task<>> tasks);
template <class... Ts> Task<> WhenAll(Task<Ts>... tasks) {
    (co_await tasks, ...);
}
Task<> ContinueWith(Task<> task, std::function<void()> next);
template <class T, class F>
auto ContinueWith(Task<T> task, F next) -> Task<decltype(next(std::declval<T>()))> {
    if constexpr (std::is_void_v<decltype(next(std::declval<T>()))>) {
        next(co_await task);
    } else {
        co_return next(co_await task);
    }
}
} // namespace Tasks

// Resumes waiting coroutines in registration order once their wait is due (phase 3 of a frame).
class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    void Add(FrameWait* wait, std::coroutine_handle<> h);
    void Tick();
    size_t pending() const { return waits_.size(); }
    // Drops every wait without resuming (the runtime frees the frames once its objects are gone).
    void Clear() { waits_.clear(); }
    // The coroutine frames started while this runtime was current.
    detail::FrameList& frames() { return frames_; }

private:
    struct Entry {
        FrameWait* wait;
        std::coroutine_handle<> handle;
        int dueFrame;
        double dueTime;
    };
    std::vector<Entry> waits_;
    std::vector<Entry> ready_;
    detail::FrameList frames_;
};

} // namespace engine
