#include "formats/UdfFile.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <istream>
#include <limits>
#include <type_traits>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/BinaryScanFile.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

constexpr int kUdfCountsPerLine = 8;

// Drops the last two characters (the ",/" of a key line); shorter texts become empty.
std::string DropLastTwo(std::string_view text) {
    return std::string(text.substr(0, text.size() >= 2 ? text.size() - 2 : 0));
}

// The text up to its first ",", trimmed.
std::string UpToComma(std::string_view text) { return Trim(text.substr(0, text.find(','))); }

// The numeric characters of a text (KeepNumericChars) as a number; false when they are none.
bool NumericValue(std::string_view text, double& value) {
    return TryStrToFloatPoint(KeepNumericChars(text), value);
}

bool NumericValue(std::string_view text, float& value) {
    return asciiscan::TrySingle(KeepNumericChars(text), value);
}

// The same where the file must hold a number: a text without one raises Exception.
float RequiredNumericValue(std::string_view text) { return CheckedSingle(StrToFloatPoint(KeepNumericChars(text))); }

// A count of a count line: the decimal integer at the start of a value that is a number ("100.0"
// and "100.7" give 100, ".5" gives 0). A value that is no number ("2x9", "2nd") is no count,
// nor is one whose whole part no count can hold.
bool UdfCount(std::string_view text, std::int32_t& count) {
    const std::size_t sign = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    const std::size_t digits = text.find_first_not_of("0123456789", sign);
    if (digits == std::string_view::npos) return TryStrToInt(text, count);
    double value = 0;
    if (!TryStrToFloatPoint(text, value)) return false;
    if (digits == sign) {
        count = 0;
        return true;
    }
    return TryStrToInt(text.substr(0, digits), count);
}

// Reading steps 5 and 6: round((end - start) / step) + 1 counts, eight to a line. Reading stops at
// the end of the data (the closing "/" or the end of the file), so a header that promises more
// counts than the file holds never makes up counts or sizes anything beyond the file. Every line
// but the block's last holds eight counts and nothing else: a value that is no count, or a line
// that lost one, would move every count after it, so the file is refused with the line named.
void ReadUdfCounts(std::istream& F, TMeasurementParameter& Scan) {
    if (Scan.STEP == 0) throw ParseError(ResText(Res::ScanStepIsZero));
    const double intervals = (static_cast<double>(Scan.ENDPOSITION) - Scan.STARTPOSITION) / Scan.STEP;
    if (!std::isfinite(intervals)) throw ParseError("No point count in the header");
    const double n = RoundHalfEven(intervals);
    if (n < 0) return;
    if (n + 1 > static_cast<double>(kMaxScanPoints)) throw ParseError("Point count of the header out of range");
    const auto total = static_cast<std::int64_t>(n) + 1;

    Scan.IOBS.clear();
    CountLineCheck lines(kUdfCountsPerLine);
    std::string text;
    bool closed = false;  // the "/" after the last count was read
    while (!closed && static_cast<std::int64_t>(Scan.IOBS.size()) < total && !DocAtEnd(F)) {
        const std::streampos lineStart = F.tellg();
        std::size_t counts = 0;
        // The values of the line, each up to its "," or the end of the line.
        for (;;) {
            ReadUntilDelimiter(F, ',', text);
            const int next = F.peek();
            const bool lineEnd = next == '\r' || next == '\n' || next == std::char_traits<char>::eof();
            std::string_view value = TrimView(text);
            if (value.empty()) {
                if (lineEnd) break;  // after the last value ("...,  266,/" leaves nothing)
                RefuseDamagedCountLine(F, lineStart, CountLineFault::NotACount);
            }
            if (value.ends_with('/')) {
                closed = true;
                value = TrimView(value.substr(0, value.size() - 1));
                if (value.empty()) break;
            }
            std::int32_t count = 0;
            if (!UdfCount(value, count)) RefuseDamagedCountLine(F, lineStart);
            ++counts;
            if (static_cast<std::int64_t>(Scan.IOBS.size()) < total) {
                Scan.IOBS.push_back(count);
                ++Scan.NOOFDATAPOINTS;
            }
            if (closed || lineEnd) break;
        }
        SkipDocLine(F);
        if (counts > 0) lines.Line(F, lineStart, counts);
    }
}

void ReadUdf(std::istream& F, TMeasurementParameter& Scan, TOptional& Options, const TInstrumentDefaults& Defaults) {
    static constexpr std::string_view kKeys[] = {
        "SampleIdent",   "Title1",         "Title2",           "DiffrType",   "DiffrNumber",
        "LabdaAlpha1",   "LabdaAlpha2",    "RatioAlpha21",     "DivergenceSlit", "ReceivingSlit",
        "GeneratorVoltage", "TubeCurrent", "FileDateTime",
    };
    asciiscan::ReadHeaderKeys(F, kKeys, Scan, Options, Defaults, [&](std::string_view key, const std::string& line) {
        if (key == "RatioAlpha21") {
            if (asciiscan::ReadRatioLine(line, Options) && Options.KA2KA1RATIO < 0.001) {
                Options.MONOCHROM = true;
                Scan.PRIMMONOCHROM = true;
            }
        } else if (key == "DivergenceSlit") {
            if (line.find("Fixed") != std::string::npos) {
                Scan.DIVSLITTYPE = 0;
                asciiscan::FixedSlitSize(line, Scan.DIVSLIT);
            }
            if (asciiscan::IsAutomaticSlit(line)) {
                Scan.DIVSLITTYPE = 1;
                NumericValue(line, Scan.IRRADIATEDLENGTH);
            }
        }
    });

    if (asciiscan::ReadRangeLines(F, Scan, false) == asciiscan::HeaderEnd::RawScan) ReadUdfCounts(F, Scan);
    Scan.ENDPOSITION = CheckedSingle((Scan.NOOFDATAPOINTS - 1.0L) * Scan.STEP + Scan.STARTPOSITION);
    Options.RADIATIONTYPE = WavelengthToAnodeMaterial(Options.RADIATION);
    Scan.ANODEMATERIAL = Options.RADIATIONTYPE;
}

}  // namespace

// ---- Shared header reading -----------------------------------------------------------------

namespace asciiscan {

bool TrySingle(std::string_view Text, float& Value) {
    double v = 0;
    if (!TryStrToFloatPoint(Text, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    Value = static_cast<float>(v);
    return true;
}

bool FindLineContaining(std::istream& F, std::string_view Key, std::string& Line) {
    while (!DocAtEnd(F)) {
        Line = ReadDocLine(F);
        if (Line.find(Key) == std::string::npos) continue;
        // A key on the last line counts as missing, as the search ends with the file.
        if (!DocAtEnd(F)) return true;
        break;
    }
    F.clear();
    F.seekg(0);
    Line.clear();
    return false;
}

void PresetHeaderFields(TMeasurementParameter& Scan, const TInstrumentDefaults& Defaults) {
    Scan.NOOFDATAPOINTS = 0;
    Scan.SAMPLEIDENT.clear();
    Scan.TITEL.clear();
    Scan.OPERATOR.clear();
    Scan.DATETIME.clear();
    Scan.GENERATORSET.clear();
    Scan.DIFFRTYPE.clear();
    Scan.DIVSLIT = Defaults.DivergenceSlitSizeDegree;
    Scan.RECSLIT = 0;
}

void PresetScanFields(TMeasurementParameter& Scan, const TInstrumentDefaults& Defaults) {
    PresetHeaderFields(Scan, Defaults);
    Scan.SCANTYPE.clear();
    Scan.SCANSTEPTIME = -1;
    Scan.DIFFRNUMBER = -1;
}

void ReadHeaderKeys(std::istream& F, std::span<const std::string_view> Keys, TMeasurementParameter& Scan,
                    TOptional& Options, const TInstrumentDefaults& Defaults,
                    const std::function<void(std::string_view Key, const std::string& Line)>& ReadOther) {
    PresetScanFields(Scan, Defaults);
    SharedHeaderReader header;
    std::string line;
    for (const std::string_view key : Keys) {
        if (!FindLineContaining(F, key, line)) continue;
        if (!header.Read(key, line, Scan, Options)) ReadOther(key, line);
    }
}

bool ReadRatioLine(const std::string& Line, TOptional& Options) {
    float ratio = 0;
    if (!TrySingle(DocValue(Line, 15, 7), ratio)) return false;
    Options.STARTA2A1 = ratio;
    Options.KA2KA1RATIO = ratio;
    return true;
}

bool SharedHeaderReader::Read(std::string_view Key, const std::string& Line, TMeasurementParameter& Scan,
                              TOptional& Options) {
    double number = 0;
    if (Key == "SampleIdent") {
        Scan.SAMPLEIDENT = DropLastTwo(DocValue(Line, 13));
    } else if (Key == "Title1" || Key == "Title2") {
        const std::string title = DocValue(Line, 8);
        if (!title.empty()) Scan.TITEL.push_back(DropLastTwo(title));
    } else if (Key == "DiffrType") {
        Scan.DIFFRTYPE = DropLastTwo(DocValue(Line, 11));
    } else if (Key == "DiffrNumber") {
        if (NumericValue(DocValue(Line, 13), number)) Scan.DIFFRNUMBER = RoundToInt32(number);
    } else if (Key == "LabdaAlpha1") {
        NumericValue(DocValue(Line, 13), Options.RADIATION);
    } else if (Key == "LabdaAlpha2") {
        NumericValue(DocValue(Line, 13), Options.KALPHA2);
    } else if (Key == "ReceivingSlit") {
        NumericValue(DocValue(Line, 15), Scan.RECSLIT);
    } else if (Key == "GeneratorVoltage" || Key == "TubeCurrent") {
        // The value from its column up to the next ",": the writer's field, however many digits.
        const std::string text = UpToComma(DocValue(Line, Key == "TubeCurrent" ? 13 : 18));
        if (Key == "GeneratorVoltage") Voltage = text;
        else Scan.GENERATORSET = Voltage + " kV,  " + text + " mA";
    } else if (Key == "FileDateTime") {
        Scan.DATETIME = DropLastTwo(DocValue(Line, 14));
    } else {
        return false;
    }
    return true;
}

bool FixedSlitSize(const std::string& Line, float& Size) {
    return TrySingle(UpToComma(DocValue(Line, 22)), Size);
}

bool IsAutomaticSlit(const std::string& Line) {
    return UpperCase(Line).find("AUTOMATIC") != std::string::npos || Line.find("ADS") != std::string::npos;
}

HeaderEnd ReadRangeLines(std::istream& F, TMeasurementParameter& Scan, bool PeakFile) {
    while (!DocAtEnd(F)) {
        const std::string line = ReadDocLine(F);
        const std::string head = DocHead(line, 7);
        if (head == "RawScan") return HeaderEnd::RawScan;
        if (PeakFile && head == "Peaks,/") return HeaderEnd::Peaks;
        if (head == "ScanTyp") {
            Scan.SCANTYPE = Trim(DropLastTwo(DocValue(line, 10)));
        } else if (head == "DataAng") {
            // Start and end, each up to the next ",".
            const std::string values = DocValue(line, 16);
            const std::size_t comma = values.find(',');
            const std::string start = values.substr(0, comma);
            const std::string end = comma == std::string::npos ? std::string() : UpToComma(values.substr(comma + 1));
            Scan.STARTPOSITION = RequiredNumericValue(start);
            Scan.ENDPOSITION = RequiredNumericValue(end);
        } else if (head == "ScanSte") {
            // The value up to its ",": the writers of the format give the step as many
            // decimals as it has ("    0.0001"), wider than the eight characters of our own.
            const std::string value = UpToComma(DocValue(line, 14));
            if (DocValue(line, 8, 6) == "pSize,") {
                Scan.STEP = RequiredNumericValue(value);
            } else {
                float time = 0;
                const bool valid = NumericValue(value, time);
                Scan.SCANTIME = time;
                if (valid) Scan.SCANSTEPTIME = time;
            }
        }
    }
    return HeaderEnd::EndOfFile;
}

// ---- Shared header writing -----------------------------------------------------------------

std::string IdentLines(const TMeasurementParameter& Scan) {
    const std::string title1 = Scan.TITEL.empty() ? std::string() : Trim(Scan.TITEL[0]);
    const std::string title2 = Scan.TITEL.size() < 2 ? std::string() : Scan.TITEL[1];
    std::string s;
    s.append("SampleIdent,").append(Trim(Scan.SAMPLEIDENT.str())).append(",/").append(kLineEnd);
    s.append("Title1,").append(title1).append(",/").append(kLineEnd);
    s.append("Title2,").append(title2).append(",/").append(kLineEnd);
    s.append("DiffrType,").append(Trim(Scan.DIFFRTYPE.str())).append(",/").append(kLineEnd);
    s.append("DiffrNumber,  ").append(IntToStr(Scan.DIFFRNUMBER)).append(",/").append(kLineEnd);
    return s;
}

std::string AnodeLine(float Lambda) {
    const std::uint8_t anode = WavelengthToAnodeMaterial(Lambda);
    const std::string symbol = anode == kAnodeOther ? std::string("Special") : AnodeMeterialToName(anode);
    return "Anode," + symbol + ",/" + kLineEnd;
}

std::string WavelengthLine(std::string_view Key, float Value) {
    return std::string(Key) + "," + FormatFixedWidth(Value, 8, 5) + ",/" + kLineEnd;
}

std::string SlitLines(const TMeasurementParameter& Scan) {
    std::string s;
    if (Scan.DIVSLITTYPE == 1) {
        s.append("DivergenceSlit,Automatic,").append(IntToStr(RoundToInt32(Scan.IRRADIATEDLENGTH)));
    } else {
        const float size = Scan.DIVSLIT < 0.01f ? 0.5f : Scan.DIVSLIT;
        s.append("DivergenceSlit,Fixed,").append(FormatFixedWidth(size, 5, 2));
    }
    s.append(",/").append(kLineEnd);
    const float recSlit = Scan.RECSLIT < 0.0001f ? 0.1f : Scan.RECSLIT;
    s.append("ReceivingSlit,").append(FormatFixedWidth(recSlit, 5, 2)).append(",/").append(kLineEnd);
    return s;
}

std::string GeneratorRangeAndTimeLines(const TMeasurementParameter& Scan) {
    // The tube voltage and current: the integers right before "kV" and "mA"; "0" without them.
    std::uint16_t kV = 0, mA = 0;
    if (!Trim(Scan.GENERATORSET.str()).empty()) {
        binaryscan::GeneratorValue(Scan.GENERATORSET, "kV", kV);
        binaryscan::GeneratorValue(Scan.GENERATORSET, "mA", mA);
    }
    const double start = Scan.STARTPOSITIONORG;
    const double end = (static_cast<double>(Scan.IOBS.size()) - 1) * Scan.STEP + start;
    const std::string scanType = Trim(Scan.SCANTYPE.str());
    const float stepTime = Scan.SCANSTEPTIME < 0.0001f ? 1.0f : Scan.SCANSTEPTIME;

    std::string s;
    s.append("GeneratorVoltage,  ").append(IntToStr(kV)).append(",/").append(kLineEnd);
    s.append("TubeCurrent,  ").append(IntToStr(mA)).append(",/").append(kLineEnd);
    s.append("FileDateTime, ").append(Trim(Scan.DATETIME.str())).append(",/").append(kLineEnd);
    s.append("DataAngleRange,")
        .append(FormatFixedWidth(start, 9, 4))
        .append(",")
        .append(FormatFixedWidth(end, 9, 4))
        .append(",/")
        .append(kLineEnd);
    // A detector's step takes the decimals it needs: the reader counts the points from it.
    s.append("ScanStepSize,").append(FixedWidthKeepingValue(Scan.STEP, 8, 3, 0)).append(",/").append(kLineEnd);
    s.append("ScanType,").append(scanType.empty() ? std::string("STEP") : scanType).append(",/").append(kLineEnd);
    s.append("ScanStepTime,  ").append(FormatFixedWidth(stepTime, 2, 2)).append(",/").append(kLineEnd);
    return s;
}

}  // namespace asciiscan

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ExportUDF), ScanWriter>);


void ImportUDF(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgUDF, 2, Status, [&](std::istream& F) { ReadUdf(F, Scan, Options, Defaults.Instrument); });
}

namespace {
void ParseUdfFile(StagingDocument& Doc, const ReaderDefaults& Defaults, const FileBytes& Content, std::int32_t& Status) {
    TMeasurementParameter& scan = Doc.Scans[0];
    ReadTextFile(
        scan, kRawDataOrgUDF, 2, Status,
        [&](std::istream& F) { ReadUdf(F, scan, Doc.Options, Defaults.Instrument); }, &Content);
}
}  // namespace

// ---- Writing -------------------------------------------------------------------------------

void ExportUDF(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status) {
    const TubeWavelengths lines = WriterWavelengths(Scan.ANODEMATERIAL, Options);
    float k1 = lines.KAlpha1, k2 = lines.KAlpha2;
    // The scan measured with the document's radiation (or with a wavelength of no anode: a
    // synchrotron, neutrons) gets the document's wavelengths as they stand: the anode's table
    // values in their place would give every reader of the file other d-spacings.
    const std::uint8_t anode = KnownAnodeOrOther(Scan.ANODEMATERIAL);
    if ((anode == kAnodeOther || anode == WavelengthToAnodeMaterial(Options.RADIATION)) &&
        std::isfinite(Options.RADIATION) && Options.RADIATION > 0) {
        k1 = Options.RADIATION;
        k2 = std::isfinite(Options.KALPHA2) && Options.KALPHA2 > 0 ? Options.KALPHA2 : k1;
    }

    std::string s = asciiscan::IdentLines(Scan);
    s += asciiscan::AnodeLine(k1);
    s += asciiscan::WavelengthLine("LabdaAlpha1", k1);
    s += asciiscan::WavelengthLine("LabdaAlpha2", k2);
    s += asciiscan::WavelengthLine("RatioAlpha21", Options.KA2KA1RATIO);
    s += asciiscan::SlitLines(Scan);
    s.append(Options.MONOCHROM ? "MonochromatorUsed,YES ,/" : "MonochromatorUsed,NO  ,/").append(kLineEnd);
    s += asciiscan::GeneratorRangeAndTimeLines(Scan);
    s.append("RawScan").append(kLineEnd);

    // Eight counts a line; the last count keeps its "," before a "/" on the same line, unless it
    // completed a line, when "/" stands on a line of its own.
    for (std::size_t i = 0; i < Scan.IOBS.size(); ++i) {
        s += FormatIntWidth(Scan.IOBS[i], 8);
        s += i % kUdfCountsPerLine == kUdfCountsPerLine - 1 ? kLineEnd : ",";
    }
    s.append("/").append(kLineEnd);
    SaveScanFile(FileName, s, Status);
}

const FormatDescriptor kUdfFormat{"UDF", "KELVORN ASCII scan", {".UDF"}, ContentKind::Scans, nullptr,
                                  ReadWithDefaults<ImportUDF>,
    {{WriterEntry{"KELVORN ASCII scan (*.UDF)", ".UDF", WriteKind::Scan,
                  kWriterTextScan | kWriterFurtherScans, WriteScanWithOptions<ExportUDF>}}},
                                  ParseUdfFile};

}  // namespace qv
