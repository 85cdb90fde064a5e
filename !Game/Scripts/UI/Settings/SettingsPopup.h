#pragma once
// The settings popup, made from its template by the settings button and gone when it closes: music,
// sound and vibration switches that store their setting at once, a resume and a restart.
#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"

class SettingsPopup : public KUIObject {
    KELO_TYPE(SettingsPopup)
public:
    // Set on the template.
    engine::Ref<engine::Toggle> music;
    engine::Ref<engine::Toggle> sound;
    engine::Ref<engine::Toggle> vibration;
    engine::Ref<engine::SceneObject> musicOn;
    engine::Ref<engine::SceneObject> musicOff;
    engine::Ref<engine::SceneObject> soundOn;
    engine::Ref<engine::SceneObject> soundOff;
    engine::Ref<engine::SceneObject> vibrationOn;
    engine::Ref<engine::SceneObject> vibrationOff;
    engine::Ref<engine::Button> resume;
    engine::Ref<engine::Button> restart;

protected:
    // Shows the stored settings and binds the controls; it stores nothing and plays nothing.
    void OnEnable() override;

private:
    void SetTogglesFromStore() const;
    void MusicChanged(bool on);
    void SoundChanged(bool on);
    void VibrationChanged(bool on);
    void Resume();
    void Restart();
};
