#pragma once
// The quality check of a peak list found on CORUNDUM.RD against the calculated corundum lines of
// the reference set (phase P0001 of patterns.tsv), with the instrument's zero and cell offset
// fitted first. Shared by the engine test and the treatment tests of the Default batch.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DocumentRecords.h"

namespace qv::test {

struct Line {
    double d = 0;
    double intensity = 0;
};

inline std::vector<Line> CorundumLines() {
    std::ifstream in(std::string(QV_SHARED_REFDATA_DIR) + "/patterns.tsv");
    std::vector<Line> lines;
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        std::string phase, d, intensity;
        std::getline(fields, phase, '\t');
        std::getline(fields, d, '\t');
        std::getline(fields, intensity, '\t');
        if (phase == "P0001") lines.push_back({std::stod(d), std::stod(intensity)});
    }
    return lines;
}

inline double TwoTheta(double d, double lambda) { return 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / 3.14159265358979323846; }

struct Quality {
    int lines = 0;  // reference lines that must be found
    int found = 0;  // of those, found within 0.05 degrees
    int peaks = 0;  // peaks reported
    int noise = 0;  // reported peaks that the reference does not explain
};

// Against the calculated corundum lines above 2 % that no other line approaches within 0.25°.
// The measured lines lie 0.04° below the calculated ones at low angles and up to 0.13° above them
// at 150° (the instrument's zero error and a cell a few parts in 10^4 smaller than the literature
// cell); a zero shift and a cell scale (delta 2theta = zero + 2 tan(theta) * strain) are therefore
// fitted by least squares to the lines above 5 % found within 0.2° first, and every line is
// compared at its corrected position.
// A reported peak is noise when it lies within 0.1° of no corrected Kα1 or Kα2 line position.
inline Quality AgainstCorundum(double ScanStart, double ScanEnd, const TDynamicPeaksInfoarray& peaks, double& zero,
                               double& strain) {
    constexpr double kAlpha1 = 1.540598;
    constexpr double kAlpha2 = 1.544426;
    const std::vector<Line> lines = CorundumLines();
    EXPECT_GT(lines.size(), 40u);
    const auto nearest = [&](double x) {
        double best = 1e9;
        for (const TPeaksInfo& p : peaks)
            if (std::fabs(p.Position - x) < std::fabs(best - x)) best = p.Position;
        return best;
    };
    const auto lever = [](double x) { return 2.0 * std::tan(x / 2.0 * 3.14159265358979323846 / 180.0) * 180.0 / 3.14159265358979323846; };
    double s0 = 0, s1 = 0, s11 = 0, sy = 0, s1y = 0;
    for (const Line& line : lines) {
        const double x = TwoTheta(line.d, kAlpha1);
        if (line.intensity < 5.0 || x > ScanEnd) continue;
        const double dx = nearest(x) - x;
        if (std::fabs(dx) > 0.2) continue;
        const double t = lever(x);
        s0 += 1;
        s1 += t;
        s11 += t * t;
        sy += dx;
        s1y += t * dx;
    }
    const double det = s0 * s11 - s1 * s1;
    zero = det > 0 ? (sy * s11 - s1 * s1y) / det : 0;
    strain = det > 0 ? (s0 * s1y - s1 * sy) / det : 0;
    const auto corrected = [&](double d, double lambda) {
        const double x = TwoTheta(d, lambda);
        return x + zero + strain * lever(x);
    };
    Quality q;
    q.peaks = static_cast<int>(peaks.size());
    for (const Line& line : lines) {
        const double x = corrected(line.d, kAlpha1);
        if (line.intensity < 2.0 || x < ScanStart + 0.5 || x > ScanEnd - 0.5) continue;
        bool resolved = true;
        for (const Line& other : lines)
            if (&other != &line && std::fabs(TwoTheta(other.d, kAlpha1) - TwoTheta(line.d, kAlpha1)) < 0.25)
                resolved = false;
        if (!resolved) continue;
        ++q.lines;
        if (std::fabs(nearest(x) - x) <= 0.05)
            ++q.found;
        else
            std::printf("missed line %.3f (%.1f %%)\n", x, line.intensity);
    }
    for (const TPeaksInfo& p : peaks) {
        bool explained = false;
        for (const Line& line : lines)
            explained = explained || std::fabs(p.Position - corrected(line.d, kAlpha1)) <= 0.1 ||
                        std::fabs(p.Position - corrected(line.d, kAlpha2)) <= 0.1;
        if (!explained) {
            ++q.noise;
            std::printf("noise peak %.3f h %.1f sig %.2f\n", p.Position, p.Height, p.Significance);
        }
    }
    return q;
}

}  // namespace qv::test
