#pragma once
// What the graphics of a document draw besides the document itself, as its controller has it at
// the moment of drawing: the peak-label settings of the label-peaks set, the base points of a
// running background correction, and the data points and peaks that the accepted patterns
// explain. The same on screen and in every output; the window asks before each drawing.
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/AnalyzeView.h"
#include "graphics/PeakLabels.h"

namespace qv {

class DocumentController;

class DocumentGraphicsSources {
public:
    explicit DocumentGraphicsSources(DocumentController& Controller) : controller_(&Controller) {}

    // None without a label-peaks set.
    const TPSLabelPeaks* PeakLabels() const;
    // None when no background correction runs.
    const BackgroundBasePoints* RunningBasePoints();
    // Whether a point of the working scan is explained by the accepted patterns (empty without
    // accepted patterns or without a search-match driver).
    std::function<bool(std::int32_t)> ExplainedPoints() const;
    // The explaining patterns of a peak for the peak labels (empty under the same conditions).
    std::function<std::vector<std::int32_t>(std::int32_t)> PeakRefPatterns() const;

private:
    DocumentController* controller_;
    BackgroundBasePoints basePoints_;
};

}  // namespace qv
