#pragma once
// A level restart by number. Nothing creates it; its listener stays idle.
#include <string_view>

struct OnLevelRestartSignal {
    static constexpr std::string_view kTypeName = "OnLevelRestartSignal";
    int Level = 0;
};
