#pragma once
// The legibility of the texts the drawer would draw now: each label's colour against what it is
// drawn on, as the contrast ratio of their relative luminances (the usual rule for small text asks
// for at least 4.5:1).
//
// What a label is drawn on is found in the frame's draw list: the plain images drawn before it whose
// rectangle holds the label's centre, laid over one another by their alpha, over the main camera's
// background colour (the world behind the canvases is taken as that colour). Pictures (sprites) and
// other texts are not counted as backings. The immediate-mode labels are measured the same way. Labels made
// only of symbols (stars, faces) are pictures drawn with the font and are left out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiDraw.h"

namespace testing_support {

struct LabelContrast {
    std::string path; // the label's object and its parents, innermost first
    std::string text;
    engine::Color ink;
    engine::Color backing;
    float ratio = 0;
};

inline float Linear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline float RelativeLuminance(engine::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

inline float ContrastRatio(engine::Color a, engine::Color b) {
    float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}

// `top` laid over the opaque `under` by the alpha `a`.
inline engine::Color Over(engine::Color top, float a, engine::Color under) {
    a = std::clamp(a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

inline bool HasLetterOrDigit(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

inline std::string PathOf(const engine::Component& c) {
    std::string path;
    for (const engine::Transform* t = &c.transform(); t; t = t->parent())
        path += (path.empty() ? "" : " < ") + t->gameObject().name();
    return path;
}

// What the plain images among the first `count` drawn items lay at the screen point `at`.
inline engine::Color BackingAt(const std::vector<engine::UiDrawItem>& items, size_t count,
                               engine::Vector2 at) {
    const engine::Camera* cam = engine::Camera::main();
    engine::Color backing = cam ? cam->backgroundColor() : engine::Color{0, 0, 0, 1};
    for (size_t j = 0; j < count; j++) {
        const auto* image = dynamic_cast<const engine::Image*>(items[j].graphic);
        if (!image || image->sprite()) continue;
        float x0 = items[j].corners[0].x, x1 = x0, y0 = items[j].corners[0].y, y1 = y0;
        for (const engine::Vector2& p : items[j].corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        if (at.x < x0 || at.x > x1 || at.y < y0 || at.y > y1) continue;
        backing = Over(image->color(), image->color().a * items[j].groupAlpha, backing);
    }
    return backing;
}

// Every drawn label with letters or digits that is not fading, in drawing order: the canvases'
// labels, then the immediate-mode ones (drawn over every canvas).
inline std::vector<LabelContrast> DrawnLabelContrasts() {
    std::vector<engine::UiDrawItem> items;
    engine::CollectUiDrawList(items);
    std::vector<LabelContrast> out;
    for (size_t i = 0; i < items.size(); i++) {
        const auto* text = dynamic_cast<const engine::Text*>(items[i].graphic);
        // A label in the middle of a fade is not read; it is measured once its screen is up.
        if (!text || !HasLetterOrDigit(text->text()) || items[i].groupAlpha < 0.99f) continue;
        engine::Vector2 centre{0, 0};
        for (const engine::Vector2& p : items[i].corners)
            centre = centre + p * 0.25f;
        const engine::Color backing = BackingAt(items, i, centre);
        const engine::Color ink = Over(text->color(), text->color().a * items[i].groupAlpha, backing);
        out.push_back({PathOf(*text), text->text(), text->color(), backing, ContrastRatio(ink, backing)});
    }
    for (const engine::GuiLabel& label : engine::GUI::labels()) {
        if (!HasLetterOrDigit(label.text)) continue;
        // Its rectangle is in screen pixels from the top-left corner, y down.
        const engine::Vector2 centre{label.rect.x + label.rect.width * 0.5f,
                                     static_cast<float>(engine::Input::screenHeight()) - label.rect.y -
                                         label.rect.height * 0.5f};
        const engine::Color backing = BackingAt(items, items.size(), centre);
        const engine::Color c = label.style.textColor;
        out.push_back(
            {"immediate-mode label", label.text, c, backing, ContrastRatio(Over(c, c.a, backing), backing)});
    }
    return out;
}

} // namespace testing_support
