#pragma once
// The multi-scan views over the common window MultiXStart..MultiXEnd: the 2D view (every visible
// scan in a strip of its own with its own intensity axis), the 3D view (the scans one behind the
// other in an open box in oblique projection, optionally filled down to the floor with colours
// that change with depth) and the compare view (the 3D painter without depth and filling, the
// scans on top of each other, with the reference sticks and the peaks). Curves are decimated per
// pixel column as in the analyze view.
#include <cstdint>

#include "document/Document.h"
#include "graphics/AnalyzeView.h"
#include "graphics/Scene.h"

namespace qv {

// Lays out the 2D view. False, with nothing drawn, when fewer than two scans are visible (the
// caller shows the analyze view instead).
bool Build2DView(Scene& scene, const TextMetrics& metrics, Document& doc, const AnalyzeViewRequest& request);

// Lays out the 3D view, or the compare view when the document's main view is the compare view.
// The compare view draws with 3DBOX, 3DXV, 3DYV and 3DSOLID off and gives them back afterwards,
// also when drawing fails. False, with nothing drawn, when fewer than two scans are visible.
bool Build3DView(Scene& scene, const TextMetrics& metrics, Document& doc, const AnalyzeViewRequest& request);

// The common intensity range of the visible scans from their IMIN3D/IMAX3D (MultiYLow/High, the
// largest counts per second and its step time, and the shown range 0..maximum).
void UpdateCommonIntensityRange(Document& doc);

// The fill colour of the scan drawn j-th from the front (0-based) of n in the 3D view, for
// D3FILLCOLORCHANGE 0, 3 (the scan's own FillColor) and 4 (the red-green-blue ramp); modes 1 and
// 2 step a running colour and are given by DepthCueColor.
std::int32_t RampFillColor(const TOptional& Options, std::int32_t j, std::int32_t n, std::int32_t FillColor);
// The running colour of modes 1 (darker) and 2 (lighter) after one more step of m per byte.
std::int32_t DepthCueColor(std::int32_t Color, std::int32_t m, bool Darker);
// The colour step of modes 1 and 2: Round(255 / (n - 1) * 3DDEPTHCUEING).
std::int32_t DepthCueStep(std::int32_t n, float Cueing);

}  // namespace qv
