#pragma once
// A colour gradient as its keys (data for tools and settings; nothing here evaluates it).
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0; // 0..1
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0; // 0..1
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

} // namespace engine
