/*
 * Computes the rectangles of a drop-down window's frame: the border, and for a sizable one a bar
 * with a size grip and a close button at opposite ends. DropDownNCCalcSize picks the corner from
 * the editor's position and takes the bar off the client area; DropDownNCPaint is given a corner
 * and lays out the parts in the room so reserved. Both use DropDownGripBarHeight, which keeps them
 * in step. Nothing is stored between calls.
 */
#include "bars/DropDownGrip.h"

#include <algorithm>

namespace qv {

namespace {

// Negative amounts enlarge the rectangle, as for GripRect.
TRect GripShrunk(TRect R, int Dx, int Dy) { return {R.Left + Dx, R.Top + Dy, R.Right - Dx, R.Bottom - Dy}; }

TRect GripMoved(TRect R, BarPoint By) { return {R.Left + By.X, R.Top + By.Y, R.Right + By.X, R.Bottom + By.Y}; }

}  // namespace

// Equals the larger of HScrollHeight + 3 and CaptionButtonHeight + 1. With 17 and 20 it is 21,
// with 17 and 19 it is 20. One unit of it is the separator line.
int DropDownGripBarHeight(const DropDownMetrics& M) {
    const int h = M.HScrollHeight;
    return h + 2 < M.CaptionButtonHeight ? M.CaptionButtonHeight + 1 : h + 3;
}

// Equal bottoms count as not below and give a top corner.
TGripCorner GripCornerOfDropDown(const TRect& E, const TRect& D) {
    const bool below = E.Bottom < D.Bottom;
    const bool right = E.Left < D.Right;
    if (below) return right ? gcBottomRight : gcBottomLeft;
    return right ? gcTopRight : gcTopLeft;
}

int GripCornerHitTest(TGripCorner Corner) {
    switch (Corner) {
        case gcTopLeft: return htTopLeft;
        case gcTopRight: return htTopRight;
        case gcBottomLeft: return htBottomLeft;
        case gcBottomRight: return htBottomRight;
    }
    return htBottomRight;
}

SizeGripLayout SizeGripIn(const TRect& Bar, TGripCorner Corner, const DropDownMetrics& M) {
    SizeGripLayout out;
    TRect r = Bar;
    if (GripAtRight(Corner)) r.Left = r.Right - M.VScrollWidth;
    else r.Right = r.Left + M.VScrollWidth;
    if (GripAtTop(Corner)) r.Bottom = r.Top + M.HScrollHeight;
    else r.Top = r.Bottom - M.HScrollHeight;
    out.Square = r;
    // The vertical band is cut off first, so the horizontal one stops short of it and they do not
    // overlap. A bottom-right Square of {182, 182, 199, 199} gives bands {197, 182, 199, 199} and
    // {182, 197, 197, 199}, leaving {182, 182, 197, 197} for Grip.
    if (GripAtRight(Corner)) {
        out.VerticalBand = {r.Right - 2, r.Top, r.Right, r.Bottom};
        r.Right -= 2;
    } else {
        out.VerticalBand = {r.Left, r.Top, r.Left + 2, r.Bottom};
        r.Left += 2;
    }
    if (GripAtTop(Corner)) {
        out.HorizontalBand = {r.Left, r.Top, r.Right, r.Top + 2};
        r.Top += 2;
    } else {
        out.HorizontalBand = {r.Left, r.Bottom - 2, r.Right, r.Bottom};
        r.Bottom -= 2;
    }
    out.Grip = r;
    out.MirrorX = !GripAtRight(Corner);
    out.MirrorY = GripAtTop(Corner);
    return out;
}

DropDownCloseButtonLayout DropDownCloseButtonIn(const TRect& Bar, TGripCorner Corner, const DropDownMetrics& M) {
    DropDownCloseButtonLayout out;
    const int size = M.CaptionButtonWidth;
    TRect r;
    if (GripAtRight(Corner)) {
        r.Left = Bar.Left;
        r.Right = Bar.Left + size;
    } else {
        r.Right = Bar.Right;
        r.Left = Bar.Right - size;
    }
    // Division toward zero, as the rule is written.
    r.Top = (Bar.Top + Bar.Bottom - size - 1) / 2 + (GripAtTop(Corner) ? 0 : 1);
    r.Bottom = r.Top + size + 1;
    // With a CaptionButtonWidth of 18, r is 18 by 19 and Square 16 by 15.
    out.Square = GripShrunk(r, 1, 2);
    out.InnerFrame = GripShrunk(out.Square, 1, 1);
    out.Clip = GripShrunk(out.InnerFrame, 1, 1);
    out.Glyph = out.InnerFrame;
    if (M.CaptionButtonWidth != 22) ++out.Glyph.Top;
    return out;
}

DropDownClientArea DropDownNCCalcSize(int Width, int Height, bool Sizable, bool HasActiveControl, const TRect& Editor,
                                      const TRect& Window, const DropDownMetrics& M) {
    DropDownClientArea out;
    out.Client = {1, 1, Width - 1, Height - 1};
    if (!Sizable || !HasActiveControl) return out;
    out.Corner = GripCornerOfDropDown(Editor, Window);
    out.CornerSet = true;
    const int bar = DropDownGripBarHeight(M);
    if (GripAtTop(out.Corner)) out.Client.Top += bar;
    else out.Client.Bottom -= bar;
    // A window too low for the bar gets an empty client area, not one with Bottom above Top.
    if (out.Client.Bottom < out.Client.Top) out.Client.Bottom = out.Client.Top;
    return out;
}

DropDownFrameLayout DropDownNCPaint(int Width, int Height, bool Sizable, TGripCorner Corner, BarPoint Origin,
                                    bool CloseButtonPressed, bool MouseAboveCloseButton, bool HasHScroll,
                                    bool HasVScroll, const DropDownMetrics& M) {
    DropDownFrameLayout out;
    out.Border = {0, 0, Width, Height};
    if (!Sizable) return out;
    const TRect inner = GripShrunk(out.Border, 1, 1);
    // One less than the reserved height, as the separator takes the last unit. In a window 200
    // high with 20 reserved, the client ends at 179, the separator fills 179 to 180 and Bar 180 to
    // 199.
    const int rows = DropDownGripBarHeight(M) - 1;
    if (GripAtTop(Corner)) {
        out.Bar = {inner.Left, inner.Top, inner.Right, inner.Top + rows};
        out.Separator = {inner.Left, out.Bar.Bottom, inner.Right, out.Bar.Bottom + 1};
    } else {
        out.Bar = {inner.Left, inner.Bottom - rows, inner.Right, inner.Bottom};
        out.Separator = {inner.Left, out.Bar.Top - 1, inner.Right, out.Bar.Top};
    }
    out.SizeGrip = SizeGripIn(out.Bar, Corner, M);
    // Grown by 2 on each side, then kept within the bar vertically so that it does not reach over
    // the separator.
    TRect grip = GripShrunk(out.SizeGrip.Square, -2, -2);
    grip.Top = std::max(grip.Top, out.Bar.Top);
    grip.Bottom = std::min(grip.Bottom, out.Bar.Bottom);
    out.GripRect = GripMoved(grip, Origin);

    // A button held down stays highlighted when the mouse leaves it, but looks pressed only while
    // the mouse is above it.
    out.CloseHighlighted = CloseButtonPressed || MouseAboveCloseButton;
    out.ClosePressed = CloseButtonPressed && MouseAboveCloseButton;
    out.CloseButton = DropDownCloseButtonIn(out.Bar, Corner, M);
    out.CloseRect = GripMoved(out.CloseButton.Square, Origin);

    // Where both scroll bars meet, they leave a corner just above the separator; with the bar at
    // the top it is not set.
    if (!GripAtTop(Corner) && HasHScroll && HasVScroll) {
        const int bottom = out.Separator.Top;
        out.ScrollCorner = {inner.Right - M.VScrollWidth, bottom - M.HScrollHeight, inner.Right, bottom};
    }
    return out;
}

}  // namespace qv
