#include "PlayerDrawing.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Drawer.h"

namespace player {
namespace {
std::unique_ptr<engine::Drawer> g_drawer;

// An SDL stream that appends what is written to a text, so that a picture is made in memory
// and then written to its file in one checked, atomic step.
SDL_RWops* MemoryWriter(std::string& into) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &into;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // Only "where am I" is answered: the stream grows at its end.
        const auto end = static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return end;
        return SDL_SetError("a memory writer cannot seek");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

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
    SDL_Surface* picture = g_drawer->surface();
    std::string png;
    SDL_RWops* out = picture ? MemoryWriter(png) : nullptr;
    if (!out || IMG_SavePNG_RW(picture, out, 1) != 0 || png.empty()) {
        engine::Log::Error("Player: cannot make the screenshot picture: " + std::string(IMG_GetError()));
        return false;
    }
    std::string why;
    if (!engine::WriteFileAtomically(path, png, why)) {
        engine::Log::Error("Player: cannot write the screenshot: " + why);
        return false;
    }
    return true;
}

void DetachDrawer() {
    g_drawer.reset();
}

} // namespace player
