/*
 * Checks that the writer and reader of GSAS raw scans agree on the fixed 80-column layout, and
 * that input they cannot handle is refused with an exact message. The tests share one scan,
 * options, status and notifier from the base fixture. A test fills the scan, writes it, resets it
 * and reads the file back, or it writes a text by hand and reads that. Messages pile up in the
 * notifier and values stay in the scan, so tests that read several files clear or reset them in
 * between as their checks need.
 */
#include "formats/GsasRawFile.h"
#include "core/UserSettings.h"

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::SharedScan;

using test::JoinLines;
using test::ReadFileBytes;
using test::SplitLines;


// A bank header in the fixed columns of the format: start 10, step 0.02.
std::string Bank(const std::string& channels, const std::string& records, const std::string& type = "STD",
                 const std::string& binType = "   CONST") {
    // Right-aligns a text in eight columns. A longer text is kept whole and would push the later
    // columns out of place.
    auto field = [](const std::string& text) { return std::string(8 - std::min<std::size_t>(8, text.size()), ' ') + text; };
    // The parts add up to 80 columns: 12 for the bank word and number, 8 each for counts, records
    // and bin type, 32 for the four numbers and 12 for the type. Start and step stand in
    // hundredths, 1000.0 for 10 and 2.0 for 0.02. The type may have at most 12 characters, since
    // the unsigned subtraction would wrap beyond that.
    return "BANK       1" + field(channels) + field(records) + binType + "  1000.0     2.0     0.0     0.0" +
           std::string(12 - type.size(), ' ') + type;
}

class GsasRawFile : public test::TextScanFileTest {
protected:
    // The reader takes its path from the scan, so SCANNAME has to be set again after each reset.
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportGSASRAW(scan, status);
    }
    // Resets the scan between writing and reading, so that what the tests compare comes from the
    // file and not from the values set here. The ASSERT ends just this helper when the export
    // fails; the calling test runs on.
    void WriteAndRead(const std::vector<std::int32_t>& counts) {
        scan.SAMPLEIDENT = "Quartz";
        scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.02f;
        scan.IOBS = counts;
        path = config.Path("scan.raw");
        ExportGSASRAW(path, scan, options, status);
        ASSERT_EQ(status, 0);
        written = ReadFileBytes(path);
        InitMeasurementParameter(scan, GetUserSettings());
        Read(path);
    }
    std::string path;
    std::string written;
};


// ---- Telling GSAS files from Bruker binary ones --------------------------------------------

TEST_F(GsasRawFile, IsGSASRawFileLooksForBankOnTheSecondLine) {
    // Three answers are told apart: 1 for a bank line in place, -1 for a readable file without
    // one, and -999 for a missing file or a folder. None of them sends a message.
    EXPECT_EQ(IsGSASRawFile(WriteText("gsas.raw", JoinLines({"title", Bank("2", "1"), "     1     2"}, "\n"))), 1);
    // "BANK" counts only within the first 80 characters of line 2, and case-sensitively.
    EXPECT_EQ(IsGSASRawFile(WriteText("late.raw", "title\r\n" + std::string(80, ' ') + "BANK\r\n")), -1);
    EXPECT_EQ(IsGSASRawFile(WriteText("lower.raw", "title\r\nbank 1\r\n")), -1);
    EXPECT_EQ(IsGSASRawFile(WriteText("oneline.raw", "BANK on the first line only")), -1);
    EXPECT_EQ(IsGSASRawFile(SharedScan("BT86.raw")), -1);
    EXPECT_EQ(IsGSASRawFile(SharedScan("sample2.raw")), -1);
    EXPECT_EQ(IsGSASRawFile(config.Path("missing.raw")), -999);
    EXPECT_EQ(IsGSASRawFile(config.Folder()), -999);
    EXPECT_TRUE(notifier.Empty());
}

// ---- Writing and reading back --------------------------------------------------------------

TEST_F(GsasRawFile, ThousandCountsRoundTripWhole) {
    // 1000 counts at ten a record make 100 records, which with the title and the bank line gives
    // 102 lines. The last count stands 999 steps after the start, so the end is 10 + 999 * 0.02 =
    // 29.98.
    WriteAndRead(test::CountRamp(1000, 100));
    const std::vector<std::string> lines = SplitLines(written);
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines[0], "Quartz" + std::string(74, ' '));
    EXPECT_EQ(lines[1], "BANK       1    1000     100   CONST  1000.0     2.0     0.0     0.0         STD");
    EXPECT_EQ(lines[2], "     100     101     102     103     104     105     106     107     108     109");
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");  // the full last record ends with its line break

    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, test::CountRamp(1000, 100));
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgGSAS);
    EXPECT_EQ(scan.SAMPLEIDENT, "Quartz");
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 29.98f);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 1000);
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(GsasRawFile, ShortLastRecordIsPaddedAndStillReadsBackWhole) {
    // 25 counts need three records of 10, 10 and 5. The last five take 40 columns, and 40 blanks
    // fill the record to 80.
    WriteAndRead(test::CountRamp(25, 100));
    const std::vector<std::string> lines = SplitLines(written);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(12, 16), "      25       3");
    EXPECT_EQ(lines[4], "     120     121     122     123     124" + std::string(40, ' '));
    EXPECT_NE(written.back(), '\n');  // no line break after a padded last record
    // The header's type "STD" gives ten counts per record although round(25 / 3) is 8.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, test::CountRamp(25, 100));
}

TEST_F(GsasRawFile, SeventyNineCharacterTitleIsFollowedByOneBlank) {
    scan.SAMPLEIDENT = std::string(79, 'T');
    scan.IOBS = {1, 2, 3};
    const std::string path = config.Path("title.raw");
    ExportGSASRAW(path, scan, options, status);
    EXPECT_EQ(SplitLines(ReadFileBytes(path))[0], std::string(79, 'T') + " ");
}

TEST_F(GsasRawFile, CountsBeyondEightDigitsAreScaledWithAMessage) {
    // The largest count becomes 99999999, the most that eight columns hold, and the others shrink
    // by the same factor: 100000000 gives 49999999.5, rounded to 50000000, and 3 gives 1. The
    // first two numbers touch in the written record, so the reader has to split by column and not
    // at blanks.
    scan.IMAXORG = 200000000;
    WriteAndRead({200000000, 100000000, 3, 0, -4});
    EXPECT_EQ(SplitLines(written)[2].substr(0, 40), "9999999950000000       1       0      -2");
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{99999999, 50000000, 1, 0, -2}));
    ASSERT_EQ(notifier.Events().size(), 1u);
    EXPECT_EQ(notifier.Events()[0].text, "Intensities scaled down to 99999999 [cts]!");
}

TEST_F(GsasRawFile, CountsAreScaledByTheirOwnMaximumWhenIMaxOrgIsStale) {
    // The factor must come from the counts themselves, 99999999 / 300000000, and not from this
    // field.
    scan.IMAXORG = 0;
    WriteAndRead({300000000, 150000000});
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{99999999, 50000000}));
}

TEST_F(GsasRawFile, CountsBelowTheFieldAreRefused) {
    // The minus sign takes one of the eight columns, so -10000000 needs nine. Unlike counts that
    // are too large, it is not scaled, and the refusal comes before a file is created.
    scan.IOBS = {5, -10000000};
    const std::string path = config.Path("negative.raw");
    ExportGSASRAW(path, scan, options, status);
    EXPECT_EQ(status, kStatusRefused);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(notifier.MessageTexts(),
              std::vector<std::string>{"Counts outside the range -9999999 to 99999999 cannot be stored in this file "
                                       "format. The file was not written."});
}

TEST_F(GsasRawFile, CreateFailureReportsTheSystemCode) {
    scan.IOBS = {1, 2, 3};
    ExportGSASRAW(config.Path("no/such/folder/x.raw"), scan, options, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("no/such/folder/x.raw"))});
}

// ---- Reading files of other programs -------------------------------------------------------

TEST_F(GsasRawFile, PairRecordsGiveFiveCountsEach) {
    // Ten fields of eight columns, where a second number follows each count and is not kept: 10,
    // 3.2, 20, 4.5 and so on give 10, 20, 30, 40, 50.
    const std::string pairs = "     10.     3.2     20.     4.5     30.     5.5     40.     6.3     50.     7.1";
    for (const std::string& bank : {Bank("10", "2", "ESD"), Bank("10", "2", "")}) {
        InitMeasurementParameter(scan, GetUserSettings());
        Read(WriteText("pairs.raw", JoinLines({"pairs", bank, pairs, pairs})));
        EXPECT_EQ(status, 0) << bank;
        EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{10, 20, 30, 40, 50, 10, 20, 30, 40, 50})) << bank;
    }
}

TEST_F(GsasRawFile, ReadingStopsAtTheStatedCountAndBlankFieldsEndTheLastRecord) {
    // LF line ends; blank fields end the last record; the counts after the stated 4 are not read.
    Read(WriteText("extra.raw", JoinLines({"t", Bank("11", "2"), "    12.5    13.5      14      15      16      17      18      19      20      21",
                                           "      99                      "}, "\n")));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{12, 14, 14, 15, 16, 17, 18, 19, 20, 21, 99}));  // halves to even
    InitMeasurementParameter(scan, GetUserSettings());
    Read(WriteText("extra.raw", JoinLines({"t", Bank("4", "1"), "    12.5    13.5      14      15", "      99      98"}, "\n")));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{12, 14, 14, 15}));
    EXPECT_EQ(scan.NOOFDATAPOINTS, 4);

    // A blank field before a count, or a record short of counts that others follow, would move
    // every later count: the file is refused, naming the record.
    for (const std::string& record : {std::string("    12.5    13.5              14      15      16      17      18      19      20"),
                                      std::string("    12.5    13.5      14")}) {
        InitMeasurementParameter(scan, GetUserSettings());
        notifier.Clear();
        const std::string path = WriteText("hole.raw", JoinLines({"t", Bank("20", "2"), record, "      99      98"}, "\n"));
        Read(path);
        EXPECT_EQ(status, kStatusReadFailed);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ReadError(path) + "\rLine 3 " +
                                                                    ResText(Res::CountLineTooFewCounts) + " " + Trim(record)});
    }

    // A header promising far more counts than the file holds sizes nothing: the counts read
    // make the scan.
    InitMeasurementParameter(scan, GetUserSettings());
    Read(WriteText("lying.raw", JoinLines({"t", Bank("99999999", "1"), "       1       2       3"})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3}));
    // Three counts put the end at 10 + 2 * 0.02 = 10.04.
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.04f);
}

TEST_F(GsasRawFile, HeaderFailures) {
    struct Case {
        std::string bank;
        std::string message;
    };
    const std::string readError = ReadError(config.Path("bad.raw"));
    // One status covers three messages: no constant-step word, a number field that is blank or
    // malformed, and numbers out of range such as 0 records. "BANK 1 2 1 STD" has its numbers in
    // the wrong columns too, yet gives the step message, so the bin type is checked before the
    // numbers.
    const Case cases[] = {
        {Bank("2", "1", "STD", "   RALF "), "Import failed, no constant step size."},
        {"BANK 1 2 1 STD", "Import failed, no constant step size."},
        {Bank("2x", "1"), "Import failed, unable to read header"},
        {Bank("2", ""), "Import failed, unable to read header"},
        {Bank("2", "0"), readError},
        {Bank("-5", "1"), readError},
    };
    for (const Case& c : cases) {
        notifier.Clear();
        InitMeasurementParameter(scan, GetUserSettings());
        const std::string path = WriteText("bad.raw", JoinLines({"title", c.bank, "       1       2"}));
        // A bank line without the constant-step word still passes the format test.
        if (c.bank.find("CONST") == std::string::npos) {
            EXPECT_EQ(IsGSASRawFile(path), 1) << c.bank;
        }
        Read(path);
        EXPECT_EQ(status, kStatusReadFailed) << c.bank;
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{c.message}) << c.bank;
    }
}

TEST_F(GsasRawFile, TooFewCountsAndMissingFile) {
    Read(WriteText("one.raw", JoinLines({"title", Bank("1", "1"), "       7"})));
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{TooFewPoints()});

    notifier.Clear();
    Read(config.Path("missing.raw"));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config.Path("missing.raw"))});
}

}  // namespace
}  // namespace qv
