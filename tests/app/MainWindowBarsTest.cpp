// The main window's toolbars on the bar framework, offscreen: the bars in the edge dock sites
// around the MDI area, View > Toolbars, the stored layout across a restart (and the designed
// layout of four bars for settings of another version), a bar dragged off to float and back.
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "MenuCommands.h"
#include "app/ActionListMain.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/HelpSystem.h"
#include "app/WhatsThis.h"
#include "bars/BarFrame.h"
#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarSpinProgressItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/MdiMerging.h"
#include "bars/StandardPopupMenuButton.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "ui/document/DocumentWindow.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarProcess.h"
#include "ui/bars/ExtControls.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv::test {
namespace {


// While it lives, runs Answer from the event loop each time an undo or redo list shows (from
// inside the list's own loop).
class OnUndoList final : public QObject {
public:
    explicit OnUndoList(std::function<void(UndoListMenu&)> Answer) : answer_(std::move(Answer)) {
        qApp->installEventFilter(this);
    }
    ~OnUndoList() override { qApp->removeEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show)
            if (auto* list = qobject_cast<UndoListMenu*>(Watched)) {
                ++Shown;
                QMetaObject::invokeMethod(list, [this, list] { answer_(*list); }, Qt::QueuedConnection);
            }
        return false;
    }

private:
    std::function<void(UndoListMenu&)> answer_;
};

class MainWindowBarsTest : public ShellFixture {
protected:
    static std::unique_ptr<TfrmMain> Shown() { return ShownMainWindow(); }
    static TuxBarFrame* FrameOf(TfrmMain& Main, std::string_view Bar) {
        TuxBar* bar = Main.Bars().Bar(Bar);
        TuxBarQtWindow* w = bar != nullptr ? ToolbarWindowOf(*bar) : nullptr;
        return w != nullptr ? w->Frame() : nullptr;
    }
    // View > Toolbars opened as the user opens it.
    static TuxBarSubMenuControl* ToolbarsMenu(TfrmMain& Main) {
        CloseMenus(Main);
        return OpenMenu(Main, {"&View", "&Toolbars"});
    }
    static TuxBarButton* Entry(TuxBarSubMenuControl& Menu, std::string_view Caption) {
        TuxBarItemLink* l = Row(Menu, Caption);
        return l != nullptr ? dynamic_cast<TuxBarButton*>(l->Item()) : nullptr;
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
    EXPECT_EQ(bars.Bar("Standard Toolbar")->Row(), 1);
    EXPECT_EQ(bars.Bar("Display Toolbar")->Row(), 2);
    // The menus are the framework's "Main Menu" in the top row of the top site; Qt makes no menu
    // bar.
    ASSERT_NE(FrameOf(*main, "Main Menu"), nullptr);
    EXPECT_EQ(FrameOf(*main, "Main Menu")->parentWidget(), bars.Site(dsTop));
    EXPECT_TRUE(FrameOf(*main, "Main Menu")->isVisible());
    EXPECT_LT(FrameOf(*main, "Main Menu")->y(), FrameOf(*main, "Standard Toolbar")->y());
    EXPECT_TRUE(main->findChildren<QMenuBar*>().isEmpty());
    EXPECT_EQ(main->menuWidget(), nullptr);
    // The read-outs are on the Display Toolbar, set by the main window's setters.
    main->Bars().SetReadoutCaption(MainWindowBars::Readout::Position, "Pos. [°2Th.]");
    main->SetPositionText("12.345");
    const TuxBarItemLinks& display = bars.Bar("Display Toolbar")->ItemLinks();
    ASSERT_EQ(display.Count(), 3);
    EXPECT_EQ(display[0]->Item()->Caption(), "Pos. [°2Th.]: 12.345");
}

TEST_F(MainWindowBarsTest, ViewToolbarsListsTheBarsAndTogglesThem) {
    auto main = Shown();
    MainWindowBars& bars = main->Bars();
    TuxBarItem* listItem = bars.Manager().FindItemByName(kToolbarsListItemName);
    ASSERT_NE(dynamic_cast<TuxBarToolbarsListItem*>(listItem), nullptr);
    // In the View category (its place in the program's own category list).
    EXPECT_EQ(listItem->Category, bars.Manager().Categories().IndexOf("View"));
    EXPECT_EQ(listItem->HelpContext, 14100);
    TuxBarSubMenuControl* menu = ToolbarsMenu(*main);
    ASSERT_NE(menu, nullptr);
    // Every bar but the main menu bar, in collection order, down when visible.
    std::vector<std::string> captions;
    for (TuxBarItemLink* l : Rows(*menu)) captions.push_back(l->Caption());
    std::vector<std::string> expected;
    for (TuxBar* bar : bars.Toolbars()) expected.push_back(bar->Caption());
    expected.push_back("&Customize...");  // the list ends as the toolbars popup does
    EXPECT_EQ(captions, expected);
    EXPECT_TRUE(Rows(*menu).back()->BeginGroup());
    EXPECT_TRUE(Entry(*menu, "Standard Toolbar")->Down());
    EXPECT_FALSE(Entry(*menu, "XRD Toolbox")->Down());

    // A hidden bar comes up on its site; a shown one goes with its window.
    ClickLink(*menu, *Row(*menu, "XRD Toolbox"));
    menu = ToolbarsMenu(*main);
    ASSERT_NE(menu, nullptr);
    ClickLink(*menu, *Row(*menu, "Standard Toolbar"));
    ASSERT_NE(FrameOf(*main, "XRD Toolbox"), nullptr);
    EXPECT_EQ(FrameOf(*main, "XRD Toolbox")->parentWidget(), bars.Site(dsTop));
    EXPECT_FALSE(bars.Bar("Standard Toolbar")->Visible());
    EXPECT_EQ(FrameOf(*main, "Standard Toolbar"), nullptr);
    // Opened again, the list shows the new state (and no entry twice).
    menu = ToolbarsMenu(*main);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Entry(*menu, "XRD Toolbox")->Down());
    EXPECT_FALSE(Entry(*menu, "Standard Toolbar")->Down());
    int entries = 0;
    for (TuxBarItemLink* l : Rows(*menu)) entries += l->Caption() == "XRD Toolbox";
    EXPECT_EQ(entries, 1);
    CloseMenus(*main);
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

// A toolbar the user made, with commands whose pictures come from the Standard Toolbar's commands
// (Print Preview among them), from a floating bar's and from a hand-over, comes back after a
// restart with every button showing its command's picture, floating or docked.
TEST_F(MainWindowBarsTest, AToolbarTheUserMadeComesBackWithItsButtonsPictures) {
    const std::vector<std::string> commands = {"actPrintPreview", "actOpenDoc", "actSetSecondGraphOverview",
                                               "actSetupPrinterReport", "actSaveDoc"};
    const auto made = [](TfrmMain& Main) -> TuxBar* {
        TuxBars& bars = Main.Bars().Manager().Bars();
        for (int i = 0; i < bars.Count(); ++i)
            if (bars.Items(i).Caption() == "Custom 1") return &bars.Items(i);
        return nullptr;
    };
    auto main = Shown();
    TuxBarManager& m = main->Bars().Manager();
    TuxBar& bar = m.Bars().Add();
    bar.Name = m.Bars().MakeUniqueName("Custom ");
    bar.SetCaption("Custom 1");
    for (const std::string& name : commands) bar.ItemLinks().Add().SetItem(m.FindItemByName(name));
    bar.SetDockingStyle(dsNone);
    bar.SetFloatLeft(300);
    bar.SetFloatTop(300);
    bar.SetVisible(true);
    GetUserSettings().Version = "1.0d";
    for (const TuxBarDockingStyle side : {dsNone, dsTop}) {
        SCOPED_TRACE(side);
        made(*main)->SetDockingStyle(side);
        Restart(main);
        main = Shown();
        TuxBar* restored = made(*main);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->DockingStyle(), side);
        ASSERT_EQ(restored->ItemLinks().Count(), static_cast<int>(commands.size()));
        TuxBarQtWindow* window = ToolbarWindowOf(*restored);
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        const QImage shown = window->Control()->grab().toImage();
        for (int i = 0; i < restored->ItemLinks().Count(); ++i) {
            const TuxBarItemLink& link = *restored->ItemLinks()[i];
            SCOPED_TRACE(link.Item()->Name);
            EXPECT_EQ(link.Item()->Name, commands[static_cast<std::size_t>(i)]);
            const CommandAction* action = main->Commands().Action(link.Item()->Name);
            ASSERT_NE(action, nullptr);
            EXPECT_GE(action->BarImageIndex(), 0);
            EXPECT_EQ(link.Item()->ImageIndex(), action->BarImageIndex());
            // Drawn: the button holds its picture, not only its background.
            const QRect r(link.ItemRect.Left, link.ItemRect.Top, link.ItemRect.Right - link.ItemRect.Left,
                          link.ItemRect.Bottom - link.ItemRect.Top);
            ASSERT_FALSE(r.isEmpty());
            const qreal ratio = shown.devicePixelRatio();
            const auto at = [&](int x, int y) { return shown.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)); };
            const QRgb background = at(r.left() + 1, r.top() + 1);
            int drawn = 0;
            for (int y = r.top() + 3; y <= r.bottom() - 3; ++y)
                for (int x = r.left() + 3; x <= r.right() - 3; ++x) drawn += at(x, y) != background;
            EXPECT_GT(drawn, 20);
        }
    }
}

// The extended item classes are registered when a bar first looks one up: the start registers
// only those of the items it shows, and a stored layout naming an item of another one still gets
// that item its control.
TEST_F(MainWindowBarsTest, TheStartRegistersOnlyTheItemClassesItShowsAndALoadedLayoutMakesTheOthers) {
    const auto registered = [](TfrmMain& Main, std::string_view Class) {
        const auto& classes = Main.Bars().Process().Library().ItemClasses();
        return std::any_of(classes.begin(), classes.end(),
                           [&](const BarItemClassRecord& r) { return r.ItemClass == Class; });
    };
    auto main = Shown();
    std::set<std::string> made;
    for (int i = 0; i < main->Bars().Manager().ItemCount(); ++i)
        made.insert(main->Bars().Manager().Item(i).ClassName());
    int extendedRegistered = 0;
    for (const BarExtItemClass& c : BarExtItemClasses) {
        if (!registered(*main, c.ItemClass)) continue;
        ++extendedRegistered;
        EXPECT_EQ(made.count(c.ItemClass), 1u) << c.ItemClass << " registered, but the program made no such item";
    }
    EXPECT_GT(extendedRegistered, 0);  // the read-outs are shown
    RecordProperty("ExtendedItemClassesRegisteredAtStart", extendedRegistered);
    EXPECT_FALSE(registered(*main, "TuxBarSpinEdit"));
    // Nor are the controls that only those classes use.
    EXPECT_FALSE(main->Bars().Process().Library().HasControlMaker("TuxBarSpinEditControl"));
    EXPECT_FALSE(main->Bars().Process().Library().HasControlMaker("TuxBarDateComboControl"));

    // A layout with a spin edit on the Standard Toolbar.
    TuxBarManager* manager = &main->Bars().Manager();
    manager->Add<TuxBarSpinEdit>("SpinOfTheLayout", 0);
    TuxBarItemLinks* standard = &main->Bars().Bar("Standard Toolbar")->ItemLinks();
    standard->Add().SetItem(manager->FindItemByName("SpinOfTheLayout"));
    SettingsStore stored;
    main->Bars().SaveLayout(stored);

    Restart(main);
    main = Shown();
    manager = &main->Bars().Manager();
    manager->Add<TuxBarSpinEdit>("SpinOfTheLayout", 0);
    EXPECT_FALSE(registered(*main, "TuxBarSpinEdit"));
    main->Bars().LoadLayout(stored);
    standard = &main->Bars().Bar("Standard Toolbar")->ItemLinks();
    TuxBarItemLink* spin = nullptr;
    for (int i = 0; i < standard->Count(); ++i)
        if ((*standard)[i]->Item() != nullptr && (*standard)[i]->Item()->Name == "SpinOfTheLayout") spin = (*standard)[i];
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(registered(*main, "TuxBarSpinEdit"));
    EXPECT_NE(dynamic_cast<TuxBarSpinEditControl*>(spin->Control()), nullptr);
    EXPECT_FALSE(main->Bars().Process().Library().HasControlMaker("TuxBarDateComboControl"));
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
    // The Display Toolbar has moved up into the first row below the main menu bar.
    EXPECT_EQ(FrameOf(*main, "Display Toolbar")->y(), FrameOf(*main, "Main Menu")->geometry().bottom() + 1);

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


TEST_F(MainWindowBarsTest, TheUndoArrowListsTheStepsAndTheRowPointedAtUndoesThatManyAtOnce) {
    auto main = Shown();
    main->OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* window = main->ActiveDocumentWindow();
    ASSERT_NE(window, nullptr);
    DocumentController& doc = window->Controller();
    for (const char* step : {"Step A", "Step B", "Step C", "Step D"}) doc.DoUndoBackUp(step);
    const int before = StoredSteps(doc.Doc().UndoStack);
    ASSERT_GE(before, 4);
    auto* undo = dynamic_cast<TuxStandardPopupMenuBarButton*>(main->Bars().Manager().FindItemByName("uxUndo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->StandardDropDownMenu()->Tag, 10);

    std::vector<UndoListRow> third, first;
    QPoint at;
    {
        OnUndoList answer([&](UndoListMenu& list) {
            at = list.pos();
            const QList<QAction*> rows = list.actions();
            ASSERT_GE(rows.size(), 4);
            list.setActiveAction(rows[2]);
            third = list.Rows();
            list.setActiveAction(rows[0]);
            first = list.Rows();
            list.setActiveAction(rows[2]);
            QTest::keyClick(&list, Qt::Key_Return);
        });
        // The arrow's request carries the drop point; the list opens there, on a later turn of
        // the loop.
        undo->DropDown({500, 300, true, {}, 0, 0});
        ASSERT_TRUE(RunEventLoopUntil([&] { return answer.Shown == 1 && main->Bars().OpenUndoList() == nullptr; }));
    }
    EXPECT_EQ(at, QPoint(500, 300));
    // Most recent first; pointing at the third row highlights three and counts them.
    ASSERT_GE(third.size(), 4u);
    EXPECT_EQ(third[0].Caption, "Step D");
    EXPECT_EQ(third[2].Caption, "Step B");
    EXPECT_TRUE(third[0].Highlighted && third[1].Highlighted && third[2].Highlighted);
    EXPECT_FALSE(third[3].Highlighted);
    EXPECT_EQ(third.back().Caption, "Undo 3 Actions");
    EXPECT_EQ(first.back().Caption, "Undo 1 Action");
    // Chosen: three steps undone at once, three to redo.
    EXPECT_EQ(StoredSteps(doc.Doc().UndoStack), before - 3);
    EXPECT_EQ(StoredSteps(doc.Doc().RedoStack), 3);

    // The arrow on the toolbar, pressed twice: the redo list opens each time below the button.
    main->Commands().UpdateAll();
    TuxBarItemLinks& standard = main->Bars().Bar("Standard Toolbar")->ItemLinks();
    TuxBarItemLink* redoLink = nullptr;
    for (int i = 0; i < standard.Count(); ++i)
        if (standard[i]->Item()->Name == "uxRedo") redoLink = standard[i];
    ASSERT_NE(redoLink, nullptr);
    TuxBarControl& bar = FrameOf(*main, "Standard Toolbar")->Control();
    OnUndoList close([&](UndoListMenu& list) {
        EXPECT_EQ(list.Kind(), UndoListKind::Redo);
        EXPECT_EQ(list.pos(), bar.mapToGlobal(QPoint(redoLink->ItemRect.Left, redoLink->ItemRect.Bottom)));
        list.close();
    });
    for (int press = 1; press <= 2; ++press) {
        const QPoint arrow(redoLink->ItemRect.Right - 3, (redoLink->ItemRect.Top + redoLink->ItemRect.Bottom) / 2);
        // The release comes before the list opens: it does not click the button.
        QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
        ASSERT_TRUE(RunEventLoopUntil([&] { return close.Shown == press && main->Bars().OpenUndoList() == nullptr; }))
            << press;
    }
    EXPECT_EQ(StoredSteps(doc.Doc().RedoStack), 3);  // closed without a choice
}


TEST_F(MainWindowBarsTest, ADropDownArrowOpensItsPopupMenuAndAClickElsewhereClosesIt) {
    auto main = Shown();
    main->OpenFile(Scan("CORUNDUM.RD"));
    main->Commands().UpdateAll();
    auto* yAxis = dynamic_cast<TuxBarButton*>(main->Bars().Manager().FindItemByName("actSetYAxis"));
    ASSERT_NE(yAxis, nullptr);
    TuxBarPopupMenu* menu = yAxis->DropDownMenu();
    ASSERT_NE(menu, nullptr);
    TuxBarItemLinks& palette = main->Bars().Bar("Tool Palette")->ItemLinks();
    TuxBarItemLink* link = nullptr;
    for (int i = 0; i < palette.Count(); ++i)
        if (palette[i]->Item() == yAxis) link = palette[i];
    ASSERT_NE(link, nullptr);
    TuxBarControl& bar = FrameOf(*main, "Tool Palette")->Control();
    // The arrow of a vertical bar's button is its right part.
    const QPoint arrow(link->ItemRect.Right - 3, (link->ItemRect.Top + link->ItemRect.Bottom) / 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
    ASSERT_TRUE(RunEventLoopUntil([&] { return menu->PoppedUp(); }));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(menu->PoppedUp());
    // The menu shows the pictures of the bar its button is on.
    auto* dropped = dynamic_cast<TuxBarSubMenuControl*>(menu->ItemLinks().BarControl());
    ASSERT_NE(dropped, nullptr);
    EXPECT_FALSE(dropped->Images.empty());
    EXPECT_EQ(dropped->Images, bar.Images);
    // A press on a child widget of the main window (not a window of its own; here the status
    // bar, which does nothing with it), delivered to it as the window system's press is, closes
    // the menu.
    QWidget* status = main->statusBar();
    const QPoint local(status->width() - 5, status->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(status->mapToGlobal(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(status, &press);
    // The bars see the press before the widget does and close the menu at once.
    EXPECT_FALSE(menu->PoppedUp());
}

// The keys of the menus: Alt alone selects the first main-menu entry, Alt with an entry's letter
// opens its menu, Escape steps back; a command's shortcut still runs it once.
TEST_F(MainWindowBarsTest, AltAndAltLetterOpenTheMainMenuAndShortcutsStillRun) {
    auto main = Shown();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    TuxBarControl* menuBar = MainMenuWindow(*main);
    ASSERT_NE(menuBar, nullptr);
    TuxBar& bar = *main->Bars().Bar(kMainMenuBarName);
    auto* view = dynamic_cast<TCustomuxBarSubItem*>(main->Bars().Manager().FindItemByName("mniView"));
    ASSERT_NE(view, nullptr);
    const auto viewMenu = [&] { return dynamic_cast<TuxBarSubMenuControl*>(view->ItemLinks().BarControl()); };

    QTest::keyPress(main.get(), Qt::Key_Alt);
    QTest::keyRelease(main.get(), Qt::Key_Alt);
    EXPECT_TRUE(menuBar->Active());
    EXPECT_TRUE(main->MenuBarActive());
    // The document windows' mice read it as the main window's property.
    EXPECT_TRUE(main->property("menuBarActive").toBool());
    EXPECT_EQ(menuBar->SelectedControl(), bar.ItemLinks()[0]->Control());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main.get(), Qt::Key_Escape);
    EXPECT_FALSE(menuBar->Active());
    EXPECT_FALSE(main->MenuBarActive());

    QTest::keyClick(main.get(), Qt::Key_V, Qt::AltModifier);
    TuxBarSubMenuControl* opened = viewMenu();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(main->MenuBarActive());
    // Escape closes the menu and keeps the entry selected; a second one leaves the menus.
    QTest::keyClick(main.get(), Qt::Key_Escape);
    EXPECT_EQ(viewMenu(), nullptr);
    EXPECT_TRUE(menuBar->Active());
    QTest::keyClick(main.get(), Qt::Key_Escape);
    EXPECT_FALSE(menuBar->Active());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Ctrl+N makes one new document.
    const std::size_t before = main->DocumentWindows().size();
    QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(main->DocumentWindows().size(), before + 1);
}

// A maximised document shows no title bar or menu bar of its own: its icon (opening its system
// menu) leads the main menu bar and its minimise, restore and close buttons end it; restored,
// they go.
TEST_F(MainWindowBarsTest, AMaximisedDocumentMergesItsSystemMenuAndButtonsOntoTheMainMenuBar) {
    auto main = Shown();
    main->OpenFile(Scan("CORUNDUM.RD"));
    QMdiSubWindow* sub = main->MdiArea().activeSubWindow();
    ASSERT_NE(sub, nullptr);
    TuxBar& bar = *main->Bars().Bar(kMainMenuBarName);
    const auto leadsWithSystemMenu = [&] {
        return bar.ItemLinks().Count() > 0 && dynamic_cast<TSystemMenuSubItem*>(bar.ItemLinks()[0]->Item()) != nullptr;
    };
    sub->showNormal();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !leadsWithSystemMenu(); }));
    const int entries = bar.ItemLinks().Count();
    EXPECT_EQ(entries, 11);
    sub->showMaximized();
    ASSERT_TRUE(RunEventLoopUntil(leadsWithSystemMenu));
    EXPECT_EQ(bar.ItemLinks().Count(), entries + 1);
    EXPECT_TRUE(MainMenuWindow(*main)->ShowsMDIButtons());
    EXPECT_TRUE(main->findChildren<QMenuBar*>().isEmpty());
    // The child's own frame has no title bar: its widget fills it.
    EXPECT_LE(sub->widget()->y(), 2);

    sub->showNormal();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !leadsWithSystemMenu(); }));
    EXPECT_EQ(bar.ItemLinks().Count(), entries);
    EXPECT_FALSE(MainMenuWindow(*main)->ShowsMDIButtons());
}

// Help in the menus: F1 on an entry of an open menu asks for its command's help, and so does a
// click on an entry in What's This mode; the menus close first.
TEST_F(MainWindowBarsTest, F1AndWhatsThisOnAMenuEntryAskForItsCommandsHelp) {
    auto main = Shown();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto* help = main->findChild<THelpSystem*>();
    ASSERT_NE(help, nullptr);
    HelpCommandList sent;
    help->WhatsThis().HelpCommand = [&sent](int Command, std::int64_t Data) { sent.emplace_back(Command, Data); };
    const auto contextOf = [&](const char* Command) {
        return static_cast<std::int64_t>(main->Commands().Action(Command)->Cmd().HelpContext);
    };
    ASSERT_NE(contextOf("actOpenDoc"), contextOf("actSaveDocAs"));

    TuxBarSubMenuControl* file = OpenMenu(*main, {"&File"});
    ASSERT_NE(file, nullptr);
    TuxBarItemLink* open = Row(*file, "Open...");
    ASSERT_NE(open, nullptr);
    file->SelectControl(open->Control());
    QTest::keyClick(main.get(), Qt::Key_F1);
    EXPECT_EQ(sent, (HelpCommandList{{HELP_CONTEXT, contextOf("actOpenDoc")}}));
    EXPECT_FALSE(main->MenuBarActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    sent.clear();
    file = OpenMenu(*main, {"&File"});
    ASSERT_NE(file, nullptr);
    help->WhatsThis().EnterContextMode();
    TuxBarItemLink* saveAs = Row(*file, "Save As...");
    ASSERT_NE(saveAs, nullptr);
    ClickLink(*file, *saveAs);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().second, contextOf("actSaveDocAs"));
    EXPECT_FALSE(help->WhatsThis().InContextMode());
    EXPECT_FALSE(main->MenuBarActive());
    // Nothing ran: no save dialog, no new document.
    EXPECT_TRUE(main->DocumentWindows().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A floating bar hides while another program has the activation and comes back with the main
// window; one of the program's dialogs taking the activation leaves it.
TEST_F(MainWindowBarsTest, FloatingBarsHideWhileTheMainWindowIsInactive) {
    auto main = Shown();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    TuxBar& palette = *main->Bars().Bar("Tool Palette");
    palette.SetDockingStyle(dsNone);
    TuxBarFrame* frame = FrameOf(*main, "Tool Palette");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isWindow());
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->isVisible(); }));

    QDialog dialog(main.get());
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(frame->isVisible());
    dialog.hide();

    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !frame->isVisible(); }));
    EXPECT_TRUE(palette.Visible());  // the bar stays visible; only its window hides
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(RunEventLoopUntil([&] { return frame->isVisible(); }));
}

// The entry selected in a menu or on a toolbar is the application's hint: its long hint shows in
// the status bar while "Show Hints" is on; an entry without a hint (a recent file, a document
// window) leaves no stale text behind, and neither does a closed menu.
TEST_F(MainWindowBarsTest, TheSelectedEntrysHintShowsInTheStatusBar) {
    GetUserSettings().ShowHints = true;
    GetUserSettings().SetRecentFile(1, Scan("CORUNDUM.RD"));
    GetUserSettings().RecentFileCount = 1;
    auto main = Shown();
    TuxBarSubMenuControl* file = OpenMenu(*main, {"&File"});
    ASSERT_NE(file, nullptr);
    TuxBarItemLink* open = Row(*file, "Open...");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->Control(), nullptr);
    file->SelectControl(open->Control());
    EXPECT_EQ(main->Status().HintText(), "Open a Data File");
    TuxBarItemLink* recent = nullptr;
    for (TuxBarItemLink* l : Rows(*file))
        if (QString::fromStdString(l->Caption()).endsWith("CORUNDUM.RD")) recent = l;
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->Control(), nullptr);
    file->SelectControl(recent->Control());
    EXPECT_EQ(main->Status().HintText(), "");
    file->SelectControl(open->Control());
    ASSERT_EQ(main->Status().HintText(), "Open a Data File");
    CloseMenus(*main);
    EXPECT_EQ(main->Status().HintText(), "");

    // With "Show Hints" off the panel is left alone.
    GetUserSettings().ShowHints = false;
    main->SetHintText("kept");
    file = OpenMenu(*main, {"&File"});
    ASSERT_NE(file, nullptr);
    open = Row(*file, "Open...");
    ASSERT_NE(open, nullptr);
    file->SelectControl(open->Control());
    EXPECT_EQ(main->Status().HintText(), "kept");
    CloseMenus(*main);
}

// The main menu bar takes its whole row whatever the window's width: narrower, its entries stay
// inside the window; wider, it grows with it. Its menus show the commands' pictures.
TEST_F(MainWindowBarsTest, TheMainMenuBarFollowsTheWindowsWidthAndItsMenusShowPictures) {
    auto main = Shown();
    MainWindowBars& bars = main->Bars();
    TuxBarFrame* menuBar = FrameOf(*main, "Main Menu");
    ASSERT_NE(menuBar, nullptr);
    BarDockSiteWidget* top = bars.Site(dsTop);
    EXPECT_EQ(menuBar->width(), top->width());
    for (int width : {700, 1300}) {
        main->resize(width, 800);
        ASSERT_TRUE(RunEventLoopUntil([&] { return (top->width() < 1200) == (width < 1200); }));
        ASSERT_TRUE(RunEventLoopUntil([&] { return menuBar->width() == top->width(); })) << width;
    }

    TuxBarSubMenuControl* file = OpenMenu(*main, {"&File"});
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->Images.empty());
    EXPECT_EQ(file->Images, MainMenuWindow(*main)->Images);
    CloseMenus(*main);
}

// The main menu bar lays out again when its site's width changes, not when the site only grows
// or shrinks in height as toolbars come and go there: its entries' controls stay the same.
TEST_F(MainWindowBarsTest, TheMainMenuBarIsNotRebuiltWhenItsSiteOnlyChangesHeight) {
    auto main = Shown();
    BarDockSiteWidget* top = main->Bars().Site(dsTop);
    TuxBar& menu = *main->Bars().Bar(kMainMenuBarName);
    TuxBar* other = nullptr;
    for (TuxBar* bar : main->Bars().Toolbars())
        if (bar->Visible() && bar->RealDockControl() == &top->Site()) other = bar;
    ASSERT_NE(other, nullptr);
    QCoreApplication::processEvents();
    // A mark no layout sets on a menu bar's entries: a rebuilt control comes without it.
    TuxBarItemControl* first = menu.ItemLinks()[0]->Control();
    ASSERT_NE(first, nullptr);
    first->NotRecent = true;
    const int height = top->height();
    other->SetVisible(false);
    ASSERT_TRUE(RunEventLoopUntil([&] { return top->height() < height; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(menu.ItemLinks()[0]->Control(), first);
    EXPECT_TRUE(first->NotRecent);
    other->SetVisible(true);
    ASSERT_TRUE(RunEventLoopUntil([&] { return top->height() == height; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(menu.ItemLinks()[0]->Control(), first);
    EXPECT_TRUE(first->NotRecent);
    // A new width lays it out again, to the site's length.
    TuxBarFrame* menuBar = FrameOf(*main, "Main Menu");
    main->resize(main->width() - 200, main->height());
    ASSERT_TRUE(RunEventLoopUntil([&] { return menuBar->width() == top->width(); }));
}

// With a maximised document the main menu bar ends with the document's three buttons (and the
// mark). In a narrow window where its entries and the buttons do not share one row it grows a row:
// no entry lies under the buttons or the mark, and the toolbars below move down. Wide again, the
// buttons join the entries' row and the bar has one row.
TEST_F(MainWindowBarsTest, ANarrowMainMenuBarWrapsRatherThanRunUnderTheDocumentsButtons) {
    auto main = Shown();
    main->OpenFile(Scan("CORUNDUM.RD"));
    QMdiSubWindow* sub = main->MdiArea().activeSubWindow();
    ASSERT_NE(sub, nullptr);
    TuxBarControl* c = MainMenuWindow(*main);
    ASSERT_NE(c, nullptr);
    TuxBarFrame* menuBar = FrameOf(*main, "Main Menu");
    BarDockSiteWidget* top = main->Bars().Site(dsTop);
    TuxBar& bar = *main->Bars().Bar(kMainMenuBarName);
    // The buttons first come in a narrow window: maximising alone must lay the bar out again.
    sub->showNormal();
    main->resize(743, 593);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !c->ShowsMDIButtons() && menuBar->width() == top->width(); }));
    QCoreApplication::processEvents();
    sub->showMaximized();
    const auto overlap = [](const TRect& A, const TRect& B) {
        return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
    };
    for (int width : {743, 600, 1300, 743}) {
        SCOPED_TRACE(width);
        main->resize(width, 593);
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return c->ShowsMDIButtons() && dynamic_cast<TSystemMenuSubItem*>(bar.ItemLinks()[0]->Item()) != nullptr &&
                   (top->width() < 1200) == (width < 1200) && menuBar->width() == top->width();
        }));
        QCoreApplication::processEvents();
        const auto buttons = c->SystemButtonRects();
        const TRect mark = c->DockedMark();
        int rowsTop = 1 << 30, rowsBottom = 0;
        std::set<int> rowTops;
        for (int i = 0; i < bar.ItemLinks().VisibleCount(); ++i) {
            const TuxBarItemLink& l = *bar.ItemLinks().VisibleItems(i);
            const TRect r = l.ItemRect;
            ASSERT_FALSE(RectEmpty(r)) << l.Caption();
            EXPECT_LE(r.Right, c->width()) << l.Caption();
            EXPECT_LE(r.Bottom, c->height()) << l.Caption();
            for (const TRect& b : buttons) EXPECT_FALSE(overlap(r, b)) << l.Caption();
            if (!RectEmpty(mark)) {
                EXPECT_FALSE(overlap(r, mark)) << l.Caption();
            }
            rowsTop = std::min(rowsTop, r.Top);
            rowsBottom = std::max(rowsBottom, r.Bottom);
            rowTops.insert(r.Top);
        }
        for (const TRect& b : buttons) {
            ASSERT_FALSE(RectEmpty(b));
            EXPECT_LE(b.Right, c->width());
            EXPECT_LE(b.Bottom, c->height());
            if (!RectEmpty(mark)) {
                EXPECT_FALSE(overlap(b, mark));
            }
        }
        // One band: minimise and restore touch, close follows on the same line.
        EXPECT_EQ(buttons[0].Right, buttons[1].Left);
        EXPECT_EQ(buttons[0].Top, buttons[2].Top);
        EXPECT_EQ(buttons[2].Right, RectEmpty(mark) ? c->width() : mark.Left);
        const bool oneRow = rowTops.size() == 1 && buttons[0].Bottom <= rowsBottom;
        if (width >= 1200) {
            EXPECT_TRUE(oneRow);
            EXPECT_LT(menuBar->height(), 2 * (rowsBottom - rowsTop));
        } else {
            EXPECT_FALSE(oneRow);
        }
        // Every other bar of the top site lies below the main menu bar.
        const QRect menuRect = menuBar->geometry();
        int below = 0;
        for (TuxBarFrame* other : top->findChildren<TuxBarFrame*>()) {
            if (other == menuBar || !other->isVisible()) continue;
            EXPECT_GE(other->geometry().top(), menuRect.bottom() + 1);
            ++below;
        }
        EXPECT_GT(below, 0);
    }
}

// Docked at the left, the main menu bar stacks the document's buttons down its end, off its
// entries: beside its last column when they fit below that column's last entry, else in a column
// of their own at its left.
TEST_F(MainWindowBarsTest, AMainMenuBarDockedLeftStacksTheDocumentsButtonsOffItsEntries) {
    auto main = Shown();
    main->OpenFile(Scan("CORUNDUM.RD"));
    QMdiSubWindow* sub = main->MdiArea().activeSubWindow();
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    TuxBar& bar = *main->Bars().Bar(kMainMenuBarName);
    bar.SetDockingStyle(dsLeft);
    TuxBarControl* c = MainMenuWindow(*main);
    ASSERT_NE(c, nullptr);
    const auto overlap = [](const TRect& A, const TRect& B) {
        return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
    };
    for (int height : {800, 593, 420}) {
        SCOPED_TRACE(height);
        main->resize(1200, height);
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return c->ShowsMDIButtons() && c->IsVerticalToolbar() && c->height() < height - 40;
        }));
        QCoreApplication::processEvents();
        const auto buttons = c->SystemButtonRects();
        EXPECT_EQ(buttons[0].Bottom, buttons[1].Top);
        EXPECT_EQ(buttons[0].Left, buttons[2].Left);
        EXPECT_LT(buttons[1].Bottom, buttons[2].Top);
        for (const TRect& b : buttons) {
            EXPECT_GE(b.Left, 0);
            EXPECT_LE(b.Right, c->width());
            EXPECT_LE(b.Bottom, c->height());
        }
        for (int i = 0; i < bar.ItemLinks().VisibleCount(); ++i) {
            const TuxBarItemLink& l = *bar.ItemLinks().VisibleItems(i);
            ASSERT_FALSE(RectEmpty(l.ItemRect)) << l.Caption();
            for (const TRect& b : buttons) EXPECT_FALSE(overlap(l.ItemRect, b)) << l.Caption();
        }
    }
}

}  // namespace
}  // namespace qv::test
