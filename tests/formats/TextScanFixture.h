#pragma once
// Test support for the text scan files of other programs: a fixture with a fresh temporary
// folder, a recording notifier and a reset scan record (BinaryFileTest), plus helpers that write
// fixture text and join lines with the line end under test.
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "../common/RefusedFiles.h"
#include "BinaryFixture.h"
#include "core/DocumentOptions.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "formats/TemplateFile.h"

namespace qv::test {

// The lines, each followed by Eol.
inline std::string JoinLines(std::initializer_list<std::string> lines, const std::string& eol = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + eol;
    return text;
}

// The lines of a text, split at LF with a CR before it removed; a last line without a line end
// counts, an empty text after the last line end does not.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A label line of a .LIS listing whose value starts at column Column.
inline std::string ListingLabel(const std::string& label, const std::string& value, std::size_t column = 27) {
    std::string line = label + " ";
    line.resize(column - 3, ' ');
    return line + ": " + value;
}

// A .LIS data line: angle in columns 1-9, counts in 10-20, 22-33, 35-46, 48-59 and 61-72.
inline std::string LisDataLine(const std::string& angle, const std::vector<std::string>& counts) {
    std::string line = std::string(9 - angle.size(), ' ') + angle;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::size_t width = i == 0 ? 11 : 12;
        if (i > 0) line += ' ';
        line += std::string(width - counts[i].size(), ' ') + counts[i];
    }
    return line;
}

// n counts from first on, one higher each.
inline std::vector<std::int32_t> CountRamp(int n, int first) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(n));
    std::iota(counts.begin(), counts.end(), first);
    return counts;
}

class TextScanFileTest : public BinaryFileTest {
protected:
    std::string WriteText(const std::string& name, const std::string& text) {
        const std::string path = config.Path(name);
        WriteFileBytes(path, text);
        return path;
    }
    std::string ReadError(const std::string& path) const { return ResText(Res::ErrorWhileReadingFile) + " " + path + "."; }
    std::string TooFewPoints() const { return ResText(Res::NoDataPointsFoundInFile); }
};

// The same, for files opened as the program opens them (OpenFile): the Normal template, with the
// defaults, in the test's folder.
class OpenedTextScanTest : public TextScanFileTest {
protected:
    void SetUp() override {
        TextScanFileTest::SetUp();
        GetUserSettings().TemplateDirectory = config.Folder();
        TOptional normal;
        InitOptional(normal, GetUserSettings());
        ApplyNormalTemplate(normal, GetUserSettings());
    }
};

}  // namespace qv::test
