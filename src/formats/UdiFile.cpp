/*
 * Reads and writes the ASCII peak list of a .UDI file with helpers from the scan file conventions.
 * The import goes forward once through one stream in three stages: the header keys, the range
 * lines and the peak lines, so each stage starts where the one before it stopped. The peak stage
 * relies on Options.MONOCHROM from the header stage, and the anode is derived from the wavelength
 * once all stages are done. The export builds the whole text in memory and hands it over in one
 * call.
 */
#include "formats/UdiFile.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <string_view>
#include <type_traits>

#include "core/Anodes.h"
#include "core/Enums.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/UdfFile.h"
#include "numerics/PeakTableSummary.h"

namespace qv {

namespace {

constexpr std::uint8_t kPeakOriginUDIFile = 7;

// The lambda acts on three of the listed keys and leaves the scan and the options alone for any
// other key.
void ReadUdiHeader(std::istream& F, TMeasurementParameter& Scan, TOptional& Options, const TInstrumentDefaults& Defaults) {
    static constexpr std::string_view kKeys[] = {
        "SampleIdent",   "Title1",        "Title2",           "DiffrType",        "DiffrNumber",
        "LabdaAlpha1",   "LabdaAlpha2",   "RatioAlpha21",     "DivergenceSlit",   "ReceivingSlit",
        "MonochromatorUsed", "GeneratorVoltage", "TubeCurrent", "FileDateTime",
    };
    asciiscan::ReadHeaderKeys(F, kKeys, Scan, Options, Defaults, [&](std::string_view key, const std::string& line) {
        if (key == "RatioAlpha21") {
            asciiscan::ReadRatioLine(line, Options);
        } else if (key == "DivergenceSlit") {
            // The two tests are independent. A size read from a "Fixed" line is replaced when the
            // same line also passes for automatic, because the second test runs later.
            if (line.find("Fixed") != std::string::npos) asciiscan::FixedSlitSize(line, Scan.DIVSLIT);
            if (asciiscan::IsAutomaticSlit(line)) {
                Scan.DIVSLIT = Defaults.DivergenceSlitSizeDegree;
                Scan.DIVSLITTYPE = 1;
            }
        } else if (key == "MonochromatorUsed") {
            // The search is case-sensitive: an upper-case YES anywhere in the line turns both
            // flags on, any other text turns them off.
            const bool monochrom = line.find("YES") != std::string::npos;
            Options.MONOCHROM = monochrom;
            Scan.PRIMMONOCHROM = monochrom;
            if (monochrom) {
                // With a monochromator no Kalpha2 share remains, so a ratio read earlier from
                // RatioAlpha21 is cleared. The export writes the ratio line first, so this key has
                // the last word.
                Options.KA2KA1RATIO = 0;
                Options.STARTA2A1 = 0;
            }
        }
    });
}

// One peak line: the position in the first 9 characters, the relative intensity in the 4 from
// column 10; false when either is no number.
bool ParsePeakLine(const std::string& line, float& position, std::int32_t& intensity) {
    // ExportUDI writes 8 + 5 characters, read here as 9 + 4: " 28.4420  100" splits into " 28.4420
    // " and " 100". Intensities relative to the highest peak stay at or below 100, so column 9 is
    // blank.
    return asciiscan::TrySingle(DocValue(line, 1, 9), position) && TryStrToInt(DocValue(line, 10, 4), intensity);
}

void ReadUdiPeaks(std::istream& F, const TOptional& Options, const ReaderDefaults& settings, TPeakTable& Peaks) {
    Peaks.NOOFPEAKS = 0;
    Peaks.PEAKHEIGHTMAX = 0;
    // Every line up to "/" counts, the last line of a list without "/" included.
    while (!DocAtEnd(F)) {
        const std::string line = ReadDocLine(F);
        if (Trim(line) == "/") break;
        float position = 0;
        std::int32_t intensity = 0;
        // A full table skips lines instead of ending the loop, so the stream is still read up to
        // the "/".
        if (!ParsePeakLine(line, position, intensity) || Peaks.NOOFPEAKS >= kMaxPeaks) continue;
        // Tested only for a line that gives a peak, so a list without usable lines never fails on
        // a zero divisor.
        if (Options.TIPWIDTHTOFWHM == 0) throw ParseError("Division by zero");
        const std::int32_t i = Peaks.NOOFPEAKS + 1;
        Peaks.NOOFPEAKS = i;
        // The factor cancels on a round trip: intensities 100 and 37 become heights 10000 and
        // 3700, and the export turns them back into 3700 * 100 / 10000 = 37.
        Peaks.PEAKHEIGHT[i] = static_cast<float>(intensity * 100.0);
        Peaks.PEAKHEIGHTMAX = std::max(Peaks.PEAKHEIGHTMAX, Peaks.PEAKHEIGHT[i]);
        Peaks.TWOTHETA[i] = position;
        // A peak line holds no width or shape, so both come from the reader's defaults, and the
        // area is simply width times height.
        Peaks.FWHM[i] = settings.HwbParameter;
        Peaks.AREA[i] = settings.HwbParameter * Peaks.PEAKHEIGHT[i];
        Peaks.PROFILEETA[i] = settings.EtaParameter;
        Peaks.SOURCE[i] = kPeakOriginUDIFile;
        Peaks.INCLUDED[i] = true;
        Peaks.TIPWIDTH[i] = Peaks.FWHM[i] / Options.TIPWIDTHTOFWHM;
        Peaks.ALPHA2[i] = Options.MONOCHROM ? ksPureKA1 : ksUndefined;
    }
}

// round(height * 100 / base); 0 when that is no finite number.
std::int64_t RelativeIntensity(float height, float base) {
    // A base of 0 makes the quotient NaN or infinite, which must not reach the integer rounding. A
    // height of 2500 with base 10000 gives 25.
    const double relative = height * 100.0 / base;
    return std::isfinite(relative) ? RoundToInt64(relative) : 0;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ExportUDI), PeakWriter>);


void ImportUDI(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks, const ReaderDefaults& Defaults,
               std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgUDI, 0, Status, [&](std::istream& F) {
        ReadUdiHeader(F, Scan, Options, Defaults.Instrument);
        // A range section that ends with the file has no peak list after it, so the peak stage is
        // left out.
        if (asciiscan::ReadRangeLines(F, Scan, true) != asciiscan::HeaderEnd::EndOfFile)
            ReadUdiPeaks(F, Options, Defaults, Peaks);
        // Needs the wavelength that the header stage left in Options.RADIATION.
        Options.RADIATIONTYPE = WavelengthToAnodeMaterial(Options.RADIATION);
        Scan.ANODEMATERIAL = Options.RADIATIONTYPE;
        if (Peaks.NOOFPEAKS == 0) {
            ReportNoPeaks();
            Status = kStatusReadFailed;
        }
    });
}

// ---- Writing -------------------------------------------------------------------------------

void ExportUDI(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status,
               bool WriteExcluded, bool WriteIncluded, const TPeakTable& Peaks) {
    std::string s = asciiscan::IdentLines(Scan);
    s += asciiscan::AnodeLine(Options.RADIATION);
    s += asciiscan::WavelengthLine("LabdaAlpha1", Options.RADIATION);
    s += asciiscan::WavelengthLine("LabdaAlpha2", Options.KALPHA2);
    s += asciiscan::WavelengthLine("RatioAlpha21", Options.KA2KA1RATIO);
    s += asciiscan::SlitLines(Scan);
    s.append(Options.MONOCHROM ? "MonochromatorUsed, YES,/" : "MonochromatorUsed, NO,/").append(kLineEnd);
    s += asciiscan::GeneratorRangeAndTimeLines(Scan);
    s.append(Scan.DIVSLITTYPE == 1 ? "ConvertedTo, AUTO,/" : "ConvertedTo, FIXED,/").append(kLineEnd);
    s.append("Peaks,/").append(kLineEnd);

    // The intensities refer to the highest peak of the whole table. PEAKHEIGHTMAX is no base for
    // a file: the analyze view sets it to the highest peak of the range it shows (with the
    // option SCALE), so a zoomed view would change what is written.
    const float base = MaxPeakHeight(Peaks);
    // Keeps the 1-based index within 1 to kMaxPeaks whatever the count holds; a negative count
    // writes an empty list.
    const std::int32_t last = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    for (std::int32_t i = 1; i <= last; ++i) {
        if (!PeakIsWritten(Peaks, i, WriteExcluded, WriteIncluded)) continue;
        s.append(FormatFixedWidth(Peaks.TWOTHETA[i], 8, 4))
            .append(FormatIntWidth(RelativeIntensity(Peaks.PEAKHEIGHT[i], base), 5))
            .append(kLineEnd);
    }
    s.append("/").append(kLineEnd);
    SaveScanFile(FileName, s, Status);
}

const FormatDescriptor kUdiFormat{"UDI", "KELVORN ASCII peaks", {".UDI"}, ContentKind::Peaks, nullptr,
                                  ReadPeaksWithDefaults<ImportUDI>,
    {{WriterEntry{"KELVORN ASCII peaks (*.UDI)", ".UDI", WriteKind::Peaks, 0, WritePeaksWithOptions<ExportUDI>}}}};

}  // namespace qv
