/*
 * Looks up the board controllers of a stage and empties its table. The getters and ClearStage all
 * go through Entry, which holds the one range check and its error log, so a bad index gives
 * nullptr or leaves the board untouched.
 */
#include "Scripts/Managers/StageManager.h"

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "engine/core/Log.h"

#include <string>

const StageData* StageManager::Entry(int stageIndex) const {
    if (stageIndex < 0 || stageIndex >= static_cast<int>(stageDatas.size())) {
        engine::Log::Error("StageManager: the scene has no table for stage " + std::to_string(stageIndex));
        return nullptr;
    }
    // Points into stageDatas itself, so it must not be kept across a change to that vector.
    return &stageDatas[static_cast<size_t>(stageIndex)];
}
BucketController* StageManager::GetBucketController(int stageIndex) const {
    const StageData* e = Entry(stageIndex);
    // Also nullptr, this time without a log, when the entry exists but its reference is empty.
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
void StageManager::ClearStage(int stageIndex) {
    const StageData* e = Entry(stageIndex);
    if (!e) return;
    BucketController* buckets = e->bucketController.Get();
    ConnectorController* connector = e->connectorController.Get();
    ContainerController* boxes = e->containerController.Get();
    // Each controller is tested on its own, so a table that lacks one still has the others
    // cleared.
    if (buckets) buckets->Clear();
    if (connector) connector->Clear();
    if (boxes) boxes->Clear();
}
