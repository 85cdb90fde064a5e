#pragma once
// Where the shipped data (levels, palette, sounds, font) is read from.
#include <string>
#include <string_view>

namespace engine {

// The root folder of the shipped data: the one set last, else the environment variable
// KELO_ASSETS, else the source tree's assets folder.
const std::string& AssetRoot();
void SetAssetRoot(std::string root);
// A file below the root: AssetPath("levels/LevelUp.json").
std::string AssetPath(std::string_view relative);

} // namespace engine
