/*
 * Keeps three switches, their on and off pictures and the save store in step. Enabling the popup
 * copies the store into the toggles and pictures, then binds the handlers. From then on a changed
 * toggle calls its handler, which stores the value, swaps the pictures and gives the feedback
 * last. Controls left unset are skipped.
 */
#include "Scripts/UI/Settings/SettingsPopup.h"

#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Static/KeloHaptic.h"

namespace {

// One of the pair shows at a time, because `off` gets the opposite of `value`; an unset object is
// skipped.
void ShowPair(const engine::Ref<engine::SceneObject>& on, const engine::Ref<engine::SceneObject>& off,
              bool value) {
    if (engine::SceneObject* o = on.Get()) o->SetActive(value);
    if (engine::SceneObject* o = off.Get()) o->SetActive(!value);
}

// The feedback after a switch has stored its value, so it obeys the new settings.
void Feedback(const engine::Transform& at) {
    SoundManagerExtensions::PlayButtonClickedSound(&at);
    KeloHaptic::Selection();
}

} // namespace

void SettingsPopup::SetTogglesFromStore() const {
    if (engine::Toggle* t = music.Get()) t->SetIsOn(SaveController::Music());
    if (engine::Toggle* t = sound.Get()) t->SetIsOn(SaveController::Sound());
    if (engine::Toggle* t = vibration.Get()) t->SetIsOn(SaveController::Haptic());
}

void SettingsPopup::OnEnable() {
    // Before the handlers are bound: a toggle reports only real changes, so nothing is stored.
    SetTogglesFromStore();
    // The pictures are set directly: a toggle that already matches the store reports nothing, so
    // its handler would not swap them.
    ShowPair(musicOn, musicOff, SaveController::Music());
    ShowPair(soundOn, soundOff, SaveController::Sound());
    ShowPair(vibrationOn, vibrationOff, SaveController::Haptic());

    if (engine::Toggle* t = music.Get()) {
        // OnEnable can run more than once on the same object. Without clearing first, a second
        // enable would bind the handler twice, and one tap would store and click twice.
        t->onValueChanged.RemoveAllListeners();
        t->onValueChanged.AddListener(this, &SettingsPopup::MusicChanged);
    }
    if (engine::Toggle* t = sound.Get()) {
        t->onValueChanged.RemoveAllListeners();
        t->onValueChanged.AddListener(this, &SettingsPopup::SoundChanged);
    }
    if (engine::Toggle* t = vibration.Get()) {
        t->onValueChanged.RemoveAllListeners();
        t->onValueChanged.AddListener(this, &SettingsPopup::VibrationChanged);
    }
    if (engine::Button* b = resume.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(this, &SettingsPopup::Resume);
    }
    if (engine::Button* b = restart.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(this, &SettingsPopup::Restart);
    }
    SetTogglesFromStore();
}

void SettingsPopup::MusicChanged(bool on) {
    // Stored only: the music playing now changes when the sound manager next reads the setting.
    SaveController::SetMusic(on);
    ShowPair(musicOn, musicOff, on);
    Feedback(transform());
}

void SettingsPopup::SoundChanged(bool on) {
    SaveController::SetSound(on);
    ShowPair(soundOn, soundOff, on);
    Feedback(transform());
}

void SettingsPopup::VibrationChanged(bool on) {
    SaveController::SetHaptic(on);
    ShowPair(vibrationOn, vibrationOff, on);
    Feedback(transform());
}

void SettingsPopup::Resume() {
    // The hide is started and not waited for, so the click sounds while the popup is closing.
    Hide().Forget();
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
}

void SettingsPopup::Restart() {
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
    // Neither the restart nor the hide is waited for. With no level manager the popup still
    // closes.
    if (LevelManager* level = LevelManager::Instance()) level->Restart().Forget();
    Hide().Forget();
}
