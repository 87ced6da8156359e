/*
 * Implements the bar items that carry a number or a foreign control: a spin edit, a progress bar
 * and a container for a hosted control, with the geometry their drawing needs. The spin edit keeps
 * its number as text, so each setter corrects a value, formats it and hands the text to
 * TuxBarEdit. BarSpinEditRepeat turns presses and arrow keys into DoButtonClick steps, with a
 * timer repeating those of the mouse. The progress item holds raw values while loading and puts
 * them in order in Loaded. The container remembers the last known size of its control to tell real
 * size changes from its own placing.
 */
#include "bars/BarSpinProgressItems.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "bars/BarControlHost.h"
#include "bars/BarManager.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

// The shortest text of 15 significant digits, with the exponent written "E20", "E-7".
std::string GeneralFloatText(long double X, char Separator) {
    // Catches negative zero too, which would otherwise read "-0".
    if (X == 0) return "0";
    char buf[64];
    // to_chars ignores the locale and writes a point, so the separator can be swapped in
    // afterwards.
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(X), std::chars_format::general, 15);
    std::string text(buf, res.ptr);
    if (const auto e = text.find('e'); e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
        // The exponent comes with a sign and at least two digits: "1e-07" ends as "1E-7" and
        // "1e+20" as "1E20". The bound size() - 1 keeps one digit if they are all zeros.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    if (Separator != '.') std::replace(text.begin(), text.end(), '.', Separator);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- spin edit

TuxBarSpinEdit::TuxBarSpinEdit(TuxBarManager& Manager, std::string ClassName) : TuxBarEdit(Manager, std::move(ClassName)) {
    // Goes straight to the base setter, so the start text is stored without parsing or limits.
    TuxBarEdit::SetText("0");
}

// Truncation comes before the limits: as an integer limited to 0..5, 7.9 becomes 7 and then 5.
// std::clamp needs minValue_ <= maxValue_, which SetMinValue and SetMaxValue maintain.
long double TuxBarSpinEdit::CheckValue(long double Value) const {
    if (valueType_ == svtInteger) Value = std::trunc(Value);
    if (LimitsActive()) Value = std::clamp(Value, minValue_, maxValue_);
    return Value;
}

std::string TuxBarSpinEdit::AddPrefix(const std::string& Text) const {
    return prefixPlace_ == ppEnd ? Text + prefix_ : prefix_ + Text;
}

std::string TuxBarSpinEdit::RemovePrefix(const std::string& Text) const {
    if (prefix_.empty()) return Text;
    std::string out = Text;
    // Takes out the first occurrence wherever it stands, whatever prefixPlace_ says. Text typed
    // without the prefix passes unchanged.
    if (const auto at = out.find(prefix_); at != std::string::npos) out.erase(at, prefix_.size());
    return out;
}

std::string TuxBarSpinEdit::ValueToText(long double Value) const {
    std::string text;
    if (valueType_ == svtFloat) {
        text = GeneralFloatText(Value, DecimalSeparator);
    } else {
        // The bound 9.2e18 lies just below 2^63 (about 9.223e18), so the cast to 64 bits stays in
        // range.
        const long double t = std::trunc(Value);
        // Beyond the 64-bit range the number is shown in the general form.
        text = std::fabs(t) < 9.2e18L ? IntToStr(static_cast<std::int64_t>(t)) : GeneralFloatText(t, DecimalSeparator);
    }
    return AddPrefix(text);
}

// Expects text already stripped of the prefix, and writes Value only on success.
bool TuxBarSpinEdit::Convert(const std::string& Bare, long double& Value) const {
    if (valueType_ == svtInteger) {
        // 64 bits, so that every integer the edit shows reads back.
        std::int64_t v = 0;
        if (!TryStrToInt64(Bare, v)) return false;
        Value = v;
        return true;
    }
    std::string text = TrimRight(Bare);
    if (DecimalSeparator != '.') {
        // With another separator a point is refused, not read as a second one: with a comma, "1,5"
        // gives 1.5 and "1.5" fails.
        if (text.find('.') != std::string::npos) return false;
        std::replace(text.begin(), text.end(), DecimalSeparator, '.');
    }
    double v = 0;
    if (!TryStrToFloatPoint(text, v) || !std::isfinite(v)) return false;
    Value = v;
    return true;
}

long double TuxBarSpinEdit::TextToValue(const std::string& Text) const {
    long double v = 0;
    // Unreadable text counts as the lower limit, while SetText refuses it.
    return Convert(RemovePrefix(Text), v) ? v : minValue_;
}

void TuxBarSpinEdit::SetValue(long double Value) {
    const long double checked = CheckValue(Value);
    // The base setter is used because the text is already checked and formatted; this class's own
    // SetText would parse it again.
    if (checked != this->Value()) TuxBarEdit::SetText(ValueToText(checked));
}

void TuxBarSpinEdit::SetText(const std::string& Value) {
    long double v = 0;
    if (!Convert(RemovePrefix(Value), v)) return;  // refused: Text keeps its old value
    TuxBarEdit::SetText(ValueToText(CheckValue(v)));
}

void TuxBarSpinEdit::SetCurValue(long double Value) {
    const long double checked = CheckValue(Value);
    // Changes the current text of the edit and leaves the stored Text to SetValue.
    if (checked != GetCurValue()) SetCurrentText(ValueToText(checked));
}

// An integer step is at least 1, so 0.5 becomes 0 and then 1. A float step may be any positive
// number; zero and below become 1.
void TuxBarSpinEdit::SetIncrement(long double Value) {
    if (valueType_ == svtInteger) {
        Value = std::trunc(Value);
        if (Value < 1) Value = 1;
    } else if (Value <= 0) {
        Value = 1;
    }
    increment_ = Value;
}

void TuxBarSpinEdit::SetMaxValue(long double Value) {
    if (valueType_ == svtInteger) Value = std::trunc(Value);
    if (Value == maxValue_) return;
    maxValue_ = Value;
    // The other limit gives way, so the range stays ordered: setting a maximum of -5 on 0..10
    // leaves -5..-5.
    if (Value < minValue_) minValue_ = Value;
    // Both the stored and the current value are brought into the new range.
    SetValue(CheckValue(this->Value()));
    SetCurValue(CheckValue(GetCurValue()));
}

void TuxBarSpinEdit::SetMinValue(long double Value) {
    if (valueType_ == svtInteger) Value = std::trunc(Value);
    if (Value == minValue_) return;
    minValue_ = Value;
    // Mirror of SetMaxValue: a minimum above the maximum raises the maximum to the same number.
    if (Value > maxValue_) maxValue_ = Value;
    SetValue(CheckValue(this->Value()));
    SetCurValue(CheckValue(GetCurValue()));
}

void TuxBarSpinEdit::SetPrefix(const std::string& Value) {
    if (Value == prefix_) return;
    // Must be read before prefix_ changes: the text still carries the old prefix, and RemovePrefix
    // strips just the current one. With "$" replaced by "#", "$12" is read as 12 and written as
    // "#12".
    const long double old = this->Value();
    prefix_ = Value;
    TuxBarEdit::SetText(ValueToText(old));
}

void TuxBarSpinEdit::SetPrefixPlace(TuxBarSpinEditPrefixPlace Value) {
    if (Value == prefixPlace_) return;
    const long double old = this->Value();
    prefixPlace_ = Value;
    TuxBarEdit::SetText(ValueToText(old));
}

void TuxBarSpinEdit::SetValueType(TuxBarSpinEditValueType Value) {
    if (Value == valueType_) return;
    // Both values are read under the old type, because a text such as "3.7" no longer converts
    // once the type is integer.
    const long double oldValue = this->Value();
    const long double oldCurrent = GetCurValue();
    valueType_ = Value;
    // Going to float needs no correction, as whole limits and steps are valid there too.
    if (Value != svtInteger) return;
    // Running the setters again truncates the step and the limits. They may adjust the values on
    // the way, so the saved ones are applied last, against the final limits; 3.7 is then cut to 3
    // by CheckValue.
    SetIncrement(increment_);
    SetMinValue(minValue_);
    SetMaxValue(maxValue_);
    SetValue(oldValue);
    SetCurValue(oldCurrent);
}

void TuxBarSpinEdit::DoButtonClick(TuxBarSpinEditButton Button) {
    if (Button == sbUp) SetCurValue(GetCurValue() + increment_);
    else if (Button == sbDown) SetCurValue(GetCurValue() - increment_);
    // Called after the step, so a handler sees the new current value. The handler may destroy
    // objects, which is why BarSpinEditRepeat checks itself after a click.
    if (OnButtonClick) OnButtonClick(*this, Button);
}

// Filters single characters and doesn't judge the text as a whole; a misplaced minus or a second
// separator is left to Convert.
bool TuxBarSpinEdit::AcceptsChar(char Character) const {
    if (Character == '\b' || (Character >= '0' && Character <= '9')) return true;
    // Without limits every value is taken, negative ones too (the down button reaches them).
    if (Character == '-') return minValue_ < 0 || !LimitsActive();
    return valueType_ == svtFloat && Character == DecimalSeparator;
}

// Four times the arrow size S plus 3: a height of 21 gives S = (10 - 2) / 2 = 4 and a width of 19.
// SpinEditControlLayout computes the same S, so the two formulas must change together.
int SpinAreaWidth(int Height) { return 4 * (((Height / 2) - 2) / 2) + 3; }

void SpinButtonsIn(TRect Area, bool Flat, SpinEditLayout& Out) {
    Out.BackColumns[0] = {Area.Left, Area.Top, Area.Left + 1, Area.Bottom};
    Out.BackColumns[1] = {Area.Right - 1, Area.Top, Area.Right, Area.Bottom};
    Out.Buttons = {Area.Left + 1, Area.Top, Area.Right - 1, Area.Bottom};
    // In the flat style the halves share one row. For a height of 21, half is 10: Up covers rows 0
    // to 10 and Down 10 to 20, while otherwise Up ends at row 9.
    const int half = (Out.Buttons.Bottom - Out.Buttons.Top) / 2;
    Out.Up = {Out.Buttons.Left, Out.Buttons.Top, Out.Buttons.Right, Out.Buttons.Top + half + (Flat ? 1 : 0)};
    Out.Down = {Out.Buttons.Left, Out.Buttons.Top + half, Out.Buttons.Right, Out.Buttons.Bottom};
}

SpinEditLayout SpinEditControlLayout(TRect R, bool Flat) {
    SpinEditLayout out;
    out.Edit = R;
    const int h = R.Bottom - R.Top;
    const int s = ((h / 2) - 2) / 2;
    const int w = SpinAreaWidth(h);
    out.S = s;
    // Below a height of 8, S is 0 and there is no room for arrows. The buttons must also take less
    // than half of the width: at height 21 they need 19, so they appear from a width of 40.
    // Without them the edit keeps the whole rectangle.
    if (s <= 0 || w >= (R.Right - R.Left) / 2) return out;
    out.HasButtons = true;
    out.Edit.Right -= w;
    SpinButtonsIn({R.Right - w, R.Top, R.Right, R.Bottom}, Flat, out);
    return out;
}

SpinArrow SpinEditArrow(TRect Button, int S, bool UpArrow, bool ShownDown, bool Flat) {
    SpinArrow a;
    a.Width = 2 * S - 1;
    a.Left = Button.Left + S;
    // The arrow is S rows high and centred in its button. With S = 4 and a button from 0 to 11,
    // the up arrow has its base at 3 + 3 = 6 and its apex at 6 - 7 / 2 = 3.
    a.BaseY = (Button.Top + Button.Bottom - S) / 2 + (UpArrow ? S - 1 : 0);
    if (ShownDown && !Flat) {
        ++a.Left;
        ++a.BaseY;
    }
    a.ApexY = UpArrow ? a.BaseY - a.Width / 2 : a.BaseY + a.Width / 2;
    return a;
}

BarSpinEditRepeat::BarSpinEditRepeat(TuxBarSpinEdit& Item, BarTimerSource& Timers, int DoubleClickTime)
    : item_(&Item), timers_(&Timers), doubleClickTime_(DoubleClickTime) {}

BarSpinEditRepeat::~BarSpinEditRepeat() {
    // Item and timer source are held as plain pointers, so both must outlive this object.
    if (timer_ != 0) timers_->StopTimer(timer_);
}

TuxBarSpinEditButton BarSpinEditRepeat::ButtonAtPoint(BarPoint P) const {
    if (item_->ReadOnly || !RectContains(Buttons, P)) return sbNone;
    // The middle row decides, not the two button rectangles, which overlap in the flat style. The
    // middle row itself belongs to the down button.
    return P.Y < (Buttons.Top + Buttons.Bottom) / 2 ? sbUp : sbDown;
}

void BarSpinEditRepeat::SetShownDown(bool Value) {
    if (Value == shownDown_) return;
    shownDown_ = Value;
    if (Repaint) Repaint();
}

bool BarSpinEditRepeat::MouseDown(BarPoint P) {
    // A second press while one is held is not taken, so two repeats can't run at once.
    if (pressed_ != sbNone) return false;
    const TuxBarSpinEditButton b = ButtonAtPoint(P);
    // A press beside the buttons belongs to the editor's text: no step, no repeat.
    if (b == sbNone) return false;
    pressed_ = b;
    shownDown_ = true;
    if (Repaint) Repaint();
    // The click runs foreign handlers that may free this object or end the press. The weak pointer
    // tells, and it is tested before any member is read.
    std::weak_ptr<char> alive = alive_;
    item_->DoButtonClick(b);
    if (alive.expired() || pressed_ != b) return false;
    // The first repeat waits a little less than a double click, so a time of 500 gives 400; Tick
    // then repeats every 100.
    timer_ = timers_->StartTimer(std::max(doubleClickTime_ - 100, 1), [this, alive] {
        if (alive.expired()) return;
        timer_ = 0;
        Tick();
    });
    return true;
}

void BarSpinEditRepeat::Tick() {
    std::weak_ptr<char> alive = alive_;
    const TuxBarSpinEditButton b = pressed_;
    if (b == sbNone) return;
    // The next timer is started before the step. If the click handler calls StopSpinning or
    // destroys this object, that timer is stopped with it, and no member is touched after the
    // click.
    timer_ = timers_->StartTimer(100, [this, alive] {
        if (alive.expired()) return;
        timer_ = 0;
        Tick();
    });
    // With the pointer off the button the timer goes on without steps, so they resume as soon as
    // the pointer returns.
    if (shownDown_) item_->DoButtonClick(b);
}

void BarSpinEditRepeat::MouseMove(BarPoint P) {
    // No timer means no mouse press is repeating; a press held by an arrow key is thus not changed
    // by mouse moves.
    if (timer_ == 0) return;
    SetShownDown(ButtonAtPoint(P) == pressed_);
}

void BarSpinEditRepeat::StopSpinning() {
    if (timer_ != 0) timers_->StopTimer(timer_);
    timer_ = 0;
    // Noted before the reset, so that stopping an idle object causes no repaint.
    const bool changed = pressed_ != sbNone || shownDown_;
    pressed_ = sbNone;
    shownDown_ = false;
    if (changed && Repaint) Repaint();
}

bool BarSpinEditRepeat::KeyDown(int Key, bool Editing) {
    if (Key != barkey::Up && Key != barkey::Down) return false;
    if (!Editing || item_->ReadOnly) return false;
    // Starts no timer of its own: each further key-down message makes one step. While the mouse is
    // repeating, the key is eaten without a step.
    if (timer_ == 0) {
        pressed_ = Key == barkey::Up ? sbUp : sbDown;
        shownDown_ = true;
        if (Repaint) Repaint();
        item_->DoButtonClick(Key == barkey::Up ? sbUp : sbDown);
    }
    return true;
}

void BarSpinEditRepeat::KeyUp(int Key, bool Editing) {
    // A running timer means the press belongs to the mouse, so releasing a key must not end it.
    if ((Key != barkey::Up && Key != barkey::Down) || !Editing || timer_ != 0) return;
    pressed_ = sbNone;
    SetShownDown(false);
}

// ---------------------------------------------------------------- progress item

TuxBarProgressItem::TuxBarProgressItem(TuxBarManager& Manager, std::string ClassName)
    : TuxBarStatic(Manager, std::move(ClassName)) {
    SetBorderStyle(sbsLowered);
}

void TuxBarProgressItem::SetRange(int Min, int Max) {
    if (Min == min_ && Max == max_) return;
    min_ = Min;
    max_ = Max;
    // While loading, Min, Max and Position may arrive in any order, so they are stored as they are
    // and corrected in Loaded.
    if (Loading()) return;
    // The maximum wins over a minimum above it: SetRange(10, 5) gives 5..5, and the position
    // follows.
    if (max_ < min_) min_ = max_;
    if (position_ < min_) position_ = min_;
    else if (position_ > max_) position_ = max_;
    InvalidateBars();
}

void TuxBarProgressItem::SetPosition(int Value) {
    // The inner max keeps the bounds of std::clamp in order, which it requires.
    if (!Loading()) Value = std::clamp(Value, min_, std::max(min_, max_));
    if (Value == position_) return;
    position_ = Value;
    InvalidateBars();
}

void TuxBarProgressItem::SetSmooth(bool Value) {
    if (Value == smooth_) return;
    smooth_ = Value;
    InvalidateBars();
}

void TuxBarProgressItem::Loaded() {
    EndLoading();
    // The range is put in order first, because the clamp below needs min_ <= max_.
    if (max_ < min_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
}

void TuxBarProgressItem::InvalidateBars() {
    if (Loading()) return;
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) {
        // Controls that don't implement the progress events are passed over.
        if (auto* p = dynamic_cast<TuxBarProgressControlEvents*>(&c)) p->InvalidateBar();
    });
}

int ProgressLength(const TuxBarProgressItem& Item, const BarItemPlace& Place) {
    if (Item.Width() != 0) return Item.Width();
    // 150 is the bar length ProgressBarLength returns for an item without a width; the two must
    // stay equal.
    return StaticContentLength(Item, Place, true) + 150 + (Item.ShowCaption() ? 2 : 4);
}

int ProgressBarLength(const TuxBarProgressItem& Item, const BarItemPlace& Place, int AvailableLength) {
    if (Item.Width() == 0 && Item.Align() != iaClient) return 150;
    // With a fixed width or client alignment the bar takes what the content leaves: 300 available,
    // 60 of content and a shown caption give 300 - 60 - 2 = 238.
    const int rest = AvailableLength - StaticContentLength(Item, Place, true) - (Item.ShowCaption() ? 2 : 4);
    return std::max(rest, 0);
}

int ProgressBarThickness(int LinkThickness, int BorderWidth) {
    int t = MulDiv(LinkThickness - 2 * BorderWidth, 2, 3);
    // Makes the space left over even, so the bar is centred exactly. A link 22 thick with border 1
    // gives 20 * 2 / 3 = 13, leaving 9; at 14 there are 4 on each side.
    if ((LinkThickness - t) % 2 != 0) ++t;
    return t;
}

TRect ProgressBarRect(const TuxBarProgressItem& Item, TRect R, bool Rotated, int BarLength, int Thickness) {
    // Distance from the right end, or the bottom end when rotated, back to where the bar begins.
    // The bar therefore stays anchored to that end whatever its length.
    const int a = StaticBorderWidth(Item.BorderStyle()) + BarLength + Item.RightIndent() + 2;
    if (Rotated) {
        const int left = R.Left + ((R.Right - R.Left) - Thickness) / 2;
        const int top = R.Bottom - a;
        return {left, top, left + Thickness, top + BarLength};
    }
    const int top = R.Top + ((R.Bottom - R.Top) - Thickness) / 2;
    const int left = R.Right - a;
    return {left, top, left + BarLength, top + Thickness};
}

TRect ProgressCaptionRect(const TuxBarProgressItem& Item, TRect Content, const BarItemPlace& Place) {
    const StaticContentRects parts = StaticContentLayout(Item, Content, false, Place);
    if (RectEmpty(parts.Caption) || Item.Alignment() == taLeftJustify) return parts.Caption;
    // The layout moved the right edge in for another alignment: the margin goes to the left.
    const int margin = Item.HasGlyph(Place.ImageCount) ? 2 : Place.ItemTextHeight / 4;
    TRect r = parts.Caption;
    // Both edges move by the same margin, so the caption keeps its size. Rotated text runs along
    // y, hence the vertical shift there.
    if (Place.Rotated && !Place.InMenu) {
        r.Bottom += margin;
        r.Top += margin;
    } else {
        r.Right += margin;
        r.Left += margin;
    }
    return r;
}

ProgressFill ProgressBarFill(const TuxBarProgressItem& Item, TRect Bar, bool Rotated) {
    ProgressFill out;
    out.Rest = Bar;
    if (RectEmpty(Bar)) return out;
    const int length = Rotated ? Bar.Bottom - Bar.Top : Bar.Right - Bar.Left;
    const int thickness = Rotated ? Bar.Right - Bar.Left : Bar.Bottom - Bar.Top;
    // Position 30 in 0..100 on a bar of 150 fills 45. An empty fill returns with Rest as the whole
    // bar.
    const int filled = std::min(MulDiv(length, Item.Position() - Item.Min(), Item.Max() - Item.Min()), length);
    if (filled <= 0) return out;
    out.FilledLength = filled;
    // A span [from, to) along the bar as a rectangle.
    auto span = [&](int from, int to) -> TRect {
        if (Rotated) return {Bar.Left, Bar.Top + from, Bar.Right, Bar.Top + to};
        return {Bar.Left + from, Bar.Top, Bar.Left + to, Bar.Bottom};
    };
    if (Item.Smooth()) {
        out.Blocks.push_back(span(0, filled));
    } else {
        // For thickness 14 a block is 9 long with gaps of 2. A fill of 45 gives blocks at 0, 11,
        // 22, 33 and 44, the last one cut to a single pixel; gaps are cut at the fill's end in the
        // same way.
        const int block = std::max(MulDiv(thickness, 2, 3), 1);
        for (int p = 0; p < filled; p += block + 2) {
            out.Blocks.push_back(span(p, std::min(p + block, filled)));
            if (p + block < filled) out.Gaps.push_back(span(p + block, std::min(p + block + 2, filled)));
        }
    }
    out.Rest = span(filled, length);
    return out;
}

// ---------------------------------------------------------------- control container item

TuxBarControlContainerItem::TuxBarControlContainerItem(TuxBarManager& Manager, std::string ClassName)
    : TuxBarItem(Manager, std::move(ClassName)) {}

TuxBarControlContainerItem::~TuxBarControlContainerItem() {
    // The control may outlive the item, so its link back is cleared.
    if (control_ != nullptr) control_->Hook(nullptr);
}

bool TuxBarControlContainerItem::IsControlTaken(const BarHostedControl* Value) const {
    for (int i = 0; i < Manager().ItemCount(); ++i) {
        auto* other = dynamic_cast<const TuxBarControlContainerItem*>(&Manager().Item(i));
        // A null Value would match any other container without a control, so callers must test for
        // null first.
        if (other != nullptr && other != this && other->Control() == Value) return true;
    }
    return false;
}

void TuxBarControlContainerItem::SetControl(BarHostedControl* Value) {
    // Thrown before anything changes, so a refused control leaves the item as it was.
    if (Value != nullptr && IsControlTaken(Value)) throw Exception(ResText(Res::BarControlTaken));
    if (Value == control_) return;
    if (BarHostedControl* old = control_; old != nullptr) {
        // Unhooked before Detach, so the old control no longer refers to this item while it is
        // taken off the bar.
        old->Hook(nullptr);
        if (!old->BeingDestroyed() && !Manager().Designing) old->Detach();
    }
    control_ = Value;
    if (Value != nullptr) {
        Value->Hook(this);
        // Taking the size now keeps a later ControlResized with the same numbers from starting
        // another layout.
        knownWidth_ = Value->Width();
        knownHeight_ = Value->Height();
    }
    LayoutChanged();
}

// Unlike SetControl(nullptr), this makes no Detach call on the control that is going away.
void TuxBarControlContainerItem::ControlDestroyed() {
    if (control_ == nullptr) return;
    control_->Hook(nullptr);
    control_ = nullptr;
    LayoutChanged();
}

void TuxBarControlContainerItem::ControlResized(int Width, int Height) {
    // Size changes made while the bar itself places the control must not ask for a new layout, or
    // placing and layout would drive each other.
    if (Placing > 0) return;
    if (Width == knownWidth_ && Height == knownHeight_) return;
    knownWidth_ = Width;
    knownHeight_ = Height;
    LayoutChanged();
}

// Catches a size change that never came through ControlResized. The new size is stored before the
// relayout is posted, so asking again returns false.
bool TuxBarControlContainerItem::ControlSizeChangedUnseen() {
    if (control_ == nullptr) return false;
    const int w = control_->Width(), h = control_->Height();
    if (w == knownWidth_ && h == knownHeight_) return false;
    knownWidth_ = w;
    knownHeight_ = h;
    // Posted: the control that asks is about to place the widget and must not be rebuilt meanwhile.
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) {
        if (c.Parent != nullptr) c.Parent->PostRelayout();
    });
    return true;
}

// Takes the size the control really has after placing as the known one, so that
// ControlSizeChangedUnseen doesn't report it as a change.
void TuxBarControlContainerItem::ControlPlaced() {
    if (control_ == nullptr) return;
    knownWidth_ = control_->Width();
    knownHeight_ = control_->Height();
}

void TuxBarControlContainerItem::Rename(std::string Value) {
    Name = std::move(Value);
    // The name enters the layout just for an empty container, whose placeholder width is measured
    // from it.
    if (control_ == nullptr && !Loading()) LayoutChanged();
}

bool ContainerIsHosting(const TuxBarControlContainerItem& Item, const ContainerPlace& Place) {
    return !Place.QuickList && Item.Control() != nullptr && !Place.Designing;
}

int ContainerHeight(const TuxBarControlContainerItem& Item, const ContainerPlace& Place) {
    // A control's height is used as it is, even on a toolbar; the button height is a lower bound
    // for the text-only case.
    if (Item.Control() != nullptr && !Place.QuickList) return Item.Control()->Height();
    int h = Place.Metrics.ItemTextHeight;
    if (Place.IsToolbarWindow) h = std::max(h, Place.Metrics.ButtonHeight);
    return h;
}

int ContainerWidth(const TuxBarControlContainerItem& Item, const ContainerPlace& Place) {
    const BarTextMetrics& text = Place.Metrics.Text;
    if (Place.QuickList)
        return text.Width(StripAccelerators(Item.Caption())) +
               (Place.HasGlyph ? Place.Metrics.ButtonWidth + 4 : Place.FontSize);
    if (Item.Control() != nullptr) return Item.Control()->Width();
    // In a flat menu, a name 40 wide with an item text height of 16 takes 40 + 2 * 16 + 9 = 81.
    if (Place.InMenu) return text.Width(Item.Name) + 2 * Place.Metrics.ItemTextHeight + (Place.Flat ? 9 : 6);
    return text.Width(Item.Name) + Place.FontSize;
}

std::string ContainerPlaceholderText(const TuxBarControlContainerItem& Item) {
    return ResText(Res::BarPlaceFor) + (Item.Control() != nullptr ? Item.Control()->Name() : Item.Name);
}

ContainerPlacing PlanContainerPlacing(const TuxBarControlContainerItem& Item, TRect LinkRect, bool HostOnThisBar) {
    ContainerPlacing out;
    const bool placed = !RectEmpty(LinkRect);
    // An empty LinkRect means this link has no place at present. A sole link still takes the
    // control to its bar, but hidden; with several links, the control stays where it is until one
    // of them has a place.
    out.ParentToBar = placed || Item.LinkCount() == 1;
    out.SetHostBounds = placed || HostOnThisBar || out.ParentToBar;
    out.ShowControl = placed;
    return out;
}

}  // namespace qv
