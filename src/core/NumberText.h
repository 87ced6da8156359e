#pragma once
// Locale-free conversion between numbers and their stored text form: "." as the decimal
// separator, fixed decimals, no thousands separators, whatever the process locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Fixed-point text with exactly `decimals` decimals (no exponent); a result that rounds to
// zero carries no minus sign.
std::string FormatFixed(long double x, int decimals);
// FormatFixed right-aligned in a field of at least `width` characters.
std::string FormatFixedWidth(long double x, int width, int decimals);
// Integer right-aligned in a field of at least `width` characters.
std::string FormatIntWidth(std::int64_t value, int width);
// Text of `x` rounded to `precision` significant digits, shown with `decimals` decimals;
// when the integer part has more digits than `precision` the scientific form
// "d.dddddE+ddd" is used. `separator` is the decimal separator to show.
std::string FormatFixedPrecision(long double x, int precision, int decimals, char separator = '.');

// The decimal a 32-bit real stands for (the shortest that reads back as it) as a 64-bit real:
// SingleAsDouble(1.540598f) = 1.540598, where the plain conversion gives 1.5405980348587036.
// Values that are not finite stay as they are.
double SingleAsDouble(float x);

// Stored reals: 8 decimals, "." separator. FloatToStrPoint(1.540598) = "1.54059800".
std::string FloatToStrPoint(long double x);
// The same with the given number of decimals (at least `decimals` characters wide).
std::string FloatToStrDecimals(std::int32_t decimals, float x);

// Reads the stored form: leading blanks, optional sign, digits, optional "." and digits,
// optional exponent. Anything else raises Exception
// "_Util - StrToFloatPoint: <text>is a invalid floating point value!".
long double StrToFloatPoint(std::string_view text);
// The same grammar without the exception; false when the text does not convert.
bool TryStrToFloatPoint(std::string_view text, double& value);
// Reads the trimmed text up to its first "(" as a real ("5.4301(2)" gives 5.4301).
float StrToFloatBeforeBracket(std::string_view text, float fallback);
std::int32_t StrToIntBeforeBracket(std::string_view text, std::int32_t fallback);

// Integer text: optional leading blanks, optional sign, decimal digits. StrToInt raises
// ConvertError "'<text>' is not a valid integer value" for anything else or an overflow.
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
// The integer of a text; one that does not convert as a whole gives the value of its leading
// blanks, sign and digits ("12abc" → 12), 0 when there are none or they overflow.
std::int32_t LenientStrToInt(std::string_view text);
std::string IntToStr(std::int64_t value);

// A value with its standard uncertainty in brackets: FormatValueWithEsd(5.4301, 0.00017)
// = "5.4301(2)". Shown to the user, so it uses the display decimal separator.
std::string FormatValueWithEsd(float value, float esd);
bool SameWithin(float a, float b, float tolerance);

// Decimal separator of numbers shown to the user (lists, reports); the GUI sets it from the
// user's locale at start-up. Stored numbers never use it.
char DisplayDecimalSeparator();
void SetDisplayDecimalSeparator(char separator);

}  // namespace qv
