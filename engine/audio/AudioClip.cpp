/*
 * Turns WAV files into clips that carry name, path, format and length but no samples. Load
 * resolves the path, looks it up in the runtime's cache and calls ReadWav on a miss, storing
 * failures too. Create skips the cache and leaves the path empty, which the mixer output takes as
 * nothing to hear.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cmath>

#include "engine/audio/AudioState.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Absolute paths must bypass AssetPath, which strips leading slashes and would put them below the
// asset root.
std::string Resolve(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    return AssetPath(path);
}

std::string BaseName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    // The folder goes first so that a dot in a folder name is not taken for the extension. A name
    // such as ".wav" keeps its leading dot.
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

// Reads the header and sample data through SDL (no sound device needed) to learn the length.
AudioClipPtr ReadWav(const std::string& path) {
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &data, &bytes)) {
        Log::Error("Audio: cannot read clip " + path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_FreeWAV(data);
    // Bytes per sample times channels: 16-bit stereo gives 4, so 176,400 bytes are 44,100 frames,
    // one second at 44,100 Hz.
    const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    if (frameBytes <= 0 || wav.freq <= 0) {
        Log::Error("Audio: cannot read clip " + path + ": bad format");
        return nullptr;
    }
    return std::make_shared<AudioClip>(BaseName(path), path, wav.freq, wav.channels,
                                       static_cast<int64_t>(bytes / static_cast<Uint32>(frameBytes)));
}

} // namespace

AudioClip::AudioClip(std::string name, std::string path, int frequency, int channels, int64_t frames)
    : name_(std::move(name)), path_(std::move(path)), frequency_(frequency), channels_(channels),
      frames_(frames) {}

AudioClipPtr AudioClip::Load(std::string_view path) {
    detail::AudioState& s = detail::Audio();
    std::string full = Resolve(path);
    // A cached null counts as found, so a file that failed is not tried again in this runtime.
    auto it = s.clipsByPath.find(full);
    if (it == s.clipsByPath.end()) {
        auto clip = ReadWav(full);
        it = s.clipsByPath.emplace(std::move(full), std::move(clip)).first;
    }
    return it->second;
}

AudioClipPtr AudioClip::Create(std::string name, float lengthSeconds, int frequency) {
    if (frequency <= 0) frequency = 22050;
    const double seconds = std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0.0;
    return std::make_shared<AudioClip>(std::move(name), std::string(), frequency, 1,
                                       static_cast<int64_t>(std::llround(seconds * frequency)));
}

} // namespace engine
