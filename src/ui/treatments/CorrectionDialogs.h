#pragma once
// The dialogs of Kα2 stripping, smoothing, outlier correction and beam-overflow correction. Each
// renders its dialog logic (StripKAlpha2.h, SmoothingTreatment.h, CorrectOutliers.h,
// CorrectBeamOverflow.h) and forwards what the user does to it.
#include "treatments/CorrectBeamOverflow.h"
#include "treatments/CorrectOutliers.h"
#include "treatments/SmoothingTreatment.h"
#include "treatments/StripKAlpha2.h"
#include "ui/treatments/TreatmentDialog.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace qv {

class TRealEdit;

class StripKAlpha2Dialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit StripKAlpha2Dialog(TfrmStripKAlpha2& Form);

protected:
    void RefreshControls() override;

private:
    TfrmStripKAlpha2& form_;
    QLineEdit *anode_, *kAlpha1_, *kAlpha2_, *kAlpha_;
    TRealEdit* ratio_;
    QComboBox* methods_;
    QSpinBox* correction_;
};

class SmoothingDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit SmoothingDialog(TfrmSmoothing& Form);

protected:
    void RefreshControls() override;

private:
    TfrmSmoothing& form_;
    QTabWidget* pages_;
    QButtonGroup* types_;
    QComboBox* range_;
    QSlider* degree_;
    QLabel* degreeLabel_;
};

class CorrectOutliersDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit CorrectOutliersDialog(TfrmCorrectOutliers& Form);

protected:
    void RefreshControls() override;

private:
    TfrmCorrectOutliers& form_;
    QButtonGroup* modes_;
    QComboBox* range_;
};

class CorrectBeamOverflowDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit CorrectBeamOverflowDialog(TfrmCorrectBeamOverflow& Form);

protected:
    void RefreshControls() override;

private:
    TfrmCorrectBeamOverflow& form_;
    QLineEdit *slit_, *slitMm_, *radius_;
    TRealEdit* length_;
};

}  // namespace qv
