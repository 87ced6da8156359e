#pragma once
// The items users click and type into: buttons (plain, two-state switches in exclusive groups,
// or with a drop-down menu), edit fields and combo boxes with their list of strings.
#include <functional>
#include <string>
#include <vector>

#include "bars/BarItem.h"
#include "bars/BarItemLinks.h"

namespace qv {

class TuxBarPopupMenu;

enum TuxBarButtonStyle : std::uint8_t { bsDefault, bsChecked, bsDropDown };

class TuxBarButton : public TuxBarItem {
public:
    explicit TuxBarButton(TuxBarManager& Manager, std::string ClassName = "TuxBarButton");

    bool AllowAllUp() const { return allowAllUp_; }
    // Written into every button of the manager with the same GroupIndex.
    void SetAllowAllUp(bool Value);
    TuxBarButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TuxBarButtonStyle Value);
    bool CloseSubMenuOnClick = true;
    bool Down() const { return down_; }
    // Only a checked button goes down; in a group the other down button comes up, and the last
    // down button stays down unless AllowAllUp.
    void SetDown(bool Value);
    bool DropDownEnabled() const { return dropDownEnabled_; }
    void SetDropDownEnabled(bool Value);
    TuxBarPopupMenu* DropDownMenu() const { return dropDownMenu_; }
    void SetDropDownMenu(TuxBarPopupMenu* Value);
    int GroupIndex() const { return groupIndex_; }
    // Stored for checked buttons only (others keep 0).
    void SetGroupIndex(int Value);
    bool Lowered() const { return lowered_; }
    void SetLowered(bool Value);
    TuxBarPaintStyle PaintStyle() const { return paintStyle_; }
    void SetPaintStyle(TuxBarPaintStyle Value);
    virtual bool CanChangePaintStyle() const { return true; }

    // An enabled checked button toggles Down first.
    void Click() override;
    bool CanSelectLink(const TuxBarItemLink& Link) const override;
    // Opens the drop-down menu at (X, Y); with the keyboard its first link is selected.
    struct DropDownRequest {
        int X = 0, Y = 0;
        bool ByMouse = false;
        TRect OwnerRect;       // the control's rectangle on the screen (empty when not shown)
        int OwnerWidth = 0;    // in a menu or on a vertical toolbar
        int OwnerHeight = 0;   // on a horizontal toolbar
    };
    virtual void DropDown(const DropDownRequest& Request);
    // The menu's window (set by the windows); tests record requests here.
    std::function<void(TuxBarPopupMenu&, const DropDownRequest&)> ShowDropDownMenu;

protected:
    bool DownForAction() const override { return down_; }
    void SetDownForAction(bool Value) override { SetDown(Value); }
    bool IsButton() const override { return true; }
    virtual void DownChanged();

private:
    bool allowAllUp_ = false;
    TuxBarButtonStyle buttonStyle_ = bsDefault;
    bool down_ = false;
    bool dropDownEnabled_ = true;
    TuxBarPopupMenu* dropDownMenu_ = nullptr;
    int groupIndex_ = 0;
    bool lowered_ = false;
    TuxBarPaintStyle paintStyle_ = psStandard;
};

class TuxBarEdit : public TuxBarWindowItem {
public:
    explicit TuxBarEdit(TuxBarManager& Manager, std::string ClassName = "TuxBarEdit");
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value) { maxLength_ = Value <= 0 ? 0 : Value; }
    bool ReadOnly = false;
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    int Width() const { return width_; }
    void SetWidth(int Value);  // below 20 becomes 20
    bool CanSelectLink(const TuxBarItemLink& Link) const override;
    // The combo control of CurrentItemLink has its drop-down window open.
    bool DroppedDown() const;

private:
    int maxLength_ = 0;
    bool showCaption_ = false;
    int width_ = 100;
};

// A combo: a text field with a drop-down window.
class TCustomuxBarCombo : public TuxBarEdit {
public:
    explicit TCustomuxBarCombo(TuxBarManager& Manager, std::string ClassName = "TCustomuxBarCombo");
    bool ShowEditor() const { return !EditorHidden; }
    void SetShowEditor(bool Value) { EditorHidden = !Value; }
    // Whether a key pressed while the window is open goes to the window: every key but Tab,
    // Enter and Escape, unless OnCheckKeyForDropDownWindow says otherwise.
    virtual bool CheckKeyForDropDownWindow(int Key, BarShiftState Shift);
    std::function<void(TCustomuxBarCombo&, int Key, BarShiftState Shift, bool& Result)> OnCheckKeyForDropDownWindow;
    std::function<void(TuxBarItem&)> OnCloseUp, OnDropDown;
    bool DropDownOpen = false;
    virtual void CloseUp();

private:
    friend class TuxBarEdit;
};

// Where a drop-down window opens, corrected against the monitor's work area. InMenu: the link
// sits in a popup menu or on a vertical toolbar. Link: the size of the link's rectangle.
BarPoint PlaceDropDownWindow(BarPoint At, int Width, int Height, int LinkWidth, int LinkHeight, bool InMenu,
                             TRect WorkArea, TRect LinkRect);

// A combo with a list of strings.
class TuxBarCustomCombo : public TCustomuxBarCombo {
public:
    explicit TuxBarCustomCombo(TuxBarManager& Manager, std::string ClassName = "TuxBarCustomCombo");
    int DropDownCount = 8;
    int DropDownWidth = 0;  // 0: automatic
    int ItemHeight = 0;     // 0: from the font

    int ItemIndex() const { return itemIndex_; }
    // Out of range becomes -1; the text follows, and OnChange fires on every change.
    void SetItemIndex(int Value);
    const std::vector<std::string>& Items() const { return items_; }
    // Replaces the strings (the list's change event runs once).
    void SetItems(std::vector<std::string> Value);
    void AddItem(std::string Value);
    void ClearItems() { SetItems({}); }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    void SetText(const std::string& Value) override;
    // The index of Value in the strings; -1 when it is not there.
    int IndexOf(const std::string& Value) const;

    // Page Up, Page Down, Up and Down without shift keys go to the open list; everything else
    // stays with the in-place editor.
    bool CheckKeyForDropDownWindow(int Key, BarShiftState Shift) override;
    // Row heights and widths of the drop-down list: ItemHeight, else the text height, then
    // OnMeasureItem; the text width + 2.
    int TextHeight = 16;
    std::function<int(const std::string&)> TextWidth;  // unset: 7 pixels a character
    virtual int MeasureItem(int Index) const;
    virtual int MeasureItemWidth(int Index) const;
    std::function<void(TuxBarCustomCombo&, int Index, int& Height)> OnMeasureItem;
    // The drop-down list's height for the first min(count, DropDownCount) rows.
    int DropDownHeight() const;
    // The drop-down list's width: DropDownWidth, or the link's edit part (EditPartWidth), less a
    // scroll bar, raised to the widest row; plus 4 and the scroll bar when the list scrolls.
    int GetDropDownWidth(int EditPartWidth, int ScrollBarWidth) const;
    // The list follows the typed text: the first item with the longest common prefix
    // (case-insensitive); -1 when none shares the first character.
    int IncrementalSearch(const std::string& Typed) const;

private:
    void ItemsChanged();
    int itemIndex_ = -1;
    std::vector<std::string> items_;
    bool sorted_ = false;
};

class TuxBarCombo : public TuxBarCustomCombo {
public:
    explicit TuxBarCombo(TuxBarManager& Manager) : TuxBarCustomCombo(Manager, "TuxBarCombo") {}
};

}  // namespace qv
