/*
 * Builds and runs the modal form for the instrument defaults. Each value field is tied to a member
 * of Form.Shown by a closure in loaders_, which fills the control, and mostly one in storers_,
 * which reads it back; ShowForm and ReadForm run these lists. An action that changes the form
 * first calls ReadForm, so that typed values survive, then lets Form do the work, then shows the
 * result. While filling_ is set, the change handlers ignore signals caused by the program's own
 * filling. The user settings are read when the window is shown and written on OK or on restoring
 * the factory defaults.
 */
#include "ui/settings/InstrumentDefaultsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/EnumTables.h"
#include "core/Enums.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"

namespace qv {

namespace {

// An edit the user cannot change shows the button face, one he can the window colour: an edit
// paints its field with the Base colour, whatever its background role.
void SetEditable(QWidget* edit, bool editable) {
    // A read-only edit still lets the user select and copy its text; other widgets have no such
    // state and are disabled.
    if (auto* line = qobject_cast<TCommonEdit*>(edit)) line->setReadOnly(!editable);
    else edit->setEnabled(editable);
    QPalette p = edit->palette();
    // The colour comes from the application's palette, as the edit's own Base may already have
    // been replaced by an earlier call.
    p.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::Button));
    edit->setPalette(p);
}

}  // namespace

TfrmSetDefaults::TfrmSetDefaults(QWidget* owner, IPeriodicTablePicker& Picker) : QDialog(owner), picker_(Picker) {
    setWindowTitle(tr("Instrument Defaults"));
    setProperty("helpContext", 80600);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    pages->addTab(page, tr("Instrument Defaults"));
    auto* grid = new QGridLayout(page);
    // Refers to the member itself, so the closures that capture v or one of its fields remain
    // valid after the constructor returns.
    TInstrumentDefaults& v = Form.Shown;

    int row = 0, column = 0;
    // Puts a caption and its control on the current row and moves on to the next. The label is
    // returned so that its buddy can be changed.
    const auto place = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        ++row;
        return label;
    };
    // Makes a number field with its range and format, and ties it to field. The object name
    // matters: Edit finds the field by it. The storer is the last thing added, which the K-Alpha
    // field below relies on.
    const auto real = [&](const char* name, const QString& caption, float& field, double lo, double hi, const char* format) {
        auto* edit = new TRealEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetMinValue(lo);
        edit->SetMaxValue(hi);
        edit->SetFormatString(QString::fromLatin1(format));
        edit->SetValidate(true);
        edit->setAlignment(Qt::AlignRight);
        place(caption, edit);
        loaders_.push_back([edit, &field] { edit->SetValue(field); });
        storers_.push_back([edit, &field] { field = static_cast<float>(edit->Value()); });
        return edit;
    };

    // Left column: the geometry and the measurement.
    real("redGonioRadius", tr("&Goniometer radius [mm]:"), v.GoniometerRadius, 100, 500, "%1.2f");
    real("redDistFocDivSlit", tr("&Distance focus-div. slit [mm]:"), v.DistanceFocusDivergenceSlit, 10, 500, "%1.2f");
    cmbDivSlitType_ = new QComboBox(page);
    cmbDivSlitType_->setObjectName("cmbDivSlitType");
    cmbDivSlitType_->addItems({"Fixed", "Automatic"});
    place(tr("Divergence &slit type:"), cmbDivSlitType_);
    // Any value other than 1 shows as "Fixed", and the next ReadForm then stores it as 0.
    loaders_.push_back([this, &v] { cmbDivSlitType_->setCurrentIndex(v.DivergenceSlitType == 1 ? 1 : 0); });
    storers_.push_back([this, &v] { v.DivergenceSlitType = cmbDivSlitType_->currentIndex(); });
    real("redFixedDivSlitSize", QString::fromUtf8("&Fixed divergence slit size [\u00B0]:"),
                            v.DivergenceSlitSizeDegree, 0.015625, 8, "%1.2f");
    // The helper returns the edit, not its label, so the label is fetched from the grid; row has
    // already moved on, hence row - 1. ApplyRules greys it together with its field.
    lblFixedSlit_ = qobject_cast<QLabel*>(grid->itemAtPosition(row - 1, column)->widget());
    real("redADSIrradLength", tr("ADS irradiated le&ngth [mm]:"), v.IrradiatedSampleLength, 0.1, 30, "%1.2f");
    lblIrradiated_ = qobject_cast<QLabel*>(grid->itemAtPosition(row - 1, column)->widget());
    real("redTimePerStep", tr("&Time per step [s]:"), v.TimePerStep, 0.01, 100000, "%1.2f");
    {
        auto* counts = new TCardinalEdit(page);
        counts->setObjectName("cedMaxCounts");
        counts->SetMinValue(10000);
        counts->SetMaxValue(100000000);
        counts->SetFormatString("%u");
        counts->SetValidate(true);
        counts->setAlignment(Qt::AlignRight);
        place(tr("&Maximum counts [cts]:"), counts);
        // A negative count is raised to 0 before the cast; -1 would otherwise become 4294967295.
        // The upper limit of the field fits a signed 32-bit integer, so the way back is exact.
        loaders_.push_back([counts, &v] { counts->SetValue(static_cast<std::uint32_t>(std::max(0, v.MaximumCounts))); });
        storers_.push_back([counts, &v] { v.MaximumCounts = static_cast<std::int32_t>(counts->Value()); });
    }
    real("redMeasTemperature", QString::fromUtf8("M&easurement temperature [\u00B0C]:"), v.MeasurementTemperature, -273, 3000, "%1.2f");
    real("redSampleLength", tr("Sample lengt&h [mm]:"), v.SampleLength, 1, 100, "%1.2f");
    cmbScanAxis_ = new QComboBox(page);
    cmbScanAxis_->setObjectName("cmbScanAxis");
    // Items are added in the order of the axis numbers, so an item's index is the enum value that
    // the loader and storer cast.
    for (int axis = 0; axis < kScanAxisCount; ++axis) cmbScanAxis_->addItem(Q(ScanAxisName(axis)));
    place(tr("S&can axis:"), cmbScanAxis_);
    loaders_.push_back([this, &v] { cmbScanAxis_->setCurrentIndex(static_cast<int>(v.ScanAxis)); });
    storers_.push_back([this, &v] { v.ScanAxis = static_cast<EnmScanAxis>(std::max(0, cmbScanAxis_->currentIndex())); });
    real("redRecSlitSize", tr("Rec. slit si&ze [mm]:"), v.ReceivingSlitSize, 0.0001, 100, "%1.4f");

    // Right column: the radiation.
    row = 0;
    // Labels now go into grid column 2 and controls into 3, beside the left half in 0 and 1.
    column = 2;
    {
        auto* anode = new QWidget(page);
        auto* line = new QHBoxLayout(anode);
        line->setContentsMargins(0, 0, 0, 0);
        cmbAnodeMaterial_ = new QComboBox(anode);
        cmbAnodeMaterial_->setObjectName("cmbAnodeMaterial");
        for (const char* text : kAnodeComboTexts) cmbAnodeMaterial_->addItem(QString::fromLatin1(text));
        auto* periodic = new QToolButton(anode);
        periodic->setObjectName("btnPeriodicTable");
        periodic->setText("...");
        QFont bold = periodic->font();
        bold.setBold(true);
        periodic->setFont(bold);
        periodic->setToolTip(tr("Open Periodic Table"));
        line->addWidget(cmbAnodeMaterial_, 1);
        line->addWidget(periodic);
        // The control placed here is only a container, so the caption's shortcut is pointed at the
        // combo box inside it.
        place(tr("&Anode material:"), anode)->setBuddy(cmbAnodeMaterial_);
        connect(periodic, &QToolButton::clicked, this, Guarded([this] { btnPeriodicTableClick(); }));
        // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
        // ShowForm cannot start this handler again and no check of filling_ is needed.
        connect(cmbAnodeMaterial_, &QComboBox::activated, this, Guarded([this] {
                    ReadForm();
                    Form.ChooseAnode(cmbAnodeMaterial_->currentIndex());
                    ShowForm();
                }));
    }
    TRealEdit* ka1 = real("redKAlpha1", QString::fromUtf8("K-Alpha&1 [\u00C5]:"), v.KAlpha1Wavelength, 0.05, 240, "%1.6f");
    TRealEdit* ka2 = real("redKAlpha2", QString::fromUtf8("K-Alpha&2 [\u00C5]:"), v.KAlpha2Wavelength, 0.05, 240, "%1.6f");
    real("redKBeta", QString::fromUtf8("K-&Beta [\u00C5]:"), v.KBetaWavelength, 0.05, 240, "%1.6f");
    TRealEdit* ratio = real("redKA2KA1Ratio", tr("K-A2 / K-A1 rati&o: "), v.KAlpha2KAlpha1Ratio, 0, 1, "%1.6f");
    redKAlpha_ = real("redKAlpha", QString::fromUtf8("&K-Alpha [\u00C5]:"), Form.KAlpha, 0.05, 240, "%1.6f");
    redKAlpha_->setFrame(false);
    // Removes the storer that the call above has just added, so nothing that adds a storer may
    // come between them.
    storers_.pop_back();  // computed, never read back
    chkPrimaryMonochromator_ = new QCheckBox(tr("&Incident beam monochromator"), page);
    chkPrimaryMonochromator_->setObjectName("chkPrimaryMonochromator");
    grid->addWidget(chkPrimaryMonochromator_, row++, column, 1, 2);
    // There is no storer for this box: its state reaches the form only through SetMonochromator in
    // the handler below.
    loaders_.push_back([this, &v] { chkPrimaryMonochromator_->setChecked(v.MonochromRadiation); });
    connect(chkPrimaryMonochromator_, &QCheckBox::toggled, this, [this](bool on) {
        // toggled is also sent when a loader calls setChecked; reading the form then would take
        // values from fields not yet filled.
        if (filling_) return;
        RunGuarded([this, on] {
            ReadForm();
            Form.SetMonochromator(on);
            ShowForm();
        });
    });
    // The slit type changes no other value, only which of the two slit fields can be used, so the
    // rules are applied without a full ShowForm.
    connect(cmbDivSlitType_, &QComboBox::currentIndexChanged, this, Guarded([this] {
                if (filling_) return;
                ReadForm();
                ApplyRules();
            }));
    // Every change, the clamp of a value beyond its range on leaving the field too.
    for (TRealEdit* edit : {ka1, ka2, ratio})
        connect(edit, &QLineEdit::textChanged, this, Guarded([this] {
                    if (filling_) return;
                    ReadForm();
                    Form.Recompute();
                    filling_ = true;
                    // Only the computed field is refreshed. A full ShowForm would rewrite the very
                    // field the user is typing in.
                    redKAlpha_->SetValue(Form.KAlpha);
                    filling_ = false;
                }));
    // The first row below both halves takes the spare height. The left one fills rows 0 to 10
    // while row stands at 7 here, so 11 wins; it has to grow with further fields on the left.
    grid->setRowStretch(std::max(row, 11), 1);

    auto* factory = new QPushButton(tr("&Restore Factory Defaults "), this);
    factory->setObjectName("cmdRestoreFactoryDefaults");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With the reset role the button neither accepts nor rejects the dialog, so the window stays
    // open with the restored values.
    buttons->addButton(factory, QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] { cmdOKClick(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(factory, &QPushButton::clicked, this, Guarded([this] { cmdRestoreFactoryDefaultsClick(); }));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

// Null when no number field has that name. ApplyRules uses the result unchecked, so its names must
// match those given in the constructor.
TRealEdit* TfrmSetDefaults::Edit(const char* Name) const { return findChild<TRealEdit*>(QString::fromLatin1(Name)); }

// The fields are filled on showing and not in the constructor, so a dialog shown again starts from
// the current user settings.
void TfrmSetDefaults::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

void TfrmSetDefaults::FormShow() {
    Form.Load(GetUserSettings());
    ShowForm();
}

// Copies the form to the controls, overwriting whatever is typed there; call ReadForm first if
// that is to be kept. The anode index is set apart from the loaders as it belongs to Form, not to
// Form.Shown. The rules come last because they depend on the loaded values.
void TfrmSetDefaults::ShowForm() {
    filling_ = true;
    for (const auto& load : loaders_) load();
    cmbAnodeMaterial_->setCurrentIndex(Form.AnodeIndex);
    filling_ = false;
    ApplyRules();
}

// Copies the controls to the form, except for the computed K-Alpha and the monochromator box.
void TfrmSetDefaults::ReadForm() {
    for (const auto& store : storers_) store();
    Form.AnodeIndex = cmbAnodeMaterial_->currentIndex();
}

// Brings the state of the fields in line with the form without changing a value. It reads Form and
// not the controls, so Form must be up to date.
void TfrmSetDefaults::ApplyRules() {
    for (const char* name : {"redKAlpha1", "redKAlpha2", "redKBeta"}) SetEditable(Edit(name), Form.WavelengthsEditable());
    SetEditable(redKAlpha_, false);
    // The ratio is disabled as well as made read-only, so it is also greyed; the wavelengths above
    // only become read-only and can still be copied.
    Edit("redKA2KA1Ratio")->setEnabled(Form.RatioEnabled());
    SetEditable(Edit("redKA2KA1Ratio"), Form.RatioEnabled());
    // One of the two slit fields is enabled at a time, each with its label: the fixed size or the
    // irradiated length.
    const bool fixedSlit = Form.FixedSlitEnabled();
    Edit("redFixedDivSlitSize")->setEnabled(fixedSlit);
    lblFixedSlit_->setEnabled(fixedSlit);
    Edit("redADSIrradLength")->setEnabled(!fixedSlit);
    lblIrradiated_->setEnabled(!fixedSlit);
}

void TfrmSetDefaults::cmdOKClick() {
    ReadForm();
    Form.Store(GetUserSettings());
    accept();
}

// Takes effect at once, without waiting for OK. The form is then loaded afresh from the settings,
// and since ReadForm is not called, values typed but not stored are dropped.
void TfrmSetDefaults::cmdRestoreFactoryDefaultsClick() {
    InstrumentDefaultsForm::RestoreFactoryDefaults(GetUserSettings());
    FormShow();
}

// Typed values are read first because ShowForm refills every field once the periodic table has
// been used.
void TfrmSetDefaults::btnPeriodicTableClick() {
    ReadForm();
    Form.OpenPeriodicTable(picker_, GetUserSettings().PathToSystemFiles);
    ShowForm();
}

}  // namespace qv
