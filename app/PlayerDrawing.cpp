#include "PlayerDrawing.h"

#include <SDL.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Drawer.h"

namespace player {
namespace {
std::unique_ptr<engine::Drawer> g_drawer;

void Use(std::unique_ptr<engine::Drawer> drawer) {
    g_drawer = std::move(drawer);
    // The drawer draws in the runtime's draw phase, at the end of each frame.
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) g_drawer->Attach(*rt);
}
} // namespace

void AttachWindowDrawer(SDL_Window* window) {
    Use(std::make_unique<engine::Drawer>(window));
}

void AttachOffscreenDrawer(int width, int height) {
    Use(std::make_unique<engine::Drawer>(width, height));
}

void PresentFrame() {
    if (g_drawer) g_drawer->Present();
}

void PresentFrameAgain() {
    if (g_drawer) g_drawer->PresentAgain();
}

bool WriteScreenshot(const std::string& path) {
    if (!g_drawer || !g_drawer->ok()) {
        engine::Log::Error("Player: nothing was drawn; no screenshot written to " + path);
        return false;
    }
    return g_drawer->SavePNG(path);
}

void DetachDrawer() {
    g_drawer.reset();
}

} // namespace player
