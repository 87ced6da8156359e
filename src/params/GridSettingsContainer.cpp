#include "params/GridSettingsContainer.h"

#include <exception>

namespace qv {

namespace {

std::unique_ptr<TGridSettingsContainer>& Instance() {
    static std::unique_ptr<TGridSettingsContainer> instance;
    return instance;
}

}  // namespace

TGridSettingsContainer::TGridSettingsContainer(const SettingsStore& Store)
    : peakList_(TColPSPeakList::Create(Store)),
      scanList_(TColPSScanList::Create(Store)),
      patternList_(TColPSPatternList::Create(Store)),
      anchorScanList_(TColPSAnchorScanList::Create(Store)),
      candidateList_(TColPSCandidateList::Create(Store)) {}

TGridSettingsContainer::~TGridSettingsContainer() = default;

TGridSettingsContainer& TGridSettingsContainer::GetInstance(const SettingsStore& Store) {
    std::unique_ptr<TGridSettingsContainer>& instance = Instance();
    if (!instance) instance.reset(new TGridSettingsContainer(Store));
    return *instance;
}

void TGridSettingsContainer::ReleaseInstance(SettingsStore& Store) {
    const std::unique_ptr<TGridSettingsContainer> container = std::move(Instance());
    if (container) container->SaveAll(Store);
}

void TGridSettingsContainer::SaveAll(SettingsStore& Store) {
    TColParameterSet* const order[] = {peakList_.get(), patternList_.get(), scanList_.get(), anchorScanList_.get(),
                                       candidateList_.get()};
    for (TColParameterSet* collection : order) collection->LastUsed = collection->GetCurrentName();
    // A kind that cannot be saved does not keep the others from being saved; its error passes on.
    std::exception_ptr firstError;
    for (TColParameterSet* collection : order) {
        try {
            collection->Save(Store);
        } catch (...) {  // boundary: every collection is saved; the first error passes on after the loop
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace qv
