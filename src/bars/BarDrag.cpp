/*
 * Moves a toolbar window with the pointer, between dock sites and floating, and works out how a
 * floating frame is sized. Begin records the drag in the shared TuxBars state, MouseMove adds the
 * row offset to the cursor and passes the point to MoveDraggedBar, and that picks a target with
 * FindDockTarget and then moves or rehouses the window. A floating bar over a dock zone waits for
 * TimerFired, which repeats the last move with DockingByTimer set. End undoes the drag state and
 * may be called at any time, also with no drag running.
 */
#include "bars/BarDrag.h"

#include <algorithm>

#include "bars/BarManager.h"
#include "bars/BarRect.h"
#include "bars/DockSites.h"

namespace qv {

BarDragLoop::~BarDragLoop() { End(); }

bool BarDragLoop::Begin(TuxBarWindow& Window, BarPoint Cursor, bool CtrlDown) {
    TuxBar& bar = Window.Bar();
    // Refused before End is called, so a failed Begin leaves a drag that is already running as it
    // was.
    if ((bar.NotDocking & kAllDockingStyles) == kAllDockingStyles) return false;
    // An earlier drag is closed first, because the fields set below would overwrite its window and
    // its start state.
    End();
    TuxDockControl* site = Window.DockingStyle != dsNone ? Window.DockSite : nullptr;
    if (site != nullptr) site->StoreBarPositions();
    bars_.Dragging = true;
    bars_.DraggedWindow = &Window;
    bars_.DragStartStyle = Window.DockingStyle;
    bars_.DragOffset = {};
    bars_.GrabOffset = {};
    Window.Dragging = true;
    window_ = &Window;
    ctrl_ = CtrlDown;
    haveLast_ = false;
    if (site != nullptr) {
        if (const BarDockColumn* column = site->ColumnOf(Window)) {
            // The bar's row is where the drag starts from: the offset moves the cursor to the
            // reference point of that row, so the bar keeps its row until the pointer leaves
            // the row's band.
            const TuxDockControl::Place place = site->Find(Window);
            // Row population and column position are read before RemoveBar, which takes the bar
            // out of that row.
            const bool alone = site->Rows(place.Row).Columns.size() == 1;
            const BarPoint columnPos = site->ClientToScreen(column->Pos);
            site->RemoveBar(Window, false);
            const BarPoint ref = site->GetRowPoint(place.Row, alone, Cursor);
            // Only the axis across the rows is shifted. With the cursor at Y 100 and the row's
            // reference point at 112 the offset is 12, and MouseMove then reports 112 for a cursor
            // that is still at 100.
            if (site->IsHorizontal())
                bars_.DragOffset.Y = ref.Y - Cursor.Y;
            else
                bars_.DragOffset.X = ref.X - Cursor.X;
            bar.SetRow(place.Row);
            bar.OneOnRow = alone;
            {
                BarWindowUpdateLock lock(Window);
                site->InsertBar(Window, columnPos, false);
            }
        }
        // Measured after the bar is back in its site, against the bounds it has now. For a bar
        // that starts out floating both offsets stay zero.
        const BarPoint topLeft = site->ClientToScreen({Window.Bounds.Left, Window.Bounds.Top});
        bars_.GrabOffset = {Cursor.X - topLeft.X, Cursor.Y - topLeft.Y};
    }
    return true;
}

void BarDragLoop::MouseMove(BarPoint Cursor) {
    if (window_ == nullptr) return;
    // A repeated move at the same point must not get through: it would restart the docking timer,
    // and a resting pointer could keep the bar from docking.
    if (haveLast_ && Cursor == last_) return;
    haveLast_ = true;
    last_ = Cursor;
    MoveDraggedBar(*window_, {Cursor.X + bars_.DragOffset.X, Cursor.Y + bars_.DragOffset.Y});
    // The window may have gone meanwhile (a handler hid its bar): the drag is over then.
    if (bars_.DraggedWindow == nullptr) {
        // Cleared before End, so that End does not touch a window that may no longer exist.
        window_ = nullptr;
        End();
    }
}

void BarDragLoop::CtrlChanged(bool Down, BarPoint Cursor) {
    if (window_ == nullptr) return;
    ctrl_ = Down;
    // Forgets the last point, since MouseMove would otherwise drop the call when the cursor has
    // not moved.
    haveLast_ = false;
    MouseMove(Cursor);
}

void BarDragLoop::KeyDown(int VirtualKey) {
    if (VirtualKey == vkEscape) End();
}

void BarDragLoop::End() {
    StopTimer();
    if (window_ != nullptr) {
        TuxBarWindow& w = *window_;
        w.Dragging = false;
        if (w.DockingStyle != dsNone && w.DockSite != nullptr) w.DockSite->StoreBarPositions();
    }
    // The shared state is also reset when MouseMove has already cleared window_; Dragging is still
    // set then.
    if (window_ != nullptr || bars_.Dragging) {
        bars_.Dragging = false;
        bars_.DraggedWindow = nullptr;
        bars_.DockingByTimer = false;
    }
    window_ = nullptr;
}

// Where zones overlap, the first match in the order left, right, top, bottom wins. The first pass
// tests the point as given, the second, made only during a drag, takes the row offset off again:
// for an offset of 12 and a given Y of 112 it tries 112 and then the real cursor at 100.
BarDockTarget BarDragLoop::FindDockTarget(const TuxBar& Bar, BarPoint P) const {
    if (bars_.Dragging && ctrl_) return {};
    for (int pass = 0; pass < 2; ++pass) {
        for (const TuxBarDockingStyle style : {dsLeft, dsRight, dsTop, dsBottom})
            for (TuxDockControl* site : bars_.DockControls())
                if (site->DockingStyle() == style && site->CanFocus && bars_.CanDocking(Bar, style, site) &&
                    RectContains(site->GetDockZone(), P))
                    return {style, site};
        if (!bars_.Dragging) break;
        P.X -= bars_.DragOffset.X;
        P.Y -= bars_.DragOffset.Y;
    }
    return {};
}

void BarDragLoop::MoveDraggedBar(TuxBarWindow& Window, BarPoint P) {
    TuxBar& bar = Window.Bar();
    BarDockTarget target = FindDockTarget(bar, P);
    if (!bars_.CanDocking(bar, target.Style, target.Site)) return;
    // DockingByTimer is set only while TimerFired makes its call, so ordinary moves end up here
    // and start the wait anew, while the bar goes on floating under the pointer.
    if (!bars_.DockingByTimer && Window.DockingStyle == dsNone && target.Style != dsNone) {
        // A floating bar docks only once the pointer rests in the zone.
        StartTimer();
        target = {};
    }
    // A floating bar follows the real cursor, so the row offset that the caller added is removed.
    if (target.Style == dsNone) {
        P.X -= bars_.DragOffset.X;
        P.Y -= bars_.DragOffset.Y;
    }
    const bool sameSite = target.Style == dsNone ? Window.DockSite == nullptr : target.Site == Window.DockSite;
    if (target.Style == Window.DockingStyle && sameSite) {
        if (target.Style != dsNone) {
            target.Site->MoveBar(Window, P);
        } else {
            const BarPoint g = Window.GetDragGrabPoint(dsNone);
            const int w = Window.Bounds.Right - Window.Bounds.Left, h = Window.Bounds.Bottom - Window.Bounds.Top;
            Window.Bounds = {P.X - g.X, P.Y - g.Y, P.X - g.X + w, P.Y - g.Y + h};
            Window.ApplyBounds();
        }
        return;
    }
    Window.HideWindow();
    if (Window.DockingStyle != dsNone) {
        // Must come before MoveToDockSite, while the window still names the style and site it is
        // leaving.
        bars_.RemoveBarControl(Window.DockingStyle, Window.DockSite, Window);
        bar.ItemLinks().SetRecentItemCount(-1);
    }
    if (target.Style != dsNone) {
        {
            BarWindowUpdateLock lock(Window);
            Window.MoveToDockSite(target.Style, target.Site);
        }
        bars_.InsertBarControl(target.Style, target.Site, P, Window);
    } else {
        {
            BarWindowUpdateLock lock(Window);
            Window.MoveToDockSite(dsNone, nullptr);
        }
        // The size is asked for only after the window has become a floating one; the old docked
        // size does not carry over.
        const BarSize size = Window.CalcSizeForDockingStyle(dsNone);
        const BarPoint g = Window.GetDragGrabPoint(dsNone);
        Window.Bounds = {P.X - g.X, P.Y - g.Y, P.X - g.X + size.Width, P.Y - g.Y + size.Height};
        Window.ApplyBounds();
    }
    Window.ShowNoActivate();
}

void BarDragLoop::StartTimer() {
    StopTimer();
    timer_ = timers_.StartTimer(bars_.Manager().WaitForDockingTime(), [this] { TimerFired(); });
}

void BarDragLoop::StopTimer() {
    // An id of 0 means that no timer is running.
    if (timer_ != 0) timers_.StopTimer(timer_);
    timer_ = 0;
}

void BarDragLoop::TimerFired() {
    timer_ = 0;
    if (window_ == nullptr || !haveLast_) return;
    bars_.DockingByTimer = true;
    MoveDraggedBar(*window_, {last_.X + bars_.DragOffset.X, last_.Y + bars_.DragOffset.Y});
    bars_.DockingByTimer = false;
}

// With Height 100 and CyFrame 4, a top left corner hit at Y 3 sizes the top edge and at Y 4 the
// left one; a bottom left hit at Y 96 sizes the bottom and at Y 95 the left.
BarFrameEdge FloatingFrameEdge(BarFrameEdge Edge, int Y, int Height, int CyFrame) {
    switch (Edge) {
        case BarFrameEdge::TopLeft:
            return Y < CyFrame ? BarFrameEdge::Top : BarFrameEdge::Left;
        case BarFrameEdge::TopRight:
            return Y < CyFrame ? BarFrameEdge::Top : BarFrameEdge::Right;
        case BarFrameEdge::BottomLeft:
            return Y >= Height - CyFrame ? BarFrameEdge::Bottom : BarFrameEdge::Left;
        case BarFrameEdge::BottomRight:
            return Y >= Height - CyFrame ? BarFrameEdge::Bottom : BarFrameEdge::Right;
        default:
            return Edge;
    }
}

// From Proposed only the extent along the sized axis is used; the wrapped links decide the final
// size. Sizing by the left edge with Right at 300, a frame of 6 and links that wrap to 150 puts
// Left at 144.
TRect FloatingSizingRect(TuxBarWindow& Window, BarFrameEdge Edge, const TRect& Proposed, const TRect& Current) {
    const TuxBar& bar = Window.Bar();
    const int ncw = bar.NonClientWidth(dsNone), nch = bar.NonClientHeight(dsNone);
    TRect r = Current;
    switch (Edge) {
        case BarFrameEdge::Left:
        case BarFrameEdge::Right: {
            const BarSize s = Window.CalcSizeForWidth(Proposed.Right - Proposed.Left - ncw);
            if (Edge == BarFrameEdge::Left)
                r.Left = r.Right - (s.Width + ncw);
            else
                r.Right = r.Left + s.Width + ncw;
            r.Bottom = r.Top + s.Height + nch;
            break;
        }
        case BarFrameEdge::Top:
        case BarFrameEdge::Bottom: {
            const BarSize s = Window.CalcSizeForHeight(Proposed.Bottom - Proposed.Top - nch);
            if (Edge == BarFrameEdge::Top)
                r.Top = r.Bottom - (s.Height + nch);
            else
                r.Bottom = r.Top + s.Height + nch;
            r.Right = r.Left + s.Width + ncw;
            break;
        }
        default:
            break;
    }
    r.Right = std::max(r.Right, r.Left + 10);
    r.Bottom = std::max(r.Bottom, r.Top + 10);
    // The whole rectangle moves down, so the height is kept: a Top of -20 becomes -15 and Bottom
    // grows by 5.
    if (r.Top < -15) {
        r.Bottom += -15 - r.Top;
        r.Top = -15;
    }
    return r;
}

}  // namespace qv
