/*
 * Writes small count listings to disk, imports them with ImportLIS and checks the scan record, the
 * status and the messages that result. Listing() builds the text from a divergence slit, data
 * lines and an angle range, so a test alters just the part it is about. Read() hands the path over
 * in scan.SCANNAME and leaves its outcome in the fixture's scan, status and notifier. These carry
 * over from one read to the next inside a test, so a test that reads repeatedly resets what it
 * checks.
 */
#include "formats/LisFile.h"
#include "core/UserSettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "TextScanFixture.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::JoinLines;

// "File angle range" with start in columns 29-35 and end in columns 39-45.
std::string LisRangeLine(const std::string& start, const std::string& end) {
    // Both values must be seven characters wide, blanks included, as in "  5.000". Two blanks, the
    // start, three blanks and the end then fill columns 27 to 45 behind the label; a shorter start
    // would shift the end out of its columns.
    return test::ListingLabel("File angle range", "  " + start + "   " + end);
}

std::string Listing(const std::string& divSlit, const std::vector<std::string>& data,
                    const std::string& range = LisRangeLine("  5.000", " 40.000")) {
    std::vector<std::string> lines = {
        "Listing of the scan",
        test::ListingLabel("Sample identification", "Quartz powder  "),
        test::ListingLabel("Measurement date/time", "14-Mar-2005 10:05"),
        test::ListingLabel("Diffractometer system", "KT4500"),
        test::ListingLabel("Generator settings", "45 kV, 40 mA"),
        test::ListingLabel("Step size", "0.020", 29),
        test::ListingLabel("Divergence slit", divSlit),
        range,
        "",
        "    Angle     Counts",
        "    -----     ------",
    };
    lines.insert(lines.end(), data.begin(), data.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class LisFile : public test::TextScanFileTest {
protected:
    void Read(const std::string& path) {
        // ImportLIS gets no path of its own and takes the file name from the record, so this must
        // be set before the call.
        scan.SCANNAME = path;
        ImportLIS(scan, UserReaderDefaults(GetUserSettings()), status);
    }
};

TEST_F(LisFile, ReadsHeaderAndCountColumns) {
    const std::vector<std::string> data = {
        test::LisDataLine("5.000", {"100", "101", "102", "103", "104"}),
        "",
        test::LisDataLine("5.100", {"200", "201", "202", "203", "204"}),
        // The last line of the block may hold fewer.
        test::LisDataLine("5.200", {"300", "301", "302", "303"}),
    };
    // Starts at 0 so that the 1 expected below can only come from the word Automatic in the
    // listing.
    scan.DIVSLITTYPE = 0;
    Read(WriteText("scan.lis", Listing("Automatic 12 mm", data)));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    // The blank line between the data lines does not end the block: 5 + 5 + 4 counts arrive as one
    // series of 14.
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{100, 101, 102, 103, 104, 200, 201, 202, 203, 204, 300, 301, 302, 303}));
    EXPECT_EQ(scan.NOOFDATAPOINTS, 14);
    EXPECT_EQ(scan.RAWDATAORG, 12);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    // The first count lies at the start angle, so 14 counts span 13 steps: 5.0 + 13 * 0.02 = 5.26,
    // although the range line says 40.
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 5.0f);
    // The end follows from the counts read, not from the listing's range.
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 5.26f);
    // The listing pads this text with two blanks at its end, which the import drops.
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz powder");
    EXPECT_EQ(scan.DATETIME, "14-Mar-2005 10:05");
    EXPECT_EQ(scan.DIFFRTYPE, "KT4500");
    EXPECT_EQ(scan.GENERATORSET, "45 kV, 40 mA");
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(scan.IRRADIATEDLENGTH, 12.0f);
    EXPECT_FLOAT_EQ(scan.DIVSLIT, 0.75f);
    EXPECT_EQ(scan.RECSLIT, 0);
    EXPECT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
}

// A count column that holds something other than a count would move every later count (a
// first count read as 0, a further one left out), and so would a line short of counts that
// others follow: the listing is refused, the line named.
TEST_F(LisFile, ADamagedCountLineRefusesTheListingNamingIt) {
    // Each row replaces the middle one of three data lines. The line after it matters: four counts
    // are accepted in the last line of a block, but here 400 and 401 follow, so the fourth row is
    // refused. A blank column, as in the third row, counts as a missing value and not as a wrong
    // one.
    const struct {
        std::vector<std::string> counts;
        Res words;
    } cases[] = {
        {{"abc", "301", "302", "303", "304"}, Res::CountLineValueNoCount},
        {{"300", "x", "302", "303", "304"}, Res::CountLineValueNoCount},
        {{"300", "", "302", "303", "304"}, Res::CountLineTooFewCounts},
        {{"300", "301", "302", "303"}, Res::CountLineTooFewCounts},
    };
    for (const auto& c : cases) {
        notifier.Clear();
        const std::vector<std::string> data = {test::LisDataLine("5.000", {"100", "101", "102", "103", "104"}),
                                               test::LisDataLine("5.100", c.counts),
                                               test::LisDataLine("5.200", {"400", "401"})};
        const std::string path = WriteText("damaged.lis", Listing("1", data));
        Read(path);
        EXPECT_EQ(status, kStatusReadFailed);
        // The message quotes the damaged line without its outer blanks, so the expected text goes
        // through Trim as well.
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ResText(Res::ErrorWhileReadingFile) + " " + path +
                                                                    ".\rLine 13 " + ResText(c.words) + " " +
                                                                    Trim(test::LisDataLine("5.100", c.counts))});
    }
}

TEST_F(LisFile, ClearsTheHeaderTextsButKeepsWhatTheListingDoesNotHold) {
    // The listing has no scan type, step time, diffractometer number, titles or operator: the
    // texts are cleared, the other fields keep what the record held.
    scan.TITEL = {"old title"};
    scan.OPERATOR = "old operator";
    // Set to something other than 0 so that the reset to 0 expected below shows.
    scan.RECSLIT = 0.2f;
    scan.SCANTYPE = "CONTINUOUS";
    scan.SCANSTEPTIME = 2.5f;
    scan.DIFFRNUMBER = 4;
    Read(WriteText("keep.lis", Listing("1", {test::LisDataLine("5.000", {"1", "2", "3"})}, LisRangeLine("  5.000", "  5.040"))));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(scan.TITEL.empty());
    EXPECT_EQ(scan.OPERATOR, "");
    EXPECT_EQ(scan.RECSLIT, 0);
    EXPECT_EQ(scan.SCANTYPE, "CONTINUOUS");
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 2.5f);
    EXPECT_EQ(scan.DIFFRNUMBER, 4);
}

TEST_F(LisFile, OnlyTheCapitalisedWordMeansTheAutomaticSlit) {
    // Both fields start with values that tell the outcomes apart: the type must change from 1 to
    // 0, while the length stays 3 because the 12 in the text is not taken over for the lower-case
    // word.
    scan.DIVSLITTYPE = 1;
    scan.IRRADIATEDLENGTH = 3;
    const std::vector<std::string> data = {test::LisDataLine("5.000", {"1", "2", "3"})};
    Read(WriteText("fixed.lis", Listing("automatic 12 mm", data, LisRangeLine("  5.000", "  5.040"))));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(scan.IRRADIATEDLENGTH, 3.0f);
}

TEST_F(LisFile, Refusals) {
    const std::vector<std::string> data = {test::LisDataLine("5.000", {"1", "2", "3"})};
    struct Case {
        const char* name;
        std::string text;
        bool readError;  // else "No data points found in the file."
    };
    std::string noColumns = Listing("1", data);
    // Erasing four characters spoils the match but keeps the line: the column header loses its
    // indent and starts in column 1, and further down the range label shrinks to " angle range".
    noColumns.erase(noColumns.find("    Angle"), 4);
    std::string noRange = Listing("1", data);
    noRange.erase(noRange.find("File angle range"), 4);
    const Case cases[] = {
        {"no column header", noColumns, false},
        {"one count", Listing("1", {test::LisDataLine("5.000", {"1"})}), false},
        {"no angle range", noRange, true},
        {"range is no number", Listing("1", data, LisRangeLine("  abc  ", " 40.000")), true},
    };
    std::vector<test::RefusedFile> refused;
    for (const Case& c : cases) refused.push_back({c.name, c.text, c.readError ? "" : TooFewPoints()});
    test::ExpectRefused(notifier, config.Path("bad.lis"), refused,
                        [this](const std::string& path) {
                            // Each file gets a fresh record, so that values read from one case
                            // cannot influence the next.
                            InitMeasurementParameter(scan, GetUserSettings());
                            Read(path);
                            return status;
                        },
                        kStatusReadFailed);

    notifier.Clear();
    Read(config.Path("missing.lis"));
    // When the file cannot be opened, status holds the system's error code, and the same code
    // selects the message.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.lis"))});
}

}  // namespace
}  // namespace qv
