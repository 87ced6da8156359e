/*
 * Checks the rules behind entering a user's own reference pattern: cell constraints by crystal
 * system, space group lookup, the making of lines from measured peaks, the accept and RIR dialogs,
 * and the rows of the lines window. The logic is called directly, and a recording notifier gives
 * the answers to questions and keeps the messages. Space groups are read from the program's data
 * folder, while tests that write use a temporary one. The RIR test is built only when an example
 * database is configured.
 */
#include "refdb/UserPatterns.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Anodes.h"
#include "core/ListExport.h"
#include "core/NumberText.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/SpaceGroups.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

const std::string kDataFolder = QV_TEST_DATA_DIR "/../../data/";

class UserPatternsTest : public ::testing::Test {
protected:
    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier install_{notifier_};
};

TEST_F(UserPatternsTest, CrystalSystemLocksTheCell) {
    // Six different values, so that each one copied or overwritten by a rule shows up in the
    // result.
    const CellValues start{4, 5, 6, 80, 85, 95};
    const struct {
        int system;
        CellValues cell;
        CellLocks locks;
    } cases[] = {
        {0, {4, 5, 6, 80, 85, 95}, {false, false, false, false, false, false}},
        {2, {4, 5, 6, 80, 85, 95}, {false, false, false, false, false, false}},
        {3, {4, 5, 6, 90, 90, 90}, {false, false, false, true, true, true}},
        {4, {4, 4, 6, 90, 90, 90}, {false, true, false, true, true, true}},
        {5, {4, 4, 6, 90, 90, 120}, {false, true, false, true, true, true}},
        {6, {4, 4, 4, 80, 80, 80}, {false, true, true, false, true, true}},
        {7, {4, 4, 4, 90, 90, 90}, {false, true, true, true, true, true}},
    };
    // A locked field is one whose value follows from the system or from another field. System 4
    // copies a into b and sets the angles to 90; system 6 copies a into b and c, and alpha 80 into
    // the other two angles. Systems 0 and 2 leave everything free.
    for (const auto& c : cases) {
        CellValues cell = start;
        EXPECT_EQ(ApplyCrystalSystemRule(c.system, cell), c.locks) << c.system;
        EXPECT_EQ(cell, c.cell) << c.system;
    }
}

TEST_F(UserPatternsTest, SpaceGroupFixesTheCrystalSystem) {
    // The search ignores case, and the symbol comes back in the file's spelling rather than the
    // user's.
    const SpaceGroupChoice cubic = ChooseSpaceGroup("f m -3 m", kDataFolder);
    EXPECT_TRUE(cubic.Found);
    EXPECT_EQ(cubic.Symbol, "F M -3 M");  // as the file writes it
    EXPECT_EQ(cubic.Number, 225);
    EXPECT_EQ(cubic.SystemIndex, 7);
    EXPECT_FALSE(cubic.SystemChoosable);
    const SpaceGroupChoice hexagonal = ChooseSpaceGroup("P 63/m m c", kDataFolder);
    EXPECT_EQ(hexagonal.SystemIndex, 5);
    EXPECT_FALSE(hexagonal.SystemChoosable);
    // A trigonal group leaves the choice between its rhombohedral and hexagonal settings.
    const SpaceGroupChoice trigonal = ChooseSpaceGroup("R -3 C", kDataFolder);
    EXPECT_EQ(trigonal.Number, 167);
    EXPECT_TRUE(trigonal.SystemChoosable);
    // An unknown symbol and a blank one are treated alike: nothing found, the system left to the
    // user, and no message.
    for (const char* text : {"X 9 9", "  "}) {
        const SpaceGroupChoice none = ChooseSpaceGroup(text, kDataFolder);
        EXPECT_FALSE(none.Found);
        EXPECT_EQ(none.Number, 0);
        EXPECT_EQ(none.SystemIndex, 0);
        EXPECT_TRUE(none.SystemChoosable);
    }
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(UserPatternsTest, SpaceGroupListReadsWholeRecordsOnly) {
    const std::string bytes = test::ReadFileBytes(kDataFolder + kSpaceGroupFileName);
    // The cut further down needs more than two whole records to work on.
    ASSERT_GT(bytes.size(), 3 * kSpaceGroupRecordSize);
    EXPECT_EQ(SpaceGroupSymbols(kDataFolder).size(), bytes.size() / kSpaceGroupRecordSize);
    // Two records and three quarters of a third: the part record is never read.
    test::WriteFileBytes(config_.Path(kSpaceGroupFileName), bytes.substr(0, kSpaceGroupRecordSize * 11 / 4));
    EXPECT_EQ(SpaceGroupSymbols(config_.Folder()), (std::vector<std::string>{"P 1", "P -1"}));
    EXPECT_TRUE(SpaceGroupSymbols(config_.Path("nowhere")).empty());
}

TEST_F(UserPatternsTest, SubfileSummaryAndFormulaHint) {
    EXPECT_EQ(SubfilesSummary(0), "");
    EXPECT_EQ(SubfileDescriptions().size(), 29u);
    // Two bits give two descriptions, each followed by "; ", so the separator also ends the text.
    const std::string both = SubfilesSummary((1 << 0) | (1 << 2));
    EXPECT_EQ(std::count(both.begin(), both.end(), ';'), 2);
    EXPECT_EQ(both.substr(both.size() - 2), "; ");
    // Starts as true so that the false below proves the function has set it.
    bool error = true;
    // The elements are not in the order of the formula; here they follow the atomic number: 6, 8,
    // 20.
    EXPECT_EQ(FormulaHint("CaCO3", error), "Found Elements: C, O, Ca");
    EXPECT_FALSE(error);
    EXPECT_EQ(FormulaHint("", error), "Found Elements: None");
}

// Peaks at 2θ with heights, K-alpha status and included flag (Cu Kα1 1.540598).
struct PeakRow {
    float twoTheta;
    float height;
    // 1 is a Kα1 peak, 2 pure Kα2 and 3 both together; this decides the wavelength for d and
    // whether the peak becomes a line.
    int status;
    bool included;
};
TPeakTable Peaks(const std::vector<PeakRow>& rows) {
    TPeakTable t;
    for (const PeakRow& r : rows) {
        // The table counts from 1, so the number is raised before it is used as an index and entry
        // 0 stays unused.
        const int p = ++t.NOOFPEAKS;
        t.TWOTHETA[p] = r.twoTheta;
        t.PEAKHEIGHT[p] = r.height;
        t.ALPHA2[p] = r.status;
        t.INCLUDED[p] = r.included;
    }
    return t;
}

TEST_F(UserPatternsTest, LinesFromThePeaks) {
    const TPeakTable table = Peaks({{20, 50000, 1, true},
                                    {30, 25000, 3, true},
                                    {30.08f, 1000, 2, true},  // pure Kα2: never a line
                                    {40, -5, 1, false},
                                    {20, 30000, 1, true}});   // the same d as the first peak
    const PeakSource source{&table, 1.540598f, 1.544426f, 0.5f};
    UserPatternInput input;
    TReferencePattern pattern;
    // Five peaks give three lines: the pure Kα2 peak is left out, and the two at 20° fall
    // together.
    ASSERT_EQ(BuildUserPattern(input, source, pattern), 3);
    // The checks below go by index and rely on this order; building alone does not promise it.
    pattern.SortLinesByD();  // by decreasing d
    // Heights up to 50000 become at most 1000; the pair at one d keeps the larger.
    EXPECT_EQ(pattern.GetIntensity(0), 1000);  // 20°
    EXPECT_EQ(pattern.GetIntensity(1), 500);   // 30°: 25000·1000/50000
    EXPECT_EQ(pattern.GetIntensity(2), 0);     // 40°, raised to 0
    EXPECT_FLOAT_EQ(pattern.GetDValue(0), TwoThetaToD(20, 1.540598f));
    // A Kα1+Kα2 peak takes the mean wavelength.
    const float mean = (0.5f * 1.544426f + 1.540598f) / 1.5f;
    EXPECT_FLOAT_EQ(pattern.GetDValue(1), TwoThetaToD(30, mean));
    EXPECT_EQ(pattern.GetH(1), -128);

    // Just below the limit of a 16-bit intensity. Heights are rounded, not cut off: 32767.4
    // becomes 32767 and 120.6 becomes 121.
    const TPeakTable small = Peaks({{20, 32767.4f, 1, true}, {25, 120.6f, 1, true}});
    // The pattern is used again; building replaces the earlier lines instead of adding to them.
    ASSERT_EQ(BuildUserPattern(input, {&small, 1.540598f, 1.544426f, 0.5f}, pattern), 2);
    EXPECT_EQ(pattern.GetIntensity(0), 32767);  // below 32768: unscaled
    EXPECT_EQ(pattern.GetIntensity(1), 121);

    // Only the 40° peak is excluded, which gives 1 line. Of the four included ones, the Kα2 peak
    // drops out and the 20° pair merges, which gives 2.
    input.Use = UsedPeaks::Excluded;
    EXPECT_EQ(BuildUserPattern(input, source, pattern), 1);
    input.Use = UsedPeaks::Included;
    EXPECT_EQ(BuildUserPattern(input, source, pattern), 2);
}

TEST_F(UserPatternsTest, AcceptAsksAndStaysOpenOnEveryRefusal) {
    const TPeakTable table = Peaks({{20, 100, 1, true}});
    const PeakSource source{&table, 1.540598f, 1.544426f, 0.5f};
    UserPatternInput input;
    input.CommonName = "Test phase";
    input.Formula = "Al2O3";
    input.SpaceGroup = "F M -3 M";
    input.Cell = {4, 4, 4, 90, 90, 90};
    TReferencePattern pattern;

    notifier_.Answer(mbCancel);
    EXPECT_FALSE(AcceptUserPattern(input, source, pattern));
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"You really want to add this pattern to the Reference database?"});

    // Both refusals come after the question has been answered with Yes, so the question is message
    // 0 and the reason message 1. The only peak is an included one, so Excluded finds none.
    const struct {
        UsedPeaks use;
        const char* spaceGroup;
        const char* message;
    } refusals[] = {
        {UsedPeaks::Excluded, "F M -3 M", "No peaks for the reference pattern"},
        {UsedPeaks::All, "P 63/M M C1", "The actual length of the string (11) is larger than the allowed length (10)."},
    };
    for (const auto& r : refusals) {
        notifier_.Clear();
        notifier_.Answer(mbYes);
        input.Use = r.use;
        input.SpaceGroup = r.spaceGroup;
        EXPECT_FALSE(AcceptUserPattern(input, source, pattern));
        ASSERT_EQ(notifier_.MessageTexts().size(), 2u);
        EXPECT_EQ(notifier_.MessageTexts()[1], r.message);
    }

    notifier_.Clear();
    // The overlong space group from the loop is still set, and yet no question comes up: the
    // formula is checked before anything is asked.
    input.Formula = "Xx2O3";  // no element: warned, nothing asked
    EXPECT_FALSE(AcceptUserPattern(input, source, pattern));
    EXPECT_EQ(notifier_.Messages(MsgKind::Confirmation).size(), 0u);

    notifier_.Answer(mbYes);
    input.Formula = "Al2O3";
    input.SpaceGroup = "F M -3 M";
    input.Color = "white";
    input.Comment = {"made by hand"};
    ASSERT_TRUE(AcceptUserPattern(input, source, pattern));
    EXPECT_EQ(pattern.GetCommonName(), "Test phase");
    EXPECT_EQ(pattern.GetSpaceGroup(), "F M -3 M");
    EXPECT_EQ(pattern.GetColor(), "white");
    EXPECT_EQ(pattern.GetUserComments(), std::vector<std::string>{"made by hand"});
    // With right angles the volume is simply 4·4·4 = 64.
    EXPECT_NEAR(pattern.GetCellVolume(), 64, 1e-3);
}

#ifdef QV_EXAMPLE_DB_DIR
TEST_F(UserPatternsTest, ModifyRIRClosesTheDialogAfterARefusalAndStaysOpenOnCancel) {
    namespace fs = std::filesystem;
    const std::string folder = config_.Path("db");
    // Works on a copy, because accepted values are written into the database.
    fs::copy(QV_EXAMPLE_DB_DIR, folder, fs::copy_options::recursive);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    TReferencePattern pattern;
    pattern.Assign(db.GetPatternByCode("90-000-0001"));
    EXPECT_EQ(ModifyRIRLabel(pattern), "Modify RIR value of reference pattern: 90-000-0001");

    // A negative value is refused with its message, and the dialog closes; nothing is stored.
    notifier_.Answer(mbYes);
    // The return value says whether the dialog closes, not whether the value was stored: a refused
    // value also gives true.
    EXPECT_TRUE(ModifyRIR(pattern, -1));
    EXPECT_EQ(notifier_.Messages(MsgKind::Error).at(0).text, "The RIR value must be larger than 0.0");
    EXPECT_FLOAT_EQ(pattern.GetRIR(), 0);
    EXPECT_EQ(pattern.GetStatusFlags() & 4u, 0u);
    // Cancel to the question keeps the dialog open.
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(ModifyRIR(pattern, 2));
    EXPECT_FLOAT_EQ(pattern.GetRIR(), 0);
    notifier_.Clear();
    notifier_.Answer(mbYes);
    ASSERT_TRUE(ModifyRIR(pattern, 100));  // the largest the field takes
    EXPECT_FLOAT_EQ(pattern.GetRIR(), 100);
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());

    notifier_.Answer(mbYes);
    ASSERT_TRUE(ModifyRIR(pattern, 2.5f));
    // Bit 4 of the status flags goes with a stored RIR value; after the refused one above it was
    // still clear.
    EXPECT_EQ(pattern.GetStatusFlags() & 4u, 4u);
    // A second database object on the same folder shows that the value reached the files and not
    // just the pattern in memory.
    TReferenceDatabase again;
    again.SetDatabaseName(folder);
    EXPECT_FLOAT_EQ(again.GetPatternByCode("90-000-0001").GetRIR(), 2.5f);
}
#endif

TEST_F(UserPatternsTest, LinesWindowRows) {
    TReferencePattern pattern;
    pattern.SetReferenceCode("00-002-0318");
    for (int i = 0; i < 204; ++i) pattern.AddLine(1.0f + 0.01f * static_cast<float>(i), static_cast<std::int16_t>(i + 1), 1, 0, 0);
    TPDFLinesInfo none;
    const ListGrid rows = PatternLinesRows(&pattern, 1.540598f, none);
    ASSERT_EQ(rows.size(), 205u);
    // The Å and ° signs are single Latin-1 bytes, not UTF-8, and the headings are compared byte
    // for byte.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"No.", "Intensity", "d-spacing [\xC5]", "2Theta [\xB0]", "Matched"}));
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r][4], "No");
    EXPECT_EQ(PatternLinesCaption(&pattern), "Reference Pattern: 00-002-0318");
    EXPECT_EQ(PatternLinesCaption(nullptr), "Reference Pattern: None");
    // Without a pattern there is still one row below the heading.
    EXPECT_EQ(PatternLinesRows(nullptr, 1.54f, none).size(), 2u);

    TReferencePattern three;
    three.AddLine(3.34f, 999, 1, 0, 1);
    three.AddLine(4.26f, 220, 1, 0, 0);
    three.AddLine(1.8179f, 140, 1, 1, 2);
    TPDFLinesInfo info;
    info.Matched = {1, 0};  // fewer flags than lines: the rest "No"
    const ListGrid grid = PatternLinesRows(&three, 1.540598f, info);
    // Rows keep the order in which the lines were added, so 3.34 stands before the larger 4.26.
    // The d value has five decimals and the angle three.
    EXPECT_EQ(grid[1], (std::vector<std::string>{"1", "999", "3.34000", FormatFixed(DToTwoTheta(3.34f, 1.540598f), 3), "Yes"}));
    // The third line has no flag at all, as Matched holds only two, and must not be read beyond
    // its end.
    EXPECT_EQ(grid[3][4], "No");
    const std::string text = GridToText(grid, "\t");
    std::istringstream lines(text);
    int count = 0;
    // Five columns are parted by four tabs, without one at the end of the line. The heading and
    // three lines make four rows, with no blank one after them.
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
    EXPECT_EQ(count, 4);
}

}  // namespace
}  // namespace qv
