#include "ui/document/ManualRangesDialog.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "ui/controls/NumEdit.h"

namespace qv {

ManualRangesDialog::ManualRangesDialog(ManualRangesForm& Form, QWidget* parent) : QDialog(parent), form_(Form) {
    setWindowTitle(QString::fromStdString(ManualRangesForm::Caption()));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        edits_[i] = new TRealEdit(this);
        edits_[i]->SetFormatString(i < 2 ? QStringLiteral("%1.4f") : QStringLiteral("%1.2f"));
        edits_[i]->installEventFilter(this);
        labels_[i] = new QLabel(this);
        labels_[i]->setBuddy(edits_[i]);
        fields->addRow(labels_[i], edits_[i]);
    }
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    apply_ = new QPushButton(QStringLiteral("&Apply"), this);
    apply_->setDefault(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    lastRange_ = new QPushButton(QStringLiteral("&Get Previous Range"), this);
    buttons->addWidget(lastRange_);
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply_, &QPushButton::clicked, this, &ManualRangesDialog::Apply);
    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lastRange_, &QPushButton::clicked, this, &ManualRangesDialog::GetPreviousRange);
    form_.Show();
    ShowForm();
}

QString ManualRangesDialog::LabelText(int i) const { return labels_[i]->text(); }

void ManualRangesDialog::ShowForm() {
    const std::string* texts[] = {&form_.StartLabel, &form_.EndLabel, &form_.MinLabel, &form_.MaxLabel};
    for (int i = 0; i < 4; ++i) labels_[i]->setText(QString::fromStdString(Cp1252ToUtf8(*texts[i])));
    for (int i = 0; i < 2; ++i) {
        edits_[i]->SetMinValue(form_.PositionEditMin);
        edits_[i]->SetMaxValue(form_.PositionEditMax);
    }
    for (int i = 2; i < 4; ++i) {
        edits_[i]->SetMinValue(ManualRangesForm::kIntensityEditMin);
        edits_[i]->SetMaxValue(ManualRangesForm::kIntensityEditMax);
        edits_[i]->setEnabled(form_.IntensityEnabled);
        QPalette palette = edits_[i]->palette();
        palette.setColor(QPalette::Base, palette.color(form_.IntensityEnabled ? QPalette::Base : QPalette::Button));
        edits_[i]->setPalette(palette);
    }
    WriteEdits();
    // Leaving an edit clamps a value beyond its limits, in the warning colour.
    for (TRealEdit* edit : edits_) edit->SetValidate(true);
}

void ManualRangesDialog::ReadEdits() {
    form_.StartEdit = static_cast<double>(edits_[0]->Value());
    form_.EndEdit = static_cast<double>(edits_[1]->Value());
    form_.MinEdit = static_cast<double>(edits_[2]->Value());
    form_.MaxEdit = static_cast<double>(edits_[3]->Value());
}

void ManualRangesDialog::WriteEdits() {
    edits_[0]->SetValue(form_.StartEdit);
    edits_[1]->SetValue(form_.EndEdit);
    edits_[2]->SetValue(form_.MinEdit);
    edits_[3]->SetValue(form_.MaxEdit);
    lastRange_->setEnabled(form_.LastRangeEnabled);
}

void ManualRangesDialog::Apply() {
    ReadEdits();
    form_.Apply();
    WriteEdits();
}

void ManualRangesDialog::GetPreviousRange() {
    form_.GetPreviousRange();
    WriteEdits();
}

bool ManualRangesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (TRealEdit* edit : edits_)
                if (watched == edit) {
                    apply_->setFocus();
                    Apply();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qv
