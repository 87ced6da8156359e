/*
 * Gives a real and an integer edit field a pair of arrow buttons inside their right edge that step
 * the value. A button click and the Up or Down key take the same path: UpClick or DownClick calls
 * Step, which reads the value, adds the signed increment and hands the result to SetValue. Step
 * returns false when it refuses, and then no click signal goes out. Layout and stepping are shared
 * in the template, while the two concrete classes connect the buttons and handle the keys.
 */
#include "ui/controls/SpinEdit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

#include "ui/controls/Beep.h"

namespace qv {

namespace {
constexpr int kSpinWidth = 15;
}

SpinButtons::SpinButtons(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    setFixedWidth(kSpinWidth);
    setCursor(Qt::ArrowCursor);
    for (QToolButton* b : {up_, down_}) {
        // Holding a button down repeats clicked, so each repeat runs one more step.
        b->setAutoRepeat(true);
        // Without focus on the buttons, the keyboard stays with the edit field during clicks.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        b->setIconSize(QSize(7, 4));
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setObjectName(QStringLiteral("spinUp"));
    down_->setObjectName(QStringLiteral("spinDown"));
    connect(up_, &QToolButton::clicked, this, &SpinButtons::Up);
    connect(down_, &QToolButton::clicked, this, &SpinButtons::Down);
}

void SpinButtons::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 gives 10 and 11, with no gap.
    down_->setGeometry(0, half, width(), height() - half);
}

template <class Base>
SpinEditBase<Base>::SpinEditBase(QWidget* parent) : Base(parent), spinner_(new SpinButtons(this)) {
    this->setMinimumHeight(MinimumEditHeight());
    PlaceSpinner();
}

template <class Base>
bool SpinEditBase<Base>::SpinnerVisible() const {
    // isHidden is used because isVisible is also false while the parent is not yet shown, and the
    // constructor's PlaceSpinner would then reserve no margin.
    return !spinner_->isHidden();
}

template <class Base>
void SpinEditBase<Base>::SetSpinnerVisible(bool value) {
    spinner_->setVisible(value);
    PlaceSpinner();
}

template <class Base>
int SpinEditBase<Base>::MinimumEditHeight() const {
    const int f = this->fontMetrics().height();
    const int s = QFontMetrics(QApplication::font()).height();
    constexpr int kBorder = 1;
    // With both font heights at 16 this gives 16 + 4 + 4 + 2 = 26. The smaller height limits the
    // extra space: a field font of 32 over an application font of 16 gives 42.
    return f + std::min(s, f) / 4 + 4 * kBorder + 2;
}

template <class Base>
void SpinEditBase<Base>::PlaceSpinner() {
    // The text never runs under the button.
    spinner_->setGeometry(this->width() - kSpinWidth - 2, 2, kSpinWidth, std::max(0, this->height() - 4));
    this->setTextMargins(0, 0, SpinnerVisible() ? kSpinWidth + 2 : 0, 0);
}

template <class Base>
void SpinEditBase<Base>::resizeEvent(QResizeEvent* event) {
    Base::resizeEvent(event);
    // This resize re-enters resizeEvent once at the minimum height, where the test fails and the
    // nesting ends.
    if (this->height() < MinimumEditHeight()) this->resize(this->width(), MinimumEditHeight());
    PlaceSpinner();
}

template <class Base>
void SpinEditBase<Base>::changeEvent(QEvent* event) {
    Base::changeEvent(event);
    if (event->type() == QEvent::FontChange) this->setMinimumHeight(MinimumEditHeight());
}

namespace {
// The step without wrapping past the 32-bit range (the setter then clamps).
std::int32_t Stepped(std::int32_t value, std::int64_t by) {
    // The sum is formed in 64 bits, so 2147483647 + 1 is held at 2147483647 instead of
    // overflowing.
    const std::int64_t r = std::int64_t{value} + by;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
long double Stepped(long double value, long double by) { return value + by; }

// A real step that lands within a hair of a limit lands on it: the single-precision increment
// (0.001f is 0.0010000000475) would otherwise carry 0.999 past 1 and report a clamp.
long double OntoLimit(long double value, long double by, long double minValue, long double maxValue) {
    // The tolerance scales with the step: for 0.001 it is 1e-9, and 0.999 plus the inexact step
    // misses 1 by only about 5e-11, so it becomes exactly 1.
    const long double hair = std::fabs(by) * 1e-6L;
    if (std::fabs(value - maxValue) <= hair) return maxValue;
    if (std::fabs(value - minValue) <= hair) return minValue;
    return value;
}
std::int32_t OntoLimit(std::int32_t value, std::int64_t, std::int32_t, std::int32_t) { return value; }
}  // namespace

template <class Base>
bool SpinEditBase<Base>::Step(int direction) {
    const auto value = this->Value();
    // The limit counts only while Validate() is true, and only on exact equality, which OntoLimit
    // makes reachable for reals. A value of 95 with step 10 and maximum 100 still passes, and
    // SetValue receives 105.
    if (this->isReadOnly() || (this->Validate() && value == (direction > 0 ? this->MaxValue() : this->MinValue()))) {
        Beep();
        return false;
    }
    using Wide = std::conditional_t<std::is_same_v<Base, TRealEdit>, long double, std::int64_t>;
    // Widening comes before the multiplication, so the signed step is computed in the wide type.
    const Wide by = static_cast<Wide>(increment_) * direction;
    this->SetValue(OntoLimit(Stepped(value, by), by, this->MinValue(), this->MaxValue()));
    return true;
}

// The template bodies are in this .cpp, so another base class needs its own instantiation here to
// link.
template class SpinEditBase<TRealEdit>;
template class SpinEditBase<TIntegerEdit>;

// ---- TRealSpinEdit ---------------------------------------------------------------------------

TRealSpinEdit::TRealSpinEdit(QWidget* parent) : SpinEditBase<TRealEdit>(parent) {
    connect(spinner_, &SpinButtons::Up, this, &TRealSpinEdit::UpClick);
    connect(spinner_, &SpinButtons::Down, this, &TRealSpinEdit::DownClick);
}

void TRealSpinEdit::UpClick() {
    // The signal follows SetValue, so a handler runs after the step.
    if (Step(+1)) emit OnUpClick();
}

void TRealSpinEdit::DownClick() {
    if (Step(-1)) emit OnDownClick();
}

void TRealSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) UpClick();
    else if (event->key() == Qt::Key_Down) DownClick();
    // The key still reaches the base class after the step. Stepping by key does not depend on the
    // buttons being visible.
    TRealEdit::keyPressEvent(event);
}

// ---- TIntegerSpinEdit ------------------------------------------------------------------------

TIntegerSpinEdit::TIntegerSpinEdit(QWidget* parent) : SpinEditBase<TIntegerEdit>(parent) {
    connect(spinner_, &SpinButtons::Up, this, &TIntegerSpinEdit::UpClick);
    connect(spinner_, &SpinButtons::Down, this, &TIntegerSpinEdit::DownClick);
}

void TIntegerSpinEdit::UpClick() {
    if (Step(+1)) emit OnUpClick();
}

void TIntegerSpinEdit::DownClick() {
    if (Step(-1)) emit OnDownClick();
}

void TIntegerSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) UpClick();
    else if (event->key() == Qt::Key_Down) DownClick();
    TIntegerEdit::keyPressEvent(event);
}

}  // namespace qv
