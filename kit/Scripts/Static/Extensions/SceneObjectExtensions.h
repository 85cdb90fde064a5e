#pragma once
// Component lookups on scene objects and components.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Kelo::SceneObjectExtensions {

// The object's T, added when it has none.
template <class T> T* GetOrAddComponent(engine::SceneObject& obj) {
    if (T* found = obj.GetComponent<T>()) return found;
    return obj.AddComponent<T>();
}
template <class T> bool HasComponent(const engine::SceneObject& obj) {
    return obj.GetComponent<T>() != nullptr;
}

} // namespace Kelo::SceneObjectExtensions

namespace Kelo::BehaviourExtensions {

// When `reference` is empty (never set, or its target destroyed) or `forceChange` is set, it becomes
// the T on the component's object (empty when there is none); otherwise it is left alone.
template <class T>
void KeGetReference(const engine::Component& component, engine::Ref<T>& reference, bool forceChange = false) {
    if (reference && !forceChange) return;
    reference = engine::Ref<T>(component.GetComponent<T>());
}

} // namespace Kelo::BehaviourExtensions
