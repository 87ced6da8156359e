#pragma once
// The peak-labelling window: renders the dialog logic TfrmLabelPeaks (treatments/LabelPeaks.h) on
// the base window of the parameter dialogs and forwards what the user does to it.
#include "treatments/LabelPeaks.h"
#include "ui/treatments/TreatmentDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;

namespace qv {

class TIntegerSpinEdit;

class LabelPeaksDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit LabelPeaksDialog(TfrmLabelPeaks& Form);

protected:
    void RefreshControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseFont();
    TfrmLabelPeaks& form_;
    bool refreshing_ = false;
    QListWidget* types_;
    QComboBox *selectPeaks_, *alignment_;
    QLineEdit* text_;
    QSlider* track_;
    QRadioButton* restriction_[3];
    QCheckBox *allPeaks_, *autoColor_;
    TIntegerSpinEdit *firstPeaks_, *strongest_, *intensity_;
};

// Registers the window as the one of the label-peaks dialog logic (the worker and the editor of
// stored sets create it through this).
void AttachLabelPeaksDialog(TfrmLabelPeaks& Form);

}  // namespace qv
