#pragma once
// Number parsers that read a comma as a decimal point, always in the invariant form, and a
// text-to-array splitter.
//
// Failures reach the caller as exceptions of two named types: FormatError for a text that is
// not a number at all, OverflowError for a number that the target type cannot hold (for whole
// numbers also a fraction such as 3.5).
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Kelo {

class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class OverflowError : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

namespace StringExtensions {

// Every ',' becomes '.', then the whole text is read as a float number: blanks around it, one
// leading sign, a decimal point and an exponent are allowed; group separators, currency signs,
// parentheses and hexadecimal are not.
float KeToFloat(std::string_view str);
double KeToDouble(std::string_view str);
// As KeToFloat, but the value must be a whole number within 32 bits: "3.0" is 3, "1e3" is
// 1000, "3.5" and "1e10" are overflow errors, "1,000" is 1.
int KeToInt(std::string_view str);

// Splits value at separator (keeping empty pieces) and reads each piece. A value holding "-"
// but no "/" is split at "-" instead. T is int (KeToInt), std::string (the pieces) or float
// (KeToFloat); other element types do not compile.
template <class T> std::vector<T> KeToArray(std::string_view value, std::string_view separator = "/") {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::string> || std::is_same_v<T, float>,
                  "KeToArray reads int, std::string or float elements");
    if (value.find('-') != std::string_view::npos && value.find('/') == std::string_view::npos)
        separator = "-";
    std::vector<T> out;
    auto add = [&](std::string_view piece) {
        if constexpr (std::is_same_v<T, int>)
            out.push_back(KeToInt(piece));
        else if constexpr (std::is_same_v<T, float>)
            out.push_back(KeToFloat(piece));
        else
            out.emplace_back(piece);
    };
    if (separator.empty()) {
        add(value);
        return out;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = value.find(separator, start);
        if (at == std::string_view::npos) {
            add(value.substr(start));
            return out;
        }
        add(value.substr(start, at - start));
        start = at + separator.size();
    }
}

} // namespace StringExtensions
} // namespace Kelo
