#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"

#include "engine/core/Runtime.h"
#include "engine/tasks/Task.h"

namespace PoolManagerExtensions {
namespace {

engine::SceneObject* ObjectOf(const engine::Component* c) {
    return c ? &c->gameObject() : nullptr;
}

// Holds a handle, not the object: the copy may be gone when the wait ends.
engine::Task<> ReturnLater(engine::Ref<engine::SceneObject> target, int delay,
                           engine::CancellationToken token) {
    co_await engine::Tasks::Delay(delay, token);
    ReturnToPool(target.Get());
}

// Handing back needs a manager that exists; none is made here.
PoolManager* ExistingManager() {
    return MonoSingleton<PoolManager>::Instance();
}

} // namespace

PoolManager* CheckOrCreatePoolManager() {
    if (PoolManager* manager = MonoSingleton<PoolManager>::Instance()) return manager;
    engine::SceneObject* obj = engine::CreateObject("PoolManager");
    PoolManager* created = obj->AddComponent<PoolManager>();
    // Inside a batch its at-creation step comes later; the lookup's search finds it meanwhile.
    return created;
}

void CreatePool(engine::SceneObject* target, int poolSize) {
    if (PoolManager* manager = CheckOrCreatePoolManager()) manager->CreatePool(target, poolSize);
}
void CreatePool(const engine::Component* target, int poolSize) {
    CreatePool(ObjectOf(target), poolSize);
}

engine::SceneObject* GetObject(engine::SceneObject* target, int defaultPoolSize) {
    PoolManager* manager = CheckOrCreatePoolManager();
    return manager ? manager->GetObject(target, defaultPoolSize) : nullptr;
}
engine::SceneObject* GetObject(const engine::Component* target, int defaultPoolSize) {
    return GetObject(ObjectOf(target), defaultPoolSize);
}
engine::SceneObject* GetObject(std::string_view target) {
    PoolManager* manager = CheckOrCreatePoolManager();
    return manager ? manager->GetObject(target) : nullptr;
}

void ReturnToPool(engine::SceneObject* target) {
    // Destroying needs no pool; the manager's hand-back is only a destroy.
    if (!target) return;
    if (PoolManager* manager = ExistingManager())
        manager->ReturnObject(target);
    else
        engine::Destroy(target);
}
void ReturnToPool(const engine::Component* target) {
    ReturnToPool(ObjectOf(target));
}

void ReturnToPool(engine::SceneObject* target, int delay) {
    if (!target) return;
    ReturnLater(engine::Ref<engine::SceneObject>(target), delay,
                engine::GetCancellationTokenOnDestroy(*target))
        .Forget();
}
void ReturnToPool(const engine::Component* target, int delay) {
    ReturnToPool(ObjectOf(target), delay);
}

void ReturnToSpecificPool(engine::SceneObject* target, std::string_view poolName) {
    if (PoolManager* manager = ExistingManager()) manager->ReturnObject(target, poolName);
}
void ReturnToSpecificPool(const engine::Component* target, std::string_view poolName) {
    ReturnToSpecificPool(ObjectOf(target), poolName);
}

} // namespace PoolManagerExtensions
