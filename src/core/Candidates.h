#pragma once
// The search-match candidates of a document. A candidate carries its reference number, its own
// copy of the reference pattern and the figures of merit of the last search-match run; the list
// keeps them in list order and maps the visible indexes (what the candidate pane shows: neither
// hidden by the user nor scored "Already Accepted" or "Candidate Hidden") to raw indexes, and
// sorts by any column of the candidate pane.
//
// The candidate list is document vocabulary and holds the patterns without reading them; the
// operations that read or copy the patterns (copying a candidate or a list, sorting by a column)
// are declared in refdb/Candidates.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/Enums.h"

namespace qv {

class TCandidate {
public:
    bool Hidden = false;           // hidden by the user
    std::int32_t PDFNumber = 0;    // the nine-digit reference code read as one integer
    ReferencePatternPtr Pattern;   // own copy, freed with the candidate
    // The figures of merit, one block like that of an accepted pattern; not stored in documents.
    double Score = 0;  // negative: a search-match status -1 .. -7
    std::int32_t TotalPeaks = 0;
    std::int32_t MatchedPeaks = 0;
    std::int32_t NewMatchedPeaks = 0;
    std::int32_t StrongUnmatchedPeaks = 0;
    double PeakShift = 0;
    double ScalingFactor = 0;
    double Deltad_d = 0;
    double SpecDispl = 0;
};

// Not hidden and not scored 5 "Already Accepted" or 6 "Candidate Hidden". A negative score that
// is no status raises "UConversion: CCO Fom Value unknown!".
bool IsVisibleCandidate(const TCandidate& Candidate);

class TColCandidate {
public:
    TColCandidate() = default;
    TColCandidate(const TColCandidate&) = delete;
    TColCandidate& operator=(const TColCandidate&) = delete;
    TColCandidate(TColCandidate&&) = default;
    TColCandidate& operator=(TColCandidate&&) = default;

    // Frees every candidate.
    void Clear();
    // Appends the candidate; the list owns it from now on. A null candidate fails the assertion
    // "Add: objCandidate is not of the right type".
    void Add(std::unique_ptr<TCandidate> Candidate);

    std::int32_t GetNoOfCandidates() const { return static_cast<std::int32_t>(list_.size()); }
    std::int32_t GetNoOfHiddenCandidates() const;
    std::int32_t GetNoOfVisibleCandidates() const;

    // The candidate at the 0-based raw index; another index fails "Items: intIndex not within range!".
    TCandidate& Items(std::int32_t Index);
    const TCandidate& Items(std::int32_t Index) const;
    // The candidate at the visible index; null when none. An index outside the raw count fails
    // "Item: intIndex not within range!".
    TCandidate* Item(std::int32_t VisibleIndex);
    // The raw index of the visible candidate, -1 when there is none.
    std::int32_t VisibleToListIndex(std::int32_t VisibleIndex) const;
    // Raw index of the first candidate with that number, -1 when absent.
    std::int32_t IndexOf(std::int32_t PDFNumber) const;
    TCandidate* PDFNoItems(std::int32_t PDFNumber);
    // The number of visible candidates before the first candidate with that number (which may
    // itself be invisible); -1 when absent.
    std::int32_t QuasiIndexOf(std::int32_t PDFNumber) const;

    // Reorders the candidates so that Less holds between neighbours (unstable, like a quicksort);
    // leaves Sorted, SortColumn and SortAscending alone. The column sorting is in refdb.
    void SortList(const std::function<bool(const TCandidate&, const TCandidate&)>& Less);
    void UnhideAll();

    bool Sorted = false;
    bool SortAscending = false;
    EnmCandidateListEntry SortColumn = ceScore;

private:
    std::vector<std::unique_ptr<TCandidate>> list_;
};

}  // namespace qv
