#pragma once
// The small text rules of the reports: blanks taken out, texts shortened with "..", padded to a
// column width, and the failure log that every report run keeps.
#include <string>
#include <string_view>

namespace qv {

// Every blank removed.
std::string StripBlanks(std::string_view Text);
// A text longer than Width becomes its first Width - 2 characters followed by ".."; a shorter
// one stays as it is.
std::string TruncateWithDots(std::string_view Text, int Width);
// Blanks put in front (PadLeft, which right-aligns) or appended (PadRight) until the text is
// Width long; neither shortens a text.
std::string PadLeft(std::string_view Text, int Width);
std::string PadRight(std::string_view Text, int Width);

// What went wrong in a report run: one line per failure, each closed by ";", and the flag that
// every failure sets.
struct ReportLog {
    std::string Text;
    bool Error = false;
    // Appends Line + ";" and sets the flag.
    void Fail(const std::string& Line);
};

// Caption + ": " + Name between double quotes + " " + "not executed, parameter set not found".
std::string SetNotFoundLine(const std::string& Caption, const std::string& Name);

}  // namespace qv
