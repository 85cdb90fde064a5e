#pragma once
// The game scene's developer tools: the developer-mode object with the draggable debug widget, the
// debug menu (coins, level jump), the frame counter and the log console. Developer mode is off in
// the shipped scene; the player's --dev turns it on for a run.
#include "Scripts/Level Assets/LevelParams.h"

namespace scenes {

// Developer mode of the scenes built from now on in the current runtime.
void SetDeveloperMode(bool on);
bool DeveloperMode();

// Builds the developer-mode object (top-level: the first one outlives reloads); its canvas with the
// widget, menu, frame counter and console only in developer mode. The level jump is limited to the
// levels of `levels`, which must live as long as the runtime.
void BuildDeveloperTools(const LevelParams& levels);

} // namespace scenes
