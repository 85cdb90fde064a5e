/*
 * Formats and parses numbers and dates by a small fixed table of cultures, without depending on
 * the process locale for parsing. Formatting takes the culture as an argument and builds plain
 * digits first, then adds separators, decimal point and sign. Number parsing uses the invariant
 * syntax, while dates are read with the same patterns that write them. The current culture is one
 * process-wide pointer into the table, which Scope swaps and puts back. Failed parsing gives an
 * empty optional.
 */
#include "engine/core/Culture.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <locale.h>

namespace engine {
namespace {

// Order matters: entry 0 is the culture in force at the start, and Find and Invariant use entry 1
// by index.
constexpr CultureInfo kCultures[] = {
    {"en-US", '.', ',', "M/d/yyyy", "h:mm:ss tt", "AM", "PM"},
    {"invariant", '.', ',', "MM/dd/yyyy", "HH:mm:ss", "AM", "PM"},
    {"de-DE", ',', '.', "dd.MM.yyyy", "HH:mm:ss", "", ""},
};

const CultureInfo* g_current = &kCultures[0];

using text::EqualsNoCase;
using text::IsBlank;
using text::IsDigit;
using text::Trim;

// Puts `sep` between groups of three digits of a run of digits.
std::string Group(std::string_view digits, char sep) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // Counts the digits still to come, so groups align on the right: in "1234567" a separator
        // goes before the digits with 6 and 3 left, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// Shortest round-trip digits from to_chars' scientific form, laid out in plain digits when the
// decimal exponent is within [-4, maxPlain) and in "d.dddE+XX" form otherwise.
std::string General(std::string_view sci, int maxPlain, char point) {
    // With 1234.5 the input is "1.2345e+03": digits become "12345" and exp 3, so the point goes
    // after four digits. "1.5e+03" has too few digits and is padded to 1500, and "1.2e-04" becomes
    // 0.00012.
    std::string out;
    if (!sci.empty() && sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits == "0") exp = 0;
    if (exp >= -4 && exp < maxPlain) {
        if (exp < 0) {
            out += '0';
            out += point;
            out.append(static_cast<size_t>(-exp - 1), '0');
            out += digits;
        } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
            out += digits;
            out.append(static_cast<size_t>(exp) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(exp) + 1);
            out += point;
            out += digits.substr(static_cast<size_t>(exp) + 1);
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += point;
        out += digits.substr(1);
    }
    char buf[16];
    // The exponent has at least two digits, as in E-05, and grows to three when needed.
    std::snprintf(buf, sizeof buf, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    return out + buf;
}

// Checks the invariant float syntax (after the sign) before a C-locale strtod sees the text, so
// that hexadecimal, "inf" spellings and trailing junk are refused.
bool PlainDecimal(std::string_view s) {
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." alone
    // does not.
    size_t i = 0, mantissa = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++mantissa;
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

// Made once and kept for the life of the process. Without it, a process locale with a decimal
// comma would make strtod stop at the point.
locale_t CLocale() {
    static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Strips one sign, then accepts NaN, Infinity or a plain decimal. A second sign fails in
// PlainDecimal, as do group separators.
template <class F> std::optional<F> ParseFloating(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    F value;
    if (EqualsNoCase(s, "NaN")) {
        value = std::numeric_limits<F>::quiet_NaN();
    } else if (EqualsNoCase(s, "Infinity")) {
        value = std::numeric_limits<F>::infinity();
    } else {
        if (!PlainDecimal(s)) return std::nullopt;
        // The view may not end in a null character, which the C functions need.
        const std::string copy(s);
        // Out of range gives an infinity or a (sub)normal near zero, which is the answer wanted.
        if constexpr (sizeof(F) == sizeof(float))
            value = ::strtof_l(copy.c_str(), nullptr, CLocale());
        else
            value = ::strtod_l(copy.c_str(), nullptr, CLocale());
    }
    // Negating at the end also keeps the sign of "-0".
    return negative ? -value : value;
}

// Requires a month from 1 to 12, since it indexes the table. Century years are leap years only
// when divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return 29;
    return days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls last. For 1970-01-01 that gives year 1969, era 4, year 369 of the era, day 306 and day
    // 135080 of the era; 584388 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Rounds down for negative years too, where plain division would round towards zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Length of the run of the same pattern letter starting at `i`.
size_t RunLength(std::string_view pattern, size_t i) {
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == pattern[i])
        ++n;
    return n;
}

void AppendNumber(std::string& out, int value, size_t width) {
    std::string s = std::to_string(value);
    // The width is a minimum: month 9 gives "9" for M and "09" for MM, and a longer number is not
    // cut.
    if (s.size() < width) out.append(width - s.size(), '0');
    out += s;
}

// Takes the pattern one run of equal characters at a time, with the run length as the minimum
// number of digits. Characters that are not pattern letters are copied as they stand.
void FormatPattern(std::string& out, std::string_view pattern, const DateTime& t, const CultureInfo& c) {
    for (size_t i = 0; i < pattern.size();) {
        const char ch = pattern[i];
        const size_t n = RunLength(pattern, i);
        switch (ch) {
        case 'y':
            AppendNumber(out, t.year, n);
            break;
        case 'M':
            AppendNumber(out, t.month, n);
            break;
        case 'd':
            AppendNumber(out, t.day, n);
            break;
        case 'H':
            AppendNumber(out, t.hour, n);
            break;
        case 'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            AppendNumber(out, t.hour % 12 == 0 ? 12 : t.hour % 12, n);
            break;
        case 'm':
            AppendNumber(out, t.minute, n);
            break;
        case 's':
            AppendNumber(out, t.second, n);
            break;
        case 't':
            out += t.hour < 12 ? c.amDesignator : c.pmDesignator;
            break;
        default:
            out.append(n, ch);
        }
        i += n;
    }
}

struct DateParts {
    // Fields the pattern does not set stay -1, which DateTime::IsValid later refuses.
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int half = -1; // 0 am, 1 pm, -1 none
    bool twelveHour = false;
};

// Takes as many digits as it finds up to the limit and removes them from the text. With no digit
// it fails and leaves both arguments unchanged.
bool ReadNumber(std::string_view& s, size_t maxDigits, int& out) {
    size_t n = 0;
    int v = 0;
    while (n < s.size() && n < maxDigits && IsDigit(s[n]))
        v = v * 10 + (s[n++] - '0');
    if (n == 0) return false;
    s.remove_prefix(n);
    out = v;
    return true;
}

// Consumes the matched text from s and leaves the rest to the caller; after a failure s and p may
// be partly changed. The run length of a number letter is ignored, so "3" and "03" both match MM.
bool ParsePattern(std::string_view& s, std::string_view pattern, const CultureInfo& c, DateParts& p) {
    for (size_t i = 0; i < pattern.size();) {
        const char ch = pattern[i];
        const size_t n = RunLength(pattern, i);
        i += n;
        bool ok = true;
        switch (ch) {
        case 'y':
            ok = ReadNumber(s, 4, p.year);
            break;
        case 'M':
            ok = ReadNumber(s, 2, p.month);
            break;
        case 'd':
            ok = ReadNumber(s, 2, p.day);
            break;
        case 'H':
            ok = ReadNumber(s, 2, p.hour);
            break;
        case 'h':
            ok = ReadNumber(s, 2, p.hour);
            p.twelveHour = true;
            break;
        case 'm':
            ok = ReadNumber(s, 2, p.minute);
            break;
        case 's':
            ok = ReadNumber(s, 2, p.second);
            break;
        case 't': {
            // A culture without designators writes nothing for this letter, so nothing is expected
            // here either.
            if (c.amDesignator.empty() && c.pmDesignator.empty()) break;
            auto starts = [&](std::string_view d) {
                return !d.empty() && EqualsNoCase(s.substr(0, d.size()), d);
            };
            if (starts(c.amDesignator)) {
                p.half = 0;
                s.remove_prefix(c.amDesignator.size());
            } else if (starts(c.pmDesignator)) {
                p.half = 1;
                s.remove_prefix(c.pmDesignator.size());
            } else {
                ok = false;
            }
            break;
        }
        case ' ':
            // Any run of blanks stands for the pattern's blanks.
            if (s.empty() || !IsBlank(s.front())) return false;
            while (!s.empty() && IsBlank(s.front()))
                s.remove_prefix(1);
            break;
        default:
            for (size_t k = 0; k < n; ++k) {
                if (s.empty() || s.front() != ch) return false;
                s.remove_prefix(1);
            }
        }
        if (!ok) return false;
    }
    return true;
}

} // namespace

DateTime DateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // The C library counts years from 1900 and months from 0.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool DateTime::IsValid() const {
    // The month is checked before DaysInMonth uses it as an index, so the order of these tests
    // matters.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

int64_t DateTime::TotalSeconds() const {
    // Seconds are counted from midnight on 0001-01-01, so 01:00 on the next day is 86400 + 3600 =
    // 90000.
    const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1, 1, 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

const CultureInfo* Culture::Find(std::string_view name) {
    // An empty name means the invariant culture. Other names must match exactly, including case.
    if (name.empty()) return &kCultures[1];
    for (const auto& c : kCultures)
        if (c.name == name) return &c;
    return nullptr;
}

const CultureInfo& Culture::Invariant() {
    return kCultures[1];
}
const CultureInfo& Culture::Current() {
    return *g_current;
}

bool Culture::SetCurrent(std::string_view name) {
    const CultureInfo* c = Find(name);
    if (!c) return false;
    g_current = c;
    return true;
}

// Saves the old culture before switching. An unknown name changes nothing, and nested scopes must
// end in reverse order to restore correctly.
Culture::Scope::Scope(std::string_view name) : previous_(g_current) {
    SetCurrent(name);
}
Culture::Scope::~Scope() {
    g_current = previous_;
}

std::string Culture::FormatInt(int64_t value, bool grouped, const CultureInfo& culture) {
    // Through the unsigned magnitude so that INT64_MIN needs no special case.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // The sign is added after grouping, as Group would count it as a digit and turn -123 into
    // "-,123".
    if (grouped) digits = Group(digits, culture.groupSeparator);
    return value < 0 ? "-" + digits : digits;
}

std::string Culture::FormatFixed(double value, int decimals, bool grouped, const CultureInfo& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = std::clamp(decimals, 0, 99);
    // The exact decimal expansion (a double's fraction never needs more than 1074 digits), cut
    // after `decimals` and rounded half away from zero: printf alone would round ties to even.
    constexpr int kExact = 1100;
    // The first call only measures the length, so the buffer fits even the largest doubles.
    const int len = std::snprintf(nullptr, 0, "%.*f", kExact, std::fabs(value));
    std::string exact(static_cast<size_t>(len) + 1, '\0');
    std::snprintf(exact.data(), exact.size(), "%.*f", kExact, std::fabs(value));
    const size_t dot = exact.find('.');
    std::string digits = exact.substr(0, dot) + exact.substr(dot + 1, static_cast<size_t>(decimals));
    // Looks at the first digit cut off. 2.5 with no decimals becomes 3, but 1.005 with two gives
    // 1.00, because the stored double lies slightly below 1.005.
    if (exact[dot + 1 + static_cast<size_t>(decimals)] >= '5') {
        size_t i = digits.size();
        // Carries through trailing nines: 9.96 with one decimal has digits "99" and a cut-off 6,
        // becomes "100" and prints as 10.0.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Worked out after rounding, since a carry may have added a digit in front.
    const size_t wholeDigits = digits.size() - static_cast<size_t>(decimals);
    const std::string_view whole = std::string_view(digits).substr(0, wholeDigits);
    // Taken from the sign bit, so a negative value that rounds to zero keeps its minus: -0.001
    // with two decimals gives -0.00.
    std::string out = std::signbit(value) ? "-" : "";
    out += grouped ? Group(whole, culture.groupSeparator) : std::string(whole);
    if (decimals > 0) {
        out += culture.decimalPoint;
        out += digits.substr(wholeDigits);
    }
    return out;
}

// Plain digits are used below 1E+15; that value itself already prints in exponent form.
std::string Culture::FormatGeneral(double value, const CultureInfo& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return General(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), 15, culture.decimalPoint);
}

// Works on the float directly so that 0.1f prints as 0.1; widened to double, its shortest form
// would show the extra digits. Exponent form starts at 1E+07.
std::string Culture::FormatGeneral(float value, const CultureInfo& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return General(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), 7, culture.decimalPoint);
}

// 14:05:07 on 9 March 2024 gives "3/9/2024 2:05:07 PM" in en-US and "09.03.2024 14:05:07" in
// de-DE.
std::string Culture::FormatDateTime(const DateTime& value, const CultureInfo& culture) {
    std::string out;
    FormatPattern(out, culture.shortDatePattern, value, culture);
    out += ' ';
    FormatPattern(out, culture.longTimePattern, value, culture);
    return out;
}

std::optional<int64_t> Culture::ParseInt64(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // Refuses overflow, a second sign and anything left after the digits.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative side reaches one further, so 9223372036854775808 is accepted only with a minus.
    if (magnitude > maxPositive + (negative ? 1 : 0)) return std::nullopt;
    if (negative) return static_cast<int64_t>(0 - magnitude);
    return static_cast<int64_t>(magnitude);
}

std::optional<int32_t> Culture::ParseInt(std::string_view text) {
    const auto v = ParseInt64(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::optional<float> Culture::ParseFloat(std::string_view text) {
    return ParseFloating<float>(text);
}
std::optional<double> Culture::ParseDouble(std::string_view text) {
    return ParseFloating<double>(text);
}

// Reads the date, at least one blank, then the time, all into the same parts; leftover text is a
// failure.
std::optional<DateTime> Culture::ParseDateTime(std::string_view text, const CultureInfo& culture) {
    std::string_view s = Trim(text);
    DateParts p;
    if (!ParsePattern(s, culture.shortDatePattern, culture, p)) return std::nullopt;
    if (s.empty() || !IsBlank(s.front())) return std::nullopt;
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    if (!ParsePattern(s, culture.longTimePattern, culture, p) || !s.empty()) return std::nullopt;
    if (p.twelveHour) {
        if (p.hour < 1 || p.hour > 12) return std::nullopt;
        // Hour 12 wraps to 0 before the afternoon half day is added: 12 AM is 0, 12 PM is 12 and 1
        // PM is 13.
        if (p.half >= 0) p.hour = p.hour % 12 + (p.half == 1 ? 12 : 0);
    }
    const DateTime t{p.year, p.month, p.day, p.hour, p.minute, p.second};
    // Catches what the patterns let through, such as 30 February or minute 75.
    if (!t.IsValid()) return std::nullopt;
    return t;
}

} // namespace engine
