#pragma once
// The row layout and the size questions of a toolbar window, as plain functions of the sizes of
// its item controls. The window fills a BarLayoutBar and one BarLayoutLink per visible link (in
// link order), calls these functions, and writes the results back: each link's rectangle and row
// thickness, each control's RowBreak and LastInRow, and the window's HasHiddenLinks.
//
// Orientation: docked at the top or bottom, and floating, a bar is horizontal; docked left or right
// it is vertical. A bar is multi-row when it floats or its MultiLine is set. Length is the extent
// along the bar, thickness the extent across it. Link sizes are screen sizes (Width x Height) as
// the controls report them for the orientation asked about: the caller measures its controls for
// that orientation before asking a size question for another docking style.
#include <cstdint>
#include <span>

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

// Where a bar lies: floating or docked at one of the four sides (the order of the stored values).
enum class BarDock : std::uint8_t { None, Left, Top, Right, Bottom };

struct BarSize {
    int Width = 0, Height = 0;
    bool operator==(const BarSize&) const = default;
};

// The room a docked bar's mark takes at the end of the bar.
inline constexpr int BarMarkSize = 11;

// One visible link of the bar.
struct BarLayoutLink {
    // ---- Inputs
    int Width = 0;           // the control's width (GetRealWidth)
    int Height = 0;          // the control's height (GetRealHeight)
    bool BeginGroup = false;  // the link's BeginGroup
    TuxBarItemAlign Align = iaLeft;  // the control's EffectiveAlign
    int MinLength = 0;       // iaClient: the shortest length along the bar (0: its Width/Height)
    int RecentRank = -1;     // position in the collection's recency order; -1: not in it
    // ---- Input and output
    bool RowBreak = false;   // a new row begins here (set by CalcWrappedSize, read in multi-row mode)
    // ---- Outputs of CalcControlsPositions
    TRect Rect;              // client coordinates; empty when the link is not shown
    int RowThickness = 0;    // the thickness of the link's row
    bool LastInRow = false;  // the control ends a row
};

// The bar's own inputs, and the outputs that are not per link.
struct BarLayoutBar {
    BarDock DockingStyle = BarDock::Top;
    bool MultiLine = false;       // the bar's MultiLine (floating bars are always multi-row)
    int ClientWidth = 0, ClientHeight = 0;  // the window's current client size
    bool MarkExists = false;      // the window's MarkExists (a docked bar loses BarMarkSize)
    int SeparatorSize = 6;        // GetSeparatorSize: 6, 5 in the flat style
    // The system buttons of the main menu bar: three MDI buttons (3 x extent + 2) or a close button.
    bool ShowsSystemButtons = false;
    bool ThreeSystemButtons = true;
    int SystemButtonWidth = 0, SystemButtonHeight = 0;
    int EmptyBarWidth = 23, EmptyBarHeight = 22;  // the manager's size of a bar without links
    // The links use recently-used ordering and the manager is not designing: a single-row bar then
    // shows the most recently used links that fit.
    bool RecentOrdering = false;
    // How many of the most recently used links are shown (-1: all). The layout places only those.
    int RecentItemCount = -1;
    int FloatClientWidth = 0;
    int NonClientWidth = 0, NonClientHeight = 0;  // the window frame for the docking style asked
    int DockClientWidth = 0, DockClientHeight = 0;  // the dock site's client size
    bool WholeRow = false;
    // ---- Outputs
    // Set by CalcControlsPositions: an item aligned centre, right or client was followed by links.
    bool HasHiddenLinks = false;
    // Set by the single-row size questions with RecentOrdering: the count of recent links that fits
    // (-1: all fit). The caller decides whether to put it in force (RecentItemCount).
    int FittingRecentCount = -1;
};

bool IsHorizontalDock(BarDock Style);
bool IsMultiRow(const BarLayoutBar& Bar, BarDock Style);

// Places the shown links in the current client size: rectangles (others empty), row thickness,
// LastInRow, and in multi-row mode breaks at RowBreak; sets Bar.HasHiddenLinks.
void CalcControlsPositions(BarLayoutBar& Bar, std::span<BarLayoutLink> Links);

// Decides the row breaks (RowBreak) for an available Length along the bar (raised to the bar's
// minimum length), keeping groups together, and returns the size. It does not place the links:
// call CalcControlsPositions for that.
BarSize CalcWrappedSize(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Length);

// The narrowest width at which a floating bar's links wrap into no more than Rows rows (its
// widest when even that needs more): a floating bar whose buttons change size keeps its rows.
int CalcWidthForRows(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, int Rows);

int CalcMinWidth(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style);
int CalcMinHeight(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style);
int CalcMaxWidth(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style);
int CalcMaxHeight(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style);
BarSize CalcSizeForWidth(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Width);
BarSize CalcSizeForHeight(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Height);
// The window size, non-client frame included, for a docking style; then lays the links out.
BarSize CalcSizeForDockingStyle(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style);

}  // namespace qv
