#pragma once
// Pointer helpers of the kit: whether the pointer is over the interface (tap input ignores such taps),
// the main camera kept for reuse, and where a canvas element lies in the world.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Camera;
class RectTransform;
} // namespace engine

class KHelper {
public:
    // The main camera, kept once found. A kept camera that has been destroyed (with its scene) is
    // looked up again rather than handed out.
    static engine::Camera* Camera();

    // Whether any interface element that takes raycasts lies under the pointer, visible or not, through
    // the current event system.
    static bool IsOverUI();
    // The same with pointer data made for the given event system. With no event system at all the
    // answer is false, and the first such call of a run writes a warning.
    static bool IsOverUI(engine::EventSystem* eventSystem);

    // The point where the ray from Camera() through the element's world x and y, read as a screen
    // point, meets the plane of the element's rectangle; the origin when it does not meet it.
    static engine::Vector3 GetWorldPositionOfCanvasElement(const engine::RectTransform& element);

    // The pointer data and the hits of the last IsOverUI test.
    static const std::optional<engine::PointerEventData>& lastPointerEventData();
    static const std::vector<engine::RaycastResult>& lastResults();
};
