/*
 * Turns arbitrary bytes into well-formed UTF-8 and splits script lines into words. The first
 * returns its own string, while the words are views into the caller's line and must not outlive
 * its text.
 */
#include "engine/core/Text.h"

namespace engine::text {

std::string ValidUtf8(std::string_view bytes) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b0 = at(i);
        if (b0 < 0x80) {
            out += static_cast<char>(b0);
            i++;
            continue;
        }
        // The length a lead byte announces, and the range its second byte must fall in: the
        // narrow ranges after E0, ED, F0 and F4 shut out overlong forms, surrogates and > U+10FFFF.
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        // Counts the bytes that one replacement stands for. E2 82 41 takes two, gives one U+FFFD,
        // and 41 is then read afresh as "A". ED A0 80 stops at once, since A0 is above 9F, and
        // ends as three replacements.
        size_t taken = 1;
        if (length > 0 && i + 1 < bytes.size() && at(i + 1) >= lo && at(i + 1) <= hi) {
            taken = 2;
            while (taken < length && i + taken < bytes.size() && (at(i + taken) & 0xC0) == 0x80)
                taken++;
        }
        // A byte that can't lead has length 0, which never equals taken, so it is replaced and the
        // loop still advances.
        if (taken == length)
            out.append(bytes.substr(i, length));
        else
            out += kReplacement;
        i += taken;
    }
    return out;
}

std::vector<std::string_view> Words(std::string_view line) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && space(line[i]))
            i++;
        const size_t start = i;
        while (i < line.size() && !space(line[i]))
            i++;
        // Trailing blanks leave i equal to start, so no empty word is added.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

} // namespace engine::text
