#pragma once
// A stage other than the last was won: the new stage's index and record. LevelData is never filled.
#include <string_view>

#include "Scripts/Level Assets/LevelData.h"

struct OnNextStageSignal {
    static constexpr std::string_view kTypeName = "OnNextStageSignal";
    int StageIndex = 0;
    // Records of the level asset; only read during the dispatch.
    const ::LevelData* LevelData = nullptr;
    const ::LevelData::StageData* StageData = nullptr;
};
