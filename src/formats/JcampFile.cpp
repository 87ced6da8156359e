#include "core/Errors.h"
#include "formats/FormatTable.h"
#include "formats/JcampFile.h"

#include <cmath>
#include <algorithm>
#include <string>
#include <string_view>
#include <exception>
#include <fstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Anodes.h"
#include "core/Clock.h"
#include "core/Conversion.h"
#include "core/FloatChecks.h"
#include "core/ListCells.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/BinaryScanFile.h"
#include "formats/CountPositions.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

static_assert(std::is_same_v<decltype(&ImportJCAMP), ScanReader>);

namespace {

// File tokens; they are never translated, so that every file reads back.
constexpr const char* kPlainXUnit = "2Theta";
constexpr const char* kPlainYUnit = "Counts";
constexpr const char* kSpacedXUnit = "TWO-THETA";
constexpr const char* kSpacedYUnit = "COUNTS";
constexpr const char* kPlainDataForm = "(X++(Y..Y))";
constexpr const char* kSpacedDataForm = "X++<Y..Y>";
constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";
constexpr std::size_t kMaxTextLength = 79;

// ---- Reading -------------------------------------------------------------------------------

// Label lookups in the dialect of the file.
class LabelReader {
public:
    LabelReader(std::istream& file, bool spaced) : file_(file), spaced_(spaced) {}

    bool spaced() const { return spaced_; }
    // A standard label; spaced files put a blank after "##" ("$" labels stay as they are).
    bool Find(std::string_view plainLabel, std::string& value) {
        return FindKeyValue(file_, spaced_ ? JcampLabelWithBlank(plainLabel) : std::string(plainLabel), value);
    }
    bool FindExact(std::string_view label, std::string& value) { return FindKeyValue(file_, label, value); }

private:
    std::istream& file_;
    bool spaced_;
};

float JcampSingle(std::string_view text) { return CheckedSingle(StrToFloatPoint(text)); }


std::uint64_t StreamSize(std::istream& file) {
    file.clear();
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(file.tellg());
    file.seekg(0);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

void ReadTitles(LabelReader& r, TMeasurementParameter& Scan) {
    std::string value;
    Scan.TITEL.clear();
    if (r.Find("##TITLE= ", value) && !value.empty()) Scan.TITEL.push_back(value.substr(0, kMaxTextLength));
    if (r.Find("##JCAMP-DX= ", value)) {
        if (!r.spaced()) {
            const std::size_t marks = value.find("$$");
            value = marks == std::string::npos ? std::string() : Trim(std::string_view(value).substr(marks + 2));
        }
        if (!value.empty()) Scan.TITEL.push_back(value.substr(0, kMaxTextLength));
    }
}

void ReadLabels(LabelReader& r, TMeasurementParameter& Scan, TOptional& Options) {
    std::string value;
    ReadTitles(r, Scan);

    std::string date, time;
    r.Find("##DATE= ", date);
    r.Find("##TIME= ", time);
    Scan.DATETIME = date + " " + time;
    if (r.Find("##SAMPLE DESCRIPTION= ", value)) Scan.SAMPLEIDENT = value;
    if (r.Find("##OWNER= ", value)) Scan.OPERATOR = value;
    if (r.spaced() && r.FindExact("##TEMPERATURE= ", value)) Scan.TEMPERATURE = JcampSingle(value);

    if (r.Find("##$WAVELENGTH ALPHA1= ", value)) Options.RADIATION = JcampSingle(value);
    if (r.Find("##$WAVELENGTH ALPHA2= ", value)) Options.KALPHA2 = JcampSingle(value);
    Options.RADIATIONTYPE = WavelengthToAnodeMaterial(Options.RADIATION);
    Scan.ANODEMATERIAL = Options.RADIATIONTYPE;
    if (r.Find("##$INTENSITY RATIO ALPHA2/ALPHA1= ", value)) Options.KA2KA1RATIO = JcampSingle(value);
    if (r.Find("##$SPINNING= ", value)) Scan.SPINNING = UpperCase(value).find("YES") != std::string::npos;

    std::string voltage, current;
    r.Find("##$GENERATOR VOLTAGE= ", voltage);
    r.Find("##$TUBE CURRENT= ", current);
    Scan.GENERATORSET = voltage + " kV, " + current + " mA";

    if (r.Find("##$SCAN TYPE= ", value)) Scan.SCANTYPE = value;
    if (r.Find("##$COUNT TIME= ", value)) Scan.SCANSTEPTIME = JcampSingle(value);
    if (r.Find("##$RECEIVING SLIT= ", value)) Scan.RECSLIT = JcampSingle(value);
    if (r.Find("##$DIVERGENCE SLIT= ", value)) {
        if (r.spaced()) Scan.DIVSLITTYPE = value == "Automatic" ? 1 : 0;
        else Scan.DIVSLIT = JcampSingle(value);
    }
    if (r.FindExact(r.spaced() ? "##$ILLUMINATION=" : "##$ILLUMINATION LENGTH= ", value))
        Scan.IRRADIATEDLENGTH = JcampSingle(value);
    if (r.Find("##$DIFFRACTOMETER= ", value)) Scan.DIFFRTYPE = value;
}

// The counts after the "##XYDATA=" line. Returns false when the data block is missing or not of
// the dialect's form.
bool ReadData(LabelReader& r, std::istream& file, double xFactor, double yFactor, TMeasurementParameter& Scan) {
    std::string value;
    if (!r.Find("##XYDATA= ", value) || value != (r.spaced() ? kSpacedDataForm : kPlainDataForm)) return false;
    // FindKeyValue leaves the file at the line after the label.
    const auto count = static_cast<std::size_t>(Scan.NOOFDATAPOINTS);
    Scan.IOBS.assign(count, 0);
    std::size_t read = 0;
    std::string line;
    // Lines may hold any number of counts; each starts with the position of its first count. A
    // line that lost counts, or holds more than its positions leave room for, puts the next
    // line's position off the count it starts with, and every count after it would move: the
    // file is refused, naming the line whose position does not follow. (Positions written with
    // too few decimals to tell one count from the next are compared only within their rounding.)
    // A label ("##END=") before the count of the header
    // ends the data where the counts ran out: it refuses the file, naming it. A file that ends
    // before that count keeps the counts it holds (KeepCountsRead).
    // A "$$" starts a comment that runs to the end of its line: after a line's data it is cut off.
    // A line of a comment alone holds no number: it is refused, naming it, as any such line.
    PositionedCountLines lines(Scan.STEP);
    for (std::streampos lineStart = file.tellg(); read < count && std::getline(file, line); lineStart = file.tellg()) {
        std::vector<std::string_view> items = LineItems(line);
        if (const std::size_t comment = line.find("$$"); comment != std::string::npos) {
            if (std::vector<std::string_view> data = LineItems(std::string_view(line).substr(0, comment)); !data.empty())
                items = std::move(data);
        }
        if (items.empty()) continue;
        if (items[0].starts_with("##")) {
            // Labels are compared without their blanks ("## END=").
            std::string label = UpperCase(line);
            std::erase_if(label, [](char c) { return c == ' ' || c == '\t'; });
            lines.EndedAtLabel(file, lineStart, label.starts_with("##END="), static_cast<std::int64_t>(read),
                               static_cast<std::int64_t>(count));
        }
        // The position of the line's first count and the counts are numbers: a line that is not
        // refuses the file, naming the line.
        double position = 0;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (!TryStrToFloatPoint(items[k], position)) RefuseDamagedCountLine(file, lineStart);
        TryStrToFloatPoint(items[0], position);
        lines.Next(file, lineStart, position * xFactor, HalfLastDecimal(items[0]) * std::fabs(xFactor),
                   items.size() - 1);
        for (std::size_t k = 1; k < items.size() && read < count; ++k)
            Scan.IOBS[read++] = HeldCountOrRefuse(file, lineStart, static_cast<double>(StrToFloatPoint(items[k])) * yFactor);
    }
    if (read < count) {
        KeepCountsRead(Scan, static_cast<std::int64_t>(read), static_cast<std::int64_t>(count));
        return true;
    }
    // The counts the header asks for are read; the position of a data line after them still
    // tells whether the last line read held counts too many (or too few) for its place.
    for (std::streampos lineStart = file.tellg(); std::getline(file, line); lineStart = file.tellg()) {
        const std::vector<std::string_view> items = LineItems(line);
        if (items.empty()) continue;
        double position = 0;
        if (TryStrToFloatPoint(items[0], position))
            lines.LineAfterBlock(file, lineStart, position * xFactor, HalfLastDecimal(items[0]) * std::fabs(xFactor));
        break;
    }
    file.clear();
    return true;
}

// ---- Writing -------------------------------------------------------------------------------

void Line(std::string& text, std::string_view label, std::string_view value) {
    text += label;
    text += value;
    text += kLineEnd;
}

std::string Decimals(int decimals, float x) { return FloatToStrDecimals(decimals, x); }

std::string TitleLine(const TMeasurementParameter& Scan, std::size_t index) {
    return index < Scan.TITEL.size() ? Trim(Scan.TITEL[index]) : std::string();
}

// The anode name of the header; a code without a name (0 or beyond 10) gives an empty value.
std::string AnodeName(std::uint8_t anode) {
    return anode >= 1 && anode <= 10 ? AnodeMeterialToName(anode) : std::string();
}

}  // namespace

bool JcampDialect(std::istream& F, bool& Spaced) {
    std::string value;
    const auto matches = [&](bool spaced, const char* xUnit, const char* yUnit) {
        LabelReader r(F, spaced);
        return r.Find("##XUNITS= ", value) && value == xUnit && r.Find("##YUNITS= ", value) && value == yUnit &&
               r.Find("##FIRSTX= ", value) && r.Find("##LASTX= ", value) && r.Find("##NPOINTS= ", value);
    };
    Spaced = false;
    if (matches(false, kPlainXUnit, kPlainYUnit)) return true;
    if (matches(true, kSpacedXUnit, kSpacedYUnit)) {
        Spaced = true;
        return true;
    }
    return false;
}

void ImportJCAMP(TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status) {
    const std::string fileName = Scan.SCANNAME;
    ReadTextFile(Scan, kRawDataOrgJCAMP, 0, Status, [&](std::istream& file) {
        bool spaced = false;
        if (!JcampDialect(file, spaced)) {
            Status = kStatusReadFailed;
            ShowWarning(fileName + " " + ResText(Res::JcampNotValidScanFile));
            return;
        }
        LabelReader r(file, spaced);
        ReadLabels(r, Scan, Options);

        std::string value;
        double xFactor = 1;
        double yFactor = 1;
        if (r.Find("##XFACTOR= ", value)) xFactor = static_cast<double>(StrToFloatPoint(value));
        if (r.Find("##YFACTOR= ", value)) yFactor = static_cast<double>(StrToFloatPoint(value));
        if (r.Find("##FIRSTX= ", value)) Scan.STARTPOSITION = CheckedSingle(StrToFloatPoint(value) * xFactor);
        if (r.Find("##LASTX= ", value)) Scan.ENDPOSITION = CheckedSingle(StrToFloatPoint(value) * xFactor);
        if (r.Find("##NPOINTS= ", value)) Scan.NOOFDATAPOINTS = StrToInt(value);

        if (Scan.NOOFDATAPOINTS >= 3) {
            // Every count takes at least one byte of the file: a larger count is a damaged header.
            if (static_cast<std::uint64_t>(Scan.NOOFDATAPOINTS) > StreamSize(file) ||
                Scan.NOOFDATAPOINTS > kMaxScanPoints) {
                ReportReadError(fileName, kStatusReadFailed, Status);
                return;
            }
            Scan.STEP = CheckedSingle(CheckedDivide(static_cast<long double>(Scan.ENDPOSITION) - Scan.STARTPOSITION,
                                                    Scan.NOOFDATAPOINTS - 1));
            if (!ReadData(r, file, xFactor, yFactor, Scan)) Status = kStatusReadFailed;
        }
        if (Scan.NOOFDATAPOINTS < 3 || Status > 0) ReportTooFewPoints(Status);
    });
}

std::string ScanAxisToJcampUnit(std::uint8_t ScanAxis) {
    switch (ScanAxis) {
        case saTwoThetaOnly:
        case saTwoThetaOmega:
        case saGonio:
        case saStaticPSD: return kPlainXUnit;
        case saOmegaTwoTheta:
        case saOmegaOnly: return "Omega";
        case saPhi: return "Phi";
        case saPsi: return "Psi";
        case saQScan: return "Q";
        case saXScan: return "X";
        case saYScan: return "Y";
        case saZScan: return "Z";
        default: return std::string();
    }
}

std::string KAlphaStatusToJcampType(std::int32_t KAlphaStatus) {
    switch (KAlphaStatus) {
        case ksPureKA1: return "1";
        case ksPureKA2: return "2";
        case ksKA1AndKA2: return "*";
        default: return "O";
    }
}

void WriteJcampHeader(std::string& Text, const TMeasurementParameter& Scan, const TOptional& Options,
                      const std::string& Owner, bool IsPeaks) {
    const std::string stamp = DateTimeToText(GetClock().Now());
    const std::size_t blank = stamp.find(' ');
    const std::string date = stamp.substr(0, blank);
    const std::string time = blank == std::string::npos ? std::string() : stamp.substr(blank + 1);

    Line(Text, "##JCAMP-DX= ", "4.24 $$" + TitleLine(Scan, 0) + " " + TitleLine(Scan, 1));
    Line(Text, "##DATA TYPE= ", IsPeaks ? "XRD Peaks" : "XRD Scan");
    Line(Text, "##ORIGIN= ", ScanListCellText(Scan, seSource));
    Line(Text, "##OWNER= ", Owner);
    Line(Text, "##DATE= ", date);
    Line(Text, "##TIME= ", time);
    Line(Text, "##SAMPLE DESCRIPTION= ", Trim(Scan.SAMPLEIDENT.str()));
    Line(Text, "##SOURCE REFERENCE= ", kProductTitleAndVersion);
    // The label is optional: a scan without a temperature (the user took it away) goes without it.
    if (TemperatureGiven(Scan.TEMPERATURE)) Line(Text, "##TEMPERATURE= ", Decimals(2, Scan.TEMPERATURE));
    Line(Text, "##$WAVELENGTH ALPHA1= ", Decimals(5, Options.RADIATION));
    Line(Text, "##$WAVELENGTH ALPHA2= ", Decimals(5, Options.KALPHA2));
    Line(Text, "##$INTENSITY RATIO ALPHA2/ALPHA1= ", Decimals(5, Options.KA2KA1RATIO));
    Line(Text, "##$MONOCHROMATOR= ", Scan.PRIMMONOCHROM ? kYes : kNo);
    Line(Text, "##$SPINNING= ", Scan.SPINNING ? kYes : kNo);
    std::uint16_t voltage = 0;
    std::uint16_t current = 0;
    if (binaryscan::GeneratorValue(Scan.GENERATORSET, "kV", voltage))
        Line(Text, "##$GENERATOR VOLTAGE= ", IntToStr(voltage));
    if (binaryscan::GeneratorValue(Scan.GENERATORSET, "mA", current)) Line(Text, "##$TUBE CURRENT= ", IntToStr(current));
    Line(Text, "##$ANODE MATERIAL= ", AnodeName(Scan.ANODEMATERIAL));
    Line(Text, "##$SCAN TYPE= ", Trim(Scan.SCANTYPE.str()));
    Line(Text, "##$COUNT TIME= ", FormatFixedWidth(Scan.SCANSTEPTIME, 8, 2));
    Line(Text, "##$UPDATE DATE= ", date);
    Line(Text, "##$UPDATE TIME= ", time);
    Line(Text, "##$RECEIVING SLIT= ", Decimals(2, Scan.RECSLIT));
    Line(Text, "##$DIVERGENCE SLIT= ", Decimals(2, Scan.DIVSLIT));
    Line(Text, "##$ILLUMINATION LENGTH= ", FormatFixedWidth(Scan.IRRADIATEDLENGTH, 8, 2));
    Line(Text, "##$DIFFRACTOMETER= ", Trim(Scan.DIFFRTYPE.str()));
    Line(Text, "##$DIFFRAKTOMETER SYSTEM NUMBER= ", IntToStr(Scan.DIFFRNUMBER));
    Line(Text, "##XUNITS= ", ScanAxisToJcampUnit(Scan.SCANAXIS));
    Line(Text, "##YUNITS= ", kPlainYUnit);
}

void ExportJCAMPScan(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                     const std::string& Owner, std::int32_t& Status) {
    std::string text;
    Line(text, "##TITLE= ", FileNameOnly(FileName));
    WriteJcampHeader(text, Scan, Options, Owner, false);
    Line(text, "##XFACTOR= ", "1");
    Line(text, "##YFACTOR= ", "1");
    Line(text, "##FIRSTX= ", Decimals(4, Scan.STARTPOSITIONORG));
    Line(text, "##LASTX= ", Decimals(4, Scan.ENDPOSITIONORG));
    Line(text, "##NPOINTS= ", IntToStr(static_cast<std::int64_t>(Scan.IOBS.size())));
    Line(text, "##FIRSTY= ", IntToStr(Scan.IOBS.empty() ? 0 : Scan.IOBS.front()));
    Line(text, "##MINX= ", Decimals(4, Scan.STARTPOSITIONORG));
    Line(text, "##MAXX= ", Decimals(4, Scan.ENDPOSITIONORG));
    Line(text, "##MINY= ", IntToStr(Scan.IMINORG));
    Line(text, "##MAXY= ", IntToStr(Scan.IMAXORG));
    Line(text, "##XYDATA= ", kPlainDataForm);
    constexpr std::size_t kCountsPerLine = 5;
    for (std::size_t first = 0; first < Scan.IOBS.size(); first += kCountsPerLine) {
        const long double position =
            static_cast<long double>(Scan.STARTPOSITIONORG) + static_cast<long double>(first) * Scan.STEP;
        text += FormatFixedWidth(position, 6, 3);
        const std::size_t last = std::min(first + kCountsPerLine, Scan.IOBS.size());
        for (std::size_t i = first; i < last; ++i) text += " " + IntToStr(Scan.IOBS[i]);
        text += kLineEnd;
    }
    Line(text, "##END=", "");
    SaveScanFile(FileName, text, Status);
}

void ExportJCAMPPeaks(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                      const std::string& Owner, std::int32_t& Status, bool WriteExcluded, bool WriteIncluded,
                      const TPeakTable& Peaks) {
    const std::int32_t last = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    std::vector<std::int32_t> written;
    for (std::int32_t i = 1; i <= last; ++i)
        if (PeakIsWritten(Peaks, i, WriteExcluded, WriteIncluded)) written.push_back(i);
    if (written.empty()) {
        ShowWarning(ResText(Res::NoPeaksToExportTo) + ": " + FileNameOnly(FileName) + ".");
        return;
    }
    float minHeight = Peaks.PEAKHEIGHT[written.front()];
    float maxHeight = minHeight;
    for (const std::int32_t i : written) {
        minHeight = std::min(minHeight, Peaks.PEAKHEIGHT[i]);
        maxHeight = std::max(maxHeight, Peaks.PEAKHEIGHT[i]);
    }
    const std::int32_t first = written.front();
    const std::int32_t lastWritten = written.back();
    const auto count = static_cast<std::int64_t>(written.size());

    std::string text;
    Line(text, "##TITLE= ", FileNameOnly(FileName));
    WriteJcampHeader(text, Scan, Options, Owner, true);
    Line(text, "##XFACTOR= ", "1");
    Line(text, "##YFACTOR= ", "1");
    Line(text, "##FIRSTX= ", Decimals(4, Peaks.TWOTHETA[first]));
    Line(text, "##LASTX= ", Decimals(4, Peaks.TWOTHETA[lastWritten]));
    Line(text, "##DELTAX= ", Decimals(4, Scan.STEP));
    Line(text, "##NPOINTS= ", IntToStr(7 * count));
    Line(text, "##FIRSTY= ", IntToStr(RoundToInt64(Peaks.PEAKHEIGHT[first])));
    Line(text, "##MINX= ", Decimals(4, Peaks.TWOTHETA[first]));
    Line(text, "##MAXX= ", Decimals(4, Peaks.TWOTHETA[lastWritten]));
    Line(text, "##MINY= ", FormatFixedWidth(minHeight, 8, 2));
    Line(text, "##MAXY= ", FormatFixedWidth(maxHeight, 8, 2));
    Line(text, "##$MINIMUM PEAK ANGLE=", Decimals(4, Peaks.TWOTHETA[first]));
    Line(text, "##$MAXIMUM PEAK ANGLE=", Decimals(4, Peaks.TWOTHETA[lastWritten]));
    Line(text, "##NUMBER OF PEAKS=", IntToStr(count));
    Line(text, "$$Nr      Angle      Width     Height     Backgr     Signif     Types", "");
    std::int64_t number = 0;
    for (const std::int32_t i : written) {
        text += FormatIntWidth(++number, 4);
        text += FormatFixedWidth(Peaks.TWOTHETA[i], 11, 4);
        text += FormatFixedWidth(Peaks.TIPWIDTH[i], 11, 4);
        text += FormatFixedWidth(Peaks.PEAKHEIGHT[i], 11, 1);
        text += FormatFixedWidth(Peaks.PEAKBACKGR[i], 11, 1);
        text += FormatFixedWidth(Peaks.SIGNIFICANCE[i], 11, 2);
        text += "     " + KAlphaStatusToJcampType(Peaks.ALPHA2[i]);
        text += kLineEnd;
    }
    Line(text, "##END=", "");
    SaveScanFile(FileName, text, Status);
}

namespace {
// The save-as writers, for the source's author.
void WriteJcampScan(const std::string& FileName, WriteSource& Source, std::size_t Index, std::int32_t& Status) {
    ExportJCAMPScan(FileName, Source.Scans[Index], Source.Options, Source.Author, Status);
}

// A list of no chosen peak writes no file (the writer has said so), which the save must not take
// for a file written.
void WriteJcampPeaks(const std::string& FileName, WriteSource& Source, std::size_t, std::int32_t& Status) {
    Status = kStatusRefused;
    ExportJCAMPPeaks(FileName, Source.Scans[0], Source.Options, Source.Author, Status, Source.WriteExcludedPeaks,
                     Source.WriteIncludedPeaks, Source.Peaks);
}
}  // namespace

const FormatDescriptor kJdxFormat{"JDX", "JCAMP ASCII scan", {".JDX"}, ContentKind::Scans, nullptr,
                                  ReadWithOptions<ImportJCAMP>,
    {{WriterEntry{"JCAMP ASCII scan (*.JDX)", ".JDX", WriteKind::Scan,
                  kWriterFurtherScans, WriteJcampScan},
      WriterEntry{"JCAMP ASCII peaks (*.JDX)", ".JDX", WriteKind::Peaks,
                  0, WriteJcampPeaks}}}};
const FormatDescriptor kJcpFormat{"JCP", "JCAMP ASCII scan", {".JCP"}, ContentKind::Scans, nullptr,
                                  ReadWithOptions<ImportJCAMP>};

}  // namespace qv
