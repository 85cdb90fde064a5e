#pragma once
// The screens of the game scene: the win and lose panels, the settings button and its popup
// template, and the first-level tutorial with its pointer hand, on the heads-up display's canvas.
#include "engine/core/SceneObject.h"

namespace scenes {

// The play-on's price in coins.
inline constexpr int kPlayOnPrice = 100;

// Builds them under `canvas` (the display's screen-space canvas), which also becomes the canvas
// that popup copies go under, and lists the standing screens for their initialisation.
void BuildGameScreens(engine::Transform& canvas);

} // namespace scenes
