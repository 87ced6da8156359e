/*
 * Turns the rectangles of a bar window and of the link it was opened from into shadow strips, and
 * strips into alpha values. ShadowLinkRect first drops a link that doesn't border the window,
 * since ShadowParts relies on the two sharing an edge. TuxBarShadow stores both rectangles,
 * rebuilds its strips through ShadowParts and reports through OnPartsChanged. ShadowPartValid and
 * ShadowAlpha then work on one strip at a time, with the same S that built it.
 */
#include "bars/BarShadow.h"

#include <algorithm>
#include <utility>

#include "bars/BarRect.h"

namespace qv {

bool ShadowTransparent(bool TranslucentWindows, int BitsPerPixel) { return TranslucentWindows && BitsPerPixel > 8; }

int ShadowSizeFor(bool Transparent) { return Transparent ? 4 : 2; }

ShadowGeometry ShadowParts(TRect A, TRect B, int S) {
    ShadowGeometry g;
    const bool noLink = RectEmpty(A);
    // A non-empty link that shares no horizontal edge line with the window is taken to lie beside
    // it.
    g.Horizontal = noLink || A.Bottom == B.Top || A.Top == B.Bottom;
    // Afterwards the first rectangle lies above, or to the left of, the second.
    if (!noLink && ((g.Horizontal && A.Top == B.Bottom) || (!g.Horizontal && A.Left == B.Right))) std::swap(A, B);
    auto add = [&](int L, int T, int R, int Bt, ShadowPartKind Kind, ShadowCorners Corners) {
        g.Parts.push_back({{L, T, R, Bt}, Corners, Kind});
    };
    constexpr auto H = ShadowPartKind::Horizontal;
    constexpr auto V = ShadowPartKind::Vertical;
    const ShadowCorners both = scFadeLeft | scFadeRight;
    // After the swap A may be the window and B the link. With S = 4, link {10,0,60,20} and window
    // {10,20,110,120} give three strips: {60,4,64,20}, {14,120,114,124} and {110,24,114,120}.
    if (g.Horizontal) {
        if (!noLink) add(A.Right, A.Top + S, A.Right + S, A.Bottom, V, scFadeTop);
        add(B.Left + S, B.Bottom, B.Right + S, B.Bottom + S, H, both);
        if (!noLink) {
            if (A.Left + S < B.Left) add(A.Left + S, A.Bottom, B.Left, A.Bottom + S, H, scFadeLeft);
            if (B.Right < A.Right) add(B.Right, A.Bottom, A.Right + S, A.Bottom + S, H, scFadeRight);
        }
        if (noLink || A.Right < B.Right) add(B.Right, B.Top + S, B.Right + S, B.Bottom, V, scFadeTop);
        else add(B.Right, B.Top, B.Right + S, B.Bottom, V, 0);  // continues the link's shadow
    } else {
        add(B.Right, B.Top + S, B.Right + S, B.Bottom, V, scFadeTop);
        if (A.Top + S < B.Top) add(A.Right, A.Top + S, A.Right + S, B.Top, V, scFadeTop);
        if (B.Bottom < A.Bottom) {
            add(A.Left + S, A.Bottom, A.Right + S, A.Bottom + S, H, both);
            add(A.Right, B.Bottom, A.Right + S, A.Bottom, V, 0);
        } else {
            // This strip stops at A.Right because B begins there and covers the rest.
            add(A.Left + S, A.Bottom, A.Right, A.Bottom + S, H, scFadeLeft);
        }
        if (A.Bottom < B.Bottom) add(B.Left + S, B.Bottom, B.Right + S, B.Bottom + S, H, both);
        else add(B.Left, B.Bottom, B.Right + S, B.Bottom + S, H, scFadeRight);
    }
    return g;
}

bool ShadowPartValid(const TuxBarShadowPart& Part, int S) {
    // Strips without fading ends have no minimum size, as no S x S corner has to fit in them.
    if (RectEmpty(Part.Bounds)) return false;
    if (Part.Corners == 0) return true;
    return Part.Bounds.Right - Part.Bounds.Left >= S && Part.Bounds.Bottom - Part.Bounds.Top >= S;
}

std::vector<std::uint8_t> ShadowAlpha(const TuxBarShadowPart& Part, int S) {
    if (!ShadowPartValid(Part, S)) return {};
    const int w = Part.Bounds.Right - Part.Bounds.Left, h = Part.Bounds.Bottom - Part.Bounds.Top;
    const bool horizontal = Part.Kind == ShadowPartKind::Horizontal;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The cap matters from 18 lines off the far side: 15 * 18 = 270 would not fit in a
            // byte.
            int a = std::min(255, 15 * (horizontal ? h - y : w - x));
            if (horizontal && y < S) {
                // With S = 4 a value of 60 at x = 0 becomes 60 * 1 / 5 = 12. On a strip narrower
                // than 2 * S both ends can scale the same pixel, one after the other.
                if ((Part.Corners & scFadeLeft) != 0 && x < S) a = MulDiv(a, x + 1, S + 1);
                if ((Part.Corners & scFadeRight) != 0 && w - 1 - x < S) a = MulDiv(a, w - x, S + 1);
            } else if (!horizontal && x < S && (Part.Corners & scFadeTop) != 0 && y < S) {
                a = MulDiv(a, y + 1, S + 1);
            }
            alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(a);
        }
    }
    return alpha;
}

bool IsShadowVisible(TuxBarManagerStyle Style, bool Floating, bool Visible, bool Animating) {
    return Style == bmsFlat && Floating && Visible && !Animating;
}

void TuxBarShadow::SetBounds(TRect Link, TRect Window) {
    link_ = Link;
    window_ = Window;
    Refresh();
}

void TuxBarShadow::Refresh() {
    ShadowGeometry g = ShadowParts(link_, window_, ShadowSize());
    horizontal_ = g.Horizontal;
    parts_ = std::move(g.Parts);
    // Runs last, so that a listener reads the new parts and direction.
    if (OnPartsChanged) OnPartsChanged(*this);
}

void TuxBarShadow::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    if (OnPartsChanged) OnPartsChanged(*this);
}

TRect ShadowLinkRect(TRect Link, TRect Window) {
    if (RectEmpty(Link) || RectEmpty(Window)) return {};
    // The comparisons are strict, so rectangles that meet just at a corner don't count as
    // touching.
    const bool overlapX = Link.Left < Window.Right && Window.Left < Link.Right;
    const bool overlapY = Link.Top < Window.Bottom && Window.Top < Link.Bottom;
    const bool stacked = (Link.Bottom == Window.Top || Link.Top == Window.Bottom) && overlapX;
    const bool beside = (Link.Right == Window.Left || Link.Left == Window.Right) && overlapY;
    return stacked || beside ? Link : TRect{};
}

}  // namespace qv
