#pragma once
// Our isolines chart below the GUI line: it keeps what the caller loads through IsoChart, runs
// the mouse action map and the chart actions on its view (the zoomed area of the plane, the
// rotation, tilt, offset and scale of the surface), and computes where everything goes on a
// W x H pixel area: the frames, the plot, the zone legend and the projection of the surface.
// ui/graphics/IsoChartWidget paints from it.
//
// Without mesh and shading the chart is the plane seen from above: zones and contour lines over x
// and y, with axes; the zoom rectangle selects the part of the plane shown. With mesh or shading
// it is the surface in an orthographic projection: rotated about the z axis by Azimuth, tilted by
// Elevation (90 = seen from above), the z range taking HeightShare of the box's width; the zoom
// rectangle magnifies the picture.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engines/IsoChart.h"
#include "engines/IsoContours.h"

namespace qv {

struct IsoRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};

struct IsoActionMapEntry {
    std::int32_t Message = 0, Modifier = 0, KeyCode = 0, Action = 0;
};

// The view the mouse changes; Reset (action 11) brings back the default.
struct IsoViewParameters {
    double Azimuth = -30;    // degrees about the z axis
    double Elevation = 35;   // degrees above the plane
    double Scale = 1;        // magnification of the surface picture
    double OffsetX = 0, OffsetY = 0;  // pixels
    // The part of the plane shown, in grid coordinates (columns and rows from 0); negative: all.
    double ColumnLo = -1, ColumnHi = -1, RowLo = -1, RowHi = -1;
};

// The annotated ticks of an axis from Lo to Hi: every multiple of a step of 1, 2 or 5 times a power
// of ten, at most Limit of them (Whole: a step of at least 1). An end that misses a multiple only
// by rounding (a grid end computed from a single-precision step) keeps its tick.
std::vector<double> IsoAxisTicks(double Lo, double Hi, std::int32_t Limit, bool Whole);

// Every how many levels the zone legend writes a value, so that values of Zone pixels apart and
// TextHeight pixels high never run into each other (1: every level).
std::int32_t IsoLegendLabelStride(double Zone, double TextHeight);

class IsoChartEngine : public IsoChart {
public:
    static constexpr double kHeightShare = 0.9;
    static constexpr std::int32_t kDefaultBands = 10;

    // --- IsoChart ---------------------------------------------------------------------------------
    void SetMeshed(bool On) override { meshed_ = On; }
    void SetShaded(bool On) override { shaded_ = On; }
    void SetZoned(bool On) override { zoned_ = On; }
    void SetContoured(bool On) override { contoured_ = On; }
    void SetBackColor(std::int32_t Color) override { backColor_ = Color & 0xFFFFFF; }
    void SetBorderStyle(IsoFrame Frame, std::int32_t Style) override { frames_[Index(Frame)].BorderStyle = Style; }
    void SetBorderWidth(IsoFrame Frame, std::int32_t Width) override;
    void SetInteriorColor(IsoFrame Frame, std::int32_t Color) override { frames_[Index(Frame)].Interior = Color & 0xFFFFFF; }
    void SetIsBatched(bool On) override { batched_ = On; }
    void SetDataBatched(bool On) override { dataBatched_ = On; }
    void SetDataLayout(std::int32_t Layout) override;
    // A grid placed anew (another origin, step or size) shows all of its plane again: a zoomed
    // part is kept in grid coordinates and would otherwise point at other positions and scans.
    void SetXOrigin(double X) override { Place(x0_, X); }
    void SetXStep(double Step) override { Place(dx_, Step); }
    void SetYOrigin(double Y) override { Place(y0_, Y); }
    void SetYStep(double Step) override { Place(dy_, Step); }
    void SetColumnCount(std::int32_t Count) override;
    void SetRowCount(std::int32_t Count) override;
    void SetValue(std::int32_t Column, std::int32_t Row, double Z) override;
    void SetMeshBottomColor(std::int32_t Color) override { meshBottom_ = Color & 0xFFFFFF; }
    void SetMeshTopColor(std::int32_t Color) override { meshTop_ = Color & 0xFFFFFF; }
    void SetShadedBottomColor(std::int32_t Color) override { shadedBottom_ = Color & 0xFFFFFF; }
    void SetShadedTopColor(std::int32_t Color) override { shadedTop_ = Color & 0xFFFFFF; }
    void LoadContourStyles(const std::string& FileName) override;
    void ResetContourStyles() override;
    void SetAxisTitle(IsoAxis Axis, const std::string& Title) override { axes_[Index(Axis)].Title = Title; }
    void SetAxisTickLimit(IsoAxis Axis, std::int32_t Ticks) override;
    void ResetActionMaps() override { actionMap_.clear(); }
    void AddActionMap(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t Action) override;
    void CallAction(std::int32_t Action, std::int32_t X, std::int32_t Y) override;

    // --- Input ------------------------------------------------------------------------------------
    // The area the chart is drawn on (the mouse actions need it).
    void SetViewport(std::int32_t W, std::int32_t H) { width_ = W, height_ = H; }
    // A mouse or key input at pixel (X, Y): the action of the first matching map entry runs.
    // False when no entry matches.
    bool HandleInput(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t X, std::int32_t Y);

    // --- State --------------------------------------------------------------------------------------
    bool Batched() const { return batched_ || dataBatched_; }
    bool Meshed() const { return meshed_; }
    bool Shaded() const { return shaded_; }
    bool Zoned() const { return zoned_; }
    bool Contoured() const { return contoured_; }
    // The surface is drawn in perspective (mesh or shading), else the plane from above.
    bool Surface() const { return meshed_ || shaded_; }
    std::int32_t BackColor() const { return backColor_; }
    std::int32_t MeshTopColor() const { return meshTop_; }
    std::int32_t MeshBottomColor() const { return meshBottom_; }
    std::int32_t ShadedTopColor() const { return shadedTop_; }
    std::int32_t ShadedBottomColor() const { return shadedBottom_; }
    struct Frame {
        std::int32_t BorderStyle = 0, BorderWidth = 0, Interior = 0xFFFFFF;
    };
    const Frame& FrameOf(IsoFrame F) const { return frames_[Index(F)]; }
    const std::string& AxisTitle(IsoAxis Axis) const { return axes_[Index(Axis)].Title; }
    std::int32_t AxisTickLimit(IsoAxis Axis) const { return axes_[Index(Axis)].Ticks; }
    const std::vector<IsoActionMapEntry>& ActionMap() const { return actionMap_; }
    const IsoGridData& Grid() const { return grid_; }
    double XOrigin() const { return x0_; }
    double XStep() const { return dx_; }
    double YOrigin() const { return y0_; }
    double YStep() const { return dy_; }
    // Zone colours from the lowest up; LinesInColor: the contour lines take them too.
    const std::vector<std::int32_t>& Styles() const { return styles_; }
    bool LinesInColor() const { return stylesFromFile_; }
    // The smallest and largest value of the grid (0 and 1 for an empty or flat grid's missing span).
    double ZMin() const;
    double ZMax() const;
    // The contour levels between them, one fewer than the zones.
    std::vector<double> Levels() const;
    const IsoViewParameters& View() const { return view_; }
    bool RotateAboutZOnly() const { return rotateAboutZ_; }
    // The zoom rectangle while it is dragged (pixels); Valid false otherwise.
    struct Band {
        bool Valid = false;
        IsoRect Rect;
    };
    Band ZoomBand() const;

    // --- Geometry on the viewport -------------------------------------------------------------------
    struct Layout {
        IsoRect Chart;   // frame A
        IsoRect Plot;    // frame B
        IsoRect Legend;  // zone legend, right of the plot
    };
    Layout ComputeLayout() const;
    // The shown part of the plane (grid coordinates), never empty.
    void ShownPlane(double& ColumnLo, double& ColumnHi, double& RowLo, double& RowHi) const;
    // Plane: pixel of a grid point.
    double PlaneX(double Column) const;
    double PlaneY(double Row) const;
    // Surface: the pixel of the grid point (Column, Row) at value Z, and its depth (larger is
    // nearer the viewer).
    struct Projected {
        double X = 0, Y = 0, Depth = 0;
    };
    Projected Project(double Column, double Row, double Z) const;

private:
    template <class E>
    static std::size_t Index(E e) {
        return static_cast<std::size_t>(e);
    }
    void Resize(std::int32_t Columns, std::int32_t Rows);
    void Place(double& Field, double Value);
    void ShowWholePlane() { view_.ColumnLo = view_.ColumnHi = view_.RowLo = view_.RowHi = -1; }
    void InvalidateRange() { rangeValid_ = false; }
    void UpdateRange() const;
    void ZoomTo(const IsoRect& r);

    bool meshed_ = false, shaded_ = false, zoned_ = false, contoured_ = true;
    std::int32_t backColor_ = 0xFFFFFF;
    std::array<Frame, 2> frames_{};
    bool batched_ = false, dataBatched_ = false;
    double x0_ = 0, dx_ = 1, y0_ = 1, dy_ = 1;
    IsoGridData grid_;
    std::int32_t meshTop_ = 0x000000, meshBottom_ = 0x808080, shadedTop_ = 0xC0C0C0, shadedBottom_ = 0x808080;
    std::vector<std::int32_t> styles_;
    bool stylesFromFile_ = false;
    struct Axis {
        std::string Title;
        std::int32_t Ticks = 8;
    };
    std::array<Axis, 3> axes_{};
    std::vector<IsoActionMapEntry> actionMap_;
    IsoViewParameters view_;
    bool rotateAboutZ_ = false;
    std::int32_t width_ = 0, height_ = 0;
    // The gesture in progress.
    bool modifying_ = false, zooming_ = false;
    std::int32_t startX_ = 0, startY_ = 0, lastX_ = 0, lastY_ = 0;
    IsoViewParameters startView_;
    mutable bool rangeValid_ = false;
    mutable double zMin_ = 0, zMax_ = 1;

public:
    IsoChartEngine() { ResetContourStyles(); }
};

}  // namespace qv
