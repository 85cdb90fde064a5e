/*
 * Turns WAV files into mono float samples and mixes the sounding ones into one limited stream.
 * ClipFor decodes a file and hands out a pointer; Start puts that pointer on a voice slot, and the
 * slot with the caller's id is the handle Stop and SetGain check. Mix walks the same slots, adds
 * each voice to the output, frees those that end, then limits the sum. Voices, master gain and
 * limiter gain are touched under the lock; the clip map is not, so ClipFor must stay on one
 * thread.
 */
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {

float Clamp01(float v) {
    // std::clamp returns NaN unchanged, and one NaN gain would make the whole sum NaN.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// A WAV file as mono float samples at the mix rate, through SDL's converter.
std::unique_ptr<MixClip> Decode(const std::string& path) {
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &data, &bytes)) {
        Log::Warning("Audio: cannot play " + path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 1, AudioMixer::kRate) < 0) {
        Log::Warning("Audio: cannot play " + path + ": " + SDL_GetError());
        SDL_FreeWAV(data);
        return nullptr;
    }
    // SDL converts in place, so the buffer must hold the input length times len_mult, the largest
    // size it reaches on the way.
    std::vector<Uint8> work(static_cast<size_t>(bytes) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("Audio: cannot play " + path + ": " + SDL_GetError());
        return nullptr;
    }
    const size_t out = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(float);
    auto clip = std::make_unique<MixClip>();
    clip->samples.resize(out);
    std::memcpy(clip->samples.data(), work.data(), out * sizeof(float));
    return clip;
}

} // namespace

AudioMixer::AudioMixer()
    : voices_(kMaxVoices), release_(1.0f - std::exp(-1.0f / (static_cast<float>(kRate) * kReleaseSeconds))) {}

const MixClip* AudioMixer::ClipFor(const std::string& path) {
    if (path.empty()) return nullptr; // a made clip has nothing to hear
    auto it = clips_.find(path);
    // A failed decode is stored as null, so the file is not tried again. Map growth leaves each
    // MixClip where it is, which keeps the pointers held by voices valid.
    if (it == clips_.end()) it = clips_.emplace(path, Decode(path)).first;
    return it->second.get();
}

int AudioMixer::Start(uint64_t id, const MixClip* clip, float gain, bool loop) {
    // Mix relies on this check: a looping voice with no samples would never advance and its loop
    // would never end.
    if (!id || !clip || clip->samples.empty()) return -1;
    std::lock_guard<std::mutex> hold(lock_);
    int free = -1, oldest = -1, same = 0;
    for (int i = 0; i < kMaxVoices; i++) {
        const Voice& v = voices_[static_cast<size_t>(i)];
        if (!v.id) {
            if (free < 0) free = i;
        } else if (v.clip == clip && !v.fade) {
            same++;
            if (oldest < 0 || v.order < voices_[static_cast<size_t>(oldest)].order) oldest = i;
        }
    }
    int slot = free;
    if (same >= kVoicesPerClip) {
        // The oldest gives way: it fades out on its slot, or is replaced at once when none is free.
        Voice& old = voices_[static_cast<size_t>(oldest)];
        // The new id cuts off the old handle, so a late Stop or SetGain from its caller cannot
        // touch the fade.
        old.id = kFading;
        old.fade = kFadeSamples;
        if (slot < 0) slot = oldest;
    }
    if (slot < 0) return -1; // every voice busy: this one stays silent
    voices_[static_cast<size_t>(slot)] = {id, clip, 0, Clamp01(gain), loop, ++started_, 0};
    return slot;
}

// The caller must already hold the lock.
bool AudioMixer::Owns(int slot, uint64_t id) const {
    return id && id != kFading && slot >= 0 && slot < kMaxVoices &&
           voices_[static_cast<size_t>(slot)].id == id;
}

void AudioMixer::Stop(int slot, uint64_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Owns(slot, id)) voices_[static_cast<size_t>(slot)] = {};
}

void AudioMixer::SetGain(int slot, uint64_t id, float gain) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Owns(slot, id)) voices_[static_cast<size_t>(slot)].gain = Clamp01(gain);
}

void AudioMixer::SetMaster(float gain) {
    std::lock_guard<std::mutex> hold(lock_);
    master_ = Clamp01(gain);
}

int AudioMixer::voices() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0 && !v.fade; }));
}

void AudioMixer::Mix(float* out, size_t frames) {
    std::fill(out, out + frames, 0.0f);
    std::lock_guard<std::mutex> hold(lock_);
    for (Voice& v : voices_) {
        if (!v.id) continue;
        const float* samples = v.clip->samples.data();
        const size_t length = v.clip->samples.size();
        const float gain = v.gain * master_;
        size_t i = 0;
        while (i < frames) {
            // Runs to the end of the block or the clip, whichever is nearer. With 30 frames to
            // fill and a looping clip of 100 samples at 90, it adds 10, wraps to 0, then adds 20.
            size_t n = std::min(frames - i, length - v.pos);
            if (v.fade) {
                n = std::min(n, static_cast<size_t>(v.fade));
                for (size_t k = 0; k < n; k++)
                    out[i + k] += gain * samples[v.pos + k] *
                                  (static_cast<float>(v.fade - static_cast<int>(k)) / kFadeSamples);
                v.fade -= static_cast<int>(n);
                if (!v.fade) {
                    v = {};
                    break;
                }
            } else {
                for (size_t k = 0; k < n; k++)
                    out[i + k] += gain * samples[v.pos + k];
            }
            i += n;
            v.pos += n;
            if (v.pos < length) continue;
            if (!v.loop) {
                v = {};
                break;
            }
            v.pos = 0;
        }
    }
    // The limiter: its gain drops at once to what keeps a sample under the ceiling, then comes back
    // smoothly, so a pile of sounds is turned down for a moment rather than cut off at full scale.
    for (size_t i = 0; i < frames; i++) {
        const float y = out[i] * kHeadroom;
        // Recovery comes before the peak check, so the ceiling holds for this very sample. If y is
        // 1.8 at gain 1, the gain drops to 0.5 and 0.9 goes out.
        limit_ += (1.0f - limit_) * release_;
        const float level = std::fabs(y) * limit_;
        if (level > kCeiling) limit_ *= kCeiling / level;
        out[i] = y * limit_;
    }
}

} // namespace engine::detail
