#pragma once
// Reference codes of reference patterns: nine digits written in groups of 2, 3 and 4 with
// hyphens ("00-002-0318"); the number of a code is its nine digits read as one integer.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// 2318 gives "00-000-2318". A negative number or one with more than nine digits fails the
// assertion "PDFNoToRefCode: Length of Reference Code <> 9!".
std::string PDFNoToRefCode(std::int32_t number);

// Accepts nine digits, or eleven characters with "-" at positions 3 and 7 around the digit
// groups; "00-002-0318" and "000020318" give 20318. Any other length or hyphen placement fails
// the assertion "RefCodeToPDFNo: Length of Reference Code <> 9 or 11 (with 2 "-")!"; anything
// but a digit in the groups raises the integer-conversion error (ConvertError).
std::int32_t RefCodeToPDFNo(std::string_view code);

// True for exactly nine decimal digits (a code without its hyphens).
bool IsNineDigits(std::string_view text);

// The nine-digit reference code of an old pattern number (6 characters, or 7 with a "-" as the
// third character, which is removed): "010" in front of a number above 699999, "000" in front
// of one above 9999, "990" in front of any other. A text that is no number raises Exception
// "ReferenceCode not correct."; another length fails the assertion "Length of old reference
// code must be 6 or 7 (with "-").".
std::string ConvertOldReferenceCode(std::string_view Old);

}  // namespace qv
