#include "ui/treatments/TreatmentDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRubberBand>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "params/ParameterDialogRules.h"
#include "ui/params/DescriptionOutput.h"
#include "ui/params/ParameterSetDialog.h"

namespace qv {

namespace {

// The opening and closing animation: a frame that flies from one rectangle to the other (in
// place of the system's caption animation). It goes by itself when it has arrived.
// The flying frame is a window of its own that goes with the dialog, so it never outlives it.
void Animate(QWidget& owner, const QRect& from, const QRect& to) {
    if (from.isNull() || to.isNull()) return;
    auto* frame = new QRubberBand(QRubberBand::Rectangle);
    QObject::connect(&owner, &QObject::destroyed, frame, [frame] { delete frame; });
    frame->setObjectName("treatmentAnimation");
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setGeometry(from);
    frame->show();
    auto* flight = new QPropertyAnimation(frame, "geometry", frame);
    flight->setDuration(200);
    flight->setStartValue(from);
    flight->setEndValue(to);
    QObject::connect(flight, &QPropertyAnimation::finished, frame, &QWidget::close);
    flight->start();
}

QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

}  // namespace

void AnimateDialogFrame(QWidget& Owner, const QRect& From, const QRect& To) { Animate(Owner, From, To); }

TreatmentDialog::TreatmentDialog(TfrmTreatment& Form) : form_(Form) {
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    auto* main = new QWidget(this);
    main->setObjectName("pnlMain");
    mainLayout_ = new QVBoxLayout(main);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    top->addWidget(main, 1);

    auto* buttons = new QVBoxLayout;
    top->addLayout(buttons);
    auto button = [this, buttons](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    action_ = button("cmdAction");
    action_->setDefault(true);
    saveToList_ = button("cmdSaveToList");
    accept_ = button("cmdAccept");
    less_ = button("cmdLess");
    close_ = button("cmdClose");
    buttons->addStretch(1);

    // The parameter-set strip as every parameter dialog has it: the label over a line, then the
    // set list and its tool buttons.
    strip_ = new QWidget(this);
    strip_->setObjectName("pnlSavePS");
    auto* stripLayout = new QVBoxLayout(strip_);
    stripLayout->setContentsMargins(0, 2, 0, 0);
    stripLayout->setSpacing(2);
    auto* head = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Select Parameter Set"), strip_);
    label->setObjectName("lblParameterSet");
    auto* bevel = new QFrame(strip_);
    bevel->setObjectName("bvlParameterSet");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    head->addWidget(label);
    head->addWidget(bevel, 1);
    stripLayout->addLayout(head);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    sets_ = new QComboBox(strip_);
    sets_->setObjectName("cmbParameterSets");
    toolbar->addWidget(sets_, 1);
    save_ = NewSetToolButton(SetTool::Save, strip_);
    delete_ = NewSetToolButton(SetTool::Delete, strip_);
    copy_ = NewSetToolButton(SetTool::CopyToClipBoard, strip_);
    print_ = NewSetToolButton(SetTool::Print, strip_);
    for (QToolButton* tool : {save_, delete_, copy_, print_}) {
        toolbar->addSpacing(4);
        toolbar->addWidget(tool);
    }
    stripLayout->addLayout(toolbar);
    outer->addWidget(strip_);

    // A treatment that fails (a scan it cannot treat, a set it cannot find) reports its error in
    // an error box; nothing crosses Qt's event loop.
    // A number typed beyond its field's limits and not yet left (a button pressed by its key) is
    // clamped in the field first, in the warning colour; the button then waits for a second press.
    connect(action_, &QPushButton::clicked, this, Guarded([this] {
                if (!ClampOutOfRangeFields(*this)) form_.cmdActionClick();
            }));
    connect(saveToList_, &QPushButton::clicked, this, Guarded([this] { form_.cmdSaveToListClick(); }));
    connect(accept_, &QPushButton::clicked, this, Guarded([this] {
                if (!ClampOutOfRangeFields(*this)) form_.cmdAcceptClick();
            }));
    connect(less_, &QPushButton::clicked, this, Guarded([this] { form_.cmdLessClick(); }));
    connect(close_, &QPushButton::clicked, this, Guarded([this] { form_.cmdCloseClick(); }));
    connect(save_, &QToolButton::clicked, this, Guarded([this] { form_.btnSaveClick(); }));
    connect(delete_, &QToolButton::clicked, this, Guarded([this] { form_.btnDeleteClick(); }));
    connect(copy_, &QToolButton::clicked, this, Guarded([this] { OutputDescription(false); }));
    connect(print_, &QToolButton::clicked, this, Guarded([this] { OutputDescription(true); }));
    connect(sets_, &QComboBox::activated, this, [this](int index) {
        RunGuarded([&] { form_.cmbParameterSetsClick(Utf8ToCp1252(sets_->itemText(index).toStdString())); });
    });
}

TreatmentDialog::~TreatmentDialog() {
    SetBusy(false);
    // The dialog logic may be partly gone already: nothing the children do while they are
    // destroyed reaches it.
    for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

void TreatmentDialog::ShowForm() {
    const TUserSettings& settings = GetUserSettings();
    Refresh();
    adjustSize();
    // The same place and rules as every parameter dialog, with the size it shows with; a dialog
    // shown already stays where the user has it.
    if (!isVisible() && !PlaceParameterDialog(*this, form_.SavePanelFolded))
        PlaceWindowFrame(*this, QPoint(settings.TreatmentFormLeft, settings.TreatmentFormTop));
    show();
    // The user opened it: it takes the keyboard at once. A window manager need not give the
    // focus to a tool window when it maps it (openbox leaves it with the main window).
    raise();
    activateWindow();
    if (form_.AnimationOn()) Animate(*this, ToQRect(form_.FAnimationRect), frameGeometry());
}

void TreatmentDialog::HideForm() {
    StoreParameterDialogPlace(*this);
    const QRect bounds = frameGeometry();
    hide();
    if (form_.AnimationOn()) Animate(*this, bounds, ToQRect(form_.FAnimationRect));
}

void TreatmentDialog::Refresh() {
    setWindowTitle(Q(form_.Caption()));
    action_->setText(Q(form_.ActionCaption));
    action_->setEnabled(form_.ActionEnabled);
    action_->setVisible(!form_.ActionCaption.empty());  // dialogs without an action hide it
    saveToList_->setText(Q(form_.SaveToListCaption));
    saveToList_->setEnabled(form_.SaveToListEnabled);
    saveToList_->setVisible(form_.SaveToListVisible);
    accept_->setText(Q(form_.AcceptCaption));
    accept_->setEnabled(form_.AcceptEnabled);
    action_->setDefault(!form_.AcceptDefault);
    accept_->setDefault(form_.AcceptDefault);
    less_->setText(Q(form_.LessCaption()));
    less_->setEnabled(form_.LessEnabled);
    close_->setText(Q(form_.CloseCaption));
    strip_->setVisible(!form_.SavePanelFolded);
    delete_->setEnabled(form_.DeleteEnabled);
    sets_->setEnabled(form_.SetListEnabled);
    save_->setEnabled(form_.SetListEnabled);
    strip_->findChild<QLabel*>("lblParameterSet")->setEnabled(form_.SetListEnabled);
    {
        const QSignalBlocker block(sets_);
        sets_->clear();
        for (const std::string& name : form_.SetNames) sets_->addItem(Q(name));
        sets_->setCurrentIndex(sets_->findText(Q(form_.SelectedSetName)));
    }
    RefreshControls();
}

void TreatmentDialog::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void TreatmentDialog::FocusForm() { activateWindow(); }

std::optional<std::string> TreatmentDialog::AskSaveName(const std::vector<std::string>& Names,
                                                        const std::string& Current,
                                                        const std::function<bool(const std::string&)>& Check) {
    return AskSaveParameterSetName(this, Names, Current, Check);
}

void TreatmentDialog::OutputDescription(bool ToPrinter) {
    const TColParameterSet* sets = form_.FobjParameterSets;
    if (!sets) return;
    const Description d = DescribeParameterSet(form_.DesignedCaption(), sets->GetCurrentName(), sets->GetCurrentInfo());
    if (ToPrinter) PrintDescription(d);
    else CopyDescription(d);
}

void TreatmentDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    RunGuarded([this] { form_.FormClose(); });
}

void TreatmentDialog::reject() {
    RunGuarded([this] { form_.cmdCloseClick(); });
}

}  // namespace qv
