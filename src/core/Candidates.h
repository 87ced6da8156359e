#pragma once
// The search-match candidates of a document: each candidate carries its reference number, its
// own copy of the reference pattern and the figures of merit of the last search-match run. For
// now the list offers what the document files need (clear, append, count, raw access); the
// search-match subsystem adds the visible-index and sorting operations.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DocumentRecords.h"

namespace qv {

class TCandidate {
public:
    bool Hidden = false;           // hidden by the user
    std::int32_t PDFNumber = 0;    // the nine-digit reference code read as one integer
    ReferencePatternPtr Pattern;   // own copy, freed with the candidate
    // The figures of merit, one block like that of an accepted pattern; not stored in documents.
    double Score = 0;  // negative: a search-match status
    std::int32_t TotalPeaks = 0;
    std::int32_t MatchedPeaks = 0;
    std::int32_t NewMatchedPeaks = 0;
    std::int32_t StrongUnmatchedPeaks = 0;
    double PeakShift = 0;
    double ScalingFactor = 0;
    double Deltad_d = 0;
    double SpecDispl = 0;
};

class TColCandidate {
public:
    // Frees every candidate.
    void Clear() { list_.clear(); }
    // Appends the candidate; the list owns it from now on.
    void Add(std::unique_ptr<TCandidate> Candidate);
    // Number of candidates, hidden ones included.
    std::int32_t GetNoOfCandidates() const { return static_cast<std::int32_t>(list_.size()); }
    // The candidate at the 0-based raw index; another index fails its assertion.
    TCandidate& Items(std::int32_t Index);
    const TCandidate& Items(std::int32_t Index) const;

private:
    std::vector<std::unique_ptr<TCandidate>> list_;
};

}  // namespace qv
