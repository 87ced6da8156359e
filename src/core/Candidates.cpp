#include "core/Candidates.h"

#include <string>
#include <utility>

#include "core/Errors.h"

namespace qv {

void TColCandidate::Add(std::unique_ptr<TCandidate> Candidate) {
    QV_ASSERT(Candidate != nullptr, "TColCandidate.Add: no candidate");
    list_.push_back(std::move(Candidate));
}

TCandidate& TColCandidate::Items(std::int32_t Index) {
    QV_ASSERT(Index >= 0 && Index < GetNoOfCandidates(),
              "TColCandidate.Items: index " + std::to_string(Index) + " out of range");
    return *list_[static_cast<std::size_t>(Index)];
}

const TCandidate& TColCandidate::Items(std::int32_t Index) const {
    return const_cast<TColCandidate*>(this)->Items(Index);
}

}  // namespace qv
