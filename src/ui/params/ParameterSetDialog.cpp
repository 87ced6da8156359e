/*
 * Keeps a dialog's controls and an in-memory collection of named parameter sets in step. Showing
 * the dialog fills the strip's list and then the controls from the collection's current set.
 * Picking a set refills the controls, while a change to a control is stored back as a new current
 * set through SaveAsUntitled. The filling flag separates the two directions, so showing a set is
 * not mistaken for an edit. The collection must be assigned before the dialog is shown. Closing
 * passes through closeEvent, which stores the window's place before hiding the dialog and then
 * sets its result.
 */
#include "ui/params/ParameterSetDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "params/ParameterDialogRules.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/Guarded.h"
#include "ui/params/DescriptionOutput.h"

namespace qv {

namespace {

// Serves as the strip's fixed height, as the amount ToggleSavePanel adds to or takes from the
// window, and as the allowance PlaceParameterDialog makes for a folded strip. The three must stay
// equal, or the window would gain or lose height with each fold.
constexpr int kStripHeight = 48;


// The available geometry leaves out taskbars and docks. The fixed rectangle is used only when Qt
// reports no screen at all.
QRect ScreenRect(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// The cast gives null for a key that is not registered and also for one whose class is of another
// kind, such as a StoredSetEditorClass.
const ParameterDialogClass* FindDialogClass(std::string_view Key) {
    return dynamic_cast<const ParameterDialogClass*>(FormClassRegistry::FindFormClass(Key));
}

// The result tells whether a dialog was found, not whether the user accepted anything. A
// StoredSetEditorClass is tried first and gets neither Owner nor Exec.
bool EditStoredSets(std::string_view Key, QWidget* Owner, TColParameterSet& Collection, TUserSettings& Settings,
                    SettingsStore& Store, const std::function<void(TfrmParameterSet&)>& Exec) {
    const FormClass* cls = FormClassRegistry::FindFormClass(Key);
    if (const auto* editor = dynamic_cast<const StoredSetEditorClass*>(cls)) {
        editor->EditStoredSets(Collection, Settings, Store);
        return true;
    }
    const auto* dialogClass = dynamic_cast<const ParameterDialogClass*>(cls);
    if (!dialogClass) return false;
    // Deleted on return although it has a parent: a QObject takes itself off its parent's list
    // when destroyed, so Owner does not delete it again. Exec must therefore not keep the
    // reference it is given.
    std::unique_ptr<TfrmParameterSet> dialog(dialogClass->CreateForEdit(Owner, Settings, Store));
    // Must come before the dialog runs, because showEvent reports an error and closes a dialog
    // without a collection.
    dialog->FobjParameterSets = &Collection;
    if (Exec) Exec(*dialog);
    else dialog->exec();
    return true;
}

QToolButton* NewSetToolButton(SetTool Tool, QWidget* Parent) {
    struct Look {
        const char* name;
        QStyle::StandardPixmap image;
        const char* hint;
    };
    // Indexed by the value of SetTool, so the rows must keep the order of the enum: Save is row 0,
    // Print is row 3. A new tool needs its row at the same place.
    static constexpr Look looks[] = {
        {"btnSave", QStyle::SP_DialogSaveButton, "Save Parameter Set as..."},
        {"btnDelete", QStyle::SP_TrashIcon, "Delete Parameter Set"},
        {"btnCopyToClipBoard", QStyle::SP_FileDialogDetailedView, "Copy Parameter Set to Clipboard"},
        {"btnPrint", QStyle::SP_FileIcon, "Print Parameter Set"},
    };
    const Look& look = looks[static_cast<int>(Tool)];
    auto* b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(look.name));
    b->setAutoRaise(true);
    b->setIcon(Parent->style()->standardIcon(look.image));
    b->setToolTip(QString::fromLatin1(look.hint));
    return b;
}

TfrmParameterSet::TfrmParameterSet(QWidget* owner, const QString& designedCaption, bool forEdit,
                                   TUserSettings& Settings_, SettingsStore& Store)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      ParameterStore(Store),
      Settings(Settings_),
      designedCaption_(designedCaption),
      caption_(forEdit ? EditCaption(R(designedCaption)) : RunCaption(R(designedCaption))) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    pnlMain_ = new QWidget(this);
    pnlMain_->setObjectName(QStringLiteral("pnlMain"));
    top->addWidget(pnlMain_, 1);

    auto* pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedWidth(91);
    auto* buttons = new QVBoxLayout(pnlButtons);
    buttons->setContentsMargins(6, 8, 8, 8);
    cmdAccept_ = new QPushButton(tr("Accept"), pnlButtons);
    cmdAccept_->setDefault(true);
    // Starts disabled, and no method of this class enables it; AcceptButton() gives access to it.
    cmdAccept_->setEnabled(false);
    cmdClose_ = new QPushButton(tr("Close"), pnlButtons);
    cmdLess_ = new QPushButton(Q(ResText(Res::PsdLess)) + QStringLiteral(" <<"), pnlButtons);
    buttons->addWidget(cmdAccept_);
    buttons->addWidget(cmdClose_);
    buttons->addStretch();
    buttons->addWidget(cmdLess_);
    top->addWidget(pnlButtons);
    outer->addLayout(top, 1);

    pnlSavePS_ = new QWidget(this);
    pnlSavePS_->setObjectName(QStringLiteral("pnlSavePS"));
    pnlSavePS_->setFixedHeight(kStripHeight);
    auto* strip = new QVBoxLayout(pnlSavePS_);
    strip->setContentsMargins(8, 2, 8, 4);
    strip->setSpacing(2);
    auto* head = new QHBoxLayout;
    lblParameterSet_ = new QLabel(tr("Select Parameter Set"), pnlSavePS_);
    auto* bevel = new QFrame(pnlSavePS_);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    head->addWidget(lblParameterSet_);
    head->addWidget(bevel, 1);
    strip->addLayout(head);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    cmbParameterSets_ = new QComboBox(pnlSavePS_);
    cmbParameterSets_->setObjectName(QStringLiteral("cmbParameterSets"));
    toolbar->addWidget(cmbParameterSets_, 1);
    // Appends to the toolbar, so the order of the four calls below is the order of the buttons
    // from left to right.
    const auto tool = [&](SetTool which) {
        QToolButton* b = NewSetToolButton(which, pnlSavePS_);
        toolbar->addSpacing(4);
        toolbar->addWidget(b);
        return b;
    };
    btnSave_ = tool(SetTool::Save);
    btnDelete_ = tool(SetTool::Delete);
    btnCopyToClipBoard_ = tool(SetTool::CopyToClipBoard);
    btnPrint_ = tool(SetTool::Print);
    strip->addLayout(toolbar);
    outer->addWidget(pnlSavePS_);

    connect(cmdAccept_, &QPushButton::clicked, this, Guarded([this] { cmdAcceptClick(); }));
    connect(cmdClose_, &QPushButton::clicked, this, Guarded([this] { cmdCloseClick(); }));
    connect(cmdLess_, &QPushButton::clicked, this, [this] { ToggleSavePanel(); });
    connect(btnSave_, &QToolButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(btnDelete_, &QToolButton::clicked, this, Guarded([this] { btnDeleteClick(); }));
    connect(btnCopyToClipBoard_, &QToolButton::clicked, this, Guarded([this] { OutputDescription(false); }));
    connect(btnPrint_, &QToolButton::clicked, this, Guarded([this] { OutputDescription(true); }));
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // refilling the list does not select a set. It also comes when the current entry is picked
    // again, which reloads that set.
    connect(cmbParameterSets_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { RunGuarded([&] { ComboPicked(index); }); });
    // This signal also follows changes made by the program, except while FillParameterSetList
    // blocks it; that method makes the same two updates itself.
    connect(cmbParameterSets_, &QComboBox::currentTextChanged, this, [this] {
        UpdateDeleteButton();
        UpdateCaption();
    });

    // The 91 is the fixed width of the button column, which leaves 318 for the main panel. The
    // height includes the strip: folding it below asks for 296 - 48 = 248.
    resize(318 + 91, 296);
    setWindowTitle(designedCaption_);
    // An editing dialog keeps the strip open for good. Otherwise the fold comes before
    // RestorePosition, which reads folded_ to decide whether to allow for the hidden strip.
    if (forEdit) {
        RestorePosition();
        cmdLess_->setEnabled(false);
    } else {
        ToggleSavePanel();  // created folded
        RestorePosition();
    }
}

// Empty until SetDialogClass has been called. DialogClassOf does that after construction, so a
// derived constructor cannot rely on the name.
std::string TfrmParameterSet::ActionName() const {
    return dialogClass_ ? FormClassRegistry::GetFormClassName(*dialogClass_) : std::string();
}

// Unfolding grows the window downwards and may then move it up to fit the screen. Folding takes
// the height off again but leaves the top where it is, so such a move is not undone.
void TfrmParameterSet::ToggleSavePanel() {
    const QRect screen = ScreenRect(this);
    if (folded_) {
        cmdLess_->setText(Q(ResText(Res::PsdLess)) + QStringLiteral(" <<"));
        pnlSavePS_->show();
        resize(width(), height() + kStripHeight);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a screen of 768
        // rows starting at 0 has bottom() 767 and its edge at 768. The frame height is read after
        // the resize, so it includes the strip.
        const int topAfter = TopAfterUnfolding(y(), frameGeometry().height(), screen.bottom() + 1);
        if (topAfter != y()) move(x(), topAfter);
        folded_ = false;
    } else {
        cmdLess_->setText(Q(ResText(Res::PsdMore)) + QStringLiteral(" >>"));
        pnlSavePS_->hide();
        resize(width(), height() - kStripHeight);
        folded_ = true;
    }
}

bool PlaceParameterDialog(QWidget& Dialog, bool StripFolded) {
    const TUserSettings& s = GetUserSettings();
    if (s.TreatmentFormWidth <= 0 || s.TreatmentFormHeight <= 0) return false;  // nothing stored yet
    const QRect screen = ScreenRect(&Dialog);
    // TRect takes edges, not a size: left 100 and width 409 give the right edge 509.
    const TRect stored{s.TreatmentFormLeft, s.TreatmentFormTop, s.TreatmentFormLeft + s.TreatmentFormWidth,
                       s.TreatmentFormTop + s.TreatmentFormHeight};
    // The dialog's present size goes in beside the stored rectangle, and only a corner is taken
    // from the result, so the stored size helps to find the place without being applied to the
    // dialog.
    const DialogPlacement p = RestoreDialogPosition(stored, Dialog.width(), Dialog.height(), screen.width(),
                                                    screen.height(), StripFolded ? kStripHeight : 0);
    // The stored place is the frame's (the title bar's corner), as it is taken on closing.
    PlaceWindowFrame(Dialog, QPoint(p.Left, p.Top));
    return true;
}

void StoreParameterDialogPlace(const QWidget& Dialog) {
    // Taken while the dialog is shown: once hidden, the window manager may have taken its frame
    // away, and the inside's corner (below the title bar) would be stored.
    if (!Dialog.isVisible()) return;
    TUserSettings& s = GetUserSettings();
    const QPoint frame = FrameTopLeft(Dialog);
    s.TreatmentFormTop = frame.y();
    s.TreatmentFormLeft = frame.x();
    // Unlike the corner, the size is taken without the frame, matching the Dialog.width() and
    // Dialog.height() that PlaceParameterDialog passes along with it.
    s.TreatmentFormHeight = Dialog.height();
    s.TreatmentFormWidth = Dialog.width();
}

void TfrmParameterSet::RestorePosition() { PlaceParameterDialog(*this, folded_); }

void TfrmParameterSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FobjParameterSets) {
        // A broken invariant of the program; it must not travel through Qt's event delivery: its
        // text is reported like any error (no source position in a box) and the dialog closes.
        ShowError("no object assigned to FobjParameterSets!!");
        // Queued, so that the dialog is rejected only after Qt has finished showing it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // While this is set, SaveAsUntitled returns at once. Without it, a derived dialog that reports
    // each control change would replace the current set with "Untitled" merely by being shown.
    filling_ = true;
    FillParameterSetList();
    FillFormControls();
    filling_ = false;
    UpdateComboHint();
    UpdateDeleteButton();
    UpdateCaption();
    // Printing works without an installed printer too: it then writes a PDF file.
    btnPrint_->setEnabled(true);
    // Placed with the size it shows with, filled and laid out: the edge kept by the stored place
    // is the one the user left it at.
    // (Filling may have changed a minimum inside: the inner layouts answer first.)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout() != nullptr) layout()->activate();
    RestorePosition();
}

void TfrmParameterSet::FillParameterSetList() {
    // Keeps the handler of currentTextChanged from running on a half-filled list; the two updates
    // at the end make up for it.
    const QSignalBlocker block(cmbParameterSets_);
    cmbParameterSets_->clear();
    for (const std::string& name : FobjParameterSets->GetNames()) cmbParameterSets_->addItem(Q(name));
    // When the current name is not in the list, findText returns -1 and the combo box shows no
    // entry.
    cmbParameterSets_->setCurrentIndex(cmbParameterSets_->findText(Q(FobjParameterSets->GetCurrentName())));
    UpdateDeleteButton();
    UpdateCaption();
}

void TfrmParameterSet::UpdateCaption() {
    // Until a collection is assigned, the title stays the designed caption set by the constructor.
    if (FobjParameterSets) setWindowTitle(Q(caption_.Text(FobjParameterSets->GetCurrentName())));
}

void TfrmParameterSet::UpdateDeleteButton() { btnDelete_->setEnabled(DeleteAllowedFor(R(cmbParameterSets_->currentText()))); }

void TfrmParameterSet::UpdateComboHint() {
    if (!FobjParameterSets) return;
    const QString name = Q(FobjParameterSets->GetCurrentName());
    // The full name becomes the tooltip only when it is wider than the combo box: a name of 200
    // pixels in a box of 180 gets one, a name of 100 clears it.
    cmbParameterSets_->setToolTip(fontMetrics().horizontalAdvance(name) > cmbParameterSets_->width() ? name : QString());
}

// The width of the combo box follows the dialog, so the need for a tooltip is judged anew. A
// resize may come before a collection is assigned, which UpdateComboHint allows for.
void TfrmParameterSet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    UpdateComboHint();
}

void TfrmParameterSet::ComboPicked(int index) {
    if (index < 0) return;
    FobjParameterSets->SelectParameterSet(R(cmbParameterSets_->itemText(index)));
    FobjParameterSets->LastUsed = FobjParameterSets->GetCurrentName();
    // Guards the refill as in showEvent, so that picking a stored set does not turn it into
    // "Untitled".
    filling_ = true;
    FillFormControls();
    filling_ = false;
    UpdateComboHint();
    UpdateDeleteButton();
    UpdateCaption();
}

void TfrmParameterSet::SaveAsUntitled() {
    if (filling_ || !FobjParameterSets) return;
    // StoreUntitled calls back into SaveFormControls with the name to use. When it returns false,
    // the list, LastUsed and the caption stay as they were.
    if (!StoreUntitled(*FobjParameterSets, [this](const std::string& n) { SaveFormControls(n); })) return;
    FillParameterSetList();
    btnDelete_->setEnabled(true);
    FobjParameterSets->LastUsed = FobjParameterSets->GetCurrentName();
    UpdateCaption();
    UpdateComboHint();
}


bool TfrmParameterSet::CheckSaveName(const std::string& Name) {
    return ConfirmSaveName(*FobjParameterSets, SetsStore(), ActionName(), Name);
}

std::optional<std::string> AskSaveParameterSetName(QWidget* Owner, const TDynamicStringarray& Names,
                                                   const std::string& Current,
                                                   const std::function<bool(const std::string&)>& Check) {
    TfrmSaveParameterSet save(Owner);
    save.OnNameAccepted = Check;
    save.SetNames(Names, Current);
    // Check runs inside the OK click, so a refused name leaves the dialog open and exec() returns
    // only on an accepted name or on cancelling.
    if (save.exec() != QDialog::Accepted) return std::nullopt;
    return save.Name();
}

void TfrmParameterSet::btnSaveClick() {
    // Read before the save dialog opens, because StoreUnderName needs the name shown until now as
    // well as the new one.
    const std::string before = R(cmbParameterSets_->currentText());
    const std::optional<std::string> name = AskSaveParameterSetName(
        this, FobjParameterSets->GetNames(), before, [this](const std::string& n) { return CheckSaveName(n); });
    if (name) {
        StoreUnderName(*FobjParameterSets, before, *name, [this](const std::string& n) { SaveFormControls(n); });
        FillParameterSetList();
        btnDelete_->setEnabled(true);
        UpdateCaption();
    }
    UpdateComboHint();
}

void TfrmParameterSet::btnDeleteClick() {
    const std::string name = R(cmbParameterSets_->currentText());
    if (!ConfirmSetDeletion(SetsStore(), ActionName(), name)) return;
    FobjParameterSets->DeleteParameterSet(name);
    FillParameterSetList();
    // Overrides the state FillParameterSetList has just derived from the new current name, so a
    // second click cannot delete the next set before the user picks or stores one.
    btnDelete_->setEnabled(false);
    FobjParameterSets->LastUsed = FobjParameterSets->GetCurrentName();
    UpdateCaption();
    // The collection now has another current set, or none by that name, so the controls are
    // refilled from it without counting as an edit.
    filling_ = true;
    FillFormControls();
    filling_ = false;
    UpdateComboHint();
}

void TfrmParameterSet::OutputDescription(bool ToPrinter) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Describes the set held in the collection, not the controls, so a change appears only once it
    // has been stored. The wait cursor covers just this step and is gone before copying or
    // printing starts.
    const Description d =
        DescribeParameterSet(R(designedCaption_), FobjParameterSets->GetCurrentName(), FobjParameterSets->GetCurrentInfo());
    QApplication::restoreOverrideCursor();
    if (ToPrinter) PrintDescription(d);
    else CopyDescription(d);
}

void TfrmParameterSet::cmdAcceptClick() {
    // Only marks the outcome; closeEvent reads the flag and ends the dialog with accept() instead
    // of reject().
    Accepted = true;
    close();
}

void TfrmParameterSet::cmdCloseClick() { close(); }

void TfrmParameterSet::closeEvent(QCloseEvent* event) {
    // Comes before hide(), since StoreParameterDialogPlace ignores a hidden dialog.
    StoreParameterDialogPlace(*this);
    // QDialog::closeEvent rejects a dialog that is still visible. Hidden first, it is left alone,
    // and the result is set just once, below.
    hide();
    QApplication::processEvents();
    QDialog::closeEvent(event);
    // Accept, Close, Esc and the window's own close box all arrive here; without a click on Accept
    // the flag is false and the dialog is rejected.
    if (Accepted) accept();
    else reject();
    if (OnDialogClose) OnDialogClose(this);
}

void TfrmParameterSet::keyPressEvent(QKeyEvent* event) {
    // Not passed on, because QDialog would reject the dialog on the key press; keyReleaseEvent
    // calls close() instead.
    if (event->key() == Qt::Key_Escape) return;  // Esc closes on release
    QDialog::keyPressEvent(event);
}

void TfrmParameterSet::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// ---- TfrmSaveParameterSet ------------------------------------------------------------------------

TfrmSaveParameterSet::TfrmSaveParameterSet(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Save Parameter Set As"));
    auto* layout = new QVBoxLayout(this);
    cmbSaveAs_ = new QComboBox(this);
    cmbSaveAs_->setEditable(true);
    // Enter in the field must not add the typed text to the list of stored names.
    cmbSaveAs_->setInsertPolicy(QComboBox::NoInsert);
    // A stored name typed in other letters keeps the letters typed (saving "abc" over "ABC"
    // respells the set): neither completion nor leaving the field puts the list's letters back.
    cmbSaveAs_->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cmbSaveAs_->lineEdit()->setMaxLength(255);
    cmbSaveAs_->setMinimumWidth(240);
    layout->addWidget(cmbSaveAs_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK_ = new QPushButton(tr("OK"), this);
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    layout->addLayout(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, &TfrmSaveParameterSet::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbSaveAs_, &QComboBox::editTextChanged, this, &TfrmSaveParameterSet::NameEdited);
}

TfrmSaveParameterSet::~TfrmSaveParameterSet() {
    // Hiding the dialog takes the focus from the name field, which may still report an edit:
    // nothing reaches this dialog once its destruction has begun.
    cmbSaveAs_->blockSignals(true);
}

void TfrmSaveParameterSet::SetNames(const TDynamicStringarray& names, const std::string& text) {
    cmbSaveAs_->clear();
    for (const std::string& n : names) cmbSaveAs_->addItem(Q(n));
    // Only remembered here; showEvent looks it up and puts it in the field, so SetNames has to be
    // called before the dialog is shown.
    initialText_ = text;
}

std::string TfrmSaveParameterSet::Name() const { return R(cmbSaveAs_->currentText()); }

void TfrmSaveParameterSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs from the end because removing a row moves the later ones up: after row 2 goes, the old
    // row 3 is row 2, but it has already been checked.
    for (int i = cmbSaveAs_->count() - 1; i >= 0; --i)
        if (IsReservedSetName(R(cmbSaveAs_->itemText(i)))) cmbSaveAs_->removeItem(i);
    // MatchFixedString ignores case, so "abc" finds a stored "ABC". A reserved starting name was
    // removed just above; it is not found, and the field starts empty.
    const int index = cmbSaveAs_->findText(Q(initialText_), Qt::MatchFixedString);
    cmbSaveAs_->setCurrentIndex(index);
    if (index < 0) cmbSaveAs_->setEditText(QString());
    // Called directly because no signal comes when the text has not changed, and the OK button
    // needs its state in that case too.
    NameEdited(cmbSaveAs_->currentText());
    CentreWindow(*this);
}

void TfrmSaveParameterSet::NameEdited(const QString& text) {
    const CleanedText cleaned = CleanParameterName(R(text), cmbSaveAs_->lineEdit()->cursorPosition());
    if (cleaned.Changed) {
        // Without the block, setEditText would call this method again from within itself. It also
        // moves the caret to the end, so the caret is put back afterwards and typing in the middle
        // of a name can go on.
        const QSignalBlocker block(cmbSaveAs_);
        cmbSaveAs_->setEditText(Q(cleaned.Text));
        cmbSaveAs_->lineEdit()->setCursorPosition(cleaned.Caret);
    }
    // Judges the cleaned text, which is what the field now holds and what Name() returns.
    cmdOK_->setEnabled(SaveNameAcceptable(cleaned.Text));
}

void TfrmSaveParameterSet::cmdOKClick() {
    if (!OnNameAccepted) {  // reported like any error; it must not travel through Qt's event delivery
        ShowError("cmdOKClick: No check function assigned to OnNameAccepted!");
        return;
    }
    // A refusal leaves the dialog open with the typed name, ready for another try.
    if (OnNameAccepted(Name())) accept();
}

}  // namespace qv
