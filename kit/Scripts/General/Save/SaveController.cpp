/*
 * Reads and writes the game's progress and settings through KeloSave, one store key per getter and
 * setter pair. Nothing is cached or range-checked here, so each getter asks the store anew. Both
 * halves of a pair must keep the same type, or the getter would miss the saved value and return
 * its default.
 */
#include "Scripts/General/Save/SaveController.h"

#include "Scripts/General/Save/Runtime/KeloSave.h"
#include "Scripts/General/Save/SaveDataName.h"

int32_t SaveController::LevelTotal() {
    return KeloSave::Load<int32_t>(SaveDataName::LEVEL_TOTAL, 1);
}
void SaveController::SetLevelTotal(int32_t value) {
    KeloSave::Save<int32_t>(SaveDataName::LEVEL_TOTAL, value);
}

int32_t SaveController::Level() {
    return KeloSave::Load<int32_t>(SaveDataName::LEVEL, 0);
}
void SaveController::SetLevel(int32_t value) {
    KeloSave::Save<int32_t>(SaveDataName::LEVEL, value);
}

// The 20 applies only until the first SetMoney and is not stored by reading it; after SetMoney(0)
// this returns 0.
int32_t SaveController::Money() {
    return KeloSave::Load<int32_t>(SaveDataName::MONEY, 20);
}
void SaveController::SetMoney(int32_t value) {
    KeloSave::Save<int32_t>(SaveDataName::MONEY, value);
}

bool SaveController::IsLoop() {
    return KeloSave::Load<bool>(SaveDataName::IS_LOOP, false);
}
void SaveController::SetIsLoop(bool value) {
    KeloSave::Save<bool>(SaveDataName::IS_LOOP, value);
}

bool SaveController::Haptic() {
    return KeloSave::Load<bool>(SaveDataName::SETTINGS_HAPTIC, true);
}
void SaveController::SetHaptic(bool value) {
    KeloSave::Save<bool>(SaveDataName::SETTINGS_HAPTIC, value);
}

bool SaveController::Sound() {
    return KeloSave::Load<bool>(SaveDataName::SETTINGS_SOUND, true);
}
void SaveController::SetSound(bool value) {
    KeloSave::Save<bool>(SaveDataName::SETTINGS_SOUND, value);
}

bool SaveController::Music() {
    return KeloSave::Load<bool>(SaveDataName::SETTINGS_VFX, true);
}
void SaveController::SetMusic(bool value) {
    KeloSave::Save<bool>(SaveDataName::SETTINGS_VFX, value);
}
