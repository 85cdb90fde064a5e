/*
 * Eases children from where they stand to the places a layout gives them. A layout calls Place for
 * each child and then EndPass once; a track per child remembers its slot, starting pose and
 * elapsed time between passes. A changed slot starts an ease, while a changed target alone does
 * not.
 */
#include "engine/layout/CurveAnimator.h"

#include <algorithm>

#include "engine/tween/Interpolate.h"

namespace engine {

// Starting unprimed makes the first pass after enabling put children straight into place.
void CurveAnimator::OnEnable() {
    tracks_.clear();
    primed_ = false;
}

void CurveAnimator::OnDisable() {
    tracks_.clear();
}

bool CurveAnimator::Moving() const {
    return std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.moving; });
}

void CurveAnimator::Place(Transform& child, float slot, Vector3 position, Quaternion rotation, float dt) {
    SceneObject* obj = &child.gameObject();
    auto it =
        std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.child.Get() == obj; });
    const bool fresh = it == tracks_.end();
    if (fresh) {
        tracks_.emplace_back();
        it = tracks_.end() - 1;
        it->child = Ref<SceneObject>(obj);
    }
    Track& t = *it;
    t.seen = true;
    if (fresh || t.slot != slot) {
        // A new place: start from where the child stands now.
        t.slot = slot;
        t.fromPosition = child.localPosition();
        t.fromRotation = child.localRotation();
        t.elapsed = 0;
        // A child that appears after the first pass eases in; in the first pass it snaps.
        t.moving = primed_;
    } else if (t.moving) {
        t.elapsed += dt;
    }
    if (t.moving && duration > 0 && t.elapsed < duration) {
        // The target is taken afresh on each call, so an ease follows a moving target. With
        // duration 0.5 and elapsed 0.25 the curve is read at 0.5.
        const float w = curve.Evaluate(t.elapsed / duration);
        child.SetLocalPosition(Vector3::LerpUnclamped(t.fromPosition, position, w));
        child.SetLocalRotation(Slerp(t.fromRotation, rotation, w));
        return;
    }
    t.moving = false;
    child.SetLocalPosition(position);
    child.SetLocalRotation(rotation);
}

void CurveAnimator::EndPass() {
    // A child not placed in this pass loses its track, and counts as new if it returns.
    std::erase_if(tracks_, [](const Track& t) { return !t.seen; });
    for (Track& t : tracks_)
        t.seen = false;
    primed_ = true;
}

} // namespace engine
