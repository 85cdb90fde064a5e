/*
 * Forwards each static call to whichever store is active at that moment, keeping no state of its
 * own. A new binding therefore takes effect from the next call, and values set earlier stay in the
 * store that received them.
 */
#include "engine/store/Prefs.h"

namespace engine {
// The binding lives with the runtime, which binds its own store while it runs.
KeyValueStore* Prefs::Bind(KeyValueStore* store) {
    return BindActiveStore(store);
}

KeyValueStore& Prefs::Active() {
    return ActiveStore();
}

int32_t Prefs::GetInt(std::string_view key, int32_t fallback) {
    return Active().GetInt(key, fallback);
}
float Prefs::GetFloat(std::string_view key, float fallback) {
    return Active().GetFloat(key, fallback);
}
std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return Active().GetString(key, fallback);
}
void Prefs::SetInt(std::string_view key, int32_t value) {
    Active().SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Active().SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Active().SetString(key, value);
}
bool Prefs::HasKey(std::string_view key) {
    return Active().HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Active().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Active().DeleteAll();
}
void Prefs::Save() {
    // Returning does not prove the data was written: the file store's Flush logs a failure, keeps
    // the changes and may wait before retrying.
    Active().Flush();
}

} // namespace engine
