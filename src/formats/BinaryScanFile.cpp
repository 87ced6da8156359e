#include "formats/BinaryScanFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/Anodes.h"
#include "core/Enums.h"
#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/LittleEndian.h"
#include "formats/ScanFileConventions.h"
#include "numerics/ScanOperations.h"

namespace qv {

namespace {

// ---- Tables of the header codes ------------------------------------------------------------

struct DiffractometerType {
    const char* Name;
    float Radius;  // 0: the radius stays as it was
};

// Byte 84; code 4 is "Undefined" and leaves the radius.
constexpr DiffractometerType kDiffractometerTypes[6] = {
    {"KT4200", 173}, {"KT4100", 173}, {"KT4300", 150}, {"KT4400", 173}, {"Undefined", 0}, {"KT4500", 200},
};

// Byte 85, codes 0..4: the anode material (Anodes.h) whose wavelengths the code stands for.
// Code 5 stands for the user's default wavelengths.
constexpr std::uint8_t kAnodeMaterials[5] = {1, 2, 3, 6, 5};  // Cu, Mo, Co, Fe, Cr
constexpr std::uint8_t kUserWavelengthsAnode = 5;

// Byte 87, codes 1..8: fixed divergence slits in degrees. Type 5 halves the size with each
// code, except that the writers write a 1/6 degree slit as code 6, which the scan reader
// takes as 0.125 degrees and the peak reader as 1/6 degree.
constexpr float kDivSlitsTypes1And3[8] = {1.0f / 30, 1.0f / 12, 1.0f / 6, 0.25f, 0.5f, 1, 2, 4};
constexpr float kDivSlitsType5[8] = {4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
constexpr float kDivSlitsType5Written[8] = {4, 2, 1, 0.5f, 0.25f, 1.0f / 6, 0.0625f, 0.03125f};
constexpr std::uint8_t kDefaultDivSlitCode = 4;

// Byte 121: receiving slits by diffractometer type; type 5 stores the size / 0.05.
constexpr float kRecSlitsTypes1And3[8] = {0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.75f, 1.2f, 1.8f};
constexpr float kRecSlitsType2[4] = {0.05f, 0.1f, 0.2f, 0.3f};
constexpr float kRecSlitsType0[2] = {0.1f, 0.3f};  // read by the scan reader only

bool HasSlitTable(std::uint8_t type) { return type == 1 || type == 3 || type == 5; }

std::span<const float> RecSlitTable(std::uint8_t type, bool scanReader) {
    switch (type) {
        case 1:
        case 3: return kRecSlitsTypes1And3;
        case 2: return kRecSlitsType2;
        case 0: return scanReader ? std::span<const float>(kRecSlitsType0) : std::span<const float>();
        default: return {};
    }
}

// The code of the table entry within `tolerance` of `size`, or -1.
int FindCode(std::span<const float> table, float size, float tolerance, int firstCode) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (SameWithin(table[i], size, tolerance)) return firstCode + static_cast<int>(i);
    return -1;
}

// The code the writers give a fixed slit of a type with a slit table, or -1 when the table
// has no size within 0.001 of it. A 0.125 degree slit of type 5 is written as code 6 as well:
// the scan reader reads that code as 0.125 degrees, while the code 4 kept for a size without
// a code would read back as 0.5 degrees. Not so in a peak file (PeakFile), whose reader takes
// code 6 as 1/6 degree.
int WrittenDivSlitCode(std::uint8_t type, float size, bool PeakFile) {
    if (type != 5) return FindCode(kDivSlitsTypes1And3, size, 0.001f, 1);
    const int code = FindCode(kDivSlitsType5Written, size, 0.001f, 1);
    return code > 0 || PeakFile ? code : FindCode(kDivSlitsType5, size, 0.001f, 1);
}

// ---- Number conversions --------------------------------------------------------------------

float ScanToSingle(double x) {
    if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
    if (x > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (x < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

// Rounded (halves to even) and held within the field's range.
template <typename T>
T RoundToField(double x) {
    if (std::isnan(x)) return 0;
    const double r = std::nearbyint(x);
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

std::uint8_t RawDataOriginOfFile(const std::string& fileName) {
    const std::string ext = UpperExtensionOf(fileName);
    if (ext == ".SD") return kRawDataOrgSD;
    if (ext == ".FP") return kRawDataOrgFP;
    return kRawDataOrgRD;
}

// Byte 126: 0 is a step scan, any other value (a blank too) a continuous one.
bool IsContinuous(const TBinaryScanHeader& h) { return h.ScanMode != 0; }

bool AllBlank(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + size),
                       [](std::uint8_t b) { return b == ' '; });
}

template <std::size_t N>
void Blank(std::array<char, N>& field) {
    field.fill(' ');
}

}  // namespace

// ---- Header --------------------------------------------------------------------------------

namespace {

// Every field of the header once, in file order: the encoder and the decoder both walk this list,
// so they cannot drift apart. Header is TBinaryScanHeader or const TBinaryScanHeader.
template <typename Header, typename Visitor>
void VisitHeaderFields(Header& h, Visitor&& v) {
    v(h.Version);             // 0
    v(h.Kind);                // 2
    v(h.Title1);              // 4
    v(h.Title2);              // 44
    v(h.DiffractometerType);  // 84
    v(h.Anode);
    v(h.Reserved86);
    v(h.DivergenceSlit);
    v(h.IrradiatedLength);  // 88
    v(h.TubeVoltage);
    v(h.TubeCurrent);
    v(h.KAlpha1);  // 94
    v(h.KAlpha2);
    v(h.KAlpha2Ratio);  // 110
    v(h.Spinning);      // 118
    v(h.Reserved119);
    v(h.Reserved120);
    v(h.ReceivingSlit);
    v(h.Date);      // 122
    v(h.Time);      // 124
    v(h.ScanMode);  // 126
    v(h.Reserved127);
    v(h.StepWord);  // 128
    v(h.StartWord);
    v(h.EndWord);
    v(h.TimePerStep);  // 134
    v(h.MaxCount);
    v(h.FileName);  // 138
    v(h.SampleIdent);
    v(h.Reserved166);
    v(h.Reserved168);
    v(h.Reserved170);
    v(h.Reserved171);
    v(h.Reserved172);
    v(h.Reserved180);
    v(h.Reserved188);
    v(h.Reserved196);
    v(h.PeakCount);        // 204
    v(h.TemperatureUnit);  // 206
    v(h.Reserved207);
    v(h.Temperature);  // 208
    v(h.Reserved210);
    v(h.KAlpha2Stripped);  // 212
    v(h.Reserved213);
    v(h.Step);   // 214
    v(h.Start);  // 222
    v(h.End);    // 230
    v(h.ScanAxis);
    v(h.Reserved239);
    v(h.Reserved247);
    v(h.Reserved248);  // 248
}

struct FieldWriter {
    LittleEndianWriter& w;
    void operator()(std::uint8_t v) const { w.U8(v); }
    void operator()(std::uint16_t v) const { w.U16(v); }
    void operator()(std::int16_t v) const { w.I16(v); }
    void operator()(double v) const { w.F64(v); }
    template <typename T, std::size_t N>
    void operator()(const std::array<T, N>& field) const {
        w.Bytes(std::span<const T>(field));
    }
};

struct FieldReader {
    LittleEndianReader& r;
    void operator()(std::uint8_t& v) const { v = r.U8(); }
    void operator()(std::uint16_t& v) const { v = r.U16(); }
    void operator()(std::int16_t& v) const { v = r.I16(); }
    void operator()(double& v) const { v = r.F64(); }
    template <typename T, std::size_t N>
    void operator()(std::array<T, N>& field) const {
        r.Bytes(std::span<T>(field));
    }
};

}  // namespace

BinaryScanHeaderBytes EncodeBinaryScanHeader(const TBinaryScanHeader& h) {
    BinaryScanHeaderBytes bytes{};
    LittleEndianWriter w(bytes);
    VisitHeaderFields(h, FieldWriter{w});
    QV_ASSERT(w.Offset() == kBinaryScanHeaderSize, "Binary scan header is not 250 bytes");
    return bytes;
}

TBinaryScanHeader DecodeBinaryScanHeader(std::span<const std::uint8_t, kBinaryScanHeaderSize> bytes) {
    TBinaryScanHeader h;
    LittleEndianReader r(bytes);
    VisitHeaderFields(h, FieldReader{r});
    QV_ASSERT(r.Offset() == kBinaryScanHeaderSize, "Binary scan header is not 250 bytes");
    return h;
}

void InitBinaryScanHeader(TBinaryScanHeader& h) {
    h = TBinaryScanHeader{};
    h.Version = {'V', '3'};
    h.Kind = {'R', 'D'};
    Blank(h.Title1);
    Blank(h.Title2);
    h.DiffractometerType = 5;
    h.Anode = 0;
    h.Reserved86 = 1;
    h.DivergenceSlit = kDefaultDivSlitCode;
    h.IrradiatedLength = 10;
    h.TubeVoltage = 45;
    h.TubeCurrent = 40;
    h.KAlpha1 = 1.540598;
    h.KAlpha2 = 1.544426;
    h.KAlpha2Ratio = 0.5;
    h.Reserved120 = 1;
    h.Reserved127 = 70;
    Blank(h.FileName);
    Blank(h.SampleIdent);
    h.Reserved170 = 1;
    h.Reserved172 = 0.0;
    h.Reserved180 = 1.0;
    h.Reserved188 = 2.0;
    h.Reserved196 = 0.6;
    h.Reserved210 = 3;
    h.Reserved213 = 48;
    Blank(h.Reserved248);
}

// ---- Codes ---------------------------------------------------------------------------------

std::uint8_t BinaryScanAxisToScanAxis(std::uint8_t Code) {
    switch (Code) {
        case 1: return saTwoThetaOmega;
        case 2: return saTwoThetaOnly;
        case 3: return saOmegaOnly;
        default: return saGonio;
    }
}

std::uint8_t ScanAxisToBinaryScanAxis(std::uint8_t Axis) {
    switch (Axis) {
        case saTwoThetaOnly: return 2;
        case saTwoThetaOmega: return 1;
        case saOmegaOnly: return 3;
        default: return 0;
    }
}

std::uint16_t EncodeBinaryCount(double Count) {
    return RoundToField<std::uint16_t>(std::sqrt(std::max(0.0, Count)) / 0.1);
}

std::int32_t DecodeBinaryCount(std::uint16_t Word) {
    // (Word * 0.1)^2 computed exactly as Word^2 / 100 and rounded in integers: no square ends
    // in 50, so the quotient never lies on a half and adding 50 before dividing rounds it.
    const std::uint64_t w = Word;
    return static_cast<std::int32_t>((w * w + 50) / 100);
}

namespace binaryscan {

BlankHeaderFields FindBlankHeaderFields(std::span<const std::uint8_t, kBinaryScanHeaderSize> Bytes) {
    BlankHeaderFields blanks;
    blanks.KAlpha2Ratio = AllBlank(Bytes, 110, 8);
    blanks.Spinning = AllBlank(Bytes, 118, 1);
    blanks.Date = AllBlank(Bytes, 122, 2);
    blanks.Time = AllBlank(Bytes, 124, 2);
    blanks.ScanMode = AllBlank(Bytes, 126, 1);
    blanks.TimePerStep = AllBlank(Bytes, 134, 2);
    blanks.Temperature = AllBlank(Bytes, 208, 2);
    return blanks;
}

bool OpenAndReadHeader(const std::string& FileName, BinaryInputFile& File, TBinaryScanHeader& Header,
                       BlankHeaderFields& Blanks, std::int32_t& Status, bool NameShortHeader) {
    if (const std::int32_t code = File.Open(FileName); code != 0) {
        ReportOpenFailure(code, FileName, Status);
        return false;
    }
    BinaryScanHeaderBytes bytes{};
    if (!File.ReadAt(0, bytes)) {
        // Named (NameShortHeader): how much of the header the file holds; an empty file is named
        // as such by the opener.
        if (!NameShortHeader || File.Size() == 0) {
            ReportReadError(FileName, kStatusRefused, Status);
            return false;
        }
        ReportReadError(FileName, kStatusRefused, Status,
                        ResText(Res::BinFileHeader) + ": " + ResText(Res::BinHeaderEndsAfter) + " " +
                            IntToStr(static_cast<std::int64_t>(std::min<std::uint64_t>(File.Size(), bytes.size()))) +
                            " " + ResText(Res::BinOfIts) + " " + IntToStr(static_cast<std::int64_t>(bytes.size())) +
                            " " + ResText(Res::BinBytes));
        return false;
    }
    Header = DecodeBinaryScanHeader(bytes);
    Blanks = FindBlankHeaderFields(bytes);
    return true;
}

bool OpenAndReadHeader(const std::string& FileName, BinaryInputFile& File, TBinaryScanHeader& Header,
                       std::int32_t& Status) {
    BlankHeaderFields blanks;
    return OpenAndReadHeader(FileName, File, Header, blanks, Status);
}

float DivergenceSlitSize(std::uint8_t DiffractometerType, std::uint8_t Code, bool PeakReader) {
    if (Code < 1 || Code > 8) return 0;
    if (DiffractometerType == 1 || DiffractometerType == 3) return kDivSlitsTypes1And3[Code - 1];
    if (DiffractometerType == 5) return (PeakReader ? kDivSlitsType5Written : kDivSlitsType5)[Code - 1];
    return 0;
}

bool GeneratorValue(const std::string& Generator, const std::string& Unit, std::uint16_t& Value) {
    const std::size_t unitPos = Generator.find(Unit);
    if (unitPos == std::string::npos) return false;
    std::size_t end = unitPos;
    while (end > 0 && Generator[end - 1] == ' ') --end;
    std::size_t begin = end;
    while (begin > 0) {
        const char c = Generator[begin - 1];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) break;
        --begin;
    }
    std::int32_t v = 0;
    if (begin == end || !TryStrToInt(std::string_view(Generator).substr(begin, end - begin), v)) return false;
    if (v < 0 || v > 65535) return false;
    Value = static_cast<std::uint16_t>(v);
    return true;
}

void ReadCommonHeaderFields(const TBinaryScanHeader& h, const BlankHeaderFields& Blanks, bool PeakFile,
                            const TInstrumentDefaults& defaults, TMeasurementParameter& Scan, TOptional& Options) {

    Scan.TITEL.clear();
    for (const auto* title : {&h.Title1, &h.Title2}) {
        const std::string text = Trim(CharArrayToStr(*title));
        if (!text.empty()) Scan.TITEL.push_back(text);
    }

    // Diffractometer type: the scan reader counts unknown types as "Undefined", the peak reader
    // leaves type and radius as they were.
    std::uint8_t type = h.DiffractometerType;
    if (type > 5 && !PeakFile) type = 4;
    if (type <= 5) {
        Scan.DIFFRTYPE = kDiffractometerTypes[type].Name;
        if (kDiffractometerTypes[type].Radius > 0) Scan.GONIORADIUS = kDiffractometerTypes[type].Radius;
    }

    // Anode; codes above 5 change nothing.
    if (h.Anode <= kUserWavelengthsAnode) {
        const std::uint8_t material = h.Anode < kUserWavelengthsAnode ? kAnodeMaterials[h.Anode] : kAnodeOther;
        const TubeWavelengths lines = AnodeWavelengths(material, defaults);
        const float k1 = lines.KAlpha1, k2 = lines.KAlpha2, kb = lines.KBeta;
        Options.RADIATION = k1;
        Options.KALPHA2 = k2;
        Options.KBETA = kb;
        const std::uint8_t code = h.Anode < kUserWavelengthsAnode ? material : WavelengthToAnodeMaterial(k1);
        Options.RADIATIONTYPE = code;
        Scan.ANODEMATERIAL = code;
    }

    // Divergence slit.
    if (!PeakFile) Scan.DIVSLITTYPE = h.DivergenceSlit == 0 ? 1 : 0;
    if (HasSlitTable(type)) {
        if (h.DivergenceSlit == 0) {
            Scan.DIVSLIT = defaults.DivergenceSlitSizeDegree;
            Scan.DIVSLITTYPE = 1;
        } else if (h.DivergenceSlit <= 8) {
            Scan.DIVSLIT = DivergenceSlitSize(type, h.DivergenceSlit, PeakFile);
            Scan.DIVSLITTYPE = 0;
        }
    }
    if (Scan.DIVSLITTYPE == 1 && (PeakFile || h.IrradiatedLength > 0.0001))
        Scan.IRRADIATEDLENGTH = h.IrradiatedLength;

    Scan.GENERATORSET = IntToStr(h.TubeVoltage) + " kV, " + IntToStr(h.TubeCurrent) + " mA";
    if (!Blanks.TimePerStep) Scan.SCANSTEPTIME = static_cast<float>(h.TimePerStep * 0.05);

    // Receiving slit.
    if (type == 5) {
        Scan.RECSLIT = static_cast<float>(h.ReceivingSlit * 0.05);
    } else {
        const auto table = RecSlitTable(type, !PeakFile);
        if (h.ReceivingSlit < table.size()) Scan.RECSLIT = table[h.ReceivingSlit];
    }

    // A date word of 0 (month and day 0, as a writer that sets no date leaves it) is no date.
    if (!Blanks.Date && h.Date != 0) {
        const int year = h.Date / 512 + 1900;
        const int month = (h.Date % 512) / 32;
        const int day = h.Date % 32;
        std::string dateTime = IntToStr(month) + "/" + IntToStr(day) + "/" + IntToStr(year);
        if (!Blanks.Time) {
            const int minutes = h.Time % 60;
            dateTime += " " + IntToStr(h.Time / 60) + ":" + (minutes < 10 ? "0" : "") + IntToStr(minutes);
        }
        Scan.DATETIME = dateTime;
    }

    Scan.SAMPLEIDENT = CharArrayToStr(h.SampleIdent);
    Scan.SCANTYPE = IsContinuous(h) ? "CONTINUOUS" : "STEP";
}

void WriteCommonHeaderFields(const std::string& FileName, const TMeasurementParameter& Scan,
                             const TOptional& Options, TBinaryScanHeader& h, bool PeakFile) {
    if (Scan.TITEL.size() > 0) StrToCharBuffer(Scan.TITEL[0], h.Title1);
    if (Scan.TITEL.size() > 1) StrToCharBuffer(Scan.TITEL[1], h.Title2);

    h.DiffractometerType = 4;
    for (std::uint8_t code = 0; code <= 5; ++code)
        if (code != 4 && Scan.DIFFRTYPE.str() == kDiffractometerTypes[code].Name) h.DiffractometerType = code;

    h.Anode = kUserWavelengthsAnode;
    for (std::uint8_t code = 0; code < kUserWavelengthsAnode; ++code) {
        if (SameWithin(kAnodeTable[kAnodeMaterials[code] - 1].KAlpha1, Options.RADIATION, 0.0001f)) {
            h.Anode = code;
            break;
        }
    }

    const std::uint8_t type = h.DiffractometerType;
    if (HasSlitTable(type)) {
        if (Scan.DIVSLITTYPE == 1) {
            h.DivergenceSlit = 0;
        } else {
            const int code = WrittenDivSlitCode(type, Scan.DIVSLIT, PeakFile);
            if (code > 0) h.DivergenceSlit = static_cast<std::uint8_t>(code);
        }
    }
    h.IrradiatedLength = RoundToField<std::uint16_t>(Scan.IRRADIATEDLENGTH);

    if (!Trim(Scan.GENERATORSET.str()).empty()) {
        binaryscan::GeneratorValue(Scan.GENERATORSET, "kV", h.TubeVoltage);
        binaryscan::GeneratorValue(Scan.GENERATORSET, "mA", h.TubeCurrent);
    }
    h.TimePerStep = RoundToField<std::uint16_t>(Scan.SCANSTEPTIME / 0.05);

    if (type == 5) {
        const double code = RoundHalfEven(Scan.RECSLIT / 0.05);
        if (code >= 0 && code <= 255) h.ReceivingSlit = static_cast<std::uint8_t>(code);
    } else if (type == 1 || type == 2 || type == 3) {
        const int code = FindCode(RecSlitTable(type, false), Scan.RECSLIT, 0.001f, 0);
        if (code >= 0) h.ReceivingSlit = static_cast<std::uint8_t>(code);
    }

    const std::string name = FileNameOnly(FileName);
    StrToCharBuffer(std::string_view(name).substr(0, name.find('.')), h.FileName);
    StrToCharBuffer(Scan.SAMPLEIDENT.str(), h.SampleIdent);

    const std::string scanType = UpperCase(Trim(Scan.SCANTYPE.str()));
    if (scanType == "STEP") h.ScanMode = 0;
    else if (scanType == "CONTINUOUS") h.ScanMode = 1;

    double start = Scan.STARTPOSITIONORG;
    double end = Scan.ENDPOSITIONORG;
    const double step = Scan.STEP;
    if (scanType == "CONTINUOUS") {
        start -= step / 2;
        end += step / 2;
    }
    h.Start = start;
    h.End = end;
    h.Step = step;
    h.StartWord = RoundToField<std::int16_t>(start * 200);
    h.EndWord = RoundToField<std::int16_t>(end * 200);
    h.StepWord = RoundToField<std::int16_t>(step * 200);
}

}  // namespace binaryscan

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ExportBinaryScan), ScanWriter>);


void ImportBinaryScan(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults,
                      std::int32_t& Status) {
    Status = kStatusOK;
    const std::string fileName = Scan.SCANNAME;
    BinaryInputFile file;
    TBinaryScanHeader h;
    binaryscan::BlankHeaderFields blanks;
    if (!binaryscan::OpenAndReadHeader(fileName, file, h, blanks, Status)) return;

    Scan.DIFFRNUMBER = 1;
    Scan.RAWDATAORG = RawDataOriginOfFile(fileName);
    binaryscan::ReadCommonHeaderFields(h, blanks, false, Defaults.Instrument, Scan, Options);

    if (!blanks.KAlpha2Ratio) {
        const double ratio = std::fabs(h.KAlpha2Ratio);
        if (ratio > 1.5e-45 && ratio < 3.4e38) {
            Options.KA2KA1RATIO = static_cast<float>(h.KAlpha2Ratio);
            Options.STARTA2A1 = static_cast<float>(h.KAlpha2Ratio);
        }
        if (h.KAlpha2Ratio < 0.001) {
            Options.MONOCHROM = true;
            Scan.PRIMMONOCHROM = true;
        }
    }
    // A blank spinner byte is not given: the spinner stays off, as the writers' 0 says.
    Scan.SPINNING = !blanks.Spinning && h.Spinning != 0;
    // Instruments without a temperature stage leave the word 0 (the same as a blank field): the
    // file holds no temperature, not 0 degrees or 0 kelvin, and the scan keeps the instrument
    // default it was set up with.
    if (!blanks.Temperature && h.Temperature != 0)
        Scan.TEMPERATURE = static_cast<float>(h.Temperature / 10.0 - (h.TemperatureUnit != 0 ? 273.15 : 0.0));
    Scan.SCANAXIS = BinaryScanAxisToScanAxis(h.ScanAxis);

    double step, start, end;
    if (h.End > 0.1) {
        step = h.Step;
        start = h.Start;
        end = h.End;
    } else {
        step = h.StepWord / 200.0;
        start = h.StartWord / 200.0;
        end = h.EndWord / 200.0;
    }
    if (!std::isfinite((end - start) / step)) {
        Status = kStatusRefused;
        ShowWarning(ResText(Res::NoDataPointsToLoad));
        return;
    }
    // A continuous scan counts over intervals; its points lie at their centres.
    if (IsContinuous(h)) {
        start += step / 2;
        end -= step / 2;
    }
    Scan.STEP = ScanToSingle(step);
    Scan.STARTPOSITION = ScanToSingle(start);
    Scan.ENDPOSITION = ScanToSingle(end);
    Scan.STARTPOSITIONORG = Scan.STARTPOSITION;
    Scan.ENDPOSITIONORG = Scan.ENDPOSITION;

    const std::int64_t headerCount = HeaderPointCount(Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP);
    if (headerCount < 0) {
        Status = kStatusRefused;
        ShowWarning(ResText(Res::NoDataPointsToLoad));
        return;
    }
    // A damaged header never sizes an array beyond what the file holds. Data that end before
    // the header's range (an aborted measurement) are kept as far as they go, with a warning,
    // and the range ends at the last point read; a file without any data word is refused.
    const std::uint64_t dataOffset =
        CharArrayToStr(h.Version) == "V5" ? kBinaryScanDataOffsetV5 : kBinaryScanDataOffset;
    const std::uint64_t wordsInFile = file.Size() > dataOffset ? (file.Size() - dataOffset) / 2 : 0;
    std::int64_t count = headerCount;
    if (static_cast<std::uint64_t>(count) > wordsInFile) {
        if (wordsInFile == 0) {
            ReportReadError(fileName, kStatusRefused, Status);
            return;
        }
        count = static_cast<std::int64_t>(wordsInFile);
        ShowWarning(ResText(Res::BinaryScanEndsEarly) + " (" + IntToStr(count) + " / " + IntToStr(headerCount) + ")");
        Scan.ENDPOSITION = CheckedSingle(static_cast<long double>(Scan.STARTPOSITION) +
                                         static_cast<long double>(count - 1) * Scan.STEP);
        Scan.ENDPOSITIONORG = Scan.ENDPOSITION;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(count) * 2);
    if (!file.ReadAt(dataOffset, data)) {
        ReportReadError(fileName, kStatusRefused, Status);
        return;
    }
    Scan.IOBS.resize(static_cast<std::size_t>(count));
    LittleEndianReader words(data);
    for (auto& value : Scan.IOBS) value = DecodeBinaryCount(words.U16());
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(count);
    Scan.NOOFDATAPOINTSORG = Scan.NOOFDATAPOINTS;
}

// ---- Writing -------------------------------------------------------------------------------

void ExportBinaryScan(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                      std::int32_t& Status) {
    Status = kStatusOK;
    if (MaxOfCounts(Scan.IOBS) > kMaxBinaryScanCount) {
        Status = kStatusRefused;
        ShowError(ResText(Res::CountsTooLargeForFile));
        return;
    }
    const TubeWavelengths lines = WriterWavelengths(Scan.ANODEMATERIAL, Options);
    TBinaryScanHeader h;
    InitBinaryScanHeader(h);
    binaryscan::WriteCommonHeaderFields(FileName, Scan, Options, h);
    // The wavelengths as they are stored (1.540598), not as the nearest 32-bit real.
    h.KAlpha1 = SingleAsDouble(lines.KAlpha1);
    h.KAlpha2 = SingleAsDouble(lines.KAlpha2);
    h.KAlpha2Ratio = Options.KA2KA1RATIO;
    h.ScanAxis = ScanAxisToBinaryScanAxis(Scan.SCANAXIS);
    h.MaxCount = EncodeBinaryCount(Scan.IMAXORG);
    if (TemperatureGiven(Scan.TEMPERATURE)) {
        h.Temperature = RoundToField<std::int16_t>(Scan.TEMPERATURE * 10.0);
        // The word 0 reads as no temperature (the reader's instrument default): a temperature that
        // rounds to 0.0 degrees is written in kelvin, which the word holds to the same tenth.
        if (h.Temperature == 0) {
            h.TemperatureUnit = 1;
            h.Temperature = RoundToField<std::int16_t>((Scan.TEMPERATURE - kAbsoluteZeroCelsius) * 10.0);
        }
    }  // else the user took the temperature away: the word stays 0
    h.Spinning = Scan.SPINNING ? 255 : 0;
    h.KAlpha2Stripped = Scan.KALPHASTRIPPED ? 255 : 0;

    std::vector<std::uint8_t> bytes(kBinaryScanHeaderSize + 2 * Scan.IOBS.size());
    const BinaryScanHeaderBytes header = EncodeBinaryScanHeader(h);
    std::copy(header.begin(), header.end(), bytes.begin());
    LittleEndianWriter words(bytes, kBinaryScanHeaderSize);
    for (const std::int32_t count : Scan.IOBS) words.U16(EncodeBinaryCount(count));
    SaveScanFile(FileName, bytes, Status);
}

// ---- Descriptors ---------------------------------------------------------------------------

const FormatDescriptor kRdFormat{"RD", "KELVORN binary scan", {".RD"}, ContentKind::Scans, nullptr,
                                 ReadWithDefaults<ImportBinaryScan>,
    {{WriterEntry{"KELVORN binary scan (*.RD)", ".RD", WriteKind::Scan,
                  kWriterFurtherScans, WriteScanWithOptions<ExportBinaryScan>}}}};
const FormatDescriptor kSdFormat{"SD", "KELVORN binary scan", {".SD"}, ContentKind::Scans, nullptr,
                                 ReadWithDefaults<ImportBinaryScan>};
const FormatDescriptor kFpFormat{"FP", "KELVORN binary scan", {".FP"}, ContentKind::Scans, nullptr,
                                 ReadWithDefaults<ImportBinaryScan>};

}  // namespace qv
