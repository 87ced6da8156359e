#pragma once
// The candidate list (core/Candidates.h) and the column comparators its sorting uses, which read
// the candidates' reference patterns.
#include "core/Candidates.h"
#include "core/Enums.h"

namespace qv {

// The ascending comparator of a column: negative, zero or positive when Item1 sorts before,
// equal to or after Item2; null for the columns that do not sort (PDF index name, quality mark).
using TCandidateCompare = int (*)(const TCandidate* Item1, const TCandidate* Item2);
TCandidateCompare CandidateComparator(EnmCandidateListEntry Column);

}  // namespace qv
