/*
 * Turns the cloth on when the position changes between frames and off after a random idle time
 * without movement; a start countdown comes before both and holds the cloth off.
 */
#include "Scripts/Cloth/ClothManager.h"

#include "engine/core/Runtime.h"

namespace {
constexpr float kStartDelay = 1.0f;
constexpr float kIdleMin = 0.3f;
constexpr float kIdleMax = 0.7f;
// Below this squared distance the leaf counts as still.
constexpr float kStillSq = 1e-10f;

float IdleCountdown() {
    return engine::Runtime::Current().random().Range(kIdleMin, kIdleMax);
}
} // namespace

void ClothManager::SetCloth(bool on) {
    if (engine::Cloth* c = cloth.Get())
        if (c->enabled() != on) c->SetEnabled(on);
}

void ClothManager::ClothReset() {
    startTimer = kStartDelay;
    SetCloth(false);
}

void ClothManager::Start() {
    startTimer = kStartDelay;
    SetCloth(false);
    oldpos = transform().position();
    _t = IdleCountdown();
}

void ClothManager::Update() {
    // While block is set the timers stand still and the cloth keeps its present state.
    if (block) return;
    if (startTimer > 0) {
        SetCloth(false);
        startTimer -= engine::Time::deltaTime();
        return;
    }
    const engine::Vector3 pos = transform().position();
    if ((pos - oldpos).sqrMagnitude() >= kStillSq) {
        // oldpos follows only a step that counts as movement, so a slow drift adds up until it
        // passes the threshold.
        oldpos = pos;
        _t = IdleCountdown();
        SetCloth(true);
    } else if (_t > 0) {
        _t -= engine::Time::deltaTime();
    } else {
        SetCloth(false);
    }
}
