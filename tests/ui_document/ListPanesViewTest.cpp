// The list panes of a document window with a real scan and its peak search: filled grids, header
// texts, a rendered picture, column moves stored as "Untitled", check boxes, popups, saving and
// copying scans to other windows.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QFileInfo>
#include <QPrinter>
#include <QScrollBar>
#include <QDialog>
#include <QWheelEvent>
#include <QScreen>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>
#include <QTest>

#include <gtest/gtest.h>

#include "../common/ModalAnswers.h"
#include "../common/WorkContexts.h"
#include "WidgetHelpers.h"
#include "core/SettingsStore.h"
#include "WindowEnvironment.h"
#include "core/EnumTables.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "params/GridSettingsContainer.h"
#include "treatments/BatchManager.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/DockSite.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/PeakDialogs.h"
#include "ui/controls/NumEdit.h"

namespace qv {
namespace {

QAction* FindAction(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

// The application and the MDI area the document windows open in.
struct MdiScreen {
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QMdiArea area;
    MdiScreen() {
        area.resize(1100, 800);
        area.show();
    }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a grid's rows look like where the user sees them: the pixels its window holds (the
// backing store offscreen, the screen on X), once the paints that are due have run, beside a
// fresh paint of the grid in its present state. Each row in view is compared on its own, and
// its texts are the table's: row number r beside the peak of entry r.
void ExpectListPaintedAsTheTable(TSortGrid& grid, const TPeakTable& peaks, const char* when) {
    SCOPED_TRACE(when);
    QWidget* viewport = grid.viewport();
    QWidget* top = viewport->window();
    // The paints that are due run on the event loop.
    QApplication::processEvents();
    QApplication::processEvents();
    const QPoint at = viewport->mapTo(top, QPoint(0, 0));
    QScreen* screen = top->screen();
    ASSERT_NE(screen, nullptr);
    const QImage shown = screen->grabWindow(top->winId(), at.x(), at.y(), viewport->width(), viewport->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    if (const char* out = std::getenv("QV_SHOT_DIR")) {
        shown.save(QString("%1/peaklist-%2-shown.png").arg(out, when));
        fresh.save(QString("%1/peaklist-%2-fresh.png").arg(out, when));
    }
    const int first = grid.rowAt(0), last = grid.rowAt(viewport->height() - 1);
    ASSERT_GE(first, 0);
    int compared = 0;
    for (int r = first; r <= (last < 0 ? grid.model()->rowCount() - 1 : last); ++r) {
        const QRect row = QRect(0, grid.rowViewportPosition(r), viewport->width(), grid.rowHeight(r)) & viewport->rect();
        if (row.isEmpty()) continue;
        ++compared;
        EXPECT_TRUE(shown.copy(row) == fresh.copy(row)) << "row " << r + 1 << " is not painted as it is";
        EXPECT_EQ(grid.Cells(0, r + 1), QString::number(r + 1));
        EXPECT_NEAR(grid.Cells(1, r + 1).toDouble(), peaks.TWOTHETA[r + 1], 1e-3) << "row " << r + 1;
    }
    EXPECT_GT(compared, 3);
}

void Wheel(QWidget& viewport, QPoint at, int notches) {
    QWheelEvent wheel(QPointF(at), viewport.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&viewport, &wheel);
}

// The "Save list" dialog asks before it replaces the file the list goes to: the typed name with
// the extension of the chosen type. No keeps the dialog open; a new name is taken at once.
TEST(ListPanesView, SaveListDialogAsksBeforeReplacingTheFileOfTheChosenType) {
    test::WindowEnvironment env;
    MdiScreen screen;
    const std::string folder = env.config.Path("lists");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/peaks.CSV") << "kept";

    SaveListFileDialog dialog;
    const QStringList filters = dialog.nameFilters();
    ASSERT_EQ(filters.size(), 4);
    dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectNameFilter(filters[1]);
    dialog.selectFile(QStringLiteral("peaks"));
    QString question;
    const auto answerNo = [&question](QWidget* modal) {
        if (auto* box = test::Expect<QMessageBox>(modal)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        }
    };
    test::OnNextModal(answerNo);
    dialog.accept();
    EXPECT_TRUE(question.contains(QStringLiteral("peaks.CSV"))) << question.toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadAll(folder + "/peaks.CSV"), "kept");

    // A fresh name asks nothing (a question would be answered, and seen).
    question.clear();
    dialog.selectFile(QStringLiteral("fresh"));
    test::ScopedAnswers none;
    test::OnNextModal(answerNo);
    dialog.accept();
    EXPECT_TRUE(question.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().first()).fileName(), QStringLiteral("fresh.CSV"));
}

// Answers the next "Save list" dialog: its folder set to Folder, then Then; Typed once it came.
void OnSaveListDialog(const std::string& Folder, bool& Typed, std::function<void(SaveListFileDialog&)> Then) {
    test::OnNextModal([&Folder, &Typed, Then = std::move(Then)](QWidget* modal) {
        auto* dialog = test::Expect<SaveListFileDialog>(modal);
        if (dialog == nullptr) return;
        Typed = true;
        dialog->setDirectory(QString::fromStdString(Folder));
        Then(*dialog);
    });
}

// "Save List As..." through its dialog: a name typed with the extension of another listed type is
// written in that type under that name, never into the file of the chosen type's extension; a
// file of that name is replaced only after the question.
TEST(ListPanesView, SaveListWritesTheFileNamedInTheTypeOfItsExtension) {
    test::WindowEnvironment env;
    MdiScreen screen;
    const std::string folder = env.config.Path("lists");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/victim.TXT") << "kept";
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(screen.area, window);
    sub->show();
    QStringList questions;
    bool typed = false;
    // The dialog gets the name; a replace question that follows is answered Yes (and seen).
    const auto save = [&] {
        test::ScopedAnswers answers;
        OnSaveListDialog(folder, typed, [&](SaveListFileDialog& dialog) {
            dialog.selectFile(QStringLiteral("victim.CSV"));  // "Text with tabs (*.TXT)" stays chosen
            test::OnNextModal([&](QWidget* question) {
                if (auto* box = test::Expect<QMessageBox>(question)) {
                    questions << box->text();
                    box->button(QMessageBox::Yes)->click();
                }
            });
            dialog.accept();
        });
        window->Panes().SaveList(ListKind::Scan);
    };
    save();
    ASSERT_TRUE(typed);
    EXPECT_EQ(ReadAll(folder + "/victim.TXT"), "kept");
    const std::string csv = ReadAll(folder + "/victim.CSV");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFNo.,", 0), 0u) << csv;  // comma-separated values
    EXPECT_TRUE(questions.isEmpty());

    // The same name again: the file named is the one the question is about and the one replaced.
    std::ofstream(folder + "/victim.CSV") << "old";
    typed = false;
    save();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("victim.CSV"))) << questions[0].toStdString();
    EXPECT_EQ(ReadAll(folder + "/victim.CSV").rfind("\xEF\xBB\xBFNo.,", 0), 0u);
    EXPECT_EQ(ReadAll(folder + "/victim.TXT"), "kept");
}

// "Save List As..." with a name typed into the dialog's name field and Enter pressed, as a user
// saves: the dialog asks about the file the list goes to (the typed name with the chosen type's
// extension), No keeps that file, Yes replaces that file and no other.
TEST(ListPanesView, SaveListByTypingTheNameAndEnterAsksBeforeReplacing) {
    test::WindowEnvironment env;
    MdiScreen screen;
    const std::string folder = env.config.Path("lists");
    std::filesystem::create_directories(folder);
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(screen.area, window);
    sub->show();
    for (const QString& typedName : {QStringLiteral("victim"), QStringLiteral("victim.dat")}) {
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            SCOPED_TRACE(typedName.toStdString() + (answer == QMessageBox::Yes ? " Yes" : " No"));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            std::ofstream(folder + "/victim.TXT") << "kept";
            QStringList questions;
            bool typed = false;
            test::ScopedAnswers answers;
            OnSaveListDialog(folder, typed, [&](SaveListFileDialog& dialog) {
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                test::OnNextModal([&](QWidget* question) {
                    auto* box = test::Expect<QMessageBox>(question);
                    if (box == nullptr) return;
                    questions << box->text();
                    // Answered No, the dialog stays for another name: the user gives up.
                    if (answer == QMessageBox::No)
                        test::OnNextModal([](QWidget* again) {
                            if (auto* d = test::Expect<SaveListFileDialog>(again)) d->reject();
                        });
                    box->button(answer)->click();
                });
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, typedName);
                QTest::keyClick(name, Qt::Key_Return);
            });
            window->Panes().SaveList(ListKind::Scan);
            ASSERT_TRUE(typed);
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions[0].contains(QStringLiteral("victim.TXT"))) << questions[0].toStdString();
            const std::string kept = ReadAll(folder + "/victim.TXT");
            if (answer == QMessageBox::No) EXPECT_EQ(kept, "kept");
            else EXPECT_EQ(kept.rfind("No.\t", 0), 0u) << kept;
            // Nothing else was written.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
        }
    }
}

TEST(ListPanesView, CorundumDocumentFillsThePanesAndTheyEditLayoutsAndVisibility) {
    test::WindowEnvironment env;
    MainWindowServices& mainWindow = env.mainWindow;
    DocumentFileChooser& chooser = env.chooser;  // every dialog cancelled
    RecordingNotifier& notifier = env.notifier;

    // The corundum scan with the peaks of the Default batch (background, peak search).
    StagingDocument staged;
    ASSERT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", staged, GetUserSettings()), 0);
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    CopyMeasurementParameter(staged.Scans[0], runner.FudtScans[0]);
    runner.FOptions = &staged.Options;
    runner.FPeakTable = staged.PeakTable.get();
    runner.RunBatch("Default");
    ASSERT_GT(staged.PeakTable->NOOFPEAKS, 5);

    MdiScreen screen;
    QMdiArea& area = screen.area;
    auto* window = new DocumentWindow(env.workspace, mainWindow, chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->resize(1000, 700);
    sub->show();
    ASSERT_TRUE(window->AdoptPeaksAndScan(*staged.PeakTable, runner.FudtScans[0]));

    ListPanesView& panes = window->Panes();
    TSortGrid& peaks = panes.Grid(ListKind::Peak);
    EXPECT_EQ(peaks.RowCount() - 1, window->Doc().PeakTable->NOOFPEAKS);
    EXPECT_EQ(peaks.Cells(0, 0), QStringLiteral("No."));
    EXPECT_EQ(peaks.Cells(1, 0), QStringLiteral("Pos. [°2Th.]"));
    EXPECT_EQ(peaks.Cells(0, 1), QStringLiteral("1"));
    EXPECT_FALSE(peaks.Cells(1, 1).isEmpty());
    EXPECT_EQ(panes.Grid(ListKind::Anchor).RowCount() - 1, static_cast<int>(window->Doc().Scans[0].IOBS.size()));
    EXPECT_EQ(panes.Grid(ListKind::Scan).RowCount(), 2);
    EXPECT_EQ(panes.Grid(ListKind::Candidate).Cells(0, 1), QStringLiteral(""));  // the empty row
    // The empty rows of lists with nothing to show are not selected; a filled list selects its row.
    for (ListKind kind : {ListKind::Candidate, ListKind::Pattern}) {
        TSortGrid& grid = panes.Grid(kind);
        ASSERT_NE(grid.selectionModel(), nullptr);
        EXPECT_FALSE(grid.selectionModel()->hasSelection()) << static_cast<int>(kind);
    }
    ASSERT_NE(peaks.selectionModel(), nullptr);
    EXPECT_TRUE(peaks.selectionModel()->hasSelection());

    // The hint over a header is the column's long name.
    {
        QHeaderView* header = peaks.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(1) + 5, 5);
        QHelpEvent tip(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &tip);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Peak Position [scan axis]"));
    }
    // A refill keeps the rows scrolled into view.
    peaks.verticalScrollBar()->setValue(20);
    panes.FillPeakList();
    EXPECT_EQ(peaks.verticalScrollBar()->value(), 20);
    peaks.verticalScrollBar()->setValue(0);

    // With QV_SHOT_DIR set, pictures of the window for a look.
    test::Shot(*sub, "quorvanta-listpanes");
    window->Docking().ShowListPage(PaneId::PatternList);
    test::Shot(*sub, "quorvanta-listpanes-patterns");
    window->Docking().ShowListPage(PaneId::PeakList);

    // Moving peak column 3 to 1 stores the "Untitled" layout, which becomes current.
    TColPSPeakList& layout = env.workspace.ListLayouts().PeakList();
    EXPECT_NE(layout.GetCurrentName(), "Untitled");  // the fills' own widths store nothing
    peaks.horizontalHeader()->moveSection(3, 1);
    EXPECT_EQ(layout.GetCurrentName(), "Untitled");
    EXPECT_EQ(layout.GetItem(0).Entry, peFwhm);
    EXPECT_EQ(panes.PeakColumns().front(), peFwhm);
    EXPECT_EQ(peaks.Cells(1, 0), QStringLiteral("FWHM [°2Th.]"));
    // Resizing stores the new width; refilling keeps the arrangement.
    peaks.setColumnWidth(2, 77);
    EXPECT_EQ(layout.GetItem(1).Width, 77);
    panes.FillPeakList();
    EXPECT_EQ(peaks.columnWidth(2), 77);
    EXPECT_EQ(peaks.Cells(1, 0), QStringLiteral("FWHM [°2Th.]"));
    // Dragging the row-number column among the data columns changes nothing: the list shows as it
    // was and the layout keeps every width.
    peaks.horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(peaks.Cells(0, 0), QStringLiteral("No."));
    EXPECT_EQ(peaks.Cells(2, 0), QStringLiteral("Pos. [°2Th.]"));
    EXPECT_EQ(layout.GetItem(1).Width, 77);
    EXPECT_EQ(peaks.columnWidth(2), 77);

    // Save List As... as CSV: header row first, cells joined by ",".
    panes.ChooseSaveListFile = [&](const std::string&) {
        return std::make_optional(std::make_pair(env.config.Path("peaks"), 2));
    };
    panes.SaveList(ListKind::Peak);
    const std::string csv = ReadAll(env.config.Path("peaks.CSV"));
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "\xEF\xBB\xBFNo.,FWHM [\xC2\xB0" "2Th.],Pos. [\xC2\xB0" "2Th.],Height [cts],d-spacing [\xC3\x85],Rel. Int. [%]");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), peaks.RowCount());

    // "Print &List" into a PDF: offered whether or not a printer is installed (a PDF file can
    // always be printed); the job title names the list.
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Peak));
        QAction* print = FindAction(*menu, QStringLiteral("Print &List"));
        ASSERT_NE(print, nullptr);
        EXPECT_TRUE(print->isEnabled());
    }
    const std::string pdf = env.config.Path("peaks.pdf");
    panes.PrinterSource = [&pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
        return printer;
    };
    panes.PrintList(ListKind::Peak);
    EXPECT_EQ(peaks.PrintOptions.JobTitle, "Printout of Peak List");
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    EXPECT_TRUE(notifier.Empty());

    // "Cop&y To" > "New Document" opens a second window with the working scan.
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Scan));
        QAction* copyTo = FindAction(*menu, QStringLiteral("Cop&y To"));
        ASSERT_NE(copyTo, nullptr);
        ASSERT_TRUE(copyTo->isEnabled());
        ASSERT_EQ(copyTo->menu()->actions().size(), 1);
        copyTo->menu()->actions().front()->trigger();
    }
    ASSERT_EQ(area.subWindowList().size(), 2);
    auto* second = qobject_cast<DocumentWindow*>(area.subWindowList().back()->widget());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Doc().Scans[0].IOBS.size(), window->Doc().Scans[0].IOBS.size());
    // Copy to the first window by its caption: two scans there, and its list shows both.
    window->SendScan(window->windowTitle(), 0);  // not to itself
    EXPECT_EQ(window->Doc().Scans.size(), 1u);
    second->SendScan(window->windowTitle(), 0);
    ASSERT_EQ(window->Doc().Scans.size(), 2u);
    TSortGrid& scans = panes.Grid(ListKind::Scan);
    EXPECT_EQ(scans.RowCount(), 3);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Scan));
        QAction* copyTo = FindAction(*menu, QStringLiteral("Cop&y To"));
        ASSERT_EQ(copyTo->menu()->actions().size(), 2);
        EXPECT_EQ(copyTo->menu()->actions().back()->text(), second->windowTitle());
        EXPECT_TRUE(FindAction(*menu, QStringLiteral("Toggle visible"))->isEnabled());
    }
    // A document whose name holds "&" shows it as itself and still gets the scan.
    const QString title = second->windowTitle();
    second->setWindowTitle(QStringLiteral("R&D"));
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Scan));
        QAction* target = FindAction(*menu, QStringLiteral("Cop&y To"))->menu()->actions().back();
        EXPECT_EQ(target->text(), QStringLiteral("R&&D"));
        const std::size_t before = second->Doc().Scans.size();
        target->trigger();
        EXPECT_EQ(second->Doc().Scans.size(), before + 1);
    }
    second->setWindowTitle(title);

    // The check box of scan 2 toggles its visible flag; the working scan's is inactive in the
    // analyze view but its flag still inverts.
    window->Controller().Doc().Modified = false;
    const bool visible = window->Doc().Scans[1].SCANVISIBLE;
    QTest::mouseClick(scans.viewport(), Qt::LeftButton, {}, scans.visualRect(scans.model()->index(1, 1)).center());
    EXPECT_EQ(window->Doc().Scans[1].SCANVISIBLE, !visible);
    EXPECT_TRUE(window->Doc().Modified);
    // Space toggles every selected scan.
    scans.selectRow(1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&scans, &space);
    EXPECT_EQ(window->Doc().Scans[1].SCANVISIBLE, visible);
    // In the isolines view the check box rebuilds the chart from the scans now visible.
    {
        const std::uint8_t view = window->Doc().Views.MainView;
        const auto isolines = window->Graphics().ShowIsoView;
        int rebuilt = 0;
        window->Graphics().ShowIsoView = [&] {
            ++rebuilt;
            return true;
        };
        window->Controller().Doc().Views.MainView = kViewIsolines;
        QTest::mouseClick(scans.viewport(), Qt::LeftButton, {}, scans.visualRect(scans.model()->index(1, 1)).center());
        EXPECT_EQ(window->Doc().Scans[1].SCANVISIBLE, !visible);
        EXPECT_EQ(rebuilt, 1);
        QTest::mouseClick(scans.viewport(), Qt::LeftButton, {}, scans.visualRect(scans.model()->index(1, 1)).center());
        EXPECT_EQ(window->Doc().Scans[1].SCANVISIBLE, visible);
        EXPECT_EQ(rebuilt, 2);
        window->Graphics().ShowIsoView = isolines;
        window->Controller().Doc().Views.MainView = view;
    }

    // Removing the last scan keeps the selection inside the grid.
    scans.selectRow(1);
    window->Controller().Doc().Scans.pop_back();
    panes.FillScanList();
    EXPECT_EQ(scans.RowCount(), 2);
    EXPECT_EQ(scans.Row(), 1);
    window->Controller().Doc().Scans.push_back(window->Doc().Scans[0]);
    panes.FillScanList();

    // Busy: the scan rules that need an idle document switch off.
    window->Controller().Doc().Begin(DocumentActivity::Treatment);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Scan));
        EXPECT_FALSE(FindAction(*menu, QStringLiteral("Toggle visible"))->isEnabled());
    }
    // ... and no list's popup opens while the document is busy; an idle one opens it. A popup
    // that opens is closed from the event loop it runs.
    const auto popupOpens = [&](ListKind kind) {
        bool opened = false;
        QObject guard;
        QTimer::singleShot(0, &guard, [&opened] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) {
                    opened = true;
                    menu->close();
                }
            }
        });
        TSortGrid& grid = panes.Grid(kind);
        emit grid.customContextMenuRequested(QPoint(5, 5));
        return opened;
    };
    for (ListKind kind : {ListKind::Peak, ListKind::Scan, ListKind::Pattern, ListKind::Candidate, ListKind::Anchor})
        EXPECT_FALSE(popupOpens(kind)) << static_cast<int>(kind);
    window->Controller().Doc().End(DocumentActivity::Treatment);
    EXPECT_TRUE(popupOpens(ListKind::Peak));

    // "Copy Peaks to new Document": a third window with the peaks and the profile simulated from
    // them (not the measured scan), with the instrument of the working scan.
    DocumentWindow* third = window->CopyPeaksToNewDocument();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Doc().PeakTable->NOOFPEAKS, window->Doc().PeakTable->NOOFPEAKS);
    EXPECT_EQ(third->Panes().Grid(ListKind::Peak).RowCount(), peaks.RowCount());
    ASSERT_EQ(third->Doc().Scans.size(), 1u);
    const TMeasurementParameter& simulated = third->Doc().Scans[0];
    EXPECT_EQ(simulated.SCANNAME, "New Document");
    EXPECT_EQ(simulated.RAWDATAORG, 30);
    EXPECT_TRUE(third->Doc().HasScanData());
    EXPECT_NE(simulated.IOBS, window->Doc().Scans[0].IOBS);
    EXPECT_EQ(simulated.ANODEMATERIAL, window->Doc().Scans[0].ANODEMATERIAL);

    for (QMdiSubWindow* w : area.subWindowList()) qobject_cast<DocumentWindow*>(w->widget())->Controller().Doc().Modified = false;
    area.closeAllSubWindows();
}

// A document window opened small, as in the program's first main window, fills its lists while
// their grids are still narrow: the lists start scrolled to their left end all the same, so the
// row numbers show.
TEST(ListPanesView, ListsFilledInANarrowWindowStartAtTheirLeftEnd) {
    test::WindowEnvironment env;
    MdiScreen screen;
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(screen.area, window);
    sub->resize(700, 450);
    sub->show();
    QApplication::processEvents();
    ListPanesView& panes = window->Panes();
    for (ListKind kind : {ListKind::Pattern, ListKind::Candidate, ListKind::Peak, ListKind::Scan, ListKind::Anchor}) {
        window->Docking().ShowListPage(PaneOfList(kind));
        QApplication::processEvents();
        const TSortGrid& grid = panes.Grid(kind);
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(grid.columnViewportPosition(0), 0);
    }
    window->Controller().Doc().Modified = false;
}

// The layout's two grid-line switches act each on its own: only horizontal lines, only vertical
// lines, both or none are drawn between the data cells.
TEST(ListPanesView, GridLinesFollowEachSwitchOfTheLayout) {
    test::WindowEnvironment env;
    MdiScreen screen;
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(screen.area, window);
    sub->resize(900, 600);
    sub->show();
    window->Docking().ShowListPage(PaneId::ScanList);
    QApplication::processEvents();
    ListPanesView& panes = window->Panes();
    TSortGrid& grid = panes.Grid(ListKind::Scan);
    TColPSScanList& layouts = env.workspace.ListLayouts().ScanList();
    const QColor empty = grid.palette().color(QPalette::Base);  // an empty cell of a list without scans
    for (const auto& [horz, vert] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}, std::pair{false, false}}) {
        SCOPED_TRACE(std::to_string(horz) + std::to_string(vert));
        auto set = layouts.CopyCurrentAs("Lines");
        set->HorzGridLines = horz;
        set->VertGridLines = vert;
        layouts.StoreParameterSet(std::move(set), GetUserSettings());
        panes.FillScanList();
        const QImage image = grid.viewport()->grab().toImage();
        // The right edge of data column 2 and the bottom edge of the (empty) first row, in the
        // middle of the other direction.
        const QRect cell = grid.visualRect(grid.model()->index(0, 2));
        EXPECT_EQ(image.pixelColor(cell.right(), cell.center().y()) != empty, vert);
        EXPECT_EQ(image.pixelColor(cell.center().x(), cell.bottom()) != empty, horz);
        EXPECT_EQ(image.pixelColor(cell.center()), empty);
    }
    window->Controller().Doc().Modified = false;
}

// A document window 1000 pixels high in an area of its own, showing its pattern page: the
// accepted patterns above the candidates in a splitter.
struct PatternPageWindow {
    test::WindowEnvironment env;
    MdiScreen screen;
    DocumentWindow* window = nullptr;
    QMdiSubWindow* sub = nullptr;
    PatternPageWindow() {
        screen.area.resize(1100, 1000);
        window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
        sub = DocumentWindow::AddToArea(screen.area, window);
        sub->resize(1000, 1000);
        sub->show();
        window->Docking().ShowListPage(PaneId::PatternList);
        QApplication::processEvents();
    }
    ~PatternPageWindow() { window->Controller().Doc().Modified = false; }
    QSplitter* Splitter() const {
        return qobject_cast<QSplitter*>(window->Panes().Grid(ListKind::Pattern).parentWidget()->parentWidget());
    }
};

// The height of the accepted-patterns part is the user's: a drag of the divider sets it, and a
// window made low for a while (squeezing the part) leaves the height that is kept and stored.
TEST(ListPanesView, AcceptedPanelHeightFollowsTheDragNotASqueeze) {
    PatternPageWindow page;
    QMdiSubWindow* sub = page.sub;
    ListPanesView& panes = page.window->Panes();
    QSplitter* splitter = page.Splitter();
    ASSERT_NE(splitter, nullptr);
    const int before = splitter->sizes().value(0);
    ASSERT_GT(splitter->sizes().value(1), 60);  // room to drag into
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(0, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, 30));
    const int dragged = splitter->sizes().value(0);
    ASSERT_GT(dragged, before);
    EXPECT_EQ(panes.AcceptedPanelHeight(), dragged);
    sub->resize(1000, 250);
    QApplication::processEvents();
    EXPECT_LT(splitter->sizes().value(0), dragged);  // squeezed
    EXPECT_EQ(panes.AcceptedPanelHeight(), dragged);
}

// On a window too low for both parts of the pattern pane the parts share what there is, one
// below the other, and the divider dragged all the way up closes the upper part: the title
// " Accepted:" and the title " Candidates:" are never drawn over each other.
TEST(ListPanesView, APatternPaneTooLowKeepsItsTitlesApart) {
    PatternPageWindow page;
    QMdiSubWindow* sub = page.sub;
    QSplitter* splitter = page.Splitter();
    ASSERT_NE(splitter, nullptr);
    // The visible part of a title, in the splitter's coordinates.
    const auto shown = [splitter](const QString& Title) {
        for (QLabel* label : splitter->findChildren<QLabel*>())
            if (label->text() == Title) {
                const QRect part = label->parentWidget()->geometry() & splitter->rect();
                return QRect(label->mapTo(splitter, QPoint(0, 0)), label->size()) & part;
            }
        ADD_FAILURE() << "no title " << Title.toStdString();
        return QRect();
    };
    for (int height = 1000; height >= 150; height -= 10) {
        SCOPED_TRACE(height);
        sub->resize(1000, height);
        QApplication::processEvents();
        const QRect accepted = shown(QStringLiteral(" Accepted:")), candidates = shown(QStringLiteral(" Candidates:"));
        EXPECT_FALSE(accepted.intersects(candidates)) << splitter->height();
    }
    sub->resize(1000, 1000);
    QApplication::processEvents();
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint from(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from - QPoint(0, 300));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(0, 300));
    QApplication::processEvents();
    EXPECT_FALSE(shown(QStringLiteral(" Accepted:")).intersects(shown(QStringLiteral(" Candidates:"))));
}

TEST(ListPanesView, CandidateHeaderSortsOnReleaseButNotAfterAColumnMove) {
    test::WindowEnvironment env;
    MdiScreen screen;
    QMdiArea& area = screen.area;
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->show();
    ListPanesView& panes = window->Panes();
    TColCandidate& list = window->Controller().Doc().Candidates;
    for (const auto& [number, score] : {std::pair{101, 0.5}, std::pair{102, 0.3}, std::pair{103, 0.9}}) {
        auto c = std::make_unique<TCandidate>();
        c->PDFNumber = number, c->Score = score;
        list.Add(std::move(c));
    }
    // The document's search-match driver takes them over, as it does when a document is opened.
    window->Controller().Matching().SearchMatchDocumentChanged();
    window->Docking().ShowListPage(PaneId::PatternList);
    panes.FillCandidateList();
    TSortGrid& grid = panes.Grid(ListKind::Candidate);
    QHeaderView* header = grid.horizontalHeader();
    // The score column (grid column 2 of the default layout) tells the rows apart.
    int scoreCol = 2;
    const auto firstCodes = [&] {
        return grid.Cells(scoreCol, 1) + "," + grid.Cells(scoreCol, 2) + "," + grid.Cells(scoreCol, 3);
    };
    EXPECT_EQ(firstCodes(), QStringLiteral("50,30,90"));
    const auto clickHeader = [&](int col) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, 5));
    };
    clickHeader(2);  // "Score": a new column sorts ascending
    EXPECT_EQ(list.SortColumn, ceScore);
    EXPECT_EQ(firstCodes(), QStringLiteral("30,50,90"));
    clickHeader(2);  // the same column again: descending
    EXPECT_EQ(firstCodes(), QStringLiteral("90,50,30"));
    clickHeader(0);  // the row-number column sorts nothing
    EXPECT_EQ(firstCodes(), QStringLiteral("90,50,30"));
    // The header with the sort glyph paints (narrow and wide sort columns).
    grid.setColumnWidth(2, 12);
    EXPECT_FALSE(header->grab().isNull());
    grid.setColumnWidth(2, 90);
    EXPECT_FALSE(header->grab().isNull());
    // A column moved during the press does not also sort on its release.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
    header->moveSection(3, 2);
    scoreCol = 3;  // the moved column now stands before the scores
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
    EXPECT_EQ(list.SortColumn, ceScore);
    EXPECT_FALSE(list.SortAscending);
    EXPECT_EQ(firstCodes(), QStringLiteral("90,50,30"));

    // "Hide Candidate" hides the candidate of the current row (in sort order) and logs it;
    // "Unhide All Candidates" brings it back.
    const auto& log = window->Doc().FileInfo.PROCESSLOG;
    grid.MoveToCell(1, 2);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Candidate));
        EXPECT_FALSE(FindAction(*menu, QStringLiteral("Unhide All Candidates"))->isEnabled());
        FindAction(*menu, QStringLiteral("Hide Candidate"))->trigger();
    }
    // The refresh after hiding scores the candidates again (these have no lines: the engine
    // scores them all alike), so only the rows tell which one went.
    ASSERT_NE(list.PDFNoItems(101), nullptr);
    EXPECT_TRUE(list.PDFNoItems(101)->Hidden);  // the second row
    EXPECT_FALSE(list.PDFNoItems(102)->Hidden);
    EXPECT_EQ(grid.RowCount(), 3);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Hide candidate;", 0), 0u);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Candidate));
        FindAction(*menu, QStringLiteral("Unhide All Candidates"))->trigger();
    }
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(log.back().rfind("Unhide all candidates;", 0), 0u);
    // Delete on the list hides the candidate of the current row as "Hide Candidate" does (the
    // rows stand in the order of the new scores now).
    grid.MoveToCell(1, 2);
    ASSERT_GE(panes.CurrentCandidateIndex(), 0);
    const auto current = list.Items(panes.CurrentCandidateIndex()).PDFNumber;
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_NE(list.PDFNoItems(current), nullptr);
    EXPECT_TRUE(list.PDFNoItems(current)->Hidden);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(log.back().rfind("Hide candidate;", 0), 0u);

    for (QMdiSubWindow* w : area.subWindowList()) qobject_cast<DocumentWindow*>(w->widget())->Controller().Doc().Modified = false;
    area.closeAllSubWindows();
}

// A click on a header reorders the candidates and the candidate selected stays selected, also
// the one the fill selected without a click: the grid, the graphs that show the selected
// candidate and Enter's card (the current row's candidate) name the same one. Hiding a candidate
// (and showing all again) scores them anew: the list stands in score order, highest first, and
// the header's sort mark, drawn from the list's sort, says so.
TEST(ListPanesView, SortingKeepsTheSelectedCandidateAndARescoreSortsByScore) {
    test::WindowEnvironment env;
    MdiScreen screen;
    QMdiArea& area = screen.area;
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(area, window);
    sub->show();
    ListPanesView& panes = window->Panes();
    TColCandidate& list = window->Controller().Doc().Candidates;
    for (const auto& [number, score] : {std::pair{101, 0.5}, std::pair{102, 0.3}, std::pair{103, 0.9}}) {
        auto c = std::make_unique<TCandidate>();
        c->PDFNumber = number, c->Score = score;
        list.Add(std::move(c));
    }
    window->Controller().Matching().SearchMatchDocumentChanged();
    window->Docking().ShowListPage(PaneId::PatternList);
    panes.FillCandidateList();
    TSortGrid& grid = panes.Grid(ListKind::Candidate);
    QHeaderView* header = grid.horizontalHeader();
    const auto clickHeader = [&](int col) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, 5));
    };
    const auto selected = [&] {
        const std::int32_t index = panes.CurrentCandidateIndex();
        return index >= 0 ? list.Items(index).PDFNumber : -1;
    };
    std::vector<std::int32_t> announced;
    QObject::connect(&panes, &ListPanesView::SelectedCandidateChanged, [&] { announced.push_back(selected()); });
    ASSERT_EQ(grid.Row(), 1);
    ASSERT_EQ(selected(), 101);  // the fill's choice, no click
    clickHeader(2);              // "Score" ascending: 102, 101, 103
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(selected(), 101);
    // A candidate clicked stays selected through the other direction.
    grid.MoveToCell(1, 3);
    ASSERT_EQ(selected(), 103);
    clickHeader(2);  // descending: 103, 101, 102
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(selected(), 103);
    for (std::int32_t number : announced) EXPECT_EQ(number, 103);  // only the click announced one

    // Sorted by the reference codes, then a candidate hidden: the re-score's order and its mark.
    clickHeader(1);
    ASSERT_EQ(list.SortColumn, ceRefCode);
    ASSERT_TRUE(list.SortAscending);
    grid.MoveToCell(1, 1);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Candidate));
        FindAction(*menu, QStringLiteral("Hide Candidate"))->trigger();
    }
    EXPECT_EQ(list.SortColumn, ceScore);
    EXPECT_FALSE(list.SortAscending);
    clickHeader(1);  // the codes again: a new column, ascending
    ASSERT_EQ(list.SortColumn, ceRefCode);
    {
        std::unique_ptr<QMenu> menu(panes.CreatePopup(ListKind::Candidate));
        FindAction(*menu, QStringLiteral("Unhide All Candidates"))->trigger();
    }
    EXPECT_EQ(list.SortColumn, ceScore);
    EXPECT_FALSE(list.SortAscending);
    EXPECT_EQ(grid.RowCount(), 4);

    for (QMdiSubWindow* w : area.subWindowList()) qobject_cast<DocumentWindow*>(w->widget())->Controller().Doc().Modified = false;
    area.closeAllSubWindows();
}

// The peak list paints the peak table after "Edit Peak Parameters" closed with OK on row 2 of a
// list at its top (the list is refilled and keeps its place), and after a click and wheel
// scrolls that follow: every row in view is drawn as the grid holds it, with its own number
// beside its own peak, none twice and none left out.
TEST(ListPanesView, ThePeakListPaintsItsRowsAfterAnEditAndAScroll) {
    test::WindowEnvironment env;
    MdiScreen screen;
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    QMdiSubWindow* sub = DocumentWindow::AddToArea(screen.area, window);
    sub->resize(1000, 700);
    sub->show();
    Document& doc = window->Controller().Doc();
    TMeasurementParameter& scan = doc.Scans[0];
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.1f;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 69.9f;
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 600;
    scan.IOBS.assign(600, 50);
    scan.IMINORG = scan.IMAXORG = 50;
    TPeakTable& t = *doc.PeakTable;
    for (int k = 0; k < 60; ++k) {
        const std::int32_t i = ++t.NOOFPEAKS;
        t.TWOTHETA[i] = 11.0f + static_cast<float>(k) * 0.9f, t.PEAKHEIGHT[i] = 100.0f + static_cast<float>(k);
        t.FWHM[i] = 0.1f, t.AREA[i] = 10, t.ALPHA2[i] = 1, t.SOURCE[i] = kPeakOriginPeakSearch;
    }
    window->DocumentChanged();
    window->Docking().ShowListPage(PaneId::PeakList);
    TSortGrid& grid = window->Panes().Grid(ListKind::Peak);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.area));
    ASSERT_EQ(grid.RowCount() - 1, 60);
    ASSERT_GT(grid.viewport()->height(), 4 * grid.rowHeight(0)) << "the list shows a page of rows";
    ExpectListPaintedAsTheTable(grid, t, "filled");

    // Row 2 of the list at its top, Enter: the dialog's OK edits the peak and refills the list.
    grid.setFocus();
    grid.selectRow(1);
    ASSERT_EQ(grid.verticalScrollBar()->value(), 0);
    bool answered = false;
    test::OnNextModal([&answered](QWidget* modal) {
        auto* edit = test::Expect<EditPeakParametersDialog>(modal);
        if (edit == nullptr) return;
        answered = true;
        TRealEdit* height = edit->Edit(EditPeakParametersDialog::fHeight);
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "250");
        for (QPushButton* b : edit->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) return b->click();
        edit->reject();
    });
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(answered);
    ASSERT_EQ(doc.UndoStack[0].Caption, "Edit Peak Parameters");
    EXPECT_FLOAT_EQ(t.PEAKHEIGHT[2], 250);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    ExpectListPaintedAsTheTable(grid, t, "edited");

    // A click on row 5, then the wheel, three rows a notch, down and back up.
    QWidget& viewport = *grid.viewport();
    const QPoint row5(40, grid.rowViewportPosition(4) + grid.rowHeight(4) / 2);
    QTest::mouseClick(&viewport, Qt::LeftButton, Qt::NoModifier, row5);
    EXPECT_EQ(grid.Row(), 5);
    ExpectListPaintedAsTheTable(grid, t, "clicked");
    Wheel(viewport, row5, 1);
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    ExpectListPaintedAsTheTable(grid, t, "scrolled");
    Wheel(viewport, row5, 3);
    ExpectListPaintedAsTheTable(grid, t, "scrolled-further");
    Wheel(viewport, row5, -2);
    ExpectListPaintedAsTheTable(grid, t, "scrolled-back");
    doc.Modified = false;
}


}  // namespace
}  // namespace qv
