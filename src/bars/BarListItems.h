#pragma once
// The extended items that fill a menu with links they generate or borrow: the most-recently-used
// list (with its path shortening), the in-place sub-item (a header row that expands its links
// directly below it in the same menu) and the toolbars list (one checked entry per toolbar).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarSubItems.h"
#include "core/Rect.h"

namespace qv {

class BarCustomizing;
class CustomizingBars;

// ---------------------------------------------------------------- path shortening

// The text as it fits in MaxWidth pixels: unchanged when it fits; otherwise the middle of the
// path gives way to "...", keeping its root (drive, "\\server\share\" or "/") and the part from
// its last separator on (the file name). When even that is too wide, the file name is cut at its
// end with a second "...". Texts of any length are handled.
std::string ShortenPath(std::string_view Text, int MaxWidth, const std::function<int(std::string_view)>& TextWidth);

// ---------------------------------------------------------------- MRU list

class TuxBarMRUListItem : public TuxBarListItem {
public:
    explicit TuxBarMRUListItem(TuxBarManager& Manager, std::string ClassName = "TuxBarMRUListItem")
        : TuxBarListItem(Manager, std::move(ClassName)) {}
    ~TuxBarMRUListItem() override = default;

    int MaxItemCount() const { return maxItemCount_; }
    // Negative becomes 0 (no limit); a change trims the list.
    void SetMaxItemCount(int Value);
    bool RemoveItemOnClick = false;
    // Deletes the entries beyond MaxItemCount, the last first (nothing for MaxItemCount 0).
    void TrimItems();
    // Deletes the entry of that text (ignoring case); nothing when there is none.
    void RemoveItem(const std::string& Text);

    // The width in which entries are shown, and how the menu's font measures text (unset: 7
    // pixels a character).
    static constexpr int ShortenWidth = 300;
    std::function<int(std::string_view)> TextWidth;
    void GetDisplayText(const std::string& S, std::string& Text) const override;
    // The list's click (OnClick with ItemIndex on the chosen entry); then, unless a link of the
    // item is being edited or the bars are customised, RemoveItemOnClick drops the entry.
    void DoClick() override;

private:
    void ItemsChanged();
    int maxItemCount_ = 5;
};

// ---------------------------------------------------------------- in-place sub-item

// The popup-menu window that shows a link of an in-place sub-item. RebuildMenu lays its links
// out again: it deletes and adds the listed links of every container item it shows (the items
// decide whether there is anything to delete or add).
class BarInPlaceMenu {
public:
    virtual ~BarInPlaceMenu() = default;
    virtual void RebuildMenu() = 0;
    virtual int SelectedLinkIndex() const = 0;  // -1: none
    virtual void SelectLinkAt(int Index) = 0;
};

class TuxBarInPlaceSubItem : public TuxBarContainerItem {
public:
    explicit TuxBarInPlaceSubItem(TuxBarManager& Manager, std::string ClassName = "TuxBarInPlaceSubItem")
        : TuxBarContainerItem(Manager, std::move(ClassName)) {}
    ~TuxBarInPlaceSubItem() override = default;

    bool Expanded() const { return expanded_; }
    // Collapsing: OnBeforeCollapse for each link first; then every menu showing a link of the
    // item is rebuilt once; expanding: OnAfterExpand for each link afterwards.
    void SetExpanded(bool Value);
    bool KeepBeginGroupWhileExpanded = false;
    std::function<void(TuxBarInPlaceSubItem&, TuxBarItemLink&)> OnAfterExpand, OnBeforeCollapse;
    // With KeepBeginGroupWhileExpanded, and not on a toolbar: the link after the expanded contents
    // (the next link while designing) takes Value as its BeginGroup.
    void UpdateBeginGroup(TuxBarItemLink& Link, bool Value);

    // The header stays in the menu; its links follow it.
    bool ExpandsInPlace() const override { return false; }
    // Only while expanded, and the first listed link begins no group.
    void AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData, TuxBarItemLink* OwnerLink) override;
    // Outside SetExpanded while expanded, and inside it while collapsing.
    void DeleteListedItemLinks(TuxBarItemLinks& Links, int Index) override;

    // ---- Input of the header in a popup menu
    // A click on the header (or Enter): OnClick, then the toggle; the header stays selected.
    void HeaderClick(TuxBarItemLink& Header);
    // Right on a collapsed header and Left on an expanded one toggle it.
    bool TogglesOnKey(int Key) const;

private:
    void DoAfterExpand(TuxBarItemLink& Link);
    void DoBeforeCollapse(TuxBarItemLink& Link);
    bool expanded_ = false;
    bool settingExpanded_ = false;
};

// The header of an in-place sub-item in a popup menu.
struct InPlaceHeaderPaint {
    TRect BottomRow;  // filled with the bar's background
    TRect Fill;       // selection or button-shadow colour (inside the flat frame)
    TRect Frame;      // the flat style's frame; empty otherwise
    TRect Caption;    // left-aligned
    int ArrowLeft = 0;  // where the arrow cell starts
    bool Arrow = false;
};
// Thickness: the sub-item thickness + 1; length: caption width + ItemTextHeight + 5.
int InPlaceHeaderThickness(int SubItemThickness);
int InPlaceHeaderLength(int CaptionWidth, int ItemTextHeight);
InPlaceHeaderPaint InPlaceHeaderLayout(TRect R, int ItemTextHeight, int ArrowSize, bool Expanded, bool Flat,
                                       bool Enabled);

// ---------------------------------------------------------------- toolbars list

// A sub-menu rebuilt each time it opens into one checked entry per toolbar; its contents are
// never edited while customising. (The fill comes with the toolbar collection.)
class TuxBarToolbarsListItem : public TCustomuxBarSubItem {
public:
    explicit TuxBarToolbarsListItem(TuxBarManager& Manager, std::string ClassName = "TuxBarToolbarsListItem")
        : TCustomuxBarSubItem(Manager, std::move(ClassName)) {}
    ~TuxBarToolbarsListItem() override;
    bool CanCustomizeLinks() const override { return false; }

    // Which bars the user may close and which are hidden (nullptr: the values the bars hold), and
    // the customising mode the "&Customize..." entry enters (nullptr: the entry only fires
    // OnCustomize).
    const CustomizingBars* Bars = nullptr;
    BarCustomizing* Customizing = nullptr;
    std::function<void(TuxBarToolbarsListItem&)> OnCustomize;
    // Fired after the toolbar entries were added, with the links of the list (OnShowToolbarsPopup).
    std::function<void(TuxBarToolbarsListItem&, TuxBarItemLinks&)> OnShowToolbarsPopup;

    // Run before the list opens (nothing while the bars are customised): frees the generated
    // buttons no link shows any more, clears the links and adds a checked entry per bar the user
    // may close that is not hidden (Down: its visibility, Tag: its index; a click toggles it),
    // then "&Customize..." beginning a group (Tag 1000; disabled while the dialog is open).
    void BuildToolbarList();
    // Frees the generated buttons that no link shows.
    void ReleaseGeneratedItems();
    int GeneratedCount() const { return static_cast<int>(generated_.size()); }
    // The tag of a generated entry (a bar's index, or 1000); -1 for any other item.
    int TagOf(const TuxBarItem& Entry) const;

private:
    void EntryClick(int Tag);
    struct Entry {
        TuxBarButton* Button;  // owned by the manager, an internal item
        int Tag;
    };
    std::vector<Entry> generated_;
};

}  // namespace qv
