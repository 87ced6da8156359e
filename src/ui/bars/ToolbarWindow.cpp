/*
 * Puts a toolbar of the bar model on the screen with Qt widgets. The model talks to
 * TuxBarQtWindow, which holds a TuxBarFrame (border, caption, grip, dragging and edge sizing), and
 * inside the frame a TuxBarControl measures, lays out and paints the links. Size questions run
 * down to the control, and the bounds chosen come back through ApplyBounds and PlaceControl to
 * LayoutLinks. Handlers may free a bar in the middle of its own event, so event depth is counted,
 * widgets are watched through QPointer, and closing or toggling the docking is posted to the event
 * loop.
 */
#include "ui/bars/ToolbarWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "bars/BarHints.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/DockSites.h"
#include "core/ResourceTexts.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/EditWidthSizing.h"
#include "ui/bars/BarShadowWindows.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

BarPoint Pt(const QPoint& P) { return {P.x(), P.y()}; }
// The floating style counts as horizontal here.
bool IsVerticalStyle(TuxBarDockingStyle S) { return S == dsLeft || S == dsRight; }

// The system buttons of the main menu bar (SM_CXMENUSIZE - 2, SM_CYMENUSIZE - 4).
constexpr int kSystemButtonWidth = 17;
constexpr int kSystemButtonHeight = 15;

// A raised (or sunken) one-pixel edge inside R.
void DrawEdge(QPainter& P, const QRect& R, const QPalette& Pal, bool Raised) {
    const QColor tl = Raised ? Pal.color(QPalette::Light) : Pal.color(QPalette::Dark);
    const QColor br = Raised ? Pal.color(QPalette::Dark) : Pal.color(QPalette::Light);
    P.setPen(tl);
    // The first two lines stop one pixel short, so the top right and bottom left corners take the
    // second colour, which is drawn after them.
    P.drawLine(R.left(), R.top(), R.right() - 1, R.top());
    P.drawLine(R.left(), R.top(), R.left(), R.bottom() - 1);
    P.setPen(br);
    P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
    P.drawLine(R.right(), R.top(), R.right(), R.bottom());
}

// A solid triangle 5 pixels wide pointing down (or right) centred in R.
void DrawMarkTriangle(QPainter& P, const QRect& R, bool Right, const QColor& Colour) {
    const QPoint c = R.center();
    // The strips are 5, 3 and 1 pixels long. Pointing down, they start at x - 2, x - 1 and x of
    // the centre on three rows one below the other.
    for (int i = 0; i < 3; ++i) {
        if (Right) P.fillRect(c.x() - 1 + i, c.y() - 2 + i, 1, 5 - 2 * i, Colour);
        else P.fillRect(c.x() - 2 + i, c.y() - 1 + i, 5 - 2 * i, 1, Colour);
    }
}

// Two small chevrons 4 pixels apart (pointing right, or down for a vertical bar) at Origin.
void DrawChevrons(QPainter& P, QPoint Origin, bool Vertical, const QColor& Colour) {
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            // Both arms close in by one pixel per step: across the bar they cover 0-1 and 4-5,
            // then 1-2 and 3-4, then meet at 2-3 as the tip. With the second chevron 4 further
            // along, the sign is 7 pixels long and 6 across.
            const int along = 4 * k + i, side = i;
            if (Vertical) {
                P.fillRect(Origin.x() + side, Origin.y() + along, 2, 1, Colour);
                P.fillRect(Origin.x() + 4 - side, Origin.y() + along, 2, 1, Colour);
            } else {
                P.fillRect(Origin.x() + along, Origin.y() + side, 1, 2, Colour);
                P.fillRect(Origin.x() + along, Origin.y() + 4 - side, 1, 2, Colour);
            }
        }
}

}  // namespace

// ====================================================================== the links

TuxBarControl::TuxBarControl(TuxBar& Bar, TuxBarFrame& Frame)
    : PlainBarControl(Bar.Manager(), Bar.ItemLinks(), &Frame), bar_(&Bar), frame_(&Frame) {
    MultiLine = Bar.MultiLine();
    RotateWhenVertical = Bar.RotateWhenVertical();
    DockingStyle = BarDock::None;
    setVisible(true);
    // The mark of a floating bar is drawn on the frame, so this widget gets no leave event for it.
    // While that mark is hot the cursor is polled every 50 ms instead. SetMarkState stops the
    // timer before every change, so a pressed mark is not polled away.
    markTimer_.setInterval(50);
    connect(&markTimer_, &QTimer::timeout, this, [this]() {
        const BarPoint p = Pt(frame_->mapFromGlobal(QCursor::pos()));
        if (!frame_->isVisible() || frame_->HitTest(p) != BarHitArea::Mark) SetMarkState(0);
    });
    // Edit links are sized with the mouse while the bars are customised.
    new EditWidthSizing(*this);
    // The controls exist from the start: the first size question measures them.
    CreateControls();
    CalcDrawingConsts();
}

int TuxBarControl::GetSeparatorSize() const { return BarManager().IsFlat() ? 5 : 6; }

bool TuxBarControl::LinksCustomizable() const { return BarManager().Designing || bar_->AllowCustomizing; }

bool TuxBarControl::MarkExists() const {
    // The dock site clears its truncation before it measures the bar again: the mark (and its
    // room) then goes with it, not one layout later.
    const TuxBarQtWindow* window = frame_->Window();
    const bool hidden = layoutHiddenLinks_ || (window != nullptr && window->HasHiddenLinks);
    // In the standard style the mark appears just for hidden links; in the other styles quick
    // customising is reason enough for it. A bar with ShowMark off has none in either case.
    return bar_->ShowMark() && (hidden || (BarManager().Style() != bmsStandard && bar_->AllowQuickCustomizing()));
}

bool TuxBarControl::IsLastControl(const TuxBarItemControl& Control) const {
    const int n = ItemLinks().VisibleCount();
    return n > 0 && ItemLinks().VisibleItems(n - 1) == Control.Link;
}

// Moves the mark between 0 (plain), 1 (hot) and 2 (pressed). A repeated value returns early, so
// hints, timer and watcher react to real changes alone, and while the bars are customised the mark
// keeps its state.
void TuxBarControl::SetMarkState(int Value) {
    if (IsCustomizing() || Value == MarkState) return;
    markTimer_.stop();
    const bool wasPressed = MarkState == 2;
    MarkState = Value;
    BarHintsPort* hints = Library().Hints;
    if (Value == 1) {
        if (hints != nullptr) hints->UpdateHint(BarManager(), true, ResText(Res::BarMoreButtons));
        // A hot caption mark ends as soon as the cursor leaves it or the window hides.
        if (DockingStyle == BarDock::None) markTimer_.start();
    } else if (Value == 0 && SelectedControl() == nullptr && hints != nullptr) {
        // With an item control selected, the hint is left as it is when the mark goes plain.
        hints->UpdateHint(BarManager(), false);
    }
    // The mark of a floating bar belongs to the frame's caption, that of a docked bar to this
    // widget, so the repaint goes to whichever draws it.
    if (DockingStyle == BarDock::None) frame_->update();
    else update();
    // The watcher hears about entering and leaving the pressed state: 1 to 2 reports true, 2 to 1
    // or 0 reports false, and 0 to 1 reports nothing.
    if ((Value == 2) != wasPressed && MarkPressWatcher) MarkPressWatcher(*this, Value == 2);
}

// Measures the links as if the bar stood in Style. DockingStyle is exchanged just for the call of
// Measure() and put back at once, so asking about another style does not move the bar. The result
// is a copy that the layout functions write into; the callers decide what of it goes back to the
// item controls.
TuxBarControl::Measured TuxBarControl::MeasureFor(TuxBarDockingStyle Style) {
    const BarDock saved = DockingStyle;
    DockingStyle = static_cast<BarDock>(Style);
    Measured m = Measure();
    DockingStyle = saved;
    m.Bar.MultiLine = bar_->MultiLine();
    m.Bar.MarkExists = MarkExists();
    m.Bar.NonClientWidth = bar_->NonClientWidth(Style);
    m.Bar.NonClientHeight = bar_->NonClientHeight(Style);
    // Without a stored floating width, the greatest width the layout reports for a floating bar
    // takes its place. It is worked out from the fields filled in above, so this line has to
    // follow them.
    m.Bar.FloatClientWidth = bar_->FloatClientWidth() > 0
                                 ? bar_->FloatClientWidth()
                                 : qv::CalcMaxWidth(m.Bar, m.Layout, BarDock::None);
    m.Bar.WholeRow = bar_->WholeRow();
    // A docked single-row bar too short for its links shows the most recently used that fit.
    TuxBarItemLinks& links = bar_->ItemLinks();
    m.Bar.RecentOrdering = links.UsesRecentItems() && !BarManager().Designing;
    m.Bar.RecentItemCount = links.RecentItemCount();
    // Links and Layout run in parallel: entry i of one describes entry i of the other. Wherever
    // results are written back, the same pairing is relied on.
    for (std::size_t i = 0; i < m.Links.size(); ++i) m.Layout[i].RecentRank = m.Links[i]->GetRecentIndex();
    // The room in the dock site counts for a docked style alone; a question about floating leaves
    // these two fields as Measure() gave them.
    if (TuxDockControl* site = bar_->RealDockControl(); site != nullptr && Style != dsNone) {
        m.Bar.DockClientWidth = site->ClientWidth();
        m.Bar.DockClientHeight = site->ClientHeight();
    }
    // The layout has to reserve the room that SystemButtonRects() later fills, so the condition
    // here and the one there must stay the same. A maximised MDI child asks for three buttons, the
    // manager's close button for one.
    if (ShowsMDIButtons() || (bar_->IsMainMenu() && BarManager().ShowCloseButton())) {
        m.Bar.ShowsSystemButtons = true;
        m.Bar.ThreeSystemButtons = ShowsMDIButtons();
        m.Bar.SystemButtonWidth = kSystemButtonWidth;
        m.Bar.SystemButtonHeight = kSystemButtonHeight;
    }
    return m;
}

// Counts the rows of the present layout from the LastInRow marks. Three links marked false, true,
// false give 2: the first opens row one, the second ends it, the third opens row two. Links
// without a control or a rectangle are passed over. The result is at least 1, which matters
// because KeepRows takes 0 to mean that no rows are kept.
int TuxBarControl::RowCount() const {
    if (DockingStyle != BarDock::None) return 1;
    int rows = 0;
    bool rowStarts = true;
    for (int i = 0; i < bar_->ItemLinks().VisibleCount(); ++i) {
        const TuxBarItemControl* c = bar_->ItemLinks().VisibleItems(i)->Control();
        if (c == nullptr || RectEmpty(c->ItemRect())) continue;
        if (rowStarts) ++rows;
        rowStarts = c->LastInRow;
    }
    return std::max(rows, 1);
}

qv::BarSize TuxBarControl::LinksSizeForWidth(TuxBarDockingStyle Style, int Width) {
    Measured m = MeasureFor(Style);
    const qv::BarSize s = qv::CalcSizeForWidth(m.Bar, m.Layout, static_cast<BarDock>(Style), Width);
    // Just the answer for the style the bar is in may change the controls. A question about
    // another style, as a drag asks it, must leave their row breaks alone.
    if (static_cast<BarDock>(Style) == DockingStyle) TakeSizeQuestion(m);
    return s;
}

qv::BarSize TuxBarControl::LinksSizeForHeight(TuxBarDockingStyle Style, int Height) {
    Measured m = MeasureFor(Style);
    const qv::BarSize s = qv::CalcSizeForHeight(m.Bar, m.Layout, static_cast<BarDock>(Style), Height);
    if (static_cast<BarDock>(Style) == DockingStyle) TakeSizeQuestion(m);
    return s;
}

// Carries the outcome of a size question over to the controls: where rows break and, for a docked
// single-row bar with recent ordering, how many recent links fit. SetRecentItemCount is called for
// a changed count alone.
void TuxBarControl::TakeSizeQuestion(const Measured& M) {
    for (std::size_t i = 0; i < M.Links.size(); ++i) M.Links[i]->Control()->RowBreak = M.Layout[i].RowBreak;
    // The size asked for the bar's own docked place decides which recent links it shows.
    if (DockingStyle != BarDock::None && !bar_->MultiLine() && M.Bar.RecentOrdering &&
        M.Bar.FittingRecentCount != bar_->ItemLinks().RecentItemCount())
        bar_->ItemLinks().SetRecentItemCount(M.Bar.FittingRecentCount);
}

// Gives the least width or height of the links in Style. Unlike LinksSizeForWidth(), this and
// LinksMax() write nothing back, so asking for limits leaves the row breaks and the recent count
// as they were.
int TuxBarControl::LinksMin(TuxBarDockingStyle Style, bool Width) {
    Measured m = MeasureFor(Style);
    return Width ? qv::CalcMinWidth(m.Bar, m.Layout, static_cast<BarDock>(Style))
                 : qv::CalcMinHeight(m.Bar, m.Layout, static_cast<BarDock>(Style));
}

int TuxBarControl::LinksMax(TuxBarDockingStyle Style, bool Width) {
    Measured m = MeasureFor(Style);
    return Width ? qv::CalcMaxWidth(m.Bar, m.Layout, static_cast<BarDock>(Style))
                 : qv::CalcMaxHeight(m.Bar, m.Layout, static_cast<BarDock>(Style));
}

qv::BarSize TuxBarControl::WindowSizeFor(TuxBarDockingStyle Style) {
    Measured m = MeasureFor(Style);
    const qv::BarSize s = qv::CalcSizeForDockingStyle(m.Bar, m.Layout, static_cast<BarDock>(Style));
    // The row breaks are taken over as in TakeSizeQuestion(), but the number of recent links stays
    // as it is.
    if (static_cast<BarDock>(Style) == DockingStyle)
        for (std::size_t i = 0; i < m.Links.size(); ++i) m.Links[i]->Control()->RowBreak = m.Layout[i].RowBreak;
    return s;
}

// The mark's rectangle in this widget's coordinates. It is empty for a floating bar, whose mark
// the frame places and hit-tests, so callers can test a point against it without asking for the
// style first.
TRect TuxBarControl::DockedMark() const {
    if (DockingStyle == BarDock::None || !MarkExists()) return {};
    return DockedMarkRect(IsVerticalToolbar(), BarManager().Style() == bmsStandard, width(), height());
}

// Asked anew on every use instead of being stored, as the active child can be maximised, restored
// or changed between two calls. A child without the system menu flag gets no buttons here.
bool TuxBarControl::ShowsMDIButtons() const {
    if (!bar_->IsMainMenu() || MdiArea == nullptr) return false;
    const QMdiSubWindow* child = MdiArea->activeSubWindow();
    return child != nullptr && child->isMaximized() && (child->windowFlags() & Qt::WindowSystemMenuHint);
}

// Index 0 is minimise, 1 restore and 2 close. A lone close button fills entry 2 and leaves the
// others empty, so the callers skip empty rectangles and can rely on the index.
std::array<TRect, 3> TuxBarControl::SystemButtonRects() const {
    std::array<TRect, 3> r{};
    const bool three = ShowsMDIButtons();
    if (!three && !(bar_->IsMainMenu() && BarManager().ShowCloseButton())) return r;
    // A vertical bar stacks the buttons down its end; each keeps its size.
    const bool vertical = IsVerticalToolbar();
    const bool multi = DockingStyle == BarDock::None || bar_->MultiLine();
    const int w = kSystemButtonWidth, h = kSystemButtonHeight;
    const int along = vertical ? h : w;
    const int end = (vertical ? height() : width()) - (DockingStyle != BarDock::None && MarkExists() ? BarMarkSize : 0);
    // A gap of 2 pixels parts the close button from the other two. On a horizontal bar 400 wide
    // without a mark, start is 400 - 53 = 347: minimise takes 347 to 364, restore 364 to 381 and
    // close 383 to 400.
    const int start = end - (three ? 3 * along + 2 : along);
    // Across the bar they are centred on a bar of one row; on a bar of several rows on the last
    // row when they fit after its last link (the whole bar when the links take one row), else in
    // the band the layout added beyond the rows: below them, or left of a vertical bar's columns,
    // which run from the right edge leftwards.
    int crossLow = 0, crossHigh = vertical ? width() : height();
    TRect first{}, last{};
    int linksBottom = 0, linksLeft = width();
    // The extent across the bar of the row the last link ends: its tallest (widest) link spans it,
    // the shorter ones are centred in it.
    int rowLow = 0, rowHigh = 0;
    bool rowStarts = true;
    for (int i = 0; i < ItemLinks().VisibleCount(); ++i) {
        const TuxBarItemControl* c = ItemLinks().VisibleItems(i)->Control();
        const TRect rect = c != nullptr ? c->ItemRect() : TRect{};
        if (RectEmpty(rect)) continue;
        if (RectEmpty(first)) first = rect;
        last = rect;
        linksBottom = std::max(linksBottom, rect.Bottom);
        linksLeft = std::min(linksLeft, rect.Left);
        const int low = vertical ? rect.Left : rect.Top, high = vertical ? rect.Right : rect.Bottom;
        // The first link of a row starts the extent afresh and the later ones widen it, so after
        // the loop it describes the last row alone.
        rowLow = rowStarts ? low : std::min(rowLow, low);
        rowHigh = rowStarts ? high : std::max(rowHigh, high);
        rowStarts = c->LastInRow;
    }
    if (multi && !RectEmpty(last)) {
        if ((vertical ? last.Bottom : last.Right) > start) {
            if (vertical) crossHigh = linksLeft;
            else crossLow = linksBottom;
        } else if (vertical ? last.Right <= first.Left : last.Top >= first.Bottom) {
            crossLow = rowLow;
            crossHigh = rowHigh;
        }
    }
    // Centres the button in the chosen band. In a band from 0 to 23 on a horizontal bar, a button
    // 15 high starts at (23 - 15) / 2 = 4 and ends at 19.
    const int cross = crossLow + (crossHigh - crossLow - (vertical ? w : h)) / 2;
    const auto at = [&](int From) {
        return vertical ? TRect{cross, From, cross + w, From + h} : TRect{From, cross, From + w, cross + h};
    };
    if (three) {
        r[0] = at(start);
        r[1] = at(start + along);
    }
    r[2] = at(end - along);
    return r;
}

// Makes the item controls anew and has the bar sized around them: a docked bar through its dock
// site, a floating one here. The locks come first, because a rebuild in the middle of a group of
// changes would measure a half-changed bar.
void TuxBarControl::Rebuild() {
    if (ControlsLocked || BeingDestroyed() || bar_->LockUpdate()) return;
    SyncBarOptions();
    // The link is remembered and not its control, since DestroyControls() frees the control. At
    // the end the selection goes to the link's new control, if it got one.
    TuxBarItemLink* selectedLink = SelectedControl() != nullptr ? SelectedControl()->Link : nullptr;
    DestroyControls();
    CreateControls();
    CalcDrawingConsts();
    TuxBarQtWindow* window = frame_->Window();
    if (window != nullptr && window->DockingStyle != dsNone) {
        if (window->DockSite != nullptr && window->UpdateLock == 0) window->DockSite->UpdateDock();
    } else if (window != nullptr && frame_->UpdateLock == 0) {
        // A floating bar keeps its width (or, for new link sizes, its rows) and takes the height
        // its links need there.
        int keepWidth = std::max(1, width());
        // KeepRows is above 0 just while SizesChanged() runs. The width is then worked out anew
        // for that number of rows; otherwise the present width is kept.
        if (KeepRows > 0) {
            Measured m = MeasureFor(dsNone);
            keepWidth = qv::CalcWidthForRows(m.Bar, m.Layout, KeepRows);
        }
        const qv::BarSize client = LinksSizeForWidth(dsNone, keepWidth);
        // The top left corner stays where it is; the client size asked for above decides the right
        // and bottom edges.
        window->Bounds = FloatingBoundsForClient(*bar_, {window->Bounds.Left, window->Bounds.Top}, client);
        window->ApplyBounds();
    }
    // Lays the new controls out even where neither branch above did so, for example while updates
    // are locked.
    frame_->PlaceControl();
    if (selectedLink != nullptr && selectedLink->Control() != nullptr) SetSelectedControl(selectedLink->Control());
}

void TuxBarControl::HideAll() {
    // Leaving menu mode changes the selection and the active state, and what runs then may free
    // this widget. The base class is called just while it still lives.
    const QPointer<TuxBarControl> self(this);
    LeaveMenuMode();
    if (self != nullptr) PlainBarControl::HideAll();
}

void TuxBarControl::EnterMenuMode(TuxBarItemControl* Control) {
    // The focus is noted before anything is selected, as selecting may move it; LeaveMenuMode()
    // gives it back.
    SavedFocus = QApplication::focusWidget();
    if (Control == nullptr)
        for (int i = 0; i < ItemLinks().VisibleCount() && Control == nullptr; ++i)
            Control = ItemLinks().VisibleItems(i)->Control();
    // Without a control given, the first visible link that has one was chosen above. Selecting it
    // can free this widget, so the active state is set just if it survived.
    const QPointer<TuxBarControl> self(this);
    SelectControl(Control);
    if (self == nullptr) return;
    SetActive(true);
}

void TuxBarControl::LeaveMenuMode() {
    if (!Active()) return;
    const QPointer<TuxBarControl> self(this);
    // The selection goes first and the active state after it, with a check for survival after both
    // steps, since the fields read below belong to this widget.
    SelectControl(nullptr);
    if (self == nullptr) return;
    SetActive(false);
    if (self == nullptr) return;
    QWidget* focus = SavedFocus;
    SavedFocus = nullptr;
    // The focus returns just to a widget still on the screen and while the application is active,
    // so a menu that ends because the user went to another program moves no focus.
    if (focus != nullptr && focus->isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive)
        focus->setFocus();
}

// A point drags the bar when nothing else claims it: no mark, no system button and no item
// control. While the bars are customised or designed no point does, so those presses reach the
// base class.
bool TuxBarControl::InDragArea(BarPoint P) const {
    if (IsCustomizing() || BarManager().Designing) return false;
    if (RectContains(DockedMark(), P)) return false;
    for (const TRect& r : SystemButtonRects())
        if (RectContains(r, P)) return false;
    const TuxBarItemControl* c = ControlAtPos(P);
    return c == nullptr;
}

// Counts events on the frame, whose EventDepth tells the window's destructor whether it may delete
// at once. A handler can free the frame and this widget with it, so after the base call only local
// variables are used.
bool TuxBarControl::event(QEvent* Event) {
    const QPointer<TuxBarFrame> frame(frame_);
    ++frame_->EventDepth;
    const bool result = PlainBarControl::event(Event);
    if (frame != nullptr) --frame->EventDepth;
    return result;
}

void TuxBarControl::paintEvent(QPaintEvent* Event) {
    if (!frame_->isVisible() && frame_->parentWidget() == nullptr) return;
    // The base class paints first; the system buttons and the mark are drawn over its result.
    PlainBarControl::paintEvent(Event);
    QPainter p(this);
    const QPalette& pal = palette();
    // System buttons of the main menu bar.
    const std::array<TRect, 3> sys = SystemButtonRects();
    const QMdiSubWindow* child = MdiArea != nullptr ? MdiArea->activeSubWindow() : nullptr;
    for (int i = 0; i < 3; ++i) {
        if (RectEmpty(sys[static_cast<std::size_t>(i)])) continue;
        const QRect r = ToQRect(sys[static_cast<std::size_t>(i)]);
        // A held button looks pressed just while the cursor is over it; moved off, it rises again
        // and its release does nothing.
        const bool pressed = i == pressedSystemButton_ && systemButtonHot_;
        p.fillRect(r, pal.button());
        // Flat in the flat style: framed in the background. Otherwise (and for the plain close
        // button with the manager's FlatCloseButton) a thin raised edge, sunken while pressed.
        const QRect edge = r.adjusted(0, 0, -1, -1);
        if (BarManager().IsFlat()) {
            p.setPen(GetBkBrush().color());
            p.drawRect(edge);
        } else {
            DrawEdge(p, edge, pal, !pressed);
        }
        bool enabled = true;
        // A child that lacks the flag gets its sign in the dark colour, and mousePressEvent()
        // tests the same flags to refuse the press.
        if (i == 0 && child != nullptr) enabled = child->windowFlags() & Qt::WindowMinimizeButtonHint;
        if (i == 2 && child != nullptr) enabled = child->windowFlags() & Qt::WindowCloseButtonHint;
        p.setPen(enabled ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark));
        // A button of 17 by 15 leaves a square of 8 by 8 pixels for the sign: 17 less 4 and 5
        // across, 15 less 3 and 4 down.
        const QRect g = r.adjusted(4, 3, -5, -4);
        if (i == 0) p.drawLine(g.left(), g.bottom(), g.right(), g.bottom());
        else if (i == 1) p.drawRect(g.adjusted(0, 2, -2, 0));
        else {
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        }
    }
    // The mark of a docked bar.
    const TRect mark = DockedMark();
    if (RectEmpty(mark)) return;
    const QRect r = ToQRect(mark);
    const bool standard = BarManager().Style() == bmsStandard;
    const bool vertical = IsVerticalToolbar();
    p.fillRect(r, MarkState == 1 && BarManager().IsFlat() ? GetHighlightBrush() : GetBkBrush());
    // The edge is raised for a hot mark and sunken for a pressed one; the standard style draws
    // none.
    if (!standard && MarkState != 0) DrawEdge(p, r.adjusted(0, 0, -1, -1), pal, MarkState == 1);
    if (HasHiddenLinks) {
        const QPoint origin = vertical ? QPoint(r.left() + 2, r.top() + 1) : QPoint(r.left() + 2, r.top() + 1);
        DrawChevrons(p, origin, vertical, standard ? pal.color(QPalette::Dark) : pal.color(QPalette::ButtonText));
    }
    if (!standard) {
        // The triangle sits in a strip 6 pixels wide at the right of a vertical bar's mark, or at
        // the bottom of a horizontal one's, leaving the rest for the chevrons.
        const QRect t = vertical ? QRect(r.right() - 6, r.top(), 6, r.height()) : QRect(r.left(), r.bottom() - 6, r.width(), 6);
        DrawMarkTriangle(p, t, vertical, pal.color(QPalette::ButtonText));
    }
}

void TuxBarControl::mousePressEvent(QMouseEvent* Event) {
    const BarPoint p = Pt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && !IsCustomizing()) {
        // System buttons are tried first, then the mark, then the empty area that drags the bar;
        // what is left goes to the item controls through the base class.
        const std::array<TRect, 3> sys = SystemButtonRects();
        for (int i = 0; i < 3; ++i)
            if (RectContains(sys[static_cast<std::size_t>(i)], p)) {
                const QMdiSubWindow* child = MdiArea != nullptr ? MdiArea->activeSubWindow() : nullptr;
                if (i == 0 && child != nullptr && !(child->windowFlags() & Qt::WindowMinimizeButtonHint)) return;
                if (i == 2 && child != nullptr && !(child->windowFlags() & Qt::WindowCloseButtonHint)) return;
                pressedSystemButton_ = i;
                systemButtonHot_ = true;
                // The grab brings the moves and the release here even when the cursor leaves the
                // bar. mouseReleaseEvent() gives it back.
                grabMouse();
                update();
                return;
            }
        if (RectContains(DockedMark(), p)) {
            // A second press on a pressed mark takes it back to hot. In the standard style the
            // press is swallowed without effect.
            if (BarManager().Style() != bmsStandard) SetMarkState(MarkState == 2 ? 1 : 2);
            return;
        }
        if (InDragArea(p)) {
            HideAll();
            frame_->LastHitArea = static_cast<int>(BarHitArea::Drag);
            frame_->StartDrag(Pt(Event->globalPosition().toPoint()));
            return;
        }
    }
    PlainBarControl::mousePressEvent(Event);
}

void TuxBarControl::mouseMoveEvent(QMouseEvent* Event) {
    const BarPoint p = Pt(Event->position().toPoint());
    // While a system button is held the moves serve its look alone; neither the items nor the mark
    // react.
    if (pressedSystemButton_ >= 0) {
        const bool hot = RectContains(SystemButtonRects()[static_cast<std::size_t>(pressedSystemButton_)], p);
        if (hot != systemButtonHot_) {
            systemButtonHot_ = hot;
            update();
        }
        return;
    }
    // A drag can begin from a press in this widget, so moves that still arrive here are handed to
    // the frame in screen coordinates.
    if (frame_->DragActive()) {
        frame_->DragMove(Pt(Event->globalPosition().toPoint()));
        return;
    }
    const TRect mark = DockedMark();
    if (!RectEmpty(mark) && MarkState != 2) {
        // The mark turns hot just while no other bar window is active, but it turns plain again
        // whenever the cursor is off it. A pressed mark was excluded above and keeps its state.
        if (RectContains(mark, p) && Library().ActiveBarWindow == nullptr) SetMarkState(1);
        else if (!RectContains(mark, p) && MarkState == 1) SetMarkState(0);
    }
    PlainBarControl::mouseMoveEvent(Event);
}

void TuxBarControl::mouseReleaseEvent(QMouseEvent* Event) {
    if (pressedSystemButton_ >= 0 && Event->button() == Qt::LeftButton) {
        const int button = pressedSystemButton_;
        const bool over = systemButtonHot_;
        // The state is cleared and the mouse given back before the child is touched, since
        // minimising, restoring or closing it changes which buttons there are.
        pressedSystemButton_ = -1;
        systemButtonHot_ = false;
        releaseMouse();
        update();
        if (!over) return;
        QMdiSubWindow* child = MdiArea != nullptr ? MdiArea->activeSubWindow() : nullptr;
        if (child != nullptr && ShowsMDIButtons()) {
            if (button == 0) child->showMinimized();
            else if (button == 1) child->showNormal();
            else child->close();
        }
        return;
    }
    if (frame_->DragActive() && Event->button() == Qt::LeftButton) {
        frame_->DragRelease();
        return;
    }
    PlainBarControl::mouseReleaseEvent(Event);
}

void TuxBarControl::mouseDoubleClickEvent(QMouseEvent* Event) {
    const BarPoint p = Pt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && InDragArea(p)) {
        frame_->ToggleDockingLater();
        return;
    }
    PlainBarControl::mouseDoubleClickEvent(Event);
}

void TuxBarControl::leaveEvent(QEvent* Event) {
    // The caption mark of a floating bar lies on the frame: leaving the links does not end it.
    const bool captionMark = DockingStyle == BarDock::None && MarkState == 1;
    // The hot state is hidden from the base handler and put back afterwards, unless that handler
    // changed it or freed the widget. The field is written directly, because SetMarkState() would
    // stop the polling timer and take the hint away.
    if (captionMark) MarkState = 0;
    const QPointer<TuxBarControl> self(this);
    PlainBarControl::leaveEvent(Event);
    if (captionMark && self != nullptr && MarkState == 0) MarkState = 1;
}

void TuxBarControl::changeEvent(QEvent* Event) {
    PlainBarControl::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        CalcDrawingConsts();
        // While updates are locked just the drawing sizes are renewed. Otherwise the selection is
        // dropped first, so that Rebuild() finds none to restore.
        if (frame_->Window() != nullptr && frame_->Window()->UpdateLock == 0) {
            SetSelectedControl(nullptr);
            Rebuild();
        }
    }
}

// Gives the links their places in the widget's real size, where the other questions work with an
// asked width or height. PlaceControl() calls it after the geometry is set, since it reads width()
// and height().
void TuxBarControl::LayoutLinks() {
    if (ControlsLocked || BeingDestroyed()) return;
    Measured m = MeasureFor(static_cast<TuxBarDockingStyle>(DockingStyle));
    m.Bar.ClientWidth = width();
    m.Bar.ClientHeight = height();
    qv::CalcControlsPositions(m.Bar, m.Layout);
    Apply(m);
    TuxBarQtWindow* window = frame_->Window();
    // The result of this layout is kept apart from HasHiddenLinks, which also takes in the dock
    // site's own flag. MarkExists() can thus ask the site's flag afresh and need not rely on the
    // combined value.
    layoutHiddenLinks_ = m.Bar.HasHiddenLinks;
    HasHiddenLinks = m.Bar.HasHiddenLinks || (window != nullptr && window->HasHiddenLinks);
    update();
}

void TuxBarControl::SyncBarOptions() {
    // A vertical bar that rotates paints its captions a quarter turned (the item controls turn
    // the painter for the vertical paint type); the window font stays the bar's font.
    RotateWhenVertical = bar_->RotateWhenVertical();
    MultiLine = bar_->MultiLine();
}

// ====================================================================== the frame

TuxBarFrame::TuxBarFrame(TuxBar& Bar, TuxBarQtWindow& Window) : QWidget(nullptr), bar_(&Bar), window_(&Window) {
    // A bar starts as a floating tool window that takes neither focus nor activation;
    // MoveToDockSite() makes it a plain child of a site when it docks.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setMinimumSize(10, 10);
    setMaximumSize(30000, 30000);
    setWindowTitle(Q(Bar.Caption()));
    // Its border, caption and drag handle take the mouse while the manager customises.
    BarEventFilter::MarkAsBarWindow(*this);
    control_ = new TuxBarControl(Bar, *this);
    // A floating bar casts the flat style's shadow.
    new BarShadowWindows(*this, [this] { return isWindow() && isVisible() && control_->IsShadowVisible(); });
}

TuxBarFrame::~TuxBarFrame() {
    // A running drag refers to the model's window, so it ends before anything else goes.
    // FrameGone() then makes that window forget this frame, which matters when the frame is
    // deleted by someone else, such as its parent widget.
    if (drag_ != nullptr) drag_->End();
    if (window_ != nullptr) window_->FrameGone();
    // The links' window goes while the frame is still whole (it reaches the frame in its events).
    delete control_;
}

BarFrameInsets TuxBarFrame::Insets() const {
    const TuxBarDockingStyle style = window_ != nullptr ? window_->DockingStyle : dsNone;
    return BarFrameInsetsFor(*bar_, style, control_->HasCaption);
}

TRect TuxBarFrame::ClientRect() const { return BarClientRect(Insets(), width(), height()); }

void TuxBarFrame::PlaceControl() {
    const TRect r = ClientRect();
    const QRect q = ToQRect(r);
    // The geometry is set just when it differs, but the links are laid out every time, because
    // they may have changed within the same rectangle.
    if (control_->geometry() != q) control_->setGeometry(q);
    control_->LayoutLinks();
    update();
}

// A floating bar has caption parts and edges to hit. Of a docked bar there is just inside and
// outside the links' area, and a point beyond the frame hits nothing.
BarHitArea TuxBarFrame::HitTest(BarPoint P) const {
    if (window_ == nullptr) return BarHitArea::None;
    if (window_->DockingStyle == dsNone) return FloatingHitTest(*bar_, width(), height(), control_->MarkExists(), P);
    if (P.X < 0 || P.Y < 0 || P.X >= width() || P.Y >= height()) return BarHitArea::None;
    if (RectContains(ClientRect(), P)) return BarHitArea::Client;
    // The border, the grip and the status bar's top line move the bar.
    return BarHitArea::Drag;
}

void TuxBarFrame::StorePosition() {
    // Between the steps of a change, or while the bar is dragged, the geometry is not yet the
    // bar's place and must not be stored.
    if (window_ == nullptr || UpdateLock > 0 || window_->UpdateLock > 0 || window_->Dragging) return;
    if (window_->DockingStyle == dsNone) {
        const QRect g = geometry();
        // TRect ends one past the last pixel while QRect::right() is that pixel, so the edges are
        // built from width and height: left 100 and width 200 give a Right of 300, where right()
        // would be 299.
        window_->Bounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    if (bar_->Visible()) bar_->StorePosition();
}

void TuxBarFrame::StartDrag(BarPoint Cursor) {
    if (window_ == nullptr) return;
    if (drag_ == nullptr) drag_ = std::make_unique<BarDragLoop>(bar_->Bars(), timers_);
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // The four entries are the cursor's x offset in the bar, the bar's width, its y offset and the
    // bar's height. GetDragGrabPoint() scales the offsets by the sizes when the bar changes its
    // style on the way.
    window_->DragGrabPoint[0] = Cursor.X - topLeft.x();
    window_->DragGrabPoint[1] = width();
    window_->DragGrabPoint[2] = Cursor.Y - topLeft.y();
    window_->DragGrabPoint[3] = height();
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    ctrlDown_ = ctrl;
    // A refused start leaves no mode, cursor or grab behind that would have to be undone.
    if (!drag_->Begin(*window_, Cursor, ctrl)) return;
    mode_ = Mode::Dragging;
    control_->SetSizeAllCursor(true);
    setCursor(Qt::SizeAllCursor);
    grabMouse();
    // The bar does not take the focus, so it needs the grab to receive Ctrl and Escape during the
    // drag.
    grabKeyboard();
}

void TuxBarFrame::DragMove(BarPoint Cursor) {
    if (!DragActive()) return;
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    // Ctrl is read again with every move, so a change that brought no key event is still noticed.
    // The change is reported together with the cursor and stands in for the ordinary move.
    if (ctrl != ctrlDown_) {
        ctrlDown_ = ctrl;
        drag_->CtrlChanged(ctrl, Cursor);
    } else {
        drag_->MouseMove(Cursor);
    }
}

void TuxBarFrame::DragRelease() {
    // The drag loop hears of the release before EndDrag() reads the docking style and site from
    // the window.
    if (drag_ != nullptr) drag_->ButtonUp();
    EndDrag();
}

void TuxBarFrame::EndDrag() {
    mode_ = Mode::Idle;
    control_->SetSizeAllCursor(false);
    unsetCursor();
    // Both widgets can hold the mouse, depending on where the press was, and just a grab really
    // held is given back.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    if (QWidget::mouseGrabber() == control_) control_->releaseMouse();
    if (QWidget::keyboardGrabber() == this) releaseKeyboard();
    if (window_ == nullptr) return;
    // StorePosition() refuses to work while Dragging is set, so the flag falls before the call at
    // the end.
    window_->Dragging = false;
    if (window_->DockingStyle == dsNone) {
        const QRect g = geometry();
        window_->Bounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    // The bar takes its new place (which docking style and site it ended in).
    bar_->ChangeDockingStyle(window_->DockingStyle, window_->DockSite);
    // Changing the docking style can leave the bar without a window; there is then no place to
    // store.
    if (bar_->Control() != nullptr) StorePosition();
}

// Docking during a drag changes the frame's parent, which hides the widget and ends its grabs.
// ShowNoActivate() calls this once the frame is shown again, so the drag goes on.
void TuxBarFrame::RegrabAfterMove() {
    if (mode_ != Mode::Dragging) return;
    grabMouse();
    grabKeyboard();
}

void TuxBarFrame::ToggleDockingLater() {
    if (bar_->Manager().Designing) return;
    TuxBar* bar = bar_;
    // The bar hides and shows its window again: not inside the window's own event.
    QTimer::singleShot(0, this, [bar]() { bar->ToggleDocking(); });
}

// 0 is plain and 2 pressed. 1 is hot under a free cursor, and also stands for a held button the
// cursor has moved off.
void TuxBarFrame::SetCloseButtonState(int Value) {
    if (CloseButtonState == Value) return;
    CloseButtonState = Value;
    update();
}

// The grip is a square in the lower right corner, as wide as the scroll bar metric CxHScroll.
// PaintDocked() draws its lines in the same square, so both have to change together. A floating
// bar has none.
bool TuxBarFrame::OverSizeGrip(QPoint P) const {
    if (isWindow() || !bar_->HasSizeGrip()) return false;
    const int s = bar_->Bars().Metrics.CxHScroll;
    return QRect(width() - s, height() - s, s, s).contains(P);
}

void TuxBarFrame::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || window_ == nullptr) return;
    // The size grip of a docked status bar sizes the form (by the window system where it can).
    if (OverSizeGrip(Event->position().toPoint())) {
        QWidget* form = window();
        QWindow* handle = form->windowHandle();
        // Once the window system takes the sizing over, no mode is set and no mouse grabbed here,
        // as it follows the pointer by itself. Where it declines, the frame sizes the form from
        // the starting point and size kept below.
        if (handle == nullptr || !handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge)) {
            mode_ = Mode::FormSizing;
            formSizingStart_ = Event->globalPosition().toPoint();
            formSizingSize_ = form->size();
            grabMouse(Qt::SizeFDiagCursor);
        }
        return;
    }
    const BarPoint p = Pt(Event->position().toPoint());
    const BarHitArea area = HitTest(p);
    LastHitArea = area == BarHitArea::Mark || area == BarHitArea::Drag || area == BarHitArea::Close
                      ? static_cast<int>(area)
                      : 0;
    // Closing the open menus can run handlers that free this frame, so its fields are not used
    // again before the check.
    const QPointer<TuxBarFrame> self(this);
    control_->HideAll();
    if (self == nullptr) return;
    // A floating bar comes to the top of the others, without taking the activation.
    if (isWindow()) raise();
    switch (area) {
        case BarHitArea::Close:
            SetCloseButtonState(2);
            mode_ = Mode::CloseButton;
            grabMouse();
            break;
        case BarHitArea::Left:
        case BarHitArea::Right:
        case BarHitArea::Top:
        case BarHitArea::Bottom:
            mode_ = Mode::Sizing;
            sizingEdge_ = area == BarHitArea::Left    ? BarFrameEdge::Left
                          : area == BarHitArea::Right ? BarFrameEdge::Right
                          : area == BarHitArea::Top   ? BarFrameEdge::Top
                                                      : BarFrameEdge::Bottom;
            // The starting point and bounds stay fixed during the sizing; the moves add the whole
            // way travelled to them, so rounding in one step does not add up in the next.
            sizingStart_ = Pt(Event->globalPosition().toPoint());
            sizingBounds_ = window_->Bounds;
            grabMouse();
            break;
        case BarHitArea::Mark:
            if (bar_->Manager().Style() != bmsStandard) control_->SetMarkState(control_->MarkState == 2 ? 1 : 2);
            break;
        case BarHitArea::Drag:
            StartDrag(Pt(Event->globalPosition().toPoint()));
            break;
        default:
            break;
    }
}

void TuxBarFrame::mouseMoveEvent(QMouseEvent* Event) {
    const BarPoint p = Pt(Event->position().toPoint());
    const BarPoint screen = Pt(Event->globalPosition().toPoint());
    // A running action takes the moves before any hover logic, also when the cursor is far from
    // the frame, which the mouse grab makes possible.
    switch (mode_) {
        case Mode::CloseButton:
            SetCloseButtonState(HitTest(p) == BarHitArea::Close ? 2 : 1);
            return;
        case Mode::Sizing: {
            if (window_ == nullptr) return;
            const int dx = screen.X - sizingStart_.X, dy = screen.Y - sizingStart_.Y;
            // Just the grabbed edge moves. Pressed at x 500 and now at 530, a right edge that
            // stood at 600 is proposed at 630.
            TRect proposed = sizingBounds_;
            switch (sizingEdge_) {
                case BarFrameEdge::Left: proposed.Left += dx; break;
                case BarFrameEdge::Right: proposed.Right += dx; break;
                case BarFrameEdge::Top: proposed.Top += dy; break;
                default: proposed.Bottom += dy; break;
            }
            const TRect r = FloatingSizingRect(*window_, sizingEdge_, proposed, window_->Bounds);
            // The resulting rectangle can be the present one although the mouse moved; the links
            // are then not laid out again.
            if (r == window_->Bounds) return;
            window_->Bounds = r;
            window_->ApplyBounds();
            return;
        }
        case Mode::Dragging:
            DragMove(screen);
            return;
        case Mode::FormSizing: {
            const QPoint d = Event->globalPosition().toPoint() - formSizingStart_;
            window()->resize(formSizingSize_ + QSize(d.x(), d.y()));
            return;
        }
        case Mode::Idle:
            break;
    }
    if (OverSizeGrip(Event->position().toPoint())) {
        setCursor(Qt::SizeFDiagCursor);
        return;
    }
    const BarHitArea area = HitTest(p);
    if (bar_->Manager().IsFlat()) SetCloseButtonState(area == BarHitArea::Close ? 1 : 0);
    // The rule for the caption mark is that of the links' own move handler: hot just while no bar
    // window is active, plain as soon as the cursor is elsewhere, and a pressed mark left alone.
    if (area == BarHitArea::Mark && control_->MarkState != 2 && bar_->Manager().Library().ActiveBarWindow == nullptr)
        control_->SetMarkState(1);
    else if (area != BarHitArea::Mark && control_->MarkState == 1)
        control_->SetMarkState(0);
    switch (area) {
        case BarHitArea::Left:
        case BarHitArea::Right: setCursor(Qt::SizeHorCursor); break;
        case BarHitArea::Top:
        case BarHitArea::Bottom: setCursor(Qt::SizeVerCursor); break;
        default:
            if (window_ != nullptr && window_->DockingStyle != dsNone &&
                RectContains(DockedGripRect(*bar_, window_->DockingStyle, width(), height()), p))
                setCursor(Qt::SizeAllCursor);
            else
                unsetCursor();
    }
}

void TuxBarFrame::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    switch (mode_) {
        case Mode::CloseButton: {
            // Read before the state is reset below; 2 means that the cursor was over the button at
            // the last move.
            const bool over = CloseButtonState == 2;
            mode_ = Mode::Idle;
            releaseMouse();
            SetCloseButtonState(0);
            if (over) {
                // Closing frees this window: after the event.
                TuxBar* bar = bar_;
                QTimer::singleShot(0, this, [bar]() { bar->CloseButtonReleased(true); });
            }
            return;
        }
        case Mode::Sizing:
            mode_ = Mode::Idle;
            releaseMouse();
            // The mode is back to idle and the mouse free before the size reached is stored as the
            // bar's own.
            StorePosition();
            return;
        case Mode::Dragging:
            DragRelease();
            return;
        case Mode::FormSizing:
            mode_ = Mode::Idle;
            releaseMouse();
            return;
        case Mode::Idle:
            return;
    }
}

void TuxBarFrame::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    if (HitTest(Pt(Event->position().toPoint())) == BarHitArea::Drag) ToggleDockingLater();
}

void TuxBarFrame::keyPressEvent(QKeyEvent* Event) {
    if (mode_ != Mode::Dragging || drag_ == nullptr) return QWidget::keyPressEvent(Event);
    const BarPoint cursor = Pt(QCursor::pos());
    if (Event->key() == Qt::Key_Control) {
        ctrlDown_ = true;
        drag_->CtrlChanged(true, cursor);
    } else {
        // The drag loop gets Escape as 27, its ASCII code, and not as Qt's key number; other keys
        // pass with their native code.
        drag_->KeyDown(Event->key() == Qt::Key_Escape ? 27 : Event->nativeVirtualKey());
        // A key can end the drag inside the loop. The grabs and the cursor belong to this frame
        // and have to be given back here.
        if (!drag_->Active()) EndDrag();
    }
}

void TuxBarFrame::keyReleaseEvent(QKeyEvent* Event) {
    if (mode_ != Mode::Dragging || drag_ == nullptr || Event->key() != Qt::Key_Control)
        return QWidget::keyReleaseEvent(Event);
    ctrlDown_ = false;
    drag_->CtrlChanged(false, Pt(QCursor::pos()));
}

void TuxBarFrame::leaveEvent(QEvent* Event) {
    QWidget::leaveEvent(Event);
    // While the close button is held its state belongs to the move and release handlers, so
    // leaving the frame does not clear it.
    if (mode_ == Mode::Idle) SetCloseButtonState(0);
}

void TuxBarFrame::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    PlaceControl();
    // A floating bar keeps its place and size on every change, whoever made it (the user, its
    // own layout after a command was dropped on it, the window system).
    if (window_ != nullptr && window_->DockingStyle == dsNone) StorePosition();
}

void TuxBarFrame::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    // ApplyBounds() holds UpdateLock around its setGeometry(), so the moves it causes are not
    // stored halfway.
    if (window_ != nullptr && window_->DockingStyle == dsNone) StorePosition();
}

bool TuxBarFrame::event(QEvent* Event) {
    // Handling this event deletes the object, so the counter could not be lowered afterwards. For
    // other events the window's destructor sees a depth above 0 and deletes the frame later, which
    // keeps the counter valid.
    if (Event->type() == QEvent::DeferredDelete) return QWidget::event(Event);
    ++EventDepth;
    const bool result = QWidget::event(Event);
    --EventDepth;
    return result;
}

void TuxBarFrame::paintEvent(QPaintEvent*) {
    if (window_ == nullptr) return;
    QPainter p(this);
    if (window_->DockingStyle == dsNone) PaintFloating(p);
    else PaintDocked(p);
}

void TuxBarFrame::PaintFloating(QPainter& P) {
    const QPalette& pal = palette();
    const bool flat = bar_->Manager().IsFlat();
    const QRect all = rect();
    P.fillRect(all, control_->GetBkBrush());
    if (flat) {
        P.setPen(pal.color(QPalette::Dark));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the
        // rectangles are shrunk by one to stay inside the frame.
        P.drawRect(all.adjusted(0, 0, -1, -1));
        P.setPen(pal.color(QPalette::Light));
        P.drawRect(all.adjusted(1, 1, -2, -2));
    } else {
        DrawEdge(P, all.adjusted(0, 0, -1, -1), pal, true);
        P.setPen(pal.color(QPalette::Button));
        P.drawRect(all.adjusted(1, 1, -2, -2));
        P.drawRect(all.adjusted(2, 2, -3, -3));
    }
    const BarCaptionParts parts = FloatingCaptionParts(*bar_, width(), control_->MarkExists());
    QWidget* form = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // The bar takes no activation itself, so its caption follows the form that owns it. It also
    // looks active when no window of the application is active, and in the flat style it does not
    // change.
    const bool activeCaption = !flat && (form == nullptr || form->isActiveWindow() || QApplication::activeWindow() == nullptr);
    const QColor captionColour = activeCaption ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Dark);
    const QColor captionText = activeCaption ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Light);
    P.fillRect(ToQRect(parts.Caption), captionColour);
    // The caption text: the bar's font face, at least 11 pixels high.
    if (!RectEmpty(parts.Text)) {
        QFont f = control_->font();
        if (!bar_->Manager().UseSystemFont) f.setFamily(QString::fromStdString(bar_->Font().Name));
        // The height may be negative, so its absolute value counts: -13 gives 13 pixels, while -8
        // gives 8 and is raised to 11.
        f.setPixelSize(std::max(11, std::abs(bar_->Font().Height)));
        P.setFont(f);
        P.setPen(captionText);
        const QRect t = ToQRect(parts.Text).adjusted(2, 0, -2, 0);
        const QString text = QFontMetrics(f).elidedText(Q(bar_->Caption()), Qt::ElideRight, t.width());
        P.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
    if (!RectEmpty(parts.CloseButton)) {
        const QRect r = ToQRect(parts.CloseButton);
        QColor cross = captionText;
        if (flat) {
            if (CloseButtonState != 0) {
                P.fillRect(r, CloseButtonState == 2 ? control_->GetPressedBrush() : control_->GetHighlightBrush());
                P.setPen(pal.color(QPalette::Highlight));
                P.drawRect(r.adjusted(0, 0, -1, -1));
                // Just the hot state changes the cross to the button text colour; pressed, it
                // keeps the caption's text colour.
                if (CloseButtonState == 1) cross = pal.color(QPalette::ButtonText);
            }
        } else {
            const QRect b = r.adjusted(2, 2, -2, -2);
            P.fillRect(b, pal.button());
            DrawEdge(P, b.adjusted(0, 0, -1, -1), pal, CloseButtonState != 2);
            cross = pal.color(QPalette::ButtonText);
        }
        // Outside the flat style the cross moves one pixel right and down with the pressed button.
        const QRect g = r.adjusted(5, 5, -6, -6).translated(CloseButtonState == 2 && !flat ? 1 : 0, CloseButtonState == 2 && !flat ? 1 : 0);
        P.setPen(QPen(cross, 2));
        P.drawLine(g.topLeft(), g.bottomRight());
        P.drawLine(g.topRight(), g.bottomLeft());
    }
    if (!RectEmpty(parts.Mark)) {
        const QRect r = ToQRect(parts.Mark);
        const bool hot = control_->MarkState != 0;
        if (flat && hot) {
            P.fillRect(r, control_->MarkState == 2 ? control_->GetPressedBrush() : control_->GetHighlightBrush());
            P.setPen(pal.color(QPalette::Highlight));
            P.drawRect(r.adjusted(0, 0, -1, -1));
        }
        DrawMarkTriangle(P, r, false, flat && hot ? pal.color(QPalette::ButtonText) : captionText);
    }
}

void TuxBarFrame::PaintDocked(QPainter& P) {
    const QPalette& pal = palette();
    const TuxBarManager& m = bar_->Manager();
    const QRect all = rect();
    P.fillRect(all, control_->GetBkBrush());
    if (bar_->BorderStyle() == bbsSingle) {
        if (!m.IsFlat()) DrawEdge(P, all.adjusted(0, 0, -1, -1), pal, true);
        const TRect grip = DockedGripRect(*bar_, window_->DockingStyle, width(), height());
        // Without a grip just the background and the edge are drawn.
        if (RectEmpty(grip)) return;
        const bool vertical = IsVerticalStyle(window_->DockingStyle);
        const int lead = 2 + m.GripOffset();
        // Along the bar: a line 3 pixels thick at the grip offset from the leading edge.
        auto bar = [&](int offset, int shorten) {
            // Offset runs along the bar and shorten takes the same length off both ends across it.
            // On a horizontal bar 26 high, bar(0, 1) starts at y 3 and is 20 high.
            return vertical ? QRect(2 + shorten, lead + offset, width() - 4 - 2 * shorten, 3)
                            : QRect(lead + offset, 2 + shorten, 3, height() - 4 - 2 * shorten);
        };
        // The standard style has two ridges side by side, the enhanced one a single ridge a pixel
        // shorter at both ends, and the remaining styles a row of dots on every second pixel.
        if (m.Style() == bmsStandard) {
            DrawEdge(P, bar(0, 0), pal, true);
            DrawEdge(P, bar(3, 0), pal, true);
        } else if (m.Style() == bmsEnhanced) {
            DrawEdge(P, bar(0, 1), pal, true);
        } else {
            const QRect r = bar(1, 3);
            for (int i = 0; i < (vertical ? r.width() : r.height()); i += 2)
                P.fillRect(vertical ? QRect(r.left() + i, r.top(), 1, 1) : QRect(r.left(), r.top() + i, 1, 1),
                           pal.color(QPalette::Dark));
        }
        return;
    }
    if (bar_->IsBottomBar()) {
        P.fillRect(QRect(0, 0, width(), 2), pal.button());
        if (bar_->HasSizeGrip()) {
            const int s = bar_->Bars().Metrics.CxHScroll;
            const QRect g(width() - s, height() - s, s, s);
            // Slanting pairs of a light and a dark line, 4 pixels apart. A grip of 16 pixels gets
            // them at 3, 7, 11 and 15 from the corner, each dark line one pixel nearer to it.
            for (int i = 3; i < s; i += 4) {
                P.setPen(pal.color(QPalette::Light));
                P.drawLine(g.right() - i, g.bottom(), g.right(), g.bottom() - i);
                P.setPen(pal.color(QPalette::Dark));
                P.drawLine(g.right() - i + 1, g.bottom(), g.right(), g.bottom() - i + 1);
            }
        }
    }
}

// ====================================================================== the model's window

TuxBarQtWindow::TuxBarQtWindow(TuxBar& Bar, std::function<QWidget*(TuxDockControl*)> SiteWidget, QWidget* Owner)
    : TuxBarWindow(Bar), siteWidget_(std::move(SiteWidget)), owner_(Owner), guard_(std::make_unique<QObject>()) {
    frame_ = new TuxBarFrame(Bar, *this);
}

TuxBarQtWindow::~TuxBarQtWindow() {
    if (frame_ == nullptr) return;
    TuxBarFrame* f = frame_.data();
    // The frame is hidden at once, so a deletion put off below leaves nothing on the screen. It is
    // detached before it is deleted, because its destructor would otherwise call FrameGone() on a
    // window already being destroyed.
    f->hide();
    f->Detach();
    // A window that is still handling an event (a handler let the bar go) is deleted once that
    // is over; otherwise now, as the links go with the bar and the window must not outlive them.
    if (f->EventDepth > 0) {
        // The links go now all the same: a new window of the bar (a double click toggles the
        // docking inside the old window's event) makes its own controls for them.
        f->Control().ReleaseLinks();
        f->deleteLater();
    } else {
        delete f;
    }
}

// Runs when the frame is deleted while this window still exists. The bar is then marked as hidden,
// but by a posted call, as this runs inside the frame's destructor. The guard object is the
// timer's context, so the call is dropped if this window goes first.
void TuxBarQtWindow::FrameGone() {
    frame_ = nullptr;
    if (UpdateLock > 0 || Bar().Manager().IsDestroying()) return;
    TuxBar* bar = &Bar();
    QTimer::singleShot(0, guard_.get(), [bar]() { bar->SetVisible(false); });
}

void TuxBarQtWindow::Rebuild() {
    if (TuxBarControl* c = Control()) c->Rebuild();
}

void TuxBarQtWindow::DropSelection() {
    if (TuxBarControl* c = Control(); c != nullptr && c->SelectedControl() != nullptr) c->SetSelectedControl(nullptr);
}

void TuxBarQtWindow::RecalcFrame() {
    if (frame_ == nullptr) return;
    // A floating bar keeps the width of its links: the rebuild sizes the new frame around them
    // (placing them in the old frame first would wrap them to a narrower width).
    if (DockingStyle != dsNone) frame_->PlaceControl();
    Rebuild();
}

void TuxBarQtWindow::SizesChanged() {
    TuxBarControl* c = Control();
    if (frame_ == nullptr || c == nullptr || DockingStyle != dsNone) {
        RecalcFrame();
        return;
    }
    // Larger or smaller buttons: the floating bar keeps its rows (not its width, which would
    // wrap large buttons onto more rows, and leave small ones a row with room to spare).
    c->KeepRows = c->RowCount();
    c->Rebuild();
    // Left above 0, the count would make later rebuilds fit the width to these rows where they
    // should keep the width.
    c->KeepRows = 0;
}

bool TuxBarQtWindow::BottomChainAligned() const {
    if (frame_ == nullptr) return true;
    for (const QWidget* w = frame_;; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        // The chain ends at the top-level window or at the form inside an MDI child window.
        if (w->isWindow() || parent == nullptr || qobject_cast<const QMdiSubWindow*>(parent) != nullptr) return true;
        // One level whose lower edge differs from its parent's contents is enough to say no. A bar
        // without a frame answers true.
        if (w->geometry().bottom() != parent->contentsRect().bottom()) return false;
    }
}

void TuxBarQtWindow::UpdateCaption() {
    if (frame_ == nullptr) return;
    frame_->setWindowTitle(Q(Bar().Caption()));
    frame_->update();
}

void TuxBarQtWindow::FontChanged() {
    TuxBarControl* c = Control();
    if (c == nullptr) return;
    if (Bar().UseOwnFont()) {
        // Starts from the widget's present font, so weight and slant stay and just family and size
        // are set. Qt wants a pixel size above 0, so a height of 0 becomes 1 and -11 becomes 11.
        QFont f = c->font();
        f.setFamily(QString::fromStdString(Bar().Font().Name));
        f.setPixelSize(std::max(1, std::abs(Bar().Font().Height)));
        c->setFont(f);  // the font change rebuilds
    } else {
        c->Rebuild();
    }
}

void TuxBarQtWindow::MoveToDockSite(TuxBarDockingStyle Style, TuxDockControl* Site) {
    TuxBarWindow::MoveToDockSite(Style, Site);
    // The flag tells what was cut off in the old place. It is cleared here and in the links'
    // control before the layout below, as it would otherwise reserve room for a mark in the new
    // place.
    HasHiddenLinks = false;
    if (frame_ == nullptr) return;
    QWidget* parent = Site != nullptr && Style != dsNone && siteWidget_ ? siteWidget_(Site) : nullptr;
    if (parent != nullptr) {
        // The parent is changed just when it differs, since setParent() hides the widget and would
        // make a bar that stays on its site flicker.
        if (frame_->parentWidget() != parent || frame_->isWindow()) frame_->setParent(parent, Qt::Widget);
    } else if (!frame_->isWindow() || frame_->parentWidget() != owner_) {
        // Setting a parent replaces the window flags, so those of a floating bar are given again.
        frame_->setParent(owner_, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        frame_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    frame_->Control().HasHiddenLinks = false;
    // The style has to be set before PlaceControl(), whose layout measures the links for it.
    frame_->Control().SetDockingStyle(static_cast<BarDock>(Style));
    frame_->PlaceControl();
}

void TuxBarQtWindow::SetDockingStyle(TuxBarDockingStyle Style) {
    TuxBarWindow::SetDockingStyle(Style);
    if (TuxBarControl* c = Control()) c->SetDockingStyle(static_cast<BarDock>(Style));
}

qv::BarSize TuxBarQtWindow::CalcSizeForDockingStyle(TuxBarDockingStyle Style) {
    TuxBarControl* c = Control();
    return c != nullptr ? c->WindowSizeFor(Style) : qv::BarSize{};
}

BarPoint TuxBarQtWindow::GetDragGrabPoint(TuxBarDockingStyle Style) {
    const TuxBars& bars = Bar().Bars();
    if (bars.DraggedWindow == this && bars.DragStartStyle == Style) return {DragGrabPoint[0], DragGrabPoint[2]};
    // The cursor keeps its relative place on the bar in the other style's size.
    const qv::BarSize size = CalcSizeForDockingStyle(Style);
    // A bar of 300 by 20 grabbed at (60, 10), now 30 by 200 in the other style, gives 60 * 30 /
    // 300 = 6 and 10 * 200 / 20 = 100. The lower limit of 1 avoids a division by zero.
    const int w = std::max(1, DragGrabPoint[1]), h = std::max(1, DragGrabPoint[3]);
    return {DragGrabPoint[0] * size.Width / w, DragGrabPoint[2] * size.Height / h};
}

void TuxBarQtWindow::ApplyBounds() {
    if (frame_ == nullptr) return;
    // setGeometry() sends move and resize events at once. The lock keeps them from storing a place
    // before the links are laid out; it is released before PlaceControl().
    ++frame_->UpdateLock;
    int dx = 0, dy = 0;
    // The bounds of a docked bar are counted from inside the site's border, while a child widget
    // is placed from the site's outer edge.
    if (DockingStyle != dsNone && DockSite != nullptr) dx = dy = DockSite->BorderWidth();
    if (DockingStyle == dsNone) {
        // The work area of the monitor nearest to the cursor.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        // A cursor that lies on no screen falls back to the primary one.
        if (screen == nullptr) screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect a = screen->availableGeometry();
            Bounds = KeepInWorkArea(Bounds, {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
        }
    }
    frame_->setGeometry(Bounds.Left + dx, Bounds.Top + dy, std::max(1, Bounds.Right - Bounds.Left),
                        std::max(1, Bounds.Bottom - Bounds.Top));
    --frame_->UpdateLock;
    frame_->PlaceControl();
    // The place just applied is the bar's own (its layout after a drop, a place kept on the
    // screen): a floating bar stores it as it would after a move or a size change.
    if (DockingStyle == dsNone) frame_->StorePosition();
}

void TuxBarQtWindow::ShowNoActivate() {
    TuxBarWindow::ShowNoActivate();
    if (frame_ == nullptr) return;
    // A floating bar minimised with its owner comes back as a normal window: mapped minimised,
    // the window manager would minimise its owner with it.
    if (frame_->isWindow() && (frame_->windowState() & Qt::WindowMinimized))
        frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    frame_->show();
    if (frame_->isWindow()) frame_->raise();
    // Comes after show(), since a hidden widget cannot hold the grabs a drag needs.
    frame_->RegrabAfterMove();
}

void TuxBarQtWindow::HideWindow() {
    TuxBarWindow::HideWindow();
    if (frame_ != nullptr) frame_->hide();
}

// This and the size questions below answer 0 once the frame is gone, so the model can still ask.
int TuxBarQtWindow::CalcMinWidth(TuxBarDockingStyle Style) { return Control() ? Control()->LinksMin(Style, true) : 0; }
int TuxBarQtWindow::CalcMinHeight(TuxBarDockingStyle Style) { return Control() ? Control()->LinksMin(Style, false) : 0; }
int TuxBarQtWindow::CalcMaxWidth(TuxBarDockingStyle Style) { return Control() ? Control()->LinksMax(Style, true) : 0; }
int TuxBarQtWindow::CalcMaxHeight(TuxBarDockingStyle Style) { return Control() ? Control()->LinksMax(Style, false) : 0; }

qv::BarSize TuxBarQtWindow::CalcSizeForWidth(int Width) {
    // Asks for the style the bar is in, so the answer also sets the row breaks that the next
    // layout uses.
    return Control() ? Control()->LinksSizeForWidth(DockingStyle, Width) : qv::BarSize{};
}

qv::BarSize TuxBarQtWindow::CalcSizeForHeight(int Height) {
    return Control() ? Control()->LinksSizeForHeight(DockingStyle, Height) : qv::BarSize{};
}

bool TuxBarQtWindow::MarkExists() const { return Control() != nullptr && Control()->MarkExists(); }

void TuxBarQtWindow::CalcControlsPositions() {
    if (frame_ != nullptr) frame_->PlaceControl();
}

void InstallToolbarWindows(TuxBarManager& Manager, std::function<QWidget*(TuxDockControl*)> SiteWidget, QWidget* Owner) {
    // The maker is kept in the manager and may run after the owner was deleted. The guarded
    // pointer then yields nullptr, and a new floating bar simply has no owner.
    QPointer<QWidget> owner(Owner);
    Manager.Bars().WindowMaker = [SiteWidget, owner](TuxBar& Bar) -> std::unique_ptr<TuxBarWindow> {
        return std::make_unique<TuxBarQtWindow>(Bar, SiteWidget, owner.data());
    };
}

// Gives nullptr for a bar that has no window at present or whose window is of another class.
TuxBarQtWindow* ToolbarWindowOf(const TuxBar& Bar) { return dynamic_cast<TuxBarQtWindow*>(Bar.Control()); }

}  // namespace qv
