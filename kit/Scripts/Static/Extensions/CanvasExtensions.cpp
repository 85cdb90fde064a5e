/*
 * Fades a canvas group as a coroutine that advances one step per frame and restores input handling
 * only at the end.
 */
#include "Scripts/Static/Extensions/CanvasExtensions.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace Kelo::CanvasExtensions {

engine::Task<> KeFade(engine::CanvasGroup& canvasGroup, bool open, float time) {
    // The coroutine may outlive the group: keep a handle, never the reference.
    engine::Ref<engine::CanvasGroup> group(&canvasGroup);
    canvasGroup.SetInteractable(false);
    float remaining = time;
    while (remaining > 0) {
        remaining -= engine::Runtime::Current().time().deltaTime;
        // With a time of 2 and 1.5 remaining, p is 0.25; the clamp absorbs the last frame's
        // overshoot below zero.
        const float p = std::clamp(1 - remaining / time, 0.0f, 1.0f);
        group->SetAlpha(open ? p : 1 - p);
        co_await engine::Tasks::NextFrame();
        if (!group) co_return;
    }
    group->SetInteractable(open);
    group->SetBlocksRaycasts(open);
}

} // namespace Kelo::CanvasExtensions
