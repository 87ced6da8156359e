/*
 * Gives a combo's edit box a month calendar as its drop-down. Opening prepares the calendar, has
 * the base class work out a place for its size, and shows it. Key presses take two ways in: an
 * event filter offers a typed plus or minus to the combo, and EditorKeyPress passes the keys the
 * combo accepts to the open calendar. A picked date comes back through Chosen, which closes the
 * list and ends the editing.
 */
#include "ui/bars/DateComboControl.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/DateNavigatorWidget.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/bars/SubMenuControl.h"

namespace qv {

namespace {

// "+" and "-" typed into the editor (characters, not keys: the rules only see keys).
class DateCharFilter : public QObject {
public:
    explicit DateCharFilter(TuxBarDateComboControl& Control) : control_(&Control) {}

protected:
    // Returning true makes Qt drop the key press, so a used sign is never inserted into the text;
    // on false it is typed as usual.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(Event)->text();
        if (text.size() != 1 || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-'))) return false;
        return control_->EditorChar(text[0].toLatin1());
    }

private:
    TuxBarDateComboControl* control_;
};

}  // namespace

TuxBarDateComboControl::TuxBarDateComboControl(TuxBarItemLink& ALink) : TCustomuxBarComboControl(ALink) {
    // An item that is not a date combo leaves dropDown_ empty, which is why the other methods test
    // it first.
    if (TuxBarDateCombo* c = DateCombo()) dropDown_ = std::make_unique<BarDateDropDown>(*c);
    if (dropDown_) dropDown_->OnChosen = [this] { Chosen(); };
    if (QLineEdit* e = EditWindow()) {
        charFilter_ = std::make_unique<DateCharFilter>(*this);
        e->installEventFilter(charFilter_.get());
    }
}

TuxBarDateComboControl::~TuxBarDateComboControl() {
    if (QLineEdit* e = EditWindow(); e != nullptr && charFilter_) e->removeEventFilter(charFilter_.get());
    // Hide rather than Close, so that the combo's CloseUp is not run from here; the drop-down's
    // own destructor then finds the window hidden and skips it too.
    if (dropDown_) dropDown_->Hide();
}

TuxBarDateCombo* TuxBarDateComboControl::DateCombo() const { return dynamic_cast<TuxBarDateCombo*>(Item()); }

void TuxBarDateComboControl::ListOpened() {
    TCustomuxBarComboControl::ListOpened();
    TCustomuxBarControl* w = Window();
    if (w == nullptr || !dropDown_) return;
    // The calendar takes the font of the bar window that shows the link.
    const QSize size = dropDown_->Prepare(w->font());
    QRect link;
    const QPoint at = PlaceDropDown(size, &link);
    dropDown_->ShowAt(at, link);
}

void TuxBarDateComboControl::ListClosed() {
    // The combo's CloseUp has run (it lets go of the month list); the window goes.
    if (dropDown_) dropDown_->Hide();
    TCustomuxBarComboControl::ListClosed();
}

bool TuxBarDateComboControl::EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) {
    TuxBarDateCombo* c = DateCombo();
    // F4 and Alt with Up or Down go to the base class even while the calendar is open, so the
    // calendar never sees them.
    const bool toggle = Key == vkF4 || ((Shift & ssAlt) != 0 && (Key == barkey::Up || Key == barkey::Down));
    if (c != nullptr && DroppedDown() && dropDown_ && !toggle && c->CheckKeyForDropDownWindow(Key, Shift)) {
        // The open calendar takes the keys (Enter included); the others it ignores.
        const std::weak_ptr<const char> self = Lifetime();
        // The key may pick a date and so run Chosen, after which this control may be gone; hence
        // the lifetime check before the editor is synchronised.
        c->Navigator().KeyDown(Key, Shift);
        if (!self.expired()) SyncEditor();
        return true;
    }
    return TCustomuxBarComboControl::EditorKeyPress(Key, Shift, CtrlEnter);
}

bool TuxBarDateComboControl::EditorChar(char C) {
    TuxBarDateCombo* c = DateCombo();
    if (c == nullptr || !Focused()) return false;
    std::string text = GetEditText();
    if (!c->EditorChar(C, text)) return false;
    if (text != GetEditText()) SetEditorText(text);
    return true;
}

void TuxBarDateComboControl::Chosen() {
    // The combo took the date; the calendar closes and the editing ends with it.
    const std::weak_ptr<const char> self = Lifetime();
    SetDroppedDown(false);
    if (self.expired()) return;
    TCustomuxBarControl* w = Window();
    if (w != nullptr && w->IsPopupWindow()) {
        w->HideAll();
        return;
    }
    if (Focused()) {
        // The combo's text replaces whatever was typed before the focus goes, so the editing ends
        // on the chosen date.
        if (TuxBarDateCombo* c = DateCombo()) SetEditorText(c->Text());
        SetFocused(false);
    }
}

void RegisterCalendarControls(BarLibrary& Library) {
    Library.RegisterControlMaker("TuxBarDateComboControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarDateComboControl>(Link); });
}

}  // namespace qv
