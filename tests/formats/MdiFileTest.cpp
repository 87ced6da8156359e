/*
 * Writes short MDI texts to disk, imports them with ImportMDI and checks the counts, the header
 * values and the radiation options. Such a text has a title line, a parameter line that announces
 * the number of counts, and then the counts in free layout. Much of the checking concerns files
 * whose counts do not match that announcement: some end the scan early, others are refused. Read()
 * passes the path in scan.SCANNAME, and results stay in the fixture's scan, options, status and
 * notifier until a test resets them.
 */
#include "formats/MdiFile.h"
#include "core/UserSettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "TextScanFixture.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::JoinLines;

class MdiFile : public test::TextScanFileTest {
protected:
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportMDI(scan, options, UserReaderDefaults(GetUserSettings()), status);
    }
};

TEST_F(MdiFile, ReadsDateTitleParametersAndCounts) {
    for (const std::string eol : {"\r\n", "\n"}) {
        // The line ends are invisible in a failure message, so their length, 2 or 1, tells the
        // passes apart.
        SCOPED_TRACE(eol.size());
        // Both records are reset, otherwise the second pass could succeed on values left by the
        // first.
        InitMeasurementParameter(scan, GetUserSettings());
        InitOptional(options, GetUserSettings());
        Read(WriteText("scan.mdi", JoinLines({"03/14/05 @ 10:05 DIF Quartz", " 5.00 0.02 1.0 Cu 1.5406 5.10 6",
                                              " 100 200.4 300.5", "   401.5", "500 600"},
                                             eol)));
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(notifier.Empty());
        EXPECT_EQ(scan.RAWDATAORG, 36);
        // Only the "@" is taken out of the date part, so the blanks on both sides of it remain as
        // two.
        EXPECT_EQ(scan.DATETIME, "03/14/05  10:05");
        EXPECT_EQ(scan.TITEL, (TDynamicStringarray{"Quartz"}));
        // Counts are rounded, halves to even.
        EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{100, 200, 300, 402, 500, 600}));
        // The lines hold 3, 1 and 2 counts; the uneven layout does not matter because their sum is
        // the announced 6.
        EXPECT_EQ(scan.NOOFDATAPOINTS, 6);
        EXPECT_FLOAT_EQ(scan.STARTPOSITION, 5.0f);
        EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
        EXPECT_FLOAT_EQ(scan.ENDPOSITION, 5.1f);
        // The anode's wavelengths replace the file's.
        EXPECT_EQ(scan.ANODEMATERIAL, 1);
        EXPECT_EQ(options.RADIATIONTYPE, 1);
        EXPECT_FLOAT_EQ(options.RADIATION, 1.540598f);
        EXPECT_FLOAT_EQ(options.KALPHA2, 1.544426f);
        EXPECT_FLOAT_EQ(options.KBETA, 1.39225f);
        EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    }
}

TEST_F(MdiFile, FewerCountsThanAnnouncedEndTheScanEarly) {
    // Blanks and empty lines after the last count add nothing.
    Read(WriteText("short.mdi", "Quartz powder\r\n5 0.5 0 Mo  0.7 99 10\r\n1 2 3 4   \r\n\r\n   \r\n\r\n"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{1, 2, 3, 4}));
    // The end follows from the counts read, not from the 99 in the file: 5 + 3 * 0.5 = 6.5. In the
    // same way 4 counts are accepted where 10 were announced.
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 6.5f);
    EXPECT_EQ(scan.TITEL, (TDynamicStringarray{"Quartz powder"}));
    EXPECT_EQ(scan.DATETIME, "");
    EXPECT_EQ(scan.ANODEMATERIAL, 2);
    EXPECT_FLOAT_EQ(options.RADIATION, 0.7093187f);

    // An empty first line gives no title; an unknown anode the user's wavelengths.
    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 1.1f;
    // The changed wavelength must be in the settings before this point, since Read() takes the
    // reader's defaults from them at each call. The options still hold the values of the Mo file,
    // so the 1.1 below also shows that an unknown anode replaces them.
    InitMeasurementParameter(scan, GetUserSettings());
    Read(WriteText("untitled.mdi", "\r\n5 0.5 0 Xx  0.7 99 3\r\n1 2 3\r\n"));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(scan.TITEL.empty());
    EXPECT_EQ(scan.ANODEMATERIAL, 10);
    EXPECT_FLOAT_EQ(options.RADIATION, 1.1f);
}

TEST_F(MdiFile, ABlockThatEndsEarlyKeepsItsCountsUnlessOneLineLacksExactlyWhatIsMissing) {
    // A short line is blamed only if its gap equals the number of missing counts. In the last row
    // 12 are announced and 11 read, and "4 5" lacks 1 of 3, so it is refused. In the first row 3
    // are missing but "401.5" lacks 2, in the second 10 are missing but the first line lacks 4, so
    // both are kept. In the third row 2 are missing and "1 2" is 2 short of its neighbours, yet
    // counts that begin on the parameter line are not held against it.
    const struct {
        const char* name;
        std::string counts;
        int announced;
        TDynamicIntegerarray read;  // empty: refused, naming line 4
    } cases[] = {
        {"a narrower middle line", "\r\n 100 200.4 300.5\r\n   401.5\r\n500 600\r\n", 9, {100, 200, 300, 402, 500, 600}},
        {"a first line of 4, then lines of 8", "\r\n1 2 3 4\r\n5 6 7 8 9 10 11 12\r\n13 14 15 16 17 18 19 20\r\n", 30,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"counts on the parameter line", "1 2\r\n3 4 5 6\r\n7 8 9 10\r\n", 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a middle line that lacks exactly the missing counts", "\r\n1 2 3\r\n4 5\r\n6 7 8\r\n9 10 11\r\n", 12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        // The parameter line ends where the counts begin.
        const std::string path = WriteText("early.mdi", "T\r\n5 0.5 0 Cu 1.54 99 " + std::to_string(c.announced) + " " + c.counts);
        Read(path);
        if (c.read.empty()) {
            EXPECT_EQ(status, kStatusReadFailed);
            EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ReadError(path) + "\rLine 4 " +
                                                                        ResText(Res::CountLineTooFewCounts) + " 4 5"});
        } else {
            // The messages are printed on failure because they tell why the import refused the
            // file.
            EXPECT_EQ(status, 0) << ::testing::PrintToString(notifier.MessageTexts());
            EXPECT_EQ(scan.IOBS, c.read);
        }
    }
}

TEST_F(MdiFile, Refusals) {
    struct Case {
        const char* name;
        std::string text;
        bool readError;  // else "No data points found in the file."
    };
    // The announced number must be an integer, so 3.5 is a read error, although the counts
    // themselves may have decimals. A file that stops after the title or the parameters is well
    // formed but has no points, and two counts are still too few.
    const Case cases[] = {
        {"step is no number", "T\r\n5 x 0 Cu 1.54 6 3\r\n1 2 3\r\n", true},
        {"count is no integer", "T\r\n5 0.5 0 Cu 1.54 6 3.5\r\n1 2 3\r\n", true},
        {"count is no number", "T\r\n5 0.5 0 Cu 1.54 6 3\r\n1 two 3\r\n", true},
        {"two counts", "T\r\n5 0.5 0 Cu 1.54 6 3\r\n1 2\r\n", false},
        {"parameters only", "T\r\n5 0.5 0 Cu 1.54 6 3\r\n", false},
        {"title only", "T\r\n", false},
    };
    std::vector<test::RefusedFile> refused;
    for (const Case& c : cases) refused.push_back({c.name, c.text, c.readError ? "" : TooFewPoints()});
    test::ExpectRefused(notifier, config.Path("bad.mdi"), refused,
                        [this](const std::string& path) {
                            // Clears what the previous case read, so that each refusal rests on
                            // its own file.
                            InitMeasurementParameter(scan, GetUserSettings());
                            Read(path);
                            return status;
                        },
                        kStatusReadFailed);

    notifier.Clear();
    Read(config.Path("missing.mdi"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.mdi"))});
}

}  // namespace
}  // namespace qv
