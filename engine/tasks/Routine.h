#pragma once
// Per-frame routines: coroutines that yield wait instructions and are stepped once a frame
// (phase 5) for as long as their component's object stays active.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tasks/Task.h"

namespace engine {

class Component;

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    Predicate predicate;
};
struct WaitWhile {
    Predicate predicate;
};

struct RoutineState;

// The coroutine type. `co_yield nullptr` waits one frame; `co_yield WaitForSeconds{t}`, the real-time
// wait, `WaitUntil{...}`, `WaitWhile{...}`; `co_yield OtherRoutine()` runs it and waits for its end.
struct Routine {
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;
    // The frame comes from the block pool.
    struct promise_type : detail::Pooled {
        // A routine only yields; awaiting a task inside one would let the task scheduler resume a
        // frame that the routine scheduler owns.
        template <class U> void await_transform(U&&) = delete;
        std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitWhile> wait;
        std::shared_ptr<RoutineState> nested;
        double waitStart = 0;
        std::exception_ptr error;
        // A routine's frame is always owned by its Routine object, never by the frame list.
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always yield_value(std::nullptr_t);
        std::suspend_always yield_value(WaitForSeconds w);
        std::suspend_always yield_value(WaitForSecondsRealtime w);
        std::suspend_always yield_value(WaitUntil w);
        std::suspend_always yield_value(WaitWhile w);
        std::suspend_always yield_value(Routine child);
    };
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        std::swap(handle, o.handle);
        return *this;
    }
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle handle;
};

// Owns a routine's frame (and its nested child); destroying it stops the routine.
struct RoutineState {
    explicit RoutineState(Routine r) : routine(std::move(r)) {}
    Routine routine;
    bool done = false;
    // The frame it last ran in: a wait never ends in the frame that began it.
    int resumedFrame = -1;
    // Its place in the scheduler's list (kept up to date as the list is compacted), so that stopping
    // it is one step however many routines run.
    size_t slot = 0;
    // Resumes to the next yield; false once finished or failed.
    bool Resume();
    // One frame's step: waits, steps the nested routine, resumes when due.
    bool Step();
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const {
        auto s = state_.lock();
        return s && !s->done;
    }
    const std::weak_ptr<RoutineState>& state() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

class RoutineScheduler {
public:
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Component* owner);
    void StopAllOnObject(const class SceneObject* obj);
    void Tick();
    size_t running() const { return entries_.size(); }
    void Clear() { entries_.clear(); }
    // A routine's state, from the block pool.
    static std::shared_ptr<RoutineState> MakeState(Routine routine);

private:
    struct Entry {
        Ref<Component> owner;
        const Component* ownerAddress;
        std::shared_ptr<RoutineState> state;
    };
    std::vector<Entry> entries_;
};

} // namespace engine
