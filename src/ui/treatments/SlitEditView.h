#pragma once
// Shows the text of a slit edit model in its line edit, leaving the edit alone (and its cursor
// where it stands) when the text is already there; and the number edits of the treatment dialogs,
// which take only what a number can hold and clamp to their limits as they are left.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include <QLineEdit>
#include <QSignalBlocker>

#include "core/NumberText.h"
#include "treatments/SlitConversionForms.h"
#include "ui/common/QtText.h"
#include "ui/controls/NumEdit.h"

namespace qv {

inline void Show(QLineEdit* edit, const SlitEdit& model) {
    const QString text = Q(model.Text);
    if (edit->text() != text) edit->setText(text);
}

// A read-only display of a scan value: no frame, the button-face colour, not a tab stop.
inline QLineEdit* Display(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

template <class Edit>
Edit* RealEdit(QWidget* parent, const char* name, double minimum, double maximum, const char* format) {
    auto* edit = new Edit(parent);
    edit->setObjectName(name);
    edit->SetMinValue(minimum);
    edit->SetMaxValue(maximum);
    edit->SetFormatString(QString::fromLatin1(format));
    edit->SetValidate(true);
    return edit;
}

// The value of a number edit as the dialog logic reads it (locale-free): every digit a double
// needs to read back as the same number, so that the logic rounds the very number the edit shows.
// (Cut to fewer decimals, a value with hidden decimals could land on the halfway point between two
// shown values and round to the other one.)
inline std::string Typed(const TRealEdit* edit) {
    char text[1100];  // the longest fixed-point double
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(edit->Value()), std::chars_format::fixed);
    return end.ec == std::errc() ? std::string(text, end.ptr) : FormatFixed(edit->Value(), 6);
}

inline void Show(TRealEdit* edit, const SlitEdit& model) {
    if (edit->hasFocus()) return;  // never overwrite what the user is typing
    const QSignalBlocker block(edit);
    // A number typed beyond the limits that the dialog took as the nearer limit stays as typed
    // here: the edit clamps it itself as it is left, in the warning colour and with a beep.
    const bool clampsToModel = model.Value && !edit->text().isEmpty() && edit->OutOfRange() &&
                               std::abs(static_cast<double>(std::clamp(edit->Value(), edit->MinValue(), edit->MaxValue())) -
                                        *model.Value) <= 1e-9 * std::max(1.0, std::abs(*model.Value));
    // A field that already shows the value is left alone, so that the warning colour of a number
    // clamped as it was left stays while the other fields change.
    const bool showsModel = model.Value && !edit->text().isEmpty() && !edit->OutOfRange() &&
                            std::abs(static_cast<double>(edit->Value()) - *model.Value) <=
                                1e-9 * std::max(1.0, std::abs(*model.Value));
    if (model.Value && !clampsToModel && !showsModel) edit->SetValue(*model.Value);
    else if (!model.Value) edit->setText(Q(model.Text));
    edit->setEnabled(model.Enabled);
}

}  // namespace qv
