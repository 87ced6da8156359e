#pragma once
// Registration of the treatment classes of this library and of their parameter-set collections,
// called once by the program's start-up (and by headless runs) before the registries are bound
// to the actions. A class that is registered already is not registered again.
//
// Treatments of this library: TConvertADSToFDS, TConvertFDSToADS, TStripKAlpha2, TSmoothing,
// TCorrectOutliers, TCorrectBeamOverflow.
#include <vector>

#include "params/ActionDescriptor.h"

namespace qv {

void RegisterTreatmentClasses();

// The descriptors of the actions whose treatment class is registered (under its class name or
// bound already): what a run binds while not every treatment of the action table is built.
std::vector<ActionDescriptor> RegisteredTreatmentActions();

}  // namespace qv
