#pragma once
// Velocity edits on a physics body: keep the speed and turn, or keep the direction and set the speed.
#include "engine/physics/Rigidbody.h"

namespace Kelo::RigidbodyExtensions {

// A direction of length 1e-5 or less stops the body.
void ChangeDirection(engine::Rigidbody& rb, engine::Vector3 direction);
// A body moving at 1e-5 or less comes to rest.
void NormalizeVelocity(engine::Rigidbody& rb, float magnitude = 1);

} // namespace Kelo::RigidbodyExtensions
