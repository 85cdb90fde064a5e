/*
 * Turns the position change since the last frame into a target rotation and eases the object
 * towards it. Start records the first position, so the first frame does not see a false jump.
 */
#include "Scripts/MiniScripts/Follower.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace {
constexpr float kStill = 0.00001f;
constexpr float kBlendRate = 15.0f;
constexpr float kMaxTilt = 25.0f;

// Euler angles may come as 0 to 360: 350 becomes -10, which the tilt limit then leaves alone
// instead of cutting to 25.
float Signed(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}
} // namespace

void Follower::Start() {
    _oldPos = transform().position();
}

void Follower::Update() {
    const engine::Vector3 pos = transform().position();
    const engine::Vector3 d = pos - _oldPos;
    const float length = d.magnitude();
    const engine::Vector3 n = length > kStill ? d / length : engine::Vector3{};
    // Looking along the world forward axis with the top away from the motion; a still object's zero
    // hint gives the upright orientation.
    const engine::Quaternion target = engine::Quaternion::LookRotation(engine::Vector3::forward(), -n);
    // At 60 frames a second this is 0.25; frames over 1/15 s stop at 1.
    const float blend = std::min(engine::Time::deltaTime() * kBlendRate, 1.0f);
    const engine::Vector3 e = engine::Quaternion::Lerp(transform().rotation(), target, blend).eulerAngles();
    transform().SetRotation(engine::Quaternion::Euler(std::clamp(Signed(e.x), -kMaxTilt, kMaxTilt),
                                                      std::clamp(Signed(e.y), -kMaxTilt, kMaxTilt),
                                                      std::clamp(Signed(e.z), -kMaxTilt, kMaxTilt)));
    _oldPos = transform().position();
}
