/*
 * Holds the copies of one mesh as two parallel lists, the objects and their poses, and draws the
 * poses in batches. Index i means the same copy in both lists, so whatever adds, removes or
 * reorders must treat them alike. The poses are snapshots: a moved object is drawn at its old
 * place until UpdateTransform or UpdateAllTransforms reads it again.
 */
#include "Assets/KGPU Instancing/Scripts/KGPUData.h"

#include <algorithm>
#include <span>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

// Starts the list afresh, so copies added earlier by AddTransform are kept only if the search
// finds their renderers.
void KGPUData::FindAllTransforms() {
    targetList.clear();
    std::vector<engine::Renderer*> found;
    for (engine::Renderer* r : engine::Runtime::Current().FindObjectsOfType<engine::Renderer>(true))
        if (engine::MeshId::Of(*r) == mesh) found.push_back(r);
    if (found.empty()) {
        Matrix4X4S.clear();
        return;
    }
    // A material already set wins; otherwise the first renderer found gives its own for the whole
    // entry.
    if (!material) material = found.front()->sharedMaterial();
    for (engine::Renderer* r : found) {
        r->SetEnabled(false);
        targetList.emplace_back(&r->gameObject());
    }
    ResetAllTransforms();
}

void KGPUData::ResetAllTransforms() {
    Matrix4X4S.clear();
    Matrix4X4S.reserve(targetList.size());
    // A destroyed target gets a placeholder pose to keep the indexes in step until DropDestroyed
    // removes both.
    for (const auto& target : targetList)
        Matrix4X4S.push_back(target ? MatrixOf(target->transform()) : engine::WorldPose{});
    DropDestroyed();
}

// Duplicates are not checked: a target added twice is drawn twice, and RemoveTransform takes away
// one of the two.
void KGPUData::AddTransform(engine::Transform& target) {
    targetList.emplace_back(&target.gameObject());
    Matrix4X4S.push_back(MatrixOf(target));
}

void KGPUData::AddTransforms(const std::vector<engine::Transform*>& targets) {
    for (engine::Transform* t : targets)
        if (t) AddTransform(*t);
}

long KGPUData::IndexOf(const engine::Transform& target) const {
    const engine::SceneObject* obj = &target.gameObject();
    for (size_t i = 0; i < targetList.size(); i++)
        if (targetList[i].Get() == obj) return static_cast<long>(i);
    return -1;
}

void KGPUData::RemoveTransform(const engine::Transform& target) {
    const long i = IndexOf(target);
    if (i < 0) return;
    targetList.erase(targetList.begin() + i);
    Matrix4X4S.erase(Matrix4X4S.begin() + i);
}

void KGPUData::UpdateTransform(const engine::Transform& target) {
    const long i = IndexOf(target);
    if (i >= 0) Matrix4X4S[static_cast<size_t>(i)] = MatrixOf(target);
}

void KGPUData::UpdateAllTransforms() {
    // Dropped first, because the loop dereferences each target without a test.
    DropDestroyed();
    for (size_t i = 0; i < targetList.size(); i++)
        Matrix4X4S[i] = MatrixOf(targetList[i]->transform());
}

// Closes the gaps in place and keeps the order: of [a, destroyed, c], c moves from slot 2 to slot
// 1 with its pose, and both lists shrink to 2.
void KGPUData::DropDestroyed() {
    size_t kept = 0;
    for (size_t i = 0; i < targetList.size(); i++) {
        if (!targetList[i]) continue;
        if (kept != i) {
            targetList[kept] = std::move(targetList[i]);
            Matrix4X4S[kept] = Matrix4X4S[i];
        }
        kept++;
    }
    targetList.resize(kept);
    Matrix4X4S.resize(kept);
}

void KGPUData::Render() {
    DropDestroyed();
    if (Matrix4X4S.empty() || !material) return;
    const std::span<const engine::WorldPose> all(Matrix4X4S);
    // Each draw takes at most kMaxInstances poses and the last takes the rest: if the limit were
    // 100, 250 copies would go out as 100, 100 and 50.
    for (size_t first = 0; first < all.size(); first += engine::Graphics::kMaxInstances) {
        const size_t n = std::min(all.size() - first, static_cast<size_t>(engine::Graphics::kMaxInstances));
        engine::Graphics::DrawMeshInstanced(mesh, material, all.subspan(first, n));
    }
}
