#pragma once
// The game-facing face of the key-value store. Calls go to the store the runtime bound; with none
// bound they go to a process-wide in-memory store, so code that saves works in any test.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/store/KeyValueStore.h"

namespace engine {

class Prefs {
public:
    // Makes `store` the active store (not owned; nullptr goes back to the fallback). Returns the
    // previously bound store, or nullptr when the fallback was active.
    static KeyValueStore* Bind(KeyValueStore* store);
    static KeyValueStore& Active();

    static int32_t GetInt(std::string_view key, int32_t fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes pending changes through (see KeyValueStore::Flush).
    static void Save();
};

} // namespace engine
