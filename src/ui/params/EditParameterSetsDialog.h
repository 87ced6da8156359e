#pragma once
// "Edit Parameter Sets": every function whose sets the user may edit outside a run; opens the
// function's parameter dialog on its stored sets and prints or copies the descriptions of all its
// sets. For the list layouts it works on the live collections the document windows use.
#include <functional>
#include <vector>

#include <QDialog>
#include <QIcon>

#include "params/ColParameterSet.h"

class QListWidget;
class QPushButton;

namespace qv {

class TUserSettings;

class TfrmParameterSet;

class TfrmEditParameterSets : public QDialog {
    Q_OBJECT
public:
    // Store: the settings store the sets are kept in (the program's); Settings: the creator's user
    // settings, which the editors it opens read and change. Both must outlive the dialog.
    TfrmEditParameterSets(QWidget* owner, SettingsStore& Store, TUserSettings& Settings);

    std::vector<ActionDescriptor> ActionList;
    std::vector<QIcon> ActionImages;
    void SetCollectionCount(int Count) { live_.assign(static_cast<std::size_t>(Count), nullptr); }
    void SetCollection(int Index, TColParameterSet* Collection) { live_.at(static_cast<std::size_t>(Index)) = Collection; }

    void FillActionList();
    void cmdEditClick();
    void OutputDescriptions(bool ToPrinter);

    QListWidget* Actions() const { return lvwActions_; }
    // Selects the item of the action named Name; false when it is not listed.
    bool SelectAction(const std::string& Name);
    // The parameter dialog is run through this hook (tests drive it); exec() by default.
    std::function<void(TfrmParameterSet&)> ExecDialog;

private:
    // The selected function; with none, the warning "No parameter set selected." and nullptr.
    const ActionDescriptor* SelectedAction() const;
    // The live collection of the action's class, or one created from the dialog's store into `own`.
    TColParameterSet* CollectionOf(const ActionDescriptor& action, std::unique_ptr<TColParameterSet>& own) const;

    SettingsStore& store_;
    TUserSettings& settings_;
    std::vector<TColParameterSet*> live_;
    std::vector<std::size_t> listed_;  // action index of each list item
    QListWidget* lvwActions_;
};

}  // namespace qv
