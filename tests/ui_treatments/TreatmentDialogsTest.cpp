// The slit-conversion dialog on the offscreen platform: a whole interactive run from the start of
// the treatment to the queued completion that frees it.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "params/ColParameterSet.h"
#include "treatments/ConvertSlit.h"
#include "treatments/TreatmentClasses.h"
#include "ui/treatments/QtCompletionDispatcher.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv::test {
namespace {

class TreatmentDialogTest : public ::testing::Test {
protected:
    TreatmentDialogTest()
        : clock_(39448.5), identity_("analyst", "lab-pc"), useClock_(clock_), useIdentity_(identity_),
          useNotifier_(notifier_) {
        RegisterTreatmentDialogs();
        treatment_ = std::make_unique<TConvertADSToFDS>();
        TMeasurementParameter scan;
        scan.STARTPOSITIONORG = 20;
        scan.STEP = 10;
        scan.ENDPOSITIONORG = 30;
        scan.IOBS = {1000, 1000};
        scan.DIVSLITTYPE = 1;
        scan.SCANAXIS = 1;
        scan.GONIORADIUS = 240;
        scan.IRRADIATEDLENGTH = 12;
        scan.DISTFOCDIVSLIT = 100;
        TOptional options;
        auto table = std::make_unique<TPeakTable>();
        FillTreatment(*treatment_, {scan, options, *table});
        treatment_->FCompletion = &dispatcher_;
        treatment_->FOnCompleted = [this] {
            ++completions_;
            treatment_.reset();
        };
        treatment_->FOnAccept = [this](TTreatment& t) { executed_ = t.FExecuted; };
    }
    ~TreatmentDialogTest() override { ClearTreatmentFormFactories(); }

    template <class W>
    W* Child(const char* name) {
        return treatment_->FobjTreatmentForm ? dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get())
                                                   ->findChild<W*>(name)
                                             : nullptr;
    }

    TempConfig config_;
    FixedClock clock_;
    FixedIdentity identity_;
    ScopedClock useClock_;
    ScopedIdentity useIdentity_;
    RecordingNotifier notifier_;
    ScopedNotifier useNotifier_;
    QtCompletionDispatcher dispatcher_;
    std::unique_ptr<TConvertADSToFDS> treatment_;
    int completions_ = 0;
    bool executed_ = false;
};

TEST_F(TreatmentDialogTest, ActionReplaceAndQueuedCompletion) {
    treatment_->ShowForm();
    auto* dialog = dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Convert ADS To FDS - [Default]");
    auto* action = Child<QPushButton>("cmdAction");
    auto* replace = Child<QPushButton>("cmdAccept");
    ASSERT_NE(action, nullptr);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(action->text(), "ADS to FDS");
    EXPECT_FALSE(replace->isEnabled());
    EXPECT_EQ(Child<QLineEdit>("redSampleLength")->text(), "12.0");
    EXPECT_EQ(Child<QLineEdit>("redFixedSlitSizemm")->text(), "1.75");
    EXPECT_FALSE(Child<QWidget>("pnlSavePS")->isVisible());  // the strip starts folded

    action->click();
    EXPECT_TRUE(replace->isEnabled());
    EXPECT_EQ(treatment_->FudtIntensities[0], 2010);

    replace->click();
    EXPECT_TRUE(executed_);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(completions_, 0);  // queued, not called inside the click
    QApplication::processEvents();
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(treatment_, nullptr);
}

TEST_F(TreatmentDialogTest, EscapeClosesWithoutReplacing) {
    treatment_->ShowForm();
    auto* dialog = dynamic_cast<QDialog*>(treatment_->FobjTreatmentForm->View.get());
    Child<QPushButton>("cmdAction")->click();
    dialog->reject();
    dialog->close();
    EXPECT_FALSE(executed_);
    QApplication::processEvents();
    EXPECT_EQ(completions_, 1);
}

TEST_F(TreatmentDialogTest, TypingInTheFocusedSlitEditUpdatesTheOthers) {
    treatment_->ShowForm();
    auto* slit = Child<QLineEdit>("redFixedSlitSize");
    auto* width = Child<QLineEdit>("redFixedSlitSizemm");
    auto* dialog = dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get());
    dialog->activateWindow();
    slit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(slit->hasFocus());
    slit->selectAll();
    slit->insert("0.5");  // textEdited, as typing gives
    EXPECT_EQ(width->text(), "0.87");
    width->setFocus();  // leaving stores the set "Untitled"
    QApplication::processEvents();
    EXPECT_EQ(dialog->windowTitle(), "Convert ADS To FDS - [Untitled]");
}

}  // namespace
}  // namespace qv::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
