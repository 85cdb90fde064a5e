#pragma once
// Play starts on the stage just built. Level is never filled.
#include <string_view>

struct OnLevelStartSignal {
    static constexpr std::string_view kTypeName = "OnLevelStartSignal";
    int Level = 0;
    int Stage = 0;
};
