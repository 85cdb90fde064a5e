#pragma once
// The rectangle of an interface element, kept beside its scene object's Transform.
//
// The Transform stays the one source of the element's place: the anchored position is read from and
// written to the Transform's local position, so code that moves the Transform (a dragged widget, a
// pointer hand placed at a screen point) and code that reads the anchored position agree. Scale and
// sibling order are the Transform's too (`transform().SetAsFirstSibling()` puts an element behind its
// siblings). On a screen-space overlay canvas world positions are screen pixels.
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Ray.h"

namespace engine {

class Camera;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included; a rectangle of negative size holds nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
    KELO_TYPE(RectTransform)
public:
    // The object's rect transform, added when it has none.
    static RectTransform* Of(SceneObject& obj);

    // Normalised points of the parent's rectangle that the corners are tied to.
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    // The normalised point of the own rectangle that sits at the local position.
    Vector2 pivot() const { return pivot_; }
    // The size beyond the anchors' span.
    Vector2 sizeDelta() const { return sizeDelta_; }
    // The pivot's place relative to the anchors' reference point (read from the Transform).
    Vector2 anchoredPosition() const;

    // Each setter keeps the anchored position of this element and of every element below it, so a
    // change moves and sizes the rectangle the way the values read.
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);

    // The rectangle in the element's own local space (the pivot at the origin). A root canvas's
    // rectangle is the window in canvas units.
    Rect rect() const;
    // World corners, in the order bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;

    // The rectangle an element's anchors refer to: its parent's, or an empty one at the origin.
    static Rect ParentRect(const Transform& t);

    // The children keep their anchored positions after this rectangle changed from `oldRect` (a root
    // canvas calls it when the window's shape changes).
    void ChildrenFollow(const Rect& oldRect);

private:
    template <class F> void ChangeKeepingPositions(F&& change);
    Rect RectIn(const Rect& parent) const;
    Vector2 AnchorReferenceIn(const Rect& parent) const;
    // Keeps this element's anchored position after its parent's rectangle changed from `oldParent`.
    void FollowParent(const Rect& oldParent);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
};

namespace RectTransformUtility {
// The ray through a screen point: the camera's, or a ray along +z from z = -100 without a camera.
Ray ScreenPointToRay(const Camera* cam, Vector2 screenPoint);
// Where that ray meets the plane of the element's rectangle; false (and the origin) when it does not.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* cam,
                                        Vector3& worldPoint);
} // namespace RectTransformUtility

} // namespace engine
