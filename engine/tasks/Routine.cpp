/*
 * Runs routines one step a frame: each co_yield stores in the promise what to wait for, and Step
 * later tests that wait and resumes the coroutine once it is due. Tick steps the listed routines
 * in order, drops those whose owner is gone or inactive, then compacts the list. A routine yielded
 * by another is not listed; its parent's Step drives it. Stopping sets `done` and releases the
 * list's reference, while the caller that is running the routine holds its own, so the frame lives
 * until it suspends.
 */
#include "engine/tasks/Routine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

std::suspend_always Routine::promise_type::yield_value(std::nullptr_t) {
    wait = std::monostate{};
    return {};
}
std::suspend_always Routine::promise_type::yield_value(WaitForSeconds w) {
    wait = w;
    waitStart = Runtime::Current().time().time;
    return {};
}
std::suspend_always Routine::promise_type::yield_value(WaitForSecondsRealtime w) {
    wait = w;
    waitStart = Runtime::Current().time().realtimeSinceStartup;
    return {};
}
std::suspend_always Routine::promise_type::yield_value(WaitUntil w) {
    wait = std::move(w);
    return {};
}
std::suspend_always Routine::promise_type::yield_value(WaitWhile w) {
    wait = std::move(w);
    return {};
}
std::suspend_always Routine::promise_type::yield_value(Routine child) {
    wait = std::monostate{};
    nested = RoutineScheduler::MakeState(std::move(child));
    // The child runs at once to its first wait, like a freshly started routine.
    nested->Resume();
    return {};
}

namespace {
void LogFailure(const std::string& where, std::exception_ptr err) {
    try {
        std::rethrow_exception(err);
    } catch (const std::exception& e) {
        Log::Error("Exception in " + where + ": " + e.what());
    } catch (...) {
        Log::Error("Exception in " + where + ".");
    }
}
} // namespace

bool RoutineState::Resume() {
    if (done) return false;
    resumedFrame = Runtime::Current().time().frameCount;
    routine.handle.resume();
    if (routine.handle.done()) {
        done = true;
        if (auto err = routine.handle.promise().error) LogFailure("a routine", err);
    }
    // Also false when the body stopped itself while running, since Stop sets `done`.
    return !done;
}

bool RoutineState::Step() {
    if (done) return false;
    const TimeState& t = Runtime::Current().time();
    if (t.frameCount <= resumedFrame) return true;
    auto& p = routine.handle.promise();
    if (p.nested) {
        // A child that ends in this step lets the parent go on in the same frame. A child that
        // failed counts as ended: its error was logged and the parent carries on.
        if (!p.nested->done) p.nested->Step();
        if (!p.nested->done) return true;
        p.nested.reset();
        return Resume();
    }
    bool due = true;
    try {
        // The tolerance absorbs rounding: a 0.5 second wait begun at 2.0 is due once time reaches
        // 2.5, less at most 1e-9. Zero or negative seconds still last until the next frame because
        // of the frame check above.
        if (auto* w = std::get_if<WaitForSeconds>(&p.wait))
            due = t.time - p.waitStart >= w->seconds - 1e-9;
        else if (auto* r = std::get_if<WaitForSecondsRealtime>(&p.wait))
            due = t.realtimeSinceStartup - p.waitStart >= r->seconds - 1e-9;
        else if (auto* u = std::get_if<WaitUntil>(&p.wait))
            due = u->predicate();
        else if (auto* wh = std::get_if<WaitWhile>(&p.wait))
            due = !wh->predicate();
    } catch (...) {
        // A failing condition ends the routine like a failure in its body; the frame goes on.
        LogFailure("a wait condition", std::current_exception());
        done = true;
        return false;
    }
    return due ? Resume() : true;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!owner || !owner->gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '" +
                   (owner ? owner->gameObject().name() : std::string("null")) + "' is inactive!");
        return {};
    }
    auto state = MakeState(std::move(routine));
    state->slot = entries_.size();
    // Listed before its first run, so that StopAll called from the body finds it. The body may
    // also start routines and grow the list, so only the local `state` is used afterwards.
    entries_.push_back({Ref<Component>(owner), owner, state});
    RoutineHandle handle(state);
    state->Resume();
    return handle;
}

std::shared_ptr<RoutineState> RoutineScheduler::MakeState(Routine routine) {
    return std::allocate_shared<RoutineState>(detail::PoolAllocator<RoutineState>{}, std::move(routine));
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto s = handle.state().lock();
    if (!s) return;
    // A nested routine has no entry of its own; its slot is 0 and holds some other state.
    if (s->slot < entries_.size() && entries_[s->slot].state == s) entries_[s->slot].state.reset();
    s->done = true;
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.ownerAddress == owner && e.state) {
            e.state->done = true;
            e.state.reset();
        }
}

void RoutineScheduler::StopAllOnObject(const SceneObject* obj) {
    for (auto& e : entries_)
        if (e.state && (!e.owner || &e.owner->gameObject() == obj)) {
            e.state->done = true;
            e.state.reset();
        }
}

void RoutineScheduler::Tick() {
    // Routines started during this pass land past `n` and are first stepped next frame; Start has
    // already run them to their first wait.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); i++) {
        // Keep the state alive while it runs: it may stop itself.
        std::shared_ptr<RoutineState> s = entries_[i].state;
        if (!s) continue;
        Component* owner = entries_[i].owner.Get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            s->done = true;
            entries_[i].state.reset();
            continue;
        }
        // The step may have cleared the list or stopped this routine, so the entry is looked up
        // again by index.
        if (!s->Step() && i < entries_.size() && entries_[i].state == s) entries_[i].state.reset();
    }
    size_t keep = 0;
    for (size_t i = 0; i < entries_.size(); i++) {
        Entry& e = entries_[i];
        if (!e.state || e.state->done) continue;
        // Stop finds an entry by its slot, so a move must update it: with entries 0, 1 and 2 and
        // entry 1 finished, entry 2 moves to index 1 and gets slot 1.
        e.state->slot = keep;
        if (keep != i) entries_[keep] = std::move(e);
        keep++;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(keep), entries_.end());
}

} // namespace engine
