/*
 * Checks the JCAMP scan and peak writers and the scan reader through real files in a temporary
 * folder, plus the axis, K-alpha and dialect helpers directly. Scan tests mostly either export a
 * made-up scan and inspect the text or read it back, or write a hand-made file and read that.
 * Results land in the fixture's scan, options and status, and messages collect in its notifier.
 * Reading starts by resetting scan and options, so what a test sees afterwards comes from the file
 * or from the defaults. Messages are not reset by a read, so tests that read repeatedly clear the
 * notifier themselves.
 */
#include "formats/JcampFile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::TempConfig;
using test::WriteFileBytes;

// The lines of a text, each without its line end; `crlf` tells whether every line ended in CR LF.
std::vector<std::string> Lines(const std::string& text, bool* crlf = nullptr) {
    // A line end at the very end of the text adds no empty line after it, while a last line
    // without a line end is still returned. Empty text gives no lines and leaves `crlf` true, so a
    // caller that relies on the flag should also check that there are lines.
    std::vector<std::string> lines;
    bool allCrLf = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // An empty line here means a bare LF, since a CR LF blank line still holds its CR at this
        // point. It therefore counts against `crlf` just like a text line without CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        else allCrLf = false;
        lines.push_back(line);
        pos = end + 1;
    }
    if (crlf) *crlf = allCrLf;
    return lines;
}

// The value of the first line that begins with `label`; "<missing>" when there is none.
std::string ValueOf(const std::string& text, const std::string& label) {
    // The rest of the line is returned with its blanks, so the label passed in decides whether the
    // blank after "=" is part of the value. Padding written by the exporter stays visible, as in "
    // 2.00". A label present without a value gives "", which differs from "<missing>".
    for (const std::string& line : Lines(text))
        if (line.compare(0, label.size(), label) == 0) return line.substr(label.size());
    return "<missing>";
}

// Holds the surroundings that would otherwise leak into results: settings folder, messages, time
// and user name are all replaced for the length of one test.
class JcampFile : public ::testing::Test {
protected:
    void SetUp() override {
        InitMeasurementParameter(scan, GetUserSettings());
        InitOptional(options, GetUserSettings());
    }

    // Reads a file holding `text` (written as it stands).
    void ReadText(const std::string& name, const std::string& text) {
        const std::string path = config.Path(name);
        WriteFileBytes(path, text);
        Read(path);
    }
    // Both structures are set up afresh before the import, so values a test put into `options` for
    // the writer cannot pass for values read from the file. SCANNAME is set after the reset,
    // because it is how the importer learns which file to open.
    void Read(const std::string& path) {
        InitMeasurementParameter(scan, GetUserSettings());
        InitOptional(options, GetUserSettings());
        scan.SCANNAME = path;
        ImportJCAMP(scan, options, status);
    }

    // A scan of `counts` from 10 degrees in steps of 0.02, as a document holds it.
    static TMeasurementParameter MakeScan(const std::vector<std::int32_t>& counts) {
        // `counts` must not be empty: size() - 1 is unsigned and would wrap to a huge number. With
        // 12 counts the end position is 10 + 0.02 * 11 = 10.22, as the end is the position of the
        // last count and not one step beyond it.
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.IOBS = counts;
        s.STEP = 0.02f;
        s.STARTPOSITIONORG = 10.0f;
        s.ENDPOSITIONORG = 10.0f + 0.02f * static_cast<float>(counts.size() - 1);
        s.NOOFDATAPOINTSORG = static_cast<std::int32_t>(counts.size());
        return s;
    }

    TempConfig config;
    // Each scoped object refers to the one declared just before it. Members are built in this
    // order and destroyed in reverse, so the replacement is withdrawn before the object it points
    // to is gone; keep each pair in this order.
    RecordingNotifier notifier;
    ScopedThreadNotifier scopedNotifier{notifier};
    FixedClock clock{EncodeDateTime({2024, 3, 14, 10, 5, 7, 0})};
    ScopedClock scopedClock{clock};
    FixedIdentity identity{"tester", "lab-pc"};
    ScopedIdentity scopedIdentity{identity};
    TMeasurementParameter scan;
    TOptional options;
    // Starts at a value that is neither success (0) nor one of the failure codes expected below,
    // so an export or import has to set it for a check to pass.
    std::int32_t status = -1;
};

// A plain-dialect file with the given data block and header additions.
std::string PlainFile(const std::string& extraHeader, const std::string& npoints, const std::string& data,
                      const std::string& dataForm = "(X++(Y..Y))") {
    return "##TITLE= test.jdx\r\n##JCAMP-DX= 4.24 $$Quartz\r\n" + extraHeader +
           "##XUNITS= 2Theta\r\n##YUNITS= Counts\r\n##FIRSTX= 10.0000\r\n##LASTX= 10.2000\r\n##NPOINTS= " +
           npoints + "\r\n##XYDATA= " + dataForm + "\r\n" + data + "##END=\r\n";
}

// ---- Writer -> reader --------------------------------------------------------------------------

TEST_F(JcampFile, ScanRoundTripKeepsCountsPositionsAndTitles) {
    // Twelve counts fill two lines of five and leave a short third line, so the round trip also
    // covers a partly filled last line.
    TMeasurementParameter s = MakeScan({100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 7});
    s.STARTPOSITIONORG = 10.12345f;
    s.ENDPOSITIONORG = 10.12345f + 11 * 0.02f;
    s.TITEL = {"  First title ", "Second"};
    s.SAMPLEIDENT = "Quartz powder";
    s.GENERATORSET = "45 kV, 40 mA";
    s.SCANSTEPTIME = 1.5f;
    s.SPINNING = true;
    options.RADIATION = 1.540598f;
    options.KALPHA2 = 1.544426f;
    options.KA2KA1RATIO = 0.5f;
    const std::string path = config.Path("round.jdx");
    // Set back to a non-zero value so that the 0 checked below must come from the export.
    status = -1;
    ExportJCAMPScan(path, s, options, "tester", status);
    ASSERT_EQ(status, 0);

    Read(path);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgJCAMP);
    EXPECT_EQ(scan.IOBS, s.IOBS);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 12);
    EXPECT_NEAR(scan.STARTPOSITION, 10.1235, 1e-5);  // 4 decimals
    EXPECT_NEAR(scan.ENDPOSITION, 10.3435, 1e-5);
    // The step is expected to fit the rounded range: (10.3435 - 10.1235) / 11 = 0.02.
    EXPECT_NEAR(scan.STEP, 0.02, 1e-5);
    // The reader puts the file name from "##TITLE=" first. The scan's own titles come back as one
    // entry, trimmed and joined by a blank, so the division into several titles does not survive
    // the trip.
    EXPECT_EQ(scan.TITEL, (std::vector<std::string>{"round.jdx", "First title Second"}));
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz powder");
    EXPECT_EQ(scan.OPERATOR, "tester");
    EXPECT_EQ(scan.DATETIME, "2024-03-14 10:05:07");
    EXPECT_EQ(scan.GENERATORSET, "45 kV, 40 mA");
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 1.5f);
    EXPECT_TRUE(scan.SPINNING);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.5406f);  // 5 decimals
    EXPECT_FLOAT_EQ(options.KALPHA2, 1.54443f);
    EXPECT_EQ(options.RADIATIONTYPE, 1);  // Cu from the wavelength
    EXPECT_EQ(scan.ANODEMATERIAL, 1);
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));

    // A scan without titles reads back with the file name only.
    s.TITEL.clear();
    // `options` now holds the values read back from the first file, not the ones set at the top of
    // the test. Only the titles are checked after this second trip.
    ExportJCAMPScan(path, s, options, "tester", status);
    Read(path);
    EXPECT_EQ(scan.TITEL, std::vector<std::string>{"round.jdx"});
}

TEST_F(JcampFile, RoundTripDoesNotDependOnTranslatedTexts) {
    // The text for "yes" is translated only while the file is written. A writer that took its
    // wording from the resource texts would put "Ja" into the file, and the reader runs after the
    // texts are back to their defaults.
    SetResText(Res::BoolYes, "Ja");
    TMeasurementParameter s = MakeScan({1, 2, 3, 4});
    s.SPINNING = true;
    const std::string path = config.Path("translated.jdx");
    ExportJCAMPScan(path, s, options, "tester", status);
    ResetResTexts();
    Read(path);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(scan.SPINNING);
    EXPECT_EQ(scan.IOBS, s.IOBS);
}

// ---- Scan writer -------------------------------------------------------------------------------

TEST_F(JcampFile, ScanFileLayout) {
    TMeasurementParameter s = MakeScan({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    s.IMINORG = 1;
    s.IMAXORG = 12;
    s.SCANAXIS = saOmegaOnly;
    // Only the part before the first semicolon is expected as ORIGIN, so the parameters "a" and
    // "b" must not reach the file.
    s.CREATEPARAMS = "Sum of scans;a;b";
    s.TEMPERATURE = 25;
    s.SCANSTEPTIME = 2;
    s.IRRADIATEDLENGTH = 10;
    s.DIFFRNUMBER = 3;
    s.ANODEMATERIAL = 0;  // no name: an empty value, not an error
    const std::string path = config.Path("layout.jdx");
    // The file's date and time keep their fixed form whatever the user's display format.
    ScopedDisplayDateTimeFormatter localFormat([](DateTimeValue) { return std::string("14.03.24 10:05"); });
    ExportJCAMPScan(path, s, options, "Alice Liddell", status);
    ASSERT_EQ(status, 0);
    bool crlf = false;
    const std::string text = ReadFileBytes(path);
    const std::vector<std::string> lines = Lines(text, &crlf);
    EXPECT_TRUE(crlf);
    // Stops the test before the fixed indexes below could run past the end of a file that is too
    // short.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "##TITLE= layout.jdx");
    EXPECT_EQ(lines[1], "##JCAMP-DX= 4.24 $$ ");  // no titles: one blank after "$$"
    EXPECT_EQ(lines[2], "##DATA TYPE= XRD Scan");
    EXPECT_EQ(ValueOf(text, "##ORIGIN= "), "Sum of scans");
    EXPECT_EQ(ValueOf(text, "##OWNER= "), "Alice Liddell");  // the writer's caller's user, not the log-on name
    EXPECT_EQ(ValueOf(text, "##DATE= "), "2024-03-14");
    EXPECT_EQ(ValueOf(text, "##TIME= "), "10:05:07");
    EXPECT_EQ(ValueOf(text, "##SOURCE REFERENCE= "), "Velkor Quorvanta 1.0d");
    EXPECT_EQ(ValueOf(text, "##TEMPERATURE= "), "25.00");
    // The label is optional: a scan without a temperature goes without it.
    s.TEMPERATURE = kTemperatureNotGiven;
    // Goes to a second file, so `text` still holds the first export and the checks further down
    // keep referring to it.
    ExportJCAMPScan(config.Path("none.jdx"), s, options, "Alice Liddell", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(config.Path("none.jdx")).find("##TEMPERATURE="), std::string::npos);
    EXPECT_EQ(ValueOf(text, "##$ANODE MATERIAL= "), "");
    // The leading blanks are part of the expectation: these numbers are right-aligned in eight
    // characters with two decimals, unlike TEMPERATURE above, which has no padding.
    EXPECT_EQ(ValueOf(text, "##$COUNT TIME= "), "    2.00");
    EXPECT_EQ(ValueOf(text, "##$ILLUMINATION LENGTH= "), "   10.00");
    EXPECT_EQ(ValueOf(text, "##$DIFFRAKTOMETER SYSTEM NUMBER= "), "3");
    EXPECT_EQ(ValueOf(text, "##XUNITS= "), "Omega");
    EXPECT_EQ(ValueOf(text, "##YUNITS= "), "Counts");
    EXPECT_EQ(ValueOf(text, "##NPOINTS= "), "12");
    EXPECT_EQ(ValueOf(text, "##FIRSTY= "), "1");
    EXPECT_EQ(ValueOf(text, "##MAXY= "), "12");

    // Five counts to a line, each line starting with the position of its first count.
    const auto data = std::find(lines.begin(), lines.end(), "##XYDATA= (X++(Y..Y))");
    ASSERT_NE(data, lines.end());
    const std::vector<std::string> dataLines(data + 1, lines.end());
    // With a step of 0.02, five counts cover 0.1 degrees, so the lines start at 10.000, 10.100 and
    // 10.200. The last line holds the two counts left over, and "##END=" must follow directly.
    EXPECT_EQ(dataLines, (std::vector<std::string>{"10.000 1 2 3 4 5", "10.100 6 7 8 9 10", "10.200 11 12", "##END="}));

    // The reader refuses the Omega scan.
    Read(path);
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{path + " is not a valid JCAMP scan file."});
}

TEST_F(JcampFile, GeneratorLinesTakeTheIntegerBeforeTheUnit) {
    struct Case {
        const char* generator;
        const char* voltage;
        const char* current;
    };
    // A number without its unit, or a unit without a number before it, leaves the whole label out.
    // "<missing>" therefore stands for no line at all, not for an empty value.
    const Case cases[] = {
        {"45 kV, 40 mA", "45", "40"},
        {"120 kV, 5 mA", "120", "5"},  // all three digits of the tension
        {"60kV", "60", "<missing>"},   // no "mA": no current line
        {"", "<missing>", "<missing>"},
        {"kV only", "<missing>", "<missing>"},
    };
    for (const Case& c : cases) {
        TMeasurementParameter s = MakeScan({1, 2, 3});
        s.GENERATORSET = c.generator;
        const std::string path = config.Path("gen.jdx");
        // The same file name is used for each case, so an export has to replace the earlier
        // contents: ValueOf returns the first match and would otherwise report an old case.
        ExportJCAMPScan(path, s, options, "tester", status);
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(ValueOf(text, "##$GENERATOR VOLTAGE= "), c.voltage) << c.generator;
        EXPECT_EQ(ValueOf(text, "##$TUBE CURRENT= "), c.current) << c.generator;
    }
}

TEST_F(JcampFile, ScanWithoutCountsWritesAnEmptyDataBlock) {
    // Built with one count and emptied afterwards, because MakeScan cannot take an empty list.
    // NOOFDATAPOINTSORG stays at 1, yet NPOINTS is expected as 0, so the number written must not
    // come from that field.
    TMeasurementParameter s = MakeScan({1});
    s.IOBS.clear();
    const std::string path = config.Path("empty.jdx");
    ExportJCAMPScan(path, s, options, "tester", status);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(ValueOf(text, "##NPOINTS= "), "0");
    // There is no first count to take, so the writer has to fall back to 0 instead of reading the
    // first element of an empty vector.
    EXPECT_EQ(ValueOf(text, "##FIRSTY= "), "0");
    EXPECT_NE(text.find("##XYDATA= (X++(Y..Y))\r\n##END=\r\n"), std::string::npos);
    Read(path);
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No data points found in the file."});
}

TEST_F(JcampFile, ScanWriterReportsCreateFailure) {
    // The folder does not exist and the writer must not create it. The failure arrives twice, as a
    // status code and as one error message.
    const std::string path = config.Path("missing-folder/x.jdx");
    ExportJCAMPScan(path, MakeScan({1, 2, 3}), options, "tester", status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(JcampConversions, AxisUnitsAndKAlphaTypes) {
    // Indexed by axis number from 0 to 12. Several axes share one unit, so the number cannot be
    // recovered from the unit. Axis 12 and the out-of-range 200 both give an empty unit.
    const char* units[] = {"2Theta", "2Theta", "2Theta", "Omega", "Omega", "Phi", "Psi",
                           "Q",      "X",      "Y",      "Z",     "2Theta", ""};
    for (int axis = 0; axis < 13; ++axis) EXPECT_EQ(ScanAxisToJcampUnit(static_cast<std::uint8_t>(axis)), units[axis]);
    EXPECT_EQ(ScanAxisToJcampUnit(200), "");
    EXPECT_EQ(KAlphaStatusToJcampType(0), "O");
    EXPECT_EQ(KAlphaStatusToJcampType(1), "1");
    EXPECT_EQ(KAlphaStatusToJcampType(2), "2");
    EXPECT_EQ(KAlphaStatusToJcampType(3), "*");
    // A status outside 0 to 3 falls back to the letter of status 0.
    EXPECT_EQ(KAlphaStatusToJcampType(9), "O");
}

// ---- Peak writer -------------------------------------------------------------------------------

class JcampPeaks : public JcampFile {
protected:
    // The base SetUp must run first, as it prepares the scan and options that the exports use.
    // Peaks are numbered from 1, and their values follow from the number: peak 3 lies at 23
    // degrees with width 0.3, height 3000 and K-alpha status 2, so an expected line can be traced
    // back to its peak.
    void SetUp() override {
        JcampFile::SetUp();
        InitPeakTable(peaks, GetUserSettings());
        peaks.NOOFPEAKS = 4;
        for (int i = 1; i <= 4; ++i) {
            peaks.TWOTHETA[i] = 20.0f + static_cast<float>(i);
            peaks.TIPWIDTH[i] = 0.1f * static_cast<float>(i);
            peaks.PEAKHEIGHT[i] = 1000.0f * static_cast<float>(i);
            peaks.PEAKBACKGR[i] = 50.3f;
            peaks.SIGNIFICANCE[i] = 1.5f;
            peaks.ALPHA2[i] = i - 1;
            peaks.INCLUDED[i] = true;
        }
    }
    TPeakTable peaks;
};

TEST_F(JcampPeaks, WritesTheChosenPeaks) {
    peaks.INCLUDED[1] = false;
    peaks.INCLUDED[2] = false;
    const std::string path = config.Path("peaks.jcp");
    TMeasurementParameter s = MakeScan({1, 2, 3});
    // With the two switches given as false and true, peaks whose INCLUDED is false stay out. Peaks
    // 3 and 4 remain, and the ranges in the header must be taken from these alone.
    ExportJCAMPPeaks(path, s, options, "tester", status, false, true, peaks);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(ValueOf(text, "##DATA TYPE= "), "XRD Peaks");
    EXPECT_EQ(ValueOf(text, "##FIRSTX= "), "23.0000");  // peaks 1 and 2 are left out
    // The label is given without a blank after "=", because the writer puts none there; the same
    // holds for NUMBER OF PEAKS. With a blank in the label the line would not be found.
    EXPECT_EQ(ValueOf(text, "##$MINIMUM PEAK ANGLE="), "23.0000");
    EXPECT_EQ(ValueOf(text, "##LASTX= "), "24.0000");
    EXPECT_EQ(ValueOf(text, "##DELTAX= "), "0.0200");
    EXPECT_EQ(ValueOf(text, "##NPOINTS= "), "14");
    EXPECT_EQ(ValueOf(text, "##FIRSTY= "), "3000");
    EXPECT_EQ(ValueOf(text, "##MINY= "), " 3000.00");
    EXPECT_EQ(ValueOf(text, "##MAXY= "), " 4000.00");
    EXPECT_EQ(ValueOf(text, "##NUMBER OF PEAKS="), "2");
    const std::vector<std::string> lines = Lines(text);
    const auto header = std::find(lines.begin(), lines.end(),
                                  "$$Nr      Angle      Width     Height     Backgr     Signif     Types");
    ASSERT_NE(header, lines.end());
    // Peaks are renumbered from 1 in the file, so peaks 3 and 4 appear as 1 and 2. Their K-alpha
    // statuses 2 and 3 become "2" and "*" in the last column.
    EXPECT_EQ(std::vector<std::string>(header + 1, lines.end()),
              (std::vector<std::string>{"   1    23.0000     0.3000     3000.0       50.3       1.50     2",
                                        "   2    24.0000     0.4000     4000.0       50.3       1.50     *",
                                        "##END="}));
}

TEST_F(JcampPeaks, HeightRangeIsTheTrueRangeOfTheChosenPeaks) {
    // The lowest and highest values sit at peaks 2 and 3, so taking the first or last peak as the
    // limit would fail. All heights are above one million, which also catches a minimum search
    // that starts from too small a value, and numbers wider than the usual eight characters must
    // be written in full.
    peaks.PEAKHEIGHT[1] = 2500000;
    peaks.PEAKHEIGHT[2] = 1500000;
    peaks.PEAKHEIGHT[3] = 3000000;
    peaks.PEAKHEIGHT[4] = 2000000;
    const std::string path = config.Path("high.jcp");
    ExportJCAMPPeaks(path, MakeScan({1, 2, 3}), options, "tester", status, true, true, peaks);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(ValueOf(text, "##MINY= "), "1500000.00");
    EXPECT_EQ(ValueOf(text, "##MAXY= "), "3000000.00");
    // Ka status 0 ends its line with "O".
    EXPECT_NE(text.find("   1    21.0000     0.1000  2500000.0       50.3       1.50     O\r\n"), std::string::npos);
}

TEST_F(JcampPeaks, NothingChosenWarnsAndWritesNothing) {
    const std::string path = config.Path("dir/none.jcp");
    // An arbitrary marker: when nothing is chosen the export returns without touching status, so a
    // caller cannot tell this case from the status alone. The folder "dir" must not appear either,
    // so the choice of peaks has to be checked before anything is created on disk.
    status = 12345;
    ExportJCAMPPeaks(path, MakeScan({1, 2, 3}), options, "tester", status, true, false, peaks);
    EXPECT_EQ(status, 12345);
    EXPECT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No Peaks to Export to: none.jcp."});
    EXPECT_FALSE(std::filesystem::exists(config.Path("dir")));

    // An empty table gives the same warning even with both switches on. The messages are cleared
    // first because the notifier keeps adding to its list.
    peaks.NOOFPEAKS = 0;
    notifier.Clear();
    ExportJCAMPPeaks(config.Path("empty.jcp"), MakeScan({1, 2, 3}), options, "tester", status, true, true, peaks);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No Peaks to Export to: empty.jcp."});
    EXPECT_FALSE(std::filesystem::exists(config.Path("empty.jcp")));
}

// ---- Reader ------------------------------------------------------------------------------------

TEST_F(JcampFile, CountsAreValuesTimesYFactorRoundedHalfToEven) {
    // Times 2, the values are 20.5, 21.5, -6.5 and 1. Halves go to the even neighbour, giving 20,
    // 22 and -6, where rounding halves away from zero would give 21, 22 and -7. Four points over
    // 0.2 degrees put the fourth at 10.20, which matches the second line's position.
    ReadText("yf.jdx", PlainFile("##YFACTOR= 2\r\n##XFACTOR= 1\r\n", "4", "10.000 10.25 10.75 -3.25\r\n10.20 0.5\r\n"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{20, 22, -6, 1}));
}

// Each data line starts with the position of its first count: where a line lost a count, or holds
// one more than its positions leave room for, the next line's position is off its count (every
// count after it would move), and that line is named.
TEST_F(JcampFile, ALineOffTheNextLinesPositionRefusesTheFile) {
    for (const std::string line : {"10.00 1 2 3 4", "10.00 1 2 3 4 5 6"}) {
        notifier.Clear();
        ReadText("off.jdx", PlainFile("", "11", line + "\r\n10.10 6 7 8 9 10\r\n10.20 11\r\n"));
        const std::string path = config.Path("off.jdx");
        EXPECT_EQ(status, kStatusReadFailed);
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ResText(Res::ErrorWhileReadingFile) + " " + path + ".\rLine 10 " +
                                           ResText(Res::CountLinePositionBreaks) + " 9: 10.10 6 7 8 9 10"});
    }
}

// "$$" starts a comment that runs to the end of its line: after a line's data it is cut off, and
// the counts before it are read. A line of a comment alone holds no number: it is refused, named.
TEST_F(JcampFile, ACommentAfterALinesDataIsCutOff) {
    const std::vector<std::int32_t> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The second text has lines of three, five and three counts, so its positions are 10.00, 10.06
    // and 10.16. The "9 10" inside its comment would be taken as counts if the comment were not
    // cut off first.
    for (const std::string data : {"10.00 1 2 3 4 5 $$ first line\r\n10.10 6 7 8 9 10\r\n10.20 11 $$ last\r\n",
                                   "10.00 1 2 3$$no blank\r\n10.06 4 5 6 7 8 $$ 9 10\r\n10.16 9 10 11\r\n"}) {
        SCOPED_TRACE(data);
        notifier.Clear();
        ReadText("comment.jdx", PlainFile("", "11", data));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(notifier.Empty()) << ::testing::PrintToString(notifier.MessageTexts());
        EXPECT_EQ(scan.IOBS, eleven);
    }
    notifier.Clear();
    ReadText("alone.jdx", PlainFile("", "11", "10.00 1 2 3 4 5\r\n$$ a comment line\r\n10.10 6 7 8 9 10\r\n10.20 11\r\n"));
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(),
              std::vector<std::string>{ResText(Res::ErrorWhileReadingFile) + " " + config.Path("alone.jdx") + ".\rLine 10 " +
                                       ResText(Res::CountLineHoldsNoCounts) + " $$ a comment line"});
}

TEST_F(JcampFile, XFactorScalesTheRange) {
    // XFACTOR applies to both ends of the range: 10 to 10.2 becomes 20 to 20.4, and the step is
    // 0.4 / 2 = 0.2. The only data line starts at position 0, which does not fit FIRSTX, and the
    // file is accepted all the same.
    ReadText("xf.jdx", PlainFile("##XFACTOR= 2\r\n", "3", "0 1 2 3\r\n"));
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 20.0f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 20.4f);
    EXPECT_NEAR(scan.STEP, 0.2, 1e-6);
}

TEST_F(JcampFile, DataLinesOfAnyLengthBlankLinesAndLfLineEnds) {
    // 11 points: five, then a line of eight (the last two beyond the count), blank and trailing
    // blank lines in between.
    std::string text = PlainFile("", "11", "10.00 1 2 3 4 5   \n\n   \n10.10 6 7 8 9 10 11 12 13\n14 15\n");
    // Removes the CR of each remaining CR LF. The text ends up with LF line ends throughout, since
    // the data block was written that way already.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n")) text.erase(p, 1);
    ReadText("lf.jdx", text);
    EXPECT_EQ(status, 0);
    // Reading stops once NPOINTS counts are taken: 12 and 13 are dropped, and the line "14 15" is
    // not held against the position rule although 14 fits no point.
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(scan.TITEL, (std::vector<std::string>{"test.jdx", "Quartz"}));
}

TEST_F(JcampFile, PlainDialectReadsItsLabels) {
    // Must come before both the defaults below and the read, so that the two start from the same
    // temperature. The file gives 99, so a reader that took the label would be noticed.
    GetUserSettings().InstrumentDefaults.MeasurementTemperature = 25;
    TMeasurementParameter defaults;
    InitMeasurementParameter(defaults, GetUserSettings());
    ReadText("labels.jdx",
             "##TITLE= \r\n##JCAMP-DX= 4.24\r\n##TEMPERATURE= 99.00\r\n##DATE= 2001-05-12\r\n"
             "##$DIVERGENCE SLIT= 0.50\r\n##$ILLUMINATION LENGTH= 12.00\r\n##$RECEIVING SLIT= 0.20\r\n"
             "##$TUBE CURRENT= 30\r\n##$SPINNING= no\r\n##$SCAN TYPE= CONTINUOUS\r\n##$DIFFRACTOMETER= PW3040\r\n"
             "##$WAVELENGTH ALPHA1= 0.70932\r\n##XUNITS= 2Theta\r\n##YUNITS= Counts\r\n##FIRSTX= 5\r\n"
             "##LASTX= 5.2\r\n##NPOINTS= 3\r\n##XYDATA= (X++(Y..Y))\r\n5 1 2 3\r\n##END=\r\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(scan.TITEL.empty());            // an empty title and "4.24" without "$$" add nothing
    EXPECT_EQ(scan.TEMPERATURE, defaults.TEMPERATURE);  // ignored by the plain dialect
    // The trailing blank is expected: date and time are joined by a blank, and this file has no
    // time. GENERATORSET is put together in the same way, so a missing voltage leaves " kV" at its
    // start.
    EXPECT_EQ(scan.DATETIME, "2001-05-12 ");
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.5f);
    EXPECT_FLOAT_EQ(scan.IRRADIATEDLENGTH, 12.0f);
    EXPECT_FLOAT_EQ(scan.RECSLIT, 0.2f);
    EXPECT_EQ(scan.GENERATORSET, " kV, 30 mA");
    EXPECT_FALSE(scan.SPINNING);
    EXPECT_EQ(scan.SCANTYPE, "CONTINUOUS");
    EXPECT_EQ(scan.DIFFRTYPE, "PW3040");
    EXPECT_EQ(options.RADIATIONTYPE, 2);  // Mo
}

TEST_F(JcampFile, SpacedDialect) {
    TMeasurementParameter defaults;
    InitMeasurementParameter(defaults, GetUserSettings());
    ReadText("spaced.jdx",
             "## TITLE= Sample A\r\n## JCAMP-DX= 4.24 $$ vendor\r\n##TEMPERATURE= 99.50\r\n"
             "##$DIVERGENCE SLIT= Automatic\r\n##$ILLUMINATION= 15\r\n##$SPINNING= YES\r\n"
             "## XUNITS= TWO-THETA\r\n## YUNITS= COUNTS\r\n## YFACTOR= 0.5\r\n## FIRSTX= 10\r\n"
             "## LASTX= 10.4\r\n## NPOINTS= 3\r\n## XYDATA= X++<Y..Y>\r\n10 2 4 6\r\n## END=\r\n");
    EXPECT_EQ(status, 0);
    // In this dialect the whole JCAMP-DX value becomes a title, version and "$$" included, whereas
    // the plain dialect keeps only the text after "$$".
    EXPECT_EQ(scan.TITEL, (std::vector<std::string>{"Sample A", "4.24 $$ vendor"}));
    EXPECT_FLOAT_EQ(scan.TEMPERATURE, 99.5f);
    // "Automatic" in place of a width switches the slit type and must leave the slit width at its
    // default instead of failing as a malformed number.
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_EQ(scan.DIVSLIT, defaults.DIVSLIT);  // kept
    EXPECT_FLOAT_EQ(scan.IRRADIATEDLENGTH, 15.0f);
    EXPECT_TRUE(scan.SPINNING);
    // YFACTOR 0.5 halves the values 2, 4 and 6.
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_NEAR(scan.STEP, 0.2, 1e-6);
}

TEST_F(JcampFile, Refusals) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // "%f" stands for the file name
    };
    const std::string noData = "No data points found in the file.";
    const std::string readError = "Error, while reading file %f.";
    const std::string notJcamp = "%f is not a valid JCAMP scan file.";
    // The message tells how far the reader got. A header that fits neither dialect is not a JCAMP
    // scan; a recognised header without a matching XYDATA line, or with fewer than three points,
    // has no data; a number that cannot be read, or too few of them, is a read error. For the
    // NPOINTS of 2000000000, reserving four bytes a count in advance would ask for 8 GB, yet an
    // ordinary read error is expected.
    const Case cases[] = {
        {"no-xydata", "##XUNITS= 2Theta\r\n##YUNITS= Counts\r\n##FIRSTX= 1\r\n##LASTX= 2\r\n##NPOINTS= 3\r\n1 2 3 4\r\n",
         noData},
        {"spaced-form-in-plain", PlainFile("", "3", "10 1 2 3\r\n", "X++<Y..Y>"), noData},
        {"two-points", PlainFile("", "2", "10 1 2\r\n"), noData},
        {"negative-count", PlainFile("", "-5", "10 1 2\r\n"), noData},
        {"malformed-count", PlainFile("", "3", "10 1 x2 3\r\n"), readError},
        {"too-few-values", PlainFile("", "5", "10 1 2 3\r\n"), readError},  // "##END=" is no number
        {"malformed-header", PlainFile("##YFACTOR= two\r\n", "3", "10 1 2 3\r\n"), readError},
        {"npoints-beyond-file", PlainFile("", "2000000000", "10 1 2 3\r\n"), readError},
        {"lower-case-units", "##XUNITS= 2theta\r\n##YUNITS= Counts\r\n##FIRSTX= 1\r\n##LASTX= 2\r\n##NPOINTS= 3\r\n",
         notJcamp},
        {"spaced-without-npoints", "## XUNITS= TWO-THETA\r\n## YUNITS= COUNTS\r\n## FIRSTX= 1\r\n## LASTX= 2\r\n",
         notJcamp},
        {"empty", "", notJcamp},
    };
    for (const Case& c : cases) {
        notifier.Clear();
        const std::string path = config.Path(std::string(c.name) + ".jdx");
        ReadText(std::string(c.name) + ".jdx", c.text);
        std::string message = c.message;
        if (const std::size_t f = message.find("%f"); f != std::string::npos) message.replace(f, 2, path);
        EXPECT_EQ(status, kStatusReadFailed) << c.name;
        // Read errors may go on with the line number and its text after the opening sentence, so
        // only the first line of each message is compared with the table.
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{message}) << c.name;
    }
}

TEST_F(JcampFile, MissingFileGivesTheSystemCode) {
    Read(config.Path("absent.jdx"));
    EXPECT_EQ(status, 2);
    // The data origin is set even when the file cannot be opened, so it does not show that a read
    // succeeded; status does.
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgJCAMP);
    EXPECT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
}

TEST(JcampDialect, TellsPlainFromSpaced) {
    // Starts as true so that the false expected for the plain header has to be written by the
    // call.
    bool spaced = true;
    std::istringstream plain("##XUNITS= 2Theta\n##YUNITS= Counts\n##FIRSTX= 1\n##LASTX= 2\n##NPOINTS= 3\n");
    EXPECT_TRUE(JcampDialect(plain, spaced));
    EXPECT_FALSE(spaced);
    std::istringstream spacedFile("## XUNITS= TWO-THETA\n## YUNITS= COUNTS\n## FIRSTX= 1\n## LASTX= 2\n## NPOINTS= 3\n");
    EXPECT_TRUE(JcampDialect(spacedFile, spaced));
    EXPECT_TRUE(spaced);
    // Axes of one dialect with the labels of the other are neither.
    std::istringstream mixed("##XUNITS= TWO-THETA\n##YUNITS= COUNTS\n##FIRSTX= 1\n##LASTX= 2\n##NPOINTS= 3\n");
    // Only the return value is checked here, so nothing is promised about `spaced` when neither
    // dialect fits.
    EXPECT_FALSE(JcampDialect(mixed, spaced));
}

}  // namespace
}  // namespace qv
