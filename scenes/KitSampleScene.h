#pragma once
// The kit's samples in one scene: the tag-addressed pre-game, in-game and win panels with the kit's
// frames and the sample popup, the show/hide framework's sample buttons, the pool demo and the
// spreadsheet demo. Not part of the game's scene list; reached with the player's --scene.
#include "engine/core/Runtime.h"

namespace scenes {

inline constexpr int kKitSampleScene = 91;

void BuildKitSampleScene();
// Registers the sample scene under its own build index.
void RegisterKitSampleScene(engine::Runtime& runtime);

} // namespace scenes
