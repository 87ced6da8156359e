#include "formats/Pd3File.h"

#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/FormatTable.h"
#include "formats/BinaryScanFile.h"
#include "formats/CountPositions.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

constexpr std::string_view kDataMarker = "(X++(Y..Y))";
constexpr int kPd3CountsPerLine = 8;       // as written
constexpr int kMaxCountsPerLine = 9;    // as read: files of other sources hold nine


// The data lines after the marker: each line's first item is its angle (not kept), then up to
// nine counts, until Count counts were read or the file ends. Lines may hold fewer counts than
// others: each angle tells where its counts belong, and a line whose counts put the next angle
// off the count it starts with refuses the file, naming the line (PositionedCountLines). A key
// line ("&END=") before Count counts is a read error naming it as where the counts end
// (EndedAtLabel). A file that ends before Count counts keeps the counts it holds: the scan ends
// with them (a warning says so), and nothing is made up for the rest.
void ReadPd3Data(std::istream& F, std::int64_t Count, double YFactor, TMeasurementParameter& Scan) {
    Scan.IOBS.assign(static_cast<std::size_t>(Count), 0);
    std::int64_t read = 0;
    std::int64_t surplus = 0;  // counts of the last line read beyond the header's count
    // Angles written with too few decimals to tell one count from the next: lines may still
    // differ in width (a block of 8, 6 and 6 counts); only where the block ends short of the
    // header's count does one narrow line among lines of one width show which lost them.
    PositionedCountLines lines(Scan.STEP, /*AlikeWithoutPositions=*/true);
    DocLineReader text(F);
    std::string line;
    while (read < Count && !DocAtEnd(F)) {
        const std::streampos lineStart = F.tellg();
        text.Read(line);
        const std::vector<std::string_view> items = LineItems(line);
        if (items.empty()) continue;
        if (items[0].starts_with('&')) {
            lines.EndedShort(F, read, Count);
            lines.EndedAtLabel(F, lineStart, UpperCase(items[0]).starts_with("&END="), read, Count);
        }
        // The angle and the counts must be numbers: a line that is not refuses the file, naming
        // the line.
        double angle = 0, half = 0;
        std::array<double, kMaxCountsPerLine + 1> values{};
        if (!TryStrToPosition(items[0], angle, half)) RefuseDamagedCountLine(F, lineStart);
        for (std::size_t k = 1; k < items.size(); ++k) {
            double value = 0;
            if (!TryStrToFloatPoint(items[k], value)) RefuseDamagedCountLine(F, lineStart);
            if (k < values.size()) values[k] = value;
        }
        // The format's lines hold at most nine counts: the rest of a longer line would be lost.
        if (items.size() > kMaxCountsPerLine + 1)
            RefuseDamagedCountLine(F, lineStart, CountLineFault::TooManyForFormat);
        lines.Next(F, lineStart, angle, half, items.size() - 1);
        std::size_t k = 1;
        for (; k < items.size() && read < Count; ++k)
            Scan.IOBS[static_cast<std::size_t>(read++)] =
                HeldCountOrRefuse(F, lineStart, static_cast<double>(static_cast<long double>(values[k]) * YFactor));
        surplus = static_cast<std::int64_t>(items.size() - k);
    }
    if (read < Count) {
        lines.EndedShort(F, read, Count);
        KeepCountsRead(Scan, read, Count);
        return;
    }
    lines.EndedLong(F, surplus);
    // The counts the header asks for are read; the position of a data line after them still
    // tells whether the last line read held counts too many (or too few) for its place.
    while (!DocAtEnd(F)) {
        const std::streampos lineStart = F.tellg();
        text.Read(line);
        const std::vector<std::string_view> items = LineItems(line);
        if (items.empty()) continue;
        double angle = 0, half = 0;
        if (TryStrToPosition(items[0], angle, half)) lines.LineAfterBlock(F, lineStart, angle, half);
        break;
    }
}

// False when the file lacks what the points need (range, count and step, data marker).
bool ReadPd3(std::istream& F, TMeasurementParameter& Scan, TOptional& Options, const TInstrumentDefaults& Defaults) {
    double yFactor = 1;
    std::string v;
    if (FindKeyValue(F, "&SAMPLE IDENT=", v)) Scan.SAMPLEIDENT = v;
    if (FindKeyValue(F, "&DATE=", v)) Scan.DATETIME = v;
    if (FindKeyValue(F, "&DIV SLIT=", v)) {
        if (v.find("VDS") != std::string::npos) {
            Scan.DIVSLITTYPE = 1;
        } else {
            Scan.DIVSLITTYPE = 0;
            Scan.DIVSLIT = StrToSingle(v);
        }
    }
    if (FindKeyValue(F, "&WAVELENGTH=", v)) Options.RADIATION = StrToSingle(v);
    Options.RADIATIONTYPE = WavelengthToAnodeMaterialApprox(Options.RADIATION);
    Scan.ANODEMATERIAL = Options.RADIATIONTYPE;
    if (FindKeyValue(F, "&COUNT TIME=", v)) Scan.SCANSTEPTIME = StrToSingle(v);
    const bool hasStep = FindKeyValue(F, "&STEP SIZE=", v);
    if (hasStep) Scan.STEP = StrToSingle(v);
    if (FindKeyValue(F, "&YFACTOR=", v)) yFactor = CheckedFinite(StrToFloatPoint(v));

    const bool hasFirst = FindKeyValue(F, "&FIRSTX=", v);
    if (hasFirst) Scan.STARTPOSITION = StrToSingle(v);
    const bool hasLast = FindKeyValue(F, "&LASTX=", v);
    if (hasLast) Scan.ENDPOSITION = StrToSingle(v);
    const bool hasCount = FindKeyValue(F, "&NPOINTS=", v);
    if (hasCount) Scan.NOOFDATAPOINTS = StrToInt(v);
    if (!hasFirst || !hasLast || (!hasCount && !hasStep)) return false;

    const long double range = static_cast<long double>(Scan.ENDPOSITION) - Scan.STARTPOSITION;
    if (!hasStep) Scan.STEP = CheckedSingle(CheckedDivide(range, Scan.NOOFDATAPOINTS - 1.0L));
    if (!hasCount) {
        // Checked before rounding as well: a range of 1e35 steps has no 64-bit count.
        const long double steps = CheckedDivide(range, Scan.STEP);
        if (!(std::fabs(steps) <= 2.0L * kMaxScanPoints)) throw ParseError("Point count out of range");
        const std::int64_t count = RoundToInt64(static_cast<double>(steps)) + 1;
        if (count > kMaxScanPoints || count < -kMaxScanPoints) throw ParseError("Point count out of range");
        Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(count);
    }

    if (FindKeyValue(F, "&ANODE=", v)) {
        Scan.ANODEMATERIAL = StrToAnodeMaterial(v);
        Options.RADIATIONTYPE = Scan.ANODEMATERIAL;
    }
    if (FindKeyValue(F, "&GEN KV=", v)) Scan.GENERATORSET = v + " kV, ";
    if (FindKeyValue(F, "&GEN MA=", v)) Scan.GENERATORSET = Scan.GENERATORSET + v + " ma";
    GetAnodeWavelengths(Scan.ANODEMATERIAL, Defaults, Options.RADIATION, Options.KALPHA2, Options.KBETA);

    if (!FindKeyValue(F, "&XYDATA=", v) || v.find(kDataMarker) == std::string::npos) return false;
    // Every count takes at least one character of the file: a larger count is a damaged header.
    const std::int64_t count = Scan.NOOFDATAPOINTS;
    CheckDocCount(count, F);
    ReadPd3Data(F, count, yFactor, Scan);
    return true;
}

// Integer right-aligned in 7 characters and followed by "."; a wider number gets a blank in
// front so that it never runs into the number before it.
std::string CountItem(std::int64_t count) {
    std::string item = FormatIntWidth(count, 7);
    if (item.front() != ' ') item.insert(0, 1, ' ');
    return item + ".";
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ImportPD3), ScanReaderWithDefaults>);
static_assert(std::is_same_v<decltype(&ExportPD3), ScanWriter>);

void ImportPD3(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgPD3, 0, Status, [&](std::istream& F) {
        if (!ReadPd3(F, Scan, Options, Defaults.Instrument)) ReportTooFewPoints(Status);
    });
}

// ---- Writing -------------------------------------------------------------------------------

void ExportPD3(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status) {
    const float k1 = WriterWavelengths(Scan.ANODEMATERIAL, Options).KAlpha1;
    // A stored anode code outside 1..10 stands for the user's wavelengths, like 10.
    const std::uint8_t anode =
        Scan.ANODEMATERIAL >= 1 && Scan.ANODEMATERIAL <= kAnodeOther ? Scan.ANODEMATERIAL : kAnodeOther;
    std::uint16_t kV = 0, mA = 0;
    const bool hasKV = binaryscan::GeneratorValue(Scan.GENERATORSET, "kV", kV);
    const bool hasMA = binaryscan::GeneratorValue(Scan.GENERATORSET, "mA", mA);

    std::string s;
    auto line = [&s](std::string_view key, const std::string& value) { s.append(key).append(value).append(kLineEnd); };
    line("&SAMPLE IDENT=", Trim(Scan.SAMPLEIDENT.str()));
    line("&ICDD-DX=", "1.00");
    line("&DATE=", Scan.DATETIME.str());
    line("&GRANT NO=", "");
    line("&FILE IDENT=", "E_TREF??.REF");
    line("&PDFNO=", "XX-YYYY");
    line("&DIV SLIT=", Scan.DIVSLITTYPE == 1 ? std::string("VDS") : FloatToStrDecimals(3, Scan.DIVSLIT));
    line("&WAVELENGTH=", FloatToStrDecimals(6, k1));
    line("&COUNT TIME=", FloatToStrDecimals(3, Scan.SCANSTEPTIME));
    // The range takes the decimals it needs, so that the step and the point count agree.
    line("&STEP SIZE=", FloatToStrDecimals(DecimalsKeepingValue(Scan.STEP, 4, 9), Scan.STEP));
    line("&XUNITS=", "Deg (2T)");
    line("&YUNITS=", "COUNTS");
    line("&YFACTOR=", "1.0");
    line("&FIRSTX=", FloatToStrDecimals(DecimalsKeepingValue(Scan.STARTPOSITIONORG, 3, 6), Scan.STARTPOSITIONORG));
    line("&LASTX=", FloatToStrDecimals(DecimalsKeepingValue(Scan.ENDPOSITIONORG, 3, 6), Scan.ENDPOSITIONORG));
    line("&MAXY=", IntToStr(Scan.IMAXORG) + ".");
    line("&NPOINTS=", IntToStr(static_cast<std::int64_t>(Scan.IOBS.size())));
    line("&ANODE=", AnodeMeterialToName(anode));
    if (hasKV) line("&GEN KV=", FormatIntWidth(kV, 4) + ".");
    if (hasMA) line("&GEN MA=", FormatIntWidth(mA, 4) + ".");
    line("&XYDATA=", std::string(kDataMarker));

    for (std::size_t j = 0; j < Scan.IOBS.size(); ++j) {
        if (j % kPd3CountsPerLine == 0)
            s += FormatFixedWidth(static_cast<long double>(Scan.STARTPOSITIONORG) +
                                      static_cast<long double>(Scan.STEP) * static_cast<long double>(j),
                                  7, 3);
        s += CountItem(Scan.IOBS[j]);
        if (j % kPd3CountsPerLine == kPd3CountsPerLine - 1) s += kLineEnd;
    }
    // An empty line follows a full last data line.
    s.append(kLineEnd).append("&END=").append(kLineEnd);
    SaveScanFile(FileName, s, Status);
}

const FormatDescriptor kPd3Format{"PD3", "ICDD PD3 ASCII scan", {".PD3"}, ContentKind::Scans, nullptr,
                                  ReadWithDefaults<ImportPD3>,
    {{WriterEntry{"ICDD PD3 ASCII scan (*.PD3)", ".PD3", WriteKind::Scan,
                  kWriterTextScan | kWriterFurtherScans, WriteScanWithOptions<ExportPD3>}}}};

}  // namespace qv
