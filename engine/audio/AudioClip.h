#pragma once
// Sound clips: WAV files read once per path (per runtime), with their length in seconds.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

class AudioClip : public Object {
    KELO_TYPE(AudioClip)
public:
    // Reads a WAV file through the runtime's clip cache, so one file gives one clip. A relative
    // path is below the asset root. Null when the file is missing or not a readable WAV (logged
    // once per path).
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // A clip of a given length with no file behind it: it "plays" for its length but is silent.
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int frequency = 22050);

    AudioClip(std::string name, std::string path, int frequency, int channels, int64_t frames);

    // The file name without folder and extension ("box_tap" for "sounds/box_tap.wav").
    const std::string& name() const { return name_; }
    // The file it was read from; empty for a made clip.
    const std::string& path() const { return path_; }
    float length() const { return frequency_ > 0 ? static_cast<float>(lengthSeconds()) : 0.0f; }
    double lengthSeconds() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int64_t samples() const { return frames_; }

private:
    std::string name_;
    std::string path_;
    int frequency_;
    int channels_;
    int64_t frames_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

} // namespace engine
