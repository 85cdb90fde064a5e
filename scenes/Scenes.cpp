/*
 * Registers the boot and game builders under fixed indices, then lets the two sample scenes
 * register themselves.
 */
#include "Scenes.h"

#include "KitSampleScene.h"
#include "SceneContent.h"
#include "ShowcaseScene.h"

void RegisterScenes(engine::Runtime& runtime) {
    runtime.RegisterScene(0, "Boot", scenes::BuildBootScene);
    runtime.RegisterScene(1, "Game", scenes::BuildGameScene);
    scenes::RegisterShowcaseScene(runtime);
    scenes::RegisterKitSampleScene(runtime);
}
