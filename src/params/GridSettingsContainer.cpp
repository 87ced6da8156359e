#include "params/GridSettingsContainer.h"

#include <exception>

namespace qv {

namespace {

std::unique_ptr<TGridSettingsContainer>& Instance() {
    static std::unique_ptr<TGridSettingsContainer> instance;
    return instance;
}

}  // namespace

TGridSettingsContainer::TGridSettingsContainer()
    : peakList_(TColPSPeakList::Create()),
      scanList_(TColPSScanList::Create()),
      patternList_(TColPSPatternList::Create()),
      anchorScanList_(TColPSAnchorScanList::Create()),
      candidateList_(TColPSCandidateList::Create()) {}

TGridSettingsContainer::~TGridSettingsContainer() = default;

TGridSettingsContainer& TGridSettingsContainer::GetInstance() {
    std::unique_ptr<TGridSettingsContainer>& instance = Instance();
    if (!instance) instance.reset(new TGridSettingsContainer());
    return *instance;
}

void TGridSettingsContainer::ReleaseInstance() {
    const std::unique_ptr<TGridSettingsContainer> container = std::move(Instance());
    if (container) container->SaveAll();
}

void TGridSettingsContainer::SaveAll() {
    TColParameterSet* const order[] = {peakList_.get(), patternList_.get(), scanList_.get(), anchorScanList_.get(),
                                       candidateList_.get()};
    for (TColParameterSet* collection : order) collection->LastUsed = collection->GetCurrentName();
    // A kind that cannot be saved does not keep the others from being saved; its error passes on.
    std::exception_ptr firstError;
    for (TColParameterSet* collection : order) {
        try {
            collection->SaveToRegistry();
        } catch (...) {  // boundary: every collection is saved; the first error passes on after the loop
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace qv
