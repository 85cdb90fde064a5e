/*
 * Writes the level label from two sources: the stored level total and the level manager's current
 * stage. Both signals lead to the same rewrite, and what they carry is ignored, so the manager's
 * stage must already be up to date when either is sent.
 */
#include "Scripts/UI/Frames/LevelFrame.h"

#include <string>

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"

void LevelFrame::Awake() {
    const LevelManager* level = LevelManager::Registered();
    ShowLevel(level ? level->CurrentStage() : 0);
}

void LevelFrame::Start() {
    KSignalBus::AddListener<OnLevelInitSignal>(this, &LevelFrame::UpdateLevelText);
    KSignalBus::AddListener<OnNextStageSignal>(this, &LevelFrame::NextStage);
    UpdateLevelText(OnLevelInitSignal{});
}

void LevelFrame::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &LevelFrame::UpdateLevelText);
    KSignalBus::RemoveListener<OnNextStageSignal>(this, &LevelFrame::NextStage);
}

void LevelFrame::UpdateLevelText(const OnLevelInitSignal& /*signal*/) {
    if (!levelText) return;
    const LevelManager* level = LevelManager::Instance();
    ShowLevel(level ? level->CurrentStage() : 0);
}

void LevelFrame::ShowLevel(int stage) {
    engine::Text* text = levelText.Get();
    if (!text) return;
    // Stages count from 0 but are shown from 1: a total of 7 at stage index 0 reads "Level 7/1".
    text->SetText("Level " + std::to_string(SaveController::LevelTotal()) + "/" + std::to_string(stage + 1));
}

void LevelFrame::NextStage(const OnNextStageSignal& /*signal*/) {
    UpdateLevelText(OnLevelInitSignal{});
}
