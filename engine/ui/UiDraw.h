#pragma once
// What the drawer needs from the canvases each frame: the graphics in drawing order (back to front)
// with their screen corners and the alpha of the canvas groups above them. The pointers are valid for
// the frame's draw only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Gui.h"

namespace engine {

class Canvas;
class Graphic;

struct UiDrawItem {
    const Graphic* graphic = nullptr; // an Image or a Text
    const Canvas* canvas = nullptr;   // its root canvas
    // Screen pixels (origin bottom-left, y up): bottom-left, top-left, top-right, bottom-right.
    Vector2 corners[4];
    float groupAlpha = 1;    // product of the canvas groups above; multiply the colour's alpha by it
    float pixelsPerUnit = 1; // screen pixels per canvas unit at the element (font sizes, corner radii)
};

// Refreshes the canvases, then lists every active, enabled graphic of the active, enabled root
// canvases, back to front. Subtrees under a canvas group of alpha 0 are left out.
void CollectUiDrawList(std::vector<UiDrawItem>& out);

} // namespace engine
