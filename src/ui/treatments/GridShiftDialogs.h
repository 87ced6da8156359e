#pragma once
// The dialogs of step-size interpolation, sample-displacement and temperature/pressure
// correction. Each renders its dialog logic (treatments/GridShiftTreatments.h) and forwards what
// the user does to it.
#include "treatments/GridShiftTreatments.h"
#include "ui/treatments/TreatmentDialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {

class TRealEdit;
class TRealSpinEdit;

class InterpolatePSDStepSizeDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit InterpolatePSDStepSizeDialog(TfrmInterpolatePSDStepSize& Form);

protected:
    void RefreshControls() override;

private:
    TfrmInterpolatePSDStepSize& form_;
    QLabel* actualLabel_;
    QLineEdit* actual_;
    QRadioButton *derived_, *target_;
    TRealSpinEdit* step_;
};

class CorrectDisplacementDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit CorrectDisplacementDialog(TfrmCorrectDisplacement& Form);

protected:
    void RefreshControls() override;

private:
    TfrmCorrectDisplacement& form_;
    TRealEdit* displacement_;
    QLineEdit* radius_;
};

class CorrectTempPressDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit CorrectTempPressDialog(TfrmCorrectTempPress& Form);

protected:
    void RefreshControls() override;

private:
    TfrmCorrectTempPress& form_;
    TRealEdit* epsilon_;
};

}  // namespace qv
