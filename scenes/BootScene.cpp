/*
 * Builds the boot scene: the load is announced, then one object gets the LoadSceneController.
 */
#include "SceneContent.h"
#include "Scripts/Controllers/LoadSceneController.h"
#include "engine/core/Runtime.h"

namespace scenes {

void BuildBootScene() {
    AnnounceSceneLoad(kBootScene, "Boot");
    engine::CreateObject("LoadSceneController")->AddComponent<LoadSceneController>();
}

} // namespace scenes
