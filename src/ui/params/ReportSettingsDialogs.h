#pragma once
// "Report Definition" (TfrmReportSettings) and "Save Document / Report" (TfrmSaveDocAs): the
// parameter dialogs of the report definitions and the save-as sets. Their rules live in
// params/ReportSettingsEditor.h; every change is stored at once as "Untitled".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "params/ActionDescriptor.h"
#include "params/ReportSettingsEditor.h"
#include "ui/params/ParameterSetDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class TGridSettingsContainer;

// The main window's actions as the report-definition window knows them (the tree of report items
// and the captions of the grid); the main window installs them once its actions exist.
void SetReportDialogActions(std::vector<ActionDescriptor> Actions);
const std::vector<ActionDescriptor>& ReportDialogActions();

class TfrmSaveDocAs : public TfrmParameterSet {
    Q_OBJECT
public:
    TfrmSaveDocAs(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store);

    static constexpr int kHelpContext = 80530;
    int HelpContext() const { return kHelpContext; }

    void SaveFormControls(const std::string& Name) override;
    void FillFormControls() override;

    QRadioButton* CustomFolder() const { return rbnCustomFolder_; }
    QRadioButton* UseFileOpenFolder() const { return rbnUseFileOpenFolder_; }
    QLineEdit* SaveFolder() const { return edtSaveFolder_; }
    QPushButton* BrowseButton() const { return cmdBrowse_; }
    QRadioButton* CustomFileName() const { return rbnCustomFileName_; }
    QRadioButton* BatchName() const { return rbnBatchName_; }
    QRadioButton* AnchorName() const { return rbnAnchorName_; }
    QLineEdit* FileName() const { return edtFileName_; }
    QRadioButton* DoNotSave() const { return rbnDoNotSave_; }
    QRadioButton* Overwrite() const { return rbnOverwrite_; }
    QRadioButton* AddSerialNo() const { return rbnAddSerialNo_; }

    // The folder browser of "&Browse..." (tests answer it); the chosen folder, nothing on Cancel.
    std::function<std::optional<QString>()> BrowseFolder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEnabled();
    void RadioClicked();

    QRadioButton* rbnCustomFolder_;
    QLabel* lblSaveFolder_;
    QLineEdit* edtSaveFolder_;
    QPushButton* cmdBrowse_;
    QRadioButton* rbnUseFileOpenFolder_;
    QRadioButton* rbnCustomFileName_;
    QLabel* lblFileName_;
    QLineEdit* edtFileName_;
    QRadioButton* rbnBatchName_;
    QRadioButton* rbnAnchorName_;
    QRadioButton* rbnDoNotSave_;
    QRadioButton* rbnOverwrite_;
    QRadioButton* rbnAddSerialNo_;
};

class TfrmReportSettings : public TfrmParameterSet {
    Q_OBJECT
public:
    // LiveListLayouts: the list layouts the document windows read (the workspace's), edited in
    // place when a list layout's sets are edited here; without them a list layout's sets are
    // edited in a collection of their own, read from and saved to the store.
    TfrmReportSettings(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store,
                       TGridSettingsContainer* LiveListLayouts = nullptr);

    static constexpr int kHelpContext = 80500;
    int HelpContext() const { return kHelpContext; }

    void SaveFormControls(const std::string& Name) override;
    void FillFormControls() override;

    // The commands (tests call them directly).
    void cmdAddActionClick();
    void cmdDeleteRowClick();
    void cmdMoveUpClick();
    void cmdMoveDownClick();
    void cmdEditClick();
    void cmdEditReportSaveParameterSetsClick();
    void cmdBrowseClick();
    // A row dragged to another place.
    void DragRow(int From, int To);

    const ReportItemGrid& Grid() const { return grid_; }
    QLineEdit* Description() const { return edtReportDescription_; }
    QTreeWidget* Tree() const { return tvwAllActions_; }
    QTableWidget* GridView() const { return grdReportActions_; }
    QPushButton* InsertButton() const { return cmdAddAction_; }
    QPushButton* EditButton() const { return cmdEdit_; }
    QPushButton* MoveUpButton() const { return cmdMoveUp_; }
    QPushButton* MoveDownButton() const { return cmdMoveDown_; }
    QPushButton* DeleteRowButton() const { return cmdDeleteRow_; }
    QLineEdit* TemplateEdit() const { return edtWordTemplateName_; }
    QCheckBox* ShowCheck() const { return chkShowReport_; }
    QCheckBox* PrintCheck() const { return chkPrintReport_; }
    QCheckBox* SaveCheck() const { return chkSaveReport_; }
    QComboBox* SaveAsCombo() const { return cmbSaveReportParameterSets_; }
    QPushButton* EditSaveAsButton() const { return cmdEditReportSaveParameterSets_; }
    // Selects the tree node of an action's caption, or its child named SetName.
    bool SelectNode(const std::string& Caption, const std::string& SetName = {});

    // The hooks of the boxes the commands open (tests answer them): the bookmark input box
    // (the answer, nothing on Cancel), the template chooser, and how a parameter dialog runs.
    std::function<std::optional<QString>(const QString& Proposal)> AskBookmark;
    std::function<std::optional<QString>()> ChooseTemplate;
    std::function<void(TfrmParameterSet&)> ExecDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The first showing fills the tree of report items with the sets stored in the dialog's store.
    void showEvent(QShowEvent* event) override;

private:
    TGridSettingsContainer* liveListLayouts_;
    void BuildTree();
    void ShowGrid(int currentRow);
    // Widens the "Report item" column to its widest caption (every report item and every row,
    // with its image) in the grid's current font.
    void FitItemColumn();
    int CurrentRow() const;
    void UpdateGridButtons();
    void UpdateTreeButtons();
    void FillSaveAsCombo(const std::string& wanted);
    void Changed();
    void ChangedAndSaved();
    // The node's action and set: its own ("Default") or, for a set node, its parent's.
    const ReportTreeNode* NodeOf(QTreeWidgetItem* item) const;

    bool filling_ = false;
    bool treeBuilt_ = false;
    ReportItemGrid grid_;
    std::vector<ReportTreeNode> tree_;
    QLineEdit* edtReportDescription_;
    QTreeWidget* tvwAllActions_;
    QMenu* pomReportItems_;
    QPushButton* cmdAddAction_;
    QPushButton* cmdExpandAllNodes_;
    QPushButton* cmdCollapseAll_;
    QPushButton* cmdEdit_;
    QTableWidget* grdReportActions_;
    QPushButton* cmdMoveUp_;
    QPushButton* cmdMoveDown_;
    QPushButton* cmdDeleteRow_;
    QLineEdit* edtWordTemplateName_;
    QPushButton* cmdBrowse_;
    QCheckBox* chkShowReport_;
    QCheckBox* chkPrintReport_;
    QCheckBox* chkSaveReport_;
    QComboBox* cmbSaveReportParameterSets_;
    QPushButton* cmdEditReportSaveParameterSets_;
};

// Registers both dialogs for TColPSReportSettings and TColPSSaveDocAs.
void RegisterReportSettingsDialogs();

}  // namespace qv
