#pragma once
// Flat-colour triangles filled straight into 32-bit pixels, for the drawer's opaque meshes: the
// software renderer's own triangle filler interpolates colour per pixel, which flat faces never need.
//
// A pixel is filled when its centre lies inside the triangle; centres exactly on an edge belong to
// the triangle only on its top and left edges, so triangles sharing an edge neither overlap nor leave
// a crack along it. Corners are snapped to 1/256 of a pixel and edges walked in exact integer steps,
// so every triangle walking an edge finds the same pixels along it.
#include <SDL_rect.h>

#include <cstdint>

namespace engine {

struct PixelRows {
    void* pixels = nullptr;
    int pitch = 0; // bytes from one row to the next
    int width = 0, height = 0;
};

// Whether the filler takes these corners: finite and within a million pixels of the origin, where its
// fixed-point sums cannot overflow. Others must go another way.
bool RasterFits(const SDL_FPoint (&p)[3]);

// Fills the triangle (either winding) in one pixel value, clipped to the rows. Degenerate triangles
// fill nothing; corners RasterFits refuses are skipped.
void FillFlatTriangle(const PixelRows& rows, const SDL_FPoint (&p)[3], uint32_t pixel);

} // namespace engine
