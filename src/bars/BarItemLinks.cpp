/*
 * Implements links, which place an item on a bar, menu or sub-menu, and the collection that owns
 * them. An item can have several links, each able to override its caption, glyph, paint style or
 * width. The collection holds its links in links_ and keeps raw pointers to them in recent_, most
 * recent first, and in available_, visible_ and shown_, which RebuildLists narrows one from the
 * other. Positions such as ShownIndex are looked up in these lists, so they are current only after
 * a rebuild. Loading and assigning park visibility in PendingVisible and apply it at the end.
 */
#include "bars/BarItemLinks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

template <class T>
int PositionOf(const std::vector<T*>& list, const T* p) {
    // Linear search by address; -1 means the link is not in that list, which callers use as a
    // membership test.
    auto it = std::find(list.begin(), list.end(), p);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool EmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Shared edges count as inside, so an item that ends exactly at the client border still fits.
bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

}  // namespace

// Gives the key and Shift state that type a character on a US layout. Letters and digits use their
// upper-case ASCII code as key. Letters come back without Shift whatever their case, so the caller
// decides what case means.
BarKeyScan KeyScanOf(char Character) {
    // The character classification functions are undefined for negative values, which a plain char
    // above 127 can have.
    const auto c = static_cast<unsigned char>(Character);
    if (std::isalpha(c)) return {std::toupper(c), 0};
    if (std::isdigit(c)) return {c, 0};
    // The rest of the US layout's printable keys: unshifted, then shifted.
    static constexpr struct {
        char Plain, Shifted;
        int Key;
    } keys[] = {{'`', '~', 0xC0}, {'-', '_', 0xBD}, {'=', '+', 0xBB}, {'[', '{', 0xDB}, {']', '}', 0xDD},
                {'\\', '|', 0xDC}, {';', ':', 0xBA}, {'\'', '"', 0xDE}, {',', '<', 0xBC}, {'.', '>', 0xBE},
                {'/', '?', 0xBF}, {' ', ' ', 0x20}};
    for (const auto& k : keys) {
        if (Character == k.Plain) return {k.Key, 0};
        if (Character == k.Shifted) return {k.Key, ssShift};
    }
    // The position in the string is the digit on the same key: '%' stands at index 5, so it yields
    // key '5' with Shift.
    static constexpr char shiftedDigits[] = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d)
        if (Character == shiftedDigits[d]) return {'0' + d, ssShift};
    // No key on this layout types the character; IsAccel takes Key 0 as no match.
    return {};
}

// ---------------------------------------------------------------- link

TuxBarItemLink::TuxBarItemLink(TuxBarItemLinks& Collection) : collection_(&Collection) {
    // A new link starts at the threshold count and at the end of recent_. It enters the other
    // lists only when RebuildLists finds it with an item.
    UseCount = Collection.Manager().RecentThreshold();
    Collection.recent_.push_back(this);
}

TuxBarItemLink::~TuxBarItemLink() {
    TuxBarManager& m = BarManager();
    if (!m.IsDestroying() && m.OnItemLinkDelete) m.OnItemLinkDelete(m, *this);
    // A group keeps its separator when its first link is dragged away, and the bar's new first
    // link loses one it does not need.
    TuxBarItemLink* handOver = nullptr;
    // Decided before Unlist, because VisibleIndex and BeginGroup read the lists this link is about
    // to leave. The flag itself is flipped only after the link is gone.
    if (item_ != nullptr && m.DraggingLink == this && !m.IsDestroying()) {
        const int v = VisibleIndex();
        if (v >= 0 && v < collection_->VisibleCount() - 1) {
            TuxBarItemLink* next = collection_->VisibleItems(v + 1);
            if ((v == 0 && next->BeginGroup()) || (BeginGroup() && !next->BeginGroup())) handOver = next;
        }
    }
    TuxBarLinksWindow* w = collection_->BarControl();
    // The window drops its selection while the control still exists, and the control goes before
    // item_ is cleared, because DestroyControl lowers the item's ShownLinkCount.
    if (control_) {
        if (w != nullptr && !w->BeingDestroyed() && w->SelectedControl() == control_.get()) w->ClearSelection();
        DestroyControl();
    }
    if (item_ != nullptr) std::erase(item_->links_, this);
    item_ = nullptr;
    // The derived lists hold raw pointers, so the link must leave them before its memory is
    // released.
    collection_->Unlist(*this);
    if (handOver != nullptr) handOver->beginGroup_ = !handOver->beginGroup_;
    if (w != nullptr && !w->BeingDestroyed()) {
        w->Relayout();
        if (collection_->OnChange) collection_->OnChange();
    }
}

TuxBarManager& TuxBarItemLink::BarManager() const { return collection_->Manager(); }

TuxBarLinksWindow* TuxBarItemLink::GetBarControl() const { return collection_->BarControl(); }

// Tells whether a separator is drawn before the link as currently shown, which can differ from the
// stored flag. The first shown link has none, and a link that is not shown reports its raw flag.
bool TuxBarItemLink::BeginGroup() const {
    const int s = ShownIndex();
    if (s < 0) return beginGroup_;
    if (s == 0) return false;
    if (beginGroup_) return true;
    // A hidden link between the previous shown link and this one hands its separator on.
    const TuxBarItemLink* prev = collection_->ShownItems(s - 1);
    const int from = prev->AvailableIndex();
    const int to = AvailableIndex();
    // With links A, B, C where B begins a group but is not shown, C reports the separator. The
    // links between two neighbours in shown_ are themselves not shown, so the nested call returns
    // their raw flag and goes no deeper.
    for (int i = from + 1; i < to; ++i)
        if (collection_->AvailableItems(i)->BeginGroup()) return true;
    return false;
}

void TuxBarItemLink::SetBeginGroup(bool Value) {
    if (Value == beginGroup_) return;
    beginGroup_ = Value;
    if (control_) control_->BeginGroupChanged();
    Changed();
}

void TuxBarItemLink::SetItem(TuxBarItem* Value) {
    if (Value == item_) return;
    if (Value == nullptr) {
        // A link without item goes: its collection removes and frees it, and nothing touches it
        // afterwards (its destructor leaves the item).
        collection_->Delete(Index());
        return;
    }
    if (item_ != nullptr) std::erase(item_->links_, this);
    item_ = Value;
    bool recursive = false;
    // Only links inside a sub-item are checked here, since they could make a sub-item contain
    // itself.
    if (TCustomuxBarSubItem* owner = collection_->OwnerSubItem(); owner != nullptr && !CanContainItem(*owner, *Value)) {
        item_ = nullptr;
        recursive = true;
    }
    if (!recursive) {
        Value->links_.push_back(this);
        // The lists are rebuilt before InitUsage because MarkUsed looks the link up in visible_.
        // During loading the usage is left to ApplyLoadedData.
        collection_->RebuildLists();
        if (!BarManager().IsLoading()) InitUsage();
    }
    Changed();
    if (recursive) Fail(ResText(Res::BarSubItemRecursive));
}

void TuxBarItemLink::SetMostRecentlyUsed(bool Value) {
    if (Value == mostRecentlyUsed_) return;
    mostRecentlyUsed_ = Value;
    InitUsage();
    if (TuxBarLinksWindow* w = GetBarControl()) w->Relayout();
    Changed();
}

void TuxBarItemLink::SetUserCaption(const std::string& Value) {
    if (Value == userCaption_) return;
    userCaption_ = Value;
    userDefine_ |= udCaption;
    if (control_) control_->CaptionChanged();
    Changed();
}

void TuxBarItemLink::SetUserDefine(TuxBarUserDefines Value) {
    if (Value == userDefine_) return;
    userDefine_ = Value;
    // Clearing a flag also resets the value behind it, so switching the flag on again later does
    // not bring back an old override.
    if ((Value & udCaption) == 0) userCaption_.clear();
    if ((Value & udGlyph) == 0) userGlyph_ = {};
    if ((Value & udPaintStyle) == 0) userPaintStyle_ = psStandard;
    if ((Value & udWidth) == 0) userWidth_ = 0;
    if (control_) {
        control_->CaptionChanged();
        control_->GlyphChanged();
    }
    Changed();
}

void TuxBarItemLink::SetUserGlyph(const BarGlyph& Value) {
    userGlyph_ = Value;
    userDefine_ |= udGlyph;
    if (control_) control_->GlyphChanged();
    Changed();
}

void TuxBarItemLink::SetUserPaintStyle(TuxBarPaintStyle Value) {
    // Compared with the effective style, so asking for the style the item already gives creates no
    // override, and later changes of the item's style still come through.
    if (Value == PaintStyle()) return;
    userPaintStyle_ = Value;
    userDefine_ |= udPaintStyle;
    if (control_) control_->PaintStyleChanged();
    Changed();
}

void TuxBarItemLink::SetUserWidth(int Value) {
    // The minimum applies before the comparison: a request for 5 becomes 20, and nothing is
    // recorded if the effective width is already 20.
    if (Value < 20) Value = 20;
    if (Value == Width()) return;
    userWidth_ = Value;
    userDefine_ |= udWidth;
    if (control_) control_->WidthChanged();
    Changed();
}

void TuxBarItemLink::SetVisible(bool Value) {
    TuxBarManager& m = BarManager();
    // Items and usage may not be complete yet, so the value is only parked. ApplyLoadedData or the
    // guard in the collection's Assign passes it in again later.
    if (m.IsLoading() || collection_->Assigning()) {
        PendingVisible = Value;
        return;
    }
    if (Value == visible_) return;
    visible_ = Value;
    // While designing, the lists ignore visible_ and keep hidden links, so there are no lists to
    // rebuild and no control to make or drop.
    if (!m.Designing) {
        // Must precede MarkUsed, which stops early for a link not found in visible_.
        collection_->RebuildLists();
        if (Value) {
            MarkUsed(false);
            if (GetBarControl() != nullptr) {
                CreateControl();
                if (control_) control_->Relayout();
            }
        } else {
            MarkUnused();
            if (control_) {
                // The control asks for the new layout itself, so this has to happen before it is
                // destroyed.
                control_->Relayout();
                DestroyControl();
            }
        }
    }
    Changed();
}

std::string TuxBarItemLink::Caption() const {
    return (userDefine_ & udCaption) != 0 || item_ == nullptr ? userCaption_ : item_->Caption();
}

const BarGlyph& TuxBarItemLink::Glyph() const {
    return (userDefine_ & udGlyph) != 0 || item_ == nullptr ? userGlyph_ : item_->Glyph();
}

TuxBarPaintStyle TuxBarItemLink::PaintStyle() const {
    // A link without an item falls back to its own stored style. Otherwise only buttons supply
    // one, and other items count as psStandard.
    if ((userDefine_ & udPaintStyle) != 0 || item_ == nullptr) return userPaintStyle_;
    if (const auto* b = dynamic_cast<const TuxBarButton*>(item_)) return b->PaintStyle();
    return psStandard;
}

int TuxBarItemLink::Width() const {
    if ((userDefine_ & udWidth) != 0) return userWidth_;
    if (const auto* e = dynamic_cast<const TuxBarEdit*>(item_)) return e->Width();
    return 0;
}

int TuxBarItemLink::Index() const { return collection_->IndexOf(*this); }

// Moves the link within the owning order. Value is the final position: in [A, B, C, D], moving D
// to 1 gives [A, D, B, C]. Values out of range are clamped to the first or last place.
void TuxBarItemLink::SetIndex(int Value) {
    const int from = Index();
    const int n = collection_->Count();
    if (Value < 0) Value = 0;
    if (Value >= n) Value = n - 1;
    if (from < 0 || from == Value) return;
    auto& links = collection_->links_;
    auto moved = std::move(links[static_cast<std::size_t>(from)]);
    links.erase(links.begin() + from);
    links.insert(links.begin() + Value, std::move(moved));
    collection_->Update();
}

int TuxBarItemLink::AvailableIndex() const { return PositionOf(collection_->available_, this); }
int TuxBarItemLink::VisibleIndex() const { return PositionOf(collection_->visible_, this); }
int TuxBarItemLink::ShownIndex() const { return PositionOf(collection_->shown_, this); }
int TuxBarItemLink::GetRecentIndex() const { return PositionOf(collection_->recent_, this); }

void TuxBarItemLink::SetRecentIndex(int Value) {
    auto& recent = collection_->recent_;
    const int from = GetRecentIndex();
    // A link outside recent_, as after TakeOut, only stores the position, which PutBack then uses
    // as its insertion point.
    if (from < 0) {
        savedRecentIndex_ = Value;
        return;
    }
    // Value counts in the list without this link. Moving A to 2 in [A, B, C, D] gives [B, C, A,
    // D], and a value beyond the shortened list appends.
    recent.erase(recent.begin() + from);
    if (Value < 0) Value = 0;
    if (Value > static_cast<int>(recent.size())) Value = static_cast<int>(recent.size());
    recent.insert(recent.begin() + Value, this);
    collection_->RebuildLists();
}

void TuxBarItemLink::SaveRecentIndex() { savedRecentIndex_ = GetRecentIndex(); }

void TuxBarItemLink::RestoreRecentIndex() {
    if (savedRecentIndex_ >= 0) SetRecentIndex(savedRecentIndex_);
}

void TuxBarItemLink::MakeMostRecent(bool Count) {
    SetRecentIndex(0);
    if (Count) ++UseCount;
}

// Moves the link to the front of the recent order and passes the use on to the link that opened
// this menu. Count decides whether UseCount rises too; a link that cannot be shown is left alone.
void TuxBarItemLink::MarkUsed(bool Count) {
    if (!IsShowable()) return;
    // Read first, because MakeMostRecent rebuilds the lists and may bring the link into shown_. A
    // docked toolbar needs a new layout only when that link was not shown before.
    const int shownBefore = ShownIndex();
    MakeMostRecent(Count);
    if (VisibleIndex() < 0) return;
    TuxBarLinksWindow* w = GetBarControl();
    if (w != nullptr && w->IsDockedToolbar() && shownBefore < 0 && BarManager().Style() != bmsStandard)
        w->PostRelayout();
    // A use inside a sub-menu or a drop-down menu also counts for the item that opened it.
    TuxBarItem* parent = nullptr;
    if (TCustomuxBarSubItem* sub = collection_->OwnerSubItem()) parent = sub;
    else if (TuxBarPopupMenu* menu = collection_->OwnerPopupMenu(); menu != nullptr && menu->OpenedByButton != nullptr)
        parent = menu->OpenedByButton;
    // The call recurses through the opening links, so a use deep in nested sub-menus keeps each
    // opener on the way up recent as well.
    if (parent != nullptr)
        if (TuxBarItemLink* current = parent->CurrentItemLink()) current->RealLink()->MarkUsed(Count);
}

void TuxBarItemLink::MarkUnused() {
    const int shownBefore = ShownIndex();
    // RecentCount() - 1 equals the list's size once the link has been taken out of it, so the link
    // lands at the very end.
    SetRecentIndex(collection_->RecentCount() - 1);
    TuxBarLinksWindow* w = GetBarControl();
    if (w != nullptr && w->IsToolbar() && shownBefore >= 0 && BarManager().Style() != bmsStandard) w->PostRelayout();
}

void TuxBarItemLink::InitUsage() {
    // The flag sets the starting point: the threshold count and the front of the recent order, or
    // zero and the end. Earlier usage is overwritten.
    if (mostRecentlyUsed_) {
        UseCount = BarManager().RecentThreshold();
        MarkUsed(false);
    } else {
        UseCount = 0;
        MarkUnused();
    }
}

void TuxBarItemLink::CopyUsage(const TuxBarItemLink& Source) {
    UseCount = Source.UseCount;
    SetRecentIndex(Source.GetRecentIndex());
}

bool TuxBarItemLink::IsShowable() const { return item_ != nullptr && item_->ActuallyVisible() && visible_; }

bool TuxBarItemLink::HasItem(const TuxBarItem& Item) const {
    if (item_ == nullptr) return false;
    if (item_ == &Item) return true;
    // Searches nested sub-items through their own collections, so an item several levels down is
    // found too.
    if (const auto* sub = dynamic_cast<const TCustomuxBarSubItem*>(item_)) return sub->ItemLinks().HasItem(Item);
    return false;
}

void TuxBarItemLink::UpdateAction() {
    if (item_ != nullptr && item_->ActionLink() != nullptr) item_->ActionLink()->Update();
}

bool TuxBarItemLink::IsAccel(int Key, BarShiftState Shift) const {
    const std::string caption = Caption();
    char accel = 0;
    // A doubled ampersand is literal text and is skipped as a pair, and one at the very end has no
    // character to mark. In "Save && &Exit" the accelerator is 'E'. With several marks the last
    // one wins.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        accel = caption[i + 1];
    }
    if (accel == 0) return false;
    const auto uc = static_cast<unsigned char>(accel);
    const char lower = static_cast<char>(std::tolower(uc));
    if (lower != accel) Shift &= static_cast<BarShiftState>(~ssShift);
    if (std::isdigit(uc) && Key == uc && Shift == 0) return true;
    // For punctuation the Shift state is part of the match: '?' needs key 0xBF with Shift, while
    // '/' needs the same key without it.
    const BarKeyScan scan = KeyScanOf(lower);
    if (scan.Key == 0 || Key != scan.Key) return false;
    // Alt is never part of the comparison; a letter matches with or without Shift.
    BarShiftState wanted = scan.Shift & (ssShift | ssCtrl);
    BarShiftState given = Shift & (ssShift | ssCtrl);
    if (std::isalpha(uc)) {
        wanted &= static_cast<BarShiftState>(~ssShift);
        given &= static_cast<BarShiftState>(~ssShift);
    }
    return wanted == given;
}

void TuxBarItemLink::CreateControl() {
    TuxBarLinksWindow* w = GetBarControl();
    // An existing control is kept, so repeated calls do not raise ShownLinkCount twice.
    if (w == nullptr || item_ == nullptr || control_) return;
    BarLibrary& lib = BarManager().Library();
    std::string controlClass;
    if (dynamic_cast<TuxBarWindowItem*>(item_) != nullptr && w->RotatesWindowItems()) controlClass = "TuxBarButtonControl";
    else controlClass = lib.ControlClassFor(item_->ClassName());
    if (controlClass.empty()) return;
    control_ = lib.CreateItemControl(controlClass, *this);
    // Counted only when a control was really made; DestroyControl takes it back, so the count
    // matches the controls that exist.
    if (control_) ++item_->ShownLinkCount;
}

void TuxBarItemLink::DestroyControl() {
    if (!control_) return;
    control_.reset();
    if (item_ != nullptr) --item_->ShownLinkCount;
}

// The manager is told of a design change only for links shown in a window while customizing or
// designing. The event fires outside those modes too, but not while loading.
void TuxBarItemLink::Changed() {
    TuxBarManager& m = BarManager();
    if (GetBarControl() != nullptr && m.IsCustomizingOrDesigning()) m.DesignerModified();
    if (!m.IsLoading() && m.OnItemLinkChange) m.OnItemLinkChange(m, *this);
}

void TuxBarItemLink::Assign(const TuxBarItemLink& Source) {
    RepresentedLink = Source.RepresentedLink;
    // The values are copied before the flags, because SetUserDefine then clears those whose flag
    // is not set.
    userCaption_ = Source.userCaption_;
    userGlyph_ = Source.userGlyph_;
    userPaintStyle_ = Source.userPaintStyle_;
    userWidth_ = Source.userWidth_;
    TuxBarItem* item = Source.item_;
    TuxBarManager& m = BarManager();
    // During a reset the source may refer to a different item object, so the item is looked up by
    // name in this manager. If none is found, the link keeps the item it had.
    if (m.Resetting && item != nullptr) item = m.FindItemByName(item->Name);
    if (item != nullptr) SetItem(item);
    SetUserDefine(Source.userDefine_);
    // Copies the separator as the source shows it, not its raw flag: the source's first shown link
    // arrives without one.
    SetBeginGroup(Source.BeginGroup());
    SetVisible(Source.visible_);
}

// ---------------------------------------------------------------- collection

TuxBarItemLinks::TuxBarItemLinks(TuxBarManager& Manager, TuxBarLinksOwner OwnerKind, void* Owner)
    : manager_(&Manager), ownerKind_(OwnerKind), owner_(Owner) {}

TuxBarItemLinks::~TuxBarItemLinks() {
    // A window still showing the links lets go of them first.
    if (auto going = std::move(OnGoing)) going();
    // Links are destroyed here, not with the members, because their destructors still use recent_
    // and the derived lists. With window_ cleared they ask for no layout.
    clearing_ = true;
    window_ = nullptr;
    while (!links_.empty()) {
        std::unique_ptr<TuxBarItemLink> going = std::move(links_.back());
        links_.pop_back();
        going.reset();
    }
}

TuxBar* TuxBarItemLinks::OwnerBar() const {
    return ownerKind_ == TuxBarLinksOwner::Bar ? static_cast<TuxBar*>(owner_) : nullptr;
}
TuxBarPopupMenu* TuxBarItemLinks::OwnerPopupMenu() const {
    return ownerKind_ == TuxBarLinksOwner::PopupMenu ? static_cast<TuxBarPopupMenu*>(owner_) : nullptr;
}
TCustomuxBarSubItem* TuxBarItemLinks::OwnerSubItem() const {
    return ownerKind_ == TuxBarLinksOwner::SubItem ? static_cast<TCustomuxBarSubItem*>(owner_) : nullptr;
}

TuxBarItemLink* TuxBarItemLinks::operator[](int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return links_[static_cast<std::size_t>(Index)].get();
}

TuxBarItemLink& TuxBarItemLinks::Add() {
    // The link's constructor has already entered it in recent_ when it arrives in links_.
    links_.push_back(std::make_unique<TuxBarItemLink>(*this));
    TuxBarItemLink& link = *links_.back();
    if (!manager_->IsLoading() && manager_->OnItemLinkAdd) manager_->OnItemLinkAdd(*manager_, link);
    Update();
    return link;
}

int TuxBarItemLinks::IndexOf(const TuxBarItemLink& Link) const {
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (links_[i].get() == &Link) return static_cast<int>(i);
    return -1;
}

void TuxBarItemLinks::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    // The link's destructor leaves the collection itself (Unlist).
    std::unique_ptr<TuxBarItemLink> going = std::move(links_[static_cast<std::size_t>(Index)]);
    links_.erase(links_.begin() + Index);
    going.reset();  // leaves the derived lists itself, after handing its separator on
    if (!clearing_) Update();
}

// Removes a link without destroying it, so its item and overrides stay with it. The recent
// position is saved before Unlist, which would make it unreadable.
std::unique_ptr<TuxBarItemLink> TuxBarItemLinks::TakeOut(int Index) {
    if (Index < 0 || Index >= Count()) return nullptr;
    std::unique_ptr<TuxBarItemLink> link = std::move(links_[static_cast<std::size_t>(Index)]);
    links_.erase(links_.begin() + Index);
    link->SaveRecentIndex();
    Unlist(*link);
    Update();
    return link;
}

// Counterpart of TakeOut. The link's collection pointer is not changed, so it has to return to the
// collection it came from. Both positions are clamped, since the lists may have shrunk meanwhile.
void TuxBarItemLinks::PutBack(std::unique_ptr<TuxBarItemLink> Link, int Index) {
    if (Link == nullptr) return;
    Index = std::clamp(Index, 0, Count());
    TuxBarItemLink* l = Link.get();
    links_.insert(links_.begin() + Index, std::move(Link));
    const int at = std::clamp(l->savedRecentIndex_, 0, RecentCount());
    recent_.insert(recent_.begin() + at, l);
    Update();
}

void TuxBarItemLinks::Unlist(TuxBarItemLink& Link) {
    std::erase(recent_, &Link);
    std::erase(available_, &Link);
    std::erase(visible_, &Link);
    std::erase(shown_, &Link);
}

void TuxBarItemLinks::Clear() {
    while (Count() > 0) Delete(Count() - 1);
}

void TuxBarItemLinks::Assign(const TuxBarItemLinks& Source) {
    // The system-menu item keeps its place in front.
    TuxBarItem* systemItem = nullptr;
    if (Count() > 0 && (*this)[0]->Item() != nullptr && (*this)[0]->Item()->ClassName() == "TSystemMenuSubItem")
        systemItem = (*this)[0]->Item();
    // As a destructor this also runs when copying fails midway, so the collection does not stay in
    // its assigning state and the system item returns.
    struct Guard {
        TuxBarItemLinks& l;
        TuxBarItem* sys;
        ~Guard() {
            // Must come first, because SetVisible would otherwise only park the value again.
            l.assigning_ = false;
            for (int i = 0; i < l.Count(); ++i) l[i]->SetVisible(l[i]->PendingVisible);
            if (sys != nullptr) {
                TuxBarItemLink& link = l.Add();
                link.SetItem(sys);
                link.SetIndex(0);
            }
        }
    } guard{*this, systemItem};
    assigning_ = true;
    Clear();
    for (int i = 0; i < Source.Count(); ++i) Add().Assign(*Source[i]);
}

// Internal collections, and containers whose links cannot be customized, change without marking
// the design as modified.
bool TuxBarItemLinks::ReportsChanges() const {
    if (ownerKind_ == TuxBarLinksOwner::Internal) return false;
    if (const TCustomuxBarSubItem* sub = OwnerSubItem())
        if (dynamic_cast<const TCustomuxBarContainerItem*>(sub) != nullptr && !sub->CanCustomizeLinks()) return false;
    return true;
}

void TuxBarItemLinks::Update() {
    if (ReportsChanges()) manager_->DesignerModified();
    // Rebuilt before OnChange, so listeners see the new lists.
    RebuildLists();
    if (OnChange) OnChange();
}

// Filters links_ in order: available_ needs an item that is actually visible, visible_ also the
// link's own flag, and shown_ also a place among the recent ones. While designing, each link with
// an item is in all three.
void TuxBarItemLinks::RebuildLists() {
    available_.clear();
    visible_.clear();
    shown_.clear();
    const bool designing = manager_->Designing;
    for (const auto& p : links_) {
        TuxBarItemLink* l = p.get();
        if (l->item_ == nullptr || !(designing || l->item_->ActuallyVisible())) continue;
        available_.push_back(l);
        if (!(designing || l->visible_)) continue;
        visible_.push_back(l);
        if (designing || recentItemCount_ == -1) shown_.push_back(l);
    }
    // A count of -1 means no limit, and the loop above has already filled shown_. A count of 0
    // leaves it empty.
    if (designing || recentItemCount_ < 1) return;
    // With visible A, B, C, D, recent order D, B, A, C and a count of 2, this picks D and B; the
    // sort then restores the layout order B, D.
    for (TuxBarItemLink* l : recent_) {
        if (static_cast<int>(shown_.size()) >= recentItemCount_) break;
        if (PositionOf(visible_, l) >= 0) shown_.push_back(l);
    }
    std::sort(shown_.begin(), shown_.end(), [this](const TuxBarItemLink* a, const TuxBarItemLink* b) {
        return PositionOf(visible_, a) < PositionOf(visible_, b);
    });
}

bool TuxBarItemLinks::UsesRecentItems() const {
    if (manager_->Style() == bmsStandard) return false;
    // A sub-menu follows the setting of the links it was opened from, up the chain; the comparison
    // with this stops a collection that is its own parent from recursing forever.
    if (ownerKind_ == TuxBarLinksOwner::SubItem && ParentLinks != nullptr && ParentLinks != this)
        return ParentLinks->UsesRecentItems();
    return UseRecentItems;
}

int TuxBarItemLinks::CalcRecentItemCount() const {
    if (!UsesRecentItems()) return -1;
    int lo = INT_MAX, hi = 0;
    for (const TuxBarItemLink* l : visible_) {
        lo = std::min(lo, l->UseCount);
        hi = std::max(hi, l->UseCount);
    }
    // The threshold lies a share of the way from the lowest to the highest count. With counts from
    // 2 to 12 and 80 percent it is 2 + 10 * 20 / 100 = 4.
    const int threshold = lo + MulDiv(hi - lo, 100 - manager_->MostRecentItemsPercents(), 100);
    int result = 0;
    // The result is a prefix of recent_, ending at the last link that reaches the threshold.
    // Counts 12, 5, 2, 4, 3 with threshold 4 give 4, so the link with 2 stays in. This expects
    // visible links at the front, which CompactRecentList arranges.
    for (int i = std::min(VisibleCount(), RecentCount()) - 1; i >= 0; --i) {
        const TuxBarItemLink* l = recent_[static_cast<std::size_t>(i)];
        if (l->UseCount >= threshold && &l->Collection() == this) {
            result = i + 1;
            break;
        }
    }
    // If all visible links qualify there is nothing to hide, so the result is "no limit". An empty
    // collection ends here as well.
    return result == VisibleCount() ? -1 : result;
}

void TuxBarItemLinks::SetRecentItemCount(int Value) {
    // Only one earlier value is kept, so a second call before RestoreRecentItemCount replaces it.
    savedRecentItemCount_ = recentItemCount_;
    recentItemCount_ = UsesRecentItems() ? Value : -1;
    RebuildLists();
}

void TuxBarItemLinks::RestoreRecentItemCount() {
    recentItemCount_ = savedRecentItemCount_;
    RebuildLists();
}

void TuxBarItemLinks::ApplyLoadedData(bool ApplyVisible) {
    // Runs backwards because each recently used link moves to the front: for A and B, B goes first
    // and A then lands before it, keeping their order.
    for (int i = Count() - 1; i >= 0; --i)
        if ((*this)[i]->Item() != nullptr) (*this)[i]->InitUsage();
    if (ApplyVisible)
        for (int i = Count() - 1; i >= 0; --i) (*this)[i]->SetVisible((*this)[i]->PendingVisible);
    // The links read with a recent index lead the recent list in the order of those indexes (links
    // of equal index in their own order). A gap (a stored link whose item no longer exists, such
    // as an entry the program makes again after loading) closes up instead of shifting the others,
    // and an index beyond the links read still counts: the order read is the order kept.
    std::vector<TuxBarItemLink*> loaded;
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i]->LoadedRecentIndex >= 0) loaded.push_back((*this)[i]);
    std::stable_sort(loaded.begin(), loaded.end(), [](const TuxBarItemLink* a, const TuxBarItemLink* b) {
        return a->LoadedRecentIndex < b->LoadedRecentIndex;
    });
    for (std::size_t pos = 0; pos < loaded.size(); ++pos) {
        TuxBarItemLink* l = loaded[pos];
        l->UseCount = l->LoadedUseCount;
        // Positions are filled from the front, so a later insertion does not shift the links
        // already placed. Stored indexes 0, 4 and 7 become 0, 1 and 2.
        l->SetRecentIndex(static_cast<int>(pos));
        // Reset so that a later call, such as the one from CopyMostRecentlyUsed, does not apply
        // the loaded usage again.
        l->LoadedRecentIndex = -1;
    }
}

void TuxBarItemLinks::CompactRecentList() {
    int front = 0;
    // Iterates over a copy because recent_ is rearranged on the way. Visible links move forward
    // without changing their relative order: with H and K hidden, H, A, K, B becomes A, B, H, K.
    const auto order = recent_;
    for (TuxBarItemLink* l : order) {
        if (PositionOf(visible_, l) < 0) continue;
        const int at = PositionOf(recent_, l);
        if (at != front) {
            recent_.erase(recent_.begin() + at);
            recent_.insert(recent_.begin() + front, l);
        }
        ++front;
    }
    RebuildLists();
}

void TuxBarItemLinks::CopyMostRecentlyUsed(const TuxBarItemLinks& Other) {
    const int n = std::min(Count(), Other.Count());
    for (int i = 0; i < n; ++i) (*this)[i]->mostRecentlyUsed_ = Other[i]->mostRecentlyUsed_;
    ApplyLoadedData(false);
    CompactRecentList();
}

bool TuxBarItemLinks::IsShortCut(int ShortCut) {
    if (ShortCut == 0) return false;
    // Actions are refreshed first, since they can change whether an item is enabled.
    UpdateActions();
    // A copy, because a click can change the collection while the loop still stands on it.
    const auto available = available_;
    for (TuxBarItemLink* l : available) {
        TuxBarItem* item = l->Item();
        // A disabled sub-item or drop-down button also closes off the shortcuts in its menu.
        if (item == nullptr || !item->Enabled()) continue;
        if (auto* sub = dynamic_cast<TCustomuxBarSubItem*>(item)) {
            if (sub->ItemLinks().IsShortCut(ShortCut)) return true;
            continue;
        }
        if (item->CanClick() && item->ShortCut() == ShortCut) {
            item->Click();
            return true;
        }
        if (auto* b = dynamic_cast<TuxBarButton*>(item);
            b != nullptr && b->ButtonStyle() == bsDropDown && b->DropDownMenu() != nullptr)
            if (b->DropDownMenu()->ItemLinks().IsShortCut(ShortCut)) return true;
    }
    return false;
}

// On a bar with a window, counts the leading shown links that lie wholly in the client area. It
// stops at the first that does not, so with right edges 40, 80 and 120 in a client 100 wide the
// result is 2.
int TuxBarItemLinks::FittingItemCount() const {
    if (ownerKind_ != TuxBarLinksOwner::Bar || window_ == nullptr) return ShownCount();
    const TRect client = window_->ClientRect();
    int n = 0;
    for (const TuxBarItemLink* l : shown_) {
        if (EmptyRect(l->ItemRect) || !Inside(l->ItemRect, client)) break;
        ++n;
    }
    return n;
}

bool TuxBarItemLinks::Selectable(const TuxBarItemLink& Link) const {
    return Link.Control() != nullptr && Link.Control()->CanSelect();
}

TuxBarItemLink* TuxBarItemLinks::First() const {
    const int n = FittingItemCount();
    for (int i = 0; i < n; ++i)
        if (Selectable(*shown_[static_cast<std::size_t>(i)])) return shown_[static_cast<std::size_t>(i)];
    return nullptr;
}

TuxBarItemLink* TuxBarItemLinks::Last() const {
    for (int i = FittingItemCount() - 1; i >= 0; --i)
        if (Selectable(*shown_[static_cast<std::size_t>(i)])) return shown_[static_cast<std::size_t>(i)];
    return nullptr;
}

TuxBarItemLink* TuxBarItemLinks::Next(TuxBarItemLink* Link) const {
    const int n = FittingItemCount();
    if (n == 0) return nullptr;
    const int start = Link == nullptr ? -1 : Link->ShownIndex();
    for (int step = 1; step <= n; ++step) {
        // Wraps past the end: with three fitting links and a start at 2, the first one tried is 0.
        // Without a link, start is -1 and the search begins at 0.
        const int i = ((start + step) % n + n) % n;
        TuxBarItemLink* l = shown_[static_cast<std::size_t>(i)];
        if (l == Link) return nullptr;
        if (Selectable(*l)) return l;
    }
    return nullptr;
}

TuxBarItemLink* TuxBarItemLinks::Prev(TuxBarItemLink* Link) const {
    const int n = FittingItemCount();
    if (n == 0) return nullptr;
    const int start = Link == nullptr ? n : Link->ShownIndex();
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the added n: from 0 with
        // three links, -1 becomes 2.
        const int i = ((start - step) % n + n) % n;
        TuxBarItemLink* l = shown_[static_cast<std::size_t>(i)];
        if (l == Link) return nullptr;
        if (Selectable(*l)) return l;
    }
    return nullptr;
}

TuxBarItemLink* TuxBarItemLinks::FindAccelLink(int Key, BarShiftState Shift, TuxBarItemLink* Start) const {
    Shift &= static_cast<BarShiftState>(~ssAlt);
    auto matches = [&](const TuxBarItemLink* l) {
        return l->Item() != nullptr && l->Item()->CanSelectLink(*l) && l->IsAccel(Key, Shift);
    };
    if (ownerKind_ == TuxBarLinksOwner::Bar && window_ != nullptr) {
        if (!window_->IsVisible()) return nullptr;
        TuxBarItemLink* first = nullptr;
        // Start is not tested itself. Remembering the first link visited ends the walk after one
        // round when Start is null or is not among the links Next returns.
        for (TuxBarItemLink* l = Next(Start); l != nullptr && l != Start && l != first; l = Next(l)) {
            if (first == nullptr) first = l;
            if (matches(l)) return l;
        }
        return nullptr;
    }
    // Menus search visible_, not shown_, so links held back by the recent-items limit still answer
    // to their accelerator. The search begins after Start and tests Start last, so repeated
    // presses cycle through links with the same letter.
    const int n = VisibleCount();
    if (n == 0) return nullptr;
    int begin = Start != nullptr ? Start->VisibleIndex() : 0;
    if (begin < 0) begin = 0;
    for (int step = 1; step <= n; ++step) {
        TuxBarItemLink* l = visible_[static_cast<std::size_t>((begin + step) % n)];
        if (matches(l)) return l;
    }
    return nullptr;
}

bool TuxBarItemLinks::HasItem(const TuxBarItem& Item) const {
    return std::any_of(links_.begin(), links_.end(), [&](const auto& l) { return l->HasItem(Item); });
}

void TuxBarItemLinks::ClearItemRects() {
    for (const auto& l : links_) l->ItemRect = {};
}

void TuxBarItemLinks::UpdateActions() {
    for (const auto& l : links_) l->UpdateAction();
}

}  // namespace qv
