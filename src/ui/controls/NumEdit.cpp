#include "ui/controls/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>

#include <cmath>
#include <type_traits>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "ui/common/ContextMenu.h"
#include "ui/controls/Beep.h"

namespace qv {

namespace {

std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }
char Latin1(QChar c) { return c.unicode() < 256 ? static_cast<char>(c.unicode()) : '\x7F'; }

}  // namespace

// ---- TCommonEdit -----------------------------------------------------------------------------

TCommonEdit::TCommonEdit(QWidget* parent) : QLineEdit(parent) {
    setDragEnabled(false);
    setAcceptDrops(false);  // dropped text would bypass the key filter
    setAttribute(Qt::WA_InputMethodEnabled, false);
    SetFontColor(colorNormal_);
}

void TCommonEdit::SetValidate(bool value) {
    validate_ = value;
    ReformatSetting();
}

void TCommonEdit::SetFormatString(const QString& value) {
    formatString_ = value;
    ReformatSetting();
}

void TCommonEdit::ReformatSetting() {
    // A field not on screen is being set up: its text follows the new limits or format without a
    // beep or the warning colour, since nobody typed anything (a minimum of 0.02 would otherwise
    // greet the user in red when the dialog opens).
    settingUp_ = !isVisible();
    Reformat();
    settingUp_ = false;
}

void TCommonEdit::SetColorNormal(const QColor& value) {
    colorNormal_ = value;
    SetFontColor(value);
}

QColor TCommonEdit::FontColor() const { return palette().color(QPalette::Text); }

void TCommonEdit::SetFontColor(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

QChar TCommonEdit::DecimalSeparator() const {
    const QString point = locale().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

KeyAction TCommonEdit::GetKeyAction(QChar) { return KeyAction::Reject; }

bool TCommonEdit::IsTextValid(const QString&) { return true; }

EditSelection TCommonEdit::Selection() const {
    if (hasSelectedText()) return {selectionStart(), static_cast<int>(selectedText().size())};
    return {cursorPosition(), 0};
}

bool TCommonEdit::CanAcceptKey(QChar key) {
    switch (GetKeyAction(key)) {
    case KeyAction::Insert:
        return IsTextValid(QString::fromLatin1(CandidateInsert(Latin1(text()), Selection(), std::string(1, Latin1(key)))));
    case KeyAction::Delete:
        return IsTextValid(QString::fromLatin1(CandidateBackspace(Latin1(text()), Selection())));
    case KeyAction::Reject:
        break;
    }
    Beep();
    return false;
}

void TCommonEdit::ReportClamp(ClampSide side) {
    SetFontColor(colorNormal_);
    if (side == ClampSide::None || settingUp_) return;
    SetFontColor(colorWarning_);
    Beep();
    if (side == ClampSide::Underflow) emit Underflow();
    else emit Overflow();
}

bool TCommonEdit::PasteChecked() {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) {
        ShowMessage(ResText(Res::NoTextOnClipboard));
        return true;
    }
    // Judged on the text the paste leaves: the clipboard text in place of the selection.
    if (!IsTextValid(QString::fromLatin1(CandidateInsert(Latin1(text()), Selection(), Latin1(clip))))) return false;
    insert(clip);
    return true;
}

bool TCommonEdit::CutChecked() {
    if (!hasSelectedText()) return true;
    if (!IsTextValid(QString::fromLatin1(CandidateInsert(Latin1(text()), Selection(), "")))) return false;
    cut();
    return true;
}

void TCommonEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (hasSelectedText()) QApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (isReadOnly()) return;
        if (!PasteChecked()) Beep();  // the paste is refused like any rejected key
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (!isReadOnly()) CutChecked();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (!IsTextValid(QString::fromLatin1(CandidateDelete(Latin1(text()), Selection())))) return;
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine)) {
        // Judged on the text it leaves, as a deleted character is: "12E5" less its first word
        // is no number.
        if (isReadOnly()) return;
        if (!IsTextValid(TextAfterDeletion(event))) {
            Beep();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly()) {
        // Enter finishes the edit as leaving does: normalised and clamped before anyone hears of
        // it. A value that had to be clamped keeps the key, so that the dialog's default button
        // waits for a second press on the value now in sight.
        const bool clamps = OutOfRange();
        ReformatTyped();
        QLineEdit::keyPressEvent(event);
        if (clamps) event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        if (!isReadOnly() && !CanAcceptKey(QChar(8))) return;
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (isReadOnly()) return;
        if (!CanAcceptKey(typed.at(0))) return;
    }
    QLineEdit::keyPressEvent(event);
}

QString TCommonEdit::TextAfterDeletion(QKeyEvent* event) const {
    // The line edit's own word rules, run on a copy of the text, caret and selection.
    QLineEdit scratch;
    scratch.setText(text());
    if (hasSelectedText()) scratch.setSelection(selectionStart(), static_cast<int>(selectedText().size()));
    else scratch.setCursorPosition(cursorPosition());
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QApplication::sendEvent(&scratch, &copy);
    return scratch.text();
}

void TCommonEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (autoSelect_ && event->reason() != Qt::MouseFocusReason) selectAll();
    SetFontColor(colorNormal_);
}

void TCommonEdit::ReformatTyped() {
    // Rewriting the text is no edit of the user's: whoever asks whether the user typed still
    // hears so.
    const bool modified = isModified();
    Reformat();
    setModified(modified);
}

void TCommonEdit::focusOutEvent(QFocusEvent* event) {
    // The text is normalised and clamped before the line edit reports the finished edit, so that
    // every listener reads the value the field shows. Only the edit's own context menu keeps the
    // text as typed (the user is still at it).
    const QWidget* popup = QApplication::activePopupWidget();
    if (event->reason() != Qt::PopupFocusReason || !(popup && popup->parentWidget() == this)) ReformatTyped();
    QLineEdit::focusOutEvent(event);
}

void TCommonEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The standard menu, with Paste and Cut going through the key filter's checks.
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut")) {
            const bool paste = name == QLatin1String("edit-paste");
            action->disconnect();
            action->setEnabled(ContextPasteAllowed() && (paste || hasSelectedText()));
            connect(action, &QAction::triggered, this, [this, paste] {
                if (paste) {
                    if (!PasteChecked()) Beep();
                } else {
                    CutChecked();
                }
            });
        } else if (name == QLatin1String("edit-delete") || name == QLatin1String("edit-undo") ||
                   name == QLatin1String("edit-redo")) {
            action->setVisible(false);  // they would change the text past the filter
        }
    }
    RunContextMenu(menu, event->globalPos());
}

KeyAction TCommonEdit::KindKeyAction(NumberKind kind, QChar key) const {
    return qv::GetKeyAction(kind, Latin1(key), Latin1(DecimalSeparator()));
}

bool TCommonEdit::KindTextValid(NumberKind kind, const QString& candidate) const {
    return qv::IsTextValid(kind, Latin1(candidate), Latin1(DecimalSeparator()));
}

template <class T>
void TCommonEdit::WriteClamped(T value, T minValue, T maxValue) {
    const Clamped<T> c = ClampValue(value, Validate(), minValue, maxValue);
    ReportClamp(c.side);
    if constexpr (std::is_floating_point_v<T>)
        setText(QString::fromLatin1(FormatNumber(Latin1(FormatString()), static_cast<long double>(c.value), Latin1(DecimalSeparator()))));
    else
        setText(QString::fromLatin1(FormatNumber(Latin1(FormatString()), static_cast<std::int64_t>(c.value), Latin1(DecimalSeparator()))));
}

// ---- TRealEdit -------------------------------------------------------------------------------

TRealEdit::TRealEdit(QWidget* parent) : TCommonEdit(parent) { SetFormatString(QStringLiteral("%g")); }

long double TRealEdit::Value() const {
    if (!writtenText_.isNull() && text() == writtenText_) return writtenValue_;
    return RealTextValue(Latin1(text()), Latin1(DecimalSeparator()), min_);
}

namespace {
// The limits come as doubles (0.001), the values as long doubles read from the text or as Singles
// of a parameter set (0.02 stored as 0.0199999996): the same number in a narrower type lies a hair
// beside the limit and is that limit, not beyond it. A hair is the rounding of a Single.
bool IsLimit(long double value, long double limit) {
    if (static_cast<double>(value) == static_cast<double>(limit)) return true;
    return limit != 0 && std::isfinite(limit) && std::fabs(value - limit) <= std::ldexp(std::fabs(limit), -24);
}
}  // namespace

void TRealEdit::SetValue(long double value) {
    if (IsLimit(value, min_)) value = min_;
    else if (IsLimit(value, max_)) value = max_;
    // Recorded before the text changes: whoever hears of the change reads the value written.
    writtenValue_ = ClampValue(value, Validate(), min_, max_).value;
    writtenText_ = QString::fromLatin1(FormatNumber(Latin1(FormatString()), writtenValue_, Latin1(DecimalSeparator())));
    WriteClamped(value, min_, max_);
}

bool TRealEdit::OutOfRange() const {
    const double value = static_cast<double>(Value());
    return Validate() && (value < static_cast<double>(min_) || value > static_cast<double>(max_));
}

KeyAction TRealEdit::GetKeyAction(QChar key) { return KindKeyAction(NumberKind::Real, key); }

bool TRealEdit::IsTextValid(const QString& candidate) { return KindTextValid(NumberKind::Real, candidate); }

void TRealEdit::keyPressEvent(QKeyEvent* event) {
    // The character case is upper: a typed "e" shows as "E".
    if (event->text() == QLatin1String("e") && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QKeyEvent upper(event->type(), Qt::Key_E, event->modifiers() | Qt::ShiftModifier, QStringLiteral("E"),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        TCommonEdit::keyPressEvent(&upper);
        return;
    }
    TCommonEdit::keyPressEvent(event);
}

// ---- TIntegerEdit ----------------------------------------------------------------------------

TIntegerEdit::TIntegerEdit(QWidget* parent) : TCommonEdit(parent) { SetFormatString(QStringLiteral("%d")); }

std::int32_t TIntegerEdit::Value() const { return IntegerTextValue(Latin1(text()), min_); }

void TIntegerEdit::SetValue(std::int32_t value) { WriteClamped(value, min_, max_); }

KeyAction TIntegerEdit::GetKeyAction(QChar key) { return KindKeyAction(NumberKind::Integer, key); }

bool TIntegerEdit::IsTextValid(const QString& candidate) { return KindTextValid(NumberKind::Integer, candidate); }

// ---- TCardinalEdit ---------------------------------------------------------------------------

TCardinalEdit::TCardinalEdit(QWidget* parent) : TCommonEdit(parent) { SetFormatString(QStringLiteral("%u")); }

std::uint32_t TCardinalEdit::Value() const { return CardinalTextValue(Latin1(text()), min_); }

void TCardinalEdit::SetValue(std::uint32_t value) { WriteClamped(value, min_, max_); }

KeyAction TCardinalEdit::GetKeyAction(QChar key) { return KindKeyAction(NumberKind::Cardinal, key); }

bool TCardinalEdit::IsTextValid(const QString& candidate) { return KindTextValid(NumberKind::Cardinal, candidate); }

bool ClampOutOfRangeFields(QWidget& Root) {
    bool clamped = false;
    for (TCommonEdit* edit : Root.findChildren<TCommonEdit*>()) {
        if (!edit->isEnabled() || edit->isReadOnly() || !edit->OutOfRange()) continue;
        edit->Reformat();
        clamped = true;
    }
    return clamped;
}

}  // namespace qv
