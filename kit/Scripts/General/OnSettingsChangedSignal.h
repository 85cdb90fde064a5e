#pragma once
// The stored music, sound or vibration setting changed. A record without fields; the sound
// manager re-applies the music when it arrives.
#include <string_view>

struct OnSettingsChangedSignal {
    static constexpr std::string_view kTypeName = "OnSettingsChangedSignal";
};
