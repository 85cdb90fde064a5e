#pragma once
// Small text helpers shared by the parsers (files are read through engine/core/Files.h).
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// ASCII letters only; enough for keywords such as "NaN".
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The whole text as a number in the invariant form ("12x", " 12" and "" are not numbers).
template <class T> bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// `bytes` as UTF-8 text: each ill-formed sequence is replaced by U+FFFD, one for each maximal
// subpart (the longest start of a well-formed sequence, or else one byte), as UTF-8 decoders do.
// Overlong forms, surrogates and code points above U+10FFFF are ill-formed.
std::string ValidUtf8(std::string_view bytes);

// The words of a script line, split at spaces, tabs and carriage returns.
std::vector<std::string_view> Words(std::string_view line);

// Calls fn(line, number, offset) for each line of `text` split at '\n': numbered from 1, `offset`
// where the line starts in `text`. A text that ends in '\n' has an empty last line.
template <class Fn> void ForEachLine(std::string_view text, Fn&& fn) {
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        fn(text.substr(pos, nl - pos), ++number, pos);
        pos = nl + 1;
    }
}

} // namespace engine::text
