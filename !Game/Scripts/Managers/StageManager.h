#pragma once
// The scene's stage tables: entry i holds the board controllers of stage i.
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "Scripts/Managers/StageData.h"

class StageManager : public MonoSingleton<StageManager> {
    KELO_TYPE(StageManager)

public:
    std::vector<StageData> stageDatas;

    // The controller of that stage's table; nullptr (logged) for a stage the scene has no table for.
    BucketController* GetBucketController(int stageIndex) const;
    ContainerController* GetContainerController(int stageIndex) const;
    ConnectorController* GetConnectorController(int stageIndex) const;

    // Hands every piece on the stage's table back to the pool: buckets, connector, boxes.
    void ClearStage(int stageIndex);

private:
    const StageData* Entry(int stageIndex) const;
};
