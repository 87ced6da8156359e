#pragma once
// Comparisons of a second scan with an anchor scan, used by the adjust-to-anchor treatment: the
// largest counts of a range, the background level (mean of the 10 smallest counts) and the mean
// shift between the peaks the peak search finds in both. Positions on the scan axis; counts are
// equidistant arrays whose first point lies at Start.
#include <cstdint>
#include <span>

#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"
#include "core/PeakSearchService.h"

namespace qv {

class Notifier;

// The largest of the round((To - From)/Step) counts from index round((From - Start)/Step) on;
// of the part of that span that lies inside the array, 0 when none does (or Step is not
// positive).
std::int32_t MaxCountsInRange(std::span<const std::int32_t> Counts, float From, float To, float Start, float Step);

// max1 / max2 and max1 - max2 of MaxCountsInRange over the same From..To. The ratio raises
// Exception "Invalid floating point operation" when max2 is 0 (or the quotient overflows).
float MaxCountsRatio(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2, float From,
                     float To, float Start1, float Step1, float Start2, float Step2);
std::int32_t MaxCountsDifference(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2,
                                 float From, float To, float Start1, float Step1, float Start2, float Step2);

// With at most 10 counts the mean of all of them, whatever the range; otherwise the mean of the
// 10 smallest counts whose position Start + i*Step lies within From..To (ends included), or of
// as many as lie there; 0 when none does.
float BackgroundLevel(std::span<const std::int32_t> Counts, float From, float To, float Start, float Step);

// level1 / level2 (Exception "Invalid floating point operation" when level2 is 0) and
// round(level1 - level2) of BackgroundLevel over the same From..To.
float BackgroundLevelRatio(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2, float From,
                           float To, float Start1, float Step1, float Start2, float Step2);
std::int64_t BackgroundLevelDifference(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2,
                                       float From, float To, float Start1, float Step1, float Start2, float Step2);

// Appends the Position of every found peak with From <= position <= To, in input order.
void PeakPositionsInRange(const TDynamicPeaksInfoarray& Found, TDynamicSinglearray& Positions, float From, float To);

// The mean of (anchor position - second position) over the peaks that the search (parameter
// set "Default") finds within From..To of both scans, each anchor peak paired with the nearest
// second peak closer than Tolerance (the first of equally near ones). Shows the error
// "No peaks found in used range of anchor scan.", "No peaks found in used range of second
// scan." or "No matching peaks found." and returns 0 when a list is empty or nothing pairs.
// The errors go to Messages (without it: the installed notifier).
float MeanPeakShift(PeakSearchService& Search, const TDynamicIntegerarray& AnchorCounts,
                    const TDynamicIntegerarray& SecondCounts, float AnchorStep, float AnchorStart, float AnchorEnd,
                    float SecondStep, float SecondStart, float SecondEnd, float From, float To, float Tolerance,
                    Notifier& Messages);
float MeanPeakShift(PeakSearchService& Search, const TDynamicIntegerarray& AnchorCounts,
                    const TDynamicIntegerarray& SecondCounts, float AnchorStep, float AnchorStart, float AnchorEnd,
                    float SecondStep, float SecondStart, float SecondEnd, float From, float To, float Tolerance);

}  // namespace qv
