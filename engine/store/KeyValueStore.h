#pragma once
// The persistent key-value store: 32-bit ints, 32-bit floats and texts under text keys.
// Reading a missing key (or one of another kind) without a default gives 0, 0.0f or "".
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Every key of any kind, in byte order (for tools and tests).
    virtual std::vector<std::string> Keys() const = 0;
    // Writes pending changes out (the file store writes atomically); no-op when nothing changed.
    virtual void Flush() = 0;
};

// In memory only: for tests and throwaway runs.
std::unique_ptr<KeyValueStore> MakeMemoryStore();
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
