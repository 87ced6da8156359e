/*
 * Turns a document's peak list, reference pattern lines and residue curve into stick and curve
 * strips in a Scene. Each entry point sets the scene area, draws the frame and divides its height,
 * then passes a Window to the stick and curve helpers. The position range lives in the document's
 * SearchParameter as TMIN and TMAX: BuildPatternView uses and clamps it as it stands, while the
 * second-graphics builders first let PatternWindowFromMainView overwrite it from the main view.
 * Drawing therefore changes the document, and the range has to be settled before a Window is made
 * from it.
 */
#include "graphics/PatternViews.h"

#include <algorithm>
#include <cmath>

#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "graphics/AnalyzeView.h"
#include "graphics/PlotAxes.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// The legend of an accepted pattern from the PATVIEWTEXTS columns: " text1; text2".
std::string PatternLegend(const TAcceptedPattern& p, const TOptional& o) {
    std::string legend;
    for (EnmPatternListEntry column : o.PATVIEWTEXTS) {
        const std::string text = Trim(GetPatternLabelText(p, column));
        if (!text.empty()) legend += "; " + text;
    }
    // Each text was added with "; " before it, so erasing one character removes the leading
    // semicolon and keeps the space, which sets the legend off from the frame. With no texts the
    // result stays empty, and callers test for that.
    if (!legend.empty()) legend.erase(0, 1);
    return legend;
}

// Maps positions Min..Max linearly onto the pixels from Left over Extent. Both ends are excluded
// by Inside, so in a window of 10 to 70 a line at exactly 10 or 70 is not drawn.
struct Window {
    float Min = 0, Max = 0;
    double Left = 0, Extent = 0;
    std::int32_t X(double p) const {
        return ValueToPixel(static_cast<float>(p), Min, Max, static_cast<float>(Left), static_cast<float>(Extent));
    }
    bool Inside(double p) const { return p > Min && p < Max; }
};

// The peak sticks of the pattern strips: from the baseline up by the peak height against the
// largest height r; a peak on the column of the previous one is drawn again only when higher.
void AddPeakSticks(Scene& scene, const Document& doc, const Window& w, double top, double base, double height) {
    const TOptional& o = doc.Options;
    const TPeakTable& p = *doc.PeakTable;
    const std::int32_t n = std::min(p.NOOFPEAKS, kMaxPeaks);
    // The peak arrays are read from index 1. With SCALE only peaks inside the window set the full
    // height, so zooming in on weak peaks stretches them; without it the strongest peak of the
    // whole list sets it and heights don't change with the window.
    double r = 0;
    for (std::int32_t i = 1; i <= n; ++i)
        if (!o.SCALE || w.Inside(p.TWOTHETA[i])) r = std::max(r, static_cast<double>(p.PEAKHEIGHT[i]));
    bool havePrevious = false;
    std::int32_t previousX = 0, previousY = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!w.Inside(p.TWOTHETA[i])) continue;
        const std::int32_t y = IntensityToPixelClipped(o.INTENSCALE, std::max(p.PEAKHEIGHT[i], 0.0f), 0,
                                                       static_cast<float>(r), static_cast<float>(top),
                                                       static_cast<float>(base), static_cast<float>(height));
        const std::int32_t x = w.X(p.TWOTHETA[i]);
        // Pixel rows grow downwards, so a smaller y is a higher stick. The comparison is with the
        // peak just before, whether that one was drawn or skipped: rows 50, 80, 60 in one column
        // draw the first, skip the second and draw the third.
        const bool skip = havePrevious && x == previousX && !(y < previousY);
        havePrevious = true, previousX = x, previousY = y;
        if (skip) continue;
        scene.AddLine(x, RoundToInt32(base), x, y,
                      MakePen(p.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, o.HISTOWIDTH,
                              p.ALPHA2[i] == 2 ? kPenDot : kPenSolid),
                      "peakstick");
    }
}

// One pattern's sticks scaled to its strongest line (inside the window with SCALE).
void AddScaledPatternSticks(Scene& scene, const Document& doc, const TAcceptedPattern& entry, const Window& w,
                            double base, double height) {
    const TOptional& o = doc.Options;
    const TReferencePattern& pat = *entry.Pattern;
    // The stored d value becomes an angle for the current radiation, and the entry's displacement
    // is added afterwards. The window test and the drawing both use this shifted position, so the
    // line that sets the scale and the lines shown are chosen alike.
    const auto position = [&](std::int32_t i) { return DToTwoTheta(pat.GetDValue(i), o.RADIATION) + entry.Displacement; };
    double m = 0;
    for (std::int32_t i = 0; i < pat.GetNoOfLines(); ++i) {
        // Lines with d of 0.1 or less are left out here and again in the drawing loop, so a line
        // that is never drawn can't shrink the others by setting the maximum.
        if (pat.GetDValue(i) <= 0.1f) continue;
        if (!o.SCALE || w.Inside(position(i))) m = std::max(m, static_cast<double>(pat.GetIntensity(i)));
    }
    const ScenePen pen = MakePen(entry.LINECOLOR, o.MATCHWIDTH);
    for (std::int32_t i = 0; i < pat.GetNoOfLines(); ++i) {
        if (pat.GetDValue(i) <= 0.1f) continue;
        const double p = position(i);
        // Lines outside are passed over rather than ending the loop, so this helper doesn't depend
        // on the order of the pattern's lines.
        if (!w.Inside(p)) continue;
        const std::int32_t x = w.X(p);
        const std::int32_t y = IntensityToPixelClipped(
            o.INTENSCALE, static_cast<float>(std::max<std::int32_t>(0, pat.GetIntensity(i))), 0, static_cast<float>(m),
            static_cast<float>(base - height), static_cast<float>(base), static_cast<float>(height));
        scene.AddLine(x, RoundToInt32(base), x, y, pen, "patternstick");
    }
}

// The strips of the pattern view on W x H: frame, separators, peak strip and pattern strips.
void AddPatternViewStrips(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& r,
                          const SceneFont& font) {
    const std::int32_t Wi = r.W, Hi = r.H;
    const TOptional& o = doc.Options;
    const double W = Wi, H = Hi;
    const TSearchParameter& sp = doc.SearchParameter;
    const std::int32_t n = GetNoOfVisiblePatterns(sp);
    // One strip for the peak list plus one for each visible pattern. The divisor 1.33 makes them
    // fill the frame from H/9.6 to H/1.17. For H = 600 and n = 2, h is 150.4 and the separators,
    // counted from the bottom, fall on rows 362 and 212.
    const double h = H / 1.33 / (n + 1);
    const std::int32_t left = RoundToInt32(W / 9.1), right = RoundToInt32(W / 1.049);
    for (std::int32_t g = 1; g <= n; ++g) {
        const std::int32_t y = RoundToInt32(H / 1.17 - g * h);
        scene.AddLine(left, y, right, y, MakePen(o.BORDERCOLOR, 1), "separator");
    }
    const Window w{sp.TMIN, sp.TMAX, W / 9.1, W / 1.185};
    // Baseline of strip k, counted from the top with the peak list as 0. It lies one pixel above
    // the strip's lower edge, two for the last strip because the frame border is there. With H =
    // 600 and n = 2 the baselines are 211.9, 362.3 and 511.6 before rounding.
    const auto bottomOf = [&](std::int32_t k) { return H / 9.6 + (k + 1) * h - (k == n ? 2 : 1); };
    // A strip lower than a line of text shows its sticks without its title or legend, which would
    // reach over the strips below it.
    const bool lettered = h >= metrics.TextHeight(font);
    // The peak strip.
    {
        const double b = bottomOf(0);
        if (lettered) scene.AddText(" Peak List", left, RoundToInt32(b - h), TextAnchor::TopLeft, font, "striptitle");
        AddPeakSticks(scene, doc, w, H / 9.6, b, h);
    }
    std::int32_t k = 0;
    for (std::size_t i = 0; i < sp.Patterns.size(); ++i) {
        const TAcceptedPattern& entry = sp.Patterns[i];
        // Hidden patterns take no strip, so k counts visible entries only. The grid row below
        // comes from i instead and counts hidden entries too; the two must not be swapped.
        if (!entry.VISIBLE) continue;
        ++k;
        const double b = bottomOf(k);
        // A pattern selected in the pattern grid (row i + 1): a green stroke right of the plot
        // area at the bottom of its strip, on the screen only.
        const auto row = static_cast<std::int32_t>(i) + 1;
        if (!r.ToMetafile && row >= r.SelectedPatternFirst && row <= r.SelectedPatternLast)
            scene.AddLine(right + 4, RoundToInt32(b), Wi, RoundToInt32(b), MakePen(0x00FF00, 2), "selectedpattern");
        if (o.SHOWCARDNR && lettered) {
            const std::string legend = PatternLegend(entry, o);
            SceneFont f = font;
            if (o.PATVIEWTEXTLINECOL) f.Color = entry.LINECOLOR;
            // Inside the frame, clear of its border on the right.
            const std::int32_t room = right - left - o.BORDERWIDTH - 2;
            if (!legend.empty())
                scene.AddText(LegendWithin(legend, room, metrics, f), left, RoundToInt32(b - h),
                              TextAnchor::TopLeft, f, "legend");
        }
        // A visible entry without a loaded pattern keeps its strip, and its legend if shown, so
        // the strips after it stay in step with the separators.
        if (entry.Pattern) AddScaledPatternSticks(scene, doc, entry, w, b, h);
    }
}

// Limits the range in the document itself, so later readers see the clamped values: 0.5 to 200
// becomes 1 to 179. It has to run before the axis and the Window take their copies, or the two
// could disagree.
void ClampPatternWindow(TSearchParameter& sp) {
    sp.TMIN = std::max(sp.TMIN, 1.0f);
    sp.TMAX = std::min(sp.TMAX, 179.0f);
}

}  // namespace

bool BuildPatternView(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& r) {
    const TOptional& o = doc.Options;
    // Returns before the scene is touched, so on false the caller's scene is unchanged.
    // BuildSecondPatternView differs: it sets the area first and returns false with an empty
    // background.
    if (GetNoOfVisiblePatterns(doc.SearchParameter) == 0) return false;
    const double W = r.W, H = r.H;
    scene.SetArea(r.W, r.H, o.BACKCOLOR, r.ToMetafile);
    const TRect box{RoundToInt32(W / 9.1), RoundToInt32(H / 9.6), RoundToInt32(W / 1.049), RoundToInt32(H / 1.17)};
    scene.AddRect(box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH), Solid(o.GRAFBACKCOLOR), "plotarea");
    ClampPatternWindow(doc.SearchParameter);
    XAxisContext x;
    x.W = r.W, x.H = r.H, x.Start = doc.SearchParameter.TMIN, x.End = doc.SearchParameter.TMAX;
    x.ScanAxis = 0;
    x.DrawingMode = kViewPattern;
    x.ToMetafile = r.ToMetafile;
    DrawXAxis(scene, metrics, o, x);
    AddPatternViewStrips(scene, metrics, doc, r, DocumentFont(o, r.ToMetafile));
    AddDocumentLettering(scene, doc, r.W, r.H, r.ToMetafile);
    return true;
}

// Copies the main view's position range into the search parameters so that the second graphics
// line up with the main view. The pattern view already works on that range, and so it is kept; it
// is also kept for an analyze view without scan data. False means the main view offers no range to
// follow, and then nothing is changed.
bool PatternWindowFromMainView(Document& doc) {
    TSearchParameter& sp = doc.SearchParameter;
    switch (doc.Views.MainView) {
        case kViewAnalyze:
            if (doc.HasScanData()) sp.TMIN = doc.Scans[0].STARTPOSITION, sp.TMAX = doc.Scans[0].ENDPOSITION;
            return true;
        case kView2D:
        case kViewCompare: sp.TMIN = doc.MultiXStart, sp.TMAX = doc.MultiXEnd; return true;
        case kViewPattern: return true;
        default: return false;
    }
}

bool BuildSecondPatternView(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& r) {
    const TOptional& o = doc.Options;
    scene.SetArea(r.W, r.H, o.BACKCOLOR, r.ToMetafile);
    if (GetNoOfVisiblePatterns(doc.SearchParameter) == 0) return false;
    const double W = r.W, H = r.H;
    const TRect box{RoundToInt32(W / 9.1), RoundToInt32(H / 9.6), RoundToInt32(W / 1.049), RoundToInt32(H / 1.17)};
    scene.AddRect(box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH), Solid(o.GRAFBACKCOLOR), "plotarea");
    // Without a range to follow the framed, empty plot area still counts as drawn, so the result
    // is true. No X axis or document lettering is added in this view.
    if (!PatternWindowFromMainView(doc)) return true;
    ClampPatternWindow(doc.SearchParameter);
    AddPatternViewStrips(scene, metrics, doc, r, DocumentFont(o, r.ToMetafile));
    return true;
}

namespace {

// The residue (minus the background when there is one) of the working scan inside a strip.
void AddResidueCurve(Scene& scene, const Document& doc, const Window& w, double top, double bottom, double height,
                     double min, double max) {
    const TOptional& o = doc.Options;
    const TMeasurementParameter& s = doc.Scans[0];
    // Works on a copy so that subtracting the background leaves the scan's residue as it was.
    // Points past the end of a shorter background keep their raw value. A residue of 120 over a
    // background of 45 is plotted as 75.
    std::vector<std::int32_t> values = s.IRESIDUAL;
    if (!s.IBACKGR.empty())
        for (std::size_t i = 0; i < values.size() && i < s.IBACKGR.size(); ++i) values[i] -= s.IBACKGR[i];
    PlotFrame f;
    f.Left = w.Left, f.XExtent = w.Extent, f.Top = top, f.Bottom = bottom, f.YExtent = height;
    std::vector<ScenePoint> points =
        CountCurvePoints(values, s.STARTPOSITIONORG, s.STEP, w.Min, w.Max, f, o.INTENSCALE,
                         static_cast<std::int32_t>(min), static_cast<std::int32_t>(max), true);
    // Holds the curve inside its strip: values above the range stop at the strip's top instead of
    // running into the strip above, and low ones may go at most two pixels below the baseline.
    const std::int32_t yTop = RoundToInt32(top), yBottom = RoundToInt32(bottom) + 2;
    for (ScenePoint& p : points) p.Y = std::clamp(p.Y, yTop, yBottom);
    if (!points.empty())
        scene.AddPolyline(std::move(points), MakePen(o.RESIDUALCOLOR, o.SCANLINEWIDTH, o.IRESIDLINESTYLE), "residue");
}

// Reads the first scan directly, so the document must hold at least one. The residue needs both
// data and a display mode that includes the additional graphics.
bool ResidueShown(const Document& doc) {
    const std::uint8_t d = doc.Options.RESIDUEDISPLAY;
    return !doc.Scans[0].IRESIDUAL.empty() && (d == rdAdditionalGraphics || d == rdBoth);
}

// Names what the shared residue and peak strip contains. An empty result means neither is present,
// and callers then add no title.
std::string ResidueTitle(const Document& doc) {
    const bool residue = ResidueShown(doc), peaks = doc.HasPeaks();
    if (residue && peaks) return " Residue + Peak List";
    if (residue) return " Residue";
    if (peaks) return " Peak List";
    return {};
}

// Full-height sticks of a pattern between base and top, strictly inside the window; the loop ends
// after the first line beyond it.
void AddFullSticks(Scene& scene, const Document& doc, const TReferencePattern& pat, double shift, std::int32_t color,
                   const Window& w, double base, double top, const char* role) {
    const ScenePen pen = MakePen(color, doc.Options.MATCHWIDTH);
    for (std::int32_t i = 0; i < pat.GetNoOfLines(); ++i) {
        const float d = pat.GetDValue(i);
        if (d <= 0.1f) continue;
        const double p = DToTwoTheta(d, doc.Options.RADIATION) + shift;
        // Ending here relies on the lines being ordered by falling d, that is by rising angle; a
        // line out of order after this point would be lost. A line exactly at the maximum doesn't
        // end the loop but fails the strict test below.
        if (p > w.Max) break;
        if (!w.Inside(p)) continue;
        const std::int32_t x = w.X(p);
        scene.AddLine(x, RoundToInt32(base), x, RoundToInt32(top), pen, role);
    }
}

void AddPeakPositionSticks(Scene& scene, const Document& doc, const Window& w, double base, double top) {
    const TOptional& o = doc.Options;
    const TPeakTable& p = *doc.PeakTable;
    bool havePrevious = false;
    std::int32_t previousX = 0;
    for (std::int32_t i = 1; i <= std::min(p.NOOFPEAKS, kMaxPeaks); ++i) {
        if (!w.Inside(p.TWOTHETA[i])) continue;
        const std::int32_t x = w.X(p.TWOTHETA[i]);
        // These sticks all have the same height, so a second peak in a column would only cover the
        // first. The first peak of a column therefore decides its colour and line style.
        if (havePrevious && x == previousX) continue;
        havePrevious = true, previousX = x;
        scene.AddLine(x, RoundToInt32(base), x, RoundToInt32(top),
                      MakePen(p.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, o.HISTOWIDTH,
                              p.ALPHA2[i] == 2 ? kPenDot : kPenSolid),
                      "peakstick");
    }
}

// Looks up a 0-based row. Null comes back for a row outside the list and for a candidate without a
// pattern, so callers may use the Pattern of a non-null result without a further test.
const TCandidate* SelectedCandidate(const Document& doc, std::int32_t row) {
    if (row < 0 || row >= doc.Candidates.GetNoOfCandidates()) return nullptr;
    const TCandidate& c = doc.Candidates.Items(row);
    return c.Pattern ? &c : nullptr;
}

}  // namespace

bool BuildSecondPatternStrips(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& r,
                              bool AllInOne) {
    const TOptional& o = doc.Options;
    scene.SetArea(r.W, r.H, o.BACKCOLOR, r.ToMetafile);
    const std::int32_t visible = GetNoOfVisiblePatterns(doc.SearchParameter);
    if (!PatternWindowFromMainView(doc)) return false;
    // Needs something to show, except for a metafile, which gets its frame regardless. By now the
    // area is set and the window already taken from the main view, so a false result still leaves
    // both changed.
    if (!(ResidueShown(doc) || visible > 0 || doc.CandidateListNotEmpty() || r.ToMetafile)) return false;
    const double W = r.W, H = r.H;
    const PlotFrame f = SecondPlotFrame(r.W, r.H);
    const double T = H / 9.6, P = H / 1.26792452, bottom = H / 1.12;
    scene.AddRect(f.Box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH), Solid(o.GRAFBACKCOLOR), "secondframe");
    const std::int32_t c = doc.CandidateListNotEmpty() && o.SHOWSELCANDIDATE ? 1 : 0;
    // From the top: the selected candidate if enabled, the residue with the peak list, then either
    // one strip shared by all accepted patterns or one for each visible pattern.
    const std::int32_t n = AllInOne ? c + 2 : c + 1 + visible;
    const double S = P / n;
    const std::int32_t left = RoundToInt32(W / 9.1), right = RoundToInt32(W / 1.049);
    for (std::int32_t k = 1; k <= n - 1; ++k) {
        // T + P equals bottom, so dividers counted from below meet strip tops counted from above.
        // With H = 600 and n = 4, S is 118.3 and the dividers fall on rows 417, 299 and 181, the
        // last being the top of strip 1 (62.5 + 118.3).
        const std::int32_t y = RoundToInt32(bottom - k * S);
        scene.AddLine(left, y, right, y, MakePen(o.BORDERCOLOR, 1), "divider");
    }
    const SceneFont font = DocumentFont(o, r.ToMetafile);
    // A strip lower than a line of text shows its sticks without its title or legend, which would
    // reach over the strips below it.
    const bool lettered = S >= metrics.TextHeight(font);
    const Window w{doc.SearchParameter.TMIN, doc.SearchParameter.TMAX, W / 9.1, W / 1.185};
    // Strip t from the top: top edge and baseline.
    const auto topOf = [&](std::int32_t t) { return T + t * S; };
    // Baseline of strip t, found from the divider below it. With separate strips the sticks stop
    // one pixel short of the divider; with the shared strip they stand on it. The last strip ends
    // two pixels above the frame bottom in both modes.
    const auto baseOf = [&](std::int32_t t) {
        const double divider = bottom - (n - 1 - t) * S;
        if (!AllInOne) return divider - (t == n - 1 ? 2 : 1);
        return t == n - 1 ? bottom - 2 : divider;
    };
    std::int32_t t = 0;
    if (c == 1) {
        if (const TCandidate* cand = SelectedCandidate(doc, r.SelectedCandidate)) {
            AddFullSticks(scene, doc, *cand->Pattern, cand->PeakShift, r.PreviewColor, w, baseOf(t), topOf(t),
                          "candidatestick");
            std::string title = " Selected Pattern";
            if (o.SHOWCARDNR)
                title += ": " + Trim(cand->Pattern->GetCompoundName()) + "  " + Trim(cand->Pattern->GetReferenceCode());
            if (lettered) scene.AddText(title, left, RoundToInt32(topOf(t)), TextAnchor::TopLeft, font, "striptitle");
        }
        // Advances even when no candidate is selected. The strip was counted in n, so it stays
        // empty and the following content keeps its place.
        ++t;
    }
    // Residue and peak list.
    {
        const TMeasurementParameter& s = doc.Scans[0];
        if (ResidueShown(doc)) {
            // Finds the largest residue after background subtraction, treating missing background
            // points as 0 just as AddResidueCurve does, so the highest point fits the strip. The
            // very low start value lets a wholly negative result still give its own maximum.
            double max = -1000000;
            for (std::size_t i = 0; i < s.IRESIDUAL.size(); ++i)
                max = std::max(max, static_cast<double>(s.IRESIDUAL[i]) - (i < s.IBACKGR.size() ? s.IBACKGR[i] : 0));
            AddResidueCurve(scene, doc, w, topOf(t), baseOf(t), S, std::min(s.IMINORG, 0), max);
        }
        const std::string title = ResidueTitle(doc);
        if (!title.empty() && lettered)
            scene.AddText(title, left, RoundToInt32(topOf(t)), TextAnchor::TopLeft, font, "striptitle");
        AddPeakPositionSticks(scene, doc, w, baseOf(t), topOf(t));
        ++t;
    }
    bool titled = false;
    for (const TAcceptedPattern& entry : doc.SearchParameter.Patterns) {
        if (!entry.VISIBLE || !entry.Pattern) continue;
        if (AllInOne && !titled && lettered) {
            scene.AddText(" Accepted Patterns", left, RoundToInt32(topOf(t)), TextAnchor::TopLeft, font, "striptitle");
            titled = true;
        }
        if (!AllInOne && o.SHOWCARDNR && lettered) {
            const std::string legend = PatternLegend(entry, o);
            SceneFont lf = font;
            lf.Color = o.PATVIEWTEXTLINECOL ? entry.LINECOLOR : o.BFONTCOLOR;
            if (!legend.empty()) scene.AddText(legend, left, RoundToInt32(topOf(t)), TextAnchor::TopLeft, lf, "legend");
        }
        AddFullSticks(scene, doc, *entry.Pattern, entry.Displacement, entry.LINECOLOR, w, baseOf(t), topOf(t),
                      "patternstick");
        // With a shared strip t stays put, so all patterns overlay each other in the last strip
        // under the single title; otherwise each drawn pattern moves on to the next strip.
        if (!AllInOne) ++t;
    }
    return true;
}

bool BuildSecondCompare(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& r) {
    const TOptional& o = doc.Options;
    scene.SetArea(r.W, r.H, o.BACKCOLOR, r.ToMetafile);
    if (!(doc.CandidateListNotEmpty() || doc.HasAcceptedPatterns()) || !doc.HasScanData()) return false;
    if (!PatternWindowFromMainView(doc)) return false;
    const TMeasurementParameter& s = doc.Scans[0];
    const double W = r.W, H = r.H;
    // P is the frame height, V the lower baseline two pixels above the frame bottom, and Q the mid
    // line half a frame height above V. For H = 600 these are 473.2, 533.7 and 297.1.
    const double P = H / 1.26792452, V = H / 1.12 - 2, Q = V - P / 2;
    const PlotFrame f = SecondPlotFrame(r.W, r.H);
    scene.AddRect(f.Box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH), Solid(o.GRAFBACKCOLOR), "secondframe");
    const std::int32_t left = RoundToInt32(W / 9.1), right = RoundToInt32(W / 1.049);
    scene.AddLine(left, RoundToInt32(Q), right, RoundToInt32(Q), MakePen(o.BORDERCOLOR, 1), "midline");
    const Window w{doc.SearchParameter.TMIN, doc.SearchParameter.TMAX, W / 9.1, W / 1.185};
    // The residue stands on the mid line in the upper half, beside the peaks it is compared with;
    // the lower half is the reference's.
    if (ResidueShown(doc)) AddResidueCurve(scene, doc, w, Q - P / 2, Q, P / 2, std::min(s.IMIN, 0), s.IMAX);
    // The peaks above the mid line.
    {
        const TPeakTable& p = *doc.PeakTable;
        const std::int32_t top = RoundToInt32(H / 9.6), q = RoundToInt32(Q);
        bool havePrevious = false;
        std::int32_t previousX = 0, previousY = 0;
        for (std::int32_t i = 1; i <= std::min(p.NOOFPEAKS, kMaxPeaks); ++i) {
            if (!w.Inside(p.TWOTHETA[i])) continue;
            const float height = p.PEAKHEIGHT[i];
            // The upper limit is raised to the peak's own height when that exceeds the scan
            // maximum, so such a peak is drawn at full scale rather than beyond it. The lower
            // limit drops under zero only when the scan has negative counts.
            std::int32_t y = IntensityToPixelClipped(o.INTENSCALE, height, static_cast<float>(std::min(s.IMIN, 0)),
                                                     std::max(height, static_cast<float>(s.IMAX)),
                                                     static_cast<float>(V), static_cast<float>(Q),
                                                     static_cast<float>(P / 2));
            y = std::max(y, top);
            const std::int32_t x = w.X(p.TWOTHETA[i]);
            const bool draw = !havePrevious || x != previousX || y < previousY;
            havePrevious = true, previousX = x, previousY = y;
            if (!draw || !(x < right)) continue;
            // Gives even the weakest peak a stick of four pixels: with the mid line on row 297, a
            // y of 296 becomes 293. This comes after previousY is stored, so peaks sharing a
            // column are compared by their unadjusted heights.
            y = std::min(y, q - 4);
            scene.AddLine(x, q, x, y,
                          MakePen(p.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, o.HISTOWIDTH,
                                  p.ALPHA2[i] == 2 ? kPenDot : kPenSolid),
                          "peakstick");
        }
    }
    // The reference below the mid line.
    const TReferencePattern* ref = nullptr;
    double shift = 0, factor = 1;
    std::string title;
    const auto& patterns = doc.SearchParameter.Patterns;
    // Takes the accepted pattern in the selected 0-based row together with its displacement and
    // scale factor. An invalid row or an entry without a pattern leaves ref null, which later
    // means no reference is drawn.
    const auto pickPattern = [&] {
        const std::int32_t row = r.SelectedPattern;
        if (row < 0 || row >= static_cast<std::int32_t>(patterns.size()) || !patterns[static_cast<std::size_t>(row)].Pattern)
            return;
        const TAcceptedPattern& e = patterns[static_cast<std::size_t>(row)];
        ref = e.Pattern.get(), shift = e.Displacement, factor = e.ScaleFactor, title = "Selected Pattern";
    };
    // A focused pattern list wins, and if its row is unusable there is no switch to the candidate.
    // Otherwise a usable candidate comes first, and the accepted pattern serves only as the
    // fallback.
    if (r.PatternListFocused && doc.HasAcceptedPatterns()) {
        pickPattern();
    } else if (const TCandidate* c = SelectedCandidate(doc, r.SelectedCandidate)) {
        ref = c->Pattern.get(), shift = c->PeakShift, factor = c->ScalingFactor, title = "Selected Candidate";
    } else {
        pickPattern();
    }
    const SceneFont font = DocumentFont(o, r.ToMetafile);
    const std::int32_t th = metrics.TextHeight(font);
    // Halves lower than a line of text go without their titles, which would reach over the other.
    const bool lettered = P / 2 >= th;
    const std::string residueTitle = ResidueTitle(doc);
    if (!residueTitle.empty() && lettered)
        scene.AddText(residueTitle, left, RoundToInt32(H / 9.6), TextAnchor::TopLeft, font, "striptitle");
    // Without a reference the upper half with its peaks, residue and title is already complete, so
    // the view still counts as drawn.
    if (!ref) return true;
    double imax = 0;
    // The strongest line of the whole pattern sets the scale, including lines outside the window,
    // so the relative stick lengths don't change when zooming.
    for (std::int32_t i = 0; i < ref->GetNoOfLines(); ++i) imax = std::max(imax, static_cast<double>(ref->GetIntensity(i)));
    // Measured from the frame bottom itself, this lies two pixels below Q. That is why the sticks
    // start at q - 2: for H = 600, q is 299 and the sticks begin on the mid line at 297.
    const double Qp = H / 1.12 - P / 2;
    const std::int32_t q = RoundToInt32(Qp), floor = RoundToInt32(H / 1.12);
    const ScenePen pen = MakePen(r.PreviewColor, o.MATCHWIDTH);
    // Carries the scan's original maximum over to its current one, so that reference lengths
    // follow the scale of the peaks above. A zero maximum gives 1 instead of a division by zero.
    const double ratio = s.IMAX != 0 ? static_cast<double>(s.IMAXORG) / s.IMAX : 1.0;
    for (std::int32_t i = 0; i < ref->GetNoOfLines(); ++i) {
        const float d = ref->GetDValue(i);
        if (d <= 0.1f) continue;
        const double p = DToTwoTheta(d, o.RADIATION) + shift;
        // The stop is the end of the scan, not of the window, and again needs lines in rising
        // angle. Lines between the window's end and the scan's end are dropped by the next test.
        if (p > s.ENDPOSITION) break;
        if (!w.Inside(p)) continue;
        const double I = ref->GetIntensity(i);
        std::int32_t y = q + 1;
        if (I > 0 && imax > 0) {
            double end = Qp;
            // Sticks grow downwards from Qp on the scale chosen for the curves. With I = 25, imax
            // = 100, ratio and factor 1, the stick takes a quarter of the half on the linear
            // scale, half of it with 2 (square root) and about 0.64 with 3 (logarithm, including
            // the 1.1). Negative factors or ratios are held at zero before the roots, and the
            // logarithm needs imax above 1 because log(1) would be the divisor.
            switch (o.INTENSCALE) {
                case 2:
                    end = Qp + (P / 2) * std::sqrt(std::max(factor, 0.0)) * std::sqrt(I) / std::sqrt(imax) *
                                   std::sqrt(std::max(ratio, 0.0));
                    break;
                case 3:
                    end = imax > 1 ? Qp + (P / 2) * std::log(I) / std::log(imax) * (ratio / 1.1) * factor : Qp;
                    break;
                default: end = Qp + (P / 2) * I / imax * ratio * factor; break;
            }
            // The clamp keeps very large lengths within what a 32-bit integer holds before
            // rounding; a result that isn't finite falls back to the short stub.
            y = std::isfinite(end) ? RoundToInt32(std::clamp(end, -1e9, 1e9)) : q + 1;
        }
        y = std::min(y, floor);
        // Ends from q - 1 to q + 5 are all set to q + 2, so weak and zero-intensity lines show as
        // equal stubs of four pixels below the mid line. Longer sticks were already cut at the
        // frame bottom.
        if (std::abs(y - (q + 2)) < 4) y = q + 2;
        const std::int32_t x = w.X(p);
        scene.AddLine(x, q - 2, x, y, pen, "refstick");
    }
    if (lettered)
        scene.AddText(" " + title + ": " + Trim(ref->GetCompoundName()) + " " + Trim(ref->GetReferenceCode()), left,
                      floor - th - 1, TextAnchor::TopLeft, font, "reftitle");
    return true;
}

}  // namespace qv
