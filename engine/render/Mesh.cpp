#include "engine/render/Mesh.h"

#include <cmath>
#include <vector>

namespace engine {
namespace {

using Triangles = std::vector<MeshTriangle>;

// Adds a triangle with its normal turned away from the origin (closed shapes are convex and centred),
// or towards -z for flat ones. Degenerate triangles are left out.
void Add(Triangles& out, Vector3 a, Vector3 b, Vector3 c, bool flat) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-14f) return;
    n = n.normalized();
    if (flat) {
        if (n.z > 0) n = -n;
    } else if (Vector3::Dot(n, (a + b + c) / 3.0f) < 0) {
        n = -n;
    }
    out.push_back({a, b, c, n});
}

void AddQuad(Triangles& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, bool flat) {
    Add(out, a, b, c, flat);
    Add(out, a, c, d, flat);
}

Triangles MakeBox() {
    Triangles t;
    const float h = 0.5f;
    const Vector3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    AddQuad(t, p[0], p[1], p[2], p[3], false); // -z
    AddQuad(t, p[5], p[4], p[7], p[6], false); // +z
    AddQuad(t, p[4], p[0], p[3], p[7], false); // -x
    AddQuad(t, p[1], p[5], p[6], p[2], false); // +x
    AddQuad(t, p[3], p[2], p[6], p[7], false); // +y
    AddQuad(t, p[4], p[5], p[1], p[0], false); // -y
    return t;
}

constexpr int kRoundSegments = 20;

Triangles MakeCylinder() {
    Triangles t;
    const Vector3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    for (int i = 0; i < kRoundSegments; i++) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kRoundSegments;
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / kRoundSegments;
        const Vector3 r0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)};
        const Vector3 r1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        AddQuad(t, r0 + bottom, r1 + bottom, r1 + top, r0 + top, false);
        Add(t, top, r0 + top, r1 + top, false);
        Add(t, bottom, r1 + bottom, r0 + bottom, false);
    }
    return t;
}

Triangles MakeSphere() {
    constexpr int rings = 10, segments = 16;
    Triangles t;
    auto point = [](int ring, int seg) {
        const float theta = kPi * static_cast<float>(ring) / rings;     // from the top
        const float phi = 2 * kPi * static_cast<float>(seg) / segments; // around y
        return Vector3{0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta),
                       0.5f * std::sin(theta) * std::sin(phi)};
    };
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++)
            AddQuad(t, point(r, s), point(r, s + 1), point(r + 1, s + 1), point(r + 1, s), false);
    return t;
}

Triangles MakeQuad() {
    Triangles t;
    AddQuad(t, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, true);
    return t;
}

// A pointed leaf: half-width 0.5 * sin(pi * t^0.85) along its length, so it is widest a little below
// the middle and narrows to a point at both the stem (-y) and the tip (+y).
Triangles MakeLeaf() {
    constexpr int sections = 16;
    Triangles t;
    auto edge = [](int i, float side) {
        const float u = static_cast<float>(i) / sections;
        const float w = 0.5f * std::sin(kPi * std::pow(u, 0.85f));
        return Vector3{side * w, u - 0.5f, 0};
    };
    for (int i = 0; i < sections; i++)
        AddQuad(t, edge(i, -1), edge(i + 1, -1), edge(i + 1, 1), edge(i, 1), true);
    return t;
}

} // namespace

std::span<const MeshTriangle> UnitMesh(MeshShape shape) {
    static const Triangles box = MakeBox(), cylinder = MakeCylinder(), sphere = MakeSphere(),
                           quad = MakeQuad(), leaf = MakeLeaf();
    switch (shape) {
    case MeshShape::Box:
        return box;
    case MeshShape::Cylinder:
        return cylinder;
    case MeshShape::Sphere:
        return sphere;
    case MeshShape::Quad:
        return quad;
    case MeshShape::Leaf:
        return leaf;
    }
    return box;
}

bool IsFlatShape(MeshShape shape) {
    return shape == MeshShape::Quad || shape == MeshShape::Leaf;
}

} // namespace engine
