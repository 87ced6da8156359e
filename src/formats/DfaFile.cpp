#include "formats/DfaFile.h"

#include <fstream>
#include <type_traits>

#include "core/FloatChecks.h"
#include "core/Errors.h"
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
        Scan.IOBS.clear();
        while (static_cast<std::int64_t>(Scan.IOBS.size()) < count && !AtEndOfItems(F)) {
            Scan.IOBS.push_back(CountItemOrRefuse(F, ReadDocInteger));
            SkipDocLine(F);
        }
        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.NOOFDATAPOINTS = n;
        Scan.ENDPOSITION = CheckedSingle((n - 1) * static_cast<long double>(Scan.STEP) + Scan.STARTPOSITION);
    });
}

// Not in the open dialog's filter; opened by its extension.
const FormatDescriptor kDfaFormat{"DFA", "", {".DFA"}, ContentKind::Scans, nullptr, ReadWithoutOptions<ImportDFA>};

}  // namespace qv
