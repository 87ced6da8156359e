/*
 * Computes the geometry of bar windows from the system metrics, the border and the docking style,
 * without touching a window. BarFrameInsetsFor is the base: the docked grip and the client area in
 * the floating hit test come from its insets, while FloatingCaptionParts divides the caption using
 * the same metrics. FloatingHitTest tries the frame edges first, then the caption parts, then the
 * client area, so the earlier region wins where two overlap.
 */
#include "bars/BarFrame.h"

#include <algorithm>

#include "bars/BarDrag.h"
#include "bars/BarManager.h"
#include "bars/BarRect.h"

namespace qv {

namespace {
bool IsFlat(const TuxBar& Bar) { return Bar.Manager().Style() == bmsFlat; }
}  // namespace

BarFrameInsets BarFrameInsetsFor(const TuxBar& Bar, TuxBarDockingStyle Style, bool HasCaption) {
    const BarSystemMetrics& mt = Bar.Bars().Metrics;
    BarFrameInsets in;
    if (Style == dsNone) {
        in = {mt.CxFrame, mt.CyFrame, mt.CxFrame, mt.CyFrame};
        if (HasCaption) in.Top += mt.CySmCaption;
        // Outside the flat style the links get extra margins. With CxFrame and CyFrame 4 and
        // CySmCaption 17, a bar with a caption ends up with Left 8, Top 23, Right 8 and Bottom 5.
        if (!IsFlat(Bar)) {
            in.Left += 4;
            in.Right += 4;
            in.Top += 2;
            in.Bottom += 1;
        }
        return in;
    }
    if (Bar.BorderStyle() == bbsSingle) {
        in = {2, 2, 2, 2};
        // The handle adds to the border at the start of the bar: a grip width of 7 makes Left 9 on
        // a top or bottom bar, and Top 9 on other docked bars.
        const int handle = Bar.Manager().GripAreaWidth();
        if (Style == dsTop || Style == dsBottom)
            in.Left += handle;
        else
            in.Top += handle;
        return in;
    }
    // Without a border only the status-bar kind (docked at the bottom) has a frame.
    if (Style == dsBottom) {
        in.Top = 2;
        if (Bar.HasSizeGrip()) in.Right = mt.CxHScroll;
    }
    return in;
}

TRect BarClientRect(const BarFrameInsets& Insets, int Width, int Height) {
    // A window smaller than its insets gets an empty area, not a negative size: Left 8, Right 8
    // and Width 10 give a span from 8 to 8.
    return {Insets.Left, Insets.Top, std::max(Insets.Left, Width - Insets.Right),
            std::max(Insets.Top, Height - Insets.Bottom)};
}

BarCaptionParts FloatingCaptionParts(const TuxBar& Bar, int Width, bool MarkExists) {
    const BarSystemMetrics& mt = Bar.Bars().Metrics;
    BarCaptionParts p;
    p.Caption = {mt.CxFrame, mt.CyFrame, std::max(mt.CxFrame, Width - mt.CxFrame), mt.CyFrame + mt.CySmCaption};
    const int h = mt.CySmCaption;
    // left and right enclose the space still free, and each part taken moves one of them inwards.
    // In the flat style with Width 100, CxFrame 4 and CySmCaption 17, the caption spans 4 to 96,
    // the close button 79 to 96, the mark 62 to 79 and the text 4 to 62.
    int right = p.Caption.Right;
    int left = p.Caption.Left;
    if (Bar.AllowClose() && !Bar.IsMainMenu()) {
        p.CloseButton = {right - h, p.Caption.Top, right, p.Caption.Bottom};
        right -= h;
    }
    if (MarkExists) {
        if (IsFlat(Bar)) {
            p.Mark = {right - h, p.Caption.Top, right, p.Caption.Bottom};
            right -= h;
        } else {
            p.Mark = {left, p.Caption.Top, left + BarCaptionMarkWidth, p.Caption.Bottom};
            left += BarCaptionMarkWidth;
        }
    }
    p.Text = {left, p.Caption.Top, std::max(left, right), p.Caption.Bottom};
    return p;
}

BarHitArea FloatingHitTest(const TuxBar& Bar, int Width, int Height, bool MarkExists, BarPoint P) {
    if (P.X < 0 || P.Y < 0 || P.X >= Width || P.Y >= Height) return BarHitArea::None;
    const BarSystemMetrics& mt = Bar.Bars().Metrics;
    const bool left = P.X < mt.CxFrame, right = P.X >= Width - mt.CxFrame;
    const bool top = P.Y < mt.CyFrame, bottom = P.Y >= Height - mt.CyFrame;
    if (left || right || top || bottom) {
        // Corners are told apart here only as input for FloatingFrameEdge, which also gets the
        // height of the point. The switch takes any result other than Left, Right and Top as
        // Bottom.
        BarFrameEdge edge = top ? (left ? BarFrameEdge::TopLeft : right ? BarFrameEdge::TopRight : BarFrameEdge::Top)
                            : bottom
                                ? (left ? BarFrameEdge::BottomLeft : right ? BarFrameEdge::BottomRight : BarFrameEdge::Bottom)
                                : (left ? BarFrameEdge::Left : BarFrameEdge::Right);
        switch (FloatingFrameEdge(edge, P.Y, Height, mt.CyFrame)) {
            case BarFrameEdge::Left:
                return BarHitArea::Left;
            case BarFrameEdge::Right:
                return BarHitArea::Right;
            case BarFrameEdge::Top:
                return BarHitArea::Top;
            default:
                return BarHitArea::Bottom;
        }
    }
    const BarCaptionParts parts = FloatingCaptionParts(Bar, Width, MarkExists);
    if (RectContains(parts.CloseButton, P)) return BarHitArea::Close;
    // While customizing, the mark acts as part of the caption and drags the bar.
    if (RectContains(parts.Mark, P)) return Bar.Manager().IsCustomizing ? BarHitArea::Drag : BarHitArea::Mark;
    const TRect client = BarClientRect(BarFrameInsetsFor(Bar, dsNone), Width, Height);
    if (RectContains(client, P)) return BarHitArea::Client;
    // The caption and the margins around the links move the bar.
    return BarHitArea::Drag;
}

TRect DockedGripRect(const TuxBar& Bar, TuxBarDockingStyle Style, int Width, int Height) {
    if (Style == dsNone || Bar.BorderStyle() != bbsSingle) return {};
    // The grip covers the whole inset, so it includes the 2 border pixels next to GripAreaWidth.
    const BarFrameInsets in = BarFrameInsetsFor(Bar, Style);
    if (Style == dsTop || Style == dsBottom) return {0, 0, in.Left, Height};
    return {0, 0, Width, in.Top};
}

TRect DockedMarkRect(bool Vertical, bool StandardStyle, int ClientWidth, int ClientHeight) {
    if (Vertical) {
        const int top = std::max(0, ClientHeight - BarMarkSize);
        // In the standard style a client width of 30 puts the mark at 21 to 30; a client narrower
        // than 9 gives it the full width.
        return {StandardStyle ? std::max(0, ClientWidth - 9) : 0, top, ClientWidth, ClientHeight};
    }
    const int left = std::max(0, ClientWidth - BarMarkSize);
    return {left, 0, ClientWidth, StandardStyle ? std::min(9, ClientHeight) : ClientHeight};
}

TRect FloatingBoundsForClient(const TuxBar& Bar, BarPoint TopLeft, BarSize Client) {
    return {TopLeft.X, TopLeft.Y, TopLeft.X + Client.Width + Bar.NonClientWidth(dsNone),
            TopLeft.Y + Client.Height + Bar.NonClientHeight(dsNone)};
}

TRect KeepInWorkArea(const TRect& Bounds, const TRect& WorkArea) {
    const int w = Bounds.Right - Bounds.Left, h = Bounds.Bottom - Bounds.Top;
    int x = Bounds.Left, y = Bounds.Top;
    // Each axis is handled by itself, and touching an edge from outside counts as outside. With a
    // work area from 0 to 1000, a bar at 1000 to 1100 moves to 900 to 1000, while one at 990 to
    // 1090 stays.
    if (Bounds.Right <= WorkArea.Left) x = WorkArea.Left;
    else if (Bounds.Left >= WorkArea.Right) x = WorkArea.Right - w;
    if (Bounds.Bottom <= WorkArea.Top) y = WorkArea.Top;
    else if (Bounds.Top >= WorkArea.Bottom) y = WorkArea.Bottom - h;
    return {x, y, x + w, y + h};
}

}  // namespace qv
