#pragma once
// The in-place editor of an edit or combo link as plain state: the text being typed, when it goes
// into the item (Enter, Tab, a click elsewhere with AlwaysSaveText), the order of the item's
// events, the combo's drop-down toggles and arrow-key stepping through its strings, and the
// drop-down list's mouse rules. The Qt line edit feeds keys and typed text in and follows the
// outcome.
#include <functional>
#include <string>

#include "bars/BarButtons.h"
#include "core/Rect.h"

namespace qv {

// What a key did, for the window that passes it on.
struct BarEditKeyOutcome {
    bool Swallowed = false;      // the key goes no further (not into the edit window)
    bool EditorClosed = false;   // the bar selects nothing: the editor closes
    bool MoveToNext = false;     // Tab: the bar moves to its next control
    bool Reselected = false;     // Escape: the control stays selected, without its editor
    bool ChainClosed = false;    // Enter: the chain of open bar windows closes
    bool ToDropDown = false;     // the key goes to the open drop-down window
    bool operator==(const BarEditKeyOutcome&) const = default;
};

// Keys held while the editor loses the focus.
struct BarEditCloseKeys {
    bool Escape = false;
    bool CtrlOrAlt = false;
};

class BarEditSession {
public:
    BarEditSession(TuxBarEdit& Item, TuxBarItemLink& Link);
    virtual ~BarEditSession() = default;
    BarEditSession(const BarEditSession&) = delete;
    BarEditSession& operator=(const BarEditSession&) = delete;

    TuxBarEdit& Item() const { return *item_; }
    TuxBarItemLink& Link() const { return *link_; }
    bool Focused() const { return focused_; }
    bool ReadOnly() const { return item_->ReadOnly || item_->EditorHidden; }
    // Opening shows the item's text; closing stores the editor's text only with the manager's
    // AlwaysSaveText, and not while Escape is held (unless with Ctrl or Alt).
    virtual void SetFocused(bool Value, BarEditCloseKeys Keys = {});
    // The whole text of the editor (MaxLength 0 means no limit, also for reading it).
    std::string GetEditText() const { return editor_; }
    // The program sets the editor's text: no OnCurChange.
    void SetEditText(const std::string& Text);
    // The user changed the text: cut to MaxLength; OnCurChange fires.
    void Type(const std::string& Text);
    virtual BarEditKeyOutcome KeyDown(int Key, BarShiftState Shift);

protected:
    // The edit control's own Enter and Tab handling and the base's key handling.
    BarEditKeyOutcome EditKeyDown(int Key, BarShiftState Shift);
    bool settingText_ = false;

private:
    TuxBarEdit* item_;
    TuxBarItemLink* link_;
    bool focused_ = false;
    std::string editor_;
};

// A combo's editor with its drop-down button.
class BarComboSession : public BarEditSession {
public:
    BarComboSession(TCustomuxBarCombo& Item, TuxBarItemLink& Link);
    TCustomuxBarCombo& Combo() const { return *combo_; }
    bool DroppedDown() const { return droppedDown_; }
    // Nothing when unchanged or read-only; closing runs the item's CloseUp, opening its
    // OnDropDown.
    virtual void SetDroppedDown(bool Value);
    void SetFocused(bool Value, BarEditCloseKeys Keys = {}) override;
    // F4, Alt+Up and Alt+Down toggle the list and never reach the item's OnKeyDown; while the
    // list is open it takes the keys it wants.
    BarEditKeyOutcome KeyDown(int Key, BarShiftState Shift) override;
    // A press and a release of the left button; InToggleArea: on the drop-down button, or with
    // the editor hidden anywhere on the edit part. A closed combo opens on the press, an open one
    // closes on the release (so the press that opened it does not close it).
    void MousePress(bool InToggleArea);
    void MouseRelease(bool InToggleArea);
    void Deactivate() { SetDroppedDown(false); }

private:
    TCustomuxBarCombo* combo_;
    bool droppedDown_ = false;
    bool droppedDownAtPress_ = false;
};

// A list combo: Up and Down step through the strings without opening the list; Enter takes the
// stepped string as ItemIndex.
class BarListComboSession : public BarComboSession {
public:
    BarListComboSession(TuxBarCustomCombo& Item, TuxBarItemLink& Link);
    int CurItemIndex() const { return curItemIndex_; }
    void SetCurItemIndex(int Index);
    void SetFocused(bool Value, BarEditCloseKeys Keys = {}) override;
    BarEditKeyOutcome KeyDown(int Key, BarShiftState Shift) override;
    // The list follows the typed text: the current index becomes the item the text starts
    // (the first with the longest common prefix) unless it already shows that text; the editor
    // keeps what was typed. Select: the open list selects that row (the text names it, ignoring
    // case); otherwise the list selects nothing and scrolls the row to its top.
    struct ListFollow {
        int Index = -1;
        bool Select = false;
    };
    ListFollow FollowText();

private:
    TuxBarCustomCombo* list_;
    int curItemIndex_ = -1;
};

// ---- Layout of an edit or combo link

// The caption part before the edit part: the caption's width (without "&") + 11 (flat) or + 6
// (standard) when a caption shows (always in menus, on toolbars with ShowCaption), else 0.
int EditCaptionPart(bool CaptionShown, int CaptionTextWidth, bool Flat);
// The link's size: caption part + the link's width; at least caption part + 20; the height is the
// window's EditHeight, at least its ItemTextHeight with a caption.
inline int EditControlWidth(int CaptionPart, int LinkWidth) { return CaptionPart + LinkWidth; }
inline int EditControlMinWidth(int CaptionPart) { return CaptionPart + 20; }
inline int EditControlHeight(int EditHeight, int ItemTextHeight, bool CaptionShown) {
    return CaptionShown && ItemTextHeight > EditHeight ? ItemTextHeight : EditHeight;
}

// Where the parts of an edit or combo link lie in its rectangle R.
struct EditControlRects {
    TRect CaptionArea;  // empty without caption
    TRect Gap;          // standard style: the 4 pixels between caption and edit part
    TRect EditPart;     // the framed area
    TRect Inside;       // inside the frames up to a combo's button: the editor's rectangle (EditRect)
    TRect Button;       // a combo's drop-down button inside the frames (ButtonRect), else empty
};
// CaptionTextWidth < 0: no caption. ComboButtonWidth 0: an edit.
EditControlRects EditControlLayout(TRect R, int CaptionTextWidth, bool Flat, int ComboButtonWidth);

// Where a combo's drop-down window opens: the link's top right in a menu or on a vertical bar,
// else its bottom left moved right past the caption part.
BarPoint ComboDropDownAnchor(const TRect& LinkRect, bool InMenuOrVertical, int CaptionPart);

// The drop-down list of a list combo: hot tracking, a press on the combo continued as a
// selection in the list, and the release that picks a row.
class BarDropDownListRules {
public:
    BarDropDownListRules(TuxBarCustomCombo& Combo, BarListComboSession* Control);
    // The client area inside the 2-pixel frame.
    static TRect ClientRect(const TRect& Window);
    // The combo dropped the list while the button is still held: the list has the capture.
    void DroppedWithButtonHeld();
    void CaptureChanged();
    bool MouseDownPending() const { return pending_; }
    bool HasCapture() const { return capture_; }
    int Selected() const { return selected_; }
    // RowUnder: the row exactly under the point, -1 for none.
    void MouseMove(bool InClient, int RowUnder);
    // True when a row was picked (or the release ended the list); the menus are closed then.
    bool ButtonUp(bool InClient, int RowUnder);
    // Arrow keys (Page Up and Page Down move PageRows): without a selection the top visible row
    // is selected first.
    void KeyDown(int Key, int TopVisibleRow, int PageRows = 1);
    // The list shows Row selected (-1: none) without telling the control: the list follows text
    // that the editor already shows.
    void ShowSelection(int Row) { selected_ = Row; }
    // Closes every menu of the manager (HideAll).
    std::function<void()> CloseMenus;
    // The combo's control goes: the list no longer shows rows in its editor.
    void DetachControl() { control_ = nullptr; }

private:
    void Select(int Row);
    TuxBarCustomCombo* combo_;
    BarListComboSession* control_;
    bool pending_ = false;
    bool capture_ = false;
    bool pressed_ = false;
    int selected_ = -1;
};

}  // namespace qv
