/*
 * Ties each graphic to its rectangle and root canvas, reads sprite pictures on demand and measures
 * text. A sprite owns its decoded surface and frees it on destruction.
 */
#include "engine/ui/Graphic.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiState.h"

namespace engine {

// ---------------------------------------------------------------- graphic

void Graphic::Awake() {
    RectTransform::Of(gameObject());
}

RectTransform* Graphic::rectTransform() const {
    return gameObject().GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return Canvas::RootOf(transform());
}

// ---------------------------------------------------------------- sprite

Sprite::~Sprite() {
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Surface* Sprite::surface() const {
    // A null surface can also mean a failed read, so a separate flag stops every later call from
    // trying the file again.
    if (!tried_) {
        tried_ = true;
        surface_ = IMG_Load(path_.c_str());
        if (!surface_) Log::Warning("Could not read the picture " + path_ + ": " + IMG_GetError());
    }
    return surface_;
}

int Sprite::width() const {
    // The call to surface() comes first because it may be what fills surface_.
    return surface() ? surface_->w : 0;
}
int Sprite::height() const {
    return surface() ? surface_->h : 0;
}

// ---------------------------------------------------------------- text

Text::Text() {
    SetColor({0.196f, 0.196f, 0.196f, 1});
}

void Text::SetMeasureHook(MeasureHook hook) {
    Ui().measure = std::move(hook);
}

Vector2 Text::Measure(std::string_view text, int fontSize) {
    const UiState& ui = Ui();
    if (ui.measure) return ui.measure(text, fontSize);
    // Without a font: about half an em per character, lines 1.2 em apart.
    size_t lines = 1, longest = 0, current = 0;
    for (unsigned char ch : text) {
        if (ch == '\n') {
            lines++;
            longest = std::max(longest, current);
            current = 0;
        } else if ((ch & 0xC0) != 0x80) { // count code points, not bytes
            current++;
        }
    }
    // The last line has no newline to close it, so it is compared here. "ab\ncde" at size 10 has 2
    // lines and a longest of 3, giving 16.5 by 24; empty text still counts as one line.
    longest = std::max(longest, current);
    const float em = static_cast<float>(fontSize);
    return {static_cast<float>(longest) * 0.55f * em, static_cast<float>(lines) * 1.2f * em};
}

} // namespace engine
