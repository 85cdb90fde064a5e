#pragma once
// The kit's pre-game panel with an optional tap-to-start control, which only hides itself.
#include "Scripts/UI/Internal/PanelBase.h"
#include "engine/ui/Widgets.h"

class PreGamePanel : public PanelBase {
    KELO_TYPE(PreGamePanel)
public:
    // Set in the scene; may be empty.
    engine::Ref<engine::Button> tapToStart;

    // Binds the control's click and shows the control.
    void Initialize() override;
    // Shows the control again, then the panel.
    engine::Task<> Show() override;
    // Hides the control and logs "Tap to Start Click"; the panel stays.
    void OnClick();
};
