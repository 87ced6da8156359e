// The report-definition and save-as windows, offscreen.
#include <algorithm>

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "../common/UserBatches.h"
#include "DialogFixture.h"
#include "core/UserSettings.h"
#include "params/ParameterDialogRules.h"
#include "params/PrintGraphicsSettings.h"
#include "params/ReportSettingsSet.h"
#include "params/SaveDocAsSet.h"
#include "ui/params/PrintGraphicsSettingsDialog.h"
#include "ui/params/ReportSettingsDialogs.h"

namespace qv::test {
namespace {

// Fills the three fields that the report window's tree needs and leaves the rest at their
// defaults. An empty collection name makes an item without parameter sets, which gets no child
// nodes in the tree.
ActionDescriptor Item(const char* name, const char* caption, const char* collection) {
    ActionDescriptor a;
    a.Name = name;
    a.Caption = caption;
    a.ColPSName = collection;
    return a;
}

// Supplies the report window with its dialogs, its list of actions and a collection of report
// definitions. The action list and the usage lookup are set through free functions and outlive a
// test, so the destructor resets both, or the next test would start with them.
class ReportDialogsTest : public DialogTest {
protected:
    ReportDialogsTest() {
        RegisterReportSettingsDialogs();
        RegisterPrintGraphicsSettingsDialog();
        SetReportDialogActions({Item("actReportMeasParameters", "Anchor Scan Parameters", ""),
                                Item("actPrintGraphics", "Print Graphics...", "TColPSPrintGraphicsSettings"),
                                Item("actConfigurePeakList", "Configure Peak List...", "TColPSPeakList"),
                                Item("actConfigurePatternList", "Configure Pattern List...", "TColPSPatternList"),
                                Item("actReportHistory", "History", "")});
    }
    ~ReportDialogsTest() override {
        SetReportDialogActions({});
        SetReportUsageLookup(nullptr);
    }

    // Reads one column from top to bottom. Each cell must hold an item, because the pointer from
    // item() is used unchecked; this also goes for the single empty row that a cleared grid keeps.
    std::vector<std::string> GridColumn(const TfrmReportSettings& d, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < d.GridView()->rowCount(); ++r) out.push_back(d.GridView()->item(r, column)->text().toStdString());
        return out;
    }
    std::size_t Warnings() { return notifier_.Messages(MsgKind::Warning).size(); }

    // Member initialisers run before the constructor body, so this collection is created before
    // the actions are set and cannot rely on them. It shares registry and settings with the
    // windows, so a second collection created from the same two sees what a window has stored.
    std::unique_ptr<TColPSReportSettings> reports = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
};

TEST_F(ReportDialogsTest, InsertAsksUntilTheBookmarkIsValidAndPutsTheItemBelowTheCurrentRow) {
    TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = reports.get();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Report Definition - [Default]");
    EXPECT_EQ(GridColumn(dialog, 1), (Names{"Anchor Scan Parameters", "Print Graphics...", "Configure Peak List...",
                                            "Configure Pattern List...", "History"}));
    // The tree: item actions sorted by caption, the sets of those with a collection.
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 5);
    EXPECT_EQ(dialog.Tree()->topLevelItem(0)->text(0), "Anchor Scan Parameters");
    EXPECT_EQ(dialog.Tree()->topLevelItem(0)->childCount(), 0);
    // No set is selected in the tree yet, so there is nothing to insert.
    EXPECT_FALSE(dialog.InsertButton()->isEnabled());

    ASSERT_TRUE(dialog.SelectNode("Configure Peak List...", "Default"));
    EXPECT_TRUE(dialog.InsertButton()->isEnabled());
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    // Index 1 is the second row, so the new item must arrive at index 2 and become the current
    // row.
    dialog.GridView()->setCurrentCell(1, 1);  // row 2
    std::vector<QString> asked;
    // The first three answers are refused: "BOOKMARK1" equals "Bookmark1" apart from case, "a b"
    // holds a space and "" is empty. The last is trimmed to "Peaks2" before the check, so its
    // outer spaces do no harm.
    std::vector<QString> answers = {"BOOKMARK1", "a b", "", "  Peaks2  "};
    // Replaces the prompt. The argument is the text it would show, and returning no value means
    // Cancel. The first proposal is "Bookmark6", as five bookmarks are taken.
    dialog.AskBookmark = [&](const QString& shown) -> std::optional<QString> {
        asked.push_back(shown);
        QString a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    dialog.cmdAddActionClick();
    // Each refusal warns and asks again with the refused answer.
    EXPECT_EQ(asked, (std::vector<QString>{"Bookmark6", "BOOKMARK1", "a b", ""}));
    ASSERT_EQ(Warnings(), 3u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text,
              "Bookmark names must be unique and may not contain spaces, try again.");
    EXPECT_EQ(GridColumn(dialog, 0), (Names{"1", "2", "3", "4", "5", "6"}));
    // The row numbers are counted anew after the insertion, but the bookmarks stay with their
    // items: "Peaks2" stands between "Bookmark2" and "Bookmark3", and none is renamed.
    EXPECT_EQ(GridColumn(dialog, 3), (Names{"Bookmark1", "Bookmark2", "Peaks2", "Bookmark3", "Bookmark4", "Bookmark5"}));
    EXPECT_EQ(dialog.GridView()->currentRow(), 2);
    EXPECT_EQ(reports->GetCurrentName(), "Untitled");
    ASSERT_EQ(reports->GetReportItemCount(), 6);
    EXPECT_EQ(reports->GetReportItem(2).ActionName, "actConfigurePeakList");
    EXPECT_EQ(reports->GetReportItem(2).ParameterSetName, "Default");
    // Stored at once in the user settings too.
    auto stored = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
    // This collection was read afresh, and the test itself has called no Save, so finding
    // "Untitled" with six items shows that the window wrote it.
    EXPECT_TRUE(stored->SelectParameterSet("Untitled"));
    EXPECT_EQ(stored->GetReportItemCount(), 6);

    // Cancel ends the command without a change.
    dialog.AskBookmark = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    dialog.cmdAddActionClick();
    EXPECT_EQ(dialog.GridView()->rowCount(), 6);
    dialog.close();
}

TEST_F(ReportDialogsTest, DeletingEveryRowLeavesOneEmptyRowAndOneEmptyItem) {
    TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = reports.get();
    dialog.show();
    // Index 4 is the last of the five rows, hence Move Down is disabled and Move Up is not.
    dialog.GridView()->setCurrentCell(4, 1);
    EXPECT_FALSE(dialog.MoveDownButton()->isEnabled());
    EXPECT_TRUE(dialog.MoveUpButton()->isEnabled());
    dialog.cmdMoveUpClick();
    EXPECT_EQ(dialog.GridView()->currentRow(), 3);
    // The item that was last, with "Bookmark5", changed places with the one above it, and the
    // current row went along from 4 to 3.
    EXPECT_EQ(GridColumn(dialog, 3)[3], "Bookmark5");
    dialog.GridView()->selectAll();
    dialog.cmdDeleteRowClick();
    // The grid does not go down to zero rows. The row that is left has no number and cannot be
    // deleted, and the collection likewise keeps one item.
    EXPECT_EQ(dialog.GridView()->rowCount(), 1);
    EXPECT_EQ(GridColumn(dialog, 0), Names{""});
    EXPECT_FALSE(dialog.DeleteRowButton()->isEnabled());
    ASSERT_EQ(reports->GetReportItemCount(), 1);
    // The joined text is empty exactly when both the action name and the bookmark are empty.
    EXPECT_EQ(reports->GetReportItem(0).ActionName + reports->GetReportItem(0).BookmarkName, "");
    dialog.close();
}

TEST_F(ReportDialogsTest, ReportItemColumnShowsItsWidestCaptionWholeAtEveryFontSize) {
    // The widest caption is an item of the tree that no row uses yet.
    const QString widest = QStringLiteral("Configure Anchor Scan Data...");
    // Replaces the list from the fixture before the window is built, so that the tree and the
    // column width are made from these three actions.
    SetReportDialogActions({Item("actReportMeasParameters", "Anchor Scan Parameters", ""),
                            Item("actConfigurePeakList", "Configure Peak List...", "TColPSPeakList"),
                            Item("actConfigureAnchorScanList", widest.toLatin1().constData(), "")});
    TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = reports.get();
    dialog.show();
    QTableWidget* grid = dialog.GridView();
    // Asked of the grid's own style, because the icon size differs between styles and the column
    // must hold icon and caption side by side.
    const int icon = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
    int smallest = 0;
    for (const int points : {6, 9, 14, 24}) {
        QFont font = dialog.font();
        font.setPointSize(points);
        dialog.setFont(font);
        // The grid inherits its font from the dialog. If it did not follow, the checks below would
        // measure the column against the wrong font size.
        ASSERT_EQ(grid->font().pointSize(), points);
        const int width = grid->columnWidth(1);
        // The caption beside its image, and every row's cell as the grid would size it.
        EXPECT_GT(width, grid->fontMetrics().horizontalAdvance(widest) + icon) << points;
        // The cast is needed because sizeHintForColumn() is public in QAbstractItemView but
        // protected in QTableView. The call is virtual, so the table's own calculation still runs.
        EXPECT_GE(width, static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(1)) << points;
        EXPECT_GE(width, grid->horizontalHeader()->sectionSizeHint(1)) << points;
        if (points == 6) smallest = width;
    }
    // A smaller font narrows the column again.
    QFont small = dialog.font();
    small.setPointSize(6);
    dialog.setFont(small);
    // The loop ended at 24 points. A column that grows with the font but does not shrink again
    // would still have that width here instead of the one recorded at 6 points.
    EXPECT_EQ(grid->columnWidth(1), smallest);
    dialog.close();
}

TEST_F(ReportDialogsTest, EditOpensTheDialogOfTheSelectedSetAndSaysWhenThereIsNone) {
    auto graphics = TColPSPrintGraphicsSettings::Create(UserRegistry());
    graphics->StoreParameterSet(graphics->CopyCurrentAs("Wide"), GetUserSettings());
    // The report window reads the sets from the registry, so "Wide" has to be saved before the
    // window can list it in its tree.
    graphics->Save(UserRegistry());
    TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = reports.get();
    dialog.show();

    // With nothing selected the command warns, while an item such as "History", which has no
    // collection, gives an information message. The two cases are kept apart by message kind.
    dialog.Tree()->clearSelection();
    dialog.cmdEditClick();
    ASSERT_EQ(Warnings(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text, "No parameter set selected.");
    ASSERT_TRUE(dialog.SelectNode("History"));
    dialog.cmdEditClick();
    ASSERT_EQ(notifier_.Messages(MsgKind::Information).size(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Information)[0].text, "No parameter set connected to this report item");

    std::string editedKind, editedSet;
    // Called in place of running the dialog modally. By then the window has chosen the dialog
    // class from the action, assigned the collection and made the selected set current, which the
    // two recorded strings confirm.
    dialog.ExecDialog = [&](TfrmParameterSet& d) {
        editedKind = d.FobjParameterSets->ClassName();
        editedSet = d.FobjParameterSets->GetCurrentName();
        // The user stores a new set in the dialog.
        d.FobjParameterSets->StoreParameterSet(
            dynamic_cast<TColPSPrintGraphicsSettings&>(*d.FobjParameterSets).CopyCurrentAs("Narrow"), GetUserSettings());
        // The window takes the set to select afterwards from LastUsed, so the handler sets it as a
        // user's save would.
        d.FobjParameterSets->LastUsed = "Narrow";
    };
    dialog.Tree()->collapseAll();
    // Top-level nodes are sorted by caption, which puts "Print Graphics..." last, at index 4,
    // behind the anchor scan, pattern, peak and history items.
    dialog.Tree()->topLevelItem(4)->setExpanded(true);
    ASSERT_TRUE(dialog.SelectNode("Print Graphics...", "Wide"));
    dialog.cmdEditClick();
    EXPECT_EQ(editedKind, "TColPSPrintGraphicsSettings");
    EXPECT_EQ(editedSet, "Wide");
    // The node lists the sets anew, the one last used selected; the collection was saved.
    QTreeWidgetItem* node = dialog.Tree()->topLevelItem(4);
    // "Default", "Narrow" and "Wide" make three. The new set comes second, so the children are not
    // simply in the order in which they were stored.
    ASSERT_EQ(node->childCount(), 3);
    EXPECT_EQ(node->child(1)->text(0), "Narrow");
    EXPECT_EQ(dialog.Tree()->currentItem(), node->child(1));
    EXPECT_EQ(TColPSPrintGraphicsSettings::Create(UserRegistry())->GetNames().size(), 3u);
    dialog.close();
}

TEST_F(ReportDialogsTest, SaveAsEditorLeftOnUntitledFallsBackToDefaultWithAWarning) {
    TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = reports.get();
    dialog.show();
    EXPECT_EQ(dialog.SaveAsCombo()->currentText(), "Default");
    // Leaves the editor with its change in "Untitled", as a user does who edits and closes without
    // saving under a name.
    dialog.ExecDialog = [](TfrmParameterSet& d) {
        auto& saveAs = dynamic_cast<TfrmSaveDocAs&>(d);
        saveAs.CustomFileName()->click();  // stores "Untitled"
    };
    dialog.cmdEditReportSaveParameterSetsClick();
    EXPECT_EQ(dialog.SaveAsCombo()->currentText(), "Default");
    EXPECT_EQ(dialog.SaveAsCombo()->findText("Untitled"), -1);
    ASSERT_EQ(Warnings(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text,
              "\"Untitled\" Save Report Parameter Set not allowed, Default is taken.");
    // The set is refused as a choice for the report but not removed: it remains stored, though the
    // combo box does not offer it.
    EXPECT_EQ(TColPSSaveDocAs::Create(UserRegistry())->GetNames(), (Names{"Default", "Untitled"}));

    // A set stored under a name in the editor is taken without a word.
    dialog.ExecDialog = [](TfrmParameterSet& d) {
        // Stores the state of the form under the given name. LastUsed is then set to that name, as
        // it is what the report window takes over.
        d.SaveFormControls("Nightly");
        d.FobjParameterSets->LastUsed = "Nightly";
    };
    dialog.cmdEditReportSaveParameterSetsClick();
    EXPECT_EQ(dialog.SaveAsCombo()->currentText(), "Nightly");
    // Still the one warning from the first half of the test, so the named set added none. The
    // choice also reaches the report definition itself, not just the combo box.
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(reports->GetSaveAsParameterSet(), "Nightly");
    dialog.close();
}

// Both windows are made directly (by the main window and by the report-definition window), as the
// program does: deleting a save-as set that a report definition saves with, or a definition that
// a user batch runs, asks first, and No keeps the set.
TEST_F(ReportDialogsTest, DeletingASetInUseAsksFirstInBothWindows) {
    FormClassRegistry::ConnectSubClassesToActions(std::vector<ActionDescriptor>{
        Action("actSaveDoc", "Save Document", "TColPSSaveDocAs", cuEdit),
        Action("actReportSettings", "Edit Report Definition...", "TColPSReportSettings", cuEdit)});
    auto saveAs = TColPSSaveDocAs::Create(UserRegistry());
    auto out = std::make_unique<TPSSaveDocAs>();
    out->Name = "Out";
    saveAs->StoreParameterSet(std::move(out), GetUserSettings());
    saveAs->Save(UserRegistry());
    auto daily = std::make_unique<TPSReportSettings>(GetUserSettings().PathToSystemFiles);
    daily->Name = "Daily";
    // The definition refers to its save-as set by name. This link is what the question for "Out"
    // reports, with "Daily" as the user of the set.
    daily->SaveAsSetName = "Out";
    reports->StoreParameterSet(std::move(daily), GetUserSettings());
    reports->Save(UserRegistry());
    // The batch step names the action that runs the report, not "actReportSettings", which edits
    // the definition. The usage check must therefore connect "Daily" to the batch through a
    // different action from the window's own.
    StoreUserBatch("Morning", {{"actBatchRichTextReport", "Daily"}});

    // Holds borrowed pointers; the windows and collections are declared outside the loop and
    // outlive the array.
    struct Case {
        TfrmParameterSet* dialog;
        TColParameterSet* sets;
        std::string set, question;
    };
    TfrmSaveDocAs saveAsWindow(nullptr, true, GetUserSettings(), UserRegistry());
    TfrmReportSettings reportWindow(nullptr, false, GetUserSettings(), UserRegistry());
    const Case cases[] = {
        {&saveAsWindow, saveAs.get(), "Out",
         "The parameter set is used in Report(s): Daily. Deleting this parameter set will effect the(se) Report(s). "
         "Continue?"},
        {&reportWindow, reports.get(), "Daily",
         "The Parameter set is used in user batch(es): Morning. Deleting this parameter set will effect the(se) user "
         "batch(es). Continue?"},
    };
    for (const Case& c : cases) {
        // Drops the messages of the case before, so that the count of one below refers to this
        // window alone.
        notifier_.Clear();
        // Selected before the collection is assigned and shown, because the window deletes the set
        // it shows as current.
        c.sets->SelectParameterSet(c.set);
        c.dialog->FobjParameterSets = c.sets;
        c.dialog->show();
        // The question is asked and answered inside btnDeleteClick(), so the reply must be waiting
        // before the call.
        notifier_.Answer(mbNo);
        c.dialog->btnDeleteClick();
        const auto asked = notifier_.Messages(MsgKind::Warning);
        ASSERT_EQ(asked.size(), 1u) << c.set;
        EXPECT_EQ(asked[0].text, c.question);
        const Names names = c.sets->GetNames();
        EXPECT_NE(std::find(names.begin(), names.end(), c.set), names.end()) << c.set;
        c.dialog->close();
    }
}

TEST_F(ReportDialogsTest, EditsDropForbiddenCharactersAndTheTemplateChooserFillsThePath) {
    TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = reports.get();
    dialog.show();
    // Cleared first, so that the result consists of the typed characters alone.
    dialog.Description()->clear();
    QTest::keyClicks(dialog.Description(), "ab;c");
    EXPECT_EQ(dialog.Description()->text(), "abc");
    // Dropping the ";" rewrites the text in the middle of typing. The cursor must still end behind
    // the last letter, at 3, or "c" would have gone to the wrong place.
    EXPECT_EQ(dialog.Description()->cursorPosition(), 3);
    dialog.ChooseTemplate = [] { return std::optional<QString>("/home/me/Lab.dotx"); };
    dialog.cmdBrowseClick();
    EXPECT_EQ(dialog.TemplateEdit()->text(), "/home/me/Lab.dotx");
    EXPECT_EQ(reports->GetWordTemplate(), "/home/me/Lab.dotx");
    dialog.close();
}

// A template or save folder chosen in a folder whose name holds characters beyond ASCII is stored
// as the system names it, so the reports find the file and the folder, and it shows again as chosen.
TEST_F(ReportDialogsTest, BrowsedTemplateAndFolderKeepTheSystemsFileNames) {
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the "f" of "fung" is one.
    const QString folder = QString::fromUtf8("/srv/Pr\xC3\xBC" "fung");
    // The same name as plain UTF-8 bytes, the form in which the collection must hold it for file
    // access, while the window works with a QString.
    const std::string onDisk = "/srv/Pr\xC3\xBC" "fung";
    {
        TfrmReportSettings dialog(nullptr, false, GetUserSettings(), UserRegistry());
        dialog.FobjParameterSets = reports.get();
        dialog.show();
        dialog.ChooseTemplate = [&] { return std::optional<QString>(folder + "/Lab.ott"); };
        dialog.cmdBrowseClick();
        EXPECT_EQ(reports->GetWordTemplate(), onDisk + "/Lab.ott");
        dialog.close();
        // A second window on the same collection has to turn the stored bytes back into text,
        // which checks the way back as well.
        TfrmReportSettings again(nullptr, false, GetUserSettings(), UserRegistry());
        again.FobjParameterSets = reports.get();
        again.show();
        EXPECT_EQ(again.TemplateEdit()->text(), folder + "/Lab.ott");
        again.close();
    }
    auto sets = TColPSSaveDocAs::Create(UserRegistry());
    TfrmSaveDocAs dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = sets.get();
    dialog.show();
    // The Browse button is disabled while the file-open folder is in use, so the custom folder
    // must be chosen before it can be clicked.
    dialog.CustomFolder()->click();
    dialog.BrowseFolder = [&] { return std::optional<QString>(folder); };
    dialog.BrowseButton()->click();
    EXPECT_EQ(sets->GetSaveFolder(), onDisk);
    dialog.close();
    TfrmSaveDocAs again(nullptr, false, GetUserSettings(), UserRegistry());
    again.FobjParameterSets = sets.get();
    again.show();
    EXPECT_EQ(again.SaveFolder()->text(), folder);
    again.close();
}

TEST_F(ReportDialogsTest, SaveAsWindowShowsTheSetAndStoresOnlyTheUsersChanges) {
    auto sets = TColPSSaveDocAs::Create(UserRegistry());
    auto custom = std::make_unique<TPSSaveDocAs>();
    custom->Name = "Out";
    custom->UseFileOpenFolder = false;
    custom->SaveFolder = "/data/out";
    custom->FileNameType = fnCopyFromBatch;
    custom->OverwriteBehaviour = obDoNotSave;
    sets->StoreParameterSet(std::move(custom), GetUserSettings());
    TfrmSaveDocAs dialog(nullptr, true, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = sets.get();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Edit - [Out] ... Save Document / Report");
    EXPECT_TRUE(dialog.CustomFolder()->isChecked());
    EXPECT_TRUE(dialog.SaveFolder()->isEnabled());
    EXPECT_EQ(dialog.SaveFolder()->text(), "/data/out");
    EXPECT_TRUE(dialog.BatchName()->isChecked());
    // The file name can be typed only with the custom choice; here the name comes from the batch.
    EXPECT_FALSE(dialog.FileName()->isEnabled());
    EXPECT_TRUE(dialog.DoNotSave()->isChecked());
    EXPECT_EQ(sets->GetNames(), (Names{"Default", "Out"}));  // filling stored nothing

    dialog.UseFileOpenFolder()->click();
    EXPECT_FALSE(dialog.SaveFolder()->isEnabled());
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
    // The click edits a copy of "Out": the folder choice changes, while the naming and overwrite
    // choices checked below are carried over unchanged.
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_TRUE(sets->GetUseFileOpenFolder());
    EXPECT_EQ(sets->GetFileNameSelection(), fnCopyFromBatch);
    EXPECT_EQ(sets->GetOverwriteBehavior(), obDoNotSave);

    dialog.CustomFolder()->click();
    dialog.BrowseFolder = [] { return std::optional<QString>("/srv/reports"); };
    dialog.BrowseButton()->click();
    EXPECT_EQ(sets->GetSaveFolder(), "/srv/reports");
    EXPECT_FALSE(sets->GetUseFileOpenFolder());
    // Enables the file name edit, which was disabled while the batch supplied the name. Of "a/b"
    // the "/" is then dropped, as it would separate folders.
    dialog.CustomFileName()->click();
    QTest::keyClicks(dialog.FileName(), "a/b");
    EXPECT_EQ(dialog.FileName()->text(), "ab");
    QFocusEvent leave(QEvent::FocusOut);  // leaving the edit stores it
    // Typing alone does not store the name. The event is delivered directly and handled before
    // sendEvent() returns, so it may live on the stack and no real change of focus is needed.
    QApplication::sendEvent(dialog.FileName(), &leave);
    EXPECT_EQ(sets->GetFileName(), "ab");
    EXPECT_EQ(sets->GetFileNameSelection(), fnCustom);
    dialog.close();
}

}  // namespace
}  // namespace qv::test
