#include "Scripts/Managers/CameraManager.h"

void CameraManager::LevelInit(const OnLevelInitSignal& /*signal*/) {}
void CameraManager::StageChanged(const OnNextStageSignal& /*signal*/) {}
void CameraManager::LevelEnded(const OnLevelEndSignal& /*signal*/) {}
void CameraManager::Start() {}
void CameraManager::OnDestroy() {}
engine::Task<> CameraManager::StageChangedRoutine(int /*stageIndex*/) {
    co_return;
}
