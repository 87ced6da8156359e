#pragma once
// Small string, number-entry and array routines shared by every subsystem. Strings hold 8-bit
// text with Windows-1252 meaning; case conversions touch ASCII letters only.
#include <bitset>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using TDynamicStringarray = std::vector<std::string>;

// A set of 8-bit characters, indexed by the unsigned character code.
using CharSet = std::bitset<256>;

// --- General text helpers -------------------------------------------------------------------

// Remove the characters with codes up to and including the blank (control codes, blank) from
// both ends, the start or the end.
std::string Trim(std::string_view text);
// The same as a view into text.
std::string_view TrimView(std::string_view text);
// A blank or a tab (the separators of stored fields).
inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// A to Z or a to z (no other letter of any code page).
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// ASCII letters only; every other byte is kept as it is.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Equal apart from the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);
// Upper case of every Windows-1252 letter that has an upper-case form there: a-z, the accented
// letters 0xE0-0xFE (not the division sign 0xF7), and the four with upper cases elsewhere in the
// table: \x9A -> \x8A, \x9C -> \x8C, \x9E -> \x8E, \xFF -> \x9F. Sharp s and micro stay. The
// fold of the text searches, whose record texts are Windows-1252.
std::string UpperCase1252(std::string_view text);

// --- Number entry ---------------------------------------------------------------------------

// Key filter of number edits: "," becomes "."; digits, "-", ".", backspace (8) and the
// clipboard codes 3, 22, 24 pass; any other key becomes #0 (ignored).
void FilterNumericKey(char& key);
// The trimmed text keeping only digits, "-" and ".".
std::string KeepNumericChars(std::string_view text);
// The text keeping only the characters in `chars`.
std::string KeepCharsInSet(const CharSet& chars, std::string_view text);

// --- Strings --------------------------------------------------------------------------------

// Splits at every `separator`; empty items at the end are dropped, all others kept
// ("a;;b" gives "a", "", "b"; "" gives no items).
TDynamicStringarray SplitString(std::string_view text, char separator);
// The text between the first and the second `delimiter`; empty when the text has at most two
// characters, there is no second delimiter, or the first is one of the last two characters.
std::string TextBetweenDelimiters(char delimiter, std::string_view text);
// Every blank removed.
std::string RemoveBlanks(std::string_view text);
// Every "&" removed (menu captions without their accelerator marks).
std::string StripAmpersands(std::string_view text);
// The text followed by as many blanks as it has characters.
std::string PadWithSpaces(std::string_view text);
// A text longer than `maxLength` becomes its head, "..." and its tail, `maxLength` characters
// in all ("abcdefghijklmnopqrst" at 10 gives "abcd...rst").
std::string AbbreviateMiddle(std::uint8_t maxLength, std::string_view text);
// A text longer than `maxLength` becomes its first maxLength - 13 characters, "~" and its last
// 13 characters (maxLength + 1 characters in all).
std::string ShortenWithTilde(std::uint8_t maxLength, std::string_view text);
// Cuts the text at its first #0.
void TrimAtNul(std::string& text);
// The characters of a fixed-width character field with every #0 left out.
std::string CharArrayToStr(std::span<const char> chars);
// Copies the text to the start of a fixed-width field, cut at the field's width, without a
// terminator; the rest of the field keeps what it held.
void StrToCharBuffer(std::string_view text, std::span<char> buffer);
// "##XUNITS=" becomes "## XUNITS=": a blank goes after the first two characters unless the
// label has at most two characters or its third is a blank or "$".
std::string JcampLabelWithBlank(std::string_view label);

// --- Arrays ---------------------------------------------------------------------------------

void FillIntegers(std::int32_t value, std::span<std::int32_t> a);
void FillBytes(std::uint8_t value, std::span<std::uint8_t> a);
void SwapSingles(float& a, float& b);
void SwapIntegers(std::int32_t& a, std::int32_t& b);

}  // namespace qv
