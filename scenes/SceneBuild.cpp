/*
 * Builds scene objects in layers: Element places a rectangle, Box and Label put an image or a text
 * on it, and Caption, TextButton and TrackSlider combine these. Shape is the separate path for
 * world objects. Callers get a raw pointer to the new object or component and go on adjusting it;
 * no state is kept here between calls.
 */
#include "SceneBuild.h"

#include <utility>

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

// The size goes to the renderer, and the transform's scale is not touched. Each call makes a new
// material named after the object.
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

// With equal anchors `size` is the element's full size. With anchors spread apart it is added to
// the span between them, so zero over {0, 0} to {1, 1} fills the parent.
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
    // A caption covers its whole button, so a text that took presses would lie between the pointer
    // and the button.
    t->SetRaycastTarget(false);
    return t;
}

engine::Text* Caption(engine::Transform& parent, std::string text, int size, engine::Color color) {
    return Label(Element("Text", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0}), std::move(text), size, color);
}

engine::Button* TextButton(const char* name, engine::Transform& parent, engine::Vector2 anchor,
                           engine::Vector2 position, engine::Vector2 size, const char* caption,
                           engine::Color color, int fontSize, float radius) {
    auto* obj = Element(name, parent, anchor, anchor, position, size);
    Box(obj, color, radius);
    Caption(obj->transform(), caption, fontSize, {1, 1, 1, 1});
    return obj->AddComponent<engine::Button>();
}

engine::Slider* TrackSlider(engine::SceneObject* obj, float height, engine::Color track, engine::Color fill,
                            engine::Color handle) {
    auto* slider = obj->AddComponent<engine::Slider>();
    // For a height of 70 the bar is 24.5 thick with a corner radius of 12.25, and the handle is 70
    // by 70 with radius 35, a circle.
    const float bar = height * 0.35f;
    Box(Element("Background", obj->transform(), {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, bar}), track, bar / 2);
    auto* fillArea = Element("Fill Area", obj->transform(), {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, bar});
    // Both horizontal anchors and the width are 0, so the fill is built empty at the left end; its
    // extent is left to the slider.
    auto* fillObj = Element("Fill", fillArea->transform(), {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
    Box(fillObj, fill, bar / 2)->SetRaycastTarget(false);
    auto* handleArea = Element("Handle Area", obj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* handleObj =
        Element("Handle", handleArea->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {height, height});
    Box(handleObj, handle, height / 2);
    // The element itself takes the presses.
    Box(obj, {0, 0, 0, 0});
    slider->SetFillRect(engine::RectTransform::Of(*fillObj));
    slider->SetHandleRect(engine::RectTransform::Of(*handleObj));
    return slider;
}

} // namespace scenes
