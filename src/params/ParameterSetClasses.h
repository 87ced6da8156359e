#pragma once
// Registration of the collection classes of this library, called once by the program's start-up
// before the main window binds the registries to its actions.

namespace qv {

// Registers TColPSUserBatch, TColPSPeakList, TColPSScanList, TColPSPatternList,
// TColPSAnchorScanList, TColPSCandidateList, TColPSReportSettings, TColPSSaveDocAs, TColPSLabelPeaks and TColPSPrintGraphicsSettings under
// their class names. A class that is registered already (under any key) is not registered again.
void RegisterParameterSetClasses();

}  // namespace qv
