/*
 * Turns number texts into floats, doubles and 32-bit integers. Each parser first changes commas to
 * points, then Scan checks the whole grammar and splits the text into sign, digits and a power of
 * ten. The floating parsers hand the unsigned text to std::from_chars and use the split only to
 * settle range errors, while KeToInt computes its value from the digits alone, so no rounding
 * occurs.
 */
#include "Scripts/Static/Extensions/StringExtensions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/Text.h"

namespace Kelo::StringExtensions {
namespace {

using engine::text::EqualsNoCase;
using engine::text::IsBlank;
using engine::text::IsDigit;
using engine::text::Trim;

// A number text split into its parts: sign, the digits without the decimal point, and the
// power of ten that the last digit stands for.
struct Scanned {
    bool negative = false;
    std::string digits;      // integer digits followed by fraction digits
    // Borrows from the string given to Scan, which must outlive this struct.
    std::string_view number; // the text from the first digit or point to the end of the exponent
    int64_t exponent = 0;    // value = digits * 10^exponent
};

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// For "-1.25e3" the digits are "125" with two fraction digits, so the exponent is 3 - 2 = 1 and
// the value is -(125 * 10^1) = -1250.
Scanned Scan(const std::string& text) {
    std::string_view s = Trim(text);
    Scanned out;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        out.negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::size_t i = 0;
    std::size_t fractionDigits = 0;
    while (i < s.size() && IsDigit(s[i]))
        out.digits += s[i++];
    if (i < s.size() && s[i] == '.') {
        i++;
        while (i < s.size() && IsDigit(s[i])) {
            out.digits += s[i++];
            fractionDigits++;
        }
    }
    // Digits on one side of the point are enough, so "5." and ".5" pass while "." and an empty
    // text fail.
    if (out.digits.empty()) throw FormatError("not a number: " + Quote(text));
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        if (i >= s.size() || !IsDigit(s[i])) throw FormatError("not a number: " + Quote(text));
        while (i < s.size() && IsDigit(s[i])) {
            // Saturates: any exponent this large already decides overflow or zero.
            exponent = std::min<int64_t>(exponent * 10 + (s[i++] - '0'), 100000000);
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != s.size()) throw FormatError("not a number: " + Quote(text));
    out.number = s;
    out.exponent = exponent - static_cast<int64_t>(fractionDigits);
    return out;
}

std::string WithPoints(std::string_view str) {
    std::string s(str);
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

template <class F> F ParseFloating(std::string_view str) {
    const std::string text = WithPoints(str);
    const std::string_view trimmed = Trim(text);
    std::string_view word = trimmed;
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    if (EqualsNoCase(word, "Infinity"))
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    // Compared with the sign still attached, so "-NaN" does not match here and Scan rejects it for
    // having no digits.
    if (EqualsNoCase(trimmed, "NaN")) return std::numeric_limits<F>::quiet_NaN();

    // Runs before from_chars so that words and trailing characters are refused by this grammar.
    const Scanned n = Scan(text);
    F value{};
    const auto result = std::from_chars(n.number.data(), n.number.data() + n.number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small a zero of the same sign.
        const auto first = n.digits.find_first_not_of('0');
        // from_chars leaves the value unset on a range error, so the position of the leading digit
        // decides: "1e400" gives 1 + 400, an infinity, and "1e-400" gives 1 - 400, a zero. A text
        // of zeros alone is never out of range, so a nonzero digit exists.
        const int64_t magnitude = static_cast<int64_t>(n.digits.size() - first) + n.exponent;
        value = magnitude > 0 ? std::numeric_limits<F>::infinity() : F(0);
    } else if (result.ec != std::errc() || result.ptr != n.number.data() + n.number.size()) {
        throw FormatError("not a number: " + Quote(str));
    }
    return negative ? -value : value;
}

} // namespace

float KeToFloat(std::string_view str) {
    return ParseFloating<float>(str);
}

double KeToDouble(std::string_view str) {
    return ParseFloating<double>(str);
}

int KeToInt(std::string_view str) {
    const std::string text = WithPoints(str);
    Scanned n = Scan(text);
    const auto first = n.digits.find_first_not_of('0');
    // Zero leaves early whatever its exponent; past this point a nonzero digit exists, which the
    // stripping loop below needs in order to stop.
    if (first == std::string::npos) return 0;
    std::string digits = n.digits.substr(first);
    int64_t exponent = n.exponent;
    // Moves trailing zeros into the exponent, so "3.0" goes from "30" with -1 to "3" with 0, and a
    // negative exponent left over means a real fraction.
    while (digits.back() == '0') {
        digits.pop_back();
        exponent++;
    }
    if (exponent < 0) throw OverflowError("not a whole number: " + Quote(str));
    // At most ten decimal digits remain after this check, so the 64-bit arithmetic below cannot
    // overflow.
    if (static_cast<int64_t>(digits.size()) + exponent > 10)
        throw OverflowError("outside the 32-bit range: " + Quote(str));
    int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    for (int64_t e = 0; e < exponent; e++)
        value *= 10;
    // Negated before the range check, because -2147483648 fits while 2147483648 does not.
    if (n.negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw OverflowError("outside the 32-bit range: " + Quote(str));
    return static_cast<int>(value);
}

} // namespace Kelo::StringExtensions
