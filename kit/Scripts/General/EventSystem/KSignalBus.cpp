#include "Scripts/General/EventSystem/KSignalBus.h"

namespace Kelo::detail {

SignalBusState& BusState() {
    return engine::RuntimeState<SignalBusState>();
}

void DropDeadListeners(std::string_view eventName) {
    auto& events = BusState().events;
    auto it = events.find(eventName);
    if (it != events.end() && it->second->DropDead() == 0) events.erase(it);
}

namespace {
void DropAllDead() {
    auto& events = BusState().events;
    for (auto it = events.begin(); it != events.end();)
        it = it->second->DropDead() == 0 ? events.erase(it) : std::next(it);
}
} // namespace

} // namespace Kelo::detail

using Kelo::detail::BusState;

void KSignalBus::RemoveAllListeners() {
    BusState().events.clear();
}

int KSignalBus::GetEventCount() {
    Kelo::detail::DropAllDead();
    return static_cast<int>(BusState().events.size());
}

std::vector<std::string> KSignalBus::GetAllEventNames() {
    Kelo::detail::DropAllDead();
    std::vector<std::string> names;
    for (const auto& [name, list] : BusState().events)
        names.push_back(name);
    return names;
}

int KSignalBus::GetListenerCount(std::string_view eventName) {
    auto& events = BusState().events;
    auto it = events.find(eventName);
    if (it == events.end()) return 0;
    const size_t left = it->second->DropDead();
    if (left == 0) events.erase(it);
    return static_cast<int>(left);
}

int KSignalBus::GetAllListenerCount() {
    int total = 0;
    for (const std::string& name : GetAllEventNames())
        total += GetListenerCount(name);
    return total;
}

bool KSignalBus::IsEventTriggered(std::string_view eventName) {
    for (const auto& name : BusState().lastTriggeredEvents)
        if (name == eventName) return true;
    return false;
}
