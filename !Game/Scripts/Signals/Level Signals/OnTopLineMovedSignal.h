#pragma once
// A bucket line has finished moving its buckets forward.
#include <string_view>

struct OnTopLineMovedSignal {
    static constexpr std::string_view kTypeName = "OnTopLineMovedSignal";
};
