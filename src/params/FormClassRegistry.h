#pragma once
// The registry of parameter dialog classes: the class side of the parameter dialogs. The GUI
// derives the class objects of its dialogs from FormClass and adds the constructors it needs;
// below the GUI line a dialog class is known only by that reference.
#include <span>
#include <string>
#include <string_view>

#include "params/ActionDescriptor.h"

namespace qv {

class SettingsStore;
class TColParameterSet;
class TUserSettings;

class FormClass {
public:
    virtual ~FormClass() = default;
};

// The class object of a dialog that is not a window of the parameter-dialog base (the treatment
// and peak-label dialogs): it edits the stored sets of Collection, kept in Store, in its edit-only
// dialog, shown modally, and returns once the user has closed it. The collection is changed in
// memory only; a dialog may keep data of its own in Store (the calibration sets of the
// systematic-error dialog).
class StoredSetEditorClass : public FormClass {
public:
    // Settings and Store: those of the editor's maker, which the dialog reads and changes.
    virtual void EditStoredSets(TColParameterSet& Collection, TUserSettings& Settings, SettingsStore& Store) const = 0;
};

class FormClassRegistry {
public:
    // Registers Class under Key, the class name of the collection the dialog edits; an existing
    // key (compared without regard to case) changes nothing.
    static void RegisterFormClass(std::string_view Key, const FormClass& Class);
    // The class registered under Key (without regard to case); nullptr when none.
    static const FormClass* FindFormClass(std::string_view Key);
    static int FormClassCount();
    // The key under which Class is registered (after start-up the action's name); empty when it
    // is not registered.
    static std::string GetFormClassName(const FormClass& Class);
    // Start-up binding: for each action in order, the first entry whose key equals its ColPSName
    // exactly is re-keyed to the action's Name (each entry once). An action with the usage
    // cuInternal, cuEdit or cuTreatment that finds none fails the assertion
    // "ConnectSubClassesToActions: <Name> has no form connected!".
    static void ConnectSubClassesToActions(std::span<const ActionDescriptor> ActionList);
    // Forgets every registered class (end of the program; tests).
    static void ClearFormClasses();
};

}  // namespace qv
