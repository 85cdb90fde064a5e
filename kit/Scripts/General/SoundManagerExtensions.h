#pragma once
// The game's and the screens' entry points for sounds.
#include "Scripts/General/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"

namespace SoundManagerExtensions {

// Plays `clip` on the registered manager; with none, makes a top-level "SoundManager" object first
// (a manager made so has no clips of its own).
void PlaySound(const engine::AudioClipPtr& clip, float volume = 1, int pitchRandomPercent = 0);
// The click of a user-interface button, on the registered manager only: with none, nothing plays
// and none is made. `target` is not read.
void PlayButtonClickedSound(const engine::Transform* target);

} // namespace SoundManagerExtensions
