/*
 * Drives the document settings dialog offscreen or on screen through its real controls and checks
 * what ends up in the options record. A test builds a QApplication and a dialog, fills
 * dialog.Rules.Options, and only then calls show(), after which the controls are expected to
 * present those values. Edits go in as keystrokes, clicks or hand-emitted signals, and Apply or OK
 * carries them back into the same record, which the test reads directly. Messages go to a
 * recording notifier and element choices to a stub picker, so no test waits for a person.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Anodes.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/document/DocumentSettingsDialog.h"

namespace qv {
namespace {

class Picker final : public IPeriodicTablePicker {
public:
    // Answers at once instead of opening a table. 29 is the atomic number of copper, which is why
    // the anode combo is expected to read "Copper (Cu)" after the pick.
    std::optional<TPickedElement> PickElement(const std::string&) override { return TPickedElement{29, 1, 1, 1}; }
};

TEST(DocumentSettingsDialog, EditsTheOptionsThroughItsControls) {
    test::TempConfig config;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // locals declared before it. The dialog is declared after it, because widgets need a living
    // application and locals are destroyed in reverse order.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Points the template folder at the temporary one, so the Normal.CLT written near the end of
    // this test lands there and can be looked up through config.Path.
    GetUserSettings().TemplateDirectory = config.Folder();
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    Picker picker;

    TfrmDocumentSettings dialog(nullptr, picker, GetUserSettings());
    InitOptional(dialog.Rules.Options, GetUserSettings());
    dialog.Rules.Options.RADIATIONTYPE = 2;  // molybdenum
    dialog.Rules.Options.KA2KA1RATIO = 0.5f;
    dialog.Rules.Options.MONOCHROM = false;
    dialog.Rules.Options.INTENSCALE = 3;
    dialog.PageIndex = 3;
    int applied = 0;
    dialog.Rules.OnApply = [&](TDocumentSettingsRules&) { ++applied; };
    dialog.show();
    EXPECT_EQ(dialog.Pages()->currentIndex(), 3);
    EXPECT_EQ(dialog.AnodeCombo()->currentText(), "Molybdenum (Mo)");
    EXPECT_TRUE(dialog.KAlpha1Edit()->isReadOnly());
    // A field the user cannot change shows the button face, one he can the window colour.
    const auto field = [](QLineEdit* edit) { return edit->palette().color(QPalette::Base); };
    const QColor face = QApplication::palette().color(QPalette::Button), window = QApplication::palette().color(QPalette::Base);
    // The field checks below tell read-only from editable by these two colours. With a palette
    // where they are equal the checks would prove nothing, so the test stops here.
    ASSERT_NE(face, window);
    EXPECT_EQ(field(dialog.KAlpha1Edit()), face);

    // Typing a Kalpha1 (after choosing "Other") updates Kalpha.
    dialog.AnodeCombo()->setCurrentIndex(kAnodeComboOther);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand to run the dialog's handler.
    emit dialog.AnodeCombo()->activated(kAnodeComboOther);
    EXPECT_FALSE(dialog.KAlpha1Edit()->isReadOnly());
    EXPECT_EQ(field(dialog.KAlpha1Edit()), window);
    EXPECT_EQ(field(dialog.KAlphaEdit()), face);
    // Choosing "Other" only unlocks the field; the flag is expected to turn true once a wavelength
    // is typed.
    EXPECT_FALSE(dialog.Rules.WavelengthChanged);
    dialog.KAlpha1Edit()->clear();
    QTest::keyClicks(dialog.KAlpha1Edit(), "1.5");
    EXPECT_TRUE(dialog.Rules.WavelengthChanged);
    // K-Alpha is the mean weighted by the 0.5 intensity ratio, with the Kalpha2 of molybdenum
    // still in place after the switch to "Other": (0.5 * 0.713609 + 1.5) / 1.5 is about 1.23787.
    EXPECT_NEAR(dialog.KAlphaEdit()->Value(), (0.5 * 0.713609 + 1.5) / 1.5, 1e-4);

    // The periodic table picks copper.
    dialog.btnOpenPeriodicTableClick();
    EXPECT_EQ(dialog.AnodeCombo()->currentText(), "Copper (Cu)");
    EXPECT_NEAR(dialog.KAlpha1Edit()->Value(), 1.540598, 1e-5);

    // Humidity is refused and the combo goes back.
    dialog.ZAxisCombo()->setCurrentIndex(2);
    emit dialog.ZAxisCombo()->activated(2);
    EXPECT_EQ(dialog.ZAxisCombo()->currentIndex(), 0);
    EXPECT_EQ(notifier.MessageTexts().back(), "Humidity not supported yet.");

    // Turning the pages happens with or without QV_SHOT_DIR; the variable only adds the pictures.
    // The loop leaves the last page current, which the PageIndex check at the end of the test
    // relies on.
    for (int page = 0; page < dialog.Pages()->count(); ++page) {
        dialog.Pages()->setCurrentIndex(page);
        if (const char* out = std::getenv("QV_SHOT_DIR"))
            dialog.grab().save(QString("%1/docsettings%2.png").arg(out).arg(page));
    }
    dialog.cmdApplyClick();
    EXPECT_EQ(applied, 1);
    // The type went in as 2 and comes out as 1 because of the copper pick, while INTENSCALE, which
    // no step touched, must come back as it was set.
    EXPECT_EQ(dialog.Rules.Options.RADIATIONTYPE, 1);
    EXPECT_EQ(dialog.Rules.Options.INTENSCALE, 3);

    // The answer has to be in place before the call, since the call runs to its end without
    // returning to the test.
    notifier.Answer(mbOK);
    dialog.cmdSaveToNormalTemplateClick();
    EXPECT_TRUE(std::filesystem::exists(config.Path("Normal.CLT")));
    dialog.reject();
    // PageIndex started at 3, so finding the last page here shows that the dialog records the
    // current page even when it is rejected.
    EXPECT_EQ(dialog.PageIndex, dialog.Pages()->count() - 1);
}

// A wavelength typed beyond its range is clamped on leaving the field; K-Alpha is then averaged
// from the clamped wavelength, not from the refused one.
TEST(DocumentSettingsDialog, KAlphaFollowsAWavelengthClampedOnLeavingTheField) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    Picker picker;

    TfrmDocumentSettings dialog(nullptr, picker, GetUserSettings());
    InitOptional(dialog.Rules.Options, GetUserSettings());
    dialog.Rules.Options.RADIATIONTYPE = 2;  // molybdenum
    dialog.Rules.Options.KA2KA1RATIO = 0.5f;
    dialog.Rules.Options.MONOCHROM = false;
    dialog.PageIndex = 3;
    dialog.show();
    dialog.AnodeCombo()->setCurrentIndex(kAnodeComboOther);
    emit dialog.AnodeCombo()->activated(kAnodeComboOther);

    TRealEdit* ka1 = dialog.KAlpha1Edit();
    // With the old text selected, the first keystroke replaces it instead of adding to it.
    ka1->selectAll();
    QTest::keyClicks(ka1, "300");
    ka1->Reformat();  // what leaving the field does
    EXPECT_EQ(ka1->Value(), 240.0L);
    // The clamped 240 gives about 160.238; averaging from the refused 300 would give about
    // 200.238.
    EXPECT_NEAR(dialog.KAlphaEdit()->Value(), (0.5 * 0.713609 + 240) / 1.5, 1e-4);
    dialog.cmdApplyClick();
    EXPECT_EQ(dialog.Rules.Options.RADIATION, 240.0f);
    dialog.reject();
}

TEST(DocumentSettingsDialog, StoredValuesShowWithoutNoiseAndSurviveApply) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    Picker picker;

    TfrmDocumentSettings dialog(nullptr, picker, GetUserSettings());
    // A reference into the dialog's own record, so each Apply below is visible through it.
    TOptional& o = dialog.Rules.Options;
    InitOptional(o, GetUserSettings());
    o.RADIATIONTYPE = 0;  // "Other", as older records store it
    // Most of these decimals have no exact float form, so widening them carelessly for display
    // would show stray digits such as those beyond 1.540598.
    o.RADIATION = 1.540598f;
    o.KALPHA2 = 1.544426f;
    o.KBETA = 1.39225f;
    o.KA2KA1RATIO = 0.497f;
    o.MONOCHROM = false;
    o.STARTA2A1 = 0.45f;
    o.DAMPEN = 0.9f;
    o.MAXCYCLES = 24;
    dialog.Rules.RadiationFixed = true;
    dialog.show();

    EXPECT_EQ(dialog.AnodeCombo()->currentText(), "Other");
    EXPECT_EQ(dialog.KAlpha1Edit()->text(), "1.540598");
    QStringList texts;
    // The remaining fields are looked up by their text. The wavelengths appear with six decimals,
    // hence "1.392250" for 1.39225, whereas the ratio and the fit values carry no padding zeros.
    for (const TRealEdit* e : dialog.findChildren<TRealEdit*>()) texts << e->text();
    for (const char* shown : {"1.544426", "1.392250", "0.497", "0.45", "0.9"})
        EXPECT_TRUE(texts.contains(shown)) << shown << " in " << texts.join(' ').toStdString();
    // The widths and cycle counts are the number edits with spin buttons.
    EXPECT_TRUE(dialog.findChildren<QSpinBox*>().isEmpty());
    const auto spins = dialog.findChildren<TIntegerSpinEdit*>();
    EXPECT_EQ(spins.size(), 8);
    // Exactly one of the eight may show 24, which ties that text to MAXCYCLES.
    EXPECT_EQ(std::count_if(spins.begin(), spins.end(), [](const TIntegerSpinEdit* e) { return e->text() == "24"; }), 1);

    // Apply without an edit writes back what was stored, digit for digit.
    dialog.cmdApplyClick();
    EXPECT_FALSE(dialog.Rules.WavelengthChanged);
    // The type was 0 on opening; Apply stores the kAnodeOther constant for it.
    EXPECT_EQ(o.RADIATIONTYPE, kAnodeOther);
    // Compared without a tolerance, so even a change in the last bit on the way through the
    // controls fails.
    EXPECT_EQ(o.RADIATION, 1.540598f);
    EXPECT_EQ(o.KALPHA2, 1.544426f);
    EXPECT_EQ(o.KBETA, 1.39225f);
    EXPECT_EQ(o.KA2KA1RATIO, 0.497f);
    EXPECT_EQ(o.STARTA2A1, 0.45f);
    EXPECT_EQ(o.DAMPEN, 0.9f);
    EXPECT_EQ(o.MAXCYCLES, 24);

    // An edited value is read from its text.
    dialog.KAlpha1Edit()->clear();
    QTest::keyClicks(dialog.KAlpha1Edit(), "1.6");
    dialog.cmdApplyClick();
    EXPECT_TRUE(dialog.Rules.WavelengthChanged);
    EXPECT_EQ(o.RADIATION, 1.6f);
    // Editing Kalpha1 alone must leave the stored Kalpha2 untouched.
    EXPECT_EQ(o.KALPHA2, 1.544426f);
}

// Enter in a field typed beyond its limits presses OK without leaving the field: OK then clamps
// the field where the user sees it and keeps the dialog open; the next OK takes the values.
TEST(DocumentSettingsDialog, OkWithANumberBeyondItsLimitsShowsTheClampFirst) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    Picker picker;

    TfrmDocumentSettings dialog(nullptr, picker, GetUserSettings());
    TOptional& o = dialog.Rules.Options;
    InitOptional(o, GetUserSettings());
    // 0.55 and 77 act as markers: the two fields are found below by searching for these texts, so
    // no earlier field may show the same one.
    o.STARTSHAPE = 0.55f;
    o.D3VIEWBOXWIDTH = 77;
    int applied = 0;
    dialog.Rules.OnApply = [&](TDocumentSettingsRules&) { ++applied; };
    dialog.show();
    const auto realEdits = dialog.findChildren<TRealEdit*>();
    const auto shape = std::find_if(realEdits.begin(), realEdits.end(), [](TRealEdit* e) { return e->text() == "0.55"; });
    const auto spins = dialog.findChildren<TIntegerSpinEdit*>();
    const auto box = std::find_if(spins.begin(), spins.end(), [](TIntegerSpinEdit* e) { return e->text() == "77"; });
    // The iterators are dereferenced from here on, so a failed search must end the test first.
    ASSERT_NE(shape, realEdits.end());
    ASSERT_NE(box, spins.end());
    QSignalSpy shapeOver(*shape, &TCommonEdit::Overflow), boxOver(*box, &TCommonEdit::Overflow);
    (*shape)->clear();
    QTest::keyClicks(*shape, "1.6");
    (*box)->clear();
    QTest::keyClicks(*box, "101");

    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    // click() does not move the focus, so neither field is left and the clamping has to come from
    // OK itself. One press handles both fields, 1.6 to 1.0 and 101 to 100, and applies nothing.
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(applied, 0);
    EXPECT_EQ((*shape)->Value(), 1.0L);
    EXPECT_EQ((*box)->Value(), 100);
    EXPECT_EQ(shapeOver.count(), 1);
    EXPECT_EQ(boxOver.count(), 1);

    // Both fields now hold values within their limits, so this press applies once and closes the
    // dialog.
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(o.STARTSHAPE, 1.0f);
    EXPECT_EQ(o.D3VIEWBOXWIDTH, 100);
}

// The pattern-view and scan-view legends each have a box "Legend in line color": each box sits in
// the row of its own legend button and edits that legend's field; the grid group's caption leads
// to its first box.
TEST(DocumentSettingsDialog, EveryPageTabIsInSightWhenTheDialogOpens) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    Picker picker;
    TfrmDocumentSettings dialog(nullptr, picker, GetUserSettings());
    InitOptional(dialog.Rules.Options, GetUserSettings());
    dialog.show();
    QTabBar* tabs = dialog.Pages()->tabBar();
    ASSERT_EQ(tabs->count(), 5);
    // A tab bar too narrow for its tabs scrolls, which puts some tab rectangles outside its own;
    // each must lie fully inside.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
}

TEST(DocumentSettingsDialog, EachLegendColourBoxSitsBesideItsOwnLegendButton) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    Picker picker;

    TfrmDocumentSettings dialog(nullptr, picker, GetUserSettings());
    TOptional& o = dialog.Rules.Options;
    InitOptional(o, GetUserSettings());
    // Opposite values, so two boxes wired to each other's field would show up in the checks.
    o.PATVIEWTEXTLINECOL = true;
    o.SCANVIEWTEXTLINECOL = false;
    dialog.PageIndex = 4;
    dialog.show();
    QWidget* page = dialog.Pages()->currentWidget();
    // Forces the layout to place its widgets now, since the geometries are read without running
    // the event loop.
    page->layout()->activate();
    const struct {
        const char* button;
        const char* box;
        bool checked;
    } rows[] = {{"cmdPatternViewTexts", "chkPatternViewTextsInLineColor", true},
                {"cmdScanViewTexts", "chkScanViewTextsInLineColor", false}};
    for (const auto& row : rows) {
        auto* button = dialog.findChild<QPushButton*>(row.button);
        auto* box = dialog.findChild<QCheckBox*>(row.box);
        ASSERT_NE(button, nullptr) << row.button;
        ASSERT_NE(box, nullptr) << row.box;
        // geometry() is relative to the parent widget, so the box must be a direct child of the
        // page for its position to count in page coordinates.
        EXPECT_EQ(box->parentWidget(), page);
        const QRect b = button->geometry(), c = box->geometry();
        // Same row means that the box's centre lies within the button's height; the tops need not
        // line up.
        EXPECT_TRUE(c.center().y() >= b.top() && c.center().y() <= b.bottom()) << row.box;
        EXPECT_GT(c.left(), b.right()) << row.box;
        EXPECT_EQ(box->isChecked(), row.checked) << row.box;
    }
    // Both values are swapped, so a box that wrote to the other legend's field would leave the old
    // pair in the record.
    dialog.findChild<QCheckBox*>("chkScanViewTextsInLineColor")->setChecked(true);
    dialog.findChild<QCheckBox*>("chkPatternViewTextsInLineColor")->setChecked(false);
    dialog.cmdApplyClick();
    EXPECT_FALSE(o.PATVIEWTEXTLINECOL);
    EXPECT_TRUE(o.SCANVIEWTEXTLINECOL);

    auto* grid = dialog.findChild<QLabel*>("lblGridOptions");
    ASSERT_NE(grid, nullptr);
    // The buddy is the widget that receives the focus from the label's shortcut. The cast below is
    // unchecked and holds only while that widget is a check box.
    ASSERT_NE(grid->buddy(), nullptr);
    EXPECT_EQ(static_cast<QCheckBox*>(grid->buddy())->text(), "&Main graphics");
}
}  // namespace
}  // namespace qv
