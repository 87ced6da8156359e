#pragma once
// The analyze view (main view mode 1): the working scan inside its displayed window with its
// calculated profile, background, residue and a treatment's preview, the peaks as sticks or
// FWHM bars in the plot and as marks above it, the text annotations, the legend line and, while
// the background correction runs, its base points. BuildAnalyzeView lays the whole view out as a
// Scene; the Qt layer draws it.
//
// Curves are decimated per pixel column: of the points that fall on one column only the first,
// the lowest, the highest and the last are kept (a polyline through them covers exactly the
// pixels of the polyline through all of them), so that the cost follows the width of the area,
// not the length of the scan.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "graphics/PeakLabels.h"
#include "graphics/PlotAxes.h"
#include "graphics/Scene.h"

namespace qv {

// The base points of a running background correction.
struct BackgroundBasePoints {
    std::vector<std::int32_t> Indices;       // point indices of the working scan, ascending
    std::vector<std::int32_t> Intensities;   // counts, one per index
    bool Manual = false;                     // correction type "Manual": each point circled
};

struct AnalyzeViewRequest {
    std::int32_t W = 0, H = 0;
    bool ToMetafile = false;
    std::int32_t PreviewColor = 8421504;  // user setting "IPreview Color"
    const BackgroundBasePoints* BasePoints = nullptr;  // on screen only
    // Whether a point of IOBS is explained by the accepted patterns (search-match); none when
    // empty.
    std::function<bool(std::int32_t)> ExplainedPoint;
    // The candidate selected in the candidate grid (0-based), or -1.
    std::int32_t SelectedCandidate = -1;
    // The rows selected in the scan list (1-based, scan k on row k + 1; none when the first is
    // above the last); the 3D view on the screen marks those scans.
    std::int32_t SelectedScanFirst = 0, SelectedScanLast = -1;
    // The rows selected in the pattern list (1-based, entry k on row k + 1); the pattern view on
    // the screen marks their strips.
    std::int32_t SelectedPatternFirst = 0, SelectedPatternLast = -1;
    // The document's label-peaks settings; no peak labels without them.
    const TPSLabelPeaks* PeakLabels = nullptr;
    // The reference numbers of the accepted patterns that explain a peak (number from 1), for the
    // labels' reference-code and name parts; none when empty.
    std::function<std::vector<std::int32_t>(std::int32_t)> PeakRefPatterns;
};

// Lays out the analyze view of doc. Updates the working scan's automatic intensity window and
// the visible peak maxima first, as the view shows them.
void BuildAnalyzeView(Scene& scene, const TextMetrics& metrics, Document& doc, const AnalyzeViewRequest& request);

// One count array of the working scan (or the preview) as a decimated curve: the points whose
// position GridStart + i * Step lies inside the window Start..End, mapped to pixels of the frame
// with the intensity window Min..Max of Scale. AsLine: a polyline; otherwise the distinct
// points, each to be drawn as a 2 x 2 square. Each count is divided by Divisor (a step time for
// counts per second) before it is mapped, and Min..Max is in the divided unit.
std::vector<ScenePoint> CountCurvePoints(const std::vector<std::int32_t>& Counts, double GridStart, double Step,
                                         float Start, float End, const PlotFrame& Frame, std::uint8_t Scale,
                                         double Min, double Max, bool AsLine, double Divisor = 1);

// The position axis of the working scan's displayed window and its intensity axis.
void AddScanAxes(Scene& scene, const TextMetrics& metrics, const TOptional& Options, const TMeasurementParameter& Scan,
                 std::int32_t W, std::int32_t H, bool ToMetafile);

// The same curve added to the scene: a polyline, or a 2 x 2 square (Rectangle) per point.
void AddCountCurve(Scene& scene, const std::vector<std::int32_t>& Counts, double GridStart, double Step, float Start,
                   float End, const PlotFrame& Frame, std::uint8_t Scale, std::int32_t Min, std::int32_t Max,
                   bool AsLine, const ScenePen& Pen, const char* Role);

// The marks of the peaks strictly inside start..end above the plot, with an arrow head on a peak
// that is neither matched nor pure K-alpha2 (the analyze and compare views).
void AddPeakMarkers(Scene& scene, const Document& doc, std::int32_t W, std::int32_t H, float start, float end);

// The document's lettering, on every main view.
void AddDocumentLettering(Scene& scene, const Document& doc, std::int32_t W, std::int32_t H, bool ToMetafile);

// The legend line of scan properties: " text1; text2", empty without texts.
std::string ScanLegendText(const TMeasurementParameter& Scan, const ScanListEntries& Entries);
// A legend that would be wider than Width in Font, cut short and closed by "...", so that it ends
// inside the plot frame it is written in.
std::string LegendWithin(std::string Legend, std::int32_t Width, const TextMetrics& Metrics, const SceneFont& Font);

}  // namespace qv
