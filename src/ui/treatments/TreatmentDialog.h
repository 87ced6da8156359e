#pragma once
// The base window of every treatment dialog: the main panel that a derived dialog fills, the
// button column (Action, Save to List, Replace, More/Less, Close) and the parameter-set strip. It
// renders a TfrmTreatment and forwards every user action to it; the rules are all there.
#include <QDialog>

#include "treatments/TreatmentForm.h"

class QComboBox;
class QRect;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qv {

// The opening and closing animation of the treatment dialogs, which the other modeless dialogs
// of a document share: a frame that flies from one rectangle (screen coordinates) to the other.
void AnimateDialogFrame(QWidget& Owner, const QRect& From, const QRect& To);

class TreatmentDialog : public QDialog, public TreatmentFormView {
    Q_OBJECT
public:
    explicit TreatmentDialog(TfrmTreatment& Form);
    ~TreatmentDialog() override;

    void ShowForm() override;
    void HideForm() override;
    void Refresh() override;
    void SetBusy(bool busy) override;
    void FocusForm() override;
    std::optional<std::string> AskSaveName(const std::vector<std::string>& Names, const std::string& Current,
                                           const std::function<bool(const std::string&)>& Check) override;

protected:
    // The panel for the derived dialog's controls.
    QVBoxLayout* MainLayout() const { return mainLayout_; }
    // The derived dialog refreshes its own controls.
    virtual void RefreshControls() {}
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Copy (false) or print (true) the description of the current set.
    void OutputDescription(bool ToPrinter);

    TfrmTreatment& form_;
    QVBoxLayout* mainLayout_ = nullptr;
    QWidget* strip_ = nullptr;
    QComboBox* sets_ = nullptr;
    QToolButton* save_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* print_ = nullptr;
    QPushButton* action_ = nullptr;
    QPushButton* saveToList_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* less_ = nullptr;
    QPushButton* close_ = nullptr;
    bool busy_ = false;
};

}  // namespace qv
