#include "formats/AscFile.h"
#include "core/UserSettings.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextScanFixture.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "formats/ListingKind.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::JoinLines;
using test::ReadFileBytes;
using test::SplitLines;

// Header lines 1-9 of a Seifert file; values stand from column 15 on.
std::string SeifertHeader(const std::string& divSlitLine = "DivSlit     : automatic",
                          const std::string& recSlit = "0.3 mm") {
    return JoinLines({kSeifertZeroPageBanner, "Title       : Quartz standard", "Date        : 01.02.1999",
                      "Operator    : Ann", "Sample      : SiO2", "", divSlitLine, "RecSlit     : " + recSlit,
                      "Comment     : second title", "anything", "more"});
}

// A range line with start, end and step standing in columns 13-20, 25-32 and 40-47.
std::string RangeLine(const std::string& start, const std::string& end, const std::string& step) {
    auto field = [](const std::string& v) { return std::string(8 - v.size(), ' ') + v; };
    return "Interval 1: " + field(start) + " to " + field(end) + " step: " + field(step);
}

class AscFile : public test::TextScanFileTest {
protected:
    void ReadSeifert(const std::string& path) {
        scan.SCANNAME = path;
        ImportSeifertASC(scan, status);
    }
    void ReadPlain(const std::string& path) {
        scan.SCANNAME = path;
        ImportASC(scan, status);
    }
};

// ---- Seifert .ASC --------------------------------------------------------------------------

TEST_F(AscFile, SeifertFileEndingEarlyKeepsZerosForTheMissingCounts) {
    std::string text = SeifertHeader() + JoinLines({kSeifertPowderDataMarker, RangeLine("10.000", "20.000", "0.020")});
    std::vector<std::int32_t> expected(501, 0);
    for (int i = 0; i < 400; ++i) {
        expected[i] = 1000 + i;
        text += "  " + std::to_string(1000 + i) + ".0\r\n";
    }
    const std::string path = WriteText("seifert.asc", text);
    std::int32_t kind = 0;
    DetectListingKind(path, kind);
    EXPECT_EQ(kind, kListingKindSeifertASC);

    ReadSeifert(path);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgSeifertASC);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 501);
    EXPECT_EQ(scan.IOBS, expected);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 20);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_EQ(scan.TITEL, (TDynamicStringarray{"Quartz standard", "second title"}));
    EXPECT_EQ(scan.OPERATOR, "Ann");
    EXPECT_EQ(scan.SAMPLEIDENT, "SiO2");
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_FLOAT_EQ(scan.RECSLIT, 0.3f);
}

TEST_F(AscFile, SeifertHeaderValues) {
    const std::string data = JoinLines({kSeifertPowderDataMarker, RangeLine("10.0", "10.02", "0.02"), "12.5", "13.5 7"}, "\n");
    ReadSeifert(WriteText("a.asc", SeifertHeader("DivSlit     : Automatic", "none") + data));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.DIVSLITTYPE, 0);  // "automatic" only in lower case
    EXPECT_FLOAT_EQ(scan.RECSLIT, -1);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{12, 14}));  // halves to even, first number of a line
}

TEST_F(AscFile, SeifertWithoutUsableRangeReadsNoPoint) {
    const std::string cases[] = {
        SeifertHeader() + JoinLines({"no marker", RangeLine("10", "20", "0.02"), "1", "2"}),
        SeifertHeader() + JoinLines({kSeifertPowderDataMarker, RangeLine("10", "20x", "0.02"), "1", "2"}),
        SeifertHeader() + JoinLines({kSeifertPowderDataMarker, RangeLine("10", "20", "0.0 2"), "1", "2"}),
        SeifertHeader() + JoinLines({kSeifertPowderDataMarker, RangeLine("10", "10", "0.02"), "1"}),
    };
    for (const std::string& text : cases) {
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        scan.NOOFDATAPOINTS = 50;  // the reader does not rely on the caller's reset
        ReadSeifert(WriteText("none.asc", text));
        EXPECT_EQ(status, kStatusReadFailed) << text;
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{TooFewPoints()}) << text;
    }
}

TEST_F(AscFile, SeifertLyingRangesAndBadCountsAreReadErrors) {
    const std::string cases[] = {
        RangeLine("0", "1000", "0.0001"),  // ten million points in a file of a few hundred bytes
        RangeLine("20", "10", "0.02"),     // negative point count
        RangeLine("10", "20", "0"),        // no step
        RangeLine("10", "10.06", "0.02") + "\r\n  15\r\n  1x6",  // a count that is no number
    };
    for (const std::string& range : cases) {
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        const std::string path =
            WriteText("lying.asc", SeifertHeader() + JoinLines({kSeifertPowderDataMarker, range, "1", "2", "3"}));
        ReadSeifert(path);
        EXPECT_EQ(status, kStatusReadFailed) << range;
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ReadError(path)}) << range;
        EXPECT_LE(scan.IOBS.size(), 1000u);
    }
}

// ---- Plain two-column .ASC -----------------------------------------------------------------

TEST_F(AscFile, RepeatedPositionsAreDropped) {
    ReadPlain(WriteText("plain.asc", JoinLines({"10.00  100", "10.02  200", "10.02  300", "10.04  400"}, "\n")));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgASC);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{100, 200, 400}));
    EXPECT_EQ(scan.NOOFDATAPOINTS, 3);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.04f);
    EXPECT_NEAR(scan.STEP, 0.02f, 1e-6f);
}

TEST_F(AscFile, SecondPointMustLieAboveTheFirst) {
    ReadPlain(WriteText("repeat.asc", JoinLines({"10.00  100", "10.00  150", "9.98  160", "10.02  200"})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{100, 200}));
    EXPECT_NEAR(scan.STEP, 0.02f, 1e-6f);
}

TEST_F(AscFile, TitleLineIsSkippedInAnyCase) {
    ReadPlain(WriteText("titled.asc", JoinLines({"My tItLe 11.5 999", "10.00  100", "junk", "10.02  200", ""})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{100, 200}));
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10.0f);
}

// Lines of text before the first point are a header and after the last one a trailer, passed
// over in silence; a line of text among the points is skipped with a warning that names it
// (every point carries its position, so no count moves). A point that lost its count, or whose
// count is text, is refused with the line named.
TEST_F(AscFile, ADamagedLineAmongThePointsRefusesTheFile) {
    ReadPlain(WriteText("framed.asc", JoinLines({"2theta counts", "# measured 2024", "10.00 100", "10.02 200",
                                                 "# second range follows", "10.04 300", "end of data"})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{100, 200, 300}));
    EXPECT_EQ(notifier.MessageTexts(),
              std::vector<std::string>{"Line 5 " + ResText(Res::CountLineHoldsNoCounts) + " # second range follows"});
    const struct {
        const char* line;
        Res words;
    } cases[] = {{"10.02", Res::CountLineNoPair},
                 {"9999999999999999", Res::CountLineNoPair},  // a point overwritten by one number
                 {"10.02 2x9", Res::CountLineValueNoCount},
                 {"10.02 2nd run", Res::CountLineValueNoCount},
                 {"2nd run", Res::CountLineInPositionGap}};
    for (const auto& c : cases) {
        notifier.Clear();
        const std::string path = WriteText("bad.asc", JoinLines({"10.00 100", c.line, "10.04 300", "10.06 400"}));
        ReadPlain(path);
        EXPECT_EQ(status, kStatusReadFailed);
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ReadError(path) + "\rLine 2 " + ResText(c.words) + " " + c.line});
    }
}

// Lines skipped where the positions miss points refuse the file only where they could have held
// those points; a heading or an empty line between two ranges is read as the file's gap. As the
// program opens the file.
TEST_F(AscFile, SkippedLinesInAGapRefuseOnlyWhereTheyCouldHoldTheMissingPoints) {
    const auto range = [](double from, int n) {
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i) lines.push_back(FormatFixed(from + 0.02 * i, 3) + "  " + std::to_string(100 + i));
        return lines;
    };
    const struct {
        std::vector<std::string> between;  // after 10.000 .. 10.100
        double from;                       // where the points after them start
        int named;                         // the refused file's line, 0: opens
    } cases[] = {
        {{"Range 2"}, 10.2, 0},          // four points missing, one line
        {{""}, 10.2, 0},
        {{"Range 2", ""}, 10.2, 0},
        {{"Range 2"}, 10.14, 7},         // one point missing, one line
        {{"", "# lost"}, 10.16, 8},      // two missing, two lines: the line of text is named
        {{"a", "b", "c", "d"}, 10.2, 7},  // four missing, four lines
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = range(10, 6);
        lines.insert(lines.end(), c.between.begin(), c.between.end());
        for (const std::string& l : range(c.from, 6)) lines.push_back(l);
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        SCOPED_TRACE(text);
        notifier.Clear();
        const std::string path = WriteText("gap.asc", text);
        StagingDocument doc;
        const std::int32_t opened = OpenFile(path, doc, GetUserSettings());
        if (c.named == 0) {
            EXPECT_EQ(opened, 0) << ::testing::PrintToString(notifier.MessageTexts());
            EXPECT_EQ(doc.Scans[0].IOBS.size(), 12u);
            continue;
        }
        EXPECT_EQ(opened, kStatusReadFailed);
        // (The opener may have warned first of the different steps around the gap.)
        ASSERT_FALSE(notifier.MessageTexts().empty());
        EXPECT_EQ(notifier.MessageTexts().back(), ReadError(path) + "\rLine " + std::to_string(c.named) + " " +
                                                      ResText(Res::CountLineInPositionGap) + " " +
                                                      Trim(lines[static_cast<std::size_t>(c.named - 1)]));
    }
}

// A damaged line is quoted by its start: a line of a million digits gives a message of a line.
TEST_F(AscFile, AHugeDamagedLineIsQuotedByItsStart) {
    const std::string digits(1000000, '7');
    const std::string path = WriteText("huge.asc", JoinLines({"10.00 100", "10.02 " + digits + "x", "10.04 300", "10.06 400"}));
    StagingDocument doc;
    EXPECT_EQ(OpenFile(path, doc, GetUserSettings()), kStatusReadFailed);
    ASSERT_FALSE(notifier.MessageTexts().empty());
    const std::string said = notifier.MessageTexts().back();
    EXPECT_LT(said.size(), 300u);
    EXPECT_NE(said.find("Line 2 " + ResText(Res::CountLineValueNoCount) + " 10.02 777"), std::string::npos) << said;
    EXPECT_TRUE(said.ends_with(std::string(70, '7') + "\u2026")) << said;
}

TEST_F(AscFile, PlainFileWithOnePointIsRefused) {
    ReadPlain(WriteText("one.asc", JoinLines({"10.00  100", "no more pairs"})));
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{TooFewPoints()});
}

TEST_F(AscFile, ExportWritesFixedColumnsAndReadsBack) {
    scan.STARTPOSITIONORG = 5;
    scan.STEP = 0.02f;
    scan.IOBS = {7, 123, 99999999, -9999999};
    const std::string path = config.Path("out.asc");
    ExportASC(path, scan, options, status);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(text, "  5.000        7\r\n  5.020      123\r\n  5.040 99999999\r\n  5.060 -9999999\r\n\r\n");

    InitMeasurementParameter(scan, GetUserSettings());
    ReadPlain(path);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{7, 123, 99999999, -9999999}));
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 5);
    EXPECT_NEAR(scan.ENDPOSITION, 5.06f, 1e-5f);
}

TEST_F(AscFile, ExportRefusesCountsThatWouldTouchThePosition) {
    for (const std::int32_t count : {100000000, -10000000}) {
        notifier.Clear();
        scan.IOBS = {1, count};
        const std::string path = config.Path("wide.asc");
        ExportASC(path, scan, options, status);
        EXPECT_EQ(status, kStatusRefused);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{"Counts outside the range -9999999 to 99999999 cannot be stored in this "
                                           "file format. The file was not written."});
    }
}

}  // namespace
}  // namespace qv
