#pragma once
// The engine's file ground floor: reading a whole file without trusting what is at the path,
// whole-file writes that never leave a half-written file, private folders, and the user's
// configuration folder. Nothing here logs: the caller knows what the file was for.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The longest file ReadWholeFile reads unless its caller asks for another bound.
inline constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

// What ReadWholeFile found at a path.
struct FileRead {
    std::optional<std::string> text; // the file's bytes, when it was read
    bool missing = false;            // nothing at the path (or a folder on the way is missing)
    std::string why;                 // when not read: why, worded to follow "cannot read PATH: "
    explicit operator bool() const { return text.has_value(); }
};

// The whole file at `path`, when it is a regular file of at most `maxBytes` bytes. It is opened
// without blocking, so a FIFO, a device or a folder in the file's place is refused at once rather
// than waited on or read without end; a file that grows past the bound while read is refused too.
FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes = kMaxReadBytes);

// Writes `data` to a temporary file beside `path`, flushes it to disk, renames it over `path` and
// flushes the folder: a crash or a failure at any point leaves either the old file whole or the new
// one. The folder must exist, and what stands at `path` must be a regular file (or nothing): a
// device, a FIFO or a folder is not replaced. On failure answers false with the reason in `why`;
// the old file stays.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& why);

// Removes the temporary files that WriteFileAtomically leaves beside `path` when it is killed
// part-way (`path` + ".tmp" + six characters). Only regular files of that name are touched.
void RemoveStaleTempFiles(const std::string& path);

// Creates `folder` and every missing folder above it with mode 0700, whatever the umask: the
// user's data and configuration folders are private. False with the reason in `why` on failure.
bool CreatePrivateFolders(const std::string& folder, std::string& why);

// The path of `relative` (such as "kelo/sheets.json") under $XDG_CONFIG_HOME, else ~/.config;
// empty when neither is known.
std::string UserConfigPath(std::string_view relative);

} // namespace engine
