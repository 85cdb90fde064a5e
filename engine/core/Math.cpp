#include "engine/core/Math.h"

namespace engine {

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
} // namespace

Vector3 Quaternion::eulerAngles() const {
    // Matrix of q = qY*qX*qZ; pitch from m12, then yaw and roll.
    const float m12 = 2.0f * (y * z - w * x);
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

} // namespace engine
