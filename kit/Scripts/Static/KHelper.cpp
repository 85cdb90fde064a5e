/*
 * Answers pointer and camera questions from one state object held by the engine runtime: the kept
 * camera, the pointer data and hits of the last test, and a flag for the single warning. IsOverUI
 * refills the pointer data and hits at the current mouse position. The last* accessors return
 * references into that state, so what they show changes with the next test.
 */
#include "Scripts/Static/KHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace {

struct KHelperState {
    engine::Ref<engine::Camera> camera;
    std::optional<engine::PointerEventData> pointerEventData;
    std::vector<engine::RaycastResult> results;
    bool reportedNoEventSystem = false;
};

KHelperState& S() {
    return engine::RuntimeState<KHelperState>();
}

} // namespace

engine::Camera* KHelper::Camera() {
    KHelperState& s = S();
    // The handle reads empty once its camera is destroyed, so a later scene's camera is found.
    if (!s.camera) s.camera = engine::Ref<engine::Camera>(engine::Camera::main());
    return s.camera.Get();
}

bool KHelper::IsOverUI() {
    return IsOverUI(engine::EventSystem::current());
}

bool KHelper::IsOverUI(engine::EventSystem* eventSystem) {
    KHelperState& s = S();
    // The current event system does the raycast and the argument stands in only when there is
    // none, yet the pointer data below prefers the argument.
    engine::EventSystem* through = engine::EventSystem::current();
    if (!through) through = eventSystem;
    if (!through) {
        if (!s.reportedNoEventSystem) {
            s.reportedNoEventSystem = true;
            engine::Log::Warning("KHelper.IsOverUI: there is no event system in the scene; "
                                 "the pointer counts as not over the interface.");
        }
        // Leaves before the pointer data and hits are touched, so the accessors still show the
        // previous test.
        return false;
    }
    s.pointerEventData.emplace(eventSystem ? eventSystem : through);
    s.pointerEventData->position = engine::Input::mousePosition().xy();
    s.results.clear();
    through->RaycastAll(*s.pointerEventData, s.results);
    return !s.results.empty();
}

engine::Vector3 KHelper::GetWorldPositionOfCanvasElement(const engine::RectTransform& element) {
    // Only x and y are used below; the element's depth plays no part.
    const engine::Vector3 p = element.transform().position();
    engine::Vector3 world;
    engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(element, {p.x, p.y}, Camera(), world);
    return world;
}

const std::optional<engine::PointerEventData>& KHelper::lastPointerEventData() {
    return S().pointerEventData;
}
const std::vector<engine::RaycastResult>& KHelper::lastResults() {
    return S().results;
}
