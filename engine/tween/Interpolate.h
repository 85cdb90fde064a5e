#pragma once
// Rotation blending shared by the tweens and the layout animator.
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// Spherical blend the short way round; t outside 0..1 extrapolates (for overshooting eases).
inline Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    float d = Quaternion::Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1 - t, wb = t;
    if (d < 0.9995f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    const Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : b;
}

} // namespace engine
