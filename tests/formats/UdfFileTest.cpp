/*
 * Exercises the UDF reader and writer of a scan program against small texts built in memory, one
 * shared sample file and files the writer has just made. The reading tests write a header plus
 * count lines to the test's folder, import them and compare the scan, the status and the recorded
 * messages. The writing tests export a prepared scan, compare the text line by line and often
 * import it again. Imported data lands in the inherited scan and options, while the exported data
 * is kept in a separate pair, so a round trip compares two independent records. Tests that import
 * repeatedly reset the scan between passes where its contents are checked afterwards.
 */
#include "formats/UdfFile.h"
#include "core/UserSettings.h"

#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::SharedScan;

using test::JoinLines;
using test::ReadFileBytes;
using test::SplitLines;


// A header of the keys that the reader searches, then the range lines and "RawScan".
std::string UdfHeader(const std::string& range = "DataAngleRange,   0.0000,   8.0000,/",
                   const std::string& step = "ScanStepSize,   0.500,/") {
    return JoinLines({"SampleIdent,S1,/", "Title1,T1,/", "Title2,T2,/", "DiffrType,KT4500,/", "DiffrNumber,  1,/",
                      "Anode,Cu,/", "LabdaAlpha1, 1.54060,/", "LabdaAlpha2, 1.54443,/", "RatioAlpha21, 0.50000,/",
                      "DivergenceSlit,Fixed, 0.50,/", "ReceivingSlit, 0.10,/", "MonochromatorUsed,NO  ,/",
                      "GeneratorVoltage,  45,/", "TubeCurrent,  40,/", "FileDateTime, today,/", range, step,
                      "ScanType,STEP,/", "ScanStepTime,  1.00,/", "RawScan"});
}

// Adds to the inherited scan, options and status a second scan with its options as the source for
// the writer, so that an import cannot overwrite the values it is later compared with.
class UdfFile : public test::TextScanFileTest {
protected:
    // The base must run first, because out and outOptions start as copies of the scan and options
    // it prepares. What is not set here, such as the wavelengths, comes from those copies.
    void SetUp() override {
        TextScanFileTest::SetUp();
        out = scan;
        outOptions = options;
        // The outer blanks are deliberate: the writer drops both here and around the first title,
        // but the second title keeps its trailing blank, as the expected lines show.
        out.SAMPLEIDENT = " Quartz sample ";
        out.TITEL = {" First title ", "Second title "};
        out.DIFFRTYPE = "KT4500";
        out.DIFFRNUMBER = 2;
        out.ANODEMATERIAL = 1;
        // 0 is written as "Fixed" with the slit opening, 1 as "Automatic" with the irradiated
        // length.
        out.DIVSLITTYPE = 0;
        out.DIVSLIT = 0.5f;
        out.RECSLIT = 0.2f;
        out.GENERATORSET = "45 kV, 40 mA";
        out.DATETIME = "03/14/05 10:05";
        out.STARTPOSITIONORG = 10;
        out.STEP = 0.02f;
        out.SCANTYPE = "CONTINUOUS";
        out.SCANSTEPTIME = 2.5f;
        // Twenty counts, 100 to 2000, fill two lines of eight and leave four on a third. With
        // start 10 and step 0.02 the range ends at 10 + 19 * 0.02 = 10.38.
        for (int i = 1; i <= 20; ++i) out.IOBS.push_back(i * 100);
        outOptions.KA2KA1RATIO = 0.5f;
        outOptions.MONOCHROM = false;
    }
    // Imports into the shared scan without resetting it first; a test that reads in a loop and
    // checks the result has to call InitMeasurementParameter itself, or values of the pass before
    // may remain.
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportUDF(scan, options, UserReaderDefaults(GetUserSettings()), status);
    }
    // Exports out and returns the file's lines without line ends. The file stays in the test's
    // folder as out.udf, which some tests open again for its raw bytes or to import it.
    std::vector<std::string> WrittenLines() {
        const std::string path = config.Path("out.udf");
        ExportUDF(path, out, outOptions, status);
        EXPECT_EQ(status, 0);
        return SplitLines(ReadFileBytes(path));
    }
    // The export's status is checked before Read, because the import reports through the same
    // variable and would hide a failed write.
    std::string WriteAndReadBack() {
        const std::string path = config.Path("round.udf");
        ExportUDF(path, out, outOptions, status);
        EXPECT_EQ(status, 0);
        Read(path);
        return path;
    }

    TMeasurementParameter out;
    TOptional outOptions;
};

// ---- Reading -------------------------------------------------------------------------------

TEST_F(UdfFile, ReadsTheSharedSample) {
    Read(SharedScan("sample2.udf"));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    // The range 5 to 40 by 0.04 gives 35 / 0.04 + 1 = 876 points.
    ASSERT_EQ(scan.IOBS.size(), 876u);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 876);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 5.0f);
    EXPECT_NEAR(scan.ENDPOSITION, 40.0f, 1e-4);
    EXPECT_FLOAT_EQ(scan.STEP, 0.04f);
    EXPECT_EQ(scan.IOBS[0], 665);
    EXPECT_EQ(scan.IOBS[1], 632);
    EXPECT_EQ(scan.IOBS[2], 637);
    EXPECT_EQ(scan.IOBS.back(), 266);  // "266/": the closing "/" follows the last count
    EXPECT_EQ(std::accumulate(scan.IOBS.begin(), scan.IOBS.end(), 0LL), 550306);
    EXPECT_EQ(scan.RAWDATAORG, 11);

    // The texts lose their closing ",/" and nothing else.
    EXPECT_EQ(scan.SAMPLEIDENT, "Sample2 ");
    EXPECT_EQ(scan.TITEL, (TDynamicStringarray{"Dat2rit program ", "Sample2 "}));
    EXPECT_EQ(scan.DIFFRTYPE, "DT3710");
    EXPECT_EQ(scan.DIFFRNUMBER, 1);
    EXPECT_EQ(scan.DATETIME, "21-janv-2002 09:16:36");
    EXPECT_EQ(scan.GENERATORSET, "40 kV,  20 mA");
    EXPECT_EQ(scan.SCANTYPE, "STEP");
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 5.0f);
    EXPECT_FLOAT_EQ(scan.SCANTIME, 5.0f);
    EXPECT_EQ(scan.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 1.0f);
    EXPECT_FLOAT_EQ(scan.RECSLIT, 0.1f);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.5406f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.54439f);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.5f);
    EXPECT_FLOAT_EQ(options.STARTA2A1, 0.5f);
    EXPECT_EQ(options.RADIATIONTYPE, 1);  // 1.5406 lies within 0.0005 of Cu
    EXPECT_EQ(scan.ANODEMATERIAL, 1);

    // The opener takes it as it stands.
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(UdfFile, CountLinesHoldEightCountsButTheLastOfTheBlock) {
    // 0..8 by 0.5: 17 counts, two full lines and one more; the eighth value of a line has no ",".
    for (const std::string eol : {"\r\n", "\n"}) {
        // Shows 2 for CR LF and 1 for LF, since the line ends themselves would not be readable in
        // a failure message.
        SCOPED_TRACE(eol.size());
        const std::string full = "       9,      10,      11,      12,      13,      14,      15,      16";
        InitMeasurementParameter(scan, GetUserSettings());
        notifier.Clear();
        // Only the count lines use eol, as the header keeps CR LF. In the LF pass the file
        // therefore mixes both line ends and must still read the same.
        Read(WriteText("edges.udf", UdfHeader() + JoinLines({"       7,       1,       2,       3,       4,       5,       6,   7",
                                                             full, "      17,/"},
                                                            eol)));
        ASSERT_EQ(status, 0);
        EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{7, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
        EXPECT_FLOAT_EQ(scan.ENDPOSITION, 8.0f);
        EXPECT_TRUE(notifier.Empty());

        // A line that lost counts, or holds one too many, with lines after it would move every
        // count after it: the file is refused, naming the line.
        const std::size_t line = test::SplitLines(UdfHeader()).size() + 2;
        // The damaged line is the second count line, so its number is 20 header lines + 2 = 22.
        // The three cases are a line of two counts, a line of nine, and a line of eight values
        // whose second is empty.
        for (const auto& [damaged, words] : std::vector<std::pair<std::string, Res>>{
                 {"       9,      10", Res::CountLineTooFewCounts},
                 {full + ",      99", Res::CountLineTooManyCounts},
                 {"       9,,      11,      12,      13,      14,      15,      16", Res::CountLineValueNoCount}}) {
            notifier.Clear();
            const std::string path = WriteText("short.udf", UdfHeader() + JoinLines({"       7,       1,       2,       3,       4,       5,       6,   7",
                                                                                    damaged, "      17,/"},
                                                                                   eol));
            Read(path);
            EXPECT_EQ(status, kStatusReadFailed);
            // The whole message is compared: the general error, a CR, the line number, the reason
            // and the damaged line without its outer blanks.
            EXPECT_EQ(notifier.MessageTexts(),
                      std::vector<std::string>{ReadError(path) + "\rLine " + std::to_string(line) + " " + ResText(words) +
                                               " " + Trim(damaged)});
        }
    }
}

// A count is the decimal integer at the start of its value, so a count written with decimals is
// its whole part; only a value that is no number is refused, with its line named.
TEST_F(UdfFile, ACountWithDecimalsIsItsWholePart) {
    // Puts the value under test second on the first count line, among 17 counts that otherwise
    // match the header, so that nothing but this value can cause a refusal.
    const auto file = [](const std::string& second) {
        return UdfHeader() + JoinLines({"       7,  " + second + ",       2,       3,       4,       5,       6,   7",
                                        "       9,      10,      11,      12,      13,      14,      15,      16",
                                        "      17,/"});
    };
    // The fraction is cut, not rounded: 100.7 gives 100 and -3.5 gives -3. Without digits before
    // the point the count is 0, and an exponent is accepted but not applied, so 1e3 gives 1.
    for (const auto& [value, count] : std::vector<std::pair<std::string, std::int32_t>>{
             {"100.0", 100}, {"100.7", 100}, {" -3.5", -3}, {"   .5", 0}, {"  1e3", 1}}) {
        SCOPED_TRACE(value);
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        Read(WriteText("decimals.udf", file(value)));
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(notifier.Empty());
        EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{7, count, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    }
    const std::size_t line = test::SplitLines(UdfHeader()).size() + 1;
    // Digits followed by other letters or by a second point are no number. The last value is well
    // formed, but its whole part exceeds 2147483647, the largest 32-bit count.
    for (const std::string value : {"  2x9", "  2nd", "1.0.0", "9999999999.0"}) {
        SCOPED_TRACE(value);
        notifier.Clear();
        const std::string path = WriteText("text.udf", file(value));
        Read(path);
        EXPECT_EQ(status, kStatusReadFailed);
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ReadError(path)});
        ASSERT_EQ(notifier.MessageTexts().size(), 1u);
        EXPECT_NE(notifier.MessageTexts()[0].find("\rLine " + std::to_string(line) + " "), std::string::npos)
            << notifier.MessageTexts()[0];
    }
}

TEST_F(UdfFile, AMissingKeyRewindsTheSearchForTheNextOne) {
    std::string text = UdfHeader();
    // 13 is the 11 characters of the title line plus its CR LF, so the line disappears entirely
    // instead of leaving an empty one.
    text.erase(text.find("Title1,T1,/\r\n"), 13);
    text += JoinLines({"       1,       2,       3"});
    // Preset to the other slit type, so that the 0 expected below proves that the "Fixed" line was
    // found after the failed search and is not a leftover.
    scan.DIVSLITTYPE = 1;
    Read(WriteText("notitle1.udf", text));
    ASSERT_EQ(status, 0);
    // The absent first title leaves no empty entry; the second title moves to the front of the
    // list.
    EXPECT_EQ(scan.TITEL, (TDynamicStringarray{"T2"}));
    EXPECT_EQ(scan.DIFFRTYPE, "KT4500");
    EXPECT_EQ(scan.DATETIME, "today");
    EXPECT_EQ(scan.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.5f);
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{1, 2, 3}));
}

TEST_F(UdfFile, MissingKeysLeaveThePresetValues) {
    // Only the range, the step and the start of the counts are given; 1 to 2 by 0.5 announces
    // exactly the three counts that follow.
    Read(WriteText("bare.udf", JoinLines({"DataAngleRange,   1.0000,   2.0000,/", "ScanStepSize,   0.500,/", "RawScan",
                                          "       5,       6,       7"})));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{5, 6, 7}));
    EXPECT_EQ(scan.SCANSTEPTIME, -1);  // the opener puts the user's default in
    EXPECT_EQ(scan.DIFFRNUMBER, -1);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.75f);  // the user's default slit
    EXPECT_EQ(scan.RECSLIT, 0);
    EXPECT_TRUE(scan.TITEL.empty());
    EXPECT_EQ(scan.GENERATORSET, "");
}

TEST_F(UdfFile, ReadsAStepOfFourDecimalsAsOtherWritersWriteIt) {
    // Other writers give the step as many decimals as it has, wider than eight characters.
    for (const char* step : {"ScanStepSize,    0.0001,/", "ScanStepSize,0.0001,/", "ScanStepSize,   0.00010000,/"}) {
        SCOPED_TRACE(step);
        InitMeasurementParameter(scan, GetUserSettings());
        notifier.Clear();
        // The range 5.0000 to 5.0009 by 0.0001 holds ten points. A step cut to three decimals
        // would become 0 and the file would be refused.
        Read(WriteText("fine.udf", UdfHeader("DataAngleRange,   5.0000,   5.0009,/", step) +
                                       "       1,       2,       3,       4,       5,       6,       7,       8\r\n"
                                       "       9,      10,/\r\n"));
        ASSERT_EQ(status, 0) << notifier.MessageTexts().size();
        EXPECT_TRUE(notifier.Empty());
        EXPECT_FLOAT_EQ(scan.STEP, 0.0001f);
        EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_NEAR(scan.ENDPOSITION, 5.0009f, 1e-5);
        // The time per step stands after the step line in the header, so this also shows that a
        // wider step field does not disturb the keys behind it.
        EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 1.0f);
    }
}

TEST_F(UdfFile, RefusesAZeroStepWithItsReason) {
    for (const char* step : {"ScanStepSize,   0.000,/", "ScanStepSize,    0.0000,/"}) {
        SCOPED_TRACE(step);
        notifier.Clear();
        const std::string path = WriteText("zero.udf", UdfHeader("DataAngleRange,   0.0000,   8.0000,/", step) +
                                                           "1,2,3\r\n");
        Read(path);
        EXPECT_EQ(status, 999);
        // The reason follows the general read error after a CR, in one message rather than two.
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ReadError(path) + kCR + ResText(Res::ScanStepIsZero)});
    }
}

// Separates two kinds of refusal: a range or step that cannot be used gives the read error, while
// a usable header with fewer than two counts found gives the message about missing data points.
TEST_F(UdfFile, RefusesWhatHasNoUsableData) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t status;
        bool readError;  // else "No data points found in the file."
    };
    // The range of 1000000 by 0.001 announces about 1000000001 points and is refused as a read
    // error although no count follows. Without "RawScan" the numbers below the header are not
    // taken as counts. A single count is too few, even with a valid header.
    const Case cases[] = {
        {"zero step", UdfHeader("DataAngleRange,   0.0000,   8.0000,/", "ScanStepSize,   0.000,/") + "1,2,3\r\n", 999,
         true},
        {"start is no number", UdfHeader("DataAngleRange,   abc,   8.0000,/") + "1,2,3\r\n", 999, true},
        {"count beyond any scan", UdfHeader("DataAngleRange,   0.0000,1000000.0000,/", "ScanStepSize,   0.001,/"),
         999, true},
        {"no RawScan line", JoinLines({"DataAngleRange,   0.0000,   8.0000,/", "ScanStepSize,   0.500,/",
                                       "       1,       2,       3"}),
         999, false},
        {"one count", UdfHeader() + "       1,/\r\n", 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitMeasurementParameter(scan, GetUserSettings());
        notifier.Clear();
        const std::string path = WriteText("bad.udf", c.text);
        Read(path);
        EXPECT_EQ(status, c.status);
        // Only the first line of each message is compared, so a reason after the read error may
        // differ from case to case.
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()),
                  std::vector<std::string>{c.readError ? ReadError(path) : TooFewPoints()});
    }

    notifier.Clear();
    Read(config.Path("missing.udf"));
    // A file that does not exist gives 2 and the file error message, not the 999 of a file that
    // was opened but holds no usable scan.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.udf"))});
}

TEST_F(UdfFile, ACutFileGivesTheCountsItHolds) {
    // The header promises 10001 counts; three are there, on a line of eight. No counts are made up.
    Read(WriteText("cut.udf", UdfHeader("DataAngleRange,   0.0000, 100.0000,/", "ScanStepSize,   0.010,/") +
                                  "     100,     200,     300\r\n\r\n  \r\n"));
    // A short count line is accepted here because only blank lines follow it; with more counts
    // after it the same line would be refused.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{100, 200, 300}));
    // The end is worked out from the counts present, 0 + 2 * 0.01 = 0.02, and replaces the 100 of
    // the header.
    EXPECT_NEAR(scan.ENDPOSITION, 0.02f, 1e-6);
}

// ---- Writing -------------------------------------------------------------------------------

TEST_F(UdfFile, WritesTheHeaderAndEightCountsALine) {
    const std::vector<std::string> lines = WrittenLines();
    // Twenty header lines, then the counts in columns eight wide. The generator text is split into
    // a voltage and a current line, and only the last count carries the closing ",/"; a full line
    // ends without a comma.
    const std::vector<std::string> expected = {
        "SampleIdent,Quartz sample,/",
        "Title1,First title,/",
        "Title2,Second title ,/",
        "DiffrType,KT4500,/",
        "DiffrNumber,  2,/",
        "Anode,Cu,/",
        "LabdaAlpha1, 1.54060,/",
        "LabdaAlpha2, 1.54443,/",
        "RatioAlpha21, 0.50000,/",
        "DivergenceSlit,Fixed, 0.50,/",
        "ReceivingSlit, 0.20,/",
        "MonochromatorUsed,NO  ,/",
        "GeneratorVoltage,  45,/",
        "TubeCurrent,  40,/",
        "FileDateTime, 03/14/05 10:05,/",
        "DataAngleRange,  10.0000,  10.3800,/",
        "ScanStepSize,   0.020,/",
        "ScanType,CONTINUOUS,/",
        "ScanStepTime,  2.50,/",
        "RawScan",
        "     100,     200,     300,     400,     500,     600,     700,     800",
        "     900,    1000,    1100,    1200,    1300,    1400,    1500,    1600",
        "    1700,    1800,    1900,    2000,/",
    };
    EXPECT_EQ(lines, expected);
    const std::string bytes = ReadFileBytes(config.Path("out.udf"));
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "2000,/\r\n");
    // 27 is the length of "SampleIdent,Quartz sample,/", so the first CR LF comes right after the
    // first line.
    EXPECT_EQ(bytes.find("\r\n"), 27u);  // CR LF line ends
    // The fixed slit's field starts at column 22 with a blank.
    EXPECT_EQ(lines[9].substr(21), " 0.50,/");
}

TEST_F(UdfFile, WriterVariants) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture; each gets the scan and
        // options to change as arguments.
        void (*change)(TMeasurementParameter&, TOptional&);
        std::size_t line;  // 0-based
        const char* expected;
    };
    // Each case changes one thing and checks one line. Values that are too small or blank are
    // replaced: a slit of 0.005 becomes 0.50, no receiving slit 0.10, no time 1.00 and a blank
    // scan type STEP. Voltage and current are found by their units, so "30 mA, 45 kV" still gives
    // 45 and 30. An irradiated length of 12.5 is written without decimals as 12.
    const Case cases[] = {
        {"automatic slit", [](auto& s, auto&) {
             s.DIVSLITTYPE = 1;
             s.IRRADIATEDLENGTH = 12.5f;
         }, 9,
         "DivergenceSlit,Automatic,12,/"},
        {"tiny fixed slit", [](auto& s, auto&) { s.DIVSLIT = 0.005f; }, 9, "DivergenceSlit,Fixed, 0.50,/"},
        {"no receiving slit", [](auto& s, auto&) { s.RECSLIT = 0; }, 10, "ReceivingSlit, 0.10,/"},
        {"monochromator", [](auto&, auto& o) { o.MONOCHROM = true; }, 11, "MonochromatorUsed,YES ,/"},
        {"blank generator", [](auto& s, auto&) { s.GENERATORSET = "  "; }, 12, "GeneratorVoltage,  0,/"},
        {"blank generator current", [](auto& s, auto&) { s.GENERATORSET = "  "; }, 13, "TubeCurrent,  0,/"},
        {"three-digit voltage", [](auto& s, auto&) { s.GENERATORSET = "120 kV, 30 mA"; }, 12,
         "GeneratorVoltage,  120,/"},
        {"no current", [](auto& s, auto&) { s.GENERATORSET = "120 kV"; }, 13, "TubeCurrent,  0,/"},
        {"current first", [](auto& s, auto&) { s.GENERATORSET = "30 mA, 45 kV"; }, 12, "GeneratorVoltage,  45,/"},
        {"current first, current", [](auto& s, auto&) { s.GENERATORSET = "30 mA, 45 kV"; }, 13,
         "TubeCurrent,  30,/"},
        {"blank scan type", [](auto& s, auto&) { s.SCANTYPE = " "; }, 17, "ScanType,STEP,/"},
        {"no time per step", [](auto& s, auto&) { s.SCANSTEPTIME = 0; }, 18, "ScanStepTime,  1.00,/"},
        {"no title", [](auto& s, auto&) { s.TITEL.clear(); }, 2, "Title2,,/"},
    };
    // Both copies are put back before each case, so that one change does not carry over into the
    // next.
    const TMeasurementParameter base = out;
    const TOptional baseOptions = outOptions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out = base;
        outOptions = baseOptions;
        c.change(out, outOptions);
        const std::vector<std::string> lines = WrittenLines();
        // Stops before the index below could run past the end if the writer gave fewer lines.
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines[c.line], c.expected);
    }

    // A document wavelength that matches no anode: "Special", with the document's lines, not the
    // user's default tube; so is one that differs a little from its anode's table value.
    out = base;
    // 10 makes the writer name the anode "Special"; the wavelengths still come from outOptions.
    out.ANODEMATERIAL = 10;
    outOptions = baseOptions;
    outOptions.RADIATION = 1.0f;
    outOptions.KALPHA2 = 1.004f;
    std::vector<std::string> lines = WrittenLines();
    EXPECT_EQ(lines[5], "Anode,Special,/");
    EXPECT_EQ(lines[6], "LabdaAlpha1, 1.00000,/");
    EXPECT_EQ(lines[7], "LabdaAlpha2, 1.00400,/");
    out = base;
    out.ANODEMATERIAL = 1;
    // Differs from the 1.54060 of copper by 0.0004. The anode keeps its name, but the line must
    // show the document's own value. KALPHA2 still holds 1.004 from the block above, so the second
    // wavelength is not checked here.
    outOptions.RADIATION = 1.5402f;
    lines = WrittenLines();
    EXPECT_EQ(lines[5], "Anode,Cu,/");
    EXPECT_EQ(lines[6], "LabdaAlpha1, 1.54020,/");
}

TEST_F(UdfFile, SixteenCountsEndWithASlashLine) {
    // Two full lines leave no short last line to carry the closing "/", so it gets a line of its
    // own: 20 header lines + 2 + 1 = 23.
    out.IOBS.assign(16, 7);
    const std::vector<std::string> lines = WrittenLines();
    ASSERT_EQ(lines.size(), 23u);
    // The last nine characters are a comma and an eight-wide count, which shows that neither a
    // comma nor a slash follows the sixteenth count.
    EXPECT_EQ(lines[21].substr(lines[21].size() - 9), ",       7");
    EXPECT_EQ(lines[22], "/");
    // Reads the file WrittenLines left behind; the lone "/" must end the block without adding a
    // count.
    Read(config.Path("out.udf"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, out.IOBS);
}

TEST_F(UdfFile, RoundTripKeepsCountsPositionsAndHeader) {
    // A negative count must survive as it is, without being set to 0.
    out.IOBS[3] = -5;
    // Nine digits are wider than the eight-character column, and this is the last count of the
    // first line, so the reader has to go by the commas and line ends rather than by fixed
    // columns.
    out.IOBS[7] = 123456789;
    WriteAndReadBack();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, out.IOBS);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 20);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.38f);
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz sample");
    EXPECT_EQ(scan.TITEL, (TDynamicStringarray{"First title", "Second title "}));
    EXPECT_EQ(scan.DIFFRTYPE, "KT4500");
    EXPECT_EQ(scan.DIFFRNUMBER, 2);
    EXPECT_EQ(scan.DATETIME, "03/14/05 10:05");
    // The text is rebuilt from the two numbers in the file, so it comes back with two blanks
    // before the current although it was set with one.
    EXPECT_EQ(scan.GENERATORSET, "45 kV,  40 mA");
    EXPECT_EQ(scan.SCANTYPE, "CONTINUOUS");
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 2.5f);
    EXPECT_EQ(scan.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.5f);
    EXPECT_FLOAT_EQ(scan.RECSLIT, 0.2f);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.5406f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.54443f);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.5f);
    EXPECT_EQ(scan.ANODEMATERIAL, 1);
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
}

TEST_F(UdfFile, AStepOfMoreThanThreeDecimalsKeepsItsPoints) {
    // Written with three decimals, 0.0125 would read back as 0.013: 770 points instead of 801.
    for (const auto& [step, text] : {std::pair{0.0125f, "  0.0125"}, std::pair{0.0155922f, "0.015592"}}) {
        SCOPED_TRACE(text);
        out.STEP = step;
        out.IOBS = test::CountRamp(801, 100);
        const std::vector<std::string> lines = WrittenLines();
        ASSERT_GE(lines.size(), 17u);
        // The step is padded to eight characters, and 0.0155922 is shortened to the six decimals
        // that fit, 0.015592.
        EXPECT_EQ(lines[16], std::string("ScanStepSize,") + text + ",/");
        InitMeasurementParameter(scan, GetUserSettings());  // as the opener gives it
        WriteAndReadBack();
        ASSERT_EQ(status, 0);
        EXPECT_EQ(scan.IOBS, out.IOBS);
        // Shortening 0.0155922 to 0.015592 loses 2e-7. Over 800 steps that adds up to 1.6e-4,
        // within the tolerance of the end position below.
        EXPECT_NEAR(scan.STEP, step, 5e-7);
        EXPECT_NEAR(scan.ENDPOSITION, 10 + 800 * step, 1e-3);
    }
}

TEST_F(UdfFile, RoundTripOfSlitMonochromatorAndThreeDigitVoltage) {
    out.DIVSLITTYPE = 1;
    // A whole number, since the length is written without decimals; 12.5 would not come back
    // unchanged.
    out.IRRADIATEDLENGTH = 15;
    out.GENERATORSET = "120 kV, 30 mA";
    // MONOCHROM stays false in outOptions, so the file says that no monochromator is used; the
    // true values expected below can only come from the ratio.
    outOptions.KA2KA1RATIO = 0;
    WriteAndReadBack();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(scan.IRRADIATEDLENGTH, 15.0f);
    EXPECT_EQ(scan.GENERATORSET, "120 kV,  30 mA");
    // A ratio below 0.001 means monochromatic radiation.
    EXPECT_TRUE(options.MONOCHROM);
    EXPECT_TRUE(scan.PRIMMONOCHROM);
}

}  // namespace
}  // namespace qv
