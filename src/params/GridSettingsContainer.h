#pragma once
// TGridSettingsContainer: the one process-wide holder of the five live list-layout collections.
// Every document window reads its list panes' layouts from it, so a layout chosen in one window
// applies to the panes of all. Built on first use from the settings store its user holds (the
// workspace's); released at the end of the program, when the current layout of each list becomes
// its "Last Used" and all five are saved into the store the program hands over.
#include <memory>

#include "params/ListLayouts.h"

namespace qv {

class TGridSettingsContainer {
public:
    // The container, created on the first call: the five collections are built from Store in the
    // order peak, scan, pattern, anchor-scan, candidate. Later calls get the same container.
    static TGridSettingsContainer& GetInstance(const SettingsStore& Store);
    // Saves and frees the container (nothing when there is none). For each collection in the
    // order peak, pattern, scan, anchor-scan, candidate, "Last Used" becomes the current set's
    // name; then each is saved to Store (written to its file) in the same order. A save that fails
    // does not stop the others; the container is freed and the first error passes to the caller.
    static void ReleaseInstance(SettingsStore& Store);

    // The live collections; callers change their sets but never free or replace them.
    TColPSPeakList& PeakList() { return *peakList_; }
    TColPSScanList& ScanList() { return *scanList_; }
    TColPSPatternList& PatternList() { return *patternList_; }
    TColPSAnchorScanList& AnchorScanList() { return *anchorScanList_; }
    TColPSCandidateList& CandidateList() { return *candidateList_; }

    TGridSettingsContainer(const TGridSettingsContainer&) = delete;
    TGridSettingsContainer& operator=(const TGridSettingsContainer&) = delete;
    ~TGridSettingsContainer();

private:
    explicit TGridSettingsContainer(const SettingsStore& Store);
    void SaveAll(SettingsStore& Store);

    std::unique_ptr<TColPSPeakList> peakList_;
    std::unique_ptr<TColPSScanList> scanList_;
    std::unique_ptr<TColPSPatternList> patternList_;
    std::unique_ptr<TColPSAnchorScanList> anchorScanList_;
    std::unique_ptr<TColPSCandidateList> candidateList_;
};

}  // namespace qv
