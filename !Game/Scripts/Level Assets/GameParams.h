#pragma once
// The game-settings asset: the level that play continues with after the last one.
#include <vector>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "engine/core/Object.h"

class GameParams : public engine::Object {
    KELO_TYPE(GameParams)

public:
    // 1-based; the level flow stores LoopLevel - 1 as the level index after the last level.
    int LoopLevel = 1;

    // Reads LoopLevel from the second cell of the row "Loop Level" of the page "Game". On any
    // failure the error is logged and LoopLevel keeps its value; true when it was set.
    bool Load(std::vector<Page>& pages);
};
