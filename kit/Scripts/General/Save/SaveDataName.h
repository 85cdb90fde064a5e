#pragma once
// Logical save-key names. Only the keys the game keeps are listed.
#include <string_view>

class SaveDataName {
public:
    static constexpr std::string_view LEVEL = "Level";
    static constexpr std::string_view LEVEL_TOTAL = "Level_Total";
    static constexpr std::string_view MONEY = "Money";
    static constexpr std::string_view IS_LOOP = "IsLoop";
    static constexpr std::string_view SETTINGS_HAPTIC = "SettingsHaptic";
    static constexpr std::string_view SETTINGS_SOUND = "SettingsSound";
    static constexpr std::string_view SETTINGS_VFX = "SettingsVfx";
};
