// The document window's dock site driven by the mouse, offscreen: dragging panes by their strips
// and tabs with the rectangle preview, the refusals, the lock, the close glyph, double clicks,
// the splitters, maximizing, the default layout by screen height, and a layout stored at closing
// and restored by the next window.
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRubberBand>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/PaneLayoutStream.h"
#include "../common/EventLoopWait.h"
#include "ui/document/DockSite.h"
#include "ui/document/ListsTabBar.h"

namespace qv::test {
namespace {

// A top-level window holding a dock site over simple contents (each list pane an edit line, so
// that the focus can go into it).
struct Site {
    explicit Site(int windowNumber = 1) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        DockSite::Contents contents;
        contents.MainGraphics = new QLabel(QStringLiteral("main"));
        contents.SecondaryGraphics = new QLineEdit;
        contents.PatternList = new QLineEdit;
        contents.ScanList = new QLineEdit;
        contents.PeakList = new QLineEdit;
        contents.AnchorScanData = new QLineEdit;
        site = new DockSite(windowNumber, contents, &window);
        site->LayoutFolder = (std::filesystem::temp_directory_path() / "qv-no-layouts").string();
        site->ScreenHeight = [] { return 900; };
        site->Screens = [] { return ScreenSet{{TRect{0, 0, 1600, 1000}}, TRect{0, 0, 1600, 1000}}; };
        layout->addWidget(site);
        window.setGeometry(100, 100, 800, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    PaneDocking& Model() { return site->Model(); }
    QRect Global(PaneId pane) const {
        QWidget* frame = site->Frame(pane);
        return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    }
    QRect InSite(PaneId pane) const { return QRect(site->Frame(pane)->mapTo(site, QPoint(0, 0)), site->Frame(pane)->size()); }

    QWidget window;
    DockSite* site = nullptr;
};

// Presses at `press` of `from`, moves past the start distance and on to `target` (global),
// runs `midway` there and releases.
void Drag(QWidget* from, QPoint press, QPoint target, const std::function<void()>& midway = {}) {
    QTest::mousePress(from, Qt::LeftButton, {}, press);
    QTest::mouseMove(from, press + QPoint(8, 4));
    QTest::mouseMove(from, from->mapFromGlobal(target));
    if (midway) midway();
    QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(target));
}

QPoint StripPoint(DockSite& site, PaneId pane) { return QPoint(site.Strip(pane)->width() / 2, 5); }

QPoint TabCenter(DockSite& site, int index) { return site.Pages()->tabBar()->tabRect(index).center(); }

// The tree as text, for the failure messages.
std::string Describe(const DockZone& zone) {
    std::string text = std::to_string(static_cast<int>(zone.Orientation)) + ":" + std::to_string(zone.Limit) + ":" + zone.Control;
    if (!zone.Children.empty()) {
        text += "(";
        for (const DockZone& c : zone.Children) text += Describe(c) + " ";
        text += ")";
    }
    return text;
}

TUserSettings StoredDefaults() {
    TUserSettings settings;
    SettingsStore empty;
    settings.ReadFrom(empty);
    return settings;
}

// The application of each test.
class DockSiteMouse : public ::testing::Test {
protected:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    QApplication app_{argc_, argv_};
};

TEST_F(DockSiteMouse, StripDragDocksBesideTheTargetWithARectanglePreview) {
    Site s;
    ASSERT_FALSE(s.Model().Locked());
    const QRect main = s.Global(PaneId::MainGraphics);
    const QPoint target(main.left() + 5, main.center().y());
    Drag(s.site->Strip(PaneId::SecondaryGraphics), StripPoint(*s.site, PaneId::SecondaryGraphics), target, [&] {
        // The preview shows the left half of the main graphics.
        QRubberBand* preview = s.site->DragPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(preview->geometry().topLeft(), main.topLeft());
        EXPECT_NEAR(preview->geometry().width(), main.width() / 2, 1);
        EXPECT_EQ(preview->geometry().height(), main.height());
    });
    EXPECT_FALSE(s.site->DragPreview()->isVisible());
    EXPECT_EQ(s.Model().Place(PaneId::SecondaryGraphics), PanePlace::Site);
    // Side by side: the additional graphics left of the main graphics, both at the same top.
    const QRect secondary = s.InSite(PaneId::SecondaryGraphics);
    const QRect mainNow = s.InSite(PaneId::MainGraphics);
    EXPECT_EQ(secondary.left(), 0);
    EXPECT_EQ(secondary.top(), mainNow.top());
    EXPECT_GT(mainNow.left(), secondary.right());
    // The stream written now loads back into the same tree.
    s.site->SyncFromWidgets();
    PaneDocking copy(1, s.Model().SiteWidth(), s.Model().SiteHeight());
    copy.LoadLayout(*ReadPaneLayoutStream(WritePaneLayoutStream(s.Model().SaveLayout())));
    EXPECT_EQ(copy.SiteTree(), s.Model().SiteTree());
}

TEST_F(DockSiteMouse, TabsFloatAndDockBackAndTheRulesRefuse) {
    Site s;
    QTabWidget* pages = s.site->Pages();
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(1), "Scan List");
    // Only the active tab's pane shows.
    const auto onlyCurrentShows = [&] {
        for (int i = 0; i < pages->count(); ++i) EXPECT_EQ(pages->widget(i)->isVisible(), i == pages->currentIndex()) << i;
    };
    onlyCurrentShows();
    // The scan list's tab dragged out of the window floats in a window of its own; Escape
    // during the drag leaves it where it was.
    const QPoint outside = s.window.mapToGlobal(QPoint(900, 50));
    Drag(pages->tabBar(), TabCenter(*s.site, 1), outside, [&] {
        EXPECT_TRUE(s.site->DragPreview()->isVisible());
        QTest::keyClick(pages->tabBar(), Qt::Key_Escape);
        EXPECT_FALSE(s.site->DragPreview()->isVisible());
        QTest::mouseMove(pages->tabBar(), pages->tabBar()->mapFromGlobal(outside + QPoint(5, 5)));  // no new drag
        EXPECT_FALSE(s.site->DragActive());
    });
    EXPECT_EQ(s.Model().Place(PaneId::ScanList), PanePlace::Tab);
    Drag(pages->tabBar(), TabCenter(*s.site, 1), outside);
    ASSERT_EQ(s.Model().Place(PaneId::ScanList), PanePlace::Floating);
    QWidget* floating = s.site->FloatingWindow(PaneId::ScanList);
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_TRUE(s.site->Strip(PaneId::ScanList)->isVisible());
    EXPECT_EQ(pages->count(), 3);

    // Its strip dragged onto the lists pane: a tab of its own again, active, captioned.
    const QRect pagesRect(pages->mapToGlobal(QPoint(0, 0)), pages->size());
    Drag(s.site->Strip(PaneId::ScanList), StripPoint(*s.site, PaneId::ScanList), pagesRect.center(), [&] {
        EXPECT_EQ(s.site->DragPreview()->geometry(), pagesRect);
    });
    ASSERT_EQ(s.Model().Place(PaneId::ScanList), PanePlace::Tab);
    EXPECT_EQ(s.site->FloatingWindow(PaneId::ScanList), nullptr);
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->currentIndex(), 3);
    EXPECT_EQ(pages->tabText(3), "Scan List");
    EXPECT_FALSE(s.site->Strip(PaneId::ScanList)->isVisible());
    onlyCurrentShows();

    // The active tab's own pane over the lists pane is refused there (the preview is a floating
    // window's, not the lists pane).
    Drag(pages->tabBar(), TabCenter(*s.site, 3), pagesRect.center() + QPoint(0, 20), [&] {
        EXPECT_NE(s.site->DragPreview()->geometry(), pagesRect);
    });
    EXPECT_NE(s.Model().Place(PaneId::ScanList), PanePlace::Tab);
    // So is the additional graphics; and the main site does not take it over the lists pane's
    // area either: it floats.
    Drag(s.site->Strip(PaneId::SecondaryGraphics), StripPoint(*s.site, PaneId::SecondaryGraphics), pagesRect.center());
    EXPECT_EQ(s.Model().Place(PaneId::SecondaryGraphics), PanePlace::Floating);
    EXPECT_EQ(pages->count(), 3);
}

TEST_F(DockSiteMouse, LockedPanesCannotBeDraggedButTheCloseGlyphHides) {
    Site s;
    s.site->ToggleLock();
    ASSERT_TRUE(s.Model().Locked());
    s.site->SyncFromWidgets();
    const DockZone tree = s.Model().SiteTree();
    const QRect secondary = s.InSite(PaneId::SecondaryGraphics);
    const QRect main = s.Global(PaneId::MainGraphics);
    Drag(s.site->Strip(PaneId::SecondaryGraphics), StripPoint(*s.site, PaneId::SecondaryGraphics),
         QPoint(main.left() + 5, main.center().y()), [&] {
             EXPECT_TRUE(!s.site->DragPreview() || !s.site->DragPreview()->isVisible());
         });
    Drag(s.site->Pages()->tabBar(), TabCenter(*s.site, 1), s.window.mapToGlobal(QPoint(900, 50)));
    EXPECT_EQ(Describe(s.Model().SiteTree()), Describe(tree));
    EXPECT_EQ(s.Model().Place(PaneId::ScanList), PanePlace::Tab);
    EXPECT_EQ(s.Model().Place(PaneId::SecondaryGraphics), PanePlace::Site);
    // A double click floats nothing either.
    QTest::mouseDClick(s.site->Strip(PaneId::PageControl), Qt::LeftButton, {}, StripPoint(*s.site, PaneId::PageControl));
    EXPECT_EQ(s.Model().Place(PaneId::PageControl), PanePlace::Site);

    // The close glyph, 10 x 10 at (right - 11, top + 1), hides; a click beside it does not.
    QWidget* strip = s.site->Strip(PaneId::SecondaryGraphics);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 13, 5));
    EXPECT_TRUE(s.Model().Visible(PaneId::SecondaryGraphics));
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 11, 1));
    EXPECT_FALSE(s.Model().Visible(PaneId::SecondaryGraphics));
    EXPECT_FALSE(s.site->Frame(PaneId::SecondaryGraphics)->isVisible());
    // The show command brings it back where it was (to the splitter handles' pixels).
    s.site->TogglePane(PaneId::SecondaryGraphics);
    EXPECT_TRUE(s.site->Frame(PaneId::SecondaryGraphics)->isVisible());
    EXPECT_NEAR(s.InSite(PaneId::SecondaryGraphics).top(), secondary.top(), 3);
    EXPECT_NEAR(s.InSite(PaneId::SecondaryGraphics).height(), secondary.height(), 3);
}

TEST_F(DockSiteMouse, StripPaintsGrabbersOnlyUnlockedAndActiveCaptionWithTheFocus) {
    Site s;
    QWidget* strip = s.site->Strip(PaneId::SecondaryGraphics);
    const QColor light = strip->palette().color(QPalette::Light);
    const QColor highlight = strip->palette().color(QPalette::Active, QPalette::Highlight);
    // The upper grabber bar's highlight line runs along y = top + 3 up to right - 14.
    const auto pixel = [&](int x, int y) { return strip->grab().toImage().pixelColor(x, y); };
    const int grabberX = strip->width() - 20;
    EXPECT_EQ(pixel(grabberX, 3), light);
    s.site->ToggleLock();
    EXPECT_NE(pixel(grabberX, 3), light);
    s.site->ToggleLock();

    // The caption bar starts in the active colour while the focus is inside the pane only.
    EXPECT_NE(pixel(0, 6), highlight);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, 5));  // the press focuses the pane
    ASSERT_TRUE(s.site->Frame(PaneId::SecondaryGraphics)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(pixel(0, 6), highlight);
    s.site->FocusPane(PaneId::PeakList);
    EXPECT_NE(pixel(0, 6), highlight);
    // The main graphics has no strip: its content starts at the frame's top.
    EXPECT_EQ(s.site->Strip(PaneId::MainGraphics), nullptr);
}

TEST_F(DockSiteMouse, DoubleClickFloatsAndDocksBackAndSplittersStoreTheirSizes) {
    Site s;
    QWidget* strip = s.site->Strip(PaneId::PageControl);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, StripPoint(*s.site, PaneId::PageControl));
    ASSERT_EQ(s.Model().Place(PaneId::PageControl), PanePlace::Floating);
    EXPECT_TRUE(s.site->FloatingWindow(PaneId::PageControl)->isVisible());
    // The floating window's place and size follow the window.
    s.site->FloatingWindow(PaneId::PageControl)->setGeometry(300, 200, 420, 260);
    EXPECT_EQ(s.Model().FloatRect(PaneId::PageControl), (TRect{300, 200, 720, 460}));
    QTest::mouseDClick(s.site->Strip(PaneId::PageControl), Qt::LeftButton, {}, StripPoint(*s.site, PaneId::PageControl));
    EXPECT_EQ(s.Model().Place(PaneId::PageControl), PanePlace::Site);
    EXPECT_EQ(s.site->FloatingWindow(PaneId::PageControl), nullptr);

    // Moving the splitter under the main graphics down by 60 pixels gives it 60 more in the model.
    auto* splitter = qobject_cast<QSplitter*>(s.site->Frame(PaneId::MainGraphics)->parentWidget());
    ASSERT_NE(splitter, nullptr);
    s.site->SyncFromWidgets();
    const int before = s.Model().SiteRect(PaneId::MainGraphics)->Bottom;
    QWidget* handle = splitter->handle(1);
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(0, 60));
    EXPECT_NEAR(s.Model().SiteRect(PaneId::MainGraphics)->Bottom, before + 60, 3);
    EXPECT_NEAR(s.InSite(PaneId::MainGraphics).height(), s.Model().SiteRect(PaneId::MainGraphics)->Bottom, 3);
}

// A pane floated and docked back by double clicks on its strip comes back at the size it had.
TEST_F(DockSiteMouse, APaneDockedBackKeepsItsSize) {
    Site s;
    for (const PaneId pane : {PaneId::SecondaryGraphics, PaneId::PageControl}) {
        SCOPED_TRACE(static_cast<int>(pane));
        QApplication::processEvents();
        const QSize before = s.InSite(pane).size();
        ASSERT_GT(before.height(), 20);
        QTest::mouseDClick(s.site->Strip(pane), Qt::LeftButton, {}, StripPoint(*s.site, pane));
        ASSERT_EQ(s.Model().Place(pane), PanePlace::Floating);
        QTest::mouseDClick(s.site->Strip(pane), Qt::LeftButton, {}, StripPoint(*s.site, pane));
        ASSERT_EQ(s.Model().Place(pane), PanePlace::Site);
        QApplication::processEvents();
        EXPECT_NEAR(s.InSite(pane).height(), before.height(), 4) << Describe(s.Model().SiteTree());
        EXPECT_NEAR(s.InSite(pane).width(), before.width(), 4);
    }
}

TEST_F(DockSiteMouse, MaximizeHidesTheOthersAndRestoreBringsThemBackLocked) {
    Site s;
    SettingsStore store;
    s.site->ToggleLock();
    const QRect secondary = s.InSite(PaneId::SecondaryGraphics);
    s.site->ToggleMaximizeMainGraph(store);
    ASSERT_TRUE(s.Model().MainGraphMaximized());
    EXPECT_FALSE(s.Model().Locked());
    EXPECT_TRUE(store.KeyExists(kDockableWindowsSection, kTemporaryDockDataStreamKey));
    EXPECT_EQ(s.InSite(PaneId::MainGraphics).height(), s.site->height());
    for (PaneId pane : kAllPanes) EXPECT_EQ(s.site->PaneShown(pane), pane == PaneId::MainGraphics);
    EXPECT_FALSE(s.site->Frame(PaneId::PageControl)->isVisible());

    // Closing now stores nothing.
    TUserSettings settings = StoredDefaults();
    const SettingsStore before = store;
    s.site->SaveAtClosing(settings, store);
    EXPECT_TRUE(store == before);

    s.site->ToggleMaximizeMainGraph(store);
    EXPECT_FALSE(s.Model().MainGraphMaximized());
    EXPECT_TRUE(s.Model().Locked());
    EXPECT_TRUE(s.site->Frame(PaneId::PageControl)->isVisible());
    EXPECT_NEAR(s.InSite(PaneId::SecondaryGraphics).top(), secondary.top(), 2);
}

TEST_F(DockSiteMouse, DefaultLayoutFileFollowsTheScreenHeight) {
    // "LowRes.dat" puts the additional graphics left of the main graphics; there is no "MidRes.dat".
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-dock-layouts";
    std::filesystem::create_directories(folder);
    {
        PaneDocking layout(0, 800, 600);
        layout.DockIntoSite(PaneId::SecondaryGraphics, ZoneSide::Left, PaneId::MainGraphics);
        const auto bytes = WritePaneLayoutStream(layout.SaveLayout());
        std::ofstream(folder / "LowRes.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                     static_cast<std::streamsize>(bytes.size()));
    }
    struct Case {
        int height;
        bool sideBySide;
    };
    for (const Case c : {Case{700, true}, Case{701, false}}) {
        Site s;
        s.site->LayoutFolder = folder.string();
        s.site->ScreenHeight = [&] { return c.height; };
        s.site->TogglePane(PaneId::ScanList);
        s.site->SetPanesToDefault();
        const QRect secondary = s.InSite(PaneId::SecondaryGraphics);
        const QRect main = s.InSite(PaneId::MainGraphics);
        EXPECT_EQ(secondary.top() == main.top(), c.sideBySide) << c.height;
        EXPECT_TRUE(s.Model().Visible(PaneId::ScanList)) << c.height;
        EXPECT_EQ(s.site->Pages()->count(), 4);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(DockSiteMouse, LayoutStoredAtClosingIsTheNextWindowsLayout) {
    TUserSettings settings = StoredDefaults();
    SettingsStore store;
    QRect scanWindow;
    DockZone tree;
    {
        Site first;
        first.site->RestoreAtCreation(settings, store);  // nothing stored: the defaults, locked
        EXPECT_TRUE(first.Model().Locked());
        first.site->ToggleLock();
        const QRect main = first.Global(PaneId::MainGraphics);
        Drag(first.site->Strip(PaneId::SecondaryGraphics), StripPoint(*first.site, PaneId::SecondaryGraphics),
             QPoint(main.right() - 3, main.center().y()));
        Drag(first.site->Pages()->tabBar(), TabCenter(*first.site, 1), first.window.mapToGlobal(QPoint(900, 80)));
        ASSERT_EQ(first.Model().Place(PaneId::ScanList), PanePlace::Floating);
        first.site->TogglePane(PaneId::AnchorScanData);
        first.site->ToggleLock();
        first.site->SyncFromWidgets();
        tree = first.Model().SiteTree();
        scanWindow = first.site->FloatingWindow(PaneId::ScanList)->geometry();
        first.site->SaveAtClosing(settings, store);
    }
    EXPECT_TRUE(settings.LockPanes);
    Site next(2);
    next.site->RestoreAtCreation(settings, store);
    EXPECT_TRUE(next.Model().Locked());
    next.site->SyncFromWidgets();
    EXPECT_EQ(next.Model().SiteTree(), tree);
    EXPECT_EQ(next.InSite(PaneId::SecondaryGraphics).top(), next.InSite(PaneId::MainGraphics).top());
    ASSERT_NE(next.site->FloatingWindow(PaneId::ScanList), nullptr);
    EXPECT_EQ(next.site->FloatingWindow(PaneId::ScanList)->geometry(), scanWindow);
    EXPECT_FALSE(next.Model().Visible(PaneId::AnchorScanData));
    EXPECT_FALSE(next.site->Pages()->isTabVisible(2));
}

TEST_F(DockSiteMouse, FloatingPaneStoredOffEveryScreenOpensOnTheWindowsScreen) {
    TUserSettings settings = StoredDefaults();
    TPaneLayout& scan = settings.PaneLayouts[4];  // "Measurement list"
    ASSERT_STREQ(kPaneNames[4], "Measurement list");
    scan = TPaneLayout{-5000, -4000, 300, 200, true, true};
    // A stored layout: the stored places of the panes apply.
    SettingsStore store;
    SaveDockLayoutToRegistry(PaneDocking(1), store, false);
    Site s;
    s.site->Screens = [] { return ScreenSet{{TRect{0, 0, 1600, 1000}}, TRect{40, 30, 1600, 1000}}; };
    s.site->RestoreAtCreation(settings, store);
    ASSERT_NE(s.site->FloatingWindow(PaneId::ScanList), nullptr);
    EXPECT_EQ(s.site->FloatingWindow(PaneId::ScanList)->geometry(), QRect(40, 30, 300, 200));
}

// "Show Multi Line": the lists pane's tabs wrap onto further rows where the pane is too narrow
// for one, every tab in sight; a press on a tab of a lower row shows its page and a drag takes
// that pane off. Off again, one row with scroll arrows.
TEST_F(DockSiteMouse, MultiLineTabsWrapIntoRowsThatTakePressesAndDrags) {
    Site s;
    s.window.resize(160, 600);
    QTabWidget* pages = s.site->Pages();
    ListsTabBar* tabs = s.site->PagesTabs();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return pages->width() <= 160; }));
    const int oneRow = tabs->height();
    ASSERT_GT(oneRow, 0);

    s.site->SetMultiLineTabs(true);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return tabs->height() >= 2 * oneRow; }));
    EXPECT_GE(tabs->RowCount(), 2);
    // The current tab's row lies next to the pages; a tab of a row above it, pressed, shows its
    // page and brings its row down.
    const int current = pages->currentIndex();
    EXPECT_EQ(tabs->TabRect(current).bottom(), tabs->height() - 1);
    int above = -1;
    for (int i = 0; i < pages->count() && above < 0; ++i)
        if (tabs->TabRect(i).top() < tabs->TabRect(current).top()) above = i;
    ASSERT_GE(above, 0);
    EXPECT_LE(tabs->TabRect(above).right(), tabs->width());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(above).center());
    EXPECT_EQ(pages->currentIndex(), above);
    EXPECT_TRUE(pages->widget(above)->isVisible());
    EXPECT_EQ(tabs->TabRect(above).bottom(), tabs->height() - 1);
    EXPECT_LT(tabs->TabRect(current).top(), tabs->TabRect(above).top());
    // The pane of the tab pressed in the wrapped rows is the one dragged off.
    const QPoint outside = s.window.mapToGlobal(QPoint(900, 50));
    Drag(tabs, tabs->TabRect(2).center(), outside);
    EXPECT_EQ(s.Model().Place(PaneId::PeakList), PanePlace::Floating);
    EXPECT_NE(s.Model().Place(PaneId::ScanList), PanePlace::Floating);

    s.site->SetMultiLineTabs(false);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return tabs->height() == oneRow; }));
    EXPECT_EQ(tabs->RowCount(), 1);
}

// The rows follow the pane's width both ways: a pane made wide again takes its tabs back into one
// row (the bar's own width follows its rows, so it cannot be what they are wrapped to).
TEST_F(DockSiteMouse, MultiLineTabsGoBackToOneRowWhenThePaneWidens) {
    Site s;
    s.window.resize(160, 600);
    QTabWidget* pages = s.site->Pages();
    ListsTabBar* tabs = s.site->PagesTabs();
    s.site->SetMultiLineTabs(true);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return pages->width() <= 160 && tabs->RowCount() >= 2; }));
    s.window.resize(1200, 600);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return pages->width() > 1000 && tabs->RowCount() == 1; }))
        << tabs->RowCount() << " rows at a width of " << pages->width();
}

// A window closed while a list pane floats lets its panes go safely (the focus leaving the
// floating pane must not reach the panes already freed).
TEST_F(DockSiteMouse, ASiteWithAFloatingPaneIsDestroyedSafely) {
    auto s = std::make_unique<Site>();
    Drag(s->site->Pages()->tabBar(), TabCenter(*s->site, 1), s->window.mapToGlobal(QPoint(900, 50)));
    ASSERT_EQ(s->Model().Place(PaneId::ScanList), PanePlace::Floating);
    QWidget* floating = s->site->FloatingWindow(PaneId::ScanList);
    ASSERT_NE(floating, nullptr);
    // The focus in the floating pane: hiding it while the site goes moves the focus.
    auto* edit = floating->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(floating);
    edit->setFocus();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return edit->hasFocus(); }));
    s.reset();
}

}  // namespace
}  // namespace qv::test
