/*
 * Drives a watcher that, when an MDI child is maximised, puts a system-menu item first in the
 * frame's bar, appends the links of the child's own bar and hides that bar, then undoes this on
 * restore, close or change of child. The first tests use an in-memory bar, so only the links are
 * checked. The fixture builds a real docked menu bar, where icon, buttons, mouse and keys can be
 * tried. Window changes may take effect only once events are processed, so the tests poll a
 * condition in the event loop before checking results.
 */
#include <QMainWindow>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <map>

#include <gtest/gtest.h>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSpinProgressItems.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "bars/DockSites.h"
#include "bars/FakeTimers.h"
#include "common/EventLoopWait.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/ExtControls.h"
#include "ui/bars/MdiMergeWatcher.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

// A bar reduced to a list of links. The pointers don't own their items, which belong to a manager,
// so an item must outlive its links here. Inserting and deleting keep ShownLinkCount in step with
// the links held, so links should not be changed directly.
struct ListBar : MergeMenuBarPort {
    std::vector<TuxBarItem*> links;
    bool visible = true, lock = false;
    int LinkCount() const override { return static_cast<int>(links.size()); }
    TuxBarItem& LinkItem(int i) const override { return *links.at(static_cast<std::size_t>(i)); }
    // Appends a link to the same item without touching S, so an item shown in both bars counts two
    // links.
    void AddLinkFrom(const MergeMenuBarPort& S, int i) override { InsertLink(LinkCount(), S.LinkItem(i)); }
    // An index equal to LinkCount() appends; larger ones are not caught, as the iterator
    // arithmetic has no range check.
    void InsertLink(int i, TuxBarItem& Item) override {
        ++Item.ShownLinkCount;
        links.insert(links.begin() + i, &Item);
    }
    void DeleteLink(int i) override {
        // The count goes down first, while the item can still be reached through the link. An
        // index out of range throws from at() before anything has changed.
        --links.at(static_cast<std::size_t>(i))->ShownLinkCount;
        links.erase(links.begin() + i);
    }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    bool LockUpdate() const override { return lock; }
    void SetLockUpdate(bool v) override { lock = v; }
    void Relayout() override {}
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        // The system-menu item is recognised by its class, so the expected lists don't depend on
        // what Name it carries.
        for (auto* i : links) out.push_back(i->ClassName() == "TSystemMenuSubItem" ? "[sys]" : i->Name);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST(MdiMergeWatcher, FollowsTheChildWindowsOfAnMdiArea) {
    QMdiArea area;
    area.resize(600, 400);
    auto* formA = new QWidget;
    auto* formB = new QWidget;
    QMdiSubWindow* subA = area.addSubWindow(formA);
    QMdiSubWindow* subB = area.addSubWindow(formB);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    BarLibrary lib;
    TuxBarManager frame(lib, &area);
    TuxBarManager childA(lib, formA);  // B is a document window without a manager
    // The watcher is handed addresses of these bars. Map nodes stay put when others are added, so
    // the addresses remain good, and operator[] makes an empty bar for a manager not seen before.
    // Declared before the watcher, the map also outlives it.
    std::map<const TuxBarManager*, ListBar> bars;
    bars[&frame].InsertLink(0, frame.AddItem("File"));
    bars[&childA].InsertLink(0, childA.AddItem("Edit"));
    MdiMergeWatcher watcher(area, frame, [&](TuxBarManager& m) { return &bars[&m]; });

    subA->show();
    subB->show();
    area.setActiveSubWindow(subA);
    subA->showMaximized();
    // Three links mean the merge is complete: the system menu, the frame's File and the child's
    // Edit.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bars[&frame].Names().size() == 3; }));
    EXPECT_EQ(bars[&frame].Names(), (Names{"[sys]", "File", "Edit"}));
    EXPECT_FALSE(bars[&childA].visible);
    EXPECT_EQ(watcher.Merger().SystemMenuWindow(), formA);

    // Another child takes over maximised: only its system menu, A's bar comes back.
    area.setActiveSubWindow(subB);
    // Waiting on the link count would not say whose system menu is shown, so the wait is for the
    // window itself. B brings no links of its own, which leaves two.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return watcher.Merger().SystemMenuWindow() == formB; }));
    EXPECT_EQ(bars[&frame].Names(), (Names{"[sys]", "File"}));
    EXPECT_TRUE(bars[&childA].visible);

    subB->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bars[&frame].Names() == Names{"File"}; }));
    EXPECT_TRUE(lib.TemporaryItems().empty());
}

TEST(MdiMergeWatcher, AMaximisedChildLosesItsTitleBarWithoutAQtMenuBarBeingMade) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(600, 400);
    auto* form = new QWidget;
    QMdiSubWindow* sub = area->addSubWindow(form);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    BarLibrary lib;
    TuxBarManager frame(lib, &main);
    ListBar bar;
    MdiMergeWatcher watcher(*area, frame, [&](TuxBarManager&) { return &bar; });
    sub->show();
    area->setActiveSubWindow(sub);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return form->isVisible(); }));
    // The form's position is relative to its subwindow, so its top is the height taken by title
    // bar and frame. It is kept to check that restoring brings back exactly the same layout.
    const int titled = form->geometry().top();
    EXPECT_GT(titled, 0);

    sub->showMaximized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return watcher.Merger().SystemMenuWindow() == form; }));
    // With its corner at the viewport's origin and its size equal to the viewport's, the form
    // leaves no room for a title bar or frame.
    EXPECT_EQ(form->mapTo(area->viewport(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(form->size(), area->viewport()->size());
    // findChild only looks, whereas QMainWindow::menuBar() would create the menu bar whose absence
    // is being checked.
    EXPECT_EQ(main.findChild<QMenuBar*>(), nullptr);

    sub->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return watcher.Merger().SystemMenuWindow() == nullptr; }));
    EXPECT_EQ(form->geometry().top(), titled);
}

TEST(MdiMergeWatcher, SystemMenuEntriesAndTheDefaultCommand) {
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(new QWidget);
    area.show();
    sub->show();
    ASSERT_NE(sub->systemMenu(), nullptr);
    const auto entries = SystemMenuEntriesOf(*sub->systemMenu());
    const auto def = SystemMenuDefaultCommand(entries);
    ASSERT_TRUE(def.has_value());
    // The default command is an index into entries, and the same number is what RunSystemCommand
    // takes below.
    const SystemMenuEntry& close = entries[static_cast<std::size_t>(*def)];
    EXPECT_EQ(StripAccelerators(SplitMenuText(close.Text).Caption), "Close");
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const SystemMenuEntry& e) { return e.Separator; }));

    // A double click on the system-menu entry runs it: the child closes.
    QPointer<QMdiSubWindow> alive(sub);
    // Without this attribute closing would only hide the subwindow and the guarded pointer would
    // never become null. The deletion is deferred, hence the wait afterwards.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    RunSystemCommand(*sub, *def);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return alive.isNull(); }));
}

// A form without QMainWindow: a top dock site holding the main menu bar over an MDI area whose
// merging watcher edits that bar.
struct MainMenuFormTest : ::testing::Test {
    // Only its address is used, as the form the manager is created for.
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    std::unique_ptr<BarMenuWindows> windows;
    std::unique_ptr<TuxBarManager> m;
    std::unique_ptr<QWidget> owner;  // goes before the manager
    QPointer<BarDockSiteWidget> top;
    QMdiArea* area = nullptr;
    TuxBar* menuBar = nullptr;
    std::unique_ptr<TuxBarMergePort> port;
    std::unique_ptr<MdiMergeWatcher> watcher;
    // Has no parent until addSubWindow takes it over; from then on it is deleted along with the
    // subwindow.
    QWidget* doc = new QWidget;
    QMdiSubWindow* sub = nullptr;

    // The order matters: the control classes are registered and the toolbar windows installed
    // before the bar is added, and the bar is docked and shown before Control() is first called,
    // since that needs the bar's window to exist. The watcher comes last because it needs the
    // area, the manager and the port.
    MainMenuFormTest() {
        RegisterItemControls(lib);
        RegisterMenuControls(lib);
        windows = std::make_unique<BarMenuWindows>(lib, timers);
        m = std::make_unique<TuxBarManager>(lib, &form);
        m->SetStyle(bmsStandard);
        TuxBars& bars = m->Bars();
        bars.Metrics = {4, 4, 16, 16};
        owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(owner.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        top = new BarDockSiteWidget(bars.EdgeSite(dsTop), owner.get());
        layout->addWidget(top);
        area = new QMdiArea(owner.get());
        layout->addWidget(area, 1);
        owner->setGeometry(50, 50, 500, 360);
        sub = area->addSubWindow(doc);
        QPixmap icon(16, 16);
        // A plain colour lets a test recognise the icon by a single pixel of the drawn bar.
        icon.fill(Qt::red);
        sub->setWindowIcon(QIcon(icon));
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        // Only the top dock site has a widget here; for the others the callback answers null.
        InstallToolbarWindows(
            *m, [this](TuxDockControl* s) -> QWidget* { return s == &m->Bars().EdgeSite(dsTop) ? top.data() : nullptr; },
            owner.get());
        menuBar = &m->AddBar("Main Menu");
        menuBar->SetIsMainMenu(true);
        for (const char* caption : {"&File", "&Edit", "&View", "&Help"}) {
            auto& item = m->Add<TuxBarSubItem>(caption, 0);
            item.SetCaption(caption);
            menuBar->ItemLinks().Add().SetItem(&item);
        }
        menuBar->SetDockingStyle(dsTop);
        menuBar->SetVisible(true);
        Control().MdiArea = area;
        port = std::make_unique<TuxBarMergePort>(*menuBar);
        // Only the frame's manager has a bar to merge into; a different manager would get null.
        watcher = std::make_unique<MdiMergeWatcher>(*area, *m, [this](TuxBarManager& M) {
            return &M == m.get() ? port.get() : nullptr;
        });
        sub->show();
        area->setActiveSubWindow(sub);
    }
    // The watcher goes first, while the area, port and manager it works with still exist. Deleting
    // the owner can leave deferred deletions behind, and these are run at once so that they happen
    // before the manager is destroyed with the members.
    ~MainMenuFormTest() override {
        watcher.reset();
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Dereferences the toolbar window unchecked, so the bar must already have one.
    TuxBarControl& Control() const { return ToolbarWindowOf(*menuBar)->Frame()->Control(); }
    // Looks at the first link only. Null therefore means an empty bar or one that starts with an
    // ordinary menu, which the tests take as the unmerged state.
    TSystemMenuSubItem* SystemItem() const {
        return menuBar->ItemLinks().Count() > 0 ? dynamic_cast<TSystemMenuSubItem*>(menuBar->ItemLinks()[0]->Item())
                                                : nullptr;
    }
    static std::string Stripped(const TuxBarItemLink& L) { return StripAccelerators(L.Caption()); }
};

TEST_F(MainMenuFormTest, AMaximisedChildPutsItsIconFirstAndTheButtonsAtTheEndOfTheMainMenu) {
    TuxBarControl& c = Control();
    EXPECT_FALSE(c.ShowsMDIButtons());
    sub->showMaximized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return SystemItem() != nullptr && c.ShowsMDIButtons(); }));
    EXPECT_EQ(SystemItem()->MenuWindow, doc);
    // The four menus plus the system-menu item; the document has no bar to contribute.
    ASSERT_EQ(menuBar->ItemLinks().Count(), 5);
    const TRect icon = menuBar->ItemLinks()[0]->ItemRect;
    const TRect file = menuBar->ItemLinks()[1]->ItemRect;
    const TRect help = menuBar->ItemLinks()[4]->ItemRect;
    ASSERT_FALSE(RectEmpty(icon));
    EXPECT_LE(icon.Right, file.Left);
    const auto buttons = c.SystemButtonRects();
    for (const TRect& r : buttons) EXPECT_FALSE(RectEmpty(r));
    EXPECT_LE(help.Right, buttons[0].Left);
    EXPECT_LE(buttons[2].Right, c.width());
    // The last button must end within 4 pixels of the right edge: in a control 500 wide, anywhere
    // from 496 to 500.
    EXPECT_GE(buttons[2].Right, c.width() - 4);
    // The icon is the child's: red pixels in the middle of its link.
    const QImage shot = c.grab().toImage();
    EXPECT_EQ(shot.pixelColor(Centre(icon)), QColor(Qt::red));
    EXPECT_EQ(owner->findChild<QMenuBar*>(), nullptr);

    // Restoring takes the icon and the buttons away again.
    sub->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return SystemItem() == nullptr; }));
    EXPECT_EQ(menuBar->ItemLinks().Count(), 4);
    EXPECT_FALSE(c.ShowsMDIButtons());
    for (const TRect& r : c.SystemButtonRects()) EXPECT_TRUE(RectEmpty(r));
    EXPECT_TRUE(lib.TemporaryItems().empty());
    EXPECT_EQ(owner->findChild<QMenuBar*>(), nullptr);
}

TEST_F(MainMenuFormTest, OnABarOfSeveralRowsTheButtonsAreCentredOnTheirRow) {
    // A narrow form wraps the menus onto two rows.
    for (const char* caption : {"&Graphics", "&Treatments", "&Database", "&Reports"}) {
        auto& item = m->Add<TuxBarSubItem>(caption, 0);
        item.SetCaption(caption);
        menuBar->ItemLinks().Add().SetItem(&item);
    }
    menuBar->SetMultiLine(true);
    owner->resize(330, 360);
    sub->showMaximized();
    TuxBarControl& c = Control();
    // The last condition holds only once the menus have wrapped; without it the checks could run
    // on a layout that still has one row.
    ASSERT_TRUE(test::RunEventLoopUntil([&] {
        const int n = menuBar->ItemLinks().Count();
        return SystemItem() != nullptr && c.ShowsMDIButtons() &&
               menuBar->ItemLinks()[n - 1]->ItemRect.Top > menuBar->ItemLinks()[0]->ItemRect.Top;
    }));
    const TRect last = menuBar->ItemLinks()[menuBar->ItemLinks().Count() - 1]->ItemRect;
    const auto buttons = c.SystemButtonRects();
    ASSERT_FALSE(RectEmpty(buttons[2]));
    EXPECT_LE(last.Right, buttons[0].Left);
    // Centred on the last row, not on the whole bar.
    EXPECT_GE(buttons[2].Top, last.Top);
    EXPECT_LE(buttons[2].Bottom, last.Bottom);
    // Sums of the edges are compared to avoid rounding a midpoint; a difference of 1 is half a
    // pixel. A row from 20 to 41 gives 61 and a button from 22 to 38 gives 60, which passes.
    EXPECT_LE(std::abs((buttons[2].Top + buttons[2].Bottom) - (last.Top + last.Bottom)), 1);
}

// The last row holds a hosted widget taller than the menus after it: the buttons are centred on
// the row, not on the last menu. Heights of both parities, as centring on the shorter entry is off
// by a pixel for one of them.
TEST_F(MainMenuFormTest, TheButtonsAreCentredOnTheWholeLastRowWhoseLastEntryIsShorter) {
    RegisterExtControls(lib);
    lib.RegisterBarItem("TuxBarControlContainerItem", "TuxBarControlContainerControl", true);
    QWidget tall;
    tall.resize(30, 40);
    QtHostedControl hosted(tall);
    auto& host = m->Add<TuxBarControlContainerItem>("Host", 0);
    host.SetControl(&hosted);
    menuBar->ItemLinks().Add().SetItem(&host);
    auto& tools = m->Add<TuxBarSubItem>("&Tools", 0);
    tools.SetCaption("&Tools");
    menuBar->ItemLinks().Add().SetItem(&tools);
    menuBar->SetMultiLine(true);
    owner->resize(200, 360);
    sub->showMaximized();
    TuxBarControl& c = Control();
    // Counts from the end, 0 being the Tools menu and 1 the hosted widget. This stays right when
    // the system-menu item is inserted at the front.
    const auto rectOf = [&](int FromEnd) {
        return menuBar->ItemLinks()[menuBar->ItemLinks().Count() - 1 - FromEnd]->ItemRect;
    };
    // Suppose a menu 19 high and a button 16 high. At 40 the row puts the button 12 down, but
    // going by the menu gives 10 + 1 = 11. At 41 both ways give 12, so that height alone would not
    // tell them apart.
    for (const int height : {40, 41}) {
        SCOPED_TRACE(height);
        tall.resize(30, height);
        // The bar is laid out again for the new widget height; the wait below then checks that the
        // link has taken that height and lies under the first row.
        menuBar->Control()->Rebuild();
        ASSERT_TRUE(test::RunEventLoopUntil([&] {
            return SystemItem() != nullptr && c.ShowsMDIButtons() && RectHeight(rectOf(1)) == height &&
                   rectOf(1).Top >= menuBar->ItemLinks()[0]->ItemRect.Bottom;
        }));
        const TRect row = rectOf(1), last = rectOf(0);
        // Confirms the layout the test relies on, a shorter menu centred in the widget's row,
        // before the buttons are judged by it.
        ASSERT_EQ(last.Top - row.Top, (height - RectHeight(last)) / 2) << "the menu shares the widget's row";
        const auto buttons = c.SystemButtonRects();
        ASSERT_FALSE(RectEmpty(buttons[2]));
        ASSERT_LE(last.Right, buttons[0].Left) << "the buttons share the row";
        for (const TRect& b : buttons) EXPECT_EQ(b.Top, row.Top + (height - RectHeight(b)) / 2);
    }
}

TEST_F(MainMenuFormTest, TheIconOpensTheChildsSystemMenuWhoseEntriesRunTheirCommands) {
    sub->showMaximized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return SystemItem() != nullptr && Control().ShowsMDIButtons(); }));
    TSystemMenuSubItem* item = SystemItem();
    QTest::mouseClick(&Control(), Qt::LeftButton, {}, Centre(menuBar->ItemLinks()[0]->ItemRect));
    auto* menu = dynamic_cast<TuxBarSubMenuControl*>(item->ItemLinks().BarControl());
    ASSERT_TRUE(test::RunEventLoopUntil([&] {
        // Looked up again on each pass, since the menu's control may appear only after events have
        // run. The cast of a null pointer simply gives null.
        menu = dynamic_cast<TuxBarSubMenuControl*>(item->ItemLinks().BarControl());
        return menu != nullptr && menu->isVisible();
    }));
    std::vector<std::string> captions;
    const TuxBarItemLink* restore = nullptr;
    for (int i = 0; i < item->ItemLinks().Count(); ++i) {
        const TuxBarItemLink& l = *item->ItemLinks()[i];
        captions.push_back(Stripped(l));
        if (Stripped(l) == "Restore") restore = &l;
    }
    // Each of these must be present; further entries and their order are left open.
    for (const char* expected : {"Restore", "Move", "Size", "Minimize", "Maximize", "Close", "Next"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), expected), captions.end()) << expected;
    // Gives 0 when no entry has the caption, so a missing entry fails the comparisons below as
    // well.
    const auto shortCutOf = [&](const char* caption) {
        for (int i = 0; i < item->ItemLinks().Count(); ++i)
            if (Stripped(*item->ItemLinks()[i]) == caption) return item->ItemLinks()[i]->Item()->ShortCut();
        return 0;
    };
    EXPECT_EQ(shortCutOf("Close"), TextToShortCut("Ctrl+F4"));
    EXPECT_EQ(shortCutOf("Next"), TextToShortCut("Ctrl+F6"));
    ASSERT_NE(restore, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, Centre(restore->ItemRect));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !sub->isMaximized() && SystemItem() == nullptr; }));
    EXPECT_FALSE(Control().ShowsMDIButtons());
}

// Ctrl+F6 moves to the next document from wherever the keyboard is in the active one (its graph,
// its lists), not only from its system menu; with two documents each has its own Next, and the
// key never finds them competing.
TEST_F(MainMenuFormTest, CtrlF6MovesToTheNextDocumentFromInsideTheActiveOne) {
    QWidget* secondDoc = new QWidget;
    auto* field = new QLineEdit(secondDoc);
    QMdiSubWindow* second = area->addSubWindow(secondDoc);
    second->show();
    owner->activateWindow();
    area->setActiveSubWindow(second);
    field->setFocus();
    // The key is meant to start inside the document, so both the activation and the field's focus
    // must have arrived before it is sent.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return area->activeSubWindow() == second && field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_F6, Qt::ControlModifier);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return area->activeSubWindow() == sub; }));
    // If no widget has the focus after the switch, the key goes to the first document itself. With
    // two documents, the next one is the second again.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : doc, Qt::Key_F6,
                    Qt::ControlModifier);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return area->activeSubWindow() == second; }));
}

TEST_F(MainMenuFormTest, DoubleClickingTheIconRunsTheDefaultCommand) {
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> alive(sub);
    sub->showMaximized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return SystemItem() != nullptr && Control().ShowsMDIButtons(); }));
    QTest::mouseDClick(&Control(), Qt::LeftButton, {}, Centre(menuBar->ItemLinks()[0]->ItemRect));
    // Once alive is null, sub dangles and must not be used. The wait also covers the removal of
    // the system-menu item, so that the count of four is read after the merge has been undone.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return alive.isNull() && SystemItem() == nullptr; }));
    EXPECT_EQ(menuBar->ItemLinks().Count(), 4);
}

}  // namespace
}  // namespace qv
