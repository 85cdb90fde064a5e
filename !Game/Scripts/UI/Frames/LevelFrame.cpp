#include "Scripts/UI/Frames/LevelFrame.h"

void LevelFrame::UpdateLevelText(const OnLevelInitSignal& /*signal*/) {}
void LevelFrame::NextStage(const OnNextStageSignal& /*signal*/) {}
void LevelFrame::Start() {}
void LevelFrame::OnDestroy() {}
