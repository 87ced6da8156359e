#pragma once
// Switching the main view of a document: each view keeps its own x window (the analyze view the
// working scan's STARTPOSITION..ENDPOSITION, the multi-scan views MultiXStart..MultiXEnd, the
// pattern view TMIN..TMAX), so a switch carries the window over and the user keeps looking at the
// same angular range. The window widgets (cursors, tabs, the anchor-scan list) act on the result.
#include <cstdint>

#include "document/Document.h"

namespace qv {

// The 2D, 3D and compare views: the views that show several scans over one x window.
inline bool IsMultiScanView(std::uint8_t m) { return m == kView2D || m == kView3D || m == kViewCompare; }

struct ViewSwitchResult {
    // The mode changed (false: the view was already shown; the zoom-previous window is kept).
    bool Changed = false;
    // The view must be painted again (false only when the analyze view was already shown).
    bool Redraw = false;
    // The anchor-scan list's top row to show (1-based); 0: leave the list alone.
    std::int32_t AnchorTopRow = 0;
};

// Switches doc to main view To (analyze, 2D, 3D, pattern or compare) and carries the x window
// over from the view shown before. The analyze, 2D and pattern switches turn zoom mode on; the
// analyze and pattern switches mark the document modified. Entering the isolines view is not
// done here (its own switch checks the scans first); leaving it gives the full ranges.
ViewSwitchResult SwitchView(Document& doc, std::uint8_t To);

// The main view a stored document opens in: a mode without a painter (0, or anything outside
// 1..6) opens as the analyze view.
std::uint8_t PaintableMainView(std::uint8_t Stored);

// Every scan's NOOFDATA3D and ADDON3D for the multi-scan window, each on its own grid.
void RealignScans(Document& doc);

}  // namespace qv
