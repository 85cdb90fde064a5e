#pragma once
// Showing and hiding screens by code. A screen that stands in a scene is shown or hidden as it is;
// a template is first copied under the interface canvas, and the copy goes at the end of its hide.
#include <functional>

#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "engine/core/SceneObject.h"

namespace KUIExtensions {

// Starts the screen's show (through its override, not awaited) and returns the screen shown: the
// copy for a template. A template's copy goes under `defaultParent`, else the KCanvasObject's
// canvas, else the first active canvas (the first inactive one when none is active), which then
// gets a KCanvasObject (one is added only where none is). With no canvas at all the error is
// logged, nothing is shown and nullptr is returned. For a screen standing in a scene `onHidden`
// and `defaultParent` are ignored.
KUIObject* KShow(KUIObject* uiObject, std::function<void()> onHidden = nullptr,
                 engine::Transform* defaultParent = nullptr);

// Adds `onHidden` to the screen's OnHidden and starts its hide (not awaited; a failure is
// logged). Does nothing for a template.
void KHide(KUIObject* uiObject, std::function<void()> onHidden = nullptr);

} // namespace KUIExtensions
