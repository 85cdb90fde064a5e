/*
 * Resumes suspended tasks from the frame loop and keeps track of their coroutine frames. Awaiting
 * a FrameWait puts it in the scheduler's wait list; Tick takes out the waits that are due and then
 * resumes their coroutines, where await_resume throws if the wait was cancelled. Separately, a
 * task's frame is linked into the list of the runtime current at its start and leaves it when
 * destroyed, so teardown can destroy the frames still suspended.
 */
#include "engine/tasks/Task.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace detail {

namespace {
// Frames started with no runtime running; never freed by a runtime.
FrameList& ProcessFrames() {
    static FrameList* list = new FrameList;
    return *list;
}
} // namespace

void LinkFrame(FrameNode* node) {
    Runtime* rt = Runtime::CurrentOrNull();
    FrameList* list = rt ? &rt->tasks().frames() : &ProcessFrames();
    node->list = list;
    node->prev = nullptr;
    node->next = list->head;
    if (list->head) list->head->prev = node;
    list->head = node;
}

void UnlinkFrame(FrameNode* node) {
    if (!node->handle || !node->list) return;
    FrameList* list = node->list;
    if (node->prev)
        node->prev->next = node->next;
    else if (list->head == node)
        list->head = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
    node->list = nullptr;
    node->handle = {};
}

void FrameList::DestroyAll() {
    while (FrameNode* n = head) {
        // The handle is copied first because UnlinkFrame clears it. Unlinking before the destroy
        // makes the promise destructor's own UnlinkFrame return at once. The head is read afresh
        // each round, since destroying a frame may change the list.
        auto h = n->handle;
        UnlinkFrame(n);
        h.destroy();
    }
}

bool IsCancellation(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void ReportUnobserved(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
    } catch (const std::exception& e) {
        Log::Error(std::string("Unobserved task failure: ") + e.what());
    } catch (...) {
        Log::Error("Unobserved task failure.");
    }
}

} // namespace detail

void FrameWait::await_suspend(std::coroutine_handle<> h) {
    // The scheduler keeps a bare pointer to this wait, which must stay valid until the coroutine
    // is resumed; it does, as the wait lives in the suspended frame.
    Runtime::Current().tasks().Add(this, h);
}

namespace Tasks {

FrameWait NextFrame(CancellationToken token) {
    return FrameWait{FrameWait::Kind::Frames, 1, 0, WaitClock::Scaled, {}, std::move(token)};
}
FrameWait Yield(CancellationToken token) {
    return NextFrame(std::move(token));
}
FrameWait DelayFrame(int frames, CancellationToken token) {
    return FrameWait{FrameWait::Kind::Frames, std::max(frames, 1), 0, WaitClock::Scaled, {},
                     std::move(token)};
}
FrameWait Delay(int milliseconds, CancellationToken token, WaitClock clock) {
    return FrameWait{FrameWait::Kind::Seconds, 1, milliseconds / 1000.0, clock, {}, std::move(token)};
}
FrameWait DelaySeconds(float seconds, CancellationToken token, WaitClock clock) {
    return FrameWait{FrameWait::Kind::Seconds, 1, seconds, clock, {}, std::move(token)};
}
FrameWait WaitUntil(Predicate predicate, CancellationToken token) {
    return FrameWait{FrameWait::Kind::Until, 1, 0, WaitClock::Scaled, std::move(predicate), std::move(token)};
}

// The tasks are already running, so awaiting them in turn takes as long as the slowest, not the
// sum. The first failure in list order is rethrown and ends the wait without looking at the tasks
// after it.
Task<> WhenAll(std::vector<Task<>> tasks) {
    for (auto& t : tasks)
        co_await t;
}

// `next` runs only if `task` succeeds; a failure or cancellation passes to the returned task.
Task<> ContinueWith(Task<> task, std::function<void()> next) {
    co_await task;
    next();
}

} // namespace Tasks

namespace {
double ClockNow(const TimeState& t, WaitClock clock) {
    switch (clock) {
    case WaitClock::Scaled:
        return t.time;
    case WaitClock::Unscaled:
        return t.unscaledTime;
    case WaitClock::Real:
        return t.realtimeSinceStartup;
    }
    return t.time;
}
} // namespace

// The wait lists get room for a board's worth of waiting tasks now, rather than in a frame of play.
TaskScheduler::TaskScheduler() {
    constexpr size_t kWaitRoom = 128;
    waits_.reserve(kWaitRoom);
    ready_.reserve(kWaitRoom);
}

TaskScheduler::~TaskScheduler() {
    frames_.DestroyAll();
}

void TaskScheduler::Add(FrameWait* wait, std::coroutine_handle<> h) {
    const TimeState& t = Runtime::Current().time();
    // A three-frame delay added in frame 10 is due in frame 13. The other kinds get frame 11 as
    // their earliest, so even a zero delay or a condition already true waits one frame.
    Entry e{wait, h, t.frameCount + (wait->kind == FrameWait::Kind::Frames ? wait->frames : 1), 0};
    if (wait->kind == FrameWait::Kind::Seconds) e.dueTime = ClockNow(t, wait->clock) + wait->seconds;
    waits_.push_back(e);
}

void TaskScheduler::Tick() {
    const TimeState& t = Runtime::Current().time();
    const size_t n = waits_.size();
    ready_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < n; i++) {
        // Copied, since a predicate may start a task whose wait grows the list and moves its
        // storage.
        Entry e = waits_[i];
        bool due = false;
        // Tested before the due frame, so cancellation or a destroyed owner ends the wait without
        // sitting out its delay.
        if (e.wait->token.IsCancellationRequested() || (e.wait->owner && !e.wait->owner->alive)) {
            e.wait->cancelled = true;
            due = true;
        } else if (t.frameCount >= e.dueFrame) {
            switch (e.wait->kind) {
            case FrameWait::Kind::Frames:
                due = true;
                break;
            case FrameWait::Kind::Seconds:
                due = ClockNow(t, e.wait->clock) >= e.dueTime - 1e-9;
                break;
            case FrameWait::Kind::Until:
                try {
                    due = e.wait->predicate();
                } catch (const std::exception& ex) {
                    Log::Error(std::string("Exception in a wait condition: ") + ex.what());
                    e.wait->cancelled = true;
                    due = true;
                } catch (...) {
                    Log::Error("Exception in a wait condition.");
                    e.wait->cancelled = true;
                    due = true;
                }
                break;
            }
        }
        if (due)
            ready_.push_back(e);
        else
            waits_[keep++] = e;
    }
    // Erases up to `n`, not to the end, to keep waits added by predicates during the loop. With n
    // = 5 and two due, `keep` is 3 and entries 3 and 4 go.
    waits_.erase(waits_.begin() + static_cast<std::ptrdiff_t>(keep),
                 waits_.begin() + static_cast<std::ptrdiff_t>(n));
    // Resumed coroutines register new waits at the end; they are due from the next frame on.
    for (size_t i = 0; i < ready_.size(); i++)
        ready_[i].handle.resume();
}

} // namespace engine
