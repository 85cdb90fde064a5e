/*
 * Keeps the named pools and routes takes and returns to them. A take by object makes the missing
 * pool first, while a take by name only logs an error. Only the return that names a pool refills
 * its stock; the other destroys the copy.
 */
#include "Assets/Kelo Pool/Scripts/PoolManager.h"

#include <memory>

#include "engine/core/Runtime.h"

void PoolManager::Awake() {
    MonoSingleton<PoolManager>::Awake();
    // A duplicate is marked too; its destruction is already requested.
    engine::DontDestroyOnLoad(&gameObject());
}

KeloPool* PoolManager::FindPool(std::string_view poolName) {
    for (const auto& pool : pools_)
        if (pool->poolName == poolName) return pool.get();
    return nullptr;
}

void PoolManager::CreatePool(engine::SceneObject* templateObject, int poolSize) {
    if (!templateObject) {
        engine::Log::Error("PoolManager: cannot make a pool without a template.");
        return;
    }
    // The name alone is the key: a different template with the same name shares the existing pool.
    if (FindPool(templateObject->name())) return;
    // Copying the template may wake a copy that takes from a pool, so the list may grow meanwhile:
    // the new pool is built first and appended after.
    auto pool = std::make_unique<KeloPool>(templateObject->name(), templateObject, poolSize, &transform());
    // A copy woken during the build may have added a pool of this name. That one stays, and the
    // copies just made are destroyed so they do not linger under the manager.
    if (FindPool(pool->poolName)) {
        for (auto& copy : pool->poolObjects)
            engine::Destroy(copy.Get());
        return;
    }
    pools_.push_back(std::move(pool));
}

engine::SceneObject* PoolManager::GetObject(engine::SceneObject* target, int defaultPoolSize) {
    if (!target) {
        engine::Log::Error("PoolManager: cannot take a copy of nothing.");
        return nullptr;
    }
    KeloPool* pool = FindPool(target->name());
    if (!pool) {
        CreatePool(target, defaultPoolSize);
        // CreatePool returns nothing, so a second lookup fetches the pool, be it the new one or
        // one added by a waking copy.
        pool = FindPool(target->name());
    }
    return pool ? pool->GetObject() : nullptr;
}

engine::SceneObject* PoolManager::GetObject(std::string_view target) {
    KeloPool* pool = FindPool(target);
    if (!pool) {
        engine::Log::Error("Pool not found");
        return nullptr;
    }
    return pool->GetObject();
}

void PoolManager::ReturnObject(engine::SceneObject* target) {
    if (target) engine::Destroy(target);
}

void PoolManager::ReturnObject(engine::SceneObject* target, std::string_view specificPool) {
    KeloPool* pool = FindPool(specificPool);
    if (!pool) {
        engine::Log::Error("Pool not found");
        return;
    }
    pool->ReturnObject(target);
}
