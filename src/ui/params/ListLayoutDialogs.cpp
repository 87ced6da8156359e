/*
 * Builds the configuration dialogs of five list layouts from one shared base and a thin template
 * that ties each collection to its set class. lines_ holds the columns with their order and check
 * marks, and the list widget mirrors it. Buttons change lines_ and redraw the widget; ticks and
 * drags happen in the widget first and are then carried over to lines_. User changes end in Store,
 * which calls SaveAsUntitled, and filling_ keeps changes made by code from being stored.
 * RegisterListLayoutDialogs has to run before the registry is asked for these dialogs.
 */
#include "ui/params/ListLayoutDialogs.h"

#include <type_traits>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/EnumTables.h"
#include "ui/common/HelpContext.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"

namespace qv {

namespace {

// What the five kinds differ in.
template <class Col>
struct Kind;
// The general template has no body, so a collection without its own Kind does not compile. The two
// flags decide both which controls the base constructor creates and which code the template
// compiles, so controls are read only where they were built.
template <>
struct Kind<TColPSPeakList> {
    static constexpr int kHelpContext = 80100;
    static constexpr const char* kCaption = "Configure Peak List";
    static constexpr const char* kLabel = "P&eak list items:";
    static constexpr bool kRowLimit = true, kSort = false;
};
// With both flags false this kind gets no reporting block at all, and SetMaxRowsMode does nothing
// for it.
template <>
struct Kind<TColPSScanList> {
    static constexpr int kHelpContext = 80110;
    static constexpr const char* kCaption = "Configure Scan List";
    static constexpr const char* kLabel = "Sca&n list items:";
    static constexpr bool kRowLimit = false, kSort = false;
};
template <>
struct Kind<TColPSPatternList> {
    static constexpr int kHelpContext = 80090;
    static constexpr const char* kCaption = "Configure Pattern List";
    static constexpr const char* kLabel = "Pa&ttern list items:";
    static constexpr bool kRowLimit = true, kSort = false;
};
template <>
struct Kind<TColPSAnchorScanList> {
    static constexpr int kHelpContext = 80070;
    static constexpr const char* kCaption = "Configure Anchor Scan List";
    static constexpr const char* kLabel = "A&nchor scan list items:";
    static constexpr bool kRowLimit = true, kSort = false;
};
// The one kind with a sort column: the kSort branches of the template are compiled for it alone,
// so only its set class needs SortEntry and SortAscending.
template <>
struct Kind<TColPSCandidateList> {
    static constexpr int kHelpContext = 80080;
    static constexpr const char* kCaption = "Configure Candidate List";
    static constexpr const char* kLabel = "Cand&idate list items:";
    static constexpr bool kRowLimit = true, kSort = true;
};

}  // namespace

ListLayoutDialogBase::ListLayoutDialogBase(QWidget* owner, bool forEdit, const QString& caption, const QString& listLabel,
                                           bool rowLimit, bool sort, int helpContext, TUserSettings& Settings,
                                           SettingsStore& Storage)
    : TfrmParameterSet(owner, caption, forEdit, Settings, Storage), helpContext_(helpContext) {
    SetHelpContext(this, helpContext);
    // Stays set until the constructor ends, so that no signal raised while the controls are being
    // built leads to a save.
    filling_ = true;
    auto* grid = new QGridLayout(MainPanel());
    auto* label = new QLabel(listLabel, MainPanel());
    clbItems_ = new QListWidget(MainPanel());
    clbItems_->setObjectName(QStringLiteral("clbItems"));
    // The widget moves a dragged row by itself and reports it through its model's rowsMoved
    // signal, connected below.
    clbItems_->setDragDropMode(QAbstractItemView::InternalMove);
    clbItems_->setDefaultDropAction(Qt::MoveAction);
    clbItems_->setUniformItemSizes(true);
    label->setBuddy(clbItems_);
    grid->addWidget(label, 0, 0, 1, 2);
    // The list spans rows 1 to 6 beside the four buttons in rows 1 to 4; row 5 takes the spare
    // height, so the buttons stay together at the top.
    grid->addWidget(clbItems_, 1, 0, 6, 1);
    cmdMoveUp_ = new QPushButton(tr("Move &Up"), MainPanel());
    cmdMoveDown_ = new QPushButton(tr("Move &Down"), MainPanel());
    cmdShow_ = new QPushButton(tr("&Show"), MainPanel());
    cmdHide_ = new QPushButton(tr("&Hide"), MainPanel());
    grid->addWidget(cmdMoveUp_, 1, 1);
    grid->addWidget(cmdMoveDown_, 2, 1);
    grid->addWidget(cmdShow_, 3, 1);
    grid->addWidget(cmdHide_, 4, 1);
    grid->setRowStretch(5, 1);
    chkHorzGridLines_ = new QCheckBox(tr("H&orizontal grid lines"), MainPanel());
    chkVertGridLines_ = new QCheckBox(tr("&Vertical grid lines"), MainPanel());
    grid->addWidget(chkHorzGridLines_, 7, 0, 1, 2);
    grid->addWidget(chkVertGridLines_, 8, 0, 1, 2);
    chkHorzGridLines_->setChecked(true);
    chkVertGridLines_->setChecked(true);

    // the reporting controls sit in the parameter-set strip's place: below the main panel
    if (rowLimit || sort) {
        auto* reporting = new QWidget(MainPanel());
        auto* r = new QGridLayout(reporting);
        r->setContentsMargins(0, 6, 0, 0);
        auto* head = new QHBoxLayout;
        head->addWidget(new QLabel(tr("Reporting"), reporting));
        auto* bevel = new QFrame(reporting);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        head->addWidget(bevel, 1);
        r->addLayout(head, 0, 0, 1, 2);
        // The flag decides whether chkMaxRowsMode_ and cedMaxRows_ exist. Later code tests the
        // check box pointer alone, so the two must be created together; the same goes for
        // cmbSortEntry_ and chkSortAscending_.
        if (rowLimit) {
            chkMaxRowsMode_ = new QCheckBox(tr("&Maximum rows"), reporting);
            cedMaxRows_ = new TCardinalEdit(reporting);
            cedMaxRows_->setAlignment(Qt::AlignRight);
            cedMaxRows_->setMaximumWidth(90);
            cedMaxRows_->SetFormatString(QStringLiteral("%u"));
            cedMaxRows_->SetMinValue(1);
            cedMaxRows_->SetMaxValue(10000);
            cedMaxRows_->SetValidate(true);
            cedMaxRows_->SetColorWarning(Qt::red);
            cedMaxRows_->SetValue(1);
            r->addWidget(chkMaxRowsMode_, 1, 0);
            r->addWidget(cedMaxRows_, 1, 1);
        }
        if (sort) {
            auto* sortLabel = new QLabel(tr("Sort &column:"), reporting);
            cmbSortEntry_ = new QComboBox(reporting);
            sortLabel->setBuddy(cmbSortEntry_);
            chkSortAscending_ = new QCheckBox(tr("&Ascending"), reporting);
            r->addWidget(sortLabel, 2, 0);
            r->addWidget(cmbSortEntry_, 2, 1);
            r->addWidget(chkSortAscending_, 3, 1);
        }
        grid->addWidget(reporting, 9, 0, 1, 2);
    }

    // the Accept button is there but hidden; the layout is live
    AcceptButton()->setText(tr("&Accept"));
    AcceptButton()->setEnabled(true);
    AcceptButton()->hide();
    // Starts with the limit off and its field disabled, until FillFormControls brings in the
    // stored mode.
    SetMaxRowsMode(false);

    connect(cmdHide_, &QPushButton::clicked, this, &ListLayoutDialogBase::HideClick);
    connect(cmdShow_, &QPushButton::clicked, this, &ListLayoutDialogBase::ShowClick);
    connect(cmdMoveUp_, &QPushButton::clicked, this, &ListLayoutDialogBase::MoveUpClick);
    connect(cmdMoveDown_, &QPushButton::clicked, this, &ListLayoutDialogBase::MoveDownClick);
    // clicked is emitted for the user's actions but not by setChecked, so filling the form does
    // not reach Store this way.
    connect(chkHorzGridLines_, &QCheckBox::clicked, this, &ListLayoutDialogBase::Store);
    connect(chkVertGridLines_, &QCheckBox::clicked, this, &ListLayoutDialogBase::Store);
    // Selecting a line changes only which buttons apply, so nothing is stored here.
    connect(clbItems_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_) return;
        lines_.Select(row);
        UpdateButtons();
    });
    connect(clbItems_, &QListWidget::itemChanged, this, &ListLayoutDialogBase::ItemChanged);
    // Qt gives `to` as the row before which the line is inserted, counted before the move:
    // dragging row 1 to just below row 3 reports from 1 and to 4. DropLine receives these values
    // unchanged.
    connect(clbItems_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                if (filling_) return;
                DropLine(from, to);  // the widget moved it already; the model follows
            });
    if (chkMaxRowsMode_) {
        connect(chkMaxRowsMode_, &QCheckBox::clicked, this, [this](bool on) {
            SetMaxRowsMode(on);
            Store();
        });
        // textChanged also fires when code sets the text; during a fill filling_ stops the save.
        // In the dialog with a sort column, changes made before it is visible are ignored as well.
        connect(cedMaxRows_, &QLineEdit::textChanged, this, [this, sort] {
            if (!sort || isVisible()) Store();
        });
    }
    if (cmbSortEntry_) {
        // activated comes only from a choice by the user, so filling the box or setting its index
        // does not store anything.
        connect(cmbSortEntry_, QOverload<int>::of(&QComboBox::activated), this, &ListLayoutDialogBase::Store);
        connect(chkSortAscending_, &QCheckBox::clicked, this, &ListLayoutDialogBase::Store);
    }
    resize(width() + 60, height() + (rowLimit || sort ? 110 : 40));
    filling_ = false;
}

// Keeps check box, field and field colour in step. setChecked does not emit clicked, so this
// cannot call itself through the connection made in the constructor.
void ListLayoutDialogBase::SetMaxRowsMode(bool on) {
    if (!chkMaxRowsMode_) return;
    chkMaxRowsMode_->setChecked(on);
    cedMaxRows_->setEnabled(on);
    QPalette p = cedMaxRows_->palette();
    // A disabled field takes the button colour as its background, so that it visibly reads as
    // inactive.
    p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
    cedMaxRows_->setPalette(p);
}

void ListLayoutDialogBase::showEvent(QShowEvent* event) {
    TfrmParameterSet::showEvent(event);
    clbItems_->setFocus();
    // Set directly as well as through the widget: if row 0 is already current, setCurrentRow emits
    // no signal and lines_ would keep its old selection.
    lines_.Select(0);
    clbItems_->setCurrentRow(0);
    UpdateButtons();
}

// Writes lines_ into the widget. Items are created anew only when the number of lines differs;
// otherwise they are reused, which also keeps the item alive that ItemChanged was called with.
void ListLayoutDialogBase::ShowLines() {
    // The old value is put back at the end, so a call made inside FillFormControls does not end
    // that fill early.
    const bool wasFilling = filling_;
    filling_ = true;
    // Silences the widget's own signals such as itemChanged and currentRowChanged. Signals of its
    // model are not blocked by this, which is why filling_ is set too.
    const QSignalBlocker block(clbItems_);
    if (clbItems_->count() != lines_.Count()) {
        clbItems_->clear();
        for (int i = 0; i < lines_.Count(); ++i) clbItems_->addItem(QString());
    }
    for (int i = 0; i < lines_.Count(); ++i) {
        const LayoutLine& line = lines_.Lines()[static_cast<std::size_t>(i)];
        QListWidgetItem* item = clbItems_->item(i);
        item->setText(Q(line.Text));
        item->setCheckState(line.Checked ? Qt::Checked : Qt::Unchecked);
        // a disabled line stays selectable and movable; only its check box is locked and greyed
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        if (line.Enabled) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        item->setForeground(palette().color(line.Enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    }
    // Lets the highlight follow the line that lines_ regards as selected, for example after a
    // move.
    clbItems_->setCurrentRow(lines_.Selected());
    clbItems_->viewport()->update();
    filling_ = wasFilling;
}

// Redraws the list as well as the buttons, so it is the one call needed after lines_ or its
// selection has changed.
void ListLayoutDialogBase::UpdateButtons() {
    const LayoutButtons b = lines_.Buttons();
    ShowLines();
    cmdHide_->setEnabled(b.Hide);
    cmdShow_->setEnabled(b.Show);
    cmdMoveUp_->setEnabled(b.MoveUp);
    cmdMoveDown_->setEnabled(b.MoveDown);
}

// Several signals are connected straight to this slot without a Guarded wrapper, so the save
// itself runs inside RunGuarded.
void ListLayoutDialogBase::Store() {
    if (!filling_) RunGuarded([this] { SaveAsUntitled(); });
}

// Relies on widget rows and lines_ having the same order, since the row is used as the line's
// index. Qt sends itemChanged for text and colour changes too; those come from ShowLines and are
// dropped by the filling_ test.
void ListLayoutDialogBase::ItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    lines_.SetChecked(clbItems_->row(item), item->checkState() == Qt::Checked);
    Store();
    UpdateButtons();
}

// Works on the selection in lines_, which the currentRowChanged handler keeps equal to the
// widget's. The new check mark is drawn with signals blocked, so ItemChanged does not store the
// same change a second time.
void ListLayoutDialogBase::HideClick() {
    lines_.SetChecked(lines_.Selected(), false);
    UpdateButtons();
    Store();
}

void ListLayoutDialogBase::ShowClick() {
    lines_.SetChecked(lines_.Selected(), true);
    UpdateButtons();
    Store();
}

// lines_ does the move and the widget only shows the outcome; no row is moved in the widget, so
// rowsMoved does not lead to DropLine.
void ListLayoutDialogBase::MoveUpClick() {
    lines_.MoveUp();
    UpdateButtons();
    Store();
}

void ListLayoutDialogBase::MoveDownClick() {
    lines_.MoveDown();
    UpdateButtons();
    Store();
}

// The widget already shows the new order when this runs. UpdateButtons then writes every row from
// lines_ again, so if the two disagreed, the order in lines_ would win.
void ListLayoutDialogBase::DropLine(int from, int target) {
    lines_.Drop(from, target);
    Store();
    UpdateButtons();
}

// Passes everything that depends on the kind to the base as plain values, so the base needs no
// knowledge of the collection or set class.
template <class Col, class SetT>
ListLayoutDialog<Col, SetT>::ListLayoutDialog(QWidget* owner, bool forEdit, TUserSettings& Settings,
                                              SettingsStore& Storage)
    : ListLayoutDialogBase(owner, forEdit, QString::fromLatin1(Kind<Col>::kCaption), QString::fromLatin1(Kind<Col>::kLabel),
                           Kind<Col>::kRowLimit, Kind<Col>::kSort, Kind<Col>::kHelpContext, Settings, Storage) {}

template <class Col, class SetT>
void ListLayoutDialog<Col, SetT>::FillFormControls() {
    // Needed above all for the row limit: setText below emits textChanged, which would otherwise
    // save a half-filled form over the current set.
    filling_ = true;
    const auto current = Collection().CopyCurrentAs("Untitled");
    HorzGridLines()->setChecked(current->HorzGridLines);
    VertGridLines()->setChecked(current->VertGridLines);
    if constexpr (Kind<Col>::kRowLimit) {
        SetMaxRowsMode(current->MaxRowsMode);
        MaxRows()->setText(QString::number(current->MaxRows));
    }
    if constexpr (Kind<Col>::kSort) {
        SortAscending()->setChecked(current->SortAscending);
        SortEntry()->clear();
        // Entries are added in the order of their enum values, so the position in the box equals
        // the value. Setting the index here and casting it back in SaveFormControls both depend on
        // that. The clear() before it prevents doubled entries on a second fill.
        for (int e = 0; e < kCandidateListEntryCount; ++e)
            SortEntry()->addItem(Q(CandidateListEntryName(static_cast<EnmCandidateListEntry>(e))));
        SortEntry()->setCurrentIndex(current->SortEntry);
    }
    // lines_ must be filled before UpdateButtons, which draws the list from it.
    LayoutEditor<SetT>::Fill(lines_, *current);
    UpdateButtons();
    filling_ = false;
}

// Builds a fresh set from the controls instead of altering the current one. The copy in `source`
// gives StoreColumns the previous layout to work from, next to the order and check marks in
// lines_.
template <class Col, class SetT>
void ListLayoutDialog<Col, SetT>::SaveFormControls(const std::string& Name) {
    const auto source = Collection().CopyCurrentAs("Untitled");
    auto set = std::make_unique<SetT>();
    set->Name = Name;
    set->HorzGridLines = HorzGridLines()->isChecked();
    set->VertGridLines = VertGridLines()->isChecked();
    if constexpr (Kind<Col>::kRowLimit) {
        set->MaxRowsMode = MaxRowsMode()->isChecked();
        set->MaxRows = static_cast<std::int32_t>(MaxRows()->Value());
    }
    if constexpr (Kind<Col>::kSort) {
        set->SortAscending = SortAscending()->isChecked();
        // A box without a selection reports -1, which becomes the first entry, 0; an index of 3
        // stays 3.
        set->SortEntry = static_cast<EnmCandidateListEntry>(std::max(0, SortEntry()->currentIndex()));
    }
    LayoutEditor<SetT>::StoreColumns(lines_, *source, *set);
    // Ownership of the set passes to the collection, so `set` must not be used after this call.
    Collection().StoreParameterSet(std::move(set), this->MakersSettings());
}

// The template's members are defined in this file, so other files can link only to the
// combinations instantiated here. A further kind needs its Kind, a line here and an entry in
// RegisterListLayoutDialogs.
template class ListLayoutDialog<TColPSPeakList, TPSPeakList>;
template class ListLayoutDialog<TColPSScanList, TPSScanList>;
template class ListLayoutDialog<TColPSPatternList, TPSPatternList>;
template class ListLayoutDialog<TColPSAnchorScanList, TPSAnchorScanList>;
template class ListLayoutDialog<TColPSCandidateList, TPSCandidateList>;

// Enters each dialog under its collection's class name, the key by which FormClassRegistry finds
// it again. Until this has run, a lookup for these lists finds none of the dialogs entered here.
void RegisterListLayoutDialogs() {
    FormClassRegistry::RegisterFormClass(TColPSPeakList::kClassName, DialogClassOf<TfrmConfigurePeakList>());
    FormClassRegistry::RegisterFormClass(TColPSScanList::kClassName, DialogClassOf<TfrmConfigureScanList>());
    FormClassRegistry::RegisterFormClass(TColPSPatternList::kClassName, DialogClassOf<TfrmConfigurePatternList>());
    FormClassRegistry::RegisterFormClass(TColPSAnchorScanList::kClassName, DialogClassOf<TfrmConfigureAnchorScanList>());
    FormClassRegistry::RegisterFormClass(TColPSCandidateList::kClassName, DialogClassOf<TfrmConfigureCandidateList>());
}

}  // namespace qv
