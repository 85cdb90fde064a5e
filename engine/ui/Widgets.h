#pragma once
// Buttons, toggles and sliders. Each reacts only while it is interactable: its own flag set and every
// canvas group above it interactable (and the component active and enabled).
#include "engine/core/SceneObject.h"
#include "engine/ui/Event.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Graphic;
class RectTransform;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    std::string_view TypeName() const override { return "Selectable"; }

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool IsInteractable() const;

    // Held down by the pointer right now.
    bool isPressed() const { return pressed_; }
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

protected:
    void Awake() override;

private:
    bool interactable_ = true;
    bool pressed_ = false;
};

// Clicks on a press and a release over it.
class Button : public Selectable, public IPointerClickHandler {
    KELO_TYPE(Button)
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& eventData) override;
};

// Flips on a click. The value event runs on every real change, also one made by code.
class Toggle : public Selectable, public IPointerClickHandler {
    KELO_TYPE(Toggle)
public:
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    // The mark shown while on (its component switch follows the value).
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& eventData) override;

private:
    void ShowMark();
    bool isOn_ = true;
    Ref<Graphic> graphic_;
};

// A value between a minimum and a maximum, left to right. The value is clamped, and clamped again when
// the bounds change; the value event runs only when the value really changes. A press or a drag sets the
// value from the pointer's place along the slider (the fill's parent, else the slider itself).
class Slider : public Selectable, public IDragHandler {
    KELO_TYPE(Slider)
public:
    Event<float> onValueChanged;

    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    float value() const { return value_; }
    void SetValue(float v);
    // 0 at the minimum, 1 at the maximum (0 when the bounds are equal).
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    // The fill's right edge and the handle follow the value through their anchors.
    RectTransform* fillRect() const { return fillRect_.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    bool UsesDragThreshold() const override { return false; }

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& eventData);

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
};

} // namespace engine
