/*
 * Turns a fixed-column scan listing into a scan. ReadLisListing passes only a raw data listing on
 * to ImportLIS, whose callback reads the header and then the counts from the same stream. The
 * counts gather in IOBS, and their number, with start and step from the header, decides the end
 * position. Counts are cut out by column, not split at blanks, so a gap inside a line refuses the
 * file.
 */
#include "formats/LisFile.h"

#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/ListingKind.h"
#include "formats/FormatTable.h"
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
// Kept apart from the others because every data line that is not blank must have it. It covers
// columns 10 to 20; column 21 stays unread, as does one column between each further pair.
constexpr CountColumn kFirstCount = {10, 11};
constexpr CountColumn kFurtherCounts[] = {{22, 12}, {35, 12}, {48, 12}, {61, 12}};

std::string CountText(const std::string& line, CountColumn c) { return DocValue(line, c.Column, c.Width); }


// A label that is not found leaves its field as it was before the call; only the angle range is
// required.
void ReadHeader(std::istream& F, TMeasurementParameter& Scan, const TInstrumentDefaults& Defaults) {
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
            // An automatic slit has no fixed opening, so the number in the line is taken as the
            // irradiated length and the slit size comes from the defaults.
            Scan.DIVSLIT = Defaults.DivergenceSlitSizeDegree;
            asciiscan::TrySingle(KeepNumericChars(line), Scan.IRRADIATEDLENGTH);
        }
    }
    // Without its range the listing has no positions.
    if (!asciiscan::FindLineContaining(F, "File angle range", line)) throw ParseError("No angle range");
    Scan.STARTPOSITION = StrToSingle(DocValue(line, 29, 7));
    // Only provisional: ImportLIS replaces it once the counts are known.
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
    std::streampos lineStart = 0;
    found = false;
    while (!found && !DocAtEnd(F)) {
        lineStart = F.tellg();
        line = ReadDocLine(F);
        // Lines after the column header are passed over until one has an integer in the first
        // count column.
        found = TryStrToInt(CountText(line, kFirstCount), count);
    }
    if (!found) return;
    // Every line but the last holds as many counts as the first.
    CountLineCheck lines;
    // The first pass works on the line the search above stopped at, so reading comes at the end of
    // the loop.
    for (;;) {
        if (!Trim(line).empty()) {
            // A count column that holds something other than a count (a line of text in the
            // listing) would move every later count: the file is refused, naming the line. A
            // blank further column ends a short line; a count after it would move.
            if (!TryStrToInt(CountText(line, kFirstCount), count)) RefuseDamagedCountLine(F, lineStart);
            Scan.IOBS.push_back(count);
            std::size_t counts = 1;
            bool blank = false;
            for (const CountColumn c : kFurtherCounts) {
                const std::string text = CountText(line, c);
                if (Trim(text).empty()) {
                    blank = true;
                    continue;
                }
                if (!TryStrToInt(text, count)) RefuseDamagedCountLine(F, lineStart);
                // With counts in columns 10 and 35 but none in 22, blank is already set when the
                // third column converts, and the line is refused as too short.
                if (blank) RefuseDamagedCountLine(F, lineStart, CountLineFault::TooFew);
                Scan.IOBS.push_back(count);
                ++counts;
            }
            lines.Line(F, lineStart, counts);
        }
        // Tested after the line is used, so the last line of the file still counts.
        if (DocAtEnd(F)) break;
        lineStart = F.tellg();
        line = ReadDocLine(F);
    }
}

}  // namespace



void ImportLIS(TMeasurementParameter& Scan, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgLIS, 2, Status, [&](std::istream& F) {
        // Must come before ReadHeader, which would otherwise have its values overwritten by the
        // presets.
        asciiscan::PresetHeaderFields(Scan, Defaults.Instrument);
        ReadHeader(F, Scan, Defaults.Instrument);
        ReadListingCounts(F, Scan);
        Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
        // Five counts from 10 in steps of 0.02 end at 4 * 0.02 + 10 = 10.08, whatever end the
        // header named.
        Scan.ENDPOSITION = CheckedSingle((Scan.NOOFDATAPOINTS - 1.0L) * Scan.STEP + Scan.STARTPOSITION);
    });
}

namespace {
// Kinds other than those named read nothing; the scan checks then refuse the empty scan.
void ReadLisListing(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    // Status already holds the reason when the file cannot be opened.
    if (!ListingKindOfFile(Doc.Scans[0].SCANNAME, kind, Status)) return;
    if (kind == kListingKindRawDataListing) ImportLIS(Doc.Scans[0], Defaults, Status);
    else if (kind == kListingKindUnknown) RefuseListingKind(ResText(Res::UnknownFileFormat), Status);
}
}  // namespace

const FormatDescriptor kLisFormat{"LIS", "KELVORN ASCII scan", {".LIS"}, ContentKind::Scans, nullptr, ReadLisListing};

}  // namespace qv
