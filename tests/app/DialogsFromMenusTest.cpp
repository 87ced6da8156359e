// Dialogs of the document and of printing, opened from the main window's commands offscreen and
// answered as a user would: what the user typed or chose arrives, nothing else changes.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ShellFixture.h"
#include "MenuCommands.h"
#include "MenuProbe.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "commands/Commands.h"
#include "core/Anodes.h"
#include "core/UserSettings.h"
#include "formats/CifImport.h"
#include "ui/controls/NumEdit.h"
#include "ui/document/CifSelectDialog.h"
#include "ui/document/DocumentSettingsDialog.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ExportAdditionalScansDialog.h"
#include "ui/document/LegendItemsDialog.h"
#include "ui/document/DockSite.h"
#include "ui/document/ListPanesView.h"
#include "ui/controls/SortGrid.h"
#include "document/LegendItems.h"
#include "ui/document/FilePropertiesDialog.h"
#include "ui/document/ScanParametersDialog.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/common/PrintJob.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Drives the main window's commands and checks what their dialogs show and store. A test builds a
// TfrmMain, in most cases loads a scan through OpenScan, queues an answer with OnNextModal and
// then fires the command with Trigger. The answer must be queued first, because the dialog opens
// inside the command and is closed by the answer. Answers write what they saw into locals of the
// test, and flags such as shown or answered prove afterwards that the answer ran at all. Where one
// dialog opens another, the second answer is queued from within the first.
class DialogsFromMenus : public ShellFixture {
protected:
    // The member pending_ is already constructed when this body runs, so the shared pointer gets a
    // live object before a test queues its first answer.
    DialogsFromMenus() { pendingAnswers = pending_.get(); }
    // Cleared in the destructor body, which runs before pending_ is destroyed, so the shared
    // pointer does not outlive its object.
    ~DialogsFromMenus() override { pendingAnswers = nullptr; }

    // The window is shown before the file is opened. The result is the active document window,
    // which callers check for null before they use it.
    DocumentWindow* OpenScan(TfrmMain& main, const std::string& name = "CORUNDUM.RD") {
        main.show();
        main.OpenFile(Scan(name));
        return main.ActiveDocumentWindow();
    }

    // Owned by the test and published through pendingAnswers. Replacing the object drops an answer
    // that is still waiting; the CIF test does this halfway through.
    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
};

// Print Graphics on the Standard Toolbar prints at once; the File menu's entry asks for the
// printer first. The print preview is captioned with the product and the document's caption.
TEST_F(DialogsFromMenus, PrintGraphicsFromTheToolbarPrintsAtOnceAndThePreviewNamesTheDocument) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // One entry for each print request, in order. The whole vector is compared, so a missing or
    // doubled request fails as well as a wrong flag.
    std::vector<bool> dialogAsked;
    SetPrinterSourceForTesting([&](const PrintRequest& Request) {
        dialogAsked.push_back(Request.ShowPrintDialog);
        return std::unique_ptr<QPrinter>();  // cancelled: nothing is printed
    });
    // Runs on an early return from a failed ASSERT too. Being declared after dialogAsked, it is
    // destroyed first, so the printer source is gone before the vector that it captures by
    // reference.
    struct RestorePrinter {
        ~RestorePrinter() { SetPrinterSourceForTesting({}); }
    } restore;

    // The button on the toolbar, clicked with the mouse (the idle update has enabled it).
    main.Commands().UpdateAll();
    TuxBar* bar = main.Bars().Bar("Standard Toolbar");
    ASSERT_NE(bar, nullptr);
    TuxBarQtWindow* toolbar = ToolbarWindowOf(*bar);
    ASSERT_NE(toolbar, nullptr);
    TuxBarItemLink* button = nullptr;
    // The link is looked up by caption among the visible items only, so a button that is hidden on
    // the bar counts as not found.
    TuxBarItemLinks& links = toolbar->Control()->ItemLinks();
    for (int i = 0; i < links.VisibleCount(); ++i)
        if (links.VisibleItems(i)->Caption() == "Print Graphics...") button = links.VisibleItems(i);
    ASSERT_NE(button, nullptr);
    ClickLink(*toolbar->Control(), *button);
    EXPECT_EQ(dialogAsked, (std::vector<bool>{false}));

    // The same command from the File menu.
    TuxBarSubMenuControl* file = OpenMenu(main, {"&File"});
    ASSERT_NE(file, nullptr);
    TuxBarItemLink* entry = Row(*file, "Print Graphics...");
    ASSERT_NE(entry, nullptr);
    ClickLink(*file, *entry);
    CloseMenus(main);
    // The vector still holds the toolbar's request: false from the click on the bar, then true
    // from the menu entry.
    EXPECT_EQ(dialogAsked, (std::vector<bool>{false, true}));

    QString caption;
    OnNextModal([&](QWidget* modal) {
        // Copied into a local before closing, because the preview window may no longer exist when
        // Trigger returns.
        caption = modal->windowTitle();
        modal->close();
    });
    Trigger(main, "actPrintPreview");
    EXPECT_EQ(caption, QStringLiteral("Velkor Quorvanta - [") + w->windowTitle() + QStringLiteral("]"));
    // Guards the comparison above, which would also hold for an empty document title between the
    // brackets.
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("CORUNDUM.RD"))) << w->windowTitle().toStdString();
}

TEST_F(DialogsFromMenus, DocumentSettingsKeepAStoredOtherRadiationAndTheirPage) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    // "Other" as older records store it (0), in a document whose scan fixes the radiation.
    TOptional& o = w->Controller().Doc().Options;
    // o refers to the document's own options, not a copy, so the checks after the dialog read what
    // it stored back.
    o.RADIATIONTYPE = 0;
    o.RADIATION = 1.5406f;
    o.KALPHA2 = 1.54439f;
    o.KBETA = 1.39222f;
    o.KA2KA1RATIO = 0.5f;
    o.MONOCHROM = false;
    o.STARTA2A1 = 0.45f;

    bool shown = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmDocumentSettings>(modal);
        // On a wrong dialog type the answer leaves shown at false, so the ASSERT after Trigger
        // stops the test.
        if (!dialog) return;
        shown = true;
        EXPECT_EQ(dialog->Pages()->currentIndex(), 0);
        Shot(dialog, "docsettings-display");
        EXPECT_EQ(dialog->AnodeCombo()->currentText(), "Other");
        EXPECT_FALSE(dialog->AnodeCombo()->isEnabled());
        // The wavelength is shown with six decimals, so 1.5406 reads 1.540600.
        EXPECT_EQ(dialog->KAlpha1Edit()->text(), "1.540600");
        QStringList texts;
        // The ratio fields are found by type and checked by text. contains compares whole entries,
        // so "0.5" is not satisfied by a field reading "0.55".
        for (const TRealEdit* e : dialog->findChildren<TRealEdit*>()) texts << e->text();
        EXPECT_TRUE(texts.contains("0.45")) << texts.join(' ').toStdString();  // the start ratio
        EXPECT_TRUE(texts.contains("0.5")) << texts.join(' ').toStdString();   // the ratio
        // The page is changed before the dialog is applied and accepted; 3 is the index expected
        // in the view state below and at the second opening.
        dialog->Pages()->setCurrentIndex(3);
        Shot(dialog, "docsettings-wavelength");
        dialog->cmdApplyClick();
        dialog->accept();
    });
    Trigger(main, "actSetDocumentSettings");
    ASSERT_TRUE(shown);
    EXPECT_EQ(o.RADIATIONTYPE, kAnodeOther);
    // The numbers were shown as text in the dialog, so they are compared with a tolerance of a few
    // float steps instead of exactly.
    EXPECT_FLOAT_EQ(o.RADIATION, 1.5406f);
    EXPECT_FLOAT_EQ(o.KALPHA2, 1.54439f);
    EXPECT_FLOAT_EQ(o.KBETA, 1.39222f);
    EXPECT_FLOAT_EQ(o.STARTA2A1, 0.45f);
    EXPECT_EQ(w->Graphics().Main()->State().DocumentSettingsPage, 3);

    // Opened again: on the page it was left on; choosing another anode counts as a new wavelength.
    bool changed = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmDocumentSettings>(modal);
        if (!dialog) return;
        EXPECT_EQ(dialog->Pages()->currentIndex(), 3);
        // The scan fixes the radiation, which left the anode list disabled at the first opening.
        // The rule is lifted and FormShow is run again before an anode is chosen.
        dialog->Rules.RadiationFixed = false;
        dialog->FormShow();
        dialog->AnodeCombo()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit dialog->AnodeCombo()->activated(1);
        // Replaces the apply handler just before Apply is pressed, so the flag is read from the
        // rules exactly as the dialog hands them over.
        dialog->Rules.OnApply = [&](TDocumentSettingsRules& rules) { changed = rules.WavelengthChanged; };
        dialog->cmdApplyClick();
        dialog->reject();
    });
    Trigger(main, "actSetDocumentSettings");
    EXPECT_TRUE(changed);
}

TEST_F(DialogsFromMenus, DocumentSettingsEditALegendInItsOwnDialog) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    // Counts the legend items that the legend rules show as checked for the given options. It
    // serves both for the document's options and for those held by the open dialog.
    const auto checkedCount = [](const TOptional& Options) {
        TLegendItemsRules rules;
        rules.Show(Options, false);
        return std::count_if(rules.Entries.begin(), rules.Entries.end(), [](const auto& e) { return e.Checked; });
    };
    const auto before = checkedCount(w->Controller().Doc().Options);
    // At least one item must be checked, or there would be nothing to hide and before - 1 could
    // not be reached.
    ASSERT_GT(before, 0);

    bool edited = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmDocumentSettings>(modal);
        if (!dialog) return;
        // Found by its caption, in which the ampersand of the shortcut is part of the text.
        QPushButton* scanLegend = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Scan &Views Legend...") scanLegend = b;
        // The dialog must still be closed here, or the command that opened it would not return.
        // The failure is recorded without leaving the test.
        if (scanLegend == nullptr || !scanLegend->isEnabled()) {
            ADD_FAILURE() << "no enabled scan-legend button";
            dialog->reject();
            return;
        }
        // Queued before the click, since the legend dialog opens inside click(), which comes back
        // only after that dialog has been closed.
        OnNextModal([&](QWidget* next) {
            auto* legend = Expect<LegendItemsDialog>(next);
            if (!legend) return;
            edited = true;
            legend->List()->setCurrentRow(0);  // the first chosen item
            legend->HideButton()->click();
            legend->accept();
        });
        scanLegend->click();
        // With six items checked before, five are left here. The change is in the dialog's own
        // options; the document's are compared after the cancel.
        EXPECT_EQ(checkedCount(dialog->Rules.Options), before - 1);
        dialog->reject();
    });
    Trigger(main, "actSetDocumentSettings");
    EXPECT_TRUE(edited);
    // Cancel in the settings dialog keeps the document's legend.
    EXPECT_EQ(checkedCount(w->Controller().Doc().Options), before);
}

TEST_F(DialogsFromMenus, InsertScanParametersAndPropertiesFromTheMenus) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    // "&Insert..." appends the chosen scan under one undo step and shows the 2D view.
    OnNextModal([&](QWidget* modal) { AnswerFile(modal, Scan("Sample2.rd")); });
    Trigger(main, "actInsertMeasurement");
    // The opened scan plus the inserted one. The later steps of this test go on with the same
    // document.
    ASSERT_EQ(w->Doc().Scans.size(), 2u);
    // Index 0 is the newest undo step: each of the three commands in this test finds its own
    // caption there.
    EXPECT_EQ(w->Doc().UndoStack[0].Caption, "Insert Measurement");
    EXPECT_EQ(w->Doc().Views.MainView, 2);

    // "Edit Scan Parameters..." edits the working scan.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmEditScanParameters>(modal);
        if (!dialog) return;
        EXPECT_TRUE(dialog->Form().FIsWorkingScan);
        auto* time = dialog->findChild<QLineEdit*>(QStringLiteral("redMeasTimePerStep"));
        ASSERT_NE(time, nullptr);
        time->setFocus();
        // The old text is selected so that the typed 3 replaces it instead of being added to it.
        time->selectAll();
        QTest::keyClicks(time, QStringLiteral("3"));
        dialog->cmdOKClick();
    });
    Trigger(main, "actEditScanParameters");
    // The edit lands on the first scan, so inserting the second one did not change which scan is
    // the working scan.
    EXPECT_FLOAT_EQ(w->Doc().Scans[0].SCANSTEPTIME, 3.0f);
    EXPECT_EQ(w->Doc().UndoStack[0].Caption, "Edit Scan Parameters");

    // "Properties..." edits the summary texts.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmFileProperties>(modal);
        if (!dialog) return;
        auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("edtTitle"));
        ASSERT_NE(title, nullptr);
        title->setText(QStringLiteral("Corundum"));
        dialog->cmdOKClick();
    });
    Trigger(main, "actSetProperties");
    EXPECT_EQ(w->Doc().FileInfo.TITLE.str(), "Corundum");
    EXPECT_EQ(w->Doc().UndoStack[0].Caption, "Edit File Properties");
}

// The status bar's position captions follow the working scan's axis however its parameters were
// edited from the scan list (double click, Enter, popup), and through undo and redo.
TEST_F(DialogsFromMenus, PositionCaptionsFollowTheScanAxisFromTheScanListAndUndo) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Kept to verify after each undo that the stored axis itself is back, not only the caption.
    const std::uint8_t axisBefore = w->Doc().Scans[0].SCANAXIS;
    const QString twoTheta = QString::fromUtf8("Pos. [°2Th.]");
    const QString omega = QString::fromUtf8("Pos. [°Omega]");
    const auto position = [&main] { return main.Bars().ShownReadout(MainWindowBars::Readout::Position); };
    ASSERT_TRUE(position().startsWith(twoTheta)) << position().toStdString();
    // The list page has to be in front, because the mouse events below need a visible grid with
    // valid row positions.
    w->Docking().ShowListPage(PaneId::ScanList);
    TSortGrid& grid = w->Panes().Grid(ListKind::Scan);
    ASSERT_TRUE(grid.isVisible());
    // visualRect gives viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the grid.
    const QPoint firstRow = grid.visualRect(grid.model()->index(0, 3)).center();
    const std::function<void()> routes[] = {
        [&] {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, firstRow);
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, firstRow);
        },
        [&] { QTest::keyClick(&grid, Qt::Key_Return); },
        [&] {
            // The caller owns the popup. It is not shown; its action is triggered directly, and
            // the menu stays alive until the dialog opened by that action has been answered.
            std::unique_ptr<QMenu> menu(w->Panes().CreatePopup(ListKind::Scan));
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("&Edit Scan Parameters...")) a->trigger();
        },
    };
    // Every route runs the same cycle of edit, undo, redo and undo, and SCOPED_TRACE names the
    // route in a failure message.
    for (int route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        bool answered = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = Expect<TfrmEditScanParameters>(modal);
            if (!dialog) return;
            auto* axis = dialog->findChild<QComboBox*>(QStringLiteral("cmbScanAxis"));
            ASSERT_NE(axis, nullptr);
            axis->setCurrentIndex(4);  // "Omega only", chosen as a user does
            emit axis->activated(4);
            answered = true;
            dialog->cmdOKClick();
        });
        routes[route]();
        ASSERT_TRUE(answered);
        ASSERT_EQ(w->Doc().Scans[0].SCANAXIS, 4);
        EXPECT_TRUE(position().startsWith(omega)) << position().toStdString();
        Trigger(main, "actUndo");
        ASSERT_EQ(w->Doc().Scans[0].SCANAXIS, axisBefore);
        EXPECT_TRUE(position().startsWith(twoTheta)) << position().toStdString();
        Trigger(main, "actRedo");
        EXPECT_TRUE(position().startsWith(omega)) << position().toStdString();
        // Puts the original axis back for the next route. Otherwise choosing entry 4 again would
        // change nothing, and the caption check would prove nothing.
        Trigger(main, "actUndo");
    }
}

TEST_F(DialogsFromMenus, SaveAsOffersTheFurtherScansInTheExportChoice) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    main.Commands().InsertFiles(*w, {Scan("sample2.udf"), Scan("BT86.raw")});
    // Three scans now: the opened one at index 0 and the two inserted files at 1 and 2.
    ASSERT_EQ(w->Doc().LastScanIndex(), 2);
    const fs::path folder = config_.Path("export");
    // The folder is made for this test alone, so its listing after the save is exactly what the
    // save wrote.
    fs::create_directories(folder);

    bool listed = false;
    OnNextModal([&](QWidget* modal) {
        // The export choice follows the file dialog, so its answer is queued before the file name
        // is given.
        OnNextModal([&](QWidget* next) {
            auto* dialog = Expect<TfrmExportAdditionalScans>(next);
            if (!dialog) return;
            listed = true;
            EXPECT_EQ(dialog->findChildren<QLabel*>().size(), 4);
            QListWidget* list = dialog->ScanList();
            // The working scan is not offered, so list row 0 stands for scan 1 and row 1 for scan
            // 2.
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Space);  // the second further scan
            EXPECT_EQ(dialog->CheckedIndexes(), std::vector<int>{1});
            Shot(dialog, "exportscans");
            dialog->accept();
        });
        AnswerFile(modal, (folder / "saved.UDF").string(), "*.UDF");
    });
    Trigger(main, "actSaveDocAs");
    ASSERT_TRUE(listed);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    // The extra file takes its name from the scan, with the extension of the chosen format: a scan
    // named BT86.raw gives BT86.UDF. The unchecked scan must leave no file.
    const std::string second = fs::path(w->Doc().Scans[2].SCANNAME.str()).stem().string() + ".UDF";
    std::vector<std::string> expected{second, "saved.UDF"};
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
}

// File > Open takes the first seven data blocks of a CIF without showing the structure choice:
// of nine blocks, the first six hold no data, the seventh supplies the scan (5 points) and the
// eighth (6 points) is not read. A caller that asks for the choice gets the dialog: a click
// unmarks the first structure, so the second one supplies the scan; Cancel reads nothing.
TEST_F(DialogsFromMenus, ACifOpensItsFirstSevenBlocksWithoutTheStructureChoice) {
    TfrmMain main;
    main.show();
    // Builds a profile from 5.0 in steps of 1.0 up to 4 + points. For 5 points the range is 5 to 9
    // and the intensities are 1 to 5.
    const auto profile = [](int points) {
        std::string block = "_pd_meas_2theta_range_min 5.0\n_pd_meas_2theta_range_max " +
                            std::to_string(4 + points) + ".0\n_pd_meas_2theta_range_inc 1.0\nloop_\n"
                            "_pd_meas_intensity_total\n";
        for (int i = 1; i <= points; ++i) block += std::to_string(i) + "\n";
        return block;
    };
    std::string nine;
    for (int i = 1; i <= 9; ++i) {
        nine += "data_b" + std::to_string(i) + "\n_chemical_formula_sum 'Al2 O3'\n";
        // Block 7 gets 5 points, block 8 gets 6 and block 9 gets 7, so the number of points read
        // tells which block was used.
        if (i >= 7) nine += profile(i - 2);
    }
    const std::string file = config_.Path("nine.cif");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program opens it.
    std::ofstream(file) << nine;
    bool choiceShown = false;
    OnNextModal([&](QWidget* modal) {
        AnswerFile(modal, file);
        // Any window after the file dialog is a structure choice the open must not show.
        OnNextModal([&](QWidget* next) {
            choiceShown = true;
            // An unwanted choice is still accepted, so that the test fails on the flag instead of
            // hanging in an open dialog.
            if (auto* d = qobject_cast<QDialog*>(next)) d->accept();
        });
    });
    Trigger(main, "actOpenDoc");
    EXPECT_FALSE(choiceShown);
    DocumentWindow* w = main.ActiveDocumentWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Doc().Scans[0].IOBS.size(), 5u);
    pending_ = std::make_unique<QObject>();  // the watch for a choice ends here
    // The assignment above destroyed the old object, so the shared pointer must be moved to the
    // new one before another answer is queued.
    pendingAnswers = pending_.get();

    // A caller that asks for the choice.
    const std::string two = config_.Path("two.cif");
    std::ofstream(two) << "data_first\n_chemical_formula_sum 'Al2 O3'\n" << profile(4) << "data_second\n"
                       << profile(5);
    // Imports two.cif with the choice enabled, returns the status and hands out the number of
    // points read.
    const auto import = [&](std::size_t& points) {
        TMeasurementParameter scan;
        InitMeasurementParameter(scan, GetUserSettings());
        scan.SCANNAME = two;
        auto peaks = std::make_unique<TPeakTable>();
        // Starts at a value that neither call below expects, so a result of 0 must have been set
        // by the import.
        std::int32_t status = -1;
        bool peaksFound = false, profileFound = false;
        ImportCIF(*peaks, scan, status, 2.0f, /*NoDialog=*/false, /*SkipData=*/false, peaksFound, profileFound,
                  /*Taken=*/0, TfrmCifSelect::Runner(&main));
        points = scan.IOBS.size();
        return status;
    };
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmCifSelect>(modal);
        if (!dialog) return;
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), "CIF / CRYSTIN Import Structures - two.cif");
        QTableWidget* grid = dialog->Grid();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(0, 3)->text(), "Al2 O3");
        // The click goes to column 2 while the mark is read from column 1, so the row can be
        // switched without hitting the mark itself.
        const QRect cell = grid->visualItemRect(grid->item(0, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(grid->item(0, 1)->text(), "");
        Shot(dialog, "cifselect");
        dialog->accept();
    });
    std::size_t points = 0;
    EXPECT_EQ(import(points), 0);
    EXPECT_TRUE(shown);
    // The first structure has 4 points and the second 5, so 5 shows that the unmarked one was
    // passed over.
    EXPECT_EQ(points, 5u);

    OnNextModal([](QWidget* modal) {
        if (auto* dialog = Expect<TfrmCifSelect>(modal)) dialog->reject();
    });
    // Cancelling gives status 99. points still held 5 from the import before, so the 0 checked
    // next comes from this run.
    EXPECT_EQ(import(points), 99);
    EXPECT_EQ(points, 0u);
}

TEST_F(DialogsFromMenus, ReportSetupsRunOnTheListPrinterAndStoreOnOkOnly) {
    struct Case {
        const char* Command;
        bool Ok;
    };
    // Each command runs once with OK and once with Cancel, so storing and not storing are checked
    // with the same input.
    for (const Case c : {Case{"actSetupPageReport", true}, Case{"actSetupPageReport", false},
                         Case{"actSetupPrinterReport", true}, Case{"actSetupPrinterReport", false}}) {
        SCOPED_TRACE(std::string(c.Command) + (c.Ok ? " OK" : " Cancel"));
        TUserSettings& s = GetUserSettings();
        // The settings are shared by the whole program, so each case sets them afresh; an earlier
        // OK would otherwise leave its margin and orientation behind. Margins are in thousandths
        // of an inch: 1000 is 1.0 inch.
        s.ReportMargins = {1000, 300, 300, 300};
        s.RealGraphicsMargins = {400, 400, 400, 400};
        // The two orientations are set to opposite values, false being landscape, so the dialog
        // shows which printer's setting it was given.
        s.ListPrintOrientation = false;
        s.MainPrinterOrientation = true;
        TfrmMain main;
        main.show();
        bool answered = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = Expect<QPageSetupDialog>(modal);
            if (!dialog) return;
            answered = true;
            Shot(dialog, c.Command);
            auto* portrait = dialog->findChild<QRadioButton*>(QStringLiteral("portrait"));
            auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
            auto* units = dialog->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            auto* left = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"));
            // The controls belong to Qt's own dialog and are found by object name. If one is
            // missing, the dialog is rejected so that the command can return.
            if (!portrait || !landscape || !units || !left) {
                ADD_FAILURE() << "page setup without its orientation, units or margins";
                dialog->reject();
                return;
            }
            EXPECT_TRUE(landscape->isChecked());  // the list printer's orientation, not the graphics one
            // Switched to inches before the margin is read or written, since the unit shown at
            // first can depend on the locale.
            units->setCurrentIndex(units->findText(QStringLiteral("Inches"), Qt::MatchContains));
            if (std::string_view(c.Command) == "actSetupPageReport") {
                EXPECT_DOUBLE_EQ(left->value(), 1.0);  // the report margins, not the graphics ones
            }
            // Margin and orientation are changed in the Cancel cases as well, so that Cancel has
            // something to discard.
            left->setValue(0.5);
            portrait->click();
            if (c.Ok) dialog->accept();
            else dialog->reject();
        });
        Trigger(main, c.Command);
        EXPECT_TRUE(answered);
        // Portrait was clicked, which is stored as true. After OK the setting is therefore true,
        // after Cancel it is still false.
        EXPECT_EQ(s.ListPrintOrientation, c.Ok);
        EXPECT_TRUE(s.MainPrinterOrientation);  // the graphics printer is untouched
        EXPECT_EQ(s.RealGraphicsMargins.Left, 400);
        // Only the page command with OK stores the margin: 0.5 inch becomes 500. The printer
        // command takes over the orientation alone, so its left margin stays at 1000 even after
        // OK.
        const bool margins = c.Ok && std::string_view(c.Command) == "actSetupPageReport";
        EXPECT_EQ(s.ReportMargins.Left, margins ? 500 : 1000);
        // The margins that were not edited must come back as exactly 300, also when the page setup
        // has been stored.
        EXPECT_EQ(s.ReportMargins.Top, 300);
        EXPECT_EQ(s.ReportMargins.Right, 300);
        EXPECT_EQ(s.ReportMargins.Bottom, 300);
    }
}

}  // namespace
}  // namespace qv::test
