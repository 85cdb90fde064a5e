/*
 * Pins the exact text that Culture writes and reads for numbers and dates under en-US, de-DE and
 * the invariant culture. Tables pair a value with its expected text, and loops compare the two or
 * feed written text back through a parser. The number parsers take no culture, while dates are
 * parsed with the one that wrote them. Formatting calls without a culture argument use the
 * process-wide current one, so tests that change it do so through Culture::Scope, which puts the
 * former one back when its block ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Culture.h"

using namespace engine;

namespace {

// En and De dereference what Find returns, so both names must be known to Culture before a test
// uses them.
const CultureInfo& En() {
    return *Culture::Find("en-US");
}
const CultureInfo& Inv() {
    return Culture::Invariant();
}
const CultureInfo& De() {
    return *Culture::Find("de-DE");
}

} // namespace

TEST(CultureTest, WrittenNumbersFollowTheCulture) {
    // Rounding has to come before grouping: 999.999 at two places becomes 1000.00 and then needs
    // its separator. The sign is no digit, so -999 gets no comma. The smallest int64_t has no
    // positive counterpart, so plain negation would overflow. Floats take their own path: 1e7f
    // already switches to an exponent, while the double 1e14 is still written in digits.
    struct Case {
        std::string got, want;
    } cases[] = {
        {Culture::FormatInt(1234567, true, En()), "1,234,567"},
        {Culture::FormatInt(1234567, true, De()), "1.234.567"},
        {Culture::FormatInt(1234567, false, De()), "1234567"},
        {Culture::FormatInt(-999, true, En()), "-999"},
        {Culture::FormatInt(-1000, true, En()), "-1,000"},
        {Culture::FormatInt(std::numeric_limits<int64_t>::min(), true, En()), "-9,223,372,036,854,775,808"},
        {Culture::FormatFixed(1234.5, 2, true, En()), "1,234.50"},
        {Culture::FormatFixed(1234.5, 2, true, De()), "1.234,50"},
        {Culture::FormatFixed(999.999, 2, true, En()), "1,000.00"},
        {Culture::FormatFixed(1.5, 0, true, En()), "2"},
        // Ties round away from zero; 1.005 lies just below its tie.
        {Culture::FormatFixed(12.25, 1, false, De()), "12,3"},
        {Culture::FormatFixed(0.125, 2, true, En()), "0.13"},
        {Culture::FormatFixed(-2.5, 0, true, En()), "-3"},
        {Culture::FormatFixed(1.005, 2, true, En()), "1.00"},
        {Culture::FormatFixed(999999.5, 0, true, En()), "1,000,000"},
        {Culture::FormatGeneral(0.1, En()), "0.1"},
        {Culture::FormatGeneral(0.1, De()), "0,1"},
        {Culture::FormatGeneral(999.0, En()), "999"},
        {Culture::FormatGeneral(123.456, En()), "123.456"},
        {Culture::FormatGeneral(1e14, En()), "100000000000000"},
        {Culture::FormatGeneral(1e15, En()), "1E+15"},
        {Culture::FormatGeneral(1.5e300, De()), "1,5E+300"},
        {Culture::FormatGeneral(0.0001, En()), "0.0001"},
        {Culture::FormatGeneral(0.00001, En()), "1E-05"},
        {Culture::FormatGeneral(-0.0, En()), "-0"},
        {Culture::FormatGeneral(0.0, En()), "0"},
        {Culture::FormatGeneral(std::nan(""), En()), "NaN"},
        {Culture::FormatGeneral(-std::numeric_limits<double>::infinity(), En()), "-Infinity"},
        {Culture::FormatGeneral(0.1f, En()), "0.1"},
        {Culture::FormatGeneral(1234567.0f, En()), "1234567"},
        {Culture::FormatGeneral(1e7f, En()), "1E+07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CultureTest, GeneralFormReadsBackBitForBit) {
    // 0.1 + 0.2 is not the double nearest 0.3, so text cut to a few digits would read back as a
    // different number.
    const double doubles[] = {0.1 + 0.2,
                              1.0 / 3.0,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(),
                              -123456789.125,
                              1e-7,
                              5e22};
    for (double d : doubles) {
        const auto back = Culture::ParseDouble(Culture::FormatGeneral(d, Inv()));
        // Stops the test here on an empty result, because the next check dereferences it.
        ASSERT_TRUE(back.has_value()) << d;
        EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(d))
            << Culture::FormatGeneral(d, Inv());
    }
    const float floats[] = {1.0f / 3.0f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(), 16777216.0f, -0.0f};
    for (float f : floats) {
        const auto back = Culture::ParseFloat(Culture::FormatGeneral(f, Inv()));
        ASSERT_TRUE(back.has_value()) << f;
        // Bits are compared because -0.0f == 0.0f holds, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(f))
            << Culture::FormatGeneral(f, Inv());
    }
}

TEST(CultureTest, InvariantNumberParsers) {
    // An empty want means the text is refused. Spaces around the number are skipped but not those
    // inside it, and 2147483648, one past the largest int32_t, is refused instead of wrapping.
    struct IntCase {
        const char* text;
        std::optional<int32_t> want;
    } ints[] = {
        {"42", 42},         {"  -7 ", -7}, {"+3", 3},   {"-2147483648", INT32_MIN},
        {"2147483648", {}}, {"1,000", {}}, {"1.0", {}}, {"", {}},
        {"-", {}},          {"0x10", {}},  {"1 2", {}}, {"--1", {}},
    };
    for (const auto& c : ints)
        EXPECT_EQ(Culture::ParseInt(c.text), c.want) << '"' << c.text << '"';

    struct FloatCase {
        const char* text;
        std::optional<double> want;
    } doubles[] = {
        {"1.5", 1.5},  {" -2.5e3 ", -2500.0}, {".5", 0.5},   {"5.", 5.0}, {"1E+15", 1e15},
        {"+0", 0.0},   {"1,5", {}},           {"1 000", {}}, {"1e", {}},  {".", {}},
        {"0x1p3", {}}, {"inf", {}},           {"1.5f", {}},  {"", {}},    {"e5", {}},
        {"1..2", {}},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(Culture::ParseDouble(c.text), c.want) << '"' << c.text << '"';

    // NaN compares unequal even to itself, so it can't be a row of the table.
    EXPECT_TRUE(std::isnan(*Culture::ParseFloat("NaN")));
    EXPECT_EQ(*Culture::ParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
    // Too large a number reads as infinity here, whereas ParseInt refuses it. 1e39 fits a double
    // but exceeds the largest float, about 3.4e38.
    EXPECT_EQ(*Culture::ParseDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*Culture::ParseFloat("1e39"), std::numeric_limits<float>::infinity());
    // The parsers ignore the current culture.
    Culture::Scope de("de-DE");
    EXPECT_EQ(Culture::ParseFloat("2.5"), 2.5f);
    EXPECT_EQ(Culture::ParseFloat("2,5"), std::nullopt);
}

TEST(CultureTest, GeneralDateAndTimeForm) {
    const DateTime evening{2026, 12, 27, 17, 47, 5};
    struct Case {
        DateTime t;
        const CultureInfo& culture;
        const char* text;
    } cases[] = {
        {evening, En(), "12/27/2026 5:47:05 PM"},
        {evening, Inv(), "12/27/2026 17:47:05"},
        {evening, De(), "27.12.2026 17:47:05"},
        {{2026, 1, 2, 0, 0, 0}, En(), "1/2/2026 12:00:00 AM"},
        {{2026, 1, 2, 12, 30, 0}, En(), "1/2/2026 12:30:00 PM"},
        {{1, 1, 1, 0, 0, 0}, De(), "01.01.0001 00:00:00"},
    };
    // Each row is checked both ways. Midnight is written as 12 AM and half past noon as 12:30 PM,
    // so hours 0 and 12 both map to 12 on the English clock.
    for (const auto& c : cases) {
        EXPECT_EQ(Culture::FormatDateTime(c.t, c.culture), c.text);
        EXPECT_EQ(Culture::ParseDateTime(c.text, c.culture), c.t) << c.text;
    }
    EXPECT_EQ(Culture::ParseDateTime("  12/27/2026   5:47:05 pm ", En()), evening);

    // The first two rows have the right form but name no real day: there is no month 13, and 2026
    // is not a leap year. Hour 13 contradicts its PM.
    const char* refused[] = {"13/1/2026 1:00:00 PM",
                             "2/29/2026 1:00:00 PM",
                             "12/27/2026",
                             "12/27/2026 13:00:00 PM",
                             "12/27/2026 5:47:05",
                             "27.12.2026 17:47:05",
                             "12/27/2026 5:47:05 PM x",
                             ""};
    for (const char* text : refused)
        EXPECT_EQ(Culture::ParseDateTime(text, En()), std::nullopt) << text;
    EXPECT_EQ(Culture::ParseDateTime("2/29/2024 1:00:00 PM", En()), (DateTime{2024, 2, 29, 13, 0, 0}));
}

TEST(CultureTest, CurrentCultureIsEnUsUntilSetAndScopesRestoreIt) {
    EXPECT_EQ(Culture::Current().name, "en-US");
    EXPECT_FALSE(Culture::SetCurrent("xx-XX"));
    EXPECT_EQ(Culture::Current().name, "en-US");
    {
        Culture::Scope de("de-DE");
        EXPECT_EQ(Culture::FormatGeneral(2.5), "2,5");
        EXPECT_EQ(Culture::FormatDateTime({2026, 12, 27, 17, 47, 5}), "27.12.2026 17:47:05");
        // The scopes nest: at the closing brace inv goes first and brings back de-DE, then de
        // brings back en-US.
        Culture::Scope inv("invariant");
        EXPECT_EQ(Culture::FormatInt(1000, true), "1,000");
    }
    EXPECT_EQ(Culture::Current().name, "en-US");
    EXPECT_EQ(Culture::FormatInt(1000, true), "1,000");
}

TEST(CultureTest, DateDifferencesInSeconds) {
    EXPECT_EQ(
        (DateTime{2026, 3, 1, 0, 0, 0}.TotalSeconds() - DateTime{2026, 2, 28, 23, 59, 59}.TotalSeconds()), 1);
    // 2024 has a 29 February, so two days lie between these dates.
    EXPECT_EQ((DateTime{2024, 3, 1, 0, 0, 0}.TotalSeconds() - DateTime{2024, 2, 28, 0, 0, 0}.TotalSeconds()),
              2 * 86400);
    EXPECT_EQ(DateTime{}.TotalSeconds(), 0);
    // Year 1 has 365 days, which places the origin of the count at the start of 1 January of year
    // 1. A default DateTime counts as the same moment.
    EXPECT_EQ((DateTime{2, 1, 1, 0, 0, 0}.TotalSeconds()), 365 * 86400);
    EXPECT_TRUE(DateTime::Now().IsValid());
}
