// Every test binary runs without a display or sound device.
#include <cstdlib>

namespace {
const bool g_environment = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace
