#pragma once
// The main window's actions that carry a parameter-set collection (TSorvelAction): the twelve
// treatment actions, the batch-only steps and the actions whose dialogs edit parameter sets. The
// table is plain data; the Qt layer makes its actions from it, and the registries of collection,
// dialog and treatment classes are bound to the actions through their descriptors at start-up.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "params/ActionDescriptor.h"

namespace qv {

struct TSorvelAction {
    std::string Name;       // component name ("actSearchPeaks")
    std::string Category;   // command category ("Treatment", "Corrections", ...)
    std::string Caption;    // menu caption ("Search Peaks...")
    std::string ColPSName;  // class name of the collection the action uses
    TColPSUsage ColPSUsage = cuNone;
    bool IsTreatment = false;   // the action starts a treatment
    std::string TreatmentName;  // class name of that treatment; empty otherwise
    bool UseInBatch = false;    // the action may be a step of a user batch

    // What the registries need of the action.
    ActionDescriptor Descriptor() const;
};

// The 27 actions in the order of the main window's action list.
std::span<const TSorvelAction> SorvelActions();
// Their descriptors in the same order.
std::vector<ActionDescriptor> SorvelActionDescriptors();
// The action of that name (exact); nullptr when none.
const TSorvelAction* FindSorvelAction(std::string_view Name);

}  // namespace qv
