#pragma once
// The entry points of the game and the samples into the pools. Every take and pool creation makes
// sure a pool manager exists first; handing back never creates one (a copy came from a manager).
#include <string_view>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "engine/core/SceneObject.h"

namespace PoolManagerExtensions {

// The registered manager, or a new top-level "PoolManager" object with one (after the lookup's
// not-found line). The new manager outlives scene loads.
PoolManager* CheckOrCreatePoolManager();

void CreatePool(engine::SceneObject* target, int poolSize = 10);
void CreatePool(const engine::Component* target, int poolSize = 10);

engine::SceneObject* GetObject(engine::SceneObject* target, int defaultPoolSize = 10);
engine::SceneObject* GetObject(const engine::Component* target, int defaultPoolSize = 10);
engine::SceneObject* GetObject(std::string_view target);

template <class T> T* GetObject(engine::SceneObject* target, int defaultPoolSize = 10) {
    PoolManager* manager = CheckOrCreatePoolManager();
    return manager ? manager->GetObject<T>(target, defaultPoolSize) : nullptr;
}
template <class T> T* GetObject(const engine::Component* target, int defaultPoolSize = 10) {
    return GetObject<T>(target ? &target->gameObject() : nullptr, defaultPoolSize);
}
template <class T> T* GetObject(std::string_view target) {
    PoolManager* manager = CheckOrCreatePoolManager();
    return manager ? manager->GetObject<T>(target) : nullptr;
}

// Destroys the copy.
void ReturnToPool(engine::SceneObject* target);
void ReturnToPool(const engine::Component* target);
// The same after `delay` milliseconds of game time; nothing happens when the copy is destroyed
// meanwhile.
void ReturnToPool(engine::SceneObject* target, int delay);
void ReturnToPool(const engine::Component* target, int delay);

// Back into the stock of the pool named `poolName`.
void ReturnToSpecificPool(engine::SceneObject* target, std::string_view poolName);
void ReturnToSpecificPool(const engine::Component* target, std::string_view poolName);

} // namespace PoolManagerExtensions
