#pragma once
// Lays the children out on a circle in the object's local x-y plane, by sibling index. Child i
// stands at angle StartAtDegrees() + i × step (step: Spacing(), or 360 / count when the spacing is
// 0), measured about local z from the local up axis; its local z rotation is that angle, so its
// up axis points outwards and its local position is Radius() along it. With an enabled
// CurveAnimator on the same object, changes of place are eased.
#include "engine/layout/LayoutGroup.h"

namespace engine {

class CurveAnimator;

class CircleLayout : public LayoutGroup {
    KELO_TYPE(CircleLayout)
public:
    float StartAtDegrees() const { return startAtDegrees_; }
    // Turns the circle; re-lays the children at once while switched on (and not while off).
    void SetStartAtDegrees(float degrees);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // Degrees between neighbours; 0 spreads the children evenly around the whole circle.
    float Spacing() const { return spacing_; }
    void SetSpacing(float degrees);

protected:
    void Lay(const Children& children, float dt) override;
    bool Animating() const override;

private:
    CurveAnimator* Animator() const;

    float startAtDegrees_ = 0;
    float radius_ = 1;
    float spacing_ = 0;
};

} // namespace engine
