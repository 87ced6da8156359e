/*
 * Builds the search-match options dialog and keeps its widgets, its model and the caller's
 * collection of parameter sets in step. A user's change goes one way round: ReadControls copies
 * the widgets into model_.Controls, SaveAsUntitled stores the set, and Render writes the model
 * back to the widgets with their enabled states. For a document, Show installs the collection and
 * the two callbacks before the window appears, and closeEvent lets go of the collection after the
 * close has been handled. A search runs synchronously inside the click on Search, with the model
 * deciding which buttons work and whether the dialog may close meanwhile.
 */
#include "ui/refdb/SearchMatchDialog.h"
#include "ui/refdb/TabMarker.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <utility>

#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "refdb/Restrictions.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/treatments/TreatmentDialog.h"

namespace qv {

namespace {

// The key of the restriction editor in the dialog registry: the collection's class name until the
// start-up binding, the action's name after it.
constexpr const char* kRestrictionEditorKeys[] = {"TColPSRestrictions", "actRestrictions"};

// A field that already shows the value is left alone, so that the warning colour of a number just
// clamped in it stays in sight.
void ShowNumber(TCardinalEdit* e, std::int32_t value) {
    // The clamp comes before the cast because -1 would otherwise turn into 4294967295. An empty
    // field is filled whatever its Value() is, so that a 0 is shown as a number and not as a
    // blank.
    const auto v = static_cast<std::uint32_t>(std::max(0, value));
    if (e->text().isEmpty() || e->Value() != v) e->SetValue(v);
}
void ShowNumber(TRealEdit* e, double value) {
    if (e->text().isEmpty() || static_cast<double>(e->Value()) != value) e->SetValue(value);
}

// The limits are cast to unsigned, so Min and Max must not be negative. A MaxLength of 0 or less
// leaves the length of the input at the widget's own default.
TCardinalEdit* NewCardinalEdit(QWidget* parent, const SearchMatchEditLimits& limits, const char* name) {
    auto* e = new TCardinalEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    e->SetFormatString(QStringLiteral("%u"));
    e->SetMinValue(static_cast<std::uint32_t>(limits.Min));
    e->SetMaxValue(static_cast<std::uint32_t>(limits.Max));
    e->SetValidate(true);
    e->SetColorWarning(Qt::red);
    if (limits.MaxLength > 0) e->setMaxLength(limits.MaxLength);
    e->setMaximumWidth(80);
    return e;
}

TRealEdit* NewRealEdit(QWidget* parent, const SearchMatchEditLimits& limits, const char* name) {
    auto* e = new TRealEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    e->SetFormatString(QStringLiteral("%g"));
    e->SetMinValue(limits.Min);
    e->SetMaxValue(limits.Max);
    e->SetValidate(true);
    e->SetColorWarning(Qt::red);
    if (limits.MaxLength > 0) e->setMaxLength(limits.MaxLength);
    e->setMaximumWidth(80);
    return e;
}

// A label with its buddy.
QLabel* Buddy(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // A QLabel acts on the "&" letter in its text only when it has a buddy; the shortcut then
    // moves the focus to that field.
    l->setBuddy(buddy);
    return l;
}

}  // namespace

// Creates and lays out the widgets first, connects their signals after that and calls Render last.
// Checking a button or filling a list during construction therefore does not count as a change by
// the user, and the first Render finds every widget it writes to. The base class must already have
// made the main panel and its buttons, since they are used from the first lines on.
TfrmSearchMatch::TfrmSearchMatch(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store)
    : TfrmParameterSet(owner, QStringLiteral("Search-Match"), forEdit, Settings, Store), model_(forEdit) {
    setObjectName(QStringLiteral("frmSearchMatch"));
    // Edited stored sets are a normal window, shown modally by the editor of stored sets.
    if (forEdit) setWindowFlags(Qt::Dialog);

    // Search sits above OK and Cancel and is the default button.
    cmdSearchMatch_ = new QPushButton(tr("Search"), AcceptButton()->parentWidget());
    cmdSearchMatch_->setObjectName(QStringLiteral("cmdSearchMatch"));
    if (auto* column = qobject_cast<QVBoxLayout*>(AcceptButton()->parentWidget()->layout())) column->insertWidget(0, cmdSearchMatch_);
    // Clearing the auto-default as well keeps OK from becoming the default button when it gets the
    // focus, so Enter does not accept the dialog in place of searching.
    AcceptButton()->setDefault(false);
    AcceptButton()->setAutoDefault(false);
    cmdSearchMatch_->setDefault(true);
    AcceptButton()->setText(tr("OK"));
    CloseButton()->setText(Q(model_.CloseCaption()));
    if (forEdit) {
        AcceptButton()->hide();
        cmdSearchMatch_->setEnabled(false);
    }

    auto* outer = new QVBoxLayout(MainPanel());
    outer->setContentsMargins(8, 8, 0, 4);
    pages_ = new QTabWidget(MainPanel());
    pages_->setObjectName(QStringLiteral("pgcSearchMatch"));
    outer->addWidget(pages_);

    // ---- "&Restrictions"
    auto* restrictions = new QWidget(pages_);
    auto* r = new QGridLayout(restrictions);
    rbnNone_ = new QRadioButton(tr("&None"), restrictions);
    rbnRestrictionSet_ = new QRadioButton(tr("Restri&ction set"), restrictions);
    rbnSubset_ = new QRadioButton(tr("S&ubset"), restrictions);
    rbnNone_->setChecked(true);
    // The button ids are the restriction types themselves, so the id that idClicked delivers goes
    // to the model without translation. A new type needs a button here and a case in
    // RestrictionTypeButton.
    auto* types = new QButtonGroup(restrictions);
    types->addButton(rbnNone_, rtNone);
    types->addButton(rbnRestrictionSet_, rtRestrictionSet);
    types->addButton(rbnSubset_, rtSubset);
    cmdEditRestrictionSets_ = new QPushButton(tr("&Edit Restriction Sets..."), restrictions);
    cmbRestrictionSetNames_ = new QComboBox(restrictions);
    cmbRestrictionSetNames_->setObjectName(QStringLiteral("cmbRestrictionSetNames"));
    lblRestrictionSet_ = Buddy(tr("Select restr&iction set:"), cmbRestrictionSetNames_, restrictions);
    cmdSelectSubsetFile_ = new QPushButton(tr("Select Su&bset File..."), restrictions);
    edtSubsetName_ = new QLineEdit(restrictions);
    edtSubsetName_->setObjectName(QStringLiteral("edtSubsetName"));
    lblSubset_ = Buddy(tr("&File name:"), edtSubsetName_, restrictions);
    r->addWidget(rbnNone_, 0, 0, 1, 2);
    r->addWidget(rbnRestrictionSet_, 1, 0);
    r->addWidget(cmdEditRestrictionSets_, 1, 1);
    r->addWidget(lblRestrictionSet_, 2, 0, 1, 2);
    r->addWidget(cmbRestrictionSetNames_, 3, 0, 1, 2);
    r->addWidget(rbnSubset_, 4, 0);
    r->addWidget(cmdSelectSubsetFile_, 4, 1);
    r->addWidget(lblSubset_, 5, 0, 1, 2);
    r->addWidget(edtSubsetName_, 6, 0, 1, 2);
    r->setRowStretch(7, 1);
    pages_->addTab(restrictions, tr("&Restrictions"));

    // ---- "P&arameters"
    auto* parameters = new QWidget(pages_);
    auto* p = new QGridLayout(parameters);
    cmbSelectDataSource_ = new QComboBox(parameters);
    cmbSelectDataSource_->setObjectName(QStringLiteral("cmbSelectDataSource"));
    // The order of the items must follow the values of EnmDataSource: ReadControls casts the index
    // to the enum, and Render uses the enum as the index.
    cmbSelectDataSource_->addItems({tr("Profile Data"), tr("Peak Data"), tr("Peak & Profile Data")});
    lblDataSource_ = new QLabel(parameters);
    lblDataSource_->setObjectName(QStringLiteral("lblDataSource"));
    lblDataSource_->setStyleSheet(QStringLiteral("color: red"));
    p->addWidget(Buddy(tr("&Data source:"), cmbSelectDataSource_, parameters), 0, 0);
    p->addWidget(cmbSelectDataSource_, 0, 1);
    p->addWidget(lblDataSource_, 1, 0, 1, 2);
    auto* scoring = new QGroupBox(tr("Sc&oring scheme:"), parameters);
    auto* s = new QHBoxLayout(scoring);
    rbnSinglePhase_ = new QRadioButton(tr("S&ingle phase"), scoring);
    rbnMultiPhase_ = new QRadioButton(tr("M&ulti phase"), scoring);
    s->addWidget(rbnSinglePhase_);
    s->addWidget(rbnMultiPhase_);
    p->addWidget(scoring, 2, 0, 1, 2);
    chkAutoResidue_ = new QCheckBox(tr("Auto r&esidue"), parameters);
    chkDemoteUnmatchedStrong_ = new QCheckBox(tr("Demote unmatc&hed strong"), parameters);
    chkMatchIntensity_ = new QCheckBox(tr("Match intensit&y"), parameters);
    chkAllowPatternShift_ = new QCheckBox(tr("Allow &pattern shift"), parameters);
    p->addWidget(chkAutoResidue_, 3, 0, 1, 2);
    p->addWidget(chkDemoteUnmatchedStrong_, 4, 0, 1, 2);
    p->addWidget(chkMatchIntensity_, 5, 0, 1, 2);
    p->addWidget(chkAllowPatternShift_, 6, 0, 1, 2);
    redTwoThetaShift_ = NewRealEdit(parameters, kTwoThetaShiftLimits, "redTwoThetaShift");
    p->addWidget(Buddy(tr("Known T&wo Theta shift [°2Th.]:"), redTwoThetaShift_, parameters), 7, 0);
    p->addWidget(redTwoThetaShift_, 7, 1);
    p->setRowStretch(8, 1);
    pages_->addTab(parameters, tr("P&arameters"));

    // ---- "Automa&tic"
    auto* automatic = new QWidget(pages_);
    auto* a = new QVBoxLayout(automatic);
    chkIdentify_ = new QCheckBox(tr("Identif&y"), automatic);
    a->addWidget(chkIdentify_);
    // All rows share this parent, so Render enables or disables the labels and edits with a single
    // call on it.
    identification_ = new QWidget(automatic);
    auto* g = new QGridLayout(identification_);
    g->setContentsMargins(16, 0, 0, 0);
    cedMaxNoOfPatterns_ = NewCardinalEdit(identification_, kMaxAcceptedLimits, "cedMaxNoOfPatterns");
    cedMinimumScore_ = NewCardinalEdit(identification_, kMinimumScoreLimits, "cedMinimumScore");
    cedSearchDepth_ = NewCardinalEdit(identification_, kSearchDepthLimits, "cedSearchDepth");
    cedNewLinesTotalLines_ = NewCardinalEdit(identification_, kNewLinesTotalLinesLimits, "cedNewLinesTotalLines");
    cedMinimumNewLines_ = NewCardinalEdit(identification_, kMinimumNewLinesLimits, "cedMinimumNewLines");
    redMinimumScaleFactor_ = NewRealEdit(identification_, kMinimumScaleFactorLimits, "redMinimumScaleFactor");
    const std::pair<QString, QWidget*> rows[] = {
        {tr("Ma&ximum no. of accepted patterns:"), cedMaxNoOfPatterns_},
        {tr("Mi&nimum candidate score:"), cedMinimumScore_},
        {tr("Sear&ch depth:"), cedSearchDepth_},
        {tr("Matched l&ines / total lines [%]:"), cedNewLinesTotalLines_},
        {tr("Minim&um new lines:"), cedMinimumNewLines_},
        {tr("Minimum scale &factor:"), redMinimumScaleFactor_},
    };
    int row = 0;
    for (const auto& [text, edit] : rows) {
        // The label and its edit share a grid row because the row number goes up only in the
        // second call.
        g->addWidget(Buddy(text, edit, identification_), row, 0);
        g->addWidget(edit, row++, 1);
    }
    a->addWidget(identification_);
    a->addStretch(1);
    pages_->addTab(automatic, tr("Automa&tic"));
    resize(460, height() + 150);

    // ---- What the user does
    connect(cmdSearchMatch_, &QPushButton::clicked, this, Guarded([this] { cmdSearchMatchClick(); }));
    connect(cmdEditRestrictionSets_, &QPushButton::clicked, this, Guarded([this] { cmdEditRestrictionSetsClick(); }));
    connect(cmdSelectSubsetFile_, &QPushButton::clicked, this, Guarded([this] { cmdSelectSubsetFileClick(); }));
    connect(types, &QButtonGroup::idClicked, this, [this](int id) {
        RunGuarded([&] {
            // ReadControls leaves the restriction type alone, so the id is given to the model
            // separately. Reading first keeps what the other widgets hold, which the Render below
            // would otherwise overwrite with the model's older values.
            ReadControls();
            model_.SetRestrictionType(id);
            Render();  // the selection the type brings along, before the controls are stored
            UserChanged();
        });
    });
    // The clicked signal comes from the user and not from setChecked, so Render can set these
    // buttons without starting UserChanged again. The activated signal of the combo boxes below is
    // used for the same reason.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             rbnSinglePhase_, rbnMultiPhase_, chkAutoResidue_, chkDemoteUnmatchedStrong_, chkMatchIntensity_,
             chkAllowPatternShift_, chkIdentify_})
        connect(b, &QAbstractButton::clicked, this, Guarded([this] { UserChanged(); }));
    for (QComboBox* c : {cmbRestrictionSetNames_, cmbSelectDataSource_})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, Guarded([this] { UserChanged(); }));
    // The width hints of the two name fields stay until the pointer leaves them.
    for (QWidget* hinted : std::initializer_list<QWidget*>{edtSubsetName_, cmbRestrictionSetNames_})
        hinted->setToolTipDuration(std::numeric_limits<int>::max());
    connect(cmbRestrictionSetNames_, &QComboBox::currentTextChanged, this, [this] { UpdateWidthHints(); });
    // textEdited reports typing only, while textChanged also follows setText. Cleaning is
    // therefore tied to the user's input, and the width hint to whatever text the field shows.
    connect(edtSubsetName_, &QLineEdit::textEdited, this, [this](const QString& t) { SubsetNameEdited(t); });
    connect(edtSubsetName_, &QLineEdit::textChanged, this, [this] { UpdateWidthHints(); });
    // editingFinished also comes when Enter is pressed or the focus leaves an untouched field, so
    // EditLeft compares the values before it treats this as a change.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtSubsetName_, redTwoThetaShift_, cedMaxNoOfPatterns_,
                                                          cedMinimumScore_, cedSearchDepth_, cedNewLinesTotalLines_,
                                                          cedMinimumNewLines_, redMinimumScaleFactor_})
        connect(e, &QLineEdit::editingFinished, this, Guarded([this] { EditLeft(); }));
    Render();
}

TfrmSearchMatch::~TfrmSearchMatch() {
    // Nothing the widgets do while they go reaches the driver.
    onClosed_ = nullptr;
    onSearch_ = nullptr;
    OnDialogClose = nullptr;
    // The child widgets are deleted by the base class destructor, when model_ and the other
    // members are already gone. A field that loses the focus at that point could still emit
    // editingFinished into a handler that uses them.
    for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

// Never returns null once the dialog is built: a type without a button of its own falls back to
// "None". Render relies on this and uses the result unchecked.
QRadioButton* TfrmSearchMatch::RestrictionTypeButton(int Type) const {
    switch (Type) {
    case rtRestrictionSet: return rbnRestrictionSet_;
    case rtSubset: return rbnSubset_;
    default: return rbnNone_;
    }
}

// ---- The run -----------------------------------------------------------------------------------

void TfrmSearchMatch::Open(const TRect& AnimationRect, TSearchMatch& Driver) {
    // Execute comes before the driver's sets and its peak state are read for Show. Both callbacks
    // hold a reference to Driver, so it must live until the dialog has closed. An exception from
    // the search passes through the callback, restoring the cursor on its way, and reaches
    // cmdSearchMatchClick.
    Driver.Execute();
    Show(
        AnimationRect, *Driver.ParameterSets, Driver.HasPeaks(),
        [&Driver] {
            // The hourglass for the whole run, also when it fails.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const struct Restore {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            Driver.SearchMatchDialogSearch();
        },
        [&Driver](bool Accepted) { Driver.SearchMatchDialogClosed(Accepted); });
}

// Prepares everything before show(), because showEvent renders from the model. ParameterSets is
// kept as a plain pointer, not a copy, and must stay alive until closeEvent clears it. The call
// returns at once; the outcome comes later through OnClosed.
void TfrmSearchMatch::Show(const TRect& AnimationRect, TColPSSearchMatch& ParameterSets, bool HasPeaks,
                           std::function<void()> OnSearch, std::function<void(bool Accepted)> OnClosed) {
    animationRect_ = AnimationRect;
    FobjParameterSets = &ParameterSets;
    onSearch_ = std::move(OnSearch);
    onClosed_ = std::move(OnClosed);
    // Accepted is read when this hook runs and not when it is installed, so OnClosed gets the
    // outcome of the close.
    OnDialogClose = [this](TfrmParameterSet*) {
        if (onClosed_) onClosed_(Accepted);
    };
    model_.Opened(HasPeaks);
    // Any close that does not set this to true counts as a cancel, including the one from the
    // window frame.
    Accepted = false;
    // A warning colour from the last time the dialog was open is no news now.
    for (TCommonEdit* e : findChildren<TCommonEdit*>()) e->Reformat();
    RestorePosition();
    show();
    raise();
    activateWindow();
}

// True means that the dialog is closed now, also when it was not open to begin with. The final
// isVisible() test is needed because closeEvent can refuse the close.
bool TfrmSearchMatch::CloseAsCancel() {
    if (!isVisible()) return true;
    if (!model_.CloseAllowed()) return false;
    Accepted = false;
    close();
    return !isVisible();
}

// ---- Set <-> controls ---------------------------------------------------------------------------

void TfrmSearchMatch::FillFormControls() {
    // The names are read from the store on each fill, so restriction sets added or removed
    // elsewhere show up. FobjParameterSets must be set and must be a TColPSSearchMatch, as the
    // cast is not checked.
    const auto restrictionSets = TColPSRestrictions::Create(SetsStore());
    const auto& sets = static_cast<const TColPSSearchMatch&>(*FobjParameterSets);
    model_.Fill(sets.GetCurrentSet(), restrictionSets->GetNames());
    Render();
}

void TfrmSearchMatch::SaveFormControls(const std::string& Name) {
    // The set is made from the model, so the widgets are read first; otherwise the latest input
    // would be missing from what is stored.
    ReadControls();
    FobjParameterSets->StoreParameterSet(model_.MakeSet(Name), MakersSettings());
}

// Copies the widgets into the model, except for the restriction type, which changes only through
// the handler of its buttons. A combo box without a selection has the index -1, which the clamp
// turns into the first data source, 0. A restriction list without a selection gives an empty name.
void TfrmSearchMatch::ReadControls() {
    TPSSearchMatch& c = model_.Controls;
    c.DataSource = static_cast<EnmDataSource>(std::clamp(cmbSelectDataSource_->currentIndex(), 0, 2));
    c.RestrictionSetName = R(cmbRestrictionSetNames_->currentText());
    c.SubsetName = FileNameOf(edtSubsetName_->text());
    c.MultiPhase = rbnMultiPhase_->isChecked();
    c.AutoResidue = chkAutoResidue_->isChecked();
    c.DemoteUnmatchedStrong = chkDemoteUnmatchedStrong_->isChecked();
    c.MatchIntensity = chkMatchIntensity_->isChecked();
    c.AllowPatternShift = chkAllowPatternShift_->isChecked();
    c.TwoThetaShift = static_cast<double>(redTwoThetaShift_->Value());
    c.Identify = chkIdentify_->isChecked();
    c.MaxAccepted = static_cast<std::int32_t>(cedMaxNoOfPatterns_->Value());
    c.MinimumScore = static_cast<std::int32_t>(cedMinimumScore_->Value());
    c.SearchDepth = static_cast<std::int32_t>(cedSearchDepth_->Value());
    c.MinNewLinesPerTotal = static_cast<std::int32_t>(cedNewLinesTotalLines_->Value());
    c.MinNewLines = static_cast<std::int32_t>(cedMinimumNewLines_->Value());
    c.MinimumScaleFactor = static_cast<double>(redMinimumScaleFactor_->Value());
}

// Shows the model without changing it. Whatever a widget cannot show is lost at the next
// ReadControls, so the list of restriction sets must be filled before one of them is selected.
void TfrmSearchMatch::Render() {
    const TPSSearchMatch& c = model_.Controls;
    {
        // Clearing and refilling the list would emit currentTextChanged for passing states; the
        // hints are brought up to date once, at the end.
        const QSignalBlocker block(cmbRestrictionSetNames_);
        cmbRestrictionSetNames_->clear();
        for (const std::string& name : model_.RestrictionSetNames) cmbRestrictionSetNames_->addItem(Q(name));
        // MatchFixedString ignores case, so a stored "abc" selects an entry "ABC", and
        // ReadControls then takes over the spelling of the list. A name that is not in the list
        // gives -1 and leaves the box empty.
        cmbRestrictionSetNames_->setCurrentIndex(
            c.RestrictionSetName.empty() ? -1 : cmbRestrictionSetNames_->findText(Q(c.RestrictionSetName), Qt::MatchFixedString));
    }
    RestrictionTypeButton(c.RestrictionType)->setChecked(true);
    // setText moves the caret to the end and drops the undo history, so the field is written only
    // when its name differs.
    if (FileNameOf(edtSubsetName_->text()) != c.SubsetName) edtSubsetName_->setText(QFileName(c.SubsetName));
    cmbSelectDataSource_->setCurrentIndex(c.DataSource);
    // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked
    // directly, so going from multi to single phase works only through the second call, which
    // checks the other button.
    rbnMultiPhase_->setChecked(c.MultiPhase);
    rbnSinglePhase_->setChecked(!c.MultiPhase);
    chkAutoResidue_->setChecked(c.AutoResidue);
    chkDemoteUnmatchedStrong_->setChecked(c.DemoteUnmatchedStrong);
    chkMatchIntensity_->setChecked(c.MatchIntensity);
    chkAllowPatternShift_->setChecked(c.AllowPatternShift);
    ShowNumber(redTwoThetaShift_, c.TwoThetaShift);
    chkIdentify_->setChecked(c.Identify);
    ShowNumber(cedMaxNoOfPatterns_, c.MaxAccepted);
    ShowNumber(cedMinimumScore_, c.MinimumScore);
    ShowNumber(cedSearchDepth_, c.SearchDepth);
    ShowNumber(cedNewLinesTotalLines_, c.MinNewLinesPerTotal);
    ShowNumber(cedMinimumNewLines_, c.MinNewLines);
    ShowNumber(redMinimumScaleFactor_, c.MinimumScaleFactor);

    // Enabling.
    const bool setControls = model_.RestrictionSetControlsEnabled();
    lblRestrictionSet_->setEnabled(setControls);
    cmbRestrictionSetNames_->setEnabled(setControls);
    cmdEditRestrictionSets_->setEnabled(setControls);
    const bool subsetControls = model_.SubsetControlsEnabled();
    lblSubset_->setEnabled(subsetControls);
    edtSubsetName_->setEnabled(subsetControls);
    cmdSelectSubsetFile_->setEnabled(subsetControls);
    identification_->setEnabled(model_.IdentificationEnabled());
    chkAutoResidue_->setEnabled(model_.AutoResidueEnabled());
    SaveButton()->setEnabled(model_.SaveEnabled());
    // Index 0 is the "Restrictions" page, which is added first; moving the page means changing
    // this number too.
    pages_->setTabIcon(0, model_.RestrictionsMarked() ? RestrictionTabMarker() : QIcon());

    // What a document without included peaks allows.
    cmbSelectDataSource_->setEnabled(model_.DataSourceEnabled());
    lblDataSource_->setText(Q(model_.DataSourceLabel()));
    chkAllowPatternShift_->setVisible(model_.PatternShiftVisible());
    RenderButtons();
    UpdateWidthHints();
}

// Kept apart from Render so that the start and end of a run update the buttons without rewriting
// the input fields.
void TfrmSearchMatch::RenderButtons() {
    cmdSearchMatch_->setEnabled(model_.SearchEnabled());
    AcceptButton()->setVisible(model_.OkVisible());
    AcceptButton()->setEnabled(model_.OkEnabled());
    CloseButton()->setEnabled(model_.CloseEnabled());
    CloseButton()->setText(Q(model_.CloseCaption()));
}

// The order matters: the model must hold the new input before the set is stored, and Render comes
// last because the change may enable or disable other controls.
void TfrmSearchMatch::UserChanged() {
    ReadControls();
    SaveAsUntitled();
    Render();
}

void TfrmSearchMatch::EditLeft() {
    // This has to be a copy, since ReadControls overwrites model_.Controls in place. Only the
    // values behind the line edits are compared; buttons and lists report their changes
    // themselves. Tabbing through the fields without typing thus does not store the set as
    // "Untitled".
    const TPSSearchMatch before = model_.Controls;
    ReadControls();
    const TPSSearchMatch& now = model_.Controls;
    const bool changed = before.SubsetName != now.SubsetName || before.TwoThetaShift != now.TwoThetaShift ||
                         before.MaxAccepted != now.MaxAccepted || before.MinimumScore != now.MinimumScore ||
                         before.SearchDepth != now.SearchDepth || before.MinNewLinesPerTotal != now.MinNewLinesPerTotal ||
                         before.MinNewLines != now.MinNewLines || before.MinimumScaleFactor != now.MinimumScaleFactor;
    if (changed) UserChanged();
}

// Replaces the text only when cleaning changed it, so normal typing leaves the caret and the undo
// history alone. With signals blocked, textChanged does not update the width hint, hence the call
// at the end. The caret is limited to the length of the text now shown.
void TfrmSearchMatch::SubsetNameEdited(const QString& Text) {
    const CleanedText cleaned = CleanSubsetName(FileNameOf(Text), edtSubsetName_->cursorPosition());
    if (!cleaned.Changed) return;
    const QSignalBlocker block(edtSubsetName_);
    edtSubsetName_->setText(QFileName(cleaned.Text));
    edtSubsetName_->setCursorPosition(std::min(cleaned.Caret, static_cast<int>(edtSubsetName_->text().size())));
    UpdateWidthHints();
}

void TfrmSearchMatch::UpdateWidthHints() {
    const auto hint = [](QWidget* w, const QString& text) {
        // The tip appears only when the text does not fit, with 8 pixels taken off for the frame:
        // in a field 200 wide, a text of 195 gets one and a text of 190 does not.
        w->setToolTip(w->fontMetrics().horizontalAdvance(text) > w->width() - 8 ? text : QString());
    };
    hint(edtSubsetName_, edtSubsetName_->text());
    hint(cmbRestrictionSetNames_, cmbRestrictionSetNames_->currentText());
}

// ---- Buttons --------------------------------------------------------------------------------------

void TfrmSearchMatch::cmdSearchMatchClick() {
    if (!FobjParameterSets) return;
    ReadControls();
    const auto& sets = static_cast<const TColPSSearchMatch&>(*FobjParameterSets);
    if (!model_.BeginSearch(sets.GetCurrentSet())) return;
    RenderButtons();
    try {
        if (onSearch_) onSearch_();
    } catch (...) {
        // A failed run leaves Search and Cancel usable; OK stays as it was.
        model_.SearchEnded(false);
        RenderButtons();
        throw;
    }
    model_.SearchEnded(true);
    RenderButtons();
}

void TfrmSearchMatch::cmdEditRestrictionSetsClick() {
    const FormClass* editor = nullptr;
    const char* key = nullptr;
    // The first key with a registered editor wins, and it is remembered because EditStoredSets
    // needs the key and not the class.
    for (const char* k : kRestrictionEditorKeys)
        if (!editor && (editor = FormClassRegistry::FindFormClass(k))) key = k;
    // Without the restriction editor in the program the button does nothing.
    if (!editor || !FobjParameterSets) return;
    ReadControls();
    SettingsStore& store = SetsStore();
    FobjParameterSets->Save(store);
    auto restrictionSets = TColPSRestrictions::Create(store);
    restrictionSets->SelectParameterSet(model_.Controls.RestrictionSetName);
    // LastUsed starts as the set selected here, so if the editor leaves it alone the same set is
    // selected again afterwards.
    restrictionSets->LastUsed = restrictionSets->GetCurrentName();
    if (!EditStoredSets(key, this, *restrictionSets, MakersSettings(), store)) return;
    // Saving comes before the reload, which reads the edited restriction sets back from the same
    // store. When the editor returns false, neither happens and the dialog stays as it is.
    restrictionSets->Save(store);
    static_cast<TColPSSearchMatch&>(*FobjParameterSets).ReloadRestrictionSets(store);
    model_.RestrictionSetsEdited(restrictionSets->GetNames(),
                                 restrictionSets->LastUsed.empty() ? restrictionSets->GetCurrentName() : restrictionSets->LastUsed);
    // UserChanged begins by reading the widgets, so the new names and selection must be on show by
    // then; otherwise the old selection would replace the one just made.
    Render();
    UserChanged();
}

void TfrmSearchMatch::cmdSelectSubsetFileClick() {
    const std::string& last = GetUserSettings().LastDirectory;
    const QString file = QFileDialog::getOpenFileName(this, QString(), last.empty() ? QString() : Q(last),
                                                      tr("Pattern Subset (*.SUB);;All files (*.*)"));
    if (!file.isEmpty()) {
        // setText does not emit textEdited, so the cleaning that typing gets is called by hand.
        // The result is empty when the user cancels, and the field then keeps its text.
        edtSubsetName_->setText(file);
        SubsetNameEdited(file);
    }
    UserChanged();
}

// ---- Showing and closing ------------------------------------------------------------------------------

bool TfrmSearchMatch::AnimationOn() const { return IsMinAnimateOn() && LessButton()->isEnabled(); }

// A rectangle without width or height, such as the initial one of zeros, gives a null QRect, and
// showEvent and closeEvent then skip the animation.
QRect TfrmSearchMatch::AnimationQRect() const {
    const TRect& r = animationRect_;
    if (r.Right <= r.Left || r.Bottom <= r.Top) return {};  // no rectangle to fly from
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
}

void TfrmSearchMatch::showEvent(QShowEvent* event) {
    RunGuarded([&] { TfrmParameterSet::showEvent(event); });
    // Show does not run for an editor of stored sets, so the model is opened here. Passing true
    // treats it as having peaks, as there is no document to ask.
    if (model_.ForEdit()) model_.Opened(true);
    Accepted = false;
    Render();
    if (AnimationOn() && !AnimationQRect().isNull()) AnimateDialogFrame(*this, AnimationQRect(), frameGeometry());
}

void TfrmSearchMatch::closeEvent(QCloseEvent* event) {
    // Not while a run is going on.
    if (!model_.CloseAllowed()) {
        event->ignore();
        return;
    }
    // The model leaves its open state and the widgets follow while the collection is still set.
    // Going back to the first page makes the next opening start there.
    model_.Closed();
    Render();
    pages_->setCurrentIndex(0);
    // The frame is measured while the window is still open, as the closing animation starts from
    // it.
    const QRect bounds = frameGeometry();
    TfrmParameterSet::closeEvent(event);
    // The driver frees its collection when the dialog has closed.
    if (!model_.ForEdit()) FobjParameterSets = nullptr;
    if (AnimationOn() && !AnimationQRect().isNull()) AnimateDialogFrame(*this, bounds, AnimationQRect());
}

// ---- Classes ------------------------------------------------------------------------------------------

std::unique_ptr<TfrmSearchMatch> NewSearchMatchDialog(const WorkContext& Context) {
    TfrmParameterSet* dialog = DialogClassOf<TfrmSearchMatch>().Create(nullptr, Context);
    return std::unique_ptr<TfrmSearchMatch>(static_cast<TfrmSearchMatch*>(dialog));
}

// Must run before the dialog is looked up by the class name of its collection, because
// FindFormClass finds only what has been registered.
void RegisterSearchMatchDialog() {
    FormClassRegistry::RegisterFormClass(TColPSSearchMatch::kClassName, DialogClassOf<TfrmSearchMatch>());
}

}  // namespace qv
