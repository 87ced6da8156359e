#pragma once
// Dock sites as geometry: a site holds docked bar windows in rows (rows of columns, one column per
// window), inserts, removes and moves them, lays the rows out, sizes itself to them and answers
// the hit tests of a bar drag (dock zone, row bands, column position). The Qt dock-site widget
// sets Bounds and follows the thickness AdjustSize gives; everything here is numbers.
//
// Along is the direction of a row (x on horizontal dsTop/dsBottom sites, y on vertical ones),
// across the other one. Near sites are dsLeft and dsTop, far sites dsRight and dsBottom.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/Bars.h"

namespace qv {

// One docked window in a row, with its stored position along the row (client coordinates) and
// what the last layout gave it.
struct BarDockColumn {
    TuxBarWindow* Window = nullptr;
    BarPoint Pos;
    int Position = 0, Length = 0, Thickness = 0;
    bool Truncated = false;
};

struct BarDockRow {
    std::vector<std::unique_ptr<BarDockColumn>> Columns;
};

// Where a point would put a dragged bar.
struct BarRowHit {
    int Row = 0;
    bool NewRow = false;
    bool operator==(const BarRowHit&) const = default;
};

// A band across a site [Start, End).
struct BarBand {
    int Start = 0, End = 0;
    bool operator==(const BarBand&) const = default;
};

class TuxDockControl {
public:
    // An edge site of the style (dsLeft .. dsBottom), or with dsNone a site placed anywhere whose
    // docking style follows Align.
    TuxDockControl(TuxBars& Bars, TuxBarDockingStyle EdgeStyle);
    virtual ~TuxDockControl();
    TuxDockControl(const TuxDockControl&) = delete;
    TuxDockControl& operator=(const TuxDockControl&) = delete;

    TuxBars& Bars() const { return *bars_; }
    std::string Name;
    // The style of a site that is not an edge site (dalTop gives dsTop and so on). A new value
    // reaches the bars docked in the site at once: each takes the new docking style and lays its
    // links out again, and the site places its rows anew.
    TuxBarDockingStyle Align() const { return align_; }
    void SetAlign(TuxBarDockingStyle Value);
    bool AllowDocking = true;
    // The site and its parents are visible and enabled (it can take the focus).
    bool CanFocus = true;
    // The sunken border: the site's own while UseOwnSunkenBorder (set by SetSunkenBorder), else
    // the manager's SunkenBorder.
    bool UseOwnSunkenBorder() const { return useOwnSunkenBorder_; }
    // On: the border the site shows now becomes its own, so nothing changes on the screen. Off:
    // the manager's border again; the frame is recalculated when that one differs.
    void SetUseOwnSunkenBorder(bool Value);
    void SetSunkenBorder(bool Value);
    bool GetSunkenBorder() const;
    // The background: the site's own colour while UseOwnColor, else the manager's dock colour
    // (the owner window's colour, given, while AutoDockColor). The site's own colour is either
    // its parent's (ParentColor, as at creation) or Color. Setting either (unless the bars are
    // being loaded) switches UseOwnColor on; switching UseOwnColor on keeps what the site shows,
    // switching it off takes the manager's again.
    bool UseOwnColor() const { return useOwnColor_; }
    void SetUseOwnColor(bool Value);
    bool ParentColor() const;
    // Off keeps the parent's colour as the site's own colour (ParentWindowColour gives it).
    void SetParentColor(bool Value);
    BarRgb OwnColor() const { return ownColor_; }
    // Switches ParentColor off.
    void SetColor(BarRgb Value);
    BarRgb Colour(BarRgb OwnerColour) const;
    // The manager's dock colour changed: the site shows it (nothing while it has its own).
    void UpdateColor();
    // The colour of the window the site lies in, as it is now (set by the site's widget).
    std::function<BarRgb()> ParentWindowColour;

    // ---- Empty size: the thickness of a site placed anywhere while it holds no bar. In the
    // designer 3, so that the site can be seen and picked, unless AllowZeroSizeInDesignTime; at
    // run time 0. An edge site without bars has no thickness.
    int EmptySize() const;
    bool AllowZeroSizeInDesignTime() const { return allowZeroSizeInDesignTime_; }
    void SetAllowZeroSizeInDesignTime(bool Value);
    // The site's window took a new size: a placed site without rows goes back to its empty size
    // (not while the bars are loaded).
    void SizeChanged();
    // The border changed: the docked windows recalculate their frames, the rows are placed again
    // and the site repaints.
    void RecalcFrame();
    // The site's widget repaints (its colour or border changed).
    std::function<void()> OnRepaint;
    // Whether the site lies inside the window (a bar can never dock into a site it contains).
    std::function<bool(const TuxBarWindow&)> LiesInside;
    // The whole site window on the screen (the border included).
    TRect Bounds;

    TuxBarDockingStyle DockingStyle() const { return edgeStyle_ != dsNone ? edgeStyle_ : align_; }
    bool IsEdgeSite() const { return edgeStyle_ != dsNone; }
    bool IsHorizontal() const { return DockingStyle() == dsTop || DockingStyle() == dsBottom; }
    bool IsVertical() const { return !IsHorizontal(); }
    bool IsNearSite() const { return DockingStyle() == dsLeft || DockingStyle() == dsTop; }
    // AllowDocking, and never a bar whose window holds the site.
    virtual bool CanDock(const TuxBar& Bar) const;

    // ---- Client area
    int BorderWidth() const { return GetSunkenBorder() ? 1 : 0; }
    int ClientWidth() const;
    int ClientHeight() const;
    // The client length along the rows.
    int ClientLength() const { return IsHorizontal() ? ClientWidth() : ClientHeight(); }
    BarPoint ScreenToClient(BarPoint P) const;
    BarPoint ClientToScreen(BarPoint P) const;

    // ---- Rows
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const BarDockRow& Rows(int Index) const { return *rows_.at(static_cast<std::size_t>(Index)); }
    // The row and column of a window; Row -1 when the site does not hold it.
    struct Place {
        int Row = -1, Column = -1;
    };
    Place Find(const TuxBarWindow& Window) const;
    BarDockColumn* ColumnOf(const TuxBarWindow& Window) const;
    int RowThickness(int Row) const;
    // Across: row r starts at the sum of the thicknesses before it; along: the whole client
    // length. Empty for a row outside the rows. While a drag runs, rows of a far site are placed
    // from the far edge backwards.
    TRect GetRowRect(int Row) const;
    // The sum of the row thicknesses. A placed site: while the bars are loaded its current
    // client thickness, and its empty size when it has no rows.
    int RowsSize() const;
    // RowsSize, plus 2 when above 0 with a sunken border.
    int TotalSize() const;
    BarBand GetRowBand(int Row, int Part) const;
    BarRowHit RowAtPoint(BarPoint Screen) const;
    int ColumnAtPoint(int Row, BarPoint Screen) const;
    BarPoint GetRowPoint(int Row, bool OneOnRow, BarPoint Screen) const;
    // The bounds widened by the dock zone on the left and right, and on horizontal sites also at
    // the top and bottom.
    TRect GetDockZone() const;

    // ---- Changes
    void InsertBar(TuxBarWindow& Window, BarPoint Screen, bool Relayout);
    void RemoveBar(TuxBarWindow& Window, bool Relayout);
    void MoveBar(TuxBarWindow& Window, BarPoint Screen);
    void StoreBarPositions();
    // Rows without columns go (those made for stored row numbers that no bar filled).
    void DropEmptyRows();
    void LayoutRows();
    // The thickness becomes TotalSize; a dsRight site keeps its right edge, a dsBottom site its
    // bottom edge.
    void AdjustSize();
    // LayoutRows and AdjustSize, unless the manager's update lock is set.
    void UpdateDock();
    // Each docked bar that is not being placed or dragged stores its current place.
    void StoreBarPlaces();
    // Runs when AdjustSize changed the bounds (the widget follows).
    std::function<void()> OnBoundsChanged;

private:
    // The manager's colour as the site's own values (what it shows while it has none of its own).
    void TakeManagersColour();

    TuxBarDockingStyle align_ = dsTop;
    bool ownSunkenBorder_ = false;
    bool useOwnSunkenBorder_ = false;
    bool useOwnColor_ = false;
    bool parentColor_ = true;
    bool allowZeroSizeInDesignTime_ = false;
    BarRgb ownColor_{255, 255, 255};
    void Repaint() const {
        if (OnRepaint) OnRepaint();
    }
    int Across(BarPoint ClientPoint) const { return IsHorizontal() ? ClientPoint.Y : ClientPoint.X; }
    int Along(BarPoint ClientPoint) const { return IsHorizontal() ? ClientPoint.X : ClientPoint.Y; }
    int NonClientAlong(const TuxBarWindow& W) const;
    int NonClientAcross(const TuxBarWindow& W) const;
    BarSize SizeAt(TuxBarWindow& W, int Length) const;
    int FullAcross(TuxBarWindow& W) const;
    void LayoutRow(BarDockRow& Row);

    TuxBars* bars_;
    TuxBarDockingStyle edgeStyle_;
    std::vector<std::unique_ptr<BarDockRow>> rows_;
};

}  // namespace qv
