/*
 * Routes named events to listeners kept in the runtime's state, one list per name, plain or
 * payload. Subscribing makes the entry; triggering finds it, calls a copy of its list, then starts
 * a detached task that holds the name in the memory for a while. The helpers are templates on the
 * listener or argument type, so the public overloads only select the kind.
 */
#include "Scripts/General/EventSystem/EventBus.h"

#include "engine/core/Runtime.h"
#include "engine/tasks/Task.h"

namespace {

struct EventBusState {
    EventBus::EventMap events;
    EventBus::TriggerMemory memory;
};

EventBusState& State() {
    return engine::RuntimeState<EventBusState>();
}

template <class L> void Start(std::string_view eventName, L listener) {
    auto& events = State().events;
    auto it = events.find(eventName);
    if (it == events.end()) {
        EventBus::Event event{std::vector<L>{std::move(listener)}};
        events.emplace(std::string(eventName), std::move(event));
        return;
    }
    if (auto* list = std::get_if<std::vector<L>>(&it->second.listeners)) list->push_back(std::move(listener));
}

template <class L> void Stop(std::string_view eventName, const L& listener) {
    auto& events = State().events;
    auto it = events.find(eventName);
    if (it == events.end()) return;
    if (auto* list = std::get_if<std::vector<L>>(&it->second.listeners))
        std::erase_if(*list, [&](const L& l) { return l == listener; });
}

// Holds the name for 1 s of game time; a name already held keeps its first payload.
engine::Task<> Remember(std::string name, std::optional<EventBus::Payload> payload) {
    auto& memory = State().memory;
    // Triggered at 0 s and again at 0.4 s, a name still leaves the memory at 1 s: the second call
    // ends here and does not renew the wait.
    if (memory.count(name)) co_return;
    memory.emplace(name, std::move(payload));
    co_await engine::Tasks::Delay(1000);
    State().memory.erase(name);
}

// Requires the name to be in the map, since the iterator is used without a test; both TriggerEvent
// forms check that first.
template <class Arg> void Invoke(std::string_view eventName, const Arg& arg) {
    using L = Kelo::KListener<Arg>;
    auto& events = State().events;
    auto it = events.find(eventName);
    if (auto* list = std::get_if<std::vector<L>>(&it->second.listeners)) {
        // A listener may subscribe or unsubscribe while it runs, which would invalidate iteration
        // over the stored list. The price of the copy is that a listener removed midway is still
        // called in this round, unless its target is dead.
        const std::vector<L> snapshot = *list;
        if (Kelo::CallLive(snapshot, arg)) {
            // The entry may have been touched by a listener: look it up again.
            auto again = events.find(eventName);
            if (again != events.end())
                if (auto* now = std::get_if<std::vector<L>>(&again->second.listeners)) Kelo::DropDead(*now);
        }
    }
}

} // namespace

EventBus::EventMap& EventBus::eventDictionary() {
    return State().events;
}

EventBus::TriggerMemory& EventBus::lastTriggeredEvents() {
    return State().memory;
}

void EventBus::StartListening(std::string_view eventName, Listener listener) {
    Start(eventName, std::move(listener));
}

void EventBus::StartListening(std::string_view eventName, PayloadListener listener) {
    Start(eventName, std::move(listener));
}

void EventBus::StopListening(std::string_view eventName, const Listener& listener) {
    Stop(eventName, listener);
}

void EventBus::StopListening(std::string_view eventName, const PayloadListener& listener) {
    Stop(eventName, listener);
}

void EventBus::TriggerEvent(std::string_view eventName) {
    // Stopping leaves an empty entry behind, so a name whose listeners have all stopped still
    // passes this test and is remembered.
    if (!State().events.count(eventName)) return;
    Invoke(eventName, NoPayload{});
    // The task gets its own string because it outlasts this call, while the caller's view may not.
    // It starts after Invoke, so a listener's exception leaves the name unremembered.
    Remember(std::string(eventName), std::nullopt).Forget();
}

void EventBus::TriggerEvent(std::string_view eventName, const Payload& parameters) {
    if (!State().events.count(eventName)) return;
    Invoke(eventName, parameters);
    Remember(std::string(eventName), parameters).Forget();
}

// Can be called from within a listener: Invoke goes on with its copy and looks the entry up again
// afterwards.
void EventBus::RemoveAllListeners() {
    auto& events = State().events;
    for (auto& [name, event] : events)
        std::visit([](auto& l) { l.clear(); }, event.listeners);
    events.clear();
}
