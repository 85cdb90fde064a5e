/*
 * At start, hides the tutorial masks and fades the canvas in from clear; afterwards callers switch
 * single masks on.
 */
#include "_Scripts/Tutorial/MaskControl.h"

#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace {
constexpr float kFadeIn = 0.5f;
}

void MaskControl::Start() {
    canvas = GetComponent<engine::Canvas>();
    if (engine::Canvas* c = canvas.Get()) c->SetWorldCamera(engine::Camera::main());
    canvasGroup = GetComponent<engine::CanvasGroup>();
    // The masks are hidden before the canvas group is checked, so they start hidden even where
    // there is nothing to fade.
    if (engine::SceneObject* mask = driverMask.Get()) mask->SetActive(false);
    for (auto& mask : screwMasks)
        if (mask) mask->SetActive(false);
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    // Cleared at once, so the canvas does not show at full strength before the tween's first step.
    group->SetAlpha(0);
    const engine::Ref<engine::CanvasGroup> fade(group);
    engine::Tweens::Float(
        0.0f, 1.0f, kFadeIn,
        [fade](float a) {
            if (engine::CanvasGroup* g = fade.Get()) g->SetAlpha(a);
        },
        group);
}

void MaskControl::ShowScrewMask(int index) {
    // An index outside the list is ignored.
    if (index >= 0 && index < static_cast<int>(screwMasks.size()))
        if (engine::SceneObject* mask = screwMasks[static_cast<size_t>(index)].Get()) mask->SetActive(true);
}

void MaskControl::ShowDriverMask() {
    if (engine::SceneObject* mask = driverMask.Get()) mask->SetActive(true);
}
