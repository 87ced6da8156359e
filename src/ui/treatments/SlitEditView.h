#pragma once
// Shows the text of a slit edit model in its line edit, leaving the edit alone (and its cursor
// where it stands) when the text is already there.
#include <QLineEdit>

#include "treatments/SlitConversionForms.h"
#include "ui/common/QtText.h"

namespace qv {

inline void Show(QLineEdit* edit, const SlitEdit& model) {
    const QString text = Q(model.Text);
    if (edit->text() != text) edit->setText(text);
}

}  // namespace qv
