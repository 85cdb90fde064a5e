#pragma once
// Shared by the fuzz targets: log lines are kept from the terminal, and a finding is an abort.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#define KELO_FUZZ_CHECK(cond)                                                                                \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {
// The input's text up to the first NUL, and what follows it (empty when there is none).
inline std::pair<std::string_view, std::string_view> SplitAtNul(std::string_view input) {
    const size_t at = input.find('\0');
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at), input.substr(at + 1)};
}
} // namespace fuzz
