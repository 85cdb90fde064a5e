#pragma once
// Text for the drawer (internal to engine/render): one font file at any pixel size through SDL2_ttf,
// each glyph rendered once per size, and lines put together from those glyphs and kept, so a steady
// frame renders no text again and a changing text (a running count) asks the heap for nothing once
// its lines' buffers are there.
//
// A line is laid out as SDL2_ttf lays one out (hinted advances, no kerning, the glyphs' coverage
// combined by bitwise or), so its pixels are those of the line rendered whole.
#include <cstdint>
#include <memory>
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
    // The pixel size of a block of text: its widest line by its lines' height (lines split at '\n'),
    // each line as it is drawn.
    Vector2 Measure(std::string_view text, int pixelSize);
    // Pixels from one line's top to the next one's.
    int LineSkip(int pixelSize);
    int LineHeight(int pixelSize);

    // One glyph at one size: its coverage, placed from the pen, and how far it moves the pen.
    struct Glyph {
        int left = 0;    // the coverage's left column, from the pen
        int extent = 0;  // the line reaches at least this far right of the pen (ink or advance)
        int inkLeft = 0; // the ink's left edge, from the pen
        int advance = 0;
        int width = 0, height = 0;  // of the coverage (0 x 0: nothing to show)
        std::vector<uint8_t> alpha; // width x height, rows top to bottom
    };
    // The glyph of a code point at a pixel size, rendered on first use; null without the font.
    const Glyph* GlyphOf(int pixelSize, char32_t codePoint);

    // A line laid out as SDL2_ttf lays one out (hinted advances, no kerning): where each glyph's pen
    // stands, and the box the line's pixels take.
    struct LineBox {
        int left = 0; // the box's left edge from the first pen (0 or less)
        int width = 0, height = 0;
    };
    // The line's code points (decoded into `codes`) and their pens (into `pens`); false without the
    // font.
    bool Layout(std::string_view text, int pixelSize, std::vector<char32_t>& codes, std::vector<int>& pens,
                LineBox& box);
    // UTF-8 to code points as SDL2_ttf reads it: a malformed sequence is one replacement character.
    static void Decode(std::string_view text, std::vector<char32_t>& out);

private:
    struct Entry {
        int size;
        TTF_Font* font;
        uint64_t lastUse;
        std::vector<Glyph> ascii;                        // ' ' to '~', rendered on first use
        std::vector<char32_t> otherCodes;                // the rest, in first-use order
        std::vector<std::unique_ptr<Glyph>> otherGlyphs; // beside otherCodes
        std::vector<bool> asciiReady;
    };
    Entry* EntryOf(int pixelSize);
    static void Render(TTF_Font* font, char32_t codePoint, Glyph& glyph);
    std::string path_;
    bool ttfStarted_ = false;
    bool failed_ = false;
    std::vector<Entry> fonts_;
    uint64_t uses_ = 0;
    std::vector<char32_t> codes_; // reused by Measure
    std::vector<int> pens_;
};

class TextLines {
public:
    struct Line {
        std::vector<uint32_t> pixels; // 0xAARRGGBB, width x height: the text's colour, its coverage as alpha
        SDL_Texture* texture = nullptr; // the same, made for the renderer's copies when one is needed
        int width = 0;
        int height = 0;
    };

    TextLines() = default;
    ~TextLines() { Clear(); }
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // One line of text at a pixel size in a colour (0xRRGGBB), put together once and kept while frames
    // use it; null for an empty line or when the font is missing. The colour is put in, rather than
    // applied as a colour mod, because modulated copies are many times slower. A new line takes the
    // buffers of one that neither this frame nor the last has used, so a text that changes every frame
    // reuses the same few.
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
    bool Compose(FontSet& fonts, std::string_view text, int pixelSize, uint32_t rgb, Line& line);
    std::vector<Entry> entries_;
    std::vector<char32_t> codes_; // reused for each line put together
    std::vector<int> pens_;
};

} // namespace engine
