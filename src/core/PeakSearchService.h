#pragma once
// The peak search as the core numerics call it. The peak-search treatment implements this
// interface; callers hand an implementation to the routines that need a search (MeanPeakShift),
// and tests hand in a fake.
#include <string>

#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"

namespace qv {

class PeakSearchService {
public:
    virtual ~PeakSearchService() = default;

    // Runs the peak search with the named parameter set of the peak-search collection, without
    // a dialog and without generating a calculated profile, on the counts of an equidistant scan
    // (Start the position of the first count, End that of the last) and returns the peaks found,
    // those whose Height is not positive already left out. Each call is a search of its own.
    virtual TDynamicPeaksInfoarray SearchPeaks(const TDynamicIntegerarray& Counts, float Step, float Start, float End,
                                               const std::string& ParameterSetName) = 0;
};

}  // namespace qv
