#pragma once
// Instanced drawing: many copies of one mesh with one material, queued as one draw for this frame's
// picture instead of one renderer per copy. The drawer draws each queued batch after the renderers,
// copy by copy in the order given, exactly as it would draw renderers of that shape, size and
// material at those poses; a batch skips the renderers' per-frame work (visibility, the hierarchy
// walk for the world pose, the material lookup).
//
// A batch queued in a frame is drawn in that frame's picture; the queue starts afresh each frame.
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

// A mesh as the engine knows one: a built-in shape at a size. Renderers of equal shape and size
// share their mesh.
struct MeshId {
    MeshShape shape = MeshShape::Box;
    Vector3 size{1, 1, 1};
    static MeshId Of(const Renderer& r) { return {r.shape(), r.size()}; }
    bool operator==(const MeshId&) const = default;
};

namespace Graphics {

// The most copies one instanced draw takes.
inline constexpr int kMaxInstances = 1023;

// Queues copies of `mesh` with `material` at `poses` (copied) for this frame. Refused (false, logged)
// with more than kMaxInstances poses or without a material; nothing is queued for no poses.
bool DrawMeshInstanced(const MeshId& mesh, const MaterialPtr& material, std::span<const WorldPose> poses);

// The batches queued this frame.
int InstancedDrawCount();

} // namespace Graphics

// The drawer's side: calls `draw(mesh, material, poses)` for each batch queued this frame, in order.
struct InstancedDrawList {
    struct Batch {
        MeshId mesh;
        MaterialPtr material;
        size_t first = 0, count = 0;
    };
    int frame = -1;
    std::vector<Batch> batches;
    std::vector<WorldPose> poses; // reused frame after frame
};
const InstancedDrawList& CurrentInstancedDraws();

template <class F> void ForEachInstancedDraw(F&& draw) {
    const InstancedDrawList& list = CurrentInstancedDraws();
    for (const InstancedDrawList::Batch& b : list.batches)
        draw(b.mesh, *b.material, std::span<const WorldPose>(list.poses.data() + b.first, b.count));
}

} // namespace engine
