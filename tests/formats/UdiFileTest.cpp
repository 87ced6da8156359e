#include "formats/UdiFile.h"
#include "core/UserSettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextScanFixture.h"
#include "core/Enums.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

using test::JoinLines;
using test::ReadFileBytes;
using test::SplitLines;

// The header of a peak file as other programs write it, up to "Peaks,/".
std::string UdiHeader(const std::string& divSlit = "DivergenceSlit,Fixed, 0.25,/",
                   const std::string& monochromator = "MonochromatorUsed, NO,/") {
    return JoinLines({"SampleIdent,Quartz,/", "Title1,T1,/", "Title2,,/", "DiffrType,KT4500,/", "DiffrNumber,  1,/",
                      "Anode,Cu,/", "LabdaAlpha1, 1.54060,/", "LabdaAlpha2, 1.54443,/", "RatioAlpha21, 0.50000,/",
                      divSlit, "ReceivingSlit, 0.10,/", monochromator, "GeneratorVoltage,  45,/",
                      "TubeCurrent,  40,/", "FileDateTime, today,/", "DataAngleRange,   5.0000,  80.0000,/",
                      "ScanStepSize,   0.020,/", "ScanType,STEP,/", "ScanStepTime,  1.00,/", "ConvertedTo, FIXED,/",
                      "Peaks,/"});
}

class UdiFile : public test::TextScanFileTest {
protected:
    void SetUp() override {
        TextScanFileTest::SetUp();
        InitPeakTable(peaks, GetUserSettings());
        InitPeakTable(out, GetUserSettings());
        options.TIPWIDTHTOFWHM = 1.2f;
        outScan = scan;
        outOptions = options;
        outOptions.MONOCHROM = true;
        outScan.DIVSLITTYPE = 1;
        outScan.IRRADIATEDLENGTH = 10;
        const float positions[] = {20.85f, 26.64f, 50.14f};
        const float heights[] = {500, 2000, 333};
        for (int i = 1; i <= 3; ++i) {
            out.TWOTHETA[i] = positions[i - 1];
            out.PEAKHEIGHT[i] = heights[i - 1];
        }
        out.INCLUDED[3] = false;
        out.NOOFPEAKS = 3;
        out.PEAKHEIGHTMAX = 2000;
    }
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportUDI(scan, options, peaks, UserReaderDefaults(GetUserSettings()), status);
    }
    std::vector<std::string> Written(bool excluded, bool included) {
        ExportUDI(path, outScan, outOptions, status, excluded, included, out);
        EXPECT_EQ(status, 0);
        return SplitLines(ReadFileBytes(path));
    }
    // The lines after "Peaks,/".
    static std::vector<std::string> PeakLines(const std::vector<std::string>& lines) {
        return {lines.begin() + 21, lines.end()};
    }

    std::string path = config.Path("out.udi");
    TPeakTable peaks;
    TPeakTable out;
    TMeasurementParameter outScan;
    TOptional outOptions;
};

// ---- Writing -------------------------------------------------------------------------------

TEST_F(UdiFile, WritesTheHeaderAndTheChosenPeaksRelativeToTheHighest) {
    const std::vector<std::string> lines = Written(false, true);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[5], "Anode,Cu,/");
    EXPECT_EQ(lines[6], "LabdaAlpha1, 1.54060,/");
    EXPECT_EQ(lines[7], "LabdaAlpha2, 1.54443,/");
    EXPECT_EQ(lines[9], "DivergenceSlit,Automatic,10,/");
    EXPECT_EQ(lines[11], "MonochromatorUsed, YES,/");
    EXPECT_EQ(lines[12], "GeneratorVoltage,  0,/");
    EXPECT_EQ(lines[19], "ConvertedTo, AUTO,/");
    EXPECT_EQ(lines[20], "Peaks,/");
    EXPECT_EQ(PeakLines(lines), (std::vector<std::string>{" 20.8500   25", " 26.6400  100", "/"}));

    EXPECT_EQ(PeakLines(Written(true, true)),
              (std::vector<std::string>{" 20.8500   25", " 26.6400  100", " 50.1400   17", "/"}));
    EXPECT_EQ(PeakLines(Written(true, false)), (std::vector<std::string>{" 50.1400   17", "/"}));

    outOptions.MONOCHROM = false;
    outScan.DIVSLITTYPE = 0;
    const std::vector<std::string> fixed = Written(true, true);
    EXPECT_EQ(fixed[11], "MonochromatorUsed, NO,/");
    EXPECT_EQ(fixed[19], "ConvertedTo, FIXED,/");
}

TEST_F(UdiFile, ATableWithoutItsHeightMaximumRefersToItsHighestPeak) {
    out.PEAKHEIGHTMAX = 0;
    EXPECT_EQ(PeakLines(Written(true, true)),
              (std::vector<std::string>{" 20.8500   25", " 26.6400  100", " 50.1400   17", "/"}));
    // All heights 0: nothing to refer to, every intensity 0.
    for (int i = 1; i <= 3; ++i) out.PEAKHEIGHT[i] = 0;
    EXPECT_EQ(PeakLines(Written(true, true)),
              (std::vector<std::string>{" 20.8500    0", " 26.6400    0", " 50.1400    0", "/"}));
}

// PEAKHEIGHTMAX follows the view (the highest peak of a zoomed range) or may be left from an
// older table: the file refers to the table's highest peak all the same.
TEST_F(UdiFile, IntensitiesReferToTheHighestPeakOfTheTableWhateverItsHeightMaximumHolds) {
    const std::vector<std::string> expected{" 20.8500   25", " 26.6400  100", " 50.1400   17", "/"};
    for (const float heightMax : {500.0f, 333.0f, 5000.0f, 0.0f}) {
        SCOPED_TRACE(heightMax);
        out.PEAKHEIGHTMAX = heightMax;
        EXPECT_EQ(PeakLines(Written(true, true)), expected);
    }
    // Only the excluded peak written: still against the highest peak of the table.
    out.PEAKHEIGHTMAX = 333;
    EXPECT_EQ(PeakLines(Written(true, false)), (std::vector<std::string>{" 50.1400   17", "/"}));
}

// ---- Reading -------------------------------------------------------------------------------

TEST_F(UdiFile, RoundTripGivesRelativeIntensitiesTimesHundred) {
    Written(true, true);
    Read(path);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(scan.RAWDATAORG, 22);
    ASSERT_EQ(peaks.NOOFPEAKS, 3);
    const float positions[] = {20.85f, 26.64f, 50.14f};
    const float heights[] = {2500, 10000, 1700};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(peaks.TWOTHETA[i], positions[i - 1]);
        EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[i], heights[i - 1]);
        EXPECT_FLOAT_EQ(peaks.FWHM[i], 0.12f);  // "HWB Parameter"
        EXPECT_FLOAT_EQ(peaks.AREA[i], 0.12f * heights[i - 1]);
        EXPECT_FLOAT_EQ(peaks.PROFILEETA[i], 0.6f);  // "ETA Parameter"
        EXPECT_FLOAT_EQ(peaks.TIPWIDTH[i], 0.1f);   // FWHM / 1.2
        EXPECT_EQ(peaks.SOURCE[i], 7);
        EXPECT_TRUE(peaks.INCLUDED[i]);  // the excluded peak comes back included
        EXPECT_EQ(peaks.ALPHA2[i], ksPureKA1);
        EXPECT_EQ(peaks.H[i], 100);  // untouched fields keep the emptied table's values
    }
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHTMAX, 10000);

    // "MonochromatorUsed, YES" replaces the ratio of the file by 0.
    EXPECT_TRUE(options.MONOCHROM);
    EXPECT_TRUE(scan.PRIMMONOCHROM);
    EXPECT_EQ(options.KA2KA1RATIO, 0);
    EXPECT_EQ(options.STARTA2A1, 0);
    // The automatic slit takes the user's default size; the irradiated length is not read.
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.75f);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.5406f);
    EXPECT_EQ(options.RADIATIONTYPE, 1);
    EXPECT_EQ(scan.ANODEMATERIAL, 1);
}

TEST_F(UdiFile, ReadsEveryPeakLineUpToTheEndOfAnUnclosedList) {
    scan.DIVSLITTYPE = 1;
    // No "/": the last line still counts. Lines that are no peak are skipped.
    Read(WriteText("open.udi", UdiHeader() + JoinLines({" 20.8500   25", "garbage", "", " 26.6400  abc"}) +
                                   " 30.0000    7"));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(peaks.NOOFPEAKS, 2);
    EXPECT_FLOAT_EQ(peaks.TWOTHETA[2], 30.0f);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[2], 700);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHTMAX, 2500);
    EXPECT_EQ(peaks.ALPHA2[1], ksUndefined);
    // A fixed slit sets the size and leaves the slit type.
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.25f);
    EXPECT_FLOAT_EQ(options.KA2KA1RATIO, 0.5f);
    EXPECT_FALSE(options.MONOCHROM);
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz");
    EXPECT_EQ(scan.GENERATORSET, "45 kV,  40 mA");
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);

    // With LF line ends and a closing "/", lines after it are not read.
    InitPeakTable(peaks, GetUserSettings());
    std::string text = UdiHeader() + JoinLines({" 20.8500   25", "/", " 30.0000    7"});
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    Read(WriteText("lf.udi", text));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(peaks.NOOFPEAKS, 1);
}

TEST_F(UdiFile, TheRatioAloneDoesNotSetTheMonochromator) {
    // Unlike the scan file, a ratio below 0.001 leaves the monochromator flags; only the
    // "MonochromatorUsed" line sets them. A ratio that is no number leaves the ratios.
    struct Case {
        const char* ratioLine;
        float ratio;
    };
    for (const Case& c : {Case{"RatioAlpha21, 0.00050,/", 0.0005f}, Case{"RatioAlpha21,abc,/", 0.25f}}) {
        SCOPED_TRACE(c.ratioLine);
        std::string text = UdiHeader("DivergenceSlit,Fixed, 0.25,/", "ConvertedTo, FIXED,/") + " 20.8500   25\r\n/\r\n";
        text.replace(text.find("RatioAlpha21, 0.50000,/"), 23, c.ratioLine);
        options.KA2KA1RATIO = 0.25f;
        options.STARTA2A1 = 0.25f;
        options.MONOCHROM = false;
        scan.PRIMMONOCHROM = false;
        Read(WriteText("ratio.udi", text));
        ASSERT_EQ(status, 0);
        EXPECT_FLOAT_EQ(options.KA2KA1RATIO, c.ratio);
        EXPECT_FLOAT_EQ(options.STARTA2A1, c.ratio);
        EXPECT_FALSE(options.MONOCHROM);
        EXPECT_FALSE(scan.PRIMMONOCHROM);
    }
}

TEST_F(UdiFile, KeepsAtMostTheTableSize) {
    std::string text = UdiHeader();
    for (int i = 0; i < kMaxPeaks + 4; ++i) text += " 20.0000   10\r\n";
    Read(WriteText("many.udi", text + "/\r\n"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(peaks.NOOFPEAKS, kMaxPeaks);
}

TEST_F(UdiFile, Refusals) {
    // Exporting only excluded peaks of a table without any: header, "Peaks,/" and "/" only.
    for (int i = 1; i <= 3; ++i) out.INCLUDED[i] = true;
    const std::vector<std::string> lines = Written(true, false);
    EXPECT_EQ(PeakLines(lines), std::vector<std::string>{"/"});
    Read(path);
    EXPECT_EQ(status, 999);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No peaks found in file."});

    // Without "Peaks,/" there is no list.
    notifier.Clear();
    Read(WriteText("nolist.udi", JoinLines({"SampleIdent,Q,/", " 20.0000   10"})));
    EXPECT_EQ(status, 999);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"No peaks found in file."});

    // A zero tip-width factor cannot give tip widths.
    notifier.Clear();
    options.TIPWIDTHTOFWHM = 0;
    const std::string zero = WriteText("zero.udi", UdiHeader() + " 20.0000   10\r\n/\r\n");
    Read(zero);
    EXPECT_EQ(status, 999);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ReadError(zero)});

    notifier.Clear();
    Read(config.Path("missing.udi"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.udi"))});
}

}  // namespace
}  // namespace qv
