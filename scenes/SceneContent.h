#pragma once
// What the boot scene and the game scene hold: the objects, components and the values an editor
// would set. Each builder runs as its scene's recipe.
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace scenes {

inline constexpr int kBootScene = 0;
inline constexpr int kGameScene = 1;

// The boot scene: waits for the analytics service, then loads the game scene.
void BuildBootScene();
// The game scene: the sound manager with its clips and the pool manager first, so that nothing
// in the scene makes a clip-less manager through a lookup.
void BuildGameScene();

// The shipped sounds (assets/sounds). A file that is missing gives a null clip, which plays nothing.
struct SoundClips {
    engine::AudioClipPtr buttonClick;
    engine::AudioClipPtr music;
    engine::AudioClipPtr boxTap;
    engine::AudioClipPtr leaf;
    engine::AudioClipPtr boxDone;
    engine::AudioClipPtr stage;
    engine::AudioClipPtr win;
    engine::AudioClipPtr lose;
    // Read once per runtime (the clip cache keeps one clip per file).
    static SoundClips Load();
};

// One log line and one events line saying which scene was built.
void AnnounceSceneLoad(int buildIndex, std::string_view name);

} // namespace scenes
