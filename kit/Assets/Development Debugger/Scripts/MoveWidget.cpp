/*
 * Moves a panel with the pointer, stores its anchored position in Prefs when a drag ends and
 * restores it whenever the component is enabled. Awake has to record the scene position before the
 * first load, because that is the fallback when nothing usable is stored. A press clears the drag
 * flag, a drag sets it, and the release invokes onClick only if it is still clear.
 */
#include "Assets/Development Debugger/Scripts/MoveWidget.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"

void MoveWidget::Awake() {
    if (const engine::RectTransform* panel = _panel.Get()) {
        const engine::Vector2 p = panel->anchoredPosition();
        _defaultPosition = {p.x, p.y, 0};
    }
}

void MoveWidget::OnEnable() {
    if (engine::RectTransform* panel = _panel.Get()) panel->transform().SetAsFirstSibling();
    LoadPosition();
}

void MoveWidget::SavePosition() {
    const engine::RectTransform* panel = _panel.Get();
    if (!panel) return;
    const engine::Vector2 p = panel->anchoredPosition();
    engine::Prefs::SetFloat(POSITION_X, p.x);
    engine::Prefs::SetFloat(POSITION_Y, p.y);
}

void MoveWidget::LoadPosition() {
    engine::RectTransform* panel = _panel.Get();
    if (!panel) return;
    if (!engine::Prefs::HasKey(POSITION_X)) {
        ResetPosition();
        return;
    }
    const engine::Vector2 stored{engine::Prefs::GetFloat(POSITION_X), engine::Prefs::GetFloat(POSITION_Y)};
    // The finite tests come first, so OnCanvas never places the panel at NaN or infinity. A
    // rejected position stays in Prefs, so the warning repeats on each enable until a drag saves a
    // new one.
    if (!std::isfinite(stored.x) || !std::isfinite(stored.y) || !OnCanvas(stored)) {
        engine::Log::Warning("MoveWidget: the stored position (" + std::to_string(stored.x) + ", " +
                             std::to_string(stored.y) + ") is not on the canvas; the default one is used");
        ResetPosition();
        return;
    }
    panel->SetAnchoredPosition(stored);
}

void MoveWidget::ResetPosition() {
    if (engine::RectTransform* panel = _panel.Get())
        panel->SetAnchoredPosition({_defaultPosition.x, _defaultPosition.y});
}

// Needs a live _panel, which LoadPosition has checked before calling.
bool MoveWidget::OnCanvas(engine::Vector2 anchored) const {
    engine::RectTransform* panel = _panel.Get();
    engine::Canvas* canvas = engine::Canvas::RootOf(panel->transform());
    if (!canvas) return true; // nothing to be lost from
    // Tried in place and put back: the canvas-local point does not depend on where the canvas sits.
    const engine::Vector2 before = panel->anchoredPosition();
    panel->SetAnchoredPosition(anchored);
    const engine::Vector3 local = canvas->transform().InverseTransformPoint(panel->transform().position());
    panel->SetAnchoredPosition(before);
    return canvas->canvasRect().Contains({local.x, local.y});
}

void MoveWidget::OnPointerDown(engine::PointerEventData&) {
    _isDrag = false;
}

void MoveWidget::OnDrag(engine::PointerEventData& eventData) {
    if (engine::RectTransform* panel = _panel.Get()) {
        const float z = panel->transform().position().z;
        // The pivot goes to the pointer itself, with no grab offset kept; only z is carried over.
        panel->transform().SetPosition({eventData.position.x, eventData.position.y, z});
    }
    _isDrag = true;
}

void MoveWidget::OnEndDrag(engine::PointerEventData&) {
    SavePosition();
}

void MoveWidget::OnPointerUp(engine::PointerEventData&) {
    if (!_isDrag) onClick.Invoke();
}
