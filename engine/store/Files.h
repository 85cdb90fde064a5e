#pragma once
// Whole-file writes that never leave a half-written file, and the user's configuration folder.
#include <string>
#include <string_view>

namespace engine {

// Writes `data` to a temporary file beside `path`, flushes it to disk, renames it over `path` and
// flushes the folder: a crash or a failure at any point leaves either the old file whole or the new
// one. The folder must exist. On failure answers false with the reason in `why`; the old file stays.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& why);

// The path of `relative` (such as "kelo/sheets.json") under $XDG_CONFIG_HOME, else ~/.config;
// empty when neither is known.
std::string UserConfigPath(std::string_view relative);

} // namespace engine
