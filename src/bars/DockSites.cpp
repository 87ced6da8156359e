/*
 * Arranges docked bar windows in the rows of a dock site and fits the site's thickness to them.
 * InsertBar asks RowAtPoint and ColumnAtPoint where a dropped bar belongs, keeps the wished place
 * in the column's Pos and calls UpdateDock. That runs LayoutRows, AdjustSize and StoreBarPlaces in
 * this order, because the thickness is summed from the window bounds the layout has just written.
 * Pos is what a bar asks for; Position, Length and Thickness are what LayoutRow grants. While the
 * bars are loading, layout and storing are skipped, so rows can fill up one bar at a time.
 */
#include "bars/DockSites.h"

#include <algorithm>

#include "bars/BarManager.h"

namespace qv {

TuxDockControl::TuxDockControl(TuxBars& Bars, TuxBarDockingStyle EdgeStyle) : bars_(&Bars), edgeStyle_(EdgeStyle) {}

TuxDockControl::~TuxDockControl() = default;

// A site smaller than its two border lines has a client size of 0, so the layout never gets a
// negative length.
int TuxDockControl::ClientWidth() const { return std::max(Bounds.Right - Bounds.Left - 2 * BorderWidth(), 0); }

int TuxDockControl::ClientHeight() const { return std::max(Bounds.Bottom - Bounds.Top - 2 * BorderWidth(), 0); }

BarPoint TuxDockControl::ScreenToClient(BarPoint P) const {
    return {P.X - Bounds.Left - BorderWidth(), P.Y - Bounds.Top - BorderWidth()};
}

BarPoint TuxDockControl::ClientToScreen(BarPoint P) const {
    return {P.X + Bounds.Left + BorderWidth(), P.Y + Bounds.Top + BorderWidth()};
}

TuxDockControl::Place TuxDockControl::Find(const TuxBarWindow& Window) const {
    for (int r = 0; r < RowCount(); ++r) {
        const auto& cols = rows_[static_cast<std::size_t>(r)]->Columns;
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (cols[c]->Window == &Window) return {r, static_cast<int>(c)};
    }
    return {};
}

BarDockColumn* TuxDockControl::ColumnOf(const TuxBarWindow& Window) const {
    const Place p = Find(Window);
    return p.Row < 0 ? nullptr : rows_[static_cast<std::size_t>(p.Row)]->Columns[static_cast<std::size_t>(p.Column)].get();
}

// Measured from the windows' Bounds, not from the columns' Thickness, so until LayoutRows has run
// it still tells the sizes of the previous placement.
int TuxDockControl::RowThickness(int Row) const {
    if (Row < 0 || Row >= RowCount()) return 0;
    int t = 0;
    for (const auto& c : rows_[static_cast<std::size_t>(Row)]->Columns) {
        const TRect& b = c->Window->Bounds;
        t = std::max(t, IsHorizontal() ? b.Bottom - b.Top : b.Right - b.Left);
    }
    return t;
}

TRect TuxDockControl::GetRowRect(int Row) const {
    if (Row < 0 || Row >= RowCount()) return {};
    int start = 0;
    const int thick = RowThickness(Row);
    // With rows 20 and 25 thick in a client height of 60, a drag over a dsBottom site finds row 1
    // at 35 to 60 and row 0 at 15 to 35; counted from the near edge they would be at 20 to 45 and
    // 0 to 20.
    if (!IsNearSite() && bars_->Dragging) {
        int end = IsHorizontal() ? ClientHeight() : ClientWidth();
        for (int r = RowCount() - 1; r > Row; --r) end -= RowThickness(r);
        start = end - thick;
    } else {
        for (int r = 0; r < Row; ++r) start += RowThickness(r);
    }
    const int length = ClientLength();
    return IsHorizontal() ? TRect{0, start, length, start + thick} : TRect{start, 0, start + thick, length};
}

int TuxDockControl::RowsSize() const {
    // LayoutRows does nothing during loading, so the window bounds cannot be summed yet and the
    // present size is kept.
    if (!IsEdgeSite() && bars_->Loading) return IsHorizontal() ? ClientHeight() : ClientWidth();
    int size = 0;
    for (int r = 0; r < RowCount(); ++r) size += RowThickness(r);
    if (size == 0 && !IsEdgeSite()) return EmptySize();
    return size;
}

int TuxDockControl::EmptySize() const {
    if (IsEdgeSite()) return 0;
    return bars_->Manager().Designing && !allowZeroSizeInDesignTime_ ? 3 : 0;
}

void TuxDockControl::SetAllowZeroSizeInDesignTime(bool Value) {
    if (Value == allowZeroSizeInDesignTime_) return;
    allowZeroSizeInDesignTime_ = Value;
    SizeChanged();
}

// Comes to rest even when OnBoundsChanged leads back here: AdjustSize returns before the callback
// once the bounds already match.
void TuxDockControl::SizeChanged() {
    if (IsEdgeSite() || bars_->Loading || RowCount() > 0) return;
    AdjustSize();
}

int TuxDockControl::TotalSize() const {
    const int size = RowsSize();
    return size > 0 && GetSunkenBorder() ? size + 2 : size;
}

void TuxDockControl::SetSunkenBorder(bool Value) {
    // Setting the value already shown must still make it the site's own, hence the test of the
    // flag; the frame is redone only if the visible border changes.
    if (Value == GetSunkenBorder() && useOwnSunkenBorder_) return;
    const bool changed = Value != GetSunkenBorder();
    ownSunkenBorder_ = Value;
    useOwnSunkenBorder_ = true;
    if (changed) RecalcFrame();
}

void TuxDockControl::SetUseOwnSunkenBorder(bool Value) {
    if (Value == useOwnSunkenBorder_) return;
    // Read before the flag flips, since GetSunkenBorder picks its source by that flag.
    const bool shown = GetSunkenBorder();
    useOwnSunkenBorder_ = Value;
    if (Value) ownSunkenBorder_ = shown;
    else if (bars_->Manager().SunkenBorder() != shown) RecalcFrame();
}

bool TuxDockControl::GetSunkenBorder() const {
    return useOwnSunkenBorder_ ? ownSunkenBorder_ : bars_->Manager().SunkenBorder();
}

BarRgb TuxDockControl::Colour(BarRgb OwnerColour) const {
    if (!useOwnColor_) return bars_->Manager().DockColor(OwnerColour);
    return parentColor_ ? OwnerColour : ownColor_;
}

// With AutoDockColor on there is no fixed colour to copy: ownColor_ keeps its old value, and
// parentColor_ makes Colour return the owner's.
void TuxDockControl::TakeManagersColour() {
    const TuxBarManager& m = bars_->Manager();
    parentColor_ = m.AutoDockColor();
    if (!parentColor_) ownColor_ = m.DockColor(ownColor_);
}

void TuxDockControl::SetUseOwnColor(bool Value) {
    if (Value == useOwnColor_) return;
    if (!Value) {
        // The flag has to be cleared first, as UpdateColor returns at once while it is set.
        useOwnColor_ = false;
        UpdateColor();
        return;
    }
    // What the site shows becomes its own (values read from a stored form are its own already).
    if (!bars_->Loading) TakeManagersColour();
    useOwnColor_ = true;
}

bool TuxDockControl::ParentColor() const { return useOwnColor_ ? parentColor_ : bars_->Manager().AutoDockColor(); }

void TuxDockControl::SetParentColor(bool Value) {
    if (!bars_->Loading) {
        // Has to come before the next test, which reads the parentColor_ filled in here.
        if (!useOwnColor_) TakeManagersColour();
        // The parent's colour stays what the site shows.
        if (!Value && parentColor_ && ParentWindowColour) ownColor_ = ParentWindowColour();
        useOwnColor_ = true;
    }
    parentColor_ = Value;
    Repaint();
}

void TuxDockControl::SetColor(BarRgb Value) {
    ownColor_ = Value;
    parentColor_ = false;
    if (!bars_->Loading) useOwnColor_ = true;
    Repaint();
}

void TuxDockControl::UpdateColor() {
    if (useOwnColor_) return;
    TakeManagersColour();
    Repaint();
}

void TuxDockControl::RecalcFrame() {
    TuxBarManager& m = bars_->Manager();
    if (m.IsDestroying()) return;
    {
        // The windows redo their frames first; the rows are placed once, afterwards.
        const BarUpdateLock lock(m);
        for (auto& r : rows_)
            for (auto& c : r->Columns) {
                c->Window->RecalcFrame();
                c->Window->ApplyBounds();
            }
    }
    // The lock's scope must have ended by now: UpdateDock does nothing while the manager's
    // LockUpdate is set.
    UpdateDock();
    Repaint();
}

void TuxDockControl::SetAlign(TuxBarDockingStyle Value) {
    if (Value == align_) return;
    align_ = Value;
    if (IsEdgeSite()) return;  // an edge site keeps its edge
    {
        const BarUpdateLock lock(bars_->Manager());
        for (auto& r : rows_)
            for (auto& c : r->Columns) c->Window->SetDockingStyle(Value);
    }
    // A second pass, so that the frames are recalculated only after the windows have been given
    // the new style.
    for (auto& r : rows_)
        for (auto& c : r->Columns) c->Window->RecalcFrame();
    UpdateDock();
    Repaint();
}

bool TuxDockControl::CanDock(const TuxBar& Bar) const {
    if (!AllowDocking) return false;
    const TuxBarWindow* w = Bar.Control();
    return w == nullptr || !LiesInside || !LiesInside(*w);
}

// Cuts a row, or the zone-wide strip before or after the rows, into three parts. Part 1 is 5 wide
// and lies towards the site's own edge. With a DockZoneSize of 15, a row from 0 to 26 is cut at 5
// and 10 on a near site, at 16 and 21 on a far one. If a near row is only 8 thick, part 2 runs
// from 10 to 8, and RowAtPoint finds no point in it.
BarBand TuxDockControl::GetRowBand(int Row, int Part) const {
    const int zone = bars_->DockZoneSize;
    // The far edge of the client area across the rows. Near sites never use it, so the height
    // taken for dsLeft does not matter.
    const int c = DockingStyle() == dsRight ? ClientWidth() : ClientHeight();
    int start = 0, end = 0;
    if (Row >= 0 && Row < RowCount()) {
        const TRect r = GetRowRect(Row);
        start = IsHorizontal() ? r.Top : r.Left;
        end = IsHorizontal() ? r.Bottom : r.Right;
    } else if (Row < 0) {
        start = IsNearSite() ? -zone : c - RowsSize() - zone;
        end = start + zone;
    } else {
        start = IsNearSite() ? RowsSize() : c;
        end = start + zone;
    }
    const int d = IsNearSite() ? start + (zone - 5) / 2 : end - (zone - 5) / 2 - 5;
    switch (Part) {
        case 0:
            return {start, d};
        case 1:
            return {d, d + 5};
        default:
            return {d + 5, end};
    }
}

// The first band holding the point decides. Part 0 of row r joins row r, part 1 opens a new row at
// r + 1, part 2 joins r + 1. The strip before the rows can therefore give row -1, which InsertBar
// raises to 0, and a hit past the last row becomes a new row, as there is none to join.
BarRowHit TuxDockControl::RowAtPoint(BarPoint Screen) const {
    if (rows_.empty()) return {0, true};
    const int a = Across(ScreenToClient(Screen));
    for (int r = -1; r <= RowCount(); ++r)
        for (int part = 0; part < 3; ++part) {
            const BarBand b = GetRowBand(r, part);
            if (a < b.Start || a >= b.End) continue;
            BarRowHit hit = part == 0 ? BarRowHit{r, false} : BarRowHit{r + 1, part == 1};
            if (hit.Row >= RowCount()) hit.NewRow = true;
            return hit;
        }
    // No band holds the point: a new row goes before or after the existing ones.
    return {a < RowsSize() ? 0 : RowCount(), true};
}

// Finds the first column whose Pos is at or beyond the point; the new bar goes in front of it.
// With columns at 0, 80 and 200, a point at 90 gives 2 and a point at 80 gives 1. Beyond the last
// column the result is the column count, which is a valid insert position.
int TuxDockControl::ColumnAtPoint(int Row, BarPoint Screen) const {
    if (Row < 0 || Row >= RowCount()) return 0;
    const auto& cols = rows_[static_cast<std::size_t>(Row)]->Columns;
    if (cols.empty()) return 0;
    BarPoint p = ScreenToClient(Screen);
    TuxBarWindow* dragged = bars_->DraggedWindow;
    if (bars_->Dragging && dragged != nullptr && dragged->UpdateLock == 0) {
        // The comparison is meant for the start of the dragged window, not for the mouse, so the
        // grab distance along the row comes off.
        const BarPoint g = dragged->GetDragGrabPoint(DockingStyle());
        (IsHorizontal() ? p.X : p.Y) -= IsHorizontal() ? g.X : g.Y;
    }
    const int along = Along(p);
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (Along(cols[i]->Pos) >= along) return static_cast<int>(i);
    return static_cast<int>(cols.size());
}

// The reverse of RowAtPoint: gives a screen point, at the same place along the row, whose position
// across stands for the wanted row. For a bar alone on its row that is the middle of the new-row
// band before it. Past the last row no such band is needed, since RowAtPoint turns hits there into
// a new row anyway.
BarPoint TuxDockControl::GetRowPoint(int Row, bool OneOnRow, BarPoint Screen) const {
    BarPoint p = ScreenToClient(Screen);
    int across;
    if (OneOnRow && Row != RowCount()) {
        const BarBand b = GetRowBand(Row - 1, 1);
        across = (b.Start + b.End) / 2;
    } else {
        const BarBand b2 = GetRowBand(Row - 1, 2), b0 = GetRowBand(Row, 0);
        int s2 = b2.Start;
        // Part 2 of the row before may be much longer than part 0 of this row. Moving its start
        // makes the average fall exactly on b0.Start: parts 10 to 26 and 26 to 31 give s2 = 21 and
        // across = 26.
        if (b0.End - b0.Start < b0.Start - s2) s2 = b0.Start - (b0.End - b0.Start);
        across = (s2 + b0.End) / 2;
    }
    (IsHorizontal() ? p.Y : p.X) = across;
    return ClientToScreen(p);
}

TRect TuxDockControl::GetDockZone() const {
    const int zone = bars_->DockZoneSize;
    TRect r = Bounds;
    r.Left -= zone;
    r.Right += zone;
    if (IsHorizontal()) {
        r.Top -= zone;
        r.Bottom += zone;
    }
    return r;
}

// A window with UpdateLock above 0 is being put back: its bar supplies the row and OneOnRow, and
// Screen is its corner. Otherwise Screen is the mouse position, from which the drag offset and the
// grab point are subtracted to get the corner.
void TuxDockControl::InsertBar(TuxBarWindow& Window, BarPoint Screen, bool Relayout) {
    TuxBar& bar = Window.Bar();
    const bool updating = Window.UpdateLock > 0;
    int row = 0;
    bool newRow = false;
    if (updating) {
        row = bar.Row();
        newRow = bar.OneOnRow;
    } else {
        const BarRowHit hit = RowAtPoint(Screen);
        row = hit.Row;
        newRow = hit.NewRow;
    }
    if (bar.WholeRow()) newRow = true;
    const bool restoring = updating && bars_->Loading;
    row = std::max(row, 0);
    if (restoring) {
        // Restored bars keep their row numbers: empty rows are made up to the row. A row can
        // never lie beyond the number of bars, whatever a stored layout says.
        row = std::min(row, std::max(bars_->Count(), 1) - 1);
        while (RowCount() <= row) rows_.push_back(std::make_unique<BarDockRow>());
    } else {
        // On an empty site a row to be joined becomes -1 here and 0 on the next line; the test
        // against RowCount() then makes it a new row, so rows_ is not indexed while empty.
        row = std::min(row, newRow ? RowCount() : RowCount() - 1);
        row = std::max(row, 0);
    }
    if (row >= RowCount()) newRow = true;
    // A whole-row bar shares its row with no other bar. One aimed at such a row gets a new row at
    // that index and pushes the old one down. LayoutRow relies on this when it looks for WholeRow
    // in the first column only.
    auto holdsWholeRow = [&](const BarDockRow& r) {
        return std::any_of(r.Columns.begin(), r.Columns.end(),
                           [&](const auto& c) { return c->Window != &Window && c->Window->Bar().WholeRow(); });
    };
    if (!newRow && holdsWholeRow(*rows_[static_cast<std::size_t>(row)])) newRow = true;

    auto column = std::make_unique<BarDockColumn>();
    column->Window = &Window;
    // Taken before the unique_ptr is moved into the row; the column itself stays at the same
    // address when the vectors grow.
    BarDockColumn* col = column.get();
    if (newRow) {
        // A row already made for this number is filled instead of inserting another, which would
        // shift the rows after it away from their stored numbers. It is not filled if either side
        // needs the row for itself.
        const bool reuse = restoring && row < RowCount() && !holdsWholeRow(*rows_[static_cast<std::size_t>(row)]) &&
                           !(bar.WholeRow() && !rows_[static_cast<std::size_t>(row)]->Columns.empty());
        if (!reuse) rows_.insert(rows_.begin() + row, std::make_unique<BarDockRow>());
        rows_[static_cast<std::size_t>(row)]->Columns.push_back(std::move(column));
    } else {
        auto& cols = rows_[static_cast<std::size_t>(row)]->Columns;
        const int at = ColumnAtPoint(row, Screen);
        cols.insert(cols.begin() + at, std::move(column));
    }

    BarPoint p = Screen;
    if (!updating) {
        if (bars_->Dragging) {
            p.X -= bars_->DragOffset.X;
            p.Y -= bars_->DragOffset.Y;
        }
        const BarPoint g = Window.GetDragGrabPoint(Window.DockingStyle);
        p.X -= g.X;
        p.Y -= g.Y;
    }
    p = ScreenToClient(p);
    if (IsHorizontal())
        p.X = std::max(p.X, 0);
    else
        p.Y = std::max(p.Y, 0);
    col->Pos = p;
    if (!Relayout) return;
    if (!Window.Dragging) {
        const int w = Window.Bounds.Right - Window.Bounds.Left, h = Window.Bounds.Bottom - Window.Bounds.Top;
        // If an update lock makes UpdateDock return early, these bounds are what the last line
        // copies back, so the wished place survives.
        Window.Bounds = {p.X, p.Y, p.X + w, p.Y + h};
    }
    UpdateDock();
    if (!bars_->Loading) col->Pos = {Window.Bounds.Left, Window.Bounds.Top};
}

void TuxDockControl::RemoveBar(TuxBarWindow& Window, bool Relayout) {
    for (auto r = rows_.begin(); r != rows_.end(); ++r) {
        auto& cols = (*r)->Columns;
        auto c = std::find_if(cols.begin(), cols.end(), [&](const auto& col) { return col->Window == &Window; });
        if (c == cols.end()) continue;
        cols.erase(c);
        // Erasing the row invalidates r, so the loop has to end right after.
        if (cols.empty()) rows_.erase(r);
        break;
    }
    if (Relayout) UpdateDock();
}

// Removal skips the layout, and a row it empties is gone before InsertBar looks for the target, so
// row numbers there count the remaining rows only.
void TuxDockControl::MoveBar(TuxBarWindow& Window, BarPoint Screen) {
    RemoveBar(Window, false);
    InsertBar(Window, Screen, true);
}

// Turns the places last laid out into the new wishes, so a later layout no longer pulls the bars
// towards their earlier ones.
void TuxDockControl::StoreBarPositions() {
    for (auto& r : rows_)
        for (auto& c : r->Columns) c->Pos = {c->Window->Bounds.Left, c->Window->Bounds.Top};
}

void TuxDockControl::DropEmptyRows() {
    std::erase_if(rows_, [](const auto& r) { return r->Columns.empty(); });
}

int TuxDockControl::NonClientAlong(const TuxBarWindow& W) const {
    return IsHorizontal() ? W.Bar().NonClientWidth(DockingStyle()) : W.Bar().NonClientHeight(DockingStyle());
}

int TuxDockControl::NonClientAcross(const TuxBarWindow& W) const {
    return IsHorizontal() ? W.Bar().NonClientHeight(DockingStyle()) : W.Bar().NonClientWidth(DockingStyle());
}

// Length includes the window's non-client part, while the Calc methods take the inner length. A
// Length of 200 with 10 non-client gives 190, or 179 when links are hidden in bmsStandard.
BarSize TuxDockControl::SizeAt(TuxBarWindow& W, int Length) const {
    int inner = Length - NonClientAlong(W);
    if (W.HasHiddenLinks && bars_->Manager().Style() == bmsStandard) inner -= 11;
    return IsHorizontal() ? W.CalcSizeForWidth(inner) : W.CalcSizeForHeight(inner);
}

int TuxDockControl::FullAcross(TuxBarWindow& W) const {
    return IsHorizontal() ? W.CalcMaxHeight(DockingStyle()) : W.CalcMaxWidth(DockingStyle());
}

void TuxDockControl::LayoutRows() {
    if (rows_.empty() || bars_->Loading) return;
    int start = 0;
    for (auto& r : rows_) {
        // LayoutRow reads column 0, so it must not be given an empty row.
        if (r->Columns.empty()) continue;
        LayoutRow(*r);
        int thick = 0;
        for (auto& c : r->Columns) thick = std::max(thick, c->Thickness);
        for (auto& c : r->Columns) {
            TuxBarWindow& w = *c->Window;
            // The result is dropped; the call is repeated because LayoutRow may still change
            // Length after its own measuring.
            SizeAt(w, c->Length);
            const TRect b = IsHorizontal() ? TRect{c->Position, start, c->Position + c->Length, start + thick}
                                           : TRect{start, c->Position, start + thick, c->Position + c->Length};
            if (!(w.Bounds == b)) {
                w.Bounds = b;
                w.ApplyBounds();
            }
            w.CalcControlsPositions();
        }
        start += thick;
    }
}

// Needs at least one column. A whole-row bar gets the full length, a row whose full lengths do not
// fit is shortened, and otherwise bars keep their full length. The last two cases run from the
// last column to the first, each bar being bounded by the one after it.
void TuxDockControl::LayoutRow(BarDockRow& Row) {
    const int length = ClientLength();
    const TuxBarDockingStyle style = DockingStyle();
    const int n = static_cast<int>(Row.Columns.size());
    std::vector<int> mins(static_cast<std::size_t>(n)), maxs(static_cast<std::size_t>(n));
    std::vector<bool> wrap(static_cast<std::size_t>(n));
    long long sumMax = 0;
    for (int i = 0; i < n; ++i) {
        BarDockColumn& c = *Row.Columns[static_cast<std::size_t>(i)];
        TuxBarWindow& w = *c.Window;
        // Cleared before measuring: with the flag of an earlier layout, SizeAt would take 11 off a
        // bar that now fits.
        w.HasHiddenLinks = false;
        w.Bar().ItemLinks().SetRecentItemCount(-1);
        const int nc = NonClientAlong(w);
        int mn = (IsHorizontal() ? w.CalcMinWidth(style) : w.CalcMinHeight(style)) + nc;
        const int mx = (IsHorizontal() ? w.CalcMaxWidth(style) : w.CalcMaxHeight(style)) + nc;
        if (!w.MarkExists() && mn != mx) mn += 11;
        mins[static_cast<std::size_t>(i)] = mn;
        maxs[static_cast<std::size_t>(i)] = mx;
        wrap[static_cast<std::size_t>(i)] = w.IsMultiRow();
        sumMax += mx;
        c.Truncated = false;
    }
    // The least room the columns before i need; maxBefore is the most they can fill. Together they
    // bound where column i may start. The sums run in long long and are capped, so the cast to int
    // cannot overflow.
    auto minBefore = [&](int i) {
        long long s = 0;
        for (int k = 0; k < i; ++k) s += mins[static_cast<std::size_t>(k)];
        return static_cast<int>(std::min<long long>(s, 1 << 30));
    };
    auto maxBefore = [&](int i) {
        long long s = 0;
        for (int k = 0; k < i; ++k) s += maxs[static_cast<std::size_t>(k)];
        return static_cast<int>(std::min<long long>(s, 1 << 30));
    };
    auto across = [&](BarSize s) { return IsHorizontal() ? s.Height : s.Width; };
    auto col = [&](int i) -> BarDockColumn& { return *Row.Columns[static_cast<std::size_t>(i)]; };
    auto alongPos = [&](const BarDockColumn& c) { return Along(c.Pos); };

    BarDockColumn& first = col(0);
    if (first.Window->Bar().WholeRow()) {
        first.Position = 0;
        first.Length = std::max(length, mins[0]);
        first.Truncated = !wrap[0] && first.Length < maxs[0];
        first.Window->HasHiddenLinks = first.Truncated;
        first.Thickness = across(SizeAt(*first.Window, first.Length));
    } else if (sumMax > length) {
        // rest is the right or lower end still free. Length 300, two bars of 50 to 200 with Pos 0
        // and 150: the second wants 150, gets 300 - 150 = 150 and leaves rest at 150, which the
        // first then fills.
        int rest = length;
        for (int i = n - 1; i >= 0; --i) {
            BarDockColumn& c = col(i);
            TuxBarWindow& w = *c.Window;
            const std::size_t k = static_cast<std::size_t>(i);
            int wanted = std::min(std::max(alongPos(c), minBefore(i)), maxBefore(i));
            // The bar after the dragged one may start no later than where the dragged one ends at
            // full length. Its Pos is lowered as well, so it stays closed up in later layouts.
            if (i > 0 && bars_->Dragging && col(i - 1).Window == bars_->DraggedWindow) {
                const int limit = std::max(alongPos(col(i - 1)), minBefore(i - 1)) + maxs[k - 1];
                wanted = std::min(wanted, limit);
                if (limit < alongPos(c)) (IsHorizontal() ? c.Pos.X : c.Pos.Y) = limit;
            }
            const int free = rest - wanted;
            if (free < maxs[k]) {
                c.Truncated = !(wrap[k] || mins[k] == maxs[k]);
                c.Length = std::max(mins[k], free);
            } else {
                c.Length = maxs[k];
            }
            // The first column takes whatever is left, so a crowded row has no gap at its start.
            if (i == 0) c.Length = std::max(c.Length, rest);
            // Has to be set before SizeAt, which reads it.
            w.HasHiddenLinks = c.Truncated;
            c.Thickness = c.Truncated || wrap[k] ? across(SizeAt(w, c.Length)) : FullAcross(w);
            c.Position = std::min(std::max(rest - c.Length, minBefore(i)), maxBefore(i));
            rest -= c.Length;
        }
    } else {
        // Bars move only as far as needed. Length 400, two bars of 100 with Pos 250 and 260: the
        // second stays at 260, the first would end at 350 and moves back to 160. The maxBefore
        // bound keeps room for the bars still to come, and as the full lengths fit, it causes no
        // overlap.
        int limit = length;
        for (int i = n - 1; i >= 0; --i) {
            BarDockColumn& c = col(i);
            const std::size_t k = static_cast<std::size_t>(i);
            c.Length = maxs[k];
            int pos = alongPos(c);
            if (pos + c.Length > limit) pos = limit - c.Length;
            pos = std::max(pos, maxBefore(i));
            c.Position = pos;
            limit = pos;
            c.Thickness = wrap[k] ? across(SizeAt(*c.Window, c.Length)) : FullAcross(*c.Window);
        }
    }
    for (int i = 0; i < n; ++i) col(i).Thickness += NonClientAcross(*col(i).Window);
    for (int i = 0; i < n; ++i) {
        BarDockColumn& c = col(i);
        // Such a bar grows over the gaps on both sides, up to its neighbours. In a row of 400 with
        // bars of 100 at 0 and 200, the second gets Position 100 and Length 300. Going forwards
        // lets it start from a neighbour already widened.
        if (!c.Window->Bar().UseRestSpace()) continue;
        c.Position = i == 0 ? 0 : col(i - 1).Position + col(i - 1).Length;
        const int end = i == n - 1 ? length : col(i + 1).Position;
        c.Length = std::max(mins[static_cast<std::size_t>(i)], end - c.Position);
    }
    BarDockColumn& last = col(n - 1);
    // A shortened last bar runs to the end of the row, unless its minimum reaches beyond it.
    if (last.Truncated) last.Length = std::max(mins[static_cast<std::size_t>(n - 1)], length - last.Position);
}

void TuxDockControl::AdjustSize() {
    const int t = TotalSize();
    TRect b = Bounds;
    switch (DockingStyle()) {
        case dsBottom:
            b.Top = b.Bottom - t;
            break;
        case dsRight:
            b.Left = b.Right - t;
            break;
        case dsLeft:
            b.Right = b.Left + t;
            break;
        default:
            b.Bottom = b.Top + t;
            break;
    }
    if (b == Bounds) return;
    Bounds = b;
    if (OnBoundsChanged) OnBoundsChanged();
}

void TuxDockControl::UpdateDock() {
    if (bars_->Manager().LockUpdate() || bars_->Manager().IsDestroying()) return;
    LayoutRows();
    AdjustSize();
    StoreBarPlaces();
}

void TuxDockControl::StoreBarPlaces() {
    // Every bar the layout moved keeps its new place (its row, whether it is alone there, its left
    // and top): a stored layout must hold the rows the user sees, not those of the last bar moved.
    if (bars_->Loading) return;
    for (auto& r : rows_)
        for (auto& c : r->Columns) {
            TuxBarWindow& w = *c->Window;
            TuxBar& bar = w.Bar();
            // Only a visible bar at rest, whose current window is the one in this row, may
            // overwrite its stored place.
            if (w.UpdateLock > 0 || w.Dragging || !bar.Visible() || bar.Control() != &w) continue;
            bar.StorePosition();
        }
}

}  // namespace qv
