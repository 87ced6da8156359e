#include "params/GridSettingsContainer.h"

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
    for (TColParameterSet* collection : order) collection->SaveToRegistry();
}

}  // namespace qv
