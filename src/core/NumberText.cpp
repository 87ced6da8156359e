/*
 * Turns reals and integers into text and back with to_chars, from_chars and fast_float, none of
 * which consults the process locale. Fixed-point text comes from FormatFixed, on which the padded,
 * precision-limited and uncertainty forms build. Reading runs through TryStrToFloatPoint and
 * TryStrToInt64, which report failure by returning false and leave the output argument as it was;
 * the throwing, fallback and lenient readers are wrappers around them. The one piece of shared
 * state is the display separator, which FormatValueWithEsd applies to its result.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include <fast_float/fast_float.h>

#include "core/StringUtil.h"
#include "core/Errors.h"

namespace qv {
namespace {

// A plain global without a lock, so it has to be set before other threads format values for
// display.
char g_displaySeparator = '.';

// to_chars into a growing buffer (fixed notation of very large values needs thousands of digits).
template <typename... Args>
std::string ToChars(long double x, Args... args) {
    std::vector<char> buf(64);
    for (;;) {
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, args...);
        if (res.ec == std::errc()) return std::string(buf.data(), res.ptr);
        // A text that does not fit is the error handled here; the conversion starts again from the
        // first character in a buffer four times as large.
        buf.resize(buf.size() * 4);
    }
}

// A fixed-point result that shows only zeros loses its minus sign.
void DropNegativeZero(std::string& s) {
    // Looks for a digit 1 to 9 after the sign: "-0.00" becomes "0.00", while "-0.01" keeps its
    // minus.
    if (s.empty() || s[0] != '-') return;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] >= '1' && s[i] <= '9') return;
    s.erase(0, 1);
}

// Checks the stored-real grammar: [sign] digits ["." digits] [exponent], at least one digit in
// the mantissa, nothing else. Leading blanks were removed by the caller.
bool IsStoredRealSyntax(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // a lone sign fail.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        // An exponent letter must be followed by a digit: "1e" and "1e+" are rejected.
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

std::string FormatFixed(long double x, int decimals) {
    if (decimals < 0) decimals = 0;
    // Both special cases must return before DropNegativeZero, which would find no digit 1 to 9 in
    // "-INF" and strip its sign.
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    std::string s = ToChars(x, std::chars_format::fixed, decimals);
    DropNegativeZero(s);
    return s;
}

// The width is a minimum: a longer text is returned uncut, so a column can shift but no digit is
// lost.
std::string FormatFixedWidth(long double x, int width, int decimals) {
    std::string s = FormatFixed(x, decimals);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string FormatIntWidth(std::int64_t value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string FormatFixedPrecision(long double x, int precision, int decimals, char separator) {
    if (precision < 1) precision = 1;
    // These values have no exponent in their text, and the stoi below would throw on it.
    if (std::isnan(x) || std::isinf(x)) return FormatFixed(x, decimals);
    // Round to `precision` significant digits first.
    const std::string sci = ToChars(x, std::chars_format::scientific, precision - 1);
    const std::size_t ePos = sci.find('e');
    // The exponent is taken after rounding, so a carry counts: 9999999.7 at precision 7 becomes
    // 1.000000e+07, which has 8 integer digits and takes the scientific form.
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string result;
    if (x != 0 && exponent + 1 > precision) {
        // Too many integer digits for the precision: scientific form "1.234568E+008".
        std::string mantissa = sci.substr(0, ePos);
        const std::size_t dot = mantissa.find('.');
        if (dot != std::string::npos) mantissa[dot] = separator;
        const int absExp = exponent < 0 ? -exponent : exponent;
        std::string expText = std::to_string(absExp);
        while (expText.size() < 3) expText.insert(0, 1, '0');
        return mantissa + "E" + (exponent < 0 ? "-" : "+") + expText;
    }
    long double rounded = 0;
    // Reading the rounded text back discards the digits beyond the precision before the decimals
    // are laid out: 1234.5678 with precision 7 and 6 decimals gives "1234.568000".
    std::from_chars(sci.data(), sci.data() + sci.size(), rounded);
    result = FormatFixed(rounded, decimals);
    if (separator != '.') {
        const std::size_t dot = result.find('.');
        if (dot != std::string::npos) result[dot] = separator;
    }
    return result;
}

double SingleAsDouble(float x) {
    if (!std::isfinite(x)) return x;
    char buf[64];
    // The argument must still be a float here; widened first, its shortest text would carry the
    // extra digits of the 64-bit value.
    const auto shortest = std::to_chars(buf, buf + sizeof buf, x);
    double value = x;
    std::from_chars(buf, shortest.ptr, value);
    return value;
}

// A float passed in directly is widened exactly, so 1.540598f gives "1.54059803"; passing it
// through SingleAsDouble first gives "1.54059800".
std::string FloatToStrPoint(long double x) { return FormatFixed(x, 8); }

std::string FloatToStrDecimals(std::int32_t decimals, float x) {
    return FormatFixedWidth(x, decimals, decimals);
}

bool TryStrToFloatPoint(std::string_view text, double& value) {
    std::size_t start = 0;
    while (start < text.size() && IsBlankOrTab(text[start])) ++start;
    std::string_view s = text.substr(start);
    // The grammar check comes first because fast_float also reads words such as "nan" and "inf".
    // It also guarantees that the text is not empty, which front() below relies on.
    if (!IsStoredRealSyntax(s)) return false;
    // fast_float does not take a leading plus sign by default.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto res = fast_float::from_chars(s.data(), s.data() + s.size(), v, fast_float::chars_format::general);
    if (res.ptr != s.data() + s.size()) return false;
    // A number too large for a double, such as "1e999", counts as not convertible.
    if (res.ec != std::errc() || std::isinf(v)) return false;
    value = v;
    return true;
}

long double StrToFloatPoint(std::string_view text) {
    double v = 0;
    if (!TryStrToFloatPoint(text, v))
        throw ConvertError("_Util - StrToFloatPoint: " + std::string(text) + "is a invalid floating point value!");
    // The value was read as a double, so the long double return type adds no precision.
    return v;
}

float StrToFloatBeforeBracket(std::string_view text, float fallback) {
    std::string_view t = TrimView(text);
    const std::size_t bracket = t.find('(');
    if (bracket != std::string_view::npos) t = t.substr(0, bracket);
    double v = 0;
    if (!TryStrToFloatPoint(t, v)) return fallback;
    return static_cast<float>(v);
}

std::int32_t StrToIntBeforeBracket(std::string_view text, std::int32_t fallback) {
    std::string_view t = TrimView(text);
    const std::size_t bracket = t.find('(');
    if (bracket != std::string_view::npos) t = t.substr(0, bracket);
    std::int32_t v = 0;
    if (!TryStrToInt(TrimView(t), v)) return fallback;
    return v;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && IsBlankOrTab(text[i])) ++i;
    std::string_view s = text.substr(i);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // An empty text must be rejected here, since the digit loop below would accept it as 0.
    if (s.empty() || s.front() == '+') return false;
    // Most texts are a few digits: read without the general parse.
    if (s.size() <= 18) {
        // Eighteen digits reach at most 999999999999999999, which fits in 64 bits, so the loop
        // needs no overflow check. A minus sign stops it at once and leaves the text to
        // from_chars.
        std::int64_t digits = 0;
        std::size_t k = 0;
        for (; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k) digits = digits * 10 + (s[k] - '0');
        if (k == s.size()) {
            value = digits;
            return true;
        }
    }
    std::int64_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) return false;
    // The text is read in 64 bits first, so "3000000000" parses and is then refused here instead
    // of wrapping.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    std::int32_t v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

std::int32_t LenientStrToInt(std::string_view text) {
    std::int32_t result = 0;
    if (TryStrToInt(text, result)) return result;
    std::size_t start = 0;
    while (start < text.size() && IsBlankOrTab(text[start])) ++start;
    std::size_t end = start;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // For "12abc" the slice is "12". A lone sign gives an empty number and "99999999999"
    // overflows, and both end as 0.
    return TryStrToInt(text.substr(start, end - start), result) ? result : 0;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FormatValueWithEsd(float value, float esd) {
    const char sep = g_displaySeparator;
    // An uncertainty of zero, below zero or too small for 8 decimals means none is shown. Values
    // within 0.0001 of 90 or 120 then appear as bare whole numbers, others with 7 significant
    // digits.
    if (esd <= 1e-8f) {
        if (std::fabs(value - 90.0f) <= 0.0001f) return "90";
        if (std::fabs(value - 120.0f) <= 0.0001f) return "120";
        return std::string(TrimView(FormatFixedPrecision(value, 7, 6, sep)));
    }
    if (esd >= 1.0f) {
        // An uncertainty of one unit or more has no decimals to point at: value and
        // uncertainty are both given as whole numbers ("5(3)").
        return std::string(TrimView(FormatFixedPrecision(value, 15, 0, sep))) + "(" +
               FormatFixed(std::nearbyint(esd), 0) + ")";
    }
    // Finds the first nonzero decimal of the uncertainty and the zeros before it. For 0.00017 the
    // text is "0.00017000", with 3 zeros and digit 1; the following 7 raises the digit to 2, and
    // the value gets 4 decimals: "5.4301(2)".
    const std::string esdText = FormatFixedPrecision(esd, 7, 8, sep);
    int zeros = 0;
    char digit = 0;
    const std::size_t sepPos = esdText.find(sep);
    if (sepPos != std::string::npos) {
        for (std::size_t i = sepPos + 1; i < esdText.size() && zeros <= 7; ++i) {
            const char c = esdText[i];
            if (c == '0') {
                ++zeros;
                continue;
            }
            digit = c;
            // One following digit decides the rounding: 0.035 gives 4, 0.0348 stays 3.
            if (i + 1 < esdText.size() && esdText[i + 1] > '4') {
                if (digit == '9') {
                    // A 9 that rounds up carries into the decimal before it: 0.0096 has 2 zeros
                    // and becomes digit 1 with 1 zero, so 5.4301 is shown as "5.43(1)".
                    digit = '1';
                    --zeros;
                } else {
                    ++digit;
                }
            }
            break;
        }
    }
    if (digit != 0 && digit != '0' && zeros <= 7) {
        // One decimal more than the zeros puts the last shown decimal of the value at the place of
        // the bracketed digit.
        std::string v = FormatFixed(value, zeros + 1);
        if (sep != '.') {
            const std::size_t dot = v.find('.');
            if (dot != std::string::npos) v[dot] = sep;
        }
        return std::string(TrimView(v)) + "(" + digit + ")";
    }
    // Reached when no digit was found, as for an uncertainty that is not a number, whose text has
    // no separator; the value then stands without brackets.
    std::string v = FormatFixed(value, 7);
    if (sep != '.') {
        const std::size_t dot = v.find('.');
        if (dot != std::string::npos) v[dot] = sep;
    }
    return std::string(TrimView(v));
}

// The tolerance itself still counts as equal; if either value is not a number the result is false.
bool SameWithin(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

char DisplayDecimalSeparator() { return g_displaySeparator; }
void SetDisplayDecimalSeparator(char separator) { g_displaySeparator = separator; }

}  // namespace qv
