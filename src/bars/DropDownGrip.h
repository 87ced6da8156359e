#pragma once
// A drop-down window that the user can size: a grip bar along its top or bottom edge, with the
// size grip in one corner and a small close button at the other end of the bar. These are the
// geometry rules only: the window keeps the corner, the grip rectangle and the close-button
// rectangle (both in screen coordinates) and calls them from its frame handling and painting.
#include <cstdint>

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

enum TGripCorner : std::uint8_t { gcTopLeft, gcTopRight, gcBottomLeft, gcBottomRight };

// The system sizes the grip bar is made of (SM_CYHSCROLL, SM_CXVSCROLL, SM_CYSIZE, SM_CXSIZE).
struct DropDownMetrics {
    int HScrollHeight = 16;
    int VScrollWidth = 16;
    int CaptionButtonHeight = 18;
    int CaptionButtonWidth = 18;
};

// The hit-test codes of the sizing corners.
inline constexpr int htTopLeft = 13, htTopRight = 14, htBottomLeft = 16, htBottomRight = 17;

inline bool GripAtTop(TGripCorner Corner) { return Corner == gcTopLeft || Corner == gcTopRight; }
inline bool GripAtRight(TGripCorner Corner) { return Corner == gcTopRight || Corner == gcBottomRight; }

// SM_CYSIZE + 1 when the scroll-bar height + 2 is below SM_CYSIZE, else the scroll-bar height + 3.
int DropDownGripBarHeight(const DropDownMetrics& M);
// The corner for a drop-down D opened from an editor E (same coordinates): bottom when
// E.Bottom < D.Bottom, right when E.Left < D.Right.
TGripCorner GripCornerOfDropDown(const TRect& E, const TRect& D);
int GripCornerHitTest(TGripCorner Corner);

// The size grip in a grip bar: the whole square, the two 2-pixel bands of button face along its
// outer sides, and what is left for the system grip (mirrored so its ridges point into the
// corner).
struct SizeGripLayout {
    TRect Square;
    TRect VerticalBand, HorizontalBand;
    TRect Grip;
    bool MirrorX = false, MirrorY = false;
};
SizeGripLayout SizeGripIn(const TRect& Bar, TGripCorner Corner, const DropDownMetrics& M);

// The close button in a grip bar, away from the grip: its square (outer ring), the inner frame,
// the clip inside that frame and the rectangle of the close glyph.
struct DropDownCloseButtonLayout {
    TRect Square;
    TRect InnerFrame;
    TRect Clip;
    TRect Glyph;
};
DropDownCloseButtonLayout DropDownCloseButtonIn(const TRect& Bar, TGripCorner Corner, const DropDownMetrics& M);

// The client area of a drop-down window of size Width x Height (window coordinates): the 1-pixel
// border off every side and, for a sizable window whose combo link has an active control, the
// grip bar off the side of the corner. Editor and Window are in the same coordinates and only
// count when HasActiveControl; Corner is updated then.
struct DropDownClientArea {
    TRect Client;
    bool CornerSet = false;
    TGripCorner Corner = gcBottomRight;
};
DropDownClientArea DropDownNCCalcSize(int Width, int Height, bool Sizable, bool HasActiveControl, const TRect& Editor,
                                      const TRect& Window, const DropDownMetrics& M);

// What the frame painting of a drop-down window covers (window coordinates) and the two
// rectangles it hands back in screen coordinates (Origin: the window's top-left on the screen).
// Not sizable: only the border; grip and close rectangles are empty, so nothing hit-tests there.
struct DropDownFrameLayout {
    TRect Border;      // framed with the shadow colour when flat, else the window-frame colour
    TRect Bar;         // the grip bar, empty when not sizable
    TRect Separator;   // the row between bar and client, in the border colour
    SizeGripLayout SizeGrip;
    DropDownCloseButtonLayout CloseButton;
    TRect ScrollCorner;  // where the scroll bars meet, filled with button face; empty when unused
    TRect GripRect;      // screen
    TRect CloseRect;     // screen
    // How the close button is drawn.
    bool CloseHighlighted = false, ClosePressed = false;
};
DropDownFrameLayout DropDownNCPaint(int Width, int Height, bool Sizable, TGripCorner Corner, BarPoint Origin,
                                    bool CloseButtonPressed, bool MouseAboveCloseButton, bool HasHScroll,
                                    bool HasVScroll, const DropDownMetrics& M);

}  // namespace qv
