/*
 * Computes an angle for each child and turns it into a local position and rotation. These go
 * straight to the transform, or through an enabled CurveAnimator, whose Place calls are closed by
 * one EndPass per layout pass.
 */
#include "engine/layout/CircleLayout.h"

#include <cmath>

#include "engine/layout/CurveAnimator.h"

namespace engine {

void CircleLayout::SetStartAtDegrees(float degrees) {
    startAtDegrees_ = degrees;
    Relayout();
}

void CircleLayout::SetRadius(float radius) {
    radius_ = radius;
    Relayout();
}

void CircleLayout::SetSpacing(float degrees) {
    spacing_ = degrees;
    Relayout();
}

CurveAnimator* CircleLayout::Animator() const {
    CurveAnimator* a = GetComponent<CurveAnimator>();
    return a && a->isActiveAndEnabled() ? a : nullptr;
}

bool CircleLayout::Animating() const {
    const CurveAnimator* a = Animator();
    return a && a->Moving();
}

void CircleLayout::Lay(const Children& children, float dt) {
    if (children.empty()) {
        // An empty pass must still be ended, so the animator forgets the children that left.
        if (CurveAnimator* a = Animator()) a->EndPass();
        return;
    }
    const float step = spacing_ != 0 ? spacing_ : 360.0f / static_cast<float>(children.size());
    // The start angle grows without bound as the game turns the circle; wrap it for precision.
    const float start = std::fmod(startAtDegrees_, 360.0f);
    CurveAnimator* animator = Animator();
    for (size_t i = 0; i < children.size(); i++) {
        const float slot = step * static_cast<float>(i);
        const float angle = start + slot;
        const float rad = angle * kDeg2Rad;
        // Angle 0 is straight up and angles grow counter-clockwise: with four children and a start
        // of 450, the start wraps to 90, so child 0 stands at (-radius, 0) and child 1, at 180, at
        // (0, -radius).
        const Vector3 position{-std::sin(rad) * radius_, std::cos(rad) * radius_, 0};
        const Quaternion rotation = Quaternion::Euler(0, 0, angle);
        if (animator)
            animator->Place(*children[i], slot, position, rotation, dt);
        else {
            children[i]->SetLocalPosition(position);
            children[i]->SetLocalRotation(rotation);
        }
    }
    if (animator) animator->EndPass();
}

} // namespace engine
