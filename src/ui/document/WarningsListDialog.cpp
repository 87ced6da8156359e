#include "ui/document/WarningsListDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/QtText.h"
#include "core/Cp1252.h"

namespace qv {

TfrmWarningsList::TfrmWarningsList(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Warning"));
    lblExplanation_ = new QLabel(this);
    lblExplanation_->setWordWrap(true);
    lblExplanation_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    memWarnings_ = new QPlainTextEdit(this);
    memWarnings_->setReadOnly(true);
    memWarnings_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memWarnings_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExplanation_);
    layout->addWidget(memWarnings_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    row->addStretch();
    layout->addLayout(row);
    resize(420, 300);
}

void TfrmWarningsList::FormShow() {
    // Record texts may hold CR LF line breaks; the label shows them as line breaks.
    QString explanation = Q(Explanation);
    explanation.replace("\r\n", "\n").replace('\r', '\n');
    lblExplanation_->setText(explanation);
    QStringList lines;
    for (const std::string& item : Items) lines << Q(item);
    memWarnings_->setPlainText(lines.join('\n'));
    layout()->activate();
}

QString TfrmWarningsList::ExplanationText() const { return lblExplanation_->text(); }
QString TfrmWarningsList::ItemsText() const { return memWarnings_->toPlainText(); }

void TfrmWarningsList::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

}  // namespace qv
