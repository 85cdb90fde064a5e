#pragma once
// A listener that can be removed by equality: a target and a member function, or a free callable under
// an explicit key. Two listeners are equal when both target and method are equal. A listener whose
// target is an engine object reads as dead once that object is destroyed, and must not be called then.
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace Kelo {

template <class Arg> class KListener {
public:
    KListener() = default;

    // `AddListener<OnLevelInitSignal>(this, &BucketController::OnLevelInit)`.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, C&, const Arg&>
    KListener(C* target, M method) {
        static_assert(sizeof(M) <= sizeof(method_), "member function pointer too large");
        BindTarget(target);
        methodTag_ = &kMethodTag<M>;
        std::memcpy(method_, &method, sizeof(M));
        invoke_ = [](const KListener& self, const Arg& arg) {
            M m;
            std::memcpy(&m, self.method_, sizeof(M));
            std::invoke(m, *static_cast<C*>(const_cast<void*>(self.self_)), arg);
        };
    }

    // A method that takes nothing, for lists whose argument is only a marker (events without a
    // payload). Equal to the same target and method, like the form above.
    template <class C, class M>
    requires std::is_member_function_pointer_v<M> &&
        (!std::is_invocable_v<M, C&, const Arg&>)&&std::is_invocable_v<M, C&> KListener(C* target, M method) {
        static_assert(sizeof(M) <= sizeof(method_), "member function pointer too large");
        BindTarget(target);
        methodTag_ = &kMethodTag<M>;
        std::memcpy(method_, &method, sizeof(M));
        invoke_ = [](const KListener& self, const Arg&) {
            M m;
            std::memcpy(&m, self.method_, sizeof(M));
            std::invoke(m, *static_cast<C*>(const_cast<void*>(self.self_)));
        };
    }

    // A free callable, equal to every keyed listener with the same key. An engine object as key also
    // gives the dead-target test.
    template <class K, class F>
    requires std::is_invocable_v<F&, const Arg&>
    static KListener Keyed(K* key, F fn) {
        KListener l = KeyOf(key);
        l.callable_ = std::make_shared<const std::function<void(const Arg&)>>(std::move(fn));
        l.invoke_ = [](const KListener& self, const Arg& arg) { (*self.callable_)(arg); };
        return l;
    }
    // Only for removal: equal to the keyed listeners of `key`, calls nothing.
    template <class K> static KListener KeyOf(K* key) {
        KListener l;
        l.BindTarget(key);
        l.methodTag_ = &kKeyedTag;
        return l;
    }

    bool Alive() const { return !life_ || life_->alive; }
    void operator()(const Arg& arg) const {
        if (invoke_) invoke_(*this, arg);
    }
    bool operator==(const KListener& o) const {
        return identity_ == o.identity_ && life_ == o.life_ && methodTag_ == o.methodTag_ &&
               std::memcmp(method_, o.method_, sizeof(method_)) == 0;
    }

private:
    template <class M> static constexpr char kMethodTag = 0;
    static constexpr char kKeyedTag = 0;

    template <class C> void BindTarget(C* target) {
        if (!target) throw std::invalid_argument("target");
        self_ = static_cast<const void*>(target);
        // The most-derived address, so a target seen through different bases is one target.
        if constexpr (std::is_polymorphic_v<C>)
            identity_ = dynamic_cast<const void*>(target);
        else
            identity_ = self_;
        if constexpr (std::is_base_of_v<engine::Object, std::remove_cv_t<C>>) life_ = target->Life();
    }

    const void* self_ = nullptr;     // the target as the method's class sees it
    const void* identity_ = nullptr; // for equality only
    std::shared_ptr<engine::LifeToken> life_;
    const void* methodTag_ = nullptr; // the method's type, or the keyed form
    alignas(void*) unsigned char method_[4 * sizeof(void*)] = {};
    void (*invoke_)(const KListener&, const Arg&) = nullptr;
    std::shared_ptr<const std::function<void(const Arg&)>> callable_;
};

// Listener lists, shared by the signal bus and the log's in-game listeners.

// Takes out the last listener equal to `listener`; an absent one leaves the list as it was.
template <class Arg> void RemoveLastEqual(std::vector<KListener<Arg>>& list, const KListener<Arg>& listener) {
    for (auto r = list.rbegin(); r != list.rend(); ++r)
        if (*r == listener) {
            list.erase(std::next(r).base());
            return;
        }
}

// Calls the listeners in order, skipping those of destroyed targets; true when it met one.
template <class Arg> bool CallLive(const std::vector<KListener<Arg>>& list, const Arg& arg) {
    bool sawDead = false;
    for (const auto& listener : list) {
        if (!listener.Alive()) {
            sawDead = true;
            continue;
        }
        listener(arg);
    }
    return sawDead;
}

// Drops the listeners of destroyed targets; returns how many are left.
template <class Arg> size_t DropDead(std::vector<KListener<Arg>>& list) {
    std::erase_if(list, [](const KListener<Arg>& l) { return !l.Alive(); });
    return list.size();
}

} // namespace Kelo
