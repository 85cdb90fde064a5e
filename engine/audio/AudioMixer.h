#pragma once
// The mix the sound device plays. Every voice is a decoded clip at a gain; the voices are summed,
// scaled down by a fixed headroom and held under a ceiling by a limiter, so that no pile of
// overlapping sounds reaches full scale (where the device would clip them). A clip sounds on at most
// kVoicesPerClip voices at once: a further start of it fades its oldest voice out in a few
// milliseconds (a cut would click) and takes its place.
//
// The device's thread calls Mix; the main thread starts, stops and sets voices. Both take the
// mixer's lock, held for one block of samples at most.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::detail {

// A clip decoded for the mix: mono samples at the mix rate, -1..1.
struct MixClip {
    std::vector<float> samples;
};

class AudioMixer {
public:
    static constexpr int kRate = 22050;
    static constexpr int kMaxVoices = 64;
    static constexpr int kVoicesPerClip = 4;
    // The sum is scaled by this before the limiter: music and one sound at full level stay clear
    // of the ceiling, so ordinary play is never limited.
    static constexpr float kHeadroom = 0.6f;
    // The limiter keeps every sample within this; the margin under full scale leaves room for the
    // device's own resampling.
    static constexpr float kCeiling = 0.9f;
    // How fast the limiter's gain comes back after a peak (time constant, seconds).
    static constexpr float kReleaseSeconds = 0.08f;
    // Samples over which a voice that gives way to a newer one of its clip falls silent (5 ms).
    static constexpr int kFadeSamples = kRate / 200;

    AudioMixer();

    // The file decoded for the mix, once per path; null (logged once) when it cannot be read.
    // Main thread only. Decoded clips live as long as the mixer.
    const MixClip* ClipFor(const std::string& path);

    // Starts `clip` on a voice that `id` names from now on (any non-zero number unique to the
    // caller). Gives the voice's slot, or -1 when the clip has nothing to play or every voice is busy.
    int Start(uint64_t id, const MixClip* clip, float gain, bool loop);
    // Both do nothing when the slot no longer plays `id` (its clip ended or its place was taken).
    void Stop(int slot, uint64_t id);
    void SetGain(int slot, uint64_t id, float gain);
    // Multiplies every voice (the listener volume).
    void SetMaster(float gain);

    // Writes the next `frames` samples of the mix (mono, -1..1); every voice moves on by as much.
    void Mix(float* out, size_t frames);
    // Voices that play for a caller now (not counting those fading out).
    int voices() const;

private:
    struct Voice {
        uint64_t id = 0; // 0: free
        const MixClip* clip = nullptr;
        size_t pos = 0;
        float gain = 0;
        bool loop = false;
        uint64_t order = 0; // when it started, to find a clip's oldest voice
        int fade = 0;       // samples left of its fade-out; 0: not fading
    };
    // The id of a voice fading out: no caller holds it any more.
    static constexpr uint64_t kFading = ~uint64_t{0};
    bool Owns(int slot, uint64_t id) const;

    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    uint64_t started_ = 0;
    float master_ = 1;
    float limit_ = 1; // the limiter's gain now
    float release_;   // per-sample step of the limiter's gain back toward 1
    std::map<std::string, std::unique_ptr<MixClip>, std::less<>> clips_;
};

} // namespace engine::detail
