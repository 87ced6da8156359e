/*
 * Exercises the models behind the dialogs that fetch, delete and find reference patterns, without
 * any window. Typed codes are checked and brought into the form 00-000-0000 by two sets of rules,
 * one for retrieving and a stricter one for deleting. The retrieve grid applies its rules row by
 * row and hands over codes only once every filled row has passed. Text search picks a numbered
 * kind from a field and a whole-string choice, and the find dialog walks through the rows of a
 * list by way of callbacks. A recording notifier captures the warnings the models raise.
 */
#include "refdb/PatternRetrieval.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/EnumTables.h"
#include "core/Notifier.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

class PatternRetrievalTest : public ::testing::Test {
protected:
    test::TempConfig config_;
    RecordingNotifier notifier_;
    // Declared after the recorder it refers to, so it is removed before the recorder is destroyed.
    ScopedThreadNotifier install_{notifier_};
};

struct CodeCase {
    // The text as entered, before any padding or hyphens are added.
    const char* typed;
    const char* code;     // empty: refused
    const char* warning;  // the refusal's warning
};

TEST_F(PatternRetrievalTest, TypedCodesOfTheRetrieveWindow) {
    // Short input is padded to groups of 2, 3 and 4 digits. With two parts, or six digits, the
    // leading group is worked out from the set number: 5 gives 00, 75 gives 01 and 0 gives 99.
    // With three parts it is taken as typed, so "2-318-1" becomes 02-318-0001. Groups too long for
    // their place are refused, not cut.
    const CodeCase cases[] = {
        {"5-490", "00-005-0490", ""},
        {"050490", "00-005-0490", ""},
        {"05-0490", "00-005-0490", ""},
        {"000020318", "00-002-0318", ""},
        {"2-318-1", "02-318-0001", ""},
        {"750001", "01-075-0001", ""},
        {"0-12", "99-000-0012", ""},
        {"1-2-3-4", "", "Two \"-\" required."},
        {"5-490-", "", "5-490- is not a valid PDF-number."},
        {"-5490", "", "-5490 is not a valid PDF-number."},
        {"1234567", "", "1234567 is not a valid Reference code."},
        {"5-12345", "", "5-12345 is not a valid Reference code."},
        {"1234-5", "", "1234-5 is not a valid Reference code."},
        {"123-45-6789", "", "123-45-6789 is not a valid Reference code."},
        {"05a490", "", "05a490 is not a valid Reference code."},
    };
    for (const CodeCase& c : cases) {
        // Returns the verdict, code and warning together and leaves showing the message to the
        // caller.
        const TypedCode checked = CheckTypedReferenceCode(c.typed);
        EXPECT_EQ(checked.Valid, *c.code != 0) << c.typed;
        EXPECT_EQ(checked.Code, c.code) << c.typed;
        EXPECT_EQ(checked.Warning, c.warning) << c.typed;
    }
}

TEST_F(PatternRetrievalTest, TypedCodesOfTheDeleteDialog) {
    // Stricter than the retrieve window: "5-490" is accepted there but refused here, because the
    // leading group would have to be inferred. Three parts are still padded, and nine plain digits
    // are split 2-3-4. Empty input has a warning of its own.
    const CodeCase cases[] = {
        {"00-002-0318", "00-002-0318", ""},
        {"0-2-318", "00-002-0318", ""},
        {"000020318", "00-002-0318", ""},
        {"2-318-1", "02-318-0001", ""},
        {"", "", "No Reference code given."},
        {"1-2-3-4", "", "Two \"-\" required."},
        {"-2-318", "", "-2-318 is not a valid PDF-number."},
        {"2-318-", "", "2-318- is not a valid PDF-number."},
        {"123-2-318", "", "123-2-318 is not a valid Reference code."},
        {"12345678", "", "12345678 is not a valid Reference code."},
        // Nine characters with one "-" name no code: refused rather than guessed.
        {"00-020318", "", "00-020318 is not a valid Reference code."},
        {"5-490", "", "5-490 is not a valid Reference code."},
        {"1--318", "", "1--318 is not a valid Reference code."},
    };
    TfrmDeleteReferencePatternModel model;
    for (const CodeCase& c : cases) {
        // One model and one recorder serve all the cases, so old messages must go before the next
        // check.
        notifier_.Clear();
        EXPECT_EQ(model.ValidateReferenceCode(c.typed), *c.code != 0) << c.typed;
        // After a refusal the code is expected to be empty, so one accepted in an earlier case
        // cannot linger and be deleted by mistake.
        EXPECT_EQ(model.ReferenceCode, c.code) << c.typed;
        const auto shown = notifier_.Messages(MsgKind::Warning);
        if (*c.warning) {
            // An assertion rather than an expectation, since the next check reads the first
            // element.
            ASSERT_EQ(shown.size(), 1u) << c.typed;
            EXPECT_EQ(shown[0].text, c.warning);
        } else {
            EXPECT_TRUE(shown.empty()) << c.typed;
        }
    }
    EXPECT_TRUE(TfrmDeleteReferencePatternModel::AcceptsKey('7'));
    EXPECT_TRUE(TfrmDeleteReferencePatternModel::AcceptsKey('-'));
    EXPECT_FALSE(TfrmDeleteReferencePatternModel::AcceptsKey('a'));
}

TEST_F(PatternRetrievalTest, RetrieveGridKeepsAtMostTwoEmptyRowsAndLoadsOnlyWhenAllRowsPass) {
    TfrmSearchByNumberModel grid;
    EXPECT_EQ(grid.RowCount(), 2);
    grid.SetCell(1, "5-490");
    // Leaving the cell does three things: it checks the text, replaces it with the full code and
    // adds a row if needed. Here the third row brings the empty ones back to two.
    ASSERT_TRUE(grid.LeaveCurrentCell());
    EXPECT_EQ(grid.Cell(1), "00-005-0490");
    EXPECT_EQ(grid.RowCount(), 3);  // one code, two empty rows
    // Two empty rows are already there, so no further one is added.
    EXPECT_FALSE(grid.AppendRowIfNeeded());
    grid.SetCurrentRow(1);
    ASSERT_TRUE(grid.LeaveCurrentCell());  // leaving it again adds nothing
    EXPECT_EQ(grid.RowCount(), 3);

    grid.SetCell(2, "1234567");
    grid.SetCurrentRow(2);
    EXPECT_FALSE(grid.LeaveCurrentCell());  // the key is swallowed, no row added
    EXPECT_EQ(grid.RowCount(), 3);
    notifier_.Clear();
    // Row 3 is valid and row 2 is not. A single bad row holds back the whole grid, so no code may
    // be handed over.
    grid.SetCell(3, "000020318");
    grid.SetCurrentRow(3);
    EXPECT_FALSE(grid.ValidateAll());
    EXPECT_TRUE(grid.Codes().empty());
    // The selection jumps from row 3 to the offending row, so the user can correct it at once.
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"1234567 is not a valid Reference code."});

    // An empty row is skipped, not refused, so clearing the bad cell is enough to pass.
    grid.SetCell(2, "");
    ASSERT_TRUE(grid.ValidateAll());
    // The codes come in row order and are not sorted.
    EXPECT_EQ(grid.Codes(), (std::vector<std::string>{"00-005-0490", "00-002-0318"}));
    grid.Reset();
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(grid.Codes().empty());

    // The second argument is the text already in the cell. Ten characters leave room for one more;
    // a full code of eleven takes no further digit, but backspace must still work.
    EXPECT_TRUE(TfrmSearchByNumberModel::AcceptsKey('-', "0123456789"));
    EXPECT_FALSE(TfrmSearchByNumberModel::AcceptsKey('1', "00-005-0490"));
    EXPECT_TRUE(TfrmSearchByNumberModel::AcceptsKey('\b', "00-005-0490"));
}

TEST_F(PatternRetrievalTest, TextSearchKindsSwapWithWholeStrings) {
    // The two numbers of a field are not always neighbours: for author and journal they lie two
    // apart (8 and 10, 9 and 11). Whole or part therefore cannot be told from odd or even, nor
    // switched by adding one.
    const struct {
        TextField field;
        int whole, part;
    } kinds[] = {{TextField::Color, 0, 1},   {TextField::CompoundName, 2, 3}, {TextField::MineralName, 4, 5},
                 {TextField::Formula, 6, 7}, {TextField::Author, 8, 10},      {TextField::Journal, 9, 11}};
    TfrmFreeTextSearchModel model;
    // A new model starts with a search for part of a mineral name.
    EXPECT_EQ(model.Kind(), 5);
    for (const auto& k : kinds) {
        model.SelectField(k.field, true);
        EXPECT_EQ(model.Kind(), k.whole);
        model.SetWholeStrings(false);
        EXPECT_EQ(model.Kind(), k.part);
        model.SetWholeStrings(true);
        EXPECT_EQ(model.Kind(), k.whole);
    }
    model.SelectField(TextField::Author, false);
    // Changing the field carries the whole-string choice over: author by part is 10, which reads
    // back as not whole and so gives journal by part, 11.
    model.SelectField(TextField::Journal, TextSearchWhole(model.Kind()));
    EXPECT_EQ(model.Kind(), 11);

    EXPECT_FALSE(TfrmFreeTextSearchModel::ButtonsEnabled("   "));
    EXPECT_TRUE(TfrmFreeTextSearchModel::ButtonsEnabled(" qua"));
    model.Commit(" qua ");
    // Text is trimmed before it is stored, so " qua " and "qua" count as the same search and the
    // history keeps one entry.
    model.Commit("qua");
    EXPECT_EQ(model.SearchText(), "qua");
    EXPECT_EQ(model.History(), std::vector<std::string>{"qua"});
}

#ifdef QV_EXAMPLE_DB_DIR
TEST_F(PatternRetrievalTest, TextSearchOverTheExampleDatabase) {
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    const std::vector<std::string> codes = FindCodesByText(db, TextSearchKind(TextField::MineralName, false), "qua");
    ASSERT_FALSE(codes.empty());
    bool quartz = false;
    for (const std::string& code : codes) {
        // Makes the pattern with this code the current one, which the next line reads.
        db.GetPatternByCode(code);
        const std::string name = db.GetCurrentPattern().GetMineralName();
        quartz = quartz || name == "Quartz";
        std::string upper;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a char above 127 may have.
        for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(upper.find("QUA"), std::string::npos) << name;
    }
    EXPECT_TRUE(quartz);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    // The whole-string search wants the whole name.
    EXPECT_THROW(FindCodesByText(db, TextSearchKind(TextField::MineralName, true), "qua"), std::exception);
    EXPECT_EQ(FindCodesByText(db, TextSearchKind(TextField::MineralName, true), "quartz").size(), 1u);
}
#endif

// A small candidate list: the header, then four rows; column 0 is the row number.
ListGrid CandidateGrid() {
    // Takes the heading from the column table instead of writing it out, so the grid carries the
    // same heading the program uses for that column.
    const std::string code = CandidateListEntryAbbreviation(ceRefCode);
    return {{"", code, "Name"},
            {"1", "00-005-0490", "Zincite"},
            {"2", "01-075-0001", "Quartz 050490"},
            {"3", "00-046-1212", "Corundum"},
            {"4", "00-005-0490", "zincite"}};
}

TEST_F(PatternRetrievalTest, FindRowMatchRewritesOldNumbersForTheCodeColumnOnly) {
    const ListGrid grid = CandidateGrid();
    // For the code column the typed number is first expanded to 00-005-0490, which row 1 contains.
    // The short form itself occurs nowhere in the row.
    EXPECT_TRUE(FindTextModel::RowMatches(grid, 1, "5-490", false));
    EXPECT_TRUE(FindTextModel::RowMatches(grid, 1, "050490", false));
    EXPECT_FALSE(FindTextModel::RowMatches(grid, 3, "5-490", false));
    // In the name column the old number is searched as typed.
    EXPECT_TRUE(FindTextModel::RowMatches(grid, 2, "050490", false));
    EXPECT_TRUE(FindTextModel::RowMatches(grid, 4, "ZINC", false));
    EXPECT_FALSE(FindTextModel::RowMatches(grid, 4, "ZINC", true));
    EXPECT_FALSE(FindTextModel::RowMatches(grid, 0, "Name", false));  // the header is no row

    // Without "Case sensitive" accented letters (Windows-1252) match in either case too.
    const ListGrid accented = {{"", "Name"}, {"1", "\xC5ngstr\xF6m \x8Alag"}};
    EXPECT_TRUE(FindTextModel::RowMatches(accented, 1, "\xE5ngstr\xF6m", false));
    EXPECT_TRUE(FindTextModel::RowMatches(accented, 1, "\xC5NGSTR\xD6M \x9ALAG", false));
    EXPECT_FALSE(FindTextModel::RowMatches(accented, 1, "\xE5ngstr\xF6m", true));
    EXPECT_TRUE(FindTextModel::RowMatches(accented, 1, "\xC5ngstr\xF6m", true));
}

TEST_F(PatternRetrievalTest, FindNextAndPreviousWalkTheHits) {
    const ListGrid grid = CandidateGrid();
    std::int32_t current = 3;
    std::vector<std::int32_t> selected;
    FindTextModel find;
    // The model holds neither rows nor a selection; it asks for them through these callbacks on
    // demand.
    find.Cells = [&] { return grid; };
    find.CurrentRow = [&] { return current; };
    find.SelectRow = [&](std::int32_t r) {
        selected.push_back(r);
        // Moving the selection matters: the model reads it back through CurrentRow, as a real list
        // would let it.
        current = r;
    };
    find.SetText("zincite");
    find.Shown();
    EXPECT_TRUE(find.FindNextEnabled());
    EXPECT_FALSE(find.FindPreviousEnabled());  // changed, from top
    // Row 3 is selected, but a search from the top ignores that. Rows 1 and 4 both match, since
    // case is not considered here.
    EXPECT_EQ(find.FindNext(), 1);             // from top: row 1 first
    EXPECT_EQ(find.FindNext(), 4);
    EXPECT_TRUE(find.FindPreviousEnabled());
    EXPECT_EQ(find.FindPrevious(), 1);  // the hit before the last one
    EXPECT_EQ(find.History(), std::vector<std::string>{"zincite"});

    // From the selected row: a click in row 2 starts there in either direction.
    current = 2;
    // Makes the selected row the new starting point. From row 2 the previous hit is row 1 and the
    // next is row 4, so the click is repeated before the second search.
    find.FindFromCurrentRow();
    EXPECT_EQ(find.GetOrigin(), FindTextModel::Origin::FromSelectedRow);
    EXPECT_EQ(find.FindPrevious(), 1);
    current = 2;
    find.FindFromCurrentRow();
    EXPECT_EQ(find.FindNext(), 4);
    current = 4;
    EXPECT_FALSE(find.FindNextEnabled());  // the last row, not from top

    notifier_.Clear();
    selected.clear();
    find.SetText("xyz");
    // Returns 0, the header's index and so never a hit. The selection must stay where it was, and
    // the message quotes the text searched for.
    EXPECT_EQ(find.FindNext(), 0);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"\"xyz\" not found"});
}

}  // namespace
}  // namespace qv
