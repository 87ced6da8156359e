// Draws the crystal-lattice pictures of the element-information window, one per lattice type, into
// the system-files folder:
//
//   quorvanta_make_lattice_pictures <output folder>
//
// Each picture shows one unit cell of its lattice in a parallel projection: the cell edges (the
// hidden ones fainter), the atoms on the lattice points as shaded spheres, the nearer drawn over
// the farther. The cells have the shapes that tell the lattice types apart: the cubic cells with
// their centring, the hexagonal prism of the close-packed metals with the three atoms inside, a
// rhombohedron with 70-degree angles, a tetragonal cell with c = 1.5 a, an orthorhombic cell with
// three different edges and a monoclinic cell with beta = 110 degrees.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "calculators/ElementData.h"

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }

constexpr double kDeg = std::numbers::pi / 180.0;

// A cell: its three edge vectors (Cartesian), the atoms in fractional coordinates, and the
// segments of its outline in fractional coordinates.
struct Cell {
    std::array<Vec, 3> Axes;
    std::vector<Vec> Atoms;
    std::vector<std::pair<Vec, Vec>> Edges;
};

std::vector<Vec> Corners() {
    std::vector<Vec> corners;
    for (int i = 0; i < 8; ++i) corners.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    return corners;
}

std::vector<std::pair<Vec, Vec>> BoxEdges() {
    std::vector<std::pair<Vec, Vec>> edges;
    const std::vector<Vec> c = Corners();
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) edges.emplace_back(c[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i | bit)]);
    return edges;
}

// Axes from the edge lengths and the angles alpha (b, c), beta (a, c), gamma (a, b).
std::array<Vec, 3> Axes(double a, double b, double c, double alpha, double beta, double gamma) {
    const double ca = std::cos(alpha * kDeg), cb = std::cos(beta * kDeg), cg = std::cos(gamma * kDeg),
                 sg = std::sin(gamma * kDeg);
    const Vec va{a, 0, 0};
    const Vec vb{b * cg, b * sg, 0};
    const double cx = c * cb, cy = c * (ca - cb * cg) / sg;
    const Vec vc{cx, cy, std::sqrt(std::max(0.0, c * c - cx * cx - cy * cy))};
    return {va, vb, vc};
}

Cell Box(std::array<Vec, 3> axes, std::vector<Vec> extra = {}) {
    Cell cell{axes, Corners(), BoxEdges()};
    cell.Atoms.insert(cell.Atoms.end(), extra.begin(), extra.end());
    return cell;
}

// The hexagonal prism of three cells: a hexagon of atoms with its centre at the bottom and the
// top, and the three atoms of the close packing half-way up.
Cell HexagonalPrism() {
    Cell cell;
    cell.Axes = {Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}};  // Cartesian already
    const double c = 1.63;
    std::vector<Vec> ring;
    for (int k = 0; k < 6; ++k) ring.push_back({std::cos(k * 60 * kDeg), std::sin(k * 60 * kDeg), 0});
    for (const double z : {0.0, c}) {
        for (const Vec& p : ring) cell.Atoms.push_back({p.x, p.y, z});
        cell.Atoms.push_back({0, 0, z});
        for (std::size_t k = 0; k < 6; ++k) {
            const Vec& p = ring[k];
            const Vec& q = ring[(k + 1) % 6];
            cell.Edges.emplace_back(Vec{p.x, p.y, z}, Vec{q.x, q.y, z});
        }
    }
    for (const Vec& p : ring) cell.Edges.emplace_back(Vec{p.x, p.y, 0}, Vec{p.x, p.y, c});
    for (const int k : {0, 2, 4}) {
        const Vec& p = ring[static_cast<std::size_t>(k)];
        const Vec& q = ring[static_cast<std::size_t>(k + 1)];
        cell.Atoms.push_back({(p.x + q.x) / 3, (p.y + q.y) / 3, c / 2});
    }
    return cell;
}

Cell CellOfCode(int code) {
    const auto cubic = Axes(1, 1, 1, 90, 90, 90);
    switch (code) {
    case 1: return Box(cubic, {{0.5, 0.5, 0}, {0.5, 0.5, 1}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {0, 0.5, 0.5}, {1, 0.5, 0.5}});
    case 2: return Box(cubic, {{0.5, 0.5, 0.5}});
    case 3: return Box(cubic);
    case 4: return HexagonalPrism();
    case 5: return Box(Axes(1, 1, 1, 70, 70, 70));
    case 6: return Box(Axes(1, 1, 1.5, 90, 90, 90));
    case 7: return Box(Axes(0.9, 1.25, 1.6, 90, 90, 90));
    default: return Box(Axes(1.1, 1.35, 1.2, 90, 110, 90));
    }
}

// The view: turned about the vertical axis, then tilted towards the viewer; depth grows away.
struct Projected {
    double x, y, depth;
};
Projected Project(Vec p) {
    const double turn = -28 * kDeg, tilt = 26 * kDeg;
    const double x1 = p.x * std::cos(turn) - p.y * std::sin(turn);
    const double y1 = p.x * std::sin(turn) + p.y * std::cos(turn);
    const double up = p.z * std::cos(tilt) + y1 * std::sin(tilt);
    const double depth = y1 * std::cos(tilt) - p.z * std::sin(tilt);
    return {x1, -up, depth};
}

QImage Draw(const Cell& cell, int width, int height) {
    const auto cartesian = [&cell](Vec f) {
        return f.x * cell.Axes[0] + f.y * cell.Axes[1] + f.z * cell.Axes[2];
    };
    // Fit the projected cell into the picture with a margin for the spheres.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, minD = 1e9, maxD = -1e9;
    for (const Vec& a : cell.Atoms) {
        const Projected p = Project(cartesian(a));
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minD = std::min(minD, p.depth), maxD = std::max(maxD, p.depth);
    }
    const double margin = 12;
    const double scale = std::min((width - 2 * margin) / (maxX - minX), (height - 2 * margin) / (maxY - minY));
    const double offX = (width - scale * (maxX - minX)) / 2 - scale * minX;
    const double offY = (height - scale * (maxY - minY)) / 2 - scale * minY;
    const auto screen = [&](Vec f) {
        const Projected p = Project(cartesian(f));
        return QPointF(offX + scale * p.x, offY + scale * p.y);
    };
    const double middleDepth = (minD + maxD) / 2;

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Edges: those whose middle lies behind the cell's middle are hidden and drawn faint.
    for (const auto& [from, to] : cell.Edges) {
        const Vec middle = 0.5 * (cartesian(from) + cartesian(to));
        const bool hidden = Project(middle).depth > middleDepth + 1e-9;
        QPen pen(hidden ? QColor(160, 160, 160) : QColor(40, 40, 40), hidden ? 1.0 : 1.4);
        if (hidden) pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(screen(from), screen(to));
    }
    // Atoms, the farthest first.
    std::vector<Vec> atoms = cell.Atoms;
    std::sort(atoms.begin(), atoms.end(),
              [&](const Vec& a, const Vec& b) { return Project(cartesian(a)).depth > Project(cartesian(b)).depth; });
    const double radius = std::max(4.0, std::min(width, height) / 16.0);
    painter.setPen(QPen(QColor(20, 40, 90), 0.8));
    for (const Vec& a : atoms) {
        const QPointF c = screen(a);
        QRadialGradient shade(c + QPointF(-radius / 3, -radius / 3), radius * 1.3);
        shade.setColorAt(0, QColor(235, 245, 255));
        shade.setColorAt(0.45, QColor(90, 140, 220));
        shade.setColorAt(1, QColor(25, 55, 130));
        painter.setBrush(shade);
        painter.drawEllipse(c, radius, radius);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (int code = 1; code <= 8; ++code) {
        const std::string name = folder + "/" + std::string(qv::CrystalStructurePicture(code));
        const std::string temporary = name + ".tmp";
        if (!Draw(CellOfCode(code), 140, 110).save(QString::fromStdString(temporary), "BMP") ||
            std::rename(temporary.c_str(), name.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], name.c_str());
            return 1;
        }
    }
    return 0;
}
