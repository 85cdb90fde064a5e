#pragma once
// The vibration switch: shows the stored setting and flips it on a press.
#include "Scripts/UI/Internal/FrameBase.h"
#include "engine/ui/Graphic.h"

class HapticFrame : public FrameBase {
    KELO_TYPE(HapticFrame)
public:
    // Set in the scene: the pictures of the switch off and on.
    engine::Ref<engine::Image> off;
    engine::Ref<engine::Image> on;

    void Initialize() override;
    // Bound to the frame's button: flips the stored setting (no sound, no haptic preset).
    void OnClick() override;

private:
    void UpdateImages();
};
