#pragma once
// The cell texts of the candidate list (search-match candidates) and the pattern list (accepted
// patterns). Both show the reference pattern's text properties unchanged and the figures of
// merit by the same rules (core/ListCells.h): quality mark with status flags, RIR, delta-d/d,
// displacement and scale factor with 3 decimals, specimen displacement without decimals, the
// score as round(score * 100) or a search-match status, line counts as integers. A candidate
// or entry without a pattern shows empty pattern cells; a pattern kept by its code alone shows
// "not in the database" in the name columns.
#include <cstdint>
#include <string>

#include "core/DocumentRecords.h"
#include "core/Enums.h"
#include "core/Candidates.h"

namespace qv {

std::string CandidateListCellText(const TCandidate& Candidate, EnmCandidateListEntry Column);

// Row is the 1-based row of the entry in the pattern list. Rows above 20 show "-" in the
// columns leDisplacement, leMatchedPeaks, leScaleFactor, leScore, leSemiQuant,
// leStrongUnmatchedPeaks and leTotalPeaks. leSemiQuant shows the value when above 0, else "-";
// leVisible shows "*" for a visible pattern.
std::string PatternListCellText(std::int32_t Row, const TAcceptedPattern& Entry, EnmPatternListEntry Column);

}  // namespace qv
