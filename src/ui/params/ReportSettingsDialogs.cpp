/*
 * Runs two parameter dialogs, one for how a document is saved and one for a report definition made
 * of rows with an item, a parameter set and a bookmark. Both show the current set of
 * FobjParameterSets through FillFormControls and build a new set from the controls in
 * SaveFormControls, while user changes go through SaveAsUntitled. In the report dialog, tree_
 * holds the items on offer and grid_ the chosen rows, and the widgets are redrawn from these two.
 * Rows carry captions, which are turned back into action names through the shared action list, so
 * that list has to be installed before the dialog is shown.
 */
#include "ui/params/ReportSettingsDialogs.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "params/GridSettingsContainer.h"
#include "params/ParameterDialogRules.h"
#include "params/ReportSettingsSet.h"
#include "params/SaveDocAsSet.h"
#include "ui/common/QtText.h"
#include "ui/params/ActionIcon.h"

namespace qv {

namespace {

// The one action list that both the lookups here and the dialogs share. As a local static it is
// created on first use, so it does not depend on the order in which static objects are
// initialised.
std::vector<ActionDescriptor>& Actions() {
    static std::vector<ActionDescriptor> actions;
    return actions;
}

// The caption of an action by its name: from the installed actions, else from the caption lookup
// of the report definitions.
std::string CaptionOfAction(const std::string& name) {
    for (const ActionDescriptor& a : Actions())
        if (a.Name == name) return a.Caption;
    // The other lookup is used just while no actions are installed. Once there is a list, a name
    // missing from it gives an empty caption.
    return Actions().empty() ? GetActionCaption(name) : std::string();
}

// The name of the first action with that caption; empty when none has it.
std::string ActionOfCaption(const std::string& caption) {
    // An empty grid row has an empty caption; without this test it could match an action whose
    // caption is empty too.
    if (caption.empty()) return {};
    for (const ActionDescriptor& a : Actions())
        if (a.Caption == caption) return a.Name;
    return {};
}

QIcon SetIcon() { return QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView); }

// Keeps an edit's text within a filter as the user types: the removed characters take the caret
// back one place.
void FilterEdit(QLineEdit* edit, CleanedText (*clean)(std::string_view, int)) {
    // textEdited fires for typing and not for setText, so the correction below does not call this
    // handler again. The edit is also the context object, so the connection ends with it.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, clean](const QString& text) {
        const CleanedText cleaned = clean(R(text), edit->cursorPosition());
        // Leaving clean text alone matters, because setText would drop the edit's undo history on
        // each key.
        if (!cleaned.Changed) return;
        edit->setText(Q(cleaned.Text));
        // setText puts the caret at the end of the text, so the caret has to be set after it.
        edit->setCursorPosition(cleaned.Caret);
    });
}

bool IsListLayoutAction(const std::string& name) {
    return name == "actConfigurePeakList" || name == "actConfigureScanList" || name == "actConfigurePatternList" ||
           name == "actConfigureAnchorScanList" || name == "actConfigureCandidateList";
}

// Call this for names that IsListLayoutAction accepts: a name not tested here ends up at the
// candidate list. A new list layout needs an entry in both functions.
TColParameterSet& LiveListLayout(TGridSettingsContainer& grids, const std::string& name) {
    if (name == "actConfigurePeakList") return grids.PeakList();
    if (name == "actConfigureScanList") return grids.ScanList();
    if (name == "actConfigurePatternList") return grids.PatternList();
    if (name == "actConfigureAnchorScanList") return grids.AnchorScanList();
    return grids.CandidateList();
}

// The pointer leads into the shared action list and is invalid once SetReportDialogActions has
// replaced that list. Null means that no action has the name.
const ActionDescriptor* DescriptorOf(const std::string& name) {
    for (const ActionDescriptor& a : Actions())
        if (a.Name == name) return &a;
    return nullptr;
}

}  // namespace

// Replaces the whole list. A report dialog builds its tree on first show, so a list installed
// later does not change a tree that already exists.
void SetReportDialogActions(std::vector<ActionDescriptor> actions) { Actions() = std::move(actions); }
const std::vector<ActionDescriptor>& ReportDialogActions() { return Actions(); }

// ---- Save Document / Report ---------------------------------------------------------------------

TfrmSaveDocAs::TfrmSaveDocAs(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store)
    : TfrmParameterSet(owner, Q(ResText(Res::PsdSaveDocumentReport)), forEdit, Settings, Store) {
    setObjectName(QStringLiteral("frmSaveDocAs"));
    // Made directly too (by the report-definition window): its class names the action whose sets
    // it edits, which the delete and overwrite questions look up.
    SetDialogClass(&DialogClassOf<TfrmSaveDocAs>());
    auto* layout = new QVBoxLayout(MainPanel());

    // Radio buttons exclude each other among those with the same parent. One group box for each
    // question therefore gives three independent choices without a button group.
    auto* folderBox = new QGroupBox(QStringLiteral("Select save folder"), MainPanel());
    auto* f = new QGridLayout(folderBox);
    rbnCustomFolder_ = new QRadioButton(QStringLiteral("&Custom"), folderBox);
    lblSaveFolder_ = new QLabel(QStringLiteral("&Save folder:"), folderBox);
    edtSaveFolder_ = new QLineEdit(folderBox);
    lblSaveFolder_->setBuddy(edtSaveFolder_);
    cmdBrowse_ = new QPushButton(QStringLiteral("&Browse..."), folderBox);
    rbnUseFileOpenFolder_ = new QRadioButton(QStringLiteral("&Use file open folder"), folderBox);
    f->addWidget(rbnCustomFolder_, 0, 0, 1, 3);
    f->addWidget(lblSaveFolder_, 1, 0);
    f->addWidget(edtSaveFolder_, 1, 1);
    f->addWidget(cmdBrowse_, 1, 2);
    f->addWidget(rbnUseFileOpenFolder_, 2, 0, 1, 3);
    layout->addWidget(folderBox);

    auto* nameBox = new QGroupBox(QStringLiteral("Select file name from"), MainPanel());
    auto* n = new QGridLayout(nameBox);
    rbnCustomFileName_ = new QRadioButton(QStringLiteral("Cus&tom"), nameBox);
    lblFileName_ = new QLabel(QStringLiteral("&File name:"), nameBox);
    edtFileName_ = new QLineEdit(nameBox);
    lblFileName_->setBuddy(edtFileName_);
    rbnBatchName_ = new QRadioButton(QStringLiteral("B&atch name"), nameBox);
    rbnAnchorName_ = new QRadioButton(QStringLiteral("A&nchor name"), nameBox);
    n->addWidget(rbnCustomFileName_, 0, 0, 1, 2);
    n->addWidget(lblFileName_, 1, 0);
    n->addWidget(edtFileName_, 1, 1);
    n->addWidget(rbnBatchName_, 2, 0, 1, 2);
    n->addWidget(rbnAnchorName_, 3, 0, 1, 2);
    layout->addWidget(nameBox);

    auto* existsBox = new QGroupBox(QStringLiteral("If file exists"), MainPanel());
    auto* e = new QVBoxLayout(existsBox);
    rbnDoNotSave_ = new QRadioButton(QStringLiteral("&Do not save"), existsBox);
    rbnOverwrite_ = new QRadioButton(QStringLiteral("&Overwrite"), existsBox);
    rbnAddSerialNo_ = new QRadioButton(QStringLiteral("Add s&erial number"), existsBox);
    for (QRadioButton* r : {rbnDoNotSave_, rbnOverwrite_, rbnAddSerialNo_}) e->addWidget(r);
    layout->addWidget(existsBox);

    // The filters clean what is typed; they do not store anything. Storing happens when the focus
    // leaves the edit, through the event filter installed next.
    FilterEdit(edtSaveFolder_, CleanReportPath);
    FilterEdit(edtFileName_, CleanReportFileName);
    for (QLineEdit* edit : {edtSaveFolder_, edtFileName_}) edit->installEventFilter(this);
    // Only a click of the user stores "Untitled"; filling the controls checks them silently.
    for (QRadioButton* r : {rbnCustomFolder_, rbnUseFileOpenFolder_, rbnCustomFileName_, rbnBatchName_, rbnAnchorName_,
                            rbnDoNotSave_, rbnOverwrite_, rbnAddSerialNo_})
        connect(r, &QRadioButton::clicked, this, [this] { RadioClicked(); });
    connect(cmdBrowse_, &QPushButton::clicked, this, [this] {
        // When BrowseFolder is set it takes the place of the system's folder dialog. In both cases
        // an empty optional means that the user cancelled, and then neither the edit nor the set
        // changes.
        const std::optional<QString> folder =
            BrowseFolder ? BrowseFolder()
                         : [this]() -> std::optional<QString> {
                               const QString chosen =
                                   QFileDialog::getExistingDirectory(this, Q(ResText(Res::RsdBrowseSaveFolder)));
                               // getExistingDirectory reports a cancel as an empty string.
                               if (chosen.isEmpty()) return std::nullopt;
                               return chosen;
                           }();
        if (!folder) return;
        edtSaveFolder_->setText(*folder);
        // setText in code does not lead to a store by itself, so the change is stored here. It
        // also does not fire textEdited, so the chosen folder does not pass through the typing
        // filter.
        SaveAsUntitled();
    });
    AcceptButton()->hide();
    // No radio button is checked yet, so the custom folder and custom name fields start disabled
    // until FillFormControls has run.
    UpdateEnabled();
}

// Leaving either edit stores "Untitled", whether or not its text was changed. The event is then
// passed on, so the edit still does its own focus handling.
bool TfrmSaveDocAs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == edtSaveFolder_ || watched == edtFileName_)) SaveAsUntitled();
    return TfrmParameterSet::eventFilter(watched, event);
}

void TfrmSaveDocAs::RadioClicked() {
    UpdateEnabled();
    SaveAsUntitled();
}

// Derives the enabled states from the two custom buttons alone. It has to run after each change of
// the radio buttons, including changes made in code, since setChecked does not fire the clicked
// signal that leads here.
void TfrmSaveDocAs::UpdateEnabled() {
    const bool folder = rbnCustomFolder_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtSaveFolder_, cmdBrowse_, lblSaveFolder_}) w->setEnabled(folder);
    const bool name = rbnCustomFileName_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtFileName_, lblFileName_}) w->setEnabled(name);
}

// Builds a complete new set from the controls and does not alter the current one. The collection
// takes ownership of it in the last step.
void TfrmSaveDocAs::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSSaveDocAs>();
    set->Name = Name;
    set->FileName = R(edtFileName_->text());
    // The last alternative has no test of its own: with neither of the first two buttons checked,
    // the anchor name is stored. The overwrite choice below falls back to the serial number in the
    // same way.
    set->FileNameType = rbnCustomFileName_->isChecked() ? fnCustom
                        : rbnBatchName_->isChecked()    ? fnCopyFromBatch
                                                        : fnCopyFromAnchor;
    set->OverwriteBehaviour = rbnOverwrite_->isChecked()   ? obOverwrite
                              : rbnDoNotSave_->isChecked() ? obDoNotSave
                                                           : obAddSerialNumber;
    // A folder is kept as the system names it (like every file name of the records), so that a
    // folder the browser gave with characters beyond ASCII is found again.
    set->SaveFolder = FileNameOf(edtSaveFolder_->text());
    set->UseFileOpenFolder = rbnUseFileOpenFolder_->isChecked();
    FobjParameterSets->StoreParameterSet(std::move(set), MakersSettings());
}

// The cast throws std::bad_cast if the collection is of another type, so FobjParameterSets must
// hold save-as sets before this is called.
void TfrmSaveDocAs::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSSaveDocAs&>(*FobjParameterSets);
    edtFileName_->setText(Q(sets.GetFileName()));
    edtSaveFolder_->setText(Q(sets.GetSaveFolder()));
    (sets.GetUseFileOpenFolder() ? rbnUseFileOpenFolder_ : rbnCustomFolder_)->setChecked(true);
    // Checking one button unchecks the others of its group, so none has to be cleared first. The
    // default branch matches the fallback in SaveFormControls: a value other than the two named
    // ones is shown, and later stored, as the anchor name.
    switch (sets.GetFileNameSelection()) {
        case fnCustom: rbnCustomFileName_->setChecked(true); break;
        case fnCopyFromBatch: rbnBatchName_->setChecked(true); break;
        default: rbnAnchorName_->setChecked(true); break;
    }
    switch (sets.GetOverwriteBehavior()) {
        case obOverwrite: rbnOverwrite_->setChecked(true); break;
        case obDoNotSave: rbnDoNotSave_->setChecked(true); break;
        default: rbnAddSerialNo_->setChecked(true); break;
    }
    // Has to follow the setChecked calls, because the states are read from the buttons.
    UpdateEnabled();
}

// ---- Report Definition --------------------------------------------------------------------------

TfrmReportSettings::TfrmReportSettings(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store,
                                       TGridSettingsContainer* LiveListLayouts)
    : TfrmParameterSet(owner, Q(ResText(Res::RsdReportDefinitionCaption)), forEdit, Settings, Store),
      liveListLayouts_(LiveListLayouts) {
    setObjectName(QStringLiteral("frmReportSettings"));
    SetDialogClass(&DialogClassOf<TfrmReportSettings>());  // as the save-as window
    auto* grid = new QGridLayout(MainPanel());

    auto* descriptionLabel = new QLabel(QStringLiteral("Descriptio&n:"), MainPanel());
    edtReportDescription_ = new QLineEdit(MainPanel());
    descriptionLabel->setBuddy(edtReportDescription_);
    grid->addWidget(descriptionLabel, 0, 0);
    grid->addWidget(edtReportDescription_, 0, 1, 1, 3);

    // The tree of report items and its buttons.
    auto* treeLabel = new QLabel(QStringLiteral("&Report items:"), MainPanel());
    tvwAllActions_ = new QTreeWidget(MainPanel());
    tvwAllActions_->setObjectName(QStringLiteral("tvwAllActions"));
    treeLabel->setBuddy(tvwAllActions_);
    tvwAllActions_->setHeaderHidden(true);
    tvwAllActions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvwAllActions_->setDragEnabled(true);
    // The tree is only a source of drags; the drop on the grid is handled in eventFilter.
    tvwAllActions_->setDragDropMode(QAbstractItemView::DragOnly);
    tvwAllActions_->setContextMenuPolicy(Qt::CustomContextMenu);
    pomReportItems_ = new QMenu(tvwAllActions_);
    QAction* expandAll = pomReportItems_->addAction(QStringLiteral("Expand All"));
    expandAll->setStatusTip(QStringLiteral("Expand Tree View"));
    QAction* collapseAll = pomReportItems_->addAction(QStringLiteral("Collapse All"));
    collapseAll->setStatusTip(QStringLiteral("Collapse Tree View"));
    QAction* editSet = pomReportItems_->addAction(QStringLiteral("Edit..."));
    editSet->setStatusTip(QStringLiteral("Edit selected Parameter Set"));
    cmdAddAction_ = new QPushButton(QStringLiteral("&Insert"), MainPanel());
    cmdExpandAllNodes_ = new QPushButton(QStringLiteral("E&xpand All"), MainPanel());
    cmdCollapseAll_ = new QPushButton(QStringLiteral("&Collapse All"), MainPanel());
    cmdEdit_ = new QPushButton(QStringLiteral("&Edit..."), MainPanel());
    auto* treeButtons = new QHBoxLayout;
    for (QPushButton* b : {cmdAddAction_, cmdExpandAllNodes_, cmdCollapseAll_, cmdEdit_}) treeButtons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(treeLabel);
    left->addWidget(tvwAllActions_);
    left->addLayout(treeButtons);
    grid->addLayout(left, 1, 0, 1, 2);

    // The item grid and its buttons.
    auto* gridLabel = new QLabel(QStringLiteral("Action list &for current Report:"), MainPanel());
    grdReportActions_ = new QTableWidget(1, 4, MainPanel());
    grdReportActions_->setObjectName(QStringLiteral("grdReportActions"));
    gridLabel->setBuddy(grdReportActions_);
    grdReportActions_->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("Report item"), QStringLiteral("Parameter set"), QStringLiteral("Bookmark name")});
    grdReportActions_->horizontalHeader()->setDefaultSectionSize(110);
    grdReportActions_->setColumnWidth(0, 35);
    grdReportActions_->horizontalHeader()->setStretchLastSection(true);
    // The row height follows the font but does not go below 18: a font height of 20 gives 24, one
    // of 12 gives 18.
    grdReportActions_->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    // The row header is the handle by which rows are dragged.
    grdReportActions_->verticalHeader()->setSectionsMovable(true);
    grdReportActions_->verticalHeader()->setFixedWidth(12);
    // 35 for the number column, 3 times 110 for the others and 40 more make 405. FitItemColumn
    // sets this minimum again with the item column's measured width.
    grdReportActions_->setMinimumWidth(35 + 3 * 110 + 40);
    grdReportActions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go on to the next field (the arrow keys move within the grid), so that
    // the fields after the grid can be reached from the keyboard.
    grdReportActions_->setTabKeyNavigation(false);
    grdReportActions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With contiguous selection the chosen rows form one block, which is why cmdDeleteRowClick can
    // work with the first selected range alone.
    grdReportActions_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdReportActions_->viewport()->setAcceptDrops(true);
    // Two filters are needed: drag and drop events arrive at the viewport, key presses at the
    // table itself.
    grdReportActions_->viewport()->installEventFilter(this);
    grdReportActions_->installEventFilter(this);
    cmdMoveUp_ = new QPushButton(QStringLiteral("Move &Up"), MainPanel());
    cmdMoveDown_ = new QPushButton(QStringLiteral("Move D&own"), MainPanel());
    cmdDeleteRow_ = new QPushButton(QStringLiteral("&Delete Row"), MainPanel());
    auto* gridButtons = new QHBoxLayout;
    for (QPushButton* b : {cmdMoveUp_, cmdMoveDown_, cmdDeleteRow_}) gridButtons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(gridLabel);
    right->addWidget(grdReportActions_);
    right->addLayout(gridButtons);
    grid->addLayout(right, 1, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);

    // Template, switches and the save-as set.
    auto* templateLabel = new QLabel(QStringLiteral("MS &Word Template:"), MainPanel());
    edtWordTemplateName_ = new QLineEdit(MainPanel());
    templateLabel->setBuddy(edtWordTemplateName_);
    cmdBrowse_ = new QPushButton(QStringLiteral("&Browse..."), MainPanel());
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(edtWordTemplateName_, 1);
    templateRow->addWidget(cmdBrowse_);
    grid->addWidget(templateLabel, 2, 0);
    grid->addLayout(templateRow, 2, 1, 1, 3);
    chkShowReport_ = new QCheckBox(QStringLiteral("&Show Report"), MainPanel());
    chkPrintReport_ = new QCheckBox(QStringLiteral("&Print Report"), MainPanel());
    chkSaveReport_ = new QCheckBox(QStringLiteral("Sa&ve Report with:"), MainPanel());
    cmbSaveReportParameterSets_ = new QComboBox(MainPanel());
    cmbSaveReportParameterSets_->setMinimumContentsLength(16);
    cmdEditReportSaveParameterSets_ = new QPushButton(QStringLiteral("Edi&t ..."), MainPanel());
    auto* switches = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkShowReport_, chkPrintReport_, chkSaveReport_,
                                                      cmbSaveReportParameterSets_, cmdEditReportSaveParameterSets_})
        switches->addWidget(w);
    switches->addStretch(1);
    grid->addLayout(switches, 3, 0, 1, 4);

    FilterEdit(edtReportDescription_, CleanReportDescription);
    FilterEdit(edtWordTemplateName_, CleanReportPath);
    // editingFinished comes on Enter or when the focus leaves, so a description or path is stored
    // once for an edit and not for each key.
    for (QLineEdit* e : {edtReportDescription_, edtWordTemplateName_})
        connect(e, &QLineEdit::editingFinished, this, [this] { Changed(); });
    connect(chkShowReport_, &QCheckBox::clicked, this, [this] { Changed(); });
    connect(chkPrintReport_, &QCheckBox::clicked, this, [this] { Changed(); });
    // The combo and its button are of use just while the report is to be saved. FillFormControls
    // sets the same states itself, because setChecked does not fire clicked.
    connect(chkSaveReport_, &QCheckBox::clicked, this, [this] {
        cmbSaveReportParameterSets_->setEnabled(chkSaveReport_->isChecked());
        cmdEditReportSaveParameterSets_->setEnabled(chkSaveReport_->isChecked());
        Changed();
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so filling the combo
    // does not store anything.
    connect(cmbSaveReportParameterSets_, &QComboBox::activated, this, [this] { ChangedAndSaved(); });
    connect(cmdEditReportSaveParameterSets_, &QPushButton::clicked, this, [this] { cmdEditReportSaveParameterSetsClick(); });
    connect(cmdBrowse_, &QPushButton::clicked, this, [this] { cmdBrowseClick(); });
    connect(cmdAddAction_, &QPushButton::clicked, this, [this] { cmdAddActionClick(); });
    connect(cmdExpandAllNodes_, &QPushButton::clicked, tvwAllActions_, &QTreeWidget::expandAll);
    connect(cmdCollapseAll_, &QPushButton::clicked, tvwAllActions_, &QTreeWidget::collapseAll);
    connect(expandAll, &QAction::triggered, tvwAllActions_, &QTreeWidget::expandAll);
    connect(collapseAll, &QAction::triggered, tvwAllActions_, &QTreeWidget::collapseAll);
    connect(cmdEdit_, &QPushButton::clicked, this, [this] { cmdEditClick(); });
    connect(editSet, &QAction::triggered, this, [this] { cmdEditClick(); });
    connect(tvwAllActions_, &QTreeWidget::customContextMenuRequested, this, [this, editSet](const QPoint& at) {
        // The menu entry copies the state of the Edit button at the moment the menu opens, so the
        // rule for it is kept in UpdateTreeButtons alone.
        editSet->setEnabled(cmdEdit_->isEnabled());
        pomReportItems_->popup(tvwAllActions_->viewport()->mapToGlobal(at));
    });
    connect(tvwAllActions_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateTreeButtons(); });
    connect(tvwAllActions_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Only a parameter set, which has a parent item, opens the editor. Activating a report
        // item is left to the tree's own handling.
        if (item && item->parent()) cmdEditClick();
    });
    connect(cmdMoveUp_, &QPushButton::clicked, this, [this] { cmdMoveUpClick(); });
    connect(cmdMoveDown_, &QPushButton::clicked, this, [this] { cmdMoveDownClick(); });
    connect(cmdDeleteRow_, &QPushButton::clicked, this, [this] { cmdDeleteRowClick(); });
    connect(grdReportActions_, &QTableWidget::currentCellChanged, this, [this] { UpdateGridButtons(); });
    connect(grdReportActions_->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) {
                // The model keeps the order; the header's own move is undone.
                QHeaderView* header = grdReportActions_->verticalHeader();
                // Moving the section back would fire sectionMoved again and enter this handler
                // once more, so the header's signals are blocked meanwhile. If row 0 is dragged to
                // place 2, the header goes back from 2 to 0, and DragRow(0, 2) then moves the
                // data. Since the header order is restored after each drag, a visual place equals
                // a row number.
                const QSignalBlocker block(header);
                header->moveSection(newVisual, oldVisual);
                DragRow(oldVisual, newVisual);
            });

    AcceptButton()->hide();
    // With no current tree item, this disables Insert and Edit.
    UpdateTreeButtons();
    resize(860, 460);
}

// Builds the tree at the first show and not in the constructor, so the installed actions and
// stored sets are read as they stand then. Later shows keep the tree, and with it which nodes are
// open and selected.
void TfrmReportSettings::showEvent(QShowEvent* event) {
    if (!treeBuilt_) {
        treeBuilt_ = true;
        BuildTree();
        UpdateTreeButtons();
    }
    TfrmParameterSet::showEvent(event);
}

// Handles three things: drags from the tree over the grid, the drop that inserts an item, and the
// Delete key in the grid. Returning true keeps the event from the table, whose own drag or key
// handling would otherwise run as well.
bool TfrmReportSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdReportActions_->viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Drag enter and drag move events both derive from QDropEvent, so one cast serves
                // for the two.
                auto* drag = static_cast<QDropEvent*>(event);
                if (drag->source() == tvwAllActions_) drag->acceptProposedAction();
                else drag->ignore();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (drop->source() != tvwAllActions_) return true;
                // The viewport is the watched object, so the drop position is already in the
                // coordinates rowAt expects. Below the last row rowAt gives -1; the current row
                // then stays as it is and decides where the item goes.
                const int row = grdReportActions_->rowAt(drop->position().toPoint().y());
                if (row >= 0) grdReportActions_->setCurrentCell(row, 1);
                drop->acceptProposedAction();
                // From here a drop is the same as a click on Insert, including the question for
                // the bookmark. It takes the item selected in the tree, not data from the drag.
                cmdAddActionClick();
                return true;
            }
            default: break;
        }
    }
    if (watched == grdReportActions_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cmdDeleteRowClick();
        return true;
    }
    return TfrmParameterSet::eventFilter(watched, event);
}

// Rebuilds tree_ and the widget together. Each top item carries its index into tree_, and NodeOf
// relies on it, so the nodes of tree_ must not be reordered without building the widget anew.
void TfrmReportSettings::BuildTree() {
    const SettingsStore& store = SetsStore();
    tree_ = BuildReportItemTree(Actions(),
                                [&store, this](const ActionDescriptor& Action) { return StoredSetNamesOf(store, MakersSettings(), Action); });
    tvwAllActions_->clear();
    for (std::size_t i = 0; i < tree_.size(); ++i) {
        auto* node = new QTreeWidgetItem(tvwAllActions_, {Q(tree_[i].Caption)});
        node->setIcon(0, ActionIcon(tree_[i].ActionName));
        node->setData(0, Qt::UserRole, static_cast<int>(i));
        for (const std::string& set : tree_[i].Sets) {
            auto* child = new QTreeWidgetItem(node, {Q(set)});
            child->setIcon(0, SetIcon());
        }
    }
    // Comes last because the captions in tree_ take part in the measurement.
    FitItemColumn();
}


// Makes the item column wide enough for its title, for captions already in the grid and for
// captions the tree offers, so inserting an item from the tree does not widen it. The style is
// asked for the size of a cell with icon and text, so margins and icon space are counted as the
// table draws them.
void TfrmReportSettings::FitItemColumn() {
    constexpr int kColumn = 1, kDefaultWidth = 110;
    QStyle* style = grdReportActions_->style();
    QStyleOptionViewItem cell;
    cell.initFrom(grdReportActions_->viewport());
    cell.font = grdReportActions_->font();
    cell.fontMetrics = grdReportActions_->fontMetrics();
    cell.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    cell.decorationPosition = QStyleOptionViewItem::Left;
    const QSize iconSize = grdReportActions_->iconSize();
    const int iconExtent = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grdReportActions_);
    // A view without an icon size of its own reports an invalid one; the style's small icon size
    // is then used for both sides.
    cell.decorationSize = iconSize.isValid() ? iconSize : QSize(iconExtent, iconExtent);
    cell.widget = grdReportActions_;
    // The option is filled once above, and each measurement changes just its text.
    const auto fit = [&](const std::string& caption) {
        cell.text = Q(caption);
        // The grid line takes a pixel of the section.
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), grdReportActions_).width() + 1;
    };
    QHeaderView* header = grdReportActions_->horizontalHeader();
    QStyleOptionHeader title;
    title.initFrom(header);
    title.orientation = Qt::Horizontal;
    title.text = grdReportActions_->horizontalHeaderItem(kColumn)->text();
    int width = std::max(kDefaultWidth, style->sizeFromContents(QStyle::CT_HeaderSection, &title, QSize(), header).width());
    for (const ReportTreeNode& node : tree_) width = std::max(width, fit(node.Caption));
    for (const ReportGridRow& row : grid_.Rows()) width = std::max(width, fit(row.Caption));
    grdReportActions_->setColumnWidth(kColumn, width);
    // The same sum as in the constructor, with the measured width in place of one 110: a width of
    // 200 gives 35 + 200 + 220 + 40 = 495.
    grdReportActions_->setMinimumWidth(35 + width + 2 * kDefaultWidth + 40);
}

void TfrmReportSettings::changeEvent(QEvent* event) {
    TfrmParameterSet::changeEvent(event);
    // The measured width depends on font and style, so it is taken again when either changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitItemColumn();
}

// For a set, the node is that of its parent, since the index is stored on top items. The result is
// null for no item or an index out of range. The pointer leads into tree_ and must not be kept
// across BuildTree.
const ReportTreeNode* TfrmReportSettings::NodeOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    QTreeWidgetItem* top = item->parent() ? item->parent() : item;
    const int index = top->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < static_cast<int>(tree_.size()) ? &tree_[static_cast<std::size_t>(index)] : nullptr;
}

// An empty SetName selects the report item itself. If the caption matches but the set is not below
// it, the search goes on with the next top item. On false the selection is unchanged.
bool TfrmReportSettings::SelectNode(const std::string& Caption, const std::string& SetName) {
    for (int i = 0; i < tvwAllActions_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tvwAllActions_->topLevelItem(i);
        if (R(top->text(0)) != Caption) continue;
        if (SetName.empty()) {
            tvwAllActions_->setCurrentItem(top);
            return true;
        }
        for (int c = 0; c < top->childCount(); ++c)
            if (R(top->child(c)->text(0)) == SetName) {
                tvwAllActions_->setCurrentItem(top->child(c));
                return true;
            }
    }
    return false;
}

void TfrmReportSettings::UpdateTreeButtons() {
    QTreeWidgetItem* item = tvwAllActions_->currentItem();
    // A tree can have a current item that is not selected, so both are asked for.
    // cmdAddActionClick and cmdEditClick make the same test.
    const bool selected = item && item->isSelected();
    cmdAddAction_->setEnabled(selected);
    cmdEdit_->setEnabled(selected && item->parent());
}

// The table gives -1 when no cell is current; the first row stands in for it.
int TfrmReportSettings::CurrentRow() const { return std::max(0, grdReportActions_->currentRow()); }

// Redraws the table from grid_, which holds the rows, and makes currentRow the current one.
// Callers change grid_ first and then call this; nothing is read back from the cells.
void TfrmReportSettings::ShowGrid(int currentRow) {
    const bool was = filling_;
    filling_ = true;
    grdReportActions_->setRowCount(grid_.Count());
    for (int r = 0; r < grid_.Count(); ++r) {
        const ReportGridRow& row = grid_.Rows()[static_cast<std::size_t>(r)];
        const std::string texts[] = {row.Number, row.Caption, row.SetName, row.Bookmark};
        for (int c = 0; c < 4; ++c) {
            auto* cell = new QTableWidgetItem(Q(texts[c]));
            // A row knows its caption but not its action, so the icon is found by way of the
            // action name.
            if (c == 1) cell->setIcon(ActionIcon(ActionOfCaption(row.Caption)));
            if (c == 2 && !row.SetName.empty()) cell->setIcon(SetIcon());
            // The table owns the new item and deletes the one it replaces.
            grdReportActions_->setItem(r, c, cell);
        }
        // An empty header item keeps the table from drawing its own row numbers on the drag
        // handle.
        grdReportActions_->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    }
    // A row past the end becomes the last one: with 3 rows, 5 gives row 2. The clamp needs at
    // least one row in grid_, because with none its upper bound would lie below the lower.
    grdReportActions_->setCurrentCell(std::clamp(currentRow, 0, grid_.Count() - 1), 1);
    FitItemColumn();
    // Restoring the earlier value matters for FillFormControls, which is still filling when this
    // returns.
    filling_ = was;
    UpdateGridButtons();
}

void TfrmReportSettings::UpdateGridButtons() {
    const int row = CurrentRow();
    cmdMoveUp_->setEnabled(grid_.CanMoveUp(row));
    cmdMoveDown_->setEnabled(grid_.CanMoveDown(row));
    cmdDeleteRow_->setEnabled(grid_.CanDelete());
}

// Reads the names afresh from the store, so changes to save-as sets have to be saved before this
// is called. The name shown at the end is picked by SaveAsComboChoice and can differ from the
// wanted one.
void TfrmReportSettings::FillSaveAsCombo(const std::string& wanted) {
    const TDynamicStringarray names = SaveAsComboNames(TColPSSaveDocAs::Create(SetsStore())->GetNames());
    const QSignalBlocker block(cmbSaveReportParameterSets_);
    cmbSaveReportParameterSets_->clear();
    for (const std::string& n : names) cmbSaveReportParameterSets_->addItem(Q(n));
    cmbSaveReportParameterSets_->setCurrentIndex(cmbSaveReportParameterSets_->findText(Q(SaveAsComboChoice(names, wanted))));
}

// While filling_ is set, Changed and SaveFormControls do nothing, so a half-filled dialog cannot
// be stored over the set being shown.
void TfrmReportSettings::FillFormControls() {
    filling_ = true;
    const auto& sets = dynamic_cast<const TColPSReportSettings&>(*FobjParameterSets);
    FillSaveAsCombo(sets.GetSaveAsParameterSet());
    edtReportDescription_->setText(Q(sets.GetDescription()));
    edtWordTemplateName_->setText(Q(sets.GetWordTemplate()));
    chkShowReport_->setChecked(sets.GetShowReport());
    chkPrintReport_->setChecked(sets.GetPrintReport());
    chkSaveReport_->setChecked(sets.GetSaveReport());
    cmbSaveReportParameterSets_->setEnabled(sets.GetSaveReport());
    cmdEditReportSaveParameterSets_->setEnabled(sets.GetSaveReport());
    // The grid is filled from a definition object, so the items are copied from the collection
    // into a new one. The item count is set first, since the items are then assigned by index.
    const std::unique_ptr<TPSReportSettings> shown = sets.NewDefinition();
    shown->SetReportItemCount(sets.GetReportItemCount());
    for (int i = 0; i < sets.GetReportItemCount(); ++i) shown->SetReportItem(i, sets.GetReportItem(i));
    grid_.Fill(*shown, CaptionOfAction);
    ShowGrid(0);
    filling_ = false;
    UpdateGridButtons();
}

// Creates a new definition from the controls and grid_ and hands it to the collection under Name.
// During filling it returns at once and stores nothing.
void TfrmReportSettings::SaveFormControls(const std::string& Name) {
    if (filling_) return;
    auto set = dynamic_cast<const TColPSReportSettings&>(*FobjParameterSets).NewDefinition();
    set->Name = Name;
    set->Description = R(edtReportDescription_->text());
    set->Template = FileNameOf(edtWordTemplateName_->text());  // as the system names the file
    set->SaveAsSetName = R(cmbSaveReportParameterSets_->currentText());
    set->Show = chkShowReport_->isChecked();
    set->Print = chkPrintReport_->isChecked();
    set->Save = chkSaveReport_->isChecked();
    // Turns the rows' captions back into action names, the reverse of the CaptionOfAction that
    // Fill was given. A caption that no installed action has gives an empty name.
    const TReportItems items = grid_.Items(ActionOfCaption);
    set->SetReportItemCount(static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) set->SetReportItem(static_cast<int>(i), items[i]);
    FobjParameterSets->StoreParameterSet(std::move(set), MakersSettings());
}

void TfrmReportSettings::Changed() {
    if (!filling_) SaveAsUntitled();
}

// Goes further than Changed: after storing "Untitled" in the collection, it writes the collection
// to the settings store at once.
void TfrmReportSettings::ChangedAndSaved() {
    if (filling_) return;
    SaveAsUntitled();
    FobjParameterSets->Save(SetsStore());
}

// Asks for a bookmark name, then inserts the selected tree item with it. The question repeats
// until a name is accepted, and a cancel leaves before grid_ or the set has changed.
void TfrmReportSettings::cmdAddActionClick() {
    std::string bookmark;
    QString answer = Q(grid_.ProposedBookmark());
    for (;;) {
        std::optional<QString> given;
        if (AskBookmark) {
            given = AskBookmark(answer);
        } else {
            bool ok = false;
            const QString text = QInputDialog::getText(this, Q(ResText(Res::RsdInputBoxTitle)),
                                                       Q(ResText(Res::RsdBookmarkName) + ":"), QLineEdit::Normal, answer, &ok);
            if (ok) given = text;
        }
        if (!given) return;
        if (const auto accepted = grid_.AcceptedBookmark(R(*given))) {
            bookmark = *accepted;
            break;
        }
        ShowWarning(ResText(Res::RsdBookmarkNamesInvalid));
        // The refused text is offered again, so the user can correct it instead of starting over.
        answer = *given;
    }
    QTreeWidgetItem* item = tvwAllActions_->currentItem();
    const ReportTreeNode* node = (item && item->isSelected()) ? NodeOf(item) : nullptr;
    if (node) {
        const std::string setName = item->parent() ? R(item->text(0)) : std::string();
        // A null set name tells ItemOfNode that the report item itself was chosen and not one of
        // its sets.
        const InsertedItem inserted = ItemOfNode(*node, item->parent() ? &setName : nullptr);
        // Insert returns the row where the item ended up, and ShowGrid makes that row current.
        const int row = grid_.Insert(CurrentRow(), inserted.Caption, inserted.SetName, bookmark);
        ShowGrid(row);
    }
    SaveAsUntitled();
    FobjParameterSets->Save(SetsStore());
    UpdateGridButtons();
}

void TfrmReportSettings::cmdDeleteRowClick() {
    // The Delete key leads here without passing the button, so its disabled state is no protection
    // and the grid is asked again.
    if (!grid_.CanDelete()) return;
    // Without a selection the current row alone is deleted. With rows 2 to 4 selected, first
    // becomes 2 and count 3.
    int first = CurrentRow(), count = 1;
    const QList<QTableWidgetSelectionRange> ranges = grdReportActions_->selectedRanges();
    if (!ranges.isEmpty()) {
        first = ranges.first().topRow();
        count = ranges.first().rowCount();
    }
    grid_.DeleteRows(first, count);
    // If the deleted rows were the last ones, first now lies past the end and ShowGrid moves it to
    // the last remaining row.
    ShowGrid(first);
    SaveAsUntitled();
    FobjParameterSets->Save(SetsStore());
    UpdateGridButtons();
}

// MoveUp changes grid_ and returns the row to make current, so repeated clicks keep moving the
// same item. Like the other moves, this stores "Untitled" in the collection but does not itself
// save to the settings store, as inserting and deleting do.
void TfrmReportSettings::cmdMoveUpClick() {
    ShowGrid(grid_.MoveUp(CurrentRow()));
    SaveAsUntitled();
}

void TfrmReportSettings::cmdMoveDownClick() {
    ShowGrid(grid_.MoveDown(CurrentRow()));
    SaveAsUntitled();
}

// From and To are row numbers, which hold because the header's own move was undone before this
// call.
void TfrmReportSettings::DragRow(int From, int To) {
    grid_.DragRow(From, To);
    ShowGrid(To);
    SaveAsUntitled();
}

// Finds the collection behind the selected item, runs its dialog, saves it and rebuilds the node's
// children from the result. A missing selection, an item without sets or a lack of a dialog ends
// it with a message and leaves the tree unchanged.
void TfrmReportSettings::cmdEditClick() {
    QTreeWidgetItem* item = tvwAllActions_->currentItem();
    if (!item || !item->isSelected()) {
        ShowWarning(ResText(Res::PsdNoParameterSetSelected));
        return;
    }
    const ReportTreeNode* node = NodeOf(item);
    if (!node || !node->HasSets) {
        ShowMessage(ResText(Res::RsdNoParameterSetConnected));
        return;
    }
    const std::string action = node->ActionName;
    const std::string setName = item->parent() ? R(item->text(0)) : std::string("Default");
    QTreeWidgetItem* top = item->parent() ? item->parent() : item;
    // Noted now, because the children are removed and added again further down.
    const bool wasExpanded = top->isExpanded();
    const ActionDescriptor* descriptor = DescriptorOf(action);
    const std::string collectionName = descriptor ? descriptor->ColPSName : std::string();

    SettingsStore& store = SetsStore();
    std::unique_ptr<TColParameterSet> own;
    TColParameterSet* collection = nullptr;
    // With a container of live list layouts, its own collection is edited, so the change reaches
    // the object the container holds. Otherwise a collection is created from the store for this
    // call.
    if (liveListLayouts_ && IsListLayoutAction(action)) {
        collection = &LiveListLayout(*liveListLayouts_, action);
    } else {
        const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(action);
        // A collection may be registered under the action's name or under its own, so both are
        // tried in this order.
        if (!cls) cls = TColParameterSet::FindCollectionClass(collectionName);
        if (!cls) {
            ShowWarning(ResText(Res::RsdNoDialogForSets));
            return;
        }
        own = cls->Create(store, MakersSettings());
        // own keeps the created collection alive until the method ends; collection is just a view
        // of it, or of the live one, and must not be deleted.
        collection = own.get();
    }
    collection->SelectParameterSet(setName);
    // The second call is made only if the first returns false and a collection name is known. If
    // both fail, nothing is saved.
    const bool edited =
        EditStoredSets(action, this, *collection, MakersSettings(), store, ExecDialog) ||
        (!collectionName.empty() && EditStoredSets(collectionName, this, *collection, MakersSettings(), store, ExecDialog));
    if (!edited) {
        ShowWarning(ResText(Res::RsdNoDialogForSets));
        return;
    }
    collection->Save(store);

    // The node's children anew from the collection.
    const int index = top->data(0, Qt::UserRole).toInt();
    // The index needs no check here, because NodeOf has already accepted it for the same top item.
    ReportTreeNode& stored = tree_[static_cast<std::size_t>(index)];
    stored.Sets = collection->GetNames();
    // Compared in lower case, so that capitals do not sort ahead of small letters.
    std::sort(stored.Sets.begin(), stored.Sets.end(), [](const std::string& a, const std::string& b) {
        return LowerCase(a) < LowerCase(b);
    });
    // takeChildren hands the items over to the caller, so they are deleted here. The item selected
    // at the start may be among them and must not be used from here on; top remains valid.
    qDeleteAll(top->takeChildren());
    for (const std::string& set : stored.Sets) {
        auto* child = new QTreeWidgetItem(top, {Q(set)});
        child->setIcon(0, SetIcon());
        // The set last used in the dialog becomes the selected one. In a node that was closed
        // nothing is selected, since making a child current could open it.
        if (wasExpanded && SameText(set, collection->LastUsed)) tvwAllActions_->setCurrentItem(child);
    }
    if (wasExpanded) top->setExpanded(true);
    // The selection may have gone with the old children, so the buttons are set anew.
    UpdateTreeButtons();
}

// Opens the save-as dialog on the set chosen in the combo, then refills the combo and picks the
// set last used there. The collection is saved whatever the dialog returned.
void TfrmReportSettings::cmdEditReportSaveParameterSetsClick() {
    SettingsStore& store = SetsStore();
    auto collection = TColPSSaveDocAs::Create(store);
    const std::string chosen = R(cmbSaveReportParameterSets_->currentText());
    collection->SelectParameterSet(chosen);
    collection->LastUsed = collection->GetCurrentName();
    {
        // The dialog works on the collection through a plain pointer. The inner block ends the
        // dialog before the collection is released below.
        TfrmSaveDocAs dialog(this, true, MakersSettings(), store);
        dialog.FobjParameterSets = collection.get();
        if (ExecDialog) ExecDialog(dialog);
        else dialog.exec();
    }
    // Must come before FillSaveAsCombo, which reads the names from the store and not from this
    // collection.
    collection->Save(store);
    const std::string noted = collection->LastUsed;
    collection.reset();
    FillSaveAsCombo(noted);
    // The combo shows another name when the set last used is not one it offers; the user is told
    // why the choice was not taken over.
    if (!SameText(R(cmbSaveReportParameterSets_->currentText()), noted))
        ShowWarning(ResText(Res::RsdUntitledSaveSetNotAllowed));
    SaveAsUntitled();
    FobjParameterSets->Save(SetsStore());
}

void TfrmReportSettings::cmdBrowseClick() {
    std::optional<QString> file;
    // When ChooseTemplate is set it replaces the file dialog. An empty optional, or an empty name
    // from the dialog, means cancelled and changes nothing.
    if (ChooseTemplate) {
        file = ChooseTemplate();
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), edtWordTemplateName_->text(),
                                                            Q(WordTemplateFilter()), nullptr,
                                                            QFileDialog::DontUseNativeDialog);
        if (!chosen.isEmpty()) file = chosen;
    }
    if (!file) return;
    edtWordTemplateName_->setText(*file);
    // Text set in code does not fire editingFinished, so the new template is stored here.
    SaveAsUntitled();
}

void RegisterReportSettingsDialogs() {
    FormClassRegistry::RegisterFormClass(TColPSReportSettings::kClassName, DialogClassOf<TfrmReportSettings>());
    FormClassRegistry::RegisterFormClass(TColPSSaveDocAs::kClassName, DialogClassOf<TfrmSaveDocAs>());
    // Before a set is deleted or overwritten, the parameter dialogs name the stored report
    // definitions that use it.
    SetReportUsageLookup([](const SettingsStore& Store, const std::string& ActionName, const std::string& SetName) {
        return TColPSReportSettings::ReportsUsingParameterSet(Store, ActionName, SetName);
    });
}

}  // namespace qv
