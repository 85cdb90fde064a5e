/*
 * Writes the label from the saved level total at set-up and at each reassignment: 7 reads "Level
 * 07" and 123 reads "Level 123".
 */
#include "Scripts/UI/Frame/LevelFrame.h"

#include <fmt/format.h>

#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Log.h"

namespace Kelo {

void LevelFrame::Initialize() {
    FrameBase::Initialize();
    WriteLevel();
}

void LevelFrame::ReAssign() {
    WriteLevel();
    engine::Log::Info("New Level");
}

void LevelFrame::WriteLevel() {
    if (engine::Text* label = text.Get())
        label->SetText(fmt::format("Level {:02d}", SaveController::LevelTotal()));
}

} // namespace Kelo
