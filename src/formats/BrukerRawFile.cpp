#include "formats/BrukerRawFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/FloatChecks.h"
#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/FormatTable.h"
#include "formats/LittleEndian.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace {

enum class RawVersion { V1, V2, V3 };

// Version 1: a 152-byte header, 4 bytes that are skipped, then the counts.
constexpr std::size_t kV1HeaderSize = 152;
constexpr std::size_t kV1DataOffset = 156;
// Versions 2 and 3: a file header, then per range a range header, a supplementary block and
// the counts.
constexpr std::size_t kV2FileHeaderSize = 256;
constexpr std::size_t kV2RangeHeaderSize = 60;
constexpr std::size_t kV3FileHeaderSize = 712;
constexpr std::size_t kV3RangeHeaderSize = 304;
constexpr std::size_t kCountSize = 4;  // float32

// Radius, slit, voltage and current of version 3 from this value on mean "not given".
constexpr double kNotGiven = 9990;
// Ratios below this mean monochromatised radiation (versions 2 and 3).
constexpr double kMonochromRatio = 0.01;
// Temperatures of 0 K or less mean "none", and the range takes room temperature.
constexpr float kRoomTemperature = 25;

using ByteSpan = std::span<const std::uint8_t>;

float F32At(ByteSpan bytes, std::size_t offset) { return LittleEndianReader(bytes, offset).F32(); }
double F64At(ByteSpan bytes, std::size_t offset) { return LittleEndianReader(bytes, offset).F64(); }
std::int16_t I16At(ByteSpan bytes, std::size_t offset) { return LittleEndianReader(bytes, offset).I16(); }
std::int32_t I32At(ByteSpan bytes, std::size_t offset) { return LittleEndianReader(bytes, offset).I32(); }

// The character field of N bytes at offset, without its #0 bytes.
template <std::size_t N>
std::string CharsAt(ByteSpan bytes, std::size_t offset) {
    std::array<char, N> field{};
    LittleEndianReader(bytes, offset).Bytes(std::span<char>(field));
    return CharArrayToStr(field);
}

// Goniometer code of version 3 → DIFFRTYPE.
const char* GoniometerName(std::int32_t code) {
    switch (code) {
        case 0: return "Theta/2Theta D5000";
        case 1: return "Theta/Theta D5000";
        case 2: return "D5000 matic";
        case 3: return "Alpha-Theta D5000";
        default: return "Unknown";
    }
}

// Whether a float32 count rounds to a count a scan holds (IsHeldCount): not NaN, not infinite,
// within the 32-bit range. The float32 values next to the ends of that range are -2^31, which
// is held, and 2^31, which is not.
bool IsRawCount(float value) { return value >= -2147483648.0f && value < 2147483648.0f; }

// RoundToInt32 of one held count: adding 2^52 to a magnitude below it leaves the nearest whole
// number (halves to even, the default rounding mode) and subtracting it again is exact.
std::int32_t RoundCount(float value) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    const double x = value;
    return static_cast<std::int32_t>(std::copysign((std::fabs(x) + kWhole) - kWhole, x));
}

constexpr std::size_t kAllCounts = static_cast<std::size_t>(-1);

// Turns words that hold the bits of float32 counts into the counts rounded by RoundCount, in
// place, up to the first value that is no count (IsRawCount), whose index is returned
// (kAllCounts when there is none); that word and the ones after it keep their bits. With SSE2
// four at a time: the conversion rounds halves to even (the default rounding mode); a group of
// four that holds a value that is no count is left to the word-by-word loop, which finds it.
std::size_t RoundCountsInPlace(std::span<std::int32_t> words) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 highest = _mm_set1_ps(2147483648.0f);
    const __m128 lowest = _mm_set1_ps(-2147483648.0f);
    for (; i + 4 <= words.size(); i += 4) {
        const __m128 x = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words.data() + i)));
        // NaN fails both comparisons.
        const __m128 held = _mm_and_ps(_mm_cmpge_ps(x, lowest), _mm_cmplt_ps(x, highest));
        if (_mm_movemask_ps(held) != 0xF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words.data() + i), _mm_cvtps_epi32(x));
    }
#endif
    for (; i < words.size(); ++i) {
        const float value = std::bit_cast<float>(words[i]);
        if (!IsRawCount(value)) return i;
        words[i] = RoundCount(value);
    }
    return kAllCounts;
}

// A float32 count as the refusal quotes it.
std::string RawCountText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Point Point (from 0) of range Range (from 0) holds Value, which is no count: the file is
// refused, naming both, as the text readers name the line of a value that is no count.
[[noreturn]] void RefuseRawCount(std::size_t range, std::size_t point, float value) {
    throw ParseError(ResText(Res::CountRange) + " " + IntToStr(static_cast<std::int64_t>(range + 1)) + ", " +
                     ResText(Res::CountRangePoint) + " " + IntToStr(static_cast<std::int64_t>(point + 1)) + " " +
                     ResText(Res::CountLineValueNoCount) + " " + RawCountText(value));
}

// The place of a damage: "File header" or "Range 2".
std::string RawPlace(std::int64_t range) {
    return range < 0 ? ResText(Res::BinFileHeader) : ResText(Res::CountRange) + " " + IntToStr(range + 1);
}

// The header at Place (RawPlace) of Size bytes from Offset runs past the end of the file.
[[noreturn]] void RefuseRawHeader(std::int64_t range, std::uint64_t offset, std::size_t size, std::uint64_t fileSize) {
    const std::uint64_t held = fileSize > offset ? std::min<std::uint64_t>(fileSize - offset, size) : 0;
    throw ParseError(RawPlace(range) + ": " + ResText(Res::BinHeaderEndsAfter) + " " +
                     IntToStr(static_cast<std::int64_t>(held)) + " " + ResText(Res::BinOfIts) + " " +
                     IntToStr(static_cast<std::int64_t>(size)) + " " + ResText(Res::BinBytes));
}

// Range Range (from 0) announces Count counts from Offset, which the file does not hold (or a
// negative number of them).
[[noreturn]] void RefuseRawCounts(std::int64_t range, std::uint64_t offset, std::int64_t count, std::uint64_t fileSize) {
    if (count < 0) throw ParseError(RawPlace(range) + ": " + ResText(Res::BinCountNegative) + " " + IntToStr(count));
    const std::uint64_t held = fileSize > offset ? (fileSize - offset) / kCountSize : 0;
    throw ParseError(RawPlace(range) + ": " + IntToStr(count) + " " + ResText(Res::BinCountsAnnounced) + " " +
                     IntToStr(static_cast<std::int64_t>(held)) + ".");
}

// Reads Count float32 counts of range Range (from 0) from Offset, rounded halves to even. The
// caller has checked that the file holds them. The counts are read straight into their array and
// rounded there. A value that is no count refuses the file (RefuseRawCount).
bool ReadCounts(const BinaryInputFile& file, std::uint64_t offset, std::uint64_t count, std::size_t range,
                TDynamicIntegerarray& counts) {
    static_assert(sizeof(float) == kCountSize && sizeof(std::int32_t) == kCountSize);
    counts.resize(static_cast<std::size_t>(count));
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(counts.data()), counts.size() * kCountSize);
    if (!file.ReadAt(offset, bytes)) {
        counts.clear();
        return false;
    }
    if constexpr (std::endian::native != std::endian::little) {
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        LittleEndianReader r(data);
        for (std::int32_t& word : counts) word = std::bit_cast<std::int32_t>(r.F32());
    }
    if (const std::size_t bad = RoundCountsInPlace(counts); bad != kAllCounts)
        RefuseRawCount(range, bad, std::bit_cast<float>(counts[bad]));
    return true;
}

// Whether the file holds Count counts from Offset (a negative count never fits).
bool CountsFit(const BinaryInputFile& file, std::uint64_t offset, std::int64_t count) {
    return count >= 0 && offset <= file.Size() && static_cast<std::uint64_t>(count) <= (file.Size() - offset) / kCountSize;
}

// ENDPOSITION from the point count, and the whole-scan range.
void SetRangeFromCounts(TMeasurementParameter& scan) {
    scan.ENDPOSITION = CheckedSingle((static_cast<long double>(scan.NOOFDATAPOINTS) - 1) * scan.STEP +
                                     static_cast<long double>(scan.STARTPOSITION));
    scan.STARTPOSITIONORG = scan.STARTPOSITION;
    scan.ENDPOSITIONORG = scan.ENDPOSITION;
}

// The anode code of the Kalpha1 wavelength, for the options and the scan.
std::uint8_t SetAnodeFromWavelength(TMeasurementParameter& scan, TOptional& options) {
    const std::uint8_t anode = WavelengthToAnodeMaterial(options.RADIATION);
    options.RADIATIONTYPE = anode;
    scan.ANODEMATERIAL = anode;
    return anode;
}

void AddTitle(TMeasurementParameter& scan, const std::string& title) {
    std::string text = Trim(title);
    if (!text.empty()) scan.TITEL.push_back(std::move(text));
}

// ---- Version 1 -----------------------------------------------------------------------------

// A file that ends inside the header or the counts, or a negative count, is refused naming the
// place (ParseError); the records are unchanged then.
bool ReadVersion1(const BinaryInputFile& file, TMeasurementParameter& scan, TOptional& options,
                  const TInstrumentDefaults& defaults) {
    std::array<std::uint8_t, kV1HeaderSize> h{};
    if (file.Size() < kV1DataOffset || !file.ReadAt(0, h)) RefuseRawHeader(-1, 0, kV1DataOffset, file.Size());
    const std::int32_t count = I32At(h, 4);
    if (!CountsFit(file, kV1DataOffset, count)) RefuseRawCounts(0, kV1DataOffset, count, file.Size());
    TDynamicIntegerarray counts;
    if (!ReadCounts(file, kV1DataOffset, static_cast<std::uint64_t>(count), 0, counts)) return false;

    scan.RAWDATAORG = kRawDataOrgBrukerRaw1;
    const float kAlpha2 = F32At(h, 76);
    if (kAlpha2 < 1e-5f) {
        options.MONOCHROM = true;
        scan.PRIMMONOCHROM = true;
        options.KA2KA1RATIO = 0;
        options.STARTA2A1 = 0;
    } else {
        options.MONOCHROM = false;
        scan.PRIMMONOCHROM = false;
        options.KALPHA2 = kAlpha2;
    }
    options.RADIATION = F32At(h, 72);
    scan.SAMPLEIDENT = CharsAt<32>(h, 40);
    scan.SCANSTEPTIME = F32At(h, 8);
    scan.IOBS = std::move(counts);
    scan.NOOFDATAPOINTS = count;
    scan.STEP = F32At(h, 12);
    scan.STARTPOSITION = F32At(h, 24);
    SetRangeFromCounts(scan);
    // The file's wavelengths give the anode, whose own wavelengths the scan then takes (the
    // user's default wavelengths for an unknown anode).
    const std::uint8_t anode = SetAnodeFromWavelength(scan, options);
    GetAnodeWavelengths(anode, defaults, options.RADIATION, options.KALPHA2, options.KBETA);
    return true;
}

// ---- Versions 2 and 3 ----------------------------------------------------------------------

// What one range header gives, with the range's counts.
struct RawRange {
    float TimePerStep = 0;
    double Step = 0;
    double Start = 0;
    float Kelvin = 0;
    // Version 3 only.
    bool VariableSlit = false;
    bool Continuous = false;
    std::int32_t Voltage = 0;
    std::int32_t Current = 0;
    TDynamicIntegerarray Counts;
};

// Reads RangeCount ranges from the end of the file header. A file that ends inside a range
// header, a supplementary block or announced counts, or a negative count, is refused naming the
// range (ParseError). Every range
// takes at least its header's bytes, so a lying range count ends at the end of the file.
bool ReadRanges(const BinaryInputFile& file, RawVersion version, std::int64_t rangeCount,
                std::vector<RawRange>& ranges) {
    const bool v2 = version == RawVersion::V2;
    const std::uint64_t size = file.Size();
    std::uint64_t pos = v2 ? kV2FileHeaderSize : kV3FileHeaderSize;
    std::vector<std::uint8_t> h(v2 ? kV2RangeHeaderSize : kV3RangeHeaderSize);
    for (std::int64_t i = 0; i < rangeCount; ++i) {
        if (!file.ReadAt(pos, h)) RefuseRawHeader(i, pos, h.size(), size);
        pos += h.size();
        RawRange range;
        std::int64_t count = 0;
        std::int64_t skip = 0;  // bytes of the supplementary block, skipped in two-byte steps
        if (v2) {
            const std::int16_t headerLength = I16At(h, 0);  // the bytes beyond 60 are skipped
            count = I16At(h, 2);
            range.TimePerStep = F32At(h, 8);
            range.Step = F32At(h, 12);
            range.Start = F32At(h, 16);
            range.Kelvin = I16At(h, 46);
            if (headerLength > static_cast<std::int64_t>(kV2RangeHeaderSize))
                skip = 2 * RoundToInt64((headerLength - static_cast<double>(kV2RangeHeaderSize)) / 2);
        } else {
            count = I32At(h, 4);
            range.Start = F64At(h, 16);
            range.VariableSlit = CharsAt<6>(h, 72).find('V') != std::string::npos;
            range.Continuous = I32At(h, 168) != 0;
            range.Step = F64At(h, 176);
            range.TimePerStep = F32At(h, 192);
            range.Kelvin = F32At(h, 212);
            range.Voltage = I32At(h, 224);
            range.Current = I32At(h, 228);
            const std::int32_t blockLength = I32At(h, 256);
            if (blockLength > 0) skip = 2 * RoundToInt64(blockLength / 2.0);
        }
        if (static_cast<std::uint64_t>(skip) > size - pos)
            throw ParseError(RawPlace(i) + ": " + ResText(Res::BinSupplementaryBlockOf) + " " + IntToStr(skip) + " " +
                             ResText(Res::BinBlockPastEnd));
        pos += static_cast<std::uint64_t>(skip);
        // A range that ends the file right after its supplementary block has no counts.
        if (pos < size) {
            if (!CountsFit(file, pos, count)) RefuseRawCounts(i, pos, count, size);
            if (!ReadCounts(file, pos, static_cast<std::uint64_t>(count), static_cast<std::size_t>(i), range.Counts))
                return false;
            pos += static_cast<std::uint64_t>(count) * kCountSize;
        }
        ranges.push_back(std::move(range));
    }
    return true;
}

// A damaged file is refused naming its place (ParseError); the scan array and the options are
// unchanged then.
bool ReadVersion2Or3(const BinaryInputFile& file, RawVersion version, TMeasurementParameterarray& scans,
                     TOptional& options) {
    const bool v2 = version == RawVersion::V2;
    std::vector<std::uint8_t> h(v2 ? kV2FileHeaderSize : kV3FileHeaderSize);
    if (!file.ReadAt(0, h)) RefuseRawHeader(-1, 0, h.size(), file.Size());
    const std::int64_t rangeCount = v2 ? I16At(h, 4) : I32At(h, 12);
    if (rangeCount < 0)
        throw ParseError(RawPlace(-1) + ": " + ResText(Res::BinRangesNegative) + " " + IntToStr(rangeCount));
    std::vector<RawRange> ranges;
    if (!ReadRanges(file, version, rangeCount, ranges)) return false;

    // The file header fills the first record; the records of further ranges copy it.
    TMeasurementParameter& first = scans[0];
    first.RAWDATAORG = v2 ? kRawDataOrgBrukerRaw2 : kRawDataOrgBrukerRaw3;
    first.TITEL.clear();
    double ratio = 0;
    if (v2) {
        first.SAMPLEIDENT = CharsAt<32>(h, 8);
        AddTitle(first, CharsAt<128>(h, 40));
        first.DATETIME = CharsAt<20>(h, 168);
        options.RADIATION = F32At(h, 190);
        options.KALPHA2 = F32At(h, 194);
        ratio = F32At(h, 198);
        first.SCANTIME = F32At(h, 210);
    } else {
        first.DATETIME = CharsAt<10>(h, 16) + "  " + CharsAt<10>(h, 26);
        first.OPERATOR = CharsAt<72>(h, 36);
        AddTitle(first, CharsAt<218>(h, 108));
        first.SAMPLEIDENT = CharsAt<60>(h, 326);
        AddTitle(first, CharsAt<160>(h, 386));
        first.DIFFRTYPE = GoniometerName(I32At(h, 548));
        const float radius = F32At(h, 564);
        if (radius < kNotGiven) first.GONIORADIUS = radius;
        const float slit = F32At(h, 568);
        if (slit < kNotGiven) first.DIVSLIT = slit;
        options.RADIATION = static_cast<float>(F64At(h, 624));
        options.KALPHA2 = static_cast<float>(F64At(h, 632));
        ratio = F64At(h, 648);
        first.SCANTIME = F32At(h, 664);
    }
    options.KA2KA1RATIO = static_cast<float>(ratio);
    options.STARTA2A1 = options.KA2KA1RATIO;
    options.MONOCHROM = ratio < kMonochromRatio;
    first.PRIMMONOCHROM = options.MONOCHROM;
    first.NOOFADDITIONALSCANS = static_cast<std::int32_t>(rangeCount - 1);

    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) {
            scans.resize(i + 1);
            CopyMeasurementParameter(scans[0], scans[i]);
        }
        TMeasurementParameter& scan = scans[i];
        RawRange& range = ranges[i];
        if (!v2) {
            scan.DIVSLITTYPE = range.VariableSlit ? 1 : 0;
            scan.SCANTYPE = range.Continuous ? "CONTINUOUS" : "STEP";
        }
        // Assigned either way: a further range is a copy of the first and must not keep its
        // temperature.
        scan.TEMPERATURE = range.Kelvin > 0 ? static_cast<float>(range.Kelvin - 273.15) : kRoomTemperature;
        scan.SCANSTEPTIME = range.TimePerStep;
        if (!v2 && range.Voltage < kNotGiven && range.Current < kNotGiven)
            scan.GENERATORSET = IntToStr(range.Voltage) + " kV, " + IntToStr(range.Current) + " mA";
        scan.NOOFDATAPOINTS = static_cast<std::int32_t>(range.Counts.size());
        scan.IOBS = std::move(range.Counts);
        scan.STEP = CheckedSingle(range.Step);
        scan.STARTPOSITION = CheckedSingle(range.Start);
        SetRangeFromCounts(scan);
        SetAnodeFromWavelength(scan, options);
    }
    return true;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

namespace {

// Content: the file's bytes, read by the opener; null: the file named by SCANNAME.
void ReadBrukerRaw(TMeasurementParameterarray& Scans, TOptional& Options, const TInstrumentDefaults& Defaults,
                   std::int32_t& Status, const FileBytes* Content) {
    Status = kStatusOK;
    QV_ASSERT(!Scans.empty(), "ImportBrukerRAW needs a scan record that names the file");
    const std::string fileName = Scans[0].SCANNAME;
    BinaryInputFile file;
    if (Content != nullptr) {
        file.OpenBytes(Content->Bytes);
    } else if (const std::int32_t code = file.Open(fileName); code != 0) {
        ReportOpenFailure(code, fileName, Status);
        return;
    }

    // The version by the first four bytes; a shorter file has an unknown header too.
    std::array<std::uint8_t, 4> magic{};
    const auto magicLength = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), magic.size()));
    if (!file.ReadAt(0, std::span(magic).first(magicLength))) {
        ReportReadError(fileName, kStatusRefused, Status);
        return;
    }
    const std::string head(magic.begin(), magic.begin() + static_cast<std::ptrdiff_t>(magicLength));
    RawVersion version;
    if (head == "RAW ") {
        version = RawVersion::V1;
    } else if (head == "RAW2") {
        version = RawVersion::V2;
    } else if (head == "RAW1") {
        version = RawVersion::V3;
    } else {
        Status = kStatusRefused;
        ShowError(ResText(Res::BrukerRawUnknownHeader) + ": " + CharArrayToStr(head));
        return;
    }

    bool read = false;
    try {
        read = version == RawVersion::V1 ? ReadVersion1(file, Scans[0], Options, Defaults)
                                         : ReadVersion2Or3(file, version, Scans, Options);
    } catch (const ParseError& e) {
        // Named: a header cut short, counts announced but not held, or a value that is no count
        // (by its range and point).
        ReportReadError(fileName, kStatusRefused, Status, e.what());
        return;
    } catch (const DataError&) {
        // A range whose end lies beyond the float range (a damaged step or start).
        read = false;
    }
    if (!read) ReportReadError(fileName, kStatusRefused, Status);
}

void ReadBrukerRawFile(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadBrukerRaw(Doc.Scans, Doc.Options, Defaults.Instrument, Status, nullptr);
}

void ParseBrukerRawFile(StagingDocument& Doc, const ReaderDefaults& Defaults, const FileBytes& Content,
                        std::int32_t& Status) {
    ReadBrukerRaw(Doc.Scans, Doc.Options, Defaults.Instrument, Status, &Content);
}

}  // namespace

void ImportBrukerRAW(TMeasurementParameterarray& Scans, TOptional& Options, const ReaderDefaults& Defaults,
                     std::int32_t& Status) {
    ReadBrukerRaw(Scans, Options, Defaults.Instrument, Status, nullptr);
}

// Every .RAW file that is not a GSAS one (kGsasRawFormat checks first).
const FormatDescriptor kBrukerRawFormat{"BrukerRAW", "BRUKER binary scan", {".RAW"}, ContentKind::Scans, nullptr,
                                        ReadBrukerRawFile, {}, ParseBrukerRawFile};

}  // namespace qv
