/*
 * Cuts a grid of values into contour lines and zones and supplies the zone colours. Contour lines
 * are built cell by cell by linear interpolation along the cell edges, while zones come from
 * clipping polygons between two levels. Both treat a value equal to a level as reaching it, which
 * keeps lines and zones consistent. Large grids can first be reduced to block maxima, and colours
 * are either read from a text file or mixed between two end colours. The functions share no state;
 * results go into return values or the caller's vectors.
 */
#include "engines/IsoContours.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/Errors.h"

namespace qv {

namespace {

// The point on the edge from a to b where the linear interpolation meets Level.
IsoPoint Cross(const IsoPoint& a, const IsoPoint& b, double Level) {
    const double d = b.z - a.z;
    // With values 10 and 20 and Level 12.5, t is 0.25. Equal ends have no single crossing, so the
    // middle is taken instead of dividing by zero.
    const double t = d == 0 ? 0.5 : (Level - a.z) / d;
    // The new point gets Level itself as its z, not an interpolated value, so a later clip at the
    // same level can't drop it through rounding.
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), Level};
}

// Clips Poly to the side of Level where Above says (z >= Level or z <= Level).
std::vector<IsoPoint> ClipLevel(const std::vector<IsoPoint>& Poly, double Level, bool Above) {
    std::vector<IsoPoint> out;
    if (Poly.empty()) return out;
    out.reserve(Poly.size() + 2);
    const auto inside = [&](const IsoPoint& p) { return Above ? p.z >= Level : p.z <= Level; };
    // Starting from the last point includes the closing edge of the polygon.
    IsoPoint prev = Poly.back();
    bool prevIn = inside(prev);
    for (const IsoPoint& cur : Poly) {
        const bool curIn = inside(cur);
        // The crossing goes in before the current point, which keeps the outline in order.
        if (curIn != prevIn) out.push_back(Cross(prev, cur, Level));
        if (curIn) out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

}  // namespace

void CellSegments(const IsoPoint (&p)[4], double Level, std::vector<IsoSegment>& Out) {
    // Edges: 0 = corners 0-1 (bottom), 1 = 1-2 (right), 2 = 3-2 (top), 3 = 0-3 (left).
    static constexpr std::int8_t kEdges[16][2] = {
        {-1, -1}, {3, 0}, {0, 1}, {3, 1}, {1, 2}, {-1, -1}, {0, 2}, {3, 2},
        {2, 3},   {0, 2}, {-1, -1}, {1, 2}, {1, 3}, {0, 1}, {3, 0}, {-1, -1},
    };
    // Each corner at or above Level sets one bit, so corner 0 alone gives index 1 and a line
    // between edges 3 and 0. The opposite case, 14, uses the same two edges; a segment's direction
    // therefore doesn't tell which side is higher.
    const int index = (p[0].z >= Level ? 1 : 0) | (p[1].z >= Level ? 2 : 0) | (p[2].z >= Level ? 4 : 0) |
                      (p[3].z >= Level ? 8 : 0);
    if (index == 0 || index == 15) return;
    // Edges 0 and 2 both run left to right, 1 and 3 both bottom to top. Neighbouring cells thus
    // interpolate their common edge from the same end and get exactly the same point, so lines
    // join without gaps.
    const auto edge = [&](int e) {
        switch (e) {
            case 0: return Cross(p[0], p[1], Level);
            case 1: return Cross(p[1], p[2], Level);
            case 2: return Cross(p[3], p[2], Level);
            default: return Cross(p[0], p[3], Level);
        }
    };
    if (index == 5 || index == 10) {
        // Saddle: the bilinear surface's value at its saddle point decides whether the two
        // corners above the level are joined through the cell.
        const double den = p[0].z + p[2].z - p[1].z - p[3].z;
        // With corners 0 and 2 at 10 and the others at 0, the saddle value is 100 / 20 = 5: at
        // Level 4 the high corners are joined, at Level 6 they are apart.
        const double saddle =
            den != 0 ? (p[0].z * p[2].z - p[1].z * p[3].z) / den : (p[0].z + p[1].z + p[2].z + p[3].z) / 4;
        const bool joined = saddle >= Level;
        // Corners 0 and 2 above and joined, or 1 and 3 above and apart: corners 1 and 3 are cut off.
        if ((index == 5) == joined) {
            Out.push_back({edge(0), edge(1)});
            Out.push_back({edge(2), edge(3)});
        } else {
            Out.push_back({edge(3), edge(0)});
            Out.push_back({edge(1), edge(2)});
        }
        return;
    }
    Out.push_back({edge(kEdges[index][0]), edge(kEdges[index][1])});
}

void ContourSegments(const IsoGridData& Grid, double Level, std::vector<IsoSegment>& Out) {
    // Segments are appended to Out without clearing it. A grid with fewer than two rows or columns
    // has no cells and adds nothing.
    for (std::int32_t r = 0; r + 1 < Grid.Rows; ++r) {
        for (std::int32_t c = 0; c + 1 < Grid.Columns; ++c) {
            // The corners go round the cell in the order that the edge numbers in CellSegments
            // rely on.
            const IsoPoint p[4] = {{double(c), double(r), Grid.At(c, r)},
                                   {double(c + 1), double(r), Grid.At(c + 1, r)},
                                   {double(c + 1), double(r + 1), Grid.At(c + 1, r + 1)},
                                   {double(c), double(r + 1), Grid.At(c, r + 1)}};
            CellSegments(p, Level, Out);
        }
    }
}

std::vector<IsoPoint> ClipToBand(const std::vector<IsoPoint>& Poly, double Lo, double Hi) {
    // A triangle with values 0, 10 and 20 clipped to 5..15 loses two tips and comes out with five
    // points. What is left with fewer than three points has no area and is dropped.
    std::vector<IsoPoint> out = ClipLevel(Poly, Lo, true);
    out = ClipLevel(out, Hi, false);
    if (out.size() < 3) out.clear();
    return out;
}

std::vector<double> ContourLevels(double Lo, double Hi, std::int32_t Bands) {
    std::vector<double> levels;
    if (Bands < 2 || !(Hi > Lo)) return levels;
    // Both ends are left out: 0 to 100 in 4 bands gives 25, 50 and 75.
    for (std::int32_t i = 1; i < Bands; ++i) levels.push_back(Lo + (Hi - Lo) * i / Bands);
    return levels;
}

std::int32_t ZoneOf(double Z, const std::vector<double>& Levels) {
    // Levels must be ascending. A value on a level belongs to the zone above it: with 25, 50 and
    // 75, 10 is in zone 0, 25 in zone 1 and 80 in zone 3.
    return static_cast<std::int32_t>(std::upper_bound(Levels.begin(), Levels.end(), Z) - Levels.begin());
}

IsoGridData ReduceGrid(const IsoGridData& Grid, std::int32_t First, std::int32_t Last, std::int32_t MaxColumns,
                       std::int32_t MaxRows, std::vector<double>& ColumnOf, std::vector<double>& RowOf) {
    IsoGridData out;
    ColumnOf.clear();
    RowOf.clear();
    First = std::max(First, 0);
    // First and Last are both inclusive and are cut to the grid; if nothing remains, the result
    // and both position vectors are empty.
    Last = std::min(Last, Grid.Columns - 1);
    if (Last < First || Grid.Rows < 1) return out;
    const std::int32_t span = Last - First + 1;
    // Rounded up so that the limit holds: 1000 columns with at most 300 give blocks of 4 and 250
    // columns. A limit of 0 or less means no reduction.
    const std::int32_t perColumn = MaxColumns > 0 ? std::max(1, (span + MaxColumns - 1) / MaxColumns) : 1;
    const std::int32_t perRow = MaxRows > 0 ? std::max(1, (Grid.Rows + MaxRows - 1) / MaxRows) : 1;
    out.Columns = (span + perColumn - 1) / perColumn;
    out.Rows = (Grid.Rows + perRow - 1) / perRow;
    out.Z.assign(static_cast<std::size_t>(out.Columns) * static_cast<std::size_t>(out.Rows), 0);
    for (std::int32_t c = 0; c < out.Columns; ++c) {
        const std::int32_t c0 = First + c * perColumn, c1 = std::min(Last, c0 + perColumn - 1);
        // The block's centre in the source grid's coordinates, so the block of columns 0 to 3 is
        // placed at 1.5. The last block may be shorter, hence the min on its end.
        ColumnOf.push_back((c0 + c1) / 2.0);
    }
    for (std::int32_t r = 0; r < out.Rows; ++r) {
        const std::int32_t r0 = r * perRow, r1 = std::min(Grid.Rows - 1, r0 + perRow - 1);
        RowOf.push_back((r0 + r1) / 2.0);
        for (std::int32_t c = 0; c < out.Columns; ++c) {
            const std::int32_t c0 = First + c * perColumn, c1 = std::min(Last, c0 + perColumn - 1);
            // The maximum is kept rather than a mean, so a narrow peak keeps its full height in
            // the reduced grid.
            double best = Grid.At(c0, r0);
            for (std::int32_t rr = r0; rr <= r1; ++rr) {
                const double* row = &Grid.Z[static_cast<std::size_t>(rr) * static_cast<std::size_t>(Grid.Columns)];
                for (std::int32_t cc = c0; cc <= c1; ++cc) best = std::max(best, row[cc]);
            }
            out.Z[static_cast<std::size_t>(r) * static_cast<std::size_t>(out.Columns) + static_cast<std::size_t>(c)] = best;
        }
    }
    return out;
}

std::vector<std::int32_t> ReadContourStyles(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) throw Exception("Cannot read the contour styles \"" + FileName + "\".");
    std::vector<std::int32_t> colours;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary, so the carriage return of a Windows line end has to be
        // removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::int32_t rgb[3];
        const char* p = line.data() + first;
        const char* end = line.data() + line.size();
        for (int k = 0; k < 3; ++k) {
            while (p < end && (*p == ' ' || *p == '\t')) ++p;
            // from_chars doesn't skip leading blanks, hence the loop before it. On failure it
            // leaves rgb[k] unset, so ec must be tested before the value.
            const auto [next, ec] = std::from_chars(p, end, rgb[k]);
            if (ec != std::errc() || rgb[k] < 0 || rgb[k] > 255)
                throw Exception("Bad contour style \"" + line + "\" in \"" + FileName + "\".");
            p = next;
        }
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        // Anything after the third number, even a fourth number or a trailing remark, rejects the
        // line.
        if (p != end) throw Exception("Bad contour style \"" + line + "\" in \"" + FileName + "\".");
        if (colours.size() == 64) throw Exception("Too many contour styles in \"" + FileName + "\".");
        // The first number goes into the lowest byte: "255 128 0" becomes 0x0080FF.
        colours.push_back(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    }
    // ContourLevels needs at least two bands to yield a level.
    if (colours.size() < 2) throw Exception("Too few contour styles in \"" + FileName + "\".");
    return colours;
}

std::int32_t MixColors(std::int32_t a, std::int32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    std::int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Each byte is mixed and rounded by itself, so nothing carries into its neighbour: 0xF0
        // and 0x50 at t = 0.5 give 0xA0. Bits above the lower 24 are dropped.
        out |= static_cast<std::int32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

std::vector<std::int32_t> DefaultContourStyles(std::int32_t Bottom, std::int32_t Top, std::int32_t Bands) {
    std::vector<std::int32_t> colours;
    // Dividing by Bands - 1 makes the first colour exactly Bottom and the last exactly Top. A
    // single band gets Bottom, which avoids a division by zero.
    for (std::int32_t i = 0; i < Bands; ++i) colours.push_back(MixColors(Bottom, Top, Bands > 1 ? double(i) / (Bands - 1) : 0));
    return colours;
}

}  // namespace qv
