/*
 * Runs ImportBrukerRAW, the reader of Bruker's binary scans, on real files and on files built byte
 * by byte for header versions 1, 2 and 3. The builders put fields at fixed offsets into a zeroed
 * header and append the ranges, so a test names just what it wants to bend, such as an announced
 * count that differs from the real one. The bytes are then read by one of two paths. The fixture's
 * Read calls the reader alone and leaves scans, options and status to look at; OpenFile loads a
 * StagingDocument and adds the checks that follow the reader. The outcome can differ: a range
 * without counts passes the reader, but OpenFile refuses the file.
 */
#include "formats/BrukerRawFile.h"
#include "core/UserSettings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TestData.h"
#include "BinaryFixture.h"
#include "core/Notifier.h"
#include "core/SystemUtil.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::ExpectRefused;
using test::RefusedFile;

using test::SharedScan;

using test::AsText;
using test::BinaryFileTest;
using test::Bytes;
using test::PutF64;
using test::PutText;
using test::PutU16;


// The value is written as two 16-bit halves, the low one first: 0x12345678 puts 0x5678 at `at` and
// 0x1234 at `at + 2`. The cast to unsigned keeps the bit pattern of negative values, so -1 gives
// 0xFFFF twice.
void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
    const auto bits = static_cast<std::uint32_t>(v);
    PutU16(b, at, static_cast<std::uint16_t>(bits & 0xFFFF));
    PutU16(b, at + 2, static_cast<std::uint16_t>(bits >> 16));
}
void PutF32(Bytes& b, std::size_t at, float v) { PutI32(b, at, std::bit_cast<std::int32_t>(v)); }
// Each value is put at the current end of the buffer, so this relies on PutU16 to grow it. The
// size is taken anew for each value, which moves on by four bytes.
void AppendF32s(Bytes& b, const std::vector<float>& values) {
    for (const float v : values) PutF32(b, b.size(), v);
}

// The 64-bit start value sets the type std::accumulate adds in; with a plain 0 the sum would be
// kept in an int.
std::int64_t Sum(const TDynamicIntegerarray& counts) {
    return std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
}

// ---- File builders (straight from the byte layout) -----------------------------------------

// Version 1: start 20, step 0.05, 2 s per step.
Bytes Version1(const std::vector<float>& counts, float kAlpha1, float kAlpha2,
               std::optional<std::int32_t> declared = std::nullopt) {
    // The header takes 156 bytes and the counts follow at once as 32-bit floats. There is one
    // range and no field for a number of ranges.
    Bytes b(156, 0);
    PutText(b, 0, "RAW ");
    // The announced number is the true one unless a test passes `declared`, which may be negative
    // or far larger than what the file holds.
    PutI32(b, 4, declared.value_or(static_cast<std::int32_t>(counts.size())));
    PutF32(b, 8, 2.0f);
    PutF32(b, 12, 0.05f);
    PutF32(b, 24, 20.0f);
    PutText(b, 40, "Sample one");
    PutF32(b, 72, kAlpha1);
    PutF32(b, 76, kAlpha2);
    AppendF32s(b, counts);
    return b;
}

// Bytes of a supplementary block or a longer range header: 0x47474747 is a float of about
// 51015, so block bytes read as counts show.
void AppendJunk(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0x47); }

// The defaults describe a plain range, so a test sets just the fields it is about. An unset
// `declared` announces the true number of counts, and `kelvin` 0 stands for no temperature.
struct V2Range {
    std::int16_t headerLength = 60;
    std::vector<float> counts;
    std::optional<std::int16_t> declared;
    float start = 10, step = 0.02f, timePerStep = 1;
    std::int16_t kelvin = 0;
};

Bytes Version2(std::int16_t rangeCount, const std::vector<V2Range>& ranges, float ratio = 0.5f) {
    // The file header takes 256 bytes; each range then adds its own header, filler up to
    // headerLength, and its counts. The number of ranges is passed separately from the ranges, so
    // the header can announce a different number than the file holds.
    Bytes b(256, 0);
    PutText(b, 0, "RAW2");
    PutU16(b, 4, static_cast<std::uint16_t>(rangeCount));
    PutText(b, 8, "Sample two");
    // The blanks around the title are there to be trimmed: the read gives "Title two".
    PutText(b, 40, "  Title two  ");
    PutText(b, 168, "2021-05-06 07:08");
    PutF32(b, 190, 1.78901f);
    PutF32(b, 194, 1.7929f);
    PutF32(b, 198, ratio);
    PutF32(b, 210, 123.0f);
    for (const V2Range& r : ranges) {
        const std::size_t at = b.size();
        b.resize(at + 60, 0);
        PutU16(b, at, static_cast<std::uint16_t>(r.headerLength));
        // The number of counts is a 16-bit field in this version, against 32 bits in versions 1
        // and 3.
        PutU16(b, at + 2, static_cast<std::uint16_t>(r.declared.value_or(static_cast<std::int16_t>(r.counts.size()))));
        PutF32(b, at + 8, r.timePerStep);
        PutF32(b, at + 12, r.step);
        PutF32(b, at + 16, r.start);
        PutU16(b, at + 46, static_cast<std::uint16_t>(r.kelvin));
        // A length of 64 adds four filler bytes. A reader that did not skip them would find one
        // extra count of about 51015 before the real ones.
        if (r.headerLength > 60) AppendJunk(b, static_cast<std::size_t>(r.headerLength - 60));
        AppendF32s(b, r.counts);
    }
    return b;
}

// Announced and real sizes are kept apart, for the counts by `declared` and for the supplementary
// block by `blockBytes`, so that either can be made wrong on its own.
struct V3Range {
    std::vector<float> counts;
    std::optional<std::int32_t> declared;
    double start = 10, step = 0.02;
    std::string slitMode = "FIX";
    std::int32_t scanMode = 0;
    float timePerStep = 1, kelvin = 0;
    std::int32_t kV = 40, mA = 30;
    std::int32_t blockLength = 0;
    std::optional<std::size_t> blockBytes;  // bytes actually in the file; default blockLength
};

Bytes Version3(std::int32_t rangeCount, const std::vector<V3Range>& ranges, float radius = 250,
               std::int32_t goniometer = 0) {
    // The file header takes 712 bytes. Each range adds a header of 304 bytes, then its
    // supplementary block, then its counts, so the reader reaches the counts only if it skips
    // exactly blockLength bytes.
    Bytes b(712, 0);
    PutText(b, 0, "RAW1.01");
    PutI32(b, 12, rangeCount);
    PutText(b, 16, "06/12/21");
    PutText(b, 26, "10:27:58");
    PutText(b, 36, "Operator three");
    PutText(b, 108, "  First title  ");
    PutText(b, 326, "Sample three");
    PutText(b, 386, "Second title");
    PutI32(b, 548, goniometer);
    PutF32(b, 564, radius);
    PutF32(b, 568, 0.5f);
    // Wavelengths, start and step are doubles in this version; versions 1 and 2 store them as
    // floats.
    PutF64(b, 624, 1.540598);
    PutF64(b, 632, 1.544426);
    PutF64(b, 648, 0.5);
    PutF32(b, 664, 77.0f);
    for (const V3Range& r : ranges) {
        const std::size_t at = b.size();
        b.resize(at + 304, 0);
        PutI32(b, at, 304);
        PutI32(b, at + 4, r.declared.value_or(static_cast<std::int32_t>(r.counts.size())));
        PutF64(b, at + 16, r.start);
        PutText(b, at + 72, r.slitMode);
        PutI32(b, at + 168, r.scanMode);
        PutF64(b, at + 176, r.step);
        PutF32(b, at + 192, r.timePerStep);
        PutF32(b, at + 212, r.kelvin);
        PutI32(b, at + 224, r.kV);
        PutI32(b, at + 228, r.mA);
        PutI32(b, at + 256, r.blockLength);
        // The maximum keeps a negative blockLength from becoming a huge unsigned size.
        AppendJunk(b, r.blockBytes.value_or(static_cast<std::size_t>(std::max(r.blockLength, 0))));
        AppendF32s(b, r.counts);
    }
    return b;
}

// Holds the records the reader fills and the callables that ExpectRefused needs to run a list of
// bad files.
class BrukerRaw : public BinaryFileTest {
protected:
    // The reader works on an array because a file can hold several ranges; it starts with one copy
    // of `scan`, which also carries the path. Values a test sets in `scan` beforehand thus reach
    // the first record, while `scan` itself stays as it was for Unchanged to compare with.
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        scans = {scan};
        ImportBrukerRAW(scans, options, UserReaderDefaults(GetUserSettings()), status);
    }
    // Reading into fresh records, for the refused-file runner; and whether the scans it was
    // given are as they were.
    auto ReadFresh() {
        // The record is initialised before Read, which then writes the path into it; the other way
        // round the path could be lost. The callable holds `this` and must not outlive the test.
        return [this](const std::string& path) {
            InitMeasurementParameter(scan, GetUserSettings());
            Read(path);
            return status;
        };
    }
    // `scan` is exactly what Read handed to the reader, so after a refusal there must still be one
    // record, equal to it. The comparison is made when the callable runs, not when it is created.
    auto Unchanged() {
        return [this] { return scans.size() == 1 && scans[0] == scan; };
    }
    TMeasurementParameterarray scans;
};

// ---- Real files ----------------------------------------------------------------------------

TEST_F(BrukerRaw, RealFilesReadAsMeasured) {
    struct Case {
        const char* file;
        // The origin code follows the header version: 24 for version 1, 25 for version 2 and 26
        // for version 3.
        std::uint8_t origin;
        std::size_t n;
        float start, step, end;
        std::int32_t y0, y1, y2, ymax;
        std::int64_t sum;
    };
    const Case cases[] = {
        {"sample2.raw", 24, 876, 4.98f, 0.04f, 39.98f, 665, 632, 637, 12880, 550306},
        {"BT86.raw", 26, 2374, 3.0f, 0.0155922f, 40.0003f, 187, 183, 178, 5774, 918372},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        InitMeasurementParameter(scan, GetUserSettings());
        Read(SharedScan(c.file));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(scans.size(), 1u);
        TMeasurementParameter& s = scans[0];
        EXPECT_EQ(s.RAWDATAORG, c.origin);
        ASSERT_EQ(s.IOBS.size(), c.n);
        EXPECT_EQ(s.NOOFDATAPOINTS, static_cast<std::int32_t>(c.n));
        EXPECT_FLOAT_EQ(s.STARTPOSITION, c.start);
        // The listed step of BT86 is rounded to seven decimals, for which a comparison to float
        // precision may be too strict.
        EXPECT_NEAR(s.STEP, c.step, 1e-7);
        EXPECT_NEAR(s.ENDPOSITION, c.end, 1e-4);
        EXPECT_EQ(s.STARTPOSITIONORG, s.STARTPOSITION);
        EXPECT_EQ(s.ENDPOSITIONORG, s.ENDPOSITION);
        EXPECT_EQ(s.IOBS[0], c.y0);
        EXPECT_EQ(s.IOBS[1], c.y1);
        EXPECT_EQ(s.IOBS[2], c.y2);
        EXPECT_EQ(*std::max_element(s.IOBS.begin(), s.IOBS.end()), c.ymax);
        // The sum covers the whole scan, so it also shows a wrong count in places that the first
        // three values and the largest do not reach.
        EXPECT_EQ(Sum(s.IOBS), c.sum);
        // The range the reader sets matches its counts: the opener takes the scan unchanged.
        EXPECT_TRUE(CheckReadScan(s, status, GetUserSettings().InstrumentDefaults));
        EXPECT_EQ(s.IOBS.size(), c.n);
        EXPECT_TRUE(notifier.Empty());
    }
}

TEST_F(BrukerRaw, Version1FileTakesTheAnodeWavelengths) {
    Read(SharedScan("sample2.raw"));
    ASSERT_EQ(status, 0);
    const TMeasurementParameter& s = scans[0];
    // 32 characters, not trimmed.
    EXPECT_EQ(s.SAMPLEIDENT, "VINAIGRE" + std::string(24, ' '));
    EXPECT_FLOAT_EQ(s.SCANSTEPTIME, 4.0f);
    // Kalpha1 1.5406 and Kalpha2 1.54443 in the file: copper, with its own wavelengths.
    EXPECT_FALSE(options.MONOCHROM);
    EXPECT_FALSE(s.PRIMMONOCHROM);
    EXPECT_EQ(options.RADIATIONTYPE, 1);
    EXPECT_EQ(s.ANODEMATERIAL, 1);
    // The wavelength in the file serves to recognise the anode, and the anode's own values are
    // then used: 1.540598 here, not the 1.5406 that was stored.
    EXPECT_FLOAT_EQ(options.RADIATION, 1.540598f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.544426f);
    EXPECT_FLOAT_EQ(options.KBETA, 1.39225f);
}

TEST_F(BrukerRaw, Version3FileHeaderAndRangeFields) {
    // The old title must go even though this file yields none to replace it.
    scan.TITEL = {"old title"};
    Read(SharedScan("BT86.raw"));
    ASSERT_EQ(status, 0);
    const TMeasurementParameter& s = scans[0];
    EXPECT_EQ(s.DATETIME, "03/04/10  20:59:14");
    EXPECT_EQ(s.OPERATOR, "Department of Chemistry");
    EXPECT_EQ(s.SAMPLEIDENT, "BT86");
    EXPECT_TRUE(s.TITEL.empty());
    EXPECT_EQ(s.DIFFRTYPE, "Theta/2Theta D5000");
    EXPECT_FLOAT_EQ(s.GONIORADIUS, 200.5f);
    EXPECT_FLOAT_EQ(s.DIVSLIT, 0.15f);
    // Unlike version 1, the wavelength stays as the file gives it: 1.5406, not copper's 1.540598.
    EXPECT_FLOAT_EQ(options.RADIATION, 1.5406f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.54439f);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.5f);
    EXPECT_FLOAT_EQ(options.STARTA2A1, 0.5f);
    EXPECT_FALSE(options.MONOCHROM);
    EXPECT_FALSE(s.PRIMMONOCHROM);
    EXPECT_EQ(options.RADIATIONTYPE, 1);
    EXPECT_EQ(s.ANODEMATERIAL, 1);
    EXPECT_EQ(s.NOOFADDITIONALSCANS, 0);
    // The range header: slit mode "V6", continuous, -1 K, 0.5 s, 45 kV and 40 mA.
    EXPECT_EQ(s.DIVSLITTYPE, 1);
    EXPECT_EQ(s.SCANTYPE, "CONTINUOUS");
    EXPECT_FLOAT_EQ(s.TEMPERATURE, 25.0f);  // -1 K: none, so room temperature
    EXPECT_FLOAT_EQ(s.SCANSTEPTIME, 0.5f);
    EXPECT_EQ(s.GENERATORSET, "45 kV, 40 mA");
}

TEST_F(BrukerRaw, ThreeRangesFillThreeRecordsSharingTheFileHeader) {
    Read(SharedScan("format1.raw"));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(scans.size(), 3u);
    struct Range {
        std::size_t n;
        float start, step, end, timePerStep;
        std::int32_t y0;
        std::int64_t sum;
        const char* generator;
    };
    // The three ranges differ in length, start and step. Each end is the start plus one step fewer
    // than there are points: 10 + 100 * 0.1 = 20, 30 + 25 * 0.2 = 35 and 40 + 50 * 0.1 = 45.
    const Range ranges[] = {
        {101, 10, 0.1f, 20, 0.1f, 10, 873, "40 kV, 40 mA"},
        {26, 30, 0.2f, 35, 0.2f, 6, 169, "39 kV, 40 mA"},
        {51, 40, 0.1f, 45, 0.1f, 4, 390, "40 kV, 40 mA"},
    };
    // The ranges after the first are counted: three ranges give 2.
    EXPECT_EQ(scans[0].NOOFADDITIONALSCANS, 2);
    EXPECT_EQ(scans[0].TITEL, (TDynamicStringarray{"Physikalisches Institut", "Comment" + std::string(152, '_')}));
    EXPECT_EQ(scans[0].DATETIME, "06/12/08  10:27:58");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TMeasurementParameter& s = scans[i];
        const Range& r = ranges[i];
        // The file header's fields in every record.
        EXPECT_EQ(s.RAWDATAORG, 26);
        EXPECT_EQ(s.SCANNAME, scans[0].SCANNAME);
        EXPECT_EQ(s.SAMPLEIDENT, scans[0].SAMPLEIDENT);
        EXPECT_EQ(s.TITEL, scans[0].TITEL);
        EXPECT_EQ(s.DATETIME, scans[0].DATETIME);
        EXPECT_EQ(s.GONIORADIUS, scans[0].GONIORADIUS);
        // The range's own fields and counts.
        ASSERT_EQ(s.IOBS.size(), r.n);
        EXPECT_EQ(s.NOOFDATAPOINTS, static_cast<std::int32_t>(r.n));
        EXPECT_FLOAT_EQ(s.STARTPOSITION, r.start);
        EXPECT_FLOAT_EQ(s.STEP, r.step);
        EXPECT_NEAR(s.ENDPOSITION, r.end, 1e-4);
        EXPECT_FLOAT_EQ(s.SCANSTEPTIME, r.timePerStep);
        EXPECT_EQ(s.GENERATORSET, r.generator);
        EXPECT_EQ(s.IOBS[0], r.y0);
        EXPECT_EQ(Sum(s.IOBS), r.sum);
        EXPECT_TRUE(CheckReadScan(s, status, GetUserSettings().InstrumentDefaults));
    }
}

// ---- Built files ---------------------------------------------------------------------------

TEST_F(BrukerRaw, Version1CountsRoundHalvesToEvenAndZeroKAlpha2MeansMonochromatised) {
    // Both are set to something other than 0 so that the zeros expected below show that the reader
    // cleared them.
    options.KA2KA1RATIO = 0.5f;
    options.STARTA2A1 = 0.5f;
    Read(Write("mono.raw", Version1({12.5f, 13.5f, 0.5f, 1.5f, -2.5f, 100.49f}, 1.5406f, 0.0f)));
    ASSERT_EQ(status, 0);
    const TMeasurementParameter& s = scans[0];
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. The .UXD
    // reader cuts fractions off instead, so the same value can give another count there.
    EXPECT_EQ(s.IOBS, (TDynamicIntegerarray{12, 14, 0, 2, -2, 100}));
    EXPECT_EQ(s.NOOFDATAPOINTS, 6);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 20.0f);
    EXPECT_FLOAT_EQ(s.STEP, 0.05f);
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 20.25f);
    EXPECT_FLOAT_EQ(s.SCANSTEPTIME, 2.0f);
    EXPECT_EQ(s.SAMPLEIDENT, "Sample one");
    EXPECT_TRUE(options.MONOCHROM);
    EXPECT_TRUE(s.PRIMMONOCHROM);
    EXPECT_EQ(options.KA2KA1RATIO, 0.0f);
    EXPECT_EQ(options.STARTA2A1, 0.0f);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.540598f);
    // Although the file has 0 here, copper's Kalpha2 is filled in. That the line is absent shows
    // in MONOCHROM and in the two ratios of 0.
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.544426f);
    EXPECT_FLOAT_EQ(options.KBETA, 1.39225f);
}

TEST_F(BrukerRaw, Version1CountsAtTheEndsOfTheIntegersRoundHalvesToEven) {
    // 2147483520 is the largest float below 2^31 and so the largest count a file can give;
    // -2147483648 just fits as well. At 8388607.5 floats are spaced by a half, and the tie goes up
    // to the even 8388608.
    Read(Write("extremes.raw", Version1({-0.5f, -1.5f, 2147483520.0f, 8388607.5f, -8388607.5f, -2147483648.0f, 7.5f,
                                         6.5f, 1.5f},
                                        1.5406f, 0.0f)));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scans[0].IOBS, (TDynamicIntegerarray{0, -2, 2147483520, 8388608, -8388608,
                                                   std::numeric_limits<std::int32_t>::min(), 8, 6, 2}));
}

// A count that is no count (not a number, infinite, beyond the 32-bit counts a scan holds) is
// not made up as 0 or the largest count: the file is refused naming its range and point, through
// the program's own open, in every header version and wherever the value stands among the counts.
TEST_F(BrukerRaw, CountsThatAreNoCountRefuseTheFileNamingRangeAndPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Gives 1, 2, 3 and so on up to n, with the value at index `at` replaced, which must be below
    // n. Indexes count from 0 and the messages from 1, so index 5 is reported as point 6.
    const auto ramp = [](std::size_t n, std::size_t at, float value) {
        std::vector<float> counts(n);
        std::iota(counts.begin(), counts.end(), 1.0f);
        counts[at] = value;
        return counts;
    };
    V3Range good;
    // This puts a 1 where a 1 already stands, so it is a plain ramp.
    good.counts = ramp(9, 0, 1);
    V3Range bad = good;
    bad.counts = ramp(9, 5, nan);
    bad.start = 40;
    V2Range good2;
    good2.counts = {1, 2, 3, 4};
    V2Range bad2 = good2;
    bad2.counts = {1, 2, 3, 4, 5, -3e9f};
    // 2147483648 is one more than the largest 32-bit count and -3e9 lies below the smallest, so
    // both ends of the range are tested besides NaN and the infinities.
    const struct {
        const char* what;
        Bytes file;
        std::string said;
    } cases[] = {
        {"v1 NaN", Version1({1, nan, 3, 4}, 1.5406f, 0.0f), "Range 1, point 2 holds a value that is no count: NaN"},
        {"v1 infinity", Version1({1, 2, 3, inf}, 1.5406f, 0.0f), "Range 1, point 4 holds a value that is no count: INF"},
        {"v1 minus infinity", Version1(ramp(11, 10, -inf), 1.5406f, 0.0f),
         "Range 1, point 11 holds a value that is no count: -INF"},
        {"v1 5e9", Version1({5e9f, 2, 3, 4}, 1.5406f, 0.0f), "Range 1, point 1 holds a value that is no count: 5e+09"},
        {"v1 2^31", Version1(ramp(8, 7, 2147483648.0f), 1.5406f, 0.0f),
         "Range 1, point 8 holds a value that is no count: 2147483648"},
        {"v3 second range", Version3(2, {good, bad}), "Range 2, point 6 holds a value that is no count: NaN"},
        {"v2 second range", Version2(2, {good2, bad2}), "Range 2, point 6 holds a value that is no count: -3e+09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        const std::string path = Write("nocount.raw", c.file);
        StagingDocument doc;
        EXPECT_EQ(OpenFile(path, doc, GetUserSettings()), kStatusRefused);
        const std::vector<std::string> texts = notifier.MessageTexts();
        ASSERT_EQ(texts.size(), 1u);
        // Just the beginning of the message is compared, so it may go on after the value; it must
        // still name the path, the range, the point and the value as written here.
        const std::string expected = ResText(Res::ErrorWhileReadingFile) + " " + path + "." + kCR + c.said;
        EXPECT_EQ(texts[0].substr(0, expected.size()), expected) << texts[0];
    }
}

// A file cut short or whose header announces what it does not hold is refused through the
// program's own open naming the place: the file header, or the range with how much of its header
// or its counts the file holds. The refusal said only "Error, while reading file <name>.".
TEST_F(BrukerRaw, ADamagedFileIsRefusedNamingTheHeaderOrRange) {
    // The bytes are passed by value, so cutting leaves the original whole and one built file can
    // serve several cases.
    const auto cut = [](Bytes b, std::size_t size) {
        b.resize(size);
        return b;
    };
    V3Range good;
    good.counts = {100, 200, 300, 400};
    V3Range second = good;
    second.start = 40;
    V3Range block = good;
    block.blockLength = 400;
    // The header announces 400 bytes, but 10 bytes of block and 16 bytes of counts are all that
    // follow.
    block.blockBytes = 10;
    V2Range good2;
    good2.counts = {1, 2, 3, 4};
    const Bytes two3 = Version3(2, {good, second});
    const Bytes two2 = Version2(2, {good2, good2});
    // The cuts follow from the sizes. Four counts take 16 bytes, so in version 3 the second range
    // header starts at 712 + 304 + 16, and 100 bytes more leave 100 of its 304. Taking 6 bytes off
    // the end leaves 10 of the 16 count bytes, which are two whole counts. In version 2 the second
    // header starts at 256 + 60 + 16.
    const struct {
        const char* what;
        Bytes file;
        std::string said;
    } cases[] = {
        {"v1 fewer counts than announced", Version1({1, 2, 3, 4, 5, 6}, 1.5406f, 0.0f, 10),
         "Range 1: 10 counts are announced, the file holds 6."},
        {"v1 negative count", Version1({1, 2, 3}, 1.5406f, 0.0f, -5), "Range 1: the number of counts is negative: -5"},
        {"v1 cut inside the header", cut(Version1({1, 2, 3}, 1.5406f, 0.0f), 100),
         "File header: the header ends after 100 of its 156 bytes."},
        {"v3 cut inside the file header", cut(two3, 500), "File header: the header ends after 500 of its 712 bytes."},
        {"v3 cut inside the second range header", cut(two3, 712 + 304 + 16 + 100),
         "Range 2: the header ends after 100 of its 304 bytes."},
        {"v3 second range cut inside its counts", cut(two3, two3.size() - 6),
         "Range 2: 4 counts are announced, the file holds 2."},
        {"v3 three ranges announced, two held", Version3(3, {good, second}),
         "Range 3: the header ends after 0 of its 304 bytes."},
        {"v3 negative number of ranges", Version3(-3, {good}), "File header: the number of ranges is negative: -3"},
        {"v3 supplementary block past the end", Version3(1, {block}),
         "Range 1: the supplementary block of 400 bytes runs past the end of the file."},
        {"v2 second range header cut", cut(two2, 256 + 60 + 16 + 30), "Range 2: the header ends after 30 of its 60 bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        const std::string path = Write("damaged.raw", c.file);
        StagingDocument doc;
        EXPECT_EQ(OpenFile(path, doc, GetUserSettings()), kStatusRefused);
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ResText(Res::ErrorWhileReadingFile) + " " + path + "." + kCR + c.said});
    }
}

// Every range read is checked as the working one is: a further range of fewer than three counts,
// or one that the file ends before its counts, refuses the file through the program's own open
// rather than being left out without a word.
TEST_F(BrukerRaw, AFurtherRangeWithoutScanDataRefusesTheFile) {
    V3Range first;
    first.counts = {100, 200, 300, 400};
    V3Range one;
    one.counts = {7};
    one.start = 40;
    V3Range cut;  // the file ends after its range header
    // This range has to be the last one in a file: with another range behind it, the five
    // announced counts would be read from that range's header.
    cut.declared = 5;
    V3Range good = first;
    good.start = 60;
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"second range of one count", Version3(2, {first, one})},
        {"empty last range", Version3(3, {first, good, cut})},
        {"one count between good ranges", Version3(3, {first, one, good})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        StagingDocument doc;
        EXPECT_EQ(OpenFile(Write("ranges.raw", c.file), doc, GetUserSettings()), kStatusRefused);
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ResText(Res::NoScanDataFoundInFile)});
        // None of the ranges already read stay behind: the document has a single record, whether
        // the file announced two or three.
        EXPECT_EQ(doc.Scans.size(), 1u);
    }
    // Ranges that all hold scan data open, every one of them.
    StagingDocument doc;
    ASSERT_EQ(OpenFile(Write("ranges.raw", Version3(2, {first, good})), doc, GetUserSettings()), 0);
    ASSERT_EQ(doc.Scans.size(), 2u);
    EXPECT_EQ(doc.Scans[1].IOBS, (TDynamicIntegerarray{100, 200, 300, 400}));
    EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, 1);
}

TEST_F(BrukerRaw, Version1UnknownWavelengthTakesTheUserDefaults) {
    TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
    // Three different values, so a default that ended up in the wrong field would show.
    d.KAlpha1Wavelength = 1.1f;
    d.KAlpha2Wavelength = 1.2f;
    d.KBetaWavelength = 1.0f;
    // 0.5 matches no known anode. The type becomes 10, and the file's own 0.5 and 0.6 are dropped
    // in favour of the defaults.
    Read(Write("other.raw", Version1({5, 6, 7}, 0.5f, 0.6f)));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(options.RADIATIONTYPE, 10);
    EXPECT_EQ(scans[0].ANODEMATERIAL, 10);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.1f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.2f);
    EXPECT_FLOAT_EQ(options.KBETA, 1.0f);
}

// A range of 0 K or less has no temperature of its own and takes room temperature (25 degrees,
// whatever the instrument default): not the temperature of the first range it was copied from.
TEST_F(BrukerRaw, Version2RangesAndLongRangeHeaders) {
    // The default is set before the record is initialised and differs from 25, so a range that
    // wrongly took it would show 30.
    GetUserSettings().InstrumentDefaults.MeasurementTemperature = 30;
    InitMeasurementParameter(scan, GetUserSettings());
    V2Range first;
    first.counts = {1, 2, 3};
    first.kelvin = 300;
    first.timePerStep = 1.5f;
    V2Range second;  // 64-byte header: 4 bytes skipped before the counts
    second.headerLength = 64;
    second.counts = {7, 8};
    second.start = 30;
    second.step = 0.1f;
    Read(Write("v2.raw", Version2(2, {first, second}, 0.005f)));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_EQ(scans[0].NOOFADDITIONALSCANS, 1);
    // A ratio of 0.005 already counts as monochromatised, although it is not 0. The ratio itself
    // is kept, whereas version 1 with a Kalpha2 of 0 clears it.
    EXPECT_TRUE(options.MONOCHROM);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.005f);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.78901f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.7929f);
    EXPECT_EQ(options.RADIATIONTYPE, 3);  // Co
    for (const TMeasurementParameter& s : scans) {
        EXPECT_EQ(s.RAWDATAORG, 25);
        EXPECT_EQ(s.SAMPLEIDENT, "Sample two");
        EXPECT_EQ(s.TITEL, (TDynamicStringarray{"Title two"}));
        EXPECT_EQ(s.DATETIME, "2021-05-06 07:08");
        EXPECT_FLOAT_EQ(s.SCANTIME, 123.0f);
        EXPECT_TRUE(s.PRIMMONOCHROM);
        EXPECT_EQ(s.ANODEMATERIAL, 3);
    }
    EXPECT_EQ(scans[0].IOBS, (TDynamicIntegerarray{1, 2, 3}));
    // Kelvin becomes degrees Celsius: 300 - 273.15 = 26.85.
    EXPECT_NEAR(scans[0].TEMPERATURE, 26.85f, 1e-4);
    EXPECT_FLOAT_EQ(scans[0].SCANSTEPTIME, 1.5f);
    EXPECT_FLOAT_EQ(scans[0].ENDPOSITION, 10.04f);
    // If the four extra header bytes were taken as data, 7 would not be the first count.
    EXPECT_EQ(scans[1].IOBS, (TDynamicIntegerarray{7, 8}));
    EXPECT_FLOAT_EQ(scans[1].TEMPERATURE, 25.0f);
    EXPECT_FLOAT_EQ(scans[1].SCANSTEPTIME, 1.0f);
    EXPECT_FLOAT_EQ(scans[1].STARTPOSITION, 30.0f);
    EXPECT_FLOAT_EQ(scans[1].ENDPOSITION, 30.1f);
}

TEST_F(BrukerRaw, Version3RangeFieldsAndSupplementaryBlocks) {
    V3Range first;
    first.counts = {100, 200, 300};
    // Eight filler bytes stand before the counts; left unskipped, they would read as two counts of
    // about 51015.
    first.blockLength = 8;
    V3Range second;
    second.counts = {5, 6};
    second.slitMode = "V12";
    second.scanMode = 1;
    second.kelvin = 373.15f;
    second.kV = 9990;  // not given: the generator stays as record 0 has it
    second.start = 50;
    second.step = 0.5;
    second.timePerStep = 3;
    V3Range third;  // the file ends after its range header: no counts
    third.declared = 5;
    third.kV = 30;
    third.mA = 9990;
    // Set before the read because the radius of 9990 in the header leaves the record's value in
    // place. The goniometer number 7 passed below is one the reader does not recognise, hence the
    // type "Unknown".
    scan.GONIORADIUS = 217.5f;
    Read(Write("v3.raw", Version3(3, {first, second, third}, 9990, 7)));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(scans.size(), 3u);
    // Date and time are separate fields in the header and are joined by two blanks.
    EXPECT_EQ(scans[0].DATETIME, "06/12/21  10:27:58");
    EXPECT_EQ(scans[0].OPERATOR, "Operator three");
    EXPECT_EQ(scans[0].SAMPLEIDENT, "Sample three");
    EXPECT_EQ(scans[0].TITEL, (TDynamicStringarray{"First title", "Second title"}));
    EXPECT_EQ(scans[0].DIFFRTYPE, "Unknown");
    EXPECT_FLOAT_EQ(scans[0].GONIORADIUS, 217.5f);  // 9990: not given
    EXPECT_FLOAT_EQ(scans[0].DIVSLIT, 0.5f);
    EXPECT_FLOAT_EQ(scans[0].SCANTIME, 77.0f);

    EXPECT_EQ(scans[0].IOBS, (TDynamicIntegerarray{100, 200, 300}));
    EXPECT_EQ(scans[0].DIVSLITTYPE, 0);
    EXPECT_EQ(scans[0].SCANTYPE, "STEP");
    EXPECT_EQ(scans[0].GENERATORSET, "40 kV, 30 mA");

    EXPECT_EQ(scans[1].IOBS, (TDynamicIntegerarray{5, 6}));
    // "V12" gives 1, as "V6" does in the real file, while "FIX" gives 0.
    EXPECT_EQ(scans[1].DIVSLITTYPE, 1);
    EXPECT_EQ(scans[1].SCANTYPE, "CONTINUOUS");
    EXPECT_NEAR(scans[1].TEMPERATURE, 100.0f, 1e-4);
    EXPECT_FLOAT_EQ(scans[1].SCANSTEPTIME, 3.0f);
    EXPECT_EQ(scans[1].GENERATORSET, "40 kV, 30 mA");
    EXPECT_FLOAT_EQ(scans[1].STARTPOSITION, 50.0f);
    EXPECT_FLOAT_EQ(scans[1].ENDPOSITION, 50.5f);

    // A file that ends right after a range header gives an empty range here and no message. If it
    // ended among the counts, the read would be refused; an empty range is refused later, when the
    // file goes through OpenFile.
    EXPECT_TRUE(scans[2].IOBS.empty());
    EXPECT_EQ(scans[2].NOOFDATAPOINTS, 0);
    // The voltage of 30 is given but the current is not, so the whole text of the first record
    // stays; the two sources are not mixed.
    EXPECT_EQ(scans[2].GENERATORSET, "40 kV, 30 mA");
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(BrukerRaw, UnknownHeaderIsRefused) {
    // A valid version 1 file with nothing but its mark changed, so the mark alone causes the
    // refusal.
    Bytes raw9 = Version1({1, 2, 3}, 1.5406f, 0);
    PutText(raw9, 0, "RAW9");
    const std::vector<RefusedFile> cases = {
        {"RAW9", AsText(raw9), "Unknown or New .RAW file with Header: RAW9", MsgKind::Error},
        {"two bytes", "RA", "Unknown or New .RAW file with Header: RA", MsgKind::Error},
    };
    // The file that is shorter than the mark must be refused too, and its message quotes the two
    // characters it has.
    ExpectRefused(notifier, config.Path("unknown.raw"), cases, ReadFresh(), Unchanged());
}

TEST_F(BrukerRaw, DamagedOrLyingHeadersAreRefusedWithoutChangingTheScans) {
    const std::vector<float> three = {1, 2, 3};
    Bytes v1Cut = Version1(three, 1.5406f, 0);
    v1Cut.resize(100);
    V2Range v2Negative;
    v2Negative.declared = -3;
    v2Negative.counts = three;
    V2Range v2LongHeader;
    v2LongHeader.headerLength = 30000;
    v2LongHeader.counts = three;
    Bytes v2Long = Version2(1, {v2LongHeader});
    v2Long.resize(256 + 60 + 100);  // far less than the header length announces
    V3Range v3Three;
    v3Three.counts = three;
    V3Range v3Negative = v3Three;
    v3Negative.declared = -1;
    // One count more than the file holds, the smallest lie about the length.
    V3Range v3TooMany = v3Three;
    v3TooMany.declared = 4;
    V3Range v3Huge = v3Three;
    // The largest 32-bit number. At four bytes a count its size worked out in 32 bits would wrap
    // to -4, which would pass a check against the bytes left, so this case needs a wider
    // calculation.
    v3Huge.declared = 0x7FFFFFFF;
    V3Range v3Block = v3Three;
    v3Block.blockLength = 0x7FFFFFF0;
    // Eight bytes are written in place of the announced block, which would take almost 2 GB.
    v3Block.blockBytes = 8;
    Bytes v3Cut = Version3(1, {v3Three});
    v3Cut.resize(500);
    Bytes v3RangeCut = Version3(1, {v3Three});
    // Leaves 200 of the 304 bytes of the range header, while the file header is whole.
    v3RangeCut.resize(712 + 200);

    const std::vector<RefusedFile> cases = {
        {"v1 header cut", AsText(v1Cut)},
        {"v1 more counts than the file holds", AsText(Version1(three, 1.5406f, 0, 4))},
        {"v1 huge count", AsText(Version1(three, 1.5406f, 0, 0x7FFFFFFF))},
        {"v1 negative count", AsText(Version1(three, 1.5406f, 0, -5))},
        {"v2 negative range count", AsText(Version2(-1, {}))},
        {"v2 negative count", AsText(Version2(1, {v2Negative}))},
        {"v2 header longer than the file", AsText(v2Long)},
        {"v3 file header cut", AsText(v3Cut)},
        {"v3 range header cut", AsText(v3RangeCut)},
        {"v3 negative range count", AsText(Version3(-2, {v3Three}))},
        {"v3 more ranges than the file holds", AsText(Version3(0x7FFFFFFF, {v3Three}))},
        {"v3 negative count", AsText(Version3(1, {v3Negative}))},
        {"v3 more counts than the file holds", AsText(Version3(1, {v3TooMany}))},
        {"v3 huge count", AsText(Version3(1, {v3Huge}))},
        {"v3 block beyond the end", AsText(Version3(1, {v3Block}))},
    };
    // Taken once before all cases. ReadFresh resets the scan but not the options, so a change made
    // by one case would still be seen in the later ones.
    const TOptional before = options;
    ExpectRefused(notifier, config.Path("damaged.raw"), cases, ReadFresh(),
                  [&] { return Unchanged()() && options == before; });
}

TEST_F(BrukerRaw, MissingFileGivesTheSystemCode) {
    Read(config.Path("missing.raw"));
    // The system's code is passed on as the status instead of the 999 that a file refused for its
    // content gives.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{FileErrorMessage(2, config.Path("missing.raw"))}));
}

}  // namespace
}  // namespace qv
