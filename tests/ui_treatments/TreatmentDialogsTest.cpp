// The slit-conversion dialog on the offscreen platform: a whole interactive run from the start of
// the treatment to the queued completion that frees it.
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QPrinter>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../common/FixedSession.h"
#include "../common/TempConfig.h"
#include "../common/WorkContexts.h"
#include "core/Clock.h"
#include "core/UserSettings.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "params/ColParameterSet.h"
#include "treatments/ConvertSlit.h"
#include "treatments/CorrectBackground.h"
#include "treatments/PeakSearch.h"
#include "treatments/TreatmentClasses.h"
#include "ui/params/DescriptionOutput.h"
#include "ui/treatments/QtCompletionDispatcher.h"
#include "ui/treatments/SlitConversionDialog.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv::test {
namespace {

// Holds one automatic-slit scan of two points, 20 and 30, loaded into a conversion that completes
// the way it does in the program. ShowForm builds the dialog, a click on Replace or a close ends
// the run, and the completion then waits in the event queue. Once processEvents delivers it,
// treatment_ is null and its dialog is gone, so a test reads what it needs before that or from
// completions_ and executed_.
class TreatmentDialogTest : public ::testing::Test, protected FixedSession {
protected:
    TreatmentDialogTest() {
        RegisterTreatmentDialogs();
        treatment_ = std::make_unique<TConvertADSToFDS>(test::ProgramContext());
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
        // Completion frees the treatment and, with it, the dialog. Widget pointers a test took
        // earlier are dangling from then on, while the counter lives in the fixture and can still
        // be read.
        treatment_->FOnCompleted = [this] {
            ++completions_;
            treatment_.reset();
        };
        // The flag is copied out at accept time because the treatment no longer exists when the
        // tests look at the result after completion.
        treatment_->FOnAccept = [this](TTreatment& t) { executed_ = t.FExecuted; };
    }
    ~TreatmentDialogTest() override { ClearTreatmentFormFactories(); }

    // Looks a widget up by object name below the dialog. The result is null before ShowForm has
    // made a form, and also when no child has that name and type. It reads treatment_, so it must
    // not be called once the completion has run.
    template <class W>
    W* Child(const char* name) {
        return treatment_->FobjTreatmentForm ? dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get())
                                                   ->findChild<W*>(name)
                                             : nullptr;
    }

    // Declared before treatment_ so that it is destroyed after it: the treatment keeps a plain
    // pointer to this dispatcher.
    QtCompletionDispatcher dispatcher_;
    std::unique_ptr<TConvertADSToFDS> treatment_;
    int completions_ = 0;
    bool executed_ = false;
};

// Follows the normal path: Replace stays disabled until the action button has calculated
// something, then accepts at once but leaves the freeing of the treatment to the event loop.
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
    // The width belongs to a slit of 1° at 100 mm: 2 × 100 × tan(0.5°) = 1.745, shown with two
    // decimals.
    EXPECT_EQ(Child<QLineEdit>("redFixedSlitSizemm")->text(), "1.75");
    EXPECT_FALSE(Child<QWidget>("pnlSavePS")->isVisible());  // the strip starts folded

    action->click();
    EXPECT_TRUE(replace->isEnabled());
    // At 20° the sample stands at 10°, where 12 mm × sin(10°) / 240 mm is an automatic slit of
    // 0.497°. A fixed slit of 1° passes 2.010 times as much, so 1000 counts become 2010.
    EXPECT_EQ(treatment_->FudtIntensities[0], 2010);

    replace->click();
    EXPECT_TRUE(executed_);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(completions_, 0);  // queued, not called inside the click
    // Runs the queued completion. Freeing the treatment inside the click would have destroyed the
    // dialog while its own button was still handling that click.
    QApplication::processEvents();
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(treatment_, nullptr);
}

// Checks the two outputs of the current set without a real printer: the text on the clipboard and
// a PDF file written in place of the paper.
TEST_F(TreatmentDialogTest, TheSetStripCopiesAndPrintsTheCurrentSet) {
    treatment_->ShowForm();
    auto* copy = Child<QToolButton>("btnCopyToClipBoard");
    auto* print = Child<QToolButton>("btnPrint");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(print, nullptr);
    // Emptied first, so that the text read back can only come from the copy button.
    QApplication::clipboard()->clear();
    copy->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Parameter set for: Convert ADS To FDS\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("Parameter set name: Default\n- ")) << copied.toStdString();

    const auto pdf = std::filesystem::temp_directory_path() / "qv-treatment-set.pdf";
    // A file left by an earlier run would make the existence check below pass without any
    // printing.
    std::filesystem::remove(pdf);
    // The source replaces the printer for every print that follows, and its lambda refers to the
    // local pdf path, so it must not stay installed after this test.
    SetPrinterSource([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return printer;
    });
    print->click();
    // Reset before the assertions, because a failing ASSERT returns from the test at once and
    // would leave the lambda behind with a dead reference.
    SetPrinterSource(nullptr);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    std::filesystem::remove(pdf);
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

// Escape reaches a QDialog as reject(). The close() after it stands for a second request to end
// the same run, and the count of 1 shows that the two together give a single completion.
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

// The edits recompute each other while one has the focus, and the set is stored when the focus
// leaves. The window is activated first because a widget only gets the focus in an active window.
TEST_F(TreatmentDialogTest, TypingInTheFocusedSlitEditUpdatesTheOthers) {
    treatment_->ShowForm();
    auto* slit = Child<QLineEdit>("redFixedSlitSize");
    auto* width = Child<QLineEdit>("redFixedSlitSizemm");
    auto* dialog = dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get());
    dialog->activateWindow();
    slit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(slit->hasFocus());
    // With everything selected the insertion replaces the shown number; otherwise the new digits
    // would be added to it.
    slit->selectAll();
    slit->insert("0.5");  // textEdited, as typing gives
    // 2 × 100 × tan(0.25°) = 0.873 mm for the slit of 0.5°.
    EXPECT_EQ(width->text(), "0.87");
    width->setFocus();  // leaving stores the set "Untitled"
    QApplication::processEvents();
    EXPECT_EQ(dialog->windowTitle(), "Convert ADS To FDS - [Untitled]");
}

// R 240 mm, L 12 mm, d 100 mm: a width of 10 mm is a slit of 5.72°; the slit edit shows its end,
// 5.00, in the warning colour until it is entered, and the set keeps 5.
TEST_F(TreatmentDialogTest, AComputedSlitBeyondItsEditShowsItsEndInTheWarningColour) {
    treatment_->ShowForm();
    auto* slit = Child<QLineEdit>("redFixedSlitSize");
    auto* width = Child<QLineEdit>("redFixedSlitSizemm");
    auto* dialog = dynamic_cast<QWidget*>(treatment_->FobjTreatmentForm->View.get());
    dialog->activateWindow();
    const QColor normal = slit->palette().color(QPalette::Text);
    // If the ordinary text were red already, the colour checks below could not tell a warning from
    // the normal state.
    ASSERT_NE(normal, QColor(Qt::red));
    width->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(width->hasFocus());
    width->selectAll();
    width->insert("10");
    // 2 × atan(10 / 200) is 5.72°, above the slit's limit of 5. The width of 10 is within its own
    // range, so it keeps the normal colour.
    EXPECT_EQ(slit->text(), "5.00");
    EXPECT_EQ(slit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(width->palette().color(QPalette::Text), normal);
    // Moving the focus does two things at once: it leaves the width, which stores the set, and
    // enters the slit, which clears the warning.
    slit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(slit->palette().color(QPalette::Text), normal);
    EXPECT_FLOAT_EQ(dynamic_cast<const TColPSConvertADSToFDS&>(*treatment_->FobjColParameterSet).GetFixedSlitSize(), 5);
}

// Counts the visible animation windows of the whole application. They are top-level widgets, not
// children of a dialog, so callers compare the count before and after an action instead of
// expecting a fixed number.
int AnimationFrames() {
    int frames = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "treatmentAnimation" && w->isVisible()) ++frames;
    return frames;
}

TEST_F(TreatmentDialogTest, OpeningIsAnimatedUnlessSwitchedOff) {
    const int shown = AnimationFrames();  // earlier runs may still be flying
    // The rectangle has to be set before ShowForm, which starts the animation.
    treatment_->FMenuRect = {10, 10, 60, 30};
    treatment_->ShowForm();
    EXPECT_EQ(AnimationFrames(), shown + 1);
    treatment_->FobjTreatmentForm->cmdCloseClick();
    // This frees treatment_, so the rest of the test works on a form of its own.
    QApplication::processEvents();
    ASSERT_EQ(completions_, 1);

    // The edit-only dialog is not animated.
    const int before = AnimationFrames();
    // Declared before the form so that it outlives it, since the form gets only a plain pointer to
    // the collection.
    auto sets = TColPSConvertADSToFDS::Create(UserRegistry());
    TfrmConvertADSToFDS edit(GetUserSettings(), UserRegistry(), true);
    // A start rectangle is given here too, so that a missing animation is due to the edit-only
    // mode and not to a missing rectangle.
    edit.FAnimationRect = {10, 10, 60, 30};
    edit.View = std::make_unique<SlitConversionDialog>(edit);
    edit.FobjParameterSets = sets.get();
    edit.FormShow();
    EXPECT_EQ(AnimationFrames(), before);
    // Without a scan there is no length to show as a number, so the edit holds a word instead.
    EXPECT_EQ(dynamic_cast<QWidget*>(edit.View.get())->findChild<QLineEdit*>("redSampleLength")->text(), "ACTUAL");
}

// Every dialog with a window opens on its treatment, previews, and goes with the treatment.
TEST_F(TreatmentDialogTest, EveryRegisteredDialogRunsItsTreatment) {
    // FindTreatmentClass finds only registered classes. The registration is global and is undone
    // at the end of the test.
    RegisterTreatmentClasses();
    struct Case {
        const char* className;
        const char* edit;  // an object the dialog must have
    };
    for (const Case& c : {Case{"TStripKAlpha2", "cmbWeightsLevers"}, Case{"TSmoothing", "trbDegreeSmoothing"},
                          Case{"TCorrectOutliers", "cmbConvolutionRange"},
                          Case{"TCorrectBeamOverflow", "redSampleLength"}, Case{"TConvertFDSToADS", "redSampleLength"}}) {
        const TTreatmentClass* cls = TTreatment::FindTreatmentClass(c.className);
        ASSERT_NE(cls, nullptr) << c.className;
        std::unique_ptr<TTreatment> t = cls->Create(test::ProgramContext());
        TMeasurementParameter scan;
        scan.STARTPOSITIONORG = 20;
        scan.STEP = 0.5f;
        scan.ENDPOSITIONORG = 29.5f;
        // Twenty points from 20 to 29.5 at a level of 400 with a single spike of 5000 at 25, so
        // that each of the five treatments has something to change.
        for (int i = 0; i < 20; ++i) scan.IOBS.push_back(i == 10 ? 5000 : 400);
        scan.SCANAXIS = 1;
        scan.GONIORADIUS = 240;
        scan.DIVSLIT = 1;
        scan.DISTFOCDIVSLIT = 100;
        TOptional options;
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.RADIATIONTYPE = 1;
        auto table = std::make_unique<TPeakTable>();
        FillTreatment(*t, {scan, options, *table});
        int previews = 0;
        // No dispatcher or completion handler is set on this treatment, so nothing frees it on
        // accept and FExecuted can be read from it directly afterwards.
        t->FOnPreview = [&previews](TTreatment&) { ++previews; };
        t->ShowForm();
        auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
        ASSERT_NE(dialog, nullptr) << c.className;
        EXPECT_TRUE(dialog->isVisible()) << c.className;
        EXPECT_NE(dialog->findChild<QWidget*>(c.edit), nullptr) << c.className;
        dialog->findChild<QPushButton*>("cmdAction")->click();
        EXPECT_EQ(previews, 1) << c.className;
        // The preview already works on the treatment's own intensities; the scan keeps the
        // original counts to compare with.
        EXPECT_NE(t->FudtIntensities, scan.IOBS) << c.className;
        dialog->findChild<QPushButton*>("cmdAccept")->click();
        EXPECT_TRUE(t->FExecuted) << c.className;
        // The preview handler refers to the counter, which is declared after t and would be
        // destroyed before it; the treatment therefore goes first.
        t.reset();
    }
    TTreatment::FreeTreatmentClassList();
    TColParameterSet::ClearCollectionClasses();
}

// The peak-search and background dialogs on a scan with two peaks: controls, a search and a
// subtraction, and a rendering (saved when QV_RENDER_DIR names a folder, to be looked at).
TEST_F(TreatmentDialogTest, PeakSearchAndBackgroundDialogs) {
    RegisterTreatmentClasses();
    TMeasurementParameter scan;
    scan.STARTPOSITIONORG = 20;
    scan.STEP = 0.02f;
    // A thousand points have 999 steps between them, so the scan ends at 39.98.
    scan.ENDPOSITIONORG = 20 + 999 * 0.02f;
    for (int i = 0; i < 1000; ++i) {
        const double x = 20 + i * 0.02;
        // A background falling from 200 to about 160 carries two Gaussian peaks, some 3000 counts
        // high at 26 and 1500 at 33. Their widths at half height are about 0.10 and 0.13, or 5 and
        // 7 steps.
        scan.IOBS.push_back(static_cast<std::int32_t>(200 - 2 * (x - 20) + 3000 * std::exp(-std::pow((x - 26) / 0.06, 2)) +
                                                      1500 * std::exp(-std::pow((x - 33) / 0.08, 2))));
    }
    scan.SCANAXIS = 1;
    TOptional options;
    options.RADIATION = 1.540598f;
    options.MONOCHROM = true;
    options.TIPWIDTHTOFWHM = 1.2f;
    auto table = std::make_unique<TPeakTable>();
    // Grabbing paints the dialog into an image, so its drawing code runs even when no folder is
    // named and nothing is saved.
    const auto render = [](QWidget* dialog, const char* name) {
        const QPixmap image = dialog->grab();
        EXPECT_FALSE(image.isNull()) << name;
        if (const char* dir = std::getenv("QV_RENDER_DIR")) image.save(QString::fromUtf8(dir) + "/" + name + ".png");
    };

    {
        std::unique_ptr<TTreatment> t = TTreatment::FindTreatmentClass("TPeakSearch")->Create(test::ProgramContext());
        FillTreatment(*t, {scan, options, *table});
        t->ShowForm();
        auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Peak Search - [Default]");
        EXPECT_EQ(dialog->findChild<QPushButton*>("cmdAccept")->text(), "A&ccept");
        // isVisibleTo asks whether the button itself is hidden within the dialog, whatever the
        // state of the dialog's own window.
        EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdSaveToList")->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->findChild<QComboBox*>("cmbTrials")->isEnabled());
        // Every click adds a trial to the list and selects it, so two clicks give two entries with
        // the second one current.
        dialog->findChild<QPushButton*>("cmdAction")->click();
        dialog->findChild<QPushButton*>("cmdAction")->click();
        auto* trials = dialog->findChild<QComboBox*>("cmbTrials");
        EXPECT_TRUE(trials->isEnabled());
        ASSERT_EQ(trials->count(), 2);
        EXPECT_EQ(trials->currentText(), "Search 2");
        auto& search = dynamic_cast<TPeakSearch&>(*t);
        EXPECT_EQ(search.FPeakTable.NOOFPEAKS, 2);
        render(dialog, "PeakSearchDialog");
        dialog->findChild<QPushButton*>("cmdAccept")->click();
        EXPECT_TRUE(t->FExecuted);
    }
    {
        std::unique_ptr<TTreatment> t = TTreatment::FindTreatmentClass("TCorrectBackground")->Create(test::ProgramContext());
        FillTreatment(*t, {scan, options, *table});
        auto& background = dynamic_cast<TCorrectBackground&>(*t);
        t->ShowForm();
        auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Determine Background - [Default]");
        // The base points are found while the dialog opens, before any click, which is why Accept
        // is enabled from the start here, unlike Replace in the slit conversion.
        EXPECT_FALSE(background.FudtBasePointIndices.empty());
        EXPECT_EQ(dialog->findChild<QLabel*>("pnlBendingFactor")->text(), "4");
        EXPECT_EQ(dialog->findChild<QPushButton*>("cmdAccept")->text(), "&Accept");
        EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAccept")->isEnabled());
        EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAccept")->isDefault());  // Enter accepts
        EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdAction")->isDefault());
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("iedMinIntensity")->isReadOnly());
        render(dialog, "CorrectBackgroundDialog");
        dialog->findChild<QPushButton*>("cmdAction")->click();
        EXPECT_EQ(dialog->findChild<QPushButton*>("cmdAccept")->text(), "&Replace");
        // The first point has 200 counts, nearly all of it background, so little may remain after
        // the subtraction. Accept now reads Replace because there are changed intensities to take
        // over.
        EXPECT_LT(t->FudtIntensities[0], 50);
        // The second page selects the manual method, which uses no stored set; the set list and
        // its save button are disabled with it.
        dialog->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        EXPECT_EQ(background.FBasePointsMethod, 1);
        EXPECT_FALSE(dialog->findChild<QComboBox*>("cmbParameterSets")->isEnabled());
        auto* save = dialog->findChild<QToolButton*>("btnSave");
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->isEnabled());  // as the set list
        render(dialog, "CorrectBackgroundDialogManual");
        dialog->findChild<QPushButton*>("cmdAccept")->click();
        EXPECT_TRUE(t->FExecuted);
        // The subtraction made before the change of page is not kept: accepting from the manual
        // page leaves the counts of the scan.
        EXPECT_EQ(t->FudtIntensities, scan.IOBS);
    }
    {
        // A by-peak-search set whose widths contradict each other finds no base points: the
        // dialog says why and offers neither Subtract nor Accept.
        std::unique_ptr<TTreatment> t = TTreatment::FindTreatmentClass("TCorrectBackground")->Create(test::ProgramContext());
        FillTreatment(*t, {scan, options, *table});
        auto set = std::make_unique<TPSCorrectBackground>();
        set->Name = "Widths";
        set->Method = 2;
        // The smallest tip width, 0.5, lies above the largest, 0.2, so no width can satisfy both.
        set->MinTipWidth = 0.5f;
        set->MaxTipWidth = 0.2f;
        // Stored before ShowForm, because the dialog evaluates the current set as it opens.
        t->FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());  // the current set
        t->ShowForm();
        auto* dialog = dynamic_cast<QWidget*>(t->FobjTreatmentForm->View.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Determine Background - [Widths]");
        EXPECT_TRUE(dynamic_cast<TCorrectBackground&>(*t).FudtBasePointIndices.empty());
        EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdAction")->isEnabled());
        EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdAccept")->isEnabled());
        // The notifier is shared by all three blocks, so the count also shows that the two dialogs
        // before this one raised no message.
        EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
        render(dialog, "CorrectBackgroundDialogNoBasePoints");
        dialog->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);  // automatic: base points
        EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAction")->isEnabled());
        EXPECT_TRUE(dialog->findChild<QPushButton*>("cmdAccept")->isEnabled());
        dialog->findChild<QPushButton*>("cmdClose")->click();
        EXPECT_FALSE(t->FExecuted);
    }
    // Each treatment above lives in its own block and is destroyed by now, before the class lists
    // it was created from are cleared.
    TTreatment::FreeTreatmentClassList();
    TColParameterSet::ClearCollectionClasses();
}

}  // namespace
}  // namespace qv::test

// The tests need a main of their own because no QWidget may be created before a QApplication
// exists; this one lives until the last test has finished.
int main(int argc, char** argv) {
    // QApplication takes argc by reference and removes the arguments meant for Qt, so GoogleTest
    // then parses only what is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
