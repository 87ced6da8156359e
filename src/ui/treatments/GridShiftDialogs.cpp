#include "ui/treatments/GridShiftDialogs.h"

#include <algorithm>
#include <cmath>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/NumberText.h"
#include "ui/common/QtText.h"
#include "ui/treatments/SlitEditView.h"
#include "ui/controls/Guarded.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SpinEdit.h"

namespace qv {

// ---- Step-size interpolation ---------------------------------------------------------------------

InterpolatePSDStepSizeDialog::InterpolatePSDStepSizeDialog(TfrmInterpolatePSDStepSize& Form)
    : TreatmentDialog(Form), form_(Form) {
    actualLabel_ = new QLabel(this);
    actualLabel_->setObjectName("lblActualStepSize");
    actual_ = Display(this, "redActualStepSize");
    derived_ = new QRadioButton(this);
    derived_->setObjectName("rbnDerivedStepSize");
    target_ = new QRadioButton(this);
    target_->setObjectName("rbnTargetStepSize");
    step_ = RealEdit<TRealSpinEdit>(this, "rseStepsize", 0.001, 1, "%1.3f");
    step_->SetIncrement(0.001f);
    step_->setMaxLength(5);
    auto* rows = new QFormLayout;
    rows->addRow(actualLabel_, actual_);
    rows->addRow(derived_);
    rows->addRow(target_, step_);
    MainLayout()->addLayout(rows);
    auto click = [this](bool derived) {
        return Guarded([this, derived] { form_.DerivedClick(derived, true); });
    };
    connect(derived_, &QRadioButton::clicked, this, click(true));
    connect(target_, &QRadioButton::clicked, this, click(false));
    connect(step_, &QLineEdit::textEdited, this, Guarded([this] { form_.StepTyped(Typed(step_), true); }));
    connect(step_, &TRealSpinEdit::OnUpClick, this, Guarded([this] { form_.StepTyped(Typed(step_), true); }));
    connect(step_, &TRealSpinEdit::OnDownClick, this, Guarded([this] { form_.StepTyped(Typed(step_), true); }));
    connect(step_, &QLineEdit::editingFinished, this, Guarded([this] {
                form_.StepTyped(Typed(step_), false);
                form_.StepLeft();
            }));
}

void InterpolatePSDStepSizeDialog::RefreshControls() {
    actualLabel_->setText(Q(form_.ActualLabel));
    derived_->setText(Q(form_.DerivedLabel));
    target_->setText(Q(form_.TargetLabel));
    Show(actual_, form_.ActualStepSize);
    {
        const QSignalBlocker a(derived_), b(target_);
        derived_->setChecked(form_.Derived);
        target_->setChecked(!form_.Derived);
    }
    Show(step_, form_.StepSize);
}

// ---- Sample displacement -------------------------------------------------------------------------

CorrectDisplacementDialog::CorrectDisplacementDialog(TfrmCorrectDisplacement& Form)
    : TreatmentDialog(Form), form_(Form) {
    displacement_ = RealEdit<TRealEdit>(this, "redKnownDisplacement", -3, 3, "%1.3f");
    radius_ = Display(this, "redGonioRadius");
    auto* rows = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("&Known displacement [mm]:"), this);
    label->setBuddy(displacement_);
    rows->addRow(label, displacement_);
    auto* note = new QLabel(QStringLiteral("Positive means: Above theta axis !"), this);
    note->setObjectName("lblPositive");
    rows->addRow(note);
    rows->addRow(new QLabel(QStringLiteral("Goniometer radius [mm]:"), this), radius_);
    MainLayout()->addLayout(rows);
    connect(displacement_, &QLineEdit::editingFinished, this, Guarded([this] {
                form_.DisplacementTyped(Typed(displacement_));
                form_.DisplacementLeft();
            }));
}

void CorrectDisplacementDialog::RefreshControls() {
    Show(displacement_, form_.KnownDisplacement);
    Show(radius_, form_.GonioRadius);
}

// ---- Temperature and pressure --------------------------------------------------------------------

CorrectTempPressDialog::CorrectTempPressDialog(TfrmCorrectTempPress& Form) : TreatmentDialog(Form), form_(Form) {
    epsilon_ = RealEdit<TRealEdit>(this, "redKnownEpsilon", -50, 50, "%1.2f");
    auto* rows = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("&Known epsilon [/1000]: "), this);
    label->setBuddy(epsilon_);
    rows->addRow(label, epsilon_);
    rows->addRow(new QLabel(QStringLiteral("Epsilon = Delta d / d\n(Isotropic change of unit cell dimensions)"), this));
    MainLayout()->addLayout(rows);
    connect(epsilon_, &QLineEdit::editingFinished, this, Guarded([this] {
                form_.EpsilonTyped(Typed(epsilon_));
                form_.EpsilonLeft();
            }));
}

void CorrectTempPressDialog::RefreshControls() { Show(epsilon_, form_.KnownEpsilon); }

}  // namespace qv
