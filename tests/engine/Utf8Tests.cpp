#include <gtest/gtest.h>

#include <string>

#include "engine/core/Text.h"

// Well-formed UTF-8 passes unchanged, the first and last code point of each length included; each
// ill-formed part becomes one U+FFFD: the longest start of a well-formed sequence, else one byte.
TEST(ValidUtf8, ReplacesEachMaximalIllFormedPartOnce) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string bytes, text;
    } rows[] = {
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\x7F\xC2\x80\xDF\xBF", "\x7F\xC2\x80\xDF\xBF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
         "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"\x80", r},         // a lone continuation byte
        {"\xBF\xBF", r + r}, // two of them
        {"\xC3", r},         // cut at the end
        {"\xC3"
         "a",
         r + "a"},       // cut before a new character
        {"\xE2\x82", r}, // three bytes cut after two: one part
        {"\xF0\x9F\x98"
         "a",
         r + "a"},           // four bytes cut after three: one part
        {"\xC0\xAF", r + r}, // overlong forms: C0, C1 never lead
        {"\xC1\xBF", r + r},
        {"\xE0\x80\xAF", r + r + r},         // overlong in three bytes: E0 wants A0..BF next
        {"\xF0\x8F\xBF\xBF", r + r + r + r}, // overlong in four bytes
        {"\xED\xA0\x80", r + r + r},         // the surrogate U+D800: ED wants 80..9F next
        {"\xED\xBF\xBF", r + r + r},         // U+DFFF
        {"\xF4\x90\x80\x80", r + r + r + r}, // U+110000: F4 wants 80..8F next
        {"\xF5\x80\x80\x80", r + r + r + r}, // F5..FF never lead
        {"\xFF\xFEok", r + r + "ok"},
        {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", r + r + r + r + "A"}, // the standard's own example
    };
    for (const auto& row : rows)
        EXPECT_EQ(engine::text::ValidUtf8(row.bytes), row.text) << ::testing::PrintToString(row.bytes);
}
