#pragma once
// The two small chart windows of a document: "R-values", which follows a profile fit cycle by
// cycle, and "Temperature Profile", the measurement temperature of each scan against the scan
// number. Both draw into the frame of the program's small charts, from (W / 9.1, H / 9.6) to
// (W / 1.049, H / 1.17) of a drawing W x H, in Arial black, as a Scene that the Qt layer paints.
#include <cstdint>
#include <string>
#include <vector>

#include "document/RValueSeries.h"
#include "graphics/Scene.h"

namespace qv {

// The step of the value-axis labels for a value range v: below 5 → 1, below 10 → 2, below 20 → 5,
// below 50 → 10, below 100 → 20, below 200 → 50, below 600 → 100, below 3000 → 500, below 5000 →
// 1000, below 40000 → 5000, below 100000 → 10000, below 500000 → 50000, otherwise 100000.
std::int32_t ChartScaleStep(double Range);

// Pixel height of the charts' Arial at Points on the screen (96 pixels per inch).
std::int32_t ChartFontPixels(double Points);

// The R-values chart of the samples (nothing but the white background without a sample):
// the sample axis, the value axis in percent up to the largest value stored, and the curves
// "Rexp." (red), "Rpr." (blue) and "Rwpr." (green) with their legend; each further value series
// whose first sample is above 0 as a red curve.
Scene BuildRValuesChart(const RValueSeries& Samples, std::int32_t W, std::int32_t H, const TextMetrics& Metrics);

// The temperatures of a document's scans, indexed by scan number from 0, and the title of the
// chart (the document window's caption).
class TemperatureProfileData {
public:
    // Stores a temperature, growing the array to Index + 1 when needed (new entries without a
    // temperature, kTemperatureNotGiven); a negative index is ignored.
    void SetTemperature(std::int32_t Index, float Temperature);
    const std::vector<float>& Temperatures() const { return temperatures_; }
    std::string Title;

private:
    std::vector<float> temperatures_;
};

// The temperature chart: nothing but the white background for fewer than two temperatures;
// otherwise the scan axis (labels 1 to n), the temperature axis from the lowest to the highest
// temperature (2 degrees either side when all are equal) and the curve, red segments with a
// blue 6 x 6 square at each point. A scan without a temperature (TemperatureGiven) keeps its
// place on the scan axis but has no point, and no segment crosses it. FontPixels: 10 pt on the screen, 12 pt for copying and
// printing.
Scene BuildTemperatureChart(const std::vector<float>& Temperatures, std::int32_t W, std::int32_t H,
                            std::int32_t FontPixels, const TextMetrics& Metrics);

// The drawing size used for copying and printing: W = screen width / 1024 * 1050, H = screen
// height / 768 * 770.
std::int32_t TemperaturePrintWidth(std::int32_t ScreenWidth);
std::int32_t TemperaturePrintHeight(std::int32_t ScreenHeight);

}  // namespace qv
