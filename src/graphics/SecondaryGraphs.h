#pragma once
// The secondary graphics ("Additional Graphics") below the main graphics: the difference plot of
// observed minus calculated counts with the peak positions, the FWHM statistics of the peaks and
// the zoom overview (the whole working scan with the displayed window as a frame), and the
// pattern graphs (graphics/PatternViews.h). BuildSecondGraphics lays the chosen graph out as a
// Scene.
#include <cstdint>

#include "core/Rect.h"
#include "document/Document.h"
#include "graphics/Scene.h"
#include "graphics/ViewModel.h"

namespace qv {

struct SecondGraphRequest {
    std::int32_t W = 0, H = 0;
    bool ToMetafile = false;
    // For the pattern graphs: "IPreview Color", the selected candidate and pattern rows (0-based,
    // -1 none) and whether the pattern grid had the focus last.
    std::int32_t PreviewColor = 8421504;
    std::int32_t SelectedCandidate = -1;
    std::int32_t SelectedPattern = -1;
    bool PatternListFocused = false;
    // The rows selected in the pattern grid (1-based; none when the first is above the last).
    std::int32_t SelectedPatternFirst = 0, SelectedPatternLast = -1;
};

struct SecondGraphResult {
    // False: the secondary pattern view had no visible pattern to draw, and the area keeps the
    // picture it showed last.
    bool Painted = false;
    // The zoom overview: the displayed window as drawn, in pixels of the area.
    bool HasOverviewFrame = false;
    TRect OverviewFrame;
};

// Lays out the graph of the document's secondary-graph style. A graph whose data are missing
// (no calculated profile, no peak, another main view) leaves the canvas empty.
SecondGraphResult BuildSecondGraphics(Scene& scene, const TextMetrics& metrics, Document& doc,
                                      const SecondGraphRequest& request);

// The step of the difference plot's intensity scale for the scale maximum s.
double DifferenceScaleStep(double s);
// The FWHM statistics' scale maximum: the largest FWHM raised to the next of 0.1, 0.15, 0.2,
// 0.25, 0.5, 0.75, 1, 1.5, 2, 4 (4 or more unchanged).
double FWHMScaleMaximum(double LargestFWHM);

// The rectangle (pixels of the secondary area W x H) in which the cursor may move while grip
// 1..8 of the overview frame Frame is dragged, so that the frame keeps at least 6 pixels; grip 0
// gives the whole plot.
TRect OverviewDragLimits(std::int32_t W, std::int32_t H, const TRect& Frame, std::uint8_t Grip);

}  // namespace qv
