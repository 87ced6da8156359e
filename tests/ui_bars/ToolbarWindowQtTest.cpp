// The toolbar window offscreen: a floating bar's frame, sizing by one edge at a time, the caption
// close button, double clicks that dock and float a bar through a top dock site, the mark's hint,
// menu mode handing the focus back, and the system buttons of a maximised MDI child.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarControlHost.h"
#include "bars/BarHints.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ButtonControl.h"
#include "bars/BarExtItems.h"
#include "bars/Customizing.h"
#include "bars/DockSites.h"
#include "common/EventLoopWait.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarHintWidget.h"
#include "ui/bars/BarShadowWindows.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/ExtControls.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

// Runs the event loop until the calls queued so far have run.
void Flush() {
    bool done = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] { done = true; });
    test::RunEventLoopUntil([&] { return done; });
}

struct ToolbarWindowQtTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBars& bars = m.Bars();
    TuxBar& bar = m.AddBar("Standard");
    // The form with a top dock site; it goes before the manager.
    std::unique_ptr<QWidget> owner;
    QPointer<BarDockSiteWidget> top;

    ToolbarWindowQtTest() {
        RegisterItemControls(lib);
        m.SetStyle(bmsStandard);
        bars.Metrics = {4, 4, 16, 16};
        owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(owner.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        top = new BarDockSiteWidget(bars.EdgeSite(dsTop), owner.get());
        layout->addWidget(top);
        layout->addStretch();
        owner->setGeometry(50, 50, 600, 400);
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        InstallToolbarWindows(
            m, [this](TuxDockControl* s) -> QWidget* { return s == &bars.EdgeSite(dsTop) ? top.data() : nullptr; },
            owner.get());
        bar.SetCaption("Standard");
        for (const char* caption : {"&One", "&Two", "T&hree", "&Four"}) {
            auto& b = m.Add<TuxBarButton>(caption, 0);
            b.SetCaption(caption);
            b.SetPaintStyle(psCaption);
            bar.ItemLinks().Add().SetItem(&b);
        }
    }

    TuxBarFrame* Float(int left = 100, int top = 100) {
        bar.SetDockingStyle(dsNone);
        bar.SetFloatLeft(left);
        bar.SetFloatTop(top);
        bar.SetVisible(true);
        TuxBarQtWindow* w = ToolbarWindowOf(bar);
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w->Frame()));
        return w->Frame();
    }
    TuxBarFrame* Frame() const {
        TuxBarQtWindow* w = ToolbarWindowOf(bar);
        return w != nullptr ? w->Frame() : nullptr;
    }
    // The bar as a status bar (borderless) on a bottom site at the foot of the owner's layout,
    // with a hidden line of text below the site.
    std::pair<BarDockSiteWidget*, QLineEdit*> DockStatusBarAtTheBottom() {
        auto* layout = static_cast<QVBoxLayout*>(owner->layout());
        auto* bottom = new BarDockSiteWidget(bars.EdgeSite(dsBottom), owner.get());
        layout->addWidget(bottom);
        auto* below = new QLineEdit(owner.get());
        below->hide();
        layout->addWidget(below);
        InstallToolbarWindows(
            m,
            [this, bottom](TuxDockControl* s) -> QWidget* {
                if (s == &bars.EdgeSite(dsTop)) return top.data();
                return s == &bars.EdgeSite(dsBottom) ? bottom : nullptr;
            },
            owner.get());
        bar.SetBorderStyle(bbsNone);
        bar.SetDockingStyle(dsBottom);
        bar.SetVisible(true);
        return {bottom, below};
    }
    // The colour the window shows on the screen in the free part of the top site.
    QRgb TopSiteColourOnScreen() {
        Flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const QImage screen = owner->screen()->grabWindow(owner->winId()).toImage();
        return screen.pixelColor(top->mapTo(owner.get(), QPoint(top->width() - 5, top->height() / 2))).rgb();
    }
    // The bar docked on the top site and shown.
    TuxBarQtWindow* DockedOnTop() {
        bar.SetDockingStyle(dsTop);
        bar.SetVisible(true);
        TuxBarQtWindow* w = ToolbarWindowOf(bar);
        if (w == nullptr) return nullptr;
        if (!test::RunEventLoopUntil([&] { return top->height() > 0 && w->Frame()->isVisible(); })) return nullptr;
        Flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return w;
    }
};

TEST_F(ToolbarWindowQtTest, AFloatingBarIsAFramelessToolWindowAroundItsLinks) {
    TuxBarFrame* f = Float();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isWindow());
    EXPECT_TRUE(f->windowFlags() & Qt::Tool);
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(f->pos(), QPoint(100, 100));
    // The links lie inside the frame: 8 at the sides, the caption and 2 above, 5 below.
    const QRect client = f->Control().geometry();
    EXPECT_EQ(client.topLeft(), QPoint(8, 22));
    EXPECT_EQ(f->width() - client.width(), bar.NonClientWidth(dsNone));
    EXPECT_EQ(f->height() - client.height(), bar.NonClientHeight(dsNone));
    // All four links on one row.
    const TRect last = bar.ItemLinks()[3]->ItemRect;
    EXPECT_EQ(last.Top, bar.ItemLinks()[0]->ItemRect.Top);
    EXPECT_FALSE(RectEmpty(last));
    EXPECT_LE(last.Right, client.width());
}

TEST_F(ToolbarWindowQtTest, AFloatingBarsTitleShowsItsCaptionsWindows1252Letters) {
    // "Gr\xF6\xDFe \x80" is "Größe €" in the records' code page; € lies where Latin-1 has a
    // control character.
    bar.SetCaption("Gr\xF6\xDF" "e \x80");
    TuxBarFrame* f = Float();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Größe €"));
    bar.SetCaption("\x84Quote\x93 \x96 x");
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("„Quote“ – x"));
}

TEST_F(ToolbarWindowQtTest, AFloatingBarIsSizedByOneEdgeAtATime) {
    TuxBarFrame* f = Float(100, 100);
    ASSERT_NE(f, nullptr);
    const QSize start = f->size();

    // The right edge pulled to the left: the links wrap, the height grows, the left edge stays,
    // and the new client width is stored in the bar.
    const QPoint right(start.width() - 2, start.height() / 2);
    QTest::mousePress(f, Qt::LeftButton, {}, right);
    QTest::mouseMove(f, right - QPoint(start.width() / 2, 0));
    QTest::mouseRelease(f, Qt::LeftButton, {}, right - QPoint(start.width() / 2, 0));
    EXPECT_LT(f->width(), start.width());
    EXPECT_GT(f->height(), start.height());
    EXPECT_EQ(f->x(), 100);
    EXPECT_EQ(bar.FloatClientWidth(), f->width() - bar.NonClientWidth(dsNone));
    EXPECT_GT(bar.ItemLinks()[3]->ItemRect.Top, bar.ItemLinks()[0]->ItemRect.Top);
    // A rebuild keeps the width the user gave it.
    const QSize sized = f->size();
    bar.Control()->Rebuild();
    EXPECT_EQ(f->size(), sized);

    // A corner counts as the top edge near the top: moving sideways changes nothing.
    const QSize wrapped = f->size();
    const QPoint corner(f->width() - 1, 1);
    QTest::mousePress(f, Qt::LeftButton, {}, corner);
    QTest::mouseMove(f, corner + QPoint(80, 0));
    QTest::mouseRelease(f, Qt::LeftButton, {}, corner + QPoint(80, 0));
    EXPECT_EQ(f->size(), wrapped);
    EXPECT_EQ(f->pos(), QPoint(100, 100));

    // The top edge pulled far up: the top never goes above -15.
    const QPoint topEdge(f->width() / 2, 1);
    QTest::mousePress(f, Qt::LeftButton, {}, topEdge);
    QTest::mouseMove(f, topEdge - QPoint(0, 400));
    QTest::mouseRelease(f, Qt::LeftButton, {}, topEdge - QPoint(0, 400));
    EXPECT_GE(f->y(), -15);
    EXPECT_GE(f->width(), 10);
    EXPECT_GE(f->height(), 10);
}

TEST_F(ToolbarWindowQtTest, TheCloseButtonHidesTheBarOnlyWhenReleasedOverIt) {
    int closed = 0;
    bars.OnBarClose = [&](TuxBar& b) {
        EXPECT_EQ(&b, &bar);
        ++closed;
    };
    QPointer<TuxBarFrame> f = Float();
    ASSERT_NE(f, nullptr);
    const BarCaptionParts parts = FloatingCaptionParts(bar, f->width(), f->Control().MarkExists());
    const QPoint close = Centre(parts.CloseButton);
    ASSERT_EQ(f->HitTest({close.x(), close.y()}), BarHitArea::Close);

    // Pressed, then dragged off: the button shows hot, and a release there keeps the bar.
    QTest::mousePress(f, Qt::LeftButton, {}, close);
    EXPECT_EQ(f->CloseButtonState, 2);
    QTest::mouseMove(f, QPoint(20, f->height() - 8));
    EXPECT_EQ(f->CloseButtonState, 1);
    QTest::mouseMove(f, close);
    EXPECT_EQ(f->CloseButtonState, 2);
    QTest::mouseMove(f, QPoint(20, f->height() - 8));
    QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(20, f->height() - 8));
    Flush();
    EXPECT_EQ(f->CloseButtonState, 0);
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Released over it: the bar hides (its window goes) and OnBarClose fires once.
    QTest::mousePress(f, Qt::LeftButton, {}, close);
    QTest::mouseRelease(f, Qt::LeftButton, {}, close);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return !bar.Visible(); }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(bar.Control(), nullptr);
    EXPECT_TRUE(f.isNull());
}

TEST_F(ToolbarWindowQtTest, DoubleClicksOnTheDragAreaDockAndFloatTheBar) {
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    QPointer<TuxBarFrame> docked = Frame();
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(docked->parentWidget(), top);
    EXPECT_FALSE(docked->isWindow());
    // The site takes the bar's thickness.
    EXPECT_EQ(top->height(), docked->height());
    EXPECT_GT(top->height(), 0);

    // The drag handle of the docked bar: it floats.
    QTest::mouseDClick(docked, Qt::LeftButton, {}, QPoint(3, docked->height() / 2));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bar.DockingStyle() == dsNone && Frame() != nullptr; }));
    EXPECT_TRUE(docked.isNull());
    QPointer<TuxBarFrame> floating = Frame();
    EXPECT_TRUE(floating->isWindow());
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(top->height(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));

    // The caption of the floating bar: it docks again on the top site.
    const BarCaptionParts parts = FloatingCaptionParts(bar, floating->width(), floating->Control().MarkExists());
    QTest::mouseDClick(floating, Qt::LeftButton, {}, Centre(parts.Text));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bar.DockingStyle() == dsTop && Frame() != nullptr; }));
    EXPECT_EQ(Frame()->parentWidget(), top);
    EXPECT_GT(top->height(), 0);
}

TEST_F(ToolbarWindowQtTest, ABarIsDraggedOffItsSiteToFloatAndBackOnToDock) {
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    const int docked = top->height();

    // Pressed on the drag handle and pulled well below the site: the same window floats.
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(3, f->height() / 2));
    ASSERT_TRUE(f->DragActive());
    const QPoint below = owner->mapToGlobal(QPoint(300, 250));
    QTest::mouseMove(f, f->mapFromGlobal(below));
    EXPECT_EQ(Frame(), f);
    EXPECT_TRUE(f->isWindow());
    QTest::mouseRelease(f, Qt::LeftButton, {}, f->mapFromGlobal(below));
    EXPECT_FALSE(f->DragActive());
    EXPECT_EQ(bar.DockingStyle(), dsNone);
    EXPECT_EQ(top->height(), 0);
    EXPECT_EQ(bar.FloatLeft(), f->x());

    // Its caption pulled over the site: it docks once the pointer has rested there.
    const BarCaptionParts parts = FloatingCaptionParts(bar, f->width(), f->Control().MarkExists());
    QTest::mousePress(f, Qt::LeftButton, {}, Centre(parts.Text));
    ASSERT_TRUE(f->DragActive());
    const QPoint site = owner->mapToGlobal(QPoint(300, 4));
    QTest::mouseMove(f, f->mapFromGlobal(site));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return f->parentWidget() == top; }));
    QTest::mouseRelease(f, Qt::LeftButton, {}, f->mapFromGlobal(site));
    EXPECT_EQ(bar.DockingStyle(), dsTop);
    EXPECT_EQ(top->height(), docked);
    EXPECT_FALSE(f->isWindow());
}

TEST_F(ToolbarWindowQtTest, AVerticalBarTurnsItsCaptionsUnlessTold) {
    bars.EdgeSite(dsLeft).Bounds = {50, 50, 50, 450};
    bar.SetDockingStyle(dsLeft);
    bar.SetVisible(true);
    TuxBarControl& c = Frame()->Control();
    EXPECT_TRUE(c.IsVerticalToolbar());
    EXPECT_EQ(c.PaintType(), ptVertical);
    // One link under the other.
    EXPECT_GT(bar.ItemLinks()[1]->ItemRect.Top, bar.ItemLinks()[0]->ItemRect.Top);
    bar.SetRotateWhenVertical(false);
    EXPECT_EQ(c.PaintType(), ptHorizontal);
    bar.SetRotateWhenVertical(true);
    EXPECT_EQ(c.PaintType(), ptVertical);
    // Floating bars are horizontal.
    bar.SetDockingStyle(dsNone);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Frame()->Control().PaintType(), ptHorizontal);
}

TEST_F(ToolbarWindowQtTest, ABarHiddenByAHandlerAtTheEndOfItsDragLetsTheWindowGoSafely) {
    // The handler frees the window while the window still handles the button release.
    bars.OnBarDockingStyleChange = [](TuxBar& b) { b.SetVisible(false); };
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    QPointer<TuxBarFrame> f = Frame();
    ASSERT_NE(f, nullptr);
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(3, f->height() / 2));
    const QPoint below = owner->mapToGlobal(QPoint(300, 250));
    QTest::mouseMove(f, f->mapFromGlobal(below));
    QTest::mouseRelease(f, Qt::LeftButton, {}, f->mapFromGlobal(below));
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(bar.Control(), nullptr);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return f.isNull(); }));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ToolbarWindowQtTest, ABarWhoseSiteWidgetGoesBecomesInvisibleAndShowsAgain) {
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    ASSERT_NE(Frame(), nullptr);
    delete top;  // takes the docked window along
    top = nullptr;
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !bar.Visible(); }));
    EXPECT_EQ(bar.Control(), nullptr);
    // Shown again it has a window (here floating: the site has no widget any more).
    bar.SetVisible(true);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isWindow());
}

// A docked bar cut short by its site keeps every link that fits before the 11-pixel mark: the
// mark's room is taken off the bar's length once. Lengths a few pixels on either side of where the
// third link stops fitting; then room for all, where the mark and its room go again.
TEST_F(ToolbarWindowQtTest, ATruncatedDockedBarKeepsEveryLinkThatFitsBeforeItsMark) {
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    TuxBarControl& c = f->Control();
    ASSERT_FALSE(RectEmpty(bar.ItemLinks()[3]->ItemRect));
    const int third = bar.ItemLinks()[2]->ItemRect.Right;
    const int frame = f->width() - c.width();
    const int full = f->width();
    ASSERT_GT(bar.ItemLinks()[3]->ItemRect.Right, third + 10);  // the fourth link never fits
    const struct {
        int spare;  // client length beyond the third link and the mark
        bool thirdShows;
    } cases[] = {{0, true}, {5, true}, {10, true}, {-1, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.spare);
        owner->resize(frame + third + 11 + k.spare, owner->height());
        // The site is laid out again for its new length (a form that is the site's own window
        // passes the new length on before the site's resize event arrives).
        bars.EdgeSite(dsTop).UpdateDock();
        ASSERT_EQ(f->width(), owner->width());
        EXPECT_TRUE(c.HasHiddenLinks);
        EXPECT_TRUE(c.MarkExists());
        EXPECT_FALSE(RectEmpty(bar.ItemLinks()[1]->ItemRect));
        EXPECT_EQ(!RectEmpty(bar.ItemLinks()[2]->ItemRect), k.thirdShows);
        EXPECT_TRUE(RectEmpty(bar.ItemLinks()[3]->ItemRect));
        // The mark sits at the end of the bar, after the shown links.
        const TRect mark = c.DockedMark();
        EXPECT_EQ(mark.Right, c.width());
        EXPECT_EQ(mark.Right - mark.Left, 11);
        EXPECT_LE(bar.ItemLinks()[k.thirdShows ? 2 : 1]->ItemRect.Right, mark.Left);
    }
    // With room again the bar takes its full length, without the mark's.
    owner->resize(600, owner->height());
    bars.EdgeSite(dsTop).UpdateDock();
    EXPECT_FALSE(c.MarkExists());
    EXPECT_EQ(f->width(), full);
    EXPECT_FALSE(RectEmpty(bar.ItemLinks()[3]->ItemRect));
}

struct MarkEnvironment : BarHintEnvironment {
    Selected SelectedItemControl(const TuxBarManager&) const override { return {}; }
    BarPoint CursorPos() const override { return {}; }
};

TEST_F(ToolbarWindowQtTest, TheMarkShowsTheMoreButtonsHint) {
    m.SetStyle(bmsEnhanced);
    BarTimers timers;
    BarHintWidget hintWindow;
    MarkEnvironment env;
    BarHints hints(lib, timers, hintWindow, env);
    lib.Hints = &hints;
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarControl& c = Frame()->Control();
    ASSERT_TRUE(c.MarkExists());
    const TRect mark = c.DockedMark();
    ASSERT_FALSE(RectEmpty(mark));
    // The links stop before the mark.
    EXPECT_LE(bar.ItemLinks()[3]->ItemRect.Right, mark.Left);
    QTest::mouseMove(&c, Centre(mark));
    EXPECT_EQ(c.MarkState, 1);
    EXPECT_TRUE(hints.Waiting());
    hints.DoShowHint(m);
    EXPECT_EQ(hintWindow.Text(), QStringLiteral("More Buttons"));
    QTest::mouseMove(&c, QPoint(2, 2));
    EXPECT_EQ(c.MarkState, 0);
    EXPECT_FALSE(hintWindow.isVisible());
    lib.Hints = nullptr;
}

TEST_F(ToolbarWindowQtTest, AHotCaptionMarkEndsOnceTheCursorIsElsewhere) {
    m.SetStyle(bmsEnhanced);
    TuxBarFrame* f = Float();
    ASSERT_NE(f, nullptr);
    TuxBarControl& c = f->Control();
    ASSERT_TRUE(c.MarkExists());
    const QPoint mark = Centre(FloatingCaptionParts(bar, f->width(), true).Mark);
    ASSERT_EQ(f->HitTest({mark.x(), mark.y()}), BarHitArea::Mark);
    // The cursor rests on the mark.
    QCursor::setPos(f->mapToGlobal(mark));
    QMouseEvent move(QEvent::MouseMove, QPointF(mark), QPointF(f->mapToGlobal(mark)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f, &move);
    EXPECT_EQ(c.MarkState, 1);
    // No leave event comes (the cursor jumps): the mark's watch ends the hot state.
    QCursor::setPos(f->mapToGlobal(QPoint(f->width() + 200, f->height() + 200)));
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return c.MarkState == 0; }));
}

TEST_F(ToolbarWindowQtTest, LeavingMenuModeGivesTheFocusBack) {
    auto* edit = new QLineEdit(owner.get());
    auto* other = new QLineEdit(owner.get());
    owner->layout()->addWidget(edit);
    owner->layout()->addWidget(other);
    owner->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(owner.get()));
    edit->setFocus();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return edit->hasFocus(); }));
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarControl& c = Frame()->Control();

    c.EnterMenuMode(nullptr);
    EXPECT_TRUE(c.Active());
    EXPECT_EQ(c.SelectedControl(), bar.ItemLinks()[0]->Control());
    other->setFocus();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return other->hasFocus(); }));
    c.LeaveMenuMode();
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.SelectedControl(), nullptr);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return edit->hasFocus(); }));
}

TEST_F(ToolbarWindowQtTest, AMaximisedMdiChildGetsSystemButtonsOnTheMainMenu) {
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    QWidget* content = new QWidget;
    QMdiSubWindow* child = area.addSubWindow(content);
    child->setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint);
    child->show();
    child->showMaximized();
    area.setActiveSubWindow(child);
    ASSERT_TRUE(child->isMaximized());

    bar.SetIsMainMenu(true);
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarControl& c = Frame()->Control();
    c.MdiArea = &area;
    bar.Control()->Rebuild();
    ASSERT_TRUE(c.ShowsMDIButtons());
    const auto buttons = c.SystemButtonRects();
    for (const TRect& r : buttons) EXPECT_FALSE(RectEmpty(r));
    // The links end before the buttons.
    EXPECT_LE(bar.ItemLinks()[3]->ItemRect.Right, buttons[0].Left);

    // The child's system menu has no Minimize: that button does nothing.
    QTest::mouseClick(&c, Qt::LeftButton, {}, Centre(buttons[0]));
    EXPECT_TRUE(child->isMaximized());
    // Restore, released off the button: nothing; released over it: the child is restored.
    QTest::mousePress(&c, Qt::LeftButton, {}, Centre(buttons[1]));
    QTest::mouseMove(&c, QPoint(2, 2));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(child->isMaximized());
    QTest::mouseClick(&c, Qt::LeftButton, {}, Centre(buttons[1]));
    EXPECT_FALSE(child->isMaximized());
    EXPECT_FALSE(c.ShowsMDIButtons());
    bar.SetVisible(false);
}

TEST_F(ToolbarWindowQtTest, TheSizeGripOfADockedStatusBarSizesItsForm) {
    auto* bottom = new BarDockSiteWidget(bars.EdgeSite(dsBottom), owner.get());
    static_cast<QVBoxLayout*>(owner->layout())->addWidget(bottom);
    InstallToolbarWindows(
        m,
        [this, bottom](TuxDockControl* s) -> QWidget* {
            if (s == &bars.EdgeSite(dsTop)) return top.data();
            return s == &bars.EdgeSite(dsBottom) ? bottom : nullptr;
        },
        owner.get());
    bar.SetBorderStyle(bbsNone);
    bar.SetDockingStyle(dsBottom);
    bar.SetVisible(true);
    TuxBarFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bar.HasSizeGrip(); })) << "once the site is at the bottom";
    const int s = bars.Metrics.CxHScroll;
    const QSize before = owner->size();

    // Pressed beside the grip: the form keeps its size.
    const QPoint beside(f->width() - s - 4, f->height() - s / 2);
    QTest::mousePress(f, Qt::LeftButton, {}, beside);
    QTest::mouseMove(f, beside + QPoint(40, 30));
    QTest::mouseRelease(f, Qt::LeftButton, {}, beside + QPoint(40, 30));
    EXPECT_EQ(owner->size(), before);

    // On the grip: the form's bottom-right corner follows the pointer.
    const QPoint grip(f->width() - s / 2, f->height() - s / 2);
    QTest::mousePress(f, Qt::LeftButton, {}, grip);
    QTest::mouseMove(f, grip + QPoint(40, 30));
    QTest::mouseRelease(f, Qt::LeftButton, {}, grip + QPoint(40, 30));
    EXPECT_EQ(owner->size(), before + QSize(40, 30));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A status bar (a borderless bar docked at the bottom) keeps a size grip only while its site
// lies at the bottom of its window, through every parent up to the window or an MDI child's form.
TEST_F(ToolbarWindowQtTest, AStatusBarHasItsSizeGripOnlyAtTheBottomOfItsWindow) {
    // The bottom site sits at the bottom of the form; a line of text may come below it.
    auto [bottom, below] = DockStatusBarAtTheBottom();
    auto* layout = static_cast<QVBoxLayout*>(owner->layout());
    TuxBarFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    const int s = bars.Metrics.CxHScroll;
    auto grip = [&] { return bar.HasSizeGrip(); };
    auto clientWidth = [&] { return f->Control().width(); };
    // The frame follows the grip once the site's place has settled.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bottom->isVisible() && grip() && clientWidth() == f->width() - s; }));

    below->show();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !grip(); })) << "the line below takes the bottom";
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return clientWidth() == f->width(); })) << "the frame gave the grip's room back";
    below->hide();
    ASSERT_TRUE(test::RunEventLoopUntil(grip));
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return clientWidth() == f->width() - s; }));

    // In an MDI child the chain ends at the child's form: where the MDI area lies does not count.
    auto* area = new QMdiArea(owner.get());
    layout->addWidget(area);
    below->show();
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addStretch();
    QMdiSubWindow* child = area->addSubWindow(form);
    child->resize(300, 200);
    child->show();
    bottom->setParent(form);
    formLayout->addWidget(bottom);
    bottom->show();
    EXPECT_TRUE(test::RunEventLoopUntil(grip)) << "at the bottom of the child's form";
    formLayout->addWidget(new QLineEdit(form));
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return !grip(); })) << "not at the bottom of the child's form";
    bar.SetVisible(false);
}

// A status bar builds its links anew only when its grip comes or goes: its site moving down with
// the window, or growing by a row of another bar, leaves them as they are.
TEST_F(ToolbarWindowQtTest, AStatusBarIsRebuiltOnlyWhenItsGripChanges) {
    auto [bottom, below] = DockStatusBarAtTheBottom();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bottom->isVisible() && bar.HasSizeGrip(); }));
    Flush();
    const std::weak_ptr<const char> links = bar.ItemLinks()[0]->Control()->Lifetime();

    const int y = bottom->y();
    owner->resize(owner->width(), owner->height() + 60);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bottom->y() == y + 60; }));
    Flush();
    EXPECT_FALSE(links.expired()) << "the site moved down";

    TuxBar& other = m.AddBar("Other");
    auto& b = m.Add<TuxBarButton>("Other", 0);
    b.SetCaption("Other");
    other.ItemLinks().Add().SetItem(&b);
    // A row of its own above the status bar, which stays at the bottom.
    other.SetDockingStyle(dsBottom);
    other.SetRow(0);
    other.OneOnRow = true;
    const int height = bottom->height();
    other.SetVisible(true);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return bottom->height() > height; }));
    Flush();
    EXPECT_FALSE(links.expired()) << "the site grew by a row";

    below->show();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !bar.HasSizeGrip(); }));
    Flush();
    EXPECT_TRUE(links.expired()) << "the grip went";
    other.SetVisible(false);
    bar.SetVisible(false);
}

// A site placed straight on its window follows the window's size: the menu bar that takes its
// whole row is laid out again for each new length, wrapping its entries when they do not fit.
TEST_F(ToolbarWindowQtTest, ASiteOnItsWindowLaysItsRowsOutAgainWhenTheWindowIsResized) {
    ASSERT_EQ(top->parentWidget(), owner.get());
    bar.SetIsMainMenu(true);
    bar.SetWholeRow(true);
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->width(), owner->width());
    const int oneRow = f->height();
    for (const int width : {120, 700, 600}) {
        SCOPED_TRACE(width);
        owner->resize(width, 400);
        ASSERT_TRUE(test::RunEventLoopUntil([&] { return top->width() == width; }));
        EXPECT_EQ(f->width(), width);
        if (width == 120) EXPECT_GT(f->height(), oneRow) << "the entries wrap";
        else EXPECT_EQ(f->height(), oneRow);
        EXPECT_EQ(top->height(), f->height());
    }
    bar.SetVisible(false);
}

// A widget hosted by a control container that changes its size makes its docked toolbar lay
// itself out again: the link takes the new size, the bar grows along and the site across.
TEST_F(ToolbarWindowQtTest, ADockedToolbarFollowsTheSizeOfAHostedWidget) {
    BarExtItemsUnit unit{lib};
    unit.Start();
    RegisterExtControls(lib);
    auto& item = m.Add<TuxBarControlContainerItem>("Host", 0);
    bar.ItemLinks().Add().SetItem(&item);
    auto edit = std::make_unique<QLineEdit>();
    edit->resize(80, 20);
    QtHostedControl hosted(*edit);
    item.SetControl(&hosted);
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return edit->isVisible(); })) << "placed in its link";
    ASSERT_EQ(RectWidth(bar.ItemLinks()[4]->ItemRect), 80);
    const int width = f->width(), height = f->height();
    for (const QSize size : {QSize(160, 20), QSize(160, 40)}) {
        SCOPED_TRACE(size.height());
        edit->resize(size);
        const TuxBarItemLink& link = *bar.ItemLinks()[4];
        EXPECT_TRUE(test::RunEventLoopUntil([&] { return RectHeight(link.ItemRect) == size.height(); }));
        EXPECT_EQ(RectWidth(link.ItemRect), size.width());
        EXPECT_EQ(f->width(), width + 80);
        EXPECT_EQ(top->height(), f->height());
        EXPECT_EQ(edit->size(), size) << "the widget keeps its size in its link";
    }
    EXPECT_EQ(f->height() - height, 40 - m.DefaultButtonHeight()) << "the row is as tall as the widget";
    // A size taken while the bar is hidden shows when the bar comes back.
    bar.SetVisible(false);
    edit->resize(120, 20);
    bar.SetVisible(true);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return edit->isVisible(); }));
    EXPECT_EQ(RectWidth(bar.ItemLinks()[4]->ItemRect), 120);
    EXPECT_EQ(edit->size(), QSize(120, 20));
    bar.SetVisible(false);
    edit.reset();
    unit.Stop();
}

TEST_F(ToolbarWindowQtTest, OnlyAFloatingBarOfTheFlatStyleCastsAShadow) {
    auto partsOf = [](TuxBarFrame* F) {
        auto* shadow = F != nullptr ? F->findChild<BarShadowWindows*>() : nullptr;
        std::vector<TuxBarShadowPart> parts;
        if (shadow != nullptr)
            for (BarShadowPartWidget* p : shadow->PartWindows()) parts.push_back(p->Part());
        return parts;
    };
    TuxBarFrame* f = Float(100, 100);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->findChild<BarShadowWindows*>(), nullptr);
    EXPECT_TRUE(partsOf(f).empty());
    bar.SetVisible(false);

    m.SetStyle(bmsFlat);
    f = Float(100, 100);
    ASSERT_NE(f, nullptr);
    const TRect window{f->x(), f->y(), f->x() + f->width(), f->y() + f->height()};
    EXPECT_EQ(partsOf(f), ShadowParts({}, window, 2).Parts);
    // The shadow follows the window.
    f->move(150, 120);
    const TRect moved{150, 120, 150 + f->width(), 120 + f->height()};
    EXPECT_EQ(partsOf(f), ShadowParts({}, moved, 2).Parts);

    // Docked, the bar casts none.
    bar.SetDockingStyle(dsTop);
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return Frame() != nullptr && !Frame()->isWindow(); }));
    EXPECT_TRUE(partsOf(Frame()).empty());
}

// The style changes while the bars are shown: the docked bar takes the new grip and the floating
// bar the new frame at once, keeping the width its links had (no wrapping onto a second row), and
// the floating bar casts the flat style's shadow only while the style is flat.
// Switching ShowCloseButton or FlatCloseButton drops the main menu bar's selection and lays the
// bar out again (the close button at its end at once); in the flat style its close button is
// framed in the bar's background, with no raised edge.
TEST_F(ToolbarWindowQtTest, CloseButtonSettingsDropTheMainMenuBarsSelection) {
    bar.SetIsMainMenu(true);
    bar.SetDockingStyle(dsTop);
    bar.SetVisible(true);
    TuxBarQtWindow* w = ToolbarWindowOf(bar);
    ASSERT_NE(w, nullptr);
    TuxBarControl* c = w->Control();
    ASSERT_NE(c, nullptr);
    c->SetSelectedControl(bar.ItemLinks()[0]->Control());
    ASSERT_NE(c->SelectedControl(), nullptr);
    m.SetShowCloseButton(true);
    EXPECT_TRUE(m.ShowCloseButton());
    c = ToolbarWindowOf(bar)->Control();
    EXPECT_EQ(c->SelectedControl(), nullptr);
    EXPECT_FALSE(RectEmpty(c->SystemButtonRects()[2]));

    c->SetSelectedControl(bar.ItemLinks()[0]->Control());
    ASSERT_NE(c->SelectedControl(), nullptr);
    m.SetFlatCloseButton(true);
    EXPECT_TRUE(m.FlatCloseButton());
    EXPECT_EQ(c->SelectedControl(), nullptr);

    m.SetStyle(bmsFlat);
    c = ToolbarWindowOf(bar)->Control();
    const QRect close = ToQRect(c->SystemButtonRects()[2]);
    ASSERT_FALSE(close.isEmpty());
    const QImage shot = c->grab().toImage();
    EXPECT_EQ(shot.pixelColor(close.topLeft()).rgb(), c->GetBkBrush().color().rgb());
}

// The manager's dock settings and a site's own colour show on the site at once, on the screen,
// without another change making the site paint or lay out: the colours as painted, the border
// with the site one pixel thicker on each side and the bar moved inside it.
TEST_F(ToolbarWindowQtTest, DockSettingsShowOnTheSiteAtOnce) {
    TuxBarQtWindow* w = DockedOnTop();
    ASSERT_NE(w, nullptr);
    const int th = top->height();
    TuxDockControl& site = bars.EdgeSite(dsTop);
    const auto shown = [&] { return TopSiteColourOnScreen(); };
    const QRgb form = owner->palette().color(QPalette::Window).rgb();
    ASSERT_EQ(shown(), form);
    struct Case {
        const char* what;
        std::function<void()> change;
        QRgb colour;
        int thickness;
        QPoint barAt;
    };
    const QRgb dock = qRgb(12, 34, 56), own = qRgb(90, 80, 70);
    const Case cases[] = {
        {"dock colour", [&] { m.SetDockColor({12, 34, 56}); }, dock, th, {0, 0}},
        {"sunken border", [&] { m.SetSunkenBorder(true); }, dock, th + 2, {1, 1}},
        {"the site's colour", [&] { site.SetColor({90, 80, 70}); }, own, th + 2, {1, 1}},
        {"the site's colour given up", [&] { site.SetUseOwnColor(false); }, dock, th + 2, {1, 1}},
        {"auto dock colour", [&] { m.SetAutoDockColor(true); }, form, th + 2, {1, 1}},
        {"the site's own border", [&] { site.SetSunkenBorder(false); }, form, th, {0, 0}},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(shown(), c.colour) << c.what;
        EXPECT_EQ(top->height(), c.thickness) << c.what;
        EXPECT_EQ(w->Frame()->pos(), c.barAt) << c.what;
    }
}

// A site's own border and colour show on it at once. The border it shows, taken as its own, stays
// when the manager's goes; given up, the manager's shows again, the bar moved with it. The
// parent's colour, taken as the site's own, stays whatever dock colour the manager gets; no longer
// followed, it stays what the site shows; the manager's colour, taken as the site's own, stays too.
TEST_F(ToolbarWindowQtTest, ASitesOwnBorderAndParentColourShowOnItAtOnce) {
    TuxBarQtWindow* w = DockedOnTop();
    ASSERT_NE(w, nullptr);
    const int th = top->height();
    TuxDockControl& site = bars.EdgeSite(dsTop);
    m.SetDockColor({12, 34, 56});
    m.SetSunkenBorder(true);
    const QRgb form = owner->palette().color(QPalette::Window).rgb();
    const QRgb dock = qRgb(12, 34, 56), other = qRgb(1, 2, 3);
    struct Case {
        const char* what;
        std::function<void()> change;
        QRgb colour;
        bool ownColour;
        int thickness;
        QPoint barAt;
    };
    const Case cases[] = {
        {"the border shown taken as the site's own", [&] { site.SetUseOwnSunkenBorder(true); }, dock, false, th + 2,
         {1, 1}},
        {"the manager's border gone", [&] { m.SetSunkenBorder(false); }, dock, false, th + 2, {1, 1}},
        {"the site's own border given up", [&] { site.SetUseOwnSunkenBorder(false); }, dock, false, th, {0, 0}},
        {"the manager's border back", [&] { m.SetSunkenBorder(true); }, dock, false, th + 2, {1, 1}},
        {"the parent's colour", [&] { site.SetParentColor(true); }, form, true, th + 2, {1, 1}},
        {"another dock colour", [&] { m.SetDockColor({1, 2, 3}); }, form, true, th + 2, {1, 1}},
        {"the parent's colour no longer followed", [&] { site.SetParentColor(false); }, form, true, th + 2, {1, 1}},
        {"the site's own colour given up", [&] { site.SetUseOwnColor(false); }, other, false, th + 2, {1, 1}},
        {"the dock colour taken as the site's own", [&] { site.SetUseOwnColor(true); }, other, true, th + 2, {1, 1}},
        {"the dock colour changed", [&] { m.SetDockColor({12, 34, 56}); }, other, true, th + 2, {1, 1}},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(TopSiteColourOnScreen(), c.colour) << c.what;
        EXPECT_EQ(site.UseOwnColor(), c.ownColour) << c.what;
        EXPECT_EQ(top->height(), c.thickness) << c.what;
        EXPECT_EQ(w->Frame()->pos(), c.barAt) << c.what;
    }
    EXPECT_FALSE(site.ParentColor());
}

// A site placed on a form is as thin as its empty size while it holds no bar: 3 pixels in the
// designer, so that it can be seen there, unless AllowZeroSizeInDesignTime; nothing at run time.
// A site whose last bar leaves goes back to it, and so does one that is resized.
TEST_F(ToolbarWindowQtTest, APlacedSiteWithoutBarsTakesItsEmptySize) {
    m.Designing = true;
    TuxDockControl site(bars, dsNone);
    bars.RegisterDockControl(site);
    auto* layout = static_cast<QVBoxLayout*>(owner->layout());
    QPointer<BarDockSiteWidget> placed = new BarDockSiteWidget(site, owner.get());
    layout->insertWidget(1, placed);
    InstallToolbarWindows(
        m,
        [&](TuxDockControl* s) -> QWidget* {
            if (s == &bars.EdgeSite(dsTop)) return top.data();
            return s == &site ? placed.data() : nullptr;
        },
        owner.get());
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return placed->isVisible() && placed->height() == 3; }))
        << placed->height();
    site.SetAllowZeroSizeInDesignTime(true);
    EXPECT_EQ(placed->height(), 0);
    site.SetAllowZeroSizeInDesignTime(false);
    EXPECT_EQ(placed->height(), 3);

    bar.SetDockControl(&site);
    bar.SetVisible(true);
    ASSERT_NE(ToolbarWindowOf(bar), nullptr);
    EXPECT_GT(placed->height(), 3);
    bar.SetVisible(false);
    EXPECT_EQ(placed->height(), 3);

    // Out of the designer: nothing, once the form's size changes.
    m.Designing = false;
    owner->resize(owner->width() + 40, owner->height());
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return placed->height() == 0; })) << placed->height();

    delete placed;
    bar.SetDockControl(nullptr);
    bars.UnregisterDockControl(site);
}

TEST_F(ToolbarWindowQtTest, ANewStyleReachesDockedAndFloatingBarsAtOnce) {
    TuxBar& docked = m.AddBar("Docked");
    docked.SetCaption("Docked");
    for (const char* caption : {"&Five", "&Six"}) {
        auto& b = m.Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        b.SetPaintStyle(psCaption);
        docked.ItemLinks().Add().SetItem(&b);
    }
    docked.SetDockingStyle(dsTop);
    docked.SetVisible(true);
    TuxBarFrame* f = Float(200, 200);
    ASSERT_NE(f, nullptr);
    TuxBarQtWindow* dw = ToolbarWindowOf(docked);
    ASSERT_NE(dw, nullptr);
    TuxBarFrame* d = dw->Frame();
    ASSERT_NE(d, nullptr);
    auto shadowParts = [f] {
        auto* shadow = f->findChild<BarShadowWindows*>();
        return shadow != nullptr ? shadow->PartWindows().size() : std::size_t{0};
    };
    const QSize linksFloating = f->Control().size();
    const int firstRow = bar.ItemLinks()[0]->ItemRect.Top;
    ASSERT_EQ(bar.ItemLinks()[3]->ItemRect.Top, firstRow);
    EXPECT_EQ(shadowParts(), 0u);

    for (TuxBarManagerStyle style : {bmsFlat, bmsEnhanced, bmsStandard}) {
        SCOPED_TRACE(static_cast<int>(style));
        m.SetStyle(style);
        // Docked: as a window made in the style shows it (its grip and frame, the mark of the
        // enhanced and flat styles).
        const QRect restyled = d->geometry(), restyledLinks = d->Control().geometry();
        EXPECT_EQ(d->width() - d->Control().width(), docked.NonClientWidth(dsTop));
        docked.SetVisible(false);
        docked.SetVisible(true);
        ASSERT_NE(ToolbarWindowOf(docked), nullptr);
        d = ToolbarWindowOf(docked)->Frame();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(restyled, d->geometry());
        EXPECT_EQ(restyledLinks, d->Control().geometry());
        // Floating: the same links on one row in the frame of the style.
        EXPECT_EQ(f->Control().size(), linksFloating);
        EXPECT_EQ(f->width() - f->Control().width(), bar.NonClientWidth(dsNone));
        EXPECT_EQ(f->height() - f->Control().height(), bar.NonClientHeight(dsNone));
        EXPECT_EQ(bar.ItemLinks()[3]->ItemRect.Top, firstRow);
        // The shadow follows the style.
        const bool flat = style == bmsFlat;
        EXPECT_TRUE(test::RunEventLoopUntil([&] { return (shadowParts() > 0) == flat; }));
    }
}

// Large icons double the buttons of the bars already shown, not only of bars shown later: the
// docked bar and its site grow as a bar shown anew in that size, the floating bar keeps its links
// on one row, and switching back gives the first sizes again.
TEST_F(ToolbarWindowQtTest, LargeIconsReachDockedAndFloatingBarsAtOnce) {
    TuxBar& docked = m.AddBar("Docked");
    docked.SetCaption("Docked");
    // Glyph buttons: 23 x 22 pixels, 39 x 38 with large icons.
    BarGlyph glyph;
    glyph.Width = glyph.Height = 16;
    glyph.Pixels.assign(16 * 16, 0xFF000080u);
    for (const char* name : {"Five", "Six"}) docked.ItemLinks().Add().SetItem(&m.Add<TuxBarButton>(name, 0));
    docked.SetDockingStyle(dsTop);
    docked.SetVisible(true);
    for (TuxBar* b : {&bar, &docked})
        for (int i = 0; i < b->ItemLinks().Count(); ++i) {
            auto* button = static_cast<TuxBarButton*>(b->ItemLinks()[i]->Item());
            button->SetPaintStyle(psStandard);
            button->SetGlyph(glyph);
        }
    TuxBarFrame* f = Float(200, 200);
    ASSERT_NE(f, nullptr);
    TuxBarFrame* d = ToolbarWindowOf(docked) != nullptr ? ToolbarWindowOf(docked)->Frame() : nullptr;
    ASSERT_NE(d, nullptr);
    const QRect smallDocked = d->geometry();
    const QSize smallFloating = f->size();
    const int smallSite = top->height();
    const int firstRow = bar.ItemLinks()[0]->ItemRect.Top;
    ASSERT_EQ(bar.ItemLinks()[3]->ItemRect.Top, firstRow);

    m.SetLargeIcons(true);
    EXPECT_EQ(docked.ItemLinks()[0]->ItemRect.Right - docked.ItemLinks()[0]->ItemRect.Left, 39);
    EXPECT_EQ(docked.ItemLinks()[0]->ItemRect.Bottom - docked.ItemLinks()[0]->ItemRect.Top, 38);
    EXPECT_GT(top->height(), smallSite);
    const QRect largeDocked = d->geometry();
    docked.SetVisible(false);
    docked.SetVisible(true);
    ASSERT_NE(ToolbarWindowOf(docked), nullptr);
    d = ToolbarWindowOf(docked)->Frame();
    EXPECT_EQ(d->geometry(), largeDocked);
    EXPECT_EQ(bar.ItemLinks()[0]->ItemRect.Right - bar.ItemLinks()[0]->ItemRect.Left, 39);
    EXPECT_EQ(bar.ItemLinks()[3]->ItemRect.Top, bar.ItemLinks()[0]->ItemRect.Top);
    EXPECT_GT(f->width(), smallFloating.width());

    m.SetLargeIcons(false);
    EXPECT_EQ(d->geometry(), smallDocked);
    EXPECT_EQ(top->height(), smallSite);
    EXPECT_EQ(f->size(), smallFloating);
    EXPECT_EQ(bar.ItemLinks()[3]->ItemRect.Top, firstRow);
}

// Entering customising mode shows the links kept for it and leaving hides them again, on the
// windows already shown, docked and floating; an open menu of the bar closes first.
TEST_F(ToolbarWindowQtTest, CustomisingModeRebuildsTheShownBarsOnEnteringAndLeaving) {
    CustomizingBarTable table;
    QtCustomizingHost host(*owner, table);
    BarCustomizing customizing(lib, host);
    host.Customizing = &customizing;
    TuxBar& docked = m.AddBar("Docked");
    docked.SetCaption("Docked");
    auto& five = m.Add<TuxBarButton>("Five", 0);
    five.SetCaption("&Five");
    five.SetPaintStyle(psCaption);
    docked.ItemLinks().Add().SetItem(&five);
    auto& only = m.Add<TuxBarButton>("Only", 0);
    only.SetCaption("&Only");
    only.SetPaintStyle(psCaption);
    only.SetVisible(ivInCustomizing);
    docked.ItemLinks().Add().SetItem(&only);
    bar.ItemLinks().Add().SetItem(&only);
    docked.SetDockingStyle(dsTop);
    docked.SetVisible(true);
    TuxBarFrame* f = Float(200, 200);
    ASSERT_NE(f, nullptr);
    TuxBarControl* d = ToolbarWindowOf(docked)->Control();
    const int dockedWidth = d->width();
    const QSize floating = f->size();
    ASSERT_EQ(docked.ItemLinks()[1]->Control(), nullptr);
    ASSERT_EQ(bar.ItemLinks()[4]->Control(), nullptr);
    f->Control().EnterMenuMode(nullptr);
    ASSERT_TRUE(f->Control().Active());

    customizing.SetCustomizing(m, true);
    EXPECT_FALSE(f->Control().Active());
    for (TuxBarItemLink* link : {docked.ItemLinks()[1], bar.ItemLinks()[4]}) {
        ASSERT_NE(link->Control(), nullptr);
        EXPECT_FALSE(RectEmpty(link->ItemRect));
    }
    EXPECT_GT(d->width(), dockedWidth);

    customizing.SetCustomizing(m, false);
    EXPECT_EQ(docked.ItemLinks()[1]->Control(), nullptr);
    EXPECT_EQ(bar.ItemLinks()[4]->Control(), nullptr);
    EXPECT_EQ(d->width(), dockedWidth);
    EXPECT_EQ(f->size(), floating);
}

}  // namespace
}  // namespace qv
