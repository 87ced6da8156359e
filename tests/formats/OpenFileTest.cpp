#include "formats/OpenFile.h"
#include "core/UserSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/IdfProfile.h"
#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/Anodes.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SystemUtil.h"
#include "formats/AscFile.h"
#include "formats/BinaryPeakFile.h"
#include "formats/BinaryScanFile.h"
#include "formats/CifImport.h"
#include "formats/DocumentFile.h"
#include "formats/FormatTable.h"
#include "formats/GsasRawFile.h"
#include "formats/IdfFile.h"
#include "formats/JcampFile.h"
#include "formats/ListingKind.h"
#include "formats/Pd3File.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"
#include "formats/UdfFile.h"
#include "formats/UdiFile.h"
#include "formats/XmlConverter.h"
#include "formats/XyScanFiles.h"

namespace qv {
namespace {

using test::SharedScan;

namespace fs = std::filesystem;
using test::JoinLines;

const std::vector<std::int32_t> kCounts = {100, 200, 300, 400, 500, 600};

// Six points from 10 in steps of 0.02.
TMeasurementParameter MakeScan() {
    TMeasurementParameter s;
    InitMeasurementParameter(s, GetUserSettings());
    s.STARTPOSITION = s.STARTPOSITIONORG = 10;
    s.STEP = 0.02f;
    s.ENDPOSITION = s.ENDPOSITIONORG = 10.1f;
    s.IOBS = kCounts;
    s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = 6;
    s.SCANSTEPTIME = 2;
    s.RAWDATAORG = 3;
    s.SCANTYPE = "STEP";
    s.NOOFADDITIONALSCANS = 0;
    return s;
}

// Two peaks at 20 and 30 degrees.
void MakePeaks(TPeakTable& p) {
    InitPeakTable(p, GetUserSettings());
    p.NOOFPEAKS = 2;
    p.TWOTHETA[1] = 20;
    p.TWOTHETA[2] = 30;
    p.PEAKHEIGHT[1] = 1000;
    p.PEAKHEIGHT[2] = 500;
    p.PEAKHEIGHTMAX = 1000;
    for (std::int32_t i = 1; i <= 2; ++i) {
        p.FWHM[i] = 0.1f;
        p.TIPWIDTH[i] = 0.08f;
        p.AREA[i] = p.PEAKHEIGHT[i] * 0.1f;
    }
}

// .LST data group: position (8), two unread, count (6), three unread.
std::string LstGroup(double position, std::int32_t count) {
    return FormatFixedWidth(position, 8, 3) + "  " + FormatIntWidth(count, 6) + "   ";
}

std::string SeifertText() {
    auto field = [](const std::string& v) { return std::string(8 - v.size(), ' ') + v; };
    return JoinLines({kSeifertZeroPageBanner, "Title       : Quartz", "", "Operator    : Ann", "Sample      : SiO2", "",
                      "DivSlit     : fixed", "RecSlit     : 0.3", "", kSeifertPowderDataMarker,
                      "Interval 1: " + field("10.000") + " to " + field("10.100") + " step: " + field("0.020"),
                      "100.0", "200", "300", "400", "500", "600"});
}

class OpenFileTest : public test::TextScanFileTest {
protected:
    void SetUp() override {
        TextScanFileTest::SetUp();
        TUserSettings& settings = GetUserSettings();
        settings.TemplateDirectory = config.Folder();
        // The simulation of a scan from peaks.
        settings.Step2Theta = 0.02f;
        settings.EtaParameter = 0.6f;
        settings.HwbParameter = 0.1f;
        settings.BackgroundCounts = 600;
        InitOptional(templateOptions, GetUserSettings());
        ApplyNormalTemplate(templateOptions, GetUserSettings());  // creates Normal.CLT with the defaults
    }

    // A scan file that every reader step accepts.
    std::string WriteUdfScan() {
        const std::string path = config.Path("scan.UDF");
        std::int32_t status = -1;
        ExportUDF(path, MakeScan(), options, status);
        EXPECT_EQ(status, 0);
        return path;
    }

    std::int32_t Open(const std::string& path, const TOptional* active = nullptr) {
        return OpenFile(path, doc, GetUserSettings(), active);
    }
    // The one message of the refused open of a file of that name and content (empty when the
    // file opened or said more or less than one thing).
    std::string RefusalOf(const std::string& path, const std::string& content) {
        notifier.Clear();
        test::WriteFileBytes(path, content);
        const bool refused = Open(path) != 0;
        const std::vector<std::string> texts = notifier.MessageTexts();
        EXPECT_TRUE(refused);
        EXPECT_EQ(texts.size(), 1u);
        return refused && texts.size() == 1 ? texts[0] : std::string();
    }

    // Leaves data of an earlier file in every staging record.
    void MakeStale() {
        doc.Scans.assign(3, MakeScan());
        doc.Scans[0].NOOFADDITIONALSCANS = 2;
        MakePeaks(*doc.PeakTable);
        doc.PeaksUsed = true;  // as a window that adopted staged peaks marks it
        doc.Options.ICALCCOLOR = 12345;
        doc.FileInfo.TITLE = "stale";
        doc.FileInfo.PROCESSHISTORY = {"stale"};
    }

    // The staging document exactly as the reset left it.
    void ExpectResetState(const std::string& scanName) {
        ASSERT_EQ(doc.Scans.size(), 1u);
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, GetUserSettings());
        scan.NOOFADDITIONALSCANS = 0;
        scan.SCANNAME = scanName;
        EXPECT_EQ(doc.Scans[0], scan);
        TPeakTable peaks;
        InitPeakTable(peaks, GetUserSettings());
        EXPECT_EQ(*doc.PeakTable, peaks);
        EXPECT_EQ(doc.Options.ICALCCOLOR, templateOptions.ICALCCOLOR);
        EXPECT_TRUE(doc.FileInfo.TITLE.empty());
        EXPECT_TRUE(doc.FileInfo.PROCESSHISTORY.empty());
    }


    StagingDocument doc;
    TOptional templateOptions;
};

// ---- Every extension reaches its reader ----------------------------------------------------

TEST_F(OpenFileTest, EveryExtensionReachesItsReader) {
    const TMeasurementParameter scan = MakeScan();
    TPeakTable peaks;
    MakePeaks(peaks);
    TFileInfo info;
    InitFileInfo(info);
    std::int32_t written = 0;
    using Maker = std::function<void(const std::string&)>;
    const auto text = [&](const std::string& content) -> Maker {
        return [content](const std::string& path) { test::WriteFileBytes(path, content); };
    };
    const Maker binary = [&](const std::string& p) { ExportBinaryScan(p, scan, options, written); };
    const Maker rietveld = [&](const std::string& p) { ExportRietveldInput(p, fs::path(p).extension().string(), scan, written); };
    const Maker jcamp = [&](const std::string& p) { ExportJCAMPScan(p, scan, options, "tester", written); };
    const Maker xml = [&](const std::string& p) { ExportXML(p, scan, options, "tester", written); };
    std::string lst = JoinLines({"1 listing", "  2-Theta   Counts", "------"});
    for (int i = 0; i < 6; ++i) lst += LstGroup(10 + 0.02 * i, kCounts[i]) + (i % 4 == 3 ? "\r\n" : "");
    lst += "\r\n";
    const std::string lis = JoinLines({" RAW DATA FILE", test::ListingLabel("Step size", "0.020", 29),
                                       test::ListingLabel("File angle range", "   10.000    10.100", 27), "",
                                       "    Angle     Counts", "    -----     ------",
                                       test::LisDataLine("10.000", {"100", "200", "300", "400", "500"}),
                                       test::LisDataLine("10.100", {"600"})});

    struct Case {
        const char* file;
        Maker make;
        std::int32_t rawDataOrg;  // the reader's code (DFA has none: the reset's 0 stays)
        bool peaks;               // a peak file: two peaks and no scan
    };
    const std::vector<Case> cases = {
        {"scan.RD", binary, 19, false},
        {"scan.sd", binary, 20, false},
        {"scan.FP", binary, 23, false},
        {"peaks.DI", [&](const std::string& p) { ExportBinaryPeaks(p, scan, options, written, true, true, peaks); },
         21, true},
        {"scan.UDF", [&](const std::string& p) { ExportUDF(p, scan, options, written); }, 11, false},
        {"peaks.udi", [&](const std::string& p) { ExportUDI(p, scan, options, written, true, true, peaks); }, 22, true},
        {"scan.LIS", text(lis), 12, false},
        {"scan.PD3", [&](const std::string& p) { ExportPD3(p, scan, options, written); }, 35, false},
        {"scan.MDI", text("Quartz\r\n10.00 0.02 1.0 Cu 1.5406 10.10 6\r\n100 200 300 400 500 600\r\n"), 36, false},
        {"gsas.RAW", [&](const std::string& p) { ExportGSASRAW(p, scan, options, written); }, kRawDataOrgGSAS, false},
        {"bruker.RAW", [&](const std::string& p) { fs::copy_file(SharedScan("sample2.raw"), p); }, 24, false},
        {"scan.LST", text(lst), 10, false},
        {"scan.UXD", text("_FILEVERSION=1\r\n_STEPSIZE=0.02\r\n_START=10\r\n_COUNTS\r\n100 200 300 400 500 600\r\n"),
         28, false},
        {"plain.ASC", [&](const std::string& p) { ExportASC(p, scan, options, written); }, kRawDataOrgASC, false},
        {"seifert.asc", text(SeifertText()), kRawDataOrgSeifertASC, false},
        {"scan.DFA", text(JoinLines({"10", "10.1", "", "0.02", "", "", "", "", "100", "200", "300", "400", "500", "600"})),
         0, false},
        {"scan.UDS", text("\n\n10 0.02 10.1 1\n100 200 300 400 500 600\n"), kRawDataOrgUDS, false},
        {"scan.DAT", text(" 10 0.02 10.1\n    100.    200.    300.    400.    500.    600.\n"), kRawDataOrgDAT, false},
        // A first line that begins with "1" would be a Bruker listing, refused here.
        {"pairs.dat", text(" 10 100\r\n 10.02 200\r\n 10.04 300\r\n 10.06 400\r\n 10.08 500\r\n 10.1 600\r\n"),
         kRawDataOrgDAT, false},
        {"scan.LHP", rietveld, kRawDataOrgLHP, false},
        {"scan.RFL", rietveld, kRawDataOrgRFL, false},
        {"scan.PRO", rietveld, kRawDataOrgPRO, false},
        {"scan.JDX", jcamp, kRawDataOrgJCAMP, false},
        {"scan.jcp", jcamp, kRawDataOrgJCAMP, false},
        {"scan.XRDML", xml, 37, false},
        {"scan.xrd", xml, 37, false},
        {"doc.IDF", [&](const std::string& p) { ExportIDF(p, peaks, scan, options, info, written, test::UserIdfProfile()); }, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        notifier.Clear();
        const std::string path = config.Path(c.file);
        written = 0;  // the writers set it; text fixtures leave it
        c.make(path);
        ASSERT_EQ(written, 0);
        MakeStale();
        ASSERT_EQ(Open(path), 0) << ::testing::PrintToString(notifier.MessageTexts());
        EXPECT_TRUE(notifier.Empty()) << ::testing::PrintToString(notifier.MessageTexts());
        ASSERT_EQ(doc.Scans.size(), 1u);
        const TMeasurementParameter& s = doc.Scans[0];
        EXPECT_EQ(s.SCANNAME, path);
        EXPECT_EQ(s.RAWDATAORG, c.rawDataOrg);
        EXPECT_EQ(s.NOOFADDITIONALSCANS, 0);
        EXPECT_TRUE(doc.FileInfo.PROCESSHISTORY.empty());
        if (c.peaks) {
            // The working scan is simulated from the peaks, monochromatic, 18..32 degrees.
            EXPECT_EQ(doc.PeakTable->NOOFPEAKS, 2);
            EXPECT_FLOAT_EQ(doc.PeakTable->TWOTHETA[2], 30);
            EXPECT_EQ(s.IOBS.size(), 701u);
            EXPECT_NEAR(s.STARTPOSITION, 18.0, 1e-4);
            EXPECT_NEAR(s.ENDPOSITION, 32.0, 1e-4);
            EXPECT_GT(*std::max_element(s.IOBS.begin(), s.IOBS.end()), 1000);
            EXPECT_TRUE(doc.Options.MONOCHROM);
            EXPECT_FLOAT_EQ(doc.Options.KA2KA1RATIO, 0);
            EXPECT_TRUE(s.PRIMMONOCHROM);
            EXPECT_EQ(s.ANODEMATERIAL, doc.Options.RADIATIONTYPE);
        } else if (std::string(c.file) == "bruker.RAW") {
            EXPECT_EQ(s.IOBS.size(), 876u);
        } else {
            EXPECT_EQ(doc.PeakTable->NOOFPEAKS, std::string(c.file) == "doc.IDF" ? 2 : 0);
            ASSERT_EQ(s.IOBS.size(), 6u);
            EXPECT_EQ(s.IOBS.front(), 100);
            EXPECT_EQ(s.NOOFDATAPOINTS, 6);
            EXPECT_EQ(s.NOOFDATAPOINTSORG, 6);
            EXPECT_NEAR(s.STARTPOSITION, 10.0, 1e-4);
            EXPECT_NEAR(s.ENDPOSITION, 10.1, 1e-4);
            EXPECT_NEAR(s.STEP, 0.02, 1e-6);
        }
    }
}

// ---- Real instrument files -----------------------------------------------------------------

TEST_F(OpenFileTest, EveryRealInstrumentFileOpens) {
    struct Range {
        std::size_t points;
        double first, step, last;  // degrees; a step of 0 is not checked
    };
    struct Expected {
        std::vector<Range> ranges;                // the working scan, then the further scans
        std::vector<std::int32_t> firstCounts;    // the first counts of the working scan
        std::int32_t largest = -1;                // -1: not listed
        std::int64_t sum = -1;                    // -1: not listed
        std::optional<std::array<float, 3>> radiation;  // Kalpha1, Kalpha2, ratio
    };
    // The reference values of the folder's README (positions within the file's own rounding).
    const std::map<std::string, Expected> expected = {
        {"BT86.raw", {{{2374, 3.0, 0.0155922, 40.0003}}, {187, 183, 178}, 5774, 918372,
                      std::array<float, 3>{1.5406f, 1.54439f, 0.5f}}},
        {"BT86_.UXD", {{{2374, 3.0, 0, 40.000}}, {187, 183, 178}, 5774, 918372, {}}},
        {"format1.raw", {{{101, 10, 0.1, 20}, {26, 30, 0.2, 35}, {51, 40, 0.1, 45}}, {}, -1, -1, {}}},
        {"sample2.raw", {{{876, 4.98, 0.04, 39.98}}, {665, 632, 637}, 12880, 550306, {}}},
        {"sample2.uxd", {{{876, 4.98, 0.04, 39.98}}, {665, 632, 637}, 12880, 550306, {}}},
        {"sample2.udf", {{{876, 5.00, 0.04, 40.00}}, {665, 632, 637}, 12880, 550306, {}}},
        {"Sample2.rd", {{{876, 5.00, 0.04, 40.00}}, {660, 630, 635}, 12860, 548785, {}}},
        {"CORUNDUM.RD", {{{7251, 5, 0.02, 150}}, {182, 177, 177}, 6872, 904301, {}}},
        {"schema15-sample.xrdml", {{{196, 30.05, 0.06, 41.75}}, {8}, -1, 1814, {}}},
        {"XRD-918-16_10.xrdml", {{{5027, 4.006565, 0, 69.999366}}, {1305, 1310, 1345}, 100168, 3643728,
                                 std::array<float, 3>{1.5405980f, 1.5444260f, 0.5f}}},
        // Both CIFs are neutron data: their one wavelength, no Kalpha2.
        {"1517474.cif", {{{3296, 1.50, 0.05, 166.25}}, {5540}, -1, -1, std::array<float, 3>{2.0785f, 2.0785f, 0}}},
        // The measured range starts at 3.0; the README's 2.98 is the zero-corrected
        // "_pd_proc_2theta_range_min" 2.9824 of the same file.
        {"ALUMINA.cif", {{{3300, 3.0, 0.05, 167.95}}, {119}, -1, -1, std::array<float, 3>{1.5402f, 1.5402f, 0}}},
    };
    std::size_t opened = 0;
    for (const std::string& name : test::SharedScanNames()) {
        const fs::path path = SharedScan(name);
        SCOPED_TRACE(name);
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << "no reference values for this file";
        const Expected& e = it->second;
        notifier.Clear();
        const std::int32_t status = Open(path.string());
        if (status != 0) {
            ADD_FAILURE() << "status " << status << ": " << ::testing::PrintToString(notifier.MessageTexts());
            continue;
        }
        ++opened;
        // No message box (the CIF import reports its progress in the information panel).
        EXPECT_TRUE(notifier.MessageTexts().empty()) << ::testing::PrintToString(notifier.MessageTexts());
        if (doc.Scans.size() != e.ranges.size()) {
            ADD_FAILURE() << doc.Scans.size() << " scans";
            continue;
        }
        EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, static_cast<std::int32_t>(e.ranges.size() - 1));
        for (std::size_t i = 0; i < e.ranges.size(); ++i) {
            SCOPED_TRACE("scan " + std::to_string(i));
            const TMeasurementParameter& s = doc.Scans[i];
            const Range& r = e.ranges[i];
            EXPECT_EQ(s.IOBS.size(), r.points);
            EXPECT_EQ(s.NOOFDATAPOINTS, static_cast<std::int32_t>(r.points));
            EXPECT_NEAR(s.STARTPOSITION, r.first, 2e-3);
            EXPECT_NEAR(s.ENDPOSITION, r.last, 2e-3);
            if (r.step > 0) {
                EXPECT_NEAR(s.STEP, r.step, 1e-6);
            }
            // The positions the views draw: first + (n - 1) steps reaches the last one.
            EXPECT_NEAR(s.STARTPOSITION + (double(s.NOOFDATAPOINTS) - 1) * s.STEP, s.ENDPOSITION, 2e-3);
        }
        const std::vector<std::int32_t>& y = doc.Scans[0].IOBS;
        for (std::size_t i = 0; i < e.firstCounts.size() && i < y.size(); ++i)
            EXPECT_EQ(y[i], e.firstCounts[i]) << "count " << i;
        if (e.largest >= 0 && !y.empty()) {
            EXPECT_EQ(*std::max_element(y.begin(), y.end()), e.largest);
        }
        if (e.sum >= 0) {
            EXPECT_EQ(std::accumulate(y.begin(), y.end(), std::int64_t{0}), e.sum);
        }
        if (e.radiation) {
            EXPECT_FLOAT_EQ(doc.Options.RADIATION, (*e.radiation)[0]);
            EXPECT_FLOAT_EQ(doc.Options.KALPHA2, (*e.radiation)[1]);
            EXPECT_FLOAT_EQ(doc.Options.KA2KA1RATIO, (*e.radiation)[2]);
        }
    }
    EXPECT_EQ(opened, expected.size());
}

// ---- Content tests, refusals and the reset state after a failure ---------------------------

TEST_F(OpenFileTest, RefusedFilesLeaveTheResetState) {
    const std::string unknown = ResText(Res::UnknownFileFormat);
    const std::string notSupported = ResText(Res::FileFormatNotSupported);
    const std::string noScanData = ResText(Res::NoScanDataFoundInFile);
    struct Case {
        const char* file;
        const char* content;  // nullptr: the file does not exist
        std::int32_t status;
        std::vector<std::string> messages;
    };
    const std::string rawHead = "Hello\r\nno bank here\r\n";
    const std::vector<Case> cases = {
        // The X-Y extensions refuse listing kinds 1, 4 and 6.
        {"conditions.DAT", "10 0.02 10.1\r\nCONDITIONS\r\n     100     200     300\r\n", 99, {notSupported}},
        {"question.UDS", "\r\n?\r\n10 0.02 10.1 1\r\n100 200 300\r\n", 99, {notSupported}},
        {"one.PRO", "1 0.02\r\n     100     200     300\r\n", 99, {notSupported}},
        // .LIS: unknown kind refused; another known kind reads nothing and has no scan.
        {"plain.LIS", "a listing\r\n", 99, {unknown}},
        {"other.LIS", "1 listing of something else\r\n", 99, {noScanData}},
        // .LST: kinds 2 and -1 refused.
        {"rietveld.LST", "1\r\n RIETVELD\r\n", 99, {unknown}},
        {"plain.LST", "a listing\r\n", 99, {unknown}},
        // A text .RAW without "BANK" on line 2 goes to the Bruker reader.
        {"text.RAW", rawHead.c_str(), 99, {ResText(Res::BrukerRawUnknownHeader) + ": Hell"}},
        // Two points pass the reader but not the opener's checks.
        {"two.ASC", "10.00 100\r\n10.02 200\r\n", 99, {noScanData}},
        {"scan.XYZ", "10 100\r\n", 99, {notSupported}},
        {"no extension", "10 100\r\n", 99, {notSupported}},
        {"shortcut.lnk", "", 99, {}},
        // A missing file is reported with its OS code, once.
        {"missing.LIS", nullptr, 2, {}},
        {"missing.ASC", nullptr, 2, {}},
        {"missing.UDF", nullptr, 2, {}},
        {"missing.RAW", nullptr, 2, {}},
        {"missing.DAT", nullptr, 2, {}},
        {"missing.UXD", nullptr, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        notifier.Clear();
        const std::string path = config.Path(c.file);
        if (c.content) test::WriteFileBytes(path, c.content);
        MakeStale();
        EXPECT_EQ(Open(path), c.status);
        std::vector<std::string> messages = c.messages;
        if (std::string(c.file) == "shortcut.lnk") messages = {ResText(Res::ShellLinkNotSupported) + "\n" + path};
        if (!c.content) messages = {FileErrorMessage(c.status, path)};
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), messages);
        // Every refusal names its file.
        for (const std::string& text : notifier.MessageTexts()) EXPECT_NE(text.find(path), std::string::npos) << text;
        ExpectResetState(std::string(c.file) == "shortcut.lnk" ? "" : path);
    }
}

// A file of the wrong kind, or a damaged one, is refused with the reader's words first, then the
// file's name and what it was found to be (or what was wrong in it).
TEST_F(OpenFileTest, WrongFilesAreNamedWithWhatTheyLookLike) {
    const std::string xml = test::ReadFileBytes(SharedScan("XRD-918-16_10.xrdml"));
    const std::string looksLike = " " + ResText(Res::FileLooksLike) + " ";
    struct Case {
        const char* file;
        std::string content;
        std::string firstLine;   // empty: "Error, while reading file <path>."
        std::string secondLine;  // after the path
    };
    const std::vector<Case> cases = {
        {"measurement.RD", xml, ResText(Res::NoDataPointsToLoad),
         looksLike + ResText(Res::FileKindXmlMeasurement) + "."},
        {"picture.UDF", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ResText(Res::NoDataPointsFoundInFile),
         looksLike + ResText(Res::FileKindPicture) + "."},
        {"damaged.UDF", "DataAngleRange,   abc,   8.0000,/\r\nScanStepSize,   0.500,/\r\nRawScan\r\n1,2\r\n", "", ""},
        {"empty.RD", "", "", " " + ResText(Res::FileIsEmpty)},
        {"measurement.XYZ", xml, ResText(Res::FileFormatNotSupported),
         looksLike + ResText(Res::FileKindXmlMeasurement) + "."},
        {"columns.LIS", "a listing\r\n", ResText(Res::UnknownFileFormat), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = config.Path(c.file);
        const std::string text = RefusalOf(path, c.content);
        const std::size_t cr = text.find(kCR);
        ASSERT_NE(cr, std::string::npos) << text;
        EXPECT_EQ(text.substr(0, cr), c.firstLine.empty() ? ReadError(path) : c.firstLine);
        const std::string rest = text.substr(cr + 1);
        if (!c.secondLine.empty()) EXPECT_EQ(rest, path + c.secondLine);
        else EXPECT_NE(rest.find_first_not_of(kCR), std::string::npos);  // the reason, or the file's name
        EXPECT_NE(text.find(path), std::string::npos);
    }
}

// A line of "#" characters is no JCAMP-DX label: a CIF whose comments stand in a box above its
// first data block is named a CIF, and refused as one without powder data.
TEST_F(OpenFileTest, ACifUnderABoxOfCommentsIsNamedACif) {
    const std::string rule(70, '#');
    const std::string box = rule + "\n#" + std::string(68, ' ') + "#\n#  A macromolecular structure" +
                            std::string(40, ' ') + "#\n" + rule + "\ndata_1ABC\n_entry.id 1ABC\n";
    const std::string looksLike = " " + ResText(Res::FileLooksLike) + " ";
    struct Case {
        const char* file;
        std::string content;
        std::string end;  // what the message ends with after the path
    };
    const std::vector<Case> cases = {
        {"box.cif", box, ""},
        {"box.JDX", box, looksLike + ResText(Res::FileKindCif) + "."},
        {"labelled.UDF", "##TITLE= a spectrum\r\n##JCAMP-DX= 4.24\r\n", looksLike + ResText(Res::FileKindJcamp) + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = config.Path(c.file);
        const std::string text = RefusalOf(path, c.content);
        EXPECT_TRUE(text.ends_with(kCR + path + c.end)) << text;
        if (c.end.empty()) {
            EXPECT_EQ(text, ResText(Res::NoScanDataFoundInFile) + kCR + path);
        }
    }
}

// What is no regular file is refused with its code, once, and a pipe without waiting for a
// writer: whether the opener reads the bytes itself (.RAW, .DAT, .UXD, .UDF) or its reader does.
// The content check of a .RAW file looks for "BANK" on the second line, wherever a long title
// line puts it; a file too short to reach that far is still checked on what it has.
TEST_F(OpenFileTest, AGsasTitleLongerThanTheProbeStillReadsAsGsas) {
    std::int32_t written = 0;
    const std::string path = config.Path("long.RAW");
    ExportGSASRAW(path, MakeScan(), options, written);
    ASSERT_EQ(written, 0);
    const std::string bytes = test::ReadFileBytes(path);
    for (std::size_t title : {kContentProbeSize - 2, kContentProbeSize, std::size_t{600}}) {
        SCOPED_TRACE(title);
        test::WriteFileBytes(path, std::string(title, 'T') + bytes.substr(bytes.find('\n') - 1));
        notifier.Clear();
        ASSERT_EQ(Open(path), 0) << ::testing::PrintToString(notifier.MessageTexts());
        EXPECT_EQ(doc.Scans[0].RAWDATAORG, kRawDataOrgGSAS);
        EXPECT_EQ(doc.Scans[0].IOBS, kCounts);
    }
}

TEST_F(OpenFileTest, FoldersAndPipesNamedLikeScansAreRefusedWithTheirCode) {
    for (const char* name : {"folder.RAW", "folder.UDF", "folder.RD"}) {
        SCOPED_TRACE(name);
        notifier.Clear();
        const std::string path = config.Path(name);
        ASSERT_TRUE(fs::create_directory(path));
        MakeStale();
        EXPECT_EQ(Open(path), 5);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(5, path)});
        ExpectResetState(path);
    }
    for (const char* name : {"pipe.DAT", "pipe.UXD", "pipe.RAW"}) {
        SCOPED_TRACE(name);
        notifier.Clear();
        const std::string path = config.Path(name);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        EXPECT_EQ(Open(path), 5);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(5, path)});
    }
}

TEST_F(OpenFileTest, AscWithUnevenStepsWarnsAndReads) {
    for (const bool even : {true, false}) {
        SCOPED_TRACE(even);
        notifier.Clear();
        // The step is judged from the fifth point on.
        const std::string path = WriteText("steps.asc", JoinLines({"TITLE x", "10.00 1", "10.02 2", "10.04 3", "10.06 4",
                                                                   "10.08 5", even ? "10.10 6" : "10.11 6", "10.12 7",
                                                                   "10.14 8"}));
        ASSERT_EQ(Open(path), 0);
        EXPECT_EQ(notifier.MessageTexts(), even ? std::vector<std::string>{}
                                                : std::vector<std::string>{ResText(Res::DifferentStepSizes)});
        EXPECT_EQ(doc.Scans[0].IOBS, (TDynamicIntegerarray{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_NEAR(doc.Scans[0].STEP, 0.02, 1e-6);  // the mean step
        EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, 0);
        EXPECT_EQ(doc.Scans[0].RAWDATAORG, kRawDataOrgASC);
    }
}

// ---- The reset before the reader -----------------------------------------------------------

TEST_F(OpenFileTest, OptionsComeFromTheTemplateOrTheActiveDocument) {
    const std::string path = WriteUdfScan();
    std::int32_t status = -1;

    // A missing template is created with the defaults.
    const std::string normal = NormalTemplateFileName(GetUserSettings());
    fs::remove(normal);
    MakeStale();
    ASSERT_EQ(Open(path), 0);
    EXPECT_TRUE(fs::exists(normal));
    EXPECT_EQ(doc.Options.ICALCCOLOR, templateOptions.ICALCCOLOR);

    // An existing template gives its options; the reader's wavelengths still apply.
    TOptional changed = templateOptions;
    changed.ICALCCOLOR = 7;
    changed.RADIATION = 0.5f;
    ExportCLT(normal, changed, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(Open(path), 0);
    EXPECT_EQ(doc.Options.ICALCCOLOR, 7);
    EXPECT_NEAR(doc.Options.RADIATION, 1.5406, 1e-6);  // as the file gives it

    // Opened into the active document: its options, the template is not read.
    TOptional active = templateOptions;
    active.ICALCCOLOR = 9;
    ASSERT_EQ(Open(path, &active), 0);
    EXPECT_EQ(doc.Options.ICALCCOLOR, 9);
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(OpenFileTest, ATemplateFolderThatCannotBeWrittenIsToldOnceAndEveryOpenGoesOn) {
    const std::string path = WriteUdfScan();
    test::WriteFileBytes(config.Path("plain"), "x");  // a file in place of the folder
    GetUserSettings().TemplateDirectory = config.Path("plain");
    notifier.Clear();
    for (int open = 0; open < 3; ++open) {
        ASSERT_EQ(Open(path), 0);
        EXPECT_EQ(doc.Options.ICALCCOLOR, templateOptions.ICALCCOLOR);
    }
    EXPECT_EQ(notifier.MessageTexts().size(), 1u);
}

TEST_F(OpenFileTest, AWavelengthNoRadiationHasCountsAsNotGiven) {
    // A Cu template; files that give a Kalpha1 or Kalpha2 line of 0 or below 0.
    struct Case {
        const char* wl1;
        const char* wl2;
        float radiation, kAlpha2;
    };
    const float cu1 = kAnodeTable[0].KAlpha1, cu2 = kAnodeTable[0].KAlpha2;
    const Case cases[] = {
        {"_WL1=0", "_WL2=0", cu1, cu2},
        {"_WL1=-1.78897", "_WL2=1.79285", cu1, cu2},
        {"_WL1=0.000000", "_WL2=1.544390", cu1, cu2},  // without its Kalpha1 no line of the file is taken
        {"_WL1=1.78897", "_WL2=0", 1.78897f, kAnodeTable[2].KAlpha2},  // Co Kalpha1: Co Kalpha2
        {"_WL1=1.54060", "_WL2=1.54439", 1.5406f, 1.54439f},           // as given
    };
    ASSERT_FLOAT_EQ(templateOptions.RADIATION, cu1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wl1) + " " + c.wl2);
        std::string text = "; scan\r\n_FILEVERSION=1\r\n" + std::string(c.wl1) + "\r\n" + c.wl2 +
                           "\r\n_STEPSIZE=0.020000\r\n_START=10.000000\r\n_COUNTS\r\n";
        for (int i = 0; i < 20; ++i) text += "       100\r\n";
        const std::string path = WriteText("wl.uxd", text);
        ASSERT_EQ(Open(path), 0);
        EXPECT_FLOAT_EQ(doc.Options.RADIATION, c.radiation);
        EXPECT_FLOAT_EQ(doc.Options.KALPHA2, c.kAlpha2);
        EXPECT_GT(doc.Options.KBETA, 0);
        EXPECT_EQ(doc.Scans[0].ANODEMATERIAL, WavelengthToAnodeMaterial(c.radiation));
    }

    // A document saved with such lines opens with the template's, its other options as saved.
    StagingDocument saved;
    saved.Scans.assign(1, MakeScan());
    saved.Options.RADIATION = 0;
    saved.Options.KALPHA2 = -1;
    saved.Options.ICALCCOLOR = 4242;
    std::int32_t written = -1;
    const std::string path = config.Path("wl.CAF");
    ExportCAF(path, *saved.PeakTable, saved.Scans, saved.Options, saved.Lettering, saved.Views, saved.SearchParameter,
              saved.SearchMatchSwitches, saved.Candidates, saved.FileInfo, nullptr, written);
    ASSERT_EQ(written, 0);
    ASSERT_EQ(Open(path), 0);
    EXPECT_FLOAT_EQ(doc.Options.RADIATION, cu1);
    EXPECT_FLOAT_EQ(doc.Options.KALPHA2, cu2);
    EXPECT_EQ(doc.Options.ICALCCOLOR, 4242);
}

// ---- XML files take the document's radiation from the working scan -------------------------

TEST_F(OpenFileTest, XmlFileSetsRadiationFromTheWorkingScan) {
    for (const bool monochromator : {true, false}) {
        SCOPED_TRACE(monochromator);
        TMeasurementParameter scan = MakeScan();
        scan.ANODEMATERIAL = 3;  // Co
        // A file whose Kalpha2 ratio is (almost) 0 was measured with a monochromator.
        TOptional written = options;
        written.KA2KA1RATIO = monochromator ? 0.0f : 0.5f;
        const std::string path = config.Path("co.xrdml");
        std::int32_t status = -1;
        ExportXML(path, scan, written, "tester", status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(Open(path), 0);
        ASSERT_EQ(doc.Scans[0].ANODEMATERIAL, 3);
        ASSERT_EQ(doc.Scans[0].PRIMMONOCHROM, monochromator);
        EXPECT_EQ(doc.Options.RADIATIONTYPE, 3);
        EXPECT_FLOAT_EQ(doc.Options.RADIATION, kAnodeTable[2].KAlpha1);
        EXPECT_FLOAT_EQ(doc.Options.KALPHA2, kAnodeTable[2].KAlpha2);
        EXPECT_FLOAT_EQ(doc.Options.KBETA, kAnodeTable[2].KBeta);
        EXPECT_EQ(doc.Options.MONOCHROM, monochromator);
        const float ratio = monochromator ? 0.0f : 0.5f;  // else the user's default ratio
        EXPECT_FLOAT_EQ(doc.Options.KA2KA1RATIO, ratio);
        EXPECT_FLOAT_EQ(doc.Options.STARTA2A1, ratio);
    }
}

// ---- Legacy documents with appended scans --------------------------------------------------

class OpenLegacyDocument : public OpenFileTest {
protected:
    // A document whose working scan announces Announced further scans, with the sections of
    // Sections appended; each appended scan i has i + 3 counts starting at 10 * i.
    std::string Write(std::int32_t announced, const std::vector<std::uint8_t>& sections) {
        TMeasurementParameter working = MakeScan();
        working.NOOFADDITIONALSCANS = announced;
        // Saved zoomed in to two points.
        working.STARTPOSITION = 10.04f;
        working.ENDPOSITION = 10.06f;
        working.ADDON = 2;
        working.NOOFDATAPOINTS = 2;
        TPeakTable peaks;
        MakePeaks(peaks);
        TFileInfo info;
        InitFileInfo(info);
        info.TITLE = "legacy";
        const std::string path = config.Path("doc.idf");
        std::int32_t status = -1;
        ExportIDF(path, peaks, working, options, info, status, test::UserIdfProfile());
        EXPECT_EQ(status, 0);
        for (const std::uint8_t number : sections) {
            TMeasurementParameter s = MakeScan();
            s.SCANNAME = path;
            s.IOBS.assign(number + 3u, 0);
            for (std::size_t i = 0; i < s.IOBS.size(); ++i) s.IOBS[i] = 10 * number + static_cast<std::int32_t>(i);
            s.ENDPOSITIONORG = 10 + 0.02f * static_cast<float>(s.IOBS.size() - 1);
            // Zoomed in, and without a time per step.
            s.STARTPOSITION = 10.02f;
            s.ENDPOSITION = 10.04f;
            s.ADDON = 1;
            s.NOOFDATAPOINTS = 2;
            s.SCANSTEPTIME = 0;
            AppendIDFScan(path, s, number, status);
            EXPECT_EQ(status, 0);
        }
        return path;
    }
};

TEST_F(OpenLegacyDocument, FoundSectionsBecomeFurtherScansInOrderWithEveryCount) {
    ASSERT_EQ(Open(Write(3, {2, 4})), 0) << ::testing::PrintToString(notifier.MessageTexts());
    EXPECT_TRUE(notifier.Empty());
    ASSERT_EQ(doc.Scans.size(), 3u);
    EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, 2);
    EXPECT_EQ(doc.FileInfo.TITLE, "legacy");
    EXPECT_EQ(doc.PeakTable->NOOFPEAKS, 2);
    // The working scan is shown whole, not refused for its two visible points.
    EXPECT_EQ(doc.Scans[0].IOBS, kCounts);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 6);
    EXPECT_EQ(doc.Scans[0].ADDON, 0);
    for (const auto& [index, section] : std::vector<std::pair<std::size_t, std::int32_t>>{{1, 2}, {2, 4}}) {
        SCOPED_TRACE(section);
        const TMeasurementParameter& s = doc.Scans[index];
        ASSERT_EQ(s.IOBS.size(), static_cast<std::size_t>(section + 3));
        EXPECT_EQ(s.IOBS.front(), 10 * section);
        EXPECT_EQ(s.IOBS.back(), 10 * section + section + 2);
        EXPECT_EQ(s.NOOFDATAPOINTS, section + 3);
        EXPECT_FLOAT_EQ(s.STARTPOSITION, 10);
        EXPECT_FLOAT_EQ(s.SCANSTEPTIME, 1.5f);  // the user's time per step
    }
}

// A reader that trusted the announced count would loop for ages: the CTest timeout of the test
// executable catches that.
TEST_F(OpenLegacyDocument, AnnouncedCountBeyondTheSectionNumbersEndsAtTheLastNumber) {
    ASSERT_EQ(Open(Write(2000000000, {2})), 0);
    EXPECT_EQ(doc.Scans.size(), 2u);
    EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, 1);
}

TEST_F(OpenLegacyDocument, UnreadableAppendedSectionLeavesTheResetState) {
    const std::string path = Write(1, {});
    std::string text = test::ReadFileBytes(path) + "[MEASURING2]\r\n[DATENORG] 3\r\n[IOBS]\r\n1 x 3\r\n";
    test::WriteFileBytes(path, text);
    MakeStale();
    EXPECT_EQ(Open(path), 999);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ReadError(path)});
    ExpectResetState(path);
}

// ---- Peak files ----------------------------------------------------------------------------

TEST_F(OpenFileTest, PeakFileWithoutPeaksIsRefused) {
    TPeakTable none;
    InitPeakTable(none, GetUserSettings());
    const std::string path = config.Path("none.DI");
    std::int32_t status = -1;
    ExportBinaryPeaks(path, MakeScan(), options, status, true, true, none);
    ASSERT_EQ(status, 0);
    MakeStale();
    EXPECT_EQ(Open(path), 99);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ResText(Res::NoPeaksFoundInFile)});
    ExpectResetState(path);
}

// ---- CIF files -----------------------------------------------------------------------------

TEST_F(OpenFileTest, CifBringsAProfilePeaksOrIsRefused) {
    // Peaks without a profile: the working scan is simulated from them.
    const std::string peaks = WriteText("peaks.cif", "data_peaks\nloop_\n_pd_peak_id\n_pd_peak_2theta_centroid\n"
                                                     "_pd_peak_pk_height\n_pd_peak_width_2theta\n"
                                                     "A 20.0 1000 0.1\nB 30.0 500 0.1\nC 40.0 250 0.1\n");
    MakeStale();
    ASSERT_EQ(Open(peaks), 0) << ::testing::PrintToString(notifier.MessageTexts());
    EXPECT_TRUE(notifier.MessageTexts().empty());
    EXPECT_EQ(doc.PeakTable->NOOFPEAKS, 3);
    EXPECT_FLOAT_EQ(doc.PeakTable->TWOTHETA[3], 40);
    ASSERT_EQ(doc.Scans.size(), 1u);
    EXPECT_EQ(doc.Scans[0].IOBS.size(), 1201u);  // 18..42 in steps of 0.02
    EXPECT_TRUE(doc.Options.MONOCHROM);
    EXPECT_EQ(doc.Scans[0].RAWDATAORG, kRawDataOrgCIF);

    // A structure without powder data is refused, not opened as an empty document.
    const std::string structure = WriteText("structure.cif", "data_quartz\n_cell_length_a 4.913\n");
    notifier.Clear();
    MakeStale();
    EXPECT_EQ(Open(structure), 99);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ResText(Res::NoScanDataFoundInFile)});
    ExpectResetState(structure);

    // Files of other programs that the lenient reading takes: values on the line after their
    // data name (a profile, which opens) and data names without a value (a structure without
    // powder data, refused as such rather than as a syntax error).
    notifier.Clear();
    MakeStale();
    ASSERT_EQ(Open(test::TestDataFile("formats/cif/next-line-value.cif")), 0)
        << ::testing::PrintToString(notifier.MessageTexts());
    EXPECT_TRUE(notifier.MessageTexts().empty());
    ASSERT_EQ(doc.Scans.size(), 1u);
    EXPECT_EQ(doc.Scans[0].IOBS, (TDynamicIntegerarray{100, 120, 150, 130}));
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 10.0f);
    const std::string noValue = test::TestDataFile("formats/cif/name-without-value.cif");
    MakeStale();
    EXPECT_EQ(Open(noValue), 99);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ResText(Res::NoScanDataFoundInFile)});
    ExpectResetState(noValue);

    // The reader's own refusal.
    const std::string empty = WriteText("empty.cif", "# no data block\n");
    notifier.Clear();
    MakeStale();
    EXPECT_EQ(Open(empty), 99);
    EXPECT_EQ(notifier.MessageTexts().size(), 1u);
    ExpectResetState(empty);
}

TEST_F(OpenFileTest, CifTakesTheWavelengthItStates) {
    // A Cu template; the radiation items of the block that brings the profile (or the peaks).
    struct Case {
        const char* name;
        std::string radiation;
        float kAlpha1, kAlpha2, ratio;
        bool monochromatic;
    };
    const AnodeLines& cu = kAnodeTable[0];
    const AnodeLines& co = kAnodeTable[2];
    const AnodeLines& mo = kAnodeTable[1];
    const float ratio = templateOptions.KA2KA1RATIO;
    ASSERT_GT(ratio, 0);
    const Case cases[] = {
        {"none stated", "", cu.KAlpha1, cu.KAlpha2, ratio, templateOptions.MONOCHROM},
        {"zero", "_diffrn_radiation_wavelength 0\n", cu.KAlpha1, cu.KAlpha2, ratio, templateOptions.MONOCHROM},
        {"Co tube", "_diffrn_radiation_wavelength 1.78897\n_diffrn_radiation_type 'Co K\\a~1+2~'\n", 1.78897f,
         co.KAlpha2, ratio, templateOptions.MONOCHROM},
        {"Cu Kalpha1 only", "_diffrn_radiation_wavelength 1.540598\n_diffrn_radiation_type 'Cu K\\a~1~'\n",
         1.540598f, 1.540598f, 0, true},
        {"list of lines", "loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_wt\n0.70930 1.0\n0.71359 0.5\n",
         0.7093f, mo.KAlpha2, ratio, templateOptions.MONOCHROM},
        {"synchrotron", "_diffrn_radiation_wavelength 0.4959\n", 0.4959f, 0.4959f, 0, true},
        {"neutrons", "_diffrn_radiation_probe neutron\n_diffrn_radiation_wavelength 1.5406\n", 1.5406f, 1.5406f,
         0, true},
    };
    const std::string profile = "_pd_meas_2theta_range_min 10.0\n_pd_meas_2theta_range_max 13.0\n"
                                "_pd_meas_2theta_range_inc 1.0\nloop_\n_pd_meas_intensity_total\n100\n120\n150\n130\n";
    const std::string peaks = "loop_\n_pd_peak_id\n_pd_peak_2theta_centroid\n_pd_peak_pk_height\n_pd_peak_width_2theta\n"
                              "A 20.0 1000 0.1\nB 30.0 500 0.1\nC 40.0 250 0.1\n";
    for (const Case& c : cases) {
        for (const std::string* data : {&profile, &peaks}) {
            SCOPED_TRACE(std::string(c.name) + (data == &profile ? ", profile" : ", peaks"));
            const std::string path = WriteText("radiation.cif", "data_x\n" + c.radiation + *data);
            ASSERT_EQ(Open(path), 0) << ::testing::PrintToString(notifier.MessageTexts());
            EXPECT_FLOAT_EQ(doc.Options.RADIATION, c.kAlpha1);
            EXPECT_FLOAT_EQ(doc.Options.KALPHA2, c.kAlpha2);
            EXPECT_FLOAT_EQ(doc.Options.KA2KA1RATIO, data == &peaks ? 0 : c.ratio);  // peaks alone: monochromatic
            EXPECT_EQ(doc.Options.MONOCHROM, c.monochromatic || data == &peaks);
            EXPECT_EQ(doc.Scans[0].ANODEMATERIAL, WavelengthToAnodeMaterial(c.kAlpha1));
            // A source of one line gives a scan without a Kalpha2 line.
            EXPECT_EQ(doc.Scans[0].PRIMMONOCHROM, c.ratio == 0 || data == &peaks);
        }
    }
}

// The open takes the first seven data blocks of a CIF as they stand, without asking: of nine
// blocks with profiles of 4 .. 12 points, the first supplies the scan; a block after the seventh
// is never read, so a file whose first seven blocks hold no data is refused; one block opens
// the same way.
TEST_F(OpenFileTest, CifOfSeveralBlocksTakesTheFirstSevenWithoutAChoice) {
    const auto blocks = [](int first, int count, int dataFrom) {
        std::string text;
        for (int i = first; i < first + count; ++i) {
            text += "data_b" + std::to_string(i) + "\n";
            if (i < dataFrom) continue;
            text += "_pd_meas_2theta_range_min 5.0\n_pd_meas_2theta_range_max " + std::to_string(i + 4) +
                    ".0\n_pd_meas_2theta_range_inc 1.0\nloop_\n_pd_meas_intensity_total\n";
            for (int k = 0; k < i; ++k) text += std::to_string(k + 1) + "\n";
        }
        return text;
    };
    ASSERT_EQ(Open(WriteText("nine.cif", blocks(4, 9, 0))), 0);
    EXPECT_EQ(doc.Scans[0].IOBS.size(), 4u);
    EXPECT_TRUE(notifier.MessageTexts().empty());

    // Data only in the eighth and ninth blocks: nothing is read.
    EXPECT_NE(Open(WriteText("late.cif", blocks(4, 9, 11))), 0);

    ASSERT_EQ(Open(WriteText("one.cif", blocks(5, 1, 0))), 0);
    EXPECT_EQ(doc.Scans[0].IOBS.size(), 5u);
}

// ---- File names ----------------------------------------------------------------------------

TEST_F(OpenFileTest, RelativeNamesBecomeFullPathsAndOverlongPathsAreRefused) {
    std::int32_t status = -1;
    ExportUDF(config.Path("rel.udf"), MakeScan(), options, status);
    ASSERT_EQ(status, 0);
    const fs::path before = fs::current_path();
    fs::current_path(config.Folder());
    status = Open("rel.udf");
    fs::current_path(before);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(doc.Scans[0].SCANNAME, config.Path("rel.udf"));

    // A file that exists under a path longer than SCANNAME holds.
    std::string folder = config.Folder();
    while (folder.size() < 300) {
        folder += std::string(60, 'd') + "/";
        fs::create_directory(folder);
    }
    const std::string deep = folder + "scan.udf";
    ExportUDF(deep, MakeScan(), options, status);
    ASSERT_EQ(status, 0);
    MakeStale();
    EXPECT_EQ(Open(deep), 206);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(206, deep)});
    ExpectResetState("");
}

// ---- Documents, templates, radiation and the open filter ------------------------------------

TEST_F(OpenFileTest, DocumentsAndTemplatesOpenWholeAsSaved) {
    // A saved document opens as it was saved (not "File format not supported.").
    StagingDocument saved;
    saved.Scans.assign(2, MakeScan());
    saved.Scans[1].STARTPOSITION = 20;
    MakePeaks(*saved.PeakTable);
    saved.Options.ICALCCOLOR = 4242;
    saved.Lettering.Lines.resize(1);
    saved.Lettering.Lines[0].Text = "label";
    saved.FileInfo.TITLE = "saved title";
    std::int32_t written = -1;
    const std::string path = config.Path("doc.CAF");
    ExportCAF(path, *saved.PeakTable, saved.Scans, saved.Options, saved.Lettering, saved.Views, saved.SearchParameter,
              saved.SearchMatchSwitches, saved.Candidates, saved.FileInfo, nullptr, written);
    ASSERT_EQ(written, 0);
    MakeStale();
    ASSERT_EQ(Open(path), 0) << ::testing::PrintToString(notifier.MessageTexts());
    ASSERT_EQ(doc.Scans.size(), 2u);
    EXPECT_EQ(doc.Scans[0].NOOFADDITIONALSCANS, 1);
    EXPECT_FLOAT_EQ(doc.Scans[1].STARTPOSITION, 20);
    EXPECT_EQ(doc.PeakTable->NOOFPEAKS, 2);
    EXPECT_EQ(doc.Options.ICALCCOLOR, 4242);
    ASSERT_EQ(doc.Lettering.Lines.size(), 1u);
    EXPECT_EQ(doc.Lettering.Lines[0].Text, "label");
    EXPECT_EQ(doc.FileInfo.TITLE, "saved title");

    // A template gives its options and no scan.
    TOptional templated;
    InitOptional(templated, GetUserSettings());
    templated.ICALCCOLOR = 777;
    ExportCLT(config.Path("mine.CLT"), templated, written);
    MakeStale();
    ASSERT_EQ(Open(config.Path("mine.CLT")), 0);
    EXPECT_EQ(doc.Options.ICALCCOLOR, 777);
    EXPECT_TRUE(doc.Scans[0].IOBS.empty());
    // A missing one is reported with its OS code.
    notifier.Clear();
    EXPECT_EQ(Open(config.Path("missing.CLT")), 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.CLT"))});
}

TEST_F(OpenFileTest, XmlKeepsTheDocumentsKAlpha2Ratio) {
    // Not monochromatic: the ratio of the document the file is opened into stays; a document
    // without one takes the user's default.
    TOptional active;
    InitOptional(active, GetUserSettings());
    active.KA2KA1RATIO = 0.45f;
    ASSERT_EQ(Open(SharedScan("XRD-918-16_10.xrdml"), &active), 0);
    EXPECT_FALSE(doc.Options.MONOCHROM);
    EXPECT_FLOAT_EQ(doc.Options.KA2KA1RATIO, 0.45f);
    EXPECT_FLOAT_EQ(doc.Options.STARTA2A1, 0.45f);
    active.KA2KA1RATIO = 0;
    ASSERT_EQ(Open(SharedScan("XRD-918-16_10.xrdml"), &active), 0);
    EXPECT_FLOAT_EQ(doc.Options.KA2KA1RATIO, GetUserSettings().InstrumentDefaults.KAlpha2KAlpha1Ratio);
}

TEST_F(OpenFileTest, DamagedBinaryRangeIsRefusedNotComputed) {
    // A step and start whose end lies beyond any float: a read error, not undefined behaviour.
    std::string b(250, '\0');
    b.replace(0, 4, "V3RD");
    const auto putDouble = [&b](std::size_t at, double v) { std::memcpy(b.data() + at, &v, sizeof v); };
    putDouble(214, 1e300);   // step
    putDouble(222, -1e308);  // start
    putDouble(230, 1e308);   // end
    b += std::string(6, '\x10');
    test::WriteFileBytes(config.Path("huge.RD"), b);
    MakeStale();
    EXPECT_EQ(Open(config.Path("huge.RD")), 99);
    EXPECT_EQ(notifier.MessageTexts().size(), 1u);
    ExpectResetState(config.Path("huge.RD"));
}

TEST_F(OpenFileTest, FilterAndTableComeFromTheDescriptors) {
    std::vector<FilterEntry> filter = OpenFilter();
    ASSERT_EQ(filter.size(), 28u);
    // First every extension the opener reads, once each.
    const FilterEntry all = filter.front();
    EXPECT_EQ(all.Caption, ResText(Res::AllReadableFiles) + " (" + all.Pattern + ")");
    EXPECT_EQ(all.Caption.substr(0, 28), "All readable files (*.CAF *.");
    for (const FormatDescriptor* format : OpenFormats())
        for (std::string_view extension : format->Extensions) {
            if (extension.empty()) continue;
            const std::string pattern = "*" + std::string(extension);
            std::size_t found = 0;
            for (std::size_t at = all.Pattern.find(pattern); at != std::string::npos;
                 at = all.Pattern.find(pattern, at + 1))
                if (at + pattern.size() == all.Pattern.size() || all.Pattern[at + pattern.size()] == ' ') ++found;
            EXPECT_EQ(found, 1u) << pattern;
        }
    filter.erase(filter.begin());
    EXPECT_EQ(filter.front().Caption, "Velkor Quorvanta (*.CAF)");
    EXPECT_EQ(filter.front().Pattern, "*.CAF");
    EXPECT_EQ(filter[4].Pattern, "*.RD");
    EXPECT_EQ(filter.back().Pattern, "*.*");
    for (const FilterEntry& entry : filter)
        EXPECT_NE(entry.Caption.find("(" + entry.Pattern + ")"), std::string::npos) << entry.Caption;
    EXPECT_EQ(filter[2].Caption, "XRD measurement (*.XRDML)");
    EXPECT_EQ(filter[11].Caption, "BRUKER binary scan (*.RAW)");
    EXPECT_EQ(filter[24].Caption, "GSAS ASCII scan (*.RAW)");
    EXPECT_EQ(filter[25].Caption, "MDI ASCII scan (*.MDI)");
    EXPECT_EQ(filter.back().Caption, "All files (*.*)");
    // Every descriptor is reachable by each of its extensions; names are unique.
    std::map<std::string_view, int> names;
    for (const FormatDescriptor* format : OpenFormats()) {
        EXPECT_EQ(++names[format->Name], 1) << format->Name;
        ASSERT_NE(format->Read, nullptr);
        for (std::string_view extension : format->Extensions) {
            if (extension.empty()) continue;
            const std::vector<const FormatDescriptor*> found = FormatsOfExtension(extension);
            EXPECT_NE(std::find(found.begin(), found.end(), format), found.end()) << extension;
        }
    }
    // A shared extension tries the format with a content check first.
    const std::vector<const FormatDescriptor*> raw = FormatsOfExtension(".RAW");
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0], &kGsasRawFormat);
    EXPECT_TRUE(FormatsOfExtension("").empty());
}

}  // namespace
}  // namespace qv
