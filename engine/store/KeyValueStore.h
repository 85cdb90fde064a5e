#pragma once
// The persistent key-value store: the file store on top of the interface and the in-memory store
// (engine/core/Store.h).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Store.h"

namespace engine {

struct FileStoreOptions {
    // A store file longer than this is left alone like an unreadable one.
    std::size_t maxFileBytes = 64u << 20;
    // After a write failed twice in a row, the next attempt waits this long, doubling up to
    // `maxRetryDelay`; the first retry after a single failure is at once.
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds maxRetryDelay{30'000};
};

// Kept in `path`. A missing file is an empty store; a damaged one is logged and replaced by an
// empty store. A file that exists but cannot be read (no permission, an I/O error, not a regular
// file, longer than the bound) is logged once and never written over: the store runs from memory.
// Temporary files a killed write left beside the file are removed at start and after each write.
std::unique_ptr<KeyValueStore> MakeFileStore(const std::string& path, FileStoreOptions options = {});
// The default file under the user's data folder ($XDG_DATA_HOME or ~/.local/share)/kelo/prefs.kv.
std::string DefaultStorePath();

} // namespace engine
