#pragma once
// Three extended items that show more than a caption inside a bar: the spin edit (a numeric edit
// with up and down buttons), the progress item (a static cell with a progress bar) and the control
// container item (an ordinary widget of the form placed into a toolbar).
//
// The values, the clamping, the button repeat and the geometry of their controls live here as
// plain code; the Qt controls (ui/bars/ExtControls) feed mouse, keys and timers in and paint what
// the layouts below say.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarHints.h"
#include "core/Rect.h"

namespace qv {

// ---------------------------------------------------------------- spin edit

enum TuxBarSpinEditValueType : std::uint8_t { svtInteger, svtFloat };
enum TuxBarSpinEditPrefixPlace : std::uint8_t { ppStart, ppEnd };
enum TuxBarSpinEditButton : std::uint8_t { sbNone, sbUp, sbDown };

class TuxBarSpinEdit : public TuxBarEdit {
public:
    explicit TuxBarSpinEdit(TuxBarManager& Manager, std::string ClassName = "TuxBarSpinEdit");

    TuxBarSpinEditValueType ValueType() const { return valueType_; }
    void SetValueType(TuxBarSpinEditValueType Value);
    long double Increment() const { return increment_; }
    // Truncated for svtInteger, and at least 1 there; for svtFloat a step not above 0 becomes 1.
    void SetIncrement(long double Value);
    long double MaxValue() const { return maxValue_; }
    long double MinValue() const { return minValue_; }
    // The other limit follows a limit moved past it; Value and the current value are clamped.
    void SetMaxValue(long double Value);
    void SetMinValue(long double Value);
    const std::string& Prefix() const { return prefix_; }
    void SetPrefix(const std::string& Value);
    TuxBarSpinEditPrefixPlace PrefixPlace() const { return prefixPlace_; }
    void SetPrefixPlace(TuxBarSpinEditPrefixPlace Value);
    // The number of Text; a text that does not convert counts as MinValue.
    long double Value() const { return TextToValue(Text()); }
    void SetValue(long double Value);
    // The prefix is taken off; a rest that does not convert leaves Text as it was.
    void SetText(const std::string& Value) override;
    // The number of the current text (the open editor's, else Text).
    long double GetCurValue() const { return TextToValue(CurrentText()); }
    void SetCurValue(long double Value);
    std::function<void(TuxBarSpinEdit&, TuxBarSpinEditButton)> OnButtonClick;

    // With both limits 0 the value is unbounded.
    bool LimitsActive() const { return minValue_ != maxValue_ || minValue_ != 0; }
    long double CheckValue(long double Value) const;
    std::string ValueToText(long double Value) const;
    long double TextToValue(const std::string& Text) const;
    std::string AddPrefix(const std::string& Text) const;
    std::string RemovePrefix(const std::string& Text) const;
    // Up adds Increment to the current value, Down takes it off; then OnButtonClick.
    void DoButtonClick(TuxBarSpinEditButton Button);
    // The characters the editor lets through: backspace, digits, "-" when a negative value is
    // allowed (MinValue < 0, or no limits at all), the decimal separator for svtFloat.
    bool AcceptsChar(char Character) const;
    // The decimal separator of the texts (the user's; '.' until the program sets it).
    char DecimalSeparator = '.';

private:
    // Converts the text without its prefix; false when it does not convert.
    bool Convert(const std::string& Bare, long double& Value) const;
    TuxBarSpinEditValueType valueType_ = svtInteger;
    long double increment_ = 1, maxValue_ = 0, minValue_ = 0;
    std::string prefix_;
    TuxBarSpinEditPrefixPlace prefixPlace_ = ppEnd;
};

// The parts of a spin edit control in its rectangle R: s = ((h div 2) − 2) div 2, the spin area
// 4s + 3 wide at the right; no buttons (a plain edit) when that area takes half the width or more.
struct SpinEditLayout {
    bool HasButtons = false;
    int S = 0;
    TRect Edit;           // the edit part
    TRect BackColumns[2]; // the first and last column of the spin area (bar background)
    TRect Buttons;        // the spin-button rectangle (both buttons)
    TRect Up, Down;
};
SpinEditLayout SpinEditControlLayout(TRect R, bool Flat);
// The spin area's width for a control of height H (4s + 3).
int SpinAreaWidth(int Height);
// The buttons inside a spin area (its first and last columns are background).
void SpinButtonsIn(TRect Area, bool Flat, SpinEditLayout& Out);
// The arrow of one button: a filled triangle 2s − 1 wide with its base at BaseY and its apex
// (2s − 1) div 2 rows above (up) or below (down) it.
struct SpinArrow {
    int Left = 0, BaseY = 0, Width = 0;
    int ApexY = 0;
};
SpinArrow SpinEditArrow(TRect Button, int S, bool UpArrow, bool ShownDown, bool Flat);

// The mouse and key rules of one link's spin control: which button is pressed, whether it is
// shown down, and the repeat timer (first after the double-click time − 100 ms, then every
// 100 ms) on an injected timer source.
class BarSpinEditRepeat {
public:
    BarSpinEditRepeat(TuxBarSpinEdit& Item, BarTimerSource& Timers, int DoubleClickTime);
    ~BarSpinEditRepeat();
    BarSpinEditRepeat(const BarSpinEditRepeat&) = delete;
    BarSpinEditRepeat& operator=(const BarSpinEditRepeat&) = delete;

    // The spin-button rectangle in the bar window (set by the control's painting).
    TRect Buttons;
    TuxBarSpinEditButton ButtonAtPoint(BarPoint P) const;
    TuxBarSpinEditButton Pressed() const { return pressed_; }
    bool ShownDown() const { return shownDown_; }
    bool Spinning() const { return timer_ != 0; }
    // Left button down (or double-click); True when the editor should capture the mouse.
    bool MouseDown(BarPoint P);
    void MouseMove(BarPoint P);
    // Button up, capture lost or focus lost.
    void StopSpinning();
    // Up and Down while a link is edited: True when the key is consumed.
    bool KeyDown(int Key, bool Editing);
    void KeyUp(int Key, bool Editing);
    // Asked to repaint the buttons when their look changes.
    std::function<void()> Repaint;

private:
    void Tick();
    void SetShownDown(bool Value);
    TuxBarSpinEdit* item_;
    BarTimerSource* timers_;
    int doubleClickTime_;
    TuxBarSpinEditButton pressed_ = sbNone;
    bool shownDown_ = false;
    int timer_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// ---------------------------------------------------------------- progress item

// What a progress control is told besides the item-control notifications.
class TuxBarProgressControlEvents {
public:
    virtual ~TuxBarProgressControlEvents() = default;
    // Only the bar rectangle is painted again, without erasing.
    virtual void InvalidateBar() = 0;
};

class TuxBarProgressItem : public TuxBarStatic {
public:
    explicit TuxBarProgressItem(TuxBarManager& Manager, std::string ClassName = "TuxBarProgressItem");

    int Max() const { return max_; }
    int Min() const { return min_; }
    int Position() const { return position_; }
    void SetMax(int Value) { SetRange(std::min(Value, min_), Value); }
    void SetMin(int Value) { SetRange(Value, std::max(max_, Value)); }
    // Clamped to Min..Max; the bar repaints when it changes.
    void SetPosition(int Value);
    void SetRange(int Min, int Max);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool Value);
    int Step = 10;
    // Each shown control repaints its bar (not while loading).
    void InvalidateBars();
    // Once loaded, a range read meanwhile is checked.
    void Loaded();

private:
    int max_ = 100, min_ = 0, position_ = 0;
    bool smooth_ = false;
};

// The progress control's extents: the static length + 150 + 2 (caption) or 4, or Width.
int ProgressLength(const TuxBarProgressItem& Item, const BarItemPlace& Place);
// The bar's length: 150 when Width is 0 and the item is not iaClient; else the available length
// less the static content and 2 or 4, never below 0.
int ProgressBarLength(const TuxBarProgressItem& Item, const BarItemPlace& Place, int AvailableLength);
// MulDiv(H − 2 · border, 2, 3), one more when H minus it is odd.
int ProgressBarThickness(int LinkThickness, int BorderWidth);
// The bar at the far end of the link rectangle, centred across it.
TRect ProgressBarRect(const TuxBarProgressItem& Item, TRect LinkRect, bool Rotated, int BarLength, int Thickness);
// Where the caption goes inside the content rectangle: always left-aligned, whatever the item's
// Alignment (empty without caption).
TRect ProgressCaptionRect(const TuxBarProgressItem& Item, TRect Content, const BarItemPlace& Place);
// The filled part of the bar: one rectangle (Smooth) or blocks of MulDiv(thickness, 2, 3) with
// 2-pixel gaps, the last cut at the filled length. Empty when the range is empty.
struct ProgressFill {
    int FilledLength = 0;
    std::vector<TRect> Blocks;  // in the bar brush
    std::vector<TRect> Gaps;    // in the background brush
    TRect Rest;                 // the unfilled part
};
ProgressFill ProgressBarFill(const TuxBarProgressItem& Item, TRect Bar, bool Rotated);

// ---------------------------------------------------------------- control container item

class TuxBarControlContainerItem;

// A widget of the form as the container item borrows it. The Qt layer wraps a QWidget: its
// event filter reports size changes and the widget's end to the item that holds it.
class BarHostedControl {
public:
    virtual ~BarHostedControl() = default;
    virtual std::string Name() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The item starts or stops listening (the event filter is installed or removed).
    virtual void Hook(TuxBarControlContainerItem* Item) = 0;
    // The widget leaves the host window (its parent is set to none).
    virtual void Detach() = 0;
    virtual bool BeingDestroyed() const { return false; }
};

class TuxBarControlContainerItem : public TuxBarItem {
public:
    explicit TuxBarControlContainerItem(TuxBarManager& Manager,
                                        std::string ClassName = "TuxBarControlContainerItem");
    ~TuxBarControlContainerItem() override;

    BarHostedControl* Control() const { return control_; }
    // Raises "You cannot assign the same control to more than one TuxBarControlContainerItem."
    // when another container item of the manager holds the control; Control stays then.
    void SetControl(BarHostedControl* Value);
    bool IsControlTaken(const BarHostedControl* Value) const;
    // The widget went away (its destruction reached the event filter).
    void ControlDestroyed();
    // The widget's size changed (its event filter): a new size re-lays the bars out, except while
    // a control places it.
    void ControlResized(int Width, int Height);
    // Before a control places the widget: a size the widget took while it was hidden (no resize
    // event reaches a hidden widget) is remembered, and the bars showing the item are laid out
    // again on the next turn of the event loop. True when the size had changed.
    bool ControlSizeChangedUnseen();
    // After a control placed the widget: the size it gave the widget is the known one.
    void ControlPlaced();
    int KnownWidth() const { return knownWidth_; }
    int KnownHeight() const { return knownHeight_; }
    // Renaming: the placeholder shows the name.
    void Rename(std::string Value);
    // Set by a control for the time it places the widget.
    int Placing = 0;

    bool CanClick() const override { return false; }
    bool HideInCommandList() const override { return true; }
    bool CanSelectLink(const TuxBarItemLink& Link) const override { return Link.RepresentedLink != nullptr; }

private:
    BarHostedControl* control_ = nullptr;
    int knownWidth_ = 0, knownHeight_ = 0;
};

// The control's rules (paint type and the quick-customising list decide).
struct ContainerPlace {
    bool QuickList = false;  // the link stands in the quick-customising list
    bool Designing = false;
    bool InMenu = false;
    bool IsToolbarWindow = false;  // a toolbar (TuxBarControl): text height at least ButtonHeight
    bool Flat = false;             // the manager's flat style
    bool HasGlyph = false;
    int FontSize = 8;  // the canvas font's point size
    BarItemPlace Metrics;
};
bool ContainerIsHosting(const TuxBarControlContainerItem& Item, const ContainerPlace& Place);
int ContainerHeight(const TuxBarControlContainerItem& Item, const ContainerPlace& Place);
int ContainerWidth(const TuxBarControlContainerItem& Item, const ContainerPlace& Place);
// The placeholder's text: "The place for " and the control's Name, else the item's Name.
std::string ContainerPlaceholderText(const TuxBarControlContainerItem& Item);

// The steps of placing the widget into its host window.
struct ContainerPlacing {
    bool ParentToBar = false;    // the host window's parent becomes the bar window
    bool SetHostBounds = false;  // the host window takes the link rectangle
    bool ShowControl = false;    // the widget fills the host and is shown
};
ContainerPlacing PlanContainerPlacing(const TuxBarControlContainerItem& Item, TRect LinkRect, bool HostOnThisBar);

}  // namespace qv
