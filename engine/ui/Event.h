#pragma once
// An engine event (a button's click, a toggle's or slider's value change): a list of handlers bound in
// the editor (the scene's own data) kept apart from the handlers added by code, so that code can clear
// its own handlers without touching the scene's. Editor-bound handlers run first.
//
// Invoking runs over a snapshot: handlers added or cleared by a handler take effect from the next
// invoke. A handler bound to an engine object is skipped once that object is destroyed.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Handlers added by code.
    void AddListener(Handler handler) { Append(runtime_, {std::move(handler), nullptr}); }
    template <class T, class M>
    requires std::is_base_of_v<Object, T> && std::is_member_function_pointer_v<M>
    void AddListener(T* target, M method) { Append(runtime_, Bind(target, method)); }
    // Clears only the handlers added by code; the editor-bound ones stay.
    void RemoveAllListeners() { runtime_.reset(); }

    // Handlers bound in the editor (scene building code).
    void AddPersistentListener(Handler handler) { Append(persistent_, {std::move(handler), nullptr}); }
    template <class T, class M>
    requires std::is_base_of_v<Object, T> && std::is_member_function_pointer_v<M>
    void AddPersistentListener(T* target, M method) { Append(persistent_, Bind(target, method)); }

    int GetPersistentEventCount() const { return persistent_ ? static_cast<int>(persistent_->size()) : 0; }
    int GetRuntimeListenerCount() const { return runtime_ ? static_cast<int>(runtime_->size()) : 0; }

    void Invoke(Args... args) const {
        // Holding the lists keeps them (and the running handler) alive while handlers edit the event.
        const auto persistent = persistent_;
        const auto runtime = runtime_;
        if (persistent)
            for (const Entry& e : *persistent)
                Call(e, args...);
        if (runtime)
            for (const Entry& e : *runtime)
                Call(e, args...);
    }

private:
    struct Entry {
        Handler fn;
        std::shared_ptr<LifeToken> life; // null: not bound to an object
    };
    using List = std::shared_ptr<const std::vector<Entry>>;

    // A null target binds nothing (the handler is a no-op), as an unset editor slot would.
    template <class T, class M> static Entry Bind(T* target, M method) {
        if (!target) return {nullptr, nullptr};
        return {[target, method](Args... a) { (target->*method)(a...); }, target->Life()};
    }
    static void Append(List& list, Entry entry) {
        auto next =
            list ? std::make_shared<std::vector<Entry>>(*list) : std::make_shared<std::vector<Entry>>();
        next->push_back(std::move(entry));
        list = std::move(next);
    }
    static void Call(const Entry& e, Args&... args) {
        if (e.life && !e.life->alive) return;
        if (e.fn) e.fn(args...);
    }

    List persistent_;
    List runtime_;
};

} // namespace engine
