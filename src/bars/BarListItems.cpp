/*
 * Implements three menu items that generate their links or expand them in place, and the path
 * shortening that the first one uses. The recent-entries list keeps full texts and shortens them
 * only for display. The in-place sub-item changes its expanded flag and then has the menus showing
 * it rebuild, which calls back into its delete and add methods; these read the flag to decide what
 * to do. The toolbars list makes buttons owned by the manager, records them with a tag in
 * generated_ and handles their clicks by that tag. Buttons still shown stay recorded until a later
 * release.
 */
#include "bars/BarListItems.h"

#include <algorithm>
#include <vector>

#include "bars/BarManager.h"
#include "bars/Customizing.h"
#include "bars/CustomizingPopups.h"
#include "core/StringUtil.h"

namespace qv {

// ---------------------------------------------------------------- path shortening

namespace {

bool IsSeparator(char C) { return C == '\\' || C == '/'; }

// The length of the root that stays: "C:" or "C:\", "\\server\share\", "/".
std::size_t RootLength(std::string_view Text) {
    // "C:\a" gives 3 and "C:a" gives 2.
    if (Text.size() >= 2 && Text[1] == ':') return Text.size() >= 3 && IsSeparator(Text[2]) ? 3 : 2;
    if (Text.size() >= 2 && IsSeparator(Text[0]) && IsSeparator(Text[1])) {
        std::size_t pos = 2;
        // Skips two name parts, server and share, each with its separator: "\\srv\share\dir" moves
        // pos from 2 to 6 to 12. A text that ends early counts as root in full.
        for (int part = 0; part < 2 && pos < Text.size(); ++part) {
            while (pos < Text.size() && !IsSeparator(Text[pos])) ++pos;
            if (pos < Text.size()) ++pos;
        }
        return pos;
    }
    if (!Text.empty() && IsSeparator(Text[0])) return 1;
    return 0;
}

// The largest n in [Lo, Hi] for which Fits(n) holds (Fits falls from true to false as n grows);
// Lo - 1 when not even Fits(Lo).
template <class F>
std::ptrdiff_t LargestFitting(std::ptrdiff_t Lo, std::ptrdiff_t Hi, F Fits) {
    // Binary search, so a long text needs few width measurements. For the range 0 to 4 with a
    // limit of 2 it probes 2 (fits), then 3 (does not), and returns 2.
    std::ptrdiff_t best = Lo - 1;
    while (Lo <= Hi) {
        const std::ptrdiff_t mid = Lo + (Hi - Lo) / 2;
        if (Fits(mid)) {
            best = mid;
            Lo = mid + 1;
        } else {
            Hi = mid - 1;
        }
    }
    return best;
}

}  // namespace

std::string ShortenPath(std::string_view Text, int MaxWidth, const std::function<int(std::string_view)>& TextWidth) {
    auto width = [&](std::string_view s) { return TextWidth ? TextWidth(s) : 7 * static_cast<int>(s.size()); };
    if (width(Text) <= MaxWidth) return std::string(Text);
    static constexpr std::string_view dots = "...";
    std::size_t cut = Text.find_last_of("\\/");
    // The tail is then empty and the head search below shortens the text from its end.
    if (cut == std::string_view::npos) cut = Text.size();  // no folders: the text's end gives way
    const std::string_view tail = Text.substr(cut);
    // The root may include the last separator, which also starts the tail. For "C:\file" the root
    // length 3 is cut to 2, so the backslash is not written twice.
    const std::size_t root = std::min(RootLength(Text), cut);

    // The longest start of the folders that fits before the ellipsis and the file name.
    std::string candidate;
    auto headFits = [&](std::ptrdiff_t n) {
        candidate.assign(Text.substr(0, static_cast<std::size_t>(n)));
        candidate.append(dots).append(tail);
        return width(candidate) <= MaxWidth;
    };
    // At 7 pixels a character and MaxWidth 100, "C:\docs\work\a.txt" (126 pixels) has root 3 and
    // cut 12. The search keeps 5 characters and gives "C:\do...\a.txt", which is 98 pixels.
    const std::ptrdiff_t keep = LargestFitting(static_cast<std::ptrdiff_t>(root), static_cast<std::ptrdiff_t>(cut) - 1, headFits);
    if (keep >= static_cast<std::ptrdiff_t>(root)) {
        // The search may have ended on a length that did not fit, so the candidate is built again
        // for the chosen one.
        headFits(keep);
        return candidate;
    }
    // Not even the root and the file name fit: the file name loses its end as well.
    const std::string start = std::string(Text.substr(0, root)) + std::string(dots);
    auto tailFits = [&](std::ptrdiff_t n) {
        candidate = start;
        candidate.append(tail.substr(0, static_cast<std::size_t>(n))).append(dots);
        return width(candidate) <= MaxWidth;
    };
    const std::ptrdiff_t tailKeep = LargestFitting(0, static_cast<std::ptrdiff_t>(tail.size()) - 1, tailFits);
    // Rebuilds the text for the chosen length. If no length fits, -1 becomes 0 and the result is
    // the root with both ellipses, whatever its width.
    tailFits(std::max<std::ptrdiff_t>(tailKeep, 0));
    return candidate;
}

// ---------------------------------------------------------------- MRU list

void TuxBarMRUListItem::SetMaxItemCount(int Value) {
    if (Value < 0) Value = 0;
    if (Value == maxItemCount_) return;
    maxItemCount_ = Value;
    TrimItems();
}

void TuxBarMRUListItem::ItemsChanged() {
    // The generated buttons are made again the next time the menu opens.
    ClearPending = true;
    // An index past the new end would select nothing valid, so it is reset to no selection.
    if (ItemIndex >= static_cast<int>(Items.size())) ItemIndex = -1;
}

void TuxBarMRUListItem::TrimItems() {
    if (maxItemCount_ <= 0 || static_cast<int>(Items.size()) <= maxItemCount_) return;
    while (static_cast<int>(Items.size()) > maxItemCount_) Items.pop_back();
    ItemsChanged();
}

void TuxBarMRUListItem::RemoveItem(const std::string& Text) {
    // The key is made before the erase because Text may refer to an element of Items, as it does
    // when DoClick calls this.
    const std::string key = UpperCase(Text);
    auto it = std::find_if(Items.begin(), Items.end(), [&](const std::string& s) { return UpperCase(s) == key; });
    if (it == Items.end()) return;
    Items.erase(it);
    ItemsChanged();
}

void TuxBarMRUListItem::GetDisplayText(const std::string& S, std::string& Text) const {
    Text = ShortenPath(S, ShortenWidth, TextWidth);
}

void TuxBarMRUListItem::DoClick() {
    TuxBarListItem::DoClick();
    if (CurrentItemLink() != nullptr) return;
    // These checks come after the inherited click, so they use the state its handlers leave
    // behind, including a changed ItemIndex or a shorter Items.
    if (Manager().IsCustomizing || !RemoveItemOnClick) return;
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size())) return;
    RemoveItem(Items[static_cast<std::size_t>(ItemIndex)]);
    // The old index would now point at the entry that followed the removed one.
    ItemIndex = -1;
}

// ---------------------------------------------------------------- in-place sub-item

void TuxBarInPlaceSubItem::AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData,
                                              TuxBarItemLink* OwnerLink) {
    if (!expanded_) return;
    const int before = Links.Count();
    TuxBarContainerItem::AddListedItemLinks(Links, Index, GetData, OwnerLink);
    // The group flag is cleared only when the inherited call really added links, since otherwise
    // the link at Index belongs to something else.
    if (Links.Count() > before && Index >= 0 && Index < Links.Count()) Links[Index]->SetBeginGroup(false);
}

void TuxBarInPlaceSubItem::DeleteListedItemLinks(TuxBarItemLinks& Links, int Index) {
    // During SetExpanded the flag already holds the new state while the menus still show the old
    // one, so it is read inverted. Collapsing therefore deletes the listed links, and expanding
    // finds none to delete.
    const bool listed = settingExpanded_ ? !expanded_ : expanded_;
    if (listed) TuxBarContainerItem::DeleteListedItemLinks(Links, Index);
}

void TuxBarInPlaceSubItem::SetExpanded(bool Value) {
    if (Value == expanded_) return;
    if (!Value) {
        // The loop runs over a copy because a handler may change links_. The flag is still true
        // here, so the handlers and UpdateBeginGroup see the expanded contents in place.
        const auto links = links_;
        for (TuxBarItemLink* l : links) DoBeforeCollapse(*l);
    }
    expanded_ = Value;
    if (!Loading()) {
        const bool saved = settingExpanded_;
        settingExpanded_ = true;
        // Menus are collected first, each one once, so a menu showing two links of this item is
        // not rebuilt twice and links_ is not walked while rebuilding.
        std::vector<BarInPlaceMenu*> menus;
        for (TuxBarItemLink* l : links_) {
            TuxBarLinksWindow* w = l->GetBarControl();
            if (w == nullptr || w->IsToolbar()) continue;
            auto* menu = dynamic_cast<BarInPlaceMenu*>(w);
            if (menu != nullptr && std::find(menus.begin(), menus.end(), menu) == menus.end()) menus.push_back(menu);
        }
        try {
            for (BarInPlaceMenu* menu : menus) menu->RebuildMenu();
        } catch (...) {
            // A failed rebuild must not leave the flag set, or later deletions would read the
            // expanded state inverted. The new value of expanded_ stays.
            settingExpanded_ = saved;
            throw;
        }
        settingExpanded_ = saved;
    }
    if (Value) {
        const auto links = links_;
        for (TuxBarItemLink* l : links) DoAfterExpand(*l);
    }
}

void TuxBarInPlaceSubItem::DoAfterExpand(TuxBarItemLink& Link) {
    if (OnAfterExpand) OnAfterExpand(*this, Link);
    UpdateBeginGroup(Link, true);
}

void TuxBarInPlaceSubItem::DoBeforeCollapse(TuxBarItemLink& Link) {
    if (OnBeforeCollapse) OnBeforeCollapse(*this, Link);
    UpdateBeginGroup(Link, false);
}

void TuxBarInPlaceSubItem::UpdateBeginGroup(TuxBarItemLink& Link, bool Value) {
    if (!KeepBeginGroupWhileExpanded) return;
    if (Link.Collection().OwnerBar() != nullptr) return;
    if (TuxBarLinksWindow* w = Link.GetBarControl(); w != nullptr && w->IsToolbar()) return;
    // Steps over the header and its listed links: with the header at 2 and three links, these take
    // 3 to 5 and the next link is 2 + 3 + 1 = 6. While designing it is 3.
    const int index = Link.Index() + (Manager().Designing ? 1 : ItemLinks().Count() + 1);
    if (index >= 0 && index < Link.Collection().Count()) Link.Collection()[index]->SetBeginGroup(Value);
}

void TuxBarInPlaceSubItem::HeaderClick(TuxBarItemLink& Header) {
    TuxBarItemLinks& links = Header.Collection();
    auto* menu = dynamic_cast<BarInPlaceMenu*>(Header.GetBarControl());
    int noted = -1;
    if (menu != nullptr && menu->SelectedLinkIndex() == Header.Index()) noted = Header.Index();
    // OnClick runs before the toggle, so its handler still sees the old Expanded value.
    DoClick();
    SetExpanded(!expanded_);
    // The rebuild may have moved or replaced links, so the selection returns only if the same
    // header is still at the noted index. Only its address is compared.
    if (menu != nullptr && noted >= 0 && noted < links.Count() && links[noted] == &Header) menu->SelectLinkAt(noted);
}

bool TuxBarInPlaceSubItem::TogglesOnKey(int Key) const {
    return (Key == vkRight && !expanded_) || (Key == vkLeft && expanded_);
}

int InPlaceHeaderThickness(int SubItemThickness) { return SubItemThickness + 1; }

// Matches InPlaceHeaderLayout: 5 pixels before the caption and an arrow cell as wide as the text
// height. A caption of 60 with height 15 needs 80.
int InPlaceHeaderLength(int CaptionWidth, int ItemTextHeight) { return CaptionWidth + ItemTextHeight + 5; }

InPlaceHeaderPaint InPlaceHeaderLayout(TRect R, int ItemTextHeight, int ArrowSize, bool Expanded, bool Flat,
                                       bool Enabled) {
    InPlaceHeaderPaint out;
    out.BottomRow = {R.Left, R.Bottom - 1, R.Right, R.Bottom};
    // The bottom row is the extra pixel that InPlaceHeaderThickness adds; the rest of the layout
    // works above it.
    R.Bottom -= 1;
    if (Flat) {
        out.Frame = R;
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    }
    out.Fill = R;
    out.Caption = {R.Left + 5, R.Top, R.Right, R.Bottom};
    out.Arrow = Enabled;
    // Measured from the right edge after the flat inset. For a flat header 100 wide, text height
    // 15 and arrow size 4, it is 99 - 15 + 4 = 88 collapsed and 84 expanded.
    out.ArrowLeft = R.Right - ItemTextHeight + (Expanded ? 0 : ArrowSize);
    return out;
}

// ---------------------------------------------------------------- toolbars list

TuxBarToolbarsListItem::~TuxBarToolbarsListItem() {
    // The generated buttons go with the list (their clicks point here).
    ItemLinks().Clear();
    while (!generated_.empty()) {
        TuxBarButton* b = generated_.back().Button;
        generated_.pop_back();
        // The handlers capture this list, so they are cleared before the button is deleted or left
        // to a manager that is being destroyed.
        b->OnDestroy = nullptr;
        b->OnClick = {};
        if (!Manager().IsDestroying()) Manager().DeleteItem(*b);
    }
}

int TuxBarToolbarsListItem::TagOf(const TuxBarItem& Entry) const {
    for (const auto& e : generated_)
        if (e.Button == &Entry) return e.Tag;
    return -1;
}

void TuxBarToolbarsListItem::ReleaseGeneratedItems() {
    for (std::size_t i = generated_.size(); i-- > 0;) {
        TuxBarButton* b = generated_[i].Button;
        // A button that is still shown keeps its entry, and a later call can free it.
        if (b->ShownLinkCount != 0) continue;
        // The entry goes before the button is deleted, so the OnDestroy handler finds nothing more
        // to erase and the backward walk keeps its place.
        generated_.erase(generated_.begin() + static_cast<std::ptrdiff_t>(i));
        Manager().DeleteItem(*b);
    }
}

void TuxBarToolbarsListItem::BuildToolbarList() {
    TuxBarManager& m = Manager();
    if (m.IsCustomizing) return;
    ReleaseGeneratedItems();
    // Cleared after the release, so a button that was still shown loses its link here but stays in
    // generated_.
    ItemLinks().Clear();
    static const CustomizingBarFields barFields;
    const CustomizingBars& bars = Bars != nullptr ? *Bars : barFields;
    const bool dialogOpen = Customizing != nullptr && Customizing->DialogExists();
    auto add = [&](const BarPopupEntry& E) {
        auto& b = m.Add<TuxBarButton>({}, -1);
        if (E.EntryKind == BarPopupEntry::Kind::Checked) {
            b.SetButtonStyle(bsChecked);
            b.SetDown(E.Down);
        }
        b.WriteCaption(E.Caption);
        b.SetEnabled(E.Enabled);
        const int tag = E.Tag;
        b.OnClick = {[this, tag](void*) { EntryClick(tag); }, this};
        // Drops the entry when the button is deleted from elsewhere, so generated_ keeps no
        // pointer to it.
        b.OnDestroy = [this](TuxBarItem& Gone) {
            std::erase_if(generated_, [&](const Entry& e) { return e.Button == &Gone; });
        };
        generated_.push_back({&b, tag});
        TuxBarItemLink& link = ItemLinks().Add();
        link.SetItem(&b);
        link.SetBeginGroup(E.BeginGroup);
    };
    // The entries are split at the customise entry, so that OnShowToolbarsPopup can add its own
    // links between the toolbars and that entry.
    std::vector<BarPopupEntry> entries = ToolbarsPopupEntries(m, bars, dialogOpen);
    std::size_t toolbars = 0;
    while (toolbars < entries.size() && entries[toolbars].Tag != kCustomizeEntryTag) ++toolbars;
    for (std::size_t i = 0; i < toolbars; ++i) add(entries[i]);
    if (OnShowToolbarsPopup) OnShowToolbarsPopup(*this, ItemLinks());
    for (std::size_t i = toolbars; i < entries.size(); ++i) add(entries[i]);
}

void TuxBarToolbarsListItem::EntryClick(int Tag) {
    TuxBarManager& m = Manager();
    if (Tag == kCustomizeEntryTag) {
        if (Customizing != nullptr) Customizing->SetCustomizing(m, true);
        if (OnCustomize) OnCustomize(*this);
        return;
    }
    // The tag is a bar index taken when the list was built, so it is checked against the present
    // number of bars.
    if (Tag >= 0 && Tag < m.BarCount()) {
        TuxBar& bar = m.Bar(Tag);
        bar.SetVisible(!bar.Visible());
        m.MarkModified();
    }
}

}  // namespace qv
