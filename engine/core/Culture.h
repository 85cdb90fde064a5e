#pragma once
// Number and date texts that are written follow one current culture (en-US unless set); the
// number parsers read the invariant form. Nothing here throws: parsers answer std::nullopt.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and time to the second, without a time zone: what the game stores and
// reads back as text. The default is the earliest value, 1 January of year 1 at midnight.
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static DateTime Now();
    bool IsValid() const;
    // Seconds since 0001-01-01 00:00:00, for differences between two values.
    int64_t TotalSeconds() const;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

struct CultureInfo {
    std::string_view name;
    char decimalPoint;
    char groupSeparator;
    // Patterns of M, MM, d, dd, yyyy, h, hh, H, HH, mm, ss, tt and literal characters.
    std::string_view shortDatePattern;
    std::string_view longTimePattern;
    std::string_view amDesignator;
    std::string_view pmDesignator;
};

class Culture {
public:
    // Known: "en-US", "invariant" (also ""), "de-DE".
    static const CultureInfo* Find(std::string_view name);
    static const CultureInfo& Invariant();
    static const CultureInfo& Current();
    // Unknown names change nothing and answer false.
    static bool SetCurrent(std::string_view name);

    // Sets the current culture for its lifetime, then puts the previous one back (tests).
    class Scope {
    public:
        explicit Scope(std::string_view name);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const CultureInfo* previous_;
    };

    // Decimal integer, with group separators every three digits when `grouped`.
    static std::string FormatInt(int64_t value, bool grouped = false, const CultureInfo& culture = Current());
    // Fixed number of decimals, grouped by default ("1,234.50").
    static std::string FormatFixed(double value, int decimals, bool grouped = true,
                                   const CultureInfo& culture = Current());
    // Shortest text that reads back to the same value; scientific ("1E+15", "1E-05") outside the
    // range where plain digits stay short. NaN and infinities are "NaN", "Infinity", "-Infinity".
    static std::string FormatGeneral(double value, const CultureInfo& culture = Current());
    static std::string FormatGeneral(float value, const CultureInfo& culture = Current());
    // The general date-and-time form: short date, a blank, long time ("12/27/2026 5:47:05 PM").
    static std::string FormatDateTime(const DateTime& value, const CultureInfo& culture = Current());

    // Invariant integers: optional surrounding blanks, one optional sign, digits; nullopt on
    // anything else or overflow.
    static std::optional<int32_t> ParseInt(std::string_view text);
    static std::optional<int64_t> ParseInt64(std::string_view text);
    // Invariant floats: optional blanks, one sign, digits with '.' as the decimal point, an
    // exponent; also "NaN" and "Infinity". No group separators. Overflow gives an infinity.
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<double> ParseDouble(std::string_view text);
    // The general date-and-time form of `culture` (blanks around and between parts tolerated).
    static std::optional<DateTime> ParseDateTime(std::string_view text,
                                                 const CultureInfo& culture = Current());
};

} // namespace engine
