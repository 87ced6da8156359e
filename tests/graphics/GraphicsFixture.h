#pragma once
// Small documents and a text measurer of fixed sizes for the graphics tests.
#include <cmath>
#include <string>

#include "core/MeasurementParameter.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "document/Document.h"
#include "graphics/Scene.h"

namespace qv::test {

// Every character 6 pixels wide, every line 12 pixels high.
class FixedMetrics : public TextMetrics {
public:
    std::int32_t TextWidth(const std::string& text, const SceneFont&) const override {
        return static_cast<std::int32_t>(6 * text.size());
    }
    std::int32_t TextHeight(const SceneFont&) const override { return 12; }
    std::int32_t TextAscent(const SceneFont&) const override { return 9; }
};

// A scan from start to end in steps of step; counts from f(position).
template <class F>
TMeasurementParameter MakeScan(float start, float step, int n, F counts) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.STARTPOSITION = scan.STARTPOSITIONORG = start;
    scan.STEP = step;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = start + step * static_cast<float>(n - 1);
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
    scan.SCANSTEPTIME = 2;
    scan.SCANAXIS = 0;
    scan.IMINORG = 1 << 30;
    scan.IMAXORG = -(1 << 30);
    for (int i = 0; i < n; ++i) {
        const int c = counts(start + step * static_cast<float>(i));
        scan.IOBS.push_back(c);
        scan.IMINORG = std::min(scan.IMINORG, c);
        scan.IMAXORG = std::max(scan.IMAXORG, c);
    }
    scan.IMIN = scan.IMINORG;
    scan.IMAX = scan.IMAXORG;
    return scan;
}

// Options for drawing: linear counts in degrees 2-theta, Cu K-alpha1, distinct colours.
inline void DrawingOptions(TOptional& o) {
    o.INTENSCALE = 1;
    o.INTENUNITS = false;
    o.ANGLESCALE = 2;
    o.RADIATION = 1.540598f;
    o.KALPHA2 = 1.544426f;
    o.KA2KA1RATIO = 0.5f;
    o.BORDERWIDTH = 1;
    o.TICKWIDTH = 1;
    o.HISTOWIDTH = 1;
    o.SCANLINEWIDTH = 1;
    o.LINE = true;
    o.CUTINTENSITY = false;
    o.SCALE = false;
    o.HELPGRID = false;
    o.PEAKDISPLAY = 0;
    o.STICKSBARS = false;
    o.SHOWLEGEND = false;
    o.HIDEPROF = false;
    o.HIDEBACKGROUND = false;
    o.RESIDUEDISPLAY = 0;
    o.BACKCOLOR = 0xFFFFFF;
    o.GRAFBACKCOLOR = 0xF0F0F0;
    o.BORDERCOLOR = 0x000000;
    o.INPEAKSCOLOR = 0x0000FF;
    o.EXPEAKSCOLOR = 0x00FF00;
    o.BFONTHEIGHT = -12;
}

}  // namespace qv::test
