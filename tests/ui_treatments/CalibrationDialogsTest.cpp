// The dialogs of the systematic-error correction, its standard-set dialogs, the grid-shift
// treatments and the refusals of scans in treatment dialogs on the offscreen platform. With QV_DIALOG_SNAPSHOT_DIR set, each dialog is also
// saved there as a PNG to be looked at.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../common/FixedSession.h"
#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/Anodes.h"
#include "core/Clock.h"
#include "core/UserSettings.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "params/ColParameterSet.h"
#include "treatments/CorrectSystematicError.h"
#include "treatments/GridShiftTreatments.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/TreatmentClasses.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/treatments/SystematicErrorDialog.h"
#include "ui/treatments/TreatmentDialogs.h"
#include "DialogSnapshot.h"

namespace qv::test {
namespace {

// Lets the opening and closing frames of the dialogs finish and go.
void SettleAnimations() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool flying = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "treatmentAnimation") flying = true;
        if (!flying) return;
    }
}

class CalibrationDialogsTest : public ::testing::Test, protected FixedSession {
protected:
    CalibrationDialogsTest() {
        RegisterTreatmentClasses();
        RegisterTreatmentDialogs();
    }
    ~CalibrationDialogsTest() override {
        SettleAnimations();
        ClearTreatmentFormFactories();
        TTreatment::FreeTreatmentClassList();
        TColParameterSet::ClearCollectionClasses();
    }

    // A treatment of the class on a Cu scan whose peaks are the first six silicon reflections,
    // measured 0.03° high.
    // The radius, the step and the number of points can be changed.
    std::unique_ptr<TTreatment> Open(const char* className, float radius = 240, float step = 0.02f,
                                     int points = 4001) {
        std::unique_ptr<TTreatment> t = TTreatment::FindTreatmentClass(className)->Create(test::ProgramContext());
        TMeasurementParameter scan;
        scan.STARTPOSITIONORG = 20;
        scan.STEP = step;
        scan.ENDPOSITIONORG = 100;
        for (int i = 0; i < points; ++i) scan.IOBS.push_back(100 + (i % 50 == 0 ? 900 : 0));
        scan.SCANAXIS = 1;
        scan.GONIORADIUS = radius;
        scan.SCANSTEPTIME = 1;
        TOptional options;
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.KA2KA1RATIO = 0.5f;
        auto table = std::make_unique<TPeakTable>();
        const float d[] = {3.1355f, 1.9201f, 1.6375f, 1.3577f, 1.2459f, 1.1086f};
        for (int k = 0; k < 6; ++k) {
            table->TWOTHETA[k + 1] = DToTwoTheta(d[k], 1.540598f) + 0.03f + 0.0004f * k;
            table->PEAKHEIGHT[k + 1] = 1000.0f - 120 * k;
            table->INCLUDED[k + 1] = true;
            table->ALPHA2[k + 1] = 1;
        }
        table->NOOFPEAKS = 6;
        FillTreatment(*t, {scan, options, *table});
        t->ShowForm();
        return t;
    }
    static QWidget* View(TTreatment& t) { return dynamic_cast<QWidget*>(t.FobjTreatmentForm->View.get()); }
};

TEST_F(CalibrationDialogsTest, GridShiftDialogsShowTheirSetsAndStoreWhatIsTyped) {
    struct Case {
        const char* className;
        const char* edit;
        const char* snapshot;
    };
    for (const Case& c : {Case{"TInterpolatePSDStepSize", "rseStepsize", "interpolate_step_size"},
                          Case{"TCorrectDisplacement", "redKnownDisplacement", "correct_displacement"},
                          Case{"TCorrectTempPress", "redKnownEpsilon", "correct_temp_press"}}) {
        auto t = Open(c.className);
        QWidget* dialog = View(*t);
        ASSERT_TRUE(dialog->isVisible()) << c.className;
        auto* edit = dialog->findChild<QLineEdit*>(c.edit);
        ASSERT_NE(edit, nullptr) << c.className;
        Snapshot(*dialog, c.snapshot);
        dialog->findChild<QPushButton*>("cmdAction")->click();
        EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAccept")->isEnabled()) << c.className;
        t->FobjTreatmentForm->cmdCloseClick();
    }
    // The radius shows in the displacement dialog; typing a displacement and leaving stores it.
    auto t = Open("TCorrectDisplacement");
    QWidget* dialog = View(*t);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("redGonioRadius")->text(), "240.0");
    auto* edit = dialog->findChild<QLineEdit*>("redKnownDisplacement");
    edit->setText("0.25");
    emit edit->editingFinished();
    EXPECT_EQ(dialog->windowTitle(), "Correct Sample Displacement - [Untitled]");
    EXPECT_FLOAT_EQ(static_cast<TColPSCorrectDisplacement&>(*t->FobjColParameterSet).GetKnownDisplacement(), 0.25f);
    // The target step is enabled only for a target step.
    auto s = Open("TInterpolatePSDStepSize");
    QWidget* step = View(*s);
    EXPECT_FALSE(step->findChild<QLineEdit*>("rseStepsize")->isEnabled());
    step->findChild<QRadioButton*>("rbnTargetStepSize")->click();
    EXPECT_TRUE(step->findChild<QLineEdit*>("rseStepsize")->isEnabled());
    EXPECT_EQ(step->findChild<QLineEdit*>("redActualStepSize")->text(), "0.0200");
}

// A number typed beyond the field's limits is clamped as the field is left, and the field says so
// (warning signal and colour) instead of being rewritten quietly by the dialog.
TEST_F(CalibrationDialogsTest, StepBeyondItsLimitIsClampedVisiblyOnLeaving) {
    struct Case {
        const char* typed;
        const char* shown;
        int overflows, underflows;
        float stored;
    };
    for (const Case& c : {Case{"1.02", "1.000", 1, 0, 1.0f}, Case{"0.0001", "0.001", 0, 1, 0.001f},
                          Case{"0.5", "0.500", 0, 0, 0.5f}, Case{"0.001", "0.001", 0, 0, 0.001f}}) {
        auto t = Open("TInterpolatePSDStepSize");
        QWidget* dialog = View(*t);
        dialog->findChild<QRadioButton*>("rbnTargetStepSize")->click();
        auto* edit = dialog->findChild<TRealEdit*>("rseStepsize");
        ASSERT_NE(edit, nullptr);
        QSignalSpy over(edit, &TCommonEdit::Overflow), under(edit, &TCommonEdit::Underflow);
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        dialog->findChild<QRadioButton*>("rbnTargetStepSize")->setFocus();  // leaves the field
        ASSERT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text(), c.shown) << c.typed;
        EXPECT_EQ(over.count(), c.overflows) << c.typed;
        EXPECT_EQ(under.count(), c.underflows) << c.typed;
        auto& form = static_cast<TfrmInterpolatePSDStepSize&>(*t->FobjTreatmentForm);
        ASSERT_TRUE(form.StepSize.Value.has_value()) << c.typed;
        EXPECT_FLOAT_EQ(static_cast<float>(*form.StepSize.Value), c.stored) << c.typed;
        t->FobjTreatmentForm->cmdCloseClick();
    }
    // Enter in the field presses the action button without leaving the field: the first press
    // clamps the field where it shows, the second one runs.
    auto t = Open("TInterpolatePSDStepSize");
    QWidget* dialog = View(*t);
    dialog->findChild<QRadioButton*>("rbnTargetStepSize")->click();
    auto* edit = dialog->findChild<TRealEdit*>("rseStepsize");
    QSignalSpy over(edit, &TCommonEdit::Overflow);
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "1.02");
    auto* action = dialog->findChild<QPushButton*>("cmdAction");
    action->click();
    EXPECT_EQ(edit->text(), "1.000");
    EXPECT_EQ(over.count(), 1);
    EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdAccept")->isEnabled());
    action->click();
    EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAccept")->isEnabled());
    t->FobjTreatmentForm->cmdCloseClick();
}

// The Kα2/Kα1 ratio field takes only a number, clamps it to 0.000001..1 as it is left, and the
// stripping uses the ratio the field shows.
TEST_F(CalibrationDialogsTest, KAlpha2RatioShowsTheRatioTheStrippingUses) {
    struct Case {
        const char* typed;
        const char* shown;
        float stored;
    };
    for (const Case& c : {Case{"0.7", "0.700000", 0.7f}, Case{"abc", "0.500000", 0.5f}, Case{"5", "1.000000", 1.0f},
                          Case{"0", "0.000001", 0.000001f}}) {
        auto t = Open("TStripKAlpha2");
        QWidget* dialog = View(*t);
        auto* edit = dialog->findChild<TRealEdit*>("redIntensityRatio");
        ASSERT_NE(edit, nullptr);
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();  // typing replaces the shown ratio, as a user's double-click and typing do
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        dialog->findChild<QComboBox*>("cmbWeightsLevers")->setFocus();  // leaves the field
        ASSERT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text(), c.shown) << c.typed;
        EXPECT_FLOAT_EQ(static_cast<TColPSStripKAlpha2&>(*t->FobjColParameterSet).GetIntensityRatio(), c.stored)
            << c.typed;
        t->FobjTreatmentForm->cmdCloseClick();
    }
}

// A treatment that fails in the dialog shows its error; nothing crosses the event loop.
// The smoothing degree and the bending factor both grow as their handle goes up: a click near the
// top of the track raises the number in the panel. The degree's caption gives its mnemonic to the
// track bar instead of showing the ampersand.
TEST_F(CalibrationDialogsTest, StrengthTrackBarsGrowUpwards) {
    struct Case {
        const char* className;
        int page;
        const char* slider;
        const char* panel;
    };
    for (const Case& c : {Case{"TSmoothing", 1, "trbDegreeSmoothing", "pnlDegreeSmoothing"},
                          Case{"TCorrectBackground", 0, "trbBendingfactor", "pnlBendingFactor"}}) {
        SCOPED_TRACE(c.className);
        auto t = Open(c.className);
        QWidget* dialog = View(*t);
        auto* pages = dialog->findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        pages->setCurrentIndex(c.page);
        auto* slider = dialog->findChild<QSlider*>(c.slider);
        auto* panel = dialog->findChild<QLabel*>(c.panel);
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(slider->isVisible());
        const int before = panel->text().toInt();
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 3));
        EXPECT_GT(panel->text().toInt(), before);
        t->FobjTreatmentForm->cmdCloseClick();
    }
    auto t = Open("TSmoothing");
    QWidget* dialog = View(*t);
    QWidget* buddy = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == "&Degree of smoothing:") buddy = label->buddy();
    }
    EXPECT_EQ(buddy, dialog->findChild<QSlider*>("trbDegreeSmoothing"));
    t->FobjTreatmentForm->cmdCloseClick();
}

// The scan values a dialog only shows are framed out and skipped by Tab, so that they do not pass
// for fields the user could edit.
TEST_F(CalibrationDialogsTest, ScanValueDisplaysAreNotEditFields) {
    struct Case {
        const char* className;
        const char* display;
    };
    for (const Case& c : {Case{"TCorrectBeamOverflow", "redSlitSize"}, Case{"TCorrectBeamOverflow", "redSlitSizemm"},
                          Case{"TCorrectBeamOverflow", "redGonioRadius"}, Case{"TCorrectDisplacement", "redGonioRadius"},
                          Case{"TInterpolatePSDStepSize", "redActualStepSize"}}) {
        SCOPED_TRACE(std::string(c.className) + " " + c.display);
        auto t = Open(c.className);
        QWidget* dialog = View(*t);
        auto* display = dialog->findChild<QLineEdit*>(c.display);
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(display->isReadOnly());
        EXPECT_FALSE(display->hasFrame());
        EXPECT_EQ(display->focusPolicy(), Qt::NoFocus);
        t->FobjTreatmentForm->cmdCloseClick();
    }
}

TEST_F(CalibrationDialogsTest, FailingPreviewShowsAnErrorBox) {
    auto t = Open("TCorrectDisplacement", 0);
    QWidget* dialog = View(*t);
    dialog->findChild<QPushButton*>("cmdAction")->click();
    ASSERT_FALSE(notifier_.Events().empty());
    EXPECT_EQ(notifier_.Events().back().message.text, "Goniometer radius must be > 0!");
    EXPECT_TRUE(dialog->isVisible());
    t->FobjTreatmentForm->cmdCloseClick();
}

// A scan that a treatment refuses (no usable step to resample, fewer points than the smoothing
// window) is refused in its dialog with the reason; the dialog stays open.
TEST_F(CalibrationDialogsTest, RefusedScansShowTheReasonInTheDialog) {
    struct Case {
        const char* className;
        float step;
        int points;
        const char* message;
    };
    for (const Case& c : {Case{"TInterpolatePSDStepSize", 0, 4001, "The scan has no valid step size."},
                          Case{"TCorrectDisplacement", 0, 4001, "The scan has no valid step size."},
                          Case{"TCorrectTempPress", -0.02f, 4001, "The scan has no valid step size."},
                          Case{"TCorrectSystematicError", 0, 4001, "The scan has no valid step size."},
                          Case{"TCorrectDisplacement", 0.0005f, 4001, "Stepsize to small to interpolate."},
                          Case{"TSmoothing", 0.02f, 5, "Convolution range > Number of data points."},
                          Case{"TStripKAlpha2", 0, 4001, "The scan has no valid step size."},
                          Case{"TPeakSearch", -0.02f, 4001, "The scan has no valid step size."}}) {
        SCOPED_TRACE(c.className);
        notifier_.Clear();
        auto t = Open(c.className, 240, c.step, c.points);
        QWidget* dialog = View(*t);
        dialog->findChild<QPushButton*>("cmdAction")->click();
        ASSERT_FALSE(notifier_.Events().empty());
        EXPECT_EQ(notifier_.Events().back().message.text, c.message);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(t->FudtIntensities, t->FudtIntensitiesOrg);
        t->FobjTreatmentForm->cmdCloseClick();
    }
}

TEST_F(CalibrationDialogsTest, SystematicErrorDialogMatchesPlotsAndCopies) {
    auto t = Open("TCorrectSystematicError");
    QWidget* dialog = View(*t);
    auto& form = static_cast<TfrmCorrectSystematicError&>(*t->FobjTreatmentForm);
    auto* standards = dialog->findChild<QComboBox*>("cmbSelectStandard");
    ASSERT_EQ(standards->count(), 6);
    EXPECT_EQ(standards->itemText(5), "Add new standard");
    // The polynomial list names the correction polynomials by their degree in words.
    auto* degrees = dialog->findChild<QComboBox*>("cmbCorrectionPolynomial");
    QStringList degreeTexts;
    for (int i = 0; i < degrees->count(); ++i) degreeTexts << degrees->itemText(i);
    EXPECT_EQ(degreeTexts, (QStringList{"Constant", "Linear", "Quadratic", "Cubic"}));
    Snapshot(*dialog, "systematic_error_parameter_mode");

    standards->setCurrentIndex(1);
    emit standards->activated(1);
    auto* grid = dialog->findChild<TSortGrid*>("grdStandardPeaks");
    ASSERT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Cells(1, 1), " * ");
    EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAcceptNewPolynom")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdAction")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QWidget*>("cmbParameterSets")->isEnabled());
    Snapshot(*dialog, "systematic_error_calibration_mode");

    // Space on a row toggles it; the plot's image shows the pairs in red.
    grid->setFocus();
    grid->selectRow(1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(grid, &space);
    EXPECT_FALSE(form.Used[1]);
    EXPECT_EQ(grid->Cells(1, 2), "");
    const QImage plot = DeviationPlotImage(form, 600, 300);
    int red = 0;
    for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x)
            if (plot.pixel(x, y) == qRgb(255, 0, 0)) ++red;
    EXPECT_GT(red, 20);

    // The error window takes digits and the separator only; the arrows still move the caret.
    auto* window = dialog->findChild<QComboBox*>("cmbErrorWindow")->lineEdit();
    window->setFocus();
    window->setText("0.1");
    for (const QString& key : {QStringLiteral("&"), QStringLiteral("("), QStringLiteral("5")}) {
        QKeyEvent press(QEvent::KeyPress, key == "5" ? Qt::Key_5 : Qt::Key_Ampersand, Qt::NoModifier, key);
        QApplication::sendEvent(window, &press);
    }
    EXPECT_EQ(window->text(), "0.15");
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(window, &left);
    EXPECT_EQ(window->cursorPosition(), 3);

    dialog->findChild<QPushButton*>("cmdCopyToClipboard")->click();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->text().startsWith("No.\tUsed\t"));
    EXPECT_TRUE(copied->hasImage());
    t->FobjTreatmentForm->cmdCloseClick();
}

TEST_F(CalibrationDialogsTest, StandardSetDialogsRender) {
    WritePredefinedCalibrationSets(UserRegistry());
    TCalibrationSet record;
    TfrmCreateStandardSet create(1.540598f, 1.544426f, 0.5f, {}, record, UserRegistry());
    create.UserName = "analyst";
    create.FormShow();
    CreateStandardSetDialog createDialog(create, nullptr);
    EXPECT_EQ(createDialog.findChild<QLineEdit*>("edtNameReflSet")->text(), "analyst5");
    auto* name = createDialog.findChild<QLineEdit*>("edtNameReflSet");
    name->setText("");
    name->insert("Si;std=1");  // textEdited, as typing gives
    EXPECT_EQ(name->text(), "Sistd1");
    EXPECT_TRUE(createDialog.findChild<QLineEdit*>("redIntenLimit")->isReadOnly());
    createDialog.show();
    Snapshot(createDialog, "create_standard_set");

    TfrmSelectPolynomial select(record, UserRegistry());
    select.FormShow();
    SelectPolynomialDialog selectDialog(select, nullptr);
    EXPECT_EQ(selectDialog.findChild<TSortGrid*>("sgdAvailablePolynomials")->RowCount(), 5);
    selectDialog.show();
    Snapshot(selectDialog, "recall_polynomials");
}

}  // namespace
}  // namespace qv::test
