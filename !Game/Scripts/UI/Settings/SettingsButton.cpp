/*
 * Binds the press on each enabling, clearing handlers added earlier in code first. Three enablings
 * therefore still leave one Pressed, and one press opens one popup instead of three.
 */
#include "Scripts/UI/Settings/SettingsButton.h"

#include "Assets/UI System/Scripts/Extensions/KUIExtensions.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Static/KeloHaptic.h"

void SettingsButton::OnEnable() {
    if (SaveController::Level() == 0) return;
    engine::Button* control = button.Get();
    if (!control) return;
    control->onClick.RemoveAllListeners();
    control->onClick.AddListener(this, &SettingsButton::Pressed);
}

void SettingsButton::Pressed() {
    KUIExtensions::KShow(popupTemplate.Get());
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
    KeloHaptic::Selection();
}
