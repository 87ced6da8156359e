#pragma once
// The drop shadow of a floating bar window in the flat style, as geometry: up to five narrow
// parts along the right and bottom edges of the window and of the link it was opened from, so
// that link and menu cast one joined shadow. With translucent windows the parts are gradients
// ShadowSize 4 wide; otherwise solid 2-pixel strips in the button-shadow colour. The window side
// shows each part as a frameless top-level window that takes no input.
#include <cstdint>
#include <functional>
#include <vector>

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

// Which ends of a part fade out.
enum ShadowCorner : std::uint8_t { scFadeLeft = 1, scFadeRight = 2, scFadeTop = 4 };
using ShadowCorners = std::uint8_t;

// Horizontal: below an edge, fading along y; vertical: right of an edge, fading along x.
enum class ShadowPartKind : std::uint8_t { Horizontal, Vertical };

struct TuxBarShadowPart {
    TRect Bounds;  // screen coordinates
    ShadowCorners Corners = 0;
    ShadowPartKind Kind = ShadowPartKind::Horizontal;
    bool operator==(const TuxBarShadowPart&) const = default;
};

// Translucent parts need per-pixel alpha windows and more than 256 colours.
bool ShadowTransparent(bool TranslucentWindows, int BitsPerPixel);
int ShadowSizeFor(bool Transparent);  // 4 or 2

// The parts for a link rectangle (empty: not opened from a link) and a window rectangle.
// Horizontal tells whether the two lie one above the other (or there is no link); a menu above
// or to the left of its link casts the same shadows as one below or to the right.
struct ShadowGeometry {
    bool Horizontal = true;
    std::vector<TuxBarShadowPart> Parts;
};
ShadowGeometry ShadowParts(TRect Link, TRect Window, int ShadowSize);

// A part has something to show: a non-empty rectangle, and at least S each way when it fades.
bool ShadowPartValid(const TuxBarShadowPart& Part, int ShadowSize);
// The alpha of each pixel, row by row (Width x Height): 15 per pixel from the far side, so with
// S = 4 the lines read 60, 45, 30, 15 outwards; at a fading end the S x S corner is scaled by
// (i + 1) / (S + 1). Empty for a part that is not valid.
std::vector<std::uint8_t> ShadowAlpha(const TuxBarShadowPart& Part, int ShadowSize);

// Whether a bar window casts a shadow now: flat style, floating, visible, and a menu not while
// its opening animation runs.
bool IsShadowVisible(TuxBarManagerStyle Style, bool Floating, bool Visible, bool Animating);

// The shadow a bar window owns: the rectangles it was given and the parts built for them.
// OnPartsChanged runs after every rebuild and every change of Visible (the window side makes,
// shows and hides its part windows there).
class TuxBarShadow {
public:
    explicit TuxBarShadow(bool Transparent) : transparent_(Transparent) {}
    bool Transparent() const { return transparent_; }
    int ShadowSize() const { return ShadowSizeFor(transparent_); }
    // Stores the rectangles and rebuilds the parts.
    void SetBounds(TRect Link, TRect Window);
    void Refresh();
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool Horizontal() const { return horizontal_; }
    TRect LinkRect() const { return link_; }
    TRect WindowRect() const { return window_; }
    const std::vector<TuxBarShadowPart>& Parts() const { return parts_; }
    std::function<void(TuxBarShadow&)> OnPartsChanged;

private:
    bool transparent_;
    bool horizontal_ = true;
    bool visible_ = false;
    TRect link_, window_;
    std::vector<TuxBarShadowPart> parts_;
};

// The link's rectangle a bar window hands to its shadow: the rectangle when it touches the
// window (shares an edge line and overlaps it along that edge), else an empty one.
TRect ShadowLinkRect(TRect Link, TRect Window);

}  // namespace qv
