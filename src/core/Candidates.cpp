/*
 * Keeps the candidates in one vector of owning pointers and translates between raw and visible
 * indexes. No index table is stored: visible counts and lookups walk the list and ask
 * IsVisibleCandidate afresh, so a change of Hidden or Score takes effect at once, at linear cost.
 * References handed out survive adding and sorting, which move just the owning pointers, and end
 * with Clear.
 */
#include "core/Candidates.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/SetTexts.h"

namespace qv {

bool IsVisibleCandidate(const TCandidate& Candidate) {
    // Tested first, so the score of a hidden candidate is not converted and cannot raise.
    if (Candidate.Hidden) return false;
    const std::uint8_t status = FomValueToStatus(Candidate.Score);
    return status != 5 && status != 6;
}

// ---- TColCandidate ---------------------------------------------------------------------------

void TColCandidate::Clear() {
    list_.clear();
    Sorted = false;
}

void TColCandidate::Add(std::unique_ptr<TCandidate> Candidate) {
    QV_ASSERT(Candidate != nullptr, "Add: objCandidate is not of the right type");
    list_.push_back(std::move(Candidate));
    Sorted = false;
}

// Less has to be a strict ordering that is false for equal candidates, as std::sort requires; a
// "<=" would make the behaviour undefined.
void TColCandidate::SortList(const std::function<bool(const TCandidate&, const TCandidate&)>& Less) {
    std::sort(list_.begin(), list_.end(), [&](const auto& a, const auto& b) { return Less(*a, *b); });
}

std::int32_t TColCandidate::GetNoOfHiddenCandidates() const {
    return static_cast<std::int32_t>(std::count_if(list_.begin(), list_.end(), [](const auto& c) { return c->Hidden; }));
}

std::int32_t TColCandidate::GetNoOfVisibleCandidates() const {
    std::int32_t n = 0;
    for (const auto& c : list_)
        if (IsVisibleCandidate(*c)) ++n;
    return n;
}

TCandidate& TColCandidate::Items(std::int32_t Index) {
    QV_ASSERT(Index >= 0 && Index < GetNoOfCandidates(), "Items: intIndex not within range!");
    return *list_[static_cast<std::size_t>(Index)];
}

const TCandidate& TColCandidate::Items(std::int32_t Index) const {
    return const_cast<TColCandidate*>(this)->Items(Index);
}

TCandidate* TColCandidate::Item(std::int32_t VisibleIndex) {
    // Checked against the raw count: with 5 candidates of which 3 are visible, index 3 gives null
    // and index 5 fails.
    QV_ASSERT(VisibleIndex >= 0 && VisibleIndex < GetNoOfCandidates(), "Item: intIndex not within range!");
    const std::int32_t raw = VisibleToListIndex(VisibleIndex);
    return raw < 0 ? nullptr : list_[static_cast<std::size_t>(raw)].get();
}

std::int32_t TColCandidate::VisibleToListIndex(std::int32_t VisibleIndex) const {
    std::int32_t counter = VisibleIndex;
    for (std::size_t i = 0; i < list_.size(); ++i) {
        // The counter falls below 0 at the wanted candidate: for visible, invisible, visible and
        // index 1 it runs 0, 0, -1 and gives raw index 2.
        if (IsVisibleCandidate(*list_[i])) --counter;
        if (counter < 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t TColCandidate::IndexOf(std::int32_t PDFNumber) const {
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i]->PDFNumber == PDFNumber) return static_cast<std::int32_t>(i);
    return -1;
}

TCandidate* TColCandidate::PDFNoItems(std::int32_t PDFNumber) {
    const std::int32_t i = IndexOf(PDFNumber);
    return i < 0 ? nullptr : list_[static_cast<std::size_t>(i)].get();
}

std::int32_t TColCandidate::QuasiIndexOf(std::int32_t PDFNumber) const {
    std::int32_t visible = 0;
    for (const auto& c : list_) {
        if (c->PDFNumber == PDFNumber) return visible;
        if (IsVisibleCandidate(*c)) ++visible;
    }
    return -1;
}

void TColCandidate::UnhideAll() {
    for (auto& c : list_) c->Hidden = false;
}

}  // namespace qv
