#pragma once
// "User Batches": create, copy, delete and edit user batches; the tree of every action that may
// be a batch step with its stored sets, and the steps of the current batch as a grid. Every
// change reaches the user settings at once (moves and the description with OK); Cancel writes
// back the batches as they were when the window opened. "Create New User Batch" asks for the name
// and description of a new batch and the batch it copies.
#include <memory>
#include <string>
#include <vector>

#include <functional>

#include <QDialog>
#include <QIcon>
#include <QTableWidget>

#include "params/UserBatch.h"
#include "params/UserBatchEditor.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class TUserSettings;

// The step grid: accepts set nodes dragged from the action tree (as Insert) and its own rows
// dragged to another place.
class BatchStepGrid : public QTableWidget {
    Q_OBJECT
public:
    BatchStepGrid(int rows, int columns, QWidget* parent);
    // What a drop does: a node of `tree` is inserted when insertAllowed(), a row of the grid moves
    // to `row` (1-based; past the last row: to the end).
    QTreeWidget* tree = nullptr;
    std::function<bool()> insertAllowed;
    std::function<void()> insertFromTree;
    std::function<void(int from, int to)> moveRow;
    // The decision on a drop from `source` at grid row `row` (0-based, -1 below the rows).
    bool HandleDrop(QObject* source, int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(QObject* source) const;
};

class TfrmNewUserBatch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewUserBatch(QWidget* owner);
    TDynamicStringarray AllBatchNames;
    std::string CurrentBatchName;

    std::string GetBatchName() const;
    std::string GetBatchDescription() const;
    // The chosen item of "Copy from": "Empty Batch" or a batch name.
    std::string GetCopyFrom() const;

    QComboBox* CopyFrom() const { return cmbAllBatches_; }
    QLineEdit* BatchName() const { return edtBatchName_; }
    QLineEdit* BatchDescription() const { return edtBatchDescription_; }
    QPushButton* OkButton() const { return cmdOK_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* cmbAllBatches_;
    QLineEdit* edtBatchName_;
    QLineEdit* edtBatchDescription_;
    QPushButton* cmdOK_;
};

class TfrmUserBatch : public QDialog {
    Q_OBJECT
public:
    // Store: the settings store the batches and the sets they name are kept in (the program's);
    // it must outlive the dialog.
    // Settings: the creator's user settings (the editors of stored sets it opens read and change
    // them, the batches it stores are stamped with their user's name); they must outlive the dialog.
    TfrmUserBatch(QWidget* owner, SettingsStore& Store, TUserSettings& Settings);
    ~TfrmUserBatch() override;

    // The main window's actions (and their icons, by ImageIndex), set by the creator.
    std::vector<ActionDescriptor> ActionList;
    std::vector<QIcon> ActionImages;

    // Builds the action tree and shows the current batch.
    void FillActionTree();
    void ShowBatch(const std::string& Name);

    // The commands.
    void cmdAddActionClick();
    void cmdDeleteRowClick();
    void cmdMoveUpClick();
    void cmdMoveDownClick();
    void cmdNewClick();
    void cmdDeleteClick();
    void cmdEditClick();
    void cmdOKClick();
    void cmdCancelClick();
    void OutputDescription(bool ToPrinter);

    TColPSUserBatch& Batches() const { return *batches_; }
    const BatchGridModel& Grid() const { return grid_; }
    QComboBox* CurrentBatch() const { return cmbCurrentBatch_; }
    QLineEdit* Description() const { return edtBatchDescription_; }
    QTreeWidget* ActionTree() const { return tvwAllActions_; }
    BatchStepGrid* StepGrid() const { return grdBatchActions_; }
    QPushButton* Button(const char* objectName) const;
    // Selects the set node (action caption, set name) of the tree; false when there is none.
    bool SelectSetNode(const std::string& actionCaption, const std::string& setName);

    // The new-batch dialog is shown through this hook (tests answer it).
    std::function<int(TfrmNewUserBatch&)> ExecNewBatch;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The creator's user settings.
    TUserSettings& CreatorsSettings() const;
    void UpdateButtons();
    void UpdateEditButtons();
    // A change of the steps: shown, buttons updated, the batch stored (not for "Default").
    void ChangeSteps(const std::function<void(BatchGridModel&)>& change);
    void StoreCurrentBatch();
    void ShowGrid();
    bool SetNodeSelected() const;
    std::string CurrentBatchName() const;
    const ActionDescriptor* ActionOfNode(const QTreeWidgetItem* node) const;
    void FillActionNode(QTreeWidgetItem* node, const ActionDescriptor& action, const std::string& select);

    SettingsStore& store_;
    TUserSettings& settings_;
    std::unique_ptr<TColPSUserBatch> snapshot_;
    std::unique_ptr<TColPSUserBatch> batches_;
    BatchGridModel grid_;
    bool showing_ = false;
    bool closedByButton_ = false;

    QComboBox* cmbCurrentBatch_;
    QLineEdit* edtBatchDescription_;
    QTreeWidget* tvwAllActions_;
    BatchStepGrid* grdBatchActions_;
};

}  // namespace qv
