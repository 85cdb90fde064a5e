#include "engine/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/audio/AudioState.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace detail {
namespace {

// The process's sound device, shared by every runtime. SDL's audio is started here on its own
// (SDL_AudioInit rather than SDL_InitSubSystem) and never stopped: stopping it waits for the
// driver's threads (ALSA's device watcher sleeps in steps of 100 ms), and SDL_Quit leaves alone
// what it did not count. Opening happens on a thread of its own, so no frame waits for it. Once
// open the device stays open for the process, playing the mixer of the runtime that asked last, or
// silence; closing it would wait for its thread as well. Never freed: the device's thread may run
// until the process ends.
struct Device {
    enum class State { Closed, Opening, Open, Failed };
    // Guards everything below but the opener; never held while calling SDL (whose device lock the
    // device's thread holds while it asks for samples).
    std::mutex lock;
    AudioMixer* mixer = nullptr;
    State state = State::Closed;
    std::string error;
    // Main thread only. An SDL thread, so that what SDL keeps per thread (its error text) goes with it.
    SDL_Thread* opener = nullptr;
};

Device& TheDevice() {
    static Device* device = new Device;
    return *device;
}

constexpr int kDeviceFrames = 512; // a block of the mix: about 23 ms

void FillBlock(void*, Uint8* stream, int bytes) {
    Device& d = TheDevice();
    float* out = reinterpret_cast<float*>(stream);
    const size_t frames = static_cast<size_t>(std::max(bytes, 0)) / sizeof(float);
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.mixer)
        d.mixer->Mix(out, frames);
    else
        std::fill(out, out + frames, 0.0f);
}

int OpenOnItsThread(void*) {
    std::string error;
    SDL_AudioDeviceID id = 0;
    if (!SDL_GetCurrentAudioDriver() && SDL_AudioInit(nullptr) != 0) {
        error = SDL_GetError();
    } else {
        SDL_AudioSpec want{};
        want.freq = AudioMixer::kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = kDeviceFrames;
        want.callback = FillBlock;
        // No changes allowed: SDL converts the mix to whatever the hardware takes.
        id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (id)
            SDL_PauseAudioDevice(id, 0);
        else
            error = SDL_GetError();
    }
    Device& d = TheDevice();
    std::lock_guard<std::mutex> hold(d.lock);
    d.state = id ? Device::State::Open : Device::State::Failed;
    d.error = error;
    return 0;
}

void JoinOpener(Device& d) {
    if (d.opener) SDL_WaitThread(d.opener, nullptr);
    d.opener = nullptr;
}

void Detach(AudioState& s) {
    Device& d = TheDevice();
    std::lock_guard<std::mutex> hold(d.lock);
    if (s.mixer && d.mixer == s.mixer.get()) d.mixer = nullptr;
}

// Learns whether the device opened, waiting for the opening when `wait`. Without a device the
// mixer goes and sounds are recorded again.
void Settle(AudioState& s, bool wait, bool log) {
    if (!s.awaitingDevice) return;
    Device& d = TheDevice();
    {
        std::lock_guard<std::mutex> hold(d.lock);
        if (d.state == Device::State::Opening && !wait) return;
    }
    JoinOpener(d);
    s.awaitingDevice = false;
    Device::State state;
    std::string error;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        state = d.state;
        error = d.error;
    }
    if (state == Device::State::Open) {
        if (log) Log::Info("Audio: sound device open.");
        return;
    }
    if (log) Log::Warning("Audio: no sound device (" + error + "); sounds are recorded silently.");
    Detach(s);
    s.mixer.reset();
}

} // namespace

// Leaves no SDL call under way (SDL_Quit may come next): an opening still going is waited for.
// Then the device stops playing this runtime's mixer; it is not closed.
void Close(AudioState& s, bool log) {
    Settle(s, true, log);
    Detach(s);
    s.mixer.reset();
}

AudioState::AudioState() = default;
AudioState::~AudioState() {
    Close(*this, false);
    if (tickedBy) tickedBy->RemoveSystem(this);
}

void AudioState::Tick(Phase) {
    Settle(*this, false, true);
}

AudioState& Audio() {
    return RuntimeState<AudioState>();
}

double AudioNow() {
    const Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->time().time : 0.0;
}

namespace {
void Record(AudioState& s, AudioEvent::Kind kind, const AudioSource& source, const AudioClip* clip,
            float volume, float pitch, bool loop) {
    // In place: a reused slot keeps its texts' room, so a steady run records without heap calls.
    AudioEvent& e = s.recorded.RecordInPlace();
    e.kind = kind;
    if (clip)
        e.clip.assign(clip->name());
    else
        e.clip.clear();
    e.source.assign(source.gameObject().name());
    e.volume = volume * s.listenerVolume;
    e.pitch = pitch;
    e.loop = loop;
}
} // namespace

AudioVoice StartVoice(const AudioSource& source, const AudioClip& clip, AudioEvent::Kind kind, float volume,
                      float pitch, bool loop) {
    AudioState& s = Audio();
    AudioVoice voice;
    voice.id = s.nextVoice++;
    if (s.mixer)
        voice.channel = s.mixer->Start(voice.id, s.mixer->ClipFor(clip.path()), volume, loop);
    else
        Record(s, kind, source, &clip, volume, pitch, loop);
    return voice;
}

void StopVoice(const AudioVoice& voice) {
    AudioState& s = Audio();
    if (s.mixer) s.mixer->Stop(voice.channel, voice.id);
}

void SetVoiceVolume(const AudioVoice& voice, float volume) {
    AudioState& s = Audio();
    if (s.mixer) s.mixer->SetGain(voice.channel, voice.id, volume);
}

// Only writes the event, and only without a device; silencing the voices is a separate step in
// AudioSource::StopVoices.
void RecordStop(const AudioSource& source) {
    AudioState& s = Audio();
    if (!s.mixer)
        Record(s, AudioEvent::Kind::Stop, source, source.clip().get(), source.volume(), source.pitch(),
               source.loop());
}

} // namespace detail

const char* ToString(AudioEvent::Kind kind) {
    switch (kind) {
    case AudioEvent::Kind::Play:
        return "play";
    case AudioEvent::Kind::Stop:
        return "stop";
    case AudioEvent::Kind::OneShot:
        return "one-shot";
    }
    return "?";
}

namespace Audio {

void OpenDevice() {
    detail::AudioState& s = detail::Audio();
    if (s.mixer) return;
    s.mixer = std::make_unique<detail::AudioMixer>();
    s.mixer->SetMaster(s.listenerVolume);
    s.awaitingDevice = true;
    detail::Device& d = detail::TheDevice();
    bool open = false;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        d.mixer = s.mixer.get();
        open = d.state == detail::Device::State::Opening || d.state == detail::Device::State::Open;
        if (!open) d.state = detail::Device::State::Opening;
    }
    if (!open) {
        detail::JoinOpener(d); // an earlier opening that failed
        d.opener = SDL_CreateThread(detail::OpenOnItsThread, "kelo-audio-open", nullptr);
        if (!d.opener) detail::OpenOnItsThread(nullptr); // no thread to be had: open here
    }
    Runtime* rt = Runtime::CurrentOrNull();
    if (rt && !s.tickedBy) {
        s.tickedBy = rt;
        rt->AddSystem(Phase::LateFrame, &s);
    }
    detail::Settle(s, false, true);
}

bool WaitForDevice() {
    detail::Settle(detail::Audio(), true, true);
    return deviceOpen();
}

void CloseDevice() {
    detail::Close(detail::Audio(), true);
}

bool deviceOpen() {
    detail::AudioState& s = detail::Audio();
    detail::Settle(s, false, true);
    if (!s.mixer || s.awaitingDevice) return false;
    detail::Device& d = detail::TheDevice();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.mixer == s.mixer.get();
}

const Events::Ring<AudioEvent>& Recorded() {
    return detail::Audio().recorded.calls();
}

void ClearRecorded() {
    detail::Audio().recorded.Clear();
}

} // namespace Audio

namespace AudioListener {

float volume() {
    return detail::Audio().listenerVolume;
}

void SetVolume(float volume) {
    detail::AudioState& s = detail::Audio();
    s.listenerVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (s.mixer) s.mixer->SetMaster(s.listenerVolume);
}

} // namespace AudioListener

} // namespace engine
