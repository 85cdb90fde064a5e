#pragma once
// The level is over: won (last stage) or lost.
#include <string_view>

struct OnLevelEndSignal {
    static constexpr std::string_view kTypeName = "OnLevelEndSignal";
    bool IsWin = false;
};
