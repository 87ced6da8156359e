/*
 * Lets the user check, uncheck and reorder legend entries, with the edits held in rules_ until the
 * caller takes them after OK. The buttons change rules_, and ShowEntries rebuilds the list from
 * it; a check mark clicked or a row dragged in the list goes the other way, through ReadList. The
 * filling_ flag keeps a rebuild from being read back as an edit by the user.
 */
#include "ui/document/LegendItemsDialog.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "ui/common/QtText.h"

namespace qv {

LegendItemsDialog::LegendItemsDialog(const TOptional& Options, bool PatternView, QWidget* parent) : QDialog(parent) {
    setWindowTitle(PatternView ? QStringLiteral("Set Legend Items Pattern View") : QStringLiteral("Set Legend Items Scan View"));
    auto* layout = new QGridLayout(this);
    list_ = new QListWidget(this);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    up_ = new QPushButton(QStringLiteral("Move &Up"), this);
    down_ = new QPushButton(QStringLiteral("Move &Down"), this);
    show_ = new QPushButton(QStringLiteral("&Show"), this);
    hide_ = new QPushButton(QStringLiteral("&Hide"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    layout->addWidget(list_, 0, 0, 7, 1);
    layout->addWidget(up_, 0, 1);
    layout->addWidget(down_, 1, 1);
    layout->addWidget(show_, 2, 1);
    layout->addWidget(hide_, 3, 1);
    layout->setRowStretch(4, 1);
    layout->addWidget(ok, 5, 1);
    layout->addWidget(cancel, 6, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(up_, &QPushButton::clicked, this, [this] {
        rules_.MoveUp();
        ShowEntries();
    });
    connect(down_, &QPushButton::clicked, this, [this] {
        rules_.MoveDown();
        ShowEntries();
    });
    connect(show_, &QPushButton::clicked, this, [this] {
        rules_.SetChecked(true);
        ShowEntries();
    });
    connect(hide_, &QPushButton::clicked, this, [this] {
        rules_.SetChecked(false);
        ShowEntries();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // ShowEntries moves the current row itself while it fills; only a row the user picks may
        // change rules_.Selected.
        if (filling_) return;
        rules_.Selected = row;
        UpdateButtons();
    });
    connect(list_, &QListWidget::itemChanged, this, [this] {
        if (!filling_) ReadList();
    });
    // A drop has moved a row: the list order becomes the rules' order.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // The read waits for the event loop, so that the list has finished the move before its
        // rows and current item are read.
        if (!filling_) QTimer::singleShot(0, this, [this] { ReadList(); });
    });
    rules_.Show(Options, PatternView);
    ShowEntries();
}

// Rebuilds the list from rules_. The row signal is ignored while filling_ is set, so the buttons
// are updated here explicitly.
void LegendItemsDialog::ShowEntries() {
    filling_ = true;
    list_->clear();
    for (const TLegendItemsRules::Entry& e : rules_.Entries) {
        auto* item = new QListWidgetItem(Q(e.Name), list_);
        // Without Qt::ItemIsDropEnabled a dragged row lands between rows and not on one, where the
        // drop could overwrite that entry.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(e.Checked ? Qt::Checked : Qt::Unchecked);
    }
    list_->setCurrentRow(rules_.Selected);
    filling_ = false;
    UpdateButtons();
}

void LegendItemsDialog::ReadList() {
    // The entries are built anew below, so the selection is carried over by name and not by row;
    // with equal names the last match wins.
    const std::string selected = list_->currentItem() ? R(list_->currentItem()->text()) : std::string();
    rules_.Entries.clear();
    rules_.Selected = -1;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        rules_.Entries.push_back({R(item->text()), item->checkState() == Qt::Checked});
        if (rules_.Entries.back().Name == selected) rules_.Selected = i;
    }
    UpdateButtons();
}

void LegendItemsDialog::UpdateButtons() {
    up_->setEnabled(rules_.CanMoveUp());
    down_->setEnabled(rules_.CanMoveDown());
    show_->setEnabled(rules_.CanShow());
    hide_->setEnabled(rules_.CanHide());
}

bool EditLegendItems(QWidget* Parent, bool PatternView, TOptional& Options) {
    LegendItemsDialog dialog(Options, PatternView, Parent);
    // Cancel returns before TakeResult, so Options stays as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.TakeResult(Options);
    return true;
}

}  // namespace qv
