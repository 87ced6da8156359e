#pragma once
// TGridSettingsContainer: the holder of the five live list-layout collections of one settings
// store. The workspace owns one for its store, and every document window reads its list panes'
// layouts from it, so a layout chosen in one window applies to the panes of all. The collections
// are built on first use from the store the container was made for; at the end of the program the
// current layout of each list becomes its "Last Used" and all five are saved into that store.
#include <memory>

#include "params/ListLayouts.h"

namespace qv {

class TGridSettingsContainer {
public:
    // A container over Store (which must outlive it); nothing is read yet.
    explicit TGridSettingsContainer(SettingsStore& Store);
    TGridSettingsContainer(const TGridSettingsContainer&) = delete;
    TGridSettingsContainer& operator=(const TGridSettingsContainer&) = delete;
    ~TGridSettingsContainer();

    // The live collections, built from the store on the first call of any of them in the order
    // peak, scan, pattern, anchor-scan, candidate; callers change their sets but never free or
    // replace them.
    TColPSPeakList& PeakList() { return Built().peaks; }
    TColPSScanList& ScanList() { return Built().scans; }
    TColPSPatternList& PatternList() { return Built().patterns; }
    TColPSAnchorScanList& AnchorScanList() { return Built().anchorScans; }
    TColPSCandidateList& CandidateList() { return Built().candidates; }

    // Saves the collections into the store (nothing when they were never built) and lets them go,
    // so that a later use reads the store again. For each collection in the order peak, pattern,
    // scan, anchor-scan, candidate, "Last Used" becomes the current set's name; then each is saved
    // (written to its file) in the same order. A save that fails does not stop the others; the
    // first error passes to the caller.
    void Save();

private:
    struct Collections {
        TColPSPeakList& peaks;
        TColPSScanList& scans;
        TColPSPatternList& patterns;
        TColPSAnchorScanList& anchorScans;
        TColPSCandidateList& candidates;
    };
    Collections Built();

    SettingsStore& store_;
    std::unique_ptr<TColPSPeakList> peakList_;
    std::unique_ptr<TColPSScanList> scanList_;
    std::unique_ptr<TColPSPatternList> patternList_;
    std::unique_ptr<TColPSAnchorScanList> anchorScanList_;
    std::unique_ptr<TColPSCandidateList> candidateList_;
};

}  // namespace qv
