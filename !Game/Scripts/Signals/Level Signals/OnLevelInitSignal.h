#pragma once
// A stage has been built: its index and its stage record. LevelData is never filled.
#include <string_view>

#include "Scripts/Level Assets/LevelData.h"

struct OnLevelInitSignal {
    static constexpr std::string_view kTypeName = "OnLevelInitSignal";
    int StageIndex = 0;
    // Records of the level asset; only read during the dispatch.
    const ::LevelData* LevelData = nullptr;
    const ::LevelData::StageData* StageData = nullptr;
};
