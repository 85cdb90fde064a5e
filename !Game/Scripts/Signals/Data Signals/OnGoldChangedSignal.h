#pragma once
// The stored coins changed. Gold is never filled: listeners read the stored coins.
#include <string_view>

struct OnGoldChangedSignal {
    static constexpr std::string_view kTypeName = "OnGoldChangedSignal";
    float Gold = 0;
};
