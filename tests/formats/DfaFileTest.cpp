#include "formats/DfaFile.h"
#include "core/UserSettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "TextScanFixture.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::JoinLines;

// The eight header lines: start, end, an unread line, step, four unread lines.
std::string DfaHeader(const std::string& start, const std::string& end, const std::string& step,
                      const std::string& eol = "\r\n") {
    return JoinLines({start + " first", end, "unread", step, "a", "b", "c", "d"}, eol);
}

std::string CountLines(int n, int first = 100, const std::string& eol = "\r\n") {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::to_string(first + i) + eol;
    return text;
}

class DfaFile : public test::TextScanFileTest {
protected:
    void SetUp() override {
        TextScanFileTest::SetUp();
        scan.RAWDATAORG = 5;  // the format has no code of its own
    }
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportDFA(scan, status);
    }
};

TEST_F(DfaFile, ReadsACountForEveryPositionFromStartToEnd) {
    Read(WriteText("scan.dfa", DfaHeader("10", "20", "0.02") + CountLines(501)));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    ASSERT_EQ(scan.IOBS.size(), 501u);
    EXPECT_EQ(scan.IOBS.front(), 100);
    EXPECT_EQ(scan.IOBS.back(), 600);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 501);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 20);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_EQ(scan.RAWDATAORG, 5);

    // Count lines beyond the last position are not read.
    InitMeasurementParameter(scan, GetUserSettings());
    Read(WriteText("long.dfa", DfaHeader("10", "20", "0.02") + CountLines(505)));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(scan.IOBS.size(), 501u);
    EXPECT_EQ(scan.IOBS.back(), 600);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 20);
}

TEST_F(DfaFile, FileEndingEarlyEndsTheScanAtItsLastCount) {
    // LF line ends, no line end after the last count.
    std::string text = DfaHeader("10", "20", "0.02", "\n") + CountLines(500, 100, "\n");
    text.pop_back();
    Read(WriteText("short.dfa", text));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS.size(), 500u);
    EXPECT_EQ(scan.IOBS.back(), 599);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 19.98f);

    // A header promising a million points over a file of three counts allocates nothing more.
    InitMeasurementParameter(scan, GetUserSettings());
    Read(WriteText("lying.dfa", DfaHeader("0", "1000", "0.001") + CountLines(3)));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{100, 101, 102}));
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 0.002f);
}

TEST_F(DfaFile, CountLineWithTwoNumbersStoresTheFirst) {
    Read(WriteText("two.dfa", DfaHeader("10", "10.04", "0.02") + JoinLines({"7 8", "9", "  11  x"})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{7, 9, 11}));
}

// A count line that begins with no number, or an empty line among the counts (a count lost,
// every later count one line early), refuses the file with the line named; empty lines after
// the last count end the file.
TEST_F(DfaFile, ADamagedCountLineRefusesTheFile) {
    const struct {
        std::vector<std::string> lines;
        Res words;
        std::string text;
    } cases[] = {
        {{"7", "2x9", "11"}, Res::CountLineHoldsNoCounts, "2x9"},
        {{"7", "x 9", "11"}, Res::CountLineValueNoCount, "x 9"},
        {{"7", "", "11"}, Res::CountLineTooFewCounts, ""},
    };
    for (const auto& c : cases) {
        notifier.Clear();
        std::string data;
        for (const std::string& line : c.lines) data += line + "\r\n";
        const std::string path = WriteText("bad.dfa", DfaHeader("10", "10.06", "0.02") + data);
        Read(path);
        EXPECT_EQ(status, kStatusReadFailed);
        // The words end with the line's text; an empty line ends them with a full stop.
        std::string said = ResText(c.words);
        if (c.text.empty()) said.back() = '.';
        else said += " " + c.text;
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ReadError(path) + "\rLine 10 " + said});
    }
    notifier.Clear();
    Read(WriteText("end.dfa", DfaHeader("10", "10.06", "0.02") + JoinLines({"7", "9", "", ""})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{7, 9}));
}

TEST_F(DfaFile, OneCountIsTooFew) {
    Read(WriteText("one.dfa", DfaHeader("10", "10.02", "0.02") + CountLines(1)));
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{TooFewPoints()});
}

TEST_F(DfaFile, ReadErrors) {
    const std::vector<test::RefusedFile> cases = {
        {"zero step", DfaHeader("10", "20", "0") + CountLines(3)},
        {"header line without a number", DfaHeader("ten", "20", "0.02") + CountLines(3)},
        {"count that is no integer", DfaHeader("10", "20", "0.02") + "12\r\n13.5\r\n"},
        {"more points than a scan holds", DfaHeader("0", "1e9", "0.001") + CountLines(3)},
        {"end before start", DfaHeader("20", "10", "0.02") + CountLines(3)},
    };
    test::ExpectRefused(notifier, config.Path("bad.dfa"), cases,
                        [this](const std::string& path) {
                            InitMeasurementParameter(scan, GetUserSettings());
                            Read(path);
                            return status;
                        },
                        kStatusReadFailed);
}

}  // namespace
}  // namespace qv
