#include "Scripts/UI/Frames/GoldFrame.h"

void GoldFrame::UpdateGoldText(const OnGoldChangedSignal& /*signal*/) {}
void GoldFrame::Start() {}
void GoldFrame::OnDestroy() {}
