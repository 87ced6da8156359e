// The calendar items' windows offscreen: the sizable drop-down window (no focus, grip, close
// button), the calendar painted and driven with the mouse, its month list, the date combo's
// drop-down and the date dialog, and the locale's date texts from QLocale.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "bars/BarCalendar.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ButtonControl.h"
#include "bars/Bars.h"
#include "bars/NoBarInput.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/DateComboControl.h"
#include "ui/bars/DateNavigatorWidget.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/common/QtText.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

// A mouse event with the buttons held, as the window system sends it.
void Send(QWidget& W, QEvent::Type Type, QPoint Local, Qt::MouseButton Button, Qt::MouseButtons Held) {
    // The global point is worked out from the local one through the widget, so code that reads
    // either position sees the same spot, even after the window has moved or grown between two
    // events.
    QMouseEvent e(Type, QPointF(Local), QPointF(W.mapToGlobal(Local)), Button, Held, Qt::NoModifier);
    // Delivered directly and synchronously: the widget has handled the event when this returns, so
    // the tests can check the effect on the next line without running the event loop.
    QApplication::sendEvent(&W, &e);
}
void Press(QWidget& W, QPoint P) { Send(W, QEvent::MouseButtonPress, P, Qt::LeftButton, Qt::LeftButton); }
// A move names no button of its own but reports the left one as held, which is what tells a drag
// from a plain hover.
void Drag(QWidget& W, QPoint P) { Send(W, QEvent::MouseMove, P, Qt::NoButton, Qt::LeftButton); }
// On a release the held set no longer contains the released button, so it is empty here while the
// event still names the left button.
void Release(QWidget& W, QPoint P) { Send(W, QEvent::MouseButtonRelease, P, Qt::LeftButton, Qt::NoButton); }
void ClickCalendar(QWidget& W, QPoint P) {
    Press(W, P);
    Release(W, P);
}

TEST(DropDownWindowQt, ASizableWindowOpensBelowItsEditorTakesNoFocusAndSizesFromItsGrip) {
    BarDropDownWindow w;
    auto* content = new QWidget;
    w.SetContent(content);
    w.SetSizable(true);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(w.focusPolicy(), Qt::NoFocus);
    // The first rectangle is the editor in screen coordinates, the size is what the content is to
    // get. The window adds its own frame around that size.
    w.DropDownUnder(QRect(100, 100, 120, 20), QSize(160, 120));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The anchor starts at y 100 and is 20 high, so the window begins at 120, flush with it and
    // left-aligned at 100.
    EXPECT_EQ(w.pos(), QPoint(100, 120));
    EXPECT_EQ(w.Corner(), gcBottomRight);
    const int bar = DropDownGripBarHeight(w.Metrics());
    // One pixel of border on each side makes 160 into 162 and 120 into 122. The grip bar comes on
    // top of that in height, read from the metrics because it depends on them.
    EXPECT_EQ(w.size(), QSize(162, 122 + bar));
    EXPECT_EQ(content->geometry(), QRect(1, 1, 160, 120));
    // A press on it is not a press outside the menus.
    EXPECT_TRUE(BarDropDownWindow::IsOpenAt(QPoint(150, 150)));
    // x 90 lies left of the window's edge at 100, while the point before it lies inside.
    EXPECT_FALSE(BarDropDownWindow::IsOpenAt(QPoint(90, 150)));

    // The grip: hit-tests as the bottom-right sizing corner and drags the window larger.
    const DropDownFrameLayout f = w.FrameLayout();
    // In the window's own coordinates, which the mouse helpers take. HitTest wants a screen point,
    // hence the mapping below.
    const QPoint grip = Centre(f.SizeGrip.Square);
    EXPECT_EQ(w.HitTest(w.mapToGlobal(grip)), 17);
    EXPECT_EQ(w.HitTest(w.mapToGlobal(QPoint(80, 60))), 0);
    Press(w, grip);
    Drag(w, grip + QPoint(30, 20));
    Release(w, grip + QPoint(30, 20));
    // The drag of (30, 20) is added to the size: 162 + 30 = 192 and 122 + 20 = 142, plus the
    // unchanged bar. The top left corner stays put and the content takes up the whole gain.
    EXPECT_EQ(w.size(), QSize(192, 142 + bar));
    EXPECT_EQ(w.pos(), QPoint(100, 120));
    EXPECT_EQ(content->geometry(), QRect(1, 1, 190, 140));

    // The close button: released away it stays, released on it the window closes.
    int closes = 0;
    w.OnCloseButton = [&] { ++closes; };
    // The layout is asked for again because the resize has moved the button; a point from the
    // earlier layout would miss it.
    const QPoint close = Centre(w.FrameLayout().CloseButton.Square);
    Press(w, close);
    EXPECT_TRUE(w.CloseButtonPressed());
    Drag(w, QPoint(80, 60));
    Release(w, QPoint(80, 60));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(closes, 0);
    // The same point is still good, since nothing has resized the window since it was taken. The
    // count of 1 below shows that the abandoned press before it was not reported later.
    ClickCalendar(w, close);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(BarDropDownWindow::IsOpenAt(QPoint(150, 150)));
}

TEST(DropDownWindowQt, AWindowWithoutRoomBelowOpensAboveWithItsBarOnTopAndAPlainOneHasOnlyItsBorder) {
    BarDropDownWindow w;
    auto* content = new QWidget;
    w.SetContent(content);
    w.SetSizable(true);
    // Shown before it is placed, so that the screen is known. DropDownUnder then moves a window
    // that is already visible.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect screen = w.screen()->availableGeometry();
    // The anchor is 20 high and starts 20 above the screen's last row, which leaves a single row
    // below it. The window needs 122 plus its bar, so it has to go above.
    w.DropDownUnder(QRect(100, screen.bottom() - 20, 120, 20), QSize(160, 120));
    // The anchor's top row is bottom - 20, so the window's last row is the one directly above it,
    // bottom - 21.
    EXPECT_EQ(w.geometry().bottom(), screen.bottom() - 21);
    EXPECT_EQ(w.Corner(), gcTopRight);
    const int bar = DropDownGripBarHeight(w.Metrics());
    // With the bar on top, the content moves down by the bar's height after the one-pixel border.
    // In a window opening downwards it starts at y 1.
    EXPECT_EQ(content->geometry(), QRect(1, 1 + bar, 160, 120));
    EXPECT_EQ(w.HitTest(w.mapToGlobal(Centre(w.FrameLayout().SizeGrip.Square))), 14);

    // Switching the grip off lays the open window out again at its present size: the content takes
    // over the bar's space and leaves only the border.
    w.SetSizable(false);
    EXPECT_EQ(content->geometry(), QRect(1, 1, w.width() - 2, w.height() - 2));
    const DropDownFrameLayout f = w.FrameLayout();
    EXPECT_EQ(f.GripRect, TRect{});
    EXPECT_EQ(f.CloseRect, TRect{});
    // Samples the right edge from top to bottom, three pixels in, where a grip could have been at
    // either end. No point may start a resize.
    for (int y = 0; y < w.height(); y += 5) EXPECT_EQ(w.HitTest(w.mapToGlobal(QPoint(w.width() - 3, y))), 0);
}

TEST(DateLocaleQt, EveryLocalesComboTextReadsBackToItsDate) {
    const BarDateLocale de = BarDateLocaleOf(QLocale(QLocale::German, QLocale::Germany));
    // The days count from Sunday as 0, so Monday is 1 for Germany and the United States give 0.
    EXPECT_EQ(de.FirstDayOfWeek, 1);
    EXPECT_EQ(DateComboDateToText(MakeBarDate(2026, 2, 1), de), "So. 01.02.2026");
    EXPECT_EQ(BarDateLocaleOf(QLocale(QLocale::English, QLocale::UnitedStates)).FirstDayOfWeek, 0);
    // Two-digit years in a short format become four, so that every year comes back.
    for (QLocale::Language l : {QLocale::English, QLocale::German, QLocale::French, QLocale::Japanese}) {
        // With a language alone, QLocale picks the territory, and so the date format, by itself.
        const QLocale locale(l);
        const BarDateLocale bl = BarDateLocaleOf(locale);
        // The step is not a multiple of seven (1231 = 175 x 7 + 6), so successive dates fall on
        // different weekdays and the weekday names in the texts vary too.
        for (BarDate d = MakeBarDate(1850, 1, 1); d < MakeBarDate(2200, 1, 1); d += 1231)
            EXPECT_EQ(DateComboTextToDate(DateComboDateToText(d, bl), bl, d), d)
                << locale.name().toStdString() << " " << DateComboDateToText(d, bl);
    }
}

struct CalendarQtTest : ::testing::Test {
    // Today is Wednesday, 13 May 2026 in these tests. The clock is declared before the object that
    // puts it in use and so outlives it.
    FixedClock clock{MakeBarDate(2026, 5, 13)};
    ScopedClock useClock{clock};
    // Its address is what the manager gets as its form; no real window is needed.
    const char form = 0;
    BarLibrary lib;
    // The manager and the two units below take the library by reference, so they must stay
    // declared after it to be destroyed first.
    TuxBarManager m{lib, &form};
    BarExtItemsUnit ext{lib};
    BarCalendarUnit unit{lib};
    CalendarQtTest() {
        ext.Start();
        // A default-constructed locale instead of the system's keeps expected texts such as "Tue
        // 3/10/2026" independent of the machine.
        unit.Start(BarDateLocale{}, 6);  // Sunday first, month/day/year
    }
    // Finds the day through the navigator's own cells, so no test depends on fixed pixel
    // positions. The page must already show the date.
    static QPoint CellCentre(const TuxBarDateNavigator& Nav, BarDate Date) {
        for (const BarCalendarCell& c : Nav.PageCells())
            if (c.Date == Date) return Centre(c.Rect);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and the test goes on with the point (0, 0).
        ADD_FAILURE() << "not on the page";
        return {};
    }
};

TEST_F(CalendarQtTest, TheCalendarPaintsTodayFramedAndTheSelectionInItsStylesColour) {
    TuxBarDateNavigator nav(nullptr, false, unit.Locale());
    nav.SetStyle(0);
    nav.SetFirstDate(MakeBarDate(2026, 5, 1));
    // A different day from the clock's 13 May, so that the frame for today and the selection
    // colour appear in separate cells.
    nav.SelectDate(MakeBarDate(2026, 5, 20));
    BarDateNavigatorWidget w(nav);
    const QImage image = w.grab().toImage();
    ASSERT_EQ(image.size(), QSize(nav.ClientWidth, nav.ClientHeight));
    for (const BarCalendarCell& c : nav.PageCells()) {
        QColor want = w.palette().color(QPalette::Base);
        // One pixel inside the left edge, clear of a frame and near the corner, away from the day
        // number.
        int x = c.Rect.Left + 1;
        if (c.Today) {
            want = QColor(0x80, 0, 0);
            // The frame of today is drawn on the cell's outermost column, so the sample moves one
            // pixel left to hit it.
            x = c.Rect.Left;
        } else if (c.Selected) {
            want = w.palette().color(QPalette::Highlight);
        }
        EXPECT_EQ(image.pixelColor(x, c.Rect.Top + 1), want) << c.Day;
    }
}

TEST_F(CalendarQtTest, ClicksChooseADateAndTheTitleShowsTheMonthListUntilRelease) {
    TuxBarDateNavigator nav(nullptr, false, unit.Locale());
    nav.SetFirstDate(MakeBarDate(2026, 5, 1));
    nav.SelectDate(MakeBarDate(2026, 5, 3));
    int chosen = 0;
    nav.OnDateSelected = [&](TuxBarCustomCalendar&) { ++chosen; };
    BarDateNavigatorWidget w(nav);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ClickCalendar(w, CellCentre(nav, MakeBarDate(2026, 5, 21)));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(nav.GetSelStart(), MakeBarDate(2026, 5, 21));

    // The month list lives only while the button is down, so the press is sent without its
    // release.
    Press(w, Centre(nav.TitleRect()));
    BarMonthListWidget* list = w.MonthListWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->isWindow());
    const TRect r = nav.MonthListRect();
    // The list is a window of its own, so its position is in screen coordinates while
    // MonthListRect is in the calendar's.
    EXPECT_EQ(list->pos(), w.mapToGlobal(QPoint(r.Left, r.Top)));
    // One pixel of border, five full rows, then three pixels into the next: index 5 counted from
    // zero. The point is relative to the calendar, which keeps receiving the mouse while the list
    // is shown.
    const QPoint row5(r.Left + 20, r.Top + 1 + 5 * list->List().RowHeight + 3);
    Drag(w, row5);
    EXPECT_EQ(list->List().ItemIndex, 5);
    Release(w, row5);
    // The release removes the list, so the pointer taken above must not be used any more.
    EXPECT_EQ(w.MonthListWidget(), nullptr);
    EXPECT_EQ(nav.FirstDate(), MakeBarDate(2026, 7, 1));
    // Turning the page through the list is not a choice of a date; the count is still that of the
    // earlier click.
    EXPECT_EQ(chosen, 1);
}

TEST_F(CalendarQtTest, TheDropDownTakesTheCombosDateAndItsChoiceClosesIt) {
    auto& combo = m.Add<TuxBarDateCombo>("date", 0);
    combo.SetDate(MakeBarDate(2026, 2, 10));
    BarDateDropDown dropDown(combo);
    dropDown.Open(QRect(50, 50, 150, 20), QApplication::font());
    ASSERT_TRUE(dropDown.IsOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dropDown.Window()));
    EXPECT_TRUE(dropDown.Window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(combo.DropDownOpen);
    // The navigator belongs to the combo, so this reference stays good while the drop-down is
    // closed and opened again below.
    TuxBarDateNavigator& nav = combo.Navigator();
    EXPECT_EQ(nav.GetSelStart(), MakeBarDate(2026, 2, 10));
    EXPECT_EQ(dropDown.NavigatorWidget()->size(), QSize(nav.ClientWidthWanted(), nav.ClientHeightWanted()));

    // Page Down, then Enter: the date goes into the combo and the calendar closes.
    QTest::keyClick(dropDown.NavigatorWidget(), Qt::Key_PageDown);
    EXPECT_EQ(nav.GetSelStart(), MakeBarDate(2026, 3, 10));
    QTest::keyClick(dropDown.NavigatorWidget(), Qt::Key_Return);
    EXPECT_EQ(combo.Text(), "Tue 3/10/2026");
    EXPECT_FALSE(dropDown.IsOpen());
    EXPECT_FALSE(combo.DropDownOpen);

    // Clear, clicked: no date.
    dropDown.Open(QRect(50, 50, 150, 20), QApplication::font());
    ClickCalendar(*dropDown.NavigatorWidget(), Centre(nav.ClearButtonRect()));
    EXPECT_EQ(combo.Text(), "");
    EXPECT_FALSE(dropDown.IsOpen());
    // A click on a date of the page.
    dropDown.Open(QRect(50, 50, 150, 20), QApplication::font());
    EXPECT_EQ(nav.GetSelStart(), MakeBarDate(2026, 5, 13));  // no date: today
    // The page is May because opening without a date went to today, so the cell for the 30th can
    // be found.
    ClickCalendar(*dropDown.NavigatorWidget(), CellCentre(nav, MakeBarDate(2026, 5, 30)));
    EXPECT_EQ(combo.Text(), "Sat 5/30/2026");
    EXPECT_FALSE(dropDown.IsOpen());
}

TEST_F(CalendarQtTest, TheDialogKeepsItsEditAndCalendarTogetherAndADoubleClickIsOk) {
    auto& combo = m.Add<TuxBarDateCombo>("date", 0);
    BarDateDialog dialog(combo, MakeBarDate(2026, 2, 10), QApplication::font());
    EXPECT_EQ(dialog.windowTitle(), "Select the date");
    EXPECT_EQ(dialog.Edit()->text(), "Tue 2/10/2026");
    // open() returns at once, unlike exec(), so the test can go on and drive the dialog.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* today = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Today") today = b;
    ASSERT_NE(today, nullptr);
    QTest::mouseClick(today, Qt::LeftButton);
    EXPECT_EQ(dialog.Edit()->text(), "Wed 5/13/2026");
    dialog.Edit()->selectAll();
    // Typing over the selected text, without the weekday, is enough: the calendar follows the edit
    // as soon as the text reads as a date.
    QTest::keyClicks(dialog.Edit(), "4/1/2026");
    TuxBarDateNavigator& nav = dialog.NavigatorWidget()->Navigator();
    EXPECT_EQ(nav.GetSelStart(), MakeBarDate(2026, 4, 1));
    // The typed date has turned the page to April, which the cell lookup relies on. The click then
    // goes the other way and rewrites the edit with the weekday.
    ClickCalendar(*dialog.NavigatorWidget(), CellCentre(nav, MakeBarDate(2026, 4, 9)));
    EXPECT_EQ(dialog.Edit()->text(), "Thu 4/9/2026");
    QTest::mouseDClick(dialog.NavigatorWidget(), Qt::LeftButton, {}, CellCentre(nav, MakeBarDate(2026, 4, 9)));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Rules().Result(), MakeBarDate(2026, 4, 9));
}

// A date combo on a toolbar, with its control.
struct DateComboToolbarTest : CalendarQtTest {
    std::unique_ptr<QWidget> host;
    // Owned by the host widget as its parent; the combo below belongs to the manager.
    PlainBarControl* w = nullptr;
    TuxBarDateCombo* combo = nullptr;
    DateComboToolbarTest() {
        RegisterItemControls(lib);
        RegisterEditControls(lib);
        RegisterCalendarControls(lib);
        TuxBar& bar = m.AddBar("Dates");
        combo = &m.Add<TuxBarDateCombo>("date", 0);
        combo->SetWidth(160);
        combo->SetDate(MakeBarDate(2026, 2, 10));
        bar.ItemLinks().Add().SetItem(combo);
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        w = new PlainBarControl(m, bar.ItemLinks(), host.get());
        w->DockingStyle = BarDock::Top;
        w->AdjustBarSize();
        // Freezes the size the bar worked out for itself, so that the layout cannot stretch it and
        // move the link.
        w->setFixedSize(w->size());
        layout->addWidget(w);
        host->show();
        host->activateWindow();
        // The editor can take the keyboard focus only in an active window. It is an EXPECT because
        // a constructor cannot use ASSERT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    ~DateComboToolbarTest() override {
        // The bar refers to the manager and the library, which are members of the base and go
        // after this body. The widgets must therefore be gone first, including those waiting in
        // the event queue.
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TuxBarDateComboControl* Control() const {
        // Null when the link has no control or one of another type, which the callers check.
        return dynamic_cast<TuxBarDateComboControl*>(combo->Links(0)->Control());
    }
    QLineEdit* OpenEditor() {
        const TRect r = combo->Links(0)->ItemRect;
        // The link's rectangle is in the bar's coordinates. The click lands ten pixels left of its
        // middle.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2 - 10, (r.Top + r.Bottom) / 2));
        return Control() != nullptr ? Control()->EditWindow() : nullptr;
    }
};

TEST_F(DateComboToolbarTest, F4DropsTheCalendarUnderTheLinkWhichTakesTheKeysUntilEnterChooses) {
    ASSERT_NE(Control(), nullptr);
    QLineEdit* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(Control()->Focused()) << e->isVisible();
    QTest::keyClick(e, Qt::Key_F4);
    ASSERT_TRUE(Control()->DroppedDown());
    BarDateDropDown* d = Control()->DropDown();
    ASSERT_TRUE(d->IsOpen());
    const TRect link = combo->Links(0)->ItemRect;
    // The rectangle's bottom is exclusive, so it is already the first row below the link.
    EXPECT_EQ(d->Window()->geometry().top(), w->mapToGlobal(QPoint(0, link.Bottom)).y());
    // The bar's window stays active, so the editor keeps the focus and receives the keys sent
    // below.
    EXPECT_FALSE(d->Window()->isActiveWindow());
    EXPECT_EQ(combo->Navigator().GetSelStart(), MakeBarDate(2026, 2, 10));
    QTest::keyClick(e, Qt::Key_PageDown);
    QTest::keyClick(e, Qt::Key_Right);
    // Page Down goes from 10 February to 10 March, then Right adds one day.
    EXPECT_EQ(combo->Navigator().GetSelStart(), MakeBarDate(2026, 3, 11));
    EXPECT_EQ(e->text(), "Tue 2/10/2026") << "the keys went to the calendar";
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(combo->Text(), "Wed 3/11/2026");
    EXPECT_FALSE(d->IsOpen());
    EXPECT_FALSE(combo->DropDownOpen);
    EXPECT_FALSE(Control()->Focused());
}

TEST_F(DateComboToolbarTest, AClickInTheOpenCalendarChoosesWithoutClosingTheMenusFirst) {
    test::OneBarInput bars;
    bars.bar = w;
    // Created before the editor opens, so that the filter is there for the clicks and keys that
    // follow.
    BarEventFilter filter(lib, bars);  // presses outside the open menus close them
    QLineEdit* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_F4);
    BarDateDropDown* d = Control()->DropDown();
    ASSERT_TRUE(d->IsOpen());
    ASSERT_NE(lib.ActiveBarWindow, nullptr);
    // A press on the drop-down window's own frame is not outside.
    QTest::mousePress(d->Window(), Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_NE(lib.ActiveBarWindow, nullptr) << "the bar's chain stays open";
    QTest::mouseRelease(d->Window(), Qt::LeftButton, {}, QPoint(0, 10));
    BarDateNavigatorWidget* calendar = d->NavigatorWidget();
    const QPoint day = CellCentre(combo->Navigator(), MakeBarDate(2026, 2, 19));
    QTest::mousePress(calendar, Qt::LeftButton, {}, day);
    // The press alone neither chooses nor closes; the date is taken on the release.
    EXPECT_TRUE(d->IsOpen());
    EXPECT_TRUE(Control()->Focused());
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, day);
    EXPECT_EQ(combo->Text(), "Thu 2/19/2026");
    EXPECT_FALSE(d->IsOpen());
}

TEST_F(DateComboToolbarTest, PlusAndMinusInTheEditorStepItsDate) {
    QLineEdit* e = OpenEditor();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, "Sat 2/28/2026");
    QTest::keyClick(e, Qt::Key_Plus, Qt::ShiftModifier);
    // 2026 is not a leap year, so the day after 28 February is 1 March. Two steps back then give
    // the 27th.
    EXPECT_EQ(e->text(), "Sun 3/1/2026");
    QTest::keyClick(e, Qt::Key_Minus);
    QTest::keyClick(e, Qt::Key_Minus);
    EXPECT_EQ(e->text(), "Fri 2/27/2026");
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClick(e, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(e->text(), "") << "no date: nothing, and no \"+\" typed either";
    QTest::keyClick(e, Qt::Key_Escape);
    // Stepping and clearing changed the editor's text alone. Escape drops that text and the combo
    // still has its first date.
    EXPECT_EQ(combo->Text(), "Tue 2/10/2026");
}

}  // namespace
}  // namespace qv
