#pragma once
// Peak labels of the analyze view: which peaks get a label, what it says and where it goes, as
// the document's label-peaks set says.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/PeakTable.h"
#include "graphics/Scene.h"
#include "params/LabelPeaksSet.h"

namespace qv {

// What the reference-code and name parts of a label are read from: the reference numbers of the
// patterns that explain a peak (peak number from 1; the search-match driver's answer), and the
// document's accepted patterns, whose names are shown for the explaining ones. Without them
// those parts are empty.
struct PeakLabelPatterns {
    std::function<std::vector<std::int32_t>(std::int32_t)> Explaining;
    const std::vector<TAcceptedPattern>* Accepted = nullptr;
};

// The drawing font of a label-peaks set's font. Its height is the character height in pixels
// (negative, as stored) or the cell height (positive); a system colour (high byte 0x80, such as
// the default "window text") draws black.
SceneFont PeakLabelFont(const TLabelFont& Font);

// The text of peak i (1-based) from the parts chosen in LabelTypes, in their fixed order, the
// last "; " removed and the rest trimmed. MaxHeight is the base of the percent part. An included
// peak gets, per explaining pattern, its reference code and then the chosen names of each
// accepted pattern with that code.
std::string PeakLabelText(const TPSLabelPeaks& Settings, const TPeakTable& Peaks, std::int32_t i,
                          const TOptional& Options, const TMeasurementParameter& Scan, float MaxHeight,
                          const PeakLabelPatterns& Patterns = {});

// The height a peak must reach to be labelled.
float PeakLabelThreshold(const TPSLabelPeaks& Settings, const TPeakTable& Peaks, const TOptional& Options);

// Adds the labels ("peaklabel", anchored bottom centre) of the peaks inside the working scan's
// displayed window. The scan's intensity window must be up to date.
void AddPeakLabels(Scene& scene, const TextMetrics& metrics, const TPSLabelPeaks& Settings,
                   const TPeakTable& Peaks, const TOptional& Options, const TMeasurementParameter& Scan,
                   std::int32_t W, std::int32_t H, bool ToMetafile, const PeakLabelPatterns& Patterns = {});

}  // namespace qv
