#include "Scripts/General/SoundManagerExtensions.h"

#include "engine/core/Runtime.h"

namespace SoundManagerExtensions {

void PlaySound(const engine::AudioClipPtr& clip, float volume, int pitchRandomPercent) {
    SoundManager* manager = MonoSingleton<SoundManager>::Instance();
    if (!manager) {
        engine::SceneObject* obj = engine::CreateObject("SoundManager");
        // Inside a batch its at-creation step comes later; the lookup's search finds it meanwhile.
        manager = obj->AddComponent<SoundManager>();
    }
    manager->PlaySound(clip, volume, pitchRandomPercent);
}

void PlayButtonClickedSound(const engine::Transform*) {
    if (SoundManager* manager = MonoSingleton<SoundManager>::Instance())
        manager->PlaySound(manager->buttonClick, 1, 0);
}

} // namespace SoundManagerExtensions
