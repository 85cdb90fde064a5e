/*
 * Stores a material's named float and colour properties as two lists of key and value pairs,
 * searched from the front. Setters go through Put, which overwrites an existing key or appends a
 * new one, and getters through FindValue. A missing property reads as a default.
 */
#include "engine/render/Material.h"

namespace engine {
namespace {

// The result points into the list, so a Put that appends can invalidate it; the getters copy the
// value at once.
template <class V>
const V* FindValue(const std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    for (const auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}

template <class V> void Put(std::vector<std::pair<std::string, V>>& list, std::string_view key, V value) {
    for (auto& [k, v] : list)
        if (k == key) {
            v = value;
            return;
        }
    list.emplace_back(std::string(key), value);
}

} // namespace

MaterialPtr Material::Clone() const {
    auto copy = std::make_shared<Material>(name_ + " (Instance)", color_);
    copy->floats_ = floats_;
    copy->colors_ = colors_;
    return copy;
}

bool Material::HasFloat(std::string_view property) const {
    return FindValue(floats_, property) != nullptr;
}

float Material::GetFloat(std::string_view property) const {
    const float* v = FindValue(floats_, property);
    return v ? *v : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    Put(floats_, property, value);
}

bool Material::HasColor(std::string_view property) const {
    return FindValue(colors_, property) != nullptr;
}

Color Material::GetColor(std::string_view property) const {
    const Color* v = FindValue(colors_, property);
    // An absent colour reads the same as a stored opaque white; only HasColor tells them apart.
    return v ? *v : Color{1, 1, 1, 1};
}

void Material::SetColor(std::string_view property, Color value) {
    Put(colors_, property, value);
}

} // namespace engine
