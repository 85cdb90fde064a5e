#pragma once
// The key-value store as the runtime sees it: the interface, the in-memory store (what a runtime
// without a store of its own keeps), and the store bound as the active one, which the runtime
// binds to its own while it runs. The file store builds on the in-memory one (engine/store).
// 32-bit ints, 32-bit floats and texts under text keys. Reading a missing key (or one of another
// kind) without a default gives 0, 0.0f or "".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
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

// The map and its change flag; the file store adds loading and writing.
class MemoryStore : public KeyValueStore {
public:
    using Value = std::variant<int32_t, float, std::string>;
    int32_t GetInt(std::string_view key, int32_t fallback) const override {
        auto it = entries_.find(key);
        if (it == entries_.end()) return fallback;
        const int32_t* v = std::get_if<int32_t>(&it->second);
        return v ? *v : fallback;
    }
    float GetFloat(std::string_view key, float fallback) const override {
        auto it = entries_.find(key);
        if (it == entries_.end()) return fallback;
        const float* v = std::get_if<float>(&it->second);
        return v ? *v : fallback;
    }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        auto it = entries_.find(key);
        if (it != entries_.end())
            if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
        return std::string(fallback);
    }
    void SetInt(std::string_view key, int32_t value) override { Put(key, Value(value)); }
    void SetFloat(std::string_view key, float value) override { Put(key, Value(value)); }
    void SetString(std::string_view key, std::string_view value) override {
        Put(key, Value(std::string(value)));
    }
    bool HasKey(std::string_view key) const override { return entries_.find(key) != entries_.end(); }
    void DeleteKey(std::string_view key) override {
        auto it = entries_.find(key);
        if (it == entries_.end()) return;
        entries_.erase(it);
        dirty_ = true;
    }
    void DeleteAll() override {
        if (entries_.empty()) return;
        entries_.clear();
        dirty_ = true;
    }
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        keys.reserve(entries_.size());
        for (const auto& entry : entries_)
            keys.push_back(entry.first);
        return keys;
    }
    void Flush() override { dirty_ = false; }

protected:
    void Put(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> entries_;
    bool dirty_ = false;
};

// Whether two values are the same bit for bit.
bool SameStoredValue(const MemoryStore::Value& a, const MemoryStore::Value& b);

// In memory only: for tests and throwaway runs.
std::unique_ptr<KeyValueStore> MakeMemoryStore();

// Makes `store` the active store (not owned; nullptr goes back to a process-wide in-memory one).
// Returns the previously bound store, or nullptr when the fallback was active.
KeyValueStore* BindActiveStore(KeyValueStore* store);
KeyValueStore& ActiveStore();

} // namespace engine
