#pragma once
// The kit's win panel: its continue hides it, reloads the game scene and opens the panels tagged
// "PreGame" and "InGame" of the new scene.
#include "Scripts/UI/Internal/PanelBase.h"

namespace Kelo {

class WinPanel : public PanelBase {
    KELO_TYPE(WinPanel)
public:
    // Logs "Win Panel is Created".
    void Initialize() override;
    engine::Task<> Show() override;
    engine::Task<> Hide() override;
    // Bound to the continue button. Only once per show, and not during a show or a hide; the chain
    // is not awaited, and a failing step ends it.
    void OnContinueButtonClick() override;

private:
    static engine::Task<> Continue(engine::Ref<WinPanel> panel);

    bool _clicked = false;
};

} // namespace Kelo
