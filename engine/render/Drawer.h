#pragma once
// The drawer: turns the current runtime's scene into a picture with SDL2's software renderer.
//
// Every frame is drawn the same way into an SDL surface, back to front:
//   1. the main camera's background colour (black without a camera);
//   2. the visible renderers through the main camera (orthographic): their mesh triangles depth-sorted
//      together, far ones first, flat-shaded by one fixed light and coloured by material slot 0;
//   3. the live particles of visible particle systems, as small squares over the meshes;
//   4. the canvases (solid and rounded rectangles, pictures, text in DejaVu Sans), faded by their
//      canvas groups, then this frame's immediate-mode labels.
// Offscreen, that surface is the picture (read it, or write it as a PNG). In window mode the same
// surface is copied to the window each frame it changed, so both modes give the same picture; the software
// renderer needs no video driver, so a headless run without a display can still take screenshots.
//
// The drawer fills triangles, rectangles and upright copies of text and pictures into the surface
// itself, band by band down the picture (on a few helper threads; the pixels do not depend on how
// many), and leaves only turned or faded copies to the software renderer.
//
// Before drawing, the drawer writes down everything the frame would draw from (the draw list: the
// view, each shape's pose and colour, each particle's square, each graphic's corners, colour and
// content, each label); when that list is the one of the last picture, the picture is kept as it is.
// Nothing has to tell the drawer that something changed, so a field written without a setter (a
// tween, a particle step, a counter) cannot be missed.
//
// The picture is drawn at the drawer's size; screen positions (the camera's and the canvases', which
// follow the screen size of engine::Input) are stretched to it, so the two sizes normally match.
#include <memory>
#include <string>

#include "engine/core/Color.h"

struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Runtime;

// What the last frame drew (a frame that kept the picture: what the kept picture drew, and `kept`).
struct DrawStats {
    int renderers = 0; // renderers with at least one triangle on the picture
    int triangles = 0;
    int particles = 0;
    int graphics = 0;  // canvas images and texts
    int labels = 0;    // immediate-mode labels
    bool kept = false; // nothing that shows changed: the picture is the one drawn before
};

class Drawer {
public:
    // Offscreen: a picture of width x height pixels (each side at least 1).
    Drawer(int width, int height);
    // Window mode: draws at the window's size and shows each frame in the window.
    explicit Drawer(SDL_Window* window);
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // False when the drawing surface could not be made (logged); such a drawer draws nothing.
    bool ok() const;

    // Draws one frame of the current runtime.
    void Draw();
    // Window mode: copies the last frame to the window, unless it is already there (the frame kept the
    // picture and the window surface is the same). Offscreen it does nothing.
    void Present();
    // The next Present copies the picture to the window even if it is already there (the window was
    // uncovered, or its contents were lost).
    void PresentAgain();
    // A frame in which nothing that shows changed (the camera, the renderers' poses, meshes and
    // materials, the particles, the canvases' graphics, the labels, the screen and picture sizes)
    // keeps the last picture rather than drawing it again. On by default; off draws every frame in
    // full (the picture is the same either way). KELO_DRAW_EVERY_FRAME=1 in the environment turns
    // it off for the drawers of a run.
    void SetKeepUnchanged(bool on);
    bool keepsUnchanged() const;
    // Writes the last frame as a PNG; false (logged) when it cannot.
    bool SavePNG(const std::string& path) const;

    // Draws in the runtime's draw phase, every frame, until Detach or until the drawer or the runtime
    // goes. A drawer serves one runtime at a time.
    void Attach(Runtime& runtime);
    void Detach();

    int width() const;
    int height() const;
    // Offscreen only: a new picture size. Window mode follows the window.
    void Resize(int width, int height);
    // A pixel of the last frame, counted from the top-left corner as in the picture file; transparent
    // black outside the picture.
    Color ReadPixel(int x, int y) const;
    // The picture itself, owned by the drawer (32-bit ARGB).
    SDL_Surface* surface() const;
    const DrawStats& stats() const;
    // Threads that help fill the meshes' bands of the picture (the picture is the same with any
    // number); by default up to three, as the machine's cores allow.
    void SetBandThreads(int helpers);
    int bandThreads() const;

    // The font: the shipped one under the asset root ("fonts/DejaVuSans.ttf") when present, else
    // the system's DejaVu Sans.
    static std::string FontPath();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
