#pragma once
// The operations on the candidate list (core/Candidates.h) that read or copy the candidates'
// reference patterns: copying a candidate or a list, and sorting by a column of the candidate
// pane with the column comparators.
#include "core/Candidates.h"
#include "core/Enums.h"

namespace qv {

// The ascending comparator of a column: negative, zero or positive when Item1 sorts before,
// equal to or after Item2; null for the columns that do not sort (PDF index name, quality mark).
using TCandidateCompare = int (*)(const TCandidate* Item1, const TCandidate* Item2);
TCandidateCompare CandidateComparator(EnmCandidateListEntry Column);

// Copies Hidden, PDFNumber and the figures of merit of Source into Candidate; the pattern is
// copied into an own pattern (created when there is none). The source keeps its pattern.
void AssignCandidate(TCandidate& Candidate, const TCandidate& Source);
// Clear, then a copy (AssignCandidate) of every candidate of Source in raw order.
void AssignCandidates(TColCandidate& List, const TColCandidate& Source);

// Sorts by List.SortColumn and List.SortAscending (unstable, like a quicksort); List.Sorted
// becomes true.
void SortCandidates(TColCandidate& List);
// A click on a column header: the same column flips the direction, another sorts ascending.
void SortCandidatesByColumn(TColCandidate& List, EnmCandidateListEntry Column);
void SetCandidateSortOrder(TColCandidate& List, EnmCandidateListEntry Column, bool Ascending);

}  // namespace qv
