#pragma once
// Sits beside a CircleLayout. When the layout changes (a child comes or goes, or a child's place
// on the ring moves to another slot), the children ease from where they are to their new places
// over `duration`, along `curve`, instead of jumping; a place that only turns with the start angle
// follows it at once. Switched off and on with the layout: the first layout after switching on
// places the children at once.
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/AnimationCurve.h"

namespace engine {

class CircleLayout;

class CurveAnimator : public Component {
    KELO_TYPE(CurveAnimator)
public:
    float duration = 0.25f;
    // Progress 0..1 to the fraction of the way covered.
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);

    // Some child is still easing.
    bool Moving() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CircleLayout;
    // One child's place in a layout pass; `slot` says which place on the ring it holds.
    void Place(Transform& child, float slot, Vector3 position, Quaternion rotation, float dt);
    // Forgets children that were not placed in this pass.
    void EndPass();

    struct Track {
        Ref<SceneObject> child;
        float slot = 0;
        Vector3 fromPosition;
        Quaternion fromRotation;
        float elapsed = 0;
        bool moving = false;
        bool seen = false;
    };
    PoolVector<Track> tracks_; // from the block pool, as a layout's lists
    bool primed_ = false;
};

} // namespace engine
