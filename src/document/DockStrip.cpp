/*
 * Pure geometry for the strip on a docked pane: integers go in, rectangles and strokes come out,
 * and no state is kept between calls. The painting function builds its grabber from GrabberBar
 * strokes and places the close glyph. The hit test asks that same function for the glyph, so what
 * is drawn and what can be clicked stay together.
 */
#include "document/DockStrip.h"

namespace qv {

namespace {
constexpr int kGlyph = 10;
// Left and top edges count as inside, right and bottom edges do not: a glyph from 89 to 99 takes x
// = 89 to 98.
bool Inside(const TRect& r, int x, int y) { return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom; }
}  // namespace

TRect AdjustDockRect(TRect rect, bool noGrabber, bool siteAlignedTopOrBottom) {
    if (noGrabber) return rect;
    // With the strip at the left, a pane {0, 0, 100, 50} becomes {12, 0, 100, 50}; with it at the
    // top, {0, 12, 100, 50}.
    if (siteAlignedTopOrBottom) rect.Left += kDockStripSize;
    else rect.Top += kDockStripSize;
    return rect;
}

std::vector<DockFrameStroke> GrabberBar(int x1, int y1, int x2, int y2) {
    // Highlight: from (x2, y1) to (x1, y1) to (x1, y2); shadow: on to (x2, y2) and (x2, y1 - 1).
    return {{x2, y1, x1, y1, true}, {x1, y1, x1, y2, true}, {x1, y2, x2, y2, false}, {x2, y2, x2, y1 - 1, false}};
}

DockFrame PaintDockFrame(TRect rect, const DockFrameInput& input) {
    DockFrame frame;
    if (input.NoGrabber) return frame;
    frame.Painted = true;
    auto addBar = [&](int x1, int y1, int x2, int y2) {
        for (const DockFrameStroke& s : GrabberBar(x1, y1, x2, y2)) frame.Grabber.push_back(s);
    };
    if (!input.SiteAlignedTopOrBottom) {
        int textWidth = 0;
        if (input.IsPanel) {
            textWidth = input.CaptionTextWidth + 3;
            frame.CaptionBar = TRect{rect.Left, rect.Top, rect.Right, rect.Top + 11};
            frame.CaptionActive = input.FocusInside;
        }
        if (input.ShowGrabber) {
            // The bars begin 2 pixels after the caption text and stop 3 pixels short of the close
            // glyph, which starts at Right - 11.
            addBar(rect.Left + textWidth + 2, rect.Top + 3, rect.Right - 14, rect.Top + 5);
            addBar(rect.Left + textWidth + 2, rect.Top + 6, rect.Right - 14, rect.Top + 8);
        }
        frame.CloseGlyph = TRect{rect.Right - 11, rect.Top + 1, rect.Right - 11 + kGlyph, rect.Top + 1 + kGlyph};
    } else {
        frame.CloseGlyph = TRect{rect.Left + 1, rect.Top + 1, rect.Left + 1 + kGlyph, rect.Top + 1 + kGlyph};
        if (input.ShowGrabber) {
            addBar(rect.Left + 3, rect.Top + 13, rect.Left + 5, rect.Bottom - 2);
            addBar(rect.Left + 6, rect.Top + 13, rect.Left + 8, rect.Bottom - 2);
        }
    }
    return frame;
}

DockStripHit HitDockStrip(TRect rect, int x, int y, bool noGrabber, bool siteAlignedTopOrBottom) {
    if (noGrabber) return DockStripHit::None;
    const TRect strip = siteAlignedTopOrBottom ? TRect{rect.Left, rect.Top, rect.Left + kDockStripSize, rect.Bottom}
                                               : TRect{rect.Left, rect.Top, rect.Right, rect.Top + kDockStripSize};
    if (!Inside(strip, x, y)) return DockStripHit::None;
    // The defaults of the other inputs will do, because the glyph's place depends on the rectangle
    // and the alignment alone. If it ever depends on the caption or the focus, those must be
    // passed in here too.
    DockFrameInput input;
    input.SiteAlignedTopOrBottom = siteAlignedTopOrBottom;
    if (Inside(PaintDockFrame(rect, input).CloseGlyph, x, y)) return DockStripHit::CloseGlyph;
    return DockStripHit::Strip;
}

}  // namespace qv
