#pragma once
// Easing functions: map a tween's progress (0..1) to the fraction of the way covered.
#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The library default, used by every tween that is given no ease: a quick start that settles
// softly, which suits the short moves, fades and swells the game is made of.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// 0 maps to 0 and 1 to 1 for every ease; Back and Elastic overshoot in between.
float EaseValue(Ease ease, float t);

} // namespace engine
