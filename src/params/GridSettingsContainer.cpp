#include "params/GridSettingsContainer.h"

#include <exception>

namespace qv {

TGridSettingsContainer::TGridSettingsContainer(SettingsStore& Store) : store_(Store) {}

TGridSettingsContainer::~TGridSettingsContainer() = default;

TGridSettingsContainer::Collections TGridSettingsContainer::Built() {
    if (!peakList_) {
        // All five or none: a collection that cannot be built leaves the container unbuilt.
        auto peaks = TColPSPeakList::Create(store_);
        auto scans = TColPSScanList::Create(store_);
        auto patterns = TColPSPatternList::Create(store_);
        auto anchorScans = TColPSAnchorScanList::Create(store_);
        auto candidates = TColPSCandidateList::Create(store_);
        peakList_ = std::move(peaks);
        scanList_ = std::move(scans);
        patternList_ = std::move(patterns);
        anchorScanList_ = std::move(anchorScans);
        candidateList_ = std::move(candidates);
    }
    return {*peakList_, *scanList_, *patternList_, *anchorScanList_, *candidateList_};
}

void TGridSettingsContainer::Save() {
    if (!peakList_) return;
    const std::unique_ptr<TColParameterSet> order[] = {std::move(peakList_), std::move(patternList_),
                                                       std::move(scanList_), std::move(anchorScanList_),
                                                       std::move(candidateList_)};
    for (const auto& collection : order) collection->LastUsed = collection->GetCurrentName();
    // A kind that cannot be saved does not keep the others from being saved; its error passes on.
    std::exception_ptr firstError;
    for (const auto& collection : order) {
        try {
            collection->Save(store_);
        } catch (...) {  // boundary: every collection is saved; the first error passes on after the loop
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace qv
