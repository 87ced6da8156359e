/*
 * Runs ImportUXD and ImportLST, the readers of Bruker's text scans, on shared sample files and on
 * small texts composed here. The helper functions build header and data text; the fixture writes
 * it to a file, puts the path into scan.SCANNAME and calls the reader, which leaves its results in
 * the fixture's scan, options and status. These records and the notifier keep their contents from
 * one read to the next, so a test that loops over cases initialises the scan first, and clears the
 * notifier where it expects messages. A status of 0 is a successful read, 999 a file refused for
 * its content and 2 a missing file.
 */
#include "formats/BrukerAsciiFile.h"
#include "core/UserSettings.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TestData.h"
#include "BinaryFixture.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "formats/BrukerRawFile.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::SharedScan;

using test::BinaryFileTest;


// The line end follows the last line too, so data text can be appended directly and starts on a
// line of its own.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + eol;
    return text;
}

// A .UXD header that starts at 10 in steps of 0.02 and ends with `dataKey`, then `data`.
std::string Uxd(const std::vector<std::string>& extraHeader, const std::string& dataKey, const std::string& data,
                const std::string& eol = "\r\n") {
    // Start and step are always supplied, so a test that needs one of them missing or wrong builds
    // its text with JoinLines instead.
    std::vector<std::string> lines = {"; converted scan", "_FILEVERSION=1", "_STEPSIZE=0.020000", "_START=10.000000"};
    lines.insert(lines.end(), extraHeader.begin(), extraHeader.end());
    lines.push_back(dataKey);
    return JoinLines(lines, eol) + data;
}

// n counts 1..n, eight to a line.
std::string UxdCountLines(int n) {
    std::string text;
    // A line end follows each eighth count and the last one: 10 counts give a line of 8 and a line
    // of 2. Since a count equals its place, the last count read tells how many were read.
    for (int i = 1; i <= n; ++i) text += FormatIntWidth(i, 10) + (i % 8 == 0 || i == n ? "\r\n" : "");
    return text;
}

// Adds the writing of text files and one call per reader to the inherited scan, options, status,
// config and notifier.
class BrukerAscii : public BinaryFileTest {
protected:
    // The full path is returned because callers need it twice: for the read and for the messages
    // that quote it.
    std::string WriteText(const std::string& name, const std::string& text) {
        const std::string path = config.Path(name);
        test::WriteFileBytes(path, text);
        return path;
    }
    // The reader finds the file through scan.SCANNAME, so the path must be set before the call.
    // The defaults are built anew at each call, so a change a test makes to GetUserSettings()
    // beforehand reaches the reader.
    void ReadUxd(const std::string& path) {
        scan.SCANNAME = path;
        ImportUXD(scan, options, UserReaderDefaults(GetUserSettings()), status);
    }
    void ReadUxdText(const std::string& text) { ReadUxd(WriteText("scan.uxd", text)); }
    // ImportLST is given neither options nor user defaults, so these tests look at the scan, the
    // status and the messages.
    void ReadLst(const std::string& path) {
        scan.SCANNAME = path;
        ImportLST(scan, status);
    }
};

// ---- .UXD ----------------------------------------------------------------------------------

TEST_F(BrukerAscii, UxdFilesGiveTheCountsOfTheirBinaryTwins) {
    // The expected counts come from the .raw file of the same measurement, so the table lists just
    // the header values, which the two formats do not give alike.
    struct Case {
        const char* uxd;
        const char* raw;
        float start, step;
        const char* sample;
        const char* dateTime;
        const char* generator;
        float kAlpha2, kBeta, ratio;
        float stepTime;  // "_STEPTIME"
    };
    const Case cases[] = {
        // "_2THETACOUNTS": position and count pairs.
        {"BT86_.UXD", "BT86.raw", 3.0f, 0.015592f, "BT86", "04-Mar-2010 20:59:14", "45 kV, 40 mA", 1.54439f, 1.39222f,
         0.5f, 0.5f},
        // "_COUNTS": counts only.
        {"sample2.uxd", "sample2.raw", 4.98f, 0.04f, "VINAIGRE", "", "", 1.54443f, 1.3926f, 0.514f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uxd);
        // The twin has a record and options of its own, so a field the .UXD reader failed to set
        // cannot pass by holding the .raw reader's value. The status is shared and is therefore
        // checked before the second read overwrites it.
        TMeasurementParameterarray twin(1);
        InitMeasurementParameter(twin[0], GetUserSettings());
        twin[0].SCANNAME = SharedScan(c.raw);
        TOptional twinOptions;
        ImportBrukerRAW(twin, twinOptions, UserReaderDefaults(GetUserSettings()), status);
        ASSERT_EQ(status, 0);

        InitMeasurementParameter(scan, GetUserSettings());
        // Values of an earlier scan must not survive the read: both files are expected to give an
        // empty operator, and sample2 an empty generator as well.
        scan.GENERATORSET = "old generator";
        scan.OPERATOR = "old operator";
        ReadUxd(SharedScan(c.uxd));
        ASSERT_EQ(status, 0);
        EXPECT_EQ(scan.RAWDATAORG, 28);
        ASSERT_EQ(scan.IOBS.size(), twin[0].IOBS.size());
        EXPECT_EQ(scan.IOBS, twin[0].IOBS);
        EXPECT_EQ(scan.NOOFDATAPOINTS, static_cast<std::int32_t>(scan.IOBS.size()));
        EXPECT_EQ(scan.NOOFDATAPOINTSORG, scan.NOOFDATAPOINTS);
        EXPECT_FLOAT_EQ(scan.STARTPOSITION, c.start);
        EXPECT_FLOAT_EQ(scan.STEP, c.step);
        // The text holds a rounded step. For BT86 it is 0.015592 against about 0.0155922 in the
        // .raw file, and over 2373 steps this adds up to about 0.0005, hence the tolerance.
        EXPECT_NEAR(scan.ENDPOSITION, twin[0].ENDPOSITION, 1e-3);
        EXPECT_EQ(scan.STARTPOSITIONORG, scan.STARTPOSITION);
        EXPECT_EQ(scan.ENDPOSITIONORG, scan.ENDPOSITION);
        // "_FIXED_SAMPLESLIT" in BT86's header leaves the sample as "_SAMPLE" gave it.
        EXPECT_EQ(scan.SAMPLEIDENT, c.sample);
        EXPECT_EQ(scan.DATETIME, c.dateTime);
        EXPECT_EQ(scan.GENERATORSET, c.generator);
        EXPECT_EQ(scan.OPERATOR, "");
        EXPECT_EQ(scan.DIFFRNUMBER, -1);
        EXPECT_FLOAT_EQ(options.RADIATION, 1.5406f);
        EXPECT_FLOAT_EQ(options.KALPHA2, c.kAlpha2);
        EXPECT_FLOAT_EQ(options.KBETA, c.kBeta);
        EXPECT_FLOAT_EQ(options.KA2KA1RATIO, c.ratio);
        EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, c.stepTime);
        EXPECT_EQ(scan.ANODEMATERIAL, 1);
        EXPECT_EQ(options.RADIATIONTYPE, 1);
        EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
        EXPECT_TRUE(notifier.Empty());
    }
}

// The key is an upper limit, not a promise: 500 announced with 120 in the file gives 120 points
// and no error.
TEST_F(BrukerAscii, UxdStepCountLimitsThePoints) {
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::size_t points;
    };
    const Case cases[] = {
        {"100 of 120", {"_STEPCOUNT=100"}, 100},
        {"with an uncertainty", {"_STEPCOUNT=100(1)"}, 100},
        {"larger than the file", {"_STEPCOUNT=500"}, 120},
        {"no number: no limit", {"_STEPCOUNT="}, 120},
        {"zero: no limit", {"_STEPCOUNT=0"}, 120},
        {"no key", {}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitMeasurementParameter(scan, GetUserSettings());
        ReadUxdText(Uxd(c.header, "_COUNTS", UxdCountLines(120)));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(scan.IOBS.size(), c.points);
        // The counts are 1 to 120, so a last value of 100 shows that the limit drops the end of
        // the data and not its beginning.
        EXPECT_EQ(scan.IOBS.back(), static_cast<std::int32_t>(c.points));
        // There is one step fewer than there are points: 100 points end at 10 + 99 * 0.02 = 11.98.
        EXPECT_NEAR(scan.ENDPOSITION, 10 + (c.points - 1) * 0.02, 1e-3);
    }
}

TEST_F(BrukerAscii, UxdCountsAreTruncatedInEveryDataLayout) {
    struct Case {
        const char* key;
        std::string data;
        TDynamicIntegerarray counts;
    };
    // Fractions are cut towards zero, so 123.9 gives 123 and -3.7 gives -3, not -4. The values
    // 999999999 and 2147483647 have no exact float, so they would come out changed if the reader
    // passed them through one.
    const Case cases[] = {
        {"_COUNTS", "  123.9  7\t-3.7\r\n\r\n 8e1   \r\n 999999999 0 2147483647 \r\n  \r\n",
         {123, 7, -3, 80, 999999999, 0, 2147483647}},
        // The position of each pair is dropped; a position without its count is too.
        {"_2THETACPS", "10.00 44.2\r\n10.02 55.5\r\n10.04", {44, 55}},
        {"_2THETACOUNTS", "10.000\t187\r\n10.020\t183\r\n", {187, 183}},
    };
    for (const std::string eol : {"\r\n", "\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (eol == "\n" ? " LF" : " CR LF"));
            InitMeasurementParameter(scan, GetUserSettings());
            std::string data = c.data;
            // The case data is written with CR LF while Uxd applies eol to the header, so the CRs
            // are removed here to make the whole file LF.
            if (eol == "\n") std::erase(data, '\r');
            ReadUxdText(Uxd({}, c.key, data, eol));
            ASSERT_EQ(status, 0);
            EXPECT_EQ(scan.IOBS, c.counts);
            EXPECT_EQ(scan.NOOFDATAPOINTS, static_cast<std::int32_t>(c.counts.size()));
            EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
            EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
        }
    }
}

TEST_F(BrukerAscii, UxdHeaderKeys) {
    TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
    // These defaults differ from the values in the header below, so the checks tell which source
    // was used. They must be set before the read, which takes them from the settings.
    d.KAlpha2Wavelength = 1.25f;
    d.KAlpha2KAlpha1Ratio = 0.45f;
    // No key in the header below sets these fields; the old values are there to show that the read
    // clears them.
    scan.SCANTYPE = "STEP";
    scan.DIFFRTYPE = "old";
    scan.TITEL = {"old title"};
    scan.RECSLIT = 0.3f;
    scan.DIFFRNUMBER = 4;
    ReadUxdText(Uxd(
        {
            "_SAMPLE='Quartz sand'",
            "_FIXED_SAMPLESLIT=1.000000",  // not "_SAMPLE"
            "_DATEMEASURED='01-Jan-2020 10:00:00'",
            "_WL1=1.78901(3)",
            "_WL2=unknown",  // does not convert: the user's default
            "_WL3=1.62083",
            "_WLRATIO=abc",
            "_KV=40",
            "_MA=30",
        },
        "_COUNTS", "1 2 3"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz sand");
    EXPECT_EQ(scan.DATETIME, "01-Jan-2020 10:00:00");
    // The uncertainty in brackets is dropped, so "1.78901(3)" reads as 1.78901, and the anode is
    // then found from that number.
    EXPECT_FLOAT_EQ(options.RADIATION, 1.78901f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.25f);
    EXPECT_FLOAT_EQ(options.KBETA, 1.62083f);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.45f);
    EXPECT_EQ(scan.ANODEMATERIAL, 3);  // Co
    EXPECT_EQ(options.RADIATIONTYPE, 3);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
    EXPECT_EQ(scan.GENERATORSET, "40 kV, 30 mA");
    // Reset by every read.
    EXPECT_EQ(scan.SCANTYPE, "");
    EXPECT_EQ(scan.DIFFRTYPE, "");
    EXPECT_TRUE(scan.TITEL.empty());
    EXPECT_EQ(scan.RECSLIT, 0.0f);
    EXPECT_EQ(scan.DIFFRNUMBER, -1);
    EXPECT_EQ(scan.ADDON, 0);
}

// The text is composed when both values are given and the voltage is not 0. Otherwise the field
// ends up empty; half a setting is not shown.
TEST_F(BrukerAscii, UxdGeneratorNeedsVoltageAndCurrent) {
    struct Case {
        std::vector<std::string> header;
        const char* generator;
    };
    const Case cases[] = {
        {{"_KV=40", "_MA=30"}, "40 kV, 30 mA"},
        {{"_KV=40"}, ""},
        {{"_MA=30"}, ""},
        {{"_KV=0", "_MA=30"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generator);
        InitMeasurementParameter(scan, GetUserSettings());
        // Without an old text here, an empty result could not be told from a field the reader
        // never touched.
        scan.GENERATORSET = "45 kV, 40 mA";
        ReadUxdText(Uxd(c.header, "_COUNTS", "1 2 3"));
        ASSERT_EQ(status, 0);
        EXPECT_EQ(scan.GENERATORSET, c.generator);
    }
}

// A missing or unusable start or step, a missing data key and too few counts all end alike: status
// 999 and one warning, not an error. A start of 0 counts as no start.
TEST_F(BrukerAscii, UxdWithoutUsableRangeReadsNoCounts) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"no start", JoinLines({"_STEPSIZE=0.02", "_COUNTS", "1 2 3"})},
        {"no step", JoinLines({"_START=10", "_COUNTS", "1 2 3"})},
        {"start 0", JoinLines({"_START=0", "_STEPSIZE=0.02", "_COUNTS", "1 2 3"})},
        {"start not a number", JoinLines({"_START=x", "_STEPSIZE=0.02", "_COUNTS", "1 2 3"})},
        {"negative step", JoinLines({"_START=10", "_STEPSIZE=-0.02", "_COUNTS", "1 2 3"})},
        {"no data key", JoinLines({"_START=10", "_STEPSIZE=0.02", "1 2 3"})},
        {"one count", JoinLines({"_START=10", "_STEPSIZE=0.02", "_COUNTS", "1"})},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up from read to read, so without this the second case would find two
        // warnings.
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        ReadUxdText(c.text);
        EXPECT_EQ(status, 999);
        // The bound is 1 and not 0 because of the case "one count", whose single value may stay in
        // the scan.
        EXPECT_LE(scan.IOBS.size(), 1u);
        ASSERT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
        EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{"No data points found in the file."}));
    }
}

// The value with a decimal comma, "10,02", is not read as 10 but fails the whole file. With
// "_2THETACPS" it stands where a position belongs, so positions are checked although they are
// dropped afterwards.
TEST_F(BrukerAscii, UxdValueThatIsNoNumberIsAReadError) {
    for (const char* key : {"_COUNTS", "_2THETACPS"}) {
        SCOPED_TRACE(key);
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        const std::string path = WriteText("bad.uxd", Uxd({}, key, "10.0 12\r\n10,02 13\r\n"));
        ReadUxd(path);
        EXPECT_EQ(status, 999);
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), (std::vector<std::string>{"Error, while reading file " + path + "."}));
        ASSERT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
    }
}

// ---- .LST ----------------------------------------------------------------------------------

// One data group: position (8), two unread, count (6), three unread.
std::string Group(double position, std::int32_t count) {
    // A group is 8 + 2 + 6 + 3 = 19 characters wide. The fields go by column and not by
    // separators, so texts written by hand in the tests below must keep these widths.
    return FormatFixedWidth(position, 8, 3) + "  " + FormatIntWidth(count, 6) + "   ";
}

// Three lines come before the data. Their wording does not matter: the LF test below uses just
// "a", "b" and "c".
std::string LstHeader() { return JoinLines({"Listing of scan", "  2-Theta   Counts", "----------------"}); }

// Four groups a line, fewer on the last; lines of text after the data end the listing. Each
// group carries its position, so a short line between full ones drops nothing: the data read on.
TEST_F(BrukerAscii, LstReadsFourGroupsPerLineAndShortLinesBetween) {
    std::string text = LstHeader();
    int count = 100;
    double position = 10;
    // The lines hold 4 + 4 + 2 = 10 groups, with counts 100 to 109 at 10.00 to 10.18. Position and
    // count live outside the loops so that the line added later continues the series.
    for (int groups : {4, 4, 2}) {
        for (int g = 0; g < groups; ++g, position += 0.02) text += Group(position, count++);
        text += "\r\n";
    }
    // Zeroed to show that the reader sets the field. The 10 expected below is the origin code of a
    // listing and equals the number of points by coincidence.
    scan.RAWDATAORG = 0;
    // The closing line goes into the written file but not into `text`, which takes another line of
    // groups further down.
    ReadLst(WriteText("scan.lst", text + "End of listing\r\n"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.RAWDATAORG, 10);
    ASSERT_EQ(scan.IOBS.size(), 10u);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 10);
    EXPECT_EQ(scan.IOBS.front(), 100);
    EXPECT_EQ(scan.IOBS.back(), 109);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.18f);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(scan.IOBS.size(), 10u);

    // Four more groups after the short line make 14 points, the last at 10 + 13 * 0.02 = 10.26.
    for (int g = 0; g < 4; ++g, position += 0.02) text += Group(position, count++);
    InitMeasurementParameter(scan, GetUserSettings());
    ReadLst(WriteText("short.lst", text + "\r\n"));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(scan.IOBS.size(), 14u);
    // Checking each value shows that no group was lost or shifted where the short line ends.
    for (std::size_t i = 0; i < scan.IOBS.size(); ++i) EXPECT_EQ(scan.IOBS[i], 100 + static_cast<std::int32_t>(i));
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.26f);
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(BrukerAscii, LstWithLfLineEndsAndShortLastLine) {
    // The last line stops within its second group's count field; the file has no final line end.
    const std::string text = "a\nb\nc\n" + Group(5, 11) + Group(5.05, 12) + Group(5.1, 13) + Group(5.15, 14) +
                             "\n" + Group(5.2, 15) + FormatFixedWidth(5.25, 8, 3) + "    16";
    ReadLst(WriteText("lf.lst", text));
    ASSERT_EQ(status, 0);
    // After the last position come six characters, of which two are unread, so the 16 is taken
    // from four columns instead of six.
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{11, 12, 13, 14, 15, 16}));
    EXPECT_FLOAT_EQ(scan.STEP, 0.05f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 5.25f);
}

// A value that does not convert is an error, too few points a warning, and both give status 999. A
// position whose count field is empty belongs to the first kind: it is not taken as the end of the
// data.
TEST_F(BrukerAscii, LstRefusals) {
    struct Case {
        const char* name;
        std::string text;
        bool readError;  // else too few points
    };
    const Case cases[] = {
        {"count not a number", LstHeader() + Group(10, 1) + FormatFixedWidth(10.02, 8, 3) + "    12x3   \r\n", true},
        {"count field empty", LstHeader() + Group(10, 1) + FormatFixedWidth(10.02, 8, 3) + "\r\n", true},
        {"first position not a number", LstHeader() + "  abc     " + "     1   " + Group(10.02, 2) + "\r\n", true},
        {"one point", LstHeader() + Group(10, 1) + "\r\n", false},
        {"header only", LstHeader(), false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        const std::string path = WriteText("bad.lst", c.text);
        ReadLst(path);
        EXPECT_EQ(status, 999);
        const std::string message =
            c.readError ? "Error, while reading file " + path + "." : "No data points found in the file.";
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), (std::vector<std::string>{message}));
        EXPECT_EQ(notifier.Messages(c.readError ? MsgKind::Error : MsgKind::Warning).size(), 1u);
    }
}

// Code 2 is the system's "file not found". The origin code is set even when nothing could be read,
// so it does not tell that a read succeeded.
TEST_F(BrukerAscii, MissingFilesGiveTheSystemCode) {
    ReadLst(config.Path("missing.lst"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(scan.RAWDATAORG, 10);
    ReadUxd(config.Path("missing.uxd"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(scan.RAWDATAORG, 28);
    // The notifier is not cleared between the two reads, so both messages are there, in the order
    // of the calls.
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{FileErrorMessage(2, config.Path("missing.lst")),
                                                           FileErrorMessage(2, config.Path("missing.uxd"))}));
}

}  // namespace
}  // namespace qv
