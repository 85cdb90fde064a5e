/*
 * Rewrites a body's velocity as a unit direction times a speed.
 */
#include "Scripts/Static/Extensions/RigidbodyExtensions.h"

namespace Kelo::RigidbodyExtensions {

namespace {
// Very short vectors become zero, which avoids dividing by a length near or equal to zero.
engine::Vector3 Unit(engine::Vector3 v) {
    const float m = v.magnitude();
    return m > 1e-5f ? v / m : engine::Vector3{};
}
} // namespace

void ChangeDirection(engine::Rigidbody& rb, engine::Vector3 direction) {
    rb.SetVelocity(Unit(direction) * rb.velocity().magnitude());
}

void NormalizeVelocity(engine::Rigidbody& rb, float magnitude) {
    rb.SetVelocity(Unit(rb.velocity()) * magnitude);
}

} // namespace Kelo::RigidbodyExtensions
