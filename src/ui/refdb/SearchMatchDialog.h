#pragma once
// TfrmSearchMatch: the dialog of the search-match parameter sets, on the parameter-dialog base.
// Three pages of options ("&Restrictions", "P&arameters", "Automa&tic") and a Search button. A
// document window shows it without waiting and its driver runs a search for each Search;
// OK keeps the result, Cancel or closing takes it back. Made for editing stored sets only, it has
// no Search and no OK. The rules are in SearchMatchDialogModel (refdb/SearchMatchDialogModel.h).
#include <functional>
#include <memory>

#include "core/Rect.h"
#include "refdb/SearchMatch.h"
#include "refdb/SearchMatchDialogModel.h"
#include "ui/params/ParameterSetDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QRadioButton;
class QTabWidget;

namespace qv {

class TCardinalEdit;
class TRealEdit;

class TfrmSearchMatch : public TfrmParameterSet {
    Q_OBJECT
public:
    TfrmSearchMatch(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store);
    ~TfrmSearchMatch() override;

    // ---- A document's search-match run
    // Opens the dialog without waiting, from the rectangle of the control that started it, on
    // the driver's collection of sets, kept in the dialog's store; OnSearch runs for the Search
    // button and OnClosed (true for OK) when the dialog closes.
    void Show(const TRect& AnimationRect, TColPSSearchMatch& ParameterSets, bool HasPeaks,
              std::function<void()> OnSearch, std::function<void(bool Accepted)> OnClosed);
    // Opens the dialog on Driver: the driver's interactive use starts (Execute), Search runs a
    // search under the hourglass, and the close goes to the driver (SearchMatchDialogClosed).
    void Open(const TRect& AnimationRect, TSearchMatch& Driver);
    // Closes an open dialog as its Cancel button does (OnClosed(false)); false when it cannot
    // close now because a run is going on. A dialog that is not open does nothing.
    bool CloseAsCancel();

    // ---- TfrmParameterSet
    void SaveFormControls(const std::string& Name) override;
    void FillFormControls() override;

    // ---- The buttons of the dialog
    void cmdSearchMatchClick();
    // The restriction editor, edit-only and modal, on the selected restriction set.
    void cmdEditRestrictionSetsClick();
    void cmdSelectSubsetFileClick();

    const SearchMatchDialogModel& Model() const { return model_; }

    QTabWidget* Pages() const { return pages_; }
    QPushButton* SearchButton() const { return cmdSearchMatch_; }
    QRadioButton* RestrictionTypeButton(int Type) const;
    QPushButton* EditRestrictionSetsButton() const { return cmdEditRestrictionSets_; }
    QComboBox* RestrictionSetCombo() const { return cmbRestrictionSetNames_; }
    QPushButton* SelectSubsetFileButton() const { return cmdSelectSubsetFile_; }
    QLineEdit* SubsetNameEdit() const { return edtSubsetName_; }
    QComboBox* DataSourceCombo() const { return cmbSelectDataSource_; }
    QLabel* DataSourceLabel() const { return lblDataSource_; }
    QRadioButton* SinglePhaseButton() const { return rbnSinglePhase_; }
    QRadioButton* MultiPhaseButton() const { return rbnMultiPhase_; }
    QCheckBox* AutoResidueBox() const { return chkAutoResidue_; }
    QCheckBox* DemoteUnmatchedStrongBox() const { return chkDemoteUnmatchedStrong_; }
    QCheckBox* MatchIntensityBox() const { return chkMatchIntensity_; }
    QCheckBox* AllowPatternShiftBox() const { return chkAllowPatternShift_; }
    TRealEdit* TwoThetaShiftEdit() const { return redTwoThetaShift_; }
    QCheckBox* IdentifyBox() const { return chkIdentify_; }
    TCardinalEdit* MaxNoOfPatternsEdit() const { return cedMaxNoOfPatterns_; }
    TCardinalEdit* MinimumScoreEdit() const { return cedMinimumScore_; }
    TCardinalEdit* SearchDepthEdit() const { return cedSearchDepth_; }
    TCardinalEdit* NewLinesTotalLinesEdit() const { return cedNewLinesTotalLines_; }
    TCardinalEdit* MinimumNewLinesEdit() const { return cedMinimumNewLines_; }
    TRealEdit* MinimumScaleFactorEdit() const { return redMinimumScaleFactor_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls from the model (and the button states).
    void Render();
    void RenderButtons();
    // The model's controls from the widgets.
    void ReadControls();
    // A change by the user: stored as "Untitled", shown again.
    void UserChanged();
    // An edit left: a change by the user when its value differs from the model's.
    void EditLeft();
    void SubsetNameEdited(const QString& Text);
    void UpdateWidthHints();
    bool AnimationOn() const;
    // The rectangle the dialog opens from and closes to; null when there is none.
    QRect AnimationQRect() const;

    SearchMatchDialogModel model_;
    TRect animationRect_{};
    std::function<void()> onSearch_;
    std::function<void(bool)> onClosed_;

    QPushButton* cmdSearchMatch_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QRadioButton* rbnNone_ = nullptr;
    QRadioButton* rbnRestrictionSet_ = nullptr;
    QRadioButton* rbnSubset_ = nullptr;
    QPushButton* cmdEditRestrictionSets_ = nullptr;
    QLabel* lblRestrictionSet_ = nullptr;
    QComboBox* cmbRestrictionSetNames_ = nullptr;
    QPushButton* cmdSelectSubsetFile_ = nullptr;
    QLabel* lblSubset_ = nullptr;
    QLineEdit* edtSubsetName_ = nullptr;
    QComboBox* cmbSelectDataSource_ = nullptr;
    QLabel* lblDataSource_ = nullptr;
    QRadioButton* rbnSinglePhase_ = nullptr;
    QRadioButton* rbnMultiPhase_ = nullptr;
    QCheckBox* chkAutoResidue_ = nullptr;
    QCheckBox* chkDemoteUnmatchedStrong_ = nullptr;
    QCheckBox* chkMatchIntensity_ = nullptr;
    QCheckBox* chkAllowPatternShift_ = nullptr;
    TRealEdit* redTwoThetaShift_ = nullptr;
    QCheckBox* chkIdentify_ = nullptr;
    QWidget* identification_ = nullptr;  // the six labels and edits below "Identif&y"
    TCardinalEdit* cedMaxNoOfPatterns_ = nullptr;
    TCardinalEdit* cedMinimumScore_ = nullptr;
    TCardinalEdit* cedSearchDepth_ = nullptr;
    TCardinalEdit* cedNewLinesTotalLines_ = nullptr;
    TCardinalEdit* cedMinimumNewLines_ = nullptr;
    TRealEdit* redMinimumScaleFactor_ = nullptr;
};

// The search-match dialog of a document window, on the settings and the store of its document's
// context.
std::unique_ptr<TfrmSearchMatch> NewSearchMatchDialog(const WorkContext& Context);

// Registers TfrmSearchMatch as the dialog of "TColPSSearchMatch" (once).
void RegisterSearchMatchDialog();

}  // namespace qv
