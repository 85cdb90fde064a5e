#pragma once
// The kit's older publish-and-subscribe hub, keyed by event-name texts. An event is either plain (its
// listeners take nothing) or carries a payload (its listeners take an array of values). The typed
// signal bus is what the game uses; this one stays for the kit's older frames.
//
// The state lives in the current runtime, so a fresh runtime starts with an empty bus.
#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Scripts/General/EventSystem/KListener.h"

class EventBus {
public:
    EventBus() = delete;

    // The argument marker of plain listeners: they are bound to methods that take nothing.
    struct NoPayload {};
    using Payload = std::vector<std::any>;
    using Listener = Kelo::KListener<NoPayload>;
    using PayloadListener = Kelo::KListener<Payload>;

    // One event's listeners in subscription order; its kind is fixed when it is made.
    struct Event {
        std::variant<std::vector<Listener>, std::vector<PayloadListener>> listeners;
        bool CarriesPayload() const { return listeners.index() == 1; }
        size_t Count() const {
            return std::visit([](const auto& l) { return l.size(); }, listeners);
        }
    };
    using EventMap = std::map<std::string, Event, std::less<>>;
    // The payload of a name's last triggering; empty for a plain triggering.
    using TriggerMemory = std::map<std::string, std::optional<Payload>, std::less<>>;

    static EventMap& eventDictionary();
    // Names triggered in the last second of game time (nothing reads it; kept for inspection).
    static TriggerMemory& lastTriggeredEvents();

    // Appends to the name's event when it is of the listener's kind; drops the listener silently when
    // it is of the other kind; makes the event when the name is new.
    static void StartListening(std::string_view eventName, Listener listener);
    static void StartListening(std::string_view eventName, PayloadListener listener);
    // Removes every equal listener from an event of the listener's kind. The entry stays.
    static void StopListening(std::string_view eventName, const Listener& listener);
    static void StopListening(std::string_view eventName, const PayloadListener& listener);

    // Runs the listeners as they stood when triggering began, in order; a listener's exception ends
    // the run and reaches the caller. A name nobody listened to does nothing at all; otherwise the
    // name is remembered for 1 s, also when the event is of the other kind.
    static void TriggerEvent(std::string_view eventName);
    static void TriggerEvent(std::string_view eventName, const Payload& parameters);

    // Removes every listener, then every event. The memory is kept.
    static void RemoveAllListeners();
};
