/*
 * Keeps the arrangement of a document window's panes: a tree of zones for those docked in the
 * site, a list of tabs for those in the lists pane, and a free rectangle for each floating one.
 * Each child zone stores just its far edge in site coordinates, so rectangles are worked out from
 * the tree when needed, and hidden panes keep their zone. A pane moves by being taken out of its
 * present place first and then entered in the new one, after which the limits are clamped again.
 * The free functions below the class store and restore the arrangement in a settings store and in
 * the user settings, and answer the docking questions of a drag. Restoring has an order: placement
 * first, then the stored tree, then visibility, active tab and lock.
 */
#include "document/PaneDocking.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {

namespace {

struct PaneRow {
    const char* component;
    const char* keyPrefix;
};
// Indexed directly by the value of PaneId, so the rows must stand in the order of that enum. The
// component names are also the names written into stored layouts: changing one makes older layouts
// lose that pane.
constexpr std::array<PaneRow, kDockPaneCount> kPaneRows{{
    {"pnlMainGraphics", "Main graphics"},
    {"pnlSecondaryGraphics", "Secondary graphics"},
    {"pnlPageControl", "Page control"},
    {"pnlPatternList", "Pattern list"},
    {"pnlScanList", "Measurement list"},
    {"pnlPeakList", "Reflection list"},
    {"pnlAnchorScanData", "Anchor scan data"},
}};

std::size_t Index(PaneId pane) { return static_cast<std::size_t>(pane); }

// The children of a zone run from top to bottom unless it is vertical.
bool Stacks(const DockZone& zone) { return zone.Orientation != ZoneOrientation::Vertical; }

// "Vertically" here means measured along the y axis, which is the case for zones that are not of
// Vertical orientation: those stack their children from top to bottom.
std::int32_t Start(const TRect& r, bool vertically) { return vertically ? r.Top : r.Left; }
std::int32_t End(const TRect& r, bool vertically) { return vertically ? r.Bottom : r.Right; }

// Replaces the two edges along the arrangement and keeps the two across it, so a child always
// spans the full breadth of its zone.
TRect Span(TRect r, bool vertically, std::int32_t from, std::int32_t to) {
    if (vertically) {
        r.Top = from;
        r.Bottom = to;
    } else {
        r.Left = from;
        r.Right = to;
    }
    return r;
}

// The rectangle of each child of `zone` (inside `rect`) from the limits, each limit kept within
// the zone and after the previous one; the last child reaches the zone's far edge.
std::vector<TRect> ChildRects(const DockZone& zone, const TRect& rect) {
    const bool vertically = Stacks(zone);
    std::vector<TRect> rects;
    std::int32_t from = Start(rect, vertically);
    const std::int32_t end = End(rect, vertically);
    for (std::size_t i = 0; i < zone.Children.size(); ++i) {
        // The stored limit of the last child is ignored, and a limit behind the previous one gives
        // an empty child instead of a negative size. In a zone from 0 to 600 with limits 400, 250
        // and 600 the children become 0-400, 400-400 and 400-600.
        std::int32_t to = i + 1 == zone.Children.size() ? end : std::clamp(zone.Children[i].Limit, from, end);
        rects.push_back(Span(rect, vertically, from, to));
        from = to;
    }
    return rects;
}

// Sets the limits from child rectangles (the far edge of each along the zone's arrangement).
void SetLimits(DockZone& zone, const std::vector<TRect>& rects) {
    const bool vertically = Stacks(zone);
    // Needs one rectangle per child in the same order. Used after ChildRects to write the clamped
    // edges back into the tree.
    for (std::size_t i = 0; i < zone.Children.size(); ++i) zone.Children[i].Limit = End(rects[i], vertically);
}

bool HasVisibleLeaf(const DockZone& zone, const std::function<bool(const std::string&)>& visible) {
    // A zone with neither children nor a name shows nothing, so it gets no room either.
    if (zone.Children.empty()) return !zone.Control.empty() && visible(zone.Control);
    return std::any_of(zone.Children.begin(), zone.Children.end(),
                       [&](const DockZone& c) { return HasVisibleLeaf(c, visible); });
}

// The rectangle of every visible pane; a hidden child's room goes to the visible child after it
// (to the one before it when none follows).
void VisibleRects(const DockZone& zone, const TRect& rect, const std::function<bool(const std::string&)>& visible,
                  std::vector<std::pair<std::string, TRect>>& out) {
    if (zone.Children.empty()) {
        if (!zone.Control.empty() && visible(zone.Control)) out.emplace_back(zone.Control, rect);
        return;
    }
    const bool vertically = Stacks(zone);
    const std::vector<TRect> rects = ChildRects(zone, rect);
    // With children at 0-200, 200-400 and 400-600 and the middle one hidden, shown holds 0 and 2:
    // the first keeps 0-200 and the third starts at the first one's end, 200, and runs to 600.
    // With the last one hidden, the second runs from 200 to the zone's end at 600. The tree itself
    // is not changed, so a pane shown again finds its old room.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < zone.Children.size(); ++i)
        if (HasVisibleLeaf(zone.Children[i], visible)) shown.push_back(i);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::int32_t from = k == 0 ? Start(rect, vertically) : End(rects[shown[k - 1]], vertically);
        const std::int32_t to = k + 1 == shown.size() ? End(rect, vertically) : End(rects[shown[k]], vertically);
        VisibleRects(zone.Children[shown[k]], Span(rect, vertically, from, to), visible, out);
    }
}

// Scales the limits below `zone` by (sx, sy) and keeps them inside `rect`, the zone's rectangle
// in the new size.
void ScaleZone(DockZone& zone, const TRect& rect, double sx, double sy) {
    if (zone.Children.empty()) return;
    // Limits are coordinates of the site and not offsets within the zone, so the same two factors
    // hold at every depth.
    const double s = Stacks(zone) ? sy : sx;
    // The product is clamped before the cast because a double outside the range of int32 has no
    // defined conversion; stored layouts can bring in arbitrary limits and sizes.
    for (DockZone& child : zone.Children)
        child.Limit = static_cast<std::int32_t>(std::clamp(std::nearbyint(child.Limit * s), -1e9, 1e9));
    // Writing the clamped rectangles back before going deeper means that each level below is
    // clamped against a parent already in order. With factors of 1 the call does nothing but this
    // clamping.
    const std::vector<TRect> rects = ChildRects(zone, rect);
    SetLimits(zone, rects);
    for (std::size_t i = 0; i < zone.Children.size(); ++i) ScaleZone(zone.Children[i], rects[i], sx, sy);
}

// Maps the limits below `zone` from its old rectangle to its new one, in proportion.
void MapZone(DockZone& zone, const TRect& from, const TRect& to) {
    if (zone.Children.empty()) return;
    const bool vertically = Stacks(zone);
    const double a0 = Start(from, vertically), a1 = End(from, vertically);
    const double b0 = Start(to, vertically), b1 = End(to, vertically);
    // Must be taken before the limits are overwritten, since the recursion needs each child's old
    // rectangle as well as its new one.
    const std::vector<TRect> before = ChildRects(zone, from);
    // A linear map of each edge: from 0-400 to 100-300, a limit of 100 becomes 100 + 100 * 200 /
    // 400 = 150. A zone that had no extent offers no proportion, so all limits go to the new far
    // edge and the first child gets the whole room.
    for (DockZone& child : zone.Children)
        child.Limit = static_cast<std::int32_t>(
            a1 > a0 ? std::clamp(std::nearbyint(b0 + (child.Limit - a0) * (b1 - b0) / (a1 - a0)), -1e9, 1e9) : b1);
    const std::vector<TRect> after = ChildRects(zone, to);
    SetLimits(zone, after);
    for (std::size_t i = 0; i < zone.Children.size(); ++i) MapZone(zone.Children[i], before[i], after[i]);
}

// Erases child `i` of `zone` (rectangle `rect`); the sibling after it reaches back over its room,
// or the one before it reaches on when it was the last.
void EraseChild(DockZone& zone, const TRect& rect, std::size_t i) {
    const std::vector<TRect> before = ChildRects(zone, rect);
    const std::int32_t limit = zone.Children[i].Limit;
    zone.Children.erase(zone.Children.begin() + static_cast<std::ptrdiff_t>(i));
    // The sibling after the erased child needs no new limit, because its start is the limit of the
    // child before it. With limits 200, 400, 600 and child 1 erased, the last child now runs from
    // 200 to 600.
    std::size_t grows = i;
    if (i == zone.Children.size()) {
        // It was the only child: no sibling can take the room, and the caller has to deal with the
        // empty zone.
        if (i == 0) return;
        grows = i - 1;
        zone.Children[grows].Limit = limit;
    }
    const std::vector<TRect> after = ChildRects(zone, rect);
    // The rectangles in before still count the erased child, so a sibling that moved down into
    // place i is found there at i + 1. Mapping it carries the limits inside that sibling along
    // with its larger room.
    MapZone(zone.Children[grows], before[grows == i ? i + 1 : grows], after[grows]);
}

// Finds the zone holding `name`: its parent and index (parent null: not found).
struct Found {
    // Points into the zone tree, so it holds only until the tree is next changed: inserting or
    // removing a zone may move the children in memory.
    DockZone* parent = nullptr;
    std::size_t index = 0;
    TRect rect{};  // the pane's zone rectangle
};
void FindLeaf(DockZone& zone, const TRect& rect, const std::string& name, Found& found) {
    // Searches depth first and stops at the first hit. The name is compared with children only,
    // never with the zone passed in, which suits the top zone since it stands for the site.
    const std::vector<TRect> rects = ChildRects(zone, rect);
    for (std::size_t i = 0; i < zone.Children.size() && !found.parent; ++i) {
        if (zone.Children[i].Control == name) found = {&zone, i, rects[i]};
        else FindLeaf(zone.Children[i], rects[i], name, found);
    }
}

// Removes the zone of `name`; its room goes to the sibling before it when it was the last one
// (the one after it reaches back by itself). A splitting zone left empty goes too, one left
// with a single child is replaced by that child.
bool RemoveLeaf(DockZone& zone, const TRect& rect, const std::string& name) {
    const std::vector<TRect> rects = ChildRects(zone, rect);
    for (std::size_t i = 0; i < zone.Children.size(); ++i) {
        DockZone& child = zone.Children[i];
        bool removeChild = child.Control == name;
        if (!removeChild) {
            if (!RemoveLeaf(child, rects[i], name)) continue;
            // The child's remaining zone was already stretched over the child's whole rectangle
            // when its sibling was erased, so it can take the child's place with just the child's
            // limit. It is moved into a local first, because assigning a zone from its own child
            // would destroy the source during the assignment.
            if (child.Children.size() == 1 && child.Control.empty()) {
                DockZone only = std::move(child.Children.front());
                only.Limit = child.Limit;
                child = std::move(only);
            }
            // True when the splitting zone has lost its last child; it is then erased from this
            // zone like the pane itself would be.
            removeChild = child.Control.empty() && child.Children.empty();
            if (!removeChild) return true;
        }
        EraseChild(zone, rect, i);
        return true;
    }
    return false;
}

// Makes room for a new child at `at` among the children of `zone` (rectangle `rect`): the
// children keep their proportions in n/(n+1) of the room, the new one takes the rest.
// Child at index `at` of zone: it takes an equal share of the room, or Extent pixels along the
// zone's arrangement when given (at most half the room); the others keep their proportions.
void InsertChild(DockZone& zone, const TRect& rect, std::size_t at, DockZone child, std::int32_t Extent = 0) {
    const bool vertically = Stacks(zone);
    const std::vector<TRect> old = ChildRects(zone, rect);
    const std::int32_t from = Start(rect, vertically);
    const double room = End(rect, vertically) - from;
    const double n = static_cast<double>(zone.Children.size());
    // Without Extent the new child gets one part in n + 1. With a room of 600 and children of 400
    // and 200, the share is 200 and the others shrink to about 267 and 133. An Extent of 500 would
    // be cut to 300, half the room. The test of n keeps a first child from getting less than
    // everything.
    const double share = Extent > 0 && n > 0 ? std::min<double>(Extent, room / 2) : room / (n + 1);
    // The factor by which the old children shrink. A zone without room would divide by zero, so it
    // falls back to the plain n/(n + 1).
    const double keep = room > 0 ? (room - share) / room : n / (n + 1);
    zone.Children.insert(zone.Children.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
    std::vector<double> sizes;
    // Here i runs over the children including the new one, while k runs over the old rectangles
    // and so stands still at the new child.
    for (std::size_t i = 0, k = 0; i < zone.Children.size(); ++i) {
        if (i == at) sizes.push_back(share);
        else {
            sizes.push_back((End(old[k], vertically) - Start(old[k], vertically)) * keep);
            ++k;
        }
    }
    // The edge is summed in floating point and rounded only when stored, so rounding errors do not
    // add up over the children; the last limit is then set to the exact far edge.
    double edge = from;
    for (std::size_t i = 0; i < zone.Children.size(); ++i) {
        edge += sizes[i];
        zone.Children[i].Limit = static_cast<std::int32_t>(std::nearbyint(edge));
    }
    zone.Children.back().Limit = End(rect, vertically);
    const std::vector<TRect> now = ChildRects(zone, rect);
    // The new child is not mapped, as it has no old rectangle. That is enough for a single pane,
    // which has no limits inside.
    for (std::size_t i = 0, k = 0; i < zone.Children.size(); ++i)
        if (i != at) MapZone(zone.Children[i], old[k++], now[i]);
}

// Horizontal orientation means zones one above the other, so the top and bottom sides ask for it
// and left and right ask for Vertical. Without a side the container's present arrangement is kept.
ZoneOrientation OrientationOf(ZoneSide side, const DockZone& container) {
    switch (side) {
        case ZoneSide::Top:
        case ZoneSide::Bottom: return ZoneOrientation::Horizontal;
        case ZoneSide::Left:
        case ZoneSide::Right: return ZoneOrientation::Vertical;
        case ZoneSide::None: break;
    }
    return Stacks(container) ? ZoneOrientation::Horizontal : ZoneOrientation::Vertical;
}

// No side counts as after, so a pane docked without a chosen place goes to the end or behind its
// target.
bool Before(ZoneSide side) { return side == ZoneSide::Top || side == ZoneSide::Left; }

// Tells whether a zone can take a child in this orientation without being split. With at most one
// child there is no arrangement yet to disturb, and None already stacks like Horizontal. Callers
// set the orientation afterwards, since it may differ from the wanted one.
bool Arranges(const DockZone& zone, ZoneOrientation orientation) {
    return zone.Orientation == orientation || zone.Children.size() <= 1 ||
           (zone.Orientation == ZoneOrientation::None && orientation == ZoneOrientation::Horizontal);
}

// Drops every zone whose name is no pane's or was seen before in pre-order (the first zone of a
// pane keeps it), and every splitting zone below the top zone left without children.
void Prune(DockZone& zone, const TRect& rect, std::vector<std::string>& seen) {
    // The index advances only when the child stays, because erasing brings the next child to the
    // same index.
    for (std::size_t i = 0; i < zone.Children.size();) {
        DockZone& child = zone.Children[i];
        bool drop = false;
        if (!child.Control.empty()) {
            drop = !PaneByComponentName(child.Control) ||
                   std::find(seen.begin(), seen.end(), child.Control) != seen.end();
            if (!drop) seen.push_back(child.Control);
            // A named zone is a pane and must be a leaf: the other functions treat any zone with
            // children as a splitting one and would not lay out the pane itself.
            child.Children.clear();
        } else {
            // The rectangles are worked out anew for each child, as an earlier erasure may have
            // changed the limits.
            Prune(child, ChildRects(zone, rect)[i], seen);
            drop = child.Children.empty();
        }
        if (drop) EraseChild(zone, rect, i);
        else ++i;
    }
}

}  // namespace

const char* PaneComponentName(PaneId pane) { return kPaneRows[Index(pane)].component; }
const char* PaneKeyPrefix(PaneId pane) { return kPaneRows[Index(pane)].keyPrefix; }

const std::string& PaneCaption(PaneId pane) {
    static const std::string none;
    static const std::string additional = "Additional Graphics";
    static const std::string lists = "Lists Pane";
    switch (pane) {
        case PaneId::MainGraphics: return none;
        case PaneId::SecondaryGraphics: return additional;
        case PaneId::PageControl: return lists;
        case PaneId::PatternList: return ResText(Res::ListNamePattern);
        case PaneId::ScanList: return ResText(Res::ListNameScan);
        case PaneId::PeakList: return ResText(Res::ListNamePeak);
        case PaneId::AnchorScanData: return ResText(Res::ListNameAnchor);
    }
    return none;
}

// The match is exact, including case. Having no result for an unknown name is what lets stored
// layouts with foreign names be pruned.
std::optional<PaneId> PaneByComponentName(std::string_view name) {
    for (PaneId pane : kAllPanes)
        if (name == PaneComponentName(pane)) return pane;
    return std::nullopt;
}

bool IsListPane(PaneId pane) {
    return pane == PaneId::PatternList || pane == PaneId::ScanList || pane == PaneId::PeakList ||
           pane == PaneId::AnchorScanData;
}

PaneDocking::PaneDocking(int windowNumber, int siteWidth, int siteHeight)
    : windowNumber_(windowNumber), siteWidth_(std::max(siteWidth, 1)), siteHeight_(std::max(siteHeight, 1)) {
    for (PaneId pane : {PaneId::MainGraphics, PaneId::SecondaryGraphics, PaneId::PageControl})
        DockIntoSite(pane);
    // Each pane docked as a tab becomes the active one, so a new object starts with the anchor
    // scan data in front until SetActiveTab is called.
    for (PaneId pane : {PaneId::PatternList, PaneId::ScanList, PaneId::PeakList, PaneId::AnchorScanData})
        DockIntoPages(pane);
}

// An active tab of -1 means that there are no tabs; otherwise it is a valid index into the
// captions.
std::string PaneDocking::ActiveTabCaption() const {
    return activeTab_ >= 0 ? tabCaptions_[static_cast<std::size_t>(activeTab_)] : std::string();
}

std::string PaneDocking::TabCaption(int index) const {
    return index >= 0 && index < static_cast<int>(tabCaptions_.size()) ? tabCaptions_[static_cast<std::size_t>(index)]
                                                                      : std::string();
}

void PaneDocking::SetTabCaption(int index, std::string caption) {
    // Checking against tabs_ is enough, as the captions are kept parallel to it: the methods that
    // add or erase a tab do so in both.
    if (index >= 0 && index < static_cast<int>(tabs_.size())) tabCaptions_[static_cast<std::size_t>(index)] = std::move(caption);
}

std::optional<TRect> PaneDocking::SiteRect(PaneId pane) const {
    // A pane that floats, is a tab or is hidden has no rectangle in the site. Otherwise the
    // visible layout is worked out from the tree on every call, so the result follows changes of
    // visibility at once.
    if (Place(pane) != PanePlace::Site || !Visible(pane)) return std::nullopt;
    std::vector<std::pair<std::string, TRect>> rects;
    VisibleRects(top_, TRect{0, 0, siteWidth_, siteHeight_},
                 [this](const std::string& name) {
                     const auto p = PaneByComponentName(name);
                     return p && Visible(*p);
                 },
                 rects);
    for (const auto& [name, rect] : rects)
        if (name == PaneComponentName(pane)) return rect;
    return std::nullopt;
}

// Scaling by 1 leaves the sizes alone and just forces every limit back into its parent and behind
// its predecessor.
void PaneDocking::Normalize() { ScaleZone(top_, TRect{0, 0, siteWidth_, siteHeight_}, 1.0, 1.0); }

bool PaneDocking::TakeOut(PaneId pane) {
    // Leaves s.place as it was, so each caller must set the new place right after a true result;
    // until then the state names a place the pane is no longer in. A floating pane needs no
    // removal. False is returned only for a pane in a locked site, with nothing changed.
    PaneState& s = state(pane);
    if (s.place == PanePlace::Site) {
        if (locked_) return false;
        Found found;
        FindLeaf(top_, TRect{0, 0, siteWidth_, siteHeight_}, PaneComponentName(pane), found);
        // Kept so that the pane can later be docked back at its former size when no side is
        // chosen.
        if (found.parent) s.siteRect = found.rect;
        RemoveLeaf(top_, TRect{0, 0, siteWidth_, siteHeight_}, PaneComponentName(pane));
        // An empty site forgets its arrangement, so the next pane docked with a side decides it.
        if (top_.Children.empty()) top_.Orientation = ZoneOrientation::None;
        // A top zone left with one splitting zone becomes that zone.
        if (top_.Children.size() == 1 && top_.Children.front().Control.empty()) {
            DockZone only = std::move(top_.Children.front());
            top_ = std::move(only);
        }
        Normalize();
    } else if (s.place == PanePlace::Tab) {
        const auto it = std::find(tabs_.begin(), tabs_.end(), pane);
        const auto i = it - tabs_.begin();
        tabs_.erase(it);
        tabCaptions_.erase(tabCaptions_.begin() + i);
        // Keeps the same tab active when one before it goes. With four tabs and 2 active, removing
        // tab 0 makes the index 1, while removing tab 2 leaves 2, now the following tab. If the
        // last tab was active and is removed, the one before it takes over.
        if (activeTab_ >= static_cast<int>(tabs_.size()) || activeTab_ > i) --activeTab_;
        if (tabs_.empty()) activeTab_ = -1;
        else activeTab_ = std::max(activeTab_, 0);
    }
    return true;
}

bool PaneDocking::DockIntoSite(PaneId pane, ZoneSide side, std::optional<PaneId> target) {
    const std::string name = PaneComponentName(pane);
    // A target that is the pane itself or not in the site offers no zone to dock beside, so the
    // pane goes to the edge of the site instead.
    if (target && (*target == pane || Place(*target) != PanePlace::Site)) target.reset();
    // Comes before the target is looked up, because taking the pane out can move or collapse
    // zones. The lock stops only a pane that is already in the site; a tab or floating pane is
    // docked even when locked, so drags have to ask DockSiteGetSiteInfo first.
    if (!TakeOut(pane)) return false;
    state(pane).place = PanePlace::Site;
    DockZone leaf{ZoneOrientation::None, 0, name, {}};
    const TRect site{0, 0, siteWidth_, siteHeight_};
    if (top_.Children.empty()) {
        if (side != ZoneSide::None) top_.Orientation = OrientationOf(side, top_);
        top_.Children.push_back(std::move(leaf));
        top_.Children.back().Limit = Stacks(top_) ? siteHeight_ : siteWidth_;
        Normalize();
        return true;
    }
    Found found;
    if (target) FindLeaf(top_, site, PaneComponentName(*target), found);
    if (!found.parent) {
        const ZoneOrientation want = OrientationOf(side, top_);
        // The site is arranged the other way: the whole old tree becomes one child of a new top
        // zone. Docking left in a stacked site thus gives two columns, the pane and everything
        // else. The old tree's limit must be the far edge, so that InsertChild sees it filling the
        // site.
        if (!Arranges(top_, want)) {
            DockZone old = std::move(top_);
            top_ = DockZone{want, 0, {}, {}};
            old.Limit = want == ZoneOrientation::Vertical ? siteWidth_ : siteHeight_;
            top_.Children.push_back(std::move(old));
        }
        top_.Orientation = want;
        // Back in the site where it stood before (no place chosen): its former size along the
        // arrangement, as the window showed it.
        const TRect was = state(pane).siteRect;
        // A remembered extent of 0 has the same effect as none: InsertChild then gives an equal
        // share.
        const std::int32_t extent = side != ZoneSide::None ? 0
                                    : want == ZoneOrientation::Vertical ? was.Right - was.Left
                                                                        : was.Bottom - was.Top;
        InsertChild(top_, site, Before(side) ? 0 : top_.Children.size(), std::move(leaf), extent);
        Normalize();
        return true;
    }
    DockZone& parent = *found.parent;
    const ZoneOrientation want = OrientationOf(side, parent);
    const std::size_t at = Before(side) ? found.index : found.index + 1;
    if (Arranges(parent, want)) {
        parent.Orientation = want;
        // The new zone takes half of the target's room.
        const bool vertically = want != ZoneOrientation::Vertical;
        // With a target from 200 to 400 the middle is 300. Docked before it, the pane gets limit
        // 300 and the target keeps 400; docked after it, the target is cut to 300 and the pane
        // gets 400. The reference t must not be used after the insertion, which may move the
        // children.
        DockZone& t = parent.Children[found.index];
        const std::int32_t from = Start(found.rect, vertically);
        const std::int32_t middle = from + (End(found.rect, vertically) - from) / 2;
        leaf.Limit = Before(side) ? middle : End(found.rect, vertically);
        if (!Before(side)) t.Limit = middle;
        parent.Children.insert(parent.Children.begin() + static_cast<std::ptrdiff_t>(at), std::move(leaf));
        Normalize();
        return true;
    }
    // Across the parent's arrangement: the target's zone splits into the two.
    DockZone& t = parent.Children[found.index];
    // The splitting zone inherits the target's limit and so fills exactly its room; the siblings
    // are untouched.
    DockZone split{want, t.Limit, {}, {}};
    DockZone moved = std::move(t);
    const bool vertically = want != ZoneOrientation::Vertical;
    const std::int32_t from = Start(found.rect, vertically);
    const std::int32_t middle = from + (End(found.rect, vertically) - from) / 2;
    // Both start with the far edge, then the one that comes first is cut back to the middle.
    moved.Limit = End(found.rect, vertically);
    leaf.Limit = End(found.rect, vertically);
    if (Before(side)) leaf.Limit = middle;
    else moved.Limit = middle;
    if (Before(side)) {
        split.Children.push_back(std::move(leaf));
        split.Children.push_back(std::move(moved));
    } else {
        split.Children.push_back(std::move(moved));
        split.Children.push_back(std::move(leaf));
    }
    parent.Children[found.index] = std::move(split);
    Normalize();
    return true;
}

bool PaneDocking::DockIntoPages(PaneId pane) {
    // The main graphics stays out of the tabs, and the lists pane cannot become a tab of itself.
    // The additional graphics is allowed.
    if (pane == PaneId::MainGraphics || pane == PaneId::PageControl) return false;
    if (!TakeOut(pane)) return false;
    state(pane).place = PanePlace::Tab;
    // A pane that is already a tab was taken out above and so moves to the end. Its caption goes
    // back to the default one.
    tabs_.push_back(pane);
    tabCaptions_.push_back(PaneCaption(pane));
    activeTab_ = static_cast<int>(tabs_.size()) - 1;
    return true;
}

bool PaneDocking::Float(PaneId pane, TRect screenRect) {
    // Moving a window that already floats touches neither tree nor tabs, so it works while the
    // panes are locked.
    if (Place(pane) == PanePlace::Floating) {
        state(pane).floatRect = screenRect;
        return true;
    }
    if (!TakeOut(pane)) return false;
    state(pane).place = PanePlace::Floating;
    state(pane).floatRect = screenRect;
    return true;
}

void PaneDocking::SetVisible(PaneId pane, bool visible) { state(pane).visible = visible; }

void PaneDocking::SetActiveTab(int index) {
    if (index >= 0 && index < static_cast<int>(tabs_.size())) activeTab_ = index;
}

void PaneDocking::SetSiteSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The factors need the old size, so the members are updated only afterwards. Going from 800 to
    // 1200 pixels in width turns a limit of 300 into 450.
    ScaleZone(top_, TRect{0, 0, width, height}, static_cast<double>(width) / siteWidth_,
              static_cast<double>(height) / siteHeight_);
    siteWidth_ = width;
    siteHeight_ = height;
}

// The path is a list of child indexes from the top zone down; an empty path gives the site. An
// index out of range gives no rectangle, which SetZoneSizes relies on to validate its path.
std::optional<TRect> PaneDocking::ZoneRect(const std::vector<std::size_t>& path) const {
    const DockZone* zone = &top_;
    TRect rect{0, 0, siteWidth_, siteHeight_};
    for (std::size_t i : path) {
        if (i >= zone->Children.size()) return std::nullopt;
        rect = ChildRects(*zone, rect)[i];
        zone = &zone->Children[i];
    }
    return rect;
}

void PaneDocking::SetZoneSizes(const std::vector<std::size_t>& path, const std::vector<int>& sizes) {
    const auto rect = ZoneRect(path);
    if (!rect) return;
    DockZone* zone = &top_;
    for (std::size_t i : path) zone = &zone->Children[i];
    if (zone->Children.empty() || sizes.size() != zone->Children.size()) return;
    const bool vertically = Stacks(*zone);
    const std::vector<TRect> before = ChildRects(*zone, *rect);
    // A hidden child keeps its room; the visible child that shows it (the next visible one, or
    // the one before when none follows) gives it back.
    std::vector<double> room(sizes.size(), 0.0);
    // A negative size marks a hidden child, whose room in the tree is kept. Take children of 200
    // each and sizes 250, -1, 350: the rooms are first 250, 200, 350, then the third gives back
    // 200 and has 150. The limits become 250, 450 and 600, and the third child, shown from 250 to
    // 600, has its 350 pixels.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        room[i] = sizes[i] < 0 ? End(before[i], vertically) - Start(before[i], vertically) : sizes[i];
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] >= 0) continue;
        std::optional<std::size_t> shows;
        for (std::size_t j = i + 1; j < sizes.size() && !shows; ++j)
            if (sizes[j] >= 0) shows = j;
        for (std::size_t j = i; j-- > 0 && !shows;)
            if (sizes[j] >= 0) shows = j;
        if (!shows) return;  // nothing of the zone shows: its sizes say nothing
        room[*shows] = std::max(room[*shows] - room[i], 0.0);
    }
    double total = 0;
    for (double r : room) total += r;
    if (total <= 0) return;
    const double from = Start(*rect, vertically);
    const double extent = End(*rect, vertically) - from;
    double edge = 0;
    // The sizes are scaled to the zone's extent, so they count as proportions and need not add up
    // to it.
    for (std::size_t i = 0; i < room.size(); ++i) {
        edge += room[i];
        zone->Children[i].Limit = static_cast<std::int32_t>(std::nearbyint(from + edge * extent / total));
    }
    zone->Children.back().Limit = End(*rect, vertically);
    const std::vector<TRect> after = ChildRects(*zone, *rect);
    for (std::size_t i = 0; i < zone->Children.size(); ++i) MapZone(zone->Children[i], before[i], after[i]);
}

PaneLayoutStream PaneDocking::SaveLayout() const {
    PaneLayoutStream layout;
    // Only panes with a zone in the site are listed as hidden; tabs and floating panes are not
    // part of the stream and are kept in the user settings.
    for (PaneId pane : kAllPanes)
        if (Place(pane) == PanePlace::Site && !Visible(pane)) layout.Hidden.push_back(PaneComponentName(pane));
    layout.Top = top_;
    const bool vertical = top_.Orientation == ZoneOrientation::Vertical;
    // The top zone's own limit carries the site's size along its arrangement and TopLimit the size
    // across it. LoadLayout reads them back by the same rule to scale a layout to another size of
    // site.
    layout.Top.Limit = vertical ? siteWidth_ : siteHeight_;
    layout.TopLimit = vertical ? siteHeight_ : siteWidth_;
    return layout;
}

void PaneDocking::LoadLayout(const PaneLayoutStream& layout) {
    DockZone tree = layout.Top;
    tree.Control.clear();  // the top zone is the site itself
    // The stored size, then this site's.
    const bool vertical = tree.Orientation == ZoneOrientation::Vertical;
    const std::int32_t storedWidth = vertical ? layout.Top.Limit : layout.TopLimit;
    const std::int32_t storedHeight = vertical ? layout.TopLimit : layout.Top.Limit;
    // A layout stored at a width of 1000 and loaded into a site of 1500 has its horizontal limits
    // multiplied by 1.5. A missing or negative size means no scaling.
    const double sx = storedWidth > 0 ? static_cast<double>(siteWidth_) / storedWidth : 1.0;
    const double sy = storedHeight > 0 ? static_cast<double>(siteHeight_) / storedHeight : 1.0;
    ScaleZone(tree, TRect{0, 0, siteWidth_, siteHeight_}, sx, sy);
    // Filled by Prune with the panes that remain in the tree, each once; the steps below use it to
    // tell which panes the layout places.
    std::vector<std::string> named;
    Prune(tree, TRect{0, 0, siteWidth_, siteHeight_}, named);

    // Every pane of the tree leaves where it is (code moves it, so the lock does not apply).
    const bool wasLocked = locked_;
    locked_ = false;
    std::vector<PaneId> leftOver;  // site panes the stream does not name
    // Runs while top_ is still the old tree. Were the new one in place already, TakeOut would
    // remove the panes from it by name.
    for (PaneId pane : kAllPanes) {
        const bool inTree = std::find(named.begin(), named.end(), PaneComponentName(pane)) != named.end();
        if (inTree) {
            TakeOut(pane);
            state(pane).place = PanePlace::Site;
        } else if (Place(pane) == PanePlace::Site) {
            leftOver.push_back(pane);
        }
    }
    top_ = std::move(tree);
    top_.Limit = 0;
    for (PaneId pane : leftOver) {
        state(pane).place = PanePlace::Floating;  // not in the tree any more: dock it anew
        DockIntoSite(pane);
    }
    // Named panes are shown first and the hidden list is applied after, so a pane in both ends up
    // hidden.
    for (PaneId pane : kAllPanes) {
        if (Place(pane) == PanePlace::Site && std::find(named.begin(), named.end(), PaneComponentName(pane)) != named.end())
            state(pane).visible = true;
    }
    for (const std::string& name : layout.Hidden) {
        const auto pane = PaneByComponentName(name);
        if (!pane || *pane == PaneId::MainGraphics) continue;
        // A hidden pane gets a zone all the same, so that it has a place when it is shown again.
        // The main graphics is never hidden by a layout.
        if (Place(*pane) != PanePlace::Site) DockIntoSite(*pane);
        state(*pane).visible = false;
    }
    locked_ = wasLocked;
    Normalize();
}

void PaneDocking::MaximizeMainGraph(SettingsStore& store) {
    if (maximized_) return;
    unlockedBeforeMaximize_ = !locked_;
    if (locked_) ToggleLock();
    // Saved before the panes are hidden, since the layout records which site panes are hidden.
    // Hiding alone is enough to give the main graphics the room, as VisibleRects passes it on.
    SaveDockLayoutToRegistry(*this, store, true);
    const std::array<PaneId, 6> six{PaneId::SecondaryGraphics, PaneId::PageControl, PaneId::PeakList,
                                    PaneId::PatternList,       PaneId::ScanList,    PaneId::AnchorScanData};
    for (std::size_t i = 0; i < six.size(); ++i) {
        visibleBeforeMaximize_[i] = Visible(six[i]);
        SetVisible(six[i], false);
    }
    maximized_ = true;
}

void PaneDocking::RestoreMainGraph(SettingsStore& store) {
    if (!maximized_) return;
    maximized_ = false;
    // Must list the panes in the same order as MaximizeMainGraph, because the remembered
    // visibility is matched by position.
    const std::array<PaneId, 6> six{PaneId::SecondaryGraphics, PaneId::PageControl, PaneId::PeakList,
                                    PaneId::PatternList,       PaneId::ScanList,    PaneId::AnchorScanData};
    for (std::size_t i = 0; i < six.size(); ++i) SetVisible(six[i], visibleBeforeMaximize_[i]);
    // Comes after the visibility is set back, which covers tabs and floating panes too; the stored
    // layout then settles the panes in the site. Locking again comes last.
    LoadDockLayoutFromRegistry(*this, store, true);
    if (!unlockedBeforeMaximize_) ToggleLock();
}

void PaneDocking::ToggleMaximizeMainGraph(SettingsStore& store) {
    if (maximized_) RestoreMainGraph(store);
    else MaximizeMainGraph(store);
}

bool PaneDocking::CanMaximizeMainGraph() const {
    // While maximized the answer is yes, so that the same command can restore. List panes that are
    // tabs do not count below, since they show only within the lists pane.
    if (maximized_ || Visible(PaneId::SecondaryGraphics) || Visible(PaneId::PageControl)) return true;
    for (PaneId pane : {PaneId::PatternList, PaneId::ScanList, PaneId::PeakList, PaneId::AnchorScanData})
        if (Visible(pane) && Place(pane) != PanePlace::Tab) return true;
    return false;
}

void PaneDocking::ShowAllPanes() {
    for (PaneId pane : kAllPanes) SetVisible(pane, true);
}

void PaneDocking::FloatAllPanes() {
    for (PaneId pane : kAllPanes) Float(pane, TRect{0, 0, 100, 100});
}

// --- Storing and restoring ----------------------------------------------------------------------

void SaveDockLayoutToRegistry(const PaneDocking& panes, SettingsStore& store, bool temporary) {
    SaveDockStreamToRegistry(store, temporary, WritePaneLayoutStream(panes.SaveLayout()));
}

namespace {
// Missing or unreadable data leaves the panes as they are and gives false.
bool LoadBytes(PaneDocking& panes, const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return false;
    const auto layout = ReadPaneLayoutStream(*bytes);
    if (!layout) return false;
    panes.LoadLayout(*layout);
    return true;
}
}  // namespace

bool LoadDockLayoutFromRegistry(PaneDocking& panes, const SettingsStore& store, bool temporary) {
    return LoadBytes(panes, LoadDockStreamFromRegistry(store, temporary));
}

void SaveDockLayoutToIniFile(const PaneDocking& panes, SettingsStore& file) {
    SaveDockStreamToIniFile(file, WritePaneLayoutStream(panes.SaveLayout()));
}

bool LoadDockLayoutFromIniFile(PaneDocking& panes, const SettingsStore& file) {
    return LoadBytes(panes, LoadDockStreamFromIniFile(file));
}

TRect PlaceOnScreen(TRect rect, const ScreenSet& screens) {
    // Any overlap is enough to keep the place; edges that merely touch are none. With one screen
    // of 0-1920, a window from 2000 to 2300 moves to the left and top of WindowScreen and keeps
    // its width of 300.
    for (const TRect& s : screens.Screens)
        if (rect.Left < s.Right && s.Left < rect.Right && rect.Top < s.Bottom && s.Top < rect.Bottom) return rect;
    const std::int32_t width = rect.Right - rect.Left;
    const std::int32_t height = rect.Bottom - rect.Top;
    return TRect{screens.WindowScreen.Left, screens.WindowScreen.Top, screens.WindowScreen.Left + width,
                 screens.WindowScreen.Top + height};
}

namespace {
// Finds the record by the pane's key prefix in kPaneNames, so the order of the records need not
// follow PaneId. A prefix that is not found gives the first record.
const TPaneLayout& Record(const TUserSettings& settings, PaneId pane) {
    for (int i = 0; i < kPaneCount; ++i)
        if (std::string_view(kPaneNames[i]) == PaneKeyPrefix(pane)) return settings.PaneLayouts[static_cast<std::size_t>(i)];
    return settings.PaneLayouts[0];
}
TPaneLayout& Record(TUserSettings& settings, PaneId pane) {
    // The cast only removes the const added for the shared lookup; the settings passed in are not
    // const.
    return const_cast<TPaneLayout&>(Record(static_cast<const TUserSettings&>(settings), pane));
}
}  // namespace

void RestorePanePlacement(PaneDocking& panes, const TUserSettings& settings, const ScreenSet& screens) {
    // First brings every pane to its basic place, site or tab, so that a pane not recorded as
    // floating is not left in a window from before.
    for (PaneId pane : {PaneId::MainGraphics, PaneId::SecondaryGraphics, PaneId::PageControl})
        if (panes.Place(pane) != PanePlace::Site) panes.DockIntoSite(pane);
    for (PaneId pane : {PaneId::PatternList, PaneId::ScanList, PaneId::PeakList, PaneId::AnchorScanData})
        if (panes.Place(pane) != PanePlace::Tab) panes.DockIntoPages(pane);
    for (PaneId pane : {PaneId::SecondaryGraphics, PaneId::PageControl, PaneId::PatternList, PaneId::ScanList,
                        PaneId::AnchorScanData, PaneId::PeakList}) {
        const TPaneLayout& r = Record(settings, pane);
        if (!r.Floating) continue;
        if (panes.Float(pane, PlaceOnScreen(TRect{r.Left, r.Top, r.Left + r.Width, r.Top + r.Height}, screens)))
            panes.SetVisible(pane, r.Visible);
    }
}

void ApplyPaneSettings(PaneDocking& panes, const TUserSettings& settings) {
    // Only ever locks: settings without the lock leave a locked window locked. Callers apply this
    // last, as loading a layout shows its panes and floating is refused for site panes once
    // locked.
    if (settings.LockPanes) panes.SetLocked(true);
    panes.IdentifiedPatternsPanelHeight = settings.IdentifiedPatternsPanelHeight;
    for (PaneId pane : {PaneId::PatternList, PaneId::ScanList, PaneId::AnchorScanData, PaneId::PeakList})
        panes.SetVisible(pane, Record(settings, pane).Visible);
    panes.SetActiveTab(settings.ActivePageIndex);  // out of range: stays
}

void SavePaneState(const PaneDocking& panes, TUserSettings& settings) {
    for (PaneId pane : kAllPanes) {
        TPaneLayout& r = Record(settings, pane);
        // A tab reports the lists pane's place.
        const PaneId where = panes.Place(pane) == PanePlace::Tab ? PaneId::PageControl : pane;
        // Stays all zero for a pane hidden in the site, which has no rectangle. Left, top, width
        // and height are stored, not right and bottom.
        TRect rect{};
        if (panes.Place(where) == PanePlace::Floating) rect = panes.FloatRect(where);
        else if (auto site = panes.SiteRect(where)) rect = *site;
        r = TPaneLayout{rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top,
                        panes.Place(pane) == PanePlace::Floating, panes.Visible(pane)};
    }
    settings.ActivePageIndex = panes.ActiveTab();
    settings.IdentifiedPatternsPanelHeight = panes.IdentifiedPatternsPanelHeight;
}

void SetPanesToDefault(PaneDocking& panes, int screenHeight, const std::string& folder) {
    const bool wasLocked = panes.Locked();
    if (wasLocked) panes.ToggleLock();
    panes.ShowAllPanes();
    // List panes outside the tabs are floated first, which clears their zones from the site before
    // the large panes are docked; they become tabs further down.
    for (PaneId pane : {PaneId::PatternList, PaneId::PeakList, PaneId::ScanList, PaneId::AnchorScanData})
        if (panes.Place(pane) != PanePlace::Tab) panes.Float(pane, TRect{0, 0, 100, 100});
    if (panes.Place(PaneId::MainGraphics) == PanePlace::Floating) panes.DockIntoSite(PaneId::MainGraphics, ZoneSide::Top);
    if (panes.Place(PaneId::SecondaryGraphics) == PanePlace::Floating)
        panes.DockIntoSite(PaneId::SecondaryGraphics, ZoneSide::Bottom);
    // The lists pane fills the room between the main graphics and the additional graphics.
    if (panes.Place(PaneId::PageControl) == PanePlace::Floating) {
        if (panes.Place(PaneId::SecondaryGraphics) == PanePlace::Site)
            panes.DockIntoSite(PaneId::PageControl, ZoneSide::Top, PaneId::SecondaryGraphics);
        else
            panes.DockIntoSite(PaneId::PageControl, ZoneSide::Bottom);
    }
    for (PaneId pane : {PaneId::PatternList, PaneId::ScanList, PaneId::PeakList, PaneId::AnchorScanData})
        if (panes.Place(pane) == PanePlace::Floating) panes.DockIntoPages(pane);
    // A default layout found for this screen height replaces the arrangement just built; without a
    // readable one that arrangement stays.
    if (const auto bytes = ReadDefaultLayoutFile(folder, screenHeight)) {
        if (const auto layout = ReadPaneLayoutStream(*bytes)) panes.LoadLayout(*layout);
    }
    if (wasLocked) panes.ToggleLock();
}

std::vector<int> GiveListsPaneRoom(std::vector<int> extents, std::size_t lists, std::size_t main, int room) {
    if (lists >= extents.size() || main >= extents.size() || lists == main || extents[lists] >= room) return extents;
    long long total = 0;
    // Negative extents count as 0. For extents 500, 200, 100 with the lists second, the main pane
    // first and a room of 300, the total is 800 and the main pane must keep 266: it gives 100 and
    // the result is 400, 300, 100. A room of 450 would take 250, more than the 234 it can spare,
    // so nothing changes.
    for (int e : extents) total += std::max(e, 0);
    const int keep = static_cast<int>(total / 3);
    // A site too low for the room keeps its shares: every pane gives up room alike.
    const int take = room - extents[lists];
    if (take > extents[main] - keep) return extents;
    extents[main] -= take;
    extents[lists] += take;
    return extents;
}

bool RestorePanesAtCreation(PaneDocking& panes, const TUserSettings& settings, const SettingsStore& store,
                            const ScreenSet& screens, int screenHeight, const std::string& folder) {
    RestorePanePlacement(panes, settings, screens);
    bool loaded = false;
    // A failure while reading the store counts as no stored layout, so the window still opens,
    // with the default arrangement. The result is true in that case.
    try {
        loaded = LoadDockLayoutFromRegistry(panes, store, false);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded) SetPanesToDefault(panes, screenHeight, folder);
    ApplyPaneSettings(panes, settings);
    return !loaded;
}

void SavePanesAtClosing(PaneDocking& panes, TUserSettings& settings, SettingsStore& store) {
    // While maximized the other panes are hidden for the moment only; saving now would store that
    // as the user's arrangement.
    if (panes.MainGraphMaximized()) return;
    // The lock is recorded before it is lifted. It is not set again here, unlike in
    // ExportPaneLayout, after which the window stays in use.
    settings.LockPanes = panes.Locked();
    if (panes.Locked()) panes.ToggleLock();
    SaveDockLayoutToRegistry(panes, store, false);
    SavePaneState(panes, settings);
}

void ExportPaneLayout(PaneDocking& panes, TUserSettings& settings, SettingsStore& file) {
    if (panes.MainGraphMaximized()) return;
    const bool wasLocked = panes.Locked();
    settings.LockPanes = wasLocked;
    if (wasLocked) panes.ToggleLock();
    SaveDockLayoutToIniFile(panes, file);
    SavePaneState(panes, settings);
    if (wasLocked) panes.ToggleLock();
}

bool ImportPaneLayout(PaneDocking& panes, const TUserSettings& settings, const SettingsStore& file,
                      const ScreenSet& screens) {
    if (!file.KeyExists(kDockableWindowsSection, kDockDataStreamKey)) return false;
    // The unlocking must come first, because a locked site would not let FloatAllPanes take its
    // panes out. With all panes floating, the site and the tabs are empty and RestorePanePlacement
    // rebuilds them in its fixed order.
    if (panes.Locked()) panes.ToggleLock();
    panes.ShowAllPanes();
    panes.FloatAllPanes();
    RestorePanePlacement(panes, settings, screens);
    LoadDockLayoutFromIniFile(panes, file);
    ApplyPaneSettings(panes, settings);
    return true;
}

// --- Docking rules ------------------------------------------------------------------------------

namespace {
// Turns away toolbars, sources without a pane, and panes of another document window, told apart by
// the window number.
bool OwnPane(const PaneDocking& panes, const DragSource& source) {
    return !source.IsToolbar && source.Pane && source.WindowNumber == panes.WindowNumber();
}
}  // namespace

bool DockSiteDockOver(const PaneDocking& panes, const DragSource& source) { return OwnPane(panes, source); }

bool DockSiteGetSiteInfo(const PaneDocking& panes, const DragSource& source, int x, int y) {
    if (panes.Locked() || !OwnPane(panes, source)) return false;
    // Points over the lists pane, its edges included, are refused here so that the pages can take
    // the drop as a tab. When the lists pane is hidden or floating the whole site accepts.
    if (const auto lists = panes.SiteRect(PaneId::PageControl))
        if (lists->Left <= x && x <= lists->Right && lists->Top <= y && y <= lists->Bottom) return false;
    return true;
}

bool DockSiteUnDock(const PaneDocking& panes, PaneId) { return !panes.Locked(); }

bool PagesPaneDockOver(const PaneDocking& panes, const DragSource& source) {
    if (!OwnPane(panes, source) || !IsListPane(*source.Pane)) return false;
    // The tab in front is recognised by its caption, so dropping it back onto its own pages is
    // refused. Without tabs there is nothing to compare and any list pane is accepted.
    return panes.Tabs().empty() || source.Caption != panes.ActiveTabCaption();
}

bool PagesPaneGetSiteInfo(const PaneDocking& panes, const DragSource& source) {
    return !panes.Locked() && PagesPaneDockOver(panes, source);
}

std::optional<std::string> PaneEndDockCaption(PaneId pane, bool targetIsPageControl) {
    // Only a pane that lands among the tabs gets a caption; no value means that there is none to
    // set.
    if (!targetIsPageControl || pane == PaneId::MainGraphics || pane == PaneId::PageControl) return std::nullopt;
    return PaneCaption(pane);
}

bool CanTogglePane(const PaneDocking& panes, PaneId pane) {
    // Not while maximized, since restoring would overwrite the change with the remembered
    // visibility.
    if (panes.MainGraphMaximized() || pane == PaneId::MainGraphics) return false;
    if (!IsListPane(pane)) return true;
    // A list pane among the tabs can be toggled only while the lists pane that holds it is itself
    // visible.
    return panes.Place(pane) != PanePlace::Tab || panes.Visible(PaneId::PageControl);
}

}  // namespace qv
