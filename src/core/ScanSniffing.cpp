#include "core/ScanSniffing.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string_view>

#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

bool IsSniffDigit(char c) { return c >= '0' && c <= '9'; }

// Longest line the angle/count sniffing looks at; the rest of a longer line is skipped.
constexpr std::size_t kSniffLineLength = 79;
// Longest angle text the sniffing reads; further characters of the number are skipped.
constexpr std::size_t kSniffAngleLength = 10;

// Reads one line (LF-terminated; a CR before it is removed by the caller's trimming) and keeps
// at most `limit` characters of it, so that a file without line ends costs no memory.
// False at the end of the stream when nothing was left to read.
bool ReadLimitedLine(std::istream& f, std::string& line, std::size_t limit) {
    line.clear();
    bool any = false;
    for (int c = f.get(); c != std::char_traits<char>::eof(); c = f.get()) {
        any = true;
        if (c == '\n') break;
        if (line.size() < limit) line.push_back(static_cast<char>(c));
    }
    return any;
}

bool AtEnd(std::istream& f) { return f.peek() == std::char_traits<char>::eof(); }

}  // namespace

void ReadAngleCountLine(float& angle, std::int32_t& count, std::istream& f) {
    const auto startsNumber = [](char c) { return IsSniffDigit(c) || c == '-'; };
    std::string line;
    while (ReadLimitedLine(f, line, kSniffLineLength)) {
        const std::string_view t = TrimView(line);
        std::size_t i = 0;
        while (i < t.size() && !startsNumber(t[i])) ++i;
        if (i == t.size()) continue;
        // The angle runs over "-", "." and digits; only its first 10 characters are read.
        const std::size_t angleStart = i;
        while (i < t.size() && (startsNumber(t[i]) || t[i] == '.')) ++i;
        const std::string_view angleText = t.substr(angleStart, std::min(i - angleStart, kSniffAngleLength));
        while (i < t.size() && !startsNumber(t[i])) ++i;
        if (i == t.size()) continue;
        // The count runs over "-" and digits. It is read whole: cutting it after 10 characters
        // would turn an overlong count into a wrong one, while read whole it does not convert.
        const std::size_t countStart = i;
        while (i < t.size() && startsNumber(t[i])) ++i;
        const std::string_view countText = t.substr(countStart, i - countStart);
        double a = 0;
        std::int32_t c = 0;
        if (TryStrToFloatPoint(angleText, a) && TryStrToInt(countText, c)) {
            angle = static_cast<float>(a);
            count = c;
            return;
        }
    }
    angle = -999;
}

bool HasConstantStepSize(const std::string& fileName) {
    // Only a regular file can be a scan; a folder would open and a pipe could block the read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return false;
    std::ifstream f(fileName, std::ios::binary);
    if (!f) return false;
    float previousAngle = 0;
    float step = 0;
    // A scan that starts at angles of 0 or below has no step before its first positive angle;
    // that reading is not compared with the initial 0, which would call every such scan
    // irregular.
    bool haveStep = false;
    for (int reading = 1; reading <= 20 && !AtEnd(f); ++reading) {
        float angle = 0;
        std::int32_t count = 0;
        ReadAngleCountLine(angle, count, f);
        if (angle > 0) {
            const float stepBefore = step;
            step = angle - previousAngle;
            if (reading >= 5 && haveStep && !AtEnd(f) &&
                RoundToInt64(static_cast<double>(step) * 1000.0) !=
                    RoundToInt64(static_cast<double>(stepBefore) * 1000.0))
                return false;
            haveStep = true;
        }
        previousAngle = angle;
    }
    return true;
}

}  // namespace qv
