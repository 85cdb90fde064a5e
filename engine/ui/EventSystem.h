#pragma once
// The interface event system: raycasts the pointer against the canvases and routes presses, drags and
// releases to the elements under it.
//
// Raycast: every active, enabled graphic of an active, enabled root canvas that takes raycasts and
// whose rectangle holds the point is hit, visible or not (alpha 0 counts). A canvas group that does not
// block raycasts hides its subtree. Results come front-most first: canvases by sort order, then later
// siblings over earlier ones and children over their parents.
//
// Routing (once per frame, in the input phase, by the current event system):
// - press: the pressed element is the nearest object, from the top hit upwards, with a press receiver
//   (else with a click receiver); it gets the press. The drag target is the nearest with a drag receiver.
// - while held: once the pointer has moved `pixelDragThreshold` pixels from the press (at once for
//   receivers that want no threshold), drags go to the drag target; when that is not the pressed
//   element, the pressed element gets its release then and no click.
// - release: the pressed element gets the release wherever the pointer is; it gets a click when the
//   release's nearest click receiver is the pressed element; a running drag gets its end.
// Receivers are components that implement the interfaces below; only active, enabled ones are called.
// A receiver that throws is logged and the routing goes on.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Canvas;
class Graphic;
class EventSystem;
struct UiState;

struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    int sortingOrder = 0;
    int depth = 0; // draw position within its canvas: higher is in front
    Vector2 screenPosition{};
    Vector3 worldPosition{};
    bool isValid() const { return static_cast<bool>(gameObject); }
};

class PointerEventData {
public:
    explicit PointerEventData(EventSystem* eventSystem = nullptr);
    EventSystem* eventSystem() const { return eventSystem_.Get(); }

    Vector2 position{};      // screen pixels, origin bottom-left
    Vector2 delta{};         // since the previous frame
    Vector2 pressPosition{}; // where the current press began
    int button = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    Ref<SceneObject> pointerPress;    // the pressed element
    Ref<SceneObject> rawPointerPress; // the object hit by the press
    Ref<SceneObject> pointerDrag;     // the drag target
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

private:
    Ref<EventSystem> eventSystem_;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
    // False: drags start with the first movement (a slider follows the pointer at once).
    virtual bool UsesDragThreshold() const { return true; }
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class EventSystem : public Component {
    KELO_TYPE(EventSystem)
public:
    EventSystem();
    ~EventSystem() override;

    // The first enabled event system of the loaded scenes (in the order they were enabled), or null.
    static EventSystem* current();

    // Movement in screen pixels before a press becomes a drag.
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

    // Fills `raycastResults` (emptied first) with every hit at the position, front-most first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults) const;
    void RaycastAll(Vector2 pointerPosition, std::vector<RaycastResult>& raycastResults) const;
    // The same over the current runtime's canvases, without an event system.
    static void RaycastCanvases(Vector2 pointerPosition, std::vector<RaycastResult>& raycastResults);

    // The pointer as the routing last saw it.
    const PointerEventData& pointerData() const { return pointer_; }
    // One frame of routing from the pointer state (run by the interface's frame system).
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Press(Vector2 position);
    void Drag();
    void Release(Vector2 position);
    // Forgets the current press, drag and click candidate.
    void ClearPress();

    UiState* ui_;
    int pixelDragThreshold_ = 10;
    PointerEventData pointer_;
    std::vector<RaycastResult> hits_;
    bool pressed_ = false;
};

} // namespace engine
