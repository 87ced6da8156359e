/*
 * Draws an isoline chart with QPainter, either as a flat plane or as a projected surface, and
 * passes Qt input on to the chart engine. PaintIsoChart takes the layout from the engine, fills
 * the backgrounds, calls PaintPlane or PaintSurface, and puts the legend and zoom band on top.
 * Both painters thin the grid with ReduceGrid and use columnOf and rowOf to get from thinned
 * indices back to full-grid positions. The engine holds the chart state and is const while
 * painting, so its viewport is set beforehand, as RenderIsoChart and paintEvent do. Input feeds
 * mouse and Escape events to the engine and repaints when HandleInput returns true.
 */
#include "ui/graphics/IsoChartWidget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include "core/Cp1252.h"
#include "ui/graphics/BgrColour.h"

namespace qv {

namespace {

constexpr double kInfinity = 1e300;
// The surface is drawn from a grid of at most this many cells each way.
constexpr std::int32_t kSurfaceColumns = 160, kSurfaceRows = 80;

// The colour has red in its low byte and blue in its third, and brightness scales each channel,
// rounding down: 0x0000FF at 0.5 gives red 127. The clamp keeps the channels within 0 to 255.
QColor Shade(std::int32_t bgr, double brightness) {
    const double b = std::clamp(brightness, 0.0, 1.0);
    return QColor(static_cast<int>((bgr & 0xFF) * b), static_cast<int>(((bgr >> 8) & 0xFF) * b),
                  static_cast<int>(((bgr >> 16) & 0xFF) * b));
}

QString Text(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

QRectF ToRect(const IsoRect& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }

// Rounding noise around zero, such as a tick at 1e-17, is shown as 0. Other values get six
// significant digits, so 1234567 reads 1.23457e+06.
QString Number(double v) {
    if (std::abs(v) < 1e-12) v = 0;
    return QString::number(v, 'g', 6);
}

// Bounds of zone k between the levels.
double ZoneLo(const std::vector<double>& levels, std::size_t k) { return k == 0 ? -kInfinity : levels[k - 1]; }
// Levels 10 and 20 make three zones: -1e300 to 10, 10 to 20, and 20 to 1e300. So n levels go with
// n + 1 styles.
double ZoneHi(const std::vector<double>& levels, std::size_t k) { return k < levels.size() ? levels[k] : kInfinity; }

// Level k separates zones k and k + 1, and its line takes the colour of the upper one, held to the
// last style. Over filled zones that colour is darkened to 55%, since the line would otherwise
// vanish into the zone it borders. The style list must not be empty, because the index is bounded
// by size() - 1.
QColor LineColor(const IsoChartEngine& e, std::size_t level) {
    if (!e.LinesInColor()) return Qt::black;
    const std::int32_t c = e.Styles()[std::min(level + 1, e.Styles().size() - 1)];
    return e.Zoned() ? Shade(c, 0.55) : ToColor(c);
}

// Stacks one box of equal height per style, zone 0 at the bottom. Level k is labelled at the top
// edge of box k, the border it forms with box k + 1.
void PaintLegend(QPainter& p, const IsoChartEngine& e, const IsoChartEngine::Layout& l) {
    const std::vector<std::int32_t>& styles = e.Styles();
    const std::vector<double> levels = e.Levels();
    const double h = l.Legend.Height() / static_cast<double>(styles.size());
    const QFontMetrics fm(p.font());
    p.setPen(Qt::black);
    p.drawText(QPointF(l.Legend.Left, l.Legend.Top - 8), Text(e.AxisTitle(IsoAxis::Z)));
    for (std::size_t k = 0; k < styles.size(); ++k) {
        const QRectF box(l.Legend.Left, l.Legend.Bottom - (k + 1) * h, l.Legend.Width(), h);
        p.fillRect(box, ToColor(styles[k]));
        p.drawRect(box);
    }
    const auto stride = static_cast<std::size_t>(IsoLegendLabelStride(h, fm.height()));
    // Starting at stride - 1 leaves the same gap below the first label as between the others: a
    // stride of 3 labels levels 2, 5 and 8.
    for (std::size_t k = stride - 1; k < levels.size(); k += stride) {
        const double y = l.Legend.Bottom - (k + 1) * h;
        p.drawText(QPointF(l.Legend.Right + 4, y + fm.ascent() / 2.0), Number(levels[k]));
    }
}

// Paints the grid from above: filled zones, then contour lines over them, then frame, ticks and
// titles. Without data or with both zones and contours off, only the axes are drawn.
void PaintPlane(QPainter& p, const IsoChartEngine& e, const IsoChartEngine::Layout& l) {
    const IsoGridData& grid = e.Grid();
    double c0, c1, r0, r1;
    e.ShownPlane(c0, c1, r0, r1);
    const QRectF plot = ToRect(l.Plot);
    // Turns a fractional full-grid column into a pixel. With columns 0 to 10 shown over a plot 200
    // wide starting at 50, column 5 lands at 150. c1 must differ from c0.
    const auto px = [&](double column) { return l.Plot.Left + (column - c0) / (c1 - c0) * l.Plot.Width(); };
    // Rows grow upwards while pixels grow downwards, hence the subtraction from the bottom edge.
    const auto py = [&](double row) { return l.Plot.Bottom - (row - r0) / (r1 - r0) * l.Plot.Height(); };
    const std::vector<double> levels = e.Levels();
    if (grid.Columns > 0 && grid.Rows > 0 && (e.Zoned() || e.Contoured())) {
        std::vector<double> columnOf, rowOf;
        // The cells shown, at most one per pixel (each keeping the largest value it covers).
        const auto first = static_cast<std::int32_t>(std::floor(std::max(0.0, c0)));
        // The shown range is widened to whole columns, so a column that is only partly in view is
        // still drawn and the clip below trims it.
        const auto last = static_cast<std::int32_t>(std::ceil(std::min<double>(grid.Columns - 1, c1)));
        // Only the columns are narrowed to the window; rows outside r0 to r1 are left to the clip.
        // The minimum of 2 lets a cell exist even in a tiny plot, as a cell needs two grid lines
        // each way.
        const IsoGridData g = ReduceGrid(grid, first, last, std::max(2, static_cast<int>(l.Plot.Width())),
                                         std::max(2, static_cast<int>(l.Plot.Height())), columnOf, rowOf);
        // Maps a fractional index of the thinned grid to a pixel by interpolating between the
        // full-grid positions of its neighbours. With columnOf 0, 4, 8, index 1.5 gives column 6.
        // At the last index next equals the current position, so nothing is read past the end. c
        // must not be negative, as it is cast to an unsigned index.
        const auto cx = [&](double c) {
            const auto i = std::clamp(static_cast<std::size_t>(c), std::size_t{0}, columnOf.size() - 1);
            const double next = i + 1 < columnOf.size() ? columnOf[i + 1] : columnOf[i];
            return px(columnOf[i] + (c - static_cast<double>(i)) * (next - columnOf[i]));
        };
        const auto cy = [&](double r) {
            const auto i = std::clamp(static_cast<std::size_t>(r), std::size_t{0}, rowOf.size() - 1);
            const double next = i + 1 < rowOf.size() ? rowOf[i + 1] : rowOf[i];
            return py(rowOf[i] + (r - static_cast<double>(i)) * (next - rowOf[i]));
        };
        p.save();
        p.setClipRect(plot);
        if (e.Zoned()) {
            p.setPen(Qt::NoPen);
            std::vector<QColor> colours;
            for (std::int32_t c : e.Styles()) colours.push_back(ToColor(c));
            std::vector<IsoPoint> quad(4);
            QPolygonF poly;
            for (std::int32_t r = 0; r + 1 < g.Rows; ++r) {
                const double yTop = cy(r + 1), yBottom = cy(r);
                std::int32_t runStart = -1, runZone = -1;
                // Neighbouring cells that lie wholly in one zone are gathered and filled as one
                // rectangle. Cells 0 to 4 are closed by flush(5), as cell c reaches from grid line
                // c to c + 1. Without an open run it does nothing.
                const auto flush = [&](std::int32_t end) {
                    if (runStart < 0) return;
                    p.fillRect(QRectF(QPointF(cx(runStart), yTop), QPointF(cx(end), yBottom)),
                               colours[static_cast<std::size_t>(runZone)]);
                    runStart = -1;
                };
                for (std::int32_t c = 0; c + 1 < g.Columns; ++c) {
                    // Corners go round the cell from the lower left: lower right, upper right,
                    // upper left. quad below keeps the same order, so it is an outline that does
                    // not cross itself.
                    const double z[4] = {g.At(c, r), g.At(c + 1, r), g.At(c + 1, r + 1), g.At(c, r + 1)};
                    const auto [lo, hi] = std::minmax({z[0], z[1], z[2], z[3]});
                    const std::int32_t zLo = ZoneOf(lo, levels), zHi = ZoneOf(hi, levels);
                    if (zLo == zHi) {
                        if (runStart >= 0 && runZone != zLo) flush(c);
                        // Also reached right after the flush above, which resets runStart, so the
                        // new zone's run starts at this very cell.
                        if (runStart < 0) runStart = c, runZone = zLo;
                        continue;
                    }
                    // The open run ends before a mixed cell, which is then painted piece by piece.
                    flush(c);
                    // Under its bands the cell is filled in the zone of its middle: a band too
                    // thin to cover a pixel of its own leaves that colour showing, never the
                    // background (a white hairline through a filled zone).
                    const auto middle = static_cast<std::size_t>(ZoneOf((z[0] + z[1] + z[2] + z[3]) / 4, levels));
                    p.fillRect(QRectF(QPointF(cx(c), yTop), QPointF(cx(c + 1), yBottom)), colours[middle]);
                    quad = {{double(c), double(r), z[0]}, {double(c + 1), double(r), z[1]},
                            {double(c + 1), double(r + 1), z[2]}, {double(c), double(r + 1), z[3]}};
                    for (std::int32_t k = zLo; k <= zHi; ++k) {
                        const auto kk = static_cast<std::size_t>(k);
                        const std::vector<IsoPoint> clipped = ClipToBand(quad, ZoneLo(levels, kk), ZoneHi(levels, kk));
                        if (clipped.empty()) continue;
                        poly.clear();
                        for (const IsoPoint& q : clipped) poly << QPointF(cx(q.x), cy(q.y));
                        p.setBrush(colours[kk]);
                        p.drawPolygon(poly);
                    }
                }
                // The last run of the row reaches the right-hand grid line. A run cannot go on
                // into the next row, which has its own yTop and yBottom.
                flush(g.Columns - 1);
            }
            p.setBrush(Qt::NoBrush);
        }
        if (e.Contoured()) {
            std::vector<IsoSegment> segments;
            QVector<QLineF> lines;
            for (std::size_t k = 0; k < levels.size(); ++k) {
                segments.clear();
                ContourSegments(g, levels[k], segments);
                lines.clear();
                for (const IsoSegment& s : segments) lines.append(QLineF(cx(s.a.x), cy(s.a.y), cx(s.b.x), cy(s.b.y)));
                // The lines of one level share a colour, so they are drawn in one call per level,
                // after the zones so that no fill covers them.
                p.setPen(QPen(LineColor(e, k), 1));
                p.drawLines(lines);
            }
        }
        // The clip has to go before the axes are drawn, because ticks, numbers and titles lie
        // outside the plot.
        p.restore();
    }
    // Axes: x in positions, y in scan numbers.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    const QFontMetrics fm(p.font());
    // Axis values are origin + position * step: with origin 100 and step 0.5, columns 0 to 40 read
    // 100 to 120, and the tick at 110 is turned back into column 20. A negative step makes x1 the
    // smaller end, hence the min and max. The step must not be zero.
    const double x0 = e.XOrigin() + c0 * e.XStep(), x1 = e.XOrigin() + c1 * e.XStep();
    for (double t : IsoAxisTicks(std::min(x0, x1), std::max(x0, x1), e.AxisTickLimit(IsoAxis::X), false)) {
        const double x = px((t - e.XOrigin()) / e.XStep());
        p.drawLine(QPointF(x, l.Plot.Bottom), QPointF(x, l.Plot.Bottom + 4));
        const QString s = Number(t);
        p.drawText(QPointF(x - fm.horizontalAdvance(s) / 2.0, l.Plot.Bottom + 6 + fm.ascent()), s);
    }
    const double y0 = e.YOrigin() + r0 * e.YStep(), y1 = e.YOrigin() + r1 * e.YStep();
    for (double t : IsoAxisTicks(std::min(y0, y1), std::max(y0, y1), e.AxisTickLimit(IsoAxis::Y), true)) {
        const double y = py((t - e.YOrigin()) / e.YStep());
        p.drawLine(QPointF(l.Plot.Left - 4, y), QPointF(l.Plot.Left, y));
        const QString s = Number(t);
        p.drawText(QPointF(l.Plot.Left - 6 - fm.horizontalAdvance(s), y + fm.ascent() / 2.0), s);
    }
    const QString xTitle = Text(e.AxisTitle(IsoAxis::X));
    p.drawText(QPointF((l.Plot.Left + l.Plot.Right - fm.horizontalAdvance(xTitle)) / 2, l.Plot.Bottom + 10 + 2 * fm.height()),
               xTitle);
    const QString yTitle = Text(e.AxisTitle(IsoAxis::Y));
    p.save();
    // After the turn the text runs up the screen, so it starts half its width below the plot's
    // middle. For a plot from 20 to 220 and a title 60 wide it starts at 150 and ends at 90,
    // centred on 120.
    p.translate(l.Chart.Left + 4 + fm.ascent(), (l.Plot.Top + l.Plot.Bottom + fm.horizontalAdvance(yTitle)) / 2);
    p.rotate(-90);
    p.drawText(QPointF(0, 0), yTitle);
    p.restore();
}

// Paints the projected surface cell by cell from back to front, so nearer cells cover farther ones
// without a depth buffer. Each cell gets its fill, contour pieces and mesh lines before the next
// one, which is what hides the lines behind a hill. An empty grid draws nothing, not even the
// titles.
void PaintSurface(QPainter& p, const IsoChartEngine& e, const IsoChartEngine::Layout& l) {
    const IsoGridData& grid = e.Grid();
    if (grid.Columns < 1 || grid.Rows < 1) return;
    std::vector<double> columnOf, rowOf;
    const IsoGridData g = ReduceGrid(grid, 0, grid.Columns - 1, kSurfaceColumns, kSurfaceRows, columnOf, rowOf);
    // Project is given full-grid positions, so a thinned vertex is looked up through columnOf and
    // rowOf first.
    const auto at = [&](std::int32_t c, std::int32_t r) {
        return e.Project(columnOf[static_cast<std::size_t>(c)], rowOf[static_cast<std::size_t>(r)], g.At(c, r));
    };
    // Each vertex is projected once and kept row by row, as up to four cells share it.
    std::vector<IsoChartEngine::Projected> points(g.Z.size());
    for (std::int32_t r = 0; r < g.Rows; ++r)
        for (std::int32_t c = 0; c < g.Columns; ++c) points[static_cast<std::size_t>(r * g.Columns + c)] = at(c, r);
    const auto pt = [&](std::int32_t c, std::int32_t r) -> const IsoChartEngine::Projected& {
        return points[static_cast<std::size_t>(r * g.Columns + c)];
    };
    p.save();
    // A magnified or moved surface is cut at the plot frame, as the plane is.
    p.setClipRect(ToRect(l.Plot));
    // The floor of the box.
    const double zFloor = e.ZMin();
    const double lastColumn = grid.Columns - 1, lastRow = grid.Rows - 1;
    // The corners follow the outline, so floor[0] to floor[1] is the edge along the columns and
    // floor[0] to floor[3] the edge along the rows. The mesh strides below depend on that order.
    const IsoChartEngine::Projected floor[4] = {e.Project(0, 0, zFloor), e.Project(lastColumn, 0, zFloor),
                                                e.Project(lastColumn, lastRow, zFloor), e.Project(0, lastRow, zFloor)};
    p.setPen(QPen(Qt::gray, 1));
    QPolygonF floorPoly;
    for (const auto& f : floor) floorPoly << QPointF(f.X, f.Y);
    p.drawPolygon(floorPoly);
    // The direction to the viewer in grid space (u, v, h), for the shading.
    const double phi = e.View().Azimuth * std::numbers::pi / 180, theta = e.View().Elevation * std::numbers::pi / 180;
    // The vector has length 1, so its product with a unit normal is the cosine between them. At
    // elevation 90 it is (0, 0, 1), looking straight down.
    const double viewU = -std::sin(phi) * std::cos(theta), viewV = -std::cos(phi) * std::cos(theta), viewH = std::sin(theta);
    // Normals need one common scale for columns, rows and values. The grid spans 2 units each way,
    // so 101 columns give 0.02 per column; a single column or row uses 1 to avoid dividing by
    // zero.
    const double su = grid.Columns > 1 ? 2.0 / (grid.Columns - 1) : 1, sv = grid.Rows > 1 ? 2.0 / (grid.Rows - 1) : 1;
    // The value range is scaled to kHeightShare, which requires ZMax to differ from ZMin.
    const double sh = IsoChartEngine::kHeightShare / (e.ZMax() - e.ZMin());
    // Cells from the farthest to the nearest.
    struct Cell {
        double depth;
        std::int32_t c, r;
    };
    std::vector<Cell> cells;
    cells.reserve(g.Z.size());
    // The sum of the corner depths serves as the sort key; dividing by four would not change the
    // order. A grid with a single row or column yields no cells and shows just the floor and the
    // labels.
    for (std::int32_t r = 0; r + 1 < g.Rows; ++r)
        for (std::int32_t c = 0; c + 1 < g.Columns; ++c)
            cells.push_back({pt(c, r).Depth + pt(c + 1, r).Depth + pt(c + 1, r + 1).Depth + pt(c, r + 1).Depth, c, r});
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.depth < b.depth; });
    const std::vector<double> levels = e.Levels();
    const std::int32_t interior = e.FrameOf(IsoFrame::B).Interior;
    // Counts how many cells to step so that mesh lines are at least 5 pixels apart along a floor
    // edge. An edge of 300 pixels with 150 cells has 2 pixels per cell, so the stride is 3. The
    // lower bound on spacing covers an edge seen end-on, whose projected length is zero.
    const auto stride = [](const IsoChartEngine::Projected& a, const IsoChartEngine::Projected& b, std::int32_t cells) {
        const double spacing = std::hypot(b.X - a.X, b.Y - a.Y) / std::max(1, cells);
        return std::max(1, static_cast<int>(std::ceil(5 / std::max(spacing, 1e-6))));
    };
    const int columnStride = stride(floor[0], floor[1], g.Columns - 1);
    const int rowStride = stride(floor[0], floor[3], g.Rows - 1);
    std::vector<IsoPoint> quad(4);
    std::vector<IsoSegment> segments;
    QPolygonF poly;
    for (const Cell& cell : cells) {
        const std::int32_t c = cell.c, r = cell.r;
        const IsoChartEngine::Projected* q[4] = {&pt(c, r), &pt(c + 1, r), &pt(c + 1, r + 1), &pt(c, r + 1)};
        const double z[4] = {g.At(c, r), g.At(c + 1, r), g.At(c + 1, r + 1), g.At(c, r + 1)};
        // The normal of the cell in grid space from its diagonals.
        const double du = (columnOf[static_cast<std::size_t>(c + 1)] - columnOf[static_cast<std::size_t>(c)]) * su;
        const double dv = (rowOf[static_cast<std::size_t>(r + 1)] - rowOf[static_cast<std::size_t>(r)]) * sv;
        // The diagonals run from corner 0 to 2 and from corner 1 to 3. Their cross product gives
        // one normal even when the four corners are not in a plane. Its height part is 2 * du *
        // dv, which is positive for rising columns and rows, so the normal points up and the sign
        // of facing tells which side is seen.
        const double a[3] = {du, dv, (z[2] - z[0]) * sh}, b[3] = {-du, dv, (z[3] - z[1]) * sh};
        double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double facing = len > 0 ? (n[0] * viewU + n[1] * viewV + n[2] * viewH) / len : 1;
        const bool top = facing >= 0;
        // Brightness runs from 0.35 for a cell seen edge-on to 1 for one seen face-on; facing 0.5
        // gives 0.675. The absolute value lights the underside by the same rule.
        const double brightness = 0.35 + 0.65 * std::abs(facing);
        poly.clear();
        for (const auto* v : q) poly << QPointF(v->X, v->Y);
        p.setPen(Qt::NoPen);
        if (e.Zoned()) {
            // Here the corners hold full-grid positions, unlike in PaintPlane, because the clipped
            // points go straight to Project.
            quad = {{columnOf[static_cast<std::size_t>(c)], rowOf[static_cast<std::size_t>(r)], z[0]},
                    {columnOf[static_cast<std::size_t>(c + 1)], rowOf[static_cast<std::size_t>(r)], z[1]},
                    {columnOf[static_cast<std::size_t>(c + 1)], rowOf[static_cast<std::size_t>(r + 1)], z[2]},
                    {columnOf[static_cast<std::size_t>(c)], rowOf[static_cast<std::size_t>(r + 1)], z[3]}};
            const auto [lo, hi] = std::minmax({z[0], z[1], z[2], z[3]});
            for (std::int32_t k = ZoneOf(lo, levels); k <= ZoneOf(hi, levels); ++k) {
                const auto kk = static_cast<std::size_t>(k);
                const std::vector<IsoPoint> clipped = ClipToBand(quad, ZoneLo(levels, kk), ZoneHi(levels, kk));
                if (clipped.empty()) continue;
                // The pieces need a polygon of their own, as poly must keep the cell's corners for
                // the mesh lines below.
                QPolygonF part;
                for (const IsoPoint& v : clipped) {
                    const auto s = e.Project(v.x, v.y, v.z);
                    part << QPointF(s.X, s.Y);
                }
                const QColor colour = e.Shaded() ? Shade(e.Styles()[kk], brightness) : ToColor(e.Styles()[kk]);
                p.setBrush(colour);
                // Width 0 is Qt's one-pixel cosmetic pen. Outlining each piece in its own fill
                // colour closes the seams to its neighbours and keeps very thin bands visible.
                p.setPen(QPen(colour, 0));
                p.drawPolygon(part);
            }
            p.setPen(Qt::NoPen);
        } else if (e.Shaded()) {
            p.setBrush(Shade(top ? e.ShadedTopColor() : e.ShadedBottomColor(), brightness));
            p.drawPolygon(poly);
        } else {
            // Even a plain mesh is filled, in the plot's background colour, so that each cell
            // hides the lines behind it.
            p.setBrush(ToColor(interior));
            p.drawPolygon(poly);
        }
        if (e.Contoured()) {
            // The contour is found in a unit square and map stretches it to the cell: between
            // columns 10 and 14, x = 0.25 becomes column 11.
            const IsoPoint corners[4] = {{0, 0, z[0]}, {1, 0, z[1]}, {1, 1, z[2]}, {0, 1, z[3]}};
            for (std::size_t k = 0; k < levels.size(); ++k) {
                segments.clear();
                CellSegments(corners, levels[k], segments);
                if (segments.empty()) continue;
                p.setPen(QPen(LineColor(e, k), 1));
                const auto map = [&](const IsoPoint& s) {
                    const double col = columnOf[static_cast<std::size_t>(c)] +
                                       s.x * (columnOf[static_cast<std::size_t>(c + 1)] - columnOf[static_cast<std::size_t>(c)]);
                    const double row = rowOf[static_cast<std::size_t>(r)] +
                                       s.y * (rowOf[static_cast<std::size_t>(r + 1)] - rowOf[static_cast<std::size_t>(r)]);
                    const auto v = e.Project(col, row, s.z);
                    return QPointF(v.X, v.Y);
                };
                for (const IsoSegment& s : segments) p.drawLine(map(s.a), map(s.b));
            }
        }
        if (e.Meshed()) {
            // Mesh lines at least a few pixels apart: every columnStride-th and rowStride-th line.
            p.setPen(QPen(ToColor(top ? e.MeshTopColor() : e.MeshBottomColor()), 0));
            if (r % rowStride == 0) p.drawLine(poly[0], poly[1]);
            if ((r + 1) % rowStride == 0 || r + 2 == g.Rows) p.drawLine(poly[3], poly[2]);
            if (c % columnStride == 0) p.drawLine(poly[0], poly[3]);
            if ((c + 1) % columnStride == 0 || c + 2 == g.Columns) p.drawLine(poly[1], poly[2]);
        }
    }
    // Axis titles and the ends of the x and y ranges along the floor.
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    const auto label = [&](const IsoChartEngine::Projected& at, const QString& s) {
        p.drawText(QPointF(at.X - fm.horizontalAdvance(s) / 2.0, at.Y + fm.ascent() / 2.0), s);
    };
    // Labels are placed in grid positions, so they turn with the box. With a last column of 50 and
    // a last row of 100 the titles sit at column 56 and row -12, and the range ends at half those
    // gaps. The minimum of 1 keeps a gap for a single row or column.
    const double below = -0.12 * std::max(1.0, lastRow), beside = lastColumn + 0.12 * std::max(1.0, lastColumn);
    label(e.Project(lastColumn / 2, below, zFloor), Text(e.AxisTitle(IsoAxis::X)));
    label(e.Project(0, below / 2, zFloor), Number(e.XOrigin()));
    label(e.Project(lastColumn, below / 2, zFloor), Number(e.XOrigin() + lastColumn * e.XStep()));
    label(e.Project(beside, lastRow / 2, zFloor), Text(e.AxisTitle(IsoAxis::Y)));
    label(e.Project((lastColumn + beside) / 2, 0, zFloor), Number(e.YOrigin()));
    label(e.Project((lastColumn + beside) / 2, lastRow, zFloor), Number(e.YOrigin() + lastRow * e.YStep()));
    p.restore();
}

}  // namespace

// The order of painting matters, as each step covers the one before: backgrounds, plot, frame,
// legend, and last the zoom band. The painter's state is saved and restored around it.
void PaintIsoChart(QPainter& p, const IsoChartEngine& e) {
    const IsoChartEngine::Layout l = e.ComputeLayout();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(p.viewport(), ToColor(e.BackColor()));
    p.fillRect(ToRect(l.Chart), ToColor(e.FrameOf(IsoFrame::A).Interior));
    if (e.FrameOf(IsoFrame::A).BorderStyle == 3) {
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(ToRect(l.Chart));
    }
    QFont font = p.font();
    // A pixel size keeps the text in step with the pixel layout at any device resolution. It is
    // set before the parts are painted, because they measure their labels with the painter's font.
    font.setPixelSize(12);
    p.setFont(font);
    p.fillRect(ToRect(l.Plot), ToColor(e.FrameOf(IsoFrame::B).Interior));
    if (e.Surface()) PaintSurface(p, e, l);
    else PaintPlane(p, e, l);
    // PaintPlane draws its own plot frame whatever the style, so only the surface needs one here.
    if (e.FrameOf(IsoFrame::B).BorderStyle == 3 && e.Surface()) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToRect(l.Plot));
    }
    if (e.Zoned() || e.Contoured()) PaintLegend(p, e, l);
    if (const auto band = e.ZoomBand(); band.Valid) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToRect(band.Rect));
    }
    p.restore();
}

// The engine keeps the new viewport afterwards. For a widget's engine that does no harm to the
// next paint or input, since both set the widget's size again first.
void RenderIsoChart(IsoChartEngine& Engine, QPaintDevice& Device, int W, int H) {
    Engine.SetViewport(W, H);
    QPainter painter(&Device);
    PaintIsoChart(painter, Engine);
}

IsoChartWidget::IsoChartWidget(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the background, so each paint must cover the whole widget;
    // PaintIsoChart does so with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    if (parent) {
        // A child gets no event when its parent is resized, so the parent's events are watched
        // instead.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

// The event is only observed: the base class's result is returned, so the parent still handles its
// own resize.
bool IsoChartWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void IsoChartWidget::paintEvent(QPaintEvent*) {
    engine_.SetViewport(width(), height());
    QPainter painter(this);
    PaintIsoChart(painter, engine_);
}

void IsoChartWidget::resizeEvent(QResizeEvent* event) {
    engine_.SetViewport(width(), height());
    QWidget::resizeEvent(event);
}

// The viewport is refreshed first so that the engine judges the position against the widget's
// current size.
void IsoChartWidget::Input(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, QPoint At) {
    engine_.SetViewport(width(), height());
    if (engine_.HandleInput(Message, Modifier, KeyCode, At.x(), At.y())) Changed();
}

void IsoChartWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Input(kIsoMsgLeftDown, 0, 0, event->position().toPoint());
}

// Unless mouse tracking is switched on, Qt reports moves only while a button is held.
void IsoChartWidget::mouseMoveEvent(QMouseEvent* event) {
    Input(kIsoMsgMouseMove, (event->buttons() & Qt::LeftButton) ? kIsoModLeftButton : 0, 0, event->position().toPoint());
}

void IsoChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Input(kIsoMsgLeftUp, (event->buttons() & Qt::LeftButton) ? kIsoModLeftButton : 0, 0, event->position().toPoint());
    else if (event->button() == Qt::RightButton) emit ContextMenuRequested(event->globalPosition().toPoint());
}

// QWidget's own handler would pass the second press to mousePressEvent. This one does not, so the
// engine gets no left-down for it, though the release that follows still arrives.
void IsoChartWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

// Keys other than Escape go to the base class, which lets the parent have them. A key event
// carries no mouse position or buttons, so both are asked for separately, and Escape pressed
// during a drag reaches the engine with the left-button modifier.
void IsoChartWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool held = QGuiApplication::mouseButtons() & Qt::LeftButton;
    Input(kIsoMsgKeyDown, held ? kIsoModLeftButton : 0, kIsoKeyEscape, mapFromGlobal(QCursor::pos()));
}

}  // namespace qv
