#pragma once
// Like MonoSingleton, but the lookup also finds instances on inactive objects and creates one when
// none exists, so it always returns an instance.
#include <string>

#include "Scripts/General/MonoSingleton.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Kelo {

template <class T> class MonoCreatableSingleton : public engine::Component {
public:
    static T* Instance() {
        if (T* live = _instance.Get()) return live;
        return SearchOrCreate();
    }

protected:
    // The same keep-first rule as MonoSingleton; overrides call MonoCreatableSingleton<T>::Awake() first.
    void Awake() override { Kelo::detail::KeepFirst(_instance, static_cast<T*>(this)); }

    static inline engine::Ref<T> _instance;

private:
    static T* SearchOrCreate() {
        engine::Runtime& rt = engine::Runtime::Current();
        _instance = rt.FindObjectOfType<T>(true);
        if (T* found = _instance.Get()) return found;
        // A new top-level object named after T. It is not marked to outlive scene loads. Adding the
        // component usually registers it already; inside a batch its at-creation step comes later, so
        // the registration is made here as well.
        engine::SceneObject* obj = rt.CreateObject(std::string(T::kTypeName));
        T* created = obj->AddComponent<T>();
        _instance = created;
        return created;
    }
};

} // namespace Kelo
