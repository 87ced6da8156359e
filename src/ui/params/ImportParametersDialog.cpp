/*
 * Shows the two sides of TParameterImport as trees and turns clicks and drops into calls on that
 * model. The nodes hold indices into the model's records, so sorting the trees does not lose the
 * way back. After a change the trees are refilled from the model by FillTree instead of being
 * patched. Choosing a file fills the left tree, adding moves sets within the model, and Commit is
 * called only on OK. The constructor leaves both trees empty; ReadCurrentParameterSets fills the
 * right one.
 */
#include "ui/params/ImportParametersDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/common/QtText.h"
#include "core/Cp1252.h"
#include "core/Product.h"
#include "ui/controls/Guarded.h"

namespace qv {

namespace {

// Position of the record in its side's vector, set on root and set nodes alike. kStatusRole is the
// position in that record's Statuses and is set on set nodes only, so read it only from a node
// that has a parent.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kStatusRole = Qt::UserRole + 1;

// The right tree: accepts drops only from the left tree while a set node is selected there.
class TCurrentTree final : public QTreeWidget {
public:
    // The source tree is not owned and is consulted during each drag, so it must exist before this
    // tree and stay alive as long as drags can arrive.
    TCurrentTree(QWidget* parent, QTreeWidget* source, std::function<void()> onDrop)
        : QTreeWidget(parent), source_(source), onDrop_(std::move(onDrop)) {
        setAcceptDrops(true);
        setDropIndicatorShown(false);
    }

protected:
    // event->source() is null for a drag from another application, so such drags are refused. A
    // node without a parent is a function's root, not a set, and is refused as well.
    bool Acceptable(const QDropEvent* event) const {
        const QTreeWidgetItem* item = source_->currentItem();
        return event->source() == source_ && item != nullptr && item->parent() != nullptr;
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (Acceptable(event)) event->acceptProposedAction();
        else event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (Acceptable(event)) event->acceptProposedAction();
        else event->ignore();
    }
    // The base class is deliberately not called: Qt would insert copies of the dragged nodes
    // itself, while here onDrop_ changes the model and the trees are refilled from it. The dropped
    // data is not read, since the callback works on the left tree's current item.
    void dropEvent(QDropEvent* event) override {
        if (!Acceptable(event)) return;
        event->acceptProposedAction();
        onDrop_();
    }

private:
    QTreeWidget* source_;
    std::function<void()> onDrop_;
};

void SetUpTree(QTreeWidget* tree) {
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIconSize(QSize(16, 16));
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The visible order is by caption and can differ from the order of the records, which is why
    // nodes carry their indices.
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
}

// The two pictures of a set node: the set icon for a set that may be imported, and the same
// greyed and struck through in red for one that may not.
QIcon SetImportIcon(const QStyle* style, bool Importable) {
    const QIcon set = style->standardIcon(QStyle::SP_FileIcon);
    if (Importable) return set;
    QPixmap pixmap = set.pixmap(QSize(16, 16), QIcon::Disabled);
    // A style may deliver no file icon. Painting needs a real pixmap, so an empty transparent one
    // takes its place and the red cross alone marks the set.
    if (pixmap.isNull()) {
        pixmap = QPixmap(16, 16);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 0, 0), 2));
    // Keeps the cross three pixels off each edge: on a 16 by 16 pixmap it runs between 3 and 13 in
    // both directions.
    const QRectF r = QRectF(pixmap.rect()).adjusted(3, 3, -3, -3);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
    return QIcon(pixmap);
}

}  // namespace

TfrmImportParameters::TfrmImportParameters(QWidget* owner, std::vector<ActionDescriptor> ActionList,
                                           TImportKindQueries Queries, SettingsStore& Store,
                                           const TUserSettings& Settings, TGridSettingsContainer& ListLayouts)
    : QDialog(owner), model_(std::move(ActionList), std::move(Queries), Store, Settings, ListLayouts) {
    setWindowTitle(tr("Import Parameter Sets"));
    // Both icons must exist before the first FillTree, which assigns one of them to each set node.
    ImportableImage = SetImportIcon(style(), true);
    NotImportableImage = SetImportIcon(style(), false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    tvwImport_ = new QTreeWidget(this);
    SetUpTree(tvwImport_);
    tvwImport_->setDragEnabled(true);
    tvwImport_->setDragDropMode(QAbstractItemView::DragOnly);
    // Created after tvwImport_ because it takes that tree as its only accepted drag source. A drop
    // runs the same cmdAddClick as the ">" button.
    tvwCurrent_ = new TCurrentTree(this, tvwImport_, Guarded([this] { cmdAddClick(); }));
    SetUpTree(tvwCurrent_);

    auto* grid = new QGridLayout(this);
    auto* label2 = new QLabel(tr("&Parameter Sets from file:"), this);
    label2->setBuddy(tvwImport_);
    auto* label1 = new QLabel(tr("&Current Parameter Sets:"), this);
    label1->setBuddy(tvwCurrent_);
    grid->addWidget(label2, 0, 0);
    grid->addWidget(label1, 0, 2);
    grid->addWidget(tvwImport_, 1, 0);
    grid->addWidget(tvwCurrent_, 1, 2);

    auto* middle = new QVBoxLayout;
    cmdAdd_ = new QPushButton(">", this);
    cmdAdd_->setToolTip(tr("Add parameter set"));
    cmdAddAll_ = new QPushButton(">>", this);
    cmdAddAll_->setToolTip(tr("Add all parameter sets"));
    cmdAdd_->setEnabled(false);
    cmdAddAll_->setEnabled(false);
    middle->addStretch();
    middle->addWidget(cmdAdd_);
    middle->addWidget(cmdAddAll_);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);

    // Builds the expand and collapse buttons for one tree. The returned row has no parent yet;
    // adding it to the grid hands over its ownership.
    const auto treeButtons = [this](QTreeWidget* tree, const QString& expand, const QString& collapse) {
        auto* row = new QHBoxLayout;
        auto* e = new QPushButton(expand, this);
        auto* c = new QPushButton(collapse, this);
        connect(e, &QPushButton::clicked, tree, &QTreeWidget::expandAll);
        connect(c, &QPushButton::clicked, tree, &QTreeWidget::collapseAll);
        row->addWidget(e);
        row->addWidget(c);
        row->addStretch();
        return row;
    };
    grid->addLayout(treeButtons(tvwImport_, tr("&Expand All"), tr("C&ollapse All")), 2, 0);
    grid->addLayout(treeButtons(tvwCurrent_, tr("E&xpand All"), tr("Collapse &All")), 2, 2);

    auto* bottom = new QHBoxLayout;
    auto* select = new QPushButton(tr("Select &File..."), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    bottom->addWidget(select);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 3, 0, 1, 3);

    connect(cmdAdd_, &QPushButton::clicked, this, Guarded([this] { cmdAddClick(); }));
    connect(cmdAddAll_, &QPushButton::clicked, this, Guarded([this] { cmdAddAllClick(); }));
    connect(select, &QPushButton::clicked, this, Guarded([this] { cmdSelectFileClick(); }));
    connect(ok, &QPushButton::clicked, this, Guarded([this] { cmdOKClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps ">" in step with the selection, whether the user or SelectImportSet moved it.
    connect(tvwImport_, &QTreeWidget::currentItemChanged, this, [this] { UpdateSelection(); });

    // Qt returns an empty string when the user cancels, which cmdSelectFileClick takes as no file
    // chosen.
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Select a file to import parameter set from"), QString(),
                                            tr("Ini Files (*.INI)"))
            .toStdString();
    };
    resize(620, 440);
}

// Rebuilds one tree from one side of the model. All old nodes are deleted, so callers must copy
// what they need from an item beforehand and select again afterwards.
void TfrmImportParameters::FillTree(QTreeWidget* tree, const std::vector<TColAndPS>& records) {
    // On the current side the sets moved there show as importable.
    const bool currentSide = tree == tvwCurrent_;
    // Keep which roots were open.
    std::vector<QString> expanded;
    // Open roots are remembered by caption, as the items themselves do not survive clear(). Roots
    // with the same caption would therefore be opened together.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->isExpanded()) expanded.push_back(tree->topLevelItem(i)->text(0));
    tree->clear();
    for (std::size_t r = 0; r < records.size(); ++r) {
        const TColAndPS& record = records[r];
        auto* root = new QTreeWidgetItem(tree, {Q(record.Caption)});
        // The index is that of the record, not of the row: record 0 may be shown last if its
        // caption sorts last, and still leads back to records[0].
        root->setData(0, kRecordRole, static_cast<int>(r));
        if (record.ImageIndex >= 0 && record.ImageIndex < static_cast<int>(ActionImages.size()))
            root->setIcon(0, ActionImages[static_cast<std::size_t>(record.ImageIndex)]);
        for (std::size_t s = 0; s < record.Statuses.size(); ++s) {
            const TPSStatus& status = record.Statuses[s];
            auto* child = new QTreeWidgetItem(root, {Q(status.SetName)});
            child->setData(0, kRecordRole, static_cast<int>(r));
            child->setData(0, kStatusRole, static_cast<int>(s));
            const bool importable = currentSide ? status.Imported : status.Importable;
            child->setIcon(0, importable ? ImportableImage : NotImportableImage);
            // The state is also stored as accessible description, so it can be read without seeing
            // the icon.
            child->setData(0, Qt::AccessibleDescriptionRole, importable ? kImageImportable : kImageNotImportable);
            // Opens the function that received a set, so the result of the move is visible at
            // once.
            if (currentSide && status.Imported) root->setExpanded(true);
        }
        for (const QString& e : expanded)
            if (e == root->text(0)) root->setExpanded(true);
    }
}

// Has to be called from outside after construction, once ActionImages is filled, or the roots get
// no icons.
void TfrmImportParameters::ReadCurrentParameterSets() {
    model_.ReadCurrentParameterSets();
    FillTree(tvwCurrent_, model_.CurrentSide());
}

void TfrmImportParameters::cmdSelectFileClick() {
    // Asked before the file chooser opens; a refusal leaves both the model and the trees as they
    // are.
    if (!model_.MayDiscardImportSide()) return;
    const std::string file = ChooseFile ? ChooseFile() : std::string();
    const auto showSides = [this] {
        FillTree(tvwCurrent_, model_.CurrentSide());
        FillTree(tvwImport_, model_.ImportSide());
        // ">>" needs at least one function on the left. ">" goes off because the refilled tree has
        // no set selected yet.
        cmdAddAll_->setEnabled(tvwImport_->topLevelItemCount() > 0);
        cmdAdd_->setEnabled(false);
    };
    if (!file.empty()) {
        try {
            // A false result returns without touching the trees. An exception redraws them first,
            // so they match what the model holds by then, and is passed on to the caller.
            if (!model_.SelectFile(file, kProductVersion)) return;
        } catch (...) {
            showSides();
            throw;
        }
    }
    // Also reached after a cancelled chooser: SelectFile is skipped, but both trees are refreshed.
    showSides();
}

// Finds the root through its record's ColPSName, since the caption is only display text, and the
// set by its shown name. The search goes on to further records if the first match lacks the set.
bool TfrmImportParameters::SelectImportSet(const std::string& ColPSName, const std::string& SetName) {
    for (int i = 0; i < tvwImport_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tvwImport_->topLevelItem(i);
        const auto& record = model_.ImportSide()[static_cast<std::size_t>(root->data(0, kRecordRole).toInt())];
        if (record.ColPSName != ColPSName) continue;
        for (int c = 0; c < root->childCount(); ++c)
            if (root->child(c)->text(0) == Q(SetName)) {
                // Making the node current also enables ">" through UpdateSelection.
                tvwImport_->setCurrentItem(root->child(c));
                return true;
            }
    }
    return false;
}

void TfrmImportParameters::UpdateSelection() {
    const QTreeWidgetItem* item = tvwImport_->currentItem();
    cmdAdd_->setEnabled(item != nullptr && item->parent() != nullptr);
}

void TfrmImportParameters::cmdAddClick() {
    QTreeWidgetItem* item = tvwImport_->currentItem();
    // Checked here as well as in UpdateSelection, because the method is public and can be called
    // while the button is disabled.
    if (item == nullptr || item->parent() == nullptr) return;
    const int record = item->data(0, kRecordRole).toInt();
    const int status = item->data(0, kStatusRole).toInt();
    if (!model_.Add(record, status)) return;
    // The names are copied now, because FillTree deletes `item`; they are then used to select the
    // same set again, so that the user keeps the place in the list.
    const std::string colName = model_.ImportSide()[static_cast<std::size_t>(record)].ColPSName;
    const std::string setName = model_.ImportSide()[static_cast<std::size_t>(record)].Statuses[static_cast<std::size_t>(status)].SetName;
    FillTree(tvwImport_, model_.ImportSide());
    FillTree(tvwCurrent_, model_.CurrentSide());
    SelectImportSet(colName, setName);
}

void TfrmImportParameters::cmdAddAllClick() {
    model_.AddAll();
    FillTree(tvwImport_, model_.ImportSide());
    FillTree(tvwCurrent_, model_.CurrentSide());
    cmdAdd_->setEnabled(false);
    // ">>" stays off until cmdSelectFileClick fills the left tree again, while ">" comes back as
    // soon as a set node is selected.
    cmdAddAll_->setEnabled(false);
}

void TfrmImportParameters::cmdOKClick() {
    // Commit comes first: if it throws, accept() is not reached and the dialog stays open.
    model_.Commit();
    accept();
}

void TfrmImportParameters::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) reject();
    else QDialog::keyReleaseEvent(event);
}

}  // namespace qv
