/*
 * Turns the peak table into text items placed at the peaks. AddPeakLabels drives the rest: it
 * takes one height threshold and one base font for the whole table, filters the peaks one by one,
 * asks PeakLabelText for the string and then works out an anchor that allows for the size of the
 * turned text. Peaks are numbered from 1, and the table's count is capped at kMaxPeaks before it
 * bounds a loop.
 */
#include "graphics/PeakLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/RefCode.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr double kLabelDegToRad = 3.14159265358979323846 / 180.0;

// Fixed decimals with the display decimal separator.
std::string LabelFixed(double x, int decimals) {
    std::string s = FormatFixed(x, decimals);
    std::replace(s.begin(), s.end(), '.', DisplayDecimalSeparator());
    return s;
}

// Scan axes whose positions count as 2-theta angles; the d-spacing and sin^2 parts of a label are
// written only for these.
bool TwoThetaAxis(std::uint8_t axis) { return axis == 0 || axis == 1 || axis == 2 || axis == 11; }

// Highest peak height, floored at 0.00001 because PeakLabelText divides by it. An empty table or
// one without a positive height gives that floor.
float TableMaxHeight(const TPeakTable& peaks) {
    float max = 0;
    for (std::int32_t i = 1; i <= std::min(peaks.NOOFPEAKS, kMaxPeaks); ++i) max = std::max(max, peaks.PEAKHEIGHT[i]);
    return std::fabs(max) < 0.00001f ? 0.00001f : max;
}

}  // namespace

SceneFont PeakLabelFont(const TLabelFont& Font) {
    SceneFont font;
    font.Name = Font.Name;
    // Widened to 64 bits before the absolute value is taken, since the smallest 32-bit integer has
    // no positive counterpart.
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(Font.Height));
    font.PixelHeight = height > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(height, 1000)) : 16;
    const auto colour = static_cast<std::uint32_t>(Font.Color);
    font.Color = (colour & 0xFF000000u) == 0x80000000u ? 0 : static_cast<std::int32_t>(colour & 0xFFFFFFu);
    font.Bold = Font.Style[fsBold];
    font.Italic = Font.Style[fsItalic];
    font.Underline = Font.Style[fsUnderline];
    font.StrikeOut = Font.Style[fsStrikeOut];
    return font;
}

std::string PeakLabelText(const TPSLabelPeaks& s, const TPeakTable& p, std::int32_t i, const TOptional& o,
                          const TMeasurementParameter& scan, float MaxHeight, const PeakLabelPatterns& Patterns) {
    const auto has = [&s](int bit) { return s.LabelTypes.test(static_cast<std::size_t>(bit)); };
    const float pos = p.TWOTHETA[i];
    const bool angular = TwoThetaAxis(scan.SCANAXIS) && pos > 0;
    std::string t;
    // A peak whose H is 100 gets no index part, even when bit 0 is set.
    if (has(0) && p.H[i] != 100)
        t += IntToStr(p.H[i]) + " " + IntToStr(p.K[i]) + " " + IntToStr(p.L[i]) + "; ";
    if (has(1)) t += LabelFixed(pos, 3) + " [\xB0]; ";
    if (has(2) && angular) {
        float lambda = o.RADIATION;
        // The d-spacing needs the wavelength the peak belongs to. For 3 it is the mean weighted by
        // the intensity ratio: with a ratio of 0.5, RADIATION 1.5406 and KALPHA2 1.5444 it is
        // (0.7722 + 1.5406) / 1.5 = 1.54187.
        if (p.ALPHA2[i] == 2) lambda = o.KALPHA2;
        else if (p.ALPHA2[i] == 3) lambda = (o.KA2KA1RATIO * o.KALPHA2 + o.RADIATION) / (o.KA2KA1RATIO + 1);
        t += LabelFixed(TwoThetaToD(pos, lambda), 5) + " [A]; ";
    }
    if (has(3) && angular) {
        // The position is 2-theta, so it is halved first: 60 degrees gives sin(30) = 0.5 and the
        // text 0.25000.
        const double sine = std::sin(pos / 2 * kLabelDegToRad);
        t += LabelFixed(sine * sine, 5) + "; ";
    }
    if (has(4)) t += LabelFixed(p.PEAKHEIGHT[i], 4) + " [cts]; ";
    if (has(5) && scan.SCANSTEPTIME != 0) t += LabelFixed(p.PEAKHEIGHT[i] / scan.SCANSTEPTIME, 4) + " [cps]; ";
    if (has(6)) t += IntToStr(RoundToInt64(p.PEAKHEIGHT[i] * 100.0 / MaxHeight)) + " [%]; ";
    if (has(7)) t += "No. " + IntToStr(i) + "; ";
    // Reference code (bit 8) and the names of the accepted patterns (bits 11 to 16).
    constexpr int kNameBits[] = {11, 12, 13, 14, 15, 16};
    const bool names = std::any_of(std::begin(kNameBits), std::end(kNameBits), has);
    if ((has(8) || names) && p.INCLUDED[i] && Patterns.Explaining) {
        for (const std::int32_t number : Patterns.Explaining(i)) {
            if (has(8)) t += PDFNoToRefCode(number) + "; ";
            if (!names || !Patterns.Accepted) continue;
            for (const TAcceptedPattern& accepted : *Patterns.Accepted) {
                const TReferencePattern* pattern = accepted.Pattern.get();
                // The search goes on after a match, so two accepted patterns with the same number
                // both add their names.
                if (!pattern || pattern->GetPDFNumber() != number) continue;
                if (has(11)) t += pattern->GetCompoundName() + "; ";
                if (has(12)) t += pattern->GetMineralName() + "; ";
                if (has(13)) t += pattern->GetICSDName() + "; ";
                if (has(14)) t += pattern->GetChemicalFormula() + "; ";
                if (has(15)) t += pattern->GetEmpiricalFormula() + "; ";
                if (has(16)) t += pattern->GetSpaceGroup() + "; ";
            }
        }
    }
    if (has(9)) t += LabelFixed(p.FWHM[i], 3) + " [\xB0]; ";
    if (has(10)) t += s.LabelText + "; ";
    // Each part ends in "; ", so cutting two characters removes just the last separator. The size
    // test keeps an empty text from wrapping around.
    if (t.size() >= 2) t.resize(t.size() - 2);
    return Trim(t);
}

float PeakLabelThreshold(const TPSLabelPeaks& s, const TPeakTable& p, const TOptional& o) {
    const std::int32_t n = std::min(p.NOOFPEAKS, kMaxPeaks);
    if (s.RestrictionType == lrMostIntensePeaks && s.RestrictionValue >= 0 && n > 0) {
        std::vector<float> heights(p.PEAKHEIGHT.begin(), p.PEAKHEIGHT.begin() + n);  // peaks 1..n
        std::sort(heights.begin(), heights.end());
        // Heights are in ascending order: with n = 10 and a limit of 3, index 7 is the third
        // highest. A limit of 0 still yields the highest peak and one above n the lowest. Peaks
        // equal to the threshold pass too, so ties can exceed the limit.
        const std::int32_t index = std::clamp(n - s.RestrictionValue, 0, n - 1);
        return heights[static_cast<std::size_t>(index)];
    }
    if (s.RestrictionType == lrMinIntensityPercent) {
        // A limit of 5 with a maximum of 2000 gives a threshold of 100.
        const float max = o.SCALE ? p.PEAKHEIGHTMAX : TableMaxHeight(p);
        return static_cast<float>(s.RestrictionValue) * max / 100.0f;
    }
    // The first-peaks restriction also ends here, because AddPeakLabels applies it by counting.
    return 0;
}

void AddPeakLabels(Scene& scene, const TextMetrics& metrics, const TPSLabelPeaks& s, const TPeakTable& p,
                   const TOptional& o, const TMeasurementParameter& scan, std::int32_t W, std::int32_t H,
                   bool ToMetafile, const PeakLabelPatterns& Patterns) {
    if (p.NOOFPEAKS <= 0) return;
    const float maxHeight = TableMaxHeight(p);
    const float threshold = PeakLabelThreshold(s, p, o);
    SceneFont font = PeakLabelFont(s.Font);
    if (ToMetafile) font.PixelHeight = RoundToInt32(font.PixelHeight * 1.2);
    double angle = s.AlignmentAngle;
    // Settings above 100 are turned on by 160 degrees, so 270 becomes 430, which is the same
    // direction as 70. The vertical shift below still uses the sine of the unchanged setting.
    if (angle > 100) angle += 160;
    font.Angle = static_cast<float>(angle);
    const double sinAlpha = std::sin(angle * kLabelDegToRad);
    const double sinSet = std::sin(s.AlignmentAngle * kLabelDegToRad);
    const double top = H / 9.6;
    const std::int32_t halfLine = RoundToInt32(metrics.TextHeight(font) / 2.0);
    std::int32_t counted = 0;
    for (std::int32_t i = 1; i <= std::min(p.NOOFPEAKS, kMaxPeaks); ++i) {
        const float pos = p.TWOTHETA[i];
        if (!(pos > scan.STARTPOSITION && pos < scan.ENDPOSITION)) continue;
        const bool flag = p.INCLUDED[i] == s.LabelIncludedPeaks || p.INCLUDED[i] != s.LabelExcludedPeaks;
        if (!flag || p.PEAKHEIGHT[i] < threshold) continue;
        // Counted only after the window, inclusion and height tests, so peaks dropped there use up
        // no place, while one with an empty text does. A limit of -1 means no limit.
        if (s.RestrictionType == lrFirstPeaks && s.RestrictionValue != -1 && ++counted > s.RestrictionValue) break;
        const std::string text = PeakLabelText(s, p, i, o, scan, maxHeight, Patterns);
        if (text.empty()) continue;
        const std::int32_t x = ValueToPixel(pos, scan.STARTPOSITION, scan.ENDPOSITION, static_cast<float>(W / 9.1),
                                            static_cast<float>(W / 1.185));
        // The height is stored without background, so both are added to reach the peak's top on
        // the curve.
        const std::int32_t y0 =
            IntensityToPixelClipped(o.INTENSCALE, p.PEAKHEIGHT[i] + p.PEAKBACKGR[i],
                                    static_cast<float>(scan.IMINVISIBLE), static_cast<float>(scan.IMAXVISIBLE),
                                    static_cast<float>(top), static_cast<float>(H / 1.17),
                                    static_cast<float>(H / 1.33)) -
            halfLine;
        SceneFont labelFont = font;
        if (s.AutomaticColor) labelFont.Color = p.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR;
        const double w = metrics.TextWidth(text, labelFont), h = metrics.TextHeight(labelFont);
        // Raises the anchor by half the text's extent. With w = 80, h = 16 and a setting of 90,
        // the shift is 8 + 40 = 48 pixels upwards.
        std::int32_t y = y0 + s.AlignmentVertical - RoundToInt32(h / 2 + w / 2 * sinSet);
        // Keeps the label below the top of the plot. For H = 480 the top is 50; with a = 40 an
        // anchor at 70 would reach up to 30, so it moves down to 90.
        const std::int32_t a = std::max(RoundToInt32(w / 2 * std::fabs(sinAlpha)), static_cast<std::int32_t>(h));
        if (y - a < top) y = RoundToInt32(top) + a;
        scene.AddText(text, x + s.AlignmentHorizontal + RoundToInt32(h / 2 * sinAlpha), y, TextAnchor::BottomCentre,
                      labelFont, "peaklabel");
    }
}

}  // namespace qv
