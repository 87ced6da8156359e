#include "ui/document/CifSelectDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/common/QtText.h"
#include "core/Cp1252.h"
#include "ui/controls/Guarded.h"

namespace qv {

TfrmCifSelect::TfrmCifSelect(QWidget* owner, CifBlockSelection& Selection) : QDialog(owner), selection_(Selection) {
    StringGrid1_ = new QTableWidget(this);
    StringGrid1_->setColumnCount(CifBlockSelection::kColumnCount);
    StringGrid1_->verticalHeader()->hide();
    StringGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    int width = 0;
    for (int c = 0; c < CifBlockSelection::kColumnCount; ++c) {
        StringGrid1_->setHorizontalHeaderItem(c, new QTableWidgetItem(Q(selection_.Cell(c, 0))));
        StringGrid1_->setColumnWidth(c, CifBlockSelection::kColumnWidths[static_cast<std::size_t>(c)]);
        width += CifBlockSelection::kColumnWidths[static_cast<std::size_t>(c)];
    }
    connect(StringGrid1_, &QTableWidget::cellClicked, this, Guarded([this] {
                StringGrid1Click(StringGrid1_->currentRow() + 1);
            }));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    resize(width + 40, 300);
}

void TfrmCifSelect::FormShow() {
    setWindowTitle(Q(selection_.Caption()));
    selection_.CheckPhaseCount();
    // Row 0 of the selection is the header; the table's rows are the selection's rows 1 .. n.
    const int rows = selection_.RowCount() - 1;
    StringGrid1_->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < CifBlockSelection::kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(Q(selection_.Cell(c, r + 1)));
            if (c <= 1) item->setTextAlignment(Qt::AlignCenter);
            StringGrid1_->setItem(r, c, item);
        }
}

void TfrmCifSelect::StringGrid1Click(int Row) {
    selection_.Click(Row);
    if (Row >= 1 && Row <= StringGrid1_->rowCount())
        StringGrid1_->item(Row - 1, 1)->setText(Q(selection_.Cell(1, Row)));
}

void TfrmCifSelect::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

CifSelectDialog TfrmCifSelect::Runner(QWidget* owner) {
    return [owner](CifBlockSelection& Selection) {
        TfrmCifSelect dialog(owner, Selection);
        return dialog.exec() == QDialog::Accepted;
    };
}

}  // namespace qv
