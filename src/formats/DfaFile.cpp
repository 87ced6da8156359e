#include "formats/DfaFile.h"

#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/FloatChecks.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "formats/FormatTable.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

// The first number of the next line (blank lines before it are passed over); the rest of its
// line is skipped.
float ReadHeaderNumber(std::istream& F) {
    const float value = ToSingle(ReadDocReal(F));
    SkipDocLine(F);
    return value;
}

}  // namespace

static_assert(std::is_same_v<decltype(&ImportDFA), ScanReaderWithoutOptions>);

void ImportDFA(TMeasurementParameter& Scan, std::int32_t& Status) {
    Scan.NOOFDATAPOINTS = 0;
    ReadTextFile(Scan, kNoRawDataOrg, 2, Status, [&](std::istream& F) {
        Scan.STARTPOSITION = ReadHeaderNumber(F);
        Scan.ENDPOSITION = ReadHeaderNumber(F);
        SkipDocLine(F);
        Scan.STEP = ReadHeaderNumber(F);
        for (int line = 5; line <= 8; ++line) SkipDocLine(F);

        const std::int64_t count = HeaderPointCount(Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP);
        if (count < 0) throw ParseError("DFA: no point count for the range");
        // The counts are taken as the file holds them: nothing is sized by the header, and a file
        // that ends early ends the scan there.
        // One count to a line, its first number; the rest of the line is skipped ("100 cts" is
        // 100). A line that begins with no number, or an empty line among the counts (which has
        // lost its count: every count after it would move), refuses the file with the line named.
        Scan.IOBS.clear();
        bool emptyLine = false;
        std::streampos emptyLineStart{};
        while (static_cast<std::int64_t>(Scan.IOBS.size()) < count && !DocAtEnd(F)) {
            const std::streampos lineStart = F.tellg();
            const std::string line = ReadDocLine(F);
            const std::vector<std::string_view> items = LineItems(line);
            if (items.empty()) {
                if (!Scan.IOBS.empty() && !emptyLine) emptyLineStart = lineStart;
                emptyLine = emptyLine || !Scan.IOBS.empty();
                continue;
            }
            if (emptyLine) RefuseDamagedCountLine(F, emptyLineStart, CountLineFault::TooFew);
            std::int32_t value = 0;
            if (!TryStrToInt(items[0], value)) RefuseDamagedCountLine(F, lineStart);
            Scan.IOBS.push_back(value);
        }
        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.NOOFDATAPOINTS = n;
        Scan.ENDPOSITION = CheckedSingle((n - 1) * static_cast<long double>(Scan.STEP) + Scan.STARTPOSITION);
    });
}

// Not in the open dialog's filter; opened by its extension.
const FormatDescriptor kDfaFormat{"DFA", "", {".DFA"}, ContentKind::Scans, nullptr, ReadWithoutOptions<ImportDFA>};

}  // namespace qv
