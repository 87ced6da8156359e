#pragma once
// The five list-layout dialogs: which columns a list pane shows, in which order, its grid lines
// and, for reports, the row limit and (candidate list) the sort column and direction. Every
// change is stored at once as the current set "Untitled".
#include <string>

#include "params/ListLayoutEditor.h"
#include "ui/params/ParameterSetDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qv {

class TCardinalEdit;

// What is common to the five dialogs; the kind supplies the column list and the set.
class ListLayoutDialogBase : public TfrmParameterSet {
    Q_OBJECT
public:
    ListLayoutDialogBase(QWidget* owner, bool forEdit, const QString& caption, const QString& listLabel, bool rowLimit,
                         bool sort, int helpContext, TUserSettings& Settings, SettingsStore& Storage);

    QListWidget* ColumnList() const { return clbItems_; }
    QCheckBox* HorzGridLines() const { return chkHorzGridLines_; }
    QCheckBox* VertGridLines() const { return chkVertGridLines_; }
    QPushButton* MoveUpButton() const { return cmdMoveUp_; }
    QPushButton* MoveDownButton() const { return cmdMoveDown_; }
    QPushButton* ShowButton() const { return cmdShow_; }
    QPushButton* HideButton() const { return cmdHide_; }
    QCheckBox* MaxRowsMode() const { return chkMaxRowsMode_; }
    TCardinalEdit* MaxRows() const { return cedMaxRows_; }
    QComboBox* SortEntry() const { return cmbSortEntry_; }
    QCheckBox* SortAscending() const { return chkSortAscending_; }
    const LayoutLines& Lines() const { return lines_; }
    // The context of the dialog's page in the help.
    int HelpContext() const { return helpContext_; }

    void UpdateButtons();
    void HideClick();
    void ShowClick();
    void MoveUpClick();
    void MoveDownClick();
    // A dragged line dropped on row `target` of the list.
    void DropLine(int from, int target);

protected:
    void showEvent(QShowEvent* event) override;
    // Shows lines_ in the list widget.
    void ShowLines();
    void Store();
    void SetMaxRowsMode(bool on);

    LayoutLines lines_;
    bool filling_ = false;
    int helpContext_;

private:
    void ItemChanged(QListWidgetItem* item);

    QListWidget* clbItems_;
    QCheckBox* chkHorzGridLines_;
    QCheckBox* chkVertGridLines_;
    QPushButton* cmdMoveUp_;
    QPushButton* cmdMoveDown_;
    QPushButton* cmdShow_;
    QPushButton* cmdHide_;
    QCheckBox* chkMaxRowsMode_ = nullptr;
    TCardinalEdit* cedMaxRows_ = nullptr;
    QComboBox* cmbSortEntry_ = nullptr;
    QCheckBox* chkSortAscending_ = nullptr;
};

// One kind: Col is the collection class (TColPSPeakList ...).
template <class Col, class SetT>
class ListLayoutDialog : public ListLayoutDialogBase {
public:
    ListLayoutDialog(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Storage);
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;

private:
    Col& Collection() const { return dynamic_cast<Col&>(*FobjParameterSets); }
};

using TfrmConfigurePeakList = ListLayoutDialog<TColPSPeakList, TPSPeakList>;
using TfrmConfigureScanList = ListLayoutDialog<TColPSScanList, TPSScanList>;
using TfrmConfigurePatternList = ListLayoutDialog<TColPSPatternList, TPSPatternList>;
using TfrmConfigureAnchorScanList = ListLayoutDialog<TColPSAnchorScanList, TPSAnchorScanList>;
using TfrmConfigureCandidateList = ListLayoutDialog<TColPSCandidateList, TPSCandidateList>;

// Registers the five dialog classes under their collections' class names ("TColPSPeakList" ...).
void RegisterListLayoutDialogs();

}  // namespace qv
