/*
 * Presents a QAction to the bars as a TuxBarAction. The adapter answers from now_, a snapshot
 * taken at construction, and not from the action itself. When the action signals a change,
 * ActionChanged reads a second snapshot and reports each differing property before storing it. The
 * action is held by a guarded pointer, so the adapter can outlive it.
 */
#include "ui/bars/QtBarAction.h"

#include <QAction>
#include <QKeySequence>

#include "bars/BarTypes.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/common/QtText.h"

namespace qv {

// Ctrl+Shift with a known key gives its virtual key + scShift + scCtrl; other modifiers, such as
// Meta, are dropped.
int ShortCutOf(QKeyCombination Key) {
    const int vk = VirtualKeyOf(Key.key());
    if (vk == 0) return 0;
    int value = vk;
    const Qt::KeyboardModifiers m = Key.keyboardModifiers();
    if (m & Qt::ShiftModifier) value += scShift;
    if (m & Qt::ControlModifier) value += scCtrl;
    if (m & Qt::AltModifier) value += scAlt;
    return value;
}

// Later keys of a sequence are ignored: Ctrl+K, Ctrl+C counts as Ctrl+K.
int ShortCutOf(const QKeySequence& Sequence) { return Sequence.isEmpty() ? 0 : ShortCutOf(Sequence[0]); }

std::int32_t ImageIndexOf(const QAction& Action) {
    if (const auto* own = dynamic_cast<const BarActionValues*>(&Action)) return own->BarImageIndex();
    const QVariant image = Action.property("imageIndex");
    return image.isValid() ? image.toInt() : -1;
}

// Read uses action_ and own_, so both must stay declared before now_ in the class.
QtBarAction::QtBarAction(QAction& Action)
    : action_(&Action), own_(dynamic_cast<const BarActionValues*>(&Action)), now_(Read()) {
    connect(&Action, &QAction::changed, this, [this] { ActionChanged(); });
    // The items drop an action that goes away before it is gone.
    connect(&Action, &QObject::destroyed, this, [this] { NotifyDestroying(); });
}

QtBarAction::~QtBarAction() { NotifyDestroying(); }

QtBarAction::Values QtBarAction::Read() const {
    Values v;
    // This check also guards own_, a plain pointer into the action that is valid only as long as
    // the action lives.
    if (action_ == nullptr) return v;
    v.Caption = R(action_->text());
    v.Hint = R(action_->statusTip());
    v.Checked = action_->isChecked();
    v.Enabled = action_->isEnabled();
    v.Visible = action_->isVisible();
    if (own_ != nullptr) {
        v.HelpContext = own_->BarHelpContext();
        v.ImageIndex = own_->BarImageIndex();
    } else {
        // Setting a dynamic property does not emit QAction::changed, so a new value shows only
        // after the action's next change.
        const QVariant help = action_->property("helpContext");
        v.HelpContext = help.isValid() ? help.toInt() : 0;
        const QVariant image = action_->property("imageIndex");
        v.ImageIndex = image.isValid() ? image.toInt() : -1;
    }
    v.ShortCut = ShortCutOf(action_->shortcut());
    return v;
}

// The handler captures its own guarded pointer and not the adapter, so it may outlive both and
// then does nothing.
BarHandler QtBarAction::OnExecute() const {
    return {[a = action_](void*) {
                if (a != nullptr) a->trigger();
            },
            action_.data()};
}

// True means that the action still existed, not that its command ran: a disabled QAction ignores
// trigger.
bool QtBarAction::Execute() {
    if (action_ == nullptr) return false;
    action_->trigger();
    return true;
}

void QtBarAction::ActionChanged() {
    const Values next = Read();
    // Each property goes out while the old value is still the one the items are compared with.
    auto step = [this](auto& field, const auto& value, Property which, const std::string& text, std::int64_t number) {
        if (field == value) return;
        PropertyChanging(which, text, number);
        field = value;
    };
    // Caption and hint travel as text with number 0, the others as a number with empty text:
    // checking the action reports an empty text and 1.
    step(now_.Caption, next.Caption, Property::Caption, next.Caption, 0);
    step(now_.Checked, next.Checked, Property::Checked, {}, next.Checked);
    step(now_.Enabled, next.Enabled, Property::Enabled, {}, next.Enabled);
    step(now_.HelpContext, next.HelpContext, Property::HelpContext, {}, next.HelpContext);
    step(now_.Hint, next.Hint, Property::Hint, next.Hint, 0);
    step(now_.ImageIndex, next.ImageIndex, Property::ImageIndex, {}, next.ImageIndex);
    step(now_.ShortCut, next.ShortCut, Property::ShortCut, {}, next.ShortCut);
    step(now_.Visible, next.Visible, Property::Visible, {}, next.Visible);
}

}  // namespace qv
