/*
 * Holds the state rules of a bar's buttons, edits and combos, and the geometry of their drop-down
 * windows. Setters store a value and, outside loading, tell the item's controls to repaint,
 * relayout or change width; controls whose link defines its own paint style or width are passed
 * over. Checked buttons find the others of their group by walking the manager's items, so no
 * separate group list has to be kept. A combo holds its text and its list index as two values, and
 * SetItemIndex, SetText and ItemsChanged call one another to keep them together.
 */
#include "bars/BarButtons.h"

#include <algorithm>
#include <cctype>

#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {

namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for the negative values a
    // plain char can hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A sorted list orders its strings as it finds them (ignoring case), so that IndexOf and the
// incremental search meet a sorted list; strings equal but for case keep their order.
void SortIgnoringCase(std::vector<std::string>& Items) {
    std::stable_sort(Items.begin(), Items.end(),
                     [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
}

}  // namespace

// ---------------------------------------------------------------- button

TuxBarButton::TuxBarButton(TuxBarManager& Manager, std::string ClassName) : TuxBarItem(Manager, std::move(ClassName)) {
    UnclickAfterDoing = true;
}

// Pressing a grouped button releases the one that was down; releasing the last one down is refused
// unless allowAllUp_ is set. While loading, the value is stored without these checks or any
// notification, since the rest of the group may not be read yet.
void TuxBarButton::SetDown(bool Value) {
    if (Value == down_ || (Value && buttonStyle_ != bsChecked)) return;
    TuxBarButton* partner = nullptr;
    if (!Loading() && buttonStyle_ == bsChecked && groupIndex_ != 0) {
        TuxBarManager& m = Manager();
        if (Value) {
            for (int i = 0; i < m.ItemCount() && partner == nullptr; ++i)
                if (auto* b = dynamic_cast<TuxBarButton*>(&m.Item(i));
                    b != nullptr && b != this && b->buttonStyle_ == bsChecked && b->groupIndex_ == groupIndex_ && b->down_)
                    partner = b;
        } else if (!allowAllUp_) {
            bool otherDown = false;
            for (int i = 0; i < m.ItemCount() && !otherDown; ++i)
                if (auto* b = dynamic_cast<TuxBarButton*>(&m.Item(i));
                    b != nullptr && b != this && b->buttonStyle_ == bsChecked && b->groupIndex_ == groupIndex_ && b->down_)
                    otherDown = true;
            if (!otherDown) return;
        }
    }
    // Must be stored before the partner is released below: the partner's own SetDown(false) looks
    // for another button down in the group, finds this one and so agrees to go up.
    down_ = Value;
    if (Loading()) return;
    DownChanged();
    if (partner != nullptr) partner->SetDown(false);
}

void TuxBarButton::DownChanged() {
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Repaint(); });
}

void TuxBarButton::SetAllowAllUp(bool Value) {
    if (Value == allowAllUp_) return;
    allowAllUp_ = Value;
    if (groupIndex_ == 0) return;
    TuxBarManager& m = Manager();
    // Writes the other buttons' fields directly, not through the setter, which would walk the
    // group again for each of them.
    for (int i = 0; i < m.ItemCount(); ++i)
        if (auto* b = dynamic_cast<TuxBarButton*>(&m.Item(i)); b != nullptr && b->groupIndex_ == groupIndex_)
            b->allowAllUp_ = Value;
}

void TuxBarButton::SetButtonStyle(TuxBarButtonStyle Value) {
    if (Value == buttonStyle_) return;
    buttonStyle_ = Value;
    // Runs with the new style already stored, so a button that stops being a checked one skips the
    // group rule and can't be refused its release.
    SetDown(false);
    if (!Loading()) LayoutChanged();
}

void TuxBarButton::SetGroupIndex(int Value) {
    // Only a checked button can join a group; for other styles the index is stored as 0, which
    // means no group.
    const int stored = buttonStyle_ == bsChecked ? Value : 0;
    if (stored == groupIndex_) return;
    groupIndex_ = stored;
    SetDown(false);
}

void TuxBarButton::SetDropDownEnabled(bool Value) {
    if (Value == dropDownEnabled_) return;
    dropDownEnabled_ = Value;
    if (!Loading()) ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Repaint(); });
}

void TuxBarButton::SetDropDownMenu(TuxBarPopupMenu* Value) {
    // Each menu lists the buttons that use it. Leaving the old list first also keeps a button from
    // being listed twice when the same menu is set again.
    if (dropDownMenu_ != nullptr) std::erase(dropDownMenu_->DropDownOwners, this);
    dropDownMenu_ = Value;
    if (Value != nullptr) Value->DropDownOwners.push_back(this);
}

void TuxBarButton::SetLowered(bool Value) {
    if (Value == lowered_) return;
    lowered_ = Value;
    if (!Loading()) LayoutChanged();
}

void TuxBarButton::SetPaintStyle(TuxBarPaintStyle Value) {
    if (Value == paintStyle_) return;
    paintStyle_ = Value;
    if (!Loading())
        ForEachControl([](TuxBarItemLink& l, TuxBarItemControl& c) {
            if ((l.UserDefine() & udPaintStyle) == 0) c.Relayout();
        });
}

void TuxBarButton::Click() {
    // The state flips before the inherited click runs, so whatever that triggers already sees the
    // new one.
    if (Enabled() && buttonStyle_ == bsChecked) SetDown(!down_);
    TuxBarItem::Click();
}

bool TuxBarButton::CanSelectLink(const TuxBarItemLink& Link) const {
    if (!Enabled()) return false;
    if (Link.Collection().OwnerKind() != TuxBarLinksOwner::Bar) return true;
    const TuxBarPaintStyle s = Link.PaintStyle();
    return s == psCaption || s == psCaptionGlyph;
}

void TuxBarButton::DropDown(const DropDownRequest& Request) {
    if (dropDownMenu_ == nullptr) return;
    // Names the opening button only while the callback runs; it is cleared as soon as that
    // returns.
    dropDownMenu_->OpenedByButton = this;
    if (ShowDropDownMenu) ShowDropDownMenu(*dropDownMenu_, Request);
    dropDownMenu_->OpenedByButton = nullptr;
}

// ---------------------------------------------------------------- edit

TuxBarEdit::TuxBarEdit(TuxBarManager& Manager, std::string ClassName) : TuxBarWindowItem(Manager, std::move(ClassName)) {}

void TuxBarEdit::SetShowCaption(bool Value) {
    if (Value == showCaption_) return;
    showCaption_ = Value;
    if (!Loading()) LayoutChanged();
}

void TuxBarEdit::SetWidth(int Value) {
    // Clamped before the comparison, so asking for 5 when the width is already 20 changes nothing.
    if (Value < 20) Value = 20;
    if (Value == width_) return;
    width_ = Value;
    if (!Loading())
        ForEachControl([](TuxBarItemLink& l, TuxBarItemControl& c) {
            if ((l.UserDefine() & udWidth) == 0 && c.IsEditControl()) c.WidthChanged();
        });
}

bool TuxBarEdit::CanSelectLink(const TuxBarItemLink& Link) const {
    if (!Enabled()) return false;
    return showCaption_ || Link.Collection().OwnerKind() != TuxBarLinksOwner::Bar;
}

bool TuxBarEdit::DroppedDown() const {
    const auto* combo = dynamic_cast<const TCustomuxBarCombo*>(this);
    return combo != nullptr && CurrentItemLink() != nullptr && combo->DropDownOpen;
}

// ---------------------------------------------------------------- combos

TCustomuxBarCombo::TCustomuxBarCombo(TuxBarManager& Manager, std::string ClassName)
    : TuxBarEdit(Manager, std::move(ClassName)) {}

bool TCustomuxBarCombo::CheckKeyForDropDownWindow(int Key, BarShiftState Shift) {
    bool result = Key != vkTab && Key != vkReturn && Key != vkEscape;
    if (OnCheckKeyForDropDownWindow) OnCheckKeyForDropDownWindow(*this, Key, Shift, result);
    return result;
}

void TCustomuxBarCombo::CloseUp() {
    // Cleared before the event, so a handler that asks DroppedDown gets false.
    DropDownOpen = false;
    if (OnCloseUp) OnCloseUp(*this);
}

BarPoint PlaceDropDownWindow(BarPoint At, int W, int H, int LW, int LH, bool InMenu, TRect Work, TRect Link) {
    int x = At.X, y = At.Y;
    if (InMenu) {
        // Flips to the link's other side only if there is more room there. With a work area of 0
        // to 1000, x 900, W 200, LW 150 and Link.Left 750, the window would end at 1100; 750
        // exceeds 100, so x becomes 550 and the window ends at the link's left edge.
        if (x + W > Work.Right && Link.Left - Work.Left > Work.Right - x) x = x - W - LW;
        if (y + H > Work.Bottom) y = Work.Bottom - H;
    } else {
        if (x + W > Work.Right) x = Work.Right - W;
        if (y + H > Work.Bottom && Link.Top - Work.Top > Work.Bottom - y) y = y - LH - H;
    }
    // Applied last, so a window larger than the work area keeps its left and top edges visible and
    // overflows on the right or bottom.
    return {std::max(x, Work.Left), std::max(y, Work.Top)};
}

TuxBarCustomCombo::TuxBarCustomCombo(TuxBarManager& Manager, std::string ClassName)
    : TCustomuxBarCombo(Manager, std::move(ClassName)) {}

void TuxBarCustomCombo::SetItemIndex(int Value) {
    if (Value == itemIndex_) return;
    if (Value < 0 || Value > static_cast<int>(items_.size()) - 1) Value = -1;
    // Set ahead of SetText, which keeps an index whose string equals the text. With the items a,
    // b, a, choosing index 2 would otherwise be looked up again and become 0.
    itemIndex_ = Value;
    const std::string text = Value < 0 ? std::string() : items_[static_cast<std::size_t>(Value)];
    if (text != Text()) {
        SetText(text);
    } else {
        TextChanged();
        Change();
        TextChanged();
    }
}

void TuxBarCustomCombo::SetText(const std::string& Value) {
    // The text may be one that isn't listed; the index is then -1. Otherwise the first item equal
    // but for case is taken.
    if (itemIndex_ == -1 || items_[static_cast<std::size_t>(itemIndex_)] != Value) itemIndex_ = IndexOf(Value);
    TuxBarWindowItem::SetText(Value);
}

int TuxBarCustomCombo::IndexOf(const std::string& Value) const {
    // String lists compare case-insensitively.
    const std::string u = Upper(Value);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (Upper(items_[i]) == u) return static_cast<int>(i);
    return -1;
}

void TuxBarCustomCombo::SetItems(std::vector<std::string> Value) {
    items_ = std::move(Value);
    if (sorted_) SortIgnoringCase(items_);
    ItemsChanged();
}

void TuxBarCustomCombo::AddItem(std::string Value) {
    items_.push_back(std::move(Value));
    if (sorted_) SortIgnoringCase(items_);
    ItemsChanged();
}

void TuxBarCustomCombo::ItemsChanged() {
    // An index past the end must not survive a shortened list, as SetText reads items_ at it
    // without a range check.
    if (itemIndex_ > static_cast<int>(items_.size()) - 1) {
        SetItemIndex(-1);  // through the setter, so OnChange fires
    } else {
        TextChanged();
    }
}

void TuxBarCustomCombo::SetSorted(bool Value) {
    if (Value == sorted_) return;
    sorted_ = Value;
    if (sorted_) SortIgnoringCase(items_);
    // Sorting moves the strings, so the index is found again from the text, which stays as it was.
    itemIndex_ = IndexOf(Text());
}

bool TuxBarCustomCombo::CheckKeyForDropDownWindow(int Key, BarShiftState Shift) {
    // Replaces the inherited rule and doesn't raise its event: just the unmodified arrow and page
    // keys pass.
    return Shift == 0 && (Key == vkPrior || Key == vkNext || Key == vkUp || Key == vkDown);
}

int TuxBarCustomCombo::MeasureItem(int Index) const {
    int h = ItemHeight > 0 ? ItemHeight : TextHeight;
    if (OnMeasureItem) OnMeasureItem(const_cast<TuxBarCustomCombo&>(*this), Index, h);
    return h;
}

int TuxBarCustomCombo::MeasureItemWidth(int Index) const {
    const std::string& s = items_.at(static_cast<std::size_t>(Index));
    // Without a TextWidth callback, 7 pixels per byte are assumed: three bytes give 21 + 2 = 23.
    return (TextWidth ? TextWidth(s) : 7 * static_cast<int>(s.size())) + 2;
}

int TuxBarCustomCombo::DropDownHeight() const {
    // Starts with 4 pixels beyond the rows. With 20 items of height 16 and a DropDownCount of 8,
    // the result is 4 + 128 = 132.
    int h = 4;
    const int n = std::min(static_cast<int>(items_.size()), DropDownCount);
    for (int i = 0; i < n; ++i) h += MeasureItem(i);
    return h;
}

int TuxBarCustomCombo::GetDropDownWidth(int EditPartWidth, int ScrollBarWidth) const {
    const bool scrolls = static_cast<int>(items_.size()) > DropDownCount;
    int w;
    if (DropDownWidth > 0) {
        w = DropDownWidth;
    } else {
        w = EditPartWidth;
        if (scrolls) w -= ScrollBarWidth;
        // Measures the whole list, not just the rows that fit, as scrolling can bring up a wider
        // one. With an edit part of 100, a scroll bar of 16 and a widest item of 120, w goes from
        // 84 to 120 and the result is 140.
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) w = std::max(w, MeasureItemWidth(i));
    }
    return w + 4 + (scrolls ? ScrollBarWidth : 0);
}

// Finds the item sharing the longest beginning with the typed text, ignoring case; the earliest
// wins a tie, and -1 means not even the first character matched. For Apple, Apricot and the text
// "apr", Apple sets best to 2, then Apricot extends it to 3 and is returned at once. For "apx"
// Apricot can't go beyond 2, so Apple stays.
int TuxBarCustomCombo::IncrementalSearch(const std::string& Typed) const {
    const std::string t = Upper(Typed);
    std::size_t best = 0;
    int bestItem = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string u = Upper(items_[i]);
        // An item has to match the part already found before it can improve on it, so the
        // comparison below resumes at best.
        if (u.compare(0, best, t, 0, best) != 0 || u.size() < best) continue;
        std::size_t l = best;
        while (l < t.size() && l < u.size() && u[l] == t[l]) {
            ++l;
            best = l;
            bestItem = static_cast<int>(i);
        }
        if (best == t.size() && bestItem == static_cast<int>(i)) return bestItem;
    }
    return bestItem;
}

}  // namespace qv
