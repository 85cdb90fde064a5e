#include "PlayerDrawing.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace player {
namespace {
SDL_Window* g_window = nullptr;
} // namespace

void AttachWindowDrawer(SDL_Window* window) {
    g_window = window;
}

void AttachOffscreenDrawer(int /*width*/, int /*height*/) {}

void PresentFrame() {
    // Until the drawer is in, the window shows an empty background.
    if (!g_window) return;
    if (SDL_Surface* surface = SDL_GetWindowSurface(g_window)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 48, 76, 120));
        SDL_UpdateWindowSurface(g_window);
    }
}

bool WriteScreenshot(const std::string& path) {
    engine::Log::Error("Player: drawing is not available; no screenshot written to " + path);
    return false;
}

void DetachDrawer() {
    g_window = nullptr;
}

} // namespace player
