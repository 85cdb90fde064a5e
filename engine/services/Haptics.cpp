/*
 * Records haptic presets as they are played and mirrors them to the events file. Play is the one
 * way into the per-runtime record, which Played and Count read and ClearRecord empties.
 */
#include "engine/services/Haptics.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/services/Events.h"

namespace engine {
namespace {

struct HapticsState {
    Events::Recorder<HapticRecord> played;
};

HapticsState& S() {
    return RuntimeState<HapticsState>();
}

} // namespace

// These names go into the events file, so renaming one changes that output. A new preset needs its
// own case, or it is written as "?".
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
    // Zeroed here because the recorder stamps frame, time and realtime as it stores the copy.
    HapticRecord record{};
    record.preset = preset;
    S().played.Record(record);
    Events::Write("haptics", "play", {{"preset", HapticPresetName(preset)}});
}

const std::vector<HapticRecord>& Played() {
    return S().played.calls();
}

int Count(HapticPreset preset) {
    // Scans the whole record, so the count starts over after ClearRecord.
    const auto& p = S().played.calls();
    return static_cast<int>(
        std::count_if(p.begin(), p.end(), [&](const HapticRecord& r) { return r.preset == preset; }));
}

void ClearRecord() {
    S().played.Clear();
}

} // namespace Haptics
} // namespace engine
