/*
 * Answers ray queries by asking each enabled collider for the distance at which the ray enters it
 * and keeping the nearest. Spheres are tested in world space, boxes in their own local space,
 * where the faces line up with the axes. The shape tests count on a ray direction of unit length.
 * Distance, normal and hit are written only when the answer is true, so callers must not read them
 * after a miss.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

constexpr float kDegenerateScale = 1e-8f;

// One flat axis is enough to refuse a box, since its face normal is divided by each component of
// the scale.
bool Collapsed(Vector3 s) {
    return std::fabs(s.x) < kDegenerateScale || std::fabs(s.y) < kDegenerateScale ||
           std::fabs(s.z) < kDegenerateScale;
}

} // namespace

Collider::Collider() = default;

Collider::~Collider() = default;

float SphereCollider::worldRadius() const {
    const Vector3 s = transform().lossyScale();
    // The absolute values keep a mirrored object's radius positive: scale (-2, 1, 1) with radius
    // 0.5 gives 1.
    return radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

bool SphereCollider::IntersectRay(const Ray& ray, float& distance, Vector3& normal) const {
    const float r = worldRadius();
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0)) return false;
    const Vector3 c = transform().TransformPoint(center());
    const Vector3 m = ray.origin - c;
    // Solves for the nearer point where the ray is r away from the centre. From 5 units off,
    // straight at a sphere of radius 1: c2 = 24, b = -5, disc = 25 - 24 = 1, so the distance is 5
    // - 1 = 4.
    const float c2 = Vector3::Dot(m, m) - r * r;
    if (c2 <= 0) return false; // origin inside
    const float b = Vector3::Dot(m, ray.direction);
    if (b > 0) return false; // pointing away
    const float disc = b * b - c2;
    if (disc < 0) return false;
    distance = -b - std::sqrt(disc);
    normal = (ray.GetPoint(distance) - c).normalized();
    return true;
}

bool BoxCollider::IntersectRay(const Ray& ray, float& distance, Vector3& normal) const {
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    if (Collapsed(scale)) return false;
    // The object's transform is affine, so the ray parameter is the same in local space; with a
    // unit world direction it is the world distance.
    const Vector3 o = t.InverseTransformPoint(ray.origin);
    const Vector3 d = t.InverseTransformPoint(ray.origin + ray.direction) - o;
    const Vector3 half = size_ * 0.5f;
    // A negative size still gives lo below hi, because the half extents are taken without their
    // sign.
    const float lo[3] = {center().x - std::fabs(half.x), center().y - std::fabs(half.y),
                         center().z - std::fabs(half.z)};
    const float hi[3] = {center().x + std::fabs(half.x), center().y + std::fabs(half.y),
                         center().z + std::fabs(half.z)};
    const float oa[3] = {o.x, o.y, o.z};
    const float da[3] = {d.x, d.y, d.z};
    float tEnter = -Physics::kInfinity, tExit = Physics::kInfinity;
    int enterAxis = -1;
    float enterSign = 0;
    // Each axis gives the stretch of the ray between its two faces, and the ray hits when all
    // three stretches overlap: tEnter keeps the latest entry, tExit the earliest exit. For a unit
    // box at the origin and a ray from (0, 0, -5) along +z, x and y are parallel and z gives 4.5
    // and 5.5, so the ray enters at 4.5.
    for (int a = 0; a < 3; a++) {
        // Parallel to this pair of faces: dividing would give infinity or NaN, so it only matters
        // that the origin lies between them.
        if (std::fabs(da[a]) < 1e-12f) {
            if (oa[a] < lo[a] || oa[a] > hi[a]) return false;
            continue;
        }
        float t0 = (lo[a] - oa[a]) / da[a];
        float t1 = (hi[a] - oa[a]) / da[a];
        float sign = -1; // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = a;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0 || tEnter < 0) return false; // origin inside (or no entry face)
    distance = tEnter;
    Vector3 local{};
    (enterAxis == 0 ? local.x : enterAxis == 1 ? local.y : local.z) = enterSign;
    // A face normal goes through the inverse scale, then the world rotation.
    normal = (t.rotation() * Vector3(local.x / scale.x, local.y / scale.y, local.z / scale.z)).normalized();
    return true;
}

namespace Physics {

bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance) {
    // Turns away a zero direction, which leads nowhere; a unit one has a squared length of 1.
    if (ray.direction.sqrMagnitude() < 0.5f) return false;
    Collider* best = nullptr;
    float bestDistance = maxDistance;
    Vector3 bestNormal{};
    for (Collider* c : Registry<Collider>::All()) {
        if (!c->isActiveAndEnabled()) continue;
        float d;
        Vector3 n;
        // The first hit may lie exactly at maxDistance. Later ones must be strictly nearer, so a
        // tie keeps the collider met first.
        if (c->IntersectRay(ray, d, n) && (d < bestDistance || (!best && d <= bestDistance))) {
            best = c;
            bestDistance = d;
            bestNormal = n;
        }
    }
    if (!best) return false;
    if (hit) *hit = RaycastHit{best, ray.GetPoint(bestDistance), bestNormal, bestDistance};
    return true;
}

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance) {
    return Raycast(Ray(origin, direction), hit, maxDistance);
}

} // namespace Physics
} // namespace engine
