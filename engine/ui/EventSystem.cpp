/*
 * Turns one mouse button into pointer events for interface elements. Process samples the input
 * once a frame and hands over to Press, Drag or Release. Press and Release raycast into hits_, and
 * the front-most hit is walked up the hierarchy to find the object that receives the event. The
 * state of the press lives in pointer_, which is also the object receivers get by reference, so
 * what they change in it affects the steps that follow. Enabled systems register in a shared list
 * whose first entry is the current one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiState.h"

namespace engine {
namespace {

// Walks one canvas in drawing order, so hits come out back to front.
void RaycastTree(SceneObject& obj, Canvas& canvas, Vector2 screen, Vector3 world, int& depth,
                 std::vector<RaycastResult>& out) {
    // Returning here skips the whole subtree, and none of its graphics uses up a depth number.
    if (!obj.activeInHierarchy()) return;
    for (const auto& c : obj.components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->blocksRaycasts())
            return;
    for (const auto& c : obj.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled() || !g->raycastTarget()) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        // Counted before the rectangle test, so a missed graphic still takes its number: of three
        // targets with the middle one missed, the hits have depths 0 and 2.
        const int at = depth++;
        // The rectangle is in the object's local space, so the point is brought there; rotation
        // and scale need no handling of their own.
        const Vector3 local = obj.transform().InverseTransformPoint(world);
        if (!rt->rect().Contains(local.xy())) continue;
        RaycastResult r;
        r.gameObject = Ref<SceneObject>(&obj);
        r.graphic = Ref<Graphic>(g);
        r.canvas = Ref<Canvas>(&canvas);
        r.sortingOrder = canvas.sortingOrder();
        r.depth = at;
        r.screenPosition = screen;
        r.worldPosition = world;
        out.push_back(std::move(r));
    }
    for (Transform* child : obj.transform().children())
        RaycastTree(child->gameObject(), canvas, screen, world, depth, out);
}

template <class I> bool HasHandler(const SceneObject& obj) {
    for (const auto& c : obj.components())
        if (dynamic_cast<const I*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// The nearest object, from `obj` upwards, with an active receiver of the kind.
template <class I> SceneObject* GetEventHandler(SceneObject* obj) {
    // The search starts with the object itself, and a null start gives null, which is how a press
    // over nothing ends up without targets.
    for (Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
        if (HasHandler<I>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Calls every active receiver of the kind on the object.
template <class I, class F> void Execute(SceneObject* target, F&& call) {
    if (!target) return;
    // By index: a receiver may add components to its object.
    for (size_t i = 0; i < target->components().size(); i++) {
        // The component list and its size are read afresh on each pass, so a receiver added by an
        // earlier one is reached in the same call.
        Component* c = target->components()[i].get();
        auto* handler = dynamic_cast<I*>(c);
        if (!handler || !c->isActiveAndEnabled()) continue;
        try {
            call(*handler);
        } catch (const std::exception& e) {
            Log::Error("Exception in " + std::string(c->TypeName()) + " pointer event: " + e.what());
        } catch (...) {
            Log::Error("Exception in " + std::string(c->TypeName()) + " pointer event");
        }
    }
}

} // namespace

PointerEventData::PointerEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

EventSystem::EventSystem() : ui_(&Ui()), pointer_(this) {}

// Uses the state stored at construction instead of asking Ui() again, so the entry leaves the same
// list it was put in. Erasing is harmless when OnDisable has already removed it.
EventSystem::~EventSystem() {
    auto& list = ui_->eventSystems;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

EventSystem* EventSystem::current() {
    const auto& list = Ui().eventSystems;
    return list.empty() ? nullptr : list.front();
}

void EventSystem::OnEnable() {
    auto& list = ui_->eventSystems;
    // The check keeps one entry per system. A system that was disabled and enabled again goes to
    // the back, so another enabled one becomes current.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void EventSystem::OnDisable() {
    auto& list = ui_->eventSystems;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // A press seen only in part is dropped, not finished later.
    ClearPress();
}

void EventSystem::RaycastCanvases(Vector2 pointerPosition, std::vector<RaycastResult>& raycastResults) {
    raycastResults.clear();
    UiState& ui = Ui();
    Canvas::RefreshAll();
    Canvas::GetRootCanvasesInOrder(ui.canvasScratch);
    for (Canvas* canvas : ui.canvasScratch) {
        int depth = 0;
        RaycastTree(canvas->gameObject(), *canvas, pointerPosition, canvas->ScreenToWorld(pointerPosition),
                    depth, raycastResults);
    }
    // One reversal flips both the canvas order and the order within each canvas: hits A0, A1, B0
    // become B0, A1, A0.
    std::reverse(raycastResults.begin(), raycastResults.end());
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& raycastResults) const {
    RaycastCanvases(eventData.position, raycastResults);
}

void EventSystem::RaycastAll(Vector2 pointerPosition, std::vector<RaycastResult>& raycastResults) const {
    RaycastCanvases(pointerPosition, raycastResults);
}

void EventSystem::Process() {
    const Vector2 position = Input::mousePosition().xy();
    // Taken before the position is overwritten, and on frames without a press too, so the delta
    // covers one frame's movement.
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    // Down and up in the same frame run Press and then Release, so a quick tap is not lost. The
    // frame of the release sends no drag, so movement in that frame alone cannot start one.
    if (down)
        Press(position);
    else if (pressed_ && !up)
        Drag();
    if (up && pressed_) Release(position);
}

void EventSystem::Press(Vector2 position) {
    pointer_.delta = {};
    pointer_.pressPosition = position;
    pointer_.dragging = false;
    pointer_.eligibleForClick = true;
    RaycastAll(position, hits_);
    pointer_.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    pointer_.pointerPressRaycast = pointer_.pointerCurrentRaycast;
    SceneObject* hit = pointer_.pointerCurrentRaycast.gameObject.Get();
    // Set before any receiver runs: if one disables this system, ClearPress resets the flag and
    // nothing here sets it again. It is also set when nothing was hit; Drag and Release then find
    // no target.
    pressed_ = true;

    SceneObject* press = GetEventHandler<IPointerDownHandler>(hit);
    SceneObject* drag = GetEventHandler<IDragHandler>(hit);
    // An object found only through its click receiver becomes the pressed element but gets no
    // OnPointerDown, because the call below uses `press`, which is null then.
    pointer_.pointerPress = press ? press : GetEventHandler<IPointerClickHandler>(hit);
    pointer_.rawPointerPress = hit;
    pointer_.pointerDrag = drag;
    // One drag receiver that opts out is enough to drop the threshold for the whole object.
    pointer_.useDragThreshold = true;
    if (drag)
        for (const auto& c : drag->components())
            if (auto* h = dynamic_cast<const IDragHandler*>(c.get()); h && !h->UsesDragThreshold())
                pointer_.useDragThreshold = false;
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
}

void EventSystem::Drag() {
    SceneObject* drag = pointer_.pointerDrag.Get();
    if (!drag) return;
    const bool moving = pointer_.delta != Vector2{};
    if (!pointer_.dragging) {
        // Compared as squares, against the distance from the press point and not the frame's
        // delta, so slow movement adds up. With a threshold of 10, a move of (6, 8) gives 36 + 64
        // = 100 and starts the drag.
        const float threshold = static_cast<float>(pixelDragThreshold_);
        const bool start =
            pointer_.useDragThreshold
                ? (pointer_.position - pointer_.pressPosition).sqrMagnitude() >= threshold * threshold
                : moving;
        if (!start) return;
        pointer_.dragging = true;
        // A drag handled elsewhere ends the press: the pressed element lets go and will not click.
        SceneObject* press = pointer_.pointerPress.Get();
        // An object that is both pressed element and drag target keeps its press, so it can still
        // be clicked after a drag. Otherwise the press is cleared after OnPointerUp, so Release
        // does not send a second one.
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
            pointer_.eligibleForClick = false;
            pointer_.pointerPress = nullptr;
            pointer_.rawPointerPress = nullptr;
        }
    } else if (!moving) {
        return;
    }
    // In the first call the delta holds only this frame's movement; the full distance is position
    // minus pressPosition.
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::Release(Vector2 position) {
    RaycastAll(position, hits_);
    pointer_.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    SceneObject* hit = pointer_.pointerCurrentRaycast.gameObject.Get();

    SceneObject* press = pointer_.pointerPress.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    SceneObject* clickTarget = GetEventHandler<IPointerClickHandler>(hit);
    // Eligibility is read after OnPointerUp has run, so a receiver can still cancel the click
    // there.
    if (press && press == clickTarget && pointer_.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    if (pointer_.dragging)
        Execute<IEndDragHandler>(pointer_.pointerDrag.Get(),
                                 [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });

    // Comes last because the receivers above read the press fields.
    ClearPress();
}

// Sends no events itself. The position stays, so the next delta continues from it.
void EventSystem::ClearPress() {
    pressed_ = false;
    pointer_.eligibleForClick = false;
    pointer_.dragging = false;
    pointer_.pointerPress = nullptr;
    pointer_.rawPointerPress = nullptr;
    pointer_.pointerDrag = nullptr;
}

} // namespace engine
