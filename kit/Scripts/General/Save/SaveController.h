#pragma once
// The player's progress and settings that survive restarts. Nothing is cached: every read asks
// the store (a default is returned, never written, when the entry is absent) and every write
// stores at once.
#include <cstdint>

class SaveController {
public:
    SaveController() = default;

    // The level number shown and reported; keeps counting after the level index wraps. Default 1.
    static int32_t LevelTotal();
    static void SetLevelTotal(int32_t value);
    // 0-based index of the level being played. Default 0.
    static int32_t Level();
    static void SetLevel(int32_t value);
    // Coins; unbounded, negative values included. Default 20.
    static int32_t Money();
    static void SetMoney(int32_t value);
    // Set once the last level was passed. Default false.
    static bool IsLoop();
    static void SetIsLoop(bool value);
    // Vibration, sound effects and music; all default on. Music is kept under "SettingsVfx".
    static bool Haptic();
    static void SetHaptic(bool value);
    static bool Sound();
    static void SetSound(bool value);
    static bool Music();
    static void SetMusic(bool value);
};
