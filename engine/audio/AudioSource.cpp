/*
 * Tracks what a source is playing by game time, while the audio service makes or records the
 * sound. Play fills main_, PlayOneShot appends to oneShots_, and each voice stores the time it
 * ends, so isPlaying needs no word from the device. Volume changes reach running voices at once;
 * loop and pitch are read when a voice starts.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioState.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Lets a clip end when summed frame times fall a hair short: with an end of 0.5, a time of
// 0.4999999 already counts as over.
constexpr double kEpsilon = 1e-6;

// Game time a clip lasts at a pitch; a pitch of 0 holds it forever.
double Duration(const AudioClip& clip, float pitch) {
    const double p = std::fabs(static_cast<double>(pitch));
    // Written as a negation so that a NaN pitch is held too. A negative pitch counts by its size:
    // 3 seconds at -2 last 1.5.
    if (!(p > 0)) return std::numeric_limits<double>::infinity();
    return clip.lengthSeconds() / p;
}

bool Sounding(const detail::AudioVoice& v, double now) {
    return v.id && (v.loop || now < v.end - kEpsilon);
}

} // namespace

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip_ == clip) return;
    if (main_.id) {
        // No stop event is recorded here; StopVoice speaks to the device alone.
        detail::StopVoice(main_);
        main_ = {};
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (main_.id) detail::SetVoiceVolume(main_, volume_ * main_.scale);
    for (const auto& v : oneShots_)
        detail::SetVoiceVolume(v, volume_ * v.scale);
}

bool AudioSource::Playable(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("Audio: cannot ") + what + " on a disabled audio source (" +
                     gameObject().name() + ").");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    const AudioClip* clip = clip_.get();
    if (!clip || !Playable("play")) return;
    if (main_.id) detail::StopVoice(main_);
    main_ = detail::StartVoice(*this, *clip, AudioEvent::Kind::Play, volume_, pitch_, loop_);
    // StartVoice returns a new voice with default fields, so these must be set after it.
    main_.loop = loop_;
    main_.scale = 1;
    main_.end = detail::AudioNow() + Duration(*clip, pitch_);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip || !Playable("play a one-shot")) return;
    const double now = detail::AudioNow();
    // Pruning before each append keeps ended one-shots from piling up in the list.
    PruneOneShots(now);
    const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    detail::AudioVoice v =
        detail::StartVoice(*this, *clip, AudioEvent::Kind::OneShot, volume_ * scale, pitch_, false);
    v.scale = scale;
    v.end = now + Duration(*clip, pitch_);
    oneShots_.push_back(v);
}

void AudioSource::Stop() {
    // Recorded even when nothing is playing, which is why OnDisable checks isPlaying first.
    detail::RecordStop(*this);
    StopVoices();
}

void AudioSource::StopVoices() {
    if (main_.id) detail::StopVoice(main_);
    main_ = {};
    for (const auto& v : oneShots_)
        detail::StopVoice(v);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    const double now = detail::AudioNow();
    if (Sounding(main_, now)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const auto& v) { return Sounding(v, now); });
}

void AudioSource::PruneOneShots(double now) {
    std::erase_if(oneShots_, [&](const auto& v) { return !Sounding(v, now); });
}

void AudioSource::OnDisable() {
    // A disabled source falls silent, as does one whose object goes away.
    if (isPlaying())
        Stop();
    else
        StopVoices();
}

} // namespace engine
