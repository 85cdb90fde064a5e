/*
 * Detaches the piece from its parent at start, lifts it along the parent's up axis, and then runs
 * its cloth only around movement. A move enables the cloth and restarts a one-second countdown in
 * t; when that runs out, the cloth is disabled.
 */
#include "Scripts/GameSystems/LeafSystem/LeafPhysics.h"

#include "engine/core/Runtime.h"

namespace {
constexpr float kLift = 1.3f;
constexpr float kIdleMin = 0.9f;
constexpr float kIdleMax = 1.5f;
constexpr float kStillSq = 1e-10f;
} // namespace

void LeafPhysics::Start() {
    engine::Transform* parent = transform().parent();
    _parent = parent ? &parent->gameObject() : nullptr;
    transform().SetParent(nullptr, true);
    if (parent) transform().SetPosition(parent->position() + parent->up() * kLift);
    _startPosition = transform().position();
    oldpos = _startPosition;
    t = engine::Runtime::Current().random().Range(kIdleMin, kIdleMax);
}

void LeafPhysics::Update() {
    engine::Cloth* c = cloth.Get();
    const engine::Vector3 pos = transform().position();
    // oldpos changes only here, so slow drift adds up until it passes the threshold of 1e-5 units.
    if ((pos - oldpos).sqrMagnitude() >= kStillSq) {
        t = 1;
        if (c) c->SetEnabled(true);
        oldpos = pos;
    } else if (t > 0) {
        t -= engine::Time::deltaTime();
    } else if (c) {
        c->SetEnabled(false);
    }
}
