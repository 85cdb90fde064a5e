#pragma once
// The kit's haptic service: the device's presets named by their role in the game, silent while the
// stored vibration setting is off. Vibrate adds a rate check over unscaled time.
#include "engine/tasks/Task.h"

enum class HapticType : int {
    Default = 0,
    Light = 1,
    Soft = 2,
    Rigid = 3,
    Success = 4,
    Fail = 5,
    MultiFail = 6
};

class KeloHaptic {
public:
    KeloHaptic() = delete;

    // The rate check's window, in seconds of unscaled time.
    static constexpr float NeededTime = 0.05f;
    // Pause between the impacts of MultiFail, in milliseconds.
    static constexpr int MultiFailDelay = 25;

    // Role operations: one preset at once, no rate limit.
    static void Selection();
    static void ButtonClickFail();
    static void OnLeafCollect();
    static void OnContainerComplete();
    static void Success();
    static void Failure();
    static void Warning();
    static void Light();
    static void Medium();
    static void Heavy();
    static void Rigid();
    static void Soft();

    // Plays by type; with checkTimeLimit, nothing plays within NeededTime of the last checked one.
    static void Vibrate(HapticType type, bool checkTimeLimit = true);
    // `loops` times: Vibrate(hapticType, false), then a pause of `loopDelay` ms of real time.
    static engine::Task<> Multi(HapticType hapticType, int loops, int loopDelay);

    // When the last vibration that passed the rate check was played (seconds of unscaled time).
    static float lastExecutedTime();
};
