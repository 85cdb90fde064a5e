#pragma once
// Text for the drawer (internal to engine/render): one font file at any pixel size through SDL2_ttf,
// and rendered lines kept so a steady frame renders no text again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontSet {
public:
    explicit FontSet(std::string path);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    const std::string& path() const { return path_; }
    // The font at a pixel size (at least 1), opened on first use; null when the file cannot be read
    // (logged once).
    TTF_Font* Get(int pixelSize);
    // Whether the file opens at all.
    bool usable() { return Get(12) != nullptr; }
    // The pixel size of a block of text: its widest line by its lines' height (lines split at '\n').
    Vector2 Measure(std::string_view text, int pixelSize);
    // Pixels from one line's top to the next one's.
    int LineSkip(int pixelSize);
    int LineHeight(int pixelSize);

private:
    struct Entry {
        int size;
        TTF_Font* font;
        uint64_t lastUse;
    };
    std::string path_;
    bool ttfStarted_ = false;
    bool failed_ = false;
    std::vector<Entry> fonts_;
    uint64_t uses_ = 0;
    std::string scratch_; // TTF wants terminated strings
};

class TextLines {
public:
    struct Line {
        SDL_Surface* surface = nullptr; // the text in its colour on transparent, fully opaque
        SDL_Texture* texture = nullptr; // the same, made for the renderer's copies when one is needed
        int width = 0;
        int height = 0;
    };

    TextLines() = default;
    ~TextLines() { Clear(); }
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // One line of text at a pixel size in a colour (0xRRGGBB), rendered once and kept while frames use
    // it; null for an empty line or when the font is missing. The colour is rendered in, rather than
    // applied as a colour mod, because modulated copies are many times slower.
    Line* Get(FontSet& fonts, std::string_view text, int pixelSize, uint32_t rgb, uint64_t frame);
    // The line as a texture of `renderer` (for turned or faded copies), made on first use; null when
    // it cannot be made.
    static SDL_Texture* Texture(SDL_Renderer* renderer, Line& line);
    // Frees the lines no frame has used for a while.
    void Trim(uint64_t frame);
    // Frees every texture (before their renderer goes).
    void Clear();
    size_t size() const { return entries_.size(); }

private:
    static void Free(Line& line);
    struct Entry {
        uint64_t hash;
        int size;
        uint32_t rgb;
        std::string text;
        Line line;
        uint64_t lastUse;
    };
    std::vector<Entry> entries_;
};

} // namespace engine
