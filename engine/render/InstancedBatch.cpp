/*
 * Keeps one list of queued copies, with the poses of all batches end to end in a single vector.
 * Queuing, counting and reading all reach it through FrameList. Whichever comes first in a new
 * frame drops the earlier batches.
 */
#include "engine/render/InstancedBatch.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

int CurrentFrame() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->time().frameCount : 0;
}

// The list of this frame; one of an earlier frame is emptied first (its buffers kept).
InstancedDrawList& FrameList() {
    InstancedDrawList& list = RuntimeState<InstancedDrawList>();
    const int frame = CurrentFrame();
    if (list.frame != frame) {
        list.frame = frame;
        list.batches.clear();
        list.poses.clear();
    }
    return list;
}

} // namespace

namespace Graphics {

bool DrawMeshInstanced(const MeshId& mesh, const MaterialPtr& material, std::span<const WorldPose> poses) {
    if (poses.size() > static_cast<size_t>(kMaxInstances)) {
        Log::Error("DrawMeshInstanced: " + std::to_string(poses.size()) + " copies in one draw; at most " +
                   std::to_string(kMaxInstances));
        return false;
    }
    if (!material) {
        Log::Error("DrawMeshInstanced: no material");
        return false;
    }
    if (poses.empty()) return true;
    InstancedDrawList& list = FrameList();
    // The offset must be taken before the poses are appended: with 5 poses queued, a batch of 3
    // gets first 5 and count 3, covering indices 5 to 7. Unlike a pointer, it stays valid when the
    // vector grows.
    list.batches.push_back({mesh, material, list.poses.size(), poses.size()});
    list.poses.insert(list.poses.end(), poses.begin(), poses.end());
    return true;
}

int InstancedDrawCount() {
    return static_cast<int>(FrameList().batches.size());
}

} // namespace Graphics

const InstancedDrawList& CurrentInstancedDraws() {
    return FrameList();
}

} // namespace engine
