// The rules of the report-definition and save-as windows.
#include <map>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "params/ParameterSetClasses.h"
#include "params/ReportSettingsEditor.h"
#include "params/SaveDocAsSet.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

// Serves both directions of the mapping, so the captions have to be unique. "actNoSuchThing" is
// absent on purpose in the tests below and plays the unknown action.
const std::map<std::string, std::string> kCaptions = {
    {"actReportMeasParameters", "Anchor Scan Parameters"}, {"actPrintGraphics", "Print Graphics..."},
    {"actConfigurePeakList", "Configure Peak List..."},     {"actConfigurePatternList", "Configure Pattern List..."},
    {"actReportHistory", "History"},
};

// An unknown action gives an empty caption, and the grid then shows its row without a number.
std::string CaptionOf(const std::string& action) {
    const auto it = kCaptions.find(action);
    return it == kCaptions.end() ? std::string() : it->second;
}

// Searches the map by value. An unknown caption gives an empty action name, which is what a saved
// row without a caption ends up with.
std::string ActionOf(const std::string& caption) {
    for (const auto& [name, c] : kCaptions)
        if (c == caption) return name;
    return {};
}

// The built-in definition has five items with the bookmarks Bookmark1 to Bookmark5; the tests
// below count on these numbers.
ReportItemGrid DefaultGrid() {
    ReportItemGrid grid;
    grid.Fill(TPSReportSettings("/sys/"), CaptionOf);
    return grid;
}

// The pointer to member picks the column, so one helper serves numbers and bookmarks alike.
std::vector<std::string> Column(const ReportItemGrid& grid, std::string ReportGridRow::*field) {
    std::vector<std::string> out;
    for (const auto& r : grid.Rows()) out.push_back(r.*field);
    return out;
}

TEST_F(ParamsTest, ReportGridShowsTheDefinitionAndUnknownActionsWithoutNumber) {
    ReportItemGrid grid = DefaultGrid();
    EXPECT_EQ(Column(grid, &ReportGridRow::Number), (Names{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(grid.Rows()[1], (ReportGridRow{"2", "Print Graphics...", "Default", "Bookmark2"}));
    EXPECT_EQ(grid.Rows()[0].SetName, "");

    TPSReportSettings odd("/sys/");
    odd.SetReportItemCount(2);
    // The action has no caption, so caption and number stay empty, but the row still takes up a
    // place: the next one is numbered 2, not 1. The spaces around the set name and the bookmark
    // are trimmed.
    odd.SetReportItem(0, {"actNoSuchThing", " Mine ", " Here "});
    odd.SetReportItem(1, {"actReportHistory", "", "Bookmark9"});
    grid.Fill(odd, CaptionOf);
    EXPECT_EQ(grid.Rows()[0], (ReportGridRow{"", "", "Mine", "Here"}));
    EXPECT_EQ(grid.Rows()[1].Number, "2");
    EXPECT_FALSE(grid.IsEmpty());

    TPSReportSettings none("/sys/");
    none.SetReportItemCount(0);
    grid.Fill(none, CaptionOf);
    // A definition without items still shows one blank row. Count therefore cannot tell whether
    // there is anything in the grid; IsEmpty does, and the blank row cannot be deleted.
    EXPECT_EQ(grid.Count(), 1);
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_FALSE(grid.CanDelete());
}

TEST_F(ParamsTest, ReportGridProposesAndChecksBookmarks) {
    ReportItemGrid grid = DefaultGrid();
    EXPECT_EQ(grid.ProposedBookmark(), "Bookmark6");
    // The new bookmark is in lower case to show that the proposal ignores case: with "bookmark6"
    // taken, the next free name is Bookmark7.
    grid.Insert(4, "History", "", "bookmark6");
    EXPECT_EQ(grid.ProposedBookmark(), "Bookmark7");
    EXPECT_EQ(ReportItemGrid().ProposedBookmark(), "Bookmark1");

    // Starting over drops the inserted row, so the refusals below are due to the five default
    // bookmarks or to the form of the text.
    grid = DefaultGrid();
    for (const char* refused : {"BOOKMARK1", "", "   ", "a b", "bookmark3"})
        EXPECT_EQ(grid.AcceptedBookmark(refused), std::nullopt) << refused;
    // Spaces around the name are cut off, while a space inside, as in "a b", is refused.
    EXPECT_EQ(grid.AcceptedBookmark("  Results  "), "Results");
}

TEST_F(ParamsTest, ReportGridInsertsBelowTheCurrentRowAndKeepsTheNumbers) {
    ReportItemGrid grid = DefaultGrid();
    // Row 2 of the window (index 1) current: the new item becomes row 3.
    EXPECT_EQ(grid.Insert(1, "Configure Peak List...", "Default", "Bookmark6"), 2);
    EXPECT_EQ(Column(grid, &ReportGridRow::Number), (Names{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Column(grid, &ReportGridRow::Bookmark),
              (Names{"Bookmark1", "Bookmark2", "Bookmark6", "Bookmark3", "Bookmark4", "Bookmark5"}));
    // Into an empty grid the item fills the only row.
    ReportItemGrid empty;
    // The blank row is overwritten and not pushed down, so the result is index 0 and not 1.
    EXPECT_EQ(empty.Insert(0, "History", "", "B"), 0);
    EXPECT_EQ(empty.Rows(), (std::vector<ReportGridRow>{{"1", "History", "", "B"}}));
    // With the last row current the item is appended.
    grid = DefaultGrid();
    EXPECT_EQ(grid.Insert(4, "History", "", "X"), 5);
    EXPECT_EQ(grid.Rows().back(), (ReportGridRow{"6", "History", "", "X"}));
}

TEST_F(ParamsTest, ReportGridDeletesMovesAndDrags) {
    ReportItemGrid grid = DefaultGrid();
    // The arguments are the first index and the number of rows. Indexes 1 and 2 go, which are
    // Bookmark2 and Bookmark3, and the rest is numbered from 1 again.
    grid.DeleteRows(1, 2);  // a range of two rows from row 2
    EXPECT_EQ(Column(grid, &ReportGridRow::Bookmark), (Names{"Bookmark1", "Bookmark4", "Bookmark5"}));
    EXPECT_EQ(Column(grid, &ReportGridRow::Number), (Names{"1", "2", "3"}));
    grid.DeleteRows(0, 3);
    // Deleting the last rows leaves one blank row behind, so the grid does not become truly
    // rowless.
    EXPECT_EQ(grid.Rows(), (std::vector<ReportGridRow>{ReportGridRow{}}));
    EXPECT_TRUE(grid.IsEmpty());
    // The stored definition then holds one empty item.
    const TReportItems items = grid.Items(ActionOf);
    ASSERT_EQ(items.size(), 1u);
    // Joining the three texts checks in one go that each of them is empty.
    EXPECT_EQ(items[0].ActionName + items[0].ParameterSetName + items[0].BookmarkName, "");

    grid = DefaultGrid();
    EXPECT_FALSE(grid.CanMoveUp(0));
    // At either end a move does nothing and returns the index it was given; otherwise it returns
    // the new index of the moved row.
    EXPECT_EQ(grid.MoveUp(0), 0);
    EXPECT_FALSE(grid.CanMoveDown(4));
    EXPECT_EQ(grid.MoveDown(4), 4);
    EXPECT_EQ(grid.MoveDown(0), 1);
    EXPECT_EQ(grid.MoveUp(4), 3);
    // From 1 2 3 4 5, moving index 0 down gives 2 1 3 4 5, and moving index 4 up then gives 2 1 3
    // 5 4. The numbers stay with the places and do not travel with the rows.
    EXPECT_EQ(Column(grid, &ReportGridRow::Bookmark),
              (Names{"Bookmark2", "Bookmark1", "Bookmark3", "Bookmark5", "Bookmark4"}));
    EXPECT_EQ(Column(grid, &ReportGridRow::Number), (Names{"1", "2", "3", "4", "5"}));

    // A drag renumbers from 1, even rows that had no number.
    TPSReportSettings odd("/sys/");
    odd.SetReportItemCount(2);
    odd.SetReportItem(0, {"actNoSuchThing", "", "A"});
    odd.SetReportItem(1, {"actReportHistory", "", "B"});
    grid.Fill(odd, CaptionOf);
    // Takes the row at index 1 to index 0. The row of the unknown action slides to second place
    // and gets the number 2, although its caption stays empty.
    grid.DragRow(1, 0);
    EXPECT_EQ(grid.Rows(), (std::vector<ReportGridRow>{{"1", "History", "", "B"}, {"2", "", "", "A"}}));
    // Saving maps captions back to action names; an unknown caption gives an empty action.
    const TReportItems saved = grid.Items(ActionOf);
    EXPECT_EQ(saved[0].ActionName, "actReportHistory");
    EXPECT_EQ(saved[1].ActionName, "");
}

TEST_F(ParamsTest, ReportItemTreeListsTheItemActionsAndTheirSetsSorted) {
    std::vector<ActionDescriptor> actions;
    auto add = [&](const char* name, const char* caption, const char* collection) {
        ActionDescriptor a;
        a.Name = name;
        a.Caption = caption;
        a.ColPSName = collection;
        actions.push_back(a);
    };
    add("actReportHistory", "History", "");
    add("actPrintGraphics", "Print Graphics...", "TColPSPrintGraphicsSettings");
    add("actSearchPeaks", "Search Peaks...", "TColPSPeakSearch");  // not a report item
    add("actConfigurePeakList", "Configure Peak List...", "TColPSPeakList");
    // The callback supplies the set names of an action in unsorted order, so the order in the tree
    // is the work of BuildReportItemTree.
    const auto tree = BuildReportItemTree(actions, [](const ActionDescriptor& a) {
        return a.Name == "actPrintGraphics" ? Names{"Default", "big", "Atlas"} : Names{"Default"};
    });
    // Four actions go in and three nodes come out. The count has to hold before the nodes are
    // indexed.
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].Caption, "Configure Peak List...");
    EXPECT_EQ(tree[1].Caption, "History");
    // The history action names no collection, so its node has no sets at all, not even "Default".
    EXPECT_FALSE(tree[1].HasSets);
    EXPECT_TRUE(tree[1].Sets.empty());
    // The order ignores case: a plain byte comparison would put "Default" before "big".
    EXPECT_EQ(tree[2].Sets, (Names{"Atlas", "big", "Default"}));

    const std::string big = "big";
    EXPECT_EQ(ItemOfNode(tree[2], &big).SetName, "big");
    // Choosing the action node itself, without a set below it, stands for "Default" if the action
    // has sets and for an empty set name if it has none.
    EXPECT_EQ(ItemOfNode(tree[2], nullptr).SetName, "Default");
    EXPECT_EQ(ItemOfNode(tree[1], nullptr).SetName, "");
}

TEST_F(ParamsTest, StoredSetNamesComeFromTheRegisteredCollection) {
    // The names are looked up through the registered collection class, so registration has to come
    // first.
    RegisterParameterSetClasses();
    auto saveAs = TColPSSaveDocAs::Create(UserRegistry());
    auto mine = saveAs->CopyCurrentAs("Mine");
    saveAs->StoreParameterSet(std::move(mine), GetUserSettings());
    // The new set must be written to the user store, because StoredSetNamesOf is given that store
    // and not this collection object.
    saveAs->Save(UserRegistry());
    ActionDescriptor a;
    a.Name = "actSaveDoc";
    a.ColPSName = "TColPSSaveDocAs";
    EXPECT_EQ(StoredSetNamesOf(UserRegistry(), GetUserSettings(), a), (Names{"Default", "Mine"}));
    // An unregistered collection gives an empty list and no failure, unlike the binding of
    // actions.
    a.ColPSName = "TColPSNothing";
    EXPECT_TRUE(StoredSetNamesOf(UserRegistry(), GetUserSettings(), a).empty());
}

TEST_F(ParamsTest, SaveAsComboLeavesOutUntitledAndFallsBackToDefault) {
    // "Untitled" is left out in either spelling, and the remaining names are sorted without regard
    // to case.
    const Names combo = SaveAsComboNames({"Untitled", "zeta", "Default", "alpha", "UNTITLED"});
    EXPECT_EQ(combo, (Names{"alpha", "Default", "zeta"}));
    // The choice comes back in the spelling of the list, not in that of the request.
    EXPECT_EQ(SaveAsComboChoice(combo, "ZETA"), "zeta");
    EXPECT_EQ(SaveAsComboChoice(combo, "Untitled"), "Default");
    EXPECT_EQ(SaveAsComboChoice(combo, "gone"), "Default");
}

TEST_F(ParamsTest, ReportEditFiltersDropForbiddenCharactersAndStepTheCaretBack) {
    struct Case {
        // A function pointer lets the three filters share one table of cases.
        CleanedText (*Clean)(std::string_view, int);
        const char* Typed;
        int Caret;
        const char* Text;
        int CaretAfter;
    };
    // If something is dropped, the caret goes back one place in total, not one per character, and
    // is then held at the end of the text. "C:\T;.ott" loses two characters, yet the caret moves
    // from 5 to 4. "a/b:c\d" loses three: 7 - 1 = 6 lies past the end of "abcd", so it becomes 4.
    // The filters differ in what they refuse: the path keeps the slash and colon but drops the
    // backslash, while the file name keeps the backslash and drops the slash.
    const Case cases[] = {
        {CleanReportDescription, "ab;c", 3, "abc", 2},
        {CleanReportDescription, "a/b:c\\d", 7, "abcd", 4},  // pasted: never past the end
        {CleanReportDescription, "x\xc5y", 2, "xy", 1},  // not ASCII
        {CleanReportPath, "/home/me/T.ott", 14, "/home/me/T.ott", 14},
        {CleanReportPath, "C:\\T;.ott", 5, "C:T.ott", 4},
        {CleanReportFileName, "re/port|x", 9, "reportx", 7},
        {CleanReportFileName, "a\\b", 3, "a\\b", 3},
    };
    for (const Case& c : cases) {
        const CleanedText r = c.Clean(c.Typed, c.Caret);
        EXPECT_EQ(r.Text, c.Text) << c.Typed;
        EXPECT_EQ(r.Caret, c.CaretAfter) << c.Typed;
        // Changed has to be set exactly when the text differs, so both the untouched path and the
        // untouched file name expect false.
        EXPECT_EQ(r.Changed, std::string(c.Typed) != c.Text) << c.Typed;
    }
    for (const char* ext : {"*.ott", "*.odt", "*.dotx", "*.docx"})
        EXPECT_NE(WordTemplateFilter().find(ext), std::string::npos) << ext;
}

}  // namespace
}  // namespace qv
