#pragma once
// Contour lines and filled zones of a surface given on a regular grid, and the grid reduced to
// the resolution it is drawn at.
//
// Contour lines: marching squares, the two-dimensional form of marching cubes (W. E. Lorensen,
// H. E. Cline, "Marching cubes: a high resolution 3D surface construction algorithm", Computer
// Graphics 21(4) (1987) 163). Each grid cell is classified by which of its four corners lie at or
// above the level; the line crosses the cell's edges where linear interpolation along the edge
// meets the level. The two ambiguous (saddle) cases are resolved with the asymptotic decider of
// G. M. Nielson and B. Hamann ("The asymptotic decider", Proc. IEEE Visualization '91, 83): the
// value of the bilinear surface at its saddle point decides whether the corners above the level
// are joined.
//
// Filled zones: the cell, as the polygon of its four corners with their values, is clipped to the
// band lo <= z <= hi with the re-entrant polygon clipper of I. E. Sutherland and G. W. Hodgman
// (Comm. ACM 17(1) (1974) 32), the band limits taking the place of the clip planes. Along every
// edge the clipper interpolates linearly as marching squares does, so that zones and lines meet.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Grid coordinates: x is the column, y the row, both from 0.
struct IsoPoint {
    double x = 0, y = 0, z = 0;
};
struct IsoSegment {
    IsoPoint a, b;
};

// A grid of Columns x Rows values, row by row.
struct IsoGridData {
    std::int32_t Columns = 0, Rows = 0;
    std::vector<double> Z;
    double At(std::int32_t Column, std::int32_t Row) const {
        return Z[static_cast<std::size_t>(Row) * static_cast<std::size_t>(Columns) + static_cast<std::size_t>(Column)];
    }
};

// The segments of the contour at Level in one cell, its corners in the order (c, r), (c+1, r),
// (c+1, r+1), (c, r+1); appended to Out.
void CellSegments(const IsoPoint (&Corners)[4], double Level, std::vector<IsoSegment>& Out);
// The segments of the contour at Level over the whole grid, appended to Out.
void ContourSegments(const IsoGridData& Grid, double Level, std::vector<IsoSegment>& Out);

// The part of the polygon Poly (vertices with values) where Lo <= z <= Hi, or empty.
std::vector<IsoPoint> ClipToBand(const std::vector<IsoPoint>& Poly, double Lo, double Hi);

// Levels between Lo and Hi that cut it into Bands equal zones (Bands - 1 levels).
std::vector<double> ContourLevels(double Lo, double Hi, std::int32_t Bands);
// The zone (0 .. Levels.size()) of a value: the number of levels at or below it.
std::int32_t ZoneOf(double Z, const std::vector<double>& Levels);

// The columns First .. Last of Grid reduced to at most MaxColumns (and its rows to at most
// MaxRows): each new cell takes the largest value of the cells it covers, so that no peak is
// lost. ColumnOf receives, for each new column, the old column (fractional: the middle of the
// ones it covers); RowOf the same for the rows.
IsoGridData ReduceGrid(const IsoGridData& Grid, std::int32_t First, std::int32_t Last, std::int32_t MaxColumns,
                       std::int32_t MaxRows, std::vector<double>& ColumnOf, std::vector<double>& RowOf);

// Contour styles: one colour per zone from the lowest up, used for the zones and, with the style
// file loaded, for the contour lines too. The file is text: one zone per line as three numbers
// red, green and blue (0..255); empty lines and lines starting with "#" are skipped. Raises an
// Exception when the file cannot be read or holds fewer than 2 or more than 64 zones or a bad line.
std::vector<std::int32_t> ReadContourStyles(const std::string& FileName);
// The chart's own styles: Bands zones shading from Bottom to Top.
std::vector<std::int32_t> DefaultContourStyles(std::int32_t Bottom, std::int32_t Top, std::int32_t Bands);
// The colour a of weight 1 - t mixed with b of weight t.
std::int32_t MixColors(std::int32_t a, std::int32_t b, double t);

}  // namespace qv
