/*
 * Hands the scene request to the runtime before its single yield.
 */
#include "Scripts/Static/SceneLoader.h"

#include "engine/core/Runtime.h"

engine::Task<> SceneLoader::LoadScene() {
    engine::Runtime::Current().LoadScene(kGameScene);
    co_await engine::Tasks::Yield();
}
