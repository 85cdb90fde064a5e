/*
 * Pointer handlers and code setters funnel into one path per widget: Toggle changes through
 * SetIsOn, Slider through Set. Each of these stores the new value and updates the visuals before
 * it runs the event, so a listener that reads the widget sees the finished state. Pointer handlers
 * check IsInteractable when the event arrives, while the setters work on a disabled widget too.
 */
#include "engine/ui/Widgets.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// ---------------------------------------------------------------- selectable

void Selectable::Awake() {
    RectTransform::Of(gameObject());
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    // A press on a widget that is not interactable leaves it unpressed, but the release clears the
    // flag without asking, so a widget disabled in mid-press does not stay pressed.
    pressed_ = IsInteractable();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

// ---------------------------------------------------------------- button

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// ---------------------------------------------------------------- toggle

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    ShowMark();
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = Ref<Graphic>(g);
    ShowMark();
}

void Toggle::ShowMark() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

// ---------------------------------------------------------------- slider

float Slider::Clamp(float v) const {
    // Written out so that bounds in the wrong order still give a value (the minimum wins).
    if (v < minValue_) return minValue_;
    if (v > maxValue_) return maxValue_;
    return v;
}

void Slider::Set(float v, bool notify) {
    const float next = Clamp(v);
    // Compared after clamping: with bounds 0 to 1 and a value of 1, setting 3 gives 1 again and
    // runs no event.
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetMinValue(float v) {
    if (v == minValue_) return;
    minValue_ = v;
    Set(value_, true);
    // Needed even when the value stays, because Set then returns early although the proportion
    // moved: a value of 5 in 0 to 10 sits at 0.5, but at 0 once the minimum is 5.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    if (std::fabs(span) < 1e-12f) return 0;
    const float t = (value_ - minValue_) / span;
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

void Slider::SetNormalizedValue(float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    SetValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = Ref<RectTransform>(r);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = Ref<RectTransform>(r);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // Only the horizontal anchors change; the vertical ones keep their layout.
        lo.x = 0;
        hi.x = t;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo.x = hi.x = t;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    // The area the value spans: the fill's parent when there is one, else the slider.
    const RectTransform* area = GetComponent<RectTransform>();
    // Anchors are fractions of the parent, so measuring against the fill's parent puts the fill's
    // edge under the pointer.
    if (const RectTransform* fill = fillRect_.Get())
        if (const Transform* p = fill->transform().parent())
            if (const auto* r = p->gameObject().GetComponent<RectTransform>()) area = r;
    const Canvas* canvas = Canvas::RootOf(transform());
    if (!area || !canvas) return;
    const Rect r = area->rect();
    if (r.width <= 0) return;
    const Vector3 local = area->transform().InverseTransformPoint(canvas->ScreenToWorld(eventData.position));
    // With a width of 200 and a left edge at -100, a local x of -50 gives 50 / 200 = 0.25.
    SetNormalizedValue((local.x - r.xMin()) / r.width);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) SetFromPointer(eventData);
}

} // namespace engine
