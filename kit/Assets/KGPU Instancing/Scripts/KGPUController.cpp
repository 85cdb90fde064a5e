/*
 * Keeps a list of entries, one looked up per mesh, and has each draw itself every frame. The
 * static operations fetch the registered controller, find the entries for a mesh and pass the work
 * on to KGPUData, doing nothing without a controller. The functions in KGPUControllerExtensions
 * call CheckInstance first, so they work in a scene that has no controller yet.
 */
#include "Assets/KGPU Instancing/Scripts/KGPUController.h"

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

void KGPUController::Awake() {
    MonoSingleton<KGPUController>::Awake();
    // The base Awake has to run before this test, as it settles which controller is registered.
    if (_instance.Get() != this) return;
    if (findOnCreate) Find();
}

void KGPUController::Update() {
    for (KGPUData& entry : _meshDataList)
        entry.Render();
}

void KGPUController::Find() {
    for (KGPUData& entry : _meshDataList)
        entry.FindAllTransforms();
}

// Gives the first entry with the mesh, or null. The pointer goes into the vector, so it must not
// be kept across a push_back, which may move the entries.
KGPUData* KGPUController::EntryOf(const engine::MeshId& mesh) {
    for (KGPUData& entry : _meshDataList)
        if (entry.mesh == mesh) return &entry;
    return nullptr;
}

void KGPUController::AddMeshTarget(const engine::MeshId& mesh, const engine::MaterialPtr& material,
                                   engine::Transform& target) {
    // Wrapped in a list of one, so that both overloads share the same lookup and creation of the
    // entry.
    AddMeshTarget(mesh, material, std::vector<engine::Transform*>{&target});
}

void KGPUController::AddMeshTarget(const engine::MeshId& mesh, const engine::MaterialPtr& material,
                                   const std::vector<engine::Transform*>& targets) {
    KGPUController* self = Instance();
    if (!self) return;
    // An existing entry keeps its own material and the one passed is not used: copies added with
    // material B to an entry made with A are drawn with A.
    if (KGPUData* entry = self->EntryOf(mesh)) {
        entry->AddTransforms(targets);
        return;
    }
    KGPUData entry(mesh, material);
    entry.AddTransforms(targets);
    // A new entry is added even when the target list is empty or holds only nulls, which
    // AddTransforms skips.
    self->_meshDataList.push_back(std::move(entry));
}

void KGPUController::RemoveMeshTarget(const engine::MeshId& mesh, const engine::Transform& target) {
    KGPUController* self = Instance();
    if (!self) return;
    if (KGPUData* entry = self->EntryOf(mesh)) entry->RemoveTransform(target);
}

// An entry that does not hold the transform ignores the call, so going through every entry is
// harmless when no mesh is given.
void KGPUController::UpdateTransform(const engine::Transform& transform, std::optional<engine::MeshId> mesh) {
    KGPUController* self = Instance();
    if (!self) return;
    for (KGPUData& entry : self->_meshDataList)
        if (!mesh || entry.mesh == *mesh) entry.UpdateTransform(transform);
}

void KGPUController::UpdateAllTransforms(std::optional<engine::MeshId> mesh) {
    KGPUController* self = Instance();
    if (!self) return;
    for (KGPUData& entry : self->_meshDataList)
        if (!mesh || entry.mesh == *mesh) entry.UpdateAllTransforms();
}

namespace KGPUControllerExtensions {

void CheckInstance() {
    if (KGPUController::Instance()) return;
    engine::Runtime::Current().CreateObject("KGPU Controller")->AddComponent<KGPUController>();
}

void KGpuAdd(const engine::Renderer& renderer) {
    CheckInstance();
    KGPUController::AddMeshTarget(engine::MeshId::Of(renderer), renderer.sharedMaterial(),
                                  renderer.transform());
}

void KGpuAdd(const engine::MeshId& mesh, const engine::MaterialPtr& material, engine::Transform& target) {
    CheckInstance();
    KGPUController::AddMeshTarget(mesh, material, target);
}

// With no controller in the scene this makes one whose list is empty, and the removal then finds
// no entry and does nothing.
void KGpuRemove(const engine::MeshId& mesh, const engine::Transform& target) {
    CheckInstance();
    KGPUController::RemoveMeshTarget(mesh, target);
}

} // namespace KGPUControllerExtensions
