/*
 * Drives the bars' Qt side with real widgets and simulated input: timers, the hint window, dock
 * sites, the key and mouse filter, and the process object that installs the filter and the hint
 * window. In the filter tests QTest sends input to a widget, BarEventFilter sees it first, and
 * RecordingBars counts what the filter asks of the bars; the tests compare that with what the
 * widget or a QAction received. The library's ActiveBarWindow is the shared state: entering menu
 * mode sets it, Escape or closing the chain clears it. The fixture activates its window and
 * focuses the edit before it creates the filter.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/NoBarInput.h"
#include "common/EventLoopWait.h"
#include "bars/Bars.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/BarHintWidget.h"
#include "ui/bars/QtBarFonts.h"
#include "ui/bars/BarProcess.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv {
namespace {

// The 30 ms timer marks the end of the wait. By then the 10 ms timers have been due, so the
// stopped one had its chance to fire, and a repeating one would have had time to count past 1.
TEST(BarTimers, FireOnceAndNotWhenStopped) {
    BarTimers timers;
    int fired = 0, stopped = 0;
    timers.StartTimer(10, [&] { ++fired; });
    const int id = timers.StartTimer(10, [&] { ++stopped; });
    // Stopped before the event loop has run, so the callback cannot have been called yet.
    timers.StopTimer(id);
    int last = 0;
    timers.StartTimer(30, [&] { ++last; });  // due after the others
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return last == 1; }));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stopped, 0);
}

// The test chooses the selected item and the cursor position. With a null item the last field is
// false, which stands for no selection.
struct OneItemEnvironment : BarHintEnvironment {
    TuxBarItem* item = nullptr;
    BarPoint cursor;
    Selected SelectedItemControl(const TuxBarManager&) const override { return {item, false, item != nullptr}; }
    BarPoint CursorPos() const override { return cursor; }
};

TEST(BarHintWidget, ShowsTheHintWithoutTakingTheFocus) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    BarLibrary lib;
    TuxBarManager m(lib, &window);
    m.ShowShortCutInHint = true;
    TuxBarItem& open = m.AddItem("Open");
    // The hint shows the part before the bar, followed by the shortcut because ShowShortCutInHint
    // is on: "Open (Ctrl+O)".
    open.Hint = "Open|Opens a document";
    open.SetShortCut(scCtrl | 'O');
    BarTimers timers;
    BarHintWidget hint;
    OneItemEnvironment env;
    env.item = &open;
    // Positions are taken relative to the work area, so a desktop panel at the top or left of the
    // screen does not upset the expected numbers.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    env.cursor = {area.left() + 40, area.top() + 60};
    BarHints hints(lib, timers, hint, env);

    hints.UpdateHint(m, true);
    EXPECT_FALSE(hint.isVisible());  // the second of rest has not passed
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return hint.isVisible(); }));
    EXPECT_EQ(hint.Text(), "Open (Ctrl+O)");
    // The hint keeps the cursor's x and sits 20 px below it: 60 + 20 = 80 from the top of the work
    // area.
    EXPECT_EQ(hint.pos(), QPoint(area.left() + 40, area.top() + 80));
    EXPECT_TRUE(hint.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(hint.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The window and the edit were active and focused before the hint appeared and must still be
    // so, or typing would be interrupted by a hint.
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // Near the bottom of the work area the hint sits 50 px above the point below the cursor.
    env.cursor = {area.left() + 40, area.bottom() - 5};
    hints.UpdateHint(m, true);  // shown: moves at once
    // The point below the cursor is bottom - 5 + 20, which is bottom + 15 and outside the work
    // area. Taking off 50 puts the hint at bottom - 35.
    EXPECT_EQ(hint.y(), area.bottom() - 5 + 20 - 50);
    EXPECT_EQ(hint.font(), QToolTip::font());  // the system's font while the manager uses it
    env.item = nullptr;
    // Losing the item hides the hint within the call; the next hint therefore has to wait for its
    // delay again.
    hints.UpdateHint(m, false);
    EXPECT_FALSE(hint.isVisible());

    // A font of the manager's own: the hint shows in it.
    BarFont own = m.Font();
    own.Name = "Serif";
    own.Height = -17;
    m.SetFont(own);
    // Setting a font has to switch the system font off; the two font checks below would otherwise
    // compare against the wrong font.
    ASSERT_FALSE(m.UseSystemFont);
    env.item = &open;
    hints.UpdateHint(m, true);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return hint.isVisible(); }));
    // Compared through ToQFont and not with the literal values, so the test holds to the same
    // conversion from BarFont as the hint.
    EXPECT_EQ(hint.font().family(), ToQFont(m.Font()).family());
    EXPECT_EQ(hint.font().pixelSize(), ToQFont(m.Font()).pixelSize());
}

// Sites that no layout places, straight on a top-level window, follow its size along their
// edges (the top and bottom ones across, the left and right ones between them); each paints the
// manager's dock colour, and its sunken border while it has one.
TEST(BarDockSiteWidget, SitesWithoutALayoutFollowTheirWindowAndPaintTheDockColour) {
    QWidget window;
    BarLibrary lib;
    TuxBarManager m(lib, &window);
    TuxBars& bars = m.Bars();
    auto* top = new BarDockSiteWidget(bars.EdgeSite(dsTop), &window);
    auto* left = new BarDockSiteWidget(bars.EdgeSite(dsLeft), &window);
    auto* bottom = new BarDockSiteWidget(bars.EdgeSite(dsBottom), &window);
    // Tells the manager which widget hosts a dock control. The top site alone is answered, the
    // others give null, so the bar of this test can be placed only at the top.
    InstallToolbarWindows(
        m, [top](TuxDockControl* S) -> QWidget* { return S == &top->Site() ? top : nullptr; }, &window);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A bar gives the top site its thickness.
    TuxBar& bar = m.AddBar("Bar");
    auto& button = m.Add<TuxBarButton>("B", 0);
    button.SetCaption("B");
    bar.ItemLinks().Add().SetItem(&button);
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    // The site's thickness follows from the bar's layout, which may come later through the event
    // loop. It is read afterwards and not fixed, because it depends on the fonts in use.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return top->height() > 0; }));
    const int th = top->height();

    window.resize(600, 350);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return top->width() == 600; }));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 600, th));
    // A site without bars has no thickness: the bottom one lies at y = 350 with height 0, across
    // the full width.
    EXPECT_EQ(bottom->geometry(), QRect(0, 350, 600, 0));
    // The left site begins below the top one and ends at the bottom one, so its height is 350 -
    // th; being empty, its width is 0.
    EXPECT_EQ(left->geometry(), QRect(0, th, 0, 350 - th));

    // The manager's dock colour, and its sunken border at the site's edge.
    m.SetDockColor({12, 34, 56});
    // A spot near the right end at half height, well clear of the single short button, where the
    // site's own background shows.
    const QPoint free(top->width() - 5, th / 2);
    EXPECT_EQ(top->grab().toImage().pixelColor(free), QColor(12, 34, 56));
    m.SetSunkenBorder(true);
    const QImage bordered = top->grab().toImage();
    // With the border on, the first pixel row takes the palette's dark colour while the spot
    // inside keeps the dock colour.
    EXPECT_EQ(bordered.pixelColor(free.x(), 0).rgb(), top->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(bordered.pixelColor(free), QColor(12, 34, 56));
    bar.SetVisible(false);
    // The sites refer to edge sites that belong to the manager's bars. The window is declared
    // first and would delete its children only after the manager is gone, so they are deleted here
    // by hand.
    delete top;
    delete left;
    delete bottom;
}

// The bar windows as the routing sees them: one main menu bar window and one toolbar.
struct RecordingBars : test::NoBarInput, BarWindowPort, BarLinksPort {
    // These pointers are not owned and are used unchecked, so a test fills them in before it sends
    // input.
    BarLibrary* lib = nullptr;
    TuxBarManager* manager = nullptr;
    TuxBarItem* save = nullptr;
    int menuMode = 0, ran = 0;
    TuxBarManager* KeystrokeManager() override { return manager; }
    // One object plays the bar list, the main menu window and the links, so whatever the routing
    // picks ends up in the same counters.
    std::vector<BarLinksPort*> Bars(TuxBarManager&) override { return {this}; }
    BarWindowPort* MainMenuWindow(TuxBarManager&) override { return this; }
    // window
    TuxBarManager& Manager() const override { return *manager; }
    // Pressing Escape leaves menu mode. Other keys are accepted and dropped, which is how a test
    // can see that they did not reach the edit.
    void KeyToMenu(bool Down, int Key) override {
        if (Down && Key == vkEscape) lib->ActiveBarWindow = nullptr;
    }
    bool SelectedIsEditing() const override { return false; }
    bool HasMouseCapture() const override { return false; }
    void ReleaseMouseCapture() override {}
    // Marks itself as the active bar window, as an open menu would be; the count shows how often
    // menu mode was asked for.
    void EnterMenuMode() override {
        ++menuMode;
        lib->ActiveBarWindow = this;
    }
    void CloseChain() override { lib->ActiveBarWindow = nullptr; }
    bool IsToolbar() const override { return false; }
    bool HasParentMenu() const override { return false; }
    // links
    bool IsMainMenu() const override { return true; }
    bool Visible() const override { return true; }
    // Compares with the item's current shortcut, so a test may change it midway. False means that
    // no item here holds the key.
    bool RunShortCut(int S) override {
        if (S != save->ShortCut()) return false;
        ++ran;
        return true;
    }
    int LinkCount() const override { return 1; }
    const TuxBarItem& LinkItem(int) const override { return *save; }
    bool IsSubItemLink(int) const override { return false; }
    int SelectedLink() const override { return -1; }
    void SelectLink(int) override {}
    void ClickLink(int, bool) override {}
};

// The filter is the last of the bar objects to be created and goes before the recorder, the
// manager and the library it works with.
struct FilterFixture : ::testing::Test {
    QWidget window;
    QMdiArea* mdi = new QMdiArea(&window);
    QLineEdit* edit = new QLineEdit;
    BarLibrary lib;
    TuxBarManager m{lib, &window};
    RecordingBars bars;
    std::unique_ptr<BarEventFilter> filter;
    QAction* saveAction = new QAction("Save", &window);
    int actionRuns = 0;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(mdi);
        QMdiSubWindow* sub = mdi->addSubWindow(edit);
        sub->show();
        TuxBarItem& save = m.AddItem("Save");
        save.SetCaption("&Save");
        save.SetShortCut(scCtrl | 'S');
        bars.lib = &lib;
        // Registers the recorder with the library as a bar control, next to handing it to the
        // filter as the input environment.
        lib.AddBarControl(&bars);
        bars.manager = &m;
        bars.save = &save;
        // The action holds the same Ctrl+S as the item, for the whole application, so a key that
        // reached both would show up in both counters.
        saveAction->setShortcut(QKeySequence("Ctrl+S"));
        saveAction->setShortcutContext(Qt::ApplicationShortcut);
        window.addAction(saveAction);
        QObject::connect(saveAction, &QAction::triggered, [this] { ++actionRuns; });
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        mdi->setActiveSubWindow(sub);
        edit->setFocus();
        // Created after the window is active and the edit has the focus, so the events of the
        // set-up do not pass through it.
        filter = std::make_unique<BarEventFilter>(lib, bars);
    }
};

// Ctrl+S has three possible takers here: the bar item, the action and the edit. Just the item may
// get it, and once.
TEST_F(FilterFixture, AShortcutRunsItsCommandOnce) {
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bars.ran, 1);
    EXPECT_EQ(actionRuns, 0);
    EXPECT_TRUE(edit->text().isEmpty());
    // A key no item holds reaches the edit; an Alt shortcut that is no accelerator of the bars
    // keeps working.
    QTest::keyClick(edit, Qt::Key_Q);
    EXPECT_EQ(edit->text(), "q");
    int altRuns = 0;
    auto* altAction = new QAction("Zoom", &window);
    altAction->setShortcut(QKeySequence("Alt+Z"));
    altAction->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(altAction);
    QObject::connect(altAction, &QAction::triggered, [&] { ++altRuns; });
    // The item's caption "&Save" gives the bars Alt+S. Alt+Z is not theirs, so the filter has to
    // let it through to the action.
    QTest::keyClick(edit, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(altRuns, 1);
    // Without the bars' filter the action's shortcut works as before.
    filter.reset();
    // The same key now runs the action, which shows that it was working before and that the filter
    // had kept the key from it.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(actionRuns, 1);
    EXPECT_EQ(bars.ran, 1);
}

TEST_F(FilterFixture, AFocusedEditorKeepsItsOwnKeysFromTheItemsShortcuts) {
    // An item holds Ctrl+A, which every edit box takes as "select all"; the editor wins.
    bars.save->SetShortCut(scCtrl | 'A');
    auto* text = new QTextEdit(QStringLiteral("abc"));
    auto* spin = new QSpinBox;
    spin->setRange(0, 999);
    spin->setValue(123);
    auto* button = new QPushButton(QStringLiteral("Go"));
    button->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(spin), static_cast<QWidget*>(button)})
        window.layout()->addWidget(w);
    edit->setText(QStringLiteral("abc"));
    // A spin box edits its text in an inner line edit, so the selection is read from there.
    auto* spinEdit = spin->findChild<QLineEdit*>();
    ASSERT_NE(spinEdit, nullptr);
    const struct {
        QWidget* focus;
        std::function<QString()> selected;
        QString all;
    } editors[] = {
        {edit, [this] { return edit->selectedText(); }, QStringLiteral("abc")},
        {text, [text] { return text->textCursor().selectedText(); }, QStringLiteral("abc")},
        {spin, [spinEdit] { return spinEdit->selectedText(); }, QStringLiteral("123")},
    };
    // The recorder's count is not reset between the editors, so a zero in the last pass covers the
    // earlier ones too.
    for (const auto& e : editors) {
        e.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return e.focus->hasFocus(); }));
        // Sent to the widget that holds the focus at this moment, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(e.selected(), e.all) << e.focus->metaObject()->className();
        EXPECT_EQ(bars.ran, 0) << e.focus->metaObject()->className();
    }
    // A widget that has no use for the key leaves it to the item.
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    // A push button does nothing with Ctrl+A, so the key falls to the item and the count goes from
    // 0 to 1.
    QTest::keyClick(button, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(bars.ran, 1);
}

TEST_F(FilterFixture, AltAloneEntersTheMainMenuAndEscLeavesIt) {
    // Nothing comes between press and release, which is what makes this Alt alone; the release
    // completes it.
    QTest::keyPress(edit, Qt::Key_Alt);
    QTest::keyRelease(edit, Qt::Key_Alt);
    EXPECT_EQ(bars.menuMode, 1);
    // The recorder has several base classes, so it is cast to the window port to compare the same
    // kind of pointer as the library returns.
    EXPECT_EQ(lib.GetActiveBarWindow(), static_cast<BarWindowPort*>(&bars));
    // In menu mode every key goes to the menu, none to the edit.
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(lib.GetActiveBarWindow(), nullptr);

    // Alt held across another key: no menu mode.
    QTest::keyPress(edit, Qt::Key_Alt);
    QTest::keyClick(edit, Qt::Key_Z, Qt::AltModifier);
    QTest::keyRelease(edit, Qt::Key_Alt);
    // Still 1 from the first Alt: the Z in between turned the second one into an ordinary key
    // combination.
    EXPECT_EQ(bars.menuMode, 1);
}

TEST_F(FilterFixture, ShiftF10OpensTheFocusedWidgetsContextMenuAtItsCurrentCell) {
    auto* table = new QTableWidget(4, 3);
    window.layout()->addWidget(table);
    // With this policy Qt reports a context menu request through the signal, position included,
    // instead of opening a menu.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    std::vector<QPoint> requests;
    QObject::connect(table, &QWidget::customContextMenuRequested, [&](const QPoint& p) { requests.push_back(p); });
    table->setCurrentCell(2, 1);
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }));

    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(requests.size(), 1u);
    // The keyboard gives no mouse position, so the menu is expected at the centre of the current
    // cell, row 2 and column 1.
    EXPECT_EQ(requests[0], table->visualRect(table->currentIndex()).center());
    EXPECT_EQ(bars.menuMode, 0);

    // Only Shift: with Ctrl too it is no menu key, and F10 alone still enters the main menu.
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_F10);
    EXPECT_EQ(requests.size(), 1u);
    // Two keys were sent and the count is 1: F10 alone entered the menu, the one with Ctrl and
    // Shift did not.
    EXPECT_EQ(bars.menuMode, 1);
}

TEST_F(FilterFixture, APressOnAnyWidgetOfAWindowClosesTheOpenMenusAsAPressOutsideDoes) {
    // The window itself, a child, and a child deep inside a document.
    auto* panel = new QWidget;
    // Keeps the panel, which has no content of its own, large enough for the click at (5, 5) to
    // land on it.
    panel->setMinimumSize(60, 40);
    window.layout()->addWidget(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && edit->isVisible(); }));
    for (QWidget* target : {static_cast<QWidget*>(&window), panel, static_cast<QWidget*>(edit)}) {
        SCOPED_TRACE(target->metaObject()->className());
        // The click of the previous pass closed the menu, so it is opened afresh for each target.
        bars.EnterMenuMode();
        ASSERT_EQ(lib.GetActiveBarWindow(), static_cast<BarWindowPort*>(&bars));
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(lib.GetActiveBarWindow(), nullptr);
    }
}

// Follows the filter and the hint window through the life of two managers: absent at first, there
// with the first manager, kept while one is left, and gone with the last.
TEST(BarProcess, TheFirstManagerInstallsTheFilterAndHintWindowTheLastRemovesThem) {
    RecordingBars bars;
    OneItemEnvironment hintSource;
    BarProcess process(bars, hintSource);
    BarLibrary& lib = process.Library();
    // The process owns the library, so the recorder can be given it only after the process exists.
    bars.lib = &lib;
    EXPECT_EQ(process.Filter(), nullptr);
    QWidget a, b;
    a.show();
    a.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
    // Held by pointer so that the test decides when each manager goes, the first one before the
    // second.
    auto first = std::make_unique<TuxBarManager>(lib, &a);
    ASSERT_NE(process.Filter(), nullptr);
    ASSERT_NE(process.HintWindow(), nullptr);
    EXPECT_EQ(lib.Hints, process.Hints());
    auto second = std::make_unique<TuxBarManager>(lib, &b);
    // Remembered to tell later that the same filter is still in place and has not been replaced by
    // a new one.
    BarEventFilter* filter = process.Filter();

    // The installed filter routes: Alt alone enters the main menu.
    TuxBarItem& save = first->AddItem("Save");
    bars.manager = first.get();
    bars.save = &save;
    lib.AddBarControl(&bars);
    QTest::keyPress(&a, Qt::Key_Alt);
    QTest::keyRelease(&a, Qt::Key_Alt);
    EXPECT_EQ(bars.menuMode, 1);
    // Taken out while the first manager still exists, since the recorder points at that manager
    // and its item.
    lib.RemoveBarControl(&bars);

    first.reset();
    // One manager is left, so the filter stays although the manager that brought it in is gone.
    EXPECT_EQ(process.Filter(), filter);
    second.reset();
    EXPECT_EQ(process.Filter(), nullptr);
    EXPECT_EQ(process.HintWindow(), nullptr);
    EXPECT_EQ(lib.Hints, nullptr);
    // The same Alt press and release as before now finds no filter, so the count stays at 1.
    QTest::keyPress(&a, Qt::Key_Alt);
    QTest::keyRelease(&a, Qt::Key_Alt);
    EXPECT_EQ(bars.menuMode, 1);
}

}  // namespace
}  // namespace qv
