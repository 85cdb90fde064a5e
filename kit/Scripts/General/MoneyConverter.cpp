/*
 * Divides an amount by 1000 until it is below 1000 and picks the suffix from the number of
 * divisions.
 */
#include "Scripts/General/MoneyConverter.h"

#include <cmath>

#include "engine/core/Culture.h"

namespace Kelo {

std::string MoneyConverter::MoneyFormat(double n) {
    using engine::Culture;
    // Infinity must leave here, since dividing it would never end the loop below.
    if (!std::isfinite(n) || n < 1000) return Culture::FormatGeneral(n);
    size_t i = 0;
    while (n >= 1000) {
        n /= 1000;
        i++;
    }
    if (i < _ScaleLetters.size()) return Culture::FormatFixed(n, 2) + std::string(_ScaleLetters[i]);
    // 10^18 takes 6 divisions, so k is 6 - 5 = 1 and the suffix is "ab".
    const size_t k = i - _ScaleLetters.size();
    return Culture::FormatFixed(n, 0) + _ExtendedDigitLetters[k / 26] + _ExtendedDigitLetters[k % 26];
}

} // namespace Kelo
