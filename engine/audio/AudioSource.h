#pragma once
// A component that plays clips: one main clip (looping or not) and any number of overlapping
// one-shots. Whether it is playing follows game time in every mode (a clip lasts its length
// divided by the pitch), so a run behaves the same with a sound device and without one.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace detail {
// One clip being played: the output's id for it, its device channel (-1 when silent), when it
// ends in game time, and the volume scale it was started with.
struct AudioVoice {
    uint64_t id = 0;
    int channel = -1;
    double end = 0;
    float scale = 1;
    bool loop = false;
};
} // namespace detail

class AudioSource : public Component {
    KELO_TYPE(AudioSource)
public:
    const AudioClipPtr& clip() const { return clip_; }
    // A different clip stops the main clip (one-shots play on).
    void SetClip(AudioClipPtr clip);
    bool loop() const { return loop_; }
    // Takes effect at the next Play.
    void SetLoop(bool on) { loop_ = on; }
    float volume() const { return volume_; }
    // Clamped to 0..1; applies at once to what is playing.
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    // Speeds a clip up (and shortens it); 0 holds it. Takes effect at the next play. The sound
    // device plays every clip at its own speed: only the length follows the pitch there.
    void SetPitch(float pitch) { pitch_ = pitch; }

    // Plays the clip from its start (restarting it when it already plays).
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    bool isPlaying() const;
    // Plays `clip` once on top of whatever plays, at volume × volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

protected:
    void OnDisable() override;

private:
    bool Playable(const char* what) const;
    void StopVoices();
    void PruneOneShots(double now);

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    detail::AudioVoice main_;
    // From the runtime's pool: a player made in play takes its first voice in a frame of play.
    PoolVector<detail::AudioVoice> oneShots_;
};

} // namespace engine
