// Blocks of counts whose lines carry positions (.PD3, JCAMP-DX, .LST), the fixed records of GSAS
// and the profile loop of a powder CIF, opened as the main window opens them: every layout the
// formats allow opens with every count where it belongs, and damage that would lose or move
// counts refuses the file, naming the line it is in.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "formats/CountPositions.h"
#include "formats/GsasRawFile.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"

namespace qv {
namespace {

class PositionedCounts : public test::OpenedTextScanTest {
protected:

    // Opens Text as a file of that name; the status, with the counts of the working scan and the
    // messages shown.
    std::int32_t Open(const std::string& name, const std::string& text) {
        notifier.Clear();
        path = WriteText(name, text);
        StagingDocument doc;
        const std::int32_t opened = OpenFile(path, doc, GetUserSettings());
        counts = opened == 0 ? doc.Scans[0].IOBS : TDynamicIntegerarray();
        return opened;
    }

    std::string path;
    TDynamicIntegerarray counts;
};

// One .LST group: position (8), two unread, count (6), three unread.
std::string LstGroupText(double position, std::int32_t count) {
    return FormatFixedWidth(position, 8, 3) + "  " + FormatIntWidth(count, 6) + "   ";
}

// A .LST listing of the counts 100, 101, ... from 10 in steps of 0.02, with the given number of
// groups on each data line; Between is put after each data line.
std::string LstListing(const std::vector<int>& groups, const std::string& between = "") {
    std::string text = "1 Listing\r\n  2-Theta   Counts\r\n----------------\r\n";
    int n = 0;
    for (int g : groups) {
        for (int i = 0; i < g; ++i, ++n) text += LstGroupText(10 + 0.02 * n, 100 + n);
        text += "\r\n" + between;
    }
    return text;
}

// A .PD3 file of Count counts 100, 101, ... from 10 in steps of 0.02, with the given number of
// counts on each data line (each line beginning with the angle of its first count).
std::string Pd3Scan(int count, const std::vector<int>& perLine) {
    std::string text = "&SAMPLE IDENT=quartz\r\n&WAVELENGTH=1.540598\r\n&STEP SIZE=0.02\r\n&FIRSTX=10.000\r\n"
                       "&LASTX=" + FloatToStrDecimals(3, static_cast<float>(10 + 0.02 * (count - 1))) +
                       "\r\n&NPOINTS=" + std::to_string(count) + "\r\n&ANODE=Cu\r\n&XYDATA=(X++(Y..Y))\r\n";
    int n = 0;
    for (int k : perLine) {
        text += FormatFixedWidth(10 + 0.02 * n, 7, 3);
        for (int i = 0; i < k; ++i, ++n) text += FormatIntWidth(100 + n, 7) + ".";
        text += "\r\n";
    }
    return text + "&END=\r\n";
}

// A .PD3 file of Count counts 100, 101, ... from 10 in steps of 0.005, its angles written with
// two decimals (too few to tell one count from the next), PerLine counts to a line.
std::string Pd3CoarseScan(int count, const std::vector<int>& perLine) {
    std::string text = "&STEP SIZE=0.0050\r\n&FIRSTX=10.000\r\n&LASTX=" +
                       FloatToStrDecimals(3, static_cast<float>(10 + 0.005 * (count - 1))) + "\r\n&NPOINTS=" +
                       std::to_string(count) + "\r\n&ANODE=Cu\r\n&XYDATA=(X++(Y..Y))\r\n";
    int n = 0;
    for (int k : perLine) {
        text += FormatFixedWidth(10 + 0.005 * n, 6, 2);
        for (int i = 0; i < k; ++i, ++n) text += FormatIntWidth(100 + n, 7) + ".";
        text += "\r\n";
    }
    return text + "&END=\r\n";
}

// A JCAMP-DX scan of Count counts 100, 101, ... from 10 in steps of 0.02, as Pd3Scan lays them out.
std::string JcampScan(int count, const std::vector<int>& perLine) {
    std::string text = "##TITLE= t\r\n##XUNITS= 2Theta\r\n##YUNITS= Counts\r\n##FIRSTX= 10.0000\r\n##LASTX= " +
                       FloatToStrDecimals(4, static_cast<float>(10 + 0.02 * (count - 1))) + "\r\n##NPOINTS= " +
                       std::to_string(count) + "\r\n##XYDATA= (X++(Y..Y))\r\n";
    int n = 0;
    for (int k : perLine) {
        text += FloatToStrDecimals(3, static_cast<float>(10 + 0.02 * n));
        for (int i = 0; i < k; ++i, ++n) text += " " + std::to_string(100 + n);
        text += "\r\n";
    }
    return text + "##END=\r\n";
}

// A powder CIF block whose profile loop has the given data names and values (lines as given).
std::string CifProfile(const std::string& names, const std::string& values) {
    return "data_profile\r\n_pd_meas_2theta_range_min 10\r\n_pd_meas_2theta_range_max 10.08\r\n"
           "_pd_meas_2theta_range_inc 0.02\r\nloop_\r\n" + names + values;
}

const std::string kCifObservedAndCalculated = " _pd_meas_intensity_total\r\n _pd_calc_intensity_total\r\n";

TDynamicIntegerarray CountsFrom100(int n) {
    TDynamicIntegerarray ramp;
    for (int i = 0; i < n; ++i) ramp.push_back(100 + i);
    return ramp;
}

struct LayoutVariant {
    const char* what;
    const char* name;
    std::string text;
    TDynamicIntegerarray counts;
};

// Layouts the formats allow: each opens without a word, with every count where it belongs.
TEST_F(PositionedCounts, LegitimateVariantsOpenWithEveryCount) {
    const TDynamicIntegerarray five = {100, 200, 300, 400, 500};
    const LayoutVariant variants[] = {
        {"a .LST line of two groups between full ones", "a.LST", LstListing({4, 2, 4}), CountsFrom100(10)},
        {"a .LST line of one group and blank lines", "b.LST",
         LstListing({4, 1}, "\r\n") + LstGroupText(10.1, 105) + LstGroupText(10.12, 106) + "\r\n", CountsFrom100(7)},
        {"text after a .LST listing", "c.LST", LstListing({4, 4, 3}) + "\r\nEnd of listing\r\n", CountsFrom100(11)},
        {".PD3 lines of 8, 3, 8 and 1 counts", "a.PD3", Pd3Scan(20, {8, 3, 8, 1}), CountsFrom100(20)},
        {".PD3 lines of 9, then 4 and 2", "b.PD3", Pd3Scan(15, {9, 4, 2}), CountsFrom100(15)},
        {"JCAMP-DX lines of 5, 2 and 5 counts", "a.JDX", JcampScan(12, {5, 2, 5}), CountsFrom100(12)},
        {".PD3 lines of 8, 6 and 6 counts at angles of two decimals", "c.PD3", Pd3CoarseScan(20, {8, 6, 6}),
         CountsFrom100(20)},
        {"CIF rows across lines in any grouping", "a.CIF",
         CifProfile(kCifObservedAndCalculated, "100 90\r\n200\r\n190 300 290\r\n400 390 500 490\r\n"), five},
        {"CIF values not given", "b.CIF",
         CifProfile(kCifObservedAndCalculated, "100 ?\r\n200 .\r\n300 290\r\n400 ?\r\n500 490\r\n"), five},
        {"CIF comment lines inside the loop", "c.CIF",
         CifProfile(kCifObservedAndCalculated, "# measured, calculated\r\n100 90\r\n200 190\r\n# the peak\r\n300 290\r\n"
                                     "400 390 # its flank\r\n500 490\r\n"),
         five},
        {"CIF standard uncertainties", "d.CIF",
         CifProfile(" _pd_meas_intensity_total\r\n", "100(10)\r\n200(14)\r\n300(17)\r\n400(20)\r\n500(22)\r\n"), five},
    };
    for (const LayoutVariant& v : variants) {
        SCOPED_TRACE(v.what);
        EXPECT_EQ(Open(v.name, v.text), 0) << ::testing::PrintToString(notifier.MessageTexts());
        EXPECT_EQ(counts, v.counts);
        EXPECT_TRUE(notifier.MessageTexts().empty()) << ::testing::PrintToString(notifier.MessageTexts());
    }
}

struct LayoutDamage {
    const char* what;
    const char* name;
    std::string text;
    std::string said;  // the reason the refusal gives after its first line
};

// The text of line Number (from 1) of Text, trimmed.
std::string TextOfLine(const std::string& text, int number) {
    std::size_t at = 0;
    for (int l = 1; l < number; ++l) at = text.find('\n', at) + 1;
    return Trim(text.substr(at, text.find('\n', at) - at));
}

std::string NamedLine(int number, Res words, const std::string& text) {
    return "Line " + std::to_string(number) + " " + ResText(words) + " " + TextOfLine(text, number);
}

// The refusal of line Number, whose first position does not follow line Previous.
std::string PositionBreak(int number, int previous, const std::string& text) {
    return "Line " + std::to_string(number) + " " + ResText(Res::CountLinePositionBreaks) + " " +
           std::to_string(previous) + ": " + TextOfLine(text, number);
}

// The refusal of the end label at line Number, where the counts end after Read of Count.
std::string CountsEndAt(int number, int read, int count, const std::string& text) {
    return "Line " + std::to_string(number) + " " + ResText(Res::CountLineEndsCounts) + " " + std::to_string(read) + " " +
           ResText(Res::CountLineEndsCountsOf) + " " + std::to_string(count) + ": " + TextOfLine(text, number);
}

// Damage that lost, added or spoilt a count: the file is refused with one message that names the
// damaged line and says no more (no guess at what the file looks like: it was read as what it
// is, a listing of number columns).
TEST_F(PositionedCounts, DamageIsRefusedNamingItsLine) {
    std::string gsas;
    {
        TMeasurementParameter scan25 = scan;
        scan25.STARTPOSITIONORG = 10;
        scan25.STEP = 0.02f;
        scan25.IOBS = CountsFrom100(25);
        std::int32_t written = -1;
        ExportGSASRAW(config.Path("g.RAW"), scan25, options, written);
        ASSERT_EQ(written, 0);
        gsas = test::ReadFileBytes(config.Path("g.RAW"));
    }
    // The first record (line 3) with a count too many: a line of 88 characters.
    std::string gsasExtra = gsas;
    gsasExtra.insert(gsasExtra.find("\r\n", gsasExtra.find("\r\n", gsasExtra.find("\r\n") + 2) + 2), "     777");

    std::string pd3Lost = Pd3Scan(20, {8, 8, 4});
    pd3Lost.erase(pd3Lost.find("    101."), 8);  // the first line holds 7 counts
    std::string pd3LastLost = Pd3Scan(20, {8, 8, 4});
    pd3LastLost.erase(pd3LastLost.find("    119."), 8);
    const std::string pd3EarlyEnd = Pd3Scan(20, {8, 4});  // the header's 20, the data end after 12
    std::string pd3KeyAmongData = Pd3Scan(20, {8, 8, 4});
    pd3KeyAmongData.insert(pd3KeyAmongData.find(" 10.160"), "&COMMENT=second run\r\n");
    std::string pd3Split = Pd3Scan(20, {8, 8, 4});
    pd3Split.replace(pd3Split.find("    109."), 8, "  1  09.");  // one count read as two
    std::string jcampLastLost = JcampScan(12, {5, 5, 2});
    jcampLastLost.erase(jcampLastLost.find(" 111"), 4);
    std::string lstLost = LstListing({4, 4, 4, 4});
    lstLost.erase(lstLost.find(LstGroupText(10.1, 105)), 19);  // a group lost in the middle of line 5
    std::string lstLostAtEnd = LstListing({4, 4, 4, 4});
    lstLostAtEnd.erase(lstLostAtEnd.find(LstGroupText(10.14, 107)), 19);  // the last group of line 5
    std::string lstNoPosition = LstListing({4, 4, 4, 4});
    lstNoPosition.replace(lstNoPosition.find(LstGroupText(10.1, 105)), 8, std::string(8, ' '));

    // .UXD position and count pairs from 10 in steps of 0.02, five pairs missing: on lines of one
    // pair (6 to 10 missing), and on lines of two (5 to 9 missing, so the gap falls within a line).
    std::string uxdJump = "_FILEVERSION=1\r\n_START=10.000\r\n_STEPSIZE=0.020\r\n_2THETACPS\r\n";
    std::string uxdJumpInLine = uxdJump;
    for (int i = 0; i < 16; ++i) {
        const std::string pair = FormatFixed(10 + 0.02 * i, 3) + " " + std::to_string(100 + i);
        if (i < 6 || i > 10) uxdJump += pair + "\r\n";
        if (i < 5 || i > 9) uxdJumpInLine += pair + (i % 2 == 0 ? " " : "\r\n");
    }

    const std::string cifTwoColumns =
        CifProfile(kCifObservedAndCalculated, "100 90\r\n200 190\r\n2x9 290\r\n400 390\r\n500 490\r\n");
    const std::string cifOneColumn = CifProfile(" _pd_meas_intensity_total\r\n", "100\r\n200\r\n2x9\r\n400\r\n500\r\n");
    const std::string cifRowLost = CifProfile(kCifObservedAndCalculated, "100 90\r\n200 190\r\n300\r\n400 390\r\n500 490\r\n");

    const LayoutDamage cases[] = {
        {"a GSAS record of eleven counts", "g.RAW", gsasExtra, NamedLine(3, Res::CountLineTooManyCounts, gsasExtra)},
        {"a .PD3 line that lost a count", "a.PD3", pd3Lost, PositionBreak(10, 9, pd3Lost)},
        // A last line shorter than the others is the last: the data end at the label.
        {"a .PD3 last line that lost a count", "b.PD3", pd3LastLost, CountsEndAt(12, 19, 20, pd3LastLost)},
        {"a .PD3 block that ends early", "e.PD3", pd3EarlyEnd, CountsEndAt(11, 12, 20, pd3EarlyEnd)},
        {"a .PD3 key line among the data", "f.PD3", pd3KeyAmongData,
         NamedLine(10, Res::CountLineHoldsNoCounts, pd3KeyAmongData)},
        {"a .PD3 count split in two", "c.PD3", pd3Split, PositionBreak(11, 10, pd3Split)},
        {"a JCAMP-DX last line that lost a count", "a.JDX", jcampLastLost,
         CountsEndAt(11, 11, 12, jcampLastLost)},
        {"a .LST group lost inside a line", "a.LST", lstLost,
         "Line 5 " + ResText(Res::CountLinePositionBreaksLine) + " " + TextOfLine(lstLost, 5)},
        {"a .LST group lost at the end of a line", "b.LST", lstLostAtEnd, PositionBreak(6, 5, lstLostAtEnd)},
        {".UXD pairs whose positions jump", "a.UXD", uxdJump, PositionBreak(11, 10, uxdJump)},
        {".UXD pairs whose positions jump within a line", "b.UXD", uxdJumpInLine,
         "Line 7 " + ResText(Res::CountLinePositionBreaksLine) + " " + TextOfLine(uxdJumpInLine, 7)},
        {"a .LST count without its position", "c.LST", lstNoPosition,
         NamedLine(5, Res::CountLineCountWithoutPosition, lstNoPosition)},
        {"a CIF count that is no number beside a calculated one", "a.CIF", cifTwoColumns,
         NamedLine(10, Res::CountLineValueNoCount, cifTwoColumns)},
        {"a CIF count that is no number in a loop of counts", "b.CIF", cifOneColumn,
         NamedLine(9, Res::CountLineValueNoCount, cifOneColumn)},
    };
    for (const LayoutDamage& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Open(c.name, c.text), 0);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ReadError(path) + kCR + c.said});
    }

    // A CIF row that lost a value is named by the line of the row.
    SCOPED_TRACE("a CIF row that lost a value");
    EXPECT_NE(Open("c.CIF", cifRowLost), 0);
    const std::vector<std::string> texts = notifier.MessageTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind(ResText(Res::CifCouldNotParseFile) + ": " + path + ", line 10: ", 0), 0u) << texts[0];
    EXPECT_TRUE(texts[0].ends_with(": 300")) << texts[0];
}

// Positions written with too few decimals to tell one count from the next still tell a line
// whose position lies far off (its text overwritten by other digits); a block at such positions
// that ends short of its header's count names the one line that lost what it lacks, one with a
// count too many the one line that holds it; a line longer than the format's lines is named for
// that.
TEST_F(PositionedCounts, CoarsePositionsStillTellALineThatDoesNotFollow) {
    std::string lst = LstListing({4, 4, 4, 4});
    lst.replace(lst.find(LstGroupText(10.16, 108)), 8, "    9999");  // the first position of line 6
    std::string pd3 = Pd3CoarseScan(24, {8, 8, 8});
    pd3.replace(pd3.find(" 10.04"), 6, "  9999");  // the angle of line 8
    std::string jcamp = JcampScan(12, {4, 4, 4});
    jcamp.replace(jcamp.find("10.080"), 6, "9999");  // the position of line 9
    std::string pd3Short = Pd3CoarseScan(24, {8, 8, 8});
    pd3Short.erase(pd3Short.find("    109."), 8);  // line 8 holds 7 counts, the block 23
    std::string pd3Ten = Pd3Scan(20, {10, 10});
    std::string pd3Long = Pd3CoarseScan(24, {8, 8, 8});
    pd3Long.insert(pd3Long.find("    109."), "    555.");  // line 8 holds 9 counts, the block 25
    const LayoutDamage cases[] = {
        {"a .LST position overwritten", "d.LST", lst, PositionBreak(6, 5, lst)},
        {"a .PD3 angle overwritten", "d.PD3", pd3, PositionBreak(8, 7, pd3)},
        {"a JCAMP-DX position overwritten", "b.JDX", jcamp, PositionBreak(9, 8, jcamp)},
        {"a .PD3 block short of its count at coarse angles", "e.PD3", pd3Short,
         NamedLine(8, Res::CountLineTooFewCounts, pd3Short)},
        {".PD3 lines of ten counts", "f.PD3", pd3Ten, NamedLine(9, Res::CountLineTooManyForFormat, pd3Ten)},
        {"a .PD3 block a count long at coarse angles", "g.PD3", pd3Long,
         NamedLine(8, Res::CountLineTooManyCounts, pd3Long)},
    };
    for (const LayoutDamage& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Open(c.name, c.text), 0) << ::testing::PrintToString(counts);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ReadError(path) + kCR + c.said});
    }
}

// The peak top of a real powder CIF spoilt: refused naming its line, not read as 0.
TEST_F(PositionedCounts, ARealCifWithASpoiltPeakTopIsRefused) {
    std::string text = test::ReadFileBytes(test::SharedScan("ALUMINA.cif"));
    ASSERT_EQ(Open("alumina.cif", text), 0);
    std::size_t top = 0;
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[top]) top = i;
    // The row of the top: the loop's rows follow its four data names, one row a line.
    const std::size_t names = text.find("_pd_calc_intensity_total", text.find("_pd_meas_intensity_total"));
    std::size_t at = text.find('\n', names) + 1;
    for (std::size_t i = 0; i < top; ++i) at = text.find('\n', at) + 1;
    const std::size_t value = text.find_first_not_of(' ', at);
    ASSERT_EQ(text.substr(value, std::to_string(counts[top]).size()), std::to_string(counts[top]));
    text.replace(value, 3, "2x9");
    const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;

    EXPECT_NE(Open("alumina.cif", text), 0);
    const std::vector<std::string> texts = notifier.MessageTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], ReadError(path) + kCR + NamedLine(line, Res::CountLineValueNoCount, text));
}


// A count beyond what a scan holds (a 32-bit count) would be clamped to another count without a
// word: in every text reader it refuses the file as a value that is no count, naming its line,
// wherever the line stands in the block. A count the scan holds still opens.
TEST_F(PositionedCounts, ACountBeyondWhatAScanHoldsIsRefusedNamingItsLine) {
    const std::string digits(300, '9');
    const std::string big = "3000000000";
    const auto replaced = [](std::string text, const std::string& what, const std::string& with) {
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? text : text.replace(at, what.size(), with);
    };
    const auto named = [](int number, const std::string& text) {
        std::size_t at = 0;
        for (int l = 1; l < number; ++l) at = text.find('\n', at) + 1;
        return "Line " + std::to_string(number) + " " + ResText(Res::CountLineValueNoCount) + " " +
               QuotedLine(text.substr(at, text.find('\n', at) - at));
    };
    std::string fields, bigFields;
    for (int i = 0; i < 10; ++i) fields += FormatIntWidth(100 + i, 7) + ".";
    bigFields = fields.substr(0, 24) + " " + big + fields.substr(32);
    std::string seifert = "*********************************** zero page **********************************\r\n";
    for (int i = 0; i < 8; ++i) seifert += "x\r\n";
    seifert += "**************************** powder data of interval   1 ***********************\r\n"
               "              10.000      10.100          0.020\r\n1\r\n2\r\n" + big + "\r\n4\r\n5\r\n6\r\n";
    const LayoutDamage cases[] = {
        {"JCAMP-DX, last line", "a.JDX", replaced(JcampScan(11, {5, 5, 1}), " 110", " " + digits), ""},
        {"JCAMP-DX, first line", "b.JDX", replaced(JcampScan(11, {5, 5, 1}), " 102", " " + big), ""},
        {".PD3, last line", "a.PD3", replaced(Pd3Scan(20, {8, 8, 4}), "    119.", " " + big + "."), ""},
        {".PD3, first line", "b.PD3", replaced(Pd3Scan(20, {8, 8, 4}), "    101.", " " + digits), ""},
        {".UXD", "a.UXD", "_START=10\r\n_STEPSIZE=0.02\r\n_COUNTS\r\n1 2 3 4\r\n5 6 7 " + big + "\r\n", ""},
        {"Seifert .ASC", "s.ASC", seifert, ""},
        {".UDS", "a.UDS", "h1\r\nh2\r\n10 0.02 10.22 30\r\n1 2 3 4\r\n5 6 7 " + big + "\r\n9 10 11 12\r\n", ""},
        {".RFL", "a.RFL", "  10.000   0.020  10.100      30\r\n1 2 3\r\n4 5 " + digits + "\r\n", ""},
        {".DAT fields", "a.DAT", "  10.000   0.020  10.380\r\n" + fields + "\r\n" + bigFields + "\r\n", ""},
        {".PRO fields, last line", "a.PRO", "  10.000   0.020\r\n" + fields + "\r\n" + fields.substr(0, 16) + " " + digits + "\r\n", ""},
        // A .LST count of seven digits runs into the unread columns: read from its six, it would
        // lose its last digit.
        {".LST count of seven digits", "a.LST", replaced(LstListing({4, 4}), LstGroupText(10.1, 105), "  10.100  1234567  "), ""},
        {".LST last count running on", "b.LST", replaced(LstListing({4, 4}), "     107   ", "     107" + digits), ""},
    };
    const int lines[] = {10, 8, 11, 9, 5, 14, 5, 3, 3, 3, 5, 5};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const LayoutDamage& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_NE(Open(c.name, c.text), 0) << ::testing::PrintToString(counts);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ReadError(path) + kCR + named(lines[i], c.text)});
    }
    // The largest count a scan holds opens.
    EXPECT_EQ(Open("held.JDX", replaced(JcampScan(11, {5, 5, 1}), " 110", " 2147483647")), 0);
    ASSERT_EQ(counts.size(), 11u);
    EXPECT_EQ(Open("held.UDS", "h1\r\nh2\r\n10 0.02 10.06 30\r\n1 2 3 2147483647\r\n"), 0);
    EXPECT_EQ(counts.size(), 4u);
}

// A CIF profile value read as a single that no count can be (3000000000) is refused as a value
// that is no count, naming its line, in one loop (read column by column) and in several (read row
// by row), as in the other text readers. The largest count a scan holds still opens: the single
// nearest to it is 2^31, which stands for it.
TEST_F(PositionedCounts, ACifCountBeyondWhatAScanHoldsIsRefusedNamingItsLine) {
    const std::string names = kCifObservedAndCalculated + " _pd_proc_intensity_bkg_calc\r\n";
    const std::string oneColumn = CifProfile(" _pd_meas_intensity_total\r\n", "100\r\n200\r\n3000000000\r\n400\r\n500\r\n");
    const std::string calculated = CifProfile(names, "100 90 1\r\n200 190 2\r\n300 -3000000000 3\r\n400 390 4\r\n500 490 5\r\n");
    const std::string background = CifProfile(names, "100 90 1\r\n200 190 2\r\n300 290 3\r\n400 390 1e12\r\n500 490 5\r\n");
    const std::string twoLoops = CifProfile(" _pd_meas_intensity_total\r\n", "100\r\n200\r\n300\r\n400\r\n500\r\n") +
                                 "loop_\r\n _pd_calc_intensity_total\r\n90\r\n190\r\n4e9\r\n390\r\n490\r\n";
    const LayoutDamage cases[] = {
        {"a count in a loop of counts", "a.CIF", oneColumn, NamedLine(9, Res::CountLineValueNoCount, oneColumn)},
        {"a calculated count beside a measured one", "b.CIF", calculated,
         NamedLine(11, Res::CountLineValueNoCount, calculated)},
        {"a background", "c.CIF", background, NamedLine(12, Res::CountLineValueNoCount, background)},
        {"a calculated count in a loop of its own", "d.CIF", twoLoops, NamedLine(16, Res::CountLineValueNoCount, twoLoops)},
    };
    for (const LayoutDamage& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Open(c.name, c.text), 0) << ::testing::PrintToString(counts);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{ReadError(path) + kCR + c.said});
    }
    for (const std::string& largest : {std::string("2147483647"), std::string("-2147483648")}) {
        SCOPED_TRACE(largest);
        EXPECT_EQ(Open("held.CIF", CifProfile(" _pd_meas_intensity_total\r\n", "100\r\n200\r\n" + largest + "\r\n400\r\n500\r\n")), 0);
        EXPECT_EQ(counts, (TDynamicIntegerarray{100, 200, std::stoi(largest), 400, 500}));
    }
}

// A .LST listing takes its step from the first two groups of its first data line: a first line
// of one group gives none, and the listing is refused naming that line; a listing of one count
// is a file without data points.
TEST_F(PositionedCounts, ALstWhoseFirstLineHoldsOneGroupIsRefusedNamingIt) {
    const std::string text = LstListing({1, 4, 4});
    EXPECT_NE(Open("one.LST", text), 0);
    EXPECT_EQ(notifier.MessageTexts(),
              std::vector<std::string>{ReadError(path) + kCR + NamedLine(4, Res::CountLineNoStep, text)});
    EXPECT_NE(Open("single.LST", LstListing({1})), 0);
    EXPECT_EQ(test::FirstLines(notifier.MessageTexts()), std::vector<std::string>{ResText(Res::NoDataPointsFoundInFile)});
}

// An X-Y file whose first line begins with "1" (a scan from 10 degrees) is read where that line
// is the extension's own header; a listing's first line ("1" alone at its start, or text), a
// header that is not the extension's, and a format whose header follows skipped lines are
// refused as before.
TEST_F(PositionedCounts, AnXyFileWhoseHeaderBeginsWithOneOpens) {
    std::string fields;
    for (int i = 0; i < 10; ++i) fields += FormatIntWidth(100 + i, 7) + ".";
    struct Case {
        const char* name;
        std::string text;
        std::size_t counts;  // 0: refused as a format not supported
    };
    const Case cases[] = {
        {"ten.DAT", "10.0 0.02 10.18\r\n" + fields + "\r\n", 10},
        {"ten.LHP", "10.000   0.020  10.180\r\n" + fields + "\r\n", 10},
        {"ten.PRO", "10.000   0.020\r\n" + fields + "\r\n", 10},
        {"ten.RFL", "10.0 0.02 10.1 30\r\n1 2 3 4 5 6\r\n", 6},
        {"listing.DAT", LstListing({4, 4}), 0},
        {"mark.PRO", "1 0.02\r\n" + fields + "\r\n", 0},
        {"mark.DAT", "1 0.02 20.0\r\n" + fields + "\r\n", 0},
        {"four.DAT", "10.0 0.02 20.0 30\r\n" + fields + "\r\n", 0},
        {"falling.DAT", "10.0 0.02 5.0\r\n" + fields + "\r\n", 0},
        {"text.RFL", "1 RFL 0.02 20\r\n1 2 3 4 5 6\r\n", 0},
        {"skipped.UDS", "10 UDS2\r\ncomment\r\n10 0.02 10.1 1\r\n1 2 3 4 5 6\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t status = Open(c.name, c.text);
        if (c.counts == 0) {
            EXPECT_EQ(status, 99);
            EXPECT_EQ(test::FirstLines(notifier.MessageTexts()),
                      std::vector<std::string>{ResText(Res::FileFormatNotSupported)});
        } else {
            EXPECT_EQ(status, 0) << ::testing::PrintToString(notifier.MessageTexts());
            EXPECT_EQ(counts.size(), c.counts);
        }
    }
}

// A position is read with one scan of its digits where it is short fixed-point text; every text
// must give what the full number reader and HalfLastDecimal give, to the bit, and a text that
// does not convert must leave both values alone.
TEST(PositionText, ReadAsTheNumberReaderReadsIt) {
    const char* const texts[] = {
        "10.020", "0.3", "8.123", "1.005", "29.99", "-0.000", "-12.5", "+5", "1.", ".5", "0",
        "123456789012345", "12345678.9012345", "1234567890123456", "0.1234567890123456789", "1e3", "1.5E-2",
        "  7.25", "\t7.25", "7.25 ", "", ".", "-", "+", "+-1", "1.2.3", "1,5", "nan", "inf", "1e400", "1e", "9x",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        double expected = -7, position = -7, half = -7;
        const bool converts = TryStrToFloatPoint(text, expected);
        ASSERT_EQ(TryStrToPosition(text, position, half), converts);
        if (!converts) {
            EXPECT_EQ(position, -7);
            EXPECT_EQ(half, -7);
            continue;
        }
        EXPECT_EQ(position, expected);
        EXPECT_EQ(std::signbit(position), std::signbit(expected));
        EXPECT_EQ(half, HalfLastDecimal(text));
    }
}

}  // namespace
}  // namespace qv
