#pragma once
// The haptics stand-in: plays one of the device's nine presets by kind and keeps what it played.
#include <string_view>
#include <vector>

namespace engine {

enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};
// "selection", "success", "warning", "failure", "light", "medium", "heavy", "rigid", "soft".
std::string_view HapticPresetName(HapticPreset preset);

struct HapticRecord {
    HapticPreset preset;
    int frame;
    double time; // scaled game time
    double realtime;
};

namespace Haptics {
void Play(HapticPreset preset);
// Everything played in this runtime, in order.
const std::vector<HapticRecord>& Played();
int Count(HapticPreset preset);
void ClearRecord();
} // namespace Haptics

} // namespace engine
