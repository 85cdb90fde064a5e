/*
 * Records each requested haptic preset in a ring and in a counter per preset, and writes it to the
 * events file while one is open. After 5000 plays the counters add up to 5000, while the ring
 * holds the last 4096.
 */
#include "engine/services/Haptics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/services/Events.h"

namespace engine {
namespace {

struct HapticsState {
    Events::Recorder<HapticRecord> played;
    // SoftImpact must stay the highest preset value, since it sets the array's size and the upper
    // bound in Count.
    int counts[static_cast<int>(HapticPreset::SoftImpact) + 1] = {};
};

HapticsState& S() {
    return RuntimeState<HapticsState>();
}

} // namespace

std::string_view HapticPresetName(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Selection:
        return "selection";
    case HapticPreset::Success:
        return "success";
    case HapticPreset::Warning:
        return "warning";
    case HapticPreset::Failure:
        return "failure";
    case HapticPreset::LightImpact:
        return "light";
    case HapticPreset::MediumImpact:
        return "medium";
    case HapticPreset::HeavyImpact:
        return "heavy";
    case HapticPreset::RigidImpact:
        return "rigid";
    case HapticPreset::SoftImpact:
        return "soft";
    }
    return "?";
}

namespace Haptics {

void Play(HapticPreset preset) {
    HapticsState& s = S();
    // A full ring hands back its oldest record as it was, so any field added to the record must be
    // set here too.
    s.played.RecordInPlace().preset = preset;
    s.counts[static_cast<int>(preset)]++;
    if (Events::IsOpen()) Events::Write("haptics", "play", {{"preset", HapticPresetName(preset)}});
}

const Events::Ring<HapticRecord>& Played() {
    return S().played.calls();
}

int Count(HapticPreset preset) {
    const int i = static_cast<int>(preset);
    // A value outside the presets counts as 0 instead of reading beyond the array.
    return i >= 0 && i <= static_cast<int>(HapticPreset::SoftImpact) ? S().counts[i] : 0;
}

void ClearRecord() {
    S().played.Clear();
    for (int& c : S().counts)
        c = 0;
}

} // namespace Haptics
} // namespace engine
