/*
 * Keeps a grid of values and a view on it, and turns both into pixel positions for a flat contour
 * chart or a projected surface. Setters fill the state; input goes through the action map to
 * CallAction, which changes the view; the geometry methods then derive positions from viewport,
 * borders and view on every call, so they store no result that could go stale. The value range is
 * the exception: it is cached and has to be invalidated when the grid changes. Set the grid size
 * before the values, since resizing zeroes them, and the viewport before mouse actions, since
 * zooming measures against the layout.
 */
#include "engines/IsoChartEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Errors.h"

namespace qv {

namespace {

// Resize checks this before it allocates; at eight bytes a value the largest grid takes 800 MB.
constexpr std::size_t kMaxCells = 100'000'000;
// The chart's own zone colours: light to dark grey, lines in black.
constexpr std::int32_t kDefaultLow = 0xF0F0F0, kDefaultHigh = 0x505050;

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }

}  // namespace

std::vector<double> IsoAxisTicks(double Lo, double Hi, std::int32_t Limit, bool Whole) {
    std::vector<double> out;
    // Written as !(Hi > Lo) so that a NaN end also gives no ticks.
    if (!(Hi > Lo) || !std::isfinite(Hi - Lo) || Limit < 2) return out;
    const double raw = (Hi - Lo) / (Limit - 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    // Takes the smallest round step not below raw. For 0 to 100 with Limit 8, raw is 14.3 and
    // power 10, so 1 fails, 2 fits and the step is 20: six ticks. When even 5 is too small, as for
    // raw 70, the preset 10 * power stays.
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * (1 - 1e-9)) {
            step = m * power;
            break;
        }
    if (Whole) step = std::max(step, 1.0);
    // Multiples within a ten-thousandth of a step of the range count as inside it.
    constexpr double kSlack = 1e-4;
    const double first = std::ceil(Lo / step - kSlack), last = std::floor(Hi / step + kSlack);
    // Ticks are k * step rather than a running sum, so rounding errors don't build up along the
    // axis. The size test holds the limit even if the slack lets in one tick more.
    for (double k = first; k <= last && out.size() < static_cast<std::size_t>(Limit); ++k) out.push_back(k * step);
    return out;
}

std::int32_t IsoLegendLabelStride(double Zone, double TextHeight) {
    if (!(Zone > 0) || !(TextHeight > 0)) return 1;
    // Text 12 high on zones 5 apart gives ceil(2.4) = 3. The small subtraction keeps a ratio that
    // is 2 but for rounding from becoming 3.
    const double stride = std::ceil(TextHeight / Zone - 1e-9);
    // The cap is tested on the double, before the cast, because a tiny Zone can give a quotient
    // too large for 32 bits.
    return stride > 64 ? 64 : std::max<std::int32_t>(1, static_cast<std::int32_t>(stride));
}

void IsoChartEngine::SetBorderWidth(IsoFrame Frame, std::int32_t Width) {
    if (Width < 0 || Width > 100) throw Exception("Invalid border width " + std::to_string(Width) + ".");
    frames_[Index(Frame)].BorderWidth = Width;
}

void IsoChartEngine::SetDataLayout(std::int32_t Layout) {
    // Nothing is stored, since 1 is the one layout accepted.
    if (Layout != 1) throw Exception("Unsupported data layout " + std::to_string(Layout) + ".");
}

void IsoChartEngine::Resize(std::int32_t Columns, std::int32_t Rows) {
    // The sign tests come first: a negative count cast to size_t would become huge. The product is
    // formed in size_t so that it doesn't overflow 32 bits.
    if (Columns < 0 || Rows < 0 ||
        static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows) > kMaxCells)
        throw Exception("Invalid grid size " + std::to_string(Columns) + " x " + std::to_string(Rows) + ".");
    // Compares with the old size, so it must run before the new one is stored. Setting the same
    // size again keeps the zoom but still zeroes the values.
    if (Columns != grid_.Columns || Rows != grid_.Rows) ShowWholePlane();
    grid_.Columns = Columns;
    grid_.Rows = Rows;
    grid_.Z.assign(static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows), 0.0);
    InvalidateRange();
}

void IsoChartEngine::Place(double& Field, double Value) {
    if (Field != Value) ShowWholePlane();
    Field = Value;
}

void IsoChartEngine::SetColumnCount(std::int32_t Count) { Resize(Count, grid_.Rows); }
void IsoChartEngine::SetRowCount(std::int32_t Count) { Resize(grid_.Columns, Count); }

void IsoChartEngine::SetValue(std::int32_t Column, std::int32_t Row, double Z) {
    if (Column < 1 || Column > grid_.Columns || Row < 1 || Row > grid_.Rows)
        throw Exception("Grid point (" + std::to_string(Column) + ", " + std::to_string(Row) + ") outside the grid.");
    // Column and Row count from 1, storage from 0 and row by row: column 2, row 3 of a grid with 5
    // columns is element 2 * 5 + 1 = 11.
    grid_.Z[static_cast<std::size_t>(Row - 1) * static_cast<std::size_t>(grid_.Columns) + static_cast<std::size_t>(Column - 1)] = Z;
    InvalidateRange();
}

void IsoChartEngine::LoadContourStyles(const std::string& FileName) {
    // If reading throws, the assignment doesn't happen and the previous styles and flag stay in
    // force.
    styles_ = ReadContourStyles(FileName);
    stylesFromFile_ = true;
}

void IsoChartEngine::ResetContourStyles() {
    styles_ = DefaultContourStyles(kDefaultLow, kDefaultHigh, kDefaultBands);
    stylesFromFile_ = false;
}

void IsoChartEngine::SetAxisTickLimit(IsoAxis Axis, std::int32_t Ticks) {
    if (Ticks < 2 || Ticks > 100) throw Exception("Invalid tick limit " + std::to_string(Ticks) + ".");
    axes_[Index(Axis)].Ticks = Ticks;
}

void IsoChartEngine::AddActionMap(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t Action) {
    // Order matters: HandleInput runs the first match, so a later entry with the same message,
    // modifier and key is never reached.
    actionMap_.push_back({Message, Modifier, KeyCode, Action});
}

bool IsoChartEngine::HandleInput(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t X,
                                 std::int32_t Y) {
    for (const IsoActionMapEntry& e : actionMap_) {
        if (e.Message != Message || e.Modifier != Modifier || e.KeyCode != KeyCode) continue;
        CallAction(e.Action, X, Y);
        // True means that an entry matched, even if the action did nothing because no gesture was
        // active.
        return true;
    }
    return false;
}

void IsoChartEngine::CallAction(std::int32_t Action, std::int32_t X, std::int32_t Y) {
    switch (Action) {
        case kIsoActModifyStart:
            // Modifying and zooming exclude each other, so starting one ends the other. The view
            // is saved because the drag actions compute from it and a cancel restores it.
            modifying_ = true;
            zooming_ = false;
            startX_ = lastX_ = X, startY_ = lastY_ = Y;
            startView_ = view_;
            return;
        case kIsoActModifyEnd: modifying_ = false; return;
        case kIsoActModifyCancel:
        case kIsoActZoomCancel:
            // A zoom drag needs no restoring, as it leaves the view alone until it ends.
            if (modifying_) view_ = startView_;
            modifying_ = zooming_ = false;
            return;
        case kIsoActRotate:
            if (!modifying_) return;
            // Works from the saved view and the whole distance since the start, not from the last
            // event, so skipped or repeated mouse events don't add up to an error. Dragging 40
            // pixels right adds 20 degrees.
            view_.Azimuth = startView_.Azimuth + (X - startX_) * 0.5;
            if (!rotateAboutZ_) view_.Elevation = std::clamp(startView_.Elevation + (Y - startY_) * 0.5, -90.0, 90.0);
            return;
        case kIsoActScale:
            if (!modifying_) return;
            // The exponential makes equal distances equal factors: 150 pixels up multiplies the
            // scale by about 2.72, and the same way back undoes it.
            view_.Scale = std::clamp(startView_.Scale * std::exp(-(Y - startY_) / 150.0), 0.05, 50.0);
            return;
        case kIsoActMove:
            if (!modifying_) return;
            view_.OffsetX = startView_.OffsetX + (X - startX_);
            view_.OffsetY = startView_.OffsetY + (Y - startY_);
            return;
        case kIsoActZoomStart:
            zooming_ = true;
            modifying_ = false;
            startX_ = lastX_ = X, startY_ = lastY_ = Y;
            return;
        case kIsoActZoom:
            if (zooming_) lastX_ = X, lastY_ = Y;
            return;
        case kIsoActZoomEnd: {
            if (!zooming_) return;
            zooming_ = false;
            lastX_ = X, lastY_ = Y;
            IsoRect r{double(std::min(startX_, X)), double(std::min(startY_, Y)), double(std::max(startX_, X)),
                      double(std::max(startY_, Y))};
            // A rectangle under 3 pixels either way is dropped as a mere click, which also keeps
            // ZoomTo from dividing by a zero width or height.
            if (r.Width() >= 3 && r.Height() >= 3) ZoomTo(r);
            return;
        }
        case kIsoActReset:
            view_ = IsoViewParameters{};
            modifying_ = zooming_ = false;
            return;
        case kIsoActRotateAboutZ: rotateAboutZ_ = true; return;
        case kIsoActRotateFree: rotateAboutZ_ = false; return;
        default: throw Exception("Unknown chart action " + std::to_string(Action) + ".");
    }
}

void IsoChartEngine::ZoomTo(const IsoRect& r) {
    const Layout l = ComputeLayout();
    if (l.Plot.Width() <= 0 || l.Plot.Height() <= 0) return;
    if (Surface()) {
        // The smaller ratio is used so that the whole rectangle fits the plot without distortion.
        const double f = std::min(l.Plot.Width() / r.Width(), l.Plot.Height() / r.Height());
        const double cx = (l.Plot.Left + l.Plot.Right) / 2, cy = (l.Plot.Top + l.Plot.Bottom) / 2;
        const double mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
        const double scale = std::min(view_.Scale * f, 50.0);
        // The factor really applied, which is less than f once the scale reaches its cap of 50;
        // the offsets have to use this one to stay centred.
        const double g = scale / view_.Scale;
        // Project puts a point at centre + offset + scaled position, so this solves for the offset
        // that brings the rectangle's middle to the plot's centre. With centre 200, middle 300, no
        // offset and g = 2, the position 100 grows to 200 and the new offset is -200.
        view_.OffsetX = -g * (mx - cx - view_.OffsetX);
        view_.OffsetY = -g * (my - cy - view_.OffsetY);
        view_.Scale = scale;
        return;
    }
    double c0, c1, r0, r1;
    ShownPlane(c0, c1, r0, r1);
    // The inverse of PlaneX, taken over the part now shown, so that zooms nest: if 400 pixels show
    // columns 0 to 20, pixels 100 to 200 from the left select columns 5 to 10.
    const auto column = [&](double x) { return c0 + (x - l.Plot.Left) / l.Plot.Width() * (c1 - c0); };
    const auto row = [&](double y) { return r0 + (l.Plot.Bottom - y) / l.Plot.Height() * (r1 - r0); };
    const double maxColumn = std::max(0, grid_.Columns - 1), maxRow = std::max(0, grid_.Rows - 1);
    const double lo = std::clamp(column(r.Left), 0.0, maxColumn), hi = std::clamp(column(r.Right), 0.0, maxColumn);
    const double rlo = std::clamp(row(r.Bottom), 0.0, maxRow), rhi = std::clamp(row(r.Top), 0.0, maxRow);
    // A rectangle wholly beside the grid clamps to an empty span; that axis then keeps its present
    // range.
    if (hi > lo) view_.ColumnLo = lo, view_.ColumnHi = hi;
    if (rhi > rlo) view_.RowLo = rlo, view_.RowHi = rhi;
}

IsoChartEngine::Band IsoChartEngine::ZoomBand() const {
    Band b;
    if (!zooming_) return b;
    b.Valid = true;
    b.Rect = {double(std::min(startX_, lastX_)), double(std::min(startY_, lastY_)), double(std::max(startX_, lastX_)),
              double(std::max(startY_, lastY_))};
    return b;
}

void IsoChartEngine::UpdateRange() const {
    if (rangeValid_) return;
    zMin_ = 0, zMax_ = 1;
    if (!grid_.Z.empty()) {
        const auto [lo, hi] = std::minmax_element(grid_.Z.begin(), grid_.Z.end());
        zMin_ = *lo, zMax_ = *hi;
        // A flat grid of fives gets the range 5 to 6, a span that Project can divide by.
        if (!(zMax_ > zMin_)) zMax_ = zMin_ + 1;
    }
    rangeValid_ = true;
}

double IsoChartEngine::ZMin() const {
    UpdateRange();
    return zMin_;
}

double IsoChartEngine::ZMax() const {
    UpdateRange();
    return zMax_;
}

std::vector<double> IsoChartEngine::Levels() const {
    return ContourLevels(ZMin(), ZMax(), static_cast<std::int32_t>(styles_.size()));
}

IsoChartEngine::Layout IsoChartEngine::ComputeLayout() const {
    Layout l;
    const double a = frames_[0].BorderWidth;
    // The max keeps the chart's width and height from going negative when the borders exceed the
    // viewport.
    l.Chart = {a, a, std::max(a, width_ - a), std::max(a, height_ - a)};
    const double legendWidth = 110;
    if (Surface()) l.Plot = {l.Chart.Left + 16, l.Chart.Top + 28, l.Chart.Right - legendWidth, l.Chart.Bottom - 16};
    else l.Plot = {l.Chart.Left + 72, l.Chart.Top + 28, l.Chart.Right - legendWidth, l.Chart.Bottom - 52};
    const double b = frames_[1].BorderWidth;
    l.Plot = {l.Plot.Left + b, l.Plot.Top + b, std::max(l.Plot.Left + b, l.Plot.Right - b),
              std::max(l.Plot.Top + b, l.Plot.Bottom - b)};
    l.Legend = {l.Plot.Right + b + 16, l.Plot.Top, l.Plot.Right + b + 36, l.Plot.Bottom};
    return l;
}

void IsoChartEngine::ShownPlane(double& ColumnLo, double& ColumnHi, double& RowLo, double& RowHi) const {
    const double maxColumn = std::max(0, grid_.Columns - 1), maxRow = std::max(0, grid_.Rows - 1);
    // Each bound is tested on its own, as ZoomTo may have set the columns and left the rows at -1.
    ColumnLo = view_.ColumnLo >= 0 ? view_.ColumnLo : 0;
    ColumnHi = view_.ColumnHi >= 0 ? view_.ColumnHi : maxColumn;
    RowLo = view_.RowLo >= 0 ? view_.RowLo : 0;
    RowHi = view_.RowHi >= 0 ? view_.RowHi : maxRow;
    // A single column or row is shown as a strip of width 1 around it.
    if (!(ColumnHi > ColumnLo)) ColumnLo -= 0.5, ColumnHi = ColumnLo + 1;
    if (!(RowHi > RowLo)) RowLo -= 0.5, RowHi = RowLo + 1;
}

double IsoChartEngine::PlaneX(double Column) const {
    const Layout l = ComputeLayout();
    double c0, c1, r0, r1;
    ShownPlane(c0, c1, r0, r1);
    // Columns outside the shown part are not clamped; they land outside the plot.
    return l.Plot.Left + (Column - c0) / (c1 - c0) * l.Plot.Width();
}

double IsoChartEngine::PlaneY(double Row) const {
    const Layout l = ComputeLayout();
    double c0, c1, r0, r1;
    ShownPlane(c0, c1, r0, r1);
    // Measured up from the bottom, because pixel rows grow downwards and grid rows upwards.
    return l.Plot.Bottom - (Row - r0) / (r1 - r0) * l.Plot.Height();
}

IsoChartEngine::Projected IsoChartEngine::Project(double Column, double Row, double Z) const {
    const Layout l = ComputeLayout();
    // Columns and rows are mapped to -1..1 around the grid's middle, so the surface turns about
    // its centre; a single column or row sits at 0.
    const double u = grid_.Columns > 1 ? 2 * Column / (grid_.Columns - 1) - 1 : 0;
    const double v = grid_.Rows > 1 ? 2 * Row / (grid_.Rows - 1) - 1 : 0;
    const double h = ((Z - ZMin()) / (ZMax() - ZMin()) - 0.5) * kHeightShare;
    const double phi = Radians(view_.Azimuth), theta = Radians(view_.Elevation);
    const double u1 = u * std::cos(phi) - v * std::sin(phi);
    const double v1 = u * std::sin(phi) + v * std::cos(phi);
    const double sx = u1, sy = h * std::cos(theta) + v1 * std::sin(theta);
    // Turned to any angle, the base square spans at most 2.83 units, so at scale 1 it fits the 3.0
    // allowed in width. At the default tilt of 35 degrees the height needs at most about 2.36 of
    // the 2.6.
    const double s = std::min(l.Plot.Width() / 3.0, l.Plot.Height() / 2.6) * view_.Scale;
    const double cx = (l.Plot.Left + l.Plot.Right) / 2 + view_.OffsetX;
    const double cy = (l.Plot.Top + l.Plot.Bottom) / 2 + view_.OffsetY;
    // Seen from straight above, the depth reduces to h, so higher values lie nearer.
    return {cx + s * sx, cy - s * sy, -v1 * std::cos(theta) + h * std::sin(theta)};
}

}  // namespace qv
