#pragma once
// Colliders and the ray query that tap input uses. Shapes are in the object's local space and
// follow its world pose and scale.
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Ray.h"

namespace engine {

class Collider : public Component {
public:
    Collider();
    ~Collider() override;
    std::string_view TypeName() const override { return "Collider"; }

    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c) { center_ = c; }

    // Distance along the ray to where it enters the shape; false when it misses, when the shape
    // has collapsed (a zero scale) or when the origin is inside it (the ray leaves, it never enters).
    virtual bool IntersectRay(const Ray& ray, float& distance, Vector3& normal) const = 0;

private:
    Vector3 center_{};
    Registry<Collider> registry_{this};
};

class SphereCollider : public Collider {
    KELO_TYPE(SphereCollider)
public:
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    // The world radius: the local radius times the largest axis of the world scale.
    float worldRadius() const;
    bool IntersectRay(const Ray& ray, float& distance, Vector3& normal) const override;

private:
    float radius_ = 0.5f;
};

class BoxCollider : public Collider {
    KELO_TYPE(BoxCollider)
public:
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s) { size_ = s; }
    bool IntersectRay(const Ray& ray, float& distance, Vector3& normal) const override;

private:
    Vector3 size_{1, 1, 1};
};

// What a ray query hit. Read it in the frame of the query; keep a Ref to anything held longer.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;

    SceneObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

namespace Physics {
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest collider the ray enters within maxDistance. Disabled colliders, colliders of
// inactive objects and of templates are skipped; on equal distances the older collider wins.
bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity);
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance = kInfinity);
} // namespace Physics

} // namespace engine
