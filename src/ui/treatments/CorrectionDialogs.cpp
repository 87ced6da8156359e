#include "ui/treatments/CorrectionDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/common/QtText.h"
#include "ui/treatments/SlitEditView.h"

namespace qv {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

QComboBox* CorrectionCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

void FillNumbers(QComboBox* combo, const std::vector<int>& items, int index) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (int item : items) combo->addItem(QString::number(item));
    combo->setCurrentIndex(index);
}

}  // namespace

// ---- Kα2 stripping ---------------------------------------------------------------------------

StripKAlpha2Dialog::StripKAlpha2Dialog(TfrmStripKAlpha2& Form) : TreatmentDialog(Form), form_(Form) {
    auto* rows = new QFormLayout;
    anode_ = Edit(this, "edtAnodeMaterial", true);
    kAlpha1_ = Edit(this, "redKAlpha1", true);
    kAlpha2_ = Edit(this, "redKAlpha2", true);
    kAlpha_ = Edit(this, "redKAlpha", true);
    methods_ = CorrectionCombo(this, "cmbWeightsLevers");
    ratio_ = RealEdit<TRealEdit>(this, "redIntensityRatio", 0.000001, 1, "%1.6f");
    correction_ = new QSpinBox(this);
    correction_->setObjectName("iedWavelengthRatio");
    correction_->setRange(-899, 899);
    rows->addRow(QStringLiteral("Anode material:"), anode_);
    rows->addRow(QString::fromUtf8("K-Alpha1 wavelength [\u00C5]:"), kAlpha1_);
    rows->addRow(QString::fromUtf8("K-Alpha2 wavelength [\u00C5]:"), kAlpha2_);
    rows->addRow(QString::fromUtf8("K-Alpha wavelength [\u00C5]:"), kAlpha_);
    rows->addRow(QStringLiteral("Met&hod:"), methods_);
    rows->addRow(QStringLiteral("K-A2 / K-A1 &Intensity ratio:"), ratio_);
    rows->addRow(QStringLiteral("&Wavelength ratio corr. [ppm]:"), correction_);
    MainLayout()->addLayout(rows);
    connect(methods_, &QComboBox::activated, this, [this](int index) {
        form_.MethodIndex = index;
        form_.ControlsChanged();
    });
    connect(ratio_, &QLineEdit::editingFinished, this, [this] {
        form_.RatioTyped(Typed(ratio_));
        form_.ControlsChanged();
    });
    connect(correction_, &QSpinBox::editingFinished, this, [this] {
        form_.CorrectionTyped(std::to_string(correction_->value()));
        form_.ControlsChanged();
    });
}

void StripKAlpha2Dialog::RefreshControls() {
    Show(anode_, form_.AnodeMaterial);
    Show(kAlpha1_, form_.KAlpha1Edit);
    Show(kAlpha2_, form_.KAlpha2Edit);
    Show(kAlpha_, form_.KAlphaEdit);
    Show(ratio_, form_.IntensityRatio);
    const QSignalBlocker blockMethods(methods_);
    methods_->clear();
    for (const std::string& m : form_.Methods) methods_->addItem(Q(m));
    methods_->setCurrentIndex(form_.MethodIndex);
    const QSignalBlocker blockCorrection(correction_);
    if (form_.WavelengthRatio.Value) correction_->setValue(static_cast<int>(*form_.WavelengthRatio.Value));
}

// ---- Smoothing -------------------------------------------------------------------------------

SmoothingDialog::SmoothingDialog(TfrmSmoothing& Form) : TreatmentDialog(Form), form_(Form) {
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pgcSmoothing");
    auto* polynomial = new QWidget(pages_);
    auto* polyLayout = new QVBoxLayout(polynomial);
    auto* group = new QGroupBox(QStringLiteral("&Polynomial type"), polynomial);
    auto* groupLayout = new QVBoxLayout(group);
    types_ = new QButtonGroup(this);
    const char* names[] = {"&Cubic", "&Quintic", "Lo&wpass"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(names[i]), group);
        types_->addButton(button, i);
        groupLayout->addWidget(button);
    }
    polyLayout->addWidget(group);
    range_ = CorrectionCombo(polynomial, "cmbConvolutionRange");
    auto* rangeRow = new QFormLayout;
    rangeRow->addRow(QStringLiteral("Con&volution range (datapoints):"), range_);
    polyLayout->addLayout(rangeRow);
    pages_->addTab(polynomial, QStringLiteral("P&olynomial"));

    auto* fourier = new QWidget(pages_);
    auto* fourierLayout = new QVBoxLayout(fourier);
    degree_ = new QSlider(Qt::Vertical, fourier);
    degree_->setObjectName("trbDegreeSmoothing");
    degree_->setRange(0, 49);
    degree_->setTickInterval(10);
    degree_->setTickPosition(QSlider::TicksBothSides);
    // The degree is 50 - position: the lowest position sits at the top, so that the handle goes up
    // for stronger smoothing, as the bending factor's does.
    degree_->setInvertedAppearance(true);
    degreeLabel_ = new QLabel(fourier);
    degreeLabel_->setObjectName("pnlDegreeSmoothing");
    degreeLabel_->setStyleSheet(QStringLiteral("QLabel { background: black; color: red; font: bold 15px; }"));
    auto* degreeCaption = new QLabel(QStringLiteral("&Degree of smoothing:"), fourier);
    degreeCaption->setBuddy(degree_);
    fourierLayout->addWidget(degreeCaption);
    fourierLayout->addWidget(degreeLabel_);
    fourierLayout->addWidget(degree_);
    pages_->addTab(fourier, QStringLiteral("&Fast Fourier"));
    MainLayout()->addWidget(pages_);

    connect(types_, &QButtonGroup::idClicked, this, [this](int id) {
        form_.TypeFocus(true);  // a click is the user's own
        form_.TypeClick(id);
        form_.TypeFocus(false);
    });
    connect(range_, &QComboBox::activated, this, [this](int index) { form_.RangeChange(index); });
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { form_.PageChange(page); });
    connect(degree_, &QSlider::valueChanged, this, [this](int position) {
        form_.TrackBarFocus(degree_->hasFocus() || degree_->isSliderDown());
        form_.TrackBarChange(position);
    });
}

void SmoothingDialog::RefreshControls() {
    const QSignalBlocker blockPages(pages_);
    pages_->setCurrentIndex(form_.Page);
    if (QAbstractButton* b = types_->button(form_.PolynomialTypeIndex)) {
        const QSignalBlocker block(types_);
        b->setChecked(true);
    }
    FillNumbers(range_, form_.RangeItems, form_.RangeIndex);
    const QSignalBlocker blockDegree(degree_);
    degree_->setValue(form_.TrackBarPosition);
    degreeLabel_->setText(QString::number(form_.Degree));
}

// ---- Outliers --------------------------------------------------------------------------------

CorrectOutliersDialog::CorrectOutliersDialog(TfrmCorrectOutliers& Form) : TreatmentDialog(Form), form_(Form) {
    auto* group = new QGroupBox(QStringLiteral(" Correct "), this);
    group->setObjectName("optCorrectGroup");
    auto* groupLayout = new QVBoxLayout(group);
    modes_ = new QButtonGroup(this);
    const char* names[] = {"Singles and &Groups", "&Only Singles"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(names[i]), group);
        modes_->addButton(button, i);
        groupLayout->addWidget(button);
    }
    MainLayout()->addWidget(group);
    range_ = CorrectionCombo(this, "cmbConvolutionRange");
    auto* row = new QFormLayout;
    row->addRow(QStringLiteral("&Convolution range (datapoints):"), range_);
    MainLayout()->addLayout(row);
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        form_.RadioFocus(true);
        form_.ModeClick(id);
        form_.RadioFocus(false);
    });
    connect(range_, &QComboBox::activated, this, [this](int index) { form_.RangeChange(index); });
}

void CorrectOutliersDialog::RefreshControls() {
    if (QAbstractButton* b = modes_->button(form_.ModeIndex)) {
        const QSignalBlocker block(modes_);
        b->setChecked(true);
    }
    FillNumbers(range_, form_.RangeItems, form_.RangeIndex);
}

// ---- Beam overflow ---------------------------------------------------------------------------

CorrectBeamOverflowDialog::CorrectBeamOverflowDialog(TfrmCorrectBeamOverflow& Form)
    : TreatmentDialog(Form), form_(Form) {
    auto* rows = new QFormLayout;
    length_ = RealEdit<TRealEdit>(this, "redSampleLength", 1, 100, "%1.1f");
    slit_ = Display(this, "redSlitSize");
    slitMm_ = Display(this, "redSlitSizemm");
    radius_ = Display(this, "redGonioRadius");
    rows->addRow(QStringLiteral("S&ample length [mm]:"), length_);
    rows->addRow(QString::fromUtf8("Divergence slit size [\u00B0]:"), slit_);
    rows->addRow(QStringLiteral("Divergence slit size [mm]:"), slitMm_);
    rows->addRow(QStringLiteral("Goniometer radius [mm]:"), radius_);
    MainLayout()->addLayout(rows);
    connect(length_, &QLineEdit::textEdited, this, [this] { form_.LengthTyped(Typed(length_)); });
    connect(length_, &QLineEdit::editingFinished, this, [this] { form_.LengthLeft(); });
}

void CorrectBeamOverflowDialog::RefreshControls() {
    Show(length_, form_.SampleLength);
    Show(slit_, form_.SlitSize);
    Show(slitMm_, form_.SlitSizeMm);
    Show(radius_, form_.GonioRadius);
}

}  // namespace qv
