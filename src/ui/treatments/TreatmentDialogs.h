#pragma once
// Installs the form factories of the treatment dialogs that have a window: each builds the
// dialog logic of its treatment class with the Qt dialog attached. Registers the same dialogs,
// and the peak-label dialog, as the edit-only editors of their collections' stored sets (the
// dialog-class registry, keyed by the collection class). Called once at start-up, after
// RegisterTreatmentClasses.
namespace qv {

void RegisterTreatmentDialogs();

}  // namespace qv
