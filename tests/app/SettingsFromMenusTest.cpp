// The Customize commands on the program's own settings, from the main window's menus offscreen:
// Program Settings, Instrument Defaults, and the export and import of the user settings.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "../common/EventLoopWait.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "MenuCommands.h"
#include "app/MainWindowBars.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/MdiMerging.h"
#include "core/SettingsStore.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/SettingsStore.h"
#include "document/PaneDocking.h"
#include "document/PaneLayoutStream.h"
#include "document/SettingsTransfer.h"
#include "params/UserBatch.h"
#include "ui/controls/NumEdit.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/controls/SortGrid.h"
#include "ui/settings/InstrumentDefaultsDialog.h"
#include "ui/refdb/ConversionPanel.h"
#include "ui/settings/ProgramSettingsDialog.h"
#include "ui/bars/ToolbarWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace qv::test {
namespace {

// Drives the commands for program settings, instrument defaults and the export and import of user
// settings through the menus of a real main window. A triggered command runs a modal dialog and
// returns only when that dialog is closed, so each test queues its handler with OnNextModal, and
// the answer to a coming message box with notifier_.Answer, before it calls Trigger. The handler
// fills in the dialog and closes it. Afterwards the test reads the outcome from the shared
// GetUserSettings(), from the notifier's recorded texts and from the widgets still on screen.
void AnswerIniFile(QWidget* w, const std::string& FileName) {
    auto* dialog = Expect<QFileDialog>(w);
    if (dialog == nullptr) return;
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Ini Files (*.INI *.ini)"});
    dialog->selectFile(QString::fromStdString(FileName));
    // QFileDialog declares accept() protected while QDialog has it public, so the call goes
    // through the base class. It is virtual, so the file dialog's own accept still runs.
    static_cast<QDialog*>(dialog)->accept();
}

// Goes through real key events, so the field's own key handling takes part as it would not with
// setText. The selection makes the first key replace the old text, and an empty text would
// therefore leave the field as it was.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Publishes an object of its own through the global pendingAnswers for the length of one test. The
// base fixture's settings folder and notifier are built earlier and destroyed later than this
// part.
class SettingsFromMenus : public ShellFixture {
protected:
    SettingsFromMenus() { pendingAnswers = pending_.get(); }
    // The body of the destructor runs before the members are destroyed, so the global is null
    // again before the object behind it goes.
    ~SettingsFromMenus() override { pendingAnswers = nullptr; }
    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
};

TEST_F(SettingsFromMenus, ProgramSettingsCheckTheSimulationRangeAndFilterTheFolderFields) {
    TfrmMain main;
    main.show();
    // The expectations about the dialog sit in the handler and would be skipped silently if the
    // command opened nothing. This flag, checked after Trigger, turns that case into a failure.
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmProgramSettings>(modal);
        if (!dialog) return;
        shown = true;
        QTabWidget* pages = dialog->Pages();
        EXPECT_EQ(pages->tabText(pages->currentIndex()), "General");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            Shot(dialog, QString("program-settings-%1").arg(i));
        }
        // The conversion controls sit on the "Reference Patterns" page and write into the page's
        // database folder.
        auto* conversion = dialog->findChild<ConversionPanel*>();
        ASSERT_NE(conversion, nullptr);
        EXPECT_TRUE(dialog->findChild<QWidget*>("pnlDatabaseConversion")->isAncestorOf(conversion));
        // The folder is remembered and put back after the probe, because the dialog is confirmed
        // with OK further down and would otherwise go on with the probe's folder.
        const QString database = dialog->DatabaseField()->currentText();
        dialog->DatabaseField()->setEditText("/data/newdb/");
        EXPECT_EQ(conversion->cmbPathToNewDatabase->currentText(), "/data/newdb/");
        dialog->DatabaseField()->setEditText(database);
        ASSERT_TRUE(dialog->CanClose);
        EXPECT_TRUE(dialog->CanClose());

        // While a conversion runs, nothing else of the page can reach the database or its folder.
        QWidget* page = pages->widget(ProgramSettingsForm::pgReferencePatterns);
        auto* properties = page->findChild<QPushButton*>("btnDatabaseProperties");
        ASSERT_NE(properties, nullptr);
        // Collects what must be locked during a conversion: enabled widgets of the page in the
        // dialog's own window. Ancestors of the conversion panel are left out, since disabling one
        // would disable the panel with it, and so are labels. Since each widget taken is enabled
        // now, each must be enabled again after the end signal.
        std::vector<QWidget*> others;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->window() == dialog && !conversion->isAncestorOf(w) && w != conversion && w->isEnabled() &&
                !w->isAncestorOf(conversion) && !qobject_cast<QLabel*>(w))
                others.push_back(w);
        EXPECT_GE(others.size(), 7u);  // folder, browse, count, modifications, two views, properties
        EXPECT_NE(std::find(others.begin(), others.end(), properties), others.end());
        // The signal is emitted by hand, so the locking is tested without running a conversion.
        emit conversion->runningChanged(true);
        for (QWidget* w : others) EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();
        emit conversion->runningChanged(false);
        for (QWidget* w : others) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();

        // A ";" typed into a folder field vanishes at once, the caret one place back.
        pages->setCurrentIndex(ProgramSettingsForm::pgGeneral);
        QLineEdit* system = dialog->SystemFilesField()->lineEdit();
        system->setText("/data/x");
        system->setFocus();
        // Position 5 lies between "/data" and "/x". The typed character makes "/data;/x" with the
        // caret at 6, and its removal must bring the caret back to 5, not to the end of the text.
        system->setCursorPosition(5);
        QTest::keyClicks(system, ";");
        EXPECT_EQ(system->text(), "/data/x");
        EXPECT_EQ(system->cursorPosition(), 5);
        QTest::keyClicks(dialog->UserNameField(), "Ann:");
        EXPECT_EQ(dialog->UserNameField()->text(), "Ann");
        // A folder's letters beyond ASCII stay: it is the folder the user picked.
        auto* templates = dialog->findChild<QComboBox*>("cmbPathToTemplate");
        ASSERT_NE(templates, nullptr);
        templates->lineEdit()->setText(QString::fromUtf8("/data/Donn\u00e9es \u0394"));
        EXPECT_EQ(templates->currentText(), QString::fromUtf8("/data/Donn\u00e9es \u0394"));

        // End 5.1 after Start 5 and Step 0.02 is refused on the Simulation page.
        QList<TRealEdit*> reals = pages->widget(ProgramSettingsForm::pgSimulation)->findChildren<TRealEdit*>();
        // The fields are addressed by their place in the page's child list: 2 is Start, 3 is End
        // and 4 is Step. The size check guards these indexes, so a field added to the page has to
        // be followed up here.
        ASSERT_EQ(reals.size(), 5);
        Retype(reals[2], "5");
        Retype(reals[3], "5.1");
        Retype(reals[4], "0.02");
        // Leaves the Simulation page first, so that finding it current after the refused OK shows
        // that the refusal itself turned to it.
        pages->setCurrentIndex(ProgramSettingsForm::pgGeneral);
        dialog->cmdOKClick();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(pages->currentIndex(), ProgramSettingsForm::pgSimulation);
        // The limit is 5 + 10 * 0.02 = 5.2. The earlier 5.1 lies below it and keeps the dialog
        // open, while 5.3 lies above it and lets the same OK close the dialog.
        Retype(reals[3], "5.3");
        dialog->cmdOKClick();
        EXPECT_FALSE(dialog->isVisible());
    });
    Trigger(main, "actSetOptions");
    ASSERT_TRUE(shown);
    // Exactly one message: the second OK raised none. The literal is split after \xB0 because a
    // hex escape takes in all hex digits that follow, and the "2" would become part of it.
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Simulation: End[\xB0" "2Th.] must be larger than Start[\xB0" "2Th.] + (10 * Step size[\xB0" "2Th.])."});
    EXPECT_FLOAT_EQ(GetUserSettings().End2Theta, 5.3f);
    // The field held "/data/x"; the stored folder ends in a slash.
    EXPECT_EQ(GetUserSettings().PathToSystemFiles, "/data/x/");
    EXPECT_EQ(GetUserSettings().FullUserName, "Ann");
    EXPECT_EQ(GetUserSettings().TemplateDirectory, "/data/Donn\xC3\xA9" "es \xCE\x94/");
}

TEST_F(SettingsFromMenus, ProgramSettingsResetsHintsAndDatabaseSummary) {
    // Starts from a value other than the 4 that the reset writes, so the change can be seen.
    GetUserSettings().AngleDisplay2 = 1;
    TfrmMain main;
    main.show();
    bool shown = false;
    int applied = 0;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmProgramSettings>(modal);
        if (!dialog) return;
        shown = true;
        dialog->OnSettingsApplied = [&] { ++applied; };

        // A hint dragged to the top and ticked comes first.
        QListWidget* hints = dialog->HintList();
        const QString last = hints->item(hints->count() - 1)->text();
        // Moves the row in the list's model, as a drag does. The form's own order of hints has to
        // follow the view, which the next checks compare by name and by selected index.
        ASSERT_TRUE(hints->model()->moveRow(QModelIndex(), hints->count() - 1, QModelIndex(), 0));
        EXPECT_EQ(dialog->Form.Hints.Items()[0].Name, last.toStdString());
        EXPECT_EQ(dialog->Form.Hints.Selected(), 0);
        hints->item(0)->setCheckState(Qt::Checked);
        EXPECT_TRUE(dialog->Form.Hints.Items()[0].Ticked);

        // The Graphics reset writes at once, the second read-out too, and applies.
        dialog->ResetPage(ProgramSettingsForm::pgGraphics);
        // Read while the dialog is still open and not confirmed: the reset writes to the user
        // settings themselves, not just to the form. The list is refilled too, so the hint moved
        // to the top is no longer there.
        EXPECT_EQ(GetUserSettings().AngleDisplay2, 4);
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(hints->item(0)->text().toStdString(), dialog->Form.Hints.Items()[0].Name);
        EXPECT_NE(hints->item(0)->text(), last);

        // "Database Properties..." on the example database.
        dialog->findChild<QPushButton*>("btnDatabaseProperties")->click();
        // "Reset All" keeps the folders as typed, not yet confirmed.
        dialog->SystemFilesField()->setEditText("/typed/system");
        dialog->DatabaseField()->setEditText("/typed/db");
        // Answers the overwrite question of "Reset All". The database summary of the click before
        // is only recorded by the notifier and is the first of the two texts checked at the end.
        notifier_.Answer(mbYes);
        dialog->findChild<QPushButton*>("btnResetAll")->click();
        // The folder typed without a closing slash comes back with one, both in the field and in
        // the stored settings. The second apply is counted before the dialog is cancelled.
        EXPECT_EQ(dialog->SystemFilesField()->currentText(), "/typed/system/");
        EXPECT_EQ(applied, 2);
        dialog->reject();
    });
    Trigger(main, "actSetOptions");
    ASSERT_TRUE(shown);
    const std::vector<std::string> texts = notifier_.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Database version: 2.0"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("Total number of Reference Patterns: 86"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Do you really want to overwrite all personal settings ?");
    // Cancel keeps what the resets wrote.
    EXPECT_EQ(GetUserSettings().PathToSystemFiles, "/typed/system/");
    EXPECT_EQ(GetUserSettings().DatabasePath, "/typed/db/");
}

// OK takes a new toolbar draw style to the running bars at once: the docked toolbars take the
// grip of the style (9 pixels standard, 6 flat) without waiting for the next start.
TEST_F(SettingsFromMenus, ProgramSettingsChangeTheToolbarStyleAtOnce) {
    // Set before the main window is made, so that the bars start out flat and the change to
    // "Standard" is a real one.
    GetUserSettings().ToolbarDrawStyle = tdFlat;
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TuxBarManager& bars = main.Bars().Manager();
    ASSERT_EQ(bars.Style(), bmsFlat);
    // The frames of the docked toolbars around their links: a 2-pixel border each side and the grip.
    std::vector<TuxBarFrame*> docked;
    // Takes the toolbars that have a frame and are docked at the top. The pointers are kept over
    // both style changes, so the test relies on the same frames being resized, not replaced.
    for (TuxBar* bar : main.Bars().Toolbars())
        if (TuxBarQtWindow* w = ToolbarWindowOf(*bar); w != nullptr && w->Frame() != nullptr && w->DockingStyle == dsTop)
            docked.push_back(w->Frame());
    ASSERT_FALSE(docked.empty());
    // The frame is wider than its control by two borders of 2 pixels and the grip: 4 + 6 = 10 when
    // flat, 4 + 9 = 13 when standard.
    const auto expectFrames = [&](int Grip) {
        for (TuxBarFrame* frame : docked)
            EXPECT_EQ(frame->width() - frame->Control().width(), 4 + Grip) << frame->windowTitle().toStdString();
    };
    expectFrames(6);

    const auto chooseStyle = [&](const QString& Style) {
        bool shown = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = Expect<TfrmProgramSettings>(modal);
            if (!dialog) return;
            shown = true;
            QComboBox* style = nullptr;
            // The combo box is recognised by one of its entries, so that text has to stay in step
            // with the dialog.
            for (QComboBox* c : dialog->findChildren<QComboBox*>())
                if (c->findText("Flat (Office XP)") >= 0) style = c;
            ASSERT_NE(style, nullptr);
            style->setCurrentIndex(style->findText(Style));
            dialog->cmdOKClick();
        });
        Trigger(main, "actSetOptions");
        EXPECT_TRUE(shown);
    };
    chooseStyle("Standard");
    EXPECT_EQ(GetUserSettings().ToolbarDrawStyle, tdStandard);
    EXPECT_EQ(bars.Style(), bmsStandard);
    expectFrames(9);

    chooseStyle("Flat (Office XP)");
    EXPECT_EQ(bars.Style(), bmsFlat);
    expectFrames(6);
}

TEST_F(SettingsFromMenus, InstrumentDefaultsShowTheAnodeAndKeepTheFactoryValuesAfterCancel) {
    // Both stored values differ from what is expected later: the dialog shows 1.540598 for copper
    // instead of the stored 1.5406, and the factory radius is 240 instead of 300.
    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 1.5406f;
    GetUserSettings().InstrumentDefaults.GoniometerRadius = 300;
    TfrmMain main;
    main.show();
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = Expect<TfrmSetDefaults>(modal);
        if (!dialog) return;
        shown = true;
        Shot(dialog, "instrument-defaults");
        EXPECT_EQ(dialog->AnodeCombo()->currentText(), "Copper (Cu)");
        EXPECT_EQ(dialog->Edit("redKAlpha1")->text(), "1.540598");
        EXPECT_EQ(dialog->Edit("redKAlpha")->text(), "1.541874");
        EXPECT_TRUE(dialog->Edit("redKAlpha1")->isReadOnly());
        // Read-only wavelengths show the button face, editable ones the window colour.
        const auto field = [&](const char* name) { return dialog->Edit(name)->palette().color(QPalette::Base); };
        EXPECT_EQ(field("redKAlpha1"), QApplication::palette().color(QPalette::Button));
        EXPECT_EQ(field("redKAlpha"), QApplication::palette().color(QPalette::Button));
        // With the monochromator ticked the ratio reads zero and is locked; unticking must bring
        // back 0.5, not leave the zero behind.
        dialog->MonochromatorBox()->setChecked(true);
        EXPECT_EQ(dialog->Edit("redKA2KA1Ratio")->text(), "0.000000");
        EXPECT_FALSE(dialog->Edit("redKA2KA1Ratio")->isEnabled());
        dialog->MonochromatorBox()->setChecked(false);
        EXPECT_EQ(dialog->Edit("redKA2KA1Ratio")->text(), "0.500000");
        dialog->AnodeCombo()->setCurrentIndex(kInstrumentAnodeOther);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the test sends it itself.
        emit dialog->AnodeCombo()->activated(kInstrumentAnodeOther);
        EXPECT_FALSE(dialog->Edit("redKAlpha1")->isReadOnly());
        EXPECT_EQ(field("redKAlpha1"), QApplication::palette().color(QPalette::Base));
        EXPECT_EQ(field("redKBeta"), QApplication::palette().color(QPalette::Base));
        // A ratio beyond 1 is clamped on leaving the field, and K-Alpha follows the clamped one.
        TRealEdit* ratio = dialog->Edit("redKA2KA1Ratio");
        ratio->selectAll();
        QTest::keyClicks(ratio, "5");
        ratio->Reformat();  // what leaving the field does
        EXPECT_EQ(ratio->text(), "1.000000");
        // K-Alpha is the mean of the two lines weighted 1 and ratio. With K-Alpha1 at 1.540598 and
        // K-Alpha2 at 1.544426, a ratio of 0.5 gives (1.540598 + 0.772213) / 1.5 = 1.541874, and
        // the clamped ratio of 1 gives 3.085024 / 2 = 1.542512. An unclamped 5 would give another
        // value.
        EXPECT_EQ(dialog->Edit("redKAlpha")->text(), "1.542512");
        dialog->findChild<QPushButton*>("cmdRestoreFactoryDefaults")->click();
        EXPECT_EQ(dialog->Edit("redGonioRadius")->text(), "240.00");
        // Cancelling does not take back the factory values: the button has already written them to
        // the user settings.
        dialog->reject();
    });
    Trigger(main, "actSetDefaults");
    ASSERT_TRUE(shown);
    EXPECT_EQ(GetUserSettings().InstrumentDefaults.GoniometerRadius, 240.0f);
    EXPECT_EQ(GetUserSettings().InstrumentDefaults.KAlpha1Wavelength, 1.540598f);
}

// The user settings exported and the copy of that file imported again change nothing seen, with
// two documents maximised and tiled: the active document's pattern list keeps its parts (the
// candidates keep at least their title where the page is low).
TEST_F(SettingsFromMenus, ImportingWhatWasJustExportedChangesNothingSeen) {
    TfrmMain main;
    main.setWindowState(Qt::WindowNoState);
    // A fixed size, so that the page height and with it the splitter's parts do not depend on the
    // screen.
    main.setGeometry(0, 0, 1366, 740);
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    main.OpenFile(Scan("Sample2.rd"));
    ASSERT_EQ(main.DocumentWindows().size(), 2u);
    const std::string exported = config_.Path("layout.INI"), copy = config_.Path("copy.INI");
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "maximised");
        if (tiled) main.MdiArea().tileSubWindows();
        else main.MdiArea().activeSubWindow()->showMaximized();
        // Lets the new window arrangement settle before the splitter sizes are read as the
        // reference.
        QApplication::processEvents();
        DocumentWindow& active = *main.ActiveDocumentWindow();
        auto* page = qobject_cast<QSplitter*>(active.Panes().Page(ListKind::Pattern));  // accepted above candidates
        ASSERT_NE(page, nullptr);
        const QList<int> before = page->sizes();
        // value(1) yields 0 when there is no second part, so a missing part fails here instead of
        // reading past the list.
        ASSERT_GT(before.value(1), 0);  // the candidates' part shows
        // Removes the file of the first pass, so that its existence after the command proves a new
        // export.
        std::filesystem::remove(exported);
        OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, exported); });
        Trigger(main, "actExportUserSettings");
        ASSERT_TRUE(std::filesystem::exists(exported));
        // The copy of the first pass is still there in the second, and copy_file would fail on it
        // without this option.
        std::filesystem::copy_file(exported, copy, std::filesystem::copy_options::overwrite_existing);
        notifier_.Answer(mbYes);
        OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, copy); });
        Trigger(main, "actImportUserSettings");
        QApplication::processEvents();
        EXPECT_EQ(main.ActiveDocumentWindow(), &active);
        EXPECT_EQ(page->sizes(), before);
    }
    // The documents are marked unmodified, so that closing them raises no save question.
    for (DocumentWindow* w : main.DocumentWindows()) w->Controller().Doc().Modified = false;
    main.MdiArea().closeAllSubWindows();
}

TEST_F(SettingsFromMenus, ExportedSettingsComeBackByImportAndANewerFileGivesItsUserSettingsOnly) {
    TfrmMain main;
    main.show();
    GetUserSettings().FullUserName = "Exported";
    // The toolbar layout goes into the same file.
    TuxBar& pattern = *main.Bars().Bar("Pattern Toolbar");
    pattern.SetVisible(false);
    // Chosen without an extension: the export adds ".INI", and the imports below name the full
    // file.
    const std::string chosen = config_.Path("mine");
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen); });
    Trigger(main, "actExportUserSettings");
    ASSERT_TRUE(std::filesystem::exists(chosen + ".INI"));
    const SettingsStore exported = OpenSettingsFile(chosen + ".INI", true);
    EXPECT_EQ(exported.ReadString("Configuration", "Full User Name", ""), "Exported");
    EXPECT_TRUE(exported.SectionExists("frmMain.uxBarManager.Main"));

    GetUserSettings().FullUserName = "Changed";
    pattern.SetVisible(true);
    notifier_.Answer(mbNo);  // not confirmed: nothing happens
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen + ".INI"); });
    Trigger(main, "actImportUserSettings");
    EXPECT_EQ(GetUserSettings().FullUserName, "Changed");
    notifier_.Answer(mbYes);
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen + ".INI"); });
    Trigger(main, "actImportUserSettings");
    EXPECT_EQ(GetUserSettings().FullUserName, "Exported");
    EXPECT_FALSE(pattern.Visible());
    // One question for each of the two imports, the refused and the accepted one; the export asks
    // nothing.
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>(2, "Do you really want to overwrite your user settings?"));

    notifier_.Clear();
    const std::string newer = config_.Path("newer.ini");
    // Version 1.1 counts as newer than the program, while files marked 1.0d are imported in full
    // by the tests below.
    WriteFileBytes(newer, "[Quorvanta]\r\nVersion=1.1\r\n[Configuration]\r\nFull User Name=Newer\r\n");
    notifier_.Answer(mbYes);
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, newer); });
    pattern.SetVisible(true);
    Trigger(main, "actImportUserSettings");
    EXPECT_EQ(GetUserSettings().FullUserName, "Newer");
    EXPECT_TRUE(pattern.Visible());  // a newer file gives no layout
    ASSERT_EQ(notifier_.MessageTexts().size(), 2u);
    EXPECT_EQ(notifier_.MessageTexts()[1], kNewerSettingsFileMessage);
}

// An imported file's codes outside their range take their defaults and are named in one warning
// after the import, with the values used.
TEST_F(SettingsFromMenus, AnImportNamesTheCodesItResetOnce) {
    TfrmMain main;
    main.show();
    const std::string file = config_.Path("codes.ini");
    WriteFileBytes(file, "[Quorvanta]\r\nVersion=1.0d\r\n[Configuration]\r\nCopy graphics=5\r\n"
                         "Full User Name=Imported\r\n[Defaults]\r\nScan Axis=13\r\n");
    // Set to a value other than the default, so that cgBoth afterwards can only come from the
    // import's reset.
    GetUserSettings().CopyGraphics = cgMain;
    notifier_.Answer(mbYes);
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, file); });
    Trigger(main, "actImportUserSettings");
    EXPECT_EQ(GetUserSettings().FullUserName, "Imported");
    EXPECT_EQ(GetUserSettings().CopyGraphics, cgBoth);
    EXPECT_EQ(GetUserSettings().InstrumentDefaults.ScanAxis, saGonio);
    EXPECT_EQ(notifier_.MessageTexts(),
              (std::vector<std::string>{"Do you really want to overwrite your user settings?",
                                        "These settings held a value outside their range and were reset:\n"
                                        "Copy graphics = 0 (was \"5\")\nScan Axis = 2 (was \"13\")"}));
    // The overwrite question is itself of the warning kind, so the two are that question and a
    // single notice for both codes.
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 2u);
}

// A kind of parameter set that the imported file holds no section of keeps no stored set: the
// user batch stored here is gone from the store, from the batches the main window offers, and
// from what the next export writes.
TEST_F(SettingsFromMenus, AnImportTakesAwayTheStoredSetsOfKindsTheFileLacks) {
    TfrmMain main;
    main.show();
    {
        auto batches = TColPSUserBatch::Create(UserRegistry());
        batches->StoreParameterSet(batches->CopyCurrentAs("Weekly check"), GetUserSettings());
        // Gives the store a last used name as well, so that its clearing by the import can be
        // seen.
        batches->LastUsed = "Weekly check";
        batches->Save(UserRegistry());
    }
    // Marks the batch actions as out of date before the update, so that the count taken next
    // includes "Weekly check".
    main.Commands().SetBatchActionsChanged();
    main.Commands().UpdateAll();
    const std::size_t offered = main.Commands().BatchActions().size();
    const std::string file = config_.Path("without-batches.ini");
    WriteFileBytes(file, "[Quorvanta]\r\nVersion=1.0d\r\n[Configuration]\r\nFull User Name=Other\r\n");
    notifier_.Answer(mbYes);
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, file); });
    Trigger(main, "actImportUserSettings");
    EXPECT_EQ(GetUserSettings().FullUserName, "Other");
    EXPECT_EQ(UserRegistry().ReadSectionValues("TColPSUserBatch"), (std::vector<std::pair<std::string, std::string>>{{"Last Used", ""}}));
    const auto batches = TColPSUserBatch::Create(UserRegistry());
    EXPECT_EQ(batches->GetNames(), std::vector<std::string>{"Default"});
    // The batch actions are not marked by the test this time: the import has to have done so
    // itself, or the removed batch would still be counted.
    main.Commands().UpdateAll();
    EXPECT_EQ(main.Commands().BatchActions().size(), offered - 1);
}

// The imported toolbar layout builds the main menu bar anew: a maximised document keeps its icon
// (its system menu) in front and its buttons at the end, at once and after the events.
TEST_F(SettingsFromMenus, AMaximisedDocumentKeepsItsMenuEntryAndButtonsThroughAnImport) {
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.OpenFile(Scan("CORUNDUM.RD"));
    QMdiSubWindow* sub = main.MdiArea().activeSubWindow();
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    TuxBar& bar = *main.Bars().Bar(kMainMenuBarName);
    // True when the first link of the menu bar is the document's system menu and the bar shows the
    // window buttons. The bar's window is looked up on each call, because the import may replace
    // it, while the bar itself is held by reference throughout.
    const auto merged = [&] {
        TuxBarControl* w = MainMenuWindow(main);
        return bar.ItemLinks().Count() > 0 && dynamic_cast<TSystemMenuSubItem*>(bar.ItemLinks()[0]->Item()) != nullptr &&
               w != nullptr && w->ShowsMDIButtons();
    };
    ASSERT_TRUE(test::RunEventLoopUntil(merged));
    const int entries = bar.ItemLinks().Count();

    const std::string chosen = config_.Path("layout");
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen); });
    Trigger(main, "actExportUserSettings");
    notifier_.Answer(mbYes);
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen + ".INI"); });
    Trigger(main, "actImportUserSettings");
    // Checked before any event runs, then again after the posted ones. The equal number of links
    // also rules out a system menu merged in twice.
    EXPECT_TRUE(merged()) << "right after the import";
    EXPECT_EQ(bar.ItemLinks().Count(), entries);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(merged());
    EXPECT_EQ(bar.ItemLinks().Count(), entries);

    sub->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !merged(); }));
    // Just the system menu's link leaves the bar when the document is no longer maximised; the
    // menus themselves stay.
    EXPECT_EQ(bar.ItemLinks().Count(), entries - 1);
}

// The pane layout of the active document travels with the exported settings and comes back with
// the import.
TEST_F(SettingsFromMenus, TheActiveDocumentsPaneLayoutTravelsWithTheSettingsFile) {
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* window = main.ActiveDocumentWindow();
    ASSERT_NE(window, nullptr);
    const PaneDocking& panes = window->Docking().Model();
    ASSERT_TRUE(panes.Visible(PaneId::SecondaryGraphics));
    // The command works as a toggle: here it hides the pane before the export, and further down it
    // shows it again, so that the hidden state at the end can only come from the imported file.
    Trigger(main, "actShowDiffPane");
    ASSERT_FALSE(panes.Visible(PaneId::SecondaryGraphics));

    const std::string chosen = config_.Path("panes");
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen); });
    Trigger(main, "actExportUserSettings");
    const SettingsStore exported = OpenSettingsFile(chosen + ".INI", true);
    EXPECT_TRUE(exported.KeyExists(kDockableWindowsSection, kDockDataStreamKey));

    Trigger(main, "actShowDiffPane");
    ASSERT_TRUE(panes.Visible(PaneId::SecondaryGraphics));
    notifier_.Answer(mbYes);
    OnNextModal([&](QWidget* modal) { AnswerIniFile(modal, chosen + ".INI"); });
    Trigger(main, "actImportUserSettings");
    EXPECT_FALSE(panes.Visible(PaneId::SecondaryGraphics));
}

}  // namespace
}  // namespace qv::test
