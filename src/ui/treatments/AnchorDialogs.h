#pragma once
// The windows of the two anchor tools: adjust to anchor and combine with anchor. Each renders its
// dialog logic (treatments/AdjustToAnchor.h, treatments/CombineWithAnchor.h) and forwards what
// the user does to it.
#include <QDialog>

#include "treatments/AdjustToAnchor.h"
#include "treatments/CombineWithAnchor.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qv {

class TRealEdit;
class TIntegerEdit;
class TSortGrid;

class AdjustToAnchorDialog final : public QDialog, public AdjustToAnchorView {
    Q_OBJECT
public:
    // The owner attaches it: Form.View = std::make_unique<AdjustToAnchorDialog>(Form).
    explicit AdjustToAnchorDialog(TfrmAdjustToAnchor& Form);
    void ShowForm() override;
    void HideForm() override;
    void Refresh() override;
    void SetBusy(bool busy) override;
    void FocusScaleFactor() override;
    void FocusVerticalShift() override;
    void FocusAngleShift() override;

protected:
    void reject() override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    TfrmAdjustToAnchor& form_;
    bool refreshing_ = false;
    QComboBox *adjustTo_, *angleMethod_, *scaleMethod_, *verticalMethod_;
    TRealEdit *fitStart_, *fitEnd_, *peakWindow_, *angleShift_, *scaleFactor_;
    TIntegerEdit* verticalShift_;
    QLabel *fitUnit_, *windowUnit_, *shiftUnit_;
    QGroupBox* positionGroup_;
    QTabWidget* pages_;
    QPushButton *preview_, *accept_, *close_;
};

class CombineWithAnchorDialog final : public QDialog, public CombineWithAnchorView {
    Q_OBJECT
public:
    explicit CombineWithAnchorDialog(TfrmCombineWithAnchor& Form);
    void ShowForm() override;
    void HideForm() override;
    void Refresh() override;

protected:
    void reject() override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void TakeMarks();
    TfrmCombineWithAnchor& form_;
    bool refreshing_ = false;
    QComboBox *scans_, *action_;
    TRealEdit* scaleFactor_;
    TSortGrid* grid_;
    QPushButton *use_, *useAll_, *delete_, *combine_, *accept_, *close_;
};

}  // namespace qv
