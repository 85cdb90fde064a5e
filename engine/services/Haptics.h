#pragma once
// The haptics stand-in: plays one of the device's nine presets by kind and keeps what it played.
#include <string_view>

#include "engine/services/Events.h"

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
// The last plays of this runtime (up to Events::kRecordCapacity), oldest first.
const Events::Ring<HapticRecord>& Played();
// Every play of the preset since the start or the last ClearRecord, however many the ring still has.
int Count(HapticPreset preset);
void ClearRecord();
} // namespace Haptics

} // namespace engine
