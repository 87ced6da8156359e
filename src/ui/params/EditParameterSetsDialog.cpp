/*
 * Lists the functions that may be offered in the browser and, for the selected one, runs its
 * registered editor on the stored sets or prints or copies their descriptions. Each list item
 * carries its index into ActionList, so FillActionList has to run again whenever that vector
 * changes, before the selection is used. Editing and output both go through SelectedAction and
 * then CollectionOf, which prefers a live collection handed in by SetCollection and otherwise
 * creates one from the store. Only editing saves the collection afterwards.
 */
#include "ui/params/EditParameterSetsDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "params/ParameterDialogRules.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/params/DescriptionOutput.h"
#include "ui/params/ParameterSetDialog.h"

namespace qv {

TfrmEditParameterSets::TfrmEditParameterSets(QWidget* owner, SettingsStore& Store, TUserSettings& Settings)
    : QDialog(owner), store_(Store), settings_(Settings) {
    setWindowTitle(tr("Edit Parameter Sets"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    lvwActions_ = new QListWidget(this);
    // Rows are ordered by caption, so a row number says nothing about the position in ActionList.
    lvwActions_->setSortingEnabled(true);
    lvwActions_->setMouseTracking(true);  // hot tracking
    lvwActions_->setIconSize(QSize(16, 16));
    auto* label = new QLabel(tr("&Choose  function:"), this);
    label->setBuddy(lvwActions_);
    left->addWidget(label);
    left->addWidget(lvwActions_);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    auto* edit = new QPushButton(tr("&Edit..."), this);
    edit->setDefault(true);
    auto* close = new QPushButton(tr("Close"), this);
    auto* print = new QPushButton(tr("&Print"), this);
    auto* copy = new QPushButton(tr("C&opy"), this);
    for (QPushButton* b : {edit, close, print, copy}) buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(edit, &QPushButton::clicked, this, Guarded([this] { cmdEditClick(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, Guarded([this] { OutputDescriptions(true); }));
    connect(copy, &QPushButton::clicked, this, Guarded([this] { OutputDescriptions(false); }));
    connect(lvwActions_, &QListWidget::itemDoubleClicked, this, Guarded([this] { cmdEditClick(); }));
    resize(420, 360);
}

void TfrmEditParameterSets::FillActionList() {
    lvwActions_->clear();
    for (std::size_t i = 0; i < ActionList.size(); ++i) {
        const ActionDescriptor& action = ActionList[i];
        if (!UsageOfferedInBrowser(action.ColPSUsage)) continue;
        auto* item = new QListWidgetItem(Q(BrowserCaption(action)), lvwActions_);
        // The index is kept in the item because skipped actions and sorting shift the rows: if
        // ActionList[0] is not offered, ActionList[1] may well sit in row 0.
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
        // An index outside the images leaves the item without an icon; with three images 0 to 2
        // are used, and -1 or 3 is passed over.
        if (action.ImageIndex >= 0 && action.ImageIndex < static_cast<int>(ActionImages.size()))
            item->setIcon(ActionImages[static_cast<std::size_t>(action.ImageIndex)]);
    }
}

// Compares the action's Name, not the visible caption, and leaves the selection as it was when
// nothing matches.
bool TfrmEditParameterSets::SelectAction(const std::string& Name) {
    for (int i = 0; i < lvwActions_->count(); ++i) {
        const auto index = static_cast<std::size_t>(lvwActions_->item(i)->data(Qt::UserRole).toULongLong());
        if (ActionList[index].Name == Name) {
            lvwActions_->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

const ActionDescriptor* TfrmEditParameterSets::SelectedAction() const {
    const QListWidgetItem* item = lvwActions_->currentItem();
    // In Qt the current item can be unselected, for instance after a Ctrl+click, so being current
    // alone does not count as a choice.
    if (!item || !item->isSelected()) {
        ShowWarning(ResText(Res::PsdNoParameterSetSelected));
        return nullptr;
    }
    // Points into ActionList, so the result is valid only until that vector is changed.
    return &ActionList[static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong())];
}

TColParameterSet* TfrmEditParameterSets::CollectionOf(const ActionDescriptor& action,
                                                     std::unique_ptr<TColParameterSet>& own) const {
    const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(action.Name);
    if (!cls) return nullptr;
    // Slots made by SetCollectionCount stay null until SetCollection fills them, hence the null
    // test in the loop.
    for (TColParameterSet* live : live_)
        if (live && live->ClassName() == cls->ClassName()) return live;
    // The caller's `own` keeps the new collection alive, so it must outlive the returned pointer.
    // When a live collection is found, `own` stays empty.
    own = cls->Create(store_, settings_);
    return own.get();
}

void TfrmEditParameterSets::cmdEditClick() {
    const ActionDescriptor* action = SelectedAction();
    if (!action) return;
    // Declared before `finish`, therefore destroyed after it: the save in ~Finish still finds a
    // created collection alive.
    std::unique_ptr<TColParameterSet> own;
    TColParameterSet* collection = CollectionOf(*action, own);
    // A function whose editor this version lacks says so rather than doing nothing.
    if (!collection || !FormClassRegistry::FindFormClass(action->Name)) {
        ShowMessage(NoEditorMessage(*action));
        return;
    }
    // The destructor runs whether EditStoredSets returns or throws, so changes made before an
    // exception are saved too.
    struct Finish {  // in any case: the collection saved
        TColParameterSet* collection;
        SettingsStore& store;
        ~Finish() {
            try {
                // Destructors are noexcept by default; an exception leaving this one would end the
                // program, so failures are shown as messages.
                collection->Save(store);
            } catch (const AssertionFailure& e) {
                ShowError(e.what());  // a destructor: the defect is reported here, it cannot go on
            } catch (const std::exception& e) {
                ShowError(e.what());
            }
        }
    } finish{collection, store_};
    EditStoredSets(action->Name, this, *collection, settings_, store_, ExecDialog);
}

// Needs only a collection class, not a registered editor, so a function that cmdEditClick answers
// with a message can still have its sets printed or copied.
void TfrmEditParameterSets::OutputDescriptions(bool ToPrinter) {
    const ActionDescriptor* action = SelectedAction();
    if (!action) return;
    std::unique_ptr<TColParameterSet> own;
    TColParameterSet* collection = CollectionOf(*action, own);
    if (!collection) return;
    const Description d = DescribeAllSets(*collection, BrowserTitle(*action));
    if (ToPrinter) PrintDescription(d);
    else CopyDescription(d);
}

}  // namespace qv
