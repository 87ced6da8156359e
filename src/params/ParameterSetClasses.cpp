/*
 * Enters the ten collection classes in the registry of TColParameterSet, each under its own
 * kClassName, so that they can be looked up by name.
 */
#include "params/ParameterSetClasses.h"

#include "params/ColParameterSet.h"
#include "params/LabelPeaksSet.h"
#include "params/ListLayouts.h"
#include "params/PrintGraphicsSettings.h"
#include "params/ReportSettingsSet.h"
#include "params/SaveDocAsSet.h"
#include "params/UserBatch.h"

namespace qv {

namespace {

template <class C>
void Register() {
    const ColParameterSetClass& cls = CollectionClassOf<C>();
    // The search compares addresses of class objects, not keys, so CollectionClassOf must give the
    // same object on each call; a repeated call then adds nothing.
    for (int i = 0; i < TColParameterSet::CollectionClassCount(); ++i)
        if (TColParameterSet::GetCollectionClass(i) == &cls) return;
    TColParameterSet::RegisterCollectionClass(C::kClassName, cls);
}

}  // namespace

void RegisterParameterSetClasses() {
    Register<TColPSUserBatch>();
    Register<TColPSPeakList>();
    Register<TColPSScanList>();
    Register<TColPSPatternList>();
    Register<TColPSAnchorScanList>();
    Register<TColPSCandidateList>();
    Register<TColPSReportSettings>();
    Register<TColPSSaveDocAs>();
    Register<TColPSLabelPeaks>();
    Register<TColPSPrintGraphicsSettings>();
}

}  // namespace qv
