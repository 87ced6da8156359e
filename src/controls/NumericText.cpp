/*
 * Screens what may be typed into a numeric edit, reads its text as a value and formats values by a
 * printf-like pattern. Input passes through three steps: GetKeyAction judges the key alone, a
 * Candidate function builds the text the edit would then hold, and IsTextValid judges that text,
 * accepting unfinished numbers such as "1E-". The TextValue functions turn the text into a number
 * and fall back to minValue where it cannot be parsed. For output, ParseFormat splits the pattern,
 * FormatWith writes the digits and Finish pads them. No state is kept between calls; the decimal
 * separator is passed in.
 */
#include "controls/NumericText.h"

#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

// Characters beyond this length are cut from the end of a candidate, so a long insertion can push
// out the tail of the old text.
constexpr std::size_t kMaxCandidate = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The selection limited to the text.
void Limit(std::string_view text, EditSelection& sel) {
    // The start is limited before the length, because the last step subtracts it from n: with 5
    // characters, start 3 and length 9 become 3 and 2, and start 8 becomes 5 with length 0.
    const int n = static_cast<int>(text.size());
    if (sel.SelStart < 0) sel.SelStart = 0;
    if (sel.SelStart > n) sel.SelStart = n;
    if (sel.SelLength < 0) sel.SelLength = 0;
    if (sel.SelStart + sel.SelLength > n) sel.SelLength = n - sel.SelStart;
}

// Only the space character is trimmed; a tab stays and makes ParseReal fail. The result points
// into the caller's text.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

// Looks at the character alone, not at its position: for a Real, "-" is let through even in the
// middle of "12", and it is IsTextValid that refuses "1-2". Key 8 is the backspace character.
KeyAction GetKeyAction(NumberKind kind, char key, char decimalSeparator) {
    if (key == 8) return KeyAction::Delete;
    if (IsDigit(key)) return KeyAction::Insert;
    switch (kind) {
    case NumberKind::Real:
        if (key == '+' || key == '-' || key == 'E' || key == 'e' || key == decimalSeparator) return KeyAction::Insert;
        break;
    case NumberKind::Integer:
        if (key == '+' || key == '-') return KeyAction::Insert;
        break;
    case NumberKind::Cardinal:
        break;
    }
    return KeyAction::Reject;
}

// Replaces the selection by the insertion: "1234" with start 1, length 2 and "9" gives "194". An
// empty insertion deletes the selection, which is how the two functions below use it. The
// selection is a copy, so the caller's stays as it was.
std::string CandidateInsert(std::string_view text, EditSelection sel, std::string_view insert) {
    Limit(text, sel);
    std::string candidate(text.substr(0, static_cast<std::size_t>(sel.SelStart)));
    candidate += insert;
    candidate += text.substr(static_cast<std::size_t>(sel.SelStart + sel.SelLength));
    if (candidate.size() > kMaxCandidate) candidate.resize(kMaxCandidate);
    return candidate;
}

// Without a selection, the character before the caret is selected and then removed: "123" with the
// caret at 2 gives "13". At the start of the text nothing changes.
std::string CandidateBackspace(std::string_view text, EditSelection sel) {
    Limit(text, sel);
    if (sel.SelLength == 0) {
        if (sel.SelStart == 0) return std::string(text);
        sel.SelStart -= 1;
        sel.SelLength = 1;
    }
    return CandidateInsert(text, sel, "");
}

// The counterpart of CandidateBackspace for the character after the caret: "123" with the caret at
// 2 gives "12", and at the end nothing changes.
std::string CandidateDelete(std::string_view text, EditSelection sel) {
    Limit(text, sel);
    if (sel.SelLength == 0) {
        if (sel.SelStart >= static_cast<int>(text.size())) return std::string(text);
        sel.SelLength = 1;
    }
    return CandidateInsert(text, sel, "");
}

namespace {

// OutOfRange is kept apart from Invalid because IsTextValid gives an Invalid text a second chance
// as the beginning of a number, and "1E400" would pass that test.
enum class RealParse { Ok, Invalid, OutOfRange };

// The locale's float form (see TryStrToFloat); a number beyond the range of a double (1E400) is
// OutOfRange: the values of the edits end up in doubles and singles, where it would turn infinite.
RealParse ParseReal(std::string_view text, char decimalSeparator, long double& value) {
    // The text is rewritten in the form strtold reads: "-1,5E3" with "," as the separator becomes
    // "-1.5e3", which is -1500. A leading "+" is dropped.
    text = TrimBlanks(text);
    std::string normalised;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') normalised += '-';
        ++i;
    }
    // Counts the digits on both sides of the separator together, so "5," and ",5" are numbers
    // while "," alone is not.
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) normalised += text[i++], ++digits;
    if (i < text.size() && text[i] == decimalSeparator) {
        normalised += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) normalised += text[i++], ++digits;
    }
    if (digits == 0) return RealParse::Invalid;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        normalised += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) normalised += text[i++];
        int expDigits = 0;
        while (i < text.size() && IsDigit(text[i])) normalised += text[i++], ++expDigits;
        if (expDigits == 0) return RealParse::Invalid;
    }
    // Whatever the scan did not consume makes the text invalid, for example a second separator or
    // a blank between digits.
    if (i != text.size()) return RealParse::Invalid;
    char* end = nullptr;
    const long double v = std::strtold(normalised.c_str(), &end);  // only "C"-form text reaches here
    // Guards against a partial read: if the C locale in force has another decimal point, strtold
    // stops at the "." and the text is refused instead of losing its fraction.
    if (end != normalised.c_str() + normalised.size()) return RealParse::Invalid;
    // Both tests are needed: where long double is wider than double, 1E400 is finite and only the
    // comparison catches it. Numbers too small for a double are not refused.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<long double>(std::numeric_limits<double>::max()))
        return RealParse::OutOfRange;
    // Written on success only, so a caller's variable keeps its earlier value after a failure.
    value = v;
    return RealParse::Ok;
}

}  // namespace

bool TryStrToFloat(std::string_view text, char decimalSeparator, long double& value) {
    return ParseReal(text, decimalSeparator, value) == RealParse::Ok;
}

namespace {

// A text that more digits can make a number: sign, digits, separator, digits, and an exponent mark
// with its sign after at least one digit ("-", ",", "-,", "1E", "1E-").
bool IsBeginningOfReal(std::string_view text, char decimalSeparator) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == decimalSeparator) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // The text may end here without a single digit, which is what lets "-," through. Complete
    // numbers return true as well, so the result tells something only after ParseReal has answered
    // Invalid.
    if (i == text.size()) return true;
    if (digits == 0 || (text[i] != 'E' && text[i] != 'e')) return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i == text.size();
}

}  // namespace

bool IsTextValid(NumberKind kind, std::string_view candidate, char decimalSeparator) {
    // Typing "-5" passes through "-", and clearing the edit passes through the empty text, so
    // these must be accepted for editing to go on.
    if (candidate.empty() || candidate == "-" || candidate == "+") return true;
    switch (kind) {
    case NumberKind::Real: {
        // A whole number beyond the double range is refused, though more digits would "continue" it.
        long double v = 0;
        const RealParse parsed = ParseReal(candidate, decimalSeparator, v);
        return parsed == RealParse::Ok ||
               (parsed == RealParse::Invalid && IsBeginningOfReal(candidate, decimalSeparator));
    }
    case NumberKind::Integer: {
        std::int32_t v = 0;
        return TryStrToInt(candidate, v);
    }
    case NumberKind::Cardinal: {
        std::int64_t v = 0;
        // The limit is 2^32 - 1. It is compared in 64 bits because the upper half of that range
        // does not fit a signed 32-bit integer.
        return TryStrToInt64(candidate, v) && v <= 4294967295LL;
    }
    }
    return false;
}

// Empty text counts as 0, not as minValue; only text that does not parse, such as "-" or "1E",
// gives minValue. A parsed number is not raised to it: with minValue 10, "5" stays 5 and "-" gives
// 10.
long double RealTextValue(std::string_view text, char decimalSeparator, long double minValue) {
    if (text.empty()) return 0;
    long double v = 0;
    return TryStrToFloat(text, decimalSeparator, v) ? v : minValue;
}

std::int32_t IntegerTextValue(std::string_view text, std::int32_t minValue) {
    if (text.empty()) return 0;
    std::int32_t v = 0;
    return TryStrToInt(text, v) ? v : minValue;
}

std::uint32_t CardinalTextValue(std::string_view text, std::uint32_t minValue) {
    if (text.empty()) return 0;
    std::int64_t v = 0;
    // A number wider than 32 bits keeps its low 32 bits instead of falling back to minValue:
    // 4294967301 gives 5.
    return TryStrToInt64(text, v) ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu) : minValue;
}

// ---- Format ------------------------------------------------------------------------------------

namespace {

struct FormatSpec {
    std::string prefix, suffix;
    bool leftJustify = false;
    int width = 0;
    // -1 means that the pattern names no precision, and the conversion then picks its own default;
    // "%.f" names one, namely 0.
    int precision = -1;
    char conversion = 0;  // 0: no directive
};

FormatSpec ParseFormat(std::string_view f) {
    FormatSpec spec;
    std::size_t i = 0;
    std::string* out = &spec.prefix;
    while (i < f.size()) {
        if (f[i] != '%') {
            *out += f[i++];
            continue;
        }
        // Tested before the check for a second directive, so that "%d%%" still ends in a single
        // percent sign.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            *out += '%';
            i += 2;
            continue;
        }
        if (spec.conversion != 0) {  // a second directive has no argument: kept as text
            *out += f[i++];
            continue;
        }
        // The directive is read ahead into a scratch spec with its own index. If the conversion
        // letter is unknown or absent, spec and i are untouched, and "%5x" comes out literally.
        std::size_t j = i + 1;
        FormatSpec s;
        if (j < f.size() && f[j] == '-') s.leftJustify = true, ++j;
        while (j < f.size() && IsDigit(f[j])) s.width = s.width * 10 + (f[j++] - '0');
        if (j < f.size() && f[j] == '.') {
            ++j;
            s.precision = 0;
            while (j < f.size() && IsDigit(f[j])) s.precision = s.precision * 10 + (f[j++] - '0');
        }
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "%F" and "%f" are the
        // same.
        const char c = j < f.size() ? static_cast<char>(f[j] | 0x20) : 0;
        if (c == 'f' || c == 'e' || c == 'g' || c == 'n' || c == 'd' || c == 'u') {
            spec.leftJustify = s.leftJustify;
            spec.width = s.width;
            spec.precision = s.precision;
            spec.conversion = c;
            out = &spec.suffix;
            i = j + 1;
        } else {
            *out += f[i++];
        }
    }
    return spec;
}

std::string Fixed(long double value, int decimals) {
    // Large enough for the longest result: the greatest double has 309 digits before the point,
    // and with a sign, the point and 100 decimals that makes 411 characters.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed,
                                 std::min(decimals, 100));
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// Mantissa digits and decimal exponent with `significant` digits: "1.2345", 3.
std::pair<std::string, int> Scientific(long double value, int significant) {
    char buf[512];
    // to_chars counts the digits after the point, hence one less than the significant digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::scientific,
                                 std::max(0, significant - 1));
    const std::string s(buf, r.ptr);
    const auto e = s.find('e');
    // The exponent part looks like "e+03"; atoi starts after the "e" and copes with the sign and
    // the leading zero.
    return {s.substr(0, e), std::atoi(s.c_str() + e + 1)};
}

void StripTrailingZeros(std::string& s) {
    // Without this exit, "100" would shrink to "1".
    if (s.find('.') == std::string::npos) return;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
}

std::string General(long double value, int precision) {
    if (precision <= 0 || precision > 18) precision = 15;
    // Zero would fail the size test below and come out in exponent form.
    if (value == 0) return "0";
    auto [mantissa, exponent] = Scientific(value, precision);
    // Here precision counts significant digits. With 6, 1234.5 has exponent 3 and gets 2 decimals,
    // "1234.50", stripped to "1234.5"; 1234567 has exponent 6 and becomes "1.23457E6".
    if (exponent < precision && std::fabs(value) >= 0.00001L) {
        std::string s = Fixed(value, std::max(0, precision - 1 - exponent));
        StripTrailingZeros(s);
        return s;
    }
    StripTrailingZeros(mantissa);
    return mantissa + "E" + std::to_string(exponent);
}

// Precision counts all mantissa digits, not the decimals, and the exponent has a sign and at least
// three digits: 1234.5 with precision 3 gives "1.23E+003".
std::string Exponential(long double value, int precision) {
    if (precision < 0 || precision > 18) precision = 15;
    auto [mantissa, exponent] = Scientific(value, std::max(1, precision));
    std::string digits = std::to_string(std::abs(exponent));
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return mantissa + "E" + (exponent < 0 ? "-" : "+") + digits;
}

// Works from right to left, so an insertion does not shift the positions still to come:
// "-1234567.5" becomes "-1234,567.5", then "-1,234,567.5". Starting after the sign keeps "-123"
// from becoming "-,123".
std::string WithThousands(std::string s, char thousands) {
    const std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
    std::size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    for (std::size_t pos = end; pos > start + 3; pos -= 3) s.insert(pos - 3, 1, thousands);
    return s;
}

// Pads to the width; `body` already carries the decimal separator.
std::string Finish(const FormatSpec& spec, std::string body) {
    // The width is a minimum for the number alone; a longer body is not cut, and prefix and suffix
    // do not count.
    if (static_cast<int>(body.size()) < spec.width) {
        const std::string pad(static_cast<std::size_t>(spec.width) - body.size(), ' ');
        body = spec.leftJustify ? body + pad : pad + body;
    }
    return spec.prefix + body + spec.suffix;
}

std::string WithSeparator(std::string body, char decimalSeparator) {
    for (char& c : body)
        if (c == '.') c = decimalSeparator;
    return body;
}

std::string FormatWith(const FormatSpec& spec, long double value, bool isInteger, char decimalSeparator) {
    std::string body;
    switch (spec.conversion) {
    case 'f': body = WithSeparator(Fixed(value, spec.precision < 0 ? 2 : spec.precision), decimalSeparator); break;
    case 'n': {
        const char thousands = decimalSeparator == ',' ? '.' : ',';
        std::string fixed = WithSeparator(Fixed(value, spec.precision < 0 ? 2 : spec.precision), decimalSeparator);
        // WithThousands looks for "." as the decimal point
        const std::size_t point = fixed.find(decimalSeparator);
        if (point != std::string::npos) fixed[point] = '.';
        body = WithThousands(fixed, thousands);
        const std::size_t newPoint = body.rfind('.');
        if (point != std::string::npos && newPoint != std::string::npos) body[newPoint] = decimalSeparator;
        break;
    }
    case 'e': body = WithSeparator(Exponential(value, spec.precision), decimalSeparator); break;
    case 'g':
        // An integer is written in full whatever the precision, without an exponent.
        body = isInteger ? std::to_string(static_cast<std::int64_t>(value))
                         : WithSeparator(General(value, spec.precision), decimalSeparator);
        break;
    case 'd':
    case 'u': {
        // Truncates toward zero, and the sign is taken after that, so -0.5 prints "0". It is kept
        // apart from the digits so that the zeros go between: -5 with "%.3d" gives "-005".
        const long double t = std::trunc(value);
        const bool negative = t < 0;
        std::string digits = std::to_string(static_cast<std::uint64_t>(negative ? -t : t));
        while (spec.precision > 0 && static_cast<int>(digits.size()) < spec.precision) digits.insert(digits.begin(), '0');
        body = (negative ? "-" : "") + digits;
        break;
    }
    default: return spec.prefix + spec.suffix;
    }
    return Finish(spec, body);
}

}  // namespace

std::string FormatNumber(std::string_view formatString, long double value, char decimalSeparator) {
    // Infinity and NaN print as 0; converting them to an integer for "d" would be undefined.
    if (!std::isfinite(value)) value = 0;
    return FormatWith(ParseFormat(formatString), value, false, decimalSeparator);
}

// Takes the same path as the real overload; the integer flag matters only to "g", so "%.1f" with 5
// gives "5.0".
std::string FormatNumber(std::string_view formatString, std::int64_t value, char decimalSeparator) {
    return FormatWith(ParseFormat(formatString), static_cast<long double>(value), true, decimalSeparator);
}

}  // namespace qv
