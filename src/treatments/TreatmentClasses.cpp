#include "treatments/TreatmentClasses.h"

#include "treatments/ConvertSlit.h"
#include "treatments/CorrectBackground.h"
#include "treatments/CorrectBeamOverflow.h"
#include "treatments/CorrectOutliers.h"
#include "treatments/PeakSearch.h"
#include "treatments/CorrectSystematicError.h"
#include "treatments/GridShiftTreatments.h"
#include "treatments/SmoothingTreatment.h"
#include "treatments/SorvelActions.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/Treatment.h"

namespace qv {

namespace {

template <class T, class Col>
void RegisterPair() {
    if (!TColParameterSet::FindCollectionClass(Col::kClassName))
        TColParameterSet::RegisterCollectionClass(Col::kClassName, CollectionClassOf<Col>());
    const TTreatmentClass& cls = TreatmentClassOf<T>();
    if (TTreatment::TreatmentClassKey(cls).empty()) TTreatment::RegisterTreatmentClass(T::kClassName, cls);
}

}  // namespace

void RegisterTreatmentClasses() {
    RegisterPair<TCorrectBackground, TColPSCorrectBackground>();
    RegisterPair<TPeakSearch, TColPSPeakSearch>();
    RegisterPair<TConvertFDSToADS, TColPSConvertFDSToADS>();
    RegisterPair<TConvertADSToFDS, TColPSConvertADSToFDS>();
    RegisterPair<TStripKAlpha2, TColPSStripKAlpha2>();
    RegisterPair<TSmoothing, TColPSSmoothing>();
    RegisterPair<TCorrectOutliers, TColPSCorrectOutliers>();
    RegisterPair<TCorrectBeamOverflow, TColPSCorrectBeamOverflow>();
    RegisterPair<TInterpolatePSDStepSize, TColPSInterpolatePSDStepSize>();
    RegisterPair<TCorrectDisplacement, TColPSCorrectDisplacement>();
    RegisterPair<TCorrectTempPress, TColPSCorrectTempPress>();
    RegisterPair<TCorrectSystematicError, TColPSCorrectSystematicError>();
}

std::vector<ActionDescriptor> RegisteredTreatmentActions() {
    std::vector<ActionDescriptor> actions;
    for (const TSorvelAction& action : SorvelActions()) {
        if (!action.IsTreatment) continue;
        if (TTreatment::FindTreatmentClass(action.TreatmentName) || TTreatment::FindTreatmentClass(action.Name))
            actions.push_back(action.Descriptor());
    }
    return actions;
}

}  // namespace qv
