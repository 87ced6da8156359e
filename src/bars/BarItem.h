#pragma once
// A bar item: one command of a bar manager (a menu command, a toolbar button, an edit field, a
// combo box or a sub-menu), held independently of where it is shown. An item never paints
// itself: every bar or menu that shows it does so through an item link (bars/BarItemLinks.h),
// and a link shown in a window owns an item control. Property changes go out to those controls;
// clicks come back from them to the item.
//
// An item may follow an action (TuxBarAction): caption, checked state, enabled state, help
// context, hint, image, shortcut, visibility and the click handler are taken over from the action
// and kept in step with it for as long as they still equal the action's values.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarLibrary.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class TuxBarManager;
class TuxBarItem;
class TuxBarItemLink;
class TuxBarItemLinks;
class TuxBarItemActionLink;
class BarControlHost;
class BarCanvas;

// A click or execute handler. Code identifies the handler's code (the method it runs, whatever
// object it runs on): two handlers with the same non-null Code count as the same code, the way
// an item's OnClick is compared with its action's OnExecute.
struct BarHandler {
    std::function<void(void* Sender)> Run;
    const void* Code = nullptr;
    explicit operator bool() const { return static_cast<bool>(Run); }
    bool SameCode(const BarHandler& Other) const { return Code != nullptr && Code == Other.Code; }
};

// A small picture of an item or link (ARGB pixels, row by row). Empty: no picture.
struct BarGlyph {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const BarGlyph&) const = default;
};

// ---- Actions

// What an item binds to. The program's actions implement it over its command actions; tests use
// TuxBarBasicAction. A property change goes to every client link before the action stores it:
// the link passes the new value on only when its item still shows the action's old value, so a
// value the user or the program gave the item by hand stays. Changed() is the general change
// event (every client re-reads every property), for an action that cannot tell what changed.
class TuxBarAction {
public:
    virtual ~TuxBarAction();
    // Only custom actions hand their properties to items; a basic action only executes.
    virtual bool IsCustomAction() const { return true; }
    virtual std::string Caption() const = 0;
    virtual bool Checked() const = 0;
    virtual bool Enabled() const = 0;
    virtual std::int32_t HelpContext() const = 0;
    virtual std::string Hint() const = 0;
    virtual std::int32_t ImageIndex() const = 0;
    virtual int ShortCut() const = 0;
    virtual bool Visible() const = 0;
    // The action's OnExecute (its Code is what "the same code" compares).
    virtual BarHandler OnExecute() const = 0;
    // The action's own execution path (it runs OnExecute).
    virtual bool Execute() = 0;
    // The action lets its state rules run (an item's update before a shortcut search).
    virtual void Update() {}
    // The action is still being read from its form (items bound now take only defaults).
    virtual bool Loading() const { return false; }

    // Client links (the items' action links) register here.
    void RegisterChanges(TuxBarItemActionLink& Link);
    void UnRegisterChanges(TuxBarItemActionLink& Link);
    int ClientCount() const { return static_cast<int>(clients_.size()); }

    void Changed();

protected:
    enum class Property { Caption, Checked, Enabled, HelpContext, Hint, ImageIndex, ShortCut, Visible, OnExecute };
    // Call before storing a new value: each client whose item is linked for the property takes
    // the new value.
    void PropertyChanging(Property Which, const std::string& NewText, std::int64_t NewNumber,
                          const BarHandler* NewHandler = nullptr);
    // The action goes away: every client item drops its action.
    void NotifyDestroying();

private:
    std::vector<TuxBarItemActionLink*> clients_;
};

// An action with stored properties and setters that notify their clients.
class TuxBarBasicAction : public TuxBarAction {
public:
    ~TuxBarBasicAction() override;
    bool CustomAction = true;
    bool IsCustomAction() const override { return CustomAction; }
    std::string Caption() const override { return caption_; }
    bool Checked() const override { return checked_; }
    bool Enabled() const override { return enabled_; }
    std::int32_t HelpContext() const override { return helpContext_; }
    std::string Hint() const override { return hint_; }
    std::int32_t ImageIndex() const override { return imageIndex_; }
    int ShortCut() const override { return shortCut_; }
    bool Visible() const override { return visible_; }
    BarHandler OnExecute() const override { return onExecute_; }
    bool Execute() override;
    bool Loading() const override { return LoadingState; }
    bool LoadingState = false;
    int ExecuteCount = 0;

    void SetCaption(const std::string& Value);
    // Stores the caption as it is (the hint stays) and tells the controls.
    void WriteCaption(const std::string& Value);
    void SetChecked(bool Value);
    void SetEnabled(bool Value);
    void SetHelpContext(std::int32_t Value);
    void SetHint(const std::string& Value);
    void SetImageIndex(std::int32_t Value);
    void SetShortCut(int Value);
    void SetVisible(bool Value);
    void SetOnExecute(BarHandler Value);

private:
    std::string caption_, hint_;
    bool checked_ = false, enabled_ = true, visible_ = true;
    std::int32_t helpContext_ = 0, imageIndex_ = -1;
    int shortCut_ = 0;
    BarHandler onExecute_;
};

// Binds one item to its action; owned by the item.
class TuxBarItemActionLink {
public:
    explicit TuxBarItemActionLink(TuxBarItem& Client) : client_(&Client) {}
    ~TuxBarItemActionLink();
    TuxBarItemActionLink(const TuxBarItemActionLink&) = delete;
    TuxBarItemActionLink& operator=(const TuxBarItemActionLink&) = delete;
    TuxBarItem& Client() const { return *client_; }
    TuxBarAction* Action() const { return action_; }
    void SetAction(TuxBarAction* Value);

    // Whether the item still shows the action's current value of a property.
    bool IsCaptionLinked() const;
    bool IsCheckedLinked() const;
    bool IsEnabledLinked() const;
    bool IsHelpContextLinked() const;
    bool IsHintLinked() const;
    bool IsImageIndexLinked() const;
    bool IsShortCutLinked() const;
    bool IsVisibleLinked() const;
    bool IsOnExecuteLinked() const;
    // The item updates from its action (the action's state rules run).
    void Update();

private:
    friend class TuxBarAction;
    void ActionGoing();
    TuxBarItem* client_;
    TuxBarAction* action_ = nullptr;
};

// ---- Item controls and windows

// The control that shows one link in a bar window. The bar windows own them; until they exist
// no link has a control and these notifications reach nobody.
class TuxBarItemControl {
public:
    // A control going while its window shows it selected leaves the window without selection.
    virtual ~TuxBarItemControl();
    virtual void CaptionChanged();
    virtual void GlyphChanged() { Repaint(); }
    virtual void EnabledChanged();
    virtual void ShortCutChanged();
    virtual void PaintStyleChanged() {}
    virtual void WidthChanged() {}
    virtual void BeginGroupChanged() { Relayout(); }
    // Asks the bar window to repaint this control (nothing without one).
    virtual void Repaint();
    // Lays its bar window out again.
    virtual void Relayout();
    // The link's in-place editor or sub-menu is open.
    virtual bool Active() const { return activeFlag_; }
    virtual bool IsEditControl() const { return false; }
    // Keyboard navigation may stop here (without a link: True).
    virtual bool CanSelect() const;
    // The control is the selected control of its bar while that bar is in keyboard mode.
    virtual bool SelectedInKeyboardMode() const { return false; }
    // Edit controls: the text of the open in-place editor, and whether it has the focus.
    virtual std::string EditorText() const { return {}; }
    virtual void SetEditorText(const std::string&) {}
    virtual bool EditorFocused() const { return false; }
    // Pressed from the keyboard or by the program (an edit control opens its editor). The base
    // enters the control and then clicks it while its window still shows it.
    virtual void Press();

    // ---- The on-screen presence of the link (ItemControl.cpp)
    TuxBarItemControl() = default;
    // Link := ALink; Parent := the bar window showing the link's collection.
    explicit TuxBarItemControl(TuxBarItemLink& ALink);
    TuxBarItemControl(const TuxBarItemControl&) = delete;
    TuxBarItemControl& operator=(const TuxBarItemControl&) = delete;

    // Set by the bar windows' layout.
    TRect BeginGroupRect;   // the separator drawn before the link; empty when none
    bool RowBreak = false;  // a new toolbar row begins here
    bool RunStart = false;  // in a popup menu: the link's recency differs from the link before it
    bool HasEditWindow = false;
    bool LastInRow = false;  // ends a toolbar row, or is the last link shown in a popup menu
    bool NotRecent = false;  // drawn in a menu's rarely-used band
    bool Pressed = false;
    // Selected because the mouse moved onto it (not by keyboard or code).
    bool MouseSelected = false;
    // Set by the bar window while it passes a mouse press to the control, cleared when the
    // window selects the control by keyboard: a menu the control opens may animate.
    bool AnimateOpen = false;
    TuxBarItemLink* Link = nullptr;
    BarControlHost* Parent = nullptr;

    // A token that expires when the control goes: code that calls out keeps a copy and checks
    // it before it touches the control again.
    std::weak_ptr<const char> Lifetime() const { return life_; }

    virtual void BeforeDestroyParentHandle() {}
    virtual void PressedChanged();
    virtual void VisibleChanged() { Relayout(); }
    virtual void AlignChanged() { Relayout(); }
    virtual bool CanExecute() const { return true; }
    virtual bool IsOwnManagerLink() const;
    virtual bool CanMouseActivate() const { return CanActivate(); }
    virtual bool CanActivate() const;
    virtual void Activate(bool Immediately);
    virtual void Deactivate(bool Immediately);
    virtual void ControlEnter(bool /*ByMouse*/) {}
    // The common click path; descendants add their part first.
    virtual void ControlClick(bool ByMouse);
    virtual bool DrawSelected() const { return IsSelected(); }
    virtual void KeyDown(int& /*Key*/) {}
    virtual bool IsDropDownKey(int /*Key*/) const { return false; }
    virtual std::string GetCaption() const;
    virtual bool GetEnabled() const;
    virtual const BarGlyph& GetGlyph() const;
    virtual std::int32_t GetImageIndex() const;
    virtual std::string GetHint() const;
    virtual int GetShortCut() const;
    virtual int GetCaptionOffset() const;
    virtual int GetHeight() const { return 0; }
    virtual int GetMinHeight() const { return 1; }
    virtual int GetMinWidth() const { return 1; }
    virtual int GetWidth() const { return 0; }
    // The window this control has opened (a sub-menu or drop-down menu); nullptr when none.
    virtual const void* GetSubMenuControl() const { return nullptr; }
    virtual bool CanShowHint() const;
    virtual bool HasOwnerRect() const;
    virtual bool CloseMenusOnClick() const { return true; }
    virtual bool HasSubMenu() const { return false; }
    virtual bool CanPress() const { return false; }
    // The selection is held down while the mouse button is (a toolbar button).
    virtual bool WantsMouseHeld() const { return false; }
    // A button whose drop-down menu is open.
    virtual bool IsDroppedDown() const { return false; }
    virtual void Paint(BarCanvas& /*Canvas*/, TRect /*R*/, int /*PaintType*/) {}
    virtual void DblClick() {}
    virtual bool WantsDblClick() const;
    // A double click reaches the control in every style, also after its second press closed
    // what the first opened (the system-menu icon).
    virtual bool TakesEveryDblClick() const { return false; }

    TuxBarManager* BarManager() const;
    TuxBarItem* Item() const;
    bool IsFlat() const;
    bool IsSelected() const;
    TuxBarItemAlign EffectiveAlign() const;
    int GetRealHeight() const;
    int GetRealWidth() const;
    bool UnclickAfterDoing() const;
    void SetPressed(bool V);
    bool HasGlyph() const;
    bool HasValidImage() const;
    bool IsMouseDownInside() const;
    bool IsWindowClickable() const { return CanActivate() || CanExecute(); }
    // The link's rectangle in its window; empty without a link.
    TRect ItemRect() const;

private:
    bool activeFlag_ = false;
    std::weak_ptr<const char> parentLife_;
    std::shared_ptr<const char> life_ = std::make_shared<const char>('c');
};

// The bar or menu window that shows a link collection.
class TuxBarLinksWindow {
public:
    virtual ~TuxBarLinksWindow() = default;
    virtual bool IsToolbar() const = 0;        // a toolbar window (docked or floating)
    virtual bool IsDockedToolbar() const = 0;
    virtual bool IsVisible() const = 0;
    // Lays the window out again at once, or on the next event-loop turn (the posted WM_USER + 1).
    virtual void Relayout() = 0;
    virtual void PostRelayout() = 0;
    virtual bool BeingDestroyed() const { return false; }
    virtual TuxBarItemControl* SelectedControl() const { return nullptr; }
    virtual void ClearSelection() {}
    // The window's client area, for the links whose rectangles fit in it.
    virtual TRect ClientRect() const = 0;
    // A vertical toolbar whose bar turns its edits into buttons.
    virtual bool RotatesWindowItems() const { return false; }
    // Keyboard (menu) mode with Control selected.
    virtual void EnterKeyboardMode(TuxBarItemControl&) {}
};

// ---- The item

class TuxBarItem : public BarTemporaryItem {
public:
    // A new item joins Manager's item list (Category -1: an internal item, not listed).
    TuxBarItem(TuxBarManager& Manager, std::string ClassName);
    ~TuxBarItem() override;
    // ---- BarTemporaryItem
    bool TemporaryItemShown() const override { return ShownLinkCount != 0; }
    void FreeTemporaryItem() override;
    TuxBarItem(const TuxBarItem&) = delete;
    TuxBarItem& operator=(const TuxBarItem&) = delete;

    TuxBarManager& Manager() const { return *manager_; }
    const std::string& ClassName() const { return className_; }
    std::string Name;
    // Written directly, no notification.
    std::string Hint;  // "short|long": hints show the part before "|"
    std::int32_t HelpContext = 0;
    // The index into the manager's categories; -1 for an internal item. Stored as it comes
    // (loading and the manager's own renumbering); SetCategory checks the range.
    int Category = 0;
    void SetCategory(int Value);
    std::string Description;
    void SetDescription(std::string Value) { Description = std::move(Value); }
    BarHandler OnClick;
    std::function<void(TuxBarItem&)> OnDestroy;
    // Links of this item that currently have an item control in some bar window.
    int ShownLinkCount = 0;

    // ---- Properties with rules
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    // Stores the caption as it is (the hint stays) and tells the controls.
    void WriteCaption(const std::string& Value);
    // Caption without its first "&" and its first "...".
    static std::string ShortCaptionOf(std::string_view Caption);
    std::string ShortCaption() const { return ShortCaptionOf(caption_); }
    // The effective value: True for every listed item while the manager customises at run time.
    bool Enabled() const;
    bool StoredEnabled() const { return enabled_; }
    void SetEnabled(bool Value);
    TuxBarItemVisible Visible() const { return visible_; }
    void SetVisible(TuxBarItemVisible Value);
    // Visible or, while the manager customises, in-customising.
    bool ActuallyVisible() const;
    int ShortCut() const { return shortCut_; }
    // The library counts the shortcuts of all items, so that keys no item holds skip the search.
    void SetShortCut(int Value);
    std::int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(std::int32_t Value);
    const BarGlyph& Glyph() const { return glyph_; }
    void SetGlyph(const BarGlyph& Value);
    // The manager has Images and ImageIndex lies inside them.
    bool HasImage() const;
    // The item controls draw the glyph again (the pictures changed).
    void RefreshGlyph() { GlyphChanged(); }
    TuxBarItemAlign Align() const { return align_; }
    void SetAlign(TuxBarItemAlign Value);
    bool UnclickAfterDoing = false;

    // ---- Action
    TuxBarAction* Action() const;
    void SetAction(TuxBarAction* Value);
    TuxBarItemActionLink* ActionLink() const { return actionLink_.get(); }

    // ---- Links
    int LinkCount() const { return static_cast<int>(links_.size()); }
    TuxBarItemLink* Links(int Index) const;
    // The first link whose control is active (its editor or sub-menu is open); nullptr when none.
    TuxBarItemLink* CurrentItemLink() const;
    bool HasControls() const;
    int Index() const;  // position in the manager's item list
    bool IsFlat() const;
    // The link through which the click now running came; nullptr outside a click.
    TuxBarItemLink* ClickItemLink = nullptr;

    // ---- Loading
    // While loading, setters store without notifying and Visible waits until EndLoading.
    bool Loading() const;
    // The item is being freed (its links and their controls go now).
    bool Destroying() const { return destroying_; }
    void BeginLoading() { loading_ = true; }
    // Applies the Visible read while loading, then takes the action's defaults.
    void EndLoading();

    // ---- Clicks
    // From a shortcut and from the program: nothing unless CanClick, then DoClick.
    virtual void Click();
    // From an item control: nothing when disabled; the manager's OnClickItem, then DirectClick;
    // any error goes to the manager's error handler and never reaches the caller.
    virtual void DoClick();
    void DirectClick();

    // ---- What descendants change
    virtual bool CanClick() const { return true; }
    virtual bool CanSelectLink(const TuxBarItemLink& Link) const;
    virtual bool HideInCommandList() const { return false; }
    // The item is a sub-menu item (its caption never changes its hint).
    virtual bool IsSubItem() const { return false; }
    // Takes the action's values: each where it is still at its default when CheckDefaults.
    virtual void ActionChange(TuxBarAction& Sender, bool CheckDefaults);
    // The action link's change event.
    void DoActionChange(TuxBarAction& Sender);
    // Copies the item into an action that stores values (AssignTo).
    void AssignTo(TuxBarBasicAction& Action) const;
    // A toolbar going away (sub-items drop it as their detaching bar).
    virtual void BarNotification(bool /*Removed*/, const void* /*Bar*/) {}

protected:
    virtual void CaptionChanged();
    virtual void EnabledChanged();
    virtual void GlyphChanged();
    virtual void ShortCutChanged();
    virtual void TextChanged();
    virtual void LayoutChanged();
    virtual void VisibleChanged();
    virtual void AlignChanged();
    void ForEachControl(const std::function<void(TuxBarItemLink&, TuxBarItemControl&)>& Fn) const;
    // Down of buttons, for the action binding.
    virtual bool DownForAction() const { return false; }
    virtual void SetDownForAction(bool) {}
    virtual bool IsButton() const { return false; }

private:
    friend class TuxBarItemLink;
    friend class TuxBarItemActionLink;
    friend class TuxBarAction;
    TuxBarManager* manager_;
    std::string className_;
    std::string caption_;
    bool enabled_ = true;
    TuxBarItemVisible visible_ = ivAlways;
    TuxBarItemVisible deferredVisible_ = ivAlways;
    bool hasDeferredVisible_ = false;
    int shortCut_ = 0;
    std::int32_t imageIndex_ = -1;
    BarGlyph glyph_;
    TuxBarItemAlign align_ = iaLeft;
    bool loading_ = false;
    bool destroying_ = false;
    std::unique_ptr<TuxBarItemActionLink> actionLink_;
protected:
    std::vector<TuxBarItemLink*> links_;
};

// The base of the items that edit text in an in-place window on a toolbar (edits and combos).
class TuxBarWindowItem : public TuxBarItem {
public:
    TuxBarWindowItem(TuxBarManager& Manager, std::string ClassName) : TuxBarItem(Manager, std::move(ClassName)) {}
    bool CanClick() const override { return false; }
    // The in-place editor of a link gets no width: the text shows but cannot be typed.
    bool EditorHidden = false;
    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& Value);
    // The open editor's text of CurrentItemLink when that is an edit control, else Text.
    std::string CurrentText() const;
    void SetCurrentText(const std::string& Value);
    // CurrentItemLink when its editor has the keyboard focus.
    TuxBarItemLink* FocusedItemLink() const;
    // Opens the in-place editor of the first link shown by an edit control (VisibleOnly: on a
    // visible toolbar), with that toolbar in keyboard mode.
    virtual void FocusEdit(bool VisibleOnly);

    std::function<void(TuxBarItem&)> OnChange, OnCurChange, OnEnter, OnExit;
    virtual void Change();
    virtual void DoCurChange();
    // Keys typed into the in-place editor reach these first; a handler that sets Key to 0
    // swallows the key.
    std::function<void(TuxBarItem&, int& Key, std::uint8_t Shift)> OnKeyDown, OnKeyUp;
    void KeyDown(int& Key, std::uint8_t Shift) {
        if (OnKeyDown) OnKeyDown(*this, Key, Shift);
    }
    void KeyUp(int& Key, std::uint8_t Shift) {
        if (OnKeyUp) OnKeyUp(*this, Key, Shift);
    }

protected:
    void StoreText(const std::string& Value) { text_ = Value; }

private:
    std::string text_;
};

}  // namespace qv
