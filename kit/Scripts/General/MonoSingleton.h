#pragma once
// Base of a manager of which a scene holds one instance: a static lookup and a keep-first rule.
// T is the deriving class itself and names itself with KELO_TYPE (its short name is used in the
// not-found line).
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Kelo::detail {

// A duplicate that meets a live registered instance goes: its whole scene object is switched off at
// once, so it is neither drawn nor stepped (nor are its children, nor its components that have not
// woken yet) in the frame before the destruction takes effect at the end of the frame. The rest of
// the override that called this still runs on it.
inline void DiscardDuplicate(engine::Component& self) {
    engine::SceneObject& obj = self.gameObject();
    obj.SetActive(false);
    engine::Destroy(&obj);
}

// The keep-first rule at creation: a copy that meets a live registered instance discards itself;
// otherwise it becomes the registered one. True when `self` is (now) the registered instance.
template <class T> bool KeepFirst(engine::Ref<T>& registered, T* self) {
    if (T* live = registered.Get(); live && live != self) {
        DiscardDuplicate(*self);
        return false;
    }
    registered = self;
    return true;
}

} // namespace Kelo::detail

template <class T> class MonoSingleton : public engine::Component {
public:
    // The registered instance, or one found on an active scene object, or nullptr (with an error line).
    // The registered path is one liveness test and a read; the search runs only while nothing live is
    // registered. A registered instance is returned even when its object has been deactivated since.
    static T* Instance() {
        if (T* live = _instance.Get()) return live;
        return Search();
    }
    // The registered live instance or nullptr, without the search and its not-found line: for code
    // that only tidies up after the manager, e.g. a piece destroyed while its scene is torn down
    // after the manager went.
    static T* Registered() { return _instance.Get(); }

protected:
    // At-creation step; subclasses that override it call MonoSingleton<T>::Awake() first.
    void Awake() override { Kelo::detail::KeepFirst(_instance, static_cast<T*>(this)); }

    // Owns nothing; reads as empty once the registered component is destroyed (a scene load, or a
    // finished runtime), which is what makes it count as absent.
    static inline engine::Ref<T> _instance;

private:
    static T* Search() {
        // The engine's search: the first T in creation order on an active object of a loaded scene.
        engine::Runtime* rt = engine::Runtime::CurrentOrNull();
        _instance = rt ? rt->FindObjectOfType<T>(false) : nullptr;
        if (T* found = _instance.Get()) return found;
        engine::Log::Error(std::string(T::kTypeName) +
                           " is not found in scene. Please add KInstance typed object to scene.");
        return nullptr;
    }
};
