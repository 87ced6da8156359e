#pragma once
// The frame of a toolbar window as numbers: the insets around the links (the frame of a floating
// bar with its caption, the border and drag handle of a docked bar, the top line and size grip of
// a status bar), the parts of a floating bar's caption (close button, mark, text), the grip and
// the mark of a docked bar, and what lies under a point of the frame. Rectangles are in window
// coordinates (the frame included) unless said otherwise.
#include "bars/Bars.h"

namespace qv {

struct BarFrameInsets {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const BarFrameInsets&) const = default;
};

// The room the window keeps around its links in a docking style. Left + Right and Top + Bottom
// are the bar's NonClientWidth and NonClientHeight; HasCaption False drops the caption of a
// floating bar.
BarFrameInsets BarFrameInsetsFor(const TuxBar& Bar, TuxBarDockingStyle Style, bool HasCaption = true);

// The client area of a window of Width x Height.
TRect BarClientRect(const BarFrameInsets& Insets, int Width, int Height);

// The parts of a floating bar's caption.
struct BarCaptionParts {
    TRect Caption;      // the whole caption band
    TRect CloseButton;  // empty when the bar cannot be closed from its caption
    TRect Mark;         // empty when the window shows no mark
    TRect Text;         // between the mark and the close button
};
BarCaptionParts FloatingCaptionParts(const TuxBar& Bar, int Width, bool MarkExists);

// The width of a standard-style caption mark.
inline constexpr int BarCaptionMarkWidth = 13;

// What lies under a point of the window: the numbers of LastHitArea for the mark, the drag area
// and the caption close button, else the client area or the edge a floating bar is sized by.
enum class BarHitArea { None = 0, Mark = 1, Drag = 2, Close = 20, Client, Left, Right, Top, Bottom };

// The hit test of a floating bar of Width x Height (never a corner: see FloatingFrameEdge).
BarHitArea FloatingHitTest(const TuxBar& Bar, int Width, int Height, bool MarkExists, BarPoint P);

// The drag handle of a docked bar with a border: the frame before the client area (left of it on
// horizontal bars, above it on vertical ones); empty otherwise.
TRect DockedGripRect(const TuxBar& Bar, TuxBarDockingStyle Style, int Width, int Height);

// The mark of a docked bar, in client coordinates: the last BarMarkSize pixels along the bar, of
// full thickness outside the standard style, else 9 pixels at the top (horizontal) or at the right
// (vertical).
TRect DockedMarkRect(bool Vertical, bool StandardStyle, int ClientWidth, int ClientHeight);

// The window bounds a floating bar takes for a client size, keeping its top-left corner.
TRect FloatingBoundsForClient(const TuxBar& Bar, BarPoint TopLeft, BarSize Client);

// A floating bar stays at least partly inside the work area of its monitor: entirely left of it,
// it moves to its left edge; entirely above, to its top; entirely right of it, to its right edge
// less the width; entirely below, to its bottom less the height. The size stays.
TRect KeepInWorkArea(const TRect& Bounds, const TRect& WorkArea);

}  // namespace qv
