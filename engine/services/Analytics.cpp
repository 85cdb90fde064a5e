/*
 * Keeps analytics calls in a per-runtime ring, mirrors them to the events file while one is open,
 * and delivers the initialisation event to its listeners. The first listener added while a runtime
 * is current fixes the frame to wait for and registers the shared state as a frame system. From
 * then on the state's tick raises the event once a later frame begins, unless it was raised by
 * hand or automatic raising is off.
 */
#include "engine/services/Analytics.h"

#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Events.h"

namespace engine {
namespace {

struct Listener {
    int id;
    // Kept apart from the token, because a listener without an owner also has a null token and
    // must still be called.
    bool owned;
    std::shared_ptr<LifeToken> owner;
    Analytics::InitializationHandler handler;
};

struct AnalyticsState : FrameSystem {
    Events::Recorder<AnalyticsCall> calls;
    std::vector<Listener> listeners;
    int nextId = 0;
    bool adConsent = true, trackingConsent = true;
    bool autoInitialize = true;
    bool raised = false;
    int dueAfterFrame = -1; // raise in the first frame after this one
    Runtime* runtime = nullptr;

    // The runtime was handed a raw pointer to this state, so it is withdrawn before the state goes
    // away. The pointer is set only where the system is added.
    ~AnalyticsState() override {
        if (runtime) runtime->RemoveSystem(this);
    }
    void Tick(Phase) override {
        if (raised || !autoInitialize || dueAfterFrame < 0 || !runtime) return;
        // Strictly later: a listener added in frame 10 sets 10, ticks in frame 10 do nothing, and
        // the first tick in frame 11 raises.
        if (runtime->time().frameCount > dueAfterFrame) Analytics::RaiseInitializationFinished();
    }
};

AnalyticsState& S() {
    return RuntimeState<AnalyticsState>();
}

// A reused slot: every field is set again (the name keeps its room).
AnalyticsCall& Record(AnalyticsCall::Kind kind) {
    // The slot arrives already stamped with frame and time, so those two are left alone here.
    AnalyticsCall& c = S().calls.RecordInPlace();
    c.kind = kind;
    c.level = 0;
    c.completed = false;
    c.score = 0;
    c.name.clear();
    c.adConsent = false;
    c.trackingConsent = false;
    return c;
}

int Add(const Object* owner, Analytics::InitializationHandler handler) {
    AnalyticsState& s = S();
    // Ids start at 1, which leaves 0 free to mean that nothing was added.
    s.listeners.push_back(
        {++s.nextId, owner != nullptr, owner ? owner->Life() : nullptr, std::move(handler)});
    // Without a current runtime the due frame stays at -1, and the next listener added tries
    // again.
    if (s.dueAfterFrame < 0 && !s.raised) {
        Runtime* rt = Runtime::CurrentOrNull();
        if (rt) {
            s.dueAfterFrame = rt->time().frameCount;
            if (!s.runtime) {
                s.runtime = rt;
                rt->AddSystem(Phase::Input, &s, SystemOrder::Analytics);
            }
        }
    }
    return s.nextId;
}

} // namespace

namespace Analytics {

int AddInitializationFinishedListener(InitializationHandler handler) {
    return Add(nullptr, std::move(handler));
}

int AddInitializationFinishedListener(const Object* owner, InitializationHandler handler) {
    // Add takes a null owner to mean no owner, so passing it on would leave a handler that no
    // lifetime ends.
    if (!owner) {
        Log::Warning("Analytics: an initialisation listener was added for an owner that does not exist.");
        return 0;
    }
    return Add(owner, std::move(handler));
}

void RemoveInitializationFinishedListener(int id) {
    std::erase_if(S().listeners, [&](const Listener& l) { return l.id == id; });
}

void GameStarted(int level) {
    Record(AnalyticsCall::Kind::GameStarted).level = level;
    if (Events::IsOpen()) Events::Write("analytics", "game_started", {{"level", level}});
}

void GameFinished(bool completed, float score, int level) {
    AnalyticsCall& c = Record(AnalyticsCall::Kind::GameFinished);
    c.completed = completed;
    c.score = score;
    c.level = level;
    if (Events::IsOpen())
        Events::Write("analytics", "game_finished",
                      {{"completed", completed}, {"score", score}, {"level", level}});
}

void CustomEvent(std::string_view name) {
    Record(AnalyticsCall::Kind::CustomEvent).name.assign(name);
    if (Events::IsOpen()) Events::Write("analytics", "custom_event", {{"name", name}});
}

void SetConsent(bool adConsent, bool trackingConsent) {
    S().adConsent = adConsent;
    S().trackingConsent = trackingConsent;
}

void SetAutoInitialize(bool on) {
    // The due frame is kept while this is off, so switching it back on after that frame lets the
    // next tick raise.
    S().autoInitialize = on;
}

void RaiseInitializationFinished() {
    AnalyticsState& s = S();
    // Set before the handlers run, so a listener added by one of them schedules no further raise.
    s.raised = true;
    // Copied so that every listener gets the same flags, even if a handler calls SetConsent.
    const bool ad = s.adConsent, tracking = s.trackingConsent;
    AnalyticsCall& c = Record(AnalyticsCall::Kind::InitializationFinished);
    c.adConsent = ad;
    c.trackingConsent = tracking;
    if (Events::IsOpen())
        Events::Write("analytics", "initialization_finished",
                      {{"ad_consent", ad}, {"tracking_consent", tracking}});
    // Over a snapshot: a handler may add or remove listeners.
    const auto snapshot = s.listeners;
    for (const Listener& l : snapshot) {
        // Tested at the moment of the call, so an owner destroyed by an earlier handler in this
        // loop is skipped too.
        if (l.owned && !(l.owner && l.owner->alive)) continue;
        if (!l.handler) continue;
        try {
            l.handler(ad, tracking);
        } catch (const std::exception& e) {
            Log::Error(std::string("Analytics: an initialisation listener failed: ") + e.what());
        }
    }
}

bool initializationRaised() {
    return S().raised;
}

const Events::Ring<AnalyticsCall>& Calls() {
    return S().calls.calls();
}

void ClearRecord() {
    // Only the recorded calls go; listeners, consent flags and the raised state stay.
    S().calls.Clear();
}

} // namespace Analytics
} // namespace engine
