// The windows of the anchor tools on the offscreen platform: they render their dialog logic and
// forward the user's actions to it. With QV_DIALOG_SNAPSHOT_DIR set, each window is also saved
// there as a PNG to be looked at.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/treatments/AnchorDialogs.h"
#include "ui/treatments/LabelPeaksDialog.h"
#include "ui/controls/SpinEdit.h"
#include "DialogSnapshot.h"

namespace qv::test {
namespace {

QPushButton* Button(QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class AnchorDialogsTest : public ::testing::Test {
protected:
    AnchorDialogsTest() : useNotifier_(notifier_) { GetUserSettings().AdjustPeakWindow = 0.2f; }
    TempConfig config_;
    SettingsStore store_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier useNotifier_;
};

TEST_F(AnchorDialogsTest, AdjustToAnchorRendersAndForwards) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    w.Form->View = std::make_unique<AdjustToAnchorDialog>(*w.Form);
    auto& dialog = dynamic_cast<AdjustToAnchorDialog&>(*w.Form->View);
    w.AnchorStart = 10;
    w.AnchorStep = 1;
    w.AnchorEnd = 20;
    for (int i = 0; i < 11; ++i) w.AnchorCounts.push_back(100 * (i + 1));
    w.FitRangeStart = 10;
    w.FitRangeEnd = 20;
    w.FileNames = {"/data/b.rd", "c.rd"};
    w.Overlaps = {true, true};
    w.OnScanSelected = [](TAdjustToAnchor& s) {
        s.AdjustedStart = 10;
        s.AdjustedEnd = 20;
        s.Step = 1;
        s.AdjustedCounts.assign(11, 0);
        for (int i = 0; i < 11; ++i) s.AdjustedCounts[static_cast<std::size_t>(i)] = 50 * (i + 1);
    };
    w.PrepareForm();
    w.ShowForm();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    auto combos = dialog.findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 4);
    EXPECT_EQ(combos[0]->count(), 2);
    // The scale-factor method "Fit Maximum" through the combo.
    QComboBox* scale = nullptr;
    for (QComboBox* c : combos)
        if (c->itemText(0) == QStringLiteral("No Scaling")) scale = c;
    ASSERT_NE(scale, nullptr);
    scale->setCurrentIndex(1);
    emit scale->activated(1);
    EXPECT_FLOAT_EQ(w.ScaleFactor, 2.0f);
    QPushButton* accept = Button(dialog, QStringLiteral("&Accept"));
    ASSERT_NE(accept, nullptr);
    EXPECT_FALSE(accept->isEnabled());
    Button(dialog, QStringLiteral("Adjust"))->click();
    EXPECT_TRUE(accept->isEnabled());
    EXPECT_EQ(w.AdjustedCounts[1], 200);
    Snapshot(dialog, "AdjustToAnchor");
    accept->click();
    EXPECT_TRUE(w.Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AnchorDialogsTest, AdjustShowsTheFitRangeAsTheScanHoldsIt) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    w.Form->View = std::make_unique<AdjustToAnchorDialog>(*w.Form);
    auto& dialog = dynamic_cast<AdjustToAnchorDialog&>(*w.Form->View);
    w.FitRangeStart = 4.98f;  // single-precision ends of a real scan
    w.FitRangeEnd = 39.98f;
    w.FileNames = {"b.rd"};
    w.Overlaps = {false};
    w.PrepareForm();
    w.ShowForm();
    std::vector<std::string> shown;
    for (TRealEdit* edit : dialog.findChildren<TRealEdit*>())
        if (edit->isReadOnly() && !edit->hasFrame()) shown.push_back(edit->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"4.98", "39.98"}));
}

TEST_F(AnchorDialogsTest, CombineGridShowsEveryColumnTitleWhole) {
    TCombineWithAnchor w(TestContextNotifier());
    w.Form->View = std::make_unique<CombineWithAnchorDialog>(*w.Form);
    auto& dialog = dynamic_cast<CombineWithAnchorDialog&>(*w.Form->View);
    w.FileNames = {"/data/first.rd"};
    w.PrepareForm();
    w.ShowForm();
    auto* grid = dialog.findChild<TSortGrid*>();
    ASSERT_NE(grid, nullptr);
    for (int c = 0; c < TfrmCombineWithAnchor::kColumns; ++c)
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                  TfrmCombineWithAnchor::ColumnTitles()[static_cast<std::size_t>(c)]);
    // The list holds every column: selecting a row does not scroll the row numbers away.
    Button(dialog, QStringLiteral("&Use"))->click();
    QApplication::processEvents();
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->columnViewportPosition(0), 0);
}

TEST_F(AnchorDialogsTest, CombineWithAnchorRendersAndForwards) {
    TCombineWithAnchor w(TestContextNotifier());
    w.Form->View = std::make_unique<CombineWithAnchorDialog>(*w.Form);
    auto& dialog = dynamic_cast<CombineWithAnchorDialog&>(*w.Form->View);
    w.ResultStart = 10;
    w.ResultStep = 1;
    w.ResultEnd = 12;
    w.ResultTimePerStep = 1;
    w.ResultCounts = {1, 2, 3};
    w.FileNames = {"/data/first.rd", "/data/second.rd"};
    w.OnGetScan = [](TCombineWithAnchor& s) {
        s.OtherStart = 10;
        s.OtherStep = 1;
        s.OtherEnd = 12;
        s.OtherTimePerStep = 1;
        s.OtherCounts = {10, 10, 10};
    };
    w.PrepareForm();
    w.ShowForm();
    QApplication::processEvents();
    QPushButton* combine = Button(dialog, QStringLiteral("Combine"));
    ASSERT_NE(combine, nullptr);
    EXPECT_FALSE(combine->isEnabled());
    Button(dialog, QStringLiteral("Use A&ll"))->click();
    EXPECT_TRUE(combine->isEnabled());
    auto* grid = dialog.findChild<TSortGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("/data/second.rd"));
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("1.0000"));
    combine->click();
    EXPECT_EQ(w.ResultCounts, (TDynamicIntegerarray{21, 22, 23}));
    Snapshot(dialog, "CombineWithAnchor");
    // Delete takes the marked rows.
    grid->SetRowSelected(1, true);
    Button(dialog, QStringLiteral("D&elete"))->click();
    ASSERT_EQ(w.Form->CombineList.size(), 1u);
    EXPECT_EQ(w.Form->CombineList[0].ScanIndex, 1);
    Button(dialog, QStringLiteral("Close"))->click();
    EXPECT_FALSE(w.Accepted);
    EXPECT_TRUE(w.Form->Closed());
}

TEST_F(AnchorDialogsTest, LabelPeaksRendersAndForwards) {
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    AttachLabelPeaksDialog(*w.Form);
    auto& dialog = dynamic_cast<LabelPeaksDialog&>(*w.Form->View);
    w.PeakCount = 12;
    int changes = 0;
    w.OnChange = [&changes](TLabelPeaks&) { ++changes; };
    w.ShowForm();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Label Peaks - [Default]"));
    EXPECT_NE(Button(dialog, QStringLiteral("Cancel")), nullptr);
    EXPECT_EQ(changes, 1);
    // Freshly opened, no number field warns of a value it had to correct.
    const QList<TIntegerSpinEdit*> numbers = dialog.findChildren<TIntegerSpinEdit*>();
    ASSERT_EQ(numbers.size(), 3);
    for (const TIntegerSpinEdit* edit : numbers) EXPECT_EQ(edit->FontColor(), edit->ColorNormal()) << edit->text().toStdString();
    auto* types = dialog.findChild<QListWidget*>();
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 16);
    types->item(0)->setCheckState(Qt::Checked);  // "Position"
    EXPECT_TRUE(w.GetLabelTypes().test(1));
    EXPECT_EQ(w.FColPSLabelPeaks->GetCurrentName(), "Untitled");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Label Peaks - [Untitled]"));
    Snapshot(dialog, "LabelPeaks");
    Button(dialog, QStringLiteral("OK"))->click();
    EXPECT_TRUE(w.Accepted);
}

TEST_F(AnchorDialogsTest, LabelPeaksTakesTheFirstClickIntoItsInactiveWindow) {
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    AttachLabelPeaksDialog(*w.Form);
    auto& dialog = dynamic_cast<LabelPeaksDialog&>(*w.Form->View);
    w.PeakCount = 12;
    w.ShowForm();
    // The document window has the focus: the first click into the dialog arrives before the
    // dialog is made active.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(dialog.isActiveWindow());
    const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    QTest::mouseClick(radios[1], Qt::LeftButton);  // "n most intense Peaks"
    ASSERT_TRUE(radios[1]->isChecked());
    EXPECT_EQ(w.GetRestrictionType(), lrMostIntensePeaks);
    EXPECT_EQ(w.FColPSLabelPeaks->GetCurrentName(), "Untitled");
    QCheckBox* autoColor = nullptr;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("A&utomatic color")) autoColor = box;
    ASSERT_NE(autoColor, nullptr);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::mouseClick(autoColor, Qt::LeftButton);
    EXPECT_TRUE(w.GetAutomaticColor());
}

}  // namespace
}  // namespace qv::test
