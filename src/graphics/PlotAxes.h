#pragma once
// The plot frame of the main and secondary graphics in proportions of the drawing area, the
// document font, and the two axes of the working scan (position axis in five units, intensity
// axis in three scales) with their ticks, labels, captions and grid lines.
#include <cstdint>

#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "graphics/Scene.h"

namespace qv {

// Edges and extents of a plot in pixels (unrounded), and the frame rectangle as drawn.
struct PlotFrame {
    double Left = 0, Right = 0, Top = 0, Bottom = 0;
    double XExtent = 0, YExtent = 0;
    std::int32_t LabelColumn = 0;  // right end of the intensity labels
    TRect Box;                     // the filled and outlined frame
};

// Main graphics: L = W/9.1, R = W/1.049, T = H/9.6, B = H/1.17, x extent W/1.185, y extent
// H/1.33; the frame runs to Round(B) + BorderWidth.
PlotFrame MainPlotFrame(std::int32_t W, std::int32_t H, std::int32_t BorderWidth);
// Secondary graphics: bottom H/1.12, y extent H/1.26792452, frame to Round(H/1.12).
PlotFrame SecondPlotFrame(std::int32_t W, std::int32_t H);

// The drawing size of a graph on a metafile (clipboard, print, preview, reports) for a screen of
// ScreenW x ScreenH: W = Round(1050 * ScreenW / 1024), H = Round(770 * ScreenH / 768 * Share) for
// the main graphics and * (1 - Share) for the secondary graphics (Share 1: main graphics alone).
struct AreaSize {
    std::int32_t W = 0, H = 0;
};
AreaSize MetafileSize(std::int32_t ScreenW, std::int32_t ScreenH, float Share, bool Secondary);

// The pen of grid lines: one pixel in the frame colour, in the GRIDSTYLE style.
ScenePen GridPen(const TOptional& Options);

// The document font of all graph texts; 1.2 times larger on a metafile.
SceneFont DocumentFont(const TOptional& Options, bool ToMetafile);

// What the position axis needs besides the options.
struct XAxisContext {
    std::int32_t W = 0, H = 0;
    float Start = 0, End = 0;  // displayed window, degrees 2-theta
    std::uint8_t ScanAxis = 0;
    std::uint8_t DrawingMode = 1;
    float Box3DFactorX = 1, Box3DFactorRight = 1;  // 3D view only
    bool ToMetafile = false;
};

// The caption of the position axis for the scan axis, the unit and the view.
std::string PositionAxisCaption(std::uint8_t ScanAxis, std::uint8_t AngleScale, std::uint8_t DrawingMode);

// Adds the position axis under the plot: minor ticks ("xminor"), major ticks ("xmajor"), grid
// lines ("xgrid"), labels ("xlabel", anchored top centre) and the caption ("xcaption").
void DrawXAxis(Scene& scene, const TextMetrics& metrics, const TOptional& Options, const XAxisContext& c);

// Adds the intensity axis of the working scan left of the plot: the caption ("ycaption"),
// ticks ("ytick" short, "ymajor" long), grid lines ("ygrid") and labels ("ylabel", anchored
// middle right). The scan's automatic range (IMAX, IMIN) must be up to date.
void DrawYAxis(Scene& scene, const TextMetrics& metrics, const TOptional& Options, const TMeasurementParameter& Scan,
               std::int32_t W, std::int32_t H, bool ToMetafile);

// The frame of the secondary graphics, filled with GRAFBACKCOLOR ("secondframe").
void DrawSecondGraphFrame(Scene& scene, const TOptional& Options, std::int32_t W, std::int32_t H);

// Vertical grid lines ("secondgrid") of a secondary graph at the labelled positions of the
// working scan's displayed window: for d-spacing at every major step, else where both the tick
// and the label step fall (the label step the position axis takes on an area of width W in the
// document font), inside the frame.
void DrawSecondXGrid(Scene& scene, const TextMetrics& metrics, const TOptional& Options,
                     const TMeasurementParameter& Scan, std::int32_t W, std::int32_t H, bool ToMetafile);

}  // namespace qv
