#include "ui/document/ExportAdditionalScansDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/Cp1252.h"
#include "ui/common/QtText.h"

namespace qv {

TfrmExportAdditionalScans::TfrmExportAdditionalScans(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Export Additional Scans"));
    lblFolder_ = new QLabel(this);
    lblFormat_ = new QLabel(this);
    clbAdditionalScans_ = new QListWidget(this);
    clbAdditionalScans_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clbAdditionalScans_->installEventFilter(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Export checked scans to folder: "), this), 0, 0);
    grid->addWidget(lblFolder_, 0, 1);
    grid->addWidget(new QLabel(tr("Export checked scans as: "), this), 1, 0);
    grid->addWidget(lblFormat_, 1, 1);
    grid->addWidget(clbAdditionalScans_, 2, 0, 1, 2);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* toggle = new QPushButton(tr(" &Toggle Selection"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(toggle);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    grid->addLayout(row, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(toggle, &QPushButton::clicked, this, [this] { cmdToggleClick(); });
    resize(420, 320);
}

void TfrmExportAdditionalScans::SetFolder(const QString& Folder) { lblFolder_->setText(Folder); }
void TfrmExportAdditionalScans::SetFormat(const QString& Format) { lblFormat_->setText(Format); }

void TfrmExportAdditionalScans::SetScanNames(const std::vector<std::string>& Names) {
    clbAdditionalScans_->clear();
    for (const std::string& name : Names) {
        auto* item = new QListWidgetItem(Q(name), clbAdditionalScans_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

std::vector<int> TfrmExportAdditionalScans::CheckedIndexes() const {
    std::vector<int> checked;
    for (int i = 0; i < clbAdditionalScans_->count(); ++i)
        if (clbAdditionalScans_->item(i)->checkState() == Qt::Checked) checked.push_back(i);
    return checked;
}

void TfrmExportAdditionalScans::cmdToggleClick() {
    for (int i = 0; i < clbAdditionalScans_->count(); ++i) {
        QListWidgetItem* item = clbAdditionalScans_->item(i);
        if (item->isSelected())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

bool TfrmExportAdditionalScans::eventFilter(QObject* watched, QEvent* event) {
    // Space inverts every selected item once, and the focused item when it is not selected.
    if (watched == clbAdditionalScans_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        QListWidgetItem* item = clbAdditionalScans_->currentItem();
        if (item != nullptr && !item->isSelected())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        cmdToggleClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qv
