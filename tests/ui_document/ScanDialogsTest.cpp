// The scan side of the document window: the Scan Parameters, Creation Parameters and file
// properties dialogs run offscreen, and the scan list's popup and keys reach their commands.
#include <filesystem>
#include <functional>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QHeaderView>
#include <QTimer>

#include <gtest/gtest.h>

#include "WindowEnvironment.h"
#include "core/UserSettings.h"
#include "core/NumberText.h"
#include "document/ScanParameters.h"
#include "formats/OpenFile.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/FilePropertiesDialog.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/ScanParametersDialog.h"

namespace qv {
namespace {

// Drives the scan dialogs and the scan list through their real widgets, then checks both what is
// displayed and what ends up in the records behind them. Each test creates App first, because no
// Qt widget may exist without a QApplication, and so destroys it last. Scan builds a small
// synthetic scan, Child finds a control by its object name, and Type replaces a field's text with
// key events. The dialogs are closed through cmdOKClick or a key, after which the tests read the
// form, the file info or the document, including its undo steps.
struct App {
    // QApplication keeps references to argc and argv instead of copying them, so both must outlive
    // it. Members are built in declaration order and destroyed in reverse, which is why app stands
    // last.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

// Builds a scan of n points from position 10 in steps of 0.02, with counts that rise by one per
// point.
TMeasurementParameter Scan(int n = 50) {
    TMeasurementParameter scan;
    // Runs before the assignments, so that the values below have the last word over the defaults
    // taken from the user settings.
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = "/data/a.rd";
    // The current range and its ORG counterpart get the same values, so the scan starts out
    // unzoomed.
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.02f;
    // n points have n - 1 steps between them: the default 50 points end at 10 + 0.02 * 49 = 10.98.
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 10 + 0.02f * static_cast<float>(n - 1);
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
    scan.SCANSTEPTIME = 1;
    for (int i = 0; i < n; ++i) scan.IOBS.push_back(100 + i);
    // The extremes are filled in by hand to agree with the loop above: 100 and 149 for 50 points.
    scan.IMINORG = 100;
    scan.IMAXORG = 100 + n - 1;
    scan.CREATEPARAMS = "Simulated;Start 10;Step 0.02";
    return scan;
}

// Looks a control up by object name, so renaming one in a dialog breaks the tests that use it.
// EXPECT_NE is used because the ASSERT macros need a function returning void; a failed lookup is
// reported with the name and null is returned.
template <class T>
T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Sends key events instead of calling setText, so the field's own key handling and limits take
// part. Selecting all first makes the first key replace the old text.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The edits accumulate in one dialog: time per step, intensity scaling, both axes and finally the
// end position. The description checked at the end therefore has to account for all of them.
TEST(ScanDialogs, ScanParametersEditOperationsAndRefuseAnEndBeforeTheStart) {
    App app;
    test::WindowEnvironment env;
    // The second argument says whether this is the working scan; with true the axis and anode
    // choices are open for editing.
    ScanParametersForm form(Scan(), true);
    TfrmEditScanParameters dialog(form);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scan Parameters"));
    EXPECT_EQ(Child<TRealEdit>(dialog, "redStart2Th")->text(), QStringLiteral("10.0000"));
    EXPECT_EQ(Child<QLabel>(dialog, "lblStart2Th")->text(), QStringLiteral("&Start pos. [°2Th.]:"));
    // Building the dialog (setting the colour buttons) counts as no change.
    EXPECT_FALSE(form.Changed(ScanChange::LineColor));

    Type(Child<QLineEdit>(dialog, "redMeasTimePerStep"), QStringLiteral("2.5"));
    auto* scale = Child<QCheckBox>(dialog, "chkScaleIntensity");
    auto* add = Child<QCheckBox>(dialog, "chkAddCounts");
    auto* factor = Child<TRealEdit>(dialog, "redScaleIntensity");
    EXPECT_TRUE(factor->isReadOnly());
    scale->click();
    EXPECT_FALSE(factor->isReadOnly());
    Type(factor, QStringLiteral("3"));
    add->click();  // Add unchecks Scale and resets its factor
    EXPECT_FALSE(scale->isChecked());
    EXPECT_EQ(factor->text(), QStringLiteral("1.0000"));
    // The second click switches Add off again and Scale goes back on, so the final description
    // reports scaled intensities and no added counts.
    add->click();
    scale->click();

    // Another scan axis relabels start and end; the step axis "None" disables its value.
    auto* axis = Child<QComboBox>(dialog, "cmbScanAxis");
    EXPECT_TRUE(axis->isEnabled());
    // QComboBox emits activated only when a user makes the choice, not for setCurrentIndex, so the
    // test emits it itself to reach the dialog's handler.
    axis->setCurrentIndex(5);
    emit axis->activated(5);
    EXPECT_EQ(Child<QLabel>(dialog, "lblStart2Th")->text(), QStringLiteral("&Start pos. [°PHI]:"));
    EXPECT_TRUE(form.Changed(ScanChange::ScanAxis));
    auto* stepAxis = Child<QComboBox>(dialog, "cmbSecondScanAxis");
    stepAxis->setCurrentIndex(12);
    emit stepAxis->activated(12);
    EXPECT_FALSE(Child<QLineEdit>(dialog, "redStepAxisValue")->isEnabled());
    // Going back to index 0 also restores the 2Th. unit, which the error message below contains.
    axis->setCurrentIndex(0);
    emit axis->activated(0);  // changed back: still a change

    // End before start: neither OK nor another page lets it through.
    Type(Child<QLineEdit>(dialog, "redEnd2Th"), QStringLiteral("10"));
    // The end now equals the start at 10, so this also covers equality being refused. The page
    // change is attempted and index 0 must still be current afterwards.
    dialog.Pages()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    dialog.cmdOKClick();
    EXPECT_TRUE(dialog.isVisible());
    // Two identical messages are expected, one from the page change and one from OK. The degree
    // sign is the single byte B0, and the literal is split after it because a hex escape would
    // otherwise swallow the digit 2 that follows.
    EXPECT_EQ(env.notifier.MessageTexts(),
              (std::vector<std::string>(2, "Start pos. [\xB0" "2Th.] must be less than End pos. [\xB0" "2Th.]")));
    Type(Child<QLineEdit>(dialog, "redEnd2Th"), QStringLiteral("10.5"));
    dialog.cmdOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The entries follow a fixed order, not the order of editing: the end position was changed
    // last but comes first.
    EXPECT_EQ(form.FDescription,
              "Scan end position changed;Scan step time changed;Scan axis changed;Measurement step axis changed;"
              "Intensity scaled;");
    EXPECT_FLOAT_EQ(form.FScanRecord.SCANSTEPTIME, 2.5f);
    EXPECT_EQ(form.FScanRecord.SECONDSCANAXIS, 12);
    EXPECT_NEAR(form.Edits.End2Theta, 10.5f, 1e-5);

    // Another scan shows its axes and anode only.
    ScanParametersForm other(Scan(), false);
    TfrmEditScanParameters otherDialog(other);
    EXPECT_FALSE(Child<QComboBox>(otherDialog, "cmbScanAxis")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(otherDialog, "cmbAnodeMaterial")->isEnabled());
}

// Enter acts in two stages here: the first press only corrects the value and leaves the dialog
// open for the user to see it, the second accepts it.
TEST(ScanDialogs, ScanParametersEnterClampsATypedValueBeyondItsLimitsBeforeTakingIt) {
    App app;
    test::WindowEnvironment env;
    ScanParametersForm form(Scan(), true);
    TfrmEditScanParameters dialog(form);
    dialog.show();
    // A time per step of 0 would make every count rate infinite; Enter in the field presses OK.
    auto* time = Child<TRealEdit>(dialog, "redMeasTimePerStep");
    Type(time, QStringLiteral("0"));
    // Type left the focus in the field, so this Enter arrives with the 0 still uncommitted.
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // A QDialog result is 0 until the dialog is accepted, so together with the visibility check
    // this shows that the first Enter did not finish it.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(time->text(), QStringLiteral("0.001"));
    // The field now holds 0.001, which is within its limits, so nothing is left to correct and the
    // same key closes the dialog.
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(form.FScanRecord.SCANSTEPTIME, 0.001f);
    EXPECT_EQ(form.FDescription, "Scan step time changed;");
}

// A scan without a temperature (the user emptied the field before) shows an empty field; leaving
// it empty keeps the scan without one, a number typed in becomes its temperature, and emptying
// the field takes it away.
TEST(ScanDialogs, ScanParametersShowNoTemperatureAsAnEmptyField) {
    App app;
    test::WindowEnvironment env;
    // Runs one complete pass: open the dialog on a scan, let the caller edit the temperature
    // field, leave the field, press OK. It returns the resulting temperature and change
    // description as copies, since the form dies with the lambda.
    const auto run = [](const TMeasurementParameter& scan, const std::function<void(TRealEdit&)>& edit) {
        ScanParametersForm form(scan, true);
        TfrmEditScanParameters dialog(form);
        dialog.show();
        // The page with the field must be the current one, because a widget on a hidden page
        // cannot take the focus that the edit steps rely on.
        dialog.Pages()->setCurrentIndex(1);
        auto* field = Child<TRealEdit>(dialog, "redMeasTemperature");
        edit(*field);
        Child<QLineEdit>(dialog, "redOffset")->setFocus();  // leaving the field reformats it
        dialog.cmdOKClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return std::make_pair(form.FScanRecord.TEMPERATURE, form.FDescription);
    };
    TMeasurementParameter none = Scan();
    none.TEMPERATURE = kTemperatureNotGiven;
    // Entering and leaving the field without typing must neither turn the blank into a number nor
    // record a change.
    const auto kept = run(none, [](TRealEdit& field) {
        EXPECT_EQ(field.text(), QString());
        field.setFocus();
    });
    // The marker value is tested through TemperatureGiven, so the test does not depend on how an
    // absent temperature is stored.
    EXPECT_FALSE(TemperatureGiven(kept.first)) << kept.first;
    EXPECT_EQ(kept.second, "");

    const auto typed = run(none, [](TRealEdit& field) { Type(&field, QStringLiteral("21.5")); });
    EXPECT_FLOAT_EQ(typed.first, 21.5f);
    EXPECT_EQ(typed.second, "Measurement temperature changed;");

    TMeasurementParameter warm = Scan();
    warm.TEMPERATURE = 30;
    const auto emptied = run(warm, [](TRealEdit& field) {
        // A given temperature is displayed with three decimals, so 30 reads "30.000".
        EXPECT_EQ(field.text(), QStringLiteral("30.000"));
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
    });
    EXPECT_FALSE(TemperatureGiven(emptied.first)) << emptied.first;
    EXPECT_EQ(emptied.second, "Measurement temperature changed;");
}

// The text splits at semicolons: the first part becomes a plain title paragraph and the rest
// become items of one list. A closing semicolon adds no empty item, so both inputs give the three
// blocks A, b and c.
TEST(ScanDialogs, CreationParametersShowTheTitleAndBulletedItems) {
    App app;
    for (const char* text : {"A;b;c", "A;b;c;"}) {
        TfrmShowParameters show(text);
        const QTextDocument* doc = show.Box()->document();
        ASSERT_EQ(doc->blockCount(), 3) << text;
        EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("A"));
        EXPECT_EQ(doc->firstBlock().textList(), nullptr);
        ASSERT_NE(doc->lastBlock().textList(), nullptr);
        // b and c must belong to the same list, not to two lists of one item each.
        EXPECT_EQ(doc->lastBlock().textList()->count(), 2);
        EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("c"));
    }
}

TEST(ScanDialogs, FilePropertiesShowTheFileEditTheSummaryAndPrint) {
    App app;
    test::WindowEnvironment env;
    // Fixes the decimal separator so that the size text "1.5KB" does not depend on the machine's
    // locale.
    SetDisplayDecimalSeparator('.');
    const std::string file = env.config.Path("doc.CAF");
    // The temporary stream is closed at the end of this statement, so the dialog finds the
    // complete file: 1536 bytes / 1024 = 1.5KB.
    std::ofstream(file, std::ios::binary) << std::string(1536, 'x');
    Document doc(1, GetUserSettings());
    doc.Scans[0] = Scan();
    doc.Scans[0].SCANNAME = file;
    doc.Scans[0].FILECREATOR = "tester";
    TFileInfo info;
    InitFileInfo(info);
    info.EDITINGTIME = 1;
    // The part before the first semicolon becomes a heading with a colon and the later parts
    // become dashed lines. An entry without a semicolon, such as the batch line below, is shown
    // unchanged.
    info.PROCESSHISTORY = {"Edit Scan Parameters;Scan axis changed;Offset changed;"};
    info.PROCESSLOG = {"--- Start batch: Default ---", "Smoothing;"};
    TfrmFileProperties dialog(doc, info);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties of doc.CAF"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtFileSize")->text(), QStringLiteral("1.5KB (1536 bytes)"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtFileType")->text(), QStringLiteral("Velkor Quorvanta Document"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtEditingTime")->text(), QStringLiteral("1 minute"));
    EXPECT_FALSE(Child<QCheckBox>(dialog, "chkArchive")->isEnabled());
    EXPECT_EQ(dialog.History()->toPlainText(),
              QStringLiteral("File creator: tester\n\nEdit Scan Parameters:\n- Scan axis changed\n- Offset changed"));
    EXPECT_EQ(dialog.ProcessLog()->toPlainText(), QStringLiteral("--- Start batch: Default ---\n\nSmoothing:"));
    // Copy is enabled only while text is selected.
    auto* copy = Child<QPushButton>(dialog, "cmdCopy");
    EXPECT_FALSE(copy->isEnabled());
    dialog.History()->selectAll();
    EXPECT_TRUE(copy->isEnabled());

    // Printing goes through the print path; the dialog's text keeps no heading.
    const std::string pdf = env.config.Path("history.pdf");
    // Replaces the source of the printer with one that writes a PDF into the test folder, so no
    // print dialog or device is involved.
    dialog.PrinterSource = [&] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
        return printer;
    };
    dialog.PrintText(false);
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
    EXPECT_TRUE(dialog.History()->toPlainText().startsWith(QStringLiteral("File creator")));

    Type(Child<QLineEdit>(dialog, "edtTitle"), QStringLiteral("My title"));
    // The title reaches info only through OK; the dialog works on the caller's object, which is
    // why it can be read from there.
    dialog.cmdOKClick();
    EXPECT_EQ(info.TITLE.str(), "My title");

    // A document never saved: unknown times, no size.
    doc.Scans[0].SCANNAME = env.config.Path("never.CAF");
    // The scan name now points to a file that was never written, so there is nothing on disk to
    // take times or a size from.
    TfrmFileProperties unsaved(doc, info);
    EXPECT_EQ(Child<QLineEdit>(unsaved, "edtFileModified")->text(), QStringLiteral("Unknown"));
    EXPECT_TRUE(Child<QLineEdit>(unsaved, "edtFileSize")->text().isEmpty());
}

TEST(ScanDialogs, ScanListPopupAndKeysReachTheCommands) {
    App app;
    test::WindowEnvironment env;
    QMdiArea area;
    area.resize(1100, 800);
    area.show();
    StagingDocument staged;
    ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staged, GetUserSettings()), 0);
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    DocumentWindow::AddToArea(area, window)->show();
    ASSERT_TRUE(window->AppendScan(staged.Scans[0]));
    TMeasurementParameter second = staged.Scans[0];
    second.SCANNAME = "/data/second.rd";
    ASSERT_TRUE(window->AppendScan(second));
    // Two appends give two scans, not three: the first one fills the working scan's place that a
    // new document already has.
    ASSERT_EQ(window->Doc().Scans.size(), 2u);

    ListPanesView& panes = window->Panes();
    TSortGrid& scans = panes.Grid(ListKind::Scan);
    // Finds a menu entry by its exact caption, including the ampersand that marks the mnemonic. A
    // missing caption is recorded as a failure and null is returned.
    const auto item = [](QMenu& menu, const char* caption) {
        for (QAction* a : menu.actions())
            if (a->text() == QString::fromLatin1(caption)) return a;
        ADD_FAILURE() << caption;
        return static_cast<QAction*>(nullptr);
    };
    // View rows count from 0 without the heading, so row 1 is Scans[1], the second scan. In Cells
    // the same scan is row 2, because row 0 holds the headings.
    scans.selectRow(1);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Scan));
        for (const char* caption : {"Take as &Background", "Duplicate &Scan", "&Remove Scan", "&Take as Anchor Scan",
                                    "Reverse &Order", "&Edit Scan Parameters...", "Combine with Anchor Scan..."})
            EXPECT_TRUE(item(*menu, caption)->isEnabled()) << caption;
        // The scan has no background yet, so there is nothing to subtract.
        EXPECT_FALSE(item(*menu, "Subtract e&xisting Background")->isEnabled());
        item(*menu, "Duplicate &Scan")->trigger();
    }
    ASSERT_EQ(window->Doc().Scans.size(), 3u);
    // The copy goes to the end of the list, and its prefix is put before the file name while the
    // folder is kept.
    EXPECT_EQ(window->Doc().Scans[2].SCANNAME.str(), "/data/Dupl_second.rd");
    // One heading row plus three scans.
    EXPECT_EQ(scans.RowCount(), 4);

    // Dragging a row by its grip reorders the scans; the working scan's row neither moves nor is
    // moved onto, and a busy document keeps its order.
    const auto names = [&] {
        std::vector<std::string> n;
        for (const auto& scan : window->Doc().Scans) n.push_back(scan.SCANNAME.str());
        return n;
    };
    const std::vector<std::string> before = names();
    ASSERT_TRUE(scans.verticalHeader()->sectionsMovable());
    scans.verticalHeader()->moveSection(2, 1);  // grid row 3 onto row 2
    EXPECT_EQ(names(), (std::vector<std::string>{before[0], before[2], before[1]}));
    const auto rowNames = [&](int row) {
        QString cells;
        for (int c = 0; c < scans.ColCount(); ++c) cells += scans.Cells(c, row) + QLatin1Char('|');
        return cells;
    };
    EXPECT_TRUE(rowNames(2).contains(QStringLiteral("Dupl_second"))) << rowNames(2).toStdString();
    scans.verticalHeader()->moveSection(1, 0);  // onto the working scan
    EXPECT_EQ(names(), (std::vector<std::string>{before[0], before[2], before[1]}));
    // Begin marks the document as busy and must be paired with an End for the same activity. The
    // order is compared after End, so a move that was merely postponed would show up too.
    window->Controller().Doc().Begin(DocumentActivity::Treatment);
    scans.verticalHeader()->moveSection(1, 2);
    window->Controller().Doc().End(DocumentActivity::Treatment);
    EXPECT_EQ(names(), (std::vector<std::string>{before[0], before[2], before[1]}));
    // The same move as the refused one succeeds once the document is idle, which shows that only
    // the busy state had blocked it.
    scans.verticalHeader()->moveSection(1, 2);  // and back
    EXPECT_EQ(names(), before);

    // Enter opens the scan parameters of the current row; Cancel leaves the document alone.
    bool shown = false;
    // Must be queued before Enter is sent: the dialog is modal, so sendEvent does not return until
    // it closes. The timer fires inside the dialog's own event loop and cancels it there. If no
    // such dialog opens, shown stays false.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TfrmEditScanParameters*>(QApplication::activeModalWidget())) {
            shown = !dialog->Form().FIsWorkingScan;
            dialog->reject();
        }
    });
    scans.selectRow(2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&scans, &enter);
    EXPECT_TRUE(shown);
    // UndoStack[0] is the newest step, so a cancelled dialog must not have put its caption there.
    EXPECT_FALSE(window->Doc().CanUndo() && window->Doc().UndoStack[0].Caption == "Edit Scan Parameters");

    // Delete removes the selected rows below the working scan.
    scans.selectRow(2);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&scans, &del);
    EXPECT_EQ(window->Doc().Scans.size(), 2u);
    EXPECT_EQ(window->Doc().UndoStack[0].Caption, "Remove Scan");
    // Not while the document is busy.
    window->Controller().Doc().Begin(DocumentActivity::Treatment);
    // Row 1 is a scan that Delete would remove in an idle document, so the unchanged count is due
    // to the busy state alone.
    scans.selectRow(1);
    QApplication::sendEvent(&scans, &del);
    EXPECT_EQ(window->Doc().Scans.size(), 2u);
    window->Controller().Doc().End(DocumentActivity::Treatment);

    // The peak list's "Simulate Scan from Peaks" > "All Peaks" adds the simulated scan.
    TPeakTable& peaks = *window->Controller().Doc().PeakTable;
    // The peak arrays count from 1, so the only peak goes to index 1.
    peaks.NOOFPEAKS = 1;
    peaks.TWOTHETA[1] = 25.6f;
    peaks.FWHM[1] = 0.1f;
    peaks.AREA[1] = 100;
    peaks.INCLUDED[1] = true;
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Peak));
        QAction* simulate = item(*menu, "Simulate Scan from Peaks");
        ASSERT_NE(simulate, nullptr);
        ASSERT_NE(simulate->menu(), nullptr);
        // The single peak is included, which leaves this choice with nothing to simulate.
        EXPECT_FALSE(item(*simulate->menu(), "Excluded Peaks")->isEnabled());
        item(*simulate->menu(), "All Peaks")->trigger();
    }
    ASSERT_EQ(window->Doc().Scans.size(), 3u);
    EXPECT_EQ(window->Doc().Scans[2].SCANNAME.str(), "All_Peaks_.CAF");
}

}  // namespace
}  // namespace qv
