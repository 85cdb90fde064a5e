#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "SceneContent.h"
#include "Scripts/General/SoundManager.h"
#include "engine/core/Runtime.h"

namespace scenes {

void BuildGameScene() {
    AnnounceSceneLoad(kGameScene, "Game");
    const SoundClips clips = SoundClips::Load();

    // Top-level, so the first one outlives reloads (and keeps the music going); the copy each
    // reload brings destroys itself.
    auto* sound = engine::CreateObject("SoundManager")->AddComponent<SoundManager>();
    sound->buttonClick = clips.buttonClick;
    sound->musicClip = clips.music;

    // Outlives reloads with its pools; the board's templates make their pools on first take.
    engine::CreateObject("PoolManager")->AddComponent<PoolManager>();
}

} // namespace scenes
