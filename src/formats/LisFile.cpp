#include "formats/LisFile.h"

#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/UdfFile.h"

namespace qv {

namespace {

constexpr std::string_view kColumnHeader = "    Angle     Counts";

// Columns (from 1) and widths of the counts of a data line.
struct CountColumn {
    std::size_t Column;
    std::size_t Width;
};
constexpr CountColumn kFirstCount = {10, 11};
constexpr CountColumn kFurtherCounts[] = {{22, 12}, {35, 12}, {48, 12}, {61, 12}};

std::string CountText(const std::string& line, CountColumn c) { return DocValue(line, c.Column, c.Width); }


void ReadHeader(std::istream& F, TMeasurementParameter& Scan) {
    std::string line;
    if (asciiscan::FindLineContaining(F, "Sample identification", line))
        Scan.SAMPLEIDENT = DocValue(line, 27);
    if (asciiscan::FindLineContaining(F, "Measurement date/time", line))
        Scan.DATETIME = DocValue(line, 27);
    if (asciiscan::FindLineContaining(F, "Diffractometer system", line))
        Scan.DIFFRTYPE = DocValue(line, 27);
    if (asciiscan::FindLineContaining(F, "Generator settings", line))
        Scan.GENERATORSET = DocValue(line, 27);
    if (asciiscan::FindLineContaining(F, "Step size", line)) Scan.STEP = StrToSingle(DocValue(line, 29, 5));
    if (asciiscan::FindLineContaining(F, "Divergence slit", line)) {
        const bool automatic = line.find("Automatic") != std::string::npos;
        Scan.DIVSLITTYPE = automatic ? 1 : 0;
        if (automatic) {
            Scan.DIVSLIT = GetUserSettings().InstrumentDefaults.DivergenceSlitSizeDegree;
            asciiscan::TrySingle(KeepNumericChars(line), Scan.IRRADIATEDLENGTH);
        }
    }
    // Without its range the listing has no positions.
    if (!asciiscan::FindLineContaining(F, "File angle range", line)) Fail("No angle range");
    Scan.STARTPOSITION = StrToSingle(DocValue(line, 29, 7));
    Scan.ENDPOSITION = StrToSingle(DocValue(line, 39, 7));
}

void ReadListingCounts(std::istream& F, TMeasurementParameter& Scan) {
    std::string line;
    bool found = false;
    while (!found && !DocAtEnd(F)) {
        line = ReadDocLine(F);
        found = line.compare(0, kColumnHeader.size(), kColumnHeader) == 0;
    }
    if (!found) return;

    std::int32_t count = 0;
    found = false;
    while (!found && !DocAtEnd(F)) {
        line = ReadDocLine(F);
        found = TryStrToInt(CountText(line, kFirstCount), count);
    }
    if (!found) return;
    for (;;) {
        if (!Trim(line).empty()) {
            Scan.IOBS.push_back(TryStrToInt(CountText(line, kFirstCount), count) ? count : 0);
            for (const CountColumn c : kFurtherCounts)
                if (TryStrToInt(CountText(line, c), count)) Scan.IOBS.push_back(count);
        }
        if (DocAtEnd(F)) break;
        line = ReadDocLine(F);
    }
}

}  // namespace

static_assert(std::is_same_v<decltype(&ImportLIS), ScanReaderWithoutOptions>);

void ImportLIS(TMeasurementParameter& Scan, std::int32_t& Status) {
    Scan.RAWDATAORG = kRawDataOrgLIS;
    const std::string fileName = Scan.SCANNAME;
    std::ifstream file;
    if (!OpenTextFile(fileName, file, Status)) return;
    try {
        asciiscan::PresetHeaderFields(Scan);
        ReadHeader(file, Scan);
        ReadListingCounts(file, Scan);
        Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.ENDPOSITION = CheckedSingle((Scan.NOOFDATAPOINTS - 1.0L) * Scan.STEP + Scan.STARTPOSITION);
    } catch (const std::exception&) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    if (Scan.NOOFDATAPOINTS < 2) ReportTooFewPoints(Status);
}

}  // namespace qv
