/*
 * Turns text into pixels in three cached stages: a font opened per pixel size, each glyph's
 * coverage rendered once per size, and whole coloured lines put together from those glyphs.
 * TextLines::Get is the way in for drawing: on a miss, Compose asks FontSet::Layout for pens and a
 * box, then merges the glyphs into the line's pixels. Measure uses the same Layout, so measured
 * and drawn widths agree. Fonts age by a use counter, lines by the caller's frame number, which
 * must not go backwards.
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

// Only a quick filter: a collision does no harm, because Get also compares size, colour and text.
uint64_t LineHash(std::string_view text, int size) {
    return std::hash<std::string_view>{}(text)*31u + static_cast<uint64_t>(size);
}

// Empty parts are passed on too: "a\n\nb" gives three calls, "a\n" gives two, and an empty text
// gives one.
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
    // Fonts must be closed while the library still runs, so this comes before TTF_Quit.
    for (const Entry& e : fonts_)
        TTF_CloseFont(e.font);
    if (ttfStarted_) TTF_Quit();
}

// The entry pointer holds only until a call for another size, which may grow fonts_ or erase from
// it.
FontSet::Entry* FontSet::EntryOf(int pixelSize) {
    if (failed_) return nullptr;
    pixelSize = std::max(pixelSize, 1);
    uses_++;
    for (Entry& e : fonts_)
        if (e.size == pixelSize) {
            e.lastUse = uses_;
            return &e;
        }
    TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
    if (!font) {
        Log::Error("Drawer: cannot read the font " + path_ + ": " + TTF_GetError() + "; text is not drawn");
        // One failed open stops text at every size, including those already open, which keeps the
        // error to a single log line.
        failed_ = true;
        return nullptr;
    }
    // The least recently used size goes, along with its glyphs, so any Glyph pointer of that size
    // ends here. The new font is opened first, so a failed open evicts nothing.
    if (fonts_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        fonts_.erase(oldest);
    }
    fonts_.push_back({pixelSize, font, uses_, {}, {}, {}, {}});
    return &fonts_.back();
}

TTF_Font* FontSet::Get(int pixelSize) {
    Entry* e = EntryOf(pixelSize);
    return e ? e->font : nullptr;
}

void FontSet::Render(TTF_Font* font, char32_t codePoint, Glyph& glyph) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(codePoint), &minx, &maxx, &miny, &maxy, &advance) != 0)
        return; // not in the font at all: nothing, and no room taken
    glyph.inkLeft = minx;
    // The rendered surface starts at the pen, or at the ink when that reaches further left: minx 2
    // gives left 0, minx -1 gives left -1.
    glyph.left = std::min(0, minx);
    // A space has no ink but still takes its advance; a slanted glyph may have ink beyond its
    // advance.
    glyph.extent = std::max(maxx, advance);
    glyph.advance = advance;
    // Rendered in white: the coverage is the alpha, whatever colour the line is drawn in.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(codePoint), {255, 255, 255, 255});
    // The metrics are already set, so a glyph without coverage still moves the pen.
    if (!s) return;
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        glyph.width = argb->w;
        glyph.height = argb->h;
        glyph.alpha.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
        for (int y = 0; y < argb->h; y++) {
            // Rows are found through the pitch, which counts bytes and may be more than width * 4.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                static_cast<ptrdiff_t>(y) * argb->pitch);
            for (int x = 0; x < argb->w; x++)
                glyph.alpha[static_cast<size_t>(y) * static_cast<size_t>(argb->w) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(row[x] >> 24);
        }
        if (argb != s) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(s);
}

// The returned pointer outlives later glyph requests: the ASCII table is sized once, and the
// others sit behind unique_ptr, so growing the list does not move them.
const FontSet::Glyph* FontSet::GlyphOf(int pixelSize, char32_t codePoint) {
    Entry* e = EntryOf(pixelSize);
    if (!e) return nullptr;
    if (codePoint >= U' ' && codePoint <= U'~') {
        // For example 'A' (65) lands in slot 65 - 32 = 33.
        const size_t i = codePoint - U' ';
        if (e->ascii.empty()) {
            e->ascii.resize(U'~' - U' ' + 1);
            e->asciiReady.assign(e->ascii.size(), false);
        }
        if (!e->asciiReady[i]) {
            Render(e->font, codePoint, e->ascii[i]);
            e->asciiReady[i] = true;
        }
        return &e->ascii[i];
    }
    for (size_t i = 0; i < e->otherCodes.size(); i++)
        if (e->otherCodes[i] == codePoint) return e->otherGlyphs[i].get();
    auto glyph = std::make_unique<Glyph>();
    Render(e->font, codePoint, *glyph);
    // Recorded even when Render found nothing, so a code point the font lacks is not tried again.
    e->otherCodes.push_back(codePoint);
    e->otherGlyphs.push_back(std::move(glyph));
    return e->otherGlyphs.back().get();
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
        if (part.empty()) return;
        LineBox box;
        if (Layout(part, pixelSize, codes_, pens_, box)) widest = std::max(widest, box.width);
    });
    // Blank lines count towards the height: three lines with a skip of 20 and a height of 18 take
    // 2 * 20 + 18 = 58. An empty text is one line high and 0 wide.
    const int height = (lines - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f);
    return {static_cast<float>(widest), static_cast<float>(height)};
}

// ---------------------------------------------------------------- rendered lines

void FontSet::Decode(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        int more = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            i++;
            continue;
        }
        size_t k = 1;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        for (; k <= static_cast<size_t>(more) && i + k < n && (p[i + k] & 0xC0) == 0x80; k++)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        // The sequence broke off early. Only the bytes that belonged to it are skipped, so E2 82
        // 41 gives one replacement character and then 'A'.
        if (k <= static_cast<size_t>(more)) {
            out.push_back(0xFFFD);
            i += k;
            continue;
        }
        out.push_back(cp);
        i += k;
    }
}

// Lays the line out and puts its glyphs' coverage together (or-ed, as SDL2_ttf combines them) over the
// colour; false when nothing can be shown.
bool FontSet::Layout(std::string_view text, int pixelSize, std::vector<char32_t>& codes,
                     std::vector<int>& pens, LineBox& box) {
    Decode(text, codes);
    pens.clear();
    box = {};
    int pen = 0, maxX = 0;
    for (const char32_t cp : codes) {
        const Glyph* g = GlyphOf(pixelSize, cp);
        if (!g) return false; // no font
        pens.push_back(pen);
        // Ink left of the first pen widens the box: with inkLeft -1, and a right edge at 17, left
        // is -1 and width is 18.
        box.left = std::min(box.left, pen + g->inkLeft);
        maxX = std::max(maxX, pen + g->extent);
        box.height = std::max(box.height, g->height);
        pen += g->advance;
    }
    box.width = maxX - box.left;
    return true;
}

bool TextLines::Compose(FontSet& fonts, std::string_view text, int pixelSize, uint32_t rgb, Line& line) {
    line.width = line.height = 0;
    FontSet::LineBox box;
    if (!fonts.Layout(text, pixelSize, codes_, pens_, box)) return false;
    const int width = box.width, height = box.height, minX = box.left;
    if (width <= 0 || height <= 0) return false;
    line.width = width;
    line.height = height;
    // Every pixel starts as the text's colour with alpha 0; the glyphs below add only alpha.
    line.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), rgb & 0xFFFFFFu);
    for (size_t i = 0; i < codes_.size(); i++) {
        const FontSet::Glyph* g = fonts.GlyphOf(pixelSize, codes_[i]);
        // Shifts pens so the box's left edge is column 0: with minX -1, a glyph at pen 9 with left
        // 0 starts at column 10.
        const int x0 = pens_[i] - minX + g->left;
        for (int y = 0; y < std::min(g->height, height); y++) {
            const uint8_t* cover = g->alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(g->width);
            uint32_t* row = line.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            // Coverage may stick out of the box, which is measured from ink and advance, so
            // columns outside the row are cut off.
            const int from = std::max(0, -x0), to = std::min(g->width, width - x0);
            for (int x = from; x < to; x++)
                row[x0 + x] |= static_cast<uint32_t>(cover[x]) << 24;
        }
    }
    return true;
}

TextLines::Line* TextLines::Get(FontSet& fonts, std::string_view text, int pixelSize, uint32_t rgb,
                                uint64_t frame) {
    if (text.empty()) return nullptr;
    pixelSize = std::max(pixelSize, 1);
    // The 24 colour bits exactly fill bits 40 to 63.
    const uint64_t hash = LineHash(text, pixelSize) ^ (static_cast<uint64_t>(rgb) << 40);
    Entry* oldest = nullptr;
    for (Entry& e : entries_) {
        if (e.hash == hash && e.size == pixelSize && e.rgb == rgb && e.text == text) {
            e.lastUse = frame;
            return e.line.width > 0 ? &e.line : nullptr;
        }
        // Entries of this frame must stay untouched, since the drawer's queued copies point
        // straight into their pixels until the flush. At frame 10 an entry last used at 8 may be
        // taken over, one used at 9 may not.
        if (e.lastUse + 1 < frame && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
    }
    if (!oldest) {
        entries_.emplace_back();
        oldest = &entries_.back();
    }
    Entry& entry = *oldest;
    // The old texture shows the old text; the pixel and text buffers stay and are refilled.
    if (entry.line.texture) SDL_DestroyTexture(entry.line.texture);
    entry.line.texture = nullptr;
    entry.hash = hash;
    entry.size = pixelSize;
    entry.rgb = rgb;
    entry.text.assign(text);
    entry.lastUse = frame;
    // A line that shows nothing (a blank one, no font) is kept as empty, so it is not tried again
    // every frame.
    if (!Compose(fonts, text, pixelSize, rgb, entry.line)) entry.line.width = entry.line.height = 0;
    return entry.line.width > 0 ? &entry.line : nullptr;
}

SDL_Texture* TextLines::Texture(SDL_Renderer* renderer, Line& line) {
    if (!line.texture && line.width > 0) {
        // The surface only borrows line.pixels and the texture takes its own copy, so freeing the
        // surface leaves the line intact.
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
                line.pixels.data(), line.width, line.height, 32, line.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
            line.texture = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
        }
        if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
    }
    return line.texture;
}

void TextLines::Free(Line& line) {
    if (line.texture) SDL_DestroyTexture(line.texture);
    line = {};
}

void TextLines::Trim(uint64_t frame) {
    for (size_t i = 0; i < entries_.size();) {
        // At frame 200 a line last used at 80 stays (120), one last used at 79 goes (121).
        if (frame - entries_[i].lastUse > kLineKeepFrames) {
            // A Line does not destroy its texture by itself, so it is freed before the slot is
            // overwritten. The last entry then fills the slot, and i stays put so that entry is
            // checked too.
            Free(entries_[i].line);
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
