/*
 * Covers the helpers that work on a list of accepted patterns: label texts, sorting, copying,
 * shifting entries and loading patterns by reference code. The first tests build their entries in
 * memory. The loading tests use a fixture that writes a small database of six patterns into a
 * temporary folder and records the notifications. They run the loader repeatedly on one list,
 * because its main duty is to merge: entries already held keep what the user chose, while new ones
 * are read from the database, numbered and coloured.
 */
#include "refdb/PatternListUtils.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Anodes.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Each entry owns a new pattern. The order number is set apart from the code, so sorting by number
// can be told from sorting by code.
TAcceptedPattern Item(const std::string& code, std::int32_t number) {
    TAcceptedPattern item;
    item.Pattern = NewReferencePattern();
    item.Pattern->SetReferenceCode(code);
    item.OrderNumber = number;
    return item;
}

TEST(PatternListUtils, LabelTexts) {
    TAcceptedPattern item = Item("00-002-0318", 1);
    item.Pattern->SetMineralName("Quartz");
    item.Pattern->SetQualityMark(1);
    item.Pattern->SetRIRValue(3.4f);
    item.Score = 0.8349;
    item.MatchedLines = 12;
    item.TotalLines = 30;
    item.StrongUnmatchedLines = 2;
    item.ScaleFactor = 0.5;
    item.Displacement = 0.0125;
    item.DeltaDOverD = 1.5;
    item.SpecimenDisplacement = 12.3456;
    item.SemiQuant = 40;
    item.VISIBLE = true;
    // Labels round and pad their numbers: 0.8349 gives 83, and 0.0125 gives 0.01 in a field of
    // seven characters. The units are single Windows-1252 bytes: \xB0 the degree sign, \x89 per
    // mille, \xB5 micro. The degree literal is split in two because a hex escape takes in each hex
    // digit that follows, so "\xB02" would be read as one character.
    const struct {
        EnmPatternListEntry column;
        const char* text;
    } cases[] = {{leScore, "83 [%]"},
                 {leMatchedPeaks, "ML: 12"},
                 {leTotalPeaks, "TL: 30"},
                 {leStrongUnmatchedPeaks, "SUL: 2"},
                 {leScaleFactor, "x   0.50"},
                 {leDisplacement, "   0.01 [\xB0" "2Th.]"},
                 {leDeltad_d, "  1.500 [\x89]"},
                 {leSpecDispl, " 12.346 [\xB5m]"},
                 {leSemiQuant, "SQ:   40.00 [%]"},
                 {leRIR, "RIR:    3.40"},
                 {leVisible, "Visible: True"},
                 {leQualityMark, "Q: \"S\""},
                 {leMineralName, "Quartz"},
                 {leRefCode, "00-002-0318"}};
    for (const auto& c : cases) EXPECT_EQ(GetPatternLabelText(item, c.column), c.text) << static_cast<int>(c.column);
    // Negative scores stand for a status. A known one gives its text; -50 has none and gives an
    // empty label instead of a percentage.
    item.Score = -5;
    EXPECT_EQ(GetPatternLabelText(item, leScore), "Already Accepted");
    item.Score = -50;
    EXPECT_EQ(GetPatternLabelText(item, leScore), "");
    // The status is added to the quality label and does not replace it.
    item.Pattern->SetStatusFlags(2);
    EXPECT_EQ(GetPatternLabelText(item, leQualityMark), "Q: \"S\";UD");
    // Without a pattern the label is empty; the call must not dereference the null pointer.
    item.Pattern.reset();
    EXPECT_EQ(GetPatternLabelText(item, leMineralName), "");
}

TEST(PatternListUtils, CopySortAndShift) {
    TSearchParameter list;
    list.TMIN = 5;
    list.TMAXORG = 80;
    // Deliberately out of order, with each code ending in its order number, so the codes show
    // where an entry went.
    for (int n : {3, 1, 2}) list.Patterns.push_back(Item("00-000-000" + std::to_string(n), n));
    // Visibility belongs to the entry with number 3 and must travel with it when the list is
    // sorted.
    list.Patterns[0].VISIBLE = true;
    SortPatternListByNumber(list);
    EXPECT_EQ(list.Patterns[0].Pattern->GetReferenceCode(), "00-000-0001");
    EXPECT_EQ(GetNoOfVisiblePatterns(list), 1);

    TSearchParameter copy;
    CopyPatternList(list, copy);
    EXPECT_EQ(copy.TMIN, 5);
    EXPECT_EQ(copy.TMAXORG, 80);
    ASSERT_EQ(copy.Patterns.size(), 3u);
    // The two lists must not share a pattern, or freeing or changing one would affect the other.
    // The code checked next shows that the clone has the same content.
    EXPECT_NE(copy.Patterns[2].Pattern.get(), list.Patterns[2].Pattern.get());  // a clone
    EXPECT_EQ(copy.Patterns[2].Pattern->GetReferenceCode(), "00-000-0003");

    // Entries move one slot towards the front: numbers 1, 2, 3 become 2, 3 and an emptied slot.
    // The pattern is handed over, not copied, which is why the last slot ends up null.
    ShiftPatternItemsDown(copy.Patterns, 2, 0);
    EXPECT_EQ(copy.Patterns[0].OrderNumber, 2);
    EXPECT_EQ(copy.Patterns[1].OrderNumber, 3);
    EXPECT_EQ(copy.Patterns[2].Pattern, nullptr);  // the last slot has handed its pattern on
    // The reverse move, towards the back: slot 1 goes to slot 2, then slot 0 to slot 1. It has to
    // begin at the far end, or an entry would be overwritten before it had moved.
    ShiftPatternItemsUp(copy.Patterns, 2, 0);
    EXPECT_EQ(copy.Patterns[2].OrderNumber, 3);
    EXPECT_EQ(copy.Patterns[1].Pattern->GetReferenceCode(), "00-000-0002");
    EXPECT_EQ(copy.Patterns[0].Pattern, nullptr);  // the gap

    // Releases the patterns but keeps the entries, so the list's size does not change.
    FreePatternListPatterns(list);
    EXPECT_EQ(list.Patterns.size(), 3u);
    EXPECT_EQ(list.Patterns[0].Pattern, nullptr);
}

class LoadPatternsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = config_.Path("db");
        auto db = TReferenceDatabase::CreateNew(folder_, "");
        TReferencePattern p;
        // Each pattern has two lines, one of them at d = 1 + 0.1n, so higher numbers have larger
        // spacings. The object is reused and cleared first, so each pattern starts afresh.
        for (int n = 1; n <= 6; ++n) {
            p.Clear();
            p.SetReferenceCode("00-000-000" + std::to_string(n));
            p.AddLine(2.0f + static_cast<float>(n), 100, 0, 0, 0);
            p.AddLine(1.0f + 0.1f * static_cast<float>(n), 50, 0, 0, 0);
            db->AddPattern(p);
        }
        // The writing database is closed before db_ is pointed at the same folder.
        db->Close();
        db_.SetDatabaseName(folder_);
        // These are the program's own settings. The loader gets its settings as an argument, so
        // the values here serve to show which of the two it used.
        GetUserSettings().VisibleMatches = 2;
        for (int i = 0; i < 8; ++i) GetUserSettings().SetWheelColor(i, 100 + i);
        notifier_.Clear();  // the progress of the index rebuild
    }
    // The order of these members matters, because they are destroyed in reverse. The database goes
    // first, then the installed notifier, then the recorder it refers to, and the temporary folder
    // last.
    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier install_{notifier_};
    std::string folder_;
    TReferenceDatabase db_;
};

TEST_F(LoadPatternsTest, VisibilityAndColoursComeFromTheSettingsGiven) {
    // The program's settings show 2 patterns in colours 100 ...; the settings given differ.
    const struct {
        std::int32_t visibleMatches;
        std::int32_t firstColour;
        int visible;
    } cases[] = {{0, 200, 0}, {1, 300, 1}, {5, 400, 3}};
    // The number shown is the smaller of the setting and the patterns loaded: a setting of 5 with
    // three codes gives 3. The first colours 200, 300 and 400 cannot be confused with the
    // program's 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibleMatches);
        TUserSettings own;
        own.VisibleMatches = c.visibleMatches;
        for (int i = 0; i < 8; ++i) own.SetWheelColor(i, c.firstColour + i);
        TSearchParameter list;
        ClearPatternList(list);
        LoadPatternsIntoPatternList(db_, {"00-000-0001", "00-000-0002", "00-000-0003"}, list, 1.540598f, own);
        ASSERT_EQ(list.Patterns.size(), 3u);
        EXPECT_EQ(GetNoOfVisiblePatterns(list), c.visible);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Patterns[static_cast<std::size_t>(i)].LINECOLOR, c.firstColour + i);
        FreePatternListPatterns(list);
    }
    // Loading must leave the program's settings as they were.
    EXPECT_EQ(GetUserSettings().VisibleMatches, 2);
}

TEST_F(LoadPatternsTest, RebuildsFromCodes) {
    const float lambda = 1.540598f;
    TSearchParameter list;
    ClearPatternList(list);
    LoadPatternsIntoPatternList(db_, {"00-000-0001", "00-000-0002", "00-000-0003"}, list, lambda, GetUserSettings());
    ASSERT_EQ(list.Patterns.size(), 3u);
    // Three patterns are loaded, but the program's settings make just the first two visible.
    EXPECT_EQ(GetNoOfVisiblePatterns(list), 2);
    EXPECT_TRUE(list.Patterns[0].VISIBLE && list.Patterns[1].VISIBLE);
    EXPECT_EQ(list.Patterns[2].LINECOLOR, 102);
    EXPECT_EQ(list.Patterns[2].OrderNumber, 3);
    // From TMINORG 0 the minimum stays 0 and becomes 0.1; the maximum follows the smallest d.
    EXPECT_FLOAT_EQ(list.TMIN, 0.1f);
    // At this wavelength d = 1.2 lies near 79.9 degrees, below the floor of 90, so the expected
    // maximum is 90 + 1 = 91.
    EXPECT_FLOAT_EQ(list.TMAX, std::max(90.0f, DToTwoTheta(1.2f, lambda)) + 1.0f);

    // The same codes again, plus two: the kept items keep visibility, colour and scale factor,
    // and drop their figures.
    list.Patterns[2].ScaleFactor = 0.25;
    list.Patterns[2].Score = 0.7;
    // A colour outside the wheel set up above, so it can survive only if the held entry is kept
    // and not built anew.
    list.Patterns[2].LINECOLOR = 7;
    LoadPatternsIntoPatternList(db_, {"00-000-0001", "00-000-0002", "00-000-0003", "00-000-0004", "00-000-0005"},
                                list, lambda, GetUserSettings());
    ASSERT_EQ(list.Patterns.size(), 5u);
    EXPECT_EQ(list.Patterns[2].ScaleFactor, 0.25);
    // The score came from an earlier match and no longer applies after loading, unlike the scale
    // factor and colour, which stay.
    EXPECT_EQ(list.Patterns[2].Score, 0);
    EXPECT_EQ(list.Patterns[2].LINECOLOR, 7);
    EXPECT_FALSE(list.Patterns[2].VISIBLE);
    // New entries go on through the wheel from their place in the list: index 3 gives 103 and
    // index 4 gives 104. Starting again at 100 would repeat colours already in use.
    EXPECT_EQ(list.Patterns[3].LINECOLOR, 103);  // the fourth pattern of a list that held 3
    EXPECT_EQ(list.Patterns[4].LINECOLOR, 104);
    EXPECT_FALSE(list.Patterns[4].VISIBLE);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Patterns[static_cast<std::size_t>(i)].OrderNumber, i + 1);
    // All the codes were found, so loading must stay silent.
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(LoadPatternsTest, MissingCodesAreListedOnceAndEveryOtherPatternStays) {
    const float lambda = 1.540598f;
    TSearchParameter list;
    ClearPatternList(list);
    LoadPatternsIntoPatternList(db_, {"00-000-0006"}, list, lambda, GetUserSettings());
    ASSERT_EQ(list.Patterns.size(), 1u);
    // Marks the held entry, so the check below can tell it from one read again.
    list.Patterns[0].LINECOLOR = 7;
    notifier_.Clear();
    // The held pattern and the codes read sort after a missing code.
    LoadPatternsIntoPatternList(db_, {"00-000-0000", "00-000-0001", "00-000-0002", "00-000-0006", "00-000-0009"},
                                list, lambda, GetUserSettings());
    std::vector<std::string> codes;
    for (const TAcceptedPattern& item : list.Patterns) codes.push_back(item.Pattern->GetReferenceCode());
    // The held entry comes first with number 1, and the ones read follow it, although their codes
    // sort lower.
    EXPECT_EQ(codes, (std::vector<std::string>{"00-000-0006", "00-000-0001", "00-000-0002"}));  // by number
    EXPECT_EQ(list.Patterns[0].LINECOLOR, 7);
    // The missing 00-000-0000 uses up no colour. The held entry counts as the first place, so the
    // first pattern read takes index 1, colour 101.
    EXPECT_EQ(list.Patterns[1].LINECOLOR, 101);  // colours follow the patterns read, not the codes
    EXPECT_EQ(list.Patterns[2].LINECOLOR, 102);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Patterns[static_cast<std::size_t>(i)].OrderNumber, i + 1);
    // One warning names both missing codes, rather than one message for each.
    ASSERT_EQ(notifier_.Events().size(), 1u);
    const RecordingNotifier::Event& warning = notifier_.Events()[0];
    EXPECT_EQ(warning.kind, RecordingNotifier::Kind::Warnings);
    EXPECT_EQ(warning.text, "The following accepted patterns are not found in database: \r" + db_.GetDatabaseName());
    EXPECT_EQ(warning.lines, (std::vector<std::string>{"00-000-0000", "00-000-0009"}));
}

TEST_F(LoadPatternsTest, ADatabaseThatCannotOpenKeepsTheHeldPatterns) {
    TSearchParameter list;
    ClearPatternList(list);
    LoadPatternsIntoPatternList(db_, {"00-000-0006"}, list, 1.540598f, GetUserSettings());
    notifier_.Clear();
    TReferenceDatabase gone;
    gone.SetDatabaseName(config_.Path("nowhere"));
    // Two of the codes would have to be read and one is already held. The failure to open must not
    // cost the list the entry it has.
    LoadPatternsIntoPatternList(gone, {"00-000-0001", "00-000-0002", "00-000-0006"}, list, 1.540598f, GetUserSettings());
    ASSERT_EQ(list.Patterns.size(), 1u);
    EXPECT_EQ(list.Patterns[0].Pattern->GetReferenceCode(), "00-000-0006");
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);  // the folder's error, once
    EXPECT_NE(notifier_.MessageTexts()[0].find("nowhere"), std::string::npos) << notifier_.MessageTexts()[0];
    // Nothing but the folder's error may appear: the codes that could not be read are not reported
    // as missing on top of it.
    EXPECT_EQ(notifier_.Events().size(), 1u);
}

}  // namespace
}  // namespace qv
