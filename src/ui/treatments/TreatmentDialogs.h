#pragma once
// Installs the form factories of the treatment dialogs that have a window: each builds the
// dialog logic of its treatment class with the Qt dialog attached. Called once at start-up, after
// RegisterTreatmentClasses.
namespace qv {

void RegisterTreatmentDialogs();

}  // namespace qv
