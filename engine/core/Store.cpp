/*
 * Writes values into the in-memory map, raising the change flag only when a value's kind or bits
 * differ, and picks the store that callers get. The bound store is a plain unowned pointer, so its
 * owner must unbind it before destroying it.
 */
#include "engine/core/Store.h"

#include <cstring>
#include <utility>

namespace engine {

bool SameStoredValue(const MemoryStore::Value& a, const MemoryStore::Value& b) {
    // Kind comes first: int 1 over float 1.0f is a change.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        // Bitwise, so that -0.0f over 0.0f or a different NaN payload counts as a change.
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}

void MemoryStore::Put(std::string_view key, Value value) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (SameStoredValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        entries_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
}

std::unique_ptr<KeyValueStore> MakeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

namespace {
KeyValueStore* g_bound = nullptr;
} // namespace

KeyValueStore* BindActiveStore(KeyValueStore* store) {
    return std::exchange(g_bound, store);
}

KeyValueStore& ActiveStore() {
    // Made on the first call, even while another store is bound.
    static const std::unique_ptr<KeyValueStore> fallback = MakeMemoryStore();
    return g_bound ? *g_bound : *fallback;
}

} // namespace engine
