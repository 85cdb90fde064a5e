#pragma once
// Inside the audio service: the per-runtime state shared by clips, sources and the outputs.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"
#include "engine/services/Events.h"

namespace engine::detail {

// Per runtime. Once the runtime asks for the sound device it has a mixer, which the device plays
// once it is open; sounds go to the mixer from then on and are no longer recorded. When no device
// opens, the mixer goes and recording resumes.
struct AudioState : FrameSystem {
    AudioState();
    ~AudioState();
    AudioState(const AudioState&) = delete;
    AudioState& operator=(const AudioState&) = delete;

    float listenerVolume = 1;
    // Clips by resolved path; a null entry is a file that failed (so it is logged once).
    std::map<std::string, AudioClipPtr, std::less<>> clipsByPath;
    Events::Recorder<AudioEvent> recorded;
    uint64_t nextVoice = 1;
    std::unique_ptr<AudioMixer> mixer;
    // Waiting to hear whether the device opened (checked at the end of every frame).
    bool awaitingDevice = false;
    Runtime* tickedBy = nullptr; // the runtime this is a frame system of

    void Tick(Phase phase) override;
};

AudioState& Audio();
// Game time now (0 with no runtime).
double AudioNow();

// Starts `clip` on the device, or records it. `volume` is the source side (volume × scale).
AudioVoice StartVoice(const AudioSource& source, const AudioClip& clip, AudioEvent::Kind kind, float volume,
                      float pitch, bool loop);
void StopVoice(const AudioVoice& voice);
void SetVoiceVolume(const AudioVoice& voice, float volume);
void RecordStop(const AudioSource& source);

} // namespace engine::detail
