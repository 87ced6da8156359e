// The main window's toolbars on the bar framework, offscreen: the bars in the edge dock sites
// around the MDI area, View > Toolbars, the stored layout across a restart (and the designed
// layout of four bars for settings of another version), a bar dragged off to float and back.
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../common/EventLoopWait.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "bars/BarFrame.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "core/SettingsStore.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv::test {
namespace {

QPoint Centre(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

class MainWindowBarsTest : public ShellFixture {
protected:
    // A main window shown at a size where every docked bar fits.
    static std::unique_ptr<TfrmMain> Shown() {
        auto main = std::make_unique<TfrmMain>();
        main->setWindowState(Qt::WindowNoState);
        main->setGeometry(20, 20, 1200, 800);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        return main;
    }
    static TuxBarFrame* FrameOf(TfrmMain& Main, std::string_view Bar) {
        TuxBar* bar = Main.Bars().Bar(Bar);
        TuxBarQtWindow* w = bar != nullptr ? ToolbarWindowOf(*bar) : nullptr;
        return w != nullptr ? w->Frame() : nullptr;
    }
    // The entries of View > Toolbars as the menu shows them when opened.
    static QMenu* ToolbarsMenu(TfrmMain& Main) {
        for (QAction* a : Main.Commands().Menu("&View")->actions())
            if (a->menu() != nullptr && a->text() == "&Toolbars") {
                emit a->menu()->aboutToShow();
                return a->menu();
            }
        return nullptr;
    }
    static QAction* Entry(QMenu& Menu, const QString& Caption) {
        for (QAction* a : Menu.actions())
            if (a->text() == Caption) return a;
        return nullptr;
    }
    // The end of a run as the program has it: the settings file written, the store forgotten.
    static void Restart(std::unique_ptr<TfrmMain>& Main) {
        Main.reset();
        SaveUserRegistry();
        ReleaseUserRegistry();
    }
};

TEST_F(MainWindowBarsTest, TheToolbarsStandInTheEdgeSitesAroundTheMdiArea) {
    auto main = Shown();
    MainWindowBars& bars = main->Bars();
    // The sites and the MDI area are laid out by the main window itself.
    EXPECT_TRUE(main->findChildren<QToolBar*>().isEmpty());
    EXPECT_EQ(main->centralWidget(), bars.Frame());
    const QRect mdi = main->MdiArea().geometry();
    EXPECT_EQ(bars.Site(dsLeft)->geometry().right() + 1, mdi.left());
    EXPECT_EQ(bars.Site(dsTop)->geometry().bottom() + 1, mdi.top());
    EXPECT_EQ(bars.Site(dsBottom)->geometry().top(), mdi.bottom() + 1);

    struct Case {
        const char* Bar;
        TuxBarDockingStyle Site;  // dsNone: no window (hidden)
    };
    for (const Case& c : {Case{"Standard Toolbar", dsTop}, Case{"Display Toolbar", dsTop},
                          Case{"Tool Palette", dsLeft}, Case{"Pattern Toolbar", dsBottom},
                          Case{"Batches Toolbar", dsBottom}, Case{"XRD Toolbox", dsNone},
                          Case{"Navigation Toolbar", dsNone}, Case{"Cursor Mode", dsNone}}) {
        TuxBarFrame* frame = FrameOf(*main, c.Bar);
        if (c.Site == dsNone) {
            EXPECT_EQ(frame, nullptr) << c.Bar;
            continue;
        }
        ASSERT_NE(frame, nullptr) << c.Bar;
        EXPECT_EQ(frame->parentWidget(), bars.Site(c.Site)) << c.Bar;
        EXPECT_TRUE(frame->isVisible()) << c.Bar;
        // Nothing is hidden behind a mark on a window this size.
        EXPECT_FALSE(frame->Control().HasHiddenLinks) << c.Bar;
    }
    // Each bar of one side starts in a row of its own, in the order of the definition.
    EXPECT_LT(FrameOf(*main, "Standard Toolbar")->y(), FrameOf(*main, "Display Toolbar")->y());
    EXPECT_EQ(bars.Bar("Standard Toolbar")->Row(), 0);
    EXPECT_EQ(bars.Bar("Display Toolbar")->Row(), 1);
    // The menus stay on the main window's own menu bar for now.
    EXPECT_NE(qobject_cast<QMenuBar*>(main->menuWidget()), nullptr);
    EXPECT_EQ(FrameOf(*main, "Main Menu"), nullptr);
    // The read-outs are on the Display Toolbar, set by the main window's setters.
    main->SetPositionCaption("Pos. [°2Th.]");
    main->SetPositionText("12.345");
    const TuxBarItemLinks& display = bars.Bar("Display Toolbar")->ItemLinks();
    ASSERT_EQ(display.Count(), 3);
    EXPECT_EQ(display[0]->Item()->Caption(), "Pos. [°2Th.]: 12.345");
}

TEST_F(MainWindowBarsTest, ViewToolbarsListsTheBarsAndTogglesThem) {
    auto main = Shown();
    MainWindowBars& bars = main->Bars();
    QMenu* menu = ToolbarsMenu(*main);
    ASSERT_NE(menu, nullptr);
    // Every bar but the main menu bar, in collection order, checked when visible.
    QStringList captions;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) captions << a->text();
    QStringList expected;
    for (TuxBar* bar : bars.Toolbars()) expected << QString::fromStdString(bar->Caption());
    EXPECT_EQ(captions, expected);
    EXPECT_FALSE(captions.contains("Main Menu"));
    EXPECT_TRUE(Entry(*menu, "Standard Toolbar")->isChecked());
    EXPECT_FALSE(Entry(*menu, "XRD Toolbox")->isChecked());

    // A hidden bar comes up on its site; a shown one goes with its window.
    Entry(*menu, "XRD Toolbox")->trigger();
    Entry(*menu, "Standard Toolbar")->trigger();
    ASSERT_NE(FrameOf(*main, "XRD Toolbox"), nullptr);
    EXPECT_EQ(FrameOf(*main, "XRD Toolbox")->parentWidget(), bars.Site(dsTop));
    EXPECT_FALSE(bars.Bar("Standard Toolbar")->Visible());
    EXPECT_EQ(FrameOf(*main, "Standard Toolbar"), nullptr);
    // Opened again, the list shows the new state (and no entry twice).
    menu = ToolbarsMenu(*main);
    EXPECT_TRUE(Entry(*menu, "XRD Toolbox")->isChecked());
    EXPECT_FALSE(Entry(*menu, "Standard Toolbar")->isChecked());
    int entries = 0;
    for (QAction* a : menu->actions()) entries += a->text() == "XRD Toolbox";
    EXPECT_EQ(entries, 1);
}

TEST_F(MainWindowBarsTest, TheLayoutTheUserLeftComesBackAfterARestart) {
    auto main = Shown();
    MainWindowBars* bars = &main->Bars();
    bars->Bar("Pattern Toolbar")->SetVisible(false);
    bars->Bar("XRD Toolbox")->SetVisible(true);
    TuxBar* palette = bars->Bar("Tool Palette");
    palette->SetDockingStyle(dsNone);
    palette->SetFloatLeft(400);
    palette->SetFloatTop(300);
    // A link taken off the Standard Toolbar.
    TuxBarItemLinks& standard = bars->Bar("Standard Toolbar")->ItemLinks();
    const int standardLinks = standard.Count();
    standard.Delete(standardLinks - 1);
    ASSERT_EQ(standard.Count(), standardLinks - 1);
    // Settings of this version: nothing is reset at the next start.
    GetUserSettings().Version = "1.0d";
    Restart(main);
    EXPECT_TRUE(UserRegistry().SectionExists("Toolbars"));
    EXPECT_TRUE(UserRegistry().SectionExists("Toolbars\\Bar0"));

    main = Shown();
    bars = &main->Bars();
    EXPECT_FALSE(bars->Bar("Pattern Toolbar")->Visible());
    EXPECT_EQ(FrameOf(*main, "Pattern Toolbar"), nullptr);
    EXPECT_TRUE(bars->Bar("XRD Toolbox")->Visible());
    ASSERT_NE(FrameOf(*main, "XRD Toolbox"), nullptr);
    EXPECT_EQ(FrameOf(*main, "XRD Toolbox")->parentWidget(), bars->Site(dsTop));
    EXPECT_EQ(bars->Bar("Tool Palette")->DockingStyle(), dsNone);
    TuxBarFrame* floating = FrameOf(*main, "Tool Palette");
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isWindow());
    EXPECT_EQ(floating->pos(), QPoint(400, 300));
    EXPECT_EQ(bars->Bar("Standard Toolbar")->ItemLinks().Count(), standardLinks - 1);
    // The read-outs are on their bar once, whatever the stored layout held.
    EXPECT_EQ(bars->Bar("Display Toolbar")->ItemLinks().Count(), 3);

    // Settings written by another version: the Tool Palette (one of the four bars the start
    // resets) gets its designed links back, keeping its place; the Standard Toolbar keeps what
    // the user made of it.
    bars->Bar("Tool Palette")->ItemLinks().Delete(0);
    const int paletteLinks = bars->Bar("Tool Palette")->ItemLinks().Count();
    GetUserSettings().Version = "1.0";
    Restart(main);
    main = Shown();
    bars = &main->Bars();
    EXPECT_EQ(bars->Bar("Tool Palette")->ItemLinks().Count(), paletteLinks + 1);
    EXPECT_EQ(bars->Bar("Tool Palette")->DockingStyle(), dsNone);
    EXPECT_EQ(bars->Bar("Standard Toolbar")->ItemLinks().Count(), standardLinks - 1);
    EXPECT_EQ(bars->Bar("Display Toolbar")->ItemLinks().Count(), 3);
}

TEST_F(MainWindowBarsTest, AQuietRunLeavesTheStoredLayoutAlone) {
    {
        TfrmMain quiet({"/Q"});
        quiet.show();
        ASSERT_TRUE(RunEventLoopUntil([&] { return quiet.QuietMode(); }));
        quiet.Bars().Bar("Standard Toolbar")->SetVisible(false);
    }
    EXPECT_FALSE(UserRegistry().SectionExists("Toolbars"));
}

TEST_F(MainWindowBarsTest, ABarIsDraggedOffItsSiteToFloatAndBack) {
    auto main = Shown();
    MainWindowBars& bars = main->Bars();
    TuxBar& bar = *bars.Bar("Standard Toolbar");
    TuxBarFrame* f = FrameOf(*main, "Standard Toolbar");
    ASSERT_NE(f, nullptr);
    BarDockSiteWidget* top = bars.Site(dsTop);

    // Pressed on the drag handle and pulled into the MDI area: the bar floats where it was let go.
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(3, f->height() / 2));
    ASSERT_TRUE(f->DragActive());
    const QPoint inside = main->MdiArea().mapToGlobal(QPoint(300, 250));
    QTest::mouseMove(f, f->mapFromGlobal(inside));
    QTest::mouseRelease(f, Qt::LeftButton, {}, f->mapFromGlobal(inside));
    EXPECT_EQ(bar.DockingStyle(), dsNone);
    EXPECT_TRUE(f->isWindow());
    EXPECT_TRUE(main->MdiArea().geometry().contains(main->mapFromGlobal(f->pos())));
    // The Display Toolbar has moved up into the first row.
    EXPECT_EQ(FrameOf(*main, "Display Toolbar")->y(), 0);

    // Its caption pulled back over the top site: it docks there once the pointer has rested.
    const BarCaptionParts parts = FloatingCaptionParts(bar, f->width(), f->Control().MarkExists());
    QTest::mousePress(f, Qt::LeftButton, {}, Centre(parts.Text));
    ASSERT_TRUE(f->DragActive());
    const QPoint site = top->mapToGlobal(QPoint(400, 2));
    QTest::mouseMove(f, f->mapFromGlobal(site));
    ASSERT_TRUE(RunEventLoopUntil([&] { return f->parentWidget() == top; }));
    QTest::mouseRelease(f, Qt::LeftButton, {}, f->mapFromGlobal(site));
    EXPECT_EQ(bar.DockingStyle(), dsTop);
    EXPECT_FALSE(f->isWindow());
}

}  // namespace
}  // namespace qv::test
