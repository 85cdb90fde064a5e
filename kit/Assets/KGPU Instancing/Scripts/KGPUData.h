#pragma once
// One mesh drawn instanced: its material, its copies' transforms and one pose per copy. A pose is
// taken from the copy's world position, world rotation and local scale when it is computed (on add,
// on the scene search and on an explicit update), never per frame: a moved copy stays where it was
// drawn until it is updated.
//
// Copies whose objects are destroyed are skipped and dropped, with their poses.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/InstancedBatch.h"
#include "engine/render/Material.h"

class KGPUData {
public:
    KGPUData() = default;
    KGPUData(engine::MeshId mesh, engine::MaterialPtr material) : mesh(mesh), material(std::move(material)) {}

    engine::MeshId mesh;
    engine::MaterialPtr material;
    // The copies, by their objects (a copy's transform is its object's transform), in order.
    std::vector<engine::Ref<engine::SceneObject>> targetList;

    // Takes every renderer of the loaded scenes (inactive ones too) that draws `mesh`: disables it
    // and adds its transform. Without `material`, the first one's shared material is taken.
    void FindAllTransforms();
    // One pose per target again.
    void ResetAllTransforms();
    // The same transform added twice is drawn twice.
    void AddTransform(engine::Transform& target);
    void AddTransforms(const std::vector<engine::Transform*>& targets);
    // Its first occurrence; a transform not held changes nothing.
    void RemoveTransform(const engine::Transform& target);
    // Recomputes the pose at the target's first index; a transform not held changes nothing.
    void UpdateTransform(const engine::Transform& target);
    void UpdateAllTransforms();
    // The engine's instanced draw of every pose, in runs of at most Graphics::kMaxInstances.
    void Render();

    const std::vector<engine::WorldPose>& matrices() const { return Matrix4X4S; }
    static engine::WorldPose MatrixOf(const engine::Transform& t) {
        return {t.position(), t.rotation(), t.localScale()};
    }

protected:
    // Same length and order as targetList.
    std::vector<engine::WorldPose> Matrix4X4S;

private:
    void DropDestroyed();
    long IndexOf(const engine::Transform& target) const;
};
