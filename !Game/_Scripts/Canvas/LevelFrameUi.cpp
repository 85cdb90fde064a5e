#include "_Scripts/Canvas/LevelFrameUi.h"

void LevelFrameUi::AddSlider() {}
void LevelFrameUi::InitStage() {}
void LevelFrameUi::AddMaksCount() {}
void LevelFrameUi::NextStage(const OnNextStageSignal& /*signal*/) {}
void LevelFrameUi::SetSlider(int /*currentCount*/) {}
void LevelFrameUi::SetMaxSlider(int /*totalCount*/) {}
void LevelFrameUi::Awake() {
    MonoSingleton<LevelFrameUi>::Awake();
}
void LevelFrameUi::Start() {}
