// The main window's toolbars stay where the user puts them: a row arranged by dragging comes
// back after a restart, a bar shown from View > Toolbars comes below the menus, a double click on
// a grip floats the bar with its buttons and docks it again on its side, floating bars come up
// above the main window, a maximised document restores to a usable size, and the shortcut keys
// run only what the menus offer.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <ostream>

#include "../common/EventLoopWait.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/BarFrame.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "../common/ModalAnswers.h"
#include "app/MainWindowCustomizing.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/QtBarAction.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/document/DocumentWindow.h"

namespace qv::test {
namespace {

// A key pressed and released where the user's keys go: the focused widget, else the window.
void PressKey(QWidget& Main, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &Main, Key, Modifiers);
}

// The caption of a bar window's selected entry ("" when none).
std::string SelectedCaption(const TCustomuxBarControl& Window) {
    const TuxBarItemControl* c = Window.SelectedControl();
    return c != nullptr && c->Link != nullptr ? c->Link->Caption() : std::string();
}

// A button counting its clicks, with a shortcut.
TuxBarButton& ProbeButton(TuxBarManager& M, const std::string& Name, QKeyCombination Key, std::map<std::string, int>& Clicks) {
    auto& b = M.Add<TuxBarButton>(Name, 0);
    b.SetCaption(Name);
    b.SetShortCut(ShortCutOf(Key));
    b.OnClick.Run = [&Clicks, Name](void*) { ++Clicks[Name]; };
    return b;
}

// Where a bar's window stands as the user sees it: its side (dsNone: floating), its row on that
// side and its left (floating: its left and top on the screen).
struct BarPlace {
    int Side = dsNone;
    int Row = -1;
    int Left = 0, Top = 0;
    bool operator==(const BarPlace&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const BarPlace& P) {
    return Out << "{side " << P.Side << ", row " << P.Row << ", left " << P.Left << ", top " << P.Top << "}";
}

class BarPlacesTest : public ShellFixture {
protected:
    // Wide enough for the Standard and Display Toolbars on one row.
    static std::unique_ptr<TfrmMain> Shown() {
        auto main = ShownMainWindow(1500);
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        return main;
    }
    // The end of a run as the program has it: the settings file written, the store forgotten.
    static void Restart(std::unique_ptr<TfrmMain>& Main) {
        GetUserSettings().Version = "1.0d";  // this version's settings: nothing is reset
        Main.reset();
        SaveUserRegistry();
        ReleaseUserRegistry();
    }
    static TuxBarFrame* FrameOf(TfrmMain& Main, std::string_view Bar) {
        TuxBar* bar = Main.Bars().Bar(Bar);
        TuxBarQtWindow* w = bar != nullptr ? ToolbarWindowOf(*bar) : nullptr;
        return w != nullptr ? w->Frame() : nullptr;
    }
    // Every visible bar's place, by caption.
    static std::map<std::string, BarPlace> Places(TfrmMain& Main) {
        std::map<std::string, BarPlace> out;
        TuxBars& bars = Main.Bars().Manager().Bars();
        for (int i = 0; i < bars.Count(); ++i) {
            TuxBar& bar = bars.Items(i);
            TuxBarQtWindow* w = ToolbarWindowOf(bar);
            if (!bar.Visible() || w == nullptr || w->Frame() == nullptr) continue;
            TuxBarFrame* f = w->Frame();
            BarPlace p;
            if (f->isWindow()) {
                p.Left = f->x();
                p.Top = f->y();
            } else {
                for (TuxBarDockingStyle side : {dsLeft, dsTop, dsRight, dsBottom})
                    if (f->parentWidget() == Main.Bars().Site(side)) p.Side = side;
                p.Row = w->DockSite != nullptr ? w->DockSite->Find(*w).Row : -1;
                p.Left = p.Side == dsLeft || p.Side == dsRight ? f->y() : f->x();
            }
            out[bar.Caption()] = p;
        }
        return out;
    }
    // Pressed on the grip of Bar, moved as the user moves (to the point Target gives, asked
    // again after each step, as the bars move under the pointer), released.
    static void DragByGrip(TuxBarFrame& F, const std::function<QPoint()>& Target, const std::function<bool()>& Done) {
        const bool vertical = F.height() > F.width();
        QTest::mousePress(&F, Qt::LeftButton, {}, vertical ? QPoint(F.width() / 2, 3) : QPoint(3, F.height() / 2));
        ASSERT_TRUE(F.DragActive());
        for (int step = 0; step < 16 && !Done(); ++step) QTest::mouseMove(&F, F.mapFromGlobal(Target()));
        QTest::mouseRelease(&F, Qt::LeftButton, {}, F.mapFromGlobal(Target()));
    }
    static bool AllLinksHaveControls(TuxBar& Bar) {
        TuxBarItemLinks& links = Bar.ItemLinks();
        int shown = 0;
        for (int i = 0; i < links.Count(); ++i) {
            TuxBarItemLink* l = links[i];
            if (l->Item() == nullptr || !l->Item()->ActuallyVisible() || !l->Visible()) continue;
            if (l->Control() == nullptr) return false;
            ++shown;
        }
        return shown > 0;
    }
};

TEST_F(BarPlacesTest, ARowArrangedByDraggingComesBackAfterARestart) {
    auto main = Shown();
    TuxBarFrame* standard = FrameOf(*main, "Standard Toolbar");
    TuxBarFrame* display = FrameOf(*main, "Display Toolbar");
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_LT(standard->y(), display->y());
    // The Standard Toolbar pulled by its grip to the right of the Display Toolbar.
    // The user aims at the upper edge of that row, closer each time, as the bars move.
    int aim = -12;
    const auto target = [&] {
        const QRect d(display->mapToGlobal(QPoint(0, 0)), display->size());
        aim = aim < 8 ? aim + 2 : -12;
        return QPoint(d.right() + 20, d.top() + aim);
    };
    DragByGrip(*standard, target, [&] { return standard->y() == display->y() && standard->x() > display->x(); });
    ASSERT_EQ(standard->parentWidget(), main->Bars().Site(dsTop));
    ASSERT_EQ(standard->y(), display->y());
    ASSERT_GT(standard->x(), display->x());
    const std::map<std::string, BarPlace> before = Places(*main);

    Restart(main);
    main = Shown();
    EXPECT_EQ(Places(*main), before);
    // One row: both bars show all their buttons, the read-outs too.
    EXPECT_EQ(FrameOf(*main, "Standard Toolbar")->y(), FrameOf(*main, "Display Toolbar")->y());
    EXPECT_FALSE(FrameOf(*main, "Display Toolbar")->Control().HasHiddenLinks);
    EXPECT_FALSE(FrameOf(*main, "Standard Toolbar")->Control().HasHiddenLinks);

    // A bar floated and another docked on the left, once more across a restart.
    TuxBarFrame* palette = FrameOf(*main, "Tool Palette");
    ASSERT_NE(palette, nullptr);
    const QPoint inside = main->MdiArea().mapToGlobal(QPoint(300, 250));
    DragByGrip(*palette, [&] { return inside; }, [&] { return palette->isWindow(); });
    ASSERT_TRUE(palette->isWindow());
    const std::map<std::string, BarPlace> floated = Places(*main);
    Restart(main);
    main = Shown();
    ASSERT_TRUE(RunEventLoopUntil([&] { return FrameOf(*main, "Tool Palette") != nullptr && FrameOf(*main, "Tool Palette")->isVisible(); }));
    EXPECT_EQ(Places(*main), floated);
}

TEST_F(BarPlacesTest, ABarShownFromViewToolbarsComesBelowTheMenus) {
    auto main = Shown();
    const std::map<std::string, BarPlace> before = Places(*main);
    ASSERT_EQ(before.at("Main Menu").Row, 0);
    TuxBarSubMenuControl* menu = OpenMenu(*main, {"&View", "&Toolbars"});
    ASSERT_NE(menu, nullptr);
    ClickLink(*menu, *Row(*menu, "XRD Toolbox"));
    TuxBarFrame* toolbox = FrameOf(*main, "XRD Toolbox");
    ASSERT_NE(toolbox, nullptr);
    // The menus keep the top row; the other bars keep their places; the toolbox has a row of its
    // own below them.
    std::map<std::string, BarPlace> after = Places(*main);
    const BarPlace shown = after.at("XRD Toolbox");
    after.erase("XRD Toolbox");
    EXPECT_EQ(after, before);
    EXPECT_EQ(shown.Side, dsTop);
    EXPECT_EQ(shown.Row, before.at("Display Toolbar").Row + 1);
    EXPECT_GT(toolbox->y(), FrameOf(*main, "Display Toolbar")->y());
}

TEST_F(BarPlacesTest, ADoubleClickOnTheGripFloatsTheBarWithItsButtonsAndDocksItBack) {
    auto main = Shown();
    TuxBar& bar = *main->Bars().Bar("Standard Toolbar");
    const std::map<std::string, BarPlace> before = Places(*main);
    TuxBarFrame* docked = FrameOf(*main, "Standard Toolbar");
    ASSERT_NE(docked, nullptr);
    const QPoint stood = docked->mapToGlobal(QPoint(0, 0));
    QTest::mouseDClick(docked, Qt::LeftButton, {}, QPoint(3, docked->height() / 2));
    ASSERT_TRUE(RunEventLoopUntil([&] { return bar.DockingStyle() == dsNone && FrameOf(*main, "Standard Toolbar") != nullptr; }));
    // Once the old window has gone, the floating bar still has every button, at its full size.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TuxBarFrame* floating = FrameOf(*main, "Standard Toolbar");
    ASSERT_TRUE(floating->isWindow());
    EXPECT_TRUE(AllLinksHaveControls(bar));
    EXPECT_GT(floating->width(), 200);
    // Never floated before: it floats where it stood, not over the menus at the screen's corner.
    EXPECT_EQ(floating->pos(), stood);

    // Its caption double-clicked: docked again where it was, with its buttons.
    const BarCaptionParts parts = FloatingCaptionParts(bar, floating->width(), floating->Control().MarkExists());
    QTest::mouseDClick(floating, Qt::LeftButton, {}, Centre(parts.Text));
    ASSERT_TRUE(RunEventLoopUntil([&] { return bar.DockingStyle() == dsTop; }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(AllLinksHaveControls(bar));
    EXPECT_EQ(Places(*main), before);
}

TEST_F(BarPlacesTest, AFloatingBarDocksOnItsOwnSideAfterARestart) {
    auto main = Shown();
    TuxBarFrame* palette = FrameOf(*main, "Tool Palette");
    ASSERT_NE(palette, nullptr);
    const QPoint inside = main->MdiArea().mapToGlobal(QPoint(300, 250));
    DragByGrip(*palette, [&] { return inside; }, [&] { return palette->isWindow(); });
    ASSERT_TRUE(palette->isWindow());
    Restart(main);

    main = Shown();
    TuxBar& bar = *main->Bars().Bar("Tool Palette");
    ASSERT_EQ(bar.DockingStyle(), dsNone);
    ASSERT_TRUE(RunEventLoopUntil([&] { return FrameOf(*main, "Tool Palette") != nullptr && FrameOf(*main, "Tool Palette")->isVisible(); }));
    TuxBarFrame* floating = FrameOf(*main, "Tool Palette");
    const BarCaptionParts parts = FloatingCaptionParts(bar, floating->width(), floating->Control().MarkExists());
    QTest::mouseDClick(floating, Qt::LeftButton, {}, Centre(parts.Text));
    ASSERT_TRUE(RunEventLoopUntil([&] { return bar.DockingStyle() != dsNone; }));
    EXPECT_EQ(bar.DockingStyle(), dsLeft);
    EXPECT_EQ(FrameOf(*main, "Tool Palette")->parentWidget(), main->Bars().Site(dsLeft));
}

// Records, for a floating bar's window, whether the main window was on the screen each time the
// bar's window showed, and whether it was raised after the main window became active.
class FloatingWatch final : public QObject {
public:
    explicit FloatingWatch(QWidget& Main) : main_(Main) { qApp->installEventFilter(this); }
    ~FloatingWatch() override { qApp->removeEventFilter(this); }
    int ShownBeforeMain = 0;
    int RaisedWhileMainActive = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* frame = qobject_cast<TuxBarFrame*>(Watched);
        if (frame == nullptr || !frame->isWindow()) return false;
        const bool mainOnScreen = main_.windowHandle() != nullptr && main_.windowHandle()->isExposed();
        if (Event->type() == QEvent::Show && !mainOnScreen) ++ShownBeforeMain;
        if (Event->type() == QEvent::ZOrderChange && main_.isActiveWindow()) ++RaisedWhileMainActive;
        return false;
    }

private:
    QWidget& main_;
};

TEST_F(BarPlacesTest, FloatingBarsComeUpAboveTheMaximisedMainWindowAfterARestart) {
    auto main = Shown();
    main->Bars().Bar("Tool Palette")->SetDockingStyle(dsNone);
    ASSERT_TRUE(FrameOf(*main, "Tool Palette")->isWindow());
    Restart(main);

    main = std::make_unique<TfrmMain>();
    FloatingWatch watch(*main);
    main->setWindowState(Qt::WindowMaximized);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ASSERT_TRUE(RunEventLoopUntil([&] { return FrameOf(*main, "Tool Palette") != nullptr && FrameOf(*main, "Tool Palette")->isVisible(); }));
    EXPECT_EQ(watch.ShownBeforeMain, 0);
    EXPECT_GT(watch.RaisedWhileMainActive, 0);
    // Inactive, the bar hides; active again, it shows above the main window once more.
    QApplication::setActiveWindow(main.get());
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !FrameOf(*main, "Tool Palette")->isVisible(); }));
    const int raised = watch.RaisedWhileMainActive;
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(RunEventLoopUntil([&] { return FrameOf(*main, "Tool Palette")->isVisible(); }));
    EXPECT_GT(watch.RaisedWhileMainActive, raised);
}

TEST_F(BarPlacesTest, AMaximisedDocumentRestoresToAUsableSize) {
    auto main = Shown();
    main->OpenFile(Scan("Sample2.rd"));
    DocumentWindow* window = main->ActiveDocumentWindow();
    ASSERT_NE(window, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->isMaximized());
    // Restore, from the window's system menu.
    QAction* restore = nullptr;
    for (QAction* a : sub->systemMenu()->actions())
        if (a->text().remove('&') == "Restore") restore = a;
    ASSERT_NE(restore, nullptr);
    restore->trigger();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !sub->isMaximized(); }));
    const QSize area = main->MdiArea().viewport()->size();
    EXPECT_GE(sub->width(), std::min(640, area.width()));
    EXPECT_GE(sub->height(), std::min(480, area.height()));
    EXPECT_GT(window->height(), 300);
}

TEST_F(BarPlacesTest, ShortcutsRunOnlyWhatTheMenusOffer) {
    auto main = Shown();
    TuxBarManager& m = main->Bars().Manager();
    std::map<std::string, int> clicks;
    auto probe = [&](const std::string& Name, QKeyCombination Key) -> TuxBarButton& {
        auto& b = m.Add<TuxBarButton>(Name, 0);
        b.SetCaption(Name);
        b.SetShortCut(ShortCutOf(Key));
        b.OnClick.Run = [&clicks, Name](void*) { ++clicks[Name]; };
        return b;
    };
    // In the drop-down menu of a button on the Standard Toolbar: runs.
    auto& dropDown = m.Add<TuxBarButton>("probeButton", 0);
    dropDown.SetCaption("Probe");
    dropDown.SetButtonStyle(bsDropDown);
    dropDown.SetDropDownMenu(&m.AddPopupMenu("pmProbe"));
    dropDown.DropDownMenu()->ItemLinks().Add().SetItem(&probe("probeDropDown", Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    main->Bars().Bar("Standard Toolbar")->ItemLinks().Add().SetItem(&dropDown);
    // In a disabled sub-menu of the main menu: does not run.
    TuxBar& mainMenu = *main->Bars().Bar("Main Menu");
    auto& sub = m.Add<TuxBarSubItem>("probeSub", 0);
    sub.SetCaption("Probe");
    sub.ItemLinks().Add().SetItem(&probe("probeInDisabled", Qt::CTRL | Qt::SHIFT | Qt::Key_F10));
    mainMenu.ItemLinks().Add().SetItem(&sub);
    sub.SetEnabled(false);
    // Never shown: does not run.
    auto* file = dynamic_cast<TCustomuxBarSubItem*>(mainMenu.ItemLinks()[0]->Item());
    ASSERT_NE(file, nullptr);
    TuxBarButton& never = probe("probeNever", Qt::CTRL | Qt::SHIFT | Qt::Key_F11);
    file->ItemLinks().Add().SetItem(&never);
    never.SetVisible(ivNever);

    // Shown in the File menu: runs.
    file->ItemLinks().Add().SetItem(&probe("probeInFile", Qt::CTRL | Qt::SHIFT | Qt::Key_F12));

    for (Qt::Key key : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : main.get(), key, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(clicks["probeInFile"], 1);
    EXPECT_EQ(clicks["probeDropDown"], 1);
    EXPECT_EQ(clicks["probeInDisabled"], 0);
    EXPECT_EQ(clicks["probeNever"], 0);
}

// Minimised and restored, the main window comes back with its floating bar, and stays. Restored
// the way a second start of the program restores it (handing its command line over), after the
// window manager minimised the floating bar with its owner. The offscreen platform cannot
// minimise: the ctest entry quorvanta_app_tests_window_manager runs this under Xvfb with openbox.
TEST_F(BarPlacesTest, AMinimisedMainWindowWithAFloatingBarIsRestoredWithIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs an X display with a window manager: quorvanta_app_tests_window_manager runs it under "
                        "Xvfb with openbox";
    auto main = Shown();
    // The window manager has taken the window: it frames it.
    ASSERT_TRUE(RunEventLoopUntil([&] { return main->windowHandle()->frameMargins().top() > 0; }));
    TuxBar& bar = *main->Bars().Bar("Pattern Toolbar");
    TuxBarFrame* docked = FrameOf(*main, "Pattern Toolbar");
    ASSERT_NE(docked, nullptr);
    QTest::mouseDClick(docked, Qt::LeftButton, {}, QPoint(3, docked->height() / 2));
    const auto floatingOnScreen = [&] {
        TuxBarFrame* f = FrameOf(*main, "Pattern Toolbar");
        return bar.DockingStyle() == dsNone && f != nullptr && f->isWindow() && f->isVisible() &&
               f->windowHandle() != nullptr && f->windowHandle()->isExposed();
    };
    ASSERT_TRUE(RunEventLoopUntil(floatingOnScreen));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Minimised by the window manager, as its button does: the widget learns it from the window
    // manager, after the window manager has minimised the floating bar with it.
    main->windowHandle()->setWindowStates(Qt::WindowMinimized);
    ASSERT_TRUE(RunEventLoopUntil([&] { return main->isMinimized() && !FrameOf(*main, "Pattern Toolbar")->isVisible(); }));
    main->ReceiveForwardedText({});
    ASSERT_FALSE(main->isMinimized());
    // Back on the screen: the bar is shown, unless the window manager minimised the window again.
    EXPECT_TRUE(RunEventLoopUntil([&] { return floatingOnScreen() || main->isMinimized(); }));
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->windowHandle()->isExposed());
    EXPECT_TRUE(floatingOnScreen());
    EXPECT_FALSE(FrameOf(*main, "Pattern Toolbar")->windowState() & Qt::WindowMinimized);
}


// Shift+Tab (which X gives as a key of its own, Backtab) moves back in the menu bar and in an
// open menu, from the first entry round to the last.
TEST_F(BarPlacesTest, ShiftTabMovesBackInTheMenusFromTheFirstEntryToTheLast) {
    auto main = Shown();
    TuxBarControl* menuBar = MainMenuWindow(*main);
    ASSERT_NE(menuBar, nullptr);
    const auto lastSelectable = [](const std::vector<TuxBarItemLink*>& Links) {
        for (auto it = Links.rbegin(); it != Links.rend(); ++it)
            if ((*it)->Control() != nullptr && (*it)->Control()->CanSelect()) return (*it)->Caption();
        return std::string();
    };
    std::vector<TuxBarItemLink*> titles;
    for (int i = 0; i < menuBar->ItemLinks().VisibleCount(); ++i) titles.push_back(menuBar->ItemLinks().VisibleItems(i));

    PressKey(*main, Qt::Key_F10);
    ASSERT_TRUE(main->Bars().MenuModeActive());
    EXPECT_EQ(SelectedCaption(*menuBar), "&File");
    PressKey(*main, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(SelectedCaption(*menuBar), lastSelectable(titles));
    PressKey(*main, Qt::Key_Tab);
    EXPECT_EQ(SelectedCaption(*menuBar), "&File");

    PressKey(*main, Qt::Key_Down);
    auto* file = dynamic_cast<TuxBarSubMenuControl*>(menuBar->OpenedSubMenu);
    ASSERT_NE(file, nullptr);
    const std::vector<TuxBarItemLink*> rows = Rows(*file);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(SelectedCaption(*file), rows.front()->Caption());
    PressKey(*main, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(SelectedCaption(*file), lastSelectable(rows));
    CloseMenus(*main);
}

// A menu closed by a click on its title ends the chain: the click does not open it again and the
// window's shortcuts work at once. One closed by Escape keeps the menu bar in keyboard navigation
// with its title selected; a second Escape leaves it.
TEST_F(BarPlacesTest, AMenuClosedByAClickOnItsTitleEndsTheChainAndOneClosedByEscapeKeepsTheMenuBar) {
    auto main = Shown();
    std::map<std::string, int> clicks;
    TuxBar& mainMenu = *main->Bars().Bar("Main Menu");
    auto* fileMenu = dynamic_cast<TCustomuxBarSubItem*>(mainMenu.ItemLinks()[0]->Item());
    ASSERT_NE(fileMenu, nullptr);
    fileMenu->ItemLinks().Add().SetItem(
        &ProbeButton(main->Bars().Manager(), "probeSave", Qt::CTRL | Qt::SHIFT | Qt::Key_F12, clicks));
    TuxBarControl* menuBar = MainMenuWindow(*main);
    ASSERT_NE(menuBar, nullptr);
    TuxBarItemLink* edit = nullptr;
    for (int i = 0; i < menuBar->ItemLinks().VisibleCount(); ++i)
        if (menuBar->ItemLinks().VisibleItems(i)->Caption() == "&Edit") edit = menuBar->ItemLinks().VisibleItems(i);
    ASSERT_NE(edit, nullptr);

    ASSERT_NE(OpenMenu(*main, {"&Edit"}), nullptr);
    ClickLink(*menuBar, *edit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuBar->OpenedSubMenu, nullptr);
    EXPECT_FALSE(main->Bars().MenuModeActive());
    PressKey(*main, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clicks["probeSave"], 1);

    ASSERT_NE(OpenMenu(*main, {"&Edit"}), nullptr);
    PressKey(*main, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuBar->OpenedSubMenu, nullptr);
    EXPECT_TRUE(main->Bars().MenuModeActive());
    EXPECT_EQ(SelectedCaption(*menuBar), "&Edit");
    PressKey(*main, Qt::Key_Escape);
    EXPECT_FALSE(main->Bars().MenuModeActive());
    PressKey(*main, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clicks["probeSave"], 2);
}

// A docked toolbar too short for its buttons shows the most recently used ones that fit, the
// button last clicked among them, not only its leading buttons.
TEST_F(BarPlacesTest, ACutShortToolbarShowsTheMostRecentlyUsedButtonsThatFit) {
    auto main = Shown();
    TuxBar& standard = *main->Bars().Bar("Standard Toolbar");
    std::map<std::string, int> clicks;
    TuxBarItemLink& probe = standard.ItemLinks().Add();
    probe.SetItem(&ProbeButton(main->Bars().Manager(), "probeLast", Qt::CTRL | Qt::SHIFT | Qt::Key_F11, clicks));
    TuxBarControl* bar = FrameOf(*main, "Standard Toolbar") != nullptr ? &FrameOf(*main, "Standard Toolbar")->Control() : nullptr;
    ASSERT_NE(bar, nullptr);
    ToolbarWindowOf(standard)->Rebuild();  // as a command dropped on the bar rebuilds it
    ASSERT_TRUE(RunEventLoopUntil([&] { return probe.Control() != nullptr && !RectEmpty(probe.ItemRect); }));
    ClickLink(*bar, probe);
    ASSERT_EQ(clicks["probeLast"], 1);

    TuxBarItemLinks& links = standard.ItemLinks();
    const auto shownCount = [&] {
        int n = 0;
        for (int i = 0; i < links.VisibleCount(); ++i) n += RectEmpty(links.VisibleItems(i)->ItemRect) ? 0 : 1;
        return n;
    };
    main->resize(300, main->height());
    ASSERT_TRUE(RunEventLoopUntil([&] { return shownCount() > 0 && shownCount() < links.VisibleCount(); }));
    const int shown = shownCount();
    EXPECT_FALSE(RectEmpty(probe.ItemRect));
    // The buttons shown are the most recently used ones.
    for (int i = 0; i < links.VisibleCount(); ++i) {
        TuxBarItemLink* l = links.VisibleItems(i);
        EXPECT_EQ(!RectEmpty(l->ItemRect), l->GetRecentIndex() >= 0 && l->GetRecentIndex() < shown) << l->Caption();
    }
}

// A new floating toolbar laid out one button a row by the commands put on it, never moved or
// sized by the user, comes back after a restart at the size it had.
TEST_F(BarPlacesTest, ANewFloatingToolbarComesBackAtTheSizeItHad) {
    auto main = Shown();
    main->Customizing()->Open();
    CustomizeDialog* dialog = main->Customizing()->Host().Dialog();
    ASSERT_NE(dialog, nullptr);
    OnNextModal([](QWidget* Name) { QTest::keyClick(Name->focusWidget() != nullptr ? Name->focusWidget() : Name, Qt::Key_Return); });
    dialog->NewButton()->click();
    TuxBar* custom = main->Bars().Bar("Custom 1");
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->DockingStyle(), dsNone);
    // Three commands put on it, as drops from the dialog's list put them.
    TuxBarItemLinks& standard = main->Bars().Bar("Standard Toolbar")->ItemLinks();
    for (int i = 0; i < 3; ++i) custom->ItemLinks().Add().SetItem(standard[i]->Item());
    dialog->close();
    const auto frame = [&] { return FrameOf(*main, "Custom 1"); };
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return frame() != nullptr && frame()->isVisible() && frame()->Control().RowCount() == 3;
    }));
    const QSize size = frame()->size();
    EXPECT_EQ(custom->FloatClientWidth(), size.width() - custom->NonClientWidth(dsNone));
    // The height the drops gave it is stored too, as the bar stands.
    EXPECT_EQ(custom->FloatClientHeight(), size.height() - custom->NonClientHeight(dsNone));
    Restart(main);

    main = Shown();
    custom = main->Bars().Bar("Custom 1");
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame() != nullptr && frame()->isVisible(); }));
    EXPECT_EQ(frame()->size(), size);
    EXPECT_EQ(frame()->Control().RowCount(), 3);
}

// Alt alone selects File after a new toolbar was named with Enter: the Enter that closed the name
// dialog is no longer held, whichever window its release went to. Needs the window system's word
// on the keyboard: the ctest entry quorvanta_app_tests_window_manager runs this under Xvfb with
// openbox.
TEST_F(BarPlacesTest, AltAloneSelectsFileAfterANewToolbarWasNamedWithEnter) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs an X display with a window manager: quorvanta_app_tests_window_manager runs it under "
                        "Xvfb with openbox";
    auto main = Shown();
    main->Customizing()->Open();
    CustomizeDialog* dialog = main->Customizing()->Host().Dialog();
    ASSERT_NE(dialog, nullptr);
    // Enter goes down in the name dialog, which closes at once: its release is not seen.
    OnNextModal([](QWidget* Name) { QTest::keyPress(Name->focusWidget() != nullptr ? Name->focusWidget() : Name, Qt::Key_Return); });
    dialog->NewButton()->click();
    ASSERT_NE(main->Bars().Bar("Custom 1"), nullptr);
    dialog->close();
    main->activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == main.get(); }, kUntilDone));

    PressKey(*main, Qt::Key_Alt);
    EXPECT_TRUE(main->Bars().MenuModeActive());
    TuxBarControl* menuBar = MainMenuWindow(*main);
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(SelectedCaption(*menuBar), "&File");
    CloseMenus(*main);
}

}  // namespace
}  // namespace qv::test
