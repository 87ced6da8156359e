#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogFixture.h"
#include "core/UserSettings.h"
#include "core/EnumTables.h"
#include "ui/controls/NumEdit.h"

namespace qv::test {
namespace {

class ListLayoutDialogsTest : public DialogTest {};

QString Name(EnmScanListEntry e) { return QString::fromStdString(ScanListEntryName(e)); }

TEST_F(ListLayoutDialogsTest, HideShowAndMoveStoreUntitledWithTheirWidths) {
    auto scans = TColPSScanList::Create(UserRegistry());
    TfrmConfigureScanList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = scans.get();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Configure Scan List - [Default]");
    EXPECT_EQ(dialog.MaxRowsMode(), nullptr);  // the scan list has no row limit
    EXPECT_EQ(dialog.HelpContext(), 80110);
    ASSERT_EQ(dialog.ColumnList()->count(), kScanListEntryCount);
    EXPECT_EQ(dialog.ColumnList()->item(0)->text(), Name(seVisible));

    dialog.ColumnList()->setCurrentRow(0);  // visible (30)
    EXPECT_TRUE(dialog.HideButton()->isEnabled());
    EXPECT_FALSE(dialog.ShowButton()->isEnabled());
    EXPECT_FALSE(dialog.MoveUpButton()->isEnabled());
    dialog.HideButton()->click();
    EXPECT_EQ(scans->GetCurrentName(), "Untitled");
    EXPECT_EQ(scans->GetItemCount(), 5);
    dialog.ShowButton()->click();  // shown again: the default width, at its place in the list
    EXPECT_EQ(scans->GetItem(0).Entry, seVisible);
    EXPECT_EQ(scans->GetItem(0).Width, 30);
    dialog.MoveDownButton()->click();
    EXPECT_EQ(scans->GetItem(0).Entry, seFileName);
    EXPECT_EQ(scans->GetItem(1).Entry, seVisible);
    EXPECT_EQ(dialog.ColumnList()->currentRow(), 1);

    // a check box click stores too
    QListWidgetItem* hidden = dialog.ColumnList()->item(7);
    hidden->setCheckState(Qt::Checked);
    EXPECT_EQ(scans->GetItemCount(), 7);
    dialog.close();
}

TEST_F(ListLayoutDialogsTest, TheLastVisibleColumnCannotBeHidden) {
    auto anchors = TColPSAnchorScanList::Create(UserRegistry());
    auto one = anchors->CopyCurrentAs("One");
    one->SetItemCount(1);
    anchors->StoreParameterSet(std::move(one), GetUserSettings());
    TfrmConfigureAnchorScanList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = anchors.get();
    dialog.show();
    dialog.ColumnList()->setCurrentRow(0);
    EXPECT_FALSE(dialog.HideButton()->isEnabled());
    EXPECT_FALSE(dialog.ColumnList()->item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(dialog.Lines().Lines()[0].Enabled);
    dialog.ColumnList()->setCurrentRow(1);
    dialog.ShowButton()->click();
    EXPECT_TRUE(dialog.ColumnList()->item(0)->flags() & Qt::ItemIsUserCheckable);
    dialog.close();
}

TEST_F(ListLayoutDialogsTest, RowLimitAndSortOfTheCandidateList) {
    auto candidates = TColPSCandidateList::Create(UserRegistry());
    TfrmConfigureCandidateList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = candidates.get();
    dialog.show();
    EXPECT_TRUE(dialog.MaxRowsMode()->isChecked());
    EXPECT_TRUE(dialog.MaxRows()->isEnabled());
    EXPECT_EQ(dialog.MaxRows()->text(), "50");
    EXPECT_EQ(dialog.SortEntry()->currentIndex(), static_cast<int>(ceScore));
    EXPECT_FALSE(dialog.SortAscending()->isChecked());
    dialog.SortAscending()->click();
    EXPECT_TRUE(candidates->GetSortAscending());
    dialog.MaxRows()->clear();  // an empty edit stores 0
    EXPECT_EQ(candidates->GetMaxRows(), 0);
    dialog.MaxRowsMode()->click();
    EXPECT_FALSE(dialog.MaxRows()->isEnabled());
    EXPECT_FALSE(candidates->GetMaxRowsMode());
    dialog.close();
}

TEST_F(ListLayoutDialogsTest, ReopeningShowsTheUntitledLayoutOfThePane) {
    auto peaks = TColPSPeakList::Create(UserRegistry());
    auto moved = peaks->CopyCurrentAs("Untitled");  // as a pane stores a moved column
    TPeakListItem first = moved->GetItem(0);
    moved->SetItem(0, moved->GetItem(1));
    moved->SetItem(1, first);
    peaks->StoreParameterSet(std::move(moved), GetUserSettings());
    TfrmConfigurePeakList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Configure Peak List - [Untitled]");
    EXPECT_EQ(dialog.ColumnList()->item(0)->text().toStdString(), PeakListEntryName(peHeightCTS));
    dialog.close();
}

}  // namespace
}  // namespace qv::test
