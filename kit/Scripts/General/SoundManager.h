#pragma once
// The kit's audio service: one looping music track and any number of overlapping one-shot sounds,
// gated by the stored music and sound settings and by the volumes. One-shot players are audio
// sources on the manager's own object, reused through an idle queue.
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "Scripts/General/OnSettingsChangedSignal.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/tasks/Task.h"

class SoundManager : public MonoSingleton<SoundManager> {
    KELO_TYPE(SoundManager)
public:
    // Set in the scene.
    engine::AudioClipPtr buttonClick;
    // Replaced by a clip given to PlayMusic.
    engine::AudioClipPtr musicClip;
    // Factors of every sound's and of the music's volume; 0 or less silences them.
    float defaultSoundVolume = 1;
    float defaultMusicVolume = 1;

    // Starts the track from its beginning when the settings allow music; silences and stops it
    // otherwise. Without a clip the current musicClip is used.
    void PlayMusic(engine::AudioClipPtr clip, float volume = 1);
    // Plays `clip` once on an idle player (a new one when all are busy); the player goes back to the
    // queue after the clip's length.
    void PlaySound(engine::AudioClipPtr clip, float volume = 1, int pitchRandomPercent = 0);
    void MusicSignalReceiver(const OnSettingsChangedSignal& signal);

    // The music player (null until first used) and how many one-shot players are idle / exist.
    engine::AudioSource* musicSource() const { return _musicSource.Get(); }
    int idleSourceCount() const { return static_cast<int>(_audioSources.size()); }
    // The idle players, oldest first.
    const std::vector<engine::Ref<engine::AudioSource>>& idleSources() const { return _audioSources; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Holds handles, not the manager: the manager may be gone when the wait ends.
    static engine::Task<> ReturnWhenDone(engine::Ref<SoundManager> manager,
                                         engine::Ref<engine::AudioSource> source, double seconds,
                                         engine::CancellationToken token);

    // A queue kept in a vector: a deque used as a queue allocates a block every few sounds, while
    // this one only grows to the most players ever idle at once (a handful).
    std::vector<engine::Ref<engine::AudioSource>> _audioSources;
    engine::Ref<engine::AudioSource> _musicSource;
};
