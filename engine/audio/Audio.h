#pragma once
// Sound output and the global listener volume. In window mode the player opens the sound device,
// which plays our own mix (AudioMixer.h); otherwise, or when no device opens, a silent backend
// records every play, stop and one-shot, which is what tests assert on. All of it is per runtime.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/services/Events.h"

namespace engine {

struct AudioEvent {
    enum class Kind { Play, Stop, OneShot };
    Kind kind;
    std::string clip;   // clip name, "" when the source has none
    std::string source; // the source's scene object name
    float volume;       // as heard: source volume × one-shot scale × listener volume
    float pitch;
    bool loop;
    int frame; // the frame count when it was asked
};

const char* ToString(AudioEvent::Kind kind);

namespace Audio {
// Starts opening the sound device, in the background: no frame waits for it. From then on sounds
// go to the mix, which the device plays once it is open. When none opens (a warning at the end of
// the frame that learns it), sounds are recorded silently again. Neither opening nor closing ever
// waits for the device or SDL's audio threads, except that closing (or the runtime's end) during
// an opening lets the opening finish first.
void OpenDevice();
// Waits for the opening to end; whether the device plays this runtime's sounds (tests, tools).
bool WaitForDevice();
void CloseDevice();
bool deviceOpen();
// What the silent backend was asked: the last Events::kRecordCapacity calls, oldest first. Nothing
// is recorded while a device is open.
const Events::Ring<AudioEvent>& Recorded();
void ClearRecorded();
} // namespace Audio

// The global listener volume (0..1) multiplies every source.
namespace AudioListener {
float volume();
void SetVolume(float volume);
} // namespace AudioListener

} // namespace engine
