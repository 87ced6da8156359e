/*
 * Works out where the items of a toolbar go and how large the bar must be, by arithmetic on the
 * sizes held in BarLayoutBar and BarLayoutLink. The work runs over a list of the shown links,
 * whose group starts are worked out afresh when links are hidden. Sizes of multi-row bars come
 * from CalcWrappedSize, which writes RowBreak into the links; CalcControlsPositions reads those
 * breaks later, so wrapping has to come before placing. Single-row sizes come from the extents of
 * the shown links and may instead limit how many recent links fit. CalcSizeForDockingStyle joins
 * both steps and adds the window frame.
 */
#include "bars/BarLayout.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// The links a count of recent links shows, in link order, with their group separators: a shown
// link begins a group when it does itself or a link hidden between it and the previous shown link
// does; the first shown link never does.
struct ShownLink {
    // Points into the caller's array, so a write through it changes the caller's link, and the
    // list is usable only while that array stays in place.
    BarLayoutLink* Link;
    bool BeginGroup;
};

// A negative count shows all links, zero shows none, and a positive count shows the links with the
// lowest RecentRank. With ranks 2, -1, 0 and a count of 1, only the third link is shown; an
// unranked link stays hidden for every count from zero up.
std::vector<ShownLink> ShownLinks(std::span<BarLayoutLink> Links, int RecentCount) {
    std::vector<ShownLink> result;
    result.reserve(Links.size());
    std::vector<bool> shown(Links.size(), RecentCount < 0);
    if (RecentCount > 0) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < Links.size(); ++i)
            if (Links[i].RecentRank >= 0) order.push_back(i);
        // Sorts indexes rather than links, so the result can still be listed in link order; equal
        // ranks keep their link order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return Links[a].RecentRank < Links[b].RecentRank; });
        for (std::size_t k = 0; k < order.size() && static_cast<int>(k) < RecentCount; ++k) shown[order[k]] = true;
    }
    bool pendingGroup = false;
    for (std::size_t i = 0; i < Links.size(); ++i) {
        // A separator of a hidden link is carried to the next shown one: if B begins a group but
        // is hidden between A and C, then C begins it.
        pendingGroup = pendingGroup || Links[i].BeginGroup;
        if (!shown[i]) continue;
        result.push_back({&Links[i], pendingGroup && !result.empty()});
        pendingGroup = false;
    }
    return result;
}

std::vector<ShownLink> ShownLinks(const BarLayoutBar& Bar, std::span<BarLayoutLink> Links) {
    return ShownLinks(Links, Bar.RecentItemCount);
}

// The read-only questions walk the same view; the links are not changed through it.
std::span<BarLayoutLink> Mutable(std::span<const BarLayoutLink> Links) {
    // The cast is sound only while callers just read: writing through the span to an array defined
    // const would be undefined behaviour.
    return {const_cast<BarLayoutLink*>(Links.data()), Links.size()};
}

int LengthOf(const BarLayoutLink& Link, bool Horizontal) { return Horizontal ? Link.Width : Link.Height; }
int ThicknessOf(const BarLayoutLink& Link, bool Horizontal) { return Horizontal ? Link.Height : Link.Width; }

// The extent of the system buttons along and across a bar.
int SystemAlong(const BarLayoutBar& Bar, bool Horizontal) {
    if (!Bar.ShowsSystemButtons) return 0;
    const int one = Horizontal ? Bar.SystemButtonWidth : Bar.SystemButtonHeight;
    // Three buttons with an extent of 18 take 3 * 18 + 2 = 56 along the bar, while across it they
    // take the extent of just one.
    return Bar.ThreeSystemButtons ? one * 3 + 2 : one;
}
int SystemAcross(const BarLayoutBar& Bar, bool Horizontal) {
    if (!Bar.ShowsSystemButtons) return 0;
    return Horizontal ? Bar.SystemButtonHeight : Bar.SystemButtonWidth;
}

int MarkRoom(const BarLayoutBar& Bar, BarDock Style) {
    return Style != BarDock::None && Bar.MarkExists ? BarMarkSize : 0;
}

// The smallest and largest extent along the width (Horizontal axis = screen x) or the height.
int MinExtent(const BarLayoutBar& Bar, const std::vector<ShownLink>& Shown, BarDock Style, bool AlongX) {
    const bool horizontal = IsHorizontalDock(Style);
    // Style is the docking style being asked about, which may differ from Bar.DockingStyle, so
    // both tests are made on the parameter.
    const bool multi = IsMultiRow(Bar, Style);
    // Along X the widths count; a horizontal bar measures them along the bar.
    const bool alongBar = AlongX == horizontal;
    int result = 0;
    if (Shown.empty()) {
        result = AlongX ? Bar.EmptyBarWidth : Bar.EmptyBarHeight;
    } else if (!alongBar || multi) {
        for (const ShownLink& s : Shown)
            result = std::max(result, AlongX ? s.Link->Width : s.Link->Height);
        // Rows can wrap down to one link each and the system buttons can take a row of their own,
        // so the bar needs only the longest single piece, not a sum.
        result = std::max(result, alongBar ? SystemAlong(Bar, horizontal) : SystemAcross(Bar, horizontal));
    } else {
        // In a single row the first shown link is placed whatever its length and later ones may
        // drop out, so the minimum is that link plus the system buttons.
        const BarLayoutLink& first = *Shown.front().Link;
        result = (AlongX ? first.Width : first.Height) + SystemAlong(Bar, horizontal);
    }
    if (alongBar) result += MarkRoom(Bar, Style);
    return result;
}

int SideBySide(const std::vector<ShownLink>& Shown, int SeparatorSize, bool AlongX) {
    int result = 0;
    for (const ShownLink& s : Shown) {
        result += AlongX ? s.Link->Width : s.Link->Height;
        if (s.BeginGroup) result += SeparatorSize;
    }
    return result;
}

int MaxExtent(const BarLayoutBar& Bar, const std::vector<ShownLink>& Shown, BarDock Style, bool AlongX) {
    const bool horizontal = IsHorizontalDock(Style);
    const bool multi = IsMultiRow(Bar, Style);
    const bool alongBar = AlongX == horizontal;
    int result = 0;
    // For a multi-row bar the largest extent across it is that of one link per row, so thicknesses
    // are summed with separators just as lengths are along the bar.
    if (alongBar || multi) {
        result = SideBySide(Shown, Bar.SeparatorSize, AlongX);
        result += alongBar ? SystemAlong(Bar, horizontal) : SystemAcross(Bar, horizontal);
        if (alongBar) result += MarkRoom(Bar, Style);
    } else {
        for (const ShownLink& s : Shown) result = std::max(result, AlongX ? s.Link->Width : s.Link->Height);
        result = std::max(result, SystemAcross(Bar, horizontal));
    }
    // An empty bar sums to zero above; this raises it to the empty-bar size and keeps the maximum
    // from falling below the minimum.
    return std::max(result, MinExtent(Bar, Shown, Style, AlongX));
}

// Centres every control of a finished row across the row and stores the row's thickness.
void FinishRow(const std::vector<ShownLink>& Shown, std::size_t First, std::size_t End, int Thickness,
               int RowOffset, const BarLayoutBar& Bar, bool Horizontal, bool Multi) {
    // The extent across the whole client area; a single row is centred in this and not in its own
    // thickness.
    const int cross = Horizontal ? Bar.ClientHeight : Bar.ClientWidth;
    for (std::size_t k = First; k < End; ++k) {
        BarLayoutLink& l = *Shown[k].Link;
        const int thick = ThicknessOf(l, Horizontal);
        int start = 0;
        if (!Multi) start = (cross - thick) / 2;
        else if (Horizontal) start = RowOffset + (Thickness - thick) / 2;
        else start = Bar.ClientWidth - RowOffset - Thickness + (Thickness - thick) / 2;
        if (Horizontal) {
            l.Rect.Top = start;
            l.Rect.Bottom = start + thick;
        } else {
            l.Rect.Left = start;
            l.Rect.Right = start + thick;
        }
        l.RowThickness = Thickness;
    }
}

// A single-row bar measured with the links of a recent count: side by side, the tallest across.
BarSize MeasureSingleRow(const BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int RecentCount) {
    const bool horizontal = IsHorizontalDock(Style);
    const std::vector<ShownLink> shown = ShownLinks(Links, RecentCount);
    int along = SideBySide(shown, Bar.SeparatorSize, horizontal);
    int across = 0;
    for (const ShownLink& s : shown) across = std::max(across, ThicknessOf(*s.Link, horizontal));
    if (shown.empty()) {
        along = horizontal ? Bar.EmptyBarWidth : Bar.EmptyBarHeight;
        across = horizontal ? Bar.EmptyBarHeight : Bar.EmptyBarWidth;
    }
    // Added after the empty-bar substitution, so a bar without shown links still has room for its
    // mark and system buttons.
    along += MarkRoom(Bar, Style) + SystemAlong(Bar, horizontal);
    across = std::max(across, SystemAcross(Bar, horizontal));
    return horizontal ? BarSize{along, across} : BarSize{across, along};
}

// The size of a single-row bar for a requested length: with recently-used ordering as many of the
// most recently used links as fit (at least one), else all links as they are.
BarSize SingleRowSize(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Length) {
    const bool horizontal = IsHorizontalDock(Style);
    // Reset first, so that each early return reports that no limit is needed. RecentItemCount
    // itself is left alone here.
    Bar.FittingRecentCount = -1;
    if (!Bar.RecentOrdering) return MeasureSingleRow(Bar, Links, Style, Bar.RecentItemCount);
    const BarSize all = MeasureSingleRow(Bar, Links, Style, -1);
    if ((horizontal ? all.Width : all.Height) <= Length) return all;
    int ranked = 0;
    for (const BarLayoutLink& l : Links) ranked += l.RecentRank >= 0 ? 1 : 0;
    // One link is kept even if it is too long. With no ranked links the count is 0 and the result
    // is the empty-bar size.
    int count = std::min(1, ranked);
    BarSize result = MeasureSingleRow(Bar, Links, Style, count);
    // Adding links only lengthens the bar, so the first count that is too long ends the search.
    // With ranked lengths 30, 40 and 50, no separators and a Length of 100, the totals are 30, 70
    // and 120, so two links fit.
    for (int n = 2; n <= ranked; ++n) {
        const BarSize size = MeasureSingleRow(Bar, Links, Style, n);
        if ((horizontal ? size.Width : size.Height) > Length) break;
        count = n;
        result = size;
    }
    Bar.FittingRecentCount = count;
    return result;
}

}  // namespace

bool IsHorizontalDock(BarDock Style) { return Style != BarDock::Left && Style != BarDock::Right; }

bool IsMultiRow(const BarLayoutBar& Bar, BarDock Style) { return Style == BarDock::None || Bar.MultiLine; }

void CalcControlsPositions(BarLayoutBar& Bar, std::span<BarLayoutLink> Links) {
    // Clears all links, hidden ones included, because the loop below writes only to those it
    // places and the rest must end with an empty rectangle.
    for (BarLayoutLink& l : Links) {
        l.Rect = {};
        l.LastInRow = false;
    }
    Bar.HasHiddenLinks = false;
    const std::vector<ShownLink> shown = ShownLinks(Bar, Links);
    const BarDock style = Bar.DockingStyle;
    const bool horizontal = IsHorizontalDock(style);
    const bool multi = IsMultiRow(Bar, style);
    int available = horizontal ? Bar.ClientWidth : Bar.ClientHeight;
    available -= MarkRoom(Bar, style);
    // A single row always gives up the room of the system buttons. In multi-row mode they matter
    // only to an aligned link that could share its row with them.
    if (!multi) available -= SystemAlong(Bar, horizontal);
    const int systemAlong = SystemAlong(Bar, horizontal);

    int pos = 0, rowOffset = 0, rowThickness = 0;
    std::size_t rowStart = 0, placed = 0;
    bool rowFull = false;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        BarLayoutLink& link = *shown[k].Link;
        const bool rowHasItem = k > rowStart;
        const int length = LengthOf(link, horizontal);
        int separator = shown[k].BeginGroup && rowHasItem ? Bar.SeparatorSize : 0;
        // The first link of a row is exempt from these tests, so one that is too long is still
        // placed and no row stays empty.
        if (rowHasItem && (rowFull || pos + separator + length > available || (multi && link.RowBreak))) {
            shown[k - 1].Link->LastInRow = true;
            // In a single row this link and all later ones stay unplaced, with empty rectangles.
            if (!multi) break;
            FinishRow(shown, rowStart, k, rowThickness, rowOffset, Bar, horizontal, multi);
            // When the new row starts a group, the separator lies between the rows: a row 22 thick
            // with a SeparatorSize of 6 puts the next one 28 further on.
            rowOffset += rowThickness + (shown[k].BeginGroup ? Bar.SeparatorSize : 0);
            pos = 0;
            rowThickness = 0;
            rowStart = k;
            rowFull = false;
            // The separator was computed for the old row; at the start of a row it would indent
            // the link.
            separator = 0;
        }
        int start = pos + separator;
        int end = start + length;
        if (link.Align != iaLeft) {
            int rowEnd = available;
            // The system buttons are kept clear only if they fit beside the link. With 200
            // available, buttons of 50 and a link ending at 40, rowEnd is 150, so centring a link
            // of 40 from 0 starts it at 55 and right alignment at 110.
            if (multi && systemAlong > 0 && end + systemAlong <= available) rowEnd -= systemAlong;
            switch (link.Align) {
                case iaCenter: start += std::max(0, (rowEnd - start - length) / 2); break;
                case iaRight: start = std::max(start, rowEnd - length); break;
                case iaClient: {
                    const int minimum = link.MinLength > 0 ? link.MinLength : length;
                    // The link stretches to rowEnd but not below its minimum, so it can run past
                    // the end: from 150 with rowEnd 180 and a minimum of 50 it ends at 200.
                    end = start + std::max(rowEnd - start, minimum);
                    break;
                }
                default: break;
            }
            if (link.Align != iaClient) end = start + length;
            // An aligned link uses up the rest of its row, so the next link must wrap, or in a
            // single row is dropped.
            rowFull = true;
            if (k + 1 < shown.size()) Bar.HasHiddenLinks = true;
        }
        if (horizontal) {
            link.Rect.Left = start;
            link.Rect.Right = end;
        } else {
            link.Rect.Top = start;
            link.Rect.Bottom = end;
        }
        pos = end;
        rowThickness = std::max(rowThickness, ThicknessOf(link, horizontal));
        placed = k + 1;
    }
    // Without this return an empty list would index shown[placed - 1] out of range.
    if (placed == 0) return;
    shown[placed - 1].Link->LastInRow = true;
    FinishRow(shown, rowStart, placed, rowThickness, rowOffset, Bar, horizontal, multi);
}

BarSize CalcWrappedSize(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Length) {
    const std::vector<ShownLink> shown = ShownLinks(Bar, Links);
    const bool horizontal = IsHorizontalDock(Style);
    if (shown.empty()) return {Bar.EmptyBarWidth, Bar.EmptyBarHeight};
    // Raising the length to the minimum makes room for the longest link, so no row has to
    // overflow.
    const int minimum = horizontal ? CalcMinWidth(Bar, Links, Style) : CalcMinHeight(Bar, Links, Style);
    const int length = std::max(Length, minimum);
    const int available = length - MarkRoom(Bar, Style);

    int rowLength = 0, rowThickness = 0, total = 0, longest = 0;
    std::size_t rowStart = 0;
    // The group start remembered in the current row (npos: none), with the row before it.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t groupStart = none, reprocessing = none;
    int groupRowLength = 0, groupRowThickness = 0;
    bool breakInGroup = false;
    std::size_t k = 0;
    while (k < shown.size()) {
        BarLayoutLink& link = *shown[k].Link;
        const bool rowEmpty = k == rowStart;
        const bool beginsGroup = shown[k].BeginGroup && !rowEmpty;
        // Saves the row as it was before this group, so the loop can go back to it. The link being
        // reprocessed is skipped because it is about to begin the next row.
        if (beginsGroup && k != reprocessing) {
            groupStart = k;
            groupRowLength = rowLength;
            groupRowThickness = rowThickness;
        }
        const int length = LengthOf(link, horizontal);
        const int separator = beginsGroup ? Bar.SeparatorSize : 0;
        // A break comes from lack of room, from the return to a moved group, or from a new group
        // after one that had to be split, so that it does not share the split group's last row.
        const bool needsBreak =
            !rowEmpty && (rowLength + separator + length > available || k == reprocessing ||
                          (shown[k].BeginGroup && breakInGroup));
        if (!needsBreak) {
            link.RowBreak = false;
            rowLength += separator + length;
            rowThickness = std::max(rowThickness, ThicknessOf(link, horizontal));
            ++k;
            continue;
        }
        link.RowBreak = true;
        // With 100 available, a separator of 6 and lengths 40, 30 (begins a group) and 30, the
        // third link would reach 106. The loop returns to the second with rowLength 40 and breaks
        // there, leaving rows of 40 and 60. RowBreak values set on the way are overwritten when
        // those links are visited again.
        if (groupStart != none && k != reprocessing) {
            // The whole last group moves to the next row.
            k = groupStart;
            reprocessing = groupStart;
            rowLength = groupRowLength;
            rowThickness = groupRowThickness;
            continue;
        }
        // True when the row held no later group start to go back to, so the break falls inside a
        // group.
        breakInGroup = groupStart == none;
        total += rowThickness + (shown[k].BeginGroup ? Bar.SeparatorSize : 0);
        longest = std::max(longest, rowLength);
        rowStart = k;
        // Forgetting the group start prevents a second return to it, so each return is followed by
        // a new row and the loop ends.
        groupStart = none;
        rowLength = length;
        rowThickness = ThicknessOf(link, horizontal);
        ++k;
    }
    longest = std::max(longest, rowLength);
    int cross = total + rowThickness;
    const int systemAlong = SystemAlong(Bar, horizontal);
    if (systemAlong > 0) {
        // The system buttons join the last row if they fit there; otherwise they add a row of
        // their own.
        if (rowLength + systemAlong <= available) {
            cross = total + std::max(rowThickness, SystemAcross(Bar, horizontal));
            longest = std::max(longest, rowLength + systemAlong);
        } else {
            cross += SystemAcross(Bar, horizontal);
            longest = std::max(longest, systemAlong);
        }
    }
    const int along = std::max(length, longest + MarkRoom(Bar, Style));
    return horizontal ? BarSize{along, cross} : BarSize{cross, along};
}

int CalcWidthForRows(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, int Rows) {
    // Each probe rewrites RowBreak in the caller's links, so they hold the breaks of the latest
    // width tried.
    const auto rowsAt = [&](int Width, int& Wide) {
        Wide = CalcWrappedSize(Bar, Links, BarDock::None, Width).Width;
        const std::vector<ShownLink> shown = ShownLinks(Bar, Links);
        // Each break after the first shown link starts one more row; an empty bar counts as one
        // row.
        return 1 + static_cast<int>(std::count_if(shown.begin() + (shown.empty() ? 0 : 1), shown.end(),
                                                  [](const ShownLink& L) { return L.Link->RowBreak; }));
    };
    // Fewer rows as the width grows: the narrowest width that is enough.
    int low = CalcMinWidth(Bar, Links, BarDock::None), high = CalcMaxWidth(Bar, Links, BarDock::None);
    int wide = 0;
    // No width beyond the maximum would help, so the widest result is returned, with the links
    // left wrapped for it.
    if (rowsAt(high, wide) > Rows) return wide;
    int best = wide;
    // Binary search: a width that is enough is recorded and narrower ones are tried. The last
    // probe may be a width that failed, which is why the links are wrapped once more afterwards.
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (rowsAt(mid, wide) <= std::max(Rows, 1)) {
            best = wide;
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    // Leave the links wrapped as at the width answered.
    rowsAt(best, wide);
    return best;
}

// This and the three functions below measure only the links that RecentItemCount shows at present.
int CalcMinWidth(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style) {
    return MinExtent(Bar, ShownLinks(Bar, Mutable(Links)), Style, true);
}

int CalcMinHeight(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style) {
    return MinExtent(Bar, ShownLinks(Bar, Mutable(Links)), Style, false);
}

int CalcMaxWidth(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style) {
    return MaxExtent(Bar, ShownLinks(Bar, Mutable(Links)), Style, true);
}

int CalcMaxHeight(const BarLayoutBar& Bar, std::span<const BarLayoutLink> Links, BarDock Style) {
    return MaxExtent(Bar, ShownLinks(Bar, Mutable(Links)), Style, false);
}

BarSize CalcSizeForWidth(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Width) {
    const bool horizontal = IsHorizontalDock(Style);
    if (IsMultiRow(Bar, Style)) {
        if (horizontal) return CalcWrappedSize(Bar, Links, Style, Width);
        // Fewer, longer columns are narrower: shorten the bar until it is as wide as asked.
        const int lowest = CalcMinHeight(Bar, Links, Style);
        // Starts with everything in one column and shortens by one unit at a time.
        // CalcSizeForHeight goes straight to CalcWrappedSize for a vertical bar, so the two
        // functions do not call each other endlessly. The result may be wider than asked, or
        // narrower if the lowest height is reached first.
        int height = CalcMaxHeight(Bar, Links, Style);
        BarSize size = CalcSizeForHeight(Bar, Links, Style, height);
        while (size.Width < Width && height > lowest) {
            --height;
            size = CalcSizeForHeight(Bar, Links, Style, height);
        }
        return size;
    }
    // The width of a single column does not depend on the request, so the answer is its thickness
    // and full length.
    if (!horizontal) return {CalcMinWidth(Bar, Links, Style), CalcMaxHeight(Bar, Links, Style)};
    return SingleRowSize(Bar, Links, Style, Width);
}

BarSize CalcSizeForHeight(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style, int Height) {
    const bool horizontal = IsHorizontalDock(Style);
    if (IsMultiRow(Bar, Style)) {
        if (!horizontal) return CalcWrappedSize(Bar, Links, Style, Height);
        const int narrowest = CalcMinWidth(Bar, Links, Style);
        int width = CalcMaxWidth(Bar, Links, Style);
        BarSize size = CalcSizeForWidth(Bar, Links, Style, width);
        // The mirror case for a horizontal bar: narrowing it adds rows until it is as high as
        // asked or can shrink no further.
        while (size.Height < Height && width > narrowest) {
            --width;
            size = CalcSizeForWidth(Bar, Links, Style, width);
        }
        return size;
    }
    if (horizontal) return {CalcMaxWidth(Bar, Links, Style), CalcMinHeight(Bar, Links, Style)};
    return SingleRowSize(Bar, Links, Style, Height);
}

BarSize CalcSizeForDockingStyle(BarLayoutBar& Bar, std::span<BarLayoutLink> Links, BarDock Style) {
    BarSize size;
    if (Style == BarDock::None) {
        // FloatClientWidth excludes the frame, so the frame is added only after wrapping.
        size = CalcSizeForWidth(Bar, Links, Style, Bar.FloatClientWidth);
        size.Width += Bar.NonClientWidth;
        size.Height += Bar.NonClientHeight;
    } else if (IsHorizontalDock(Style)) {
        const int width =
            Bar.WholeRow ? Bar.DockClientWidth - Bar.NonClientWidth : CalcMaxWidth(Bar, Links, Style);
        size = CalcSizeForWidth(Bar, Links, Style, width);
        // With a dock width of 800 and a frame of 4, the links are measured for 796 and the window
        // takes the full 800, whatever length the measurement gave.
        size.Width = Bar.WholeRow ? Bar.DockClientWidth : size.Width + Bar.NonClientWidth;
        size.Height += Bar.NonClientHeight;
    } else {
        const int height =
            Bar.WholeRow ? Bar.DockClientHeight - Bar.NonClientHeight : CalcMaxHeight(Bar, Links, Style);
        size = CalcSizeForHeight(Bar, Links, Style, height);
        size.Height = Bar.WholeRow ? Bar.DockClientHeight : size.Height + Bar.NonClientHeight;
        size.Width += Bar.NonClientWidth;
    }
    // Must follow the size question, which sets the RowBreak values used here in multi-row mode.
    // Placing goes by Bar.DockingStyle and the client size stored in Bar, not by Style or the size
    // just computed.
    CalcControlsPositions(Bar, Links);
    return size;
}

}  // namespace qv
