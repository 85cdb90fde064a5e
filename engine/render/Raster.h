#pragma once
// Flat-colour triangles and rows filled straight into 32-bit pixels, for the drawer: the software
// renderer's own triangle filler interpolates colour per pixel, which flat faces never need, and its
// fills use streaming stores that push the picture out of the cache.
//
// A pixel is filled when its centre lies inside the triangle; centres exactly on an edge belong to
// the triangle only on its top and left edges, so triangles sharing an edge neither overlap nor leave
// a crack along it. Corners are snapped to 1/256 of a pixel and edges walked in exact integer steps,
// so every triangle walking an edge finds the same pixels along it, and a triangle filled band by band
// (any split of its rows) fills exactly the pixels it fills in one go.
#include <SDL_rect.h>

#include <cstdint>

namespace engine {

struct PixelRows {
    void* pixels = nullptr;
    int pitch = 0; // bytes from one row to the next
    int width = 0, height = 0;
};

// Whether the filler takes these corners: finite and within a million pixels of the origin, where its
// fixed-point sums cannot overflow. Others must be cut down first.
bool RasterFits(const SDL_FPoint (&p)[3]);
// Half the side of a square around the origin that the filler always takes.
constexpr float kRasterReach = 1 << 19;

// A triangle snapped and sorted top to bottom, with the picture rows it covers.
struct RasterTriangle {
    int64_t x[3], y[3];      // corners top to bottom, in 1/256 pixel
    int top, middle, bottom; // pixel rows, clipped to the picture
    bool longOnLeft;
};

// Prepares the triangle (either winding) for pictures `height` rows high; false when it covers no
// row's centre, is degenerate or RasterFits refuses it.
bool PrepareTriangle(const SDL_FPoint (&p)[3], int height, RasterTriangle& t);

// Fills or blends the prepared triangle's rows in [from, to), clipped to the rows' width.
void FillTriangleRows(const PixelRows& rows, const RasterTriangle& t, int from, int to, uint32_t pixel);
// Blends `rgb` (0xRRGGBB) over the pixels at `alpha` out of 255, as BlendRow does.
void BlendTriangleRows(const PixelRows& rows, const RasterTriangle& t, int from, int to, uint32_t rgb,
                       uint8_t alpha);

// Fills the whole triangle in one pixel value. Degenerate triangles fill nothing; corners RasterFits
// refuses are skipped.
void FillFlatTriangle(const PixelRows& rows, const SDL_FPoint (&p)[3], uint32_t pixel);

// One row of n pixels in one value, by ordinary stores that leave the row in the cache.
void FillRow(uint32_t* row, int n, uint32_t pixel);
// One row of opaque 0xAARRGGBB pixels blended towards `rgb` at `alpha` out of 255: each channel
// becomes (pixel * (256 - w) + colour * w) / 256 with w = alpha + alpha / 128, and the pixels stay
// opaque.
void BlendRow(uint32_t* row, int n, uint32_t rgb, uint8_t alpha);

// One row of n 0xAARRGGBB source pixels laid over the picture's row by their own alpha, as SDL's
// blended copy lays them (so a copy gives the same pixels either way): alpha 0 keeps the pixel, 255
// replaces it, and between each channel becomes (source * a >> 8) + (pixel * (255 - a) >> 8), the
// picture's alpha taking 255 as the source's.
void BlendSourceRow(uint32_t* row, const uint32_t* source, int n);
// The same copy faded to `alpha` out of 255 (below 255), as SDL's blended copy with an alpha mod
// lays it: the source's alpha becomes a * alpha / 255, its colour is weighted by that, and each channel
// becomes colour + (255 - a) * pixel / 255.
void BlendSourceRowFaded(uint32_t* row, const uint32_t* source, int n, uint8_t alpha);

} // namespace engine
