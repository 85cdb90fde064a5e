#include "Scripts/Managers/LevelManager.h"

namespace {
struct PlayFlags {
    bool canClick = false;
    bool isPlaying = false;
};
PlayFlags& Flags() {
    return engine::RuntimeState<PlayFlags>();
}
} // namespace

bool LevelManager::CanClick() {
    return Flags().canClick;
}
void LevelManager::SetCanClick(bool value) {
    Flags().canClick = value;
}
bool LevelManager::IsPlaying() {
    return Flags().isPlaying;
}
void LevelManager::SetIsPlaying(bool value) {
    Flags().isPlaying = value;
}
const LevelData& LevelManager::CurrentLevelData() const {
    return levelParams->levels.at(0);
}
const ColorData* LevelManager::PaletteEntry(int /*colorId*/) const {
    return nullptr;
}
const engine::MaterialPtr& LevelManager::LeafMaterial(int /*colorId*/) const {
    static const engine::MaterialPtr none;
    return none;
}
const engine::MaterialPtr& LevelManager::PotMaterial(int /*colorId*/) const {
    static const engine::MaterialPtr none;
    return none;
}
engine::Task<> LevelManager::CreateLevel() {
    co_return;
}
void LevelManager::LevelStarted() {}
void LevelManager::NextStage() {}
void LevelManager::LevelEnded(bool /*win*/) {}
void LevelManager::PlayOn() {
    SetCanClick(true);
    SetIsPlaying(true);
}
engine::Task<> LevelManager::Restart() {
    co_return;
}
engine::Task<> LevelManager::CheatRestart() {
    co_return;
}
void LevelManager::NextStageCheat() {}
void LevelManager::CheatEndLevel() {}
void LevelManager::AddGold(int /*amount*/) {}
void LevelManager::Awake() {
    MonoSingleton<LevelManager>::Awake();
}
void LevelManager::Start() {}
engine::Task<> LevelManager::StartRoutine() {
    co_return;
}
int LevelManager::ClampedLevelIndex() const {
    return 0;
}
