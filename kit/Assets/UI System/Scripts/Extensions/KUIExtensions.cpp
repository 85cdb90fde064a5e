#include "Assets/UI System/Scripts/Extensions/KUIExtensions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Assets/UI System/Scripts/Core/KCanvasObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace {

// The parent of a template's copy, or null when the scene has no canvas (logged).
engine::Transform* CopyParent(engine::Transform* defaultParent) {
    if (defaultParent) return defaultParent;
    // Writes the singleton's not-found error when no marker is registered or active.
    if (KCanvasObject* marker = KCanvasObject::Instance()) return &marker->transform();
    engine::Runtime& rt = engine::Runtime::Current();
    // An active canvas first. Without one, a marker added earlier to an inactive canvas is used
    // again (its at-creation step has not run, so the lookup above cannot find it).
    engine::Canvas* canvas = rt.FindObjectOfType<engine::Canvas>(false);
    if (!canvas) {
        if (KCanvasObject* marker = rt.FindObjectOfType<KCanvasObject>(true)) return &marker->transform();
        canvas = rt.FindObjectOfType<engine::Canvas>(true);
    }
    if (!canvas) {
        engine::Log::Error("KShow: the scene has no canvas to put the screen under; nothing is shown.");
        return nullptr;
    }
    if (!canvas->GetComponent<KCanvasObject>()) canvas->gameObject().AddComponent<KCanvasObject>();
    return &canvas->transform();
}

// The copy's screen that stands where `screen` stands among its template's screens.
KUIObject* MatchingScreen(const KUIObject& screen, const engine::SceneObject& copy) {
    const std::vector<KUIObject*> own = screen.gameObject().GetComponents<KUIObject>();
    const std::vector<KUIObject*> copied = copy.GetComponents<KUIObject>();
    const auto at = static_cast<size_t>(std::find(own.begin(), own.end(), &screen) - own.begin());
    return at < copied.size() ? copied[at] : nullptr;
}

} // namespace

namespace KUIExtensions {

KUIObject* KShow(KUIObject* uiObject, std::function<void()> onHidden, engine::Transform* defaultParent) {
    if (!uiObject) return nullptr;
    if (uiObject->gameObject().IsTemplate()) {
        engine::Transform* parent = CopyParent(defaultParent);
        if (!parent) return nullptr;
        engine::SceneObject* copy = engine::Instantiate(&uiObject->gameObject(), parent);
        KUIObject* shown = copy ? MatchingScreen(*uiObject, *copy) : nullptr;
        if (!shown) {
            engine::Log::Error("KShow: the copy of " + uiObject->name() +
                               " has no screen; nothing is shown.");
            return nullptr;
        }
        uiObject = shown;
        uiObject->isInstantiated = true;
        if (onHidden) uiObject->OnHidden.push_back(std::move(onHidden));
    }
    uiObject->Show().Forget();
    return uiObject;
}

void KHide(KUIObject* uiObject, std::function<void()> onHidden) {
    if (!uiObject || uiObject->gameObject().IsTemplate()) return;
    if (onHidden) uiObject->OnHidden.push_back(std::move(onHidden));
    uiObject->Hide().Forget();
}

} // namespace KUIExtensions
