// The owner window's events reaching its bars, the managers' Qt fonts and pictures, and F1 in
// the bars, on a test window with an MDI area.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "bars/BarFormMessages.h"
#include "bars/BarHelp.h"
#include "bars/BarImages.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/NoBarInput.h"
#include "common/EventLoopWait.h"
#include "core/HelpRouter.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/BarOwnerFilter.h"
#include "ui/bars/BarProcess.h"
#include "ui/bars/QtBarFonts.h"
#include "ui/bars/QtBarImages.h"

namespace qv {
namespace {

// Records what the owner's bar handler asks of the floating bars: the last show or hide, and how
// often the selection was cleared. The geometry and repaint calls are empty because these tests
// look at visibility alone.
struct FloatingBars : BarFormWindows {
    bool shown = true;
    int selectionsCleared = 0;
    // Not owned, and dereferenced unchecked by OwnerMinimized, so a test sets it before it builds
    // the handler.
    const QWidget* owner = nullptr;
    void ShowFloatingBars(bool Show) override { shown = Show; }
    void RefreshFloatingFrames() override {}
    void ShowOwnerInactive() override {}
    void ClearSelection() override { ++selectionsCleared; }
    std::vector<TRect> FloatingBarBounds() const override { return {}; }
    void SetFloatingBarBounds(int, const TRect&) override {}
    TRect OwnerWorkArea() const override { return {}; }
    // A form inside an MDI area is minimised through the QMdiSubWindow around it, so that window
    // is asked when it is the parent. A top-level owner has no parent, the cast gives null, and
    // the owner answers for itself.
    bool OwnerMinimized() const override {
        auto* child = qobject_cast<QMdiSubWindow*>(owner->parentWidget());
        return (child != nullptr ? static_cast<const QWidget*>(child) : owner)->isMinimized();
    }
};

// Returns false when the window has not become active before the wait times out, so callers assert
// on it; the expectations after it mean nothing without the activation.
bool Activate(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// The member order matters: destruction runs backwards, so the filter goes before the handler it
// refers to, the handler before the bars and the manager, and the manager before the library and
// the window.
struct OwnerFixture : ::testing::Test {
    QWidget window;
    QMdiArea* mdi = new QMdiArea(&window);
    BarLibrary lib;
    QtSystemFonts systemFonts;
    std::unique_ptr<TuxBarManager> m;
    FloatingBars bars;
    std::unique_ptr<BarFormHandler> handler;
    std::unique_ptr<BarOwnerFilter> filter;

    void SetUp() override {
        // Set before the manager is built, so that the font source is there from its construction
        // on. It is a fixture member declared before the manager and therefore outlives it.
        lib.SystemFonts = &systemFonts;
        m = std::make_unique<TuxBarManager>(lib, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(mdi);
        window.resize(500, 400);
        bars.owner = &window;
        handler = std::make_unique<BarFormHandler>(*m, bars);
        filter = std::make_unique<BarOwnerFilter>(window, *handler);
    }
};

// Three ways to lose the activation are compared. FormActive drops for the dialog too, yet the
// floating bars stay; they go when the new active window has a manager of its own, or when no
// window is active.
TEST_F(OwnerFixture, LeavingTheProgramOrGoingToAnotherBarWindowHidesTheFloatingBarsADialogDoesNot) {
    ASSERT_TRUE(Activate(window));
    EXPECT_TRUE(m->FormActive);
    EXPECT_TRUE(bars.shown);

    QDialog dialog;
    ASSERT_TRUE(Activate(dialog));
    EXPECT_FALSE(m->FormActive);
    EXPECT_TRUE(bars.shown);
    dialog.hide();

    QWidget other;  // a window with a bar manager of its own
    TuxBarManager otherManager(lib, &other);
    // Back to the owner first, so that the next step is a change straight from the owner to the
    // other bar window.
    ASSERT_TRUE(Activate(window));
    ASSERT_TRUE(Activate(other));
    EXPECT_FALSE(bars.shown);
    ASSERT_TRUE(Activate(window));
    EXPECT_TRUE(bars.shown);

    // Another program takes the activation: no window of this one is active.
    const int cleared = bars.selectionsCleared;
    QApplication::setActiveWindow(nullptr);
    // The loss of activation may arrive through the event loop, so the test waits for the
    // manager's flag before it looks at the bars.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !m->FormActive; }));
    EXPECT_FALSE(bars.shown);
    // Measured against the count taken just before, since the earlier activation changes may have
    // cleared the selection as well.
    EXPECT_EQ(bars.selectionsCleared, cleared + 1);
}

TEST_F(OwnerFixture, AHiddenOrMinimisedOwnerHidesItsFloatingBarsWhateverTheSetting) {
    // With the setting off, going to another bar window leaves the bars shown, so the hiding
    // further down can be put down to the minimised or hidden owner.
    m->HideFloatingBarsWhenInactive = false;
    ASSERT_TRUE(Activate(window));
    QDialog dialog;
    QWidget other;
    TuxBarManager otherManager(lib, &other);
    ASSERT_TRUE(Activate(other));
    EXPECT_TRUE(bars.shown);  // kept while inactive
    ASSERT_TRUE(Activate(window));

    window.showMinimized();
    // The window system may report the new state later, hence the wait here and after the restore.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !bars.shown; }));
    window.showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bars.shown; }));

    window.hide();
    // No wait is needed: hide() delivers the hide event before it returns.
    EXPECT_FALSE(bars.shown);
    EXPECT_FALSE(m->FormActive);
}

TEST_F(OwnerFixture, SystemPaletteAndMenuFontChangesReachTheManager) {
    ASSERT_TRUE(Activate(window));
    // The palette belongs to the whole application, so it is put back at the end; later tests
    // would otherwise run with these colours.
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    QApplication::setPalette(p);
    // The colours go in as button, highlight, base and dark. They are compared right after
    // setPalette, with no event loop in between, so the change has to reach the manager within
    // that call.
    EXPECT_EQ(m->FlatColours(), FlatBarColours({192, 192, 192}, {0, 0, 128}, {255, 255, 255}, {128, 128, 128}));
    p.setColor(QPalette::Button, QColor(100, 150, 200));
    QApplication::setPalette(p);
    // Each channel moves towards white: 100 becomes 125, 150 becomes 167 and 200 becomes 209.
    EXPECT_EQ(m->FlatColours()[1], (BarRgb{125, 167, 209}));  // the light face of the new face colour
    QApplication::setPalette(saved);

    // The system's fonts change together: the menu font and the application font.
    const QFont savedMenu = QApplication::font("QMenu");
    const QFont savedApp = QApplication::font();
    // Starts from the current fonts and changes just their pixel sizes, the menu font first and
    // then the application font. Inside this test the name hides the fixture's member.
    auto systemFonts = [](int MenuPixels, int AppPixels) {
        QFont menu = QApplication::font("QMenu"), app = QApplication::font();
        menu.setPixelSize(MenuPixels);
        app.setPixelSize(AppPixels);
        QApplication::setFont(menu, "QMenu");
        QApplication::setFont(app);
    };
    systemFonts(23, 15);
    // A pixel size is held as a negative height: the menu font's 23 becomes -23 in Font(), the
    // application font's 15 becomes -15 in BarFontHandle().
    EXPECT_EQ(m->Font().Height, -23);
    EXPECT_EQ(m->BarFontHandle().Height, -15);
    // Built once and kept across the next font change, which shows that the same object picks up
    // the new sizes.
    QtBarFonts fonts(*m);
    EXPECT_EQ(fonts.Font().pixelSize(), 23);
    systemFonts(25, 9);
    EXPECT_EQ(fonts.Font().pixelSize(), 25);  // the Qt font objects follow
    // With 25 and 9 pixels set, the item font comes out at 11, equal to neither.
    EXPECT_EQ(fonts.ItemFont().pixelSize(), 11);
    EXPECT_EQ(fonts.RotatedAngle(), 90.0);
    QApplication::setFont(savedMenu, "QMenu");
    QApplication::setFont(savedApp);
}

// The form is no top-level window, so its active state has to follow the active MDI child while
// the main window stays active throughout.
TEST_F(OwnerFixture, AnMdiChildOwnerIsActiveWithItsChildWindow) {
    auto* formA = new QWidget;
    auto* formB = new QWidget;
    QMdiSubWindow* subA = mdi->addSubWindow(formA);
    QMdiSubWindow* subB = mdi->addSubWindow(formB);
    // The manager and the filter are given the form itself, not the sub-window that addSubWindow
    // wraps around it.
    TuxBarManager childManager(lib, formA);
    FloatingBars childBars;
    childBars.owner = formA;
    BarFormHandler childHandler(childManager, childBars);
    BarOwnerFilter childFilter(*formA, childHandler);
    ASSERT_TRUE(Activate(window));
    subA->show();
    subB->show();
    mdi->setActiveSubWindow(subA);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return childManager.FormActive; }));
    // Its child window minimised and restored: its floating bars go and come back.
    subA->showMinimized();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !childBars.shown; }));
    subA->showNormal();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return childBars.shown && childManager.FormActive; }));
    mdi->setActiveSubWindow(subB);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !childManager.FormActive; }));
}

TEST(QtBarImages, AnItemsPictureComesFromItsManagersListsByImageKey) {
    // The manager needs an address as its owner, and a plain char will do because no window is
    // involved.
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m(lib, &form);
    TuxBarItem& about = m.AddItem("About");
    about.SetImageIndex(1);
    TuxBarImageList images, large(32, 32);
    images.Add("background");
    images.Add("about");
    m.SetImages(&images);
    EXPECT_FALSE(ItemImageIcon(about).isNull());
    // The size is in device pixels: 32 by 32 at ratio 2.0 is 16 by 16 in logical ones.
    EXPECT_EQ(BarImagePixmap(images, 1, 2.0).size(), QSize(32, 32));
    EXPECT_EQ(BarImagePixmap(large, 0, 1.0).isNull(), true);  // empty list
    large.Add("background");
    large.Add("nosuchpicture");
    m.SetLargeImages(&large);
    // Index 1 is "about" in the small list but "nosuchpicture" in the large one. The result is
    // null, so the small picture does not step in for a missing large one.
    EXPECT_TRUE(ItemImageIcon(about, true).isNull());  // the large list's key has no picture
    EXPECT_EQ(BarImagePixmap(large, 0, 1.0).size(), QSize(32, 32));
    // The list holds indexes 0 and 1, so 2 is one past the end and gives a null icon.
    EXPECT_TRUE(BarImageIcon(images, 2).isNull());
}

// ---------------------------------------------------------------- F1

struct NoHints : BarHintEnvironment {
    Selected SelectedItemControl(const TuxBarManager&) const override { return {}; }
    BarPoint CursorPos() const override { return {}; }
};

// The test sets no font source itself; the library comes from the process object. The menu font
// changes after the process is built but before the manager is, and the manager has it from the
// start.
TEST(BarProcess, ManagersTakeTheSystemMenuFont) {
    test::NoBarInput bars;
    NoHints hints;
    BarProcess process(bars, hints);
    const QFont saved = QApplication::font("QMenu");
    QFont menu = saved;
    menu.setPixelSize(17);
    menu.setFamily("Menu Test Family");
    QApplication::setFont(menu, "QMenu");
    QWidget window;
    TuxBarManager m(process.Library(), &window);
    EXPECT_EQ(m.Font().Height, -17);
    EXPECT_EQ(m.Font().Name, "Menu Test Family");
    QApplication::setFont(saved, "QMenu");
}

// Reports no open menu and gives the same item for whatever point is asked, so the real cursor
// position plays no part. A null item means that nothing is under the cursor.
struct ItemUnderCursor : BarHelpWindows {
    const TuxBarItem* item = nullptr;
    std::vector<Target> OpenMenuChain() const override { return {}; }
    int TopBarHelpContext() const override { return 0; }
    Target ItemAt(BarPoint) const override { return {item, {70, 90}}; }
    bool HasHelpButton(const TuxBarManager&) const override { return false; }
};

// Keeps the context numbers it is asked to show and reports success for each call, so no help
// window opens.
struct RecordingViewer : HelpViewer {
    std::vector<std::int32_t> contexts;
    bool ShowTopic(const std::string&, const std::string&) override { return true; }
    bool ShowContext(const std::string&, std::int32_t c) override {
        contexts.push_back(c);
        return true;
    }
    bool ShowContents(const std::string&) override { return true; }
    bool ShowIndex(const std::string&, const std::string&) override { return true; }
    bool ShowPopup(HelpPoint, const std::string&, const std::string&, const std::string&, std::int32_t) override {
        return true;
    }
    bool CloseAll() override { return true; }
};

// The key travels from the event filter to the item under the cursor, then through the library's
// HelpCommand and the router to the viewer, where the context number is read back.
TEST_F(OwnerFixture, F1OverABarItemAsksTheHelpRouterForItsContextBeforeAnyShortcut) {
    auto* edit = new QLineEdit;
    mdi->addSubWindow(edit)->show();
    ASSERT_TRUE(Activate(window));
    edit->setFocus();
    THelpRouter router;
    RecordingViewer viewer;
    router.SetViewer(&viewer);
    router.HelpType = htHTMLhelp;
    QTemporaryDir dir;
    // The help file exists but is empty; the recording viewer does not open it.
    QFile file(dir.filePath("Help.qch"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    router.Helpfile = file.fileName().toStdString();
    lib.HelpCommand = [&](int c, std::int64_t d) {
        bool callHelp = true;
        router.RouteHelpCommand(c, d, callHelp);
    };
    test::NoBarInput noBars;
    ItemUnderCursor windows;
    BarEventFilter keys(lib, noBars);
    keys.SetHelpWindows(&windows);
    int shortcutRuns = 0;
    auto* help = new QAction("Help", &window);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // With an application-wide shortcut F1 would trigger the action even while the edit has the
    // focus, so a count of zero shows that the bars took the key first.
    help->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(help);
    QObject::connect(help, &QAction::triggered, [&] { ++shortcutRuns; });

    TuxBarItem& save = m->AddItem("Save");
    save.HelpContext = 4711;
    windows.item = &save;
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(viewer.contexts, (std::vector<std::int32_t>{4711}));
    EXPECT_EQ(shortcutRuns, 0);

    // An item without a context, or none under the cursor: F1 is the window's as before.
    save.HelpContext = 0;
    QTest::keyClick(edit, Qt::Key_F1);
    windows.item = nullptr;
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(viewer.contexts.size(), 1u);
    // One run for the item with context 0 and one for no item at all, while the viewer still holds
    // its single entry.
    EXPECT_EQ(shortcutRuns, 2);
}

}  // namespace
}  // namespace qv
