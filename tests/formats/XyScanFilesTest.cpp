#include "formats/XyScanFiles.h"
#include "core/UserSettings.h"

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextScanFixture.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::JoinLines;
using test::ReadFileBytes;
using test::SplitLines;


class XyScanFiles : public test::TextScanFileTest {
protected:
    void Read(const std::string& extension, const std::string& path) {
        InitMeasurementParameter(scan, GetUserSettings());
        scan.SCANNAME = path;
        ImportXYFile(extension, scan, status);
    }
    // Writes a scan from 10 with the given step and counts; returns the path.
    std::string Write(const std::string& extension, float step, const std::vector<std::int32_t>& counts) {
        TMeasurementParameter out;
        InitMeasurementParameter(out, GetUserSettings());
        out.STARTPOSITIONORG = 10;
        out.STEP = step;
        out.ENDPOSITIONORG = 10 + step * static_cast<float>(counts.size() - 1);
        out.SCANTIME = 12.5f;
        out.IOBS = counts;
        const std::string path = config.Path("scan" + extension);
        ExportRietveldInput(path, extension, out, status);
        return path;
    }
};

// ---- Writing and reading back --------------------------------------------------------------

TEST_F(XyScanFiles, RflRoundTrip) {
    const std::string path = Write(".RFL", 0.02f, test::CountRamp(501, 1000));
    ASSERT_EQ(status, 0);
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines[0], "  10.000   0.020  20.000      12");  // scan time rounded, halves to even
    EXPECT_EQ(lines[1], "    1000    1001    1002    1003    1004    1005    1006    1007");
    EXPECT_EQ(lines[63], "    1496    1497    1498    1499    1500");

    Read(".rfl", path);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(scan.IOBS, test::CountRamp(501, 1000));
    EXPECT_EQ(scan.NOOFDATAPOINTS, 501);
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgRFL);
    EXPECT_FLOAT_EQ(scan.SCANTIME, 30);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 20);
}

TEST_F(XyScanFiles, RangeThatMissesAWholeNumberOfStepsByRoundingKeepsItsLastCount) {
    // (20 - 10) / 0.1 computed from singles falls just below 100.
    Read(".RFL", Write(".RFL", 0.1f, test::CountRamp(101, 1000)));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, test::CountRamp(101, 1000));
    // (0.7 - 0.1) / 0.1 falls just below 6 even in double precision.
    Read(".UDS", WriteText("tenth.uds", "\n\n0.1 0.1 0.7 1\n1 2 3 4 5 6 7 8\n"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(XyScanFiles, ProAndLhpRoundTrip) {
    const std::string pro = Write(".PRO", 0.02f, test::CountRamp(25, 1000));
    ASSERT_EQ(status, 0);
    const std::vector<std::string> proLines = SplitLines(ReadFileBytes(pro));
    ASSERT_EQ(proLines.size(), 4u);
    EXPECT_EQ(proLines[0], "  10.000   0.020");
    EXPECT_EQ(proLines[1], "   1000.   1001.   1002.   1003.   1004.   1005.   1006.   1007.   1008.   1009.");
    EXPECT_EQ(proLines[3], "   1020.   1021.   1022.   1023.   1024.");
    Read(".PRO", pro);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, test::CountRamp(25, 1000));
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgPRO);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.48f);

    // A full last line gives one empty line at the end.
    const std::string lhp = Write(".lhp", 0.05f, test::CountRamp(20, 0));
    const std::string text = ReadFileBytes(lhp);
    EXPECT_EQ(text.substr(0, 26), "  10.000   0.050  10.950\r\n");
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    Read(".LHP", lhp);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, test::CountRamp(20, 0));
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgLHP);  // the .LHP code, not that of LH-Rietveld .LST files
    EXPECT_EQ(scan.RAWDATAORG, 6);
    EXPECT_FLOAT_EQ(scan.SCANTIME, 30);
}

TEST_F(XyScanFiles, StepsOfMoreThanThreeDecimalsKeepThemWithABlankBetweenTheNumbers) {
    // Three decimals would write 0.013 and 0.016: ranges of 770 and 2313 points, the last
    // positions off by up to a degree, and an .LHP file that no longer reads.
    const struct {
        float step;
        int points;
        const char* header;  // start, step and end (the end not in a .PRO file)
    } cases[] = {
        {0.0125f, 801, "  10.000  0.0125  20.000"},       // four decimals: no detector step
        {0.0155922f, 2374, "  10.000 0.01559 47.0003"},  // a detector's step
    };
    for (const auto& c : cases) {
        for (const char* extension : {".RFL", ".LHP", ".PRO"}) {
            SCOPED_TRACE(std::string(extension) + " " + c.header);
            const std::string path = Write(extension, c.step, test::CountRamp(c.points, 100));
            ASSERT_EQ(status, 0);
            const std::string header = SplitLines(ReadFileBytes(path))[0];
            const bool pro = std::string(extension) == ".PRO";
            EXPECT_EQ(header.substr(0, pro ? 16 : 24), std::string(c.header).substr(0, pro ? 16 : 24));
            Read(extension, path);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(scan.IOBS, test::CountRamp(c.points, 100));
            EXPECT_NEAR(scan.STEP, c.step, 5e-6);
        }
    }
}

TEST_F(XyScanFiles, CountsWiderThanTheirFieldsAreRefused) {
    struct Case {
        std::string extension;
        std::int32_t count;
    };
    for (const Case& c : {Case{".RFL", 10000000}, Case{".PRO", 10000000}, Case{".LHP", -1000000}}) {
        notifier.Clear();
        const std::string path = Write(c.extension, 0.02f, {5, c.count, 6});
        EXPECT_EQ(status, kStatusRefused) << c.extension;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.extension;
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{"Counts outside the range -999999 to 9999999 cannot be stored in this "
                                           "file format. The file was not written."});
    }
    // The widest counts that fit read back.
    Read(".PRO", Write(".PRO", 0.02f, {9999999, -999999, 0}));
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{9999999, -999999, 0}));
    Read(".RFL", Write(".RFL", 0.02f, {9999999, -999999, 0}));
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{9999999, -999999, 0}));
}

// ---- Files of the other programs -----------------------------------------------------------

TEST_F(XyScanFiles, UdsFileEndingEarlyKeepsItsLastCount) {
    std::string counts;
    for (int i = 0; i < 400; ++i) counts += (i % 10 == 0 ? "" : " ") + std::to_string(100 + i) + (i % 10 == 9 ? "\r\n" : "");
    const std::string header = JoinLines({"UDS2 scan", "comment", "10.0 0.02", "20.0 2.5"});
    for (const std::string& ending : {std::string("\r\n"), std::string()}) {
        std::string text = header + counts;
        text.erase(text.size() - 2);
        Read(".UDS", WriteText("short.uds", text + ending));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scan.IOBS, test::CountRamp(400, 100));
        EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgUDS);
        EXPECT_FLOAT_EQ(scan.SCANTIME, 2.5f);
        EXPECT_FLOAT_EQ(scan.ENDPOSITION, 17.98f);
    }
    // The same for .RFL: the count read last stays, with or without a final line end.
    for (const std::string& ending : {std::string("\r\n"), std::string()}) {
        Read(".RFL", WriteText("short.rfl", "10.0 0.02 20.0\r\n       1       2       3" + ending));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.04f);
    }
}

TEST_F(XyScanFiles, FreeFormatStopsAtTheHeaderCount) {
    Read(".RFL", WriteText("more.rfl", JoinLines({"10 0.02 10.04 rest of the line is skipped", "1 2", "3 4 5"}, "\n")));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(XyScanFiles, DatFieldsOfEightCharacters) {
    // A 20-character line holds two fields of 8 characters and one of 4; counts that fill their
    // field touch their neighbours; trailing blanks end the last line.
    Read(".DAT", WriteText("a.dat", JoinLines({"10.0 0.02 20.0", "1234567.1234567.  56", "      0.      7.    ", ""})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1234567, 1234567, 56, 0, 7}));
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgDAT);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.08f);

    // A field that is no number (once stored as 0), or a blank field before a count, would move
    // the counts after it: the file is refused, naming the line.
    for (const auto& [line, words] : std::vector<std::pair<std::string, Res>>{
             {"  ab   .      7.    ", Res::CountLineValueNoCount}, {"              7.    ", Res::CountLineTooFewCounts}}) {
        notifier.Clear();
        const std::string path = WriteText("b.dat", JoinLines({"10.0 0.02 20.0", "1234567.1234567.  56", line, "      9."}));
        Read(".DAT", path);
        EXPECT_EQ(status, kStatusReadFailed);
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ReadError(path) + "\rLine 3 " + ResText(words) + " " + Trim(line)});
    }
}

TEST_F(XyScanFiles, PairListingsAreReadAsPairs) {
    // A plain two-column export saved as .DAT: 2theta and counts per line. Read as a header and
    // 8-character fields it gave a step of 660 and thousands of bogus points.
    Read(".DAT", WriteText("xy.dat", JoinLines({"5.00 660", "5.04  630.4", "5.08 635.5", "5.12 12860", ""})));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{660, 630, 636, 12860}));  // halves to even
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 5.0f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 5.12f);
    EXPECT_NEAR(scan.STEP, 0.04f, 1e-6);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 4);
    EXPECT_EQ(scan.RAWDATAORG, kRawDataOrgDAT);

    // Uneven steps are read with the mean step and the warning the .ASC files give. (Positions
    // of one decimal, 10, 10.1 and 10.3, could be those of one step of 0.15 rounded.)
    Read(".DAT", WriteText("uneven.dat", JoinLines({"10.00 1", "10.10 2", "10.30 3"})));
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(scan.STEP, 0.15f);
    EXPECT_EQ(notifier.MessageTexts(),
              std::vector<std::string>{"Different step sizes detected, assuming mean step size."});

    // Falling positions are no pair listing; a line that is no pair after the first ones is a
    // damaged listing.
    notifier.Clear();
    const std::string broken = WriteText("broken.dat", JoinLines({"10 1", "10.1 2", "10.2 3", "10.3"}));
    Read(".DAT", broken);
    EXPECT_EQ(status, kStatusReadFailed);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ReadError(broken)});
}

// Positions written with three decimals at a detector's step of 0.0155922 differ from the mean
// step by their rounding only: one step, read without a warning, also as a .PRO listing.
TEST_F(XyScanFiles, PairPositionsRoundedToTheirDecimalsKeepOneStep) {
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(FormatFixed(10 + 0.0155922 * i, 3) + "  " + std::to_string(100 + i));
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    for (const char* ext : {".DAT", ".PRO"}) {
        notifier.Clear();
        Read(ext, WriteText(std::string("detector") + ext, text));
        EXPECT_EQ(status, 0) << ext;
        EXPECT_EQ(scan.IOBS.size(), 12u) << ext;
        EXPECT_NEAR(scan.STEP, 0.0155922, 1e-4) << ext;
        EXPECT_TRUE(notifier.Empty()) << ext << ::testing::PrintToString(notifier.MessageTexts());
    }
}

TEST_F(XyScanFiles, FilesOfTheFormatsWithPairLikeLinesAreReadAsCounts) {
    // Lines of two numbers with rising first ones are a listing only where the format's header
    // cannot stand there (a range of fewer than two counts) or, in a .PRO file, where the
    // positions advance by one step on every line of the file.
    struct Case {
        const char* extension;
        std::string text;
        std::vector<std::int32_t> counts;
    };
    const Case cases[] = {
        {".PRO", JoinLines({"  10.000   0.020", "    100.    200.", "    300.    400.", "    500."}),
         {100, 200, 300, 400, 500}},
        {".PRO", JoinLines({"  10.000   0.020", "    100.    200.", "    300.    400."}), {100, 200, 300, 400}},
        {".PRO", JoinLines({"  10.000   0.020", "    100.    200.", "    190.    400.", "    290.    500."}),
         {100, 200, 190, 400, 290, 500}},  // one step for two lines only
        {".RFL", JoinLines({"10 0.02", "10.1 30", "100 200", "300 400"}), {100, 200, 300, 400}},
        {".UDS", JoinLines({"1 1", "2 2", "10 0.02", "10.1 2.5", "100 200", "300 400"}), {100, 200, 300, 400}},
        {".DAT", JoinLines({"10 0.02", "10.04 100", "200 300"}), {100, 200, 300}},
        {".LHP", JoinLines({"10 0.02", "10.04 100", "200 300"}), {100, 200, 300}},
        // A .PRO listing: positions one step apart on every line.
        {".PRO", JoinLines({"10.00 100", "10.02 200", "10.04 300", "10.06 400"}), {100, 200, 300, 400}},
    };
    for (const Case& c : cases) {
        notifier.Clear();
        Read(c.extension, WriteText(std::string("pairs") + c.extension, c.text));
        EXPECT_EQ(status, 0) << c.extension << "\n" << c.text;
        EXPECT_EQ(scan.IOBS, c.counts) << c.extension << "\n" << c.text;
        EXPECT_TRUE(notifier.Empty()) << c.extension << "\n" << c.text;
    }
}

TEST_F(XyScanFiles, RealCountsWiderThanAFieldAreReadWholeAndRounded) {
    Read(".DAT", WriteText("real.dat", JoinLines({"10.0 0.02 10.06", "  1234.5678  2.5  3.5 100000.25"})));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1235, 2, 4, 100000}));
    Read(".RFL", WriteText("real.rfl", JoinLines({"10.0 0.02 10.04", "1.5 2.5 1234567.5"})));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{2, 2, 1234568}));
}

// The 8-character fields: every line but the last is as wide as the writer wraps it (ten fields
// as the format's writer puts them, any width from others). A line, not the last, with fewer
// fields than the block's lines lost a count, and every count after it moved; one with more holds
// too many: the file is refused naming it, as the program opens it.
TEST_F(XyScanFiles, AFieldLineNarrowerThanTheOthersRefusesTheFile) {
    // A long line is quoted by its first 100 characters.
    const auto Quoted = [](const std::string& line) {
        const std::string text = Trim(line);
        return text.size() <= 100 ? text : text.substr(0, 100) + "\u2026";
    };
    const auto fields = [](int first, int n) {
        std::string line;
        for (int i = 0; i < n; ++i) line += FormatIntWidth(first + i, 7) + ".";
        return line;
    };
    const struct {
        const char* ext;
        std::vector<int> widths;
        int named;  // the refused file's line, 0: opens with every count
        Res words;
        int digitsLine = 0;  // a line (counted from 1 among the count lines) of a million digits
    } cases[] = {
        {".PRO", {9, 10}, 2, Res::CountLineTooFewCounts},
        {".PRO", {10, 9, 10, 4}, 3, Res::CountLineTooFewCounts},
        {".PRO", {10, 10, 9, 5}, 4, Res::CountLineTooFewCounts},
        {".DAT", {6, 6, 5, 6}, 4, Res::CountLineTooFewCounts},
        {".LHP", {10, 10, 12}, 4, Res::CountLineTooManyCounts},
        {".PRO", {10, 11, 10, 4}, 3, Res::CountLineTooManyCounts},
        {".PRO", {7, 3, 3}, 3, Res::CountLineTooFewCounts},
        // Two widths as common before the last line: the writer's ten lines settle it.
        {".PRO", {10, 11, 4}, 3, Res::CountLineTooManyCounts},
        {".DAT", {10, 11, 5}, 3, Res::CountLineTooManyCounts},
        {".LHP", {11, 10, 5}, 2, Res::CountLineTooManyCounts},
        {".LHP", {10, 9, 5}, 3, Res::CountLineTooFewCounts},
        {".PRO", {10, 12}, 3, Res::CountLineTooManyCounts},
        {".LHP", {10, 0, 5}, 3, Res::CountLineTooManyCounts, 2},
        {".DAT", {8, 9, 3}, 2, Res::CountLineTooFewCounts},  // no writer's width among them: the wider
        {".PRO", {10, 10, 4}, 0, Res::CountLine},
        {".PRO", {7, 7, 7, 7}, 0, Res::CountLine},
        {".DAT", {3, 3, 3, 1}, 0, Res::CountLine},
        {".LHP", {9, 5}, 0, Res::CountLine},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = {std::string("  10.000   0.020") + (std::string(c.ext) == ".PRO" ? "" : "  11.000")};
        int n = 0;
        for (const int w : c.widths) {
            lines.push_back(static_cast<int>(lines.size()) == c.digitsLine ? std::string(1000000, '1') : fields(100 + n, w));
            n += w;
        }
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        SCOPED_TRACE(std::string(c.ext) + "\n" + text);
        notifier.Clear();
        const std::string path = WriteText(std::string("w") + c.ext, text);
        StagingDocument doc;
        const std::int32_t opened = OpenFile(path, doc, GetUserSettings());
        if (c.named == 0) {
            EXPECT_EQ(opened, 0) << ::testing::PrintToString(notifier.MessageTexts());
            std::vector<std::int32_t> all(static_cast<std::size_t>(n));
            std::iota(all.begin(), all.end(), 100);
            EXPECT_EQ(doc.Scans[0].IOBS, all);
            continue;
        }
        EXPECT_EQ(opened, kStatusReadFailed);
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ReadError(path) + "\rLine " + std::to_string(c.named) + " " + ResText(c.words) +
                                           " " + Quoted(lines[static_cast<std::size_t>(c.named - 1)])});
    }
}

// Digits glued on after a line's last field (no blank or "." between) are fields of their own,
// not decimals of the count before them: the line holds more fields than its block's lines and
// is refused naming it, as the same tail written as "1111111." is; a megabyte of them the same.
TEST_F(XyScanFiles, DigitsGluedOnAfterTheFieldsAreFieldsOfTheirOwn) {
    const auto fields = [](int first, int n) {
        std::string line;
        for (int i = 0; i < n; ++i) line += FormatIntWidth(first + i, 7) + ".";
        return line;
    };
    const auto quoted = [](const std::string& line) {
        const std::string text = Trim(line);
        return text.size() <= 100 ? text : text.substr(0, 100) + "\u2026";
    };
    for (const char* ext : {".DAT", ".LHP", ".PRO"}) {
        for (const std::size_t tail : {std::size_t{8}, std::size_t{1} << 20}) {
            for (const bool last : {false, true}) {
                const std::string header = std::string("  10.000   0.020") + (std::string(ext) == ".PRO" ? "" : "  11.000");
                const std::string glued = fields(110, 10) + std::string(tail, '1');
                std::vector<std::string> lines = {header, fields(100, 10), glued};
                if (!last) lines.push_back(fields(120, 4));
                std::string text;
                for (const std::string& l : lines) text += l + "\r\n";
                SCOPED_TRACE(std::string(ext) + " tail " + std::to_string(tail) + (last ? " last" : ""));
                notifier.Clear();
                const std::string path = WriteText(std::string("glued") + ext, text);
                StagingDocument doc;
                EXPECT_EQ(OpenFile(path, doc, GetUserSettings()), kStatusReadFailed);
                EXPECT_EQ(notifier.MessageTexts(),
                          std::vector<std::string>{ReadError(path) + "\rLine 3 " + ResText(Res::CountLineTooManyCounts) + " " +
                                                   quoted(glued)});
            }
        }
    }
    // Counts written as reals in wider columns are still read whole (a field of them is no count).
    Read(".DAT", WriteText("wide.dat", JoinLines({"10.0 0.02 10.06", "   5479.5   5516.25   12.5   1.5"})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{5480, 5516, 12, 2}));
}

TEST_F(XyScanFiles, FieldsAreReadToTheEndOfTheFileWhateverTheHeaderRange) {
    // The 8-character fields are read to the end of the file: a header range of 3 points
    // followed by 5 counts gives the 5 counts, ending at the last of them.
    Read(".DAT", WriteText("long.dat", JoinLines({"10.0 0.02 10.04", "      1.      2.      3.      4.      5."})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(scan.IOBS, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.08f);
    // Exactly the range's count keeps the header's end.
    Read(".DAT", WriteText("exact.dat", JoinLines({"10.0 0.02 10.04", "      1.      2.      3."})));
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 10.04f);
}

TEST_F(XyScanFiles, ReadFailures) {
    struct Case {
        std::string extension;
        std::string text;
        bool readError;  // else too few points
    };
    const Case cases[] = {
        {".RFL", "start 0.02 20\r\n1 2 3\r\n", true},       // header without numbers
        {".PRO", "10 0\r\n     1.     2.\r\n", true},      // zero step
        {".UDS", "a\r\nb\r\n10 0.02 20 1\r\n1 2 x 4\r\n", true},  // free-format count that is no integer
        {".UDS", "a\r\nb\r\n20 0.02 10 1\r\n1 2 3\r\n", false},  // end before start: no count expected
        {".DAT", "10 0.02 20\r\n      5.\r\n", false},
        {".XYZ", "10 0.02 20\r\n1 2 3\r\n", true},
    };
    for (const Case& c : cases) {
        notifier.Clear();
        const std::string path = WriteText("bad" + c.extension, c.text);
        Read(c.extension, path);
        EXPECT_EQ(status, kStatusReadFailed) << c.text;
        EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{c.readError ? ReadError(path) : TooFewPoints()})
            << c.text;
    }
}

}  // namespace
}  // namespace qv
