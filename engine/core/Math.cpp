/*
 * Implements the longer vector and quaternion operations: conversion to Euler angles in degrees,
 * stepping towards a point, blending, and building rotations from directions. Rotations built here
 * end in normalized() or AngleAxis, or fall back to identity when the input gives no direction.
 * The Euler formulas expect a unit quaternion.
 */
#include "engine/core/Math.h"

namespace engine {

namespace {
float Wrap360(float deg) {
    // fmod keeps the sign of its input, so -90 stays -90 and the next step makes it 270. Values
    // within 1e-4 of a full turn become 0, which hides rounding noise.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
} // namespace

Vector3 Quaternion::eulerAngles() const {
    // Matrix of q = qY*qX*qZ; pitch from m12, then yaw and roll.
    const float m12 = 2.0f * (y * z - w * x);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Gimbal lock: put the whole remaining turn into yaw.
        ex = sx > 0 ? kPi / 2 : -kPi / 2;
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0.0f;
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 to = target - current;
    const float sq = to.sqrMagnitude();
    // Squares are compared to avoid a root, so the sign needs its own test: a negative step moves
    // away from the target. The zero test prevents a division by zero below.
    if (sq == 0.0f || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + to * (maxDistanceDelta / std::sqrt(sq));
}

Quaternion Quaternion::normalized() const {
    const float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation; blend towards the nearer one.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    // A straight blend is shorter than unit length. Halfway from identity to a half turn about y
    // gives (0, 0.5, 0, 0.5), which normalises to a quarter turn.
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 f = from.normalized(), t = to.normalized();
    if (f.sqrMagnitude() == 0 || t.sqrMagnitude() == 0) return identity();
    const float d = Vector3::Dot(f, t);
    // Here the cross product and 1 + d both approach zero, leaving no usable axis.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis at a right angle to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), f);
        if (axis.sqrMagnitude() < 1e-8f) axis = Vector3::Cross(Vector3::up(), f);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(f, t);
    // Adding 1 to the cosine halves the angle: at a right angle w equals the length of c, giving
    // 90 degrees.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    // With upwards zero or parallel to forward there is no sideways axis, so the direct turn from
    // forward is used.
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r.normalized();
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f, read back as a quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is large enough, keeping the division
    // stable. A half turn about y has trace -1 and m11 = 1, so s = 4 and y = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

} // namespace engine
