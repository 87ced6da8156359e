/*
 * Reduces typed header and footer text to the characters allowed there, and writes the date field
 * through one shared formatter that can be replaced at run time.
 */
#include "core/HeaderFooterText.h"

#include <cstdio>

namespace qv {

namespace {
// Built on first use, so a formatter can be installed at any point of start-up.
DateFormatter& InstalledDateFormatter() {
    static DateFormatter formatter;
    return formatter;
}
}  // namespace

std::string HeaderFooterDateText(DateTimeValue Value) {
    // An empty std::function tests false and falls through to the default, where day 5 of month 3
    // starts "05.03.".
    if (const DateFormatter& f = InstalledDateFormatter()) return f(Value);
    const DateTimeParts d = DecodeDateTime(Value);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%d", d.day, d.month, d.year);
    return text;
}

void SetHeaderFooterDateFormatter(DateFormatter Formatter) { InstalledDateFormatter() = std::move(Formatter); }

bool HeaderFooterCharAllowed(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 192) return true;
    switch (c) {
        case '\b': case ' ': case '!': case '%': case '&': case '(': case ')': case ',': case '-': case '.':
        case '[': case ']':
            return true;
        default: return false;
    }
}

std::string FilterHeaderFooterText(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (char c : Text)
        if (HeaderFooterCharAllowed(static_cast<unsigned char>(c))) out += c;
    return out;
}

}  // namespace qv
