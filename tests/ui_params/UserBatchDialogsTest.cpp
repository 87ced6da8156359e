/*
 * Works the user-batch window, with its tree of actions and sets and its grid of steps, and the
 * small dialog that names a new batch. A window needs its action list, then FillActionTree(), then
 * show(), which Open() does in that order. Changes to a batch are written to UserRegistry() at
 * once, so the tests read them back through a second TColPSUserBatch made from it. OK leaves the
 * stored state standing, while Cancel brings back a batch deleted in the window.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "DialogFixture.h"
#include "core/UserSettings.h"
#include "params/UserBatch.h"
#include "ui/params/UserBatchDialogs.h"

namespace qv::test {
namespace {

class UserBatchDialogsTest : public DialogTest {
protected:
    UserBatchDialogsTest() {
        // two batch steps whose sets live in list-layout collections, so that real dialogs edit them
        actions = {Action("actConfigurePeakList", "Configure Peak List...", "TColPSPeakList", cuEdit, true),
                   Action("actConfigureScanList", "Configure Scan List...", "TColPSScanList", cuEdit, true)};
        // Both registrations get the same list: one class serves the collections of sets, the
        // other the dialogs that edit them.
        TColParameterSet::ConnectSubClassesToActions(actions);
        FormClassRegistry::ConnectSubClassesToActions(actions);
        auto peaks = TColPSPeakList::Create(UserRegistry());
        peaks->StoreParameterSet(peaks->CopyCurrentAs("Wide"), GetUserSettings());
        // Written to the registry before any window opens, since that is where the windows read
        // the sets for their tree.
        peaks->Save(UserRegistry());
    }
    std::unique_ptr<TfrmUserBatch> Open() {
        auto w = std::make_unique<TfrmUserBatch>(nullptr, UserRegistry(), GetUserSettings());
        w->ActionList = actions;
        w->FillActionTree();
        w->show();
        return w;
    }
    // New batch "Mine" (empty) through the new-batch dialog.
    static void NewBatch(TfrmUserBatch& w, const char* copyFrom = "Empty Batch") {
        // The handler is kept in the window and runs after this line, so it takes copyFrom by
        // value. The OK button is checked but not clicked; the returned Accepted tells the window
        // that the dialog was confirmed.
        w.ExecNewBatch = [copyFrom](TfrmNewUserBatch& d) {
            d.show();
            d.BatchName()->setText("Mine");
            d.BatchDescription()->setText("for; the=night");
            d.CopyFrom()->setCurrentText(copyFrom);
            EXPECT_TRUE(d.OkButton()->isEnabled());
            return static_cast<int>(QDialog::Accepted);
        };
        w.Button("cmdNew")->click();
    }
    std::vector<ActionDescriptor> actions;
};

TEST_F(UserBatchDialogsTest, TheDefaultBatchCannotBeChanged) {
    auto w = Open();
    EXPECT_EQ(w->CurrentBatch()->currentText(), "Default");
    // A set is selected first, so that Add being disabled can be due only to the batch being
    // "Default" and not to an empty selection.
    ASSERT_TRUE(w->SelectSetNode("Configure Peak List...", "Wide"));
    for (const char* b : {"cmdAddAction", "cmdDeleteRow", "cmdMoveUp", "cmdMoveDown", "cmdDelete"})
        EXPECT_FALSE(w->Button(b)->isEnabled()) << b;
    // Edit changes the selected parameter set, not the batch, and so stays available.
    EXPECT_TRUE(w->Button("cmdEdit")->isEnabled());
    EXPECT_TRUE(w->Description()->isReadOnly());
    // the default batch's steps whose actions are not in the list show their names
    EXPECT_EQ(w->StepGrid()->rowCount(), 3);
    EXPECT_EQ(w->StepGrid()->item(1, 1)->text(), "actSearchPeaks");
}

TEST_F(UserBatchDialogsTest, NewBatchInsertDeleteAndStoredAtOnce) {
    auto w = Open();
    NewBatch(*w);
    EXPECT_EQ(w->CurrentBatch()->currentText(), "Mine");
    EXPECT_EQ(w->Description()->text(), "for thenight");  // ";" and "=" removed
    EXPECT_EQ(w->StepGrid()->rowCount(), 1);               // the empty grid
    EXPECT_FALSE(w->Button("cmdDeleteRow")->isEnabled());
    ASSERT_TRUE(w->SelectSetNode("Configure Peak List...", "Wide"));
    w->Button("cmdAddAction")->click();
    ASSERT_TRUE(w->SelectSetNode("Configure Scan List...", "Default"));
    w->Button("cmdAddAction")->click();
    // Two insertions give two rows, not three, because the first one took the place of the empty
    // row. The second went below the first.
    EXPECT_EQ(w->StepGrid()->rowCount(), 2);
    EXPECT_EQ(w->StepGrid()->item(1, 1)->text(), "Configure Scan List...");
    {
        auto stored = TColPSUserBatch::Create(UserRegistry());  // in the user settings already
        ASSERT_TRUE(stored->SelectParameterSet("Mine"));
        ASSERT_EQ(stored->GetItemCount(), 2);
        EXPECT_EQ(stored->GetItem(0).ActionName, "actConfigurePeakList");
        EXPECT_EQ(stored->GetItem(0).ParameterSetName, "Wide");
        EXPECT_EQ(stored->GetDescription(), "for thenight");
    }
    w->StepGrid()->setCurrentCell(1, 1);
    EXPECT_TRUE(w->Button("cmdMoveUp")->isEnabled());
    w->Button("cmdMoveUp")->click();
    EXPECT_EQ(w->StepGrid()->item(0, 1)->text(), "Configure Scan List...");
    // dropping a tree node inserts it; a dragged row moves and the steps are renumbered
    ASSERT_TRUE(w->SelectSetNode("Configure Peak List...", "Default"));
    // The tree as source means insert, and the new step goes below row 0. The grid then reads Scan
    // "Default", Peak "Default", Peak "Wide", so row 0 is still the scan step that is dragged
    // next.
    EXPECT_TRUE(w->StepGrid()->HandleDrop(w->ActionTree(), 0));
    EXPECT_EQ(w->StepGrid()->rowCount(), 3);
    w->StepGrid()->setCurrentCell(0, 1);
    EXPECT_TRUE(w->StepGrid()->HandleDrop(w->StepGrid(), -1));  // below the rows: to the end
    EXPECT_EQ(w->StepGrid()->item(2, 1)->text(), "Configure Scan List...");
    EXPECT_EQ(w->StepGrid()->item(2, 0)->text(), "3");
    EXPECT_FALSE(w->StepGrid()->HandleDrop(nullptr, 0));  // from elsewhere: refused
    w->StepGrid()->selectAll();
    w->Button("cmdDeleteRow")->click();
    EXPECT_TRUE(w->Grid().Empty());
    ASSERT_TRUE(w->SelectSetNode("Configure Peak List...", "Default"));
    w->Button("cmdAddAction")->click();
    w->Button("cmdAddAction")->click();
    // Clearing the selection leaves the current cell alone. Delete then works on the current row,
    // once for each click, and the same set may stand in the batch twice.
    w->StepGrid()->clearSelection();
    w->Button("cmdDeleteRow")->click();
    w->Button("cmdDeleteRow")->click();
    EXPECT_EQ(w->StepGrid()->rowCount(), 1);
    EXPECT_EQ(w->StepGrid()->item(0, 1)->text(), "");
    w->Button("cmdOK")->click();
    auto stored = TColPSUserBatch::Create(UserRegistry());
    EXPECT_EQ(stored->GetCurrentName(), "Mine");
    // The empty row of the grid is display only: the stored batch has no steps.
    EXPECT_EQ(stored->GetItemCount(), 0);
}

TEST_F(UserBatchDialogsTest, CancelBringsADeletedBatchBack) {
    {
        // The block destroys the first window before the second opens, so the second has to find
        // "Mine" in the user settings.
        auto w = Open();
        NewBatch(*w, "Default");  // a copy of the default batch
        w->Button("cmdOK")->click();
    }
    auto w = Open();
    EXPECT_EQ(w->CurrentBatch()->currentText(), "Mine");
    w->Button("cmdDelete")->click();
    EXPECT_EQ(w->CurrentBatch()->currentText(), "Default");
    EXPECT_EQ(TColPSUserBatch::Create(UserRegistry())->Count(), 1);  // gone from the user settings at once
    // Deletion had already reached the user settings, so Cancel must write the batch back, with
    // the three steps copied from the default batch.
    w->Button("cmdCancel")->click();
    auto stored = TColPSUserBatch::Create(UserRegistry());
    ASSERT_TRUE(stored->SelectParameterSet("Mine"));
    EXPECT_EQ(stored->GetItemCount(), 3);
}

TEST_F(UserBatchDialogsTest, NewBatchNamesThatCannotBeConfirmed) {
    TfrmNewUserBatch d(nullptr);
    d.AllBatchNames = {"Default", "MyBatch"};
    d.show();
    // Names are compared without regard to case. "EMPTY BATCH" is refused although AllBatchNames
    // lacks it, because "Empty Batch" is the first entry of the copy list.
    for (const char* name : {"default", "EMPTY BATCH", "mybatch", ""}) {
        d.BatchName()->setText(name);
        EXPECT_FALSE(d.OkButton()->isEnabled()) << name;
    }
    d.BatchName()->setText("Fresh");
    EXPECT_TRUE(d.OkButton()->isEnabled());
    EXPECT_EQ(d.CopyFrom()->itemText(0), "Empty Batch");
}

TEST_F(UserBatchDialogsTest, EditOpensTheSetsDialogAndRefreshesTheTree) {
    auto w = Open();
    w->ActionTree()->setCurrentItem(nullptr);
    w->cmdEditClick();
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0], "No parameter set selected.");
    ASSERT_TRUE(w->SelectSetNode("Configure Scan List...", "Default"));
    w->ActionTree()->currentItem()->parent()->setExpanded(true);
    // Waits for the common base class; the cast in the handler then shows that the action led to
    // the scan list dialog. Closing it ends the modal loop, so that cmdEditClick() can return.
    WhenModal<TfrmParameterSet>([](TfrmParameterSet& d) {
        EXPECT_EQ(d.windowTitle(), "Edit - [Default] ... Configure Scan List");
        auto* dialog = dynamic_cast<TfrmConfigureScanList*>(&d);
        ASSERT_NE(dialog, nullptr);
        dialog->HorzGridLines()->click();  // "Untitled"
        d.close();
    });
    w->cmdEditClick();
    auto scans = TColPSScanList::Create(UserRegistry());
    EXPECT_EQ(scans->GetCurrentName(), "Untitled");  // saved, LastUsed the dialog's set
    EXPECT_FALSE(w->SelectSetNode("Configure Scan List...", "Untitled"));  // "Untitled" is not offered
}

}  // namespace
}  // namespace qv::test
