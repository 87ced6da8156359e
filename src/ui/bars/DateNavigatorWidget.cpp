/*
 * Paints a one-month calendar from its model, feeds mouse and keys back to that model, and hosts
 * it in a date dialog or in a combo's drop-down window. The model holds the geometry and the
 * state; the widget sends it font measures and its size, and repaints when the model's Invalidate
 * callback runs. A picked date leaves the model through OnDateSelected, which the dialog uses to
 * refresh its edit and the drop-down uses to report the choice or close. The widgets keep bare
 * pointers to their models, so a calendar widget has to be destroyed before its navigator.
 */
#include "ui/bars/DateNavigatorWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

#include "bars/BarManager.h"
#include "bars/BarRect.h"
#include "core/ResourceTexts.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/bars/QtBarFonts.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// Rounds down instead of cutting off the fraction: a position of -0.4 becomes -1, outside the
// window, where a plain cast would give 0 and count as inside.
BarPoint PointOf(const QPointF& P) { return {static_cast<int>(std::floor(P.x())), static_cast<int>(std::floor(P.y()))}; }

// Zero stands for a key the calendar has no use for; keyPressEvent then hands the event to
// QWidget.
int CalendarKeyOf(int Key) {
    switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return vkReturn;
        case Qt::Key_PageUp: return vkPrior;
        case Qt::Key_PageDown: return vkNext;
        case Qt::Key_End: return vkEnd;
        case Qt::Key_Home: return vkHome;
        case Qt::Key_Left: return vkLeft;
        case Qt::Key_Up: return vkUp;
        case Qt::Key_Right: return vkRight;
        case Qt::Key_Down: return vkDown;
        default: return 0;
    }
}

// The flat look's selection: the blend of face, highlight and window colour (the flat brushes'
// last one).
QColor FlatSelectionOf(const QPalette& P) {
    auto rgb = [](const QColor& C) { return BarRgb{C.red(), C.green(), C.blue()}; };
    const BarRgb c = FlatBarColours(rgb(P.color(QPalette::Button)), rgb(P.color(QPalette::Highlight)),
                                    rgb(P.color(QPalette::Base)), rgb(P.color(QPalette::Dark)))[4];
    return QColor(c.R, c.G, c.B);
}

}  // namespace

// ---------------------------------------------------------------- locale

BarDateLocale BarDateLocaleOf(const QLocale& Locale) {
    BarDateLocale l;
    // For example, dd.MM.yy becomes dd.MM.yyyy. A format that already holds yyyy must be left
    // alone, because the replacement would hit both pairs and double it to eight letters.
    QString format = Locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year cannot bring every date back; the short format shows all four.
    if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    l.ShortDateFormat = R(format);
    // The array starts with Sunday while Qt counts Monday as 1 and Sunday as 7, so index 0 reads
    // day 7 and index 1 reads day 1.
    for (int d = 0; d < 7; ++d) l.ShortDayNames[static_cast<std::size_t>(d)] = R(Locale.dayName(d == 0 ? 7 : d, QLocale::ShortFormat));
    // Qt counts months from 1, the arrays from 0.
    for (int m = 0; m < 12; ++m) {
        l.LongMonthNames[static_cast<std::size_t>(m)] = R(Locale.monthName(m + 1, QLocale::LongFormat));
        l.ShortMonthNames[static_cast<std::size_t>(m)] = R(Locale.monthName(m + 1, QLocale::ShortFormat));
    }
    l.FirstDayOfWeek = FirstDayFromLocaleValue(LocaleFirstDayValue(Locale));
    return l;
}

// Qt's Monday is 1 and its Sunday 7, so the results run from 0 to 6.
int LocaleFirstDayValue(const QLocale& Locale) { return static_cast<int>(Locale.firstDayOfWeek()) - 1; }

// ---------------------------------------------------------------- month list

BarMonthListWidget::BarMonthListWidget(TAMonthListBox& List, const QFont& Font)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), list_(&List) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The list only displays: the mouse stays with the calendar, which was pressed and goes on
    // tracking the pointer over the list.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Font);
    list_->Invalidate = [this] { update(); };
    resize(list_->Width, list_->Height);
}

void BarMonthListWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int row = 0; row < 7; ++row) {
        // Rows lie inside the one-pixel border. With a row height of 15, row 2 starts at y = 1 + 2
        // * 15 = 31.
        const QRect r(1, 1 + row * list_->RowHeight, width() - 2, list_->RowHeight);
        const bool hot = row == list_->ItemIndex;
        p.fillRect(r, hot ? pal.color(QPalette::Text) : pal.color(QPalette::Base));
        p.setPen(hot ? pal.color(QPalette::Base) : pal.color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, Q(list_->RowText(row)));
    }
}

// ---------------------------------------------------------------- calendar

BarDateNavigatorWidget::BarDateNavigatorWidget(TuxBarDateNavigator& Navigator, QWidget* Parent)
    : QWidget(Parent), nav_(&Navigator) {
    nav_->Invalidate = [this] { update(); };
    nav_->MonthListChanged = [this](TAMonthListBox* List) { ShowMonthList(List); };
    setFocusPolicy(Qt::NoFocus);
    FontToNavigator();
}

BarDateNavigatorWidget::~BarDateNavigatorWidget() {
    // The month list is closed while the callbacks are still in place, so the model can still
    // report the change to this widget. After that they are cleared, because they capture this
    // widget and the navigator lives on.
    nav_->CloseMonthList();
    nav_->Invalidate = nullptr;
    nav_->MonthListChanged = nullptr;
}

// Text widths and height are measured here and handed to the model, which derives its layout from
// them. Call it again after a change that affects the wanted size, even if the font stayed the
// same.
void BarDateNavigatorWidget::FontToNavigator() {
    const QFontMetrics fm(font());
    BarCalendarFont f;
    f.ZeroWidth = fm.horizontalAdvance(QLatin1Char('0'));
    f.ZeroHeight = fm.height();
    f.TodayWidth = fm.horizontalAdvance(Q(ResText(Res::BarDateToday)));
    f.ClearWidth = fm.horizontalAdvance(Q(ResText(Res::BarDateClear)));
    // A font set in pixels has no point size (Qt returns -1), so its pixels are converted at 96
    // dots per inch: 16 pixels give 12 points. The lower bound of 1 keeps a tiny font from ending
    // at 0.
    f.Size = font().pointSize() > 0 ? font().pointSize() : std::max(1, font().pixelSize() * 3 / 4);
    nav_->FontChanged(f);
    // The client size is read only after FontChanged, so that it belongs to the new font.
    resize(nav_->ClientWidth, nav_->ClientHeight);
    updateGeometry();
    update();
}

QSize BarDateNavigatorWidget::sizeHint() const { return {nav_->ClientWidthWanted(), nav_->ClientHeightWanted()}; }

// Keeps the model's client size equal to the window's, also when the size comes from outside, as
// with the dialog's setGeometry.
void BarDateNavigatorWidget::resizeEvent(QResizeEvent*) {
    nav_->ClientWidth = width();
    nav_->ClientHeight = height();
}

// Hidden while the mouse is held (the drop-down closed): the arrows stop, the month list goes.
void BarDateNavigatorWidget::hideEvent(QHideEvent*) { nav_->CloseMonthList(); }

void BarDateNavigatorWidget::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::FontChange) FontToNavigator();
    QWidget::changeEvent(Event);
}

void BarDateNavigatorWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor window = pal.color(QPalette::Base), face = pal.color(QPalette::Button);
    const QColor text = pal.color(QPalette::Text), buttonText = pal.color(QPalette::ButtonText);
    const QColor shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
    const int style = nav_->GetEffectiveStyle();
    const BarCalendarMetrics& m = nav_->Metrics();
    p.fillRect(rect(), window);

    // Header.
    QRect header = ToQRect(nav_->HeaderRect());
    p.fillRect(header, face);
    // Style 0 draws dark lines at the right and bottom, style 2 a single shadow line at the
    // bottom, and the remaining style a raised edge on all four sides.
    if (style == 0) {
        p.setPen(buttonText);
        p.drawLine(header.bottomLeft(), header.bottomRight());
        p.drawLine(header.topRight(), header.bottomRight());
    } else if (style == 2) {
        p.fillRect(QRect(header.left(), header.bottom(), header.width(), 1), shadow);
    } else {
        p.setPen(light);
        p.drawLine(header.topLeft(), header.topRight());
        p.drawLine(header.topLeft(), header.bottomLeft());
        p.setPen(shadow);
        p.drawLine(header.bottomLeft(), header.bottomRight());
        p.drawLine(header.topRight(), header.bottomRight());
        // Only the raised edge shrinks the header, so that the title, clipped to this rectangle,
        // does not run over the lines just drawn.
        header.adjust(1, 1, -1, -1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(buttonText);
    for (bool left : {true, false}) {
        const auto t = nav_->ArrowTriangle(left);
        const QPoint pts[3] = {{t[0].X, t[0].Y}, {t[1].X, t[1].Y}, {t[2].X, t[2].Y}};
        p.drawPolygon(pts, 3);
    }
    // The brush is cleared again so that the drawRect calls further down draw outlines and do not
    // fill them.
    p.setBrush(Qt::NoBrush);
    p.setPen(buttonText);
    p.drawText(ToQRect(nav_->TitleRect()).intersected(header), Qt::AlignCenter, Q(MonthTitle(nav_->FirstDate(), nav_->Locale())));

    // Weekday row.
    const QRect days = ToQRect(nav_->DaysOfWeekRect());
    p.setPen(shadow);
    p.drawLine(days.left(), days.bottom() + 1, days.right(), days.bottom() + 1);
    p.setPen(text);
    for (int c = 0; c < 7; ++c) {
        // The text ends 3 pixels short of the column's width, the same right margin the day
        // numbers get. With columns 20 wide, column 2 starts 40 pixels in and has 17 pixels for
        // its letter.
        const QRect cell(days.left() + c * m.ColWidth, days.top(), m.ColWidth - 3, days.height());
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, Q(nav_->DayOfWeekLetter(c)));
    }

    // Days.
    const QColor selection = style == 0   ? pal.color(QPalette::Highlight)
                             : style == 1 ? face
                             : FlatSelection.isValid() ? FlatSelection
                                                       : FlatSelectionOf(pal);
    // Each cell brings its own rectangle and flags from the model; nothing about dates is worked
    // out here.
    for (const BarCalendarCell& c : nav_->PageCells()) {
        QRect r = ToQRect(c.Rect);
        if (c.Today) {
            p.setPen(QColor(0x80, 0, 0));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // Today's cell is shrunk by its frame before the fill, which would otherwise paint
            // over the frame.
            r.adjust(1, 1, -1, -1);
        }
        p.fillRect(r, c.Selected ? selection : window);
        QColor ink = text;
        // In styles 0 and 1 the selection outranks the grey of a grayed day. In style 2 a selected
        // day keeps the ink it would have without the selection, so a grayed one stays grey.
        if (c.Selected && style != 2) ink = pal.color(QPalette::HighlightedText);
        else if (c.Grayed) ink = pal.color(QPalette::Disabled, QPalette::Text);
        if (c.Selected && style == 1) ink = text;  // highlight text on button face would vanish
        p.setPen(ink);
        p.drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(c.Day));
    }

    // Buttons.
    if (nav_->ButtonsShown()) {
        const TRect strip = nav_->ButtonsRegion();
        p.setPen(shadow);
        // The separator runs one pixel above the strip and leaves SideWidth free at both ends: in
        // a window 150 wide with SideWidth 5 it goes from x = 5 to x = 144.
        p.drawLine(m.SideWidth, strip.Top - 1, width() - m.SideWidth - 1, strip.Top - 1);
        // An empty rectangle means that this button is not there; either one can appear without
        // the other.
        if (!RectEmpty(nav_->TodayButtonRect()))
            PaintButton(p, nav_->TodayButtonRect(), Q(ResText(Res::BarDateToday)), nav_->TodayPressed());
        if (!RectEmpty(nav_->ClearButtonRect()))
            PaintButton(p, nav_->ClearButtonRect(), Q(ResText(Res::BarDateClear)), nav_->ClearPressed());
    }
}

void BarDateNavigatorWidget::PaintButton(QPainter& P, const TRect& Rect, const QString& Caption, bool Pressed) {
    const QPalette& pal = palette();
    QRect r = ToQRect(Rect);
    const QColor face = pal.color(QPalette::Button);
    P.fillRect(r, face);
    QRect caption = r;
    // Style 2 is tested first, so a flat button looks the same whether pressed or not. In the
    // other styles a pressed button gets a double frame and its caption moves one pixel right and
    // down, while a released one gets a raised edge.
    if (nav_->GetEffectiveStyle() == 2) {
        P.setPen(pal.color(QPalette::Dark));
        P.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (Pressed) {
        P.setPen(pal.color(QPalette::ButtonText));
        P.drawRect(r.adjusted(0, 0, -1, -1));
        P.setPen(pal.color(QPalette::Dark));
        P.drawRect(r.adjusted(1, 1, -2, -2));
        caption.translate(1, 1);
    } else {
        P.setPen(pal.color(QPalette::ButtonText));
        P.drawLine(r.bottomLeft(), r.bottomRight());
        P.drawLine(r.topRight(), r.bottomRight());
        P.setPen(pal.color(QPalette::Dark));
        P.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        P.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
        P.setPen(pal.color(QPalette::Light));
        P.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
        P.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
    }
    P.setPen(pal.color(QPalette::ButtonText));
    P.drawText(caption, Qt::AlignCenter, Caption);
}

void BarDateNavigatorWidget::ShowMonthList(TAMonthListBox* List) {
    // The old list window goes first in either case; a null List is the model's word that none is
    // shown any more.
    monthList_.reset();
    if (List == nullptr) return;
    monthList_ = std::make_unique<BarMonthListWidget>(*List, font());
    const TRect r = nav_->MonthListRect();
    // The list is a top-level window, so the model's rectangle has to be turned from calendar into
    // screen coordinates.
    monthList_->move(mapToGlobal(QPoint(r.Left, r.Top)));
    monthList_->show();
}

void BarDateNavigatorWidget::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    nav_->MouseDown(PointOf(Event->position()));
}

void BarDateNavigatorWidget::mouseMoveEvent(QMouseEvent* Event) {
    const BarPoint p = PointOf(Event->position());
    const bool held = (Event->buttons() & Qt::LeftButton) != 0;
    // While the button is held the window keeps the mouse (Qt's implicit grab).
    nav_->MouseMove(p, rect().contains(p.X, p.Y), held, held);
}

void BarDateNavigatorWidget::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    const BarPoint p = PointOf(Event->position());
    // A release outside the window still arrives here because of the mouse grab, and the flag
    // tells the model which case it is.
    nav_->MouseUp(p, rect().contains(p.X, p.Y));
}

// Qt sends a double-click in place of the second press. Whatever is not a double-click on a date
// outside a drop-down is therefore treated as a press, or every second click in a quick series on
// an arrow would be lost.
void BarDateNavigatorWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
    const BarPoint p = PointOf(Event->position());
    if (Event->button() == Qt::LeftButton && !nav_->IsDropDown() && nav_->DateAtPoint(p) != NullDate) {
        if (OnDateDoubleClicked) OnDateDoubleClicked();
        return;
    }
    mousePressEvent(Event);
}

void BarDateNavigatorWidget::keyPressEvent(QKeyEvent* Event) {
    const int key = CalendarKeyOf(Event->key());
    BarShiftState shift = 0;
    if (Event->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    if (Event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    // Keys without a mapping and keys the model turns down go on to QWidget, which leaves them for
    // the parent.
    if (key != 0 && nav_->KeyDown(key, shift)) return;
    QWidget::keyPressEvent(Event);
}

// ---------------------------------------------------------------- dialog

BarDateDialog::BarDateDialog(TuxBarDateCombo& Combo, BarDate Date, const QFont& Font) {
    setWindowTitle(Q(ResText(Res::BarDateSelectCaption)));
    setFont(Font);
    // The dialog works on a calendar of its own, apart from the one Combo.Navigator() returns, and
    // takes the locale and timers from the combo.
    nav_ = std::make_unique<TuxBarDateNavigator>(&Combo, false, Combo.Locale(), Combo.Timers());
    nav_->SetStyle(0);
    rules_ = std::make_unique<BarDateDialogRules>(*nav_, Date);
    edit_ = new QLineEdit(this);
    navWidget_ = new BarDateNavigatorWidget(*nav_, this);
    navWidget_->setFont(Font);
    // The calendar must have its final size here, because the layout below is computed from the
    // widget's width and height.
    navWidget_->FontToNavigator();
    auto* ok = new QPushButton(Q(ResText(Res::BarDateOk)), this);
    auto* cancel = new QPushButton(Q(ResText(Res::BarDateCancel)), this);
    ok->setDefault(true);
    // A button the combo does not want stays null; the layout gets that as a flag, and each later
    // use tests the pointer.
    QPushButton* today = Combo.ShowTodayButton ? new QPushButton(Q(ResText(Res::BarDateToday)), this) : nullptr;
    QPushButton* clear = Combo.ShowClearButton ? new QPushButton(Q(ResText(Res::BarDateClear)), this) : nullptr;

    const BarDateDialogLayout l = DateDialogLayout(nav_->Metrics(), navWidget_->width(), navWidget_->height(),
                                                   edit_->sizeHint().height(), today != nullptr, clear != nullptr);
    edit_->setGeometry(ToQRect(l.Edit));
    navWidget_->setGeometry(ToQRect(l.Navigator));
    ok->setGeometry(ToQRect(l.Ok));
    cancel->setGeometry(ToQRect(l.Cancel));
    if (today != nullptr) today->setGeometry(ToQRect(l.Today));
    if (clear != nullptr) clear->setGeometry(ToQRect(l.Clear));
    setFixedSize(l.ClientWidth, l.ClientHeight);

    edit_->setText(Q(rules_->EditText()));
    // textEdited fires for the user's typing only, not for setText, so the text written by
    // showChoice does not come back to the rules as an edit.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& Text) { rules_->EditChanged(R(Text)); });
    auto showChoice = [this] { edit_->setText(Q(rules_->EditText())); };
    // The rules take the new date first; showChoice then reads the text from them, so the reverse
    // order would show the old one. The Today and Clear buttons follow the same order.
    nav_->OnDateSelected = [this, showChoice](TuxBarCustomCalendar&) {
        rules_->NavigatorDateSelected();
        showChoice();
    };
    navWidget_->OnDateDoubleClicked = [this] { accept(); };
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (today != nullptr)
        connect(today, &QPushButton::clicked, this, [this, showChoice] {
            rules_->Today();
            showChoice();
        });
    if (clear != nullptr)
        connect(clear, &QPushButton::clicked, this, [this, showChoice] {
            rules_->Clear();
            showChoice();
        });
}

BarDateDialog::~BarDateDialog() {
    // Left to Qt, the child would be deleted in the base class destructor, after nav_ is gone, and
    // its own destructor still calls the navigator.
    delete navWidget_;  // before the calendar it shows
    navWidget_ = nullptr;
}

bool QtBarDateDialogs::ExecuteDateDialog(TuxBarDateCombo& Combo, BarDate& Date) {
    // The manager's font, centred on the screen.
    BarDateDialog dialog(Combo, Date, ToQFont(Combo.Manager().Font()));
    if (dialog.exec() != QDialog::Accepted) return false;
    // Date is written only after OK; on a cancel the caller's value stays as it was.
    Date = dialog.Rules().Result();
    return true;
}

// ---------------------------------------------------------------- drop-down

BarDateDropDown::BarDateDropDown(TuxBarDateCombo& Combo) : combo_(&Combo) {}

BarDateDropDown::~BarDateDropDown() {
    // Close runs the combo's CloseUp if the window is still showing, so the combo has to be alive
    // at this point.
    Close();
    window_.reset();
}

QSize BarDateDropDown::Prepare(const QFont& Font) {
    combo_->PrepareDropDown();
    auto chosen = combo_->Navigator().OnDateSelected;
    // The handler in place after PrepareDropDown is wrapped, not replaced. It runs first, so the
    // combo has dealt with the date before OnChosen or Close ends the drop-down.
    combo_->Navigator().OnDateSelected = [this, chosen](TuxBarCustomCalendar& Sender) {
        if (chosen) chosen(Sender);
        if (OnChosen) OnChosen();
        else Close();
    };
    combo_->Navigator().SetStyle(1);
    // The window and its calendar are made on the first opening and used again later; font, style
    // and flatness are set anew each time.
    if (!window_) {
        window_ = std::make_unique<BarDropDownWindow>();
        window_->SunkenBorder = true;
        widget_ = new BarDateNavigatorWidget(combo_->Navigator());
        window_->SetContent(widget_);
        window_->OnCloseButton = [this] { Close(); };
    }
    widget_->setFont(Font);
    // setFont sends no change event when the font is the same as before, so the explicit call is
    // what makes the size follow the other preparations on a later opening.
    widget_->FontToNavigator();
    window_->SetFlat(combo_->Manager().IsFlat());
    // The window is 2 pixels larger than the calendar each way: 150 by 160 gives 152 by 162.
    // ShowAt adds the same amount, and the two must agree or the place found for this size will
    // not fit.
    return widget_->size() + QSize(2, 2);
}

void BarDateDropDown::ShowAt(const QPoint& TopLeft, const QRect& Editor) {
    (void)Editor;  // the calendar's window is not sizable: no grip bar to place
    // Prepare must have run before, since window_ and widget_ are used here without a test.
    window_->setGeometry(QRect(TopLeft, widget_->size() + QSize(2, 2)));
    window_->show();
    window_->raise();
}

void BarDateDropDown::Open(const QRect& Editor, const QFont& Font) {
    Prepare(Font);
    // DropDownUnder is given the calendar's own size, without the 2 pixels that ShowAt adds.
    window_->DropDownUnder(Editor, widget_->size());
    window_->show();
}

void BarDateDropDown::Close() {
    // A window that is missing or already hidden ends the call here, so closing twice does not run
    // CloseUp a second time.
    if (!window_ || !window_->isVisible()) return;
    combo_->CloseUp();
    window_->hide();
}

void BarDateDropDown::Hide() {
    if (window_) window_->hide();
}

bool BarDateDropDown::IsOpen() const { return window_ && window_->isVisible(); }

}  // namespace qv
