#pragma once
// The settings button of the game screen: each press opens a fresh settings popup, except on the
// first level, where the button does nothing.
#include "Scripts/UI/Settings/SettingsPopup.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"

class SettingsButton : public engine::Component {
    KELO_TYPE(SettingsButton)
public:
    // Set in the scene: the popup's template and the on-screen control.
    engine::Ref<SettingsPopup> popupTemplate;
    engine::Ref<engine::Button> button;

protected:
    // Binds the press again (handlers bound in the scene stay), unless on the first level.
    void OnEnable() override;

private:
    void Pressed();
};
