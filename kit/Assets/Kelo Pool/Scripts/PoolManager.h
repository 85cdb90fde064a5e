#pragma once
// The scene singleton that holds every pool, keyed by template name. It outlives scene loads, so
// the pools and their stock survive every reload of the game scene.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Assets/Kelo Pool/Scripts/KeloPool.h"
#include "Scripts/General/MonoSingleton.h"
#include "engine/core/Log.h"

class PoolManager : public MonoSingleton<PoolManager> {
    KELO_TYPE(PoolManager)
public:
    // Adds a pool for the template's name unless one of that name exists.
    void CreatePool(engine::SceneObject* templateObject, int poolSize);

    // A copy of `target`, making its pool on first use.
    engine::SceneObject* GetObject(engine::SceneObject* target, int defaultPoolSize = 10);
    // A copy from the pool of that name; null with "Pool not found" when there is none.
    engine::SceneObject* GetObject(std::string_view target);
    template <class T> T* GetObject(engine::SceneObject* target, int defaultPoolSize = 10) {
        engine::SceneObject* copy = GetObject(target, defaultPoolSize);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    template <class T> T* GetObject(std::string_view target) {
        engine::SceneObject* copy = GetObject(target);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    // Destroys the copy; no pool is looked up.
    void ReturnObject(engine::SceneObject* target);
    // Back into the stock of the pool of that name ("Pool not found" when there is none).
    void ReturnObject(engine::SceneObject* target, std::string_view specificPool);

    // The pool of that name (exact, case-sensitive), or null.
    KeloPool* FindPool(std::string_view poolName);
    const std::vector<std::unique_ptr<KeloPool>>& pools() const { return pools_; }

protected:
    void Awake() override;

private:
    // Owned one by one, so a pool stays put while a copy's wake-up adds other pools.
    std::vector<std::unique_ptr<KeloPool>> pools_;
};
