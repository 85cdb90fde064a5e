#pragma once
// Immediate-mode labels for samples and tools: code calls GUI::Label every frame it wants a label
// shown (from a per-frame step); the list is emptied at the start of each frame and the drawer shows
// what the frame added, over the canvases. Rectangles are in screen pixels with the origin at the
// top-left corner and y down, the convention of immediate-mode interfaces.
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct GUIStyle {
    int fontSize = 0; // 0: the drawer's default size
    Color textColor{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct GuiLabel {
    Rect rect; // screen pixels, origin top-left, y down
    std::string text;
    GUIStyle style;
};

namespace GUI {
void Label(const Rect& position, std::string_view text);
void Label(const Rect& position, std::string_view text, const GUIStyle& style);
// This frame's labels in the order they were added.
std::span<const GuiLabel> labels();
} // namespace GUI

namespace GUILayout {
// A label placed automatically: labels stack downwards from the top-left corner, in call order.
void Label(std::string_view text, float width, float height);
void Label(std::string_view text, float width, float height, const GUIStyle& style);
} // namespace GUILayout

} // namespace engine
