/*
 * Works on text byte by byte, with explicit character ranges instead of the C library's
 * locale-dependent tests. Trimming rests on IsTrimmed and the filters on KeepIf, so a change to
 * either reaches all functions built on it. The text functions take views and return new strings,
 * apart from TrimView, which returns a view, and a few that change their argument in place, such
 * as TrimAtNul and StrToCharBuffer. There is no shared state, so calls need no order.
 */
#include "core/StringUtil.h"

#include <algorithm>
#include <utility>


namespace qv {
namespace {

// The cast matters where char is signed: accented letters from 0x80 up would be negative there and
// would be trimmed like blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }


template <typename Keep>
std::string KeepIf(std::string_view text, Keep keep) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (keep(c)) result.push_back(c);
    return result;
}

}  // namespace

// --- General text helpers -------------------------------------------------------------------

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
    // The view points into the caller's text, so it must not outlive that text. A text of blanks
    // alone gives an empty view.
    return s;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimLeft(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    return std::string(text);
}

std::string TrimRight(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiLower(c);
    return result;
}

std::string UpperCase1252(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // The ranges need the unsigned code. Upper case lies 32 lower for the accented letters
        // (0xE4 to 0xC4) and 16 lower for three others; 0xF7 is left out because 32 below it is
        // the multiplication sign, not a letter.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z')
            c = static_cast<char>(b - 32);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
            c = static_cast<char>(b - 32);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)
            c = static_cast<char>(b - 16);
        else if (b == 0xFF)
            c = '\x9F';
    }
    return result;
}

bool SameText(std::string_view a, std::string_view b) {
    // The length test must come first: std::equal walks the length of a and would read past the
    // end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// --- Number entry ---------------------------------------------------------------------------

void FilterNumericKey(char& key) {
    // The comma is replaced before the test, since the test itself would reject it.
    if (key == ',') key = '.';
    const bool passes = IsDigit(key) || key == '-' || key == '.' || key == 8 || key == 3 || key == 22 || key == 24;
    if (!passes) key = '\0';
}

// Filters characters without checking the form, so the result need not be a number: "12 mm" gives
// "12", but "1-2.3" stays as it is.
std::string KeepNumericChars(std::string_view text) {
    return KeepIf(TrimView(text), [](char c) { return IsDigit(c) || c == '-' || c == '.'; });
}

std::string KeepCharsInSet(const CharSet& chars, std::string_view text) {
    // The unsigned cast keeps the index within 0 to 255; bitset::test throws for an index outside
    // its range.
    return KeepIf(text, [&chars](char c) { return chars.test(static_cast<unsigned char>(c)); });
}

// --- Strings --------------------------------------------------------------------------------

TDynamicStringarray SplitString(std::string_view text, char separator) {
    TDynamicStringarray items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = text.find(separator, start);
        // The rest after the last separator is also an item, even when empty. "a;;b;" first gives
        // "a", "", "b" and "", then the loop below drops the last one. Callers must therefore
        // check the item count before they index a field.
        if (pos == std::string_view::npos) {
            items.emplace_back(text.substr(start));
            break;
        }
        items.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    while (!items.empty() && items.back().empty()) items.pop_back();
    return items;
}

std::string TextBetweenDelimiters(char delimiter, std::string_view text) {
    if (text.size() <= 2) return {};
    const std::size_t first = text.find(delimiter);
    // The size is at least 3 here, so the subtraction cannot wrap.
    if (first == std::string_view::npos || first >= text.size() - 2) return {};
    const std::size_t second = text.find(delimiter, first + 1);
    if (second == std::string_view::npos) return {};
    return std::string(text.substr(first + 1, second - first - 1));
}

std::string RemoveBlanks(std::string_view text) {
    return KeepIf(text, [](char c) { return c != ' '; });
}

std::string StripAmpersands(std::string_view text) {
    return KeepIf(text, [](char c) { return c != '&'; });
}

std::string PadWithSpaces(std::string_view text) {
    std::string result(text);
    result.append(text.size(), ' ');
    return result;
}

std::string AbbreviateMiddle(std::uint8_t maxLength, std::string_view text) {
    if (text.size() <= maxLength) return std::string(text);
    // Below 3 characters there is no room for "...": the text is simply cut to maxLength, so
    // the result never exceeds maxLength.
    if (maxLength < 3) return std::string(text.substr(0, maxLength));
    // An odd remainder goes to the head. With maxLength 10, 7 characters are left beside the dots:
    // half is 3 and odd is 1, so the head gets 4 and the tail 3. At maxLength 3 both are empty and
    // only the dots remain.
    const std::size_t half = (maxLength - 3u) / 2u;
    const std::size_t odd = (maxLength - 3u) % 2u;
    std::string result(text.substr(0, half + odd));
    result += "...";
    result += text.substr(text.size() - half);
    return result;
}

std::string ShortenWithTilde(std::uint8_t maxLength, std::string_view text) {
    if (text.size() <= maxLength) return std::string(text);
    // The tail holds 13 characters; with maxLength below 13 it holds maxLength characters and
    // the head none, so the result keeps its length of maxLength + 1.
    const std::size_t tail = std::min<std::size_t>(13u, maxLength);
    // With maxLength 20 the head has 7 characters and the tail 13, which makes 21 with the "~".
    // With maxLength 5 the result is "~" and the last 5 characters.
    const std::size_t head = maxLength - tail;
    std::string result(text.substr(0, head));
    result += '~';
    result += text.substr(text.size() - tail);
    return result;
}

void TrimAtNul(std::string& text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
}

std::string CharArrayToStr(std::span<const char> chars) {
    // A fixed field mostly holds its text followed by #0 bytes: the text is copied at once.
    const std::string_view text(chars.data(), chars.size());
    const std::size_t zero = text.find('\0');
    if (zero == std::string_view::npos) return std::string(text);
    // Text after the first #0 is kept too: "ab", #0, "c" gives "abc", where TrimAtNul would leave
    // "ab".
    std::string result(text.substr(0, zero));
    for (const char c : text.substr(zero))
        if (c != '\0') result.push_back(c);
    return result;
}

void StrToCharBuffer(std::string_view text, std::span<char> buffer) {
    // A text as long as the field leaves no #0 in it, so readers must go by the field's width, as
    // CharArrayToStr does.
    const std::size_t n = std::min(text.size(), buffer.size());
    std::copy_n(text.data(), n, buffer.data());
}

std::string JcampLabelWithBlank(std::string_view label) {
    std::string result(label);
    // The size test guards the access to the third character. A second call changes nothing, as
    // that character is then a blank.
    if (result.size() > 2 && result[2] != ' ' && result[2] != '$') result.insert(2, 1, ' ');
    return result;
}

// --- Arrays ---------------------------------------------------------------------------------

void FillIntegers(std::int32_t value, std::span<std::int32_t> a) { std::fill(a.begin(), a.end(), value); }
void FillBytes(std::uint8_t value, std::span<std::uint8_t> a) { std::fill(a.begin(), a.end(), value); }
void SwapSingles(float& a, float& b) { std::swap(a, b); }
void SwapIntegers(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }

}  // namespace qv
