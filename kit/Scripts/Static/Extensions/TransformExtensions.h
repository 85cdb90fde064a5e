#pragma once
// Transform resets.
#include "engine/core/SceneObject.h"

namespace Kelo::TransformExtensions {

// World position zero, then local rotation the identity, then local scale one.
inline void ResetPosition(engine::Transform& t) {
    t.SetPosition({});
}
inline void ResetRotation(engine::Transform& t) {
    t.SetLocalRotation(engine::Quaternion::identity());
}
inline void ResetScale(engine::Transform& t) {
    t.SetLocalScale(engine::Vector3::one());
}
inline void ResetTransformation(engine::Transform& t) {
    ResetPosition(t);
    ResetRotation(t);
    ResetScale(t);
}

} // namespace Kelo::TransformExtensions
