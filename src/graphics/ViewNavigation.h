#pragma once
// Moving the displayed window of the current view without the mouse's rubber band: zoom out to
// the full range, back to the previous window, one degree right or left, the mouse wheel and the
// anchor-scan list's top row; and the display switches of the main window's toggle actions. Each
// changes the document only and tells the window what to do next.
#include <cstdint>

#include "document/Document.h"
#include "graphics/ViewModel.h"

namespace qv {

struct NavigationResult {
    bool Redraw = false;
    // The anchor-scan list's top row to show (1-based); 0: leave it.
    std::int32_t AnchorTopRow = 0;
};

// "Zoom Out": the full range of the view; the shown window becomes the previous one. Only with
// scan data or in the pattern view; the isolines view resets its chart itself.
NavigationResult ZoomOut(Document& doc);
// "Zoom Previous": the stored window, clamped to the full range, is exchanged with the shown one,
// so that a second call returns.
NavigationResult ZoomPrevious(Document& doc);
// The window shifted by one degree (Right: towards larger angles), keeping its width and
// stopping at the end of the full range.
NavigationResult ScrollBy1Degree(Document& doc, bool Right);
inline NavigationResult ScrollRight(Document& doc) { return ScrollBy1Degree(doc, true); }
inline NavigationResult ScrollLeft(Document& doc) { return ScrollBy1Degree(doc, false); }
// The anchor-scan list's top row after the horizontal bar moved the window (the multi-scan views
// follow the working scan's ADDON3D, the others its ADDON).
std::int32_t AnchorRowOfWindow(const Document& doc);

// The amount by which one wheel turn of Delta moves the horizontal bar: Delta * 0.4 points in the
// analyze view (when it shows less than the whole scan) and the multi-scan views (when they show
// less than their full range), Delta * 0.01 degrees in the pattern view (with a visible pattern);
// 0 when the view shows its full range or has no bar.
double WheelScrollStep(const Document& doc, std::int32_t Delta);
// The bar position after a wheel turn: Round(Position + Step) within Minimum..Maximum.
std::int32_t WheelScrollPosition(std::int32_t Position, double Step, std::int32_t Minimum, std::int32_t Maximum);

// The anchor-scan list's top row moved to TopRow (1-based) by the user: the working scan's window
// starts at that point, keeping its point count and staying on the scan. Ignored while the
// program itself moves the list (Syncing), while scroll events are off, and when the whole scan
// is shown. True when the window changed.
bool AnchorScanGridTopRowChanged(Document& doc, std::int32_t TopRow, bool Syncing, bool ScrollEventsEnabled);

// Display toggles; each marks what it changes and the caller redraws.
void ToggleLineType(Document& doc);      // LINE, modified
void ToggleMaximumScale(Document& doc);  // SCALE, modified
void Toggle3DTransparent(Document& doc); // 3DSOLID

}  // namespace qv
