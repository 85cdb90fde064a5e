#include "Scripts/Managers/StageManager.h"

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"

const StageData* StageManager::Entry(int stageIndex) const {
    if (stageIndex < 0 || stageIndex >= static_cast<int>(stageDatas.size())) return nullptr;
    return &stageDatas[static_cast<size_t>(stageIndex)];
}
BucketController* StageManager::GetBucketController(int stageIndex) const {
    const StageData* e = Entry(stageIndex);
    return e ? e->bucketController.Get() : nullptr;
}
ContainerController* StageManager::GetContainerController(int stageIndex) const {
    const StageData* e = Entry(stageIndex);
    return e ? e->containerController.Get() : nullptr;
}
ConnectorController* StageManager::GetConnectorController(int stageIndex) const {
    const StageData* e = Entry(stageIndex);
    return e ? e->connectorController.Get() : nullptr;
}
void StageManager::ClearStage(int /*stageIndex*/) {}
