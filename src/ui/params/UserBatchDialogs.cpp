/*
 * Lets the user build named batches, ordered lists of actions each run with a parameter set, in a
 * window with a tree of possible actions on the left and the steps of the current batch on the
 * right. Edits go from the widgets into the model grid_, are drawn again from it, and are then
 * stored into the collection batches_ and saved to the settings store. A second collection,
 * snapshot_, keeps the state at opening for Cancel. The flag showing_ stops change handlers while
 * code fills the widgets. The tree must be filled, with the action list set, before a batch can be
 * shown with its icons.
 */
#include "ui/params/UserBatchDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserStamps.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/Guarded.h"
#include "ui/params/DescriptionOutput.h"
#include "ui/params/ParameterSetDialog.h"

namespace qv {

namespace {

// Removes what a name or description may not hold; the caret one place back when something went.
void CleanEdit(QLineEdit* edit) {
    // The caret goes in with the text because removing characters moves it; the cleaned result
    // brings back a matching position.
    const CleanedText cleaned = CleanParameterName(R(edit->text()), edit->cursorPosition());
    if (!cleaned.Changed) return;
    // Without the blocker setText would emit textChanged, whose handlers call this function again.
    const QSignalBlocker block(edit);
    edit->setText(Q(cleaned.Text));
    edit->setCursorPosition(cleaned.Caret);
}

// Nodes hold an index into ActionList and not their place in the tree, since the tree is sorted
// and leaves out actions not used in batches.
constexpr int kActionRole = Qt::UserRole + 1;  // the action index of a top node

}  // namespace

// ---- BatchStepGrid -------------------------------------------------------------------------------

BatchStepGrid::BatchStepGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
    // The grid is both source and target of drags: its own rows can be reordered, and nodes of the
    // action tree can be dropped on it.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

// Own rows are accepted at once; whether they may really move is settled later by moveRow. A drag
// from another application has a null source and is refused. insertAllowed is tested before the
// call because calling an empty std::function throws.
bool BatchStepGrid::Accepts(QObject* source) const {
    if (source == this) return true;
    return source && source == tree && insertAllowed && insertAllowed();
}

// Carries out a drop, apart from the event so that it can be called directly. The row is 0-based
// as in the widget, negative when the drop was below the last row; false means nothing was
// accepted.
bool BatchStepGrid::HandleDrop(QObject* source, int row) {
    if (!Accepts(source)) return false;
    if (source == this) {
        const int from = currentRow();
        if (from < 0 || !moveRow) return false;
        // moveRow counts from 1 like the model. Dragging widget row 0 onto row 2 gives moveRow(1,
        // 3); with four rows, dropping it below the last gives moveRow(1, 4).
        moveRow(from + 1, row < 0 ? rowCount() : row + 1);
    } else if (insertFromTree) {
        // The drop position plays no part here: a dropped node goes in just as with the Insert
        // button.
        insertFromTree();
    }
    return true;
}

void BatchStepGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (Accepts(event->source())) event->acceptProposedAction();
    else event->ignore();
}

void BatchStepGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(event->source())) event->acceptProposedAction();
    else event->ignore();
}

void BatchStepGrid::dropEvent(QDropEvent* event) {
    // rowAt gives -1 in the empty space under the rows, which HandleDrop takes as "to the end".
    const int row = rowAt(event->position().toPoint().y());
    if (HandleDrop(event->source(), row)) {
        event->setDropAction(Qt::CopyAction);  // the grid is refilled from its model, nothing to remove
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- TfrmNewUserBatch ----------------------------------------------------------------------------

TfrmNewUserBatch::TfrmNewUserBatch(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Create New User Batch"));
    auto* form = new QFormLayout(this);
    cmbAllBatches_ = new QComboBox(this);
    edtBatchName_ = new QLineEdit(this);
    edtBatchName_->setMaxLength(255);
    edtBatchDescription_ = new QLineEdit(this);
    form->addRow(tr("&Copy from:"), cmbAllBatches_);
    form->addRow(tr("&Batch name:"), edtBatchName_);
    form->addRow(tr("De&scription:"), edtBatchDescription_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK_ = new QPushButton(tr("OK"), this);
    cmdOK_->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The name is cleaned first, so that the check sees the text GetBatchName will return. OK is
    // then enabled or disabled anew after each change of the name.
    connect(edtBatchName_, &QLineEdit::textChanged, this, [this] {
        CleanEdit(edtBatchName_);
        cmdOK_->setEnabled(NewBatchNameAcceptable(R(edtBatchName_->text()), AllBatchNames));
    });
    connect(edtBatchDescription_, &QLineEdit::textChanged, this, [this] { CleanEdit(edtBatchDescription_); });
    setMinimumWidth(320);
}

// The list is filled on showing and not in the constructor, because the caller sets AllBatchNames
// and CurrentBatchName after constructing the dialog.
void TfrmNewUserBatch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Stays off until a textChanged of the name field finds an acceptable name.
    cmdOK_->setEnabled(false);
    cmbAllBatches_->clear();
    cmbAllBatches_->addItem(Q(ResText(Res::PsdEmptyBatch)));
    for (const std::string& name : AllBatchNames) cmbAllBatches_->addItem(Q(name));
    // The current batch is proposed as the one to copy; when its name is not in the list, findText
    // gives -1 and the empty-batch entry at index 0 is taken.
    const int current = cmbAllBatches_->findText(Q(CurrentBatchName));
    cmbAllBatches_->setCurrentIndex(current < 0 ? 0 : current);
    CentreWindow(*this, CentreOn::Owner);
}

std::string TfrmNewUserBatch::GetBatchName() const { return R(edtBatchName_->text()); }
std::string TfrmNewUserBatch::GetBatchDescription() const { return R(edtBatchDescription_->text()); }
// Returns the shown text, which may be the empty-batch entry; cmdNewClick recognises that by
// comparing with the same resource text, so both places must use the same one.
std::string TfrmNewUserBatch::GetCopyFrom() const { return R(cmbAllBatches_->currentText()); }

// ---- TfrmUserBatch -------------------------------------------------------------------------------

TfrmUserBatch::TfrmUserBatch(QWidget* owner, SettingsStore& Store, TUserSettings& Settings)
    : QDialog(owner),
      store_(Store),
      settings_(Settings),
      snapshot_(TColPSUserBatch::Create(Store)),
      batches_(TColPSUserBatch::Create(Store)) {
    // snapshot_ and batches_ were each read from the store by a call of their own, so edits to
    // batches_ leave the state at opening intact in snapshot_.
    setWindowTitle(tr("User Batches"));
    auto* grid = new QGridLayout(this);
    cmbCurrentBatch_ = new QComboBox(this);
    edtBatchDescription_ = new QLineEdit(this);
    tvwAllActions_ = new QTreeWidget(this);
    tvwAllActions_->setHeaderHidden(true);
    tvwAllActions_->setSortingEnabled(true);
    tvwAllActions_->sortByColumn(0, Qt::AscendingOrder);
    tvwAllActions_->setDragEnabled(true);
    tvwAllActions_->setDragDropMode(QAbstractItemView::DragOnly);
    grdBatchActions_ = new BatchStepGrid(1, 3, this);
    grdBatchActions_->tree = tvwAllActions_;
    // A drop from the tree follows the state of the Insert button, so both ways of inserting obey
    // one rule. The button is made further down; the lambda looks it up when a drag happens.
    grdBatchActions_->insertAllowed = [this] { return Button("cmdAddAction")->isEnabled(); };
    grdBatchActions_->insertFromTree = [this] { RunGuarded([this] { cmdAddActionClick(); }); };
    grdBatchActions_->moveRow = [this](int from, int to) {
        // The target is held to the model's row count. Going through ChangeSteps also refuses
        // moves in "Default" and redraws and stores the result.
        RunGuarded([&] { ChangeSteps([from, to](BatchGridModel& g) { g.MoveRow(from, std::min(to, g.RowCount())); }); });
    };
    grdBatchActions_->setHorizontalHeaderLabels({tr("Step"), tr("Action"), tr("Parameter set")});
    grdBatchActions_->setColumnWidth(0, 36);
    grdBatchActions_->setColumnWidth(2, 120);
    grdBatchActions_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdBatchActions_->verticalHeader()->hide();
    grdBatchActions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBatchActions_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The buddy gives the mnemonic in the label's text a widget to put the focus on.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    // The object name is the key by which Button() finds the widget later. Auto-default is
    // switched off because push buttons in a dialog have it by default, and Enter could then press
    // one of them instead of OK.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    grid->addWidget(label(tr("&Current batch:"), cmbCurrentBatch_), 0, 0);
    grid->addWidget(cmbCurrentBatch_, 0, 1, 1, 2);
    grid->addWidget(button("cmdNew", tr("&New Batch...")), 0, 3);
    grid->addWidget(label(tr("De&scription:"), edtBatchDescription_), 1, 0);
    grid->addWidget(edtBatchDescription_, 1, 1, 1, 2);
    grid->addWidget(button("cmdDelete", tr("&Delete Batch")), 1, 3);
    grid->addWidget(label(tr("Possible &actions:"), tvwAllActions_), 2, 0, 1, 2);
    grid->addWidget(label(tr("Action &list for current batch:"), grdBatchActions_), 2, 2, 1, 2);
    grid->addWidget(tvwAllActions_, 3, 0, 1, 2);
    grid->addWidget(grdBatchActions_, 3, 2, 1, 2);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(button("cmdExpandAllNodes", tr("E&xpand All")));
    treeButtons->addWidget(button("cmdCollapseAll", tr("Colla&pse All")));
    treeButtons->addWidget(button("cmdEdit", tr("&Edit...")));
    treeButtons->addWidget(button("cmdAddAction", tr("&Insert")));
    grid->addLayout(treeButtons, 4, 0, 1, 2);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(button("cmdMoveUp", tr("Move &Up")));
    gridButtons->addWidget(button("cmdMoveDown", tr("Move D&own")));
    gridButtons->addWidget(button("cmdDeleteRow", tr("Delete &Row")));
    grid->addLayout(gridButtons, 4, 2, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(button("cmdPrint", tr("Prin&t")));
    bottom->addWidget(button("cmdCopy", tr("Cop&y")));
    bottom->addStretch();
    QPushButton* ok = button("cmdOK", tr("OK"));
    ok->setDefault(true);
    bottom->addWidget(ok);
    bottom->addWidget(button("cmdCancel", tr("Cancel")));
    grid->addLayout(bottom, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    Button("cmdAddAction")->setToolTip(tr("Add action"));

    connect(Button("cmdAddAction"), &QPushButton::clicked, this, Guarded([this] { cmdAddActionClick(); }));
    connect(Button("cmdDeleteRow"), &QPushButton::clicked, this, Guarded([this] { cmdDeleteRowClick(); }));
    connect(Button("cmdMoveUp"), &QPushButton::clicked, this, Guarded([this] { cmdMoveUpClick(); }));
    connect(Button("cmdMoveDown"), &QPushButton::clicked, this, Guarded([this] { cmdMoveDownClick(); }));
    connect(Button("cmdNew"), &QPushButton::clicked, this, Guarded([this] { cmdNewClick(); }));
    connect(Button("cmdDelete"), &QPushButton::clicked, this, Guarded([this] { cmdDeleteClick(); }));
    connect(Button("cmdEdit"), &QPushButton::clicked, this, Guarded([this] { cmdEditClick(); }));
    connect(Button("cmdExpandAllNodes"), &QPushButton::clicked, tvwAllActions_, &QTreeWidget::expandAll);
    connect(Button("cmdCollapseAll"), &QPushButton::clicked, tvwAllActions_, &QTreeWidget::collapseAll);
    connect(Button("cmdPrint"), &QPushButton::clicked, this, Guarded([this] { OutputDescription(true); }));
    connect(Button("cmdCopy"), &QPushButton::clicked, this, Guarded([this] { OutputDescription(false); }));
    connect(ok, &QPushButton::clicked, this, Guarded([this] { cmdOKClick(); }));
    connect(Button("cmdCancel"), &QPushButton::clicked, this, Guarded([this] { cmdCancelClick(); }));
    // activated comes from a choice by the user and not from setCurrentIndex, so refilling the
    // combo in ShowBatch does not lead back here.
    connect(cmbCurrentBatch_, QOverload<int>::of(&QComboBox::activated), this,
            Guarded([this] { ShowBatch(R(cmbCurrentBatch_->currentText())); }));
    connect(edtBatchDescription_, &QLineEdit::textChanged, this, [this] { CleanEdit(edtBatchDescription_); });
    // Runs on Enter or when the field loses the focus, and stores the text under the batch still
    // current then. It changes batches_ without writing to the store.
    connect(edtBatchDescription_, &QLineEdit::editingFinished, this, Guarded([this] {
        if (!showing_ && CurrentBatchName() != "Default") StoreCurrentBatch();
    }));
    connect(tvwAllActions_, &QTreeWidget::currentItemChanged, this, [this] {
        UpdateEditButtons();
        UpdateButtons();
    });
    connect(tvwAllActions_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Double-clicking a set node edits it; an action node is left to the tree's own expanding
        // and collapsing.
        if (item && item->parent()) RunGuarded([this] { cmdEditClick(); });
    });
    connect(grdBatchActions_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Rows set by code are ignored, as is the -1 reported when no cell is current. Otherwise
        // the model follows the widget, counting from 1: widget row 2 is model row 3.
        if (showing_ || row < 0) return;
        grid_.SetCurrentRow(row + 1);
        UpdateButtons();
    });
    resize(720, 440);
}

TfrmUserBatch::~TfrmUserBatch() = default;

TUserSettings& TfrmUserBatch::CreatorsSettings() const {
    return settings_;
}

// Gives null for a name no button has, and the callers use the result unchecked, so the strings
// must match those given in the constructor.
QPushButton* TfrmUserBatch::Button(const char* objectName) const {
    return findChild<QPushButton*>(QString::fromLatin1(objectName));
}

// The selection in batches_ decides which batch is current, not the text of the combo box.
std::string TfrmUserBatch::CurrentBatchName() const { return batches_->GetCurrentName(); }

// A set node answers with its parent's action. The pointer leads into ActionList and does not
// outlive a change of that vector.
const ActionDescriptor* TfrmUserBatch::ActionOfNode(const QTreeWidgetItem* node) const {
    if (!node) return nullptr;
    const QTreeWidgetItem* top = node->parent() ? node->parent() : node;
    const int index = top->data(0, kActionRole).toInt();
    return index >= 0 && index < static_cast<int>(ActionList.size()) ? &ActionList[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

void TfrmUserBatch::FillActionNode(QTreeWidgetItem* node, const ActionDescriptor& action, const std::string& select) {
    // The children are rebuilt from scratch, so pointers to the old ones are dead after this call.
    qDeleteAll(node->takeChildren());
    const std::string collectionAction = BatchTreeCollectionAction(action.Name);
    const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(collectionAction);
    // An action without a collection class simply stays without children.
    if (!cls) return;
    // Read afresh from the store, so sets must have been saved there before this call to appear in
    // the tree.
    const auto collection = cls->Create(store_, CreatorsSettings());
    for (const std::string& name : collection->GetNames()) {
        if (SameText(name, "Untitled")) continue;
        auto* child = new QTreeWidgetItem(node, {Q(name)});
        child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        // Making the child current fires currentItemChanged, which updates the buttons; an empty
        // select leaves the choice alone.
        if (!select.empty() && name == select) tvwAllActions_->setCurrentItem(child);
    }
}

// Not called by the constructor: ActionList and ActionImages have to be set first, as the nodes
// take their captions, indexes and icons from them.
void TfrmUserBatch::FillActionTree() {
    tvwAllActions_->clear();
    for (std::size_t i = 0; i < ActionList.size(); ++i) {
        const ActionDescriptor& action = ActionList[i];
        if (!action.UseInBatch) continue;
        auto* node = new QTreeWidgetItem(tvwAllActions_, {Q(action.Caption)});
        node->setData(0, kActionRole, static_cast<int>(i));
        int image = action.ImageIndex;
        if (action.Name == "actSubtractBackground")  // shows the sets and the icon of the background
            for (const ActionDescriptor& a : ActionList)
                if (a.Name == "actCorrectBackground") image = a.ImageIndex;
        // An index outside ActionImages, such as -1, leaves the node without an icon.
        if (image >= 0 && image < static_cast<int>(ActionImages.size()))
            node->setIcon(0, ActionImages[static_cast<std::size_t>(image)]);
        FillActionNode(node, action, "");
    }
    tvwAllActions_->sortItems(0, Qt::AscendingOrder);
    ShowBatch(batches_->GetCurrentName());
}

// Makes a batch current and loads all widgets from it. Edits in grid_ not yet stored are lost,
// which is why each change of the steps is stored at once.
void TfrmUserBatch::ShowBatch(const std::string& Name) {
    showing_ = true;
    batches_->SelectParameterSet(Name);
    {
        const QSignalBlocker block(cmbCurrentBatch_);
        cmbCurrentBatch_->clear();
        for (const std::string& n : batches_->GetNames()) cmbCurrentBatch_->addItem(Q(n));
        // The name is read back from the collection, so the combo shows what is really selected
        // there.
        cmbCurrentBatch_->setCurrentIndex(cmbCurrentBatch_->findText(Q(batches_->GetCurrentName())));
    }
    // setText also clears the field's modified flag, which cmdOKClick tests.
    edtBatchDescription_->setText(Q(batches_->GetDescription()));
    // The model is loaded from a copy that lives until the end of this statement; the stored batch
    // changes when StoreCurrentBatch puts a new one in its place.
    grid_.ShowBatch(*batches_->CopyCurrentAs(batches_->GetCurrentName()), ActionList);
    ShowGrid();
    showing_ = false;
    UpdateButtons();
    UpdateEditButtons();
}

void TfrmUserBatch::ShowGrid() {
    // The old value is put back at the end instead of false, because ShowBatch calls this with the
    // flag already set and still needs it.
    const bool wasShowing = showing_;
    showing_ = true;
    // Removing rows can move the current cell. Were showing_ not set, the handler would write that
    // row into grid_ before its own current row is restored below.
    grdBatchActions_->setRowCount(grid_.RowCount());
    // Model rows count from 1 and widget rows from 0, hence r - 1 when the items are set.
    for (int r = 1; r <= grid_.RowCount(); ++r) {
        const BatchGridModel::Row row = grid_.RowAt(r);
        // When the model is empty, its rows are drawn without step number and action icon.
        const bool blank = grid_.Empty();
        auto* step = new QTableWidgetItem(blank ? QString() : QString::number(r));
        auto* action = new QTableWidgetItem(Q(row.Action));
        auto* set = new QTableWidgetItem(Q(row.ParameterSet));
        for (const ActionDescriptor& a : ActionList)  // the icon of the last action with the caption
            if (!blank && a.Caption == row.Action && a.ImageIndex >= 0 && a.ImageIndex < static_cast<int>(ActionImages.size()))
                action->setIcon(ActionImages[static_cast<std::size_t>(a.ImageIndex)]);
        if (!row.ParameterSet.empty()) set->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        // The table takes ownership of the new item and deletes the one it replaces.
        grdBatchActions_->setItem(r - 1, 0, step);
        grdBatchActions_->setItem(r - 1, 1, action);
        grdBatchActions_->setItem(r - 1, 2, set);
    }
    // The model's current row wins after a redraw, so a moved step stays marked: model row 3
    // becomes widget row 2.
    grdBatchActions_->setCurrentCell(grid_.CurrentRow() - 1, 1);
    showing_ = wasShowing;
}

// The tree has two levels, actions at the top and their sets below, so having a parent marks a set
// node.
bool TfrmUserBatch::SetNodeSelected() const {
    const QTreeWidgetItem* node = tvwAllActions_->currentItem();
    return node && node->parent();
}

void TfrmUserBatch::UpdateButtons() {
    // The rules for the buttons are in BatchButtons; this method feeds it the state and applies
    // the answer to the widgets.
    const BatchEditorButtons b = BatchButtons(CurrentBatchName(), grid_, SetNodeSelected());
    Button("cmdDelete")->setEnabled(b.DeleteBatch);
    Button("cmdDeleteRow")->setEnabled(b.DeleteRow);
    Button("cmdMoveUp")->setEnabled(b.MoveUp);
    Button("cmdMoveDown")->setEnabled(b.MoveDown);
    Button("cmdAddAction")->setEnabled(b.Insert);
    edtBatchDescription_->setReadOnly(!b.DescriptionEditable);
    grdBatchActions_->setEnabled(b.GridEnabled);
    // A disabled grid is put back on its first row. showing_ is set so that this does not change
    // the current row of grid_.
    if (!b.GridEnabled) {
        const bool wasShowing = showing_;
        showing_ = true;
        grdBatchActions_->setCurrentCell(0, 1);
        showing_ = wasShowing;
    }
}

void TfrmUserBatch::UpdateEditButtons() {
    Button("cmdEdit")->setEnabled(SetNodeSelected());
    // UpdateButtons sets this button too, so whichever of the two runs last decides its state.
    Button("cmdAddAction")->setEnabled(SetNodeSelected() && CurrentBatchName() != "Default");
}

// Finds a node by its texts, both compared exactly. When nothing matches, the selection stays as
// it was and the result is false.
bool TfrmUserBatch::SelectSetNode(const std::string& actionCaption, const std::string& setName) {
    for (int i = 0; i < tvwAllActions_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tvwAllActions_->topLevelItem(i);
        if (R(top->text(0)) != actionCaption) continue;
        for (int c = 0; c < top->childCount(); ++c)
            if (R(top->child(c)->text(0)) == setName) {
                tvwAllActions_->setCurrentItem(top->child(c));
                return true;
            }
    }
    return false;
}

// Builds a fresh batch from the window, stamped with time and user, and hands it to batches_ under
// the current name. It neither checks for "Default", which the callers do first, nor writes to the
// store.
void TfrmUserBatch::StoreCurrentBatch() {
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = CurrentBatchName();
    batch->ModificationTime = GetClock().Now();
    batch->ModificationEditor = GetCurrentUserName(CreatorsSettings());
    batch->Description = R(edtBatchDescription_->text());
    grid_.StoreInto(*batch, ActionList);
    batches_->StoreParameterSet(std::move(batch), CreatorsSettings());
}

void TfrmUserBatch::cmdAddActionClick() {
    const QTreeWidgetItem* node = tvwAllActions_->currentItem();
    // Checked here as well as through the button's state, since a drop also leads here. "Default"
    // cannot be changed.
    if (!node || !node->parent() || CurrentBatchName() == "Default") return;
    // The model is given the action's caption and the set's name as the tree shows them; StoreInto
    // gets ActionList along with the batch.
    grid_.Insert(R(node->parent()->text(0)), R(node->text(0)));
    ShowGrid();
    UpdateButtons();
    StoreCurrentBatch();
    // Inserting is written to the store at once, so Cancel has to write snapshot_ back to undo it.
    batches_->Save(store_);
}

void TfrmUserBatch::cmdDeleteRowClick() {
    if (CurrentBatchName() == "Default") return;
    std::vector<int> rows;
    // All rows are collected before the first is deleted, so the numbers stay valid. Selected
    // widget rows 1 and 3 become model rows 2 and 4.
    for (const QModelIndex& index : grdBatchActions_->selectionModel()->selectedRows()) rows.push_back(index.row() + 1);
    // With no full row selected, the model's current row is deleted.
    if (rows.empty()) rows.push_back(grid_.CurrentRow());
    grid_.DeleteRows(rows);
    ShowGrid();
    UpdateButtons();
    StoreCurrentBatch();
    batches_->Save(store_);
}

// The common path of moving steps by button or by dragging: change the model, redraw, store. The
// result stays in batches_ until its next Save, for instance by OK.
void TfrmUserBatch::ChangeSteps(const std::function<void(BatchGridModel&)>& change) {
    if (CurrentBatchName() == "Default") return;
    change(grid_);
    ShowGrid();
    UpdateButtons();
    StoreCurrentBatch();
}

void TfrmUserBatch::cmdMoveUpClick() {
    ChangeSteps([](BatchGridModel& g) { g.MoveUp(); });
}

void TfrmUserBatch::cmdMoveDownClick() {
    ChangeSteps([](BatchGridModel& g) { g.MoveDown(); });
}

void TfrmUserBatch::cmdNewClick() {
    TfrmNewUserBatch dialog(this);
    // Both must be set before the dialog is shown, as its showEvent fills the list from them.
    dialog.AllBatchNames = batches_->GetNames();
    dialog.CurrentBatchName = CurrentBatchName();
    // ExecNewBatch, when set, answers in place of the modal dialog and must return a dialog code.
    const int result = ExecNewBatch ? ExecNewBatch(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return;
    std::unique_ptr<TPSUserBatch> batch;
    if (dialog.GetCopyFrom() != ResText(Res::PsdEmptyBatch)) {
        // CopyCurrentAs copies the selected batch, so the source has to be selected first;
        // ShowBatch at the end moves the selection to the new one.
        batches_->SelectParameterSet(dialog.GetCopyFrom());
        batch = batches_->CopyCurrentAs(dialog.GetBatchName());
    } else {
        batch = std::make_unique<TPSUserBatch>();
        batch->Name = dialog.GetBatchName();
        batch->SetItemCount(0);
    }
    // Set for both cases, so a copy gets the description typed in the dialog and not that of its
    // source.
    batch->Description = dialog.GetBatchDescription();
    batches_->StoreParameterSet(std::move(batch), CreatorsSettings());
    batches_->Save(store_);
    // The name comes from the dialog because batch was moved away above.
    ShowBatch(dialog.GetBatchName());
}

void TfrmUserBatch::cmdDeleteClick() {
    if (CurrentBatchName() == "Default") return;
    // The current batch is gone after this, so "Default", which this method refuses to delete, is
    // shown next.
    batches_->DeleteParameterSet(CurrentBatchName());
    batches_->Save(store_);
    ShowBatch("Default");
}

void TfrmUserBatch::cmdEditClick() {
    const QTreeWidgetItem* node = tvwAllActions_->currentItem();
    if (!node) {
        ShowWarning(ResText(Res::PsdNoParameterSetSelected));
        return;
    }
    const ActionDescriptor* action = ActionOfNode(node);
    if (!action) return;
    // An action node stands for its "Default" set.
    const std::string setName = node->parent() ? R(node->text(0)) : std::string("Default");
    const std::string collectionAction = BatchTreeCollectionAction(action->Name);
    const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(collectionAction);
    // Editing needs both a collection class to load the sets and a form to show them; lacking
    // either, a message takes the place of the editor.
    if (!cls || !FormClassRegistry::FindFormClass(collectionAction)) {
        ShowMessage(NoEditorMessage(*action));
        return;
    }
    // These sets belong to the action, not to the batches, and are saved on their own; Cancel in
    // this window does not take such edits back.
    const auto collection = cls->Create(store_, CreatorsSettings());
    collection->SelectParameterSet(setName);
    EditStoredSets(collectionAction, this, *collection, CreatorsSettings(), store_);
    collection->LastUsed = collection->GetCurrentName();
    // Has to come before FillActionNode, which reads the names from the store again.
    collection->Save(store_);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Taken before the refill, which deletes the set node that node may point to.
    QTreeWidgetItem* top = node->parent() ? node->parent() : const_cast<QTreeWidgetItem*>(node);
    // Remembered because the refill removes all children. An expanded node gets the set last used
    // selected again and is reopened; a collapsed one is refilled without a selection.
    const bool expanded = top->isExpanded();
    FillActionNode(top, *action, expanded ? collection->LastUsed : std::string());
    top->sortChildren(0, Qt::AscendingOrder);
    if (expanded) top->setExpanded(true);
    QApplication::restoreOverrideCursor();
    UpdateEditButtons();
}

void TfrmUserBatch::cmdOKClick() {
    // Catches a description typed but perhaps not yet stored by editingFinished.
    if (edtBatchDescription_->isModified() && CurrentBatchName() != "Default") StoreCurrentBatch();
    batches_->LastUsed = batches_->GetCurrentName();
    batches_->Save(store_);
    // Set before accept(), so that a close event coming with it does not write snapshot_ over what
    // was just saved.
    closedByButton_ = true;
    accept();
}

void TfrmUserBatch::cmdCancelClick() {
    // Cancel takes back batches already saved while editing by writing the state at opening over
    // them; the choice of the current batch is still remembered.
    snapshot_->LastUsed = batches_->GetCurrentName();
    snapshot_->Save(store_);
    closedByButton_ = true;
    reject();
}

void TfrmUserBatch::closeEvent(QCloseEvent* event) {
    // Does the work of cmdCancelClick without calling reject(), which the base class sees to. The
    // flag keeps the snapshot from being written twice.
    if (!closedByButton_) {  // closing the window is Cancel
        closedByButton_ = true;
        snapshot_->LastUsed = batches_->GetCurrentName();
        snapshot_->Save(store_);
    }
    QDialog::closeEvent(event);
}

void TfrmUserBatch::keyPressEvent(QKeyEvent* event) {
    // Deletes rows when the grid has the focus; elsewhere the key keeps its usual meaning.
    if (event->key() == Qt::Key_Delete && grdBatchActions_->hasFocus()) {
        RunGuarded([this] { cmdDeleteRowClick(); });
        return;
    }
    // On a set node Enter opens the editor; passed on to QDialog, it would press the default
    // button OK.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tvwAllActions_->hasFocus() &&
        SetNodeSelected()) {
        RunGuarded([this] { cmdEditClick(); });
        return;
    }
    // QDialog itself would answer Escape with a plain reject(), and the snapshot would not be
    // written back.
    if (event->key() == Qt::Key_Escape) {
        RunGuarded([this] { cmdCancelClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmUserBatch::OutputDescription(bool ToPrinter) {
    // Describes what the window shows, with the description as typed and the steps of grid_, even
    // when these are not saved yet.
    const qv::Description d = DescribeBatch(R(windowTitle()), CurrentBatchName(), R(edtBatchDescription_->text()), grid_);
    if (ToPrinter) PrintDescription(d);
    else CopyDescription(d);
}

}  // namespace qv
