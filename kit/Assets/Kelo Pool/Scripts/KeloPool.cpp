#include "Assets/Kelo Pool/Scripts/KeloPool.h"

#include <algorithm>
#include <utility>

#include "engine/core/Runtime.h"

KeloPool::KeloPool(std::string poolName, engine::SceneObject* templateObject, int capacity,
                   engine::Transform* holder)
    : poolName(std::move(poolName)), templateObject(templateObject),
      holder_(holder ? &holder->gameObject() : nullptr) {
    for (int i = 0; i < capacity; i++) {
        engine::SceneObject* copy = MakeCopy();
        if (!copy) break; // the template cannot be copied; the error is logged already
        copy->SetActive(false);
        poolObjects.emplace_back(copy);
    }
}

engine::SceneObject* KeloPool::MakeCopy() {
    engine::SceneObject* templ = templateObject.Get();
    engine::SceneObject* holder = holder_.Get();
    engine::Runtime& rt = engine::Runtime::Current();
    // One batch, so the copy wakes with its final name and world placement.
    rt.BeginBatch();
    engine::SceneObject* copy = rt.Instantiate(templ, holder ? &holder->transform() : nullptr);
    if (copy && templ) {
        // The template's own pose becomes the copy's world pose.
        engine::Transform& t = copy->transform();
        const engine::Transform& src = templ->transform();
        t.SetPosition(src.position());
        t.SetRotation(src.rotation());
        const engine::Vector3 ws = src.lossyScale();
        const engine::Vector3 ps = t.parent() ? t.parent()->lossyScale() : engine::Vector3{1, 1, 1};
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        t.SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
        copy->SetName(poolName);
    }
    rt.EndBatch();
    return copy;
}

engine::SceneObject* KeloPool::GetObject() {
    // Stock copies destroyed by someone else (their manager's object went) are passed over.
    while (!poolObjects.empty()) {
        engine::Ref<engine::SceneObject> front = std::move(poolObjects.front());
        poolObjects.pop_front();
        if (engine::SceneObject* obj = front.Get(); obj && !obj->IsDestroyRequested()) return obj;
    }
    return MakeCopy();
}

void KeloPool::ReturnObject(engine::SceneObject* obj) {
    if (!obj) return;
    const engine::Ref<engine::SceneObject> ref(obj);
    if (std::find(poolObjects.begin(), poolObjects.end(), ref) != poolObjects.end()) return;
    obj->SetActive(false);
    if (engine::SceneObject* holder = holder_.Get()) obj->transform().SetParent(&holder->transform(), true);
    poolObjects.push_back(ref);
}
