#pragma once
// A material: a main colour plus named float and colour properties that the drawer's shading reads
// ("_DissolveValue": 0 shows the surface, 1 has dissolved it). Materials are shared by renderers
// through shared pointers; a renderer's own instance dies with the renderer or when replaced, and
// Ref<Material> handles to it then read as empty.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"

namespace engine {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material : public Object {
    KELO_TYPE(Material)
public:
    explicit Material(std::string name = "Material", Color color = {1, 1, 1, 1})
        : name_(std::move(name)), color_(color) {}
    static MaterialPtr Create(std::string name, Color color = {1, 1, 1, 1}) {
        return std::make_shared<Material>(std::move(name), color);
    }
    // A copy with every property, named "<name> (Instance)".
    MaterialPtr Clone() const;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

    // A property that was never set reads as 0 (floats) or white (colours).
    bool HasFloat(std::string_view property) const;
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    bool HasColor(std::string_view property) const;
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color value);

    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }
    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }

private:
    std::string name_;
    Color color_;
    // Few properties per material: a flat list, and a write to a known name allocates nothing.
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, Color>> colors_;
};

} // namespace engine
