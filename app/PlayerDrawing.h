#pragma once
// The player's one link to the drawer: everything the player asks of drawing goes through these
// functions, so the drawer plugs in here and nowhere else.
#include <string>

struct SDL_Window;

namespace player {

// Window mode: the window is open (and stays open until DetachDrawer).
void AttachWindowDrawer(SDL_Window* window);
// Headless with a screenshot asked for: draw every frame offscreen at width x height.
void AttachOffscreenDrawer(int width, int height);
// Window mode, after each frame: show what the frame drew (nothing to do when it kept the picture
// the window already shows).
void PresentFrame();
// Window mode: the window's contents were lost (uncovered, resized); the next PresentFrame shows the
// picture again.
void PresentFrameAgain();
// Writes the last drawn frame as a PNG; false (logged) when it cannot.
bool WriteScreenshot(const std::string& path);
void DetachDrawer();

} // namespace player
