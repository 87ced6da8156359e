#pragma once
// The dialogs of the peak search and of the background determination. Each renders its dialog
// logic (PeakSearch.h, CorrectBackground.h) and forwards what the user does to it.
#include "treatments/CorrectBackground.h"
#include "treatments/PeakSearch.h"
#include "ui/treatments/TreatmentDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace qv {

class TIntegerEdit;
class TRealEdit;

class PeakSearchDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit PeakSearchDialog(TfrmPeakSearch& Form);

protected:
    void RefreshControls() override;

private:
    TfrmPeakSearch& form_;
    TRealEdit* edits_[4] = {};
    QLabel* labels_[4] = {};
    QComboBox* method_ = nullptr;
    QComboBox* trials_ = nullptr;
};

class CorrectBackgroundDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit CorrectBackgroundDialog(TfrmCorrectBackground& Form);

protected:
    void RefreshControls() override;

private:
    TfrmCorrectBackground& form_;
    QTabWidget* pages_ = nullptr;
    QSlider* bending_ = nullptr;
    QLabel* factor_ = nullptr;
    QCheckBox* smoothed_ = nullptr;
    QButtonGroup* editMode_ = nullptr;
    TRealEdit* edits_[4] = {};
    QLabel* labels_[4] = {};
    QPushButton* recalculate_ = nullptr;
    QComboBox* minMode_ = nullptr;
    TIntegerEdit* minIntensity_ = nullptr;
    QPushButton* saveBackground_ = nullptr;
};

}  // namespace qv
