/*
 * Turns key, typing, focus and mouse calls into editor state and writes the result back into the
 * item. Keys enter at the most derived session: the list session takes plain Up and Down and
 * matches Enter and Tab to a row, the combo session takes the toggle keys and those its drop-down
 * wants, and the rest reaches EditKeyDown. Item handlers may call back in, so the focus and
 * drop-down flags change before events fire. The drop-down list rules keep their own selection,
 * mirror it into the control's editor, and set the item's index only on a release.
 */
#include "bars/EditControlRules.h"

#include <algorithm>

#include "bars/BarManager.h"

namespace qv {

namespace {

TRect RectShrunkBy(TRect R, int By) { return {R.Left + By, R.Top + By, R.Right - By, R.Bottom - By}; }

// Raises a flag for one scope and puts back the value it found, not false, so guards can nest: the
// one in SetEditText leaves the flag up when SetFocused already holds it. It keeps a reference, so
// the flag must outlive the guard.
struct SettingText {
    bool& flag;
    bool saved;
    explicit SettingText(bool& f) : flag(f), saved(f) { flag = true; }
    ~SettingText() { flag = saved; }
};

}  // namespace

// ---------------------------------------------------------------- edit

BarEditSession::BarEditSession(TuxBarEdit& Item, TuxBarItemLink& Link) : item_(&Item), link_(&Link) {}

// A repeated call with the same value returns at once, so OnEnter and OnExit fire once per change,
// even when a handler calls back in with that value.
void BarEditSession::SetFocused(bool Value, BarEditCloseKeys Keys) {
    if (Value == focused_) return;
    if (Value) {
        {
            // The text is loaded before OnEnter runs, so the handler finds the editor filled, and
            // the guard keeps the load from counting as typing.
            SettingText guard(settingText_);
            SetEditText(item_->Text());
        }
        focused_ = true;
        if (item_->OnEnter) item_->OnEnter(*item_);
        return;
    }
    focused_ = false;
    if (item_->OnExit) item_->OnExit(*item_);
    // OnExit has already run, so its handler still sees the item's old text. Plain Escape drops
    // the typed text; Escape with Ctrl or Alt stores it like any other close.
    if (item_->Manager().AlwaysSaveText && (!Keys.Escape || Keys.CtrlOrAlt)) item_->SetText(editor_);
}

void BarEditSession::SetEditText(const std::string& Text) {
    SettingText guard(settingText_);
    editor_ = Text;
}

void BarEditSession::Type(const std::string& Text) {
    if (!focused_ || ReadOnly()) return;
    std::string t = Text;
    // The cut comes before the comparison: with MaxLength 3 and "abc" in the editor, typing "abcd"
    // is cut back to "abc" and raises no change event.
    if (item_->MaxLength() > 0 && static_cast<int>(t.size()) > item_->MaxLength())
        t.resize(static_cast<std::size_t>(item_->MaxLength()));
    if (t == editor_) return;
    editor_ = std::move(t);
    if (!settingText_) item_->DoCurChange();
}

BarEditKeyOutcome BarEditSession::KeyDown(int Key, BarShiftState Shift) { return EditKeyDown(Key, Shift); }

// Handles the keys the derived sessions did not claim. Their KeyDown overrides call this directly,
// while SetFocused below is virtual, so a combo also closes its list when a key ends the editor.
BarEditKeyOutcome BarEditSession::EditKeyDown(int Key, BarShiftState Shift) {
    BarEditKeyOutcome out;
    // Enter and Tab store the text (OnChange) before the item's OnKeyDown hears the key.
    if (Key == vkReturn || Key == vkTab) {
        if (Key == vkReturn) link_->RealLink()->MarkUsed(true);
        item_->SetText(editor_);
        // Storing the text can run handlers that close the editor. The key then ends here, without
        // the item's key handler and without asking the bar to move on or close anything.
        if (!focused_) {
            out.Swallowed = true;
            return out;
        }
    }
    // The item gets a copy of the key that it can set to 0 to stop the handling. The tests below
    // use the original Key, so changing the copy to another key redirects nothing.
    int key = Key;
    item_->KeyDown(key, Shift);
    if (key == 0) {
        out.Swallowed = true;
        return out;
    }
    if (Key == vkTab) {
        out.Swallowed = out.MoveToNext = out.EditorClosed = true;
        SetFocused(false);
    } else if (Key == vkReturn) {
        out.Swallowed = out.EditorClosed = out.ChainClosed = true;
        SetFocused(false);
    } else if (Key == vkEscape) {
        // Passing Escape without Ctrl or Alt makes SetFocused discard the typed text even with
        // AlwaysSaveText.
        out.Swallowed = out.EditorClosed = out.Reselected = true;
        SetFocused(false, {true, false});
    }
    return out;
}

// ---------------------------------------------------------------- combo

BarComboSession::BarComboSession(TCustomuxBarCombo& Item, TuxBarItemLink& Link)
    : BarEditSession(Item, Link), combo_(&Item) {}

// Tests the item's ReadOnly field and not ReadOnly(), which is also true for a hidden editor: a
// combo with a hidden editor can still drop its list. The flag changes first, so a nested call
// with the same value does nothing.
void BarComboSession::SetDroppedDown(bool Value) {
    if (Value == droppedDown_ || combo_->ReadOnly) return;
    droppedDown_ = Value;
    if (!Value) {
        combo_->CloseUp();
        return;
    }
    combo_->DropDownOpen = true;
    if (combo_->OnDropDown) combo_->OnDropDown(*combo_);
}

// The list closes before the base gives up the focus, so CloseUp comes ahead of OnExit. It closes
// even when the editor had no focus.
void BarComboSession::SetFocused(bool Value, BarEditCloseKeys Keys) {
    if (!Value) SetDroppedDown(false);
    BarEditSession::SetFocused(Value, Keys);
}

BarEditKeyOutcome BarComboSession::KeyDown(int Key, BarShiftState Shift) {
    BarEditKeyOutcome out;
    // Alt must be the only modifier for the arrows, while F4 toggles with any. The key is
    // swallowed even when a read-only combo refuses to toggle.
    if (Key == vkF4 || ((Key == vkUp || Key == vkDown) && Shift == ssAlt)) {
        SetDroppedDown(!droppedDown_);
        out.Swallowed = true;
        return out;
    }
    if (droppedDown_ && combo_->CheckKeyForDropDownWindow(Key, Shift)) {
        out.Swallowed = out.ToDropDown = true;
        return out;
    }
    return EditKeyDown(Key, Shift);
}

// Remembers the state from before this press. On a closed combo it records false and opens the
// list, so the matching release leaves it open; the next press records true and its release on the
// toggle area closes it.
void BarComboSession::MousePress(bool InToggleArea) {
    droppedDownAtPress_ = droppedDown_;
    if (!droppedDown_ && InToggleArea) SetDroppedDown(true);
}

void BarComboSession::MouseRelease(bool InToggleArea) {
    if (droppedDownAtPress_ && droppedDown_ && InToggleArea) SetDroppedDown(false);
    droppedDownAtPress_ = false;
}

// ---------------------------------------------------------------- list combo

BarListComboSession::BarListComboSession(TuxBarCustomCombo& Item, TuxBarItemLink& Link)
    : BarComboSession(Item, Link), list_(&Item) {}

// An index outside the strings, such as -1, is kept as given and the editor falls back to the
// item's own text.
void BarListComboSession::SetCurItemIndex(int Index) {
    curItemIndex_ = Index;
    const auto& items = list_->Items();
    SetEditText(Index >= 0 && Index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(Index)]
                                                                      : list_->Text());
}

void BarListComboSession::SetFocused(bool Value, BarEditCloseKeys Keys) {
    // The index is taken before the base fires OnEnter, so the handler sees the right row. Doing
    // this only on the first focus keeps a later SetFocused(true) from losing a stepped row.
    if (Value && !Focused()) {
        SettingText guard(settingText_);
        curItemIndex_ = list_->ItemIndex();
    }
    BarComboSession::SetFocused(Value, Keys);
}

BarEditKeyOutcome BarListComboSession::KeyDown(int Key, BarShiftState Shift) {
    const auto& items = list_->Items();
    const int count = static_cast<int>(items.size());
    if (Key == vkReturn || Key == vkTab) {
        // The row counts only while the editor still shows its exact string; once the user types
        // something else, Enter stores plain text. Using the index rather than a text search keeps
        // the right row among equal strings.
        const bool stepped = curItemIndex_ >= 0 && curItemIndex_ < count &&
                             items[static_cast<std::size_t>(curItemIndex_)] == GetEditText();
        if (!stepped) return BarComboSession::KeyDown(Key, Shift);
        list_->SetItemIndex(curItemIndex_);
        // Setting the index can run handlers that close the editor, so the key goes on to the base
        // only while the focus is still here.
        if (Focused()) return BarComboSession::KeyDown(Key, Shift);
        BarEditKeyOutcome out;
        out.Swallowed = true;
        return out;
    }
    if (!DroppedDown() && (Key == vkUp || Key == vkDown) && Shift == 0) {
        // Steps stop at both ends: of 3 strings, Down on row 2 stays on 2. From -1 either key
        // lands on row 0. An empty list changes nothing but still swallows the key.
        if (count > 0)
            SetCurItemIndex(Key == vkUp ? std::max(curItemIndex_ - 1, 0) : std::min(curItemIndex_ + 1, count - 1));
        BarEditKeyOutcome out;
        out.Swallowed = true;
        return out;
    }
    return BarComboSession::KeyDown(Key, Shift);
}

BarListComboSession::ListFollow BarListComboSession::FollowText() {
    const auto& items = list_->Items();
    const std::string t = GetEditText();
    int i = curItemIndex_;
    // The current row is kept while it shows the typed text exactly, so a later one of two equal
    // strings is not swapped for another search result.
    if (i < 0 || items.empty() || i >= static_cast<int>(items.size()) || items[static_cast<std::size_t>(i)] != t)
        i = list_->IncrementalSearch(t);
    curItemIndex_ = i;
    ListFollow out;
    out.Index = i;
    out.Select = i >= 0 && list_->IndexOf(t) == i;
    return out;
}

// Must agree with EditControlLayout: a caption 40 wide gives 51 when flat, and 46 in the standard
// style, which is 40 + 2 for the caption area and 4 for the gap.
int EditCaptionPart(bool CaptionShown, int CaptionTextWidth, bool Flat) {
    if (!CaptionShown) return 0;
    return CaptionTextWidth + (Flat ? 11 : 6);
}

EditControlRects EditControlLayout(TRect R, int CaptionTextWidth, bool Flat, int ComboButtonWidth) {
    EditControlRects out;
    TRect edit = R;
    // Width 0 still counts as a caption and takes its padding; only a negative width leaves the
    // whole of R to the edit part.
    if (CaptionTextWidth >= 0) {
        if (Flat) {
            out.CaptionArea = {R.Left, R.Top, R.Left + CaptionTextWidth + 11, R.Bottom};
            edit.Left = out.CaptionArea.Right;
        } else {
            out.CaptionArea = {R.Left, R.Top, R.Left + CaptionTextWidth + 2, R.Bottom};
            out.Gap = {out.CaptionArea.Right, R.Top, out.CaptionArea.Right + 4, R.Bottom};
            edit.Left = out.Gap.Right;
        }
    }
    out.EditPart = edit;
    // A 1-pixel frame, and in the standard style a second one; a combo's button takes the right
    // end of what lies inside.
    const int frames = Flat ? 1 : 2;
    out.Inside = RectShrunkBy(edit, frames);
    // An edit part from 46 to 200 in the standard style has its inside at 48 to 198; a 16-pixel
    // button takes 182 to 198 and the editor keeps 48 to 182. If the inside is narrower than the
    // button, the button gets all of it and the editor width 0.
    if (ComboButtonWidth > 0) {
        out.Button = out.Inside;
        out.Button.Left = std::max(out.Inside.Right - ComboButtonWidth, out.Inside.Left);
        out.Inside.Right = out.Button.Left;
    }
    return out;
}

// A link from 10 to 210 with bottom 30 and a caption part of 46 opens its list at (56, 30), under
// the edit part.
BarPoint ComboDropDownAnchor(const TRect& LinkRect, bool InMenuOrVertical, int CaptionPart) {
    if (InMenuOrVertical) return {LinkRect.Right, LinkRect.Top};
    return {LinkRect.Left + CaptionPart, LinkRect.Bottom};
}

// ---------------------------------------------------------------- drop-down list

BarDropDownListRules::BarDropDownListRules(TuxBarCustomCombo& Combo, BarListComboSession* Control)
    : combo_(&Combo), control_(Control) {}

TRect BarDropDownListRules::ClientRect(const TRect& W) { return {W.Left + 2, W.Top + 2, W.Right - 2, W.Bottom - 2}; }

// Pending means the press still belongs to the combo: until the pointer enters the list, a release
// picks nothing.
void BarDropDownListRules::DroppedWithButtonHeld() {
    pending_ = true;
    capture_ = true;
}

void BarDropDownListRules::CaptureChanged() {
    pending_ = false;
    capture_ = false;
}

// A row outside the strings leaves the selection alone. A valid one also shows in the editor, but
// the item's own index is untouched until ButtonUp.
void BarDropDownListRules::Select(int Row) {
    if (Row < 0 || Row >= static_cast<int>(combo_->Items().size())) return;
    selected_ = Row;
    if (control_ != nullptr) control_->SetCurItemIndex(Row);
}

void BarDropDownListRules::MouseMove(bool InClient, int RowUnder) {
    // The button held since the press on the combo now selects in the list.
    if (capture_ && pending_ && InClient) {
        pending_ = false;
        pressed_ = true;
    }
    if (InClient && RowUnder >= 0) Select(RowUnder);
}

bool BarDropDownListRules::ButtonUp(bool InClient, int RowUnder) {
    // The button came up before the pointer reached the list, as in a simple click on the
    // drop-down button: the list stays open and nothing is picked.
    if (pending_) {
        CaptureChanged();
        return false;
    }
    if (InClient && RowUnder >= 0) Select(RowUnder);
    capture_ = false;
    pressed_ = false;
    if (control_ != nullptr) {
        // The use is recorded on the link this one represents, when there is one, and it happens
        // before the menus close because the control may be gone afterwards.
        TuxBarItemLink& link = control_->Link();
        TuxBarItemLink* used = link.RepresentedLink != nullptr ? link.RepresentedLink : &link;
        used->MarkUsed(true);
    }
    // Closing the menus may free the list and its control: the handler runs from a copy, and only
    // the combo is used afterwards.
    if (CloseMenus) {
        const std::function<void()> close = CloseMenus;
        close();
    }
    // A release outside the rows still takes the last selected row; without a selection the item
    // keeps its index.
    if (selected_ >= 0) combo_->SetItemIndex(selected_);
    return true;
}

void BarDropDownListRules::KeyDown(int Key, int TopVisibleRow, int PageRows) {
    const int count = static_cast<int>(combo_->Items().size());
    if (count == 0) return;
    // The key then moves on from this row: with no selection and top row 4, Down ends on row 5 if
    // there is one. The clamp needs the early return for an empty list.
    if (selected_ < 0) Select(std::clamp(TopVisibleRow, 0, count - 1));
    // At least one row, so the page keys still move when PageRows is 0. With 10 rows and a page of
    // 4, Page Down on row 7 stops at 9.
    const int page = std::max(PageRows, 1);
    if (Key == vkUp) Select(std::max(selected_ - 1, 0));
    else if (Key == vkDown) Select(std::min(selected_ + 1, count - 1));
    else if (Key == vkPrior) Select(std::max(selected_ - page, 0));
    else if (Key == vkNext) Select(std::min(selected_ + page, count - 1));
}

}  // namespace qv
