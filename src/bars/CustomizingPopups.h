#pragma once
// The contents of the bar framework's own context menus: the toolbars popup (right click on a
// toolbar or dock site: show and hide toolbars, "&Customize..."), the customising popup of a
// link (right click while customising: reset, delete, rename, paint style, group separator) and
// the quick-customise popup behind a toolbar's mark (the links that did not fit, then "&Add or
// Remove Buttons" with a check entry per command). The popup windows show these entries and hand
// the clicks back here.
#include <functional>
#include <string>
#include <vector>

#include "bars/BarHints.h"

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class BarCustomizing;
class CustomizingBars;
class TuxBar;
class TuxBarItemLink;
class TuxBarManager;

// One entry of a library popup.
struct BarPopupEntry {
    enum class Kind { Button, Checked, Edit };
    Kind EntryKind = Kind::Button;
    std::string Caption;
    int Tag = 0;
    bool BeginGroup = false;
    bool Enabled = true;
    bool Down = false;     // checked entries
    int GroupIndex = 0;    // radio group of checked entries (0: none)
    std::string Text;      // the edit's text
    bool operator==(const BarPopupEntry&) const = default;
};

// The "&Customize..." entry's tag.
inline constexpr int kCustomizeEntryTag = 1000;

// ---- Toolbars popup

// One checked entry per bar the user may close that is not hidden (Tag: the bar's index, Down:
// its visibility), then "&Customize..." beginning a group (disabled while the dialog is open;
// left out without CanCustomize). Empty: no popup opens.
std::vector<BarPopupEntry> ToolbarsPopupEntries(const TuxBarManager& Manager, const CustomizingBars& Bars,
                                                bool DialogOpen);
// The "&Customize..." entry, or nothing without CanCustomize.
std::vector<BarPopupEntry> CustomizeEntry(const TuxBarManager& Manager, bool BeginGroup, bool DialogOpen);
// A click on a toolbars-popup entry: Tag 1000 enters customising mode, any other toggles the
// visibility of the bar with that index.
void ToolbarsPopupClick(BarCustomizing& Customizing, TuxBarManager& Manager, int Tag);

// ---- Customising popup of a link

enum CustomizingPopupTag { cpReset, cpDelete, cpName, cpDefaultStyle, cpTextOnlyAlways, cpTextOnlyInMenus,
                           cpImageAndText, cpBeginGroup };

// The eight entries prepared for Link: the paint styles only for buttons whose style may change
// (the link's style down, else "Defa&ult style" down), "Begin a &Group" not on the first link.
std::vector<BarPopupEntry> CustomizingPopupEntries(const TuxBarItemLink& Link);
// A click: reset drops every per-link value, delete frees the link (Link is gone afterwards:
// the answer is false), a paint style sets UserPaintStyle, "Begin a &Group" toggles BeginGroup.
// Answers whether Link still exists.
bool CustomizingPopupClick(TuxBarItemLink& Link, int Tag);
// The name edit changed: a non-empty text becomes the link's UserCaption; an empty one is
// refused with "A command name cannot be blank. Please enter a name." (the caption stays).
// Answers false when refused (the popup closes).
bool CustomizingPopupNameChanged(TuxBarItemLink& Link, const std::string& Text);

// ---- Quick customise

// The links of the toolbar that it does not show (no place among its shown links, or an empty
// rectangle because they did not fit), in order.
std::vector<TuxBarItemLink*> QuickCustomizeOverflow(const TuxBar& Bar);
// "&Add or Remove Buttons": enabled with the bar's AllowQuickCustomizing.
BarPopupEntry AddRemoveButtonsEntry(const TuxBar& Bar, const CustomizingBars& Bars);

// An entry of the "&Add or Remove Buttons" sub-menu.
struct QuickCustomizeEntry {
    enum class Kind { Check, ResetToolbar, Customize };
    Kind EntryKind = Kind::Check;
    TuxBarItemLink* Source = nullptr;  // check entries: the toolbar's link
    std::string Caption;
    bool Checked = false;
    bool BeginGroup = false;
    bool Enabled = true;
};
// A check entry per available link of the bar (shown or hidden by the user), then "&Reset
// Toolbar" when the manager and the bar may reset, then "&Customize..." (beginning the group
// when there is no reset entry). ManagerCanReset: the manager's reset switch.
std::vector<QuickCustomizeEntry> AddRemoveMenu(const TuxBar& Bar, const CustomizingBars& Bars,
                                               bool ManagerCanReset, bool DialogOpen);
// A click on a check entry shows or hides its link at once; the sub-menu stays open.
void ToggleQuickEntry(TuxBarItemLink& Source);

// Where the quick-customise popup opens next to the mark (screen coordinates), Size its own
// extent; the frame is added twice. The popup is kept inside the work area.
struct QuickPopupOwner {
    bool Vertical = false;
    bool FloatingFlat = false;  // a floating owner in the flat style
};
TRect PlaceQuickPopup(TRect Mark, int Width, int Height, int FrameX, int FrameY, QuickPopupOwner Owner,
                      TRect WorkArea);

// The quick-customise popup closes 200 ms after another bar window selected an item while the
// popup is open and not in menu mode itself, when the selection then still lies outside it.
inline constexpr int kQuickCloseMilliseconds = 200;
class QuickCloseTimer {
public:
    // SelectionOutside: the manager's selected item control lies in a bar window other than the
    // popup. Close: the owner's mark returns to normal, which frees the popup.
    QuickCloseTimer(BarTimerSource& Timers, std::function<bool()> SelectionOutside, std::function<void()> Close)
        : timers_(&Timers), outside_(std::move(SelectionOutside)), close_(std::move(Close)) {}
    ~QuickCloseTimer() { Stop(); }
    QuickCloseTimer(const QuickCloseTimer&) = delete;
    QuickCloseTimer& operator=(const QuickCloseTimer&) = delete;
    // Another bar window selected an item control.
    void OtherBarSelected(bool PopupInMenuMode);
    void Stop();
    bool Running() const { return id_ != 0; }

private:
    BarTimerSource* timers_;
    std::function<bool()> outside_;
    std::function<void()> close_;
    int id_ = 0;
};

}  // namespace qv
