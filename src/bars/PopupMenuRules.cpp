/*
 * Computes how a popup menu is sized, placed, laid out, scrolled, torn off, animated, closed and
 * expanded, without drawing anything itself. CalcPopupGeometry joins the first steps: it measures
 * the rows of a PopupLinksView, has PlacePopup fit the window into the work area, and lays the
 * rows out again in the height that is left. The scrolling functions repeat that layout with other
 * top indexes to see which rows fit. The scroller, tear-off and expand-timer classes keep state
 * between events and report back through outcomes or callbacks. Generated links have to be removed
 * again with the same PopupGeneratedLinks object that added them.
 */
#include "bars/PopupMenuRules.h"

#include <algorithm>

#include "bars/BarHints.h"
#include "bars/BarRect.h"
#include "bars/BarSubItems.h"
#include "core/ResourceTexts.h"

namespace qv {

// ---------------------------------------------------------------- metrics and size

PopupMetrics MakePopupMetrics(int ZeroHeight, int QqHeight, bool Flat) {
    PopupMetrics m;
    m.ItemTextHeight = ZeroHeight + 6 + (Flat ? 1 : 0);
    // Small fonts still get an arrow of 4: a text height of 19 gives 3 and is raised, one of 30
    // gives 6.
    m.ArrowSize = std::max(m.ItemTextHeight / 5, 4);
    // The integer division comes first, so a text height of 19 gives 4 * 3 + 1 = 13.
    m.MenuArrowWidth = m.ItemTextHeight / 4 * 3 + 1;
    m.ExpandButtonHeight = ZeroHeight + 1 - (Flat ? 2 : 0);
    // An even chevron size keeps both chevrons on whole pixels.
    const int n = (m.ExpandButtonHeight - 4 - (Flat ? 0 : 2)) / 2;
    if (n % 2 != 0) m.ExpandButtonHeight = 2 * n + 4;
    m.GlyphBoxSize = Flat ? 20 : 19;
    m.SeparatorSize = Flat ? 5 : 10;
    m.BorderOffset = Flat ? 2 : 3;
    int half = QqHeight / 2;
    // Half the text height is made odd, so the bar has a middle pixel row before the margin is
    // added: 16 gives 8, then 9, and a bar of 10 when flat or 12 otherwise.
    if (half % 2 == 0) ++half;
    m.DetachBarHeight = half + (Flat ? 1 : 3);
    return m;
}

int PopupWidth(int WidestControl, int SideBand, bool Flat, bool HasLinks) {
    // An empty menu has no control to measure and takes a fixed width.
    if (!HasLinks) return 100;
    return WidestControl + SideBand + (Flat ? 4 : 6);
}

// The constant covers the window border and the inner bottom margin, so that LayoutPopup gets
// exactly the room it measured. Flat items ending at 81 give a height of 84, a client height of 82
// and a limit of 81.
int PopupHeight(int ItemsHeight, int ItemTextHeight, bool ExpandButtonShows, int DetachBarHeight, bool Flat) {
    int h = ItemsHeight + (Flat ? 3 : 4);
    // An empty menu still gets one blank row. When the expand button shows as well, that same row
    // serves for it.
    if (ItemsHeight < 3 || ExpandButtonShows) h += ItemTextHeight;
    return h + DetachBarHeight;
}

// ---------------------------------------------------------------- placement

PopupPlacement PlacePopup(const PopupPlacementRequest& R) {
    const TRect& wa = R.WorkArea;
    // An owner without size means the menu opens at a point, as a context menu does. It has no
    // item to stay clear of and may slide freely.
    const bool atPoint = R.OwnerWidth == 0 && R.OwnerHeight == 0;
    const int w = R.Width;
    int h = R.Height;
    PopupPlacement p;

    // Horizontally: the preferred side of the item, flipped when the other side has more room.
    const int rightX = R.Requested.X;
    // The requested point is the far corner of the owner, so the other side lies beyond the
    // owner's size as well. With X 900, an owner 50 wide and a menu 200 wide, the left position is
    // 650.
    const int leftX = R.Requested.X - R.OwnerWidth - w;
    int x = R.OpensRightwards || atPoint ? rightX : leftX;
    if (x + w > wa.Right) {
        if (atPoint) {
            x = wa.Right - w;
        } else if (R.OpensRightwards && R.Requested.X - R.OwnerWidth - wa.Left > wa.Right - R.Requested.X) {
            // Flipping needs more room on the other side, not necessarily enough. In a work area
            // from 0 to 1000, X 900 and an owner of 50 leave 850 on the left against 100 on the
            // right, so the menu flips.
            x = leftX;
            p.FlippedH = true;
        }
    }
    if (x < wa.Left) {
        if (atPoint) {
            x = wa.Left;
        } else if (!R.OpensRightwards && !p.FlippedH &&
                   wa.Right - R.Requested.X > R.Requested.X - R.OwnerWidth - wa.Left) {
            x = rightX;
            p.FlippedH = true;
        }
    }
    // Whatever side was chosen, the menu is pushed back into the work area. The left edge wins
    // when the menu is wider than the area.
    x = std::max(std::min(x, wa.Right - w), wa.Left);

    // Vertically the same with the item's height; what does not fit is cut and scrolls.
    const int belowY = R.Requested.Y;
    const int aboveY = R.Requested.Y - R.OwnerHeight - h;
    int y = R.OpensDownwards || atPoint ? belowY : aboveY;
    if (y + h > wa.Bottom) {
        // Three cases follow. An owner with a height must not be covered, so the menu flips or is
        // cut. An owner with just a width has the menu beside it, which may slide up. At a point
        // the menu opens upwards if it fits there whole, and otherwise slides up.
        if (R.OwnerHeight > 0) {
            if (R.OpensDownwards && R.Requested.Y - R.OwnerHeight - wa.Top > wa.Bottom - R.Requested.Y) {
                y = aboveY;
                p.FlippedV = true;
            } else {
                h = wa.Bottom - y;
                p.Cut = true;
            }
        } else if (R.OwnerWidth > 0) {
            y = wa.Bottom - h;
        } else if (R.Requested.Y - h >= wa.Top) {
            y = R.Requested.Y - h;
            p.FlippedV = true;
        } else {
            y = wa.Bottom - h;
        }
    }
    // Reached also by a menu that the step above has just flipped or slid up past the top edge.
    if (y < wa.Top) {
        if (R.OpensDownwards || atPoint) {
            // A menu that opened above its item shrinks by the overlap; one below is cut at the
            // bottom.
            if (p.FlippedV) h -= wa.Top - y;
            y = wa.Top;
        } else if (wa.Bottom - R.Requested.Y > R.Requested.Y - R.OwnerHeight - wa.Top) {
            y = belowY;
            p.FlippedV = true;
        } else {
            h -= wa.Top - y;
            y = wa.Top;
        }
        // Moving the top edge down may push the bottom edge out of the work area, so the height is
        // checked once more.
        if (y + h > wa.Bottom) h = wa.Bottom - y;
    }
    if (h != R.Height) p.Cut = true;
    p.Bounds = {x, y, x + w, y + h};
    // A menu that ended up on the left of its item grows from its right edge, one that ended up
    // above it from its bottom edge.
    p.AnchoredRight = (R.OpensRightwards || atPoint) == p.FlippedH;
    p.AnchoredBottom = (R.OpensDownwards || atPoint) == p.FlippedV;
    return p;
}

// ---------------------------------------------------------------- layout

int PopupLayout::FirstShown() const {
    // The up arrow covers the first placed row, so the first usable one comes after it. With
    // TopIndex 3 the rows before it have empty rectangles, row 3 lies under the arrow and the
    // answer is 4.
    const int first = UpArrow ? 1 : 0;
    for (int i = 0; i < PlacedEnd; ++i) {
        const TRect& r = Rows[static_cast<std::size_t>(i)].Rect;
        if (r.Bottom > r.Top) return i + first;
    }
    return -1;
}

int PopupLayout::LastShown() const {
    if (PlacedEnd == 0) return -1;
    const int last = PlacedEnd - 1 - (DownArrow ? 1 : 0);
    // The arrows may cover everything that was placed. With rows 3 and 4 placed and both arrows
    // shown, the first would be 4 and the last 3, so the answer is -1.
    return last >= FirstShown() ? last : -1;
}

// Places rows from TopIndex downwards until one no longer fits. Rows above TopIndex and below the
// stop keep empty rectangles, and PlacedEnd is the index after the last placed row.
PopupLayout LayoutPopup(const PopupLayoutInput& In) {
    PopupLayout out;
    const int n = static_cast<int>(In.Rows.size());
    out.Rows.resize(In.Rows.size());
    const int left = In.SideBand + (In.Flat ? 1 : 2);
    const int right = In.ClientWidth - (In.Flat ? 1 : 2);
    int y = In.Flat ? 1 : (In.Detachable ? 0 : 2);
    // The room for the expand button is set aside here, because the button is put directly below
    // the last row at the end.
    const int limit = In.ClientHeight - (In.Flat ? 1 : 2) - (In.ExpandButtonShows ? In.ItemTextHeight : 0);
    // An index outside the list is brought back into it, and an empty list gives 0.
    const int top = std::clamp(In.TopIndex, 0, std::max(n - 1, 0));
    out.PlacedEnd = top;
    for (int i = top; i < n; ++i) {
        const PopupRowInput& row = In.Rows[static_cast<std::size_t>(i)];
        PopupRow& o = out.Rows[static_cast<std::size_t>(i)];
        // The first row shown, and the second when the up arrow covers the first, has no
        // separator above it.
        o.Separator = row.BeginGroup && i != top && !(top > 0 && i == top + 1);
        int extra = o.Separator ? In.SeparatorSize : 0;
        if (In.RecentMode) {
            o.NotRecent = !row.Recent;
            // Compares with the previous row of the list even if that row is scrolled out of
            // sight, so the mark does not depend on the scroll position.
            o.RunStart = i > 0 && row.Recent != In.Rows[static_cast<std::size_t>(i - 1)].Recent;
            if (o.RunStart && !In.Flat) extra += 1;
        }
        if (y + extra + row.Height > limit) {
            // The down arrow takes the last item position and draws no separator: a row that
            // only its separator room keeps out, with more rows after it, still takes that
            // position (under the arrow), so that no gap opens below the arrow.
            if (extra > 0 && i + 1 < n && y + row.Height <= limit) {
                // With a limit of 100, y at 75, a row of 20 and a separator of 10, the row would
                // end at 105, but without the separator it ends at 95 and is placed. PlacedEnd is
                // still below the row count, so the down arrow shows and covers it.
                o.Separator = o.RunStart = false;
                o.Rect = {left, y, right, y + row.Height};
                y += row.Height;
                out.PlacedEnd = i + 1;
            } else {
                // Clears the flags set above, so a row that was not placed does not claim a
                // separator or the start of a run.
                o = PopupRow{};
            }
            break;
        }
        y += extra;
        o.Rect = {left, y, right, y + row.Height};
        y += row.Height;
        out.PlacedEnd = i + 1;
    }
    out.ItemsBottom = y;
    out.UpArrow = top > 0;
    out.DownArrow = out.PlacedEnd < n;
    if (In.ExpandButtonShows) out.ExpandButton = {left, y, right, y + In.ItemTextHeight};
    return out;
}

// ---------------------------------------------------------------- links and geometry

void LimitPopupLinks(TuxBarItemLinks& Links, bool RecentFeature, bool FullMenusShown) {
    // A count of -1 means no limit. It is set when the feature is off or the user already has the
    // full menus.
    Links.SetRecentItemCount(RecentFeature && !FullMenusShown ? Links.CalcRecentItemCount() : -1);
}

PopupLinksView ViewPopupLinks(const TuxBarItemLinks& Links, bool RecentFeature, bool FullMenusShown,
                              const std::function<int(const TuxBarItemLink&)>& RowHeight) {
    // In recent mode the full list of visible links is used and each row is marked as recent or
    // not. Otherwise the view takes the shown links, and MarkExists tells whether some visible
    // ones were left out.
    PopupLinksView v;
    v.RecentMode = RecentFeature && FullMenusShown && Links.UsesRecentItems();
    v.MarkExists = RecentFeature && Links.ShownCount() < Links.VisibleCount();
    // With a count of 3, links with recent index 0 to 2 are recent, while 3 or a negative index is
    // not.
    const int recentCount = v.RecentMode ? Links.CalcRecentItemCount() : -1;
    const int n = v.RecentMode ? Links.VisibleCount() : Links.ShownCount();
    for (int i = 0; i < n; ++i) {
        TuxBarItemLink* l = v.RecentMode ? Links.VisibleItems(i) : Links.ShownItems(i);
        v.Links.push_back(l);
        // Every link is recent while all of them count as recently used (count -1).
        const bool recent = recentCount < 0 || (l->GetRecentIndex() >= 0 && l->GetRecentIndex() < recentCount);
        // Without a RowHeight function the rows get height 0, which suits callers that need just
        // the links and their flags.
        v.Rows.push_back({RowHeight ? RowHeight(*l) : 0, l->BeginGroup(), recent});
    }
    return v;
}

// Expands container items into the links they list and records each step for Remove.
void PopupGeneratedLinks::Add(TuxBarItemLinks& Links, bool Customizing) {
    // Does nothing when links were already generated, as a second pass would add them twice. The
    // generating_ flag stops a call that arrives while an item is still adding its links.
    if (Customizing || generating_ || !entries_.empty()) return;
    generating_ = true;
    links_ = &Links;
    int i = 0;
    while (i < Links.Count()) {
        TuxBarItemLink* link = Links[i];
        auto* item = dynamic_cast<TCustomuxBarContainerItem*>(link->Item());
        if (item == nullptr) {
            ++i;
            continue;
        }
        // The item's data event fires for its first link only.
        bool first = true;
        for (const Entry& e : entries_) first = first && e.Item != item;
        const int before = Links.Count();
        // The item's own link is still at i during this call, and the listed links go in right
        // behind it.
        item->AddListedItemLinks(Links, i + 1, first, link);
        const int added = Links.Count() - before;
        Entry e{i, item, nullptr};
        if (item->ExpandsInPlace()) {
            // The entry keeps the link while its list stands in its place. If the item at index 2
            // adds 3 links, these move to 2 to 4 and the scan goes on at 5.
            e.TakenOut = Links.TakeOut(i);
            i += added;
        } else {
            // Steps over the item and the links it added, so generated links are not expanded in
            // turn. From index 2 with 3 added links the scan goes on at 6.
            i += 1 + added;
        }
        entries_.push_back(std::move(e));
    }
    generating_ = false;
}

void PopupGeneratedLinks::Remove() {
    if (entries_.empty() || links_ == nullptr) return;
    generating_ = true;
    // Undone in reverse, because each Index was recorded when the later insertions did not exist
    // yet. Going forwards, an index could point into another item's links.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->TakenOut != nullptr) {
            // The listed links start at the item's own position here, so they must go before its
            // link is put back there.
            it->Item->DeleteListedItemLinks(*links_, it->Index);
            links_->PutBack(std::move(it->TakenOut), it->Index);
        } else {
            it->Item->DeleteListedItemLinks(*links_, it->Index + 1);
        }
    }
    entries_.clear();
    generating_ = false;
}

// Lays the rows out twice: once with unlimited height to learn the wanted size, then inside the
// bounds that PlacePopup allows.
PopupGeometry CalcPopupGeometry(const PopupGeometryInput& In, const PopupLinksView& View) {
    PopupGeometry g;
    PopupLayoutInput& li = g.LayoutInput;
    li.Flat = In.Flat;
    li.SideBand = In.SideBand;
    li.Detachable = In.Detachable;
    li.RecentMode = View.RecentMode;
    li.ExpandButtonShows = View.MarkExists;
    li.ItemTextHeight = In.Metrics.ItemTextHeight;
    li.SeparatorSize = In.Metrics.SeparatorSize;
    li.Rows = View.Rows;
    const bool hasLinks = !View.Rows.empty();
    const int detach = In.Detachable ? In.Metrics.DetachBarHeight : 0;

    // Measured with room for everything.
    PopupLayoutInput all = li;
    // PopupHeight adds the button's row itself; leaving it in here would mix it into the
    // measurement.
    all.ExpandButtonShows = false;
    all.ClientWidth = PopupWidth(In.WidestControl, In.SideBand, In.Flat, hasLinks) - 2;
    // A height no real menu reaches, yet small enough for the sums in LayoutPopup to stay within
    // an int.
    all.ClientHeight = 1 << 28;
    const int items = hasLinks ? LayoutPopup(all).ItemsBottom : 0;

    PopupPlacementRequest r = In.Request;
    r.Width = PopupWidth(In.WidestControl, In.SideBand, In.Flat, hasLinks);
    r.Height = PopupHeight(items, In.Metrics.ItemTextHeight, View.MarkExists, detach, In.Flat);
    g.Placement = PlacePopup(r);
    const TRect& b = g.Placement.Bounds;
    // One border pixel on each side, with the detach bar above the rows. Bounds of 174 by 120 and
    // a detach bar of 10 give {1, 11, 173, 119}, thus 172 by 108. That width is the one used for
    // measuring.
    g.Client = {1, 1 + detach, b.Right - b.Left - 1, b.Bottom - b.Top - 1};
    li.ClientWidth = g.Client.Right - g.Client.Left;
    li.ClientHeight = g.Client.Bottom - g.Client.Top;
    // Set after the measuring copy was taken, so a scrolled menu keeps the height of its whole
    // list.
    li.TopIndex = In.TopIndex;
    g.Layout = LayoutPopup(li);
    return g;
}

BarRgb RecentBrushColour(BarRgb Face) {
    return {std::min(Face.R + 20, 255), std::min(Face.G + 20, 255), std::min(Face.B + 20, 255)};
}

// ---------------------------------------------------------------- scrolling

int ScrollToSelection(PopupLayoutInput In, int Selected) {
    const int n = static_cast<int>(In.Rows.size());
    if (Selected < 0 || Selected >= n) return In.TopIndex;
    // The row at TopIndex lies under the up arrow, so it counts as hidden. Going one row further
    // back puts the selection just below the arrow: with TopIndex 3, selecting row 3 gives 2.
    if (In.TopIndex > 0 && Selected <= In.TopIndex) return std::max(Selected - 1, 0);
    for (;;) {
        const PopupLayout l = LayoutPopup(In);
        // While the down arrow shows, it covers the last placed row, so the selection has to lie
        // before that one. The last test ends the loop when a menu is too low to show the
        // selection at all.
        if (!l.DownArrow || Selected < l.PlacedEnd - 1 || In.TopIndex >= n - 1) return In.TopIndex;
        ++In.TopIndex;
    }
}

// One row per step. Upwards stops at 0, downwards as soon as the last row is placed.
int ScrollStep(const PopupLayoutInput& In, bool Up) {
    if (Up) return In.TopIndex > 0 ? In.TopIndex - 1 : In.TopIndex;
    return LayoutPopup(In).DownArrow ? In.TopIndex + 1 : In.TopIndex;
}

// For a menu that has gained room: moves the top back row by row while the end of the list stays
// in view, so no blank space remains below it.
int ScrollBackForSpace(PopupLayoutInput In) {
    while (In.TopIndex > 0) {
        PopupLayoutInput up = In;
        --up.TopIndex;
        if (LayoutPopup(up).DownArrow) break;
        In.TopIndex = up.TopIndex;
    }
    return In.TopIndex;
}

void PopupScroller::MouseMove(Arrow Over, bool Moved) {
    if (Over == Arrow::None) {
        Stop();
        return;
    }
    // A menu that opens under a resting cursor does not start to scroll, since a real movement is
    // needed. A running timer is left alone, otherwise steady movement would keep putting off the
    // step.
    if (Moved && timer_ == 0) Arm();
}

void PopupScroller::Arm() {
    timer_ = timers_->StartTimer(kPopupScrollInterval, [this] {
        // The timer has fired, so its id is dropped before Tick, which may arm a new one.
        timer_ = 0;
        Tick();
    });
}

void PopupScroller::Tick() {
    const Arrow a = cb_.ArrowUnderCursor ? cb_.ArrowUnderCursor() : Arrow::None;
    // Scrolling goes on as long as the cursor is over an arrow and Scroll reports success;
    // otherwise Stopped is called and no timer is left.
    if (a != Arrow::None && cb_.Scroll && cb_.Scroll(a == Arrow::Up)) {
        Arm();
        return;
    }
    if (cb_.Stopped) cb_.Stopped();
}

void PopupScroller::Stop() {
    if (timer_ != 0) timers_->StopTimer(timer_);
    timer_ = 0;
}

// ---------------------------------------------------------------- tear-off

DetachBarHover DetachBarMove(bool WasHot, bool OverBar, bool HasSelection) {
    DetachBarHover h;
    h.Hot = OverBar;
    // Only entering or leaving the bar has an effect; movement within it just confirms the hot
    // state.
    if (OverBar == WasHot) return h;
    h.Repaint = true;
    if (OverBar) {
        h.ShowHint = true;
        h.HintText = ResText(Res::BarDetachHint);
    } else {
        // While something is selected, leaving the bar does not take the hint away.
        h.HideHint = !HasSelection;
    }
    return h;
}

// The margin around the bar keeps a small slip of the mouse from tearing the menu off, and makes
// it easier to put back.
PopupTearOff::PopupTearOff(TRect DetachBar, int SmallCaptionHeight, int BarWidth)
    : enlarged_{DetachBar.Left - kLeaveMargin, DetachBar.Top - kLeaveMargin, DetachBar.Right + kLeaveMargin,
                DetachBar.Bottom + kLeaveMargin},
      smallCaption_(SmallCaptionHeight), barWidth_(BarWidth) {}

PopupTearOff::Outcome PopupTearOff::Move(BarPoint P) {
    // A repeated message for the same point is ignored. The moved_ flag lets the first point
    // through even if it equals the initial value of last_.
    if (!running_ || (moved_ && P == last_)) return {};
    moved_ = true;
    last_ = P;
    const bool inside = RectContains(enlarged_, P);
    if (!detached_) {
        if (inside) return {};
        detached_ = true;
        return {Step::Detach, {P.X - 100, P.Y - smallCaption_ / 2}, false};
    }
    // Bringing the floating bar back over the menu ends the drag, so later moves answer with an
    // empty outcome until a new tear-off is made.
    if (inside) {
        detached_ = false;
        running_ = false;
        return {Step::Reattach, {}, true};
    }
    // The floating bar is centred on the cursor, the middle of its caption at the cursor.
    return {Step::Follow, {P.X - barWidth_ / 2, P.Y - smallCaption_ / 2}, false};
}

PopupTearOff::Outcome PopupTearOff::ButtonUp() {
    if (!running_) return {};
    running_ = false;
    return {detached_ ? Step::Release : Step::End, {}, true};
}

// Unlike releasing the button, Escape gives up a bar that is already detached and puts the menu
// back.
PopupTearOff::Outcome PopupTearOff::Escape() {
    if (!running_) return {};
    running_ = false;
    if (!detached_) return {Step::End, {}, true};
    detached_ = false;
    return {Step::Reattach, {}, true};
}

// ---------------------------------------------------------------- animation

bool PopupAnimates(bool Wanted, TuxBarMenuAnimations Kind, int LinkCount, bool Customizing) {
    return Wanted && Kind != maNone && LinkCount > 0 && !Customizing;
}

PopupAnimationPlan PlanPopupAnimation(TuxBarMenuAnimations Kind, TRect Final, bool AnchoredRight,
                                      bool AnchoredBottom, int RandomBelow100) {
    PopupAnimationPlan p;
    p.Final = Final;
    p.AnchoredRight = AnchoredRight;
    p.AnchoredBottom = AnchoredBottom;
    // Values from 50 to 99 slide and those from 0 to 49 unfold, an even chance for each.
    if (Kind == maRandom) Kind = RandomBelow100 >= 50 ? maSlide : maUnfold;
    if (Kind != maUnfold && Kind != maSlide) return p;
    p.Kind = Kind;
    const int w = Final.Right - Final.Left, h = Final.Bottom - Final.Top;
    if (Kind == maUnfold) {
        p.Step = 8;
        // The signed difference lets both sides grow in step and finish together. Distance is the
        // shorter side: a menu 100 wide and 180 high has D 80 and Distance 100, hence 12 frames of
        // 8.
        p.D = h - w;
        p.Distance = p.D <= 0 ? h : w;
    } else {
        p.Step = 17;
        p.Distance = h;
    }
    // Rounded down; the remainder is made up by the last frame, for which Next returns Final.
    p.Frames = std::max(p.Distance, 0) / p.Step;
    return p;
}

TRect PopupAnimationPlan::Frame(int I) const {
    const int w = Final.Right - Final.Left, h = Final.Bottom - Final.Top;
    int fw = w, fh = h;
    if (Kind == maUnfold) {
        // The longer side starts ahead by the difference. For 100 by 180, frame 3 is 24 wide and
        // 104 high; for 200 by 120, D is -80 and frame 3 is 104 wide and 24 high.
        if (D < 0) {
            fh = I * Step;
            fw = I * Step - D;
        } else {
            fh = D + I * Step;
            fw = I * Step;
        }
    } else if (Kind == maSlide) {
        fh = I * Step;
    }
    fw = std::clamp(fw, 0, w);
    fh = std::clamp(fh, 0, h);
    // An anchored edge stays fixed while the opposite one moves, so a menu above its item grows
    // upwards from it.
    const int left = AnchoredRight ? Final.Right - fw : Final.Left;
    const int top = AnchoredBottom ? Final.Bottom - fh : Final.Top;
    return {left, top, left + fw, top + fh};
}

TRect PopupAnimationRun::Next() {
    if (!Running()) {
        done_ = true;
        return plan_.Final;
    }
    ++frame_;
    // The last step gives the exact final rectangle. With 12 frames, calls 1 to 11 return partial
    // ones and call 12 returns Final; a menu too small for a single frame gets Final at once.
    if (frame_ >= plan_.Frames) done_ = true;
    return done_ ? plan_.Final : plan_.Frame(frame_);
}

bool PopupAnimationRun::Complete() {
    const bool was = Running();
    done_ = true;
    return was;
}

// ---------------------------------------------------------------- keys and closing

PopupKeyAnswer PopupKey(int Key, BarShiftState Shift, const PopupKeyContext& C) {
    // Tested before SelectionTookKey, so hidden links can be unfolded even when the selected
    // control would use the key itself.
    if (C.HiddenLinks) {
        if (Key == vkDown && Shift == ssCtrl) return PopupKeyAnswer::Expand;
        if ((Key == vkDown || Key == vkTab) && Shift == 0 && C.OnLastVisible) return PopupKeyAnswer::ExpandAndRepeat;
    }
    if (C.SelectionTookKey) return PopupKeyAnswer::Unhandled;
    switch (Key) {
        case vkReturn:
            return PopupKeyAnswer::Press;
        case vkEscape:
            // In a sub-menu Escape goes back one level, provided the parent still has a selection
            // to return to; otherwise the popup as a whole closes.
            return C.HasParent && C.ParentHasSelection ? PopupKeyAnswer::CloseThis : PopupKeyAnswer::ClosePopup;
        case vkLeft:
            if (!C.HasParent || !C.ParentHasSelection) return PopupKeyAnswer::Unhandled;
            // Left returns from a sub-menu to its parent menu. Below a toolbar it moves to the
            // previous entry, or just closes this menu when the bar is vertical.
            if (C.ParentIsMenu) return PopupKeyAnswer::CloseThis;
            return C.RootToolbarVertical ? PopupKeyAnswer::EscapeThis : PopupKeyAnswer::RootPrevious;
        case vkRight:
            return C.HasRootToolbar ? PopupKeyAnswer::RootNext : PopupKeyAnswer::Unhandled;
        default:
            return PopupKeyAnswer::Unhandled;
    }
}

PopupOwnerClose OwnerButtonOnClose(bool LeftDownOverOwner, bool OwnerOnToolbar, bool EscLeftOrRightHeld) {
    if (LeftDownOverOwner) return {true, OwnerOnToolbar};
    return {false, !EscLeftOrRightHeld};
}

// ---------------------------------------------------------------- expand timers

PopupExpandTimers::PopupExpandTimers(BarTimerSource& Timers, PopupChainState& Chain, Settings S, Callbacks C)
    : timers_(&Timers), chain_(&Chain), settings_(S), cb_(std::move(C)) {}

// The pending callback refers to this object, so it must not outlive it.
PopupExpandTimers::~PopupExpandTimers() { StopTimer(); }

bool PopupExpandTimers::Active() const {
    return settings_.RecentFeature && !settings_.Customizing && !chain_->FullMenusShown && HiddenLinks;
}

// One timer serves both waits, so starting either cancels the other. Kind 2 lights the expand
// button and kind 3 unfolds the menu.
void PopupExpandTimers::StartTimer(int Kind, int Milliseconds) {
    StopTimer();
    kind_ = Kind;
    timer_ = timers_->StartTimer(Milliseconds, [this, Kind] {
        // Cleared before Fired, which may start the next wait; clearing it afterwards would lose
        // that timer's id.
        timer_ = 0;
        Fired(Kind);
    });
}

void PopupExpandTimers::StopTimer() {
    if (timer_ != 0) timers_->StopTimer(timer_);
    timer_ = 0;
}

void PopupExpandTimers::Fired(int Kind) {
    if (Kind == 3) {
        SetMarkState(2);
    } else if (!(cb_.SubMenuOpen && cb_.SubMenuOpen())) {
        SetMarkState(1);
    }
}

void PopupExpandTimers::Activated() {
    if (Active() && settings_.ShowFullMenusAfterDelay) StartTimer(3, kExpandAfterOpenDelay);
}

void PopupExpandTimers::SelectionChanged() {
    // The wait begins anew with each change of selection, but a button that is already lit stays
    // as it is.
    if (markState_ != 0) return;
    StopTimer();
    if (Active() && settings_.ShowFullMenusAfterDelay) StartTimer(2, kExpandHighlightDelay);
}

// State 0 is unlit, 1 is lit and 2 unfolds the menu at once.
void PopupExpandTimers::SetMarkState(int State) {
    if (settings_.Customizing || !settings_.RecentFeature) return;
    // While the selected item is being edited the button is not lit; the request becomes one to
    // unlight it.
    if (State == 1 && cb_.EditingSelection && cb_.EditingSelection()) State = 0;
    if (State == markState_) return;
    markState_ = State;
    if (State == 2) {
        // Expand puts markState_ back to 0, so state 2 does not last when there were links to
        // unfold.
        Expand();
        return;
    }
    if (cb_.RepaintMark) cb_.RepaintMark();
    if (settings_.ShowFullMenusAfterDelay) {
        StopTimer();
        // A button lit by the cursor unfolds once the cursor has rested on it. One lit by the
        // selection wait has no such timer until the cursor arrives.
        if (State == 1 && cursorOnButton_) StartTimer(3, kExpandRestDelay);
    } else if (cb_.Hint) {
        cb_.Hint(State == 1, State == 1 ? ResText(Res::BarExpandHint) : std::string());
    }
}

void PopupExpandTimers::MouseMove(bool OverButton) {
    // True for the move that reaches the button, so further moves over it do not restart the rest
    // wait.
    const bool arrived = OverButton && HiddenLinks && !cursorOnButton_;
    cursorOnButton_ = OverButton && HiddenLinks;
    // A button the highlight wait has lit expands once the cursor has rested on it, as one lit by
    // the cursor itself does (the state does not change, so the rest wait starts here).
    if (arrived && markState_ == 1 && settings_.ShowFullMenusAfterDelay) {
        StartTimer(3, kExpandRestDelay);
        return;
    }
    SetMarkState(cursorOnButton_ ? 1 : 0);
}

void PopupExpandTimers::Press() {
    if (!HiddenLinks) return;
    cursorOnButton_ = true;
    // The first press on an unlit button lights it and the next one unfolds the menu. As the
    // cursor normally lights the button on arrival, one click is usually enough.
    SetMarkState(markState_ == 0 ? 1 : 2);
}

bool PopupExpandTimers::Key(int Key, BarShiftState Shift, bool OnLastVisible, bool& Repeat) {
    Repeat = false;
    if (!HiddenLinks) return false;
    if (Key == vkDown && Shift == ssCtrl) {
        SetMarkState(2);
        return true;
    }
    if ((Key == vkDown || Key == vkTab) && Shift == 0 && OnLastVisible) {
        SetMarkState(2);
        // Asks the caller to handle the key again after unfolding, so the selection moves on to a
        // link that was hidden until now.
        Repeat = true;
        return true;
    }
    return false;
}

void PopupExpandTimers::Expand() {
    StopTimer();
    if (!HiddenLinks) return;
    // The state is settled before the callback runs, so a rebuild in it sees full menus and starts
    // no new wait. The flag belongs to the chain, which makes it hold for the other popups sharing
    // it.
    chain_->FullMenusShown = true;
    HiddenLinks = false;
    markState_ = 0;
    if (cb_.Expand) cb_.Expand();
}

void PopupExpandTimers::Stop() { StopTimer(); }

}  // namespace qv
