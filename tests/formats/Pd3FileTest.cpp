/*
 * Checks reading and writing of PD3 scans, text files with a header of key lines, then data lines
 * that begin with an angle, then an end line. Read() runs ImportPD3 on the fixture's scan, which
 * also sets the wavelengths in options and reports through status; Written() exports the separate
 * record out and returns the file's lines. Input files are put together from Pd3Header() and
 * Data(), whose ranges and counts agree unless a test alters a header line. The tests cover
 * derived values, exact output, a round trip and refused files.
 */
#include "formats/Pd3File.h"
#include "core/UserSettings.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "TextScanFixture.h"
#include "core/Anodes.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::JoinLines;
using test::ReadFileBytes;
using test::SplitLines;

// Header lines with one of them replaced or left out ("" removes the key's line).
std::string Pd3Header(const std::string& key = "", const std::string& replacement = "") {
    const std::vector<std::string> lines = {
        "&SAMPLE IDENT= Quartz ", "&DATE=14-MAR-05",     "&DIV SLIT=VDS",  "&WAVELENGTH=1.5",
        "&COUNT TIME=2.000",      "&YFACTOR=2.0",        "&FIRSTX=10",     "&LASTX=30",
        "&NPOINTS=101",           "&ANODE=Cu",           "&GEN KV=  45.",  "&GEN MA=  40.",
        "&XYDATA=(X++(Y..Y))",
    };
    std::string text;
    for (const std::string& line : lines) {
        // rfind with position 0 matches only at the start of the line. An empty key would match
        // every line, hence the check before it.
        if (!key.empty() && line.rfind(key, 0) == 0) {
            if (!replacement.empty()) text += replacement + "\r\n";
            continue;
        }
        text += line + "\r\n";
    }
    return text;
}

// 101 counts 0.5, 1.5, ... as data lines of nine, each line beginning with the angle of its first
// count (from 10 in steps of 0.2), "&END=" after them.
std::string Data() {
    std::string text;
    // The 101 points fit the header: 10 + 0.2 * 100 = 30, its last position. Eleven full lines and
    // one of two counts result; the second line begins with 10 + 0.2 * 9 = 11.800.
    for (int i = 0; i < 101; ++i) {
        if (i % 9 == 0)
            text += (i > 0 ? "\r\n " : " ") + FloatToStrDecimals(3, static_cast<float>(10 + 0.2 * i));
        // Values ending in .25 are exact in binary, and the header's factor of 2 turns them into
        // exact halves, which makes the rounding rule visible: 9.25 gives 18.5 and is read as 18.
        text += " " + std::to_string(i) + ".25";
    }
    return text + "\r\n&END=\r\n";
}

class Pd3File : public test::TextScanFileTest {
protected:
    void SetUp() override {
        // The base class has to prepare scan first, because out starts as a copy of it.
        TextScanFileTest::SetUp();
        out = scan;
        out.SAMPLEIDENT = "Quartz";
        out.DATETIME = "14-MAR-05";
        out.DIVSLITTYPE = 0;
        out.DIVSLIT = 0.5f;
        out.ANODEMATERIAL = 2;
        out.SCANSTEPTIME = 1.5f;
        out.STEP = 0.02f;
        out.STARTPOSITIONORG = 10;
        // Nine counts 0.02 apart end at 10 + 8 * 0.02 = 10.16; a test that changes the number of
        // counts and looks at the positions has to move this too.
        out.ENDPOSITIONORG = 10.16f;
        out.IMAXORG = 900;
        out.GENERATORSET = "45 kV, 40 mA";
        for (int i = 1; i <= 9; ++i) out.IOBS.push_back(i * 100);
    }
    void Read(const std::string& path) {
        // ImportPD3 gets no path of its own and takes the file from SCANNAME. Nothing is reset
        // here, so a test that reads a second file initialises scan again first.
        scan.SCANNAME = path;
        ImportPD3(scan, options, UserReaderDefaults(GetUserSettings()), status);
    }
    std::vector<std::string> Written() {
        // Writes to the same path each time, so the returned lines belong to the latest state of
        // out and options.
        ExportPD3(path, out, options, status);
        EXPECT_EQ(status, 0);
        return SplitLines(ReadFileBytes(path));
    }

    std::string path = config.Path("out.pd3");
    TMeasurementParameter out;
};

TEST_F(Pd3File, ReadsHeaderAndNineCountsALine) {
    // The standard header has no step line, so this key matches nothing and the header stays
    // complete.
    Read(WriteText("in.pd3", Pd3Header("&STEP SIZE=") + Data()));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(scan.RAWDATAORG, 35);
    // No step: it follows from the range and the point count.
    EXPECT_FLOAT_EQ(scan.STEP, 0.2f);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 101);
    ASSERT_EQ(scan.IOBS.size(), 101u);
    // Each count is round(value * YFACTOR), halves to even: 0.25 * 2 = 0.5 gives 0, 1.25 * 2 = 2.5 gives 2.
    EXPECT_EQ(scan.IOBS[0], 0);
    EXPECT_EQ(scan.IOBS[1], 2);
    EXPECT_EQ(scan.IOBS[9], 18);  // first count of the second line
    EXPECT_EQ(scan.IOBS[100], 200);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 30);
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz");
    EXPECT_EQ(scan.DATETIME, "14-MAR-05");
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 2.0f);
    // The two header values are trimmed but keep their decimal point, and are joined into one
    // text.
    EXPECT_EQ(scan.GENERATORSET, "45. kV, 40. ma");
    // The anode wins over the file's wavelength.
    EXPECT_EQ(scan.ANODEMATERIAL, 1);
    EXPECT_EQ(options.RADIATIONTYPE, 1);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.540598f);
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.544426f);
    EXPECT_FLOAT_EQ(options.KBETA, 1.39225f);
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(Pd3File, PointCountFollowsFromTheStepAndTheWavelengthFromItsAnode) {
    // The step line takes the place of the point count, which then has to come from 20 / 0.2 + 1 =
    // 101.
    Read(WriteText("in.pd3", Pd3Header("&NPOINTS=", "&STEP SIZE=0.2") + Data()));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 101);

    // Without "&ANODE=" the wavelength names the anode: Mo within 0.05.
    InitMeasurementParameter(scan, GetUserSettings());
    std::string text = Pd3Header("&ANODE=") + Data();
    // 15 is the length of the text searched for, so the whole line content is exchanged.
    text.replace(text.find("&WAVELENGTH=1.5"), 15, "&WAVELENGTH=0.71");
    Read(WriteText("mo.pd3", text));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.ANODEMATERIAL, 2);
    // The file's 0.71 only selects the anode; the wavelength stored is the exact one of that
    // anode, about 0.0007 away.
    EXPECT_FLOAT_EQ(options.RADIATION, 0.7093187f);
}

TEST_F(Pd3File, WritesHeaderAndEightCountsALine) {
    // The second data line begins with the angle of the ninth count, 10 + 8 * 0.02 = 10.160.
    // Counts are set right-aligned in eight columns.
    const std::vector<std::string> expected = {
        "&SAMPLE IDENT=Quartz",
        "&ICDD-DX=1.00",
        "&DATE=14-MAR-05",
        "&GRANT NO=",
        "&FILE IDENT=E_TREF??.REF",
        "&PDFNO=XX-YYYY",
        "&DIV SLIT=0.500",
        "&WAVELENGTH=0.709319",
        "&COUNT TIME=1.500",
        "&STEP SIZE=0.0200",
        "&XUNITS=Deg (2T)",
        "&YUNITS=COUNTS",
        "&YFACTOR=1.0",
        "&FIRSTX=10.000",
        "&LASTX=10.160",
        "&MAXY=900.",
        "&NPOINTS=9",
        "&ANODE=Mo",
        "&GEN KV=  45.",
        "&GEN MA=  40.",
        "&XYDATA=(X++(Y..Y))",
        " 10.000    100.    200.    300.    400.    500.    600.    700.    800.",
        " 10.160    900.",
        "&END=",
    };
    EXPECT_EQ(Written(), expected);
    // The raw bytes show the CR LF line end; the first line has 20 characters, so 22 include it.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 22), "&SAMPLE IDENT=Quartz\r\n");

    // A full last data line is followed by an empty line; the automatic slit is "VDS"; no
    // generator values, no generator lines.
    out.IOBS.resize(8);
    out.DIVSLITTYPE = 1;
    out.GENERATORSET = "";
    const std::vector<std::string> lines = Written();
    // Two generator lines fewer and one data line plus the empty line give 22 lines. The check is
    // fatal because the indexes below reach 21.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[6], "&DIV SLIT=VDS");
    EXPECT_EQ(lines[17], "&ANODE=Mo");
    EXPECT_EQ(lines[18], "&XYDATA=(X++(Y..Y))");
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines[21], "&END=");

    // A stored anode code 0 stands for the user's wavelengths.
    out.ANODEMATERIAL = 0;
    EXPECT_EQ(Written()[17], "&ANODE=Other");
}

// A wavelength of no anode: the reader takes the instrument defaults it is handed (not the
// program's), and the writer writes the document's wavelength (not a default tube's).
TEST_F(Pd3File, AWavelengthOfNoAnodeFollowsTheDefaultsGivenAndIsWrittenAsTheDocumentHasIt) {
    std::string text = Pd3Header("&ANODE=") + Data();
    text.replace(text.find("&WAVELENGTH=1.5"), 15, "&WAVELENGTH=0.9");
    // These three values differ from those of the program's own settings, so the results show
    // which set the reader used.
    TUserSettings given;
    given.InstrumentDefaults.KAlpha1Wavelength = 1.1f;
    given.InstrumentDefaults.KAlpha2Wavelength = 1.2f;
    given.InstrumentDefaults.KBetaWavelength = 1.0f;
    scan.SCANNAME = WriteText("in.pd3", text);
    ImportPD3(scan, options, UserReaderDefaults(given), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.ANODEMATERIAL, kAnodeOther);
    // The document gets the 1.1 of the given defaults, not the 0.9 written in the file.
    EXPECT_EQ(options.RADIATION, 1.1f);
    EXPECT_EQ(options.KALPHA2, 1.2f);
    EXPECT_EQ(options.KBETA, 1.0f);

    out.ANODEMATERIAL = kAnodeOther;
    // The import above left 1.1 here; a new value shows that the writer takes it from options.
    options.RADIATION = 0.9f;
    const std::vector<std::string> lines = Written();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "&WAVELENGTH=0.900000"), lines.end());
}

TEST_F(Pd3File, RoundTripKeepsCountsAndPositions) {
    // Ten counts spill onto a second line, so the reader also has to cope with eight a line, not
    // only the nine that Data() uses. Zero, a negative count and counts wider than their column
    // are included.
    out.IOBS = {0, 5, 999999, 1234567, -20, 12345678, 7, 8, 9, 10};
    out.ENDPOSITIONORG = 10.18f;
    const std::vector<std::string> lines = Written();
    // Counts of seven digits and more keep a blank before them.
    EXPECT_EQ(lines[21], " 10.000      0.      5. 999999. 1234567.    -20. 12345678.      7.      8.");
    Read(path);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, out.IOBS);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.18f);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_EQ(scan.ANODEMATERIAL, 2);
    // The text is not kept letter for letter: 45 kV, 40 mA comes back in the form the reader
    // builds from the two header lines.
    EXPECT_EQ(scan.GENERATORSET, "45. kV, 40. ma");
    EXPECT_EQ(scan.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.5f);
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
}

TEST_F(Pd3File, Refusals) {
    struct Case {
        const char* name;
        std::string text;
        bool readError;  // else "No data points found in the file."
    };
    // The header promises 101 counts, but the end line comes after three.
    std::string earlyEnd = Pd3Header() + " 10.000 1 2 3\r\n&END=\r\n";
    // A last position 1e35 steps away: the count of points is out of every integer's range.
    std::string farEnd = Pd3Header("&NPOINTS=", "&STEP SIZE=0.02") + Data();
    // The position itself still fits a float, so it is the division by the step that leaves the
    // integer range.
    farEnd.replace(farEnd.find("&LASTX=30"), 9, "&LASTX=1011111111111111111111111111111114");
    // Missing keys lead to the message about data points, while values that cannot be used are
    // read errors. One point without a step would need 20 / 0, and so would a zero step without a
    // count. A bad step is refused even though the count of 101 is still there to derive it from.
    const Case cases[] = {
        {"no FIRSTX", Pd3Header("&FIRSTX=") + Data(), false},
        {"no LASTX", Pd3Header("&LASTX=") + Data(), false},
        {"neither count nor step", Pd3Header("&NPOINTS=") + Data(), false},
        {"no data marker", Pd3Header("&XYDATA=") + Data(), false},
        {"other data marker", Pd3Header("&XYDATA=", "&XYDATA=(XY..XY)") + Data(), false},
        {"step is no number", Pd3Header("&YFACTOR=", "&STEP SIZE=abc") + Data(), true},
        {"count is no integer", Pd3Header("&NPOINTS=", "&NPOINTS=10.5") + Data(), true},
        {"END before the count", earlyEnd, true},
        {"count beyond the file", Pd3Header("&NPOINTS=", "&NPOINTS=2000000000") + Data(), true},
        {"negative count", Pd3Header("&NPOINTS=", "&NPOINTS=-5") + Data(), true},
        {"one point without step", Pd3Header("&NPOINTS=", "&NPOINTS=1") + Data(), true},
        {"zero step without count", Pd3Header("&NPOINTS=", "&STEP SIZE=0") + Data(), true},
        {"range beyond every count", farEnd, true},
    };
    std::vector<test::RefusedFile> refused;
    for (const Case& c : cases) refused.push_back({c.name, c.text, c.readError ? "" : TooFewPoints()});
    test::ExpectRefused(notifier, config.Path("bad.pd3"), refused,
                        [this](const std::string& path) {
                            // All cases share one scan. Without this reset a start or end position
                            // from an earlier file could stand in for the one a case leaves out.
                            InitMeasurementParameter(scan, GetUserSettings());
                            Read(path);
                            return status;
                        },
                        kStatusReadFailed);

    // Drops the messages of the refused files, so that the list compared below holds only the one
    // for the missing file.
    notifier.Clear();
    Read(config.Path("missing.pd3"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.pd3"))});
}

}  // namespace
}  // namespace qv
