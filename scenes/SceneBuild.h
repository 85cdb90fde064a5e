#pragma once
// Small builders for scene recipes: shaped world objects and canvas elements placed the way an
// editor would place them.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

namespace scenes {

// A world object with a renderer of that shape and size in a material of its own colour.
engine::SceneObject* Shape(const char* name, engine::MeshShape shape, engine::Vector3 size,
                           engine::Vector3 position, engine::Vector3 euler, engine::Color color,
                           engine::Transform* parent = nullptr);

// A canvas element under `parent`, placed by anchors, pivot, anchored position and size.
engine::SceneObject* Element(const char* name, engine::Transform& parent, engine::Vector2 anchorMin,
                             engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size,
                             engine::Vector2 pivot = {0.5f, 0.5f});

// A filled rectangle (rounded with a radius) on the element.
engine::Image* Box(engine::SceneObject* obj, engine::Color color, float radius = 0);

// A text label on the element; it takes no presses.
engine::Text* Label(engine::SceneObject* obj, std::string text, int size, engine::Color color,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A label filling its parent.
engine::Text* Caption(engine::Transform& parent, std::string text, int size, engine::Color color);

// A button element: a rounded box in `color` with a white caption filling it.
engine::Button* TextButton(const char* name, engine::Transform& parent, engine::Vector2 anchor,
                           engine::Vector2 position, engine::Vector2 size, const char* caption,
                           engine::Color color, int fontSize = 40, float radius = 26);

// A slider on the element, left to right: a track, a fill and a round handle of `height`; a press
// anywhere on the element moves it.
engine::Slider* TrackSlider(engine::SceneObject* obj, float height, engine::Color track, engine::Color fill,
                            engine::Color handle);

} // namespace scenes
