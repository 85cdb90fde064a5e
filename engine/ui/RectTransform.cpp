/*
 * Works out rectangles and positions from anchors, pivot and size delta, and intersects screen
 * points with an element's plane. Rectangle and anchored position are computed on demand from the
 * parent's rectangle, recursively up to a root canvas, whose rectangle dates from its last
 * Refresh. The Transform stores only the resulting local position, so a changed rectangle moves
 * nothing by itself. The setters, through ChangeKeepingPositions, and Canvas::Refresh therefore
 * call ChildrenFollow with the old rectangle, and the update runs down the tree until a rectangle
 * comes out unchanged.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

Vector2 LerpPoint(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// A canvas nested in another gives null here, so it is laid out by its anchors like any other
// element.
const Canvas* RootCanvasOn(const SceneObject& obj) {
    const Canvas* c = obj.GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

} // namespace

RectTransform* RectTransform::Of(SceneObject& obj) {
    if (auto* r = obj.GetComponent<RectTransform>()) return r;
    return obj.AddComponent<RectTransform>();
}

// Without a parent, or under one with no rectangle, the result is empty: the anchors then add
// nothing and the size is just sizeDelta.
Rect RectTransform::ParentRect(const Transform& t) {
    const Transform* p = t.parent();
    if (!p) return {};
    const SceneObject& po = p->gameObject();
    if (const Canvas* c = RootCanvasOn(po)) return c->canvasRect();
    if (const auto* r = po.GetComponent<RectTransform>()) return r->rect();
    return {};
}

Rect RectTransform::RectIn(const Rect& parent) const {
    // Anchors 0 to 1 in a parent 1080 wide with a sizeDelta of -40 give a width of 1040; a pivot
    // of 0.5 puts the left edge at -520, since the pivot is the local origin.
    const Vector2 size{parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                       parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReferenceIn(const Rect& parent) const {
    const Vector2 lo{parent.x + parent.width * anchorMin_.x, parent.y + parent.height * anchorMin_.y};
    const Vector2 hi{parent.x + parent.width * anchorMax_.x, parent.y + parent.height * anchorMax_.y};
    // In a parent running from -540 to 540, anchors 0 to 1 with pivot 0.5 give 0, while both
    // anchors at 1 give 540 whatever the pivot.
    return LerpPoint(lo, hi, pivot_);
}

Rect RectTransform::rect() const {
    if (const Canvas* c = RootCanvasOn(gameObject())) return c->canvasRect();
    return RectIn(ParentRect(transform()));
}

Vector2 RectTransform::anchoredPosition() const {
    return transform().localPosition().xy() - AnchorReferenceIn(ParentRect(transform()));
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    const Vector2 local = AnchorReferenceIn(ParentRect(transform())) + v;
    const Vector3 old = transform().localPosition();
    transform().SetLocalPosition({local.x, local.y, old.z});
}

// The anchored position and old rectangle must be read before the change, since both depend on the
// fields it edits. Moving both anchors from 0.5 to 1 in a centred parent 1080 wide shifts the
// reference from 0 to 540, so an element at local 10 goes to 550.
template <class F> void RectTransform::ChangeKeepingPositions(F&& change) {
    const Rect parent = ParentRect(transform());
    const Vector2 anchored = transform().localPosition().xy() - AnchorReferenceIn(parent);
    const Rect oldRect = rect();
    change();
    SetAnchoredPosition(anchored);
    ChildrenFollow(oldRect);
}

void RectTransform::ChildrenFollow(const Rect& oldRect) {
    if (rect() == oldRect) return;
    // Children without a RectTransform keep their local position, and the update does not go below
    // them.
    for (Transform* child : transform().children())
        if (auto* r = child->gameObject().GetComponent<RectTransform>()) r->FollowParent(oldRect);
}

void RectTransform::FollowParent(const Rect& oldParent) {
    if (RootCanvasOn(gameObject())) return; // a canvas places itself
    // The parent already has its new rectangle, so rect() would give the new one here too; the old
    // one is rebuilt from oldParent. If a centred parent grows from 1920 to 2400 high, a child 50
    // below its top edge moves from local y 910 to 1150.
    const Rect oldRect = RectIn(oldParent);
    const Vector2 anchored = transform().localPosition().xy() - AnchorReferenceIn(oldParent);
    SetAnchoredPosition(anchored);
    ChildrenFollow(oldRect);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    ChangeKeepingPositions([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
    ChangeKeepingPositions([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    ChangeKeepingPositions([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vector2 v) {
    ChangeKeepingPositions([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vector2 v) {
    ChangeKeepingPositions([&] { sizeDelta_ = v; });
}

// Corners run bottom-left, top-left, top-right, bottom-right in the element's own axes.
void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    const Transform& t = transform();
    corners[0] = t.TransformPoint({r.xMin(), r.yMin(), 0});
    corners[1] = t.TransformPoint({r.xMin(), r.yMax(), 0});
    corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
    corners[3] = t.TransformPoint({r.xMax(), r.yMin(), 0});
}

namespace RectTransformUtility {

Ray ScreenPointToRay(const Camera* cam, Vector2 screenPoint) {
    if (cam) return cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    // Without a camera, world positions are taken as screen pixels, so the ray runs straight
    // forward from the point; a plane behind its start is not hit.
    return Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward());
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* cam,
                                        Vector3& worldPoint) {
    // The test is against the endless plane, not the rectangle's edges, and worldPoint stays zero
    // when it fails.
    worldPoint = Vector3::zero();
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    const Vector3 normal = rect.transform().rotation() * Vector3(0, 0, -1);
    const Vector3 onPlane = rect.transform().position();
    const float towards = Vector3::Dot(ray.direction, normal);
    const float offset = Vector3::Dot(onPlane - ray.origin, normal);
    // A ray that starts on the plane meets it where it starts.
    if (std::fabs(offset) < 1e-6f) {
        worldPoint = ray.origin;
        return true;
    }
    // The ray runs parallel to the plane and, after the check above, does not start on it, so they
    // never meet.
    if (std::fabs(towards) < 1e-6f) return false;
    // Both terms change sign with the normal, so the plane is hit from either side.
    const float distance = offset / towards;
    if (distance <= 0) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

} // namespace RectTransformUtility
} // namespace engine
