/*
 * Holds the parts of the signal bus that need no record type: access to the state, purging, and
 * the queries. The counting and naming queries purge dead listeners first and erase entries left
 * empty, so they can change the map.
 */
#include "Scripts/General/EventSystem/KSignalBus.h"

namespace Kelo::detail {

SignalBusState& BusState() {
    return engine::RuntimeState<SignalBusState>();
}

size_t DropDeadListeners(std::string_view eventName) {
    auto& events = BusState().EventDictionary;
    auto it = events.find(eventName);
    if (it == events.end()) return 0;
    const size_t left = it->second->DropDead();
    // Erasing here keeps the rule that a name stays in the map only while it has listeners.
    if (left == 0) events.erase(it);
    return left;
}

namespace {
void DropAllDead() {
    auto& events = BusState().EventDictionary;
    for (auto it = events.begin(); it != events.end();)
        it = it->second->DropDead() == 0 ? events.erase(it) : std::next(it);
}
} // namespace

} // namespace Kelo::detail

using Kelo::detail::BusState;

void KSignalBus::RemoveAllListeners() {
    // During a Fire the remaining listeners are still called, because it runs on its own snapshot.
    BusState().EventDictionary.clear();
}

int KSignalBus::GetEventCount() {
    Kelo::detail::DropAllDead();
    return static_cast<int>(BusState().EventDictionary.size());
}

std::vector<std::string> KSignalBus::GetAllEventNames() {
    Kelo::detail::DropAllDead();
    std::vector<std::string> names;
    for (const auto& [name, list] : BusState().EventDictionary)
        names.push_back(name);
    return names;
}

int KSignalBus::GetListenerCount(std::string_view eventName) {
    return static_cast<int>(Kelo::detail::DropDeadListeners(eventName));
}

int KSignalBus::GetAllListenerCount() {
    int total = 0;
    // Walks a copy of the names, as GetListenerCount may erase entries from the map.
    for (const std::string& name : GetAllEventNames())
        total += GetListenerCount(name);
    return total;
}

bool KSignalBus::IsEventTriggered(std::string_view eventName) {
    for (const auto& name : BusState()._lastTriggeredEvents)
        if (name == eventName) return true;
    return false;
}
