#pragma once
// The texts of the printed header and footer as the user edits them: one line of the characters
// the fields and ordinary titles need, nothing else.
#include <functional>
#include <string>
#include <string_view>

#include "core/Clock.h"

namespace qv {

// True for the characters a header or footer text may hold (8-bit, Windows-1252 meaning):
// Backspace, space, "!", "%", "&", "(", ")", ",", "-", ".", digits, "A".."Z", "a".."z", "[", "]"
// and the accented letters 192..255.
bool HeaderFooterCharAllowed(unsigned char c);
// Text without the characters that are not allowed (line breaks and ":" included).
std::string FilterHeaderFooterText(std::string_view Text);

// The date of the "&[Date]" field as the user reads it: the installed formatter, which the Qt
// layer sets at start-up from the user's short date format; without one "dd.mm.yyyy". An empty
// formatter restores that default.
using DateFormatter = std::function<std::string(DateTimeValue)>;
std::string HeaderFooterDateText(DateTimeValue Value);
void SetHeaderFooterDateFormatter(DateFormatter Formatter);

}  // namespace qv
