#pragma once
// The scene's instanced drawer: one entry per mesh, each drawn every frame as instanced batches in
// place of one renderer per copy. Entries are listed in the scene or made by AddMeshTarget; with
// findOnCreate the listed entries take their copies from the scene's renderers at creation.
//
// Only the registered controller searches: a second one stops after its singleton step, since the
// renderers it would disable would then be drawn by nobody.
#include <optional>
#include <vector>

#include "Assets/KGPU Instancing/Scripts/KGPUData.h"
#include "Scripts/General/MonoSingleton.h"

class KGPUController : public MonoSingleton<KGPUController> {
    KELO_TYPE(KGPUController)
public:
    bool findOnCreate = false;

    // The entries as listed in the scene (set before the object wakes) and added since.
    std::vector<KGPUData>& meshDataList() { return _meshDataList; }

    void Find();

    // The static operations work on the registered controller (none: the lookup's error, nothing).
    static void AddMeshTarget(const engine::MeshId& mesh, const engine::MaterialPtr& material,
                              engine::Transform& target);
    static void AddMeshTarget(const engine::MeshId& mesh, const engine::MaterialPtr& material,
                              const std::vector<engine::Transform*>& targets);
    // An entry left without copies stays.
    static void RemoveMeshTarget(const engine::MeshId& mesh, const engine::Transform& target);
    // On the entries of `mesh`, or on every entry without one.
    static void UpdateTransform(const engine::Transform& transform, std::optional<engine::MeshId> mesh = {});
    static void UpdateAllTransforms(std::optional<engine::MeshId> mesh = {});

protected:
    void Awake() override;
    void Update() override;

private:
    KGPUData* EntryOf(const engine::MeshId& mesh);
    std::vector<KGPUData> _meshDataList;
};

// The entry points for adding and removing copies at run time; each makes a controller first when
// the scene has none.
namespace KGPUControllerExtensions {
void CheckInstance();
// The renderer's mesh, shared material and transform. The renderer stays enabled, so that object
// is drawn by its renderer as well.
void KGpuAdd(const engine::Renderer& renderer);
void KGpuAdd(const engine::MeshId& mesh, const engine::MaterialPtr& material, engine::Transform& target);
void KGpuRemove(const engine::MeshId& mesh, const engine::Transform& target);
} // namespace KGPUControllerExtensions
