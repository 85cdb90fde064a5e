/*
 * Turns role names and HapticType values into engine presets, asking SaveController for the stored
 * setting on each call. The role methods go through PlayIfOn and never touch the time stamp, so
 * they neither wait for nor delay a Vibrate call. Vibrate keeps that stamp in the engine's runtime
 * state, and its MultiFail case starts Multi, which calls back into Vibrate unchecked.
 */
#include "Scripts/Static/KeloHaptic.h"

#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Runtime.h"
#include "engine/services/Haptics.h"

namespace {

struct HapticState {
    float lastExecutedTime = 0;
};

HapticState& State() {
    return engine::RuntimeState<HapticState>();
}

void PlayIfOn(engine::HapticPreset preset) {
    if (SaveController::Haptic()) engine::Haptics::Play(preset);
}

} // namespace

void KeloHaptic::Selection() {
    PlayIfOn(engine::HapticPreset::Selection);
}
void KeloHaptic::ButtonClickFail() {
    PlayIfOn(engine::HapticPreset::Failure);
}
void KeloHaptic::OnLeafCollect() {
    PlayIfOn(engine::HapticPreset::Selection);
}
void KeloHaptic::OnContainerComplete() {
    PlayIfOn(engine::HapticPreset::Selection);
}
void KeloHaptic::Success() {
    PlayIfOn(engine::HapticPreset::Success);
}
void KeloHaptic::Failure() {
    PlayIfOn(engine::HapticPreset::Failure);
}
void KeloHaptic::Warning() {
    PlayIfOn(engine::HapticPreset::Warning);
}
void KeloHaptic::Light() {
    PlayIfOn(engine::HapticPreset::LightImpact);
}
void KeloHaptic::Medium() {
    PlayIfOn(engine::HapticPreset::MediumImpact);
}
void KeloHaptic::Heavy() {
    PlayIfOn(engine::HapticPreset::HeavyImpact);
}
void KeloHaptic::Rigid() {
    PlayIfOn(engine::HapticPreset::RigidImpact);
}
void KeloHaptic::Soft() {
    PlayIfOn(engine::HapticPreset::SoftImpact);
}

float KeloHaptic::lastExecutedTime() {
    return State().lastExecutedTime;
}

void KeloHaptic::Vibrate(HapticType type, bool checkTimeLimit) {
    if (!SaveController::Haptic()) return;
    if (checkTimeLimit) {
        HapticState& s = State();
        const float now = engine::Time::unscaledTime();
        // A refused call leaves the stamp alone, so steady calls cannot extend the window. With a
        // last time of 10.00, a call at 10.03 is dropped and one at 10.06 plays. As the stamp
        // starts at 0, checked calls in the first 0.05 seconds are dropped too.
        if (now - s.lastExecutedTime <= NeededTime) return;
        s.lastExecutedTime = now;
    }
    switch (type) {
    case HapticType::Default:
        engine::Haptics::Play(engine::HapticPreset::Selection);
        break;
    case HapticType::Light:
        engine::Haptics::Play(engine::HapticPreset::LightImpact);
        break;
    case HapticType::Soft:
        engine::Haptics::Play(engine::HapticPreset::SoftImpact);
        break;
    case HapticType::Rigid:
        engine::Haptics::Play(engine::HapticPreset::RigidImpact);
        break;
    case HapticType::Success:
        engine::Haptics::Play(engine::HapticPreset::Success);
        break;
    case HapticType::Fail:
        engine::Haptics::Play(engine::HapticPreset::Failure);
        break;
    case HapticType::MultiFail:
        // Not awaited, so Vibrate returns while the three light impacts are still being played, 25
        // ms apart.
        Multi(HapticType::Light, 3, MultiFailDelay).Forget();
        break;
    }
}

engine::Task<> KeloHaptic::Multi(HapticType hapticType, int loops, int loopDelay) {
    if (!SaveController::Haptic()) co_return;
    for (int i = 0; i < loops; i++) {
        // Unchecked, because pauses of 25 ms fall inside the 50 ms window and would lose impacts.
        // Vibrate reads the setting again each time, so switching it off midway silences the rest.
        Vibrate(hapticType, false);
        co_await engine::Tasks::Delay(loopDelay, {}, engine::WaitClock::Real);
    }
}
