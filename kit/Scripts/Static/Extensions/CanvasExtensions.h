#pragma once
// A canvas group's fade in or out over game time.
#include "engine/tasks/Task.h"
#include "engine/ui/Canvas.h"

namespace Kelo::CanvasExtensions {

// Makes the group non-interactive, ramps its alpha from 0 to 1 (`open`) or 1 to 0 over `time`
// seconds of scaled time, the first step in the frame of the call, then sets interactable and
// raycast blocking to `open`. A `time` of 0 or less leaves the alpha and ends at once. The fade
// ends quietly, the group untouched further, when the group is destroyed before it is over.
engine::Task<> KeFade(engine::CanvasGroup& canvasGroup, bool open, float time);

} // namespace Kelo::CanvasExtensions
