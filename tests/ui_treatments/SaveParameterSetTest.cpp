// "Save Parameter Set as..." in the treatment dialogs on the offscreen platform: the run dialog of
// a peak search on a scan and the edit-only dialog that the stored-set editors open.
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "../common/FixedSession.h"
#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/UserSettings.h"
#include "core/SettingsStore.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "params/UserBatch.h"
#include "treatments/BatchManager.h"
#include "treatments/PeakSearch.h"
#include "treatments/TreatmentClasses.h"
#include "ui/controls/NumEdit.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/treatments/PeakBackgroundDialogs.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv::test {
namespace {

// Runs `answer` on the visible top-level window of type W that the next event-loop turn finds.
template <class W>
void WhenShown(std::function<void(W&)> answer) {
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) {
                answer(*d);
                return;
            }
        ADD_FAILURE() << "no window open";
    });
}

// Types Text into the edit as the user does and leaves it with Return.
void TypeInto(QLineEdit* edit, const char* text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

class SaveParameterSetTest : public ::testing::Test, protected FixedSession {
protected:
    SaveParameterSetTest() {
        RegisterTreatmentClasses();
        RegisterTreatmentDialogs();
    }
    ~SaveParameterSetTest() override {
        ClearTreatmentFormFactories();
        TTreatment::FreeTreatmentClassList();
        TColParameterSet::ClearCollectionClasses();
    }

    // A peak search on a scan with two peaks, its dialog shown.
    std::unique_ptr<TTreatment> ShowPeakSearch() {
        TMeasurementParameter scan;
        scan.STARTPOSITIONORG = 20;
        scan.STEP = 0.02f;
        scan.ENDPOSITIONORG = 20 + 999 * 0.02f;
        for (int i = 0; i < 1000; ++i) {
            const double x = 20 + i * 0.02;
            scan.IOBS.push_back(static_cast<std::int32_t>(200 + 3000 * std::exp(-std::pow((x - 26) / 0.06, 2)) +
                                                          1500 * std::exp(-std::pow((x - 33) / 0.08, 2))));
        }
        scan.SCANAXIS = 1;
        TOptional options;
        options.RADIATION = 1.540598f;
        options.MONOCHROM = true;
        options.TIPWIDTHTOFWHM = 1.2f;
        TPeakTable table;
        std::unique_ptr<TTreatment> t = TTreatment::FindTreatmentClass("TPeakSearch")->Create(test::ProgramContext());
        FillTreatment(*t, {scan, options, table});
        t->ShowForm();
        return t;
    }
};

TEST_F(SaveParameterSetTest, TheRunDialogStoresTheEditsUnderANameAndSearchesWithIt) {
    std::unique_ptr<TTreatment> t = ShowPeakSearch();
    auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
    ASSERT_NE(dialog, nullptr);
    TColParameterSet& sets = *t->FobjColParameterSet;
    auto* list = dialog->findChild<QComboBox*>("cmbParameterSets");
    dialog->findChild<QPushButton*>("cmdLess")->click();  // unfold the strip

    // The button sits in the strip before Delete, with the hint and image of every parameter dialog.
    auto* save = dialog->findChild<QToolButton*>("btnSave");
    auto* remove = dialog->findChild<QToolButton*>("btnDelete");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(save->isVisible());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), "Save Parameter Set as...");
    EXPECT_EQ(save->icon().pixmap(16).toImage(),
              save->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16).toImage());
    EXPECT_LT(list->geometry().right(), save->geometry().left());
    EXPECT_LT(save->geometry().right(), remove->geometry().left());

    TypeInto(dialog->findChild<QLineEdit*>("redMinSignificance"), "5");
    ASSERT_EQ(sets.GetCurrentName(), "Untitled");

    // Cancel changes nothing.
    const TDynamicStringarray before = sets.GetNames();
    WhenShown<TfrmSaveParameterSet>([](TfrmSaveParameterSet& box) {
        EXPECT_EQ(box.NameCombo()->currentText(), "");  // "Untitled" is not offered as a name
        box.NameCombo()->setEditText("Cancelled");
        box.reject();
    });
    save->click();
    EXPECT_EQ(sets.GetNames(), before);
    EXPECT_EQ(sets.GetCurrentName(), "Untitled");
    EXPECT_EQ(list->currentText(), "Untitled");

    // "Last Used" (the key of the selection) is refused; "My set" is taken.
    WhenShown<TfrmSaveParameterSet>([](TfrmSaveParameterSet& box) {
        box.NameCombo()->setEditText("last used");
        EXPECT_FALSE(box.OkButton()->isEnabled());
        box.NameCombo()->setEditText("My set");
        ASSERT_TRUE(box.OkButton()->isEnabled());
        box.OkButton()->click();
    });
    save->click();
    EXPECT_TRUE(notifier_.MessageTexts().empty());  // a new name asks nothing
    EXPECT_EQ(sets.GetNames(), (TDynamicStringarray{"Default", "My set"}));  // "Untitled" went
    EXPECT_EQ(sets.GetCurrentName(), "My set");
    EXPECT_EQ(sets.LastUsed, "My set");
    EXPECT_FLOAT_EQ(dynamic_cast<TColPSPeakSearch&>(sets).GetMinSignificance(), 5.0f);
    EXPECT_EQ(list->currentText(), "My set");
    EXPECT_EQ(dialog->windowTitle(), "Peak Search - [My set]");
    EXPECT_TRUE(remove->isEnabled());

    // The search runs with the named set.
    auto& search = dynamic_cast<TPeakSearch&>(*t);
    const std::size_t trials = search.FudtTrialParams.size();
    dialog->findChild<QPushButton*>("cmdAction")->click();
    ASSERT_EQ(search.FudtTrialParams.size(), trials + 1);
    EXPECT_EQ(search.FudtTrialParams.back().SetName, "My set");
    EXPECT_FLOAT_EQ(search.FudtTrialParams.back().MinSignificance, 5.0f);

    // The run ends and its owner stores the collection: the set, its value and the selection.
    dialog->findChild<QPushButton*>("cmdClose")->click();
    StoreTreatmentParameterSets(*t, UserRegistry());
    t.reset();
    auto stored = TColPSPeakSearch::Create(UserRegistry());
    EXPECT_EQ(stored->GetNames(), (TDynamicStringarray{"Default", "My set"}));
    EXPECT_EQ(stored->GetCurrentName(), "My set");
    EXPECT_FLOAT_EQ(stored->GetMinSignificance(), 5.0f);
}

// A number typed and not yet left when Save is clicked: the box takes the focus, leaving the edit
// stores "Untitled", and the named set replaces it as for a field left before the click.
TEST_F(SaveParameterSetTest, SavingWhileAnEditIsBeingTypedInLeavesNoUntitledSet) {
    std::unique_ptr<TTreatment> t = ShowPeakSearch();
    auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
    ASSERT_NE(dialog, nullptr);
    TColParameterSet& sets = *t->FobjColParameterSet;
    dialog->findChild<QPushButton*>("cmdLess")->click();  // unfold the strip
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* edit = dialog->findChild<QLineEdit*>("redMinSignificance");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    edit->selectAll();
    QTest::keyClicks(edit, "5");
    ASSERT_EQ(sets.GetCurrentName(), "Default");  // not left yet

    WhenShown<TfrmSaveParameterSet>([](TfrmSaveParameterSet& box) {
        box.NameCombo()->setEditText("Five");
        ASSERT_TRUE(box.OkButton()->isEnabled());
        box.OkButton()->click();
    });
    QTest::mouseClick(dialog->findChild<QToolButton*>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(sets.GetNames(), (TDynamicStringarray{"Default", "Five"}));
    EXPECT_EQ(sets.GetCurrentName(), "Five");
    EXPECT_EQ(sets.LastUsed, "Five");
    EXPECT_FLOAT_EQ(dynamic_cast<TColPSPeakSearch&>(sets).GetMinSignificance(), 5.0f);
}

// The value edits take only what makes a number: a comma typed in a "." locale or letters never
// turn the field into its minimum; a number beyond the limits is stored as the limit.
TEST_F(SaveParameterSetTest, TheValueEditsTakeNumbersOnly) {
    QLocale::setDefault(QLocale::c());
    std::unique_ptr<TTreatment> t = ShowPeakSearch();
    auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
    ASSERT_NE(dialog, nullptr);
    auto& sets = dynamic_cast<TColPSPeakSearch&>(*t->FobjColParameterSet);
    auto* significance = dialog->findChild<QLineEdit*>("redMinSignificance");
    const struct {
        const char* typed;
        const char* text;
        float stored;
    } cases[] = {
        {"2,5", "25.00", 25}, {"3x", "3.00", 3}, {"abc", "3.00", 3}, {"1e1", "10.00", 10}, {"150", "100.00", 100},
    };
    for (const auto& c : cases) {
        TypeInto(significance, c.typed);
        EXPECT_EQ(significance->text().toStdString(), c.text) << c.typed;
        EXPECT_FLOAT_EQ(sets.GetMinSignificance(), c.stored) << c.typed;
    }
    dialog->findChild<QPushButton*>("cmdClose")->click();
    QLocale::setDefault(QLocale::system());
}

// A number clamped as its field is left stays in the warning colour while other fields change,
// until the user enters it again.
TEST_F(SaveParameterSetTest, AClampedFieldKeepsItsWarningColourWhileOthersChange) {
    QLocale::setDefault(QLocale::c());
    std::unique_ptr<TTreatment> t = ShowPeakSearch();
    auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
    ASSERT_NE(dialog, nullptr);
    auto* significance = dynamic_cast<TRealEdit*>(dialog->findChild<QLineEdit*>("redMinSignificance"));
    ASSERT_NE(significance, nullptr);
    significance->selectAll();
    QTest::keyClicks(significance, "150");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);  // Tab to the next field
    QApplication::sendEvent(significance, &out);
    EXPECT_EQ(significance->text(), "100.00");
    EXPECT_EQ(significance->FontColor(), QColor(Qt::red));
    TypeInto(dialog->findChild<QLineEdit*>("redMaxTipWidth"), "2");
    EXPECT_EQ(significance->text(), "100.00");
    EXPECT_EQ(significance->FontColor(), QColor(Qt::red));
    dialog->findChild<QPushButton*>("cmdClose")->click();
    QLocale::setDefault(QLocale::system());
}

// The edit-only dialog that the parameter-set browser and the batch editor open saves as well;
// overwriting a set that a user batch runs asks first, naming the batch.
TEST_F(SaveParameterSetTest, TheEditOnlyDialogSavesAndAsksBeforeOverwritingABatchsSet) {
    auto batches = TColPSUserBatch::Create(UserRegistry());
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = "Nightly";
    batch->SetItemCount(1);
    batch->SetItem(0, TBatchItem{"actSearchPeaks", "Narrow"});
    batches->StoreParameterSet(std::move(batch), GetUserSettings());
    batches->Save(UserRegistry());

    auto sets = TColPSPeakSearch::Create(UserRegistry());
    bool shown = false;
    WhenShown<PeakSearchDialog>([&](PeakSearchDialog& dialog) {
        shown = true;
        struct CloseAtEnd {  // whatever fails, the dialog closes and EditStoredSets returns
            PeakSearchDialog& dialog;
            ~CloseAtEnd() { dialog.findChild<QPushButton*>("cmdClose")->click(); }
        } closeAtEnd{dialog};
        EXPECT_EQ(dialog.windowTitle(), "Edit - [Default] ... Peak Search");
        auto* save = dialog.findChild<QToolButton*>("btnSave");
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(save->isVisible());  // the strip is unfolded
        TypeInto(dialog.findChild<QLineEdit*>("redMinSignificance"), "7");
        WhenShown<TfrmSaveParameterSet>([](TfrmSaveParameterSet& box) {
            box.NameCombo()->setEditText("Narrow");
            box.OkButton()->click();
        });
        save->click();
        EXPECT_EQ(sets->GetNames(), (TDynamicStringarray{"Default", "Narrow"}));
        EXPECT_EQ(dialog.findChild<QComboBox*>("cmbParameterSets")->currentText(), "Narrow");
        EXPECT_EQ(dialog.windowTitle(), "Edit - [Narrow] ... Peak Search");

        // Saving again under the name asks; Cancel keeps the save dialog open and the set as it was.
        TypeInto(dialog.findChild<QLineEdit*>("redMinSignificance"), "9");
        notifier_.Answer(mbCancel);
        WhenShown<TfrmSaveParameterSet>([](TfrmSaveParameterSet& box) {
            box.NameCombo()->setEditText("narrow");
            box.OkButton()->click();
            EXPECT_TRUE(box.isVisible());
            box.reject();
        });
        save->click();
    });
    ASSERT_TRUE(EditStoredSets(TColPSPeakSearch::kClassName, nullptr, *sets, GetUserSettings(), UserRegistry()));
    ASSERT_TRUE(shown);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0], "Parameter set name exists and is used in user batch(es): Nightly, overwrite?");
    EXPECT_EQ(sets->GetNames(), (TDynamicStringarray{"Default", "Narrow", "Untitled"}));
    ASSERT_TRUE(sets->SelectParameterSet("Narrow"));
    EXPECT_FLOAT_EQ(sets->GetMinSignificance(), 7.0f);
}

}  // namespace
}  // namespace qv::test
