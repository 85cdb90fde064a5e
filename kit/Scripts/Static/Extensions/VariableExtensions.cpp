#include "Scripts/Static/Extensions/VariableExtensions.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Culture.h"

namespace Kelo::VariableExtensions {

namespace {

// A whole number with at least two digits, zero-padded after the sign ("05", "-05", "123").
std::string TwoDigits(long long v) {
    std::string digits = std::to_string(std::llabs(v));
    if (digits.size() < 2) digits.insert(0, "0");
    return (v < 0 ? "-" : "") + digits;
}

// A float piece that is already whole; what does not fit a whole number keeps its general text.
std::string Piece(double v, bool padded) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e15) return engine::Culture::FormatGeneral(v);
    const long long whole = static_cast<long long>(v);
    return padded ? TwoDigits(whole) : std::to_string(whole);
}

} // namespace

std::string KeConvertToMinutesAndSeconds(float time) {
    const float minutes = std::floor(time / 60);
    const float seconds = std::floor(std::fmod(time, 60.0f));
    return Piece(minutes, false) + ":" + Piece(seconds, true);
}

std::string KeConvertToMinutesAndSeconds(int time) {
    return std::to_string(time / 60) + ":" + TwoDigits(time % 60);
}

std::string KeConvertToHoursMinutesAndSeconds(int time) {
    return std::to_string(time / 3600) + ":" + TwoDigits(time % 3600 / 60) + ":" + TwoDigits(time % 60);
}

} // namespace Kelo::VariableExtensions
