/*
 * Switches a manager in and out of customising mode and turns one drag into a change of links,
 * groups or categories. During a drag, Move stores the latest hit and derives cursor and mark from
 * it; Release then hands that stored hit to Drop, so a drop acts on the last Move and not on a
 * fresh position. The free functions for the drop mark hold no state of their own, and Drop
 * consults the same DropMarkNeeded as the mark does, which keeps what is shown and what happens in
 * step. The usage-data functions at the end work apart from any drag.
 */
#include "bars/Customizing.h"

#include <cstdlib>

#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

// ---------------------------------------------------------------- bars

bool CustomizingBars::CanClose(const TuxBar& Bar) const {
    return AllowClose(Bar) && !Bar.IsMainMenu() && WindowListable(Bar);
}

// Looks up with find, so asking about an unknown bar adds no entry and answers the defaults; Of,
// by contrast, creates the entry.
CustomizingBarTable::Values CustomizingBarTable::ValuesOf(const TuxBar& Bar) const {
    const auto it = values_.find(&Bar);
    return it == values_.end() ? Values{} : it->second;
}

// Marks the bars present at the time of the call. A bar added later keeps LoadedFromForm false,
// and CanReset refuses it.
void CustomizingBarTable::MarkLoadedFromForm(const TuxBarManager& Manager) {
    for (int i = 0; i < Manager.BarCount(); ++i) Of(Manager.Bar(i)).LoadedFromForm = true;
}

bool CustomizingBarFields::Hidden(const TuxBar& B) const { return B.Hidden(); }
bool CustomizingBarFields::AllowClose(const TuxBar& B) const { return B.AllowClose(); }
bool CustomizingBarFields::LoadedFromForm(const TuxBar& B) const { return B.Predefined(); }
bool CustomizingBarFields::AllowReset(const TuxBar& B) const { return B.AllowReset; }
bool CustomizingBarFields::AllowCustomizing(const TuxBar& B) const { return B.AllowCustomizing; }
bool CustomizingBarFields::AllowQuickCustomizing(const TuxBar& B) const { return B.AllowQuickCustomizing(); }

// The place is set before the bar is undocked, so it is already known when the docking style
// becomes dsNone.
void CustomizingBarFields::SetFloatingPlace(TuxBar& Bar, int Left, int Top) {
    Bar.SetFloatLeft(Left);
    Bar.SetFloatTop(Top);
    Bar.SetDockingStyle(dsNone);
}

void CustomizingBarFields::Reset(TuxBar& Bar) { Bar.Reset(); }

void CustomizingBarTable::SetFloatingPlace(TuxBar& Bar, int Left, int Top) {
    Values& v = Of(Bar);
    v.Floating = true;
    v.FloatLeft = Left;
    v.FloatTop = Top;
}

// ---------------------------------------------------------------- mode

void RebuildAllLinkLists(TuxBarManager& Manager) {
    for (int i = 0; i < Manager.BarCount(); ++i) Manager.Bar(i).ItemLinks().RebuildLists();
    for (int i = 0; i < Manager.ItemCount(); ++i)
        if (auto* sub = dynamic_cast<TCustomuxBarSubItem*>(&Manager.Item(i))) sub->ItemLinks().RebuildLists();
    for (int i = 0; i < Manager.PopupMenuCount(); ++i) Manager.PopupMenu(i).ItemLinks().RebuildLists();
}

// The order matters: windows drop their controls while the old lists still stand, the flag changes
// before the lists are rebuilt because their content depends on it, and the windows recreate their
// controls last, from the new lists.
void BarCustomizing::SetCustomizing(TuxBarManager& Manager, bool On) {
    if (On == Manager.IsCustomizing || (On && DialogExists())) return;
    host_->CloseBarWindows(Manager);
    Manager.IsCustomizing = On;
    RebuildAllLinkLists(Manager);
    ShowDialog(Manager, On);
    host_->UpdateBarWindows(Manager);
}

void BarCustomizing::ShowDialog(TuxBarManager& Manager, bool Show) {
    if (Show) {
        if (DialogExists()) return;
        if (OnShowCustomizingForm) OnShowCustomizingForm(Manager);
        // Set before the dialog is created, so DialogExists already answers true while the host
        // builds it and a nested request to enter the mode does nothing.
        dialogManager_ = &Manager;
        host_->CreateDialog(Manager);
        return;
    }
    // The flag guards both directions. While the host destroys the dialog, a DialogClosed it
    // triggers returns at once; when DialogClosed started the ending, the flag is already set and
    // DestroyDialog is skipped.
    if (!destroying_) {
        destroying_ = true;
        host_->DestroyDialog();
        destroying_ = false;
    }
    dialogManager_ = nullptr;
    if (OnHideCustomizingForm) OnHideCustomizingForm(Manager);
}

void BarCustomizing::DialogClosed() {
    if (dialogManager_ == nullptr || destroying_) return;
    // The dialog is going already: leaving the mode must not free it a second time.
    destroying_ = true;
    SetCustomizing(*dialogManager_, false);
    destroying_ = false;
}

// ---------------------------------------------------------------- drop mark

namespace {

// The neighbour of Link among the controls of its window (the shown links), or in the
// collection when Link is not shown; nullptr at either end.
TuxBarItemLink* Neighbour(const TuxBarItemLink& Link, int Delta) {
    const TuxBarItemLinks& links = Link.Collection();
    const int s = Link.ShownIndex();
    if (s >= 0) {
        const int n = s + Delta;
        return n >= 0 && n < links.ShownCount() ? links.ShownItems(n) : nullptr;
    }
    const int n = Link.Index() + Delta;
    return n >= 0 && n < links.Count() ? links[n] : nullptr;
}

}  // namespace

// For links A, B, C without separators and B dragged, the far half of A and the near half of C
// both mean B's present place, so no mark is needed; the near half of A or the far half of C does
// need one. Over the dragged link itself only the first half of its group gap counts.
bool DropMarkNeeded(const TuxBarItemLink* Target, DropFlags Flags, const TuxBarItemLink* Dragged, bool Copy) {
    if (Target == nullptr) return false;
    if (Dragged == nullptr || Copy) return true;
    if (&Target->Collection() != &Dragged->Collection()) return true;
    if (Target == Dragged) return Flags.OnGroupGap && Flags.FirstHalf;
    const TuxBarItemLink* prev = Neighbour(*Dragged, -1);
    const TuxBarItemLink* next = Neighbour(*Dragged, +1);
    if (Target == prev && !Dragged->BeginGroup() && !Flags.OnGroupGap && !Flags.FirstHalf) return false;
    if (next == nullptr) return true;
    // The first half of the gap before the next link is the end of the group Dragged already
    // closes. When next begins a group and the point is past the gap, the drop would carry Dragged
    // into that group, which is a change.
    if (Target == next && ((Flags.OnGroupGap && Flags.FirstHalf) || (!next->BeginGroup() && Flags.FirstHalf)))
        return false;
    return true;
}

// Rows are told apart by position alone: a following link that does not lie further along has
// wrapped. With Target at Left 120 and the next link at Left 0, Target ends its row.
bool IsLastInRow(const TuxBarItemLink& Target, bool Vertical) {
    const TuxBarItemLink* next = Neighbour(Target, +1);
    if (next == nullptr) return true;
    return Vertical ? next->ItemRect.Top <= Target.ItemRect.Top : next->ItemRect.Left <= Target.ItemRect.Left;
}

// In a group gap the first half means the end of the previous group, marked on the far side of the
// previous link, and the second half means the start of Target's group. Outside a gap, the second
// half is marked at the near side of the next link, except where a row end or a separator lies
// between; there the mark stays at Target's far side.
DropMarkPlace DropMarkAt(const TuxBarItemLink& Target, DropFlags Flags, bool LastInRow) {
    if (Flags.OnGroupGap) {
        if (Flags.FirstHalf)
            if (const TuxBarItemLink* prev = Neighbour(Target, -1)) return {prev, true};
        return {&Target, false};
    }
    if (Flags.FirstHalf) return {&Target, false};
    const TuxBarItemLink* next = Neighbour(Target, +1);
    if (LastInRow || next == nullptr || next->BeginGroup()) return {&Target, true};
    return {next, false};
}

// The mark is 6 pixels wide with a stem of two lines. For R from Left 0, Top 0 to Right 100,
// Bottom 22 on the far side, x is 94: the upper serif lies at y 0 and 1, the stem at x 96 and 97
// from y 2 to 20, and the lower serif at y 20 and 21.
std::array<BarLine, 6> DropMarkLines(const TRect& R, bool FarSide, bool Vertical) {
    if (!Vertical) {
        const int x = FarSide ? R.Right - 6 : R.Left;
        return {{{{x, R.Top}, {x + 6, R.Top}},
                 {{x + 1, R.Top + 1}, {x + 5, R.Top + 1}},
                 {{x + 2, R.Top + 2}, {x + 2, R.Bottom - 2}},
                 {{x + 3, R.Top + 2}, {x + 3, R.Bottom - 2}},
                 {{x + 1, R.Bottom - 2}, {x + 5, R.Bottom - 2}},
                 {{x, R.Bottom - 1}, {x + 6, R.Bottom - 1}}}};
    }
    const int y = FarSide ? R.Bottom - 6 : R.Top;
    return {{{{R.Left, y}, {R.Left, y + 6}},
             {{R.Left + 1, y + 1}, {R.Left + 1, y + 5}},
             {{R.Left + 2, y + 2}, {R.Right - 2, y + 2}},
             {{R.Left + 2, y + 3}, {R.Right - 2, y + 3}},
             {{R.Right - 2, y + 1}, {R.Right - 2, y + 5}},
             {{R.Right - 1, y}, {R.Right - 1, y + 6}}}};
}

// Bands include their near edge and exclude the far one, so touching rows do not both claim a
// point. The control with the largest start wins whatever the order of Controls, and on equal
// starts the later entry. With a right-aligned last control at 200 to 250, a point at X 120
// answers "before it"; were it not so aligned, "after it".
InsertionPoint InsertionUnderNoControl(const std::vector<RowControl>& Controls, BarPoint P, bool Vertical) {
    const RowControl* last = nullptr;
    for (const RowControl& c : Controls) {
        const bool inBand = Vertical ? P.X >= c.Rect.Left && P.X < c.Rect.Right
                                     : P.Y >= c.Rect.Top && P.Y < c.Rect.Bottom;
        if (!inBand) continue;
        const int start = Vertical ? c.Rect.Top : c.Rect.Left;
        if (last == nullptr || start >= (Vertical ? last->Rect.Top : last->Rect.Left)) last = &c;
    }
    if (last == nullptr) return {};
    const bool beforeIt = (Vertical ? P.Y < last->Rect.Top : P.X < last->Rect.Left);
    return {last->Link, beforeIt && last->AlignedCentreOrRight};
}

// Works from either edge, as the distance is taken absolute. Cursor 150, edge 40 and caption 30
// give 80; cursor 60 would give -10 and is raised to 20.
int SizedEditWidth(int CursorPos, int OppositeEdge, int CaptionPart) {
    const int w = std::abs(CursorPos - OppositeEdge) - CaptionPart;
    return w < 20 ? 20 : w;
}

// ---------------------------------------------------------------- drag

CommandDrag::CommandDrag(TuxBarManager& Manager, TuxBarItem& Item, TuxBarItemLink* Link, bool Ctrl, BarPoint Grab)
    : manager_(&Manager), item_(&Item), link_(Link), copy_(Ctrl), category_(Item.Category) {
    Manager.IsDragging = true;
    Manager.DraggingLink = Link;
    // The offset is kept relative to the link's corner; Drop subtracts it to learn how far the
    // link itself was pulled.
    if (Link != nullptr) grabOffset_ = {Grab.X - Link->ItemRect.Left, Grab.Y - Link->ItemRect.Top};
}

// A drag destroyed without Release or Cancel still clears the manager's drag state.
CommandDrag::~CommandDrag() {
    if (active_) Finish();
}

void CommandDrag::Finish() {
    markShown_ = false;
    active_ = false;
    manager_->IsDragging = false;
    manager_->DraggingLink = nullptr;
}

void CommandDrag::Move(const DragHit& Hit) {
    if (!active_) return;
    moved_ = true;
    using W = DragHit::Where;
    // Only a command from the dialog can change category. A dragged link over the category list
    // falls through to the code below and counts as being over no bar.
    if (link_ == nullptr && (Hit.At == W::Category || Hit.At == W::CategoryListEmpty)) {
        // Over the dialog's category list: the list's selection shows where the command would go.
        toCategory_ = Hit.At == W::Category;
        category_ = toCategory_ ? Hit.Category : item_->Category;
        cursor_ = toCategory_ ? DragCursor::Move : DragCursor::NoDrop;
        hit_ = {};
        hasTarget_ = false;
        markShown_ = false;
        return;
    }
    toCategory_ = false;
    category_ = item_->Category;
    hit_ = Hit;
    hasTarget_ = Hit.At == W::Bar && Hit.Links != nullptr && Hit.AcceptsDrops;
    // Free space on a bar that already shows links gives the NoDrop cursor, but hasTarget_ stays
    // true, so releasing there changes nothing instead of deleting the link.
    if (!hasTarget_ || (Hit.Link == nullptr && Hit.Links->ShownCount() > 0))
        cursor_ = DragCursor::NoDrop;
    else
        cursor_ = copy_ || link_ == nullptr ? DragCursor::Copy : DragCursor::Move;
    UpdateMark();
}

void CommandDrag::UpdateMark() {
    markShown_ = false;
    if (!hasTarget_ || hit_.MenuScrolling || hit_.Link == nullptr) return;
    if (!DropMarkNeeded(hit_.Link, hit_.Flags, link_, copy_)) return;
    markShown_ = true;
    mark_ = DropMarkAt(*hit_.Link, hit_.Flags, IsLastInRow(*hit_.Link, hit_.Flags.Vertical));
}

void CommandDrag::SetCtrl(bool Down) {
    if (!active_ || Down == copy_) return;
    copy_ = Down;
    if (toCategory_) return;
    // A copy is passed because Move writes to hit_ while it reads its argument.
    const DragHit again = hit_;
    Move(again);
}

void CommandDrag::Cancel() {
    if (active_) Finish();
}

DropResult CommandDrag::Release() {
    if (!active_) return DropResult::Nothing;
    // IsDragging is cleared before the links change, while active_ stays set until Finish. Finish
    // runs on the exception path too, so a failing drop cannot leave the manager in its drag
    // state.
    manager_->IsDragging = false;
    markShown_ = false;
    DropResult r = DropResult::Nothing;
    if (moved_) {
        try {
            r = Drop();
        } catch (...) {
            Finish();
            throw;
        }
    }
    Finish();
    return r;
}

namespace {

// A link to Item may go into Links (never a sub-menu into itself or a menu below it, never a
// button into its own drop-down menu).
bool MayHold(const TuxBarItemLinks& Links, const TuxBarItem& Item) {
    // A popup menu may serve several buttons as their drop-down, and each of them must be able to
    // contain the item. Links owned by neither a sub-item nor a popup menu take any item.
    if (const TCustomuxBarSubItem* owner = Links.OwnerSubItem()) return CanContainItem(*owner, Item);
    if (const TuxBarPopupMenu* menu = Links.OwnerPopupMenu())
        for (const TuxBarButton* b : menu->DropDownOwners)
            if (b != nullptr && !CanContainItem(*b, Item)) return false;
    return true;
}

}  // namespace

// Changes the links or the item according to the stored hit. Release calls it only after at least
// one Move, and calls Finish afterwards, which also clears the manager's DraggingLink when the
// link it named has been deleted here.
DropResult CommandDrag::Drop() {
    TuxBarManager& m = *manager_;
    if (toCategory_) {
        if (category_ == item_->Category || category_ < 0 || category_ >= m.Categories().Count())
            return DropResult::Nothing;
        int last = -1;
        for (int i = 0; i < m.ItemCount(); ++i)
            if (&m.Item(i) != item_ && m.Item(i).Category == category_) last = i;
        if (last >= 0) {
            const int from = item_->Index();
            // The item goes right behind the last other item of the category. Taking it out shifts
            // later items down by one: from 2 with last at 5, index 5 is behind it; from 7, index
            // 6 is. In a category without other items it keeps its position.
            m.MoveItem(from, from < last ? last : last + 1);
        }
        item_->SetCategory(category_);
        m.MarkModified();
        return DropResult::CategoryChanged;
    }
    if (!hasTarget_) {
        if (link_ == nullptr || copy_) return DropResult::Nothing;
        link_->Collection().Delete(link_->Index());
        link_ = nullptr;
        m.MarkModified();
        return DropResult::Deleted;
    }
    TuxBarItemLink* target = hit_.Link;
    const DropFlags f = hit_.Flags;
    // Anything that adds a link counts as real: a new command, a copy, or a move to another place.
    // What remains is a link of this same collection dropped where it already stands, so link_ is
    // not null below the block.
    const bool real = target == nullptr || link_ == nullptr ||
                      (target != link_ && DropMarkNeeded(target, f, link_, copy_)) || copy_ ||
                      (f.OnGroupGap && f.FirstHalf);
    if (real) {
        TuxBarItemLinks& links = *hit_.Links;
        if (target == nullptr && !(links.ShownCount() == 0 && hit_.InClientArea)) return DropResult::Nothing;
        // Checked before Add, so a refused drop leaves the target collection untouched.
        if (!MayHold(links, *item_)) return DropResult::Refused;
        TuxBarItemLink& made = links.Add();
        if (link_ != nullptr)
            made.Assign(*link_);
        else
            made.SetItem(item_);
        if (target != nullptr) {
            // With the target at index 3, a drop in its group gap or first half takes index 3 and
            // pushes the target on; a drop in the second half takes 4.
            made.SetIndex(target->Index() + (f.OnGroupGap || f.FirstHalf ? 0 : 1));
            // The new link becomes the first of the target's group, so the separator passes from
            // the target to it. In the first half of the gap the target keeps its separator, since
            // the drop belongs to the group before.
            if ((f.OnGroupGap && !f.FirstHalf) || (f.FirstHalf && !f.OnGroupGap && target->BeginGroup())) {
                made.SetBeginGroup(true);
                target->SetBeginGroup(false);
            }
        }
        dropped_ = &made;
        DropResult r = link_ == nullptr ? DropResult::Added : copy_ ? DropResult::Copied : DropResult::Moved;
        if (link_ != nullptr && !copy_) {
            // The old link goes last, after its settings have been copied. Its index is read again
            // here because inserting into the same collection may have shifted it.
            link_->Collection().Delete(link_->Index());
            link_ = nullptr;
        }
        m.MarkModified();
        return r;
    }
    // Dropped where it is: only the group separator follows the distance moved along the bar.
    const int d = f.Vertical ? (hit_.Point.Y - link_->ItemRect.Top) - grabOffset_.Y
                             : (hit_.Point.X - link_->ItemRect.Left) - grabOffset_.X;
    // Up to 3 pixels count as an unsteady click. A link at Left 100 grabbed at X 110 has offset
    // 10: released at 115 it moved 5 and gains a separator, at 112 nothing happens, and at 104 it
    // loses the one it had.
    if (std::abs(d) <= 3) return DropResult::Nothing;
    const bool want = d > 0;
    if (link_->RawBeginGroup() == want) return DropResult::Nothing;
    link_->SetBeginGroup(want);
    m.MarkModified();
    return want ? DropResult::GroupSet : DropResult::GroupCleared;
}

// ---------------------------------------------------------------- usage data

void ResetUsageData(TuxBarManager& Manager, const TuxBarManager* Designed) {
    if (Designed == nullptr) return;
    BarUpdateLock lock(Manager);
    for (int i = 0; i < Manager.ItemCount(); ++i) {
        auto* sub = dynamic_cast<TCustomuxBarSubItem*>(&Manager.Item(i));
        if (sub == nullptr) continue;
        // Matching by name finds sub-items whose position among the items has changed. One without
        // a namesake sub-item in the designed manager keeps its marks.
        if (auto* source = dynamic_cast<const TCustomuxBarSubItem*>(Designed->FindItemByName(sub->Name)))
            sub->ItemLinks().CopyMostRecentlyUsed(source->ItemLinks());
    }
    for (int i = 0; i < Manager.BarCount() && i < Designed->BarCount(); ++i)
        Manager.Bar(i).ItemLinks().CopyMostRecentlyUsed(Designed->Bar(i).ItemLinks());
}

bool AskResetUsageData(TuxBarManager& Manager,
                       const std::function<std::unique_ptr<TuxBarManager>()>& ReadOriginalBars) {
    Message q;
    q.kind = MsgKind::Warning;
    q.text = ResText(Res::BarAskResetUsageData);
    q.buttons = mbYes | mbNo;
    q.defaultButton = mbNo;
    if (GetNotifier().Ask(q) != mbYes) return false;
    // The designed bars are read only after a Yes, and the manager holding them lives just until
    // this function returns.
    std::unique_ptr<TuxBarManager> designed = ReadOriginalBars ? ReadOriginalBars() : nullptr;
    ResetUsageData(Manager, designed.get());
    return true;
}

void TakeHintsAsDescriptions(TuxBarManager& Manager) {
    for (int i = 0; i < Manager.ItemCount(); ++i)
        if (auto* b = dynamic_cast<TuxBarButton*>(&Manager.Item(i))) b->SetDescription(b->Hint);
}

}  // namespace qv
