#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/AudioState.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace detail {

// SDL2_mixer: one channel per playing voice, the listener volume folded into each channel's volume.
class MixerOutput {
public:
    static std::unique_ptr<MixerOutput> Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() +
                         "); sounds are recorded silently.");
            return nullptr;
        }
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            Log::Warning(std::string("Audio: no sound device (") + Mix_GetError() +
                         "); sounds are recorded silently.");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        auto out = std::unique_ptr<MixerOutput>(new MixerOutput());
        out->Grow(kFirstChannels);
        return out;
    }

    ~MixerOutput() {
        Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioVoice Start(uint64_t id, const AudioClip& clip, float volume, bool loop, float listener) {
        AudioVoice voice;
        voice.id = id;
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk) return voice;
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 && channels_.size() < kMaxChannels) {
            Grow(std::min(channels_.size() * 2, kMaxChannels));
            channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (channel < 0) return voice; // every channel busy: this one stays silent
        channels_[static_cast<size_t>(channel)] = {id, volume};
        Apply(channel, listener);
        voice.channel = channel;
        return voice;
    }

    void Stop(const AudioVoice& voice) {
        if (Owns(voice)) {
            Mix_HaltChannel(voice.channel);
            channels_[static_cast<size_t>(voice.channel)].id = 0;
        }
    }

    void SetVolume(const AudioVoice& voice, float volume, float listener) {
        if (!Owns(voice)) return;
        channels_[static_cast<size_t>(voice.channel)].volume = volume;
        Apply(voice.channel, listener);
    }

    void SetListener(float listener) {
        for (size_t i = 0; i < channels_.size(); i++)
            if (channels_[i].id) Apply(static_cast<int>(i), listener);
    }

private:
    static constexpr size_t kFirstChannels = 16;
    static constexpr size_t kMaxChannels = 256;
    struct Channel {
        uint64_t id = 0; // the voice that last started here
        float volume = 0;
    };

    MixerOutput() = default;

    void Grow(size_t count) {
        Mix_AllocateChannels(static_cast<int>(count));
        channels_.resize(count);
    }
    // A channel is reused once its clip has ended, so a voice owns it only while its id is there.
    bool Owns(const AudioVoice& voice) const {
        return voice.channel >= 0 && static_cast<size_t>(voice.channel) < channels_.size() &&
               channels_[static_cast<size_t>(voice.channel)].id == voice.id;
    }
    void Apply(int channel, float listener) {
        const float v = channels_[static_cast<size_t>(channel)].volume * listener;
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        if (clip.path().empty()) return nullptr; // a made clip has nothing to hear
        auto it = chunks_.find(clip.path());
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.path().c_str());
        if (!chunk) Log::Warning("Audio: cannot play " + clip.path() + ": " + Mix_GetError());
        chunks_.emplace(clip.path(), chunk);
        return chunk;
    }

    std::vector<Channel> channels_;
    // Decoded for the device once per file; a null entry is a file the mixer could not read.
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

AudioState::AudioState() = default;
AudioState::~AudioState() {
    mixer.reset();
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
    const uint64_t id = s.nextVoice++;
    if (s.mixer) return s.mixer->Start(id, clip, volume, loop, s.listenerVolume);
    Record(s, kind, source, &clip, volume, pitch, loop);
    AudioVoice voice;
    voice.id = id;
    return voice;
}

void StopVoice(const AudioVoice& voice) {
    AudioState& s = Audio();
    if (s.mixer) s.mixer->Stop(voice);
}

void SetVoiceVolume(const AudioVoice& voice, float volume) {
    AudioState& s = Audio();
    if (s.mixer) s.mixer->SetVolume(voice, volume, s.listenerVolume);
}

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

bool OpenDevice() {
    detail::AudioState& s = detail::Audio();
    if (!s.mixer) {
        s.mixer = detail::MixerOutput::Open();
        if (s.mixer) Log::Info("Audio: sound device open.");
    }
    return s.mixer != nullptr;
}

void CloseDevice() {
    detail::Audio().mixer.reset();
}

bool deviceOpen() {
    return detail::Audio().mixer != nullptr;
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
    if (s.mixer) s.mixer->SetListener(s.listenerVolume);
}

} // namespace AudioListener

} // namespace engine
