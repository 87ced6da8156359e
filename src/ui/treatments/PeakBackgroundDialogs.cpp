#include "ui/treatments/PeakBackgroundDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/ResourceTexts.h"
#include "ui/common/QtText.h"
#include "ui/treatments/SlitEditView.h"

namespace qv {

namespace {

void ShowText(QLineEdit* edit, const std::string& model) {
    const QString text = Q(model);
    if (edit->text() != text) edit->setText(text);
}

void FillItems(QComboBox* combo, const std::vector<std::string>& items, int index) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& item : items) combo->addItem(Q(item));
    combo->setCurrentIndex(index);
}

const char* const kEditNames[4] = {"redMinSignificance", "redMinTipWidth", "redMaxTipWidth", "redPeakBaseWidth"};

// The four value edits of a peak search, with their labels, as rows of Rows: number edits that
// take only what a number can hold and clamp to the field's limits as they are left.
template <class Form>
void AddValueEdits(QWidget* parent, QFormLayout* Rows, Form& form, TRealEdit* (&edits)[4], QLabel* (&labels)[4]) {
    for (int i = 0; i < 4; ++i) {
        const auto field = static_cast<typename Form::Field>(i);
        const SlitEdit& model = form.EditOf(field);
        const std::string format = "%1." + std::to_string(model.Decimals) + "f";
        edits[i] = RealEdit<TRealEdit>(parent, kEditNames[i], model.Minimum, model.Maximum, format.c_str());
        edits[i]->setAlignment(Qt::AlignRight);
        labels[i] = new QLabel(parent);
        labels[i]->setBuddy(edits[i]);
        Rows->addRow(labels[i], edits[i]);
        QObject::connect(edits[i], &QLineEdit::textEdited, parent,
                         [&form, field, edit = edits[i]] { form.EditTyped(field, Typed(edit)); });
        QObject::connect(edits[i], &QLineEdit::editingFinished, parent, [&form, field, edit = edits[i]] {
            if (edit->isModified()) form.EditLeft(field);
            edit->setModified(false);
        });
    }
}

template <class Form>
void ShowValueEdits(Form& form, TRealEdit* (&edits)[4], QLabel* (&labels)[4]) {
    for (int i = 0; i < 4; ++i) {
        const auto field = static_cast<typename Form::Field>(i);
        Show(edits[i], form.EditOf(field));
        labels[i]->setText(Q(form.WidthLabel(field)));
    }
}

}  // namespace

// ---- Peak search -----------------------------------------------------------------------------

PeakSearchDialog::PeakSearchDialog(TfrmPeakSearch& Form) : TreatmentDialog(Form), form_(Form) {
    auto* rows = new QFormLayout;
    AddValueEdits(this, rows, form_, edits_, labels_);
    method_ = new QComboBox(this);
    method_->setObjectName("cmbPSMethod");
    rows->addRow(Q(ResText(Res::PeakSearchLabelMethod)), method_);
    trials_ = new QComboBox(this);
    trials_->setObjectName("cmbTrials");
    rows->addRow(Q(ResText(Res::PeakSearchLabelTrial)), trials_);
    MainLayout()->addLayout(rows);
    connect(method_, &QComboBox::activated, this, [this](int index) { form_.cmbPSMethodClick(index); });
    connect(trials_, &QComboBox::activated, this, [this](int index) { form_.cmbTrialsClick(index); });
}

void PeakSearchDialog::RefreshControls() {
    ShowValueEdits(form_, edits_, labels_);
    FillItems(method_, form_.Methods, form_.MethodIndex);
    FillItems(trials_, form_.Trials, form_.FTrialIndex);
    trials_->setEnabled(form_.TrialsEnabled);
}

// ---- Background ------------------------------------------------------------------------------

CorrectBackgroundDialog::CorrectBackgroundDialog(TfrmCorrectBackground& Form) : TreatmentDialog(Form), form_(Form) {
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");

    auto* automatic = new QWidget(pages_);
    automatic->setObjectName("tsAutomatic");
    auto* autoLayout = new QHBoxLayout(automatic);
    auto* autoLeft = new QVBoxLayout;
    auto* bendingLabel = new QLabel(Q(ResText(Res::BackgroundLabelBending)), automatic);
    auto* after = new QLabel(Q(ResText(Res::BackgroundSonneveld)).replace("&&", "&"), automatic);
    QFont italic = after->font();
    italic.setItalic(true);
    after->setFont(italic);
    factor_ = new QLabel(automatic);
    factor_->setObjectName("pnlBendingFactor");
    factor_->setAlignment(Qt::AlignCenter);
    factor_->setStyleSheet(QStringLiteral("QLabel { color: red; font: bold 15px; border: 1px solid gray; }"));
    smoothed_ = new QCheckBox(Q(ResText(Res::BackgroundLabelSmoothed)), automatic);
    smoothed_->setObjectName("chkUseSmoothedInput");
    autoLeft->addWidget(bendingLabel);
    autoLeft->addWidget(after);
    autoLeft->addWidget(factor_);
    autoLeft->addStretch(1);
    autoLeft->addWidget(smoothed_);
    bending_ = new QSlider(Qt::Vertical, automatic);
    bending_->setObjectName("trbBendingfactor");
    bending_->setRange(0, 50);
    bending_->setTickInterval(5);
    bending_->setTickPosition(QSlider::TicksBothSides);
    bending_->setInvertedAppearance(true);
    bendingLabel->setBuddy(bending_);
    autoLayout->addLayout(autoLeft, 1);
    autoLayout->addWidget(bending_);
    pages_->addTab(automatic, Q(ResText(Res::BackgroundPageAutomatic)));

    auto* manual = new QWidget(pages_);
    manual->setObjectName("tsManual");
    auto* manualLayout = new QVBoxLayout(manual);
    auto* group = new QGroupBox(Q(ResText(Res::BackgroundEditMode)), manual);
    group->setObjectName("optEditMode");
    auto* groupLayout = new QVBoxLayout(group);
    editMode_ = new QButtonGroup(this);
    const Res modes[] = {Res::BackgroundModeAdd, Res::BackgroundModeMove, Res::BackgroundModeDelete};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(Q(ResText(modes[i])), group);
        editMode_->addButton(button, i);
        groupLayout->addWidget(button);
    }
    manualLayout->addWidget(group);
    manualLayout->addStretch(1);
    pages_->addTab(manual, Q(ResText(Res::BackgroundPageManual)));

    auto* search = new QWidget(pages_);
    search->setObjectName("tsPeakSearch");
    auto* searchLayout = new QVBoxLayout(search);
    auto* rows = new QFormLayout;
    AddValueEdits(search, rows, form_, edits_, labels_);
    searchLayout->addLayout(rows);
    recalculate_ = new QPushButton(Q(ResText(Res::BackgroundRecalculate)), search);
    recalculate_->setObjectName("cmdRecalculate");
    recalculate_->setAutoDefault(false);
    searchLayout->addWidget(recalculate_, 0, Qt::AlignRight);
    pages_->addTab(search, Q(ResText(Res::BackgroundPagePeakSearch)));
    MainLayout()->addWidget(pages_);

    auto* below = new QFormLayout;
    minMode_ = new QComboBox(this);
    minMode_->setObjectName("cmbMinIntensityMode");
    minIntensity_ = new TIntegerEdit(this);
    minIntensity_->setObjectName("iedMinIntensity");
    minIntensity_->setAlignment(Qt::AlignRight);
    below->addRow(Q(ResText(Res::BackgroundLabelAddToNet)), minMode_);
    below->addRow(Q(ResText(Res::BackgroundLabelIntensity)), minIntensity_);
    MainLayout()->addLayout(below);

    auto* saveGroup = new QGroupBox(Q(ResText(Res::BackgroundSaveToListGroup)), this);
    auto* saveLayout = new QHBoxLayout(saveGroup);
    saveBackground_ = new QPushButton(Q(ResText(Res::BackgroundSaveBackground)), saveGroup);
    saveBackground_->setObjectName("cmdSaveBackgroundToList");
    saveBackground_->setAutoDefault(false);
    saveLayout->addWidget(saveBackground_);
    saveLayout->addStretch(1);
    MainLayout()->addWidget(saveGroup);

    connect(bending_, &QSlider::valueChanged, this, [this](int position) {
        form_.TrackBarFocus(bending_->hasFocus() || bending_->isSliderDown());
        form_.trbBendingfactorChange(position);
    });
    connect(smoothed_, &QCheckBox::clicked, this, [this](bool checked) {
        form_.SmoothedFocus(true);  // a click is the user's own
        form_.chkUseSmoothedInputClick(checked);
        form_.SmoothedFocus(false);
    });
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { form_.PageControl1Change(page); });
    connect(editMode_, &QButtonGroup::idClicked, this, [this](int id) { form_.optEditModeClick(id); });
    connect(recalculate_, &QPushButton::clicked, this, [this] { form_.Recalculate(); });
    connect(minMode_, &QComboBox::activated, this, [this](int index) { form_.cmbMinIntensityModeClick(index); });
    connect(minIntensity_, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.iedMinIntensityTyped(R(text)); });
    connect(minIntensity_, &QLineEdit::editingFinished, this, [this] { form_.iedMinIntensityExit(); });
    connect(saveBackground_, &QPushButton::clicked, this, [this] { form_.cmdSaveBackgroundToListClick(); });
}

void CorrectBackgroundDialog::RefreshControls() {
    {
        const QSignalBlocker block(pages_);
        pages_->setTabVisible(1, form_.ManualPageVisible);
        pages_->setCurrentIndex(form_.Page);
    }
    {
        const QSignalBlocker block(bending_);
        bending_->setValue(form_.TrackBarPosition);
    }
    factor_->setText(QString::number(form_.BendingFactor));
    smoothed_->setChecked(form_.UseSmoothedInput);
    if (QAbstractButton* b = editMode_->button(form_.EditModeIndex)) {
        const QSignalBlocker block(editMode_);
        b->setChecked(true);
    }
    ShowValueEdits(form_, edits_, labels_);
    recalculate_->setEnabled(form_.RecalculateEnabled);
    FillItems(minMode_, form_.MinIntensityModes, form_.MinIntensityModeIndex);
    ShowText(minIntensity_, form_.MinIntensityText);
    minIntensity_->setReadOnly(form_.MinIntensityReadOnly);
    minIntensity_->setStyleSheet(form_.MinIntensityReadOnly ? QStringLiteral("QLineEdit { background: #d4d0c8; }")
                                                            : QString());
    saveBackground_->setEnabled(form_.SaveBackgroundEnabled);
}

}  // namespace qv
