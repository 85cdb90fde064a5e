#pragma once
// The built-in mesh shapes as triangle lists in unit size (a shape of size 1 on every axis, centred
// on the origin), each triangle with its flat normal. The drawer scales them by the renderer's size
// and the object's world pose.
#include <span>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

struct MeshTriangle {
    Vector3 a, b, c;
    // Outward for closed shapes; -z (the facing side) for the flat ones.
    Vector3 normal;
};

// Built once on first use and never changed.
std::span<const MeshTriangle> UnitMesh(MeshShape shape);
// Flat shapes (quad, leaf) have no back: they show from both sides.
bool IsFlatShape(MeshShape shape);

} // namespace engine
