#pragma once
// Loads the game scene and waits one frame.
#include "engine/tasks/Task.h"

class SceneLoader {
public:
    SceneLoader() = delete;

    // Build index of the game scene.
    static constexpr int kGameScene = 1;

    // Asks for the game scene (it replaces the current one at the end of the frame), then yields
    // once to the frame loop.
    static engine::Task<> LoadScene();
};
