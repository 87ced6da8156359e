#pragma once
// The rules of the number edits, free of any window: which typed key is applied, the text an edit
// would hold after a key (the candidate text), whether that text is a number or the beginning of
// one, how a text reads as a value, how a value is clamped to the limits and how it is written
// back with a one-argument format string ("%1.2f", "%d", "%u", "%g").
//
// The decimal separator is the user's locale's; the edits hand it in. Texts are the edit's
// characters as 8-bit text (the Qt layer converts).
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class NumberKind { Real, Integer, Cardinal };

// What a typed character does: inserted, a deletion (backspace), or refused with a beep.
enum class KeyAction { Insert = 0, Delete = 1, Reject = 2 };

// Real: digits, "+", "-", "E", "e" and the decimal separator insert; Integer: digits, "+", "-";
// Cardinal: digits only. Backspace (8) deletes; everything else is rejected.
KeyAction GetKeyAction(NumberKind kind, char key, char decimalSeparator);

// The caret and selection of an edit: the selection runs from SelStart over SelLength characters;
// without a selection SelStart is the caret.
struct EditSelection {
    int SelStart = 0;
    int SelLength = 0;
};

// The text before the selection, Insert, and the text after the selection; at most 255 characters.
std::string CandidateInsert(std::string_view text, EditSelection sel, std::string_view insert);
// Backspace: without the selection, or without the character before the caret.
std::string CandidateBackspace(std::string_view text, EditSelection sel);
// Delete: without the selection, or without the character after the caret.
std::string CandidateDelete(std::string_view text, EditSelection sel);

// Real: a float in the locale's form, or its beginning that more typing completes ("-,", "1E",
// "1E-"), so that a number can be typed from left to right, but never a number beyond the range of
// a double ("1E400"); Integer: a 32-bit integer; Cardinal: a 64-bit integer of at
// most 4294967295. "", "-" and "+" are always valid (the beginning of a number).
bool IsTextValid(NumberKind kind, std::string_view candidate, char decimalSeparator);

// The locale's float conversion: optional blanks, sign, digits with at most one decimal
// separator (at least one digit), an optional exponent "E"/"e" with sign and digits, blanks. A
// number beyond the range of a double does not convert.
bool TryStrToFloat(std::string_view text, char decimalSeparator, long double& value);
// The integer conversions are TryStrToInt and TryStrToInt64 of core/NumberText.h.

// The value of an edit's text: empty text reads 0, a text that does not convert reads minValue.
// The cardinal reads a 64-bit integer and keeps its low 32 bits.
long double RealTextValue(std::string_view text, char decimalSeparator, long double minValue);
std::int32_t IntegerTextValue(std::string_view text, std::int32_t minValue);
std::uint32_t CardinalTextValue(std::string_view text, std::uint32_t minValue);

// The outcome of clamping: the value and which limit, if any, replaced it.
enum class ClampSide { None, Underflow, Overflow };
template <class T>
struct Clamped {
    T value;
    ClampSide side;
};
// Without validation the value passes; otherwise a value below minValue becomes minValue and one
// above maxValue becomes maxValue (a value equal to a limit passes).
template <class T>
Clamped<T> ClampValue(T value, bool validate, T minValue, T maxValue) {
    if (!validate) return {value, ClampSide::None};
    if (value < minValue) return {minValue, ClampSide::Underflow};
    if (value > maxValue) return {maxValue, ClampSide::Overflow};
    return {value, ClampSide::None};
}

// Format(formatString, value) for one argument: "%[-][width][.precision]conversion" with the
// conversions f (fixed), e (scientific, exponent sign and at least three digits), g (general:
// shortest of fixed and scientific with `precision` significant digits, 15 by default, trailing
// zeros removed), n (fixed with thousands separators), d and u (integers, a real is truncated).
// Text around the one directive is copied; "%%" writes "%". The decimal separator is the
// locale's; no locale is consulted. A format without a directive writes itself.
std::string FormatNumber(std::string_view formatString, long double value, char decimalSeparator);
std::string FormatNumber(std::string_view formatString, std::int64_t value, char decimalSeparator);

}  // namespace qv
