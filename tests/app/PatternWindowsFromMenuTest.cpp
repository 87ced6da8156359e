// The reference-pattern windows reached from the Reference Patterns menu and the pattern and
// candidate popups, driven offscreen on CORUNDUM.RD against a copy of the example database (so
// that adding, deleting and changing patterns touch no shared file): retrieving by code and by
// text with undo, the busy document, the find window, the lines viewer, RIR, user patterns and
// deletion, and the windows going with their document.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/EnginePeaks.h"
#include "../common/EventLoopWait.h"
#include "ShellFixture.h"
#include "MenuCommands.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/Paths.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/ReferencePatternCommands.h"
#include "ui/refdb/EditRestrictionsDialog.h"
#include "ui/graphics/ViewTabBar.h"

namespace qv::test {
namespace {

// Runs Step on the modal dialog of type T once it shows (the next event-loop turn).
template <class T>
void OnModal(std::function<void(T&)> Step) {
    QTimer::singleShot(0, [Step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Step(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

std::vector<std::string> Codes(const Document& doc) {
    std::vector<std::string> codes;
    for (const TAcceptedPattern& item : doc.SearchParameter.Patterns) codes.push_back(item.Pattern->GetReferenceCode());
    return codes;
}

bool Logged(const Document& doc, const std::string& text) {
    for (const std::string& line : doc.FileInfo.PROCESSLOG)
        if (line.rfind(text, 0) == 0) return true;
    return false;
}

class PatternWindowsFromMenu : public ShellFixture {
protected:
    PatternWindowsFromMenu() {
        std::filesystem::copy(ProgramFolder() + "ExampleDb", config_.Path("db"), std::filesystem::copy_options::recursive);
        GetUserSettings().DatabasePath = config_.Path("db/");
        GetUserSettings().AllowDatabaseModification = true;
        main_ = std::make_unique<TfrmMain>();
    }
    ~PatternWindowsFromMenu() override {
        for (DocumentWindow* w : main_->DocumentWindows()) w->Controller().Doc().Modified = false;
        main_->MdiArea().closeAllSubWindows();
    }

    DocumentWindow& Open() {
        main_->show();
        main_->OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* w = main_->ActiveDocumentWindow();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    TReferenceDatabase& Database() { return main_->ProgramWorkspace().Database(); }

    std::unique_ptr<TfrmMain> main_;
};

TEST_F(PatternWindowsFromMenu, RetrieveByCodeLoadsOnlyValidRowsAndUndoes) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    Trigger(*main_, "actLoadRefPatByNumber");
    SearchByNumberWindow* window = w.PatternCommands().CodeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The whole title shows: the window is as wide as the title in a title bar's bold face and
    // the title bar's icon and buttons (some 100 pixels).
    EXPECT_EQ(window->windowTitle(), "Retrieve Patterns by Reference Code");
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(window->frameGeometry().width(), QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 100);
    EXPECT_TRUE(doc.Busy());
    EXPECT_FALSE(window->LoadButton()->isEnabled());
    main_->Commands().UpdateAll();
    EXPECT_FALSE(main_->Commands().Action("actLoadRefPatByNumber")->isEnabled());

    // A code typed into a cell is checked and normalised, and a row is added.
    QTableWidget* grid = window->Grid();
    grid->item(0, 1)->setText("90-0-1");
    EXPECT_EQ(grid->item(0, 1)->text(), "90-000-0001");
    EXPECT_EQ(grid->rowCount(), 3);
    grid->item(1, 1)->setText("1234567");
    EXPECT_EQ(grid->rowCount(), 3);
    notifier_.Clear();
    window->cmdLoadClick();
    EXPECT_TRUE(doc.SearchParameter.Patterns.empty());
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"1234567 is not a valid Reference code."});

    grid->item(1, 1)->setText("900000002");
    window->cmdLoadClick();
    EXPECT_EQ(Codes(doc), (std::vector<std::string>{"90-000-0001", "90-000-0002"}));
    EXPECT_TRUE(Logged(doc, "Load patterns by number;"));
    EXPECT_EQ(doc.UndoStack[0].Caption, "Load Patterns");

    window->reject();
    EXPECT_FALSE(doc.Busy());
    w.Controller().ExecuteUndo();
    EXPECT_TRUE(w.Controller().Doc().SearchParameter.Patterns.empty());
}

std::string Joined(const std::vector<std::string>& Texts) {
    std::string all;
    for (const std::string& t : Texts) all += t + "\n";
    return all;
}

// Enter while a code is still being typed into a cell loads every code the cells show, the typed
// one with them; a cell emptied before Enter is left out without a word about its old code.
TEST_F(PatternWindowsFromMenu, EnterLoadsTheCodeBeingTyped) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    Trigger(*main_, "actLoadRefPatByNumber");
    SearchByNumberWindow* window = w.PatternCommands().CodeWindow();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    std::vector<std::vector<std::string>> loads;
    QObject::connect(window, &SearchByNumberWindow::LoadRequested, window,
                     [&](const std::vector<std::string>& Codes) { loads.push_back(Codes); });
    QTableWidget* grid = window->Grid();
    const auto type = [&](int Row, const QString& Text, bool Clear = false) {
        QCoreApplication::processEvents();
        grid->setCurrentCell(Row, 1);
        const auto openEditor = [&]() -> QLineEdit* {
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) return e;
            return nullptr;
        };
        QLineEdit* editor = openEditor();
        if (editor == nullptr) {
            grid->editItem(grid->item(Row, 1));
            editor = openEditor();
        }
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr) return false;
        if (Clear) editor->clear();
        QTest::keyClicks(editor, Text);
        notifier_.Clear();
        const std::size_t before = loads.size();
        QTest::keyClick(editor, Qt::Key_Return);
        // The cell takes the typed text and Load runs, each a call the key posted to the event loop.
        QCoreApplication::processEvents();
        return loads.size() > before || !notifier_.MessageTexts().empty();
    };
    const auto messages = [&] { return Joined(notifier_.MessageTexts()); };

    grid->item(0, 1)->setText("90-0-1");
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_TRUE(type(1, "900000002"));
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(Codes(doc), (std::vector<std::string>{"90-000-0001", "90-000-0002"}));
    EXPECT_EQ(grid->item(1, 1)->text(), "90-000-0002");
    // Whatever the event loop still holds of the closed editor changes nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->item(1, 1)->text(), "90-000-0002");
    EXPECT_EQ(messages(), "");

    // Again on an empty pattern list (a second load would ask how to combine the lists).
    window->reject();
    w.Controller().ExecuteUndo();
    ASSERT_TRUE(doc.SearchParameter.Patterns.empty());
    Trigger(*main_, "actLoadRefPatByNumber");
    ASSERT_TRUE(window->isVisible());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    grid->item(0, 1)->setText("90-0-1");

    // A refused code emptied again before Enter: no warning, the other code loads.
    grid->item(1, 1)->setText("1234567");
    ASSERT_TRUE(type(1, "", true));
    EXPECT_EQ(messages(), "");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back(), std::vector<std::string>{"90-000-0001"});

    // A refused code typed and Enter: its warning once, nothing loaded.
    window->reject();
    w.Controller().ExecuteUndo();
    Trigger(*main_, "actLoadRefPatByNumber");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    grid->item(0, 1)->setText("90-0-1");
    const std::size_t loaded = loads.size();
    ASSERT_TRUE(type(1, "1234567"));
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"1234567 is not a valid Reference code."});
    EXPECT_EQ(loads.size(), loaded);
    window->reject();
}

// A pattern-retrieval window keeps the document busy, yet the analyze and pattern views stay
// open to the View menu and to the view tabs; the find window alone leaves them shut.
TEST_F(PatternWindowsFromMenu, AnalyzeAndPatternViewsStayOpenBesideARetrievalWindow) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ViewTabBar& tabs = *w.Graphics().Tabs();
    const auto clickTab = [&](int Tab) { QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(Tab).center()); };
    for (const char* retrieve : {"actLoadRefPatByNumber", "actLoadRefPatByString", "actRestrictions"}) {
        SCOPED_TRACE(retrieve);
        if (doc.SearchParameter.Patterns.empty()) {
            Trigger(*main_, "actLoadRefPatByNumber");
            w.PatternCommands().CodeWindow()->Grid()->item(0, 1)->setText("90-0-1");
            w.PatternCommands().CodeWindow()->cmdLoadClick();
            w.PatternCommands().CodeWindow()->reject();
        }
        ASSERT_TRUE(doc.HasVisiblePatterns());
        ASSERT_FALSE(doc.Busy());
        w.Graphics().SetView(kViewAnalyze);
        Trigger(*main_, retrieve);
        ASSERT_TRUE(doc.Busy());
        Trigger(*main_, "actSetPatternView");
        EXPECT_EQ(doc.Views.MainView, kViewPattern);
        Trigger(*main_, "actSetAnalyzeView");
        EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
        EXPECT_TRUE(tabs.TabEnabled(5));
        clickTab(5);
        EXPECT_EQ(doc.Views.MainView, kViewPattern);
        clickTab(4);
        EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
        // Closing the window ends the busy state.
        if (SearchByNumberWindow* code = w.PatternCommands().CodeWindow(); code && code->isVisible()) code->reject();
        if (FreeTextSearchWindow* text = w.PatternCommands().TextWindow(); text && text->isVisible()) text->reject();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<EditRestrictionsDialog*>(top); editor && editor->isVisible())
                editor->findChild<QPushButton*>("cmdClose")->click();
        EXPECT_TRUE(RunEventLoopUntil([&] { return !doc.Busy(); }));
        EXPECT_FALSE(doc.ModelessDialogOpen());
    }
    // The find window is no retrieval window: the views wait until it closes.
    w.PatternCommands().PopupCommand(ListKind::Pattern, "Find...");
    ASSERT_TRUE(doc.Busy());
    main_->Commands().UpdateAll();
    EXPECT_FALSE(main_->Commands().Action("actSetPatternView")->isEnabled());
    EXPECT_FALSE(tabs.TabEnabled(5));
    clickTab(5);
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    w.PatternCommands().FindWindow()->reject();
    EXPECT_FALSE(doc.Busy());
}

TEST_F(PatternWindowsFromMenu, TextSearchLoadsAndTheFindWindowWalksThePatternList) {
    DocumentWindow& w = Open();
    Trigger(*main_, "actLoadRefPatByString");
    FreeTextSearchWindow* text = w.PatternCommands().TextWindow();
    ASSERT_NE(text, nullptr);
    text->TextBox()->setEditText("   ");
    EXPECT_FALSE(text->LoadButton()->isEnabled());
    text->TextBox()->setEditText("qua");
    ASSERT_TRUE(text->LoadButton()->isEnabled());
    text->cmdLoadClick();
    const Document& doc = w.Controller().Doc();
    ASSERT_FALSE(doc.SearchParameter.Patterns.empty());
    bool quartz = false;
    for (const TAcceptedPattern& item : doc.SearchParameter.Patterns) quartz = quartz || item.Pattern->GetMineralName() == "Quartz";
    EXPECT_TRUE(quartz);
    EXPECT_TRUE(Logged(doc, "Load patterns by text search;"));
    EXPECT_EQ(text->TextBox()->count(), 1);
    // No match: the database's message, nothing loaded.
    const std::size_t loaded = doc.SearchParameter.Patterns.size();
    notifier_.Clear();
    text->TextBox()->setEditText("zzzzqqq");
    text->cmdLoadClick();
    EXPECT_EQ(doc.SearchParameter.Patterns.size(), loaded);
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_NE(notifier_.Messages(MsgKind::Error)[0].text.find("No pattern found with"), std::string::npos);
    text->reject();
    EXPECT_FALSE(doc.Busy());

    // Find... of the pattern popup: the title names the list, a hit selects its row.
    w.PatternCommands().PopupCommand(ListKind::Pattern, "Find...");
    FindPatternWindow* find = w.PatternCommands().FindWindow();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), "Find Text in Pattern List");
    EXPECT_TRUE(doc.Busy());
    find->TextBox()->setEditText("quartz");
    find->FindNext();
    const TSortGrid& grid = w.Panes().Grid(ListKind::Pattern);
    ASSERT_GE(grid.Row(), 1);
    EXPECT_EQ(doc.SearchParameter.Patterns[static_cast<std::size_t>(grid.Row() - 1)].Pattern->GetMineralName(), "Quartz");
    notifier_.Clear();
    find->TextBox()->setEditText("xyz");
    find->FindNext();
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"\"xyz\" not found"});
    find->reject();
    EXPECT_FALSE(doc.Busy());
}

TEST_F(PatternWindowsFromMenu, LinesViewerFollowsTheListAndGivesBackTheDefaultButtons) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    Trigger(*main_, "actLoadRefPatByNumber");
    SearchByNumberWindow* byCode = w.PatternCommands().CodeWindow();
    byCode->Grid()->item(0, 1)->setText("90-0-1");
    byCode->cmdLoadClick();
    byCode->reject();
    ASSERT_EQ(doc.SearchParameter.Patterns.size(), 1u);
    w.Panes().Grid(ListKind::Pattern).MoveToCell(1, 1);

    w.PatternCommands().PopupCommand(ListKind::Pattern, "Analyze Pattern Lines...");
    PatternLinesWindow* lines = w.PatternCommands().LinesWindow();
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(lines->isVisible());
    const int rows = doc.SearchParameter.Patterns[0].Pattern->GetNoOfLines() + 1;
    EXPECT_EQ(lines->windowTitle(), "Reference Pattern: 90-000-0001");
    EXPECT_EQ(lines->Grid()->rowCount(), rows);
    EXPECT_FALSE(lines->OkButton()->isVisible());
    EXPECT_EQ(lines->CancelButton()->text(), "Close");

    // The pattern goes from the list: the window keeps its own copy and is refreshed safely.
    w.Controller().Matching().RemoveAllPatterns();
    EXPECT_EQ(lines->Grid()->rowCount(), rows);
    EXPECT_EQ(lines->windowTitle(), "Reference Pattern: 90-000-0001");
    lines->CancelButton()->click();
    EXPECT_TRUE(lines->OkButton()->isVisibleTo(lines));
    EXPECT_EQ(lines->CancelButton()->text(), "Cancel");
}

TEST_F(PatternWindowsFromMenu, ModifyRIRDeleteAndAddChangeTheDatabaseCopy) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    Trigger(*main_, "actLoadRefPatByNumber");
    w.PatternCommands().CodeWindow()->Grid()->item(0, 1)->setText("90-0-1");
    w.PatternCommands().CodeWindow()->cmdLoadClick();
    w.PatternCommands().CodeWindow()->reject();
    ASSERT_EQ(doc.SearchParameter.Patterns.size(), 1u);
    w.Panes().Grid(ListKind::Pattern).MoveToCell(1, 1);

    // A negative RIR is refused with its message and closes the dialog, storing nothing; a value
    // above 100 is cut to 100 when the field is left (as a click on OK does); 2.5 is stored.
    const auto modify = [&](const std::function<void(ModifyRIRDialog&)>& typing) {
        bool closed = false;
        OnModal<ModifyRIRDialog>([&](ModifyRIRDialog& d) {
            typing(d);
            d.cmdOKClick();
            closed = !d.isVisible();
        });
        w.PatternCommands().PopupCommand(ListKind::Pattern, "Modify RIR...");
        return closed;
    };
    notifier_.Answer(mbYes);
    EXPECT_TRUE(modify([](ModifyRIRDialog& d) { d.Edit()->SetValue(-1); }));
    EXPECT_EQ(notifier_.Messages(MsgKind::Error).at(0).text, "The RIR value must be larger than 0.0");
    EXPECT_FLOAT_EQ(Database().GetPatternByCode("90-000-0001").GetRIR(), 0);
    std::string shownAbove;
    notifier_.Answer(mbYes);
    EXPECT_TRUE(modify([&](ModifyRIRDialog& d) {
        d.Edit()->setText("150");
        d.Edit()->Reformat();
        shownAbove = d.Edit()->text().toStdString();
    }));
    EXPECT_EQ(shownAbove, "100.00");
    EXPECT_FLOAT_EQ(Database().GetPatternByCode("90-000-0001").GetRIR(), 100);
    notifier_.Answer(mbYes);
    EXPECT_TRUE(modify([](ModifyRIRDialog& d) { d.Edit()->SetValue(2.5); }));
    EXPECT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_FLOAT_EQ(doc.SearchParameter.Patterns[0].Pattern->GetRIR(), 2.5f);
    EXPECT_FLOAT_EQ(Database().GetPatternByCode("90-000-0001").GetRIR(), 2.5f);
    EXPECT_EQ(Database().GetPatternByCode("90-000-0001").GetStatusFlags() & 4u, 4u);

    // Delete User Pattern from Database...: "90-0-2" and the nine digits name the same pattern.
    notifier_.Clear();
    notifier_.Answer(mbYes);
    OnModal<DeleteReferencePatternDialog>([](DeleteReferencePatternDialog& d) {
        d.Edit()->setText("90-0-2");
        d.cmdOKClick();
    });
    Trigger(*main_, "actDeleteUserPatFromDB");
    EXPECT_EQ(Database().GetPatternByCode("900000002").GetStatusFlags() & 2u, 2u);
    EXPECT_EQ(notifier_.MessageTexts().at(0), "You really want to delete Reference Pattern: 90-000-0002 from the database?");

    // Add User Pattern to Database...: the document's peaks become a new pattern.
    AddEnginePeaks(doc.Scans[0], doc.Options, *doc.PeakTable);
    w.DocumentChanged();
    const std::int32_t before = Database().GetNoOfPatterns();
    notifier_.Clear();
    notifier_.Answer(mbYes);
    OnModal<EditReferencePatternDialog>([](EditReferencePatternDialog& d) {
        d.NameEdit()->setText("My corundum");
        d.FormulaEdit()->setText("Al2O3");
        d.SpaceGroup()->setEditText("r -3 c");
        d.cmbSpaceGroupExit();
        d.cmdOKClick();
    });
    Trigger(*main_, "actAddUserPattern");
    ASSERT_EQ(Database().GetNoOfPatterns(), before + 1);
    const TReferencePattern& added = Database().GetPatternByRecord(before + 1);
    EXPECT_EQ(added.GetCommonName(), "My corundum");
    EXPECT_EQ(added.GetSpaceGroup(), "R -3 C");
    EXPECT_EQ(added.GetSpaceGroupNumber(), 167);
    EXPECT_TRUE(added.IsUserPattern());
    EXPECT_GT(added.GetNoOfLines(), 10);
}

// Space and Insert toggle the selected pattern's visibility, Delete removes it (one undo step).
TEST_F(PatternWindowsFromMenu, KeysOnThePatternGrid) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    Trigger(*main_, "actLoadRefPatByNumber");
    SearchByNumberWindow* byCode = w.PatternCommands().CodeWindow();
    byCode->Grid()->item(0, 1)->setText("90-0-1");
    byCode->Grid()->item(1, 1)->setText("90-0-2");
    byCode->cmdLoadClick();
    byCode->reject();
    ASSERT_EQ(doc.SearchParameter.Patterns.size(), 2u);
    TSortGrid& grid = w.Panes().Grid(ListKind::Pattern);
    grid.MoveToCell(1, 2);
    grid.selectRow(1);
    const bool visible = doc.SearchParameter.Patterns[1].VISIBLE;
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_NE(doc.SearchParameter.Patterns[1].VISIBLE, visible);
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(doc.SearchParameter.Patterns[1].VISIBLE, visible);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(Codes(doc), std::vector<std::string>{"90-000-0001"});
    EXPECT_EQ(doc.UndoStack[0].Caption, "Remove Pattern");
}

// Closing a document closes the windows working on it first.
TEST_F(PatternWindowsFromMenu, WindowsGoWithTheirDocument) {
    DocumentWindow& w = Open();
    Trigger(*main_, "actLoadRefPatByNumber");
    QPointer<QWidget> byCode = w.PatternCommands().CodeWindow();
    w.PatternCommands().PopupCommand(ListKind::Candidate, "Find...");
    QPointer<QWidget> find = w.PatternCommands().FindWindow();
    ASSERT_TRUE(byCode && find);
    w.Controller().Doc().Modified = false;
    w.Controller().Doc().End(DocumentActivity::PatternWindow);  // the close itself is not refused here
    main_->MdiArea().closeAllSubWindows();
    EXPECT_TRUE(RunEventLoopUntil([&] { return byCode.isNull() && find.isNull(); }));
}

}  // namespace
}  // namespace qv::test
