#pragma once
// The kit's publish-and-subscribe hub for typed signal records. Listeners are kept per record type,
// under the record's short name, and run synchronously in subscription order.
//
// A record type names itself with a constant: `static constexpr std::string_view kTypeName = "...";`.
// The state lives in the current runtime, so a fresh runtime starts with an empty bus.
#include <concepts>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Scripts/General/EventSystem/KListener.h"
#include "engine/core/Runtime.h"

template <class T>
concept KSignalRecord = requires {
    { T::kTypeName } -> std::convertible_to<std::string_view>;
};

namespace Kelo::detail {

struct SignalListBase {
    virtual ~SignalListBase() = default;
    // Drops listeners of destroyed targets; returns how many are left.
    virtual size_t DropDead() = 0;
    const void* recordType = nullptr;
};

template <class T> struct SignalList final : SignalListBase {
    std::vector<KListener<T>> listeners;
    size_t DropDead() override { return Kelo::DropDead(listeners); }
};

template <class T> inline constexpr char kRecordType = 0;

struct SignalBusState {
    std::map<std::string, std::unique_ptr<SignalListBase>, std::less<>> EventDictionary;
    // Memory of recently fired names. Fire does not record there (nothing in the game reads it), so
    // it stays empty and IsEventTriggered answers false.
    std::vector<std::string> _lastTriggeredEvents;
};

// One reused snapshot buffer per nesting depth of Fire<T>, so a steady Fire allocates nothing.
template <class T> struct SignalSnapshots {
    std::deque<std::vector<KListener<T>>> buffers;
    size_t depth = 0;
};

// Gives the outermost Fire<T>'s snapshot room for `list` as it is, so that a signal first fired in
// play (a line that moves up, a level that ends) finds its room made when its listeners came.
template <class T> void KeepSnapshotRoom(const std::vector<KListener<T>>& list) {
    auto& pool = engine::RuntimeState<SignalSnapshots<T>>();
    if (pool.buffers.empty()) pool.buffers.emplace_back();
    if (pool.depth == 0 && pool.buffers.front().capacity() < list.capacity())
        pool.buffers.front().reserve(list.capacity());
}

SignalBusState& BusState();
// Drops the listeners of destroyed targets under `eventName` (and the entry, once empty); returns how
// many are left.
size_t DropDeadListeners(std::string_view eventName);

} // namespace Kelo::detail

class KSignalBus {
public:
    KSignalBus() = delete;
    template <class T> using Listener = Kelo::KListener<T>;

    // Appends to the record type's list (a listener already there is added again). Throws
    // std::invalid_argument when another record type with the same short name holds the entry.
    template <KSignalRecord T> static void AddListener(Listener<T> listener) {
        auto& events = Kelo::detail::BusState().EventDictionary;
        auto it = events.find(T::kTypeName);
        if (it == events.end()) {
            auto list = std::make_unique<Kelo::detail::SignalList<T>>();
            list->recordType = &Kelo::detail::kRecordType<T>;
            list->listeners.push_back(std::move(listener));
            Kelo::detail::KeepSnapshotRoom<T>(list->listeners);
            events.emplace(std::string(T::kTypeName), std::move(list));
            return;
        }
        if (it->second->recordType != &Kelo::detail::kRecordType<T>)
            throw std::invalid_argument("Listener of another record type for the event " +
                                        std::string(T::kTypeName));
        auto& listeners = static_cast<Kelo::detail::SignalList<T>&>(*it->second).listeners;
        listeners.push_back(std::move(listener));
        Kelo::detail::KeepSnapshotRoom<T>(listeners);
    }
    template <KSignalRecord T, class C, class M>
    requires std::is_member_function_pointer_v<M>
    static void AddListener(C* target, M method) { AddListener<T>(Listener<T>(target, method)); }
    template <KSignalRecord T, class K, class F>
    requires(!std::is_member_function_pointer_v<F>) static void AddListener(K* key, F fn) {
        AddListener<T>(Listener<T>::Keyed(key, std::move(fn)));
    }

    // Takes out the last equal listener; the entry goes when its list is empty.
    template <KSignalRecord T> static void RemoveListener(const Listener<T>& listener) {
        auto& events = Kelo::detail::BusState().EventDictionary;
        auto it = events.find(T::kTypeName);
        if (it == events.end() || it->second->recordType != &Kelo::detail::kRecordType<T>) return;
        auto& list = static_cast<Kelo::detail::SignalList<T>&>(*it->second).listeners;
        Kelo::RemoveLastEqual(list, listener);
        if (list.empty()) events.erase(it);
    }
    template <KSignalRecord T, class C, class M>
    requires std::is_member_function_pointer_v<M>
    static void RemoveListener(C* target, M method) { RemoveListener<T>(Listener<T>(target, method)); }
    template <KSignalRecord T, class K> static void RemoveListener(K* key) {
        RemoveListener<T>(Listener<T>::KeyOf(key));
    }

    // Calls every listener of T's list as it stood when Fire began, in order, with the same record.
    // A listener's exception ends the dispatch and reaches the caller. Listeners of destroyed targets
    // are skipped and dropped.
    template <KSignalRecord T> static void Fire(const T& record) {
        auto& events = Kelo::detail::BusState().EventDictionary;
        auto it = events.find(T::kTypeName);
        if (it == events.end() || it->second->recordType != &Kelo::detail::kRecordType<T>) return;
        const auto& list = static_cast<const Kelo::detail::SignalList<T>&>(*it->second).listeners;

        auto& pool = engine::RuntimeState<Kelo::detail::SignalSnapshots<T>>();
        if (pool.depth == pool.buffers.size()) pool.buffers.emplace_back();
        auto& snapshot = pool.buffers[pool.depth];
        snapshot.assign(list.begin(), list.end());
        pool.depth++;
        struct Release {
            Kelo::detail::SignalSnapshots<T>& pool;
            std::vector<Listener<T>>& snapshot;
            ~Release() {
                snapshot.clear();
                pool.depth--;
            }
        } release{pool, snapshot};

        if (Kelo::CallLive(snapshot, record)) Kelo::detail::DropDeadListeners(T::kTypeName);
    }

    static void RemoveAllListeners();

    // Queries count live listeners only: dead ones are dropped first.
    static int GetEventCount();
    static std::vector<std::string> GetAllEventNames(); // in key order
    static int GetListenerCount(std::string_view eventName);
    static int GetAllListenerCount();
    // Whether the name is in the memory of recently fired names. Fire does not record, so: false.
    static bool IsEventTriggered(std::string_view eventName);
};
