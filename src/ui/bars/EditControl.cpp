/*
 * Runs the text editors and drop-down lists of edit and combo items in the bars. A session object
 * holds the edited text and the rules, and the QLineEdit shows that text: its events pass through
 * EditWindowHook to the control, the session answers with an outcome, then SyncEditor brings the
 * window in line and ApplyOutcome moves the bar's selection or closes menus. Combos wrap their
 * session so that a change of its dropped state opens or closes the list window. Since session
 * calls can run handlers that destroy the control or its bar window, methods take a Lifetime()
 * token first and test it before touching members again. The makers that create these controls are
 * registered at the end.
 */
#include "ui/bars/EditControl.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/DropDownList.h"
#include "ui/bars/QtBarCanvas.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// A negative value names a system colour by its low byte. Any other holds red in the low byte,
// then green, then blue: 0xFF8040 gives red 64, green 128 and blue 255.
QColor ColourOfBarColor(BarColor C) {
    if (C < 0) {
        // A system colour: the few the combos use, from the palette.
        const QPalette pal = QApplication::palette();
        switch (static_cast<std::uint32_t>(C) & 0xFFu) {
            case 0x05: return pal.color(QPalette::Base);
            case 0x08: return pal.color(QPalette::WindowText);
            case 0x0F: return pal.color(QPalette::Button);
            case 0x10: return pal.color(QPalette::Dark);
            case 0x12: return pal.color(QPalette::ButtonText);
            default: return pal.color(QPalette::WindowText);
        }
    }
    const auto u = static_cast<std::uint32_t>(C);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

// The reverse packing for plain colours. Alpha is dropped and the top byte stays zero, so the
// result is never negative and never reads as a system colour.
BarColor BarColorOf(const QColor& C) {
    return static_cast<BarColor>(static_cast<std::uint32_t>(C.red()) | (static_cast<std::uint32_t>(C.green()) << 8) |
                                 (static_cast<std::uint32_t>(C.blue()) << 16));
}

}  // namespace

// The editor window: keys it does not use stay with it (they never reach the bar window, whose
// keys come from the manager's filter).
class BarEditWindow : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        QLineEdit::keyPressEvent(Event);
        // QLineEdit ignores keys it has no use for, and Qt hands an ignored key event to the
        // parent widget; accepting it after the base call ends the journey here.
        Event->accept();
    }
    void keyReleaseEvent(QKeyEvent* Event) override {
        QLineEdit::keyReleaseEvent(Event);
        Event->accept();
    }
};

// The editor window's events go to its control.
// Sends the keys typed into the active window to an editor whose window never takes the
// activation (a popup menu) while it is open.
class KeyRedirect : public QObject {
public:
    // An application-wide filter sees events before their receivers do. The redirection lasts
    // exactly as long as this object.
    explicit KeyRedirect(QLineEdit& Editor) : editor_(&Editor) { qApp->installEventFilter(this); }
    ~KeyRedirect() override {
        if (qApp != nullptr) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Events for the editor itself must pass, or the sendEvent below would come back here
        // without end. Non-widget receivers pass too: the platform window object gets a key first
        // and then hands it to a widget, where it is caught.
        if (Watched == editor_ || !Watched->isWidgetType()) return false;
        switch (Event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // Sending the event lets the editor's own filter see it, so a redirected key
                // follows the same rules as one typed with the focus in the editor. Returning true
                // keeps it from its first receiver.
                QCoreApplication::sendEvent(editor_, Event);
                return true;
            default: return false;
        }
    }

private:
    QLineEdit* editor_;
};

// Sits as an event filter on the editor and turns its keys and focus changes into calls of the
// control. A true result means that the QLineEdit does not get the event, so false is returned
// wherever normal editing should go on.
class EditWindowHook : public QObject {
public:
    EditWindowHook(TuxBarEditControl& Control, QLineEdit& Editor) : control_(&Control), editor_(&Editor) {}

    void RedirectKeys(bool On) {
        // A redirection already running is kept when it is asked for again.
        if (On && !redirect_) redirect_ = std::make_unique<KeyRedirect>(*editor_);
        else if (!On) redirect_.reset();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        switch (Event->type()) {
            case QEvent::ShortcutOverride: {
                // The keys the editor's rules handle are not shortcuts while it is open.
                auto* k = static_cast<QKeyEvent*>(Event);
                // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress
                // instead of triggering a shortcut.
                if (VirtualKeyOf(k->key()) != 0) k->accept();
                return false;
            }
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(Event);
                // MaxLength may have changed while the editor is open: it limits this key.
                control_->ApplyMaxLength();
                int vk = VirtualKeyOf(k->key());
                BarShiftState shift = ShiftOf(k->modifiers());
                // Qt reports Shift+Tab as a key of its own; the rules expect Tab with the Shift
                // state.
                if (k->key() == Qt::Key_Backtab) {
                    vk = 0x09;
                    shift |= ssShift;
                }
                // A key without a code for the rules goes straight to the QLineEdit.
                if (vk == 0) return false;
                // Alt combinations and F10 are tried as system keys first. Alt pressed alone is
                // not, and a combination answered with NotSystem falls through to the normal key
                // handling below.
                if (((shift & ssAlt) != 0 && vk != barkey::Menu) || vk == barkey::F10) {
                    const auto system = control_->EditorSystemKey(vk, shift);
                    if (system == TuxBarEditControl::SystemKey::Forward) {
                        // The editor closed: the key goes on as if typed in the form (a menu's
                        // accelerator, a shortcut).
                        if (QWidget* to = QApplication::focusWidget(); to != nullptr && to != editor_) {
                            // The focus widget is looked up after the editor closed, so the copy
                            // goes to whatever has the focus now. The editor itself is excluded,
                            // because the key would otherwise return to this filter.
                            QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
                            QCoreApplication::sendEvent(to, &again);
                        }
                    }
                    if (system != TuxBarEditControl::SystemKey::NotSystem) return true;
                }
                const bool ctrlEnter = vk == 0x0D && (k->modifiers() & Qt::ControlModifier) != 0;
                return control_->EditorKeyPress(vk, shift, ctrlEnter);
            }
            case QEvent::KeyRelease: {
                auto* k = static_cast<QKeyEvent*>(Event);
                // Auto-repeat sends releases while the key is still down; passing those on would
                // clear the Escape state too early.
                if (!k->isAutoRepeat()) control_->EditorKeyRelease(VirtualKeyOf(k->key()));
                return false;
            }
            case QEvent::FocusOut: {
                const auto reason = static_cast<QFocusEvent*>(Event)->reason();
                // A popup, such as the editor's own context menu, takes the focus only for a
                // while, so it does not end the editing.
                if (reason != Qt::PopupFocusReason) control_->EditorFocusLost(reason == Qt::ActiveWindowFocusReason);
                return false;
            }
            default: return false;
        }
    }

private:
    TuxBarEditControl* control_;
    QLineEdit* editor_;
    std::unique_ptr<KeyRedirect> redirect_;
};

// ---------------------------------------------------------------- edit control

TuxBarEditControl::TuxBarEditControl(TuxBarItemLink& ALink) : TuxBarItemControl(ALink) {
    HasEditWindow = true;
    // The combo constructors run after this one and put their own session in place of this plain
    // one.
    if (TuxBarEdit* e = Edit()) SetSession(std::make_unique<BarEditSession>(*e, ALink));
    CreateEditWindow();
}

TuxBarEditControl::~TuxBarEditControl() {
    // A control that goes with its editor open (the bar is rebuilt, the link removed) closes the
    // editor as the focus leaving it does: OnExit, the text kept with AlwaysSaveText, the focus
    // given back. Not while the item or its manager are being freed.
    const TuxBarItem* item = Item();
    if (editor_ && session_ && session_->Focused() && item != nullptr && !item->Destroying() &&
        !item->Manager().IsDestroying()) {
        const bool ctrlOrAlt =
            (QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
        // The text shown is handed over before the session closes, so the closing rules decide
        // about what the user last saw.
        TakeEditorText();
        // Read before the session closes, because the exit handler may move the focus elsewhere.
        const bool hadFocus = editor_->hasFocus();
        session_->SetFocused(false, {escapeDown_, ctrlOrAlt});
        if (editor_ && hadFocus) {
            editor_->hide();
            if (previousFocus_ && previousFocus_->isVisible()) previousFocus_->setFocus(Qt::OtherFocusReason);
        }
    }
    if (editor_) {
        // The editor outlives this control until the event loop runs, while the hook goes with the
        // control. Filter and signal connections, whose lambdas hold this control, are therefore
        // cut first.
        editor_->removeEventFilter(hook_.get());
        editor_->disconnect();
        editor_->hide();
        // The editor may be in the middle of its own event (Enter closing the menus).
        editor_->deleteLater();
    }
}

TuxBarEdit* TuxBarEditControl::Edit() const { return dynamic_cast<TuxBarEdit*>(Item()); }

TCustomuxBarControl* TuxBarEditControl::Window() const { return dynamic_cast<TCustomuxBarControl*>(Parent); }

// Without a bar window or an edit item no editor is made, which is why the other methods test
// editor_ before they use it.
void TuxBarEditControl::CreateEditWindow() {
    TCustomuxBarControl* w = Window();
    TuxBarEdit* e = Edit();
    if (w == nullptr || e == nullptr) return;
    editor_ = new BarEditWindow(w);
    editor_->hide();
    editor_->setFrame(false);
    editor_->setGeometry(100, 100, 0, 0);
    ApplyMaxLength();
    // The first text is set before the signals are connected, so it does not count as a change.
    editor_->setText(Q(e->Text()));
    hook_ = std::make_unique<EditWindowHook>(*this, *editor_);
    editor_->installEventFilter(hook_.get());
    // textEdited comes only from the user's input, whereas textChanged below also fires when code
    // calls setText.
    QObject::connect(editor_, &QLineEdit::textEdited, editor_, [this](const QString&) { EditorTextEdited(); });
    // The program may change the open editor's text itself (clear it, say): the rules take that
    // text as they take typing, so Enter, Tab and closing store what the editor shows.
    QObject::connect(editor_, &QLineEdit::textChanged, editor_, [this](const QString&) { TakeEditorText(); });
}

// Passes the editor's text to the session only when the two differ. Text that SyncEditor or
// SetEditorText copies from the session therefore comes back here as equal and is not treated as
// typing.
void TuxBarEditControl::TakeEditorText() {
    if (!editor_ || !session_ || !session_->Focused()) return;
    const std::string text = R(editor_->text());
    if (text != session_->GetEditText()) session_->Type(text);
}

void TuxBarEditControl::ApplyMaxLength() {
    TuxBarEdit* e = Edit();
    if (!editor_ || e == nullptr) return;
    // A MaxLength of zero or less means no limit of its own; 32767 is the default limit of a
    // QLineEdit.
    const int limit = e->MaxLength() > 0 ? e->MaxLength() : 32767;
    // This runs on each key press, and setting the limit can disturb the selection and the cursor,
    // so it is set only when it changes.
    if (editor_->maxLength() != limit) editor_->setMaxLength(limit);
}

// In a popup menu the caption shows whatever the item's ShowCaption says; on a bar that setting
// decides.
bool TuxBarEditControl::CaptionShown() const {
    const TuxBarEdit* e = Edit();
    return Parent != nullptr && (Parent->IsPopupWindow() || (e != nullptr && e->ShowCaption()));
}

int TuxBarEditControl::CaptionPart() const {
    if (Parent == nullptr) return 0;
    const bool shown = CaptionShown();
    // The width is measured without the accelerator marks, which take no room when the caption is
    // drawn.
    return EditCaptionPart(shown, shown ? Parent->TextWidth(StripAccelerators(GetCaption())) : 0, IsFlat());
}

int TuxBarEditControl::GetWidth() const {
    return EditControlWidth(CaptionPart(), Link != nullptr ? Link->Width() : 0);
}

int TuxBarEditControl::GetMinWidth() const { return EditControlMinWidth(CaptionPart()); }

int TuxBarEditControl::GetHeight() const {
    if (Parent == nullptr) return 0;
    return EditControlHeight(Parent->EditHeight(), Parent->ItemTextHeight(), CaptionShown());
}

bool TuxBarEditControl::DrawSelected() const { return IsSelected() && Parent != nullptr && !Parent->IsCustomizing(); }

EditControlRects TuxBarEditControl::Layout(TRect R) const {
    // -1 stands for no caption at all, while an empty caption that is shown has a width of 0.
    const int caption = CaptionShown() && Parent != nullptr ? Parent->TextWidth(StripAccelerators(GetCaption())) : -1;
    return EditControlLayout(R, caption, IsFlat(), ButtonWidth());
}

std::string TuxBarEditControl::GetEditText() const { return session_ ? session_->GetEditText() : std::string(); }

std::string TuxBarEditControl::EditorText() const { return GetEditText(); }

void TuxBarEditControl::SetEditorText(const std::string& Text) {
    if (!session_) return;
    // The session takes the text first, so the textChanged signal from the setText below finds
    // both equal.
    session_->SetEditText(Text);
    if (editor_) editor_->setText(Q(Text));
    // A hidden editor has no width, and its text is painted by the control, so it needs a repaint
    // to show the change.
    if (TuxBarEdit* e = Edit(); e != nullptr && e->EditorHidden) Repaint();
}

// Opens or closes the editing. Opening prepares the window, lets the session enter, then shows the
// editor with the session's text; closing asks the session first and leaves hiding and the return
// of the focus to SyncEditor. Asking for the state already in force does nothing.
void TuxBarEditControl::SetFocused(bool Value) {
    if (!session_ || !editor_ || Value == session_->Focused()) return;
    TCustomuxBarControl* w = Window();
    if (Value) {
        QWidget* focus = QApplication::focusWidget();
        // Remembered so that SyncEditor can give the focus back when the editor closes.
        previousFocus_ = focus != nullptr && focus->isVisible() ? focus : nullptr;
        editor_->setFont(w->font());
        if (!IsFlat()) editor_->setTextMargins(2, 0, 2, 0);
        if (!Active()) Activate(true);
        TuxBarEdit* e = Edit();
        const bool hidden = e != nullptr && e->EditorHidden;
        // Worked out from the current layout, because the rectangle last recorded by painting may
        // be missing or out of date.
        EditRect = Layout(EditorArea()).Inside;
        QRect r = ToQRect(EditRect);
        // A hidden editor keeps its height but gets no width: it still takes the focus and the
        // keys, while the control paints the value.
        if (hidden) r.setWidth(0);
        editor_->setGeometry(r);
        editor_->setReadOnly(session_->ReadOnly());
        ApplyMaxLength();
        const std::weak_ptr<const char> self = Lifetime();
        session_->SetFocused(true);  // OnEnter may run anything
        if (self.expired() || !editor_) return;
        // Read after the session was entered, so text set by the enter handler is what the editor
        // starts with.
        editor_->setText(Q(session_->GetEditText()));
        editor_->show();
        editor_->raise();
        // The focus is asked for after show(), since a widget that is not visible cannot take it
        // at once.
        editor_->setFocus(Qt::OtherFocusReason);
        // The window of a popup menu never becomes active, so the keys typed into the active
        // window have to be sent over.
        if (!editor_->window()->isActiveWindow()) hook_->RedirectKeys(true);
        editor_->selectAll();
        Repaint();
        return;
    }
    const bool ctrlOrAlt = (QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    const std::weak_ptr<const char> self = Lifetime();
    // The session is told whether Escape is still down and whether Ctrl or Alt is held, so its
    // closing rules can take that into account.
    session_->SetFocused(false, {escapeDown_, ctrlOrAlt});
    if (self.expired()) return;
    SyncEditor();
}

// Brings the editor window in line with the session. While editing goes on only the text is
// copied; once the session has lost the focus the window is hidden and the focus returned. Call it
// after each session call that may have changed either.
void TuxBarEditControl::SyncEditor() {
    if (!editor_ || !session_) return;
    if (session_->Focused()) {
        // The rules changed the text (a list combo's step): the editor shows it, all selected.
        const QString text = Q(session_->GetEditText());
        // Equal text is left alone; otherwise each key would select everything again and the next
        // one would replace the text.
        if (editor_->text() != text) {
            editor_->setText(text);
            editor_->selectAll();
        }
        return;
    }
    // Ended before the visibility test, so that no key goes to a closed editor.
    hook_->RedirectKeys(false);
    if (!editor_->isVisible()) return;
    // Hiding the editor takes its focus away, so the state has to be read first.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    // The focus goes back where it was, else to the owner form.
    if (hadFocus) {
        if (previousFocus_ && previousFocus_->isVisible()) previousFocus_->setFocus(Qt::OtherFocusReason);
        else if (QWidget* top = editor_->window(); top != nullptr && top->isVisible()) top->setFocus(Qt::OtherFocusReason);
    }
    previousFocus_ = nullptr;
    Repaint();
}

void TuxBarEditControl::ControlEnter(bool) {
    SetFocused(true);
    // Entering an editor that is already open still selects its whole text, although SetFocused
    // returns early then.
    if (editor_ && Focused()) editor_->selectAll();
}

// The press already opened the editor in ControlEnter, so the release has nothing left to do.
void TuxBarEditControl::ControlClick(bool) {}

void TuxBarEditControl::Deactivate(bool Immediately) {
    TuxBarItemControl::Deactivate(Immediately);
    SetFocused(false);
}

// Runs a key through the session and then carries out its outcome. True keeps the key from the
// QLineEdit, and it is also the answer when the control died in the call, since its editor goes
// with it.
bool TuxBarEditControl::EditorKeyPress(int Key, BarShiftState Shift, bool) {
    if (!session_) return false;
    // Stays set until the key is released, and SetFocused passes it on when the editor closes
    // meanwhile.
    if (Key == vkEscape) escapeDown_ = true;
    // Alt and the keys typed with it are system keys: the item's key events do not see them.
    if ((Shift & ssAlt) != 0 || Key == barkey::Menu) return false;
    const std::weak_ptr<const char> self = Lifetime();
    const BarEditKeyOutcome out = session_->KeyDown(Key, Shift);
    if (self.expired()) return true;
    SyncEditor();
    ApplyOutcome(out, Shift);
    return out.Swallowed;
}

// Decides on a system key before the normal rules see it: NotSystem sends it on to EditorKeyPress,
// Swallowed drops it, and Forward has the hook repeat it for the widget that holds the focus after
// the menus closed.
TuxBarEditControl::SystemKey TuxBarEditControl::EditorSystemKey(int Key, BarShiftState Shift) {
    // A combo keeps Alt+Up and Alt+Down (they toggle its list); Shift+F10 is swallowed.
    if (dynamic_cast<TCustomuxBarComboControl*>(this) != nullptr && (Shift & ssAlt) != 0 &&
        (Key == barkey::Up || Key == barkey::Down))
        return SystemKey::NotSystem;
    if (Key == barkey::F10 && (Shift & ssShift) != 0) return SystemKey::Swallowed;
    // Any other system key closes the chain (and with it the editor) and goes on to the form.
    if (TCustomuxBarControl* w = Window()) w->HideAll();
    return SystemKey::Forward;
}

void TuxBarEditControl::EditorKeyRelease(int Key) {
    if (Key == vkEscape) escapeDown_ = false;
}

// Carries out what the session decided, in a fixed order: moving on to the next control ends the
// matter, otherwise the selection is cleared, the control perhaps selected again, and the chain of
// menus closed last. Control and bar window have separate tokens, because either may go while the
// other stays.
void TuxBarEditControl::ApplyOutcome(const BarEditKeyOutcome& Out, BarShiftState Shift) {
    TCustomuxBarControl* w = Window();
    if (w == nullptr) return;
    const std::weak_ptr<const char> self = Lifetime();
    const std::weak_ptr<const char> window = w->Lifetime();
    if (Out.MoveToNext) {
        // The bar moves on from this control (and opens the next editor).
        TuxBarItemControl::Deactivate(true);
        int tab = barkey::Tab;
        // The qualified Deactivate above skips the overrides that close list and editor. Of the
        // modifiers only Shift goes along, so the direction of the Tab is kept.
        w->KeyDown(tab, Shift & ssShift);
        return;
    }
    if (Out.EditorClosed) {
        w->SelectControl(nullptr);
        if (window.expired()) return;
        if (!self.expired()) TuxBarItemControl::Deactivate(true);
        // Selected again only after the old selection was cleared and the control deactivated, so
        // it starts afresh as the selected item.
        if (Out.Reselected && !self.expired()) w->SelectControl(this);
        if (window.expired()) return;
    }
    if (Out.ChainClosed) w->HideAll();
}

void TuxBarEditControl::EditorFocusLost(bool WindowDeactivated) {
    // Hiding the editor in SyncEditor raises a focus loss of its own; the session is no longer
    // focused then, so the closing does not run twice.
    if (!session_ || !session_->Focused()) return;
    // Hiding or showing windows may take the focus away without giving it to anyone (a platform
    // that activates the drop-down list when it shows or closes it): that does not end the
    // editing, a widget taking the focus or another window's activation does.
    if (!WindowDeactivated && QApplication::focusWidget() == nullptr) return;
    if (WindowDeactivated) {
        auto* combo = dynamic_cast<TCustomuxBarComboControl*>(this);
        // With its list open a combo goes on editing, since the list is a window of its own and
        // showing it may count as the activation of another window.
        if (combo != nullptr && combo->List() != nullptr) return;
    }
    // A click elsewhere: the editor closes (the text is kept only with AlwaysSaveText) and so
    // does the chain of open bar windows.
    TCustomuxBarControl* w = Window();
    const std::weak_ptr<const char> self = Lifetime();
    const std::weak_ptr<const char> window = w != nullptr ? w->Lifetime() : std::weak_ptr<const char>();
    SetFocused(false);
    // A missing window yields an empty token, which counts as expired, so that case returns here
    // too.
    if (self.expired() || window.expired() || w == nullptr) return;
    w->HideAll();
}

// Gives typed or pasted text to the session, writes back what the session made of it, and then
// lets an open list follow.
void TuxBarEditControl::EditorTextEdited() {
    if (!session_ || !editor_) return;
    session_->Type(R(editor_->text()));
    // Pasted text longer than a MaxLength set while the editor was open is cut there too.
    if (session_->Focused() && R(editor_->text()) != session_->GetEditText()) {
        ApplyMaxLength();
        editor_->setText(Q(session_->GetEditText()));
    }
    if (auto* list = dynamic_cast<TuxBarComboControl*>(this)) list->EditorTextEditedInList();
    // The value of a hidden editor is drawn by the control, so each change needs a repaint.
    if (TuxBarEdit* e = Edit(); e != nullptr && e->EditorHidden) Repaint();
}

// Called by Paint with the clip, pen and font already set. A focused control draws the session's
// text, which may not be stored in the item yet; any other draws the item's text.
void TuxBarEditControl::PaintInterior(QPainter& Painter, const QRect& Inside, bool Enabled) {
    const TuxBarEdit* e = Edit();
    if (e == nullptr) return;
    // The text of a link without open editor: 2 pixels in (and 2 from the top when flat).
    const std::string text = Focused() ? GetEditText() : e->Text();
    Painter.setPen(Enabled ? Painter.pen().color() : QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    Painter.drawText(Inside.adjusted(2, IsFlat() ? 2 : 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     Q(text));
}

// Paints from the outside in: caption, the frames of the edit part, the interior, then the combo
// button. The rectangles come from Layout, which also places the editor and tests mouse presses,
// so all of them stay in step.
void TuxBarEditControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    if (RectEmpty(R) || Parent == nullptr) return;
    const bool flat = IsFlat();
    const bool menu = PaintType == ptMenu;
    const bool selected = DrawSelected();
    const bool enabled = GetEnabled();
    const EditControlRects parts = Layout(R);

    // The caption part.
    if (!RectEmpty(parts.CaptionArea)) {
        // The highlight band belongs to menus; on a bar a selected edit is marked only by its
        // frame.
        const bool band = selected && menu;
        if (flat && band) Canvas.Frame(parts.CaptionArea, BarBrush::FlatFrame);
        Canvas.Fill(flat && band ? RectShrunk(parts.CaptionArea, 1) : parts.CaptionArea,
                    band ? BarBrush::Highlight : BarBrush::Bar);
        BarCaptionRequest c;
        c.Text = GetCaption();
        c.Rect = parts.CaptionArea;
        if (flat) c.Rect.Right -= 5;
        c.Flat = flat;
        c.Selected = band;
        c.Enabled = enabled;
        c.Alignment = 2;
        Canvas.Caption(c);
        if (!RectEmpty(parts.Gap)) Canvas.Fill(parts.Gap, BarBrush::Bar);
    }

    // The frames of the edit part.
    TRect frame = parts.EditPart;
    // A selected, enabled control gets the flat frame or a thin edge. Otherwise the line takes the
    // shadow colour in a flat menu or when disabled on a bar, and elsewhere the bar's colour,
    // which makes it disappear.
    if (selected && enabled) {
        if (flat) Canvas.Frame(frame, BarBrush::FlatFrame);
        else Canvas.ThinEdge(frame, true);
    } else {
        const BarBrush b = flat && menu ? BarBrush::ButtonShadow
                                        : (!enabled && !menu ? BarBrush::ButtonShadow : BarBrush::Bar);
        Canvas.Frame(frame, b);
    }
    frame = RectShrunk(frame, 1);
    // The standard style has a second ring inside the first, so its interior starts two pixels in
    // rather than one.
    if (!flat) {
        Canvas.Frame(frame, BarBrush::Bar);
        frame = RectShrunk(frame, 1);
    }
    if (enabled) EditRect = parts.Inside;

    auto* qt = dynamic_cast<QtBarCanvas*>(&Canvas);
    const TuxBarEdit* e = Edit();
    const bool hidden = e != nullptr && e->EditorHidden;
    // An open, visible editor covers the interior itself, so nothing is painted under it. A hidden
    // one covers nothing, and a canvas that is not a QtBarCanvas has no painter to draw with.
    if (qt != nullptr && (!Focused() || !enabled || hidden)) {
        QPainter& p = qt->Painter();
        const QRect inside = ToQRect(parts.Inside);
        p.save();
        // Long text must not run over the button or the frame; the restore below removes the clip
        // again.
        p.setClipRect(inside, Qt::IntersectClip);
        if (enabled) {
            p.fillRect(inside, qt->Colours().Window);
            p.setPen(qt->Window().palette().color(QPalette::WindowText));
        } else {
            p.fillRect(inside, qt->Colours().Bar);
            p.setPen(qt->Colours().GrayText);
        }
        p.setFont(qt->Window().font());
        // A disabled edit in the standard style shows only the bar's brush.
        if (enabled || flat) PaintInterior(p, inside, enabled);
        p.restore();
    }
    if (!RectEmpty(parts.Button) && qt != nullptr) PaintButton(qt->Painter(), parts.Button, selected, enabled);
}

// ---------------------------------------------------------------- combo control

namespace {

// The rules of a combo whose list is a window: opening and closing go to the control.
template <class Base>
class WindowedComboSession : public Base {
public:
    // Wraps a session so that each real change of the dropped state reaches the control. The
    // control pointer stays usable because the control owns its session.
    template <class Item>
    WindowedComboSession(Item& I, TuxBarItemLink& Link, TCustomuxBarComboControl& Control)
        : Base(I, Link), control_(&Control) {}
    void SetDroppedDown(bool Value) override {
        const bool was = this->DroppedDown();
        // Called before the base opens, so the control can still fill the rows the rules are about
        // to work with.
        if (Value && !was) control_->BeforeDropDown();
        Base::SetDroppedDown(Value);
        // The base may refuse the change, so the state is compared again and the control hears
        // only of one that took place.
        if (this->DroppedDown() == was) return;
        if (Value) control_->ListOpened();
        else control_->ListClosed();
    }

private:
    TCustomuxBarComboControl* control_;
};

}  // namespace

TCustomuxBarComboControl::TCustomuxBarComboControl(TuxBarItemLink& ALink) : TuxBarEditControl(ALink) {
    auto* list = dynamic_cast<TuxBarCustomCombo*>(Item());
    // The list combo is tested first, so it gets the session with rows; other combos fall back to
    // the general one.
    if (list != nullptr) SetSession(std::make_unique<WindowedComboSession<BarListComboSession>>(*list, ALink, *this));
    else if (auto* combo = dynamic_cast<TCustomuxBarCombo*>(Item()))
        SetSession(std::make_unique<WindowedComboSession<BarComboSession>>(*combo, ALink, *this));
}

TCustomuxBarComboControl::~TCustomuxBarComboControl() {
    // The list goes later (a release in it may be running); its rules no longer reach this
    // control.
    if (list_) list_->Detach();
    // The item keeps this flag itself, and ListClosed does not run here, so it is cleared by hand
    // for a list that was still open.
    if (TCustomuxBarCombo* c = Combo(); c != nullptr && DroppedDown()) c->DropDownOpen = false;
}

TCustomuxBarCombo* TCustomuxBarComboControl::Combo() const { return dynamic_cast<TCustomuxBarCombo*>(Item()); }

BarDropDownList* TCustomuxBarComboControl::List() const { return list_; }

int TCustomuxBarComboControl::ButtonWidth() const { return Parent != nullptr ? Parent->ComboButtonWidth() + 1 : 0; }

// Tells whether a press at this point toggles the list. Normally only the button does; with a
// hidden editor there is no text to click into, so the whole interior up to the button's right
// edge counts.
bool TCustomuxBarComboControl::InToggleArea(BarPoint P) const {
    // The parts as the link is laid out now (painting records them too).
    const EditControlRects parts = Layout(ComboRect());
    if (RectContains(parts.Button, P)) return true;
    const TCustomuxBarCombo* c = Combo();
    if (c == nullptr || !c->EditorHidden) return false;
    const TRect edit{parts.Inside.Left, parts.Button.Top, parts.Button.Right, parts.Button.Bottom};
    return RectContains(edit, P);
}

void TCustomuxBarComboControl::SetDroppedDown(bool Value) { ComboSession().SetDroppedDown(Value); }

// The part of the link that the combo itself takes up. The colour combo overrides it to leave out
// the button beside it.
TRect TCustomuxBarComboControl::ComboRect() const { return ItemRect(); }

void TCustomuxBarComboControl::ControlEnter(bool ByMouse) {
    const std::weak_ptr<const char> self = Lifetime();
    // The editor opens first, so the press meets a focused session. Entering by keyboard stops
    // after this and leaves the list alone.
    TuxBarEditControl::ControlEnter(ByMouse);
    if (self.expired() || !ByMouse || Parent == nullptr) return;
    ComboSession().MousePress(InToggleArea(Parent->CursorPos()));
}

void TCustomuxBarComboControl::ControlClick(bool ByMouse) {
    if (!ByMouse || Parent == nullptr) return;
    // The counterpart of the press in ControlEnter: the session gets the release with the same
    // area test and decides what it means for the list.
    ComboSession().MouseRelease(InToggleArea(Parent->CursorPos()));
}

void TCustomuxBarComboControl::Deactivate(bool Immediately) {
    const std::weak_ptr<const char> self = Lifetime();
    // The list closes before the editor, while the session still has its focus, and this step may
    // already destroy the control.
    SetDroppedDown(false);
    if (self.expired()) return;
    TuxBarEditControl::Deactivate(Immediately);
}

// As for a plain edit, with two additions: Alt+Up and Alt+Down pass the filter, and a key the
// session assigns to the list moves the list's selection instead of ending in an outcome.
bool TCustomuxBarComboControl::EditorKeyPress(int Key, BarShiftState Shift, bool /*CtrlEnter*/) {
    if (Key == vkEscape) escapeDown_ = true;
    // Of the system keys the combo takes Alt+Up and Alt+Down (they toggle the list).
    if (Key == barkey::Menu) return false;
    if ((Shift & ssAlt) != 0 && Key != barkey::Up && Key != barkey::Down) return false;
    const std::weak_ptr<const char> self = Lifetime();
    const BarEditKeyOutcome out = Session().KeyDown(Key, Shift);
    if (self.expired()) return true;
    if (out.ToDropDown) {
        if (list_) list_->NavigationKey(Key);
        // The row chosen in the list may have changed the session's text, so the editor has to
        // show it.
        SyncEditor();
        return true;
    }
    SyncEditor();
    ApplyOutcome(out, Shift);
    return out.Swallowed;
}

// A general combo has no list window of its own; ListOpened then leaves after its repaint.
BarDropDownList* TCustomuxBarComboControl::MakeList() { return nullptr; }

// Gives the screen position for a drop-down of this size, and the link's screen rectangle if Link
// is not null. Without a bar window it returns (0, 0) and leaves Link untouched.
QPoint TCustomuxBarComboControl::PlaceDropDown(QSize Size, QRect* Link) const {
    TCustomuxBarControl* w = Window();
    if (w == nullptr) return {};
    // The anchor: the link's top right in a menu or on a vertical bar, else its bottom left after
    // the caption part; corrected against the work area.
    const bool inMenu = w->IsPopupWindow() || w->IsVerticalToolbar();
    const BarPoint a = ComboDropDownAnchor(ItemRect(), inMenu, CaptionPart());
    const QPoint g = w->mapToGlobal(QPoint(a.X, a.Y));
    const QPoint topLeft = w->mapToGlobal(QPoint(ItemRect().Left, ItemRect().Top));
    const TRect link{topLeft.x(), topLeft.y(), topLeft.x() + RectWidth(ItemRect()), topLeft.y() + RectHeight(ItemRect())};
    if (Link != nullptr) *Link = ToQRect(link);
    // This huge area stands in when neither the menu windows nor a screen at the anchor can give a
    // work area, so practically nothing is corrected.
    TRect work{0, 0, 1 << 20, 1 << 20};
    if (BarMenuWindows* windows = BarMenuWindows::Of(w->BarManager())) work = windows->WorkArea({g.x(), g.y()});
    else if (QScreen* s = QGuiApplication::screenAt(g)) work = ToTRect(s->availableGeometry());
    const BarPoint at = PlaceDropDownWindow({g.x(), g.y()}, Size.width(), Size.height(), RectWidth(link),
                                            RectHeight(link), inMenu, work, link);
    return {at.X, at.Y};
}

// Runs after the session has switched to dropped. The order matters: the measuring functions are
// set before the width is asked for, and the list is sized before it is placed, because the
// placement needs its size.
void TCustomuxBarComboControl::ListOpened() {
    Repaint();
    TCustomuxBarControl* w = Window();
    if (w == nullptr) return;
    if (!list_) list_ = MakeList();
    if (!list_) return;
    auto* combo = dynamic_cast<TuxBarCustomCombo*>(Item());
    // The rows are measured in the bar's font.
    if (combo != nullptr) {
        const QFontMetrics fm(w->font());
        combo->TextHeight = fm.height();
        // The metrics are captured by value, since the item keeps this function after the method
        // has returned.
        combo->TextWidth = [fm](const std::string& Text) { return fm.horizontalAdvance(Q(Text)); };
    }
    // The list's size (InitDropDownWindow).
    const int editPart = RectWidth(ItemRect()) - CaptionPart() - 4;
    // The edit part is the link less its caption and 4 pixels: a link 150 wide with a caption part
    // of 40 leaves 106. A list combo may ask for another width, a general one takes this as it is.
    list_->Init(combo != nullptr ? combo->GetDropDownWidth(editPart, BarDropDownList::ScrollBarWidth()) : editPart);
    list_->move(PlaceDropDown(list_->size()));
    // The list follows the editor's text.
    if (auto* self = dynamic_cast<TuxBarComboControl*>(this)) {
        // A negative index means that no row matches the text, and the list then opens without a
        // selection.
        const int cur = self->CurItemIndex();
        if (cur >= 0) list_->SelectRow(cur);
    }
    list_->show();
    list_->raise();
    // A press that opened the list continues as a selection in it.
    if (w->LeftButtonDown()) list_->DroppedWithButtonHeld();
}

void TCustomuxBarComboControl::ListClosed() {
    if (list_) {
        // Detach hides the window and lets it free itself later, so the pointer is simply dropped;
        // the next opening makes a new list.
        list_->Detach();
        list_ = nullptr;
    }
    // -2 is the value for no open list, the same one CustomButtonClick uses.
    if (auto* c = dynamic_cast<TuxBarColorCombo*>(Item())) c->ListHighlight = -2;
    Repaint();
}

void TCustomuxBarComboControl::PaintButton(QPainter& Painter, TRect Button, bool Selected, bool Enabled) {
    ButtonRect = Button;
    const TCustomuxBarControl* w = Window();
    if (w == nullptr) return;
    BarDrawColours colours = BarDrawColours::FromPalette(w->palette(), IsFlat());
    colours.Bar = w->GetBkBrush();
    const bool down = DroppedDown();
    QRect q = ToQRect(Button);
    if (IsFlat() && Selected) {
        // The frame lies one pixel outside the button, over the edge of the edit part, so the two
        // look joined.
        DrawFlatSelectionFrame(Painter, q.adjusted(-1, -1, 1, 1), colours);
        Painter.fillRect(q, down ? w->GetPressedBrush() : w->GetHighlightBrush());
    } else {
        if (Selected && Enabled) {
            if (down) DrawThinSunkenEdge(Painter, q, colours);
            else DrawThinRaisedEdge(Painter, q, colours);
        } else {
            FrameRect(Painter, q, Enabled ? QBrush(colours.Light) : colours.Bar);
            // The column left of the button takes the colour of its frame and so closes the gap to
            // the interior.
            Painter.fillRect(QRect(q.left() - 1, q.top(), 1, q.height()), Enabled ? QBrush(colours.Light) : colours.Bar);
        }
        q.adjust(1, 1, -1, -1);
        Painter.fillRect(q, colours.Face);
        // The face is already filled, so only the arrow moves, by one pixel right and down, as on
        // a pressed button.
        if (down) q.translate(1, 1);
    }
    DrawArrow(Painter, q, true, Enabled, IsFlat() && Selected, colours);
}

// ---------------------------------------------------------------- list combo control

TuxBarComboControl::TuxBarComboControl(TuxBarItemLink& ALink) : TCustomuxBarComboControl(ALink) {}

TuxBarCustomCombo* TuxBarComboControl::ListCombo() const { return dynamic_cast<TuxBarCustomCombo*>(Item()); }

void TuxBarComboControl::SetCurItemIndex(int Index) {
    ListSession().SetCurItemIndex(Index);
    // The session picks the text for the index, and the editor then shows it; the change signal
    // finds both equal and stores nothing twice.
    if (EditWindow() != nullptr) EditWindow()->setText(Q(GetEditText()));
    if (TuxBarCustomCombo* c = ListCombo(); c != nullptr && c->EditorHidden) Repaint();
}

void TuxBarComboControl::EditorTextEditedInList() {
    // The session looks up the row for the typed text. With Select set the row is selected;
    // otherwise the list only scrolls it to the top.
    const BarListComboSession::ListFollow f = ListSession().FollowText();
    if (!list_) return;
    if (f.Select) list_->SelectRow(f.Index);
    else list_->ScrollToTop(f.Index);
}

BarDropDownList* TuxBarComboControl::MakeList() {
    TuxBarCustomCombo* combo = ListCombo();
    TCustomuxBarControl* w = Window();
    if (combo == nullptr || w == nullptr) return nullptr;
    auto* list = new BarDropDownList(*combo, &ListSession(), IsFlat());
    list->setFont(w->font());
    // The control draws the rows.
    list->DrawRow = [this](QPainter& p, int index, const QRect& r, bool selected) {
        DrawItem(p, index, r, selected, false);
    };
    const std::weak_ptr<const char> window = w->Lifetime();
    // Hot tracking shows the row in the editor.
    list->SelectionChanged = [this] { SyncEditor(); };
    // The bar window may be gone by the time a release in the list asks for this, so its token is
    // tested first.
    list->Rules().CloseMenus = [w, window] {
        if (!window.expired()) w->HideAll();
    };
    return list;
}

// Draws one row of the list, or the current value inside the link. In the link the background and
// pen set by Paint are used, so no selection colours are applied there.
void TuxBarComboControl::DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) {
    TuxBarCustomCombo* c = ListCombo();
    if (c == nullptr) return;
    const QPalette pal = QApplication::palette();
    if (!InLink) {
        Painter.fillRect(R, Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        Painter.setPen(Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    }
    // With three items, index 1 draws the second, -1 draws the item's own text, which need not be
    // in the list, and 5 draws nothing.
    const auto& items = c->Items();
    const std::string text = Index >= 0 && Index < static_cast<int>(items.size())
                                 ? items[static_cast<std::size_t>(Index)]
                                 : (Index < 0 ? c->Text() : std::string());
    const int top = InLink && IsFlat() ? 2 : 0;
    Painter.drawText(R.adjusted(2, top, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(text));
}

void TuxBarComboControl::PaintInterior(QPainter& Painter, const QRect& Inside, bool) {
    TuxBarCustomCombo* c = ListCombo();
    if (c == nullptr) return;
    // Text being typed may match no row, so it is drawn as text. With a hidden editor the
    // session's current row is drawn, and without focus the item's stored row.
    if (Focused() && !c->EditorHidden) {
        TuxBarEditControl::PaintInterior(Painter, Inside, true);
        return;
    }
    DrawItem(Painter, Focused() ? CurItemIndex() : c->ItemIndex(), Inside, false, true);
}

// ---------------------------------------------------------------- colour combo control

TuxBarColorComboControl::TuxBarColorComboControl(TuxBarItemLink& ALink) : TuxBarComboControl(ALink) {}

TuxBarColorCombo* TuxBarColorComboControl::ColorCombo() const { return dynamic_cast<TuxBarColorCombo*>(Item()); }

// While the button beside the combo is pressed, the control stays drawn as selected even if the
// bar's selection has moved away.
bool TuxBarColorComboControl::DrawSelected() const { return CustomButtonPressed || TuxBarComboControl::DrawSelected(); }

void TuxBarColorComboControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    TuxBarColorCombo* c = ColorCombo();
    // Cleared first, so a button that is no longer shown leaves no old rectangle behind.
    CustomButtonRect = {};
    if (c == nullptr || !c->ShowCustomColorButton()) {
        TuxBarComboControl::Paint(Canvas, R, PaintType);
        return;
    }
    const ColorComboButtonLayout b = ColorComboButton(R, CustomButtonPressed, IsFlat());
    if (!b.Shown) {
        TuxBarComboControl::Paint(Canvas, R, PaintType);
        return;
    }
    // The combo paints itself into a narrower rectangle; the strip to its right, up to the link's
    // edge, belongs to the button.
    TuxBarComboControl::Paint(Canvas, b.Combo, PaintType);
    const TRect cell{b.Combo.Right, R.Top, R.Right, R.Bottom};
    Canvas.Frame(cell, BarBrush::Bar);
    Canvas.Frame({cell.Left, cell.Top + 1, cell.Right, cell.Bottom - 1}, BarBrush::Bar);
    CustomButtonRect = b.Face;
    BarGlyphCellRequest face;
    face.Area = b.Face;
    face.Cell = b.Face;
    // The canvas draws only the face in its pressed, selected or disabled state; the dots are
    // painted over it afterwards.
    face.NoGlyph = true;
    face.Pressed = CustomButtonPressed;
    face.Selected = DrawSelected();
    face.Enabled = GetEnabled();
    face.PaintType = PaintType;
    face.Flat = IsFlat();
    face.Control = this;
    Canvas.GlyphCell(face);
    auto* qt = dynamic_cast<QtBarCanvas*>(&Canvas);
    if (qt == nullptr) return;
    QPainter& p = qt->Painter();
    for (const TRect& d : b.Dots) {
        if (GetEnabled()) {
            p.fillRect(ToQRect(d), qt->Colours().Text);
        } else {
            // The light copy one pixel right and down under the shadow-coloured dot gives the
            // etched look of disabled glyphs.
            if (!IsFlat()) p.fillRect(ToQRect(d).translated(1, 1), qt->Colours().Light);
            p.fillRect(ToQRect(d), qt->Colours().Shadow);
        }
    }
}

// Closes the menus and then opens the item's custom colour handling. Item, link and highlight are
// copied to locals first, because HideAll closes the list and may destroy this control.
void TuxBarColorComboControl::CustomButtonClick() {
    TuxBarColorCombo* c = ColorCombo();
    TCustomuxBarControl* w = Window();
    if (c == nullptr || w == nullptr) return;
    const std::weak_ptr<const char> self = Lifetime();
    // The entry under the open list's highlight seeds the dialog; the menus close while it is open.
    const int highlight = list_ ? list_->Rules().Selected() : -2;
    TuxBarItemLink* link = Link;
    CustomButtonPressed = true;
    Repaint();
    w->HideAll();
    if (!self.expired()) {
        CustomButtonPressed = false;
        Repaint();
    }
    // Set after HideAll, since closing the list resets it; it is put back to -2 once the click has
    // been handled.
    c->ListHighlight = highlight;
    c->CustomButtonClick(!self.expired() ? link : nullptr);
    c->ListHighlight = -2;
}

// Follows the split Paint makes, so a press on the extra button is not taken for one on the
// combo's arrow.
TRect TuxBarColorComboControl::ComboRect() const {
    const TuxBarColorCombo* c = ColorCombo();
    if (c == nullptr || !c->ShowCustomColorButton()) return ItemRect();
    const ColorComboButtonLayout b = ColorComboButton(ItemRect(), false, IsFlat());
    return b.Shown ? b.Combo : ItemRect();
}

void TuxBarColorComboControl::ControlEnter(bool ByMouse) {
    const TuxBarColorCombo* c = ColorCombo();
    const ColorComboButtonLayout b = ColorComboButton(ItemRect(), false, IsFlat());
    const bool custom = c != nullptr && c->ShowCustomColorButton() && b.Shown;
    // A press on the extra button goes to the dialog alone; neither the editor nor the list opens
    // for it.
    if (ByMouse && Parent != nullptr && custom && RectContains(b.Face, Parent->CursorPos())) {
        CustomButtonClick();
        return;
    }
    TuxBarComboControl::ControlEnter(ByMouse);
}

bool TuxBarColorComboControl::EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) {
    // Taken before the rules see it, as they would otherwise treat the key as Enter.
    if (CtrlEnter) {
        CustomButtonClick();
        return true;
    }
    return TuxBarComboControl::EditorKeyPress(Key, Shift, CtrlEnter);
}

void TuxBarColorComboControl::DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) {
    TuxBarColorCombo* c = ColorCombo();
    if (c == nullptr) return;
    const QPalette pal = QApplication::palette();
    const QColor back = InLink ? Painter.brush().color() : (Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    const QColor text = InLink ? Painter.pen().color() : (Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    const ColorComboEntryRects e = ColorComboEntryLayout(*c, Index, ToTRect(R));
    Painter.fillRect(R, InLink ? pal.color(QPalette::Base) : back);
    // The swatch is built from the outside in: a ring in the background colour, a dark ring one
    // pixel further in, then the colour itself.
    if (e.HasSwatch) {
        FrameRect(Painter, ToQRect(e.SwatchCell), InLink ? pal.color(QPalette::Base) : back);
        FrameRect(Painter, ToQRect(e.SwatchCell).adjusted(1, 1, -1, -1), pal.color(QPalette::Dark));
        Painter.fillRect(ToQRect(e.Swatch), ColourOfBarColor(c->ColorOfIndex(Index)));
    }
    Painter.setPen(text);
    // QRect's right edge is inclusive, hence the 1: a row from 0 to 99 with its text at 30 leaves
    // 70 pixels.
    Painter.drawText(QRect(e.TextLeft, R.top(), R.right() - e.TextLeft + 1, R.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(c->EntryText(Index)));
}

// ---------------------------------------------------------------- font-name combo control

void TuxBarFontNameComboControl::BeforeDropDown() {
    auto* f = dynamic_cast<TuxBarFontNameCombo*>(Item());
    if (f == nullptr) return;
    // The faces are asked for once, at the first drop-down.
    if (!f->FontSource) f->FontSource = SystemFontFamilies;
    f->EnsureFontList();
}

void TuxBarFontNameComboControl::DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) {
    auto* f = dynamic_cast<TuxBarFontNameCombo*>(Item());
    // Text that is not in the list has no face to show, and rows with their own measuring are
    // drawn plainly, so both go to the base class.
    if (f == nullptr || Index < 0 || f->OnMeasureItem) {
        TuxBarComboControl::DrawItem(Painter, Index, R, Selected, InLink);
        return;
    }
    const QPalette pal = QApplication::palette();
    if (!InLink) {
        Painter.fillRect(R, Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        Painter.setPen(Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    }
    const QColor pen = Painter.pen().color();
    // The mark: a small "T" box for a scalable face, an outline box for others.
    const BarPoint m = f->MarkPosition(ToTRect(R));
    // Two pixels stay free on each side: a mark 20 wide draws a box 16 wide.
    const QRect mark(m.X + 2, m.Y + 2, f->MarkWidth - 4, f->MarkHeight - 4);
    if (f->IsTrueType(Index)) {
        Painter.fillRect(mark, QColor(0, 0, 128));
        Painter.setPen(Qt::white);
        QFont small = Painter.font();
        // The letter follows the height of the box but never drops below 6 pixels, which also
        // keeps the size above zero.
        small.setPixelSize(std::max(mark.height() - 2, 6));
        small.setBold(true);
        Painter.save();
        Painter.setFont(small);
        Painter.drawText(mark, Qt::AlignCenter, QStringLiteral("T"));
        Painter.restore();
    } else {
        Painter.setPen(pen);
        Painter.drawRect(mark.adjusted(0, 0, -1, -1));
    }
    // Both branches may have changed the pen, so the row's own colour is put back for the name.
    Painter.setPen(pen);
    const std::string& name = f->Items()[static_cast<std::size_t>(Index)];
    QFont face = Painter.font();
    // In the list each name is shown in its own typeface; in the link it keeps the bar's font.
    if (!InLink) face.setFamily(Q(name));
    Painter.save();
    Painter.setFont(face);
    const int left = f->NameLeft(ToTRect(R));
    Painter.drawText(QRect(left, R.top(), R.right() - left + 1, R.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(name));
    Painter.restore();
}

bool QtBarExtDialogs::ExecuteColorDialog(BarColor& Colour) {
    const QColor chosen = QColorDialog::getColor(ColourOfBarColor(Colour), QApplication::activeWindow());
    // A cancelled dialog returns an invalid colour, and Colour then keeps its value.
    if (!chosen.isValid()) return false;
    // The choice is stored as plain red, green and blue, even when the dialog started from a
    // system colour.
    Colour = BarColorOf(chosen);
    return true;
}

bool QtBarExtDialogs::ExecuteFontDialog(std::string& FontName) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, QFont(Q(FontName)), QApplication::activeWindow());
    // Only the family is taken over; size and style picked in the dialog are dropped, and
    // cancelling leaves FontName as it was.
    if (ok) FontName = R(f.family());
    return ok;
}

std::vector<BarFontFamily> SystemFontFamilies() {
    std::vector<BarFontFamily> out;
    const QStringList families = QFontDatabase::families();
    out.reserve(static_cast<std::size_t>(families.size()));
    // Each family carries a flag for whether the system can scale it, next to its converted name.
    for (const QString& f : families) out.push_back({R(f), QFontDatabase::isScalable(f)});
    return out;
}

// ---------------------------------------------------------------- registration

void RegisterEditControls(BarLibrary& Library) {
    Library.RegisterControlMaker("TuxBarEditControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarEditControl>(Link); });
    Library.RegisterControlMaker("TCustomuxBarComboControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TCustomuxBarComboControl>(Link);
    });
    // The return type is spelled out because the two branches return pointers to different
    // classes.
    Library.RegisterControlMaker("TuxBarComboControl", [](TuxBarItemLink& Link) -> std::unique_ptr<TuxBarItemControl> {
        // Font-name combos use the same registered name as other list combos, so the item's type
        // decides which control is made.
        if (dynamic_cast<TuxBarFontNameCombo*>(Link.Item()) != nullptr)
            return std::make_unique<TuxBarFontNameComboControl>(Link);
        return std::make_unique<TuxBarComboControl>(Link);
    });
    Library.RegisterControlMaker("TuxBarColorComboControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarColorComboControl>(Link);
    });
}

}  // namespace qv
