/*
 * Puts the restriction editor on the screen and links it to TfrmEditRestrictions, which holds the
 * state and the rules. EditRestrictionsDialog passes user actions to form_ through a guarded
 * wrapper, and RefreshControls copies the form's values back into the controls; refreshing_ keeps
 * that copy from being taken for input. LoadRestrictionsWindow keeps a form with its own
 * collection alive under a caller's window and saves it on closing. EditRestrictionsClass instead
 * edits a collection handed to it and blocks until the form closes.
 */
#include "ui/refdb/EditRestrictionsDialog.h"
#include "ui/refdb/TabMarker.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <QVBoxLayout>

#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "params/FormClassRegistry.h"
#include "refdb/ReferenceDatabase.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/SpinEdit.h"
#include "ui/refdb/CombineSubsetsDialog.h"
#include "ui/refdb/RestrictionPeriodicTableDialog.h"

namespace qv {

namespace {

// The key filter of the element edits.
class ElementKeyValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // An Invalid result makes the edit refuse the whole change, so one bad character in a pasted
    // text rejects the paste. The range test must come first, because the cast to char would fold
    // a wider code into another letter: U+0141 would become 0x41, an "A". An empty text is
    // Acceptable.
    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (c.unicode() > 0x7F || !ElementKeyAllowed(static_cast<char>(c.unicode()))) return Invalid;
        return Acceptable;
    }
};

QFrame* Swatch(QWidget* parent, const QColor& colour) {
    auto* swatch = new QFrame(parent);
    swatch->setFixedSize(14, 14);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    swatch->setPalette(p);
    return swatch;
}

QLabel* RestrictionBuddy(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    // The buddy makes the caption's & letter work: Alt with that letter moves the focus to the
    // control.
    label->setBuddy(buddy);
    return label;
}

QListWidget* CheckList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

// Items are made anew only when their number changes; otherwise they are updated in place, which
// keeps the scroll position and the current row. checked needs an entry for each caption, as it is
// indexed without a test. The setters fire itemChanged, so once the lists are connected a call
// must run under refreshing_.
void FillCheckList(QListWidget* list, const std::vector<std::string>& captions, const std::vector<bool>& checked) {
    if (list->count() != static_cast<int>(captions.size())) {
        list->clear();
        for (const std::string& caption : captions) {
            auto* item = new QListWidgetItem(Q(caption), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setText(Q(captions[static_cast<std::size_t>(i)]));
        item->setCheckState(checked[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace

EditRestrictionsDialog::EditRestrictionsDialog(TfrmEditRestrictions& Form) : TreatmentDialog(Form), form_(Form) {
    setObjectName(QStringLiteral("frmEditRestrictions"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("lblParameterSet"))) label->setText(Q(ResText(Res::ReSelectSet)));

    auto* top = new QFormLayout;
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("edtDescription"));
    top->addRow(RestrictionBuddy("D&escription:", description_, this), description_);
    MainLayout()->addLayout(top);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgcRestrictions"));

    // Subfiles.
    auto* subfilePage = new QWidget(pages_);
    subfilePage->setObjectName(QStringLiteral("tshSubfiles"));
    auto* subfileLayout = new QVBoxLayout(subfilePage);
    auto* combinationRow = new QHBoxLayout;
    combination_ = new QComboBox(subfilePage);
    combination_->setObjectName(QStringLiteral("cmbCombination"));
    combination_->addItems({QStringLiteral("Add"), QStringLiteral("Intersection")});
    combinationRow->addWidget(RestrictionBuddy("C&ombination:", combination_, subfilePage));
    combinationRow->addWidget(combination_);
    combinationRow->addStretch(1);
    subfileLayout->addLayout(combinationRow);
    subfiles_ = CheckList(subfilePage, "clbSubfiles");
    // Two columns: the items flow down and wrap into the next column.
    subfiles_->setFlow(QListView::TopToBottom);
    subfiles_->setWrapping(true);
    subfiles_->setResizeMode(QListView::Adjust);
    subfiles_->setMinimumSize(440, 280);
    subfileLayout->addWidget(subfiles_, 1);
    auto* reverse = new QPushButton(QStringLiteral("Inve&rt Choices"), subfilePage);
    reverse->setObjectName(QStringLiteral("cmdReverseSelection"));
    reverse->setAutoDefault(false);
    auto* reverseRow = new QHBoxLayout;
    reverseRow->addStretch(1);
    reverseRow->addWidget(reverse);
    subfileLayout->addLayout(reverseRow);
    pages_->addTab(subfilePage, QStringLiteral("Sub&files"));

    // Chemistry.
    auto* chemistryPage = new QWidget(pages_);
    chemistryPage->setObjectName(QStringLiteral("tshChemistry"));
    auto* chemistry = new QGridLayout(chemistryPage);
    // The three arrays run in parallel, and the loop index is also the place in edits_ and the
    // value cast to TElementEdit further down. A new order here has to be made in that enumeration
    // too.
    const char* editNames[] = {"edtAll", "edtSome", "edtNone"};
    const char* editCaptions[] = {"&All of:", "At lea&st one of:", "N&one of:"};
    const QColor colours[] = {QColor(0, 255, 0), QColor(0, 255, 255), QColor(255, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(chemistryPage);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        edit->setValidator(new ElementKeyValidator(edit));
        edit->setMinimumWidth(300);
        // Focus changes and tool tips of the three edits are handled in eventFilter.
        edit->installEventFilter(this);
        edits_[static_cast<std::size_t>(i)] = edit;
        chemistry->addWidget(RestrictionBuddy(editCaptions[i], edit, chemistryPage), i, 0);
        chemistry->addWidget(Swatch(chemistryPage, colours[i]), i, 1);
        chemistry->addWidget(edit, i, 2);
    }
    auto* chemistryButtons = new QHBoxLayout;
    auto chemistryButton = [&](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(caption), chemistryPage);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        chemistryButtons->addWidget(b);
        return b;
    };
    periodicTable_ = chemistryButton("&Periodic Table...", "cmdPeriodicTable");
    addRestNone_ = chemistryButton("Add &Rest to None of", "cmdAddRestNone");
    auto* clear = chemistryButton("&Clear", "cmdClearNoneOf");
    chemistryButtons->addStretch(1);
    chemistry->addLayout(chemistryButtons, 3, 0, 1, 3);
    auto* count = new QGroupBox(QStringLiteral("No. of elements present"), chemistryPage);
    auto* countLayout = new QHBoxLayout(count);
    maximum_ = new QRadioButton(QStringLiteral("Ma&ximum no."), count);
    maximum_->setObjectName(QStringLiteral("rdbMaximum"));
    precise_ = new QRadioButton(QStringLiteral("Prec&ise no."), count);
    precise_->setObjectName(QStringLiteral("rdbPrecise"));
    number_ = new TIntegerSpinEdit(count);
    number_->setObjectName(QStringLiteral("speNoOfElements"));
    number_->SetMinValue(1);
    number_->SetMaxValue(105);
    number_->SetValidate(true);
    number_->setAlignment(Qt::AlignRight);
    number_->setFixedWidth(70);
    countLayout->addWidget(maximum_);
    countLayout->addWidget(precise_);
    countLayout->addSpacing(20);
    countLayout->addWidget(RestrictionBuddy("&Number:", number_, count));
    countLayout->addWidget(number_);
    countLayout->addStretch(1);
    chemistry->addWidget(count, 4, 0, 1, 3);
    chemistry->setRowStretch(5, 1);
    pages_->addTab(chemistryPage, QStringLiteral("C&hemistry"));

    // Quality.
    auto* qualityPage = new QWidget(pages_);
    qualityPage->setObjectName(QStringLiteral("tshQuality"));
    auto* qualityLayout = new QVBoxLayout(qualityPage);
    quality_ = CheckList(qualityPage, "clbQuality");
    qualityLayout->addWidget(RestrictionBuddy("Qualit&y mark:", quality_, qualityPage));
    qualityLayout->addWidget(quality_, 1);
    skipICDD_ = new QCheckBox(QStringLiteral("&Skip marked as deleted by ICDD"), qualityPage);
    skipICDD_->setObjectName(QStringLiteral("ckbMarkedAsDeleted"));
    skipUser_ = new QCheckBox(QStringLiteral("Skip marked as deleted by a &user"), qualityPage);
    skipUser_->setObjectName(QStringLiteral("ckbUserMarkedAsDeleted"));
    qualityLayout->addWidget(skipICDD_);
    qualityLayout->addWidget(skipUser_);
    pages_->addTab(qualityPage, QStringLiteral("&Quality"));
    MainLayout()->addWidget(pages_, 1);

    // The row of an entry is its index in form_.Quality and the number passed to QualityClick, so
    // the order must not change on its own.
    static const std::vector<std::string> kQualityItems = {
        "None ( )",       "Star (S)",      "Indexed (I)",   "Blank (B)",     "Doubtful (O)",
        "Calculated (C)", "Modelled (M)", "Final (E)",     "Rietveld (R)",  "Other (?)"};
    // Filled once, before itemChanged is connected; a refresh afterwards sets only the check
    // states.
    FillCheckList(quality_, kQualityItems, std::vector<bool>(kQualityItems.size(), false));

    // Handlers. A refresh of the controls sets their values with the signals blocked or with
    // refreshing_ set: only the user's own changes reach the dialog logic.
    const auto run = [this](auto f) {
        // Turns a handler into a slot that takes whatever arguments the signal has. It drops the
        // call during a refresh and otherwise runs the handler inside RunGuarded.
        return [this, f](auto&&... args) {
            if (refreshing_) return;
            RunGuarded([&] {
                // The handler gets the arguments when it can take them. The Clear button's
                // clicked(bool), for example, meets a handler without parameters and ends in f().
                if constexpr (std::is_invocable_v<decltype(f), decltype(args)...>) f(args...);
                else f();  // a handler that needs nothing of what the signal carries
            });
        };
    };
    connect(pages_, &QTabWidget::currentChanged, this, run([this](int page) { form_.PageChange(page); }));
    connect(description_, &QLineEdit::textEdited, this, run([this](const QString& text) {
                const int caret = description_->cursorPosition();
                form_.DescriptionChange(R(text));
                // The form may refuse what was typed, so its Description is compared with the edit
                // after the call. setText does not emit textEdited, so writing the text back does
                // not start this handler again.
                if (description_->text() != Q(form_.Description)) {
                    // The refused character goes, and the caret with it.
                    description_->setText(Q(form_.Description));
                    // setText moves the caret to the end, so the position read before the call is
                    // used. With a refused character typed between the letters of "ab", the caret
                    // stood at 2 and returns to 1; max keeps it from going below 0.
                    description_->setCursorPosition(std::max(0, caret - 1));
                }
            }));
    connect(description_, &QLineEdit::editingFinished, this, run([this] { form_.DescriptionExit(); }));
    for (int i = 0; i < 3; ++i) {
        const auto edit = static_cast<TElementEdit>(i);
        connect(edits_[static_cast<std::size_t>(i)], &QLineEdit::textEdited, this,
                run([this, edit](const QString& text) { form_.ElementEditChange(edit, R(text)); }));
    }
    connect(periodicTable_, &QPushButton::clicked, this, run([this] { cmdPeriodicTableClick(); }));
    connect(addRestNone_, &QPushButton::clicked, this, run([this] { form_.cmdAddRestNoneClick(); }));
    connect(clear, &QPushButton::clicked, this, run([this] { form_.cmdClearNoneOfClick(); }));
    for (QRadioButton* button : {maximum_, precise_}) {
        // clicked also comes when the button was already checked, so the form can receive a choice
        // it already holds.
        connect(button, &QRadioButton::clicked, this, run([this, button] {
                    form_.ChoiceFocus(true);  // a click is the user's own
                    form_.PreciseClick(button == precise_);
                    form_.ChoiceFocus(false);
                }));
    }
    // clicked is used rather than toggled because setChecked in RefreshControls does not emit it.
    connect(skipICDD_, &QCheckBox::clicked, this, run([this](bool checked) {
                form_.ChoiceFocus(true);
                form_.SkipDeletedByICDDClick(checked);
                form_.ChoiceFocus(false);
            }));
    connect(skipUser_, &QCheckBox::clicked, this, run([this](bool checked) {
                form_.ChoiceFocus(true);
                form_.SkipDeletedByUserClick(checked);
                form_.ChoiceFocus(false);
            }));
    // The second argument is false while the user is still typing. It is true once the entry is
    // complete: on Enter, on leaving the edit, or after a step with the up or down button.
    connect(number_, &QLineEdit::textEdited, this, run([this] { form_.NumberChange(number_->Value(), false); }));
    connect(number_, &QLineEdit::editingFinished, this, run([this] { form_.NumberChange(number_->Value(), true); }));
    connect(number_, &TIntegerSpinEdit::OnUpClick, this, run([this] { form_.NumberChange(number_->Value(), true); }));
    connect(number_, &TIntegerSpinEdit::OnDownClick, this, run([this] { form_.NumberChange(number_->Value(), true); }));
    connect(combination_, &QComboBox::activated, this, run([this](int index) { form_.CombinationChange(index); }));
    // itemChanged comes from setCheckState in code as well as from the user, so the two check
    // lists depend on the refreshing_ test in run.
    connect(quality_, &QListWidget::itemChanged, this, run([this](QListWidgetItem* item) {
                form_.QualityClick(quality_->row(item), item->checkState() == Qt::Checked);
            }));
    connect(subfiles_, &QListWidget::itemChanged, this, run([this](QListWidgetItem* item) {
                form_.SubfileClick(subfiles_->row(item), item->checkState() == Qt::Checked);
            }));
    connect(reverse, &QPushButton::clicked, this, run([this] { form_.cmdReverseSelectionClick(); }));
}

EditRestrictionsDialog::~EditRestrictionsDialog() = default;

// refreshing_ is not set here. If the page differs, the switch comes back through currentChanged
// as a PageChange with the value that Page already has.
void EditRestrictionsDialog::showEvent(QShowEvent* event) {
    TreatmentDialog::showEvent(event);
    pages_->setCurrentIndex(form_.Page);
}

void EditRestrictionsDialog::RefreshControls() {
    refreshing_ = true;
    // Clears the flag on every way out, an exception included; if it stayed set, run would drop
    // all later input.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{refreshing_};
    if (auto* accept = findChild<QPushButton*>(QStringLiteral("cmdAccept"))) accept->setVisible(form_.AcceptVisible);
    if (pages_->currentIndex() != form_.Page) pages_->setCurrentIndex(form_.Page);
    // The tab order Subfiles, Chemistry, Quality is the index order of TabMarked.
    for (int i = 0; i < 3; ++i) pages_->setTabIcon(i, form_.TabMarked[static_cast<std::size_t>(i)] ? RestrictionTabMarker() : QIcon());
    if (description_->text() != Q(form_.Description)) description_->setText(Q(form_.Description));
    for (std::size_t i = 0; i < 3; ++i) {
        QLineEdit* edit = edits_[i];
        const QString text = Q(form_.ElementTexts[i]);
        // An unconditional setText would throw the caret to the end at each refresh, even while
        // the user types in the middle of the text.
        if (edit->text() != text) edit->setText(text);
        // The whole text as the hint when the edit cannot show it.
        const bool wide = edit->fontMetrics().horizontalAdvance(text) > edit->contentsRect().width() - 8;
        // The 8 pixels allow for the inner margins: in an edit with 300 pixels of contents, a text
        // of 293 gets the hint and one of 292 does not.
        edit->setToolTip(wide ? Q(form_.ElementHints[i]) : QString());
    }
    addRestNone_->setEnabled(form_.AddRestNoneEnabled);
    // A checked button of an exclusive pair cannot be unchecked directly. When Precise turns true,
    // this call has no effect and the next one makes the switch, so both are needed.
    maximum_->setChecked(!form_.Precise);
    precise_->setChecked(form_.Precise);
    number_->SetMinValue(form_.NumberMinimum);
    number_->SetMaxValue(form_.NumberMaximum);
    // The limits are set first, so the number meets the range it belongs to. An edit the user has
    // emptied is filled again even if Value() still equals the form's number.
    if (number_->Value() != form_.NoOfElements || number_->text().isEmpty()) number_->SetValue(form_.NoOfElements);
    skipICDD_->setChecked(form_.SkipDeletedByICDD);
    skipUser_->setChecked(form_.SkipDeletedByUser);
    std::vector<bool> quality(form_.Quality.begin(), form_.Quality.end());
    for (int i = 0; i < quality_->count(); ++i)
        quality_->item(i)->setCheckState(quality[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    std::vector<std::string> names;
    // One name is made for each line, in order, so a row of the list is also the index into
    // SubfileLines and SubfileChecked.
    for (const std::string& line : form_.SubfileLines) names.push_back(TfrmEditRestrictions::SubfileName(line));
    FillCheckList(subfiles_, names, form_.SubfileChecked);
    combination_->setCurrentIndex(form_.CombinationIndex);
    combination_->setEnabled(form_.CombinationEnabled);
}

// Events of other objects go straight to the base class. For the three element edits, the position
// in edits_ gives the TElementEdit value; focus events are passed on after their handling, while
// tool tip events end here.
bool EditRestrictionsDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto it = std::find(edits_.begin(), edits_.end(), watched);
    if (it == edits_.end()) return TreatmentDialog::eventFilter(watched, event);
    const auto edit = static_cast<TElementEdit>(it - edits_.begin());
    switch (event->type()) {
    case QEvent::FocusIn: form_.ElementEditFocus(edit); break;
    case QEvent::FocusOut: {
        // Leaving the edit commits it; a window coming on top (a message box, another program)
        // does not. The commit runs after the focus change, so a box it shows is no part of it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        form_.ElementEditLeft(edit);
        // The zero timer fires when control is back in the event loop. Having this dialog as its
        // context cancels the call if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] { RunGuarded([&] { form_.RunPendingExit(); }); });
        break;
    }
    case QEvent::ToolTip: {
        // The hint of a long text stays until the pointer leaves the edit.
        const QString tip = (*it)->toolTip();
        // A text that fits has no hint, and returning true ends the event without showing
        // anything.
        if (tip.isEmpty()) return true;
        // The rectangle makes the tip vanish when the pointer leaves the edit. The largest int as
        // the display time, in milliseconds, is more than 24 days, so no timeout comes first.
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, *it, (*it)->rect(),
                           std::numeric_limits<int>::max());
        return true;
    }
    default: break;
    }
    return TreatmentDialog::eventFilter(watched, event);
}

// The commit that eventFilter put on a timer may still be waiting. Left there, it would run inside
// table.exec(), after the table was built from the older sets.
void EditRestrictionsDialog::cmdPeriodicTableClick() {
    form_.RunPendingExit();  // the table shows the edit just left
    RestrictionPeriodicTableDialog table(this, form_.Sets(), form_.Settings);
    if (table.exec() == QDialog::Accepted) form_.PeriodicTableAccepted();
}

// ---- The two uses ------------------------------------------------------------------------------------

std::unique_ptr<TfrmEditRestrictions> MakeLoadRestrictionsDialog(TUserSettings& Settings, SettingsStore& Store) {
    // Form and view refer to each other: the view keeps a reference to the form, and the form owns
    // the view. The form therefore stays at one address on the heap, and only the pointer is
    // handed on.
    auto form = std::make_unique<TfrmEditRestrictions>(TfrmEditRestrictions::Use::Load, Settings, Store);
    form->View = std::make_unique<EditRestrictionsDialog>(*form);
    return form;
}

namespace {

// The loading use: the collection, the dialog logic and its window, owned by the caller's window.
class LoadRestrictionsWindow final : public QObject {
public:
    LoadRestrictionsWindow(QWidget* Owner, TReferenceDatabase& Database, SettingsStore& Store, TUserSettings& Settings,
                           std::function<void(TColPSRestrictions&)> Load,
                           std::function<void(TColPSRestrictions&)> SaveAsSubset, std::function<void()> Closed)
        : QObject(Owner),
          store_(Store),
          sets_(TColPSRestrictions::Create(Store)),
          form_(MakeLoadRestrictionsDialog(Settings, Store)) {
        // ShowLoadRestrictions finds an open window by this name, so both places must use the same
        // one.
        setObjectName(QStringLiteral("LoadRestrictions"));
        form_->SetReferenceDatabase(&Database);
        form_->FobjParameterSets = sets_.get();
        form_->FOnAction = [this, Load = std::move(Load)](TfrmTreatment&) { Load(*sets_); };
        form_->FOnSaveToList = [this, &Database, SaveAsSubset = std::move(SaveAsSubset)](TfrmTreatment&) {
            // A handler from the caller replaces the built-in saving. Without one, the codes are
            // saved through a Qt dialog, with the last directory and the name of the current set
            // handed in.
            if (SaveAsSubset) return SaveAsSubset(*sets_);
            QtSubsetUi ui(View());
            SaveRestrictedCodesAsSubset(ui, Database, *sets_, GetUserSettings().LastDirectory, sets_->GetCurrentName());
        };
        // The window goes after the close has run its course.
        form_->OnDialogClose = [this, Closed = std::move(Closed)] {
            // The form calls this from its own close, and this object owns the form, so deleting
            // at once would destroy the running code. deleteLater waits for the event loop, which
            // also keeps Closed valid for the call below.
            Save();
            deleteLater();
            if (Closed) Closed();
        };
    }
    // Covers an Owner destroyed while the window is open: the close handler has not run then, so
    // the sets are saved here. After a normal close they are not saved again. RunGuarded is used
    // because an exception leaving a destructor ends the program.
    ~LoadRestrictionsWindow() override {
        if (!form_->Closed()) RunGuarded([this] { Save(); });
        // The form is destroyed after this body, and it must not call back into an object that is
        // already going.
        form_->OnDialogClose = nullptr;
    }

    void Show() { form_->FormShow(); }
    QWidget* View() const { return dynamic_cast<QWidget*>(form_->View.get()); }

private:
    // LastUsed is set before the save, so the name of the current set is stored along with the
    // collection.
    void Save() {
        sets_->LastUsed = sets_->GetCurrentName();
        sets_->Save(store_);
    }

    SettingsStore& store_;
    // Declared before form_ and therefore destroyed after it, because the form holds a plain
    // pointer to the collection.
    std::unique_ptr<TColPSRestrictions> sets_;
    std::unique_ptr<TfrmEditRestrictions> form_;
};

// The edit-only editor as the editors of stored sets (and the search-match dialog) open it: modal,
// on the collection they hand in, with the subfiles of the program's database.
class EditRestrictionsClass final : public StoredSetEditorClass {
public:
    // Edits go directly into Collection, which must outlive the call, and the method returns only
    // when the form has closed.
    void EditStoredSets(TColParameterSet& Collection, TUserSettings& Settings, SettingsStore& Store) const override {
        // The loop is declared before the form, so it still exists while the form, whose close
        // handler refers to it, is destroyed.
        QEventLoop loop;
        TfrmEditRestrictions form(TfrmEditRestrictions::Use::EditOnly, Settings, Store);
        auto view = std::make_unique<EditRestrictionsDialog>(form);
        view->setWindowModality(Qt::ApplicationModal);
        form.View = std::move(view);
        form.SetReferenceDatabase(&MainReferenceDatabase());
        form.FobjParameterSets = &Collection;
        form.OnDialogClose = [&loop] { loop.quit(); };
        form.FormShow();
        // If the form closes during FormShow, quit() has come too early to count, and exec() would
        // then wait without end.
        if (!form.Closed()) loop.exec();
    }
};

}  // namespace

// Keeps one visible window for each Owner. If one is showing, it is brought to the front and the
// callbacks of this call are dropped, while those of the first call stay in force. A closed window
// still waiting for its deletion is not visible, so a new one is made.
void ShowLoadRestrictions(QWidget* Owner, TReferenceDatabase& Database, SettingsStore& Store, TUserSettings& Settings,
                          std::function<void(TColPSRestrictions& Sets)> Load,
                          std::function<void(TColPSRestrictions& Sets)> SaveAsSubset, std::function<void()> Closed) {
    if (auto* open = dynamic_cast<LoadRestrictionsWindow*>(
            Owner->findChild<QObject*>(QStringLiteral("LoadRestrictions"), Qt::FindDirectChildrenOnly))) {
        if (QWidget* view = open->View(); view && view->isVisible()) {
            view->raise();
            view->activateWindow();
            return;
        }
    }
    // Owner is the parent and deletes the window with itself, unless closing the dialog has
    // already done so.
    auto* window =
        new LoadRestrictionsWindow(Owner, Database, Store, Settings, std::move(Load), std::move(SaveAsSubset), std::move(Closed));
    RunGuarded([window] { window->Show(); });
}

void RegisterRestrictionDialogs() {
    // Being static, the editor lives until the program ends, and a repeated call registers the
    // same object again.
    static const EditRestrictionsClass instance;
    FormClassRegistry::RegisterFormClass(TColPSRestrictions::kClassName, instance);
}

}  // namespace qv
