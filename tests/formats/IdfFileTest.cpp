/*
 * Checks that an IDF document, a text of bracketed keys grouped in sections, is written in a fixed
 * form, reads back to the expected values and is refused when damaged. The fixture supplies known
 * records for scan, peaks, options and file information; tests export them, look at the text and
 * import them again, or import texts written by hand. The working scan goes through ExportIDF and
 * ImportIDF, further scans are appended to the same file by number, and some tests open whole
 * files through OpenFile. Messages land in a notifier for the thread, which is cleared between
 * failures so that they can be compared one by one.
 */
#include "formats/IdfFile.h"
#include "formats/IdfScanSection.h"

#include <filesystem>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "../common/IdfProfile.h"
#include "../common/RefusedFiles.h"
#include "../common/TempConfig.h"
#include "core/Enums.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// The sections before the peak section, empty.
const std::string kHead = "[FILEINFO]\n[OPTIONS]\n[SWITCHES]\n[MEASURING]\n";

// Matches may overlap, since the search goes on one character after the last hit. Equal counts for
// LF and CR LF show that no LF stands without its CR.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The staging records of the open command.
struct Staging {
    // Held by pointer, which makes the record movable but not copyable: the helpers hand it back
    // by value without copying the table.
    std::unique_ptr<TPeakTable> Peaks = std::make_unique<TPeakTable>();
    TMeasurementParameter Scan;
    TOptional Options;
    TFileInfo Info;
    // Starts at a value that the tests do not accept, so an import that left the status unset
    // would show.
    std::int32_t Status = -1;
};

class IdfFileTest : public ::testing::Test {
protected:
    // The settings are program-wide and have to be set before the helpers copy from them. Both
    // values are exact in binary, so they print as 0.7500000 and 0.1250000 in the exported text.
    void SetUp() override {
        GetUserSettings().EtaParameter = 0.75f;
        GetUserSettings().HwbParameter = 0.125f;
    }

    // Gives the records as they stand before an import. SCANNAME is set after the reset because
    // the importer takes its path from there. The tip width factor must not be 0, since peak
    // widths are divided by it; with 0, a file that holds widths ends in status 999.
    Staging Defaults(const std::string& fileName) {
        Staging s;
        InitPeakTable(*s.Peaks, GetUserSettings());
        InitMeasurementParameter(s.Scan, GetUserSettings());
        s.Scan.SCANNAME = fileName;
        InitOptional(s.Options, GetUserSettings());
        s.Options.TIPWIDTHTOFWHM = 1.2f;
        InitFileInfo(s.Info);
        return s;
    }

    Staging Read(const std::string& fileName) {
        Staging s = Defaults(fileName);
        ImportIDF(*s.Peaks, s.Scan, s.Options, s.Status, s.Info);
        return s;
    }

    // Writes a file from lines given with LF endings, as an older tool might.
    std::string Fixture(const std::string& name, const std::string& text) {
        const std::string path = config_.Path(name);
        WriteFileBytes(path, text);
        return path;
    }

    // The scan has four points from 10.25 in steps of 0.05, so it ends at 10.4. The visible part
    // skips one point (ADDON 1) and takes two, 10.3 and 10.35. Because the two ranges differ, the
    // tests can see which of them a value was taken from.
    static TMeasurementParameter MakeScan() {
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.SCANNAME = "/data/quartz.rd";
        s.NOOFBASEPOINTSNEW = 7;
        s.DIVIDER = 2;
        s.BASEPOINTS = 9;
        s.STARTPOSITION = 10.3f;
        s.STARTPOSITIONORG = 10.25f;
        s.STEP = 0.05f;
        s.ENDPOSITION = 10.35f;
        s.ENDPOSITIONORG = 10.4f;
        s.SCANTIME = 12.5f;
        s.IOBS = {100, 250, 4000, 12};
        // Has to be as long as IOBS, otherwise the writer leaves the calculated counts out.
        s.ICALC = {90, 240, 3900, 15};
        s.NOOFDATAPOINTS = 2;
        s.NOOFDATAPOINTSORG = 4;
        s.ADDON = 1;
        s.AVERAGE = 1090.5f;
        s.SIGMA = 12.25f;
        s.RVALUE = 3.5f;
        s.IMIN = 12;
        s.IMAX = 4000;
        s.IMINORG = 12;
        s.IMAXORG = 4000;
        s.NOOFADDITIONALSCANS = 2;
        s.OPERATOR = "Operator";
        s.SAMPLEIDENT = "Quartz\r\n[DATENORG] 99";  // a line break must not break the file
        s.DATETIME = "12.05.2001 10:00";
        s.GENERATORSET = "40 kV 30 mA";
        s.DIFFRTYPE = "Goniometer";
        s.TITEL = {"First title", "Second title"};
        s.DIVSLIT = 1.0f;
        s.RECSLIT = 0.2f;
        s.FILECREATOR = "Creator";
        s.LASTMODDATETIME = "13.05.2001";
        s.FILECREATETIME = "12.05.2001";
        s.LASTMODACTION = "Smoothing";
        s.LASTEDITOR = "Editor";
        s.LASTCOMPUTER = "Lab-PC";
        s.MPLINECOLOR = 0x0000FF;
        s.FILLCOLOR = 0xFFFF00;
        s.RAWDATAORG = 19;
        s.SCANTYPE = "Continuous";
        s.SCANSTEPTIME = 1.5f;
        s.DIFFRNUMBER = 3;
        s.TEMPERATURE = 25.5f;
        s.GONIORADIUS = 173.0f;
        s.DISTFOCDIVSLIT = 100.0f;
        s.DIVSLITTYPE = 1;
        s.IRRADIATEDLENGTH = 12.0f;
        s.SAMPLELENGTH = 20.0f;
        s.ANODEMATERIAL = 3;
        s.PRIMMONOCHROM = true;
        return s;
    }

    // The lists are filled from index 1. Positions (25, 30, 35), areas (100, 200, 300) and other
    // values change from peak to peak, so a list that is shifted by one on writing or reading
    // fails the comparison.
    static void MakePeaks(TPeakTable& p) {
        InitPeakTable(p, GetUserSettings());
        p.ADDON = 1;
        p.RPROFILE = 5.25f;
        p.RWPROFILE = 7.5f;
        p.REXP = 4.125f;
        p.GOOF = 1.75f;
        p.NOOFPEAKSINRANGE = 2;
        p.NOOFPEAKS = 3;
        p.AREAMAX = 500;
        p.AREAMAXORG = 600;
        p.REFINEHWB = true;
        for (std::int32_t i = 1; i <= 3; ++i) {
            const float f = static_cast<float>(i);
            p.B1[i] = 0.5f * f;
            p.B2[i] = 10 + f;
            p.B3[i] = -0.25f * f;
            p.ASYM[i] = 1.0f + 0.125f * f;
            p.SIGASYM[i] = 0.01f * f;
            p.ALPHA[i] = 0.5f;
            p.PROFILEETA[i] = 0.6f;
            p.SIGMAETA[i] = 0.02f;
            p.TWOTHETA[i] = 20.0f + 5.0f * f;
            p.FWHM[i] = 0.1f * f;
            p.AREA[i] = 100.0f * f;
            p.SIGMATWOTHETA[i] = 0.001f * f;
            p.SIGMAFWHM[i] = 0.002f * f;
            p.SHAPE[i] = 0.7f;
            p.ESD[i] = 0.003f * f;
            p.H[i] = i;
            p.K[i] = -i;
            p.L[i] = 100;
            p.HKLFLAG[i] = static_cast<std::uint8_t>(i);
            p.ALPHA2[i] = i;
            p.MULT[i] = 2 * i;
            p.SOURCE[i] = static_cast<std::uint8_t>(i + 1);
        }
    }

    // COMMENT has a line break that the file must carry within one line, and PROCESSHISTORY has an
    // entry that the writer is expected to leave out.
    static TFileInfo MakeInfo() {
        TFileInfo info;
        InitFileInfo(info);
        info.TITLE = "Title";
        info.TOPIC = "Topic";
        info.AUTHOR = "Author";
        info.MANAGER = "Manager";
        info.COMPANY = "Company";
        info.CATEGORY = "Category";
        info.KEYWORDS = "quartz standard";
        info.COMMENT = "a\r\nb";
        info.PRINTTIME = "yesterday";
        info.LASTSAVEDNAME = "/data/old.idf";
        info.PROCESSHISTORY = {"Smoothing"};
        return info;
    }

    static TOptional MakeOptions() {
        TOptional o;
        InitOptional(o, GetUserSettings());
        o.CROSS = true;
        o.LINE = false;
        o.SCALE = true;
        o.PEAKDISPLAY = pdInside;
        o.MONOCHROM = false;
        o.RADIATION = 1.540598f;
        o.CUTINTENSITY = true;
        o.KALPHA2 = 1.544426f;
        o.KBETA = 1.39225f;
        o.KA2KA1RATIO = 0.5f;
        o.SHOWCYCLES = 5;
        o.MAXCYCLES = 20;
        o.TIPWIDTHTOFWHM = 1.2f;
        return o;
    }

    // Writes the given scan with the same peaks, options and file information each time. A gtest
    // ASSERT needs a function that returns void, so this uses EXPECT: a failed export is reported,
    // but the path still comes back.
    std::string Export(const std::string& name, const TMeasurementParameter& scan) {
        const std::string path = config_.Path(name);
        TPeakTable peaks;
        MakePeaks(peaks);
        std::int32_t status = -1;
        ExportIDF(path, peaks, scan, MakeOptions(), MakeInfo(), status, test::UserIdfProfile());
        EXPECT_EQ(status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
        return path;
    }

    std::string ReadError(const std::string& path) { return ResText(Res::ErrorWhileReadingFile) + " " + path + "."; }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    // Has to stand after notifier_. Members are built in order and destroyed in reverse, so the
    // notifier outlives the object that refers to it.
    ScopedThreadNotifier scopedNotifier_{notifier_};
};

TEST_F(IdfFileTest, WritesTheLayoutAndValueFormsWithCrLf) {
    TMeasurementParameter scan = MakeScan();
    scan.ICALC.clear();
    const std::string text = ReadFileBytes(Export("doc.idf", scan));

    EXPECT_EQ(text.rfind("[FILECREATEDWITH] Velkor Quorvanta 1.0d\r\n[FILEINFO]\r\n[TITEL] Title\r\n", 0), 0u);
    // The line break inside the comment is written as the two bytes A5 A4, which keeps the entry
    // on one line. The literal is split before the b because a hex escape takes in the hex digits
    // that follow it, and b is one.
    EXPECT_NE(text.find("[COMMENT] a\xA5\xA4" "b\r\n"), std::string::npos);
    EXPECT_NE(text.find("[LASTSAVEDNAME] /data/old.idf\r\n[VERSION]    1.0000000\r\n[OPTIONS]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("PROCESS"), std::string::npos);
    // Reals have seven decimals here, so 1.39225 shows as 1.3922499, the nearest float. [HISTO] is
    // TRUE because the display mode is pdInside.
    EXPECT_NE(text.find("[CROSS] TRUE\r\n[LINE] FALSE\r\n[SCALE] TRUE\r\n[HISTO] TRUE\r\n[MONOCHROM] FALSE\r\n"
                        "[RADIATION]    1.5405980\r\n[SIMETA]    0.7500000\r\n[SIMHWB]    0.1250000\r\n"
                        "[CUTINTENSITY] TRUE\r\n[KALPHA2]    1.5444260\r\n[KBETA]    1.3922499\r\n"
                        "[KA2KA1RATIO]    0.5000000\r\n[SWITCHES]\r\n[PROFIL] FALSE\r\n[DRAWINGMODE] 1\r\n"
                        "[MEASURING]\r\n"),
              std::string::npos);
    // In the working scan [START] has four decimals, while the original start and the step have
    // nine. At nine, the float 0.05 shows as 0.050000001.
    EXPECT_NE(text.find("[START]  10.3000\r\n[STARTORG]  10.250000000\r\n[SCHRITT]   0.050000001\r\n"), std::string::npos);
    EXPECT_NE(text.find("[DATENORG]          4\r\n"), std::string::npos);
    // Each count is right-aligned in ten columns and followed by a blank, the last one too, so the
    // line ends in a blank before its CR LF.
    EXPECT_NE(text.find("[IOBS]\r\n       100        250       4000         12 \r\n[OPERATOR] "), std::string::npos);
    EXPECT_EQ(text.find("[ICALC]"), std::string::npos);
    EXPECT_NE(text.find("[SAMPLEIDENT] Quartz\xA5\xA4[DATENORG] 99\r\n"), std::string::npos);
    EXPECT_NE(text.find("[TITEL1] First title\r\n[TITEL2] Second title\r\n"), std::string::npos);
    // The flag is stored the other way round: true in the scan is written as 0, and a 1 in a file
    // reads back as false. Changing the writer or the reader alone would flip it when a document
    // is saved and reopened.
    EXPECT_NE(text.find("[PRIMMONOCHROM]            0\r\n[RIETVELD]\r\n[LETTERING]\r\n[PROFILPARAMETER]\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("[ZEIGEZYKLUS]          5\r\n"), std::string::npos);
    EXPECT_NE(text.find("[GESPEAKS]        3\r\n"), std::string::npos);
    // A value takes twelve columns and a blank, 13 characters a peak. [REFLC] has three zeros
    // because MakePeaks leaves that list alone.
    EXPECT_NE(text.find("[REFL]\r\n  25.0000000   30.0000000   35.0000000 \r\n[REFLC]\r\n   0.0000000    0.0000000    0.0000000 \r\n"),
              std::string::npos);
    // Four numbers per peak in a single line: H, K, L and HKLFLAG, so peak 2 gives 2, -2, 100, 2.
    EXPECT_NE(text.find("[H_K_L_TEST]\r\n   1   -1  100    1    2   -2  100    2    3   -3  100    3 \r\n"),
              std::string::npos);
    EXPECT_NE(text.find("[SOURCE]\r\n       2        3        4 \r\n"), std::string::npos);
    // Every line ends with CR LF, the last one too.
    EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // Other display modes write FALSE; a scan with a calculated profile writes it after its counts.
    TPeakTable peaks;
    MakePeaks(peaks);
    TOptional options = MakeOptions();
    options.PEAKDISPLAY = pdInsideAndOutside;
    std::int32_t status = -1;
    ExportIDF(config_.Path("calc.idf"), peaks, MakeScan(), options, MakeInfo(), status, test::UserIdfProfile());
    const std::string calc = ReadFileBytes(config_.Path("calc.idf"));
    EXPECT_NE(calc.find("[HISTO] FALSE\r\n"), std::string::npos);
    EXPECT_NE(calc.find("[PROFIL] TRUE\r\n"), std::string::npos);
    EXPECT_NE(calc.find("\r\n[ICALC]\r\n        90        240       3900         15 \r\n[OPERATOR] "), std::string::npos);
}

TEST_F(IdfFileTest, TheSimulationProfileIsTheWritersNotTheProgramsSettings) {
    // The program's settings say 0.75 and 0.125 (SetUp); the writer passes its own.
    const struct {
        IdfSimulationProfile profile;
        const char* lines;
    } cases[] = {
        {{0.5f, 0.25f}, "[SIMETA]    0.5000000\r\n[SIMHWB]    0.2500000\r\n"},
        {{1.0f, 0.0625f}, "[SIMETA]    1.0000000\r\n[SIMHWB]    0.0625000\r\n"},
    };
    // Neither pair equals the settings, so a writer that took its values from there would fail in
    // both cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string path = config_.Path("profile.idf");
        TPeakTable peaks;
        MakePeaks(peaks);
        std::int32_t status = -1;
        ExportIDF(path, peaks, MakeScan(), MakeOptions(), MakeInfo(), status, c.profile);
        ASSERT_EQ(status, 0);
        EXPECT_NE(ReadFileBytes(path).find(c.lines), std::string::npos);
    }
}

TEST_F(IdfFileTest, ScanSectionNumberLinesAsStoredAndReadBack) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.NOOFBASEPOINTSNEW = 1; scan.DIVIDER = 2; scan.BASEPOINTS = 3; scan.STARTPOSITION = 12.34567f;
    scan.STARTPOSITIONORG = 12.25f; scan.STEP = 0.05f; scan.ENDPOSITION = 13.5f; scan.ENDPOSITIONORG = 14.75f;
    scan.SCANTIME = 99.5f; scan.NOOFDATAPOINTS = 3; scan.ADDON = 1; scan.SCANNAME = "scan.RD"; scan.AVERAGE = 5.5f;
    scan.SIGMA = 0.25f; scan.RVALUE = 1.125f; scan.IMIN = -4; scan.IMAX = 9; scan.IMINORG = 5; scan.IMAXORG = 7;
    scan.ADDON3D = 8; scan.NOOFDATA3D = 11; scan.NOOFDATA3DORG = 12; scan.IMIN3D = 13; scan.IMAX3D = 14;
    // Four counts against a NOOFDATAPOINTS of 3. [DATENORG] is expected as 4, the length of this
    // list, although NOOFDATAPOINTSORG is not set in this test.
    scan.IMIN3DORG = 15; scan.IMAX3DORG = 16; scan.NOOFADDITIONALSCANS = 17; scan.IOBS = {1, 2, 3, 4};
    const std::string kWorking =
                 "[MEASURING]\r\n"
                 "[STUETZNEU]          1\r\n"
                 "[TEILER]          2\r\n"
                 "[STUETZ]          3\r\n"
                 "[START]  12.3457\r\n"
                 "[STARTORG]  12.250000000\r\n"
                 "[SCHRITT]   0.050000001\r\n"
                 "[ENDE]  13.500000000\r\n"
                 "[ENDEORG]  14.750000000\r\n"
                 "[DAUER]    99.5000\r\n"
                 "[DATEN]          3\r\n"
                 "[DATENORG]          4\r\n"
                 "[ADDON]          1\r\n"
                 "[DATEINAME] scan.RD\r\n"
                 "[MITTELWERT]   5.5000\r\n"
                 "[SIGMA]   0.2500\r\n"
                 "[RVALUE]   1.1250\r\n"
                 "[IMIN]         -4\r\n"
                 "[IMAX]          9\r\n"
                 "[IMINORG]          5\r\n"
                 "[IMAXORG]          7\r\n"
                 "[ADDON3D]          8\r\n"
                 "[DATEN3D]         11\r\n"
                 "[DATEN3DORG]         12\r\n"
                 "[IMIN3D]         13\r\n"
                 "[IMAX3D]         14\r\n"
                 "[IMIN3DORG]         15\r\n"
                 "[IMAX3DORG]         16\r\n"
                 "[ANZAHL]         17\r\n";
    // An appended section writes its start with nine decimals.
    const std::string kAppended =
                 "[MEASURING2]\r\n"
                 "[STUETZNEU]          1\r\n"
                 "[TEILER]          2\r\n"
                 "[STUETZ]          3\r\n"
                 "[START]  12.345669746\r\n"
                 "[STARTORG]  12.250000000\r\n"
                 "[SCHRITT]   0.050000001\r\n"
                 "[ENDE]  13.500000000\r\n"
                 "[ENDEORG]  14.750000000\r\n"
                 "[DAUER]    99.5000\r\n"
                 "[DATEN]          3\r\n"
                 "[DATENORG]          4\r\n"
                 "[ADDON]          1\r\n"
                 "[DATEINAME] scan.RD\r\n"
                 "[MITTELWERT]   5.5000\r\n"
                 "[SIGMA]   0.2500\r\n"
                 "[RVALUE]   1.1250\r\n"
                 "[IMIN]         -4\r\n"
                 "[IMAX]          9\r\n"
                 "[IMINORG]          5\r\n"
                 "[IMAXORG]          7\r\n"
                 "[ADDON3D]          8\r\n"
                 "[DATEN3D]         11\r\n"
                 "[DATEN3DORG]         12\r\n"
                 "[IMIN3D]         13\r\n"
                 "[IMAX3D]         14\r\n"
                 "[IMIN3DORG]         15\r\n"
                 "[IMAX3DORG]         16\r\n"
                 "[ANZAHL]         17\r\n";
    for (const std::uint8_t number : {std::uint8_t{0}, std::uint8_t{2}}) {
        SCOPED_TRACE(number);
        std::ostringstream out;
        ExportIdfScanSection(out, scan, number);
        const std::string text = out.str();
        EXPECT_EQ(text.substr(0, text.find("[IOBS]")), number == 0 ? kWorking : kAppended);
        // The section reader gets the stream from behind the header line, so the header and its CR
        // LF are cut off first.
        std::istringstream in(text.substr(text.find("\r\n") + 2));
        TMeasurementParameter read;
        InitMeasurementParameter(read, GetUserSettings());
        ImportIdfScanSection(in, read, number != 0, "[MEASURING]");
        EXPECT_EQ(read.IMIN, -4);
        EXPECT_EQ(read.NOOFADDITIONALSCANS, 17);
        EXPECT_EQ(read.NOOFDATAPOINTSORG, 4);
        EXPECT_FLOAT_EQ(read.SCANTIME, 99.5f);
        EXPECT_FLOAT_EQ(read.STEP, 0.05f);
        // Four decimals round 12.34567 to 12.3457, while nine keep the float. An appended scan
        // thus gets its start back exactly, the working scan to four places. ImportIDF does not
        // depend on that, since it sets the working start from STARTPOSITIONORG.
        EXPECT_FLOAT_EQ(read.STARTPOSITION, number != 0 ? 12.34567f : 12.3457f);
    }
}

TEST_F(IdfFileTest, ReadsBackWhatItWrote) {
    const TMeasurementParameter scan = MakeScan();
    const std::string path = Export("doc.idf", scan);
    Staging r = Defaults(path);
    // The display mode, the tip width factor and the history entry differ from what was exported.
    // After the import it shows which of them were left alone and which were reset.
    r.Options.PEAKDISPLAY = pdHidePeaks;
    r.Options.TIPWIDTHTOFWHM = 2.0f;
    r.Info.PROCESSHISTORY = {"stale"};
    ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
    ASSERT_EQ(r.Status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
    EXPECT_TRUE(notifier_.Empty());

    const TFileInfo info = MakeInfo();
    EXPECT_EQ(r.Info.TITLE, info.TITLE);
    EXPECT_EQ(r.Info.KEYWORDS, info.KEYWORDS);
    EXPECT_EQ(r.Info.COMMENT, "a\r\nb");
    EXPECT_EQ(r.Info.LASTSAVEDNAME, info.LASTSAVEDNAME);
    EXPECT_FLOAT_EQ(r.Info.VERSION, 1.0f);
    // The file has no history, so the import clears the old entry and does not leave it to a
    // document it does not belong to.
    EXPECT_TRUE(r.Info.PROCESSHISTORY.empty());

    EXPECT_TRUE(r.Options.CROSS);
    EXPECT_FALSE(r.Options.LINE);
    EXPECT_TRUE(r.Options.SCALE);
    EXPECT_TRUE(r.Options.CUTINTENSITY);
    EXPECT_FALSE(r.Options.MONOCHROM);
    EXPECT_EQ(r.Options.PEAKDISPLAY, pdHidePeaks);  // "[HISTO]" is not read
    EXPECT_FLOAT_EQ(r.Options.RADIATION, 1.540598f);
    EXPECT_FLOAT_EQ(r.Options.KALPHA2, 1.544426f);
    EXPECT_FLOAT_EQ(r.Options.KBETA, 1.39225f);
    EXPECT_FLOAT_EQ(r.Options.KA2KA1RATIO, 0.5f);

    const TMeasurementParameter& s = r.Scan;
    EXPECT_EQ(s.IOBS, scan.IOBS);
    EXPECT_EQ(s.ICALC, scan.ICALC);
    EXPECT_EQ(s.NOOFDATAPOINTSORG, 4);
    EXPECT_EQ(s.NOOFDATAPOINTS, 2);
    EXPECT_EQ(s.ADDON, 1);
    EXPECT_EQ(s.NOOFBASEPOINTSNEW, 7);
    EXPECT_EQ(s.DIVIDER, 2);
    EXPECT_EQ(s.BASEPOINTS, 9);
    EXPECT_FLOAT_EQ(s.STARTPOSITIONORG, 10.25f);
    EXPECT_FLOAT_EQ(s.STEP, 0.05f);
    // The whole scan is made visible; its end follows from the points, the step and the start.
    EXPECT_FLOAT_EQ(s.ENDPOSITIONORG, 10.4f);
    // The stored visible range of 10.3 to 10.35 is replaced by the whole one: four points from
    // 10.25 end at 10.25 + 3 * 0.05 = 10.4.
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 10.25f);
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 10.4f);
    EXPECT_FLOAT_EQ(s.SCANTIME, 12.5f);
    EXPECT_FLOAT_EQ(s.AVERAGE, 1090.5f);
    EXPECT_FLOAT_EQ(s.RVALUE, 3.5f);
    EXPECT_EQ(s.IMAXORG, 4000);
    EXPECT_EQ(s.NOOFADDITIONALSCANS, 2);
    EXPECT_EQ(s.SCANNAME, path);  // "[DATEINAME]" is not read for the working scan
    // The line break and the bracketed text behind it come back inside the value. Had they been
    // written as they are, the second line would have read as a key giving 99 points.
    EXPECT_EQ(s.SAMPLEIDENT, scan.SAMPLEIDENT);
    EXPECT_EQ(s.TITEL, scan.TITEL);
    EXPECT_EQ(s.OPERATOR, scan.OPERATOR);
    EXPECT_EQ(s.LASTEDITOR, scan.LASTEDITOR);
    EXPECT_EQ(s.LASTCOMPUTER, scan.LASTCOMPUTER);
    EXPECT_EQ(s.MPLINECOLOR, scan.MPLINECOLOR);
    EXPECT_EQ(s.FILLCOLOR, scan.FILLCOLOR);
    EXPECT_EQ(s.RAWDATAORG, 19);
    EXPECT_EQ(s.SCANTYPE, scan.SCANTYPE);
    EXPECT_EQ(s.DIFFRNUMBER, 3);
    EXPECT_FLOAT_EQ(s.TEMPERATURE, 25.5f);
    EXPECT_EQ(s.DIVSLITTYPE, 1);
    EXPECT_EQ(s.ANODEMATERIAL, 3);
    EXPECT_TRUE(s.PRIMMONOCHROM);

    TPeakTable expected;
    MakePeaks(expected);
    const TPeakTable& p = *r.Peaks;
    EXPECT_EQ(p.NOOFPEAKS, 3);
    EXPECT_EQ(p.NOOFPEAKSINRANGE, 2);
    EXPECT_EQ(p.ADDON, 1);
    EXPECT_FLOAT_EQ(p.GOOF, 1.75f);
    EXPECT_TRUE(p.REFINEHWB);
    EXPECT_FALSE(p.REFINEASYM);
    EXPECT_FLOAT_EQ(p.AREAMAX, 500);
    for (std::int32_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(p.TWOTHETA[i], expected.TWOTHETA[i]);
        EXPECT_FLOAT_EQ(p.FWHM[i], expected.FWHM[i]);
        EXPECT_FLOAT_EQ(p.AREA[i], expected.AREA[i]);
        EXPECT_FLOAT_EQ(p.B3[i], expected.B3[i]);
        EXPECT_FLOAT_EQ(p.ASYM[i], expected.ASYM[i]);
        EXPECT_FLOAT_EQ(p.PROFILEETA[i], expected.PROFILEETA[i]);
        EXPECT_FLOAT_EQ(p.SIGMAFWHM[i], expected.SIGMAFWHM[i]);
        EXPECT_FLOAT_EQ(p.ESD[i], expected.ESD[i]);
        EXPECT_EQ(p.H[i], i);
        EXPECT_EQ(p.K[i], -i);
        EXPECT_EQ(p.L[i], 100);
        EXPECT_EQ(p.HKLFLAG[i], i);
        EXPECT_EQ(p.ALPHA2[i], i);
        EXPECT_EQ(p.MULT[i], 2 * i);
        EXPECT_EQ(p.SOURCE[i], i + 1);
        // Tip widths with the reader's factor, heights from the areas.
        EXPECT_FLOAT_EQ(p.TIPWIDTH[i], expected.FWHM[i] / 2.0f);
        // The height is area / tip width / 1.6, with half the FWHM as tip width because the factor
        // is 2. Peak 1 gives 0.05 and 100 / 0.05 / 1.6 = 1250. The tolerance leaves room for float
        // rounding at that size.
        EXPECT_NEAR(p.PEAKHEIGHT[i], expected.AREA[i] / (expected.FWHM[i] / 2.0f) / 1.6f, 1e-2);
    }
    EXPECT_FLOAT_EQ(p.AREAMAXORG, 600);  // larger than every area
}

TEST_F(IdfFileTest, AppendedSectionsAreFoundByNumber) {
    const std::string path = Export("doc.idf", MakeScan());
    TMeasurementParameter second = MakeScan();
    second.SCANNAME = "/data/second.rd";
    second.STARTPOSITION = 11.5f;
    second.STARTPOSITIONORG = 11.5f;
    second.IOBS = {1, 2, 3};
    second.ICALC.clear();
    second.TITEL = {"Second scan"};
    second.DIFFRNUMBER = 7;
    // This scan is appended as number 4, which leaves a gap at 3. Sections therefore have to be
    // found by the number in their header and not by counting them.
    TMeasurementParameter fourth = second;
    fourth.SCANNAME = "/data/fourth.rd";
    fourth.IOBS = {4, 5, 6, 7, 8};
    std::int32_t status = -1;
    AppendIDFScan(path, second, 2, status);
    ASSERT_EQ(status, 0);
    AppendIDFScan(path, fourth, 4, status);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("[MEASURING2]\r\n"), std::string::npos);
    EXPECT_NE(text.find("[START]  11.500000000\r\n"), std::string::npos);

    // The working scan and the peaks read as before: the peak section ends at "[MEASURING2]".
    const Staging working = Read(path);
    ASSERT_EQ(working.Status, 0);
    EXPECT_EQ(working.Scan.IOBS, MakeScan().IOBS);
    EXPECT_EQ(working.Peaks->NOOFPEAKS, 3);
    EXPECT_FLOAT_EQ(working.Peaks->TWOTHETA[1], 25.0f);

    // Reads one section into a scan full of old values, with `found` preset to true and `status`
    // to -1. A field that still has its old value after the call was not touched by the import,
    // which is what the checks for a missing section rely on.
    const auto readSection = [&](std::uint8_t number, bool& found) {
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.SCANNAME = path;
        s.SCANVISIBLE = false;
        s.TITEL = {"stale"};
        s.IOBS = {9, 9};
        s.STEP = 0.5f;
        s.STARTPOSITIONORG = 1.0f;
        s.NOOFDATAPOINTSORG = 3;
        found = true;
        status = -1;
        ImportIDFAdditionalScans(s, number, found, status);
        return s;
    };
    bool found = false;
    const TMeasurementParameter two = readSection(2, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(two.IOBS, second.IOBS);
    EXPECT_TRUE(two.ICALC.empty());
    // SCANNAME went in as the path of the document and comes back as the name stored in the
    // section. The working scan, in contrast, keeps the path.
    EXPECT_EQ(two.SCANNAME, "/data/second.rd");
    EXPECT_TRUE(two.SCANVISIBLE);
    EXPECT_EQ(two.TITEL, second.TITEL);
    EXPECT_EQ(two.DIFFRNUMBER, 7);
    EXPECT_FLOAT_EQ(two.STARTPOSITION, 11.5f);  // as read, not reset to the whole scan
    EXPECT_FLOAT_EQ(two.ENDPOSITIONORG, 11.6f);

    const TMeasurementParameter three = readSection(3, found);
    EXPECT_FALSE(found);
    // A number that is not in the file is no error: the status is 0 and `found` alone tells it.
    // The counts are emptied and the titles stay. The end is worked out from the presets as 1.0 +
    // 2 * 0.5 = 2.0.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(three.IOBS.empty());
    EXPECT_FALSE(three.SCANVISIBLE);
    EXPECT_EQ(three.TITEL, std::vector<std::string>{"stale"});
    EXPECT_FLOAT_EQ(three.ENDPOSITIONORG, 2.0f);  // recomputed also when not found

    const TMeasurementParameter four = readSection(4, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(four.IOBS, fourth.IOBS);
    EXPECT_EQ(four.SCANNAME, "/data/fourth.rd");
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(IdfFileTest, TitlesRoundTripInTheWorkingScanAndInAppendedSections) {
    // A scan without titles still writes both keys with nothing behind them. Reading must turn
    // that back into an empty list and not into two empty titles.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "[TITEL1] \r\n[TITEL2] \r\n"},
        {{"First", "Second"}, "[TITEL1] First\r\n[TITEL2] Second\r\n"},
    };
    for (const auto& [titles, lines] : cases) {
        SCOPED_TRACE(titles.size());
        TMeasurementParameter scan = MakeScan();
        scan.TITEL = titles;
        const std::string path = Export("titles.idf", scan);
        std::int32_t status = -1;
        AppendIDFScan(path, scan, 2, status);
        ASSERT_EQ(status, 0);
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(Count(text, lines), 2u);  // the working scan and the appended section

        const Staging working = Read(path);
        ASSERT_EQ(working.Status, 0);
        EXPECT_EQ(working.Scan.TITEL, titles);

        TMeasurementParameter appended;
        InitMeasurementParameter(appended, GetUserSettings());
        appended.SCANNAME = path;
        appended.TITEL = {"stale"};
        bool found = false;
        ImportIDFAdditionalScans(appended, 2, found, status);
        ASSERT_TRUE(found);
        EXPECT_EQ(appended.TITEL, titles);
    }
}

TEST_F(IdfFileTest, SectionHeadersMatchOnTheirFirstSixteenCharacters) {
    const std::string body = "[DATENORG] 3\n[SCHRITT] 0.1\n[IOBS]\n1 2 3\n";
    // Blanks around the header do not matter, but text behind it or a further digit does. Without
    // that, [MEASURING20] would be taken for section 2.
    for (const auto& [header, found] : std::vector<std::pair<std::string, bool>>{
             {"[MEASURING2]", true}, {"[MEASURING2]   ", true}, {"  [MEASURING2]", true},
             {"[MEASURING 2]", false}, {"[MEASURING2] x", false}, {"[MEASURING20]", false}}) {
        SCOPED_TRACE(header);
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.SCANNAME = Fixture("h.idf", "[MEASURING]\n" + header + "\n" + body);
        // Starts as the opposite of the expected answer, so the check fails if the import leaves
        // it alone.
        bool wasFound = !found;
        std::int32_t status = -1;
        ImportIDFAdditionalScans(s, 2, wasFound, status);
        EXPECT_EQ(wasFound, found);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(s.IOBS.size(), found ? 3u : 0u);
    }
}

TEST_F(IdfFileTest, KeysAreReadWhereverTheyStandWithTheirConversions) {
    // LF line ends, keys out of order, unknown lines, options before the file information (lost).
    const std::string path = Fixture("keys.idf",
                                     "[OPTIONS]\n[LINE] TRUE\n"
                                     "[FILEINFO]\n[VERSION] 2.5\nsome line\n[TOPIC]   spaced   \n"
                                     "[SEARCHPARAMETER]\n[TITEL] not file information\n"
                                     "[OPTIONS]\n[RADIATIONSC] 9\n[CROSS] true\n[SCALE] TRUE \n[RADIATION] 1.79\n"
                                     "[SWITCHES]\n[KBETA] 5\n"
                                     "[MEASURING]\n[DATEN3D] 7\n[SCHRITT] abc\n[DATENORG] 3\n[STARTORG] 5\n"
                                     "[RAWDATAORG] 45\n[ANODEMATERIAL] 12\n[PRIMMONOCHROM] 1\n[DIVSLITTYPE] 257\n"
                                     "[DATEINAME] /elsewhere.rd\n[TITEL2] only the second\n[TITEL1] \n"
                                     "[IOBS]\n10 20\n30 99 99\n[DATEN] 3\n"
                                     "[PROFILPARAMETER]\n[GESPEAKS] 1\n[FLAECHEMAXORG] 5\n[REFINEASYM] TRUE\n"
                                     "[REFINEHWB] true\n[SOURCE]\n11\n[ALPHA2]\n7\n");
    Staging r = Defaults(path);
    // LINE and KBETA are preset to values other than those in the file (TRUE and 5). These keys
    // stand where they must not be read, so a key taken from the wrong place would change the
    // presets.
    r.Options.LINE = false;
    r.Options.KBETA = 1.0f;
    r.Options.RADIATION = 0;
    r.Info.TITLE = "kept";
    r.Scan.NOOFDATAPOINTS = 0;
    ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
    ASSERT_EQ(r.Status, 0);
    // A single value that cannot be read, such as the step "abc", passes without a message. A bad
    // value inside a list of counts or peaks refuses the whole file.
    EXPECT_TRUE(notifier_.Empty());

    EXPECT_FLOAT_EQ(r.Info.VERSION, 2.5f);
    EXPECT_EQ(r.Info.TOPIC, "spaced");
    EXPECT_EQ(r.Info.TITLE, "kept");  // after "[SEARCHPARAMETER]": not read
    EXPECT_FALSE(r.Options.LINE);     // stood before the file information
    EXPECT_FALSE(r.Options.CROSS);    // lower-case "true"
    EXPECT_TRUE(r.Options.SCALE);
    EXPECT_FLOAT_EQ(r.Options.RADIATION, 1.79f);
    EXPECT_FLOAT_EQ(r.Options.KBETA, 1.0f);  // after "[SWITCHES]"

    const TMeasurementParameter& s = r.Scan;
    EXPECT_EQ(s.NOOFDATAPOINTS, 3);  // "[DATEN3D]" is another key
    EXPECT_EQ(s.NOOFDATA3D, 7);
    EXPECT_FLOAT_EQ(s.STEP, 0);  // a malformed single value reads as 0
    // The list runs over line ends until it has the 3 counts of [DATENORG]. The two 99 left on the
    // last line are dropped, and [DATEN] behind them is still read.
    EXPECT_EQ(s.IOBS, (TDynamicIntegerarray{10, 20, 30}));
    // These codes do not come through as they stand: 45 becomes 0 and 12 becomes 10. The 257 of
    // [DIVSLITTYPE] comes back as 1, which is 257 modulo 256.
    EXPECT_EQ(s.RAWDATAORG, 0);
    EXPECT_EQ(s.ANODEMATERIAL, 10);
    EXPECT_FALSE(s.PRIMMONOCHROM);
    EXPECT_EQ(s.DIVSLITTYPE, 1);
    EXPECT_EQ(s.SCANNAME, path);
    // The empty first title is left out, so the second moves to the front of the list.
    EXPECT_EQ(s.TITEL, std::vector<std::string>{"only the second"});
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 5.0f);

    EXPECT_EQ(r.Peaks->NOOFPEAKS, 1);
    EXPECT_EQ(r.Peaks->SOURCE[1], 0);
    EXPECT_EQ(r.Peaks->ALPHA2[1], 7);
    EXPECT_TRUE(r.Peaks->REFINEASYM);
    EXPECT_FALSE(r.Peaks->REFINEHWB);
}

TEST_F(IdfFileTest, PeakHeightsAndTipWidthsAreDerived) {
    const std::string path = Fixture("peaks.idf",
                                     kHead + "[PROFILPARAMETER]\n[GESPEAKS]        3\n[FLAECHEMAXORG]   50.0\n"
                                     "[FWHM]\n0.01 0.5\n0.0 \n[SKAL]\n9 9 9\n[FLAECHE]\n100 200 7\n"
                                     "[SOURCE]\n0 5 11\n"
                                     "[MEASURING2]\n[REFL]\n1 2 3\n");
    Staging r = Defaults(path);
    // The maximum is preset far above the heights to come, and peak 1 gets a position that the
    // list behind [MEASURING2] would overwrite with 1. The import has to leave both alone.
    r.Peaks->PEAKHEIGHTMAX = 100000;
    r.Peaks->TWOTHETA[1] = 42;
    ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
    ASSERT_EQ(r.Status, 0);
    const TPeakTable& p = *r.Peaks;
    EXPECT_FLOAT_EQ(p.TIPWIDTH[1], 0.02f / 1.2f);  // widths below 0.02 count as 0.02
    // The tip width is 0.02 / 1.2, about 0.016667, so the height is 100 / 0.016667 / 1.6 = 3750.
    // Without the lower limit the width of 0.01 would give twice that. Peak 2 gets 0.5 / 1.2 =
    // 0.416667 and a height of 300.
    EXPECT_FLOAT_EQ(p.PEAKHEIGHT[1], 3750.0f);
    EXPECT_FLOAT_EQ(p.TIPWIDTH[2], 0.5f / 1.2f);
    EXPECT_FLOAT_EQ(p.PEAKHEIGHT[2], 200.0f / (0.5f / 1.2f) / 1.6f);
    // The file says 50 but the areas reach 200, so the stored maximum is raised. A stored value
    // above the areas, like the 600 of MakePeaks, stays.
    EXPECT_FLOAT_EQ(p.AREAMAXORG, 200);
    EXPECT_FLOAT_EQ(p.PEAKHEIGHTMAX, 100000);  // raised only by larger heights
    EXPECT_EQ(p.SOURCE[1], 0);
    EXPECT_EQ(p.SOURCE[2], 5);
    EXPECT_EQ(p.SOURCE[3], 0);
    EXPECT_FLOAT_EQ(p.TWOTHETA[1], 42);  // the list after "[MEASURING2]" belongs to another scan
}

TEST_F(IdfFileTest, EmptyPeakTableWritesEmptyListsAndReadsBackEmpty) {
    const std::string path = config_.Path("empty.idf");
    TPeakTable peaks;
    InitPeakTable(peaks, GetUserSettings());
    std::int32_t status = -1;
    ExportIDF(path, peaks, MakeScan(), MakeOptions(), MakeInfo(), status, test::UserIdfProfile());
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("[GESPEAKS]        0\r\n"), std::string::npos);
    // A key is followed by a line for its values even when there are none, so the layout of key
    // line and values line stays the same.
    EXPECT_NE(text.find("[B1]\r\n\r\n[B2]\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("[SOURCE]\r\n\r\n"), std::string::npos);

    Staging r = Defaults(path);
    r.Peaks->NOOFPEAKS = 5;
    ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Peaks->NOOFPEAKS, 0);
    EXPECT_EQ(r.Scan.IOBS, MakeScan().IOBS);
}

TEST_F(IdfFileTest, CalculatedCountsOfAnotherLengthAreLeftOutSoTheFileReopens) {
    TMeasurementParameter scan = MakeScan();
    // Two calculated counts stand against four measured ones. The writer drops the shorter list,
    // and the measured counts still read back whole.
    scan.ICALC = {1, 2};
    const std::string path = Export("short.idf", scan);
    EXPECT_EQ(ReadFileBytes(path).find("[ICALC]"), std::string::npos);
    const Staging r = Read(path);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Scan.IOBS, scan.IOBS);
    EXPECT_TRUE(r.Scan.ICALC.empty());
}

TEST_F(IdfFileTest, UnreadableContentGives999WithTheReadErrorMessage) {
    const std::string& head = kHead;
    struct Case {
        const char* what;
        std::string body;
    };
    // The cases mix values that are not numbers with numbers that cannot be right. 4097 is one
    // more than a table holds, and 2000000000 counts cannot stand in a file this short, so the
    // file must be refused and not filled up with zeros.
    const std::vector<Case> cases = {
        {"count that is not a number", "[DATENORG] 3\n[IOBS]\n1 x 3\n[PROFILPARAMETER]\n"},
        {"count beyond the file", "[DATENORG] 2000000000\n[IOBS]\n1 2 3\n"},
        // A file cut off inside its counts: the missing counts are not zeros.
        {"file ending inside the counts", "[DATENORG] 12\n[IOBS]\n1 2 3 4 5 6 7 8 9 10 \r\n"},
        {"negative count", "[DATENORG] -5\n[IOBS]\n\n"},
        {"more than 4096 peaks", "[PROFILPARAMETER]\n[GESPEAKS] 5000\n[REFL]\n1\n"},
        {"one peak more than the table holds", "[PROFILPARAMETER]\n[GESPEAKS] 4097\n"},
        {"negative peak count", "[PROFILPARAMETER]\n[GESPEAKS] -1\n"},
        {"peak value that is not a number", "[PROFILPARAMETER]\n[GESPEAKS] 2\n[REFL]\n1 two\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier_.Clear();
        const std::string path = Fixture("bad.idf", head + c.body);
        Staging r = Defaults(path);
        // Preset so that the last check sees a refused file leave the number of peaks as it was,
        // whether the number in the file was too large, negative or never reached.
        r.Peaks->NOOFPEAKS = 2;
        ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
        EXPECT_EQ(r.Status, 999);
        // Compares the first line of the message alone. What follows it, the place of the fault,
        // is checked by the tests of damaged documents.
        EXPECT_EQ(test::FirstLines(notifier_.MessageTexts()), std::vector<std::string>{ReadError(path)});
        EXPECT_EQ(r.Peaks->NOOFPEAKS, 2);
    }

    // A full table of 4096 peaks is still read.
    notifier_.Clear();
    Staging full = Defaults(Fixture("full.idf", head + "[PROFILPARAMETER]\n[GESPEAKS] 4096\n"));
    ImportIDF(*full.Peaks, full.Scan, full.Options, full.Status, full.Info);
    EXPECT_EQ(full.Status, 0);
    // The file gives the number of peaks but no lists, and it is accepted: a list that is missing
    // altogether is no fault, unlike one that begins and ends too early.
    EXPECT_EQ(full.Peaks->NOOFPEAKS, 4096);
    EXPECT_TRUE(notifier_.Empty());

    // The tip widths need the caller's factor.
    notifier_.Clear();
    const std::string widths = Fixture("widths.idf", kHead + "[PROFILPARAMETER]\n[GESPEAKS] 1\n[FWHM]\n0.1\n");
    Staging r = Defaults(widths);
    // A tip width is the peak width divided by this factor, so an import of widths cannot go on
    // with 0.
    r.Options.TIPWIDTHTOFWHM = 0;
    ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
    EXPECT_EQ(r.Status, 999);

    // The same failures in an appended section.
    for (const std::string& body : {std::string("[DATENORG] 3\n[IOBS]\n1 x 3\n"), std::string("[DATENORG] 99999999\n[IOBS]\n1\n"),
                                   std::string("[DATENORG] 5\n[IOBS]\n1 2 3 \n")}) {
        notifier_.Clear();
        TMeasurementParameter s;
        InitMeasurementParameter(s, GetUserSettings());
        s.SCANNAME = Fixture("bad2.idf", "[MEASURING]\n[MEASURING2]\n" + body);
        // Must come back false: a section that is there but cannot be read does not count as
        // found. The status of 999 tells it from a section that is missing, which gives 0.
        bool found = true;
        std::int32_t status = -1;
        ImportIDFAdditionalScans(s, 2, found, status);
        EXPECT_EQ(status, 999);
        EXPECT_FALSE(found);
        EXPECT_EQ(test::FirstLines(notifier_.MessageTexts()), std::vector<std::string>{ReadError(s.SCANNAME)});
    }
}

// A damaged legacy document is refused through the program's own open naming where: the line,
// its section and key and the value refused, in the working scan, an appended scan or the peak
// section. The refusal said only "Error, while reading file <name>.".
TEST_F(IdfFileTest, ADamagedDocumentIsRefusedNamingTheLineSectionAndKey) {
    TMeasurementParameter scan = MakeScan();
    // MakeScan states two further scans but this file gets one, so the number is brought in line
    // with it.
    scan.NOOFADDITIONALSCANS = 1;
    const std::string path = Export("two.idf", scan);
    TMeasurementParameter second = MakeScan();
    second.IOBS = {1, 2, 3};
    second.ICALC.clear();
    std::int32_t status = -1;
    AppendIDFScan(path, second, 2, status);
    ASSERT_EQ(status, 0);
    const std::string good = ReadFileBytes(path);
    // The text with the first value of the values line after the n-th "[IOBS]" replaced by
    // `value`, and the number of that line.
    const auto damageCounts = [&](int n, const std::string& value) {
        std::size_t at = 0;
        // Each search starts behind the key found last. 8 is the length of [IOBS] with its CR LF,
        // so `at` ends on the first character of the values line. The text must hold at least n
        // such keys, since 8 added to npos would wrap to a small position.
        for (int i = 0; i < n; ++i) at = good.find("[IOBS]\r\n", at) + 8;
        std::string text = good;
        const std::size_t first = text.find_first_not_of(' ', at);
        text.replace(first, text.find(' ', first) - first, value);
        // The line number is the count of LF before the values plus one. It is taken from the
        // undamaged text but holds for the damaged one as well, since the new value brings no line
        // break.
        return std::pair{text, std::to_string(std::count(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1)};
    };
    // "1x0" begins with a digit, so a reader that stopped at the first bad character would take it
    // for 1. The message has to quote the value whole.
    const auto [working, workingLine] = damageCounts(1, "1x0");
    const auto [appended, appendedLine] = damageCounts(2, "NaN");
    std::string manyPeaks = good;
    const std::size_t peaksKey = manyPeaks.find("[GESPEAKS] ");
    // Replaces the line up to its CR LF, so later lines keep their numbers. 5000 is above the 4096
    // peaks of a full table.
    manyPeaks.replace(peaksKey, manyPeaks.find("\r\n", peaksKey) - peaksKey, "[GESPEAKS]     5000");
    const std::string peaksLine = std::to_string(std::count(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(peaksKey), '\n') + 1);
    const struct {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"a count of the working scan", working, "Line " + workingLine + ", [MEASURING] [IOBS], holds a value that cannot be read: 1x0"},
        {"a count of an appended scan", appended, "Line " + appendedLine + ", [MEASURING2] [IOBS], holds a value that cannot be read: NaN"},
        {"more peaks than a table holds", manyPeaks, "Line " + peaksLine + ", [PROFILPARAMETER] [GESPEAKS], holds a value that cannot be read: 5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier_.Clear();
        const std::string damaged = Fixture("damaged.idf", c.text);
        StagingDocument doc;
        EXPECT_EQ(OpenFile(damaged, doc, GetUserSettings()), 999);
        EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{ReadError(damaged) + kCR + c.said});
    }
}

// A document cut inside a peak or count list, or whose list the next key cuts short, is refused
// through the program's own open naming the list: the peaks it misses were made up at 0 degrees
// with width and area 0.
TEST_F(IdfFileTest, AListCutShortRefusesTheFileNamingIt) {
    TMeasurementParameter scan = MakeScan();
    scan.NOOFADDITIONALSCANS = 0;
    const std::string good = ReadFileBytes(Export("peaks.idf", scan));
    const std::size_t alpha = good.find("[ALPHA]\r\n") + 9;  // the values line: 13 characters a peak
    // 8 passes the key and its CR LF, and 22 takes two counts of eleven characters each, ten
    // columns and a blank.
    const std::string cutCounts = good.substr(0, good.find("[IOBS]\r\n") + 8 + 22);
    // In [ALPHA], 13 + 3 keeps one value and three blanks of the next, and 26 keeps two whole
    // values before [PROFILETA] follows. A list can thus end early at the end of the file or in
    // the middle of it, and either way the message gives the number found and the number wanted.
    const struct {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"cut after one value", good.substr(0, alpha + 13 + 3), "[PROFILPARAMETER] [ALPHA]: the list holds 1 values where the count before it gives 3."},
        {"cut after the key", good.substr(0, alpha), "[PROFILPARAMETER] [ALPHA]: the list holds 0 values where the count before it gives 3."},
        {"cut inside the scan counts", cutCounts, "[MEASURING] [IOBS]: the list holds 2 values where the count before it gives 4."},
        {"the next key after two values",
         good.substr(0, alpha + 26) + "\r\n" + good.substr(good.find("[PROFILETA]")),
         "[PROFILPARAMETER] [ALPHA]: the list holds 2 values where the count before it gives 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier_.Clear();
        const std::string path = Fixture("cut.idf", c.text);
        StagingDocument doc;
        EXPECT_EQ(OpenFile(path, doc, GetUserSettings()), 999);
        const std::vector<std::string> texts = notifier_.MessageTexts();
        ASSERT_EQ(texts.size(), 1u);
        const std::string expected = ReadError(path) + kCR + c.said;
        // Compares the start of the text, so the message may go on after the sentence about the
        // list.
        EXPECT_EQ(texts[0].substr(0, expected.size()), expected) << texts[0];
    }
    // The whole file opens with its three peaks.
    notifier_.Clear();
    StagingDocument doc;
    ASSERT_EQ(OpenFile(Fixture("whole.idf", good), doc, GetUserSettings()), 0);
    EXPECT_EQ(doc.PeakTable->NOOFPEAKS, 3);
    EXPECT_FLOAT_EQ(doc.PeakTable->ALPHA[3], 0.5f);
    EXPECT_FLOAT_EQ(doc.PeakTable->TWOTHETA[3], 35.0f);
}

// A further scan section that is cut before its counts is no scan: the file is refused as every
// scan read without data is, not opened with that scan left out.
TEST_F(IdfFileTest, ACutFurtherScanSectionRefusesTheFile) {
    TMeasurementParameter scan = MakeScan();
    scan.NOOFADDITIONALSCANS = 1;
    const std::string path = Export("further.idf", scan);
    TMeasurementParameter second = MakeScan();
    second.IOBS = {1, 2, 3, 4, 5};
    second.ICALC.clear();
    std::int32_t status = -1;
    AppendIDFScan(path, second, 2, status);
    ASSERT_EQ(status, 0);
    const std::string whole = ReadFileBytes(path);
    StagingDocument doc;
    // The whole file has to open first, with the working scan in front and the appended one behind
    // it. Otherwise the refusals below could have another cause than the cut.
    ASSERT_EQ(OpenFile(path, doc, GetUserSettings()), 0);
    ASSERT_EQ(doc.Scans.size(), 2u);
    EXPECT_EQ(doc.Scans[1].IOBS, second.IOBS);

    const std::size_t section = whole.find("[MEASURING2]");
    // The first cut ends the section before its [DATEN] key, which is searched from the section on
    // because the working scan has that key too. The second keeps the header line alone, 14
    // characters with its CR LF.
    for (const std::string& cut : {whole.substr(0, whole.find("[DATEN]", section)), whole.substr(0, section + 14)}) {
        notifier_.Clear();
        const std::string damaged = Fixture("cut2.idf", cut);
        StagingDocument refused;
        // 99 is the answer for a scan without data, as against 999 for content that cannot be
        // read.
        EXPECT_EQ(OpenFile(damaged, refused, GetUserSettings()), 99);
        EXPECT_EQ(test::FirstLines(notifier_.MessageTexts()), std::vector<std::string>{ResText(Res::NoScanDataFoundInFile)});
    }
}

TEST_F(IdfFileTest, FilesThatCannotBeOpenedOrCreatedReportTheSystemText) {
    const std::string missing = config_.Path("missing.idf");
    Staging r = Read(missing);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, missing)});

    notifier_.Clear();
    bool found = true;
    std::int32_t status = -1;
    // The scan still has the missing path as its SCANNAME, so this call fails with the same code,
    // and `found` has to turn false.
    ImportIDFAdditionalScans(r.Scan, 2, found, status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(found);

    notifier_.Clear();
    AppendIDFScan(missing, MakeScan(), 2, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, missing)});
    // Appending needs a document that is already there. It must not create one that holds nothing
    // but a further scan.
    EXPECT_FALSE(std::filesystem::exists(missing));

    notifier_.Clear();
    TPeakTable peaks;
    InitPeakTable(peaks, GetUserSettings());
    ExportIDF(config_.Path("no/folder.idf"), peaks, MakeScan(), MakeOptions(), MakeInfo(), status, test::UserIdfProfile());
    // The exact code for a missing folder is left open, but the message must be built from the
    // code that was returned.
    EXPECT_NE(status, 0);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{FileErrorMessage(status, config_.Path("no/folder.idf"))});
}

TEST_F(IdfFileTest, FileWithoutSectionsChangesOnlyTheCountListsAndPositions) {
    Staging r = Defaults(Fixture("none.idf", "just text\n"));
    r.Scan.IOBS = {1, 2, 3};
    r.Scan.TITEL = {"kept"};
    r.Scan.STEP = 0.5f;
    r.Scan.STARTPOSITIONORG = 2.0f;
    r.Scan.NOOFDATAPOINTSORG = 3;
    // Built in the same way as `r` and from the same settings, to compare the options and peaks
    // that a file without sections must leave alone.
    const Staging before = Defaults(r.Scan.SCANNAME);
    ImportIDF(*r.Peaks, r.Scan, r.Options, r.Status, r.Info);
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.Scan.IOBS.empty());
    EXPECT_EQ(r.Scan.TITEL, std::vector<std::string>{"kept"});
    // Worked out from the presets, since the file gives nothing: three points from 2.0 at 0.5 end
    // at 2 + 2 * 0.5 = 3.
    EXPECT_FLOAT_EQ(r.Scan.ENDPOSITIONORG, 3.0f);
    EXPECT_FLOAT_EQ(r.Scan.STARTPOSITION, 2.0f);
    EXPECT_FLOAT_EQ(r.Scan.ENDPOSITION, 3.0f);
    EXPECT_EQ(r.Options, before.Options);
    EXPECT_EQ(*r.Peaks, *before.Peaks);
    // The opener then refuses it: the scan has no points.
    std::int32_t status = 0;
    EXPECT_FALSE(CheckReadScan(r.Scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(status, 99);
}

}  // namespace
}  // namespace qv
