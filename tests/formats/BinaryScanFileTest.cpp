/*
 * Checks the reader and writer of a binary scan format whose header is 250 bytes long and whose
 * counts follow as 16-bit words. Reading tests build a header, append count words, write the bytes
 * to a file and import it into the fixture's scan and options. Writing tests fill the same scan,
 * export it, look at raw bytes at fixed offsets and then usually import the file again into fresh
 * objects. The scan, options, status and notifier are shared by the steps of a test, so loops over
 * cases reset what an earlier case could leave behind. Encoding of the header, counts, axes and
 * generator text is tested first, without files.
 */
#include "formats/BinaryScanFile.h"
#include "core/UserSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TestData.h"
#include "BinaryFixture.h"
#include "core/Enums.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::SharedScan;

using test::BinaryFileTest;
using test::Bytes;
using test::GetF64;
using test::GetU16;
using test::PutF64;
using test::PutText;
using test::PutU16;
using test::PutU8;
using test::RangeHeader;


// Adds import helpers to the common fixture. Both pass the reader defaults taken from the user
// settings; a test that needs other defaults has to call ImportBinaryScan itself.
class BinaryScanFile : public BinaryFileTest {
protected:
    // The path travels in SCANNAME, as the importer has no argument for it. The scan is not reset
    // here: tests preset fields to see whether a file leaves them alone, and loops must call
    // InitMeasurementParameter themselves.
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportBinaryScan(scan, options, UserReaderDefaults(GetUserSettings()), status);
    }
    // A file written by the test read into a fresh scan and options, as the opener reads it.
    TMeasurementParameter ReadBack(const std::string& path, TOptional& backOptions) {
        // Starting from freshly initialised objects keeps values of the exported scan from passing
        // as values read. Status and notifier are still the fixture's, so the caller has to check
        // status after each call.
        TMeasurementParameter back;
        InitMeasurementParameter(back, GetUserSettings());
        back.SCANNAME = path;
        InitOptional(backOptions, GetUserSettings());
        ImportBinaryScan(back, backOptions, UserReaderDefaults(GetUserSettings()), status);
        return back;
    }
    // Appends words low byte first, whatever the byte order of the machine: 4000 is 0x0FA0 and
    // becomes A0, 0F.
    void AppendWords(Bytes& b, const std::vector<std::uint16_t>& words) {
        for (const std::uint16_t w : words) {
            b.push_back(static_cast<std::uint8_t>(w & 0xFF));
            b.push_back(static_cast<std::uint8_t>(w >> 8));
        }
    }
};

// ---- Header layout -------------------------------------------------------------------------

TEST(BinaryScanHeader, DefaultsStandAtTheirOffsets) {
    TBinaryScanHeader h;
    InitBinaryScanHeader(h);
    const BinaryScanHeaderBytes raw = EncodeBinaryScanHeader(h);
    // Copied into a string so that substr and the Get helpers can address fields by offset. The
    // single bytes compared below are all under 128, so they read the same whether char is signed
    // or not.
    const std::string b(raw.begin(), raw.end());
    ASSERT_EQ(b.size(), 250u);
    EXPECT_EQ(b.substr(0, 4), "V3RD");
    EXPECT_EQ(b.substr(4, 80), std::string(80, ' '));
    EXPECT_EQ(b[84], 5);
    EXPECT_EQ(b[85], 0);
    EXPECT_EQ(b[86], 1);
    EXPECT_EQ(b[87], 4);
    EXPECT_EQ(GetU16(b, 88), 10);
    EXPECT_EQ(GetU16(b, 90), 45);
    EXPECT_EQ(GetU16(b, 92), 40);
    // Exact comparison is meant: the header holds 64-bit reals, and a wavelength that had passed
    // through a 32-bit float would no longer equal this literal.
    EXPECT_EQ(GetF64(b, 94), 1.540598);
    EXPECT_EQ(GetF64(b, 102), 1.544426);
    EXPECT_EQ(GetF64(b, 110), 0.5);
    EXPECT_EQ(b[120], 1);
    EXPECT_EQ(b[127], 70);
    EXPECT_EQ(b.substr(138, 28), std::string(28, ' '));
    EXPECT_EQ(b[170], 1);
    EXPECT_EQ(GetF64(b, 172), 0.0);
    EXPECT_EQ(GetF64(b, 180), 1.0);
    EXPECT_EQ(GetF64(b, 188), 2.0);
    EXPECT_EQ(GetF64(b, 196), 0.6);
    EXPECT_EQ(GetU16(b, 210), 3);
    EXPECT_EQ(b[213], 48);
    EXPECT_EQ(b.substr(248, 2), "  ");
    // Every byte decodes back to the same header.
    EXPECT_EQ(DecodeBinaryScanHeader(raw), h);
}

// A word holds ten times the square root of the count, rounded, so large counts fit in 16 bits at
// the price of precision. Decoding divides by ten, squares and rounds: 14 gives 1.4 squared, 1.96,
// hence 2.
TEST(BinaryScanCounts, WordIsTenTimesTheRoot) {
    EXPECT_EQ(EncodeBinaryCount(0), 0);
    EXPECT_EQ(EncodeBinaryCount(10000), 1000);
    EXPECT_EQ(EncodeBinaryCount(2), 14);
    // Negative counts have no root and are stored as 0.
    EXPECT_EQ(EncodeBinaryCount(-5), 0);
    // Shows that encoding rounds instead of truncating: ten times the root of 42948362 is about
    // 65534.9998, which truncation would turn into 65534.
    EXPECT_EQ(EncodeBinaryCount(kMaxBinaryScanCount), 65535);
    EXPECT_EQ(DecodeBinaryCount(14), 2);  // 1.96 rounded
    EXPECT_EQ(DecodeBinaryCount(1000), 10000);
    EXPECT_EQ(DecodeBinaryCount(65535), kMaxBinaryScanCount);
}

TEST(BinaryScanAxes, MapBothWays) {
    EXPECT_EQ(BinaryScanAxisToScanAxis(0), saGonio);
    EXPECT_EQ(BinaryScanAxisToScanAxis(1), saTwoThetaOmega);
    EXPECT_EQ(BinaryScanAxisToScanAxis(2), saTwoThetaOnly);
    EXPECT_EQ(BinaryScanAxisToScanAxis(3), saOmegaOnly);
    // A code outside 0 to 3 falls back to saGonio, so a header with an odd axis byte can still be
    // read.
    EXPECT_EQ(BinaryScanAxisToScanAxis(9), saGonio);
    // Only these four codes survive both directions; 9 would come back as 0.
    for (std::uint8_t code = 0; code <= 3; ++code)
        EXPECT_EQ(ScanAxisToBinaryScanAxis(BinaryScanAxisToScanAxis(code)), code);
    // An axis without a code of its own is written as 0, which reads back as saGonio.
    EXPECT_EQ(ScanAxisToBinaryScanAxis(saPhi), 0);
}

TEST(BinaryScanGenerator, TakesTheIntegerRightBeforeTheUnit) {
    struct Case {
        const char* text;
        bool found;
        std::uint16_t value;
    };
    const Case cases[] = {
        {"120 kV, 30 mA", true, 120}, {"45kV", true, 45}, {"  7 kV", true, 7},
        {"0.5 kV", false, 0},         {"kV", false, 0},   {"70000 kV", false, 0},
        {"45 mA", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint16_t v = 0;
        EXPECT_EQ(binaryscan::GeneratorValue(c.text, "kV", v), c.found);
        // The value is compared only on success; what the output holds after a failed search is
        // left open.
        if (c.found) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// ---- Reading -------------------------------------------------------------------------------

TEST_F(BinaryScanFile, RealFilesReadAsMeasured) {
    // Expected results per file: point count, range, the first three counts, the largest count,
    // the sum and the scan type. Count and range must agree: (150 - 5) / 0.02 + 1 = 7251.
    struct Case {
        const char* file;
        std::size_t n;
        float start, step, end;
        std::int32_t y0, y1, y2, ymax;
        std::int64_t sum;
        const char* scanType;
    };
    // Sample2's header is blank-filled: its blank scan mode makes it a continuous scan whose
    // range 4.98..40.02 gives the outer edges, so 876 points from 5.00 to 40.00; the file's
    // 877th word is not data.
    const Case cases[] = {
        {"Sample2.rd", 876, 5.0f, 0.04f, 40.0f, 660, 630, 635, 12860, 548785, "CONTINUOUS"},
        {"CORUNDUM.RD", 7251, 5, 0.02f, 150, 182, 177, 177, 6872, 904301, "STEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Needed on each pass, since Read keeps what the previous file put into the scan.
        InitMeasurementParameter(scan, GetUserSettings());
        Read(SharedScan(c.file));
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(notifier.Empty());
        // An ASSERT, because the lines below index the first three counts and dereference
        // max_element.
        ASSERT_EQ(scan.IOBS.size(), c.n);
        EXPECT_EQ(scan.NOOFDATAPOINTS, static_cast<std::int32_t>(c.n));
        EXPECT_NEAR(scan.STARTPOSITION, c.start, 1e-5);
        EXPECT_NEAR(scan.STEP, c.step, 1e-6);
        EXPECT_NEAR(scan.ENDPOSITION, c.end, 1e-4);
        EXPECT_EQ(scan.IOBS[0], c.y0);
        EXPECT_EQ(scan.IOBS[1], c.y1);
        EXPECT_EQ(scan.IOBS[2], c.y2);
        EXPECT_EQ(*std::max_element(scan.IOBS.begin(), scan.IOBS.end()), c.ymax);
        // The sum catches a wrong count anywhere between the few checked singly. The 64-bit start
        // value makes accumulate add in 64 bits.
        EXPECT_EQ(std::accumulate(scan.IOBS.begin(), scan.IOBS.end(), std::int64_t{0}), c.sum);
        // 19 is the value for .rd files, in either letter case; tests below get 20 for an .SD and
        // 23 for an .FP file.
        EXPECT_EQ(scan.RAWDATAORG, 19);
        EXPECT_EQ(scan.DIFFRNUMBER, 1);
        EXPECT_EQ(scan.SCANTYPE, c.scanType);
        // The opener accepts them as they are.
        EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
        EXPECT_TRUE(notifier.Empty());
    }
}

TEST_F(BinaryScanFile, BlankFilledHeaderFieldsAreNotGiven) {
    // What a converter writes: every field it does not set is blanks, the range gives the outer
    // edges of 4 counting intervals of 0.5 degrees, and one trailing word that is not data.
    Bytes b(250, ' ');
    // Only these fields are given: version, type, anode, both wavelengths, then step, start and
    // end at 214, 222 and 230.
    PutText(b, 0, "V3RD");
    PutU8(b, 84, 5);
    PutU8(b, 85, 0);
    PutF64(b, 94, 1.540598);
    PutF64(b, 102, 1.544426);
    PutF64(b, 214, 0.5);
    PutF64(b, 222, 10.0);
    PutF64(b, 230, 12.0);
    // Four points are expected: half a step inside the edges gives 10.25 to 11.75, and (11.75 -
    // 10.25) / 0.5 + 1 = 4. The fifth word would decode to 160000 if it were taken as data.
    AppendWords(b, {100, 200, 300, 400, 4000});
    // These presets differ from what blanks would decode to as numbers, so the checks below show
    // that a blank field leaves the caller's value standing.
    options.KA2KA1RATIO = 0.5f;
    scan.DATETIME = "unchanged";
    scan.TEMPERATURE = 25.0f;
    scan.SCANSTEPTIME = 0;
    Read(Write("blank.RD", b));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.SCANTYPE, "CONTINUOUS");
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.25f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 11.75f);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{100, 400, 900, 1600}));
    EXPECT_EQ(scan.DATETIME, "unchanged");
    EXPECT_FLOAT_EQ(scan.TEMPERATURE, 25.0f);
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 0.0f);  // the opener gives it the user's time per step
    // A blank ratio is not a ratio of 0: a real 0 marks the scan as monochromatised, as
    // HeaderCodesAsTheyStand shows.
    EXPECT_FALSE(options.MONOCHROM);
    EXPECT_FALSE(scan.PRIMMONOCHROM);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.5f);
    EXPECT_FALSE(scan.SPINNING);

    // A blank time with a date given keeps the date alone.
    PutU16(b, 122, static_cast<std::uint16_t>((2001 - 1900) * 512 + 3 * 32 + 4));
    // Drops the "unchanged" text and the results of the first read before the second one.
    InitMeasurementParameter(scan, GetUserSettings());
    Read(Write("date.RD", b));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.DATETIME, "3/4/2001");
}

TEST_F(BinaryScanFile, DefaultsComeFromTheCallerNotTheSettings) {
    // An automatic slit takes the default slit size, a missing time per step the default time:
    // from the defaults passed in, whatever the user settings hold.
    Bytes b = RangeHeader(0.5, 10, 11);
    PutU8(b, 84, 5);  // diffractometer type with a slit table
    PutU8(b, 87, 0);  // automatic divergence slit
    AppendWords(b, {10, 20, 30});
    const std::string path = Write("defaults.RD", b);
    // Start from the settings and change just two values, so that these two alone tell where the
    // reader looked.
    ReaderDefaults defaults = UserReaderDefaults(GetUserSettings());
    defaults.Instrument.DivergenceSlitSizeDegree = 0.375f;
    defaults.Instrument.TimePerStep = 7.5f;
    // Guards the test itself: if the settings also held 0.375, the check of DIVSLIT could not tell
    // the two sources apart.
    ASSERT_NE(GetUserSettings().InstrumentDefaults.DivergenceSlitSizeDegree, 0.375f);
    scan.SCANNAME = path;
    ImportBinaryScan(scan, options, defaults, status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.375f);
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    // The time per step is checked only after CheckReadScan, which receives the same instrument
    // defaults; the import has to come first.
    ASSERT_TRUE(CheckReadScan(scan, status, defaults.Instrument));
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 7.5f);
}

TEST_F(BinaryScanFile, RangeFromTheWordsWhenTheEndDoubleIsZero) {
    Bytes b = RangeHeader(0, 0, 0);
    // The words count in units of 0.005 degrees: 4 is a step of 0.02, 2000 is 10 degrees and 16000
    // is 80 degrees. That makes (80 - 10) / 0.02 + 1 = 3501 points, the number of words appended.
    PutU16(b, 128, 4);
    PutU16(b, 130, 2000);
    PutU16(b, 132, 16000);
    AppendWords(b, std::vector<std::uint16_t>(3501, 100));
    Read(Write("words.SD", b));
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 80);
    EXPECT_EQ(scan.IOBS.size(), 3501u);
    EXPECT_EQ(scan.IOBS.back(), 100);
    EXPECT_EQ(scan.RAWDATAORG, 20);
}

// Each file carries two sets of counts, one at 250 and one at 810, so the result shows where
// reading began. Only version "V5" takes the later set (40, 50, 60 give 16, 25, 36); the others, a
// blank version included, take the first (1, 4, 9).
TEST_F(BinaryScanFile, VersionV5MovesTheDataTo810) {
    for (const std::string version : {"V5", "V3", "  "}) {
        SCOPED_TRACE(version);
        Bytes b = RangeHeader(1, 1, 3, version);
        AppendWords(b, {10, 20, 30});                       // at 250
        b.resize(810, 0xFF);                                // filler up to 810
        AppendWords(b, {40, 50, 60});                       // at 810
        Read(Write("v.FP", b));
        ASSERT_EQ(status, 0);
        const std::vector<std::int32_t> expected =
            version == "V5" ? std::vector<std::int32_t>{16, 25, 36} : std::vector<std::int32_t>{1, 4, 9};
        EXPECT_EQ(scan.IOBS, expected);
        EXPECT_EQ(scan.RAWDATAORG, 23);
    }
}

// Unknown codes and odd values must neither stop the import nor be corrected. The presets for
// radius and wavelength show that an unknown diffractometer or anode leaves them as they were.
TEST_F(BinaryScanFile, HeaderCodesAsTheyStand) {
    Bytes b = RangeHeader(1, 1, 3);
    PutU8(b, 84, 7);        // no such diffractometer
    PutU8(b, 85, 6);        // no such anode
    PutU16(b, 122, 0x31A7);  // month 13, day 7, 1924: taken without range tests
    // Minutes since midnight: 125 is 2:05.
    PutU16(b, 124, 125);
    // Signed tenths of a degree; with unit byte 206 at 0 they are Celsius, so -205 reads as -20.5.
    PutU16(b, 208, static_cast<std::uint16_t>(-205));
    PutU8(b, 206, 0);
    PutU8(b, 238, 3);
    AppendWords(b, {1, 2, 3});
    scan.GONIORADIUS = 240;
    options.RADIATION = 1.2345f;
    Read(Write("codes.rd", b));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.DIFFRTYPE, "Undefined");
    EXPECT_EQ(scan.GONIORADIUS, 240);
    EXPECT_EQ(options.RADIATION, 1.2345f);
    EXPECT_EQ(scan.DATETIME, "13/7/1924 2:05");
    EXPECT_FLOAT_EQ(scan.TEMPERATURE, -20.5f);
    EXPECT_EQ(scan.SCANAXIS, saOmegaOnly);
    EXPECT_EQ(scan.SCANTYPE, "STEP");
    // Zero generator words are reported as zeros, not replaced by a default.
    EXPECT_EQ(scan.GENERATORSET, "0 kV, 0 mA");
    EXPECT_TRUE(options.MONOCHROM);  // ratio 0: monochromatised
    EXPECT_TRUE(scan.PRIMMONOCHROM);
}

// ---- Writing and reading back --------------------------------------------------------------

TEST_F(BinaryScanFile, RoundTripKeepsCountsPositionsAndInstrument) {
    scan.TITEL = {"Quartz standard", "second line"};
    scan.DIFFRTYPE = "KT4500";
    scan.DIVSLITTYPE = 0;
    scan.DIVSLIT = 0.125f;
    scan.RECSLIT = 0.35f;
    scan.IRRADIATEDLENGTH = 12;
    scan.GENERATORSET = "120 kV, 30 mA";
    scan.SCANSTEPTIME = 2.5f;
    scan.TEMPERATURE = 25.3f;
    scan.SPINNING = true;
    scan.SCANAXIS = saTwoThetaOmega;
    scan.SAMPLEIDENT = "SiO2 batch 7";
    scan.ANODEMATERIAL = 2;
    options.RADIATION = 0.7093187f;
    options.KA2KA1RATIO = 0.48f;
    // The writer takes the range from the ORG positions, while the reader's results are checked in
    // STARTPOSITION and ENDPOSITION. From 10 to 10.1 in steps of 0.02 makes the six points given
    // below.
    scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.02f;
    scan.ENDPOSITIONORG = 10.1f;
    // Covers zero, small counts, a count stored without loss (10000), the largest one allowed and
    // one that loses precision.
    scan.IOBS = {0, 2, 10000, 1, kMaxBinaryScanCount, 12345};
    scan.IMAXORG = 12345;
    scan.SCANTYPE = "step";

    const std::string path = config.Path("scan1.test.rd");
    ExportBinaryScan(path, scan, options, status);
    ASSERT_EQ(status, 0);
    const std::string file = test::ReadFileBytes(path);
    // Header plus six words of two bytes, with nothing after them.
    ASSERT_EQ(file.size(), 250u + 12);
    EXPECT_EQ(file.substr(0, 4), "V3RD");
    // The name field takes the file name up to its first dot, padded to eight characters.
    EXPECT_EQ(file.substr(138, 8), "scan1   ");
    EXPECT_EQ(file[85], 1);                      // Mo
    EXPECT_EQ(file[87], 6);                      // 0.125 degrees on type 5
    EXPECT_EQ(GetU16(file, 90), 120);
    EXPECT_EQ(GetU16(file, 92), 30);
    EXPECT_EQ(GetF64(file, 94), 0.7093187);  // the stored wavelength, not its nearest single
    EXPECT_EQ(GetF64(file, 102), 0.713609);
    // The largest count, IMAXORG, is stored in the same root form: ten times the root of 12345 is
    // 1111.08, hence 1111.
    EXPECT_EQ(GetU16(file, 136), 1111);
    EXPECT_EQ(GetU16(file, 250 + 2), 14);

    TOptional backOptions;
    const TMeasurementParameter back = ReadBack(path, backOptions);
    ASSERT_EQ(status, 0);
    // 12345 returns as 12343, because the word 1111 decodes to 111.1 squared, 12343.21. The other
    // counts come back unchanged.
    EXPECT_EQ(back.IOBS, (std::vector<std::int32_t>{0, 2, 10000, 1, kMaxBinaryScanCount, 12343}));
    // Positions and step are compared exactly: they must return as the very same 32-bit values.
    EXPECT_EQ(back.STARTPOSITION, 10);
    EXPECT_EQ(back.ENDPOSITION, 10.1f);
    EXPECT_EQ(back.STEP, 0.02f);
    // Title lines return without the padding of their fields, unlike SAMPLEIDENT below, which
    // keeps it.
    EXPECT_EQ(back.TITEL, scan.TITEL);
    EXPECT_EQ(back.DIFFRTYPE, "KT4500");
    EXPECT_EQ(back.GONIORADIUS, 200);
    EXPECT_EQ(back.DIVSLIT, 0.125f);
    EXPECT_EQ(back.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(back.RECSLIT, 0.35f);
    EXPECT_EQ(back.GENERATORSET, "120 kV, 30 mA");
    EXPECT_FLOAT_EQ(back.SCANSTEPTIME, 2.5f);
    EXPECT_FLOAT_EQ(back.TEMPERATURE, 25.3f);
    EXPECT_TRUE(back.SPINNING);
    EXPECT_EQ(back.SCANAXIS, saTwoThetaOmega);
    EXPECT_EQ(back.SAMPLEIDENT, "SiO2 batch 7        ");  // the field's 20 characters
    EXPECT_EQ(back.ANODEMATERIAL, 2);
    EXPECT_EQ(backOptions.RADIATION, 0.7093187f);
    EXPECT_EQ(backOptions.RADIATIONTYPE, 2);
    EXPECT_FLOAT_EQ(backOptions.KA2KA1RATIO, 0.48f);
    EXPECT_FALSE(backOptions.MONOCHROM);
    EXPECT_EQ(back.SCANTYPE, "STEP");
    // The writer sets no date: its date word 0 is no date, not "0/0/1900 0:00".
    EXPECT_EQ(GetU16(file, 122), 0);
    EXPECT_EQ(back.DATETIME, "");
}

// Every diffractometer type the writer knows with every slit it can write, written and read
// back. Types 1 and 3 keep each size; type 5 writes its 1/6 degree slit as code 6, which reads
// back as 0.125 degrees, and a 0.125 degree slit as code 6 too, so that it reads back as written;
// a size the table lacks keeps code 4; types 0, 2 and 4 hold no divergence slit (code 4, and the
// reader leaves the size it had). The receiving slit by its type's table, or size / 0.05.
TEST_F(BinaryScanFile, EveryTypeAndSlitReadsBackAsItsTableSays) {
    // One row holds what is written, the codes expected in bytes 84, 87 and 121, and what reading
    // back gives.
    struct Case {
        const char* type;
        int typeCode;
        int slitType;  // DIVSLITTYPE written: 1 automatic
        float slit, recSlit;
        int slitCode, recCode;
        int readSlitType;
        float readSlit, readRecSlit;  // readSlit < 0: the size the reader had
    };
    const float third = 1.0f / 30, twelfth = 1.0f / 12, sixth = 1.0f / 6;
    std::vector<Case> cases;
    // Types 1 and 3: every fixed size, the automatic slit, and a size without a code.
    const float sizes13[8] = {third, twelfth, sixth, 0.25f, 0.5f, 1, 2, 4};
    const float rec13[8] = {0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.75f, 1.2f, 1.8f};
    for (const auto& [name, code] : {std::pair{"KT4100", 1}, std::pair{"KT4400", 3}}) {
        // In this table the divergence codes run from 1 to 8, as 0 means automatic, but the
        // receiving codes from 0 to 7.
        for (int i = 0; i < 8; ++i) cases.push_back({name, code, 0, sizes13[i], rec13[i], i + 1, i, 0, sizes13[i], rec13[i]});
        // With the automatic slit the written size is ignored and the reader fills in the default
        // size, 0.75. A receiving slit without a code is written as 0, which reads as 0.05.
        cases.push_back({name, code, 1, 0.3f, 0.6f, 0, 0, 1, 0.75f, 0.05f});  // automatic; 0.6 has no code
        // 0.3 is not in the table, so code 4 stays, which reads here as 0.25. The same code on
        // type 5 below reads as 0.5.
        cases.push_back({name, code, 0, 0.3f, 0.1f, 4, 1, 0, 0.25f, 0.1f});
    }
    // Type 5.
    const float sizes5[8] = {4, 2, 1, 0.5f, 0.25f, sixth, 0.0625f, 0.03125f};
    // On type 5 the receiving code is the size divided by 0.05, so 0.05 is code 1 and 0.4 is code
    // 8.
    for (int i = 0; i < 8; ++i) {
        const float read = i == 5 ? 0.125f : sizes5[i];
        cases.push_back({"KT4500", 5, 0, sizes5[i], 0.05f * static_cast<float>(i + 1), i + 1, i + 1, 0, read,
                         0.05f * static_cast<float>(i + 1)});
    }
    cases.push_back({"KT4500", 5, 0, 0.125f, 0.35f, 6, 7, 0, 0.125f, 0.35f});
    cases.push_back({"KT4500", 5, 0, 0.3f, 0.0f, 4, 0, 0, 0.5f, 0.0f});
    cases.push_back({"KT4500", 5, 1, 0.5f, 0.1f, 0, 2, 1, 0.75f, 0.1f});
    // Types without a divergence-slit table; type 2 has receiving slits, type 0 only for the reader.
    const float rec2[4] = {0.05f, 0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 4; ++i) cases.push_back({"KT4300", 2, 0, 0.5f, rec2[i], 4, i, 0, -1, rec2[i]});
    // The automatic setting is lost as well on this type: code 4 is written and the slit type
    // reads back as 0.
    cases.push_back({"KT4300", 2, 1, 0.5f, 0.3f, 4, 3, 0, -1, 0.3f});
    // Type 0 writes receiving code 0 whatever the size, and the reader turns it into 0.1, so 0.3
    // does not survive.
    cases.push_back({"KT4200", 0, 0, 1, 0.3f, 4, 0, 0, -1, 0.1f});
    cases.push_back({"KT4200", 0, 1, 1, 0.1f, 4, 0, 0, -1, 0.1f});
    cases.push_back({"Undefined", 4, 0, 1, 0.3f, 4, 0, 0, -1, -1});
    // A name the writer does not know is stored as type 4, just like "Undefined".
    cases.push_back({"my own", 4, 1, 2, 0.3f, 4, 0, 0, -1, -1});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " slit " + std::to_string(c.slit) + " type " + std::to_string(c.slitType) +
                     " receiving " + std::to_string(c.recSlit));
        scan.DIFFRTYPE = c.type;
        scan.DIVSLITTYPE = static_cast<std::uint8_t>(c.slitType);
        scan.DIVSLIT = c.slit;
        scan.RECSLIT = c.recSlit;
        scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.02f;
        scan.ENDPOSITIONORG = 10.04f;
        scan.IOBS = {1, 2, 3};
        const std::string path = config.Path("slit.rd");
        ExportBinaryScan(path, scan, options, status);
        ASSERT_EQ(status, 0);
        const std::string file = test::ReadFileBytes(path);
        // Going through uint8_t keeps a byte above 127 from showing as negative where char is
        // signed.
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(file[84])), c.typeCode);
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(file[87])), c.slitCode);
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(file[121])), c.recCode);

        TOptional backOptions;
        // Initialised the same way as the scan inside ReadBack, so it holds the sizes the reader
        // started from. Rows marked with a negative size are compared with these.
        TMeasurementParameter before;
        InitMeasurementParameter(before, GetUserSettings());
        const TMeasurementParameter back = ReadBack(path, backOptions);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(back.DIVSLITTYPE, c.readSlitType);
        EXPECT_FLOAT_EQ(back.DIVSLIT, c.readSlit < 0 ? before.DIVSLIT : c.readSlit);
        EXPECT_FLOAT_EQ(back.RECSLIT, c.readRecSlit < 0 ? before.RECSLIT : c.readRecSlit);
    }
}

// The header holds the wavelengths of the scan's anode as they are stored, as 64-bit reals:
// every anode of the format, and the user's own wavelengths (code 5).
TEST_F(BinaryScanFile, WavelengthsAreWrittenAsStored) {
    // Each row pairs the program's anode number and its 32-bit wavelengths with the file's anode
    // code and the 64-bit values expected in the header.
    const struct {
        std::uint8_t anode;
        float radiation, kAlpha2;
        int code;
        double k1, k2;
    } cases[] = {
        {1, 1.540598f, 1.544426f, 0, 1.540598, 1.544426},  {2, 0.7093187f, 0.713609f, 1, 0.7093187, 0.713609},
        {3, 1.78901f, 1.7929f, 2, 1.78901, 1.7929},        {6, 1.93609f, 1.94003f, 3, 1.93609, 1.94003},
        {5, 2.28976f, 2.293663f, 4, 2.28976, 2.293663},    {10, 1.6f, 1.6041f, 5, 1.6, 1.6041},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anode));
        scan.ANODEMATERIAL = c.anode;
        options.RADIATION = c.radiation;
        options.KALPHA2 = c.kAlpha2;
        scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.02f;
        scan.ENDPOSITIONORG = 10.04f;
        scan.IOBS = {1, 2, 3};
        const std::string path = config.Path("lambda.rd");
        ExportBinaryScan(path, scan, options, status);
        ASSERT_EQ(status, 0);
        const std::string file = test::ReadFileBytes(path);
        EXPECT_EQ(file[85], c.code);
        // Compared exactly, so plain widening of the 32-bit value would fail: 1.6f widened is
        // 1.60000002..., not 1.6.
        EXPECT_EQ(GetF64(file, 94), c.k1);
        EXPECT_EQ(GetF64(file, 102), c.k2);
    }
}

// The temperature word: 0 (and a blank field) means the file holds no temperature, so the scan
// keeps the user's instrument default; a scan without a temperature is written with 0, and one of
// about 0 degrees in kelvin, which reads back to the field's tenth (not as the default).
TEST_F(BinaryScanFile, TemperatureWordZeroKeepsTheInstrumentDefault) {
    // Has to be set before ReadBack, which initialises its scan from these settings. No row writes
    // 30, so reading 30 can only mean the default was kept.
    GetUserSettings().InstrumentDefaults.MeasurementTemperature = 30;
    // Unit 0 stores tenths of a degree Celsius, unit 1 tenths of a kelvin. 0.04 degrees would
    // round to the reserved word 0 in Celsius, so it is stored as 273.19 K, word 2732, which reads
    // back as 273.2 - 273.15 = 0.05.
    const struct {
        float written;
        int unit, word;  // bytes 206 and 208
        float read;
    } cases[] = {
        {kTemperatureNotGiven, 0, 0, 30},
        {0.0f, 1, 2731, -0.05f},  // 273.15 K lies half-way between two tenths
        {0.04f, 1, 2732, 0.05f},
        {-20.5f, 0, -205, -20.5f},
        {25.3f, 0, 253, 25.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        scan.TEMPERATURE = c.written;
        scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.02f;
        scan.ENDPOSITIONORG = 10.04f;
        scan.IOBS = {1, 2, 3};
        scan.IMAXORG = 3;
        const std::string path = config.Path("t.rd");
        ExportBinaryScan(path, scan, options, status);
        ASSERT_EQ(status, 0);
        const std::string file = test::ReadFileBytes(path);
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(file[206])), c.unit);
        // The signed cast is needed for -205, whose word is 65331 when read unsigned.
        EXPECT_EQ(static_cast<std::int16_t>(GetU16(file, 208)), c.word);
        TOptional backOptions;
        const TMeasurementParameter back = ReadBack(path, backOptions);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(back.TEMPERATURE, c.read, 1e-4);
    }
}

TEST_F(BinaryScanFile, ContinuousScanKeepsItsPositions) {
    // Blanks around the scan type and its letter case must not matter to the writer.
    scan.SCANTYPE = " Continuous ";
    scan.STARTPOSITIONORG = 10.01f;
    scan.STEP = 0.02f;
    scan.ENDPOSITIONORG = 79.99f;
    scan.IOBS.assign(3500, 400);
    const std::string path = config.Path("cont.rd");
    ExportBinaryScan(path, scan, options, status);
    ASSERT_EQ(status, 0);
    const std::string file = test::ReadFileBytes(path);
    EXPECT_EQ(file[126], 1);
    EXPECT_NEAR(GetF64(file, 222), 10.0, 1e-5);  // widened by half a step
    EXPECT_NEAR(GetF64(file, 230), 80.0, 1e-5);
    // The range word also holds the widened start: 10.0 / 0.005 = 2000, where the unwidened 10.01
    // would give 2002.
    EXPECT_EQ(GetU16(file, 130), 2000);

    // The same scan object is used for reading, so it is reset first; otherwise the exported
    // values could pass for values read.
    InitMeasurementParameter(scan, GetUserSettings());
    Read(path);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.SCANTYPE, "CONTINUOUS");
    // The reader takes the half step off again and must arrive at exactly the 32-bit positions
    // that were exported.
    EXPECT_EQ(scan.STARTPOSITION, 10.01f);
    EXPECT_EQ(scan.ENDPOSITION, 79.99f);
    EXPECT_EQ(scan.IOBS.size(), 3500u);
}

TEST_F(BinaryScanFile, WriterCutsAndMapsHeaderTexts) {
    scan.TITEL = {std::string(45, 'T')};
    scan.DIFFRTYPE = "KT4100";
    scan.DIVSLITTYPE = 1;
    scan.RECSLIT = 0.45f;
    scan.STARTPOSITIONORG = 1;
    scan.STEP = 1;
    scan.ENDPOSITIONORG = 3;
    scan.IOBS = {1, 2, 3};
    options.RADIATION = 1.6f;  // no anode of the format
    const std::string path = config.Path("long.name.rd");
    ExportBinaryScan(path, scan, options, status);
    ASSERT_EQ(status, 0);
    const std::string file = test::ReadFileBytes(path);
    EXPECT_EQ(file.substr(4, 40), std::string(40, 'T'));
    // The five characters cut from the title must not run on into the second title line.
    EXPECT_EQ(file.substr(44, 40), std::string(40, ' '));
    EXPECT_EQ(file[84], 1);
    EXPECT_EQ(file[85], 5);
    EXPECT_EQ(file[87], 0);   // automatic slit
    EXPECT_EQ(file[121], 4);  // 0.45 on types 1 and 3
    EXPECT_EQ(file.substr(138, 8), "long    ");
}

// ---- Damaged files and values the format cannot hold --------------------------------------

TEST_F(BinaryScanFile, DataEndingBeforeTheRangeAreKeptWithAWarning) {
    // Each case announces a range and supplies fewer words than it needs. With start 10 and step
    // 0.02, an end of 80 asks for 3501 points and 300000 for about 15 million.
    struct Case {
        const char* what;
        double end;
        std::size_t words;
    };
    const Case cases[] = {
        {"aborted measurement", 80, 100},          // 3501 points announced
        {"point count beyond the file", 300000, 5},  // 15 million announced: never allocated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        Bytes b = RangeHeader(0.02, 10, c.end);
        AppendWords(b, std::vector<std::uint16_t>(c.words, 30));
        b.push_back(1);  // a half word at the end is no point
        Read(Write("cut.rd", b));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scan.IOBS.size(), c.words);
        EXPECT_EQ(scan.NOOFDATAPOINTS, static_cast<std::int32_t>(c.words));
        // The end is recomputed from the points kept: 100 words end at 10 + 0.02 * 99 = 11.98.
        EXPECT_NEAR(scan.ENDPOSITION, 10 + 0.02 * static_cast<double>(c.words - 1), 1e-4);
        // The ORG end has to follow, since the writer takes its range from there.
        EXPECT_EQ(scan.ENDPOSITIONORG, scan.ENDPOSITION);
        ASSERT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
        // rfind with position 0 tests for a prefix, so the rest of the message may vary.
        EXPECT_EQ(notifier.MessageTexts()[0].rfind("The data end before the range of the header", 0), 0u);
        // The opener takes them as they are.
        notifier.Clear();
        EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
        EXPECT_TRUE(notifier.Empty());
    }
}

TEST_F(BinaryScanFile, DamagedFilesAreRefused) {
    // Two kinds of refusal with the same status 99: a file too short to hold a header and one
    // whole word, and a header whose range yields no points.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;  // nullptr: the read error with the file name
    };
    Bytes noData = RangeHeader(0.02, 10, 80);
    noData.push_back(7);  // half a word
    Bytes noStep = RangeHeader(0, 10, 80);
    // Ten bytes after the header give five whole words, so the range alone is the reason for
    // refusal. The next two cases do the same.
    noStep.resize(260);
    Bytes backwards = RangeHeader(0.02, 80, 10);
    backwards.resize(260);
    // Comparisons with NaN are false, so a plain test for end before start would not catch this
    // one.
    Bytes nanStart = RangeHeader(0.02, std::nan(""), 80);
    nanStart.resize(260);
    const Case cases[] = {
        {"shorter than its header", Bytes(100, 0), nullptr},
        {"no data word", noData, nullptr},
        {"zero step", noStep, "No data points to load."},
        {"end before start", backwards, "No data points to load."},
        {"NaN start", nanStart, "No data points to load."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        const std::string path = Write("bad.rd", c.bytes);
        Read(path);
        EXPECT_EQ(status, 99);
        EXPECT_TRUE(scan.IOBS.empty());
        // Exactly one message per file, so a failure is not reported a second time further along.
        ASSERT_EQ(notifier.MessageTexts().size(), 1u);
        EXPECT_EQ(notifier.MessageTexts()[0],
                  c.message ? std::string(c.message) : "Error, while reading file " + path + ".");
    }
}

// Code 2 is the system's "no such file". It is passed on instead of the general 99, the scan keeps
// its name, and RAWDATAORG stays 0 because nothing was read.
TEST_F(BinaryScanFile, MissingFileGivesTheSystemCode) {
    const std::string path = config.Path("missing.rd");
    Read(path);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{FileErrorMessage(2, path)}));
    EXPECT_EQ(scan.SCANNAME, path);
    EXPECT_EQ(scan.RAWDATAORG, 0);
}

TEST_F(BinaryScanFile, CountsBeyondTheWordAreRefused) {
    const std::string path = config.Path("big.rd");
    scan.STARTPOSITIONORG = 1;
    scan.STEP = 1;
    scan.ENDPOSITIONORG = 3;
    // One above the limit would still round to the word 65535 but read back as 42948362, so the
    // limit is on the count itself. A single such count refuses the whole export.
    scan.IOBS = {1, kMaxBinaryScanCount + 1, 3};
    ExportBinaryScan(path, scan, options, status);
    EXPECT_EQ(status, 99);
    EXPECT_EQ(notifier.MessageTexts(),
              (std::vector<std::string>{
                  "Counts above 42948362 cannot be stored in this file format. The file was not written."}));
    // The refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A missing parent folder gives the same system code 2 as a missing file does on reading, with a
// single error message.
TEST_F(BinaryScanFile, WriterReportsCreateFailures) {
    scan.IOBS = {1, 2, 3};
    ExportBinaryScan(config.Path("missing-folder/x.rd"), scan, options, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
}

}  // namespace
}  // namespace qv
