#pragma once
// Large amounts as short texts with a scale suffix: 1.50K, 2.00M, then two letters from 10^15 on
// ("1aa"). Below 1000 (negative amounts too) the plain number. Written in the current culture.
//
// Rounding: the fixed decimals round half away from zero on the exact value of the double, so
// 1125 gives 1.13K, while 1005 (1.00499999... once divided) gives 1.00K. The suffix is chosen before
// rounding, so 999999 gives 1,000.00K.
#include <array>
#include <string>
#include <string_view>

namespace Kelo {

class MoneyConverter {
public:
    MoneyConverter() = delete;
    // An infinite or NaN amount gives its general text ("Infinity") at once.
    static std::string MoneyFormat(double money);
    static std::string MoneyFormat(float money) { return MoneyFormat(static_cast<double>(money)); }
    static std::string MoneyFormat(int money) { return MoneyFormat(static_cast<double>(money)); }

private:
    static constexpr std::array<std::string_view, 5> _ScaleLetters = {"", "K", "M", "B", "T"};
    static constexpr std::string_view _ExtendedDigitLetters = "abcdefghijklmnopqrstuvwxyz";
};

} // namespace Kelo
