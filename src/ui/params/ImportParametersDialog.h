#pragma once
// "Import Parameter Sets": two trees over TParameterImport, the sets of a chosen settings file on
// the left and the current sets on the right; ">" / ">>" (or a drop on the right tree) move sets,
// OK stores them.
#include <functional>
#include <vector>

#include <QDialog>
#include <QIcon>

#include "params/ParameterImport.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class TfrmImportParameters : public QDialog {
    Q_OBJECT
public:
    // Store: the program's settings store, into which the sets are imported; ListLayouts: its live
    // list layouts (see TParameterImport).
    TfrmImportParameters(QWidget* owner, std::vector<ActionDescriptor> ActionList, TImportKindQueries Queries,
                         SettingsStore& Store, const TUserSettings& Settings, TGridSettingsContainer& ListLayouts);

    // The images of the action list (indexed by the actions' ImageIndex) and of the set nodes.
    std::vector<QIcon> ActionImages;
    QIcon ImportableImage, NotImportableImage;

    void ReadCurrentParameterSets();
    void cmdSelectFileClick();
    void cmdAddClick();
    void cmdAddAllClick();
    void cmdOKClick();

    // The file chooser (tests replace it); an empty answer means cancelled.
    std::function<std::string()> ChooseFile;

    QTreeWidget* ImportTree() const { return tvwImport_; }
    QTreeWidget* CurrentTree() const { return tvwCurrent_; }
    QPushButton* AddButton() const { return cmdAdd_; }
    QPushButton* AddAllButton() const { return cmdAddAll_; }
    TParameterImport& Model() { return model_; }
    // Selects the set node SetName under the root of ColPSName in the left tree; false when none.
    bool SelectImportSet(const std::string& ColPSName, const std::string& SetName);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void FillTree(QTreeWidget* tree, const std::vector<TColAndPS>& records);
    void UpdateSelection();

    TParameterImport model_;
    QTreeWidget* tvwImport_;
    QTreeWidget* tvwCurrent_;
    QPushButton* cmdAdd_;
    QPushButton* cmdAddAll_;
};

}  // namespace qv
