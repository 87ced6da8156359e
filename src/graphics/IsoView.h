#pragma once
// The isolines view: the visible scans as a surface over position (x) and scan number (y), shown
// by the isolines chart (engines/IsoChart.h). Entering the view checks that the visible scans lie
// on one grid, loads the grid and the display settings into the chart in a fixed order, and
// installs the chart's mouse action map.
#include <cmath>
#include <cstdint>
#include <string>

#include "document/Document.h"
#include "engines/IsoChart.h"
#include "graphics/ViewModel.h"

namespace qv {

// The common grid of the visible scans: columns XMin + (t - 1) * Step for t = 1 .. Columns, rows
// the visible scans 1 .. Rows in scan order.
struct IsoGridGeometry {
    double XMin = 0, XMax = 0, Step = 0;
    std::int32_t Columns = 0, Rows = 0;
};

enum class IsoGridStatus { Ok, TooFewScans, StepSizes, NotSameGrid };

struct IsoGridCheck {
    IsoGridStatus Status = IsoGridStatus::Ok;
    IsoGridGeometry Geometry;
};

// Messages of a refused isolines view.
inline constexpr const char* kIsoStepSizesMessage = "Scans must have same step size, for Isolines view.";
inline constexpr const char* kIsoSameGridMessage = "For isolines view the data points must be on the same grid.";

// Fewer than two visible scans; steps differing by more than 0.00001; a visible scan with data
// and no point within 0.00001 of the common start, no overlap, or a grid that cannot be built (a
// step of 0 or below, or a size beyond any data).
IsoGridCheck CheckIsoGrid(const Document& doc);

// "Counts" or "Counts/s", inside "Sqrt(" ")" or "Ln(" ")" on the square-root and logarithmic
// scales.
std::string IsoIntensityCaption(const TOptional& Options);
// A cell's value: the count, per second with INTENUNITS 1, then on the intensity scale (the square
// root and the logarithm of a value of 0 or below are 0).
double IsoCellValue(std::int32_t Count, float StepTime, const TOptional& Options);

// Calls Cell(column, row, z) for every point of every visible scan inside the common range, the
// rows numbered 1, 2, ... in scan order. Each scan's point at the grid start fills column 1 and
// its following points the following columns, up to Columns: steps that differ within the
// tolerance never leave a column empty however far they drift apart.
template <class F>
void ForEachIsoCell(const Document& doc, const IsoGridGeometry& g, F&& Cell);

// What the window does around the chart.
class IsoViewHost {
public:
    virtual ~IsoViewHost() = default;
    virtual void HideScrollBars() = 0;
    virtual void SetWaitCursor(bool On) = 0;
    // Fewer than two visible scans: the analyze view is shown instead.
    virtual void ShowAnalyzeView() = 0;
    virtual void ShowChart() = 0;
    virtual void RepaintSecondGraphics() = 0;
    // The position, second position and intensity read-outs of the status bar become empty.
    virtual void ClearPositionReadouts() = 0;
};

enum class IsoViewOutcome { Shown, AnalyzeView, Refused };

// Enters or rebuilds the isolines view: the scroll bars hidden, the chart's display switches,
// background and frame set, the grid checked (a refusal is warned about through the notifier and
// leaves the view mode), the data loaded in batch mode, MainView 5, the chart shown with the zoom
// mouse mode, the secondary graphics repainted and the read-outs emptied. StyleFile: the contour
// styles loaded with CONTOURINCOLOR. A failing chart call raises; the chart is then unbatched.
IsoViewOutcome SetIsoView(Document& doc, GraphicsViewState& State, IsoChart& Chart, IsoViewHost& Host,
                          const std::string& StyleFile);

// Installs the mouse action map of a mode (kIsoZoom, kIsoRotate, kIsoRotateZ, kIsoMove, kIsoScale)
// and keeps it as IsoMouseMode.
void SetIsoMouseMode(IsoChart& Chart, GraphicsViewState& State, std::int32_t Mode);

// ---- implementation ------------------------------------------------------------------------------

template <class F>
void ForEachIsoCell(const Document& doc, const IsoGridGeometry& g, F&& Cell) {
    constexpr double kTolerance = 0.00001;
    std::int32_t row = 0;
    for (const TMeasurementParameter& scan : doc.Scans) {
        if (!scan.SCANVISIBLE) continue;
        ++row;
        const double start = scan.STARTPOSITIONORG, step = scan.STEP;
        std::int32_t column = 0;
        for (std::size_t i = 0; i < scan.IOBS.size() && column < g.Columns; ++i) {
            if (column == 0 && start + static_cast<double>(i) * step < g.XMin - kTolerance) continue;
            ++column;
            Cell(column, row, IsoCellValue(scan.IOBS[i], scan.SCANSTEPTIME, doc.Options));
        }
    }
}

}  // namespace qv
