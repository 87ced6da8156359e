#pragma once
// The start-up binding of the class registries to the main window's actions.
#include <span>

#include "params/ActionDescriptor.h"

namespace qv {

// Binds the registries of parameter-set collections, parameter dialogs and treatments to the
// actions, in this order, after InitialiseProgram registered their classes: from then on each
// class is found under the name of its action. An action whose class is missing fails the
// binding's check (AssertionFailure), which stops the start.
// The registries belong to the process and each class is bound once: a second binding finds
// the classes already re-keyed and fails that check, so this runs once per process.
void BindRegistriesToActions(std::span<const ActionDescriptor> Actions);

}  // namespace qv
