#include "SceneBuild.h"

#include <utility>

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

engine::SceneObject* Shape(const char* name, engine::MeshShape shape, engine::Vector3 size,
                           engine::Vector3 position, engine::Vector3 euler, engine::Color color,
                           engine::Transform* parent) {
    auto* obj = engine::CreateObject(name, parent);
    obj->transform().SetPosition(position);
    obj->transform().SetEulerAngles(euler);
    auto* r = obj->AddComponent<engine::Renderer>(shape, size);
    r->SetSharedMaterial(engine::Material::Create(std::string(name) + " Material", color));
    return obj;
}

engine::SceneObject* Element(const char* name, engine::Transform& parent, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size,
                             engine::Vector2 pivot) {
    auto* obj = engine::CreateObject(name, &parent);
    auto* rt = engine::RectTransform::Of(*obj);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return obj;
}

engine::Image* Box(engine::SceneObject* obj, engine::Color color, float radius) {
    auto* image = obj->AddComponent<engine::Image>();
    image->SetColor(color);
    if (radius > 0) {
        image->SetShape(engine::ImageShape::RoundedRectangle);
        image->SetCornerRadius(radius);
    }
    return image;
}

engine::Text* Label(engine::SceneObject* obj, std::string text, int size, engine::Color color,
                    engine::TextAnchor alignment) {
    auto* t = obj->AddComponent<engine::Text>();
    t->SetText(std::move(text));
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(alignment);
    t->SetRaycastTarget(false);
    return t;
}

engine::Text* Caption(engine::Transform& parent, std::string text, int size, engine::Color color) {
    return Label(Element("Text", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0}), std::move(text), size, color);
}

} // namespace scenes
