#pragma once
// The strip above each docked pane of the document window's dock site, as numbers: the room it
// takes off the pane (AdjustDockRect), what is painted in it (PaintDockFrame) and what a mouse
// position in it hits. The Qt dock site paints these shapes and measures the caption's width.
//
// The strip is 12 pixels deep, at the top of the pane, or at its left when the dock site is
// aligned to the top or bottom of its parent. The main graphics has no strip.
#include <optional>
#include <vector>

#include "core/Rect.h"

namespace qv {

inline constexpr int kDockStripSize = 12;

// The pane's rectangle without its strip (unchanged for a pane without one).
TRect AdjustDockRect(TRect rect, bool noGrabber, bool siteAlignedTopOrBottom);

struct DockFrameInput {
    bool NoGrabber = false;               // the main graphics
    bool SiteAlignedTopOrBottom = false;  // strip at the left
    bool IsPanel = true;                  // a panel has a caption bar
    int CaptionTextWidth = 0;             // the caption's width in the bold font
    bool FocusInside = false;             // a control inside the pane has the input focus
    bool ShowGrabber = true;              // the panes are unlocked
};

// One stroke of a raised grabber bar, in the button-highlight or the button-shadow colour.
struct DockFrameStroke {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Highlight = false;
    bool operator==(const DockFrameStroke&) const = default;
};

struct DockFrame {
    bool Painted = false;
    std::optional<TRect> CaptionBar;  // painted as a small caption with the panel's own text, bold
    bool CaptionActive = false;       // in active colours
    std::vector<DockFrameStroke> Grabber;
    TRect CloseGlyph{};               // 10 x 10
};

// `rect` is the pane's rectangle together with its strip.
DockFrame PaintDockFrame(TRect rect, const DockFrameInput& input);

// The strokes of one raised grabber bar from (x1, y1) to (x2, y2).
std::vector<DockFrameStroke> GrabberBar(int x1, int y1, int x2, int y2);

enum class DockStripHit { None, Strip, CloseGlyph };
// What (x, y) hits in the strip of a pane whose rectangle with its strip is `rect`.
DockStripHit HitDockStrip(TRect rect, int x, int y, bool noGrabber, bool siteAlignedTopOrBottom);

}  // namespace qv
