#pragma once
// An RGBA colour with channels in 0..1.
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    // "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out); nothing for any other text.
    static std::optional<Color> FromHex(std::string_view hex) {
        if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        float channel[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < hex.size() / 2; i++) {
            int value = 0;
            for (char c : hex.substr(i * 2, 2)) {
                int digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    return std::nullopt;
                value = value * 16 + digit;
            }
            channel[i] = static_cast<float>(value) / 255.0f;
        }
        return Color{channel[0], channel[1], channel[2], channel[3]};
    }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace engine

namespace engine {

// An RGBA colour with 8-bit channels.
struct Color32 {
    unsigned char r = 0, g = 0, b = 0, a = 255;
    static constexpr Color32 White() { return {255, 255, 255, 255}; }
    friend bool operator==(const Color32&, const Color32&) = default;
};

} // namespace engine
