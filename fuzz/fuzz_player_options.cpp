// The player's options: the input is the command line, one argument per NUL-separated piece.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PlayerOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && args.size() < 64) {
        auto [arg, after] = fuzz::SplitAtNul(rest);
        args.emplace_back(arg);
        if (after.data() == nullptr || arg.size() == rest.size()) break;
        rest = after;
    }
    player::PlayerOptions options;
    std::string error;
    if (player::ParseOptions(args, options, error)) {
        // What is taken is what the runtime can hold.
        KELO_FUZZ_CHECK(std::isfinite(options.fixedDt) && options.fixedDt > 0);
        KELO_FUZZ_CHECK(static_cast<float>(options.fixedDt) > 0.0f);
        KELO_FUZZ_CHECK(options.width >= 1 && options.height >= 1);
        KELO_FUZZ_CHECK(options.frames >= -1);
    } else {
        KELO_FUZZ_CHECK(!error.empty());
    }
    return 0;
}
