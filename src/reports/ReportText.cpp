/*
 * Shapes report texts by length, counted in bytes, and gathers failures as lines of one log text
 * that callers read back at the end.
 */
#include "reports/ReportText.h"

#include <algorithm>

#include "core/ResourceTexts.h"

namespace qv {

std::string StripBlanks(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (char c : Text)
        if (c != ' ') out += c;
    return out;
}

std::string TruncateWithDots(std::string_view Text, int Width) {
    // A negative Width means no limit. With Width 5, "abcdefg" becomes "abc..".
    if (Width < 0 || static_cast<int>(Text.size()) <= Width) return std::string(Text);
    return std::string(Text.substr(0, static_cast<std::size_t>(std::max(0, Width - 2)))) + "..";
}

std::string PadLeft(std::string_view Text, int Width) {
    // Taken in int: for a text longer than Width the difference goes negative, where an unsigned
    // one would wrap to a huge count.
    const int missing = Width - static_cast<int>(Text.size());
    return missing > 0 ? std::string(static_cast<std::size_t>(missing), ' ') + std::string(Text) : std::string(Text);
}

std::string PadRight(std::string_view Text, int Width) {
    const int missing = Width - static_cast<int>(Text.size());
    return missing > 0 ? std::string(Text) + std::string(static_cast<std::size_t>(missing), ' ') : std::string(Text);
}

void ReportLog::Fail(const std::string& Line) {
    Text += Line + ";";
    Error = true;
}

std::string SetNotFoundLine(const std::string& Caption, const std::string& Name) {
    return Caption + ": \"" + Name + "\" " + ResText(Res::TreatmentSetNotFound);
}

}  // namespace qv
