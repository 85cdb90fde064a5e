#include "Scripts/Controllers/LoadSceneController.h"

#include "Scripts/Static/SceneLoader.h"
#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"

void LoadSceneController::Start() {
    // Never unsubscribed: every later initialisation-finished event loads the game scene again.
    engine::Analytics::AddInitializationFinishedListener(&LoadSceneController::LoadScene);
}

void LoadSceneController::LoadScene(bool, bool) {
    engine::Runtime::Current().LoadScene(SceneLoader::kGameScene);
}
