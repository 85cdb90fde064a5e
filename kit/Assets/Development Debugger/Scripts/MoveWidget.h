#pragma once
// A widget the player can drag around its canvas; it remembers where it was left, and a press that
// does not move it is a tap.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

class MoveWidget : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
    KELO_TYPE(MoveWidget)
public:
    static constexpr const char* POSITION_X = "DebugWidgetPositionX";
    static constexpr const char* POSITION_Y = "DebugWidgetPositionY";

    // Set in the scene: what is moved.
    engine::Ref<engine::RectTransform> _panel;
    // Set in the scene: what a tap on the widget does.
    engine::Event<> onClick;

    // Stores the panel's anchored position.
    void SavePosition();
    // The stored position, or the default one when none is stored or the stored one is unusable
    // (not a finite number, or a place outside the canvas where the widget could not be reached).
    void LoadPosition();
    void ResetPosition();

    engine::Vector3 defaultPosition() const { return _defaultPosition; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    // Whether the panel's pivot lies on its root canvas at that anchored position.
    bool OnCanvas(engine::Vector2 anchored) const;

    engine::Vector3 _defaultPosition{};
    bool _isDrag = false;
};
