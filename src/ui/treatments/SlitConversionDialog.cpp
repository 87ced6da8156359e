#include "ui/treatments/SlitConversionDialog.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"
#include "ui/controls/Beep.h"

namespace qv {

SlitConversionDialog::SlitConversionDialog(TfrmSlitConversion& Form) : TreatmentDialog(Form), slitForm_(Form) {}

SlitConversionDialog::SlitConversionDialog(TfrmConvertADSToFDS& Form)
    : SlitConversionDialog(static_cast<TfrmSlitConversion&>(Form)) {
    AddRow("redSampleLength", ResText(Res::SlitIrradiatedLengthReadOnly).c_str(), Form.SampleLength);
    AddRow("redGonioRadius", ResText(Res::SlitGonioRadius).c_str(), Form.GonioRadius);
    AddTargetsCaption();
    AddTarget("redFixedSlitSize", ResText(Res::SlitFixedSize).c_str(), Form.FixedSlitSize, SlitField::SlitSize);
    AddTarget("redFixedSlitSizemm", ResText(Res::SlitFixedSizeMm).c_str(), Form.FixedSlitSizeMm,
              SlitField::SlitWidth);
    AddTarget("redCrossoverPoint", ResText(Res::SlitCrossover).c_str(), Form.CrossoverPoint, SlitField::Crossover);
}

SlitConversionDialog::SlitConversionDialog(TfrmConvertFDSToADS& Form)
    : SlitConversionDialog(static_cast<TfrmSlitConversion&>(Form)) {
    AddRow("redFixedSlitSize", ResText(Res::SlitSizeReadOnly).c_str(), Form.FixedSlitSize);
    AddRow("redFixedSlitSizemm", ResText(Res::SlitSizeMmReadOnly).c_str(), Form.FixedSlitSizeMm);
    AddRow("redGonioRadius", ResText(Res::SlitGonioRadius).c_str(), Form.GonioRadius);
    AddTargetsCaption();
    AddTarget("redSampleLength", ResText(Res::SlitIrradiatedLength).c_str(), Form.SampleLength,
              SlitField::SampleLength);
    AddTarget("redCrossoverPoint", ResText(Res::SlitCrossover).c_str(), Form.CrossoverPoint, SlitField::Crossover);
}

SlitConversionDialog::~SlitConversionDialog() {
    for (const Row& row : rows_) row.edit->removeEventFilter(this);
}

void SlitConversionDialog::AddRow(const char* name, const char* caption, SlitEdit& model) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    auto* row = new QFormLayout;
    row->addRow(new QLabel(Q(caption).remove('&'), this), edit);
    MainLayout()->addLayout(row);
    rows_.push_back({edit, &model, false, SlitField::SlitSize});
}

void SlitConversionDialog::AddTargetsCaption() {
    auto* label = new QLabel(Q(ResText(Res::SlitTargets)), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    MainLayout()->addWidget(label);
}

void SlitConversionDialog::AddTarget(const char* name, const char* caption, SlitEdit& model, SlitField field) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    auto* label = new QLabel(Q(caption), this);
    label->setBuddy(edit);
    auto* row = new QFormLayout;
    row->addRow(label, edit);
    MainLayout()->addLayout(row);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { slitForm_.EditTyped(field, Utf8ToCp1252(text.toStdString())); });
    rows_.push_back({edit, &model, true, field});
}

bool SlitConversionDialog::eventFilter(QObject* watched, QEvent* event) {
    for (const Row& row : rows_) {
        if (row.edit != watched || !row.typed) continue;
        if (event->type() == QEvent::FocusIn) slitForm_.EnterEdit(row.field);
        else if (event->type() == QEvent::FocusOut && slitForm_.LeaveEdit(row.field)) Beep();
    }
    return TreatmentDialog::eventFilter(watched, event);
}

void SlitConversionDialog::RefreshControls() {
    for (const Row& row : rows_) {
        const QString text = Q(row.model->Text);
        if (row.edit->text() != text) row.edit->setText(text);
        row.edit->setEnabled(row.model->Enabled);
        // A value clamped into the edit's range shows in the warning colour, as a number edit does.
        QPalette palette = row.edit->palette();
        const QColor colour = row.model->Clamped ? QColor(Qt::red) : QApplication::palette(row.edit).color(QPalette::Text);
        if (palette.color(QPalette::Text) != colour) {
            palette.setColor(QPalette::Text, colour);
            row.edit->setPalette(palette);
        }
    }
}

}  // namespace qv
