/*
 * Stores the flipped setting first and then redraws from what is stored, so the two pictures
 * always get opposite states; either reference may be empty.
 */
#include "Scripts/UI/Frame/HapticFrame.h"

#include "Scripts/General/Save/SaveController.h"

void HapticFrame::Initialize() {
    FrameBase::Initialize();
    UpdateImages();
}

void HapticFrame::OnClick() {
    SaveController::SetHaptic(!SaveController::Haptic());
    UpdateImages();
}

void HapticFrame::UpdateImages() {
    const bool vibrate = SaveController::Haptic();
    if (engine::Image* picture = off.Get()) picture->SetEnabled(!vibrate);
    if (engine::Image* picture = on.Get()) picture->SetEnabled(vibrate);
}
