#pragma once
// The game's scenes as code, registered by build index: 0 the boot scene, 1 the game scene.
#include "engine/core/Runtime.h"

void RegisterScenes(engine::Runtime& runtime);
