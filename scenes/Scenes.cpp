#include "Scenes.h"

#include "SceneContent.h"

void RegisterScenes(engine::Runtime& runtime) {
    runtime.RegisterScene(0, "Boot", scenes::BuildBootScene);
    runtime.RegisterScene(1, "Game", scenes::BuildGameScene);
}
