/*
 * Caches what text drawing needs at two levels: open fonts by pixel size, and rendered lines by
 * text, size and colour. A line that is not found takes a font from the font set, is rendered to a
 * surface and stored; a texture is made from the surface only on request. Fonts leave by least
 * recent use when the list is full, lines by age when Trim is called. Returned lines live inside
 * the list, so a pointer to one must not be kept across Trim or Clear.
 */
#include "engine/render/DrawText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Enough for every size a frame uses (texts, labels, a resized window) without keeping stale ones.
constexpr size_t kMaxFonts = 16;
// A line not drawn for this many frames is freed.
constexpr uint64_t kLineKeepFrames = 120;

uint64_t LineHash(std::string_view text, int size) {
    // Only a quick filter: the lookup still compares size, colour and text, so a collision costs
    // time but never gives the wrong line.
    return std::hash<std::string_view>{}(text)*31u + static_cast<uint64_t>(size);
}

// Empty lines are passed on too: a text that ends in a line break gives one empty line at its end,
// and an empty text gives a single empty line.
template <class F> void ForEachLine(std::string_view text, F&& f) {
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

} // namespace

// ---------------------------------------------------------------- fonts

FontSet::FontSet(std::string path) : path_(std::move(path)) {
    // SDL2_ttf counts its starts, so every font set can start and quit it on its own.
    if (TTF_Init() == 0) {
        ttfStarted_ = true;
    } else {
        Log::Error(std::string("Drawer: cannot start the font library: ") + TTF_GetError());
        failed_ = true;
    }
}

FontSet::~FontSet() {
    // The fonts have to be closed while the library is still running, so this comes before
    // TTF_Quit.
    for (const Entry& e : fonts_)
        TTF_CloseFont(e.font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* FontSet::Get(int pixelSize) {
    // One failure is final: an unreadable font is logged once instead of every frame, and sizes
    // that are already open are no longer handed out either.
    if (failed_) return nullptr;
    pixelSize = std::max(pixelSize, 1);
    // A running count of requests orders the fonts by last use without needing a clock or frame
    // number.
    uses_++;
    for (Entry& e : fonts_)
        if (e.size == pixelSize) {
            e.lastUse = uses_;
            return e.font;
        }
    TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
    if (!font) {
        Log::Error("Drawer: cannot read the font " + path_ + ": " + TTF_GetError() + "; text is not drawn");
        failed_ = true;
        return nullptr;
    }
    // Makes room only after the new font has opened, so a failed open costs no cached one. The
    // font closed here may have been returned by an earlier Get, so callers must not keep the
    // pointer across calls.
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        fonts_.erase(oldest);
    }
    fonts_.push_back({pixelSize, font, uses_});
    return font;
}

int FontSet::LineSkip(int pixelSize) {
    TTF_Font* f = Get(pixelSize);
    return f ? TTF_FontLineSkip(f) : 0;
}

int FontSet::LineHeight(int pixelSize) {
    TTF_Font* f = Get(pixelSize);
    return f ? TTF_FontHeight(f) : 0;
}

Vector2 FontSet::Measure(std::string_view text, int pixelSize) {
    TTF_Font* f = Get(pixelSize);
    if (!f) return {};
    int widest = 0, lines = 0;
    ForEachLine(text, [&](std::string_view part) {
        lines++;
        // An empty line adds to the height but not to the width.
        if (part.empty()) return;
        // SDL_ttf needs a terminated string, which a part of a string_view is not.
        scratch_.assign(part);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    });
    // Every line but the last takes a full line skip. Three lines with a skip of 20 and a font
    // height of 18 give 2 * 20 + 18 = 58.
    const int height = (lines - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f);
    return {static_cast<float>(widest), static_cast<float>(height)};
}

// ---------------------------------------------------------------- rendered lines

TextLines::Line* TextLines::Get(FontSet& fonts, std::string_view text, int pixelSize, uint32_t rgb,
                                uint64_t frame) {
    if (text.empty()) return nullptr;
    pixelSize = std::max(pixelSize, 1);
    // The shift puts the 24 colour bits at the top of the hash.
    const uint64_t hash = LineHash(text, pixelSize) ^ (static_cast<uint64_t>(rgb) << 40);
    for (Entry& e : entries_)
        if (e.hash == hash && e.size == pixelSize && e.rgb == rgb && e.text == text) {
            e.lastUse = frame;
            return e.line.surface ? &e.line : nullptr;
        }
    Entry entry{hash, pixelSize, rgb, std::string(text), {}, frame};
    if (TTF_Font* font = fonts.Get(pixelSize)) {
        // Each cast keeps the low 8 bits, so 0x336699 splits into 0x33, 0x66 and 0x99. Alpha is
        // full here; the blended rendering puts the glyph's coverage into the surface's alpha.
        const SDL_Color color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                              static_cast<Uint8>(rgb), 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, entry.text.c_str(), color);
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            // The drawer's own copies read 0xAARRGGBB pixels.
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            // A failed conversion leaves null here, and the line is then stored as empty like one
            // that could not be rendered.
            s = converted;
        }
        if (s) {
            // The drawer copies it itself when it can: there is no texture until one is needed.
            entry.line.surface = s;
            entry.line.width = s->w;
            entry.line.height = s->h;
        }
        // A line that cannot be rendered (a blank one, bad UTF-8) is kept as empty, so it is not
        // tried again every frame.
    }
    entries_.push_back(std::move(entry));
    Line& line = entries_.back().line;
    return line.surface ? &line : nullptr;
}

SDL_Texture* TextLines::Texture(SDL_Renderer* renderer, Line& line) {
    // The texture is made once and then returned whatever renderer is passed, so a line must stay
    // with one renderer. If creation fails, the next call tries again.
    if (!line.texture && line.surface) {
        line.texture = SDL_CreateTextureFromSurface(renderer, line.surface);
        if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
    }
    return line.texture;
}

void TextLines::Free(Line& line) {
    if (line.texture) SDL_DestroyTexture(line.texture);
    if (line.surface) SDL_FreeSurface(line.surface);
    // Clearing the pointers makes a second Free of the same line harmless.
    line = {};
}

void TextLines::Trim(uint64_t frame) {
    for (size_t i = 0; i < entries_.size();) {
        // A line last used in frame 10 stays through frame 130 and goes in 131. The subtraction is
        // unsigned, so `frame` must not be lower than a stored lastUse or the line would look very
        // old.
        if (frame - entries_[i].lastUse > kLineKeepFrames) {
            Free(entries_[i].line);
            // Fills the gap with the last entry instead of shifting the rest. The index stays put,
            // because the entry moved here has not been checked yet.
            entries_[i] = std::move(entries_.back());
            entries_.pop_back();
        } else {
            i++;
        }
    }
}

void TextLines::Clear() {
    for (Entry& e : entries_)
        Free(e.line);
    entries_.clear();
}

} // namespace engine
