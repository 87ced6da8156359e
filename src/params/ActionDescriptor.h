#pragma once
// What the parameter-set framework knows of a main-window action. The Qt action of the main
// window (TSorvelAction) holds one descriptor; the registries of collection, dialog and treatment
// classes are bound to the actions through their descriptors at start-up.
#include <cstdint>
#include <string>

namespace qv {

// How an action uses its parameter-set collection.
enum TColPSUsage : std::uint8_t {
    cuNone,          // uses no collection
    cuInternal,      // uses the collection and its dialog internally
    cuIndirectEdit,  // its sets are edited elsewhere (no dialog of its own)
    cuEdit,          // edits the sets in its dialog
    cuTreatment,     // runs a treatment with its sets and dialog
};

// Every usage but cuNone needs a registered collection class.
constexpr bool UsageNeedsCollection(TColPSUsage usage) { return usage != cuNone; }
// cuInternal, cuEdit and cuTreatment need a registered dialog class.
constexpr bool UsageNeedsForm(TColPSUsage usage) {
    return usage == cuInternal || usage == cuEdit || usage == cuTreatment;
}
// cuEdit and cuTreatment actions are offered in the parameter-set browser.
constexpr bool UsageOfferedInBrowser(TColPSUsage usage) { return usage == cuEdit || usage == cuTreatment; }
// cuIndirectEdit, cuEdit and cuTreatment actions take part in the parameter import.
constexpr bool UsageTakesPartInImport(TColPSUsage usage) {
    return usage == cuIndirectEdit || usage == cuEdit || usage == cuTreatment;
}

struct ActionDescriptor {
    std::string Name;        // component name of the action ("actSearchPeaks")
    std::string Caption;
    std::int32_t ImageIndex = -1;
    std::string ColPSName;   // class name of the collection the action works with ("TColPSPeakSearch")
    TColPSUsage ColPSUsage = cuNone;
    bool IsTreatment = false;   // the action starts a treatment
    std::string TreatmentName;  // class name of that treatment ("TPeakSearch")
    bool UseInBatch = false;    // the action may be a step of a user batch
};

}  // namespace qv
