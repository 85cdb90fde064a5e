#pragma once
// The showcase: a test scene with every mesh shape, particles and each kind of canvas widget, to look
// at the drawer's output (and to take screenshots of). Not part of the game's scene list.
#include "engine/core/Runtime.h"

namespace scenes {

inline constexpr int kShowcaseScene = 90;

void BuildShowcaseScene();
// Registers the showcase under its own build index.
void RegisterShowcaseScene(engine::Runtime& runtime);

} // namespace scenes
