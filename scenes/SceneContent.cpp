/*
 * Loads the game's sounds by the stem of their file names and reports scene loads to both the log
 * and the events.
 */
#include "SceneContent.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/Events.h"

namespace scenes {

SoundClips SoundClips::Load() {
    // The stem alone is passed in: "leaf" becomes "sounds/leaf.wav". A null clip does not stop the
    // loads after it.
    auto clip = [](std::string_view file) {
        return engine::AudioClip::Load(fmt::format("sounds/{}.wav", file));
    };
    SoundClips c;
    c.buttonClick = clip("button_click");
    c.music = clip("music");
    c.boxTap = clip("box_tap");
    c.leaf = clip("leaf");
    c.boxDone = clip("box_done");
    c.stage = clip("stage");
    c.win = clip("win");
    c.lose = clip("lose");
    return c;
}

void AnnounceSceneLoad(int buildIndex, std::string_view name) {
    engine::Log::Info(fmt::format("Scene loaded: {} ({})", name, buildIndex));
    engine::Events::Write("scene", "loaded", {{"index", buildIndex}, {"name", name}});
}

} // namespace scenes
