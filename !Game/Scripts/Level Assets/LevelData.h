#pragma once
// One level as its stages, and one stage as its bucket lines and box lines.
#include <vector>

#include "Scripts/Level Assets/PieceData.h"

struct LevelData {
    // Carries nothing; kept for the records' shape.
    struct MainData {};

    struct StageData {
        int stageIndex = 0;
        // Entry k is the box line in grid column k.
        std::vector<ContainerLineData> boxLines;
        // Entry k is the bucket line in grid column k.
        std::vector<BucketLineData> bottleLines;
        // The distinct palette indices (colour id - 1) of the stage's box colours, in order of
        // first occurrence.
        std::vector<int> levelColors;
    };

    MainData mainData;
    // Played in order; stage 0 first.
    std::vector<StageData> stages;
};
