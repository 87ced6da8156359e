/*
 * Builds the analysis plot of a document's first scan as a list of drawing items in a Scene, for
 * the screen or a metafile. BuildAnalyzeView drives it: it sets the area, updates the scan's
 * intensity range, and then adds axes, curves, frame, reference sticks, texts and markers in a
 * fixed order. Count arrays pass through GridRange, which selects the indices in the displayed
 * window, and CountCurvePoints, which reduces them to pixels, before AddCountCurve turns them into
 * items. The helpers read the window and intensity limits from the same scan, so the range updates
 * must come before any drawing that uses them.
 */
#include "graphics/AnalyzeView.h"

#include <algorithm>
#include <cmath>

#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "numerics/PeakTableSummary.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "numerics/CountInterpolation.h"
#include "numerics/ScanOperations.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferencePattern.h"
#include "graphics/SceneColours.h"
#include "graphics/TextAnnotations.h"

namespace qv {
namespace {

// Index range [first, last] of the grid points inside start..end (a small tolerance keeps the
// end points that rounding puts a hair outside).
bool GridRange(std::size_t n, double gridStart, double step, double start, double end, std::int64_t& first,
               std::int64_t& last) {
    // The negated comparisons also reject NaN for the step and the limits. On this early exit
    // first and last keep the caller's values, which is why callers preset them to the empty range
    // 0..-1.
    if (n == 0 || !(step > 0) || !std::isfinite(gridStart) || !(end >= start)) return false;
    const double tolerance = 1e-4;
    // Rounds inwards, so that a point counts only if it lies in the window. With gridStart 10,
    // step 0.02 and a window of 10.05 to 10.11, the quotients 2.5 and 5.5 give indices 3 to 5,
    // that is 10.06 to 10.10.
    const double a = std::ceil((start - gridStart) / step - tolerance);
    const double b = std::floor((end - gridStart) / step + tolerance);
    // Limits the range to existing indices. A window wholly beside the grid then gives first >
    // last: to its right, first exceeds n - 1; to its left, last is negative.
    first = static_cast<std::int64_t>(std::max(a, 0.0));
    last = static_cast<std::int64_t>(std::min(b, static_cast<double>(n) - 1));
    return first <= last;
}

// The peak reads as a pure K-alpha2 peak.
bool PureKAlpha2(const TPeakTable& peaks, std::int32_t i) { return peaks.ALPHA2[i] == 2; }

// Adds what lies inside the plot area between one AddClip and one AddUnclip: the filled explained
// stretches, then the curves, then the peaks. An exit placed between those two calls would leave
// the clip open for the items that follow.
void AddCurves(Scene& scene, Document& doc, const AnalyzeViewRequest& request, const PlotFrame& f) {
    TMeasurementParameter& scan = doc.Scans[0];
    const TOptional& o = doc.Options;
    const std::uint8_t scale = o.INTENSCALE;
    // Leaves before the clip is opened, so no AddUnclip is owed here.
    if (scale == 3 && scan.IMAX < 1.1) return;
    const std::int32_t W = request.W;
    // The clip spans the full width, but vertically runs from the plot top to the bottom plus the
    // border width. That lower edge equals the base line of the explained fill below, so the fill
    // is not cut short.
    scene.AddClip({0, RoundToInt32(f.Top), W, RoundToInt32(f.Bottom) + o.BORDERWIDTH});
    const float start = scan.STARTPOSITION, end = scan.ENDPOSITION;
    const std::int32_t min = scan.IMINVISIBLE, max = scan.IMAXVISIBLE;
    const auto yOf = [&](double v) {
        return IntensityToPixel(scale, static_cast<float>(v), static_cast<float>(min), static_cast<float>(max),
                                static_cast<float>(f.Top), static_cast<float>(f.Bottom),
                                static_cast<float>(f.YExtent));
    };
    const auto xOf = [&](double pos) {
        return ValueToPixel(static_cast<float>(pos), start, end, static_cast<float>(f.Left),
                            static_cast<float>(f.XExtent));
    };

    // Explained features of the scan, filled down to the frame bottom.
    if (request.ExplainedPoint && o.FILLMATCHEDSCAN) {
        // Preset to an empty range, as GridRange leaves both untouched when it rejects its input.
        std::int64_t first = 0, last = -1;
        const std::int32_t base = RoundToInt32(f.Bottom) + o.BORDERWIDTH;
        std::vector<ScenePoint> polygon;
        // Ends the current run of explained points. A run starts with a point on the base line
        // under its first count, and here gets another under its last, so the outline closes along
        // the bottom. If counts 5 to 7 are explained and 8 is not, the polygon has five points:
        // base, three counts, base. Calling it with no open run adds nothing, so consecutive
        // unexplained counts are harmless.
        const auto close = [&] {
            if (polygon.size() > 1) {
                polygon.push_back({polygon.back().X, base});
                SceneItem item;
                item.Kind = ItemKind::Polygon;
                item.Points = polygon;
                item.Pen = MakePen(o.MATCHEDSCANCOLOR, 1);
                item.Brush = Solid(o.MATCHEDSCANCOLOR);
                item.Role = "explained";
                scene.Items.push_back(std::move(item));
            }
            polygon.clear();
        };
        if (GridRange(scan.IOBS.size(), scan.STARTPOSITIONORG, scan.STEP, start, end, first, last)) {
            for (std::int64_t i = first; i <= last; ++i) {
                // The callback gets the zero-based index into IOBS, not an index relative to the
                // displayed window, and is asked about each count in the window.
                if (!request.ExplainedPoint(static_cast<std::int32_t>(i))) {
                    close();
                    continue;
                }
                // The index counts from the start of the whole scan, so the position is built on
                // STARTPOSITIONORG; STARTPOSITION is the left edge of the window and would shift
                // the fill when zoomed in.
                const std::int32_t x = xOf(scan.STARTPOSITIONORG + static_cast<double>(i) * scan.STEP);
                if (polygon.empty()) polygon.push_back({x, base});
                polygon.push_back({x, yOf(scan.IOBS[static_cast<std::size_t>(i)])});
            }
            // A run that reaches the end of the window has no unexplained count after it to close
            // it.
            close();
        }
    }

    // The observed scan, then the calculated profile, background, residue and preview.
    const auto curve = [&](const std::vector<std::int32_t>& counts, double gridStart, double step, bool asLine,
                           const ScenePen& pen, const char* role) {
        AddCountCurve(scene, counts, gridStart, step, start, end, f, scale, min, max, asLine, pen, role);
    };
    // The observed scan is the one curve here that can be drawn as separate points, depending on
    // o.LINE; the others are passed as lines.
    curve(scan.IOBS, scan.STARTPOSITIONORG, scan.STEP, o.LINE, MakePen(scan.MPLINECOLOR, o.SCANLINEWIDTH), "scan");
    // Profile, background and residue are indexed like IOBS and so use the scan's own grid. An
    // empty array means the curve does not exist.
    if (!scan.ICALC.empty() && !o.HIDEPROF)
        curve(scan.ICALC, scan.STARTPOSITIONORG, scan.STEP, true,
              MakePen(o.ICALCCOLOR, o.SCANLINEWIDTH, o.ICALCLINESTYLE), "profile");
    if (!scan.IBACKGR.empty() && !o.HIDEBACKGROUND)
        curve(scan.IBACKGR, scan.STARTPOSITIONORG, scan.STEP, true,
              MakePen(o.IBACKCOLOR, o.SCANLINEWIDTH, o.IBACKLINESTYLE), "background");
    if (!scan.IRESIDUAL.empty() && (o.RESIDUEDISPLAY == rdAnalyzeView || o.RESIDUEDISPLAY == rdBoth))
        curve(scan.IRESIDUAL, scan.STARTPOSITIONORG, scan.STEP, true,
              MakePen(o.RESIDUALCOLOR, o.SCANLINEWIDTH, o.IRESIDLINESTYLE), "residue");
    // The preview brings its own start and step, so its counts need not match those of the scan in
    // number or spacing.
    if (!scan.IPREVIEW.empty())
        curve(scan.IPREVIEW, scan.PREVIEWSTART, scan.PREVIEWSTEP, true, MakePen(request.PreviewColor, o.SCANLINEWIDTH),
              "preview");

    // Peaks inside the plot.
    const TPeakTable& peaks = *doc.PeakTable;
    if (o.PEAKDISPLAY == pdInsideAndOutside || o.PEAKDISPLAY == pdInside) {
        const std::int32_t top = RoundToInt32(f.Top), bottom = RoundToInt32(f.Bottom + 1);
        const std::int32_t left = RoundToInt32(f.Left), right = RoundToInt32(f.Right);
        // Peaks may be higher than the displayed intensity range, so their pixels are held between
        // the frame top and one pixel below the frame bottom.
        const auto clippedY = [&](double v) {
            const std::int32_t y = IntensityToPixelClipped(
                scale, static_cast<float>(v), static_cast<float>(min), static_cast<float>(max),
                static_cast<float>(f.Top), static_cast<float>(f.Bottom), static_cast<float>(f.YExtent));
            return std::clamp(y, top, bottom);
        };
        // The peak table is read from index 1 up to and including NOOFPEAKS, and the limit
        // kMaxPeaks guards against a larger stored number.
        for (std::int32_t i = 1; i <= std::min(peaks.NOOFPEAKS, kMaxPeaks); ++i) {
            const float pos = peaks.TWOTHETA[i];
            // Written as a negated test so that a NaN position is skipped too. Peaks exactly on a
            // window edge are drawn here.
            if (!(pos >= start && pos <= end)) continue;
            // PEAKHEIGHT is measured from the background, so the background is added for the top.
            // A height of 900 on a background of 100 gives a stick from 100 to 1000.
            const std::int32_t yTop = clippedY(static_cast<double>(peaks.PEAKHEIGHT[i]) + peaks.PEAKBACKGR[i]);
            const std::int32_t yBase = clippedY(peaks.PEAKBACKGR[i]);
            const std::int32_t x = std::clamp(xOf(pos), left, right);
            const std::int32_t color = peaks.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR;
            const bool ka2 = PureKAlpha2(peaks, i);
            if (o.STICKSBARS) {
                const double span = static_cast<double>(end) - start;
                // Half the FWHM converted to pixels. With an XExtent of 800, a window of 40
                // degrees and an FWHM of 0.4, this is 800 * 0.4 / 40 / 2 = 4, a bar 8 pixels wide.
                // A window of zero width would divide by zero and takes 1 instead; the next line
                // gives narrow peaks the same minimum.
                std::int32_t half = span > 0 ? RoundToInt32(f.XExtent * peaks.FWHM[i] / span / 2) : 1;
                half = std::max(half, 1);
                // The box is cut at the left and right frame edges, and the two heights are put in
                // order so that top is not below bottom even if PEAKHEIGHT is negative.
                const TRect box{std::max(x - half, left), std::min(yTop, yBase), std::min(x + half, right),
                                std::max(yTop, yBase)};
                scene.AddRect(box, MakePen(color, o.HISTOWIDTH),
                              {ka2 ? BrushKind::BackDiagonal : BrushKind::Solid, color}, "peakbar");
            } else {
                // A pure K-alpha2 peak is told apart by pattern, not colour, since the colour
                // already shows whether the peak is included: dotted here, hatched in the bar
                // display.
                const ScenePen pen = MakePen(color, o.HISTOWIDTH, ka2 ? kPenDot : kPenSolid);
                scene.AddLine(x - 3, yBase, x + 3, yBase, pen, "peakbase");
                scene.AddLine(x, yBase, x, yTop, pen, "peakstick");
            }
        }
    }
    scene.AddUnclip();
}

}  // namespace

void AddPeakMarkers(Scene& scene, const Document& doc, std::int32_t W, std::int32_t H, float start, float end) {
    const TPeakTable& peaks = *doc.PeakTable;
    const TOptional& o = doc.Options;
    const std::int32_t yBottom = RoundToInt32(H / 9.6);
    const std::int32_t yTop = RoundToInt32(yBottom - H / 20.0);
    const std::int32_t l = RoundToInt32(W / 1.185 * 0.0025);
    const std::int32_t m = RoundToInt32(H / 1.33 * 0.025);
    // A separate flag is needed because 0, the initial previousX, is itself a possible pixel
    // column.
    bool havePrevious = false;
    std::int32_t previousX = 0;
    for (std::int32_t i = 1; i <= std::min(peaks.NOOFPEAKS, kMaxPeaks); ++i) {
        const float pos = peaks.TWOTHETA[i];
        // Unlike the sticks inside the plot, a peak exactly on a window edge gets no mark.
        if (!(pos > start && pos < end)) continue;
        const std::int32_t x =
            ValueToPixel(pos, start, end, static_cast<float>(W / 9.1), static_cast<float>(W / 1.185));
        // Peaks falling on the same pixel column share one mark, and the first of them decides its
        // colour and arrow. The test looks back at the last drawn mark only, so it merges peaks
        // that follow each other in the table.
        if (havePrevious && x == previousX) continue;
        havePrevious = true;
        previousX = x;
        const bool ka2 = PureKAlpha2(peaks, i);
        scene.AddLine(x, yBottom, x, yTop,
                      MakePen(peaks.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, o.HISTOWIDTH, ka2 ? kPenDot : kPenSolid),
                      "peakmark");
        // An unmatched peak gets an arrowhead: two short lines that meet at the upper end of the
        // mark and open upwards. Pure K-alpha2 peaks are left out.
        if (!peaks.MATCHED[i] && !ka2) {
            scene.AddLine(x, yTop, x - l, yTop - m, MakePen(kBlack, 1), "peakarrow");
            scene.AddLine(x, yTop, x + l, yTop - m, MakePen(kBlack, 1), "peakarrow");
        }
    }
}

namespace {

// The sticks of one reference pattern inside the displayed window; the legend, when given, is
// written turned by 90 degrees above every stick. Lines are in order of falling d, so the loop
// ends at the first line at or beyond the window end.
void AddPatternSticks(Scene& scene, const TextMetrics& metrics, const Document& doc, const TReferencePattern& pattern,
                      double shift, double scale, std::int32_t color, const std::string& legend,
                      const SceneFont& legendFont, const PlotFrame& f) {
    const TMeasurementParameter& scan = doc.Scans[0];
    const TOptional& o = doc.Options;
    const ScenePen pen = MakePen(color, o.MATCHWIDTH);
    const std::int32_t base = RoundToInt32(f.Bottom);
    // Without a legend the text is not measured at all, so callers may pass a default font
    // together with an empty legend.
    const std::int32_t textHeight = legend.empty() ? 0 : metrics.TextHeight(legendFont);
    const std::int32_t legendWidth = legend.empty() ? 0 : metrics.TextWidth(legend, legendFont);
    const std::int32_t codeWidth = legend.empty() ? 0 : metrics.TextWidth("XX-XXXX", legendFont);
    for (std::int32_t i = 0; i < pattern.GetNoOfLines(); ++i) {
        const float d = pattern.GetDValue(i);
        // Skips instead of ending the loop, so such a line is passed over before its d value is
        // converted to an angle.
        if (d <= 0.1f) continue;
        // The shift is added to the angle after the conversion, so it moves all sticks of the
        // pattern by the same number of degrees two-theta.
        const double pos = DToTwoTheta(d, o.RADIATION) + shift;
        // A line without a finite angle also ends the loop: by Bragg's law a d below half the
        // wavelength has no reflection, and the d values that follow are smaller still.
        if (!std::isfinite(pos) || pos >= scan.ENDPOSITION) break;
        if (pos < scan.STARTPOSITION) continue;
        // The relative intensity is a percentage of IMAXORG, scaled and set on top of the
        // background at that position. Intensity 50, IMAXORG 2000, scale 0.8 and background 100
        // give 0.5 * 2000 * 0.8 + 100 = 900. The stick itself still starts at the frame bottom.
        const double height = pattern.GetRelativeIntensity(i) / 100.0 * scan.IMAXORG * scale +
                              IntensityAtPosition(scan.IBACKGR, pos, scan.STARTPOSITIONORG, scan.STEP);
        const std::int32_t x = ValueToPixel(static_cast<float>(pos), scan.STARTPOSITION, scan.ENDPOSITION,
                                            static_cast<float>(f.Left), static_cast<float>(f.XExtent));
        const std::int32_t top = IntensityToPixelClipped(
            o.INTENSCALE, static_cast<float>(height), static_cast<float>(scan.IMINVISIBLE),
            static_cast<float>(scan.IMAXVISIBLE), static_cast<float>(f.Top), static_cast<float>(f.Bottom),
            static_cast<float>(f.YExtent));
        scene.AddLine(x, base, x, top, pen, "refstick");
        if (legend.empty()) continue;
        // The turned text runs upwards from y0, so y0 must lie at least the legend's width below
        // the frame top or the text would stick out. With f.Top 100, a legend 80 wide, a stick top
        // at 120 and codeWidth 48, the choice is between 108 and 180, and 180 wins.
        const std::int32_t y0 =
            std::max(RoundToInt32(top - codeWidth / 4.0), RoundToInt32(legendWidth + f.Top));
        // Moving left by half the text height centres the turned line of text on the stick.
        scene.AddText(legend, x - RoundToInt32(textHeight / 2.0), y0, TextAnchor::TopLeft, legendFont, "reflegend");
    }
}

// Adds the sticks of the selected candidate first, in the preview colour and without a legend,
// then those of the visible accepted patterns in their own colours. Both go through
// AddPatternSticks with their own shift and scale.
void AddReferenceSticks(Scene& scene, const TextMetrics& metrics, const Document& doc,
                        const AnalyzeViewRequest& request, const PlotFrame& f) {
    const TOptional& o = doc.Options;
    const std::int32_t row = request.SelectedCandidate;
    // The row comes from the request and may be negative or past the end of the list; in either
    // case no candidate is drawn.
    if (o.SHOWSELCANDIDATE && row >= 0 && row < doc.Candidates.GetNoOfCandidates()) {
        const TCandidate& c = doc.Candidates.Items(row);
        if (c.Pattern)
            AddPatternSticks(scene, metrics, doc, *c.Pattern, c.PeakShift, c.ScalingFactor, request.PreviewColor, {},
                             {}, f);
    }
    for (const TAcceptedPattern& p : doc.SearchParameter.Patterns) {
        if (!p.VISIBLE || !p.Pattern) continue;
        std::string legend;
        SceneFont font = DocumentFont(o, request.ToMetafile);
        if (o.SHOWPATTERNSTICKLEGEND) {
            for (EnmPatternListEntry column : o.PATVIEWTEXTS) {
                const std::string text = Trim(GetPatternLabelText(p, column));
                if (!text.empty()) legend += "; " + text;
            }
            // Removes just the semicolon of the first separator, so a legend of A and B becomes "
            // A; B" with its leading blank kept.
            if (!legend.empty()) legend.erase(0, 1);
            font.Angle = 90;
            if (o.PATVIEWTEXTLINECOL) font.Color = p.LINECOLOR;
        }
        AddPatternSticks(scene, metrics, doc, *p.Pattern, p.Displacement, p.ScaleFactor, p.LINECOLOR, legend, font, f);
    }
}

// Places the document's free text lines. Positions are thousandths of the whole area, not of the
// plot frame, so the texts keep their relative place when the size changes: PositionX 250 at W =
// 800 gives x = 200.
void AddLettering(Scene& scene, const Document& doc, std::int32_t W, std::int32_t H, bool toMetafile) {
    for (const TTextLine& line : doc.Lettering.Lines) {
        if (line.Text.empty()) continue;
        SceneFont font;
        font.Name = line.FontName;
        // Font heights may be stored with a negative sign, as is usual on Windows, so only the
        // magnitude is used. Metafiles get 1.2 times the size, 20 becoming 24, and a stored 0 ends
        // up as 1 pixel.
        std::int32_t size = std::abs(line.FontHeight);
        if (toMetafile) size = RoundToInt32(size * 1.2);
        font.PixelHeight = std::max(size, 1);
        font.Color = line.FontColor;
        // The same style as the label editor and the hit test take from the stored attributes.
        FontStyleSet style;
        FontStyleFromAttributes(line.Weight, line.Italic, line.Underline, line.StrikeOut, style);
        font.Bold = style[fsBold];
        font.Italic = style[fsItalic];
        font.Underline = style[fsUnderline];
        font.StrikeOut = style[fsStrikeOut];
        font.Angle = line.Angle;
        scene.AddText(line.Text, RoundToInt32(W * line.PositionX / 1000.0), RoundToInt32(H * line.PositionY / 1000.0),
                      TextAnchor::TopLeft, font, "lettering");
    }
}

// Draws the background base points as a connected line, with a small circle on those inside the
// window if they were set by hand. The line also takes in the neighbours just outside the window,
// so that it runs on to the frame edges instead of stopping at the outermost visible point.
void AddBasePoints(Scene& scene, const Document& doc, const BackgroundBasePoints& bp, const PlotFrame& f,
                   std::int32_t W, std::int32_t H) {
    const TMeasurementParameter& scan = doc.Scans[0];
    // The two arrays are read in pairs, so the shorter one sets the number of points.
    const std::size_t n = std::min(bp.Indices.size(), bp.Intensities.size());
    if (n == 0) return;
    const auto posOf = [&](std::size_t i) {
        return bp.Indices[i] * static_cast<double>(scan.STEP) + scan.STARTPOSITIONORG;
    };
    // Finds the last point at or before the window start, and below it the first point beyond the
    // window end. For points at 10, 20, 30 and 40 and a window of 15 to 35, first becomes index 0
    // and last index 3. If there is no point on one side, the outermost existing one is taken.
    // Both searches rely on indices in rising order.
    std::size_t first = 0;
    while (first < n && !(posOf(first) > scan.STARTPOSITION)) ++first;
    first = first > 0 ? first - 1 : 0;
    std::size_t last = 0;
    while (last < n && !(posOf(last) > scan.ENDPOSITION)) ++last;
    if (last == n) last = n - 1;
    // Maps with fixed fractions of W and H, while the clip comes from the frame f; the two must
    // describe the same plot area for the line to lie on the curves.
    const auto pointOf = [&](std::size_t i) {
        return ScenePoint{ValueToPixel(static_cast<float>(posOf(i)), scan.STARTPOSITION, scan.ENDPOSITION,
                                       static_cast<float>(W / 9.1), static_cast<float>(W / 1.185)),
                          IntensityToPixel(doc.Options.INTENSCALE, static_cast<float>(bp.Intensities[i]),
                                           static_cast<float>(scan.IMINVISIBLE), static_cast<float>(scan.IMAXVISIBLE),
                                           static_cast<float>(H / 9.6), static_cast<float>(H / 1.17),
                                           static_cast<float>(H / 1.33))};
    };
    // The end points may map to pixels outside the frame, and the clip cuts the line off at its
    // edge.
    scene.AddClip(f.Box);
    const ScenePen pen = MakePen(0x00FF00, doc.Options.TICKWIDTH);
    std::vector<ScenePoint> line{pointOf(first)};
    for (std::size_t i = 0; i < n; ++i) {
        const double pos = posOf(i);
        if (pos < scan.STARTPOSITION || pos > scan.ENDPOSITION) continue;
        const ScenePoint p = pointOf(i);
        line.push_back(p);
        if (bp.Manual) {
            SceneItem e;
            e.Kind = ItemKind::Ellipse;
            e.Box = {p.X - 3, p.Y - 3, p.X + 3, p.Y + 3};
            e.Pen = pen;
            e.Brush = Solid(doc.Options.GRAFBACKCOLOR);
            e.Role = "basepoint";
            scene.Items.push_back(std::move(e));
        }
    }
    // If the last point lies inside the window it is already in the line, and adding it again
    // gives just a segment of zero length.
    line.push_back(pointOf(last));
    scene.AddPolyline(std::move(line), pen, "baseline");
    scene.AddUnclip();
}

}  // namespace

// Turns the counts in the window into pixel points, reduced to what the plot can show, so that the
// result depends on the pixel width rather than on the number of counts. Returns an empty list if
// no count falls in the window. Each count is divided by Divisor before mapping, while Min and Max
// are taken as already divided.
std::vector<ScenePoint> CountCurvePoints(const std::vector<std::int32_t>& Counts, double GridStart, double Step,
                                         float Start, float End, const PlotFrame& f, std::uint8_t Scale,
                                         double Min, double Max, bool AsLine, double Divisor) {
    // A zero, negative, infinite or NaN divisor is treated as 1, which leaves the counts unscaled.
    if (!(Divisor > 0) || !std::isfinite(Divisor)) Divisor = 1;
    std::vector<ScenePoint> out;
    std::int64_t first = 0, last = -1;
    if (!GridRange(Counts.size(), GridStart, Step, Start, End, first, last)) return out;
    const double span = static_cast<double>(End) - Start;
    const auto xOf = [&](std::int64_t i) {
        // A window of zero width has no scale, so its points go to the left edge.
        if (!(span > 0)) return RoundToInt32(f.Left);
        return ValueToPixel(static_cast<float>(GridStart + static_cast<double>(i) * Step), Start, End,
                            static_cast<float>(f.Left), static_cast<float>(f.XExtent));
    };
    // The top of the intensity scale (Bottom - YExtent) lies a little above the frame's top edge:
    // a count inside the displayed window is kept inside the frame, so that the highest peak
    // touches the frame without crossing it on devices that do not clip (SVG).
    const std::int32_t frameTop = RoundToInt32(f.Top);
    const auto pointOf = [&](std::int64_t i, std::int32_t x) {
        const double value = Counts[static_cast<std::size_t>(i)] / Divisor;
        std::int32_t y = IntensityToPixel(Scale, static_cast<float>(value), static_cast<float>(Min),
                                          static_cast<float>(Max), static_cast<float>(f.Top),
                                          static_cast<float>(f.Bottom), static_cast<float>(f.YExtent));
        if (value <= Max) y = std::max(y, frameTop);
        return ScenePoint{x, y};
    };
    // Drops a point equal to the one before it; the line branch below relies on this when its four
    // candidates coincide.
    const auto push = [&out](ScenePoint p) {
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    };
    if (!AsLine) {
        // Points: each distinct pixel once (at most the pixels of the plot).
        for (std::int64_t i = first; i <= last; ++i) push(pointOf(i, xOf(i)));
        // push removes only neighbouring duplicates, but different counts further apart can hit
        // the same pixel. Sorting by X and then Y brings those together for unique.
        std::sort(out.begin(), out.end(),
                  [](ScenePoint a, ScenePoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // A line: per pixel column the first, lowest, highest and last point. The points of a
    // column are found from the inverse mapping and checked with the forward one, so only a few
    // points per column are mapped; the counts in between are only compared.
    for (std::int64_t i = first; i <= last;) {
        const std::int32_t x = xOf(i);
        // Used as it stands if the window has zero width: everything then lies in one column.
        std::int64_t j = last;
        if (span > 0) {
            // The position at the right edge of pixel column x. With Start and GridStart 10, a
            // span of 40 over 800 pixels, Left 100, x = 100 and step 0.01, the edge is 10.025 and
            // the guess is index 2.
            const double edge = Start + (x + 0.5 - f.Left) * span / f.XExtent;
            const double guess = std::floor((edge - GridStart) / Step);
            // Clamping to at least i guarantees that the outer loop advances. The two loops after
            // it move j forwards or back until the forward mapping agrees, which corrects a guess
            // that rounding has put a few counts off.
            j = std::isfinite(guess) ? std::clamp(static_cast<std::int64_t>(guess), i, last) : i;
            while (j < last && xOf(j + 1) == x) ++j;
            while (j > i && xOf(j) != x) --j;
        }
        // Compares raw counts without mapping them. For equal extremes the earliest index stays,
        // since the comparisons are strict.
        std::int64_t low = i, high = i;
        for (std::int64_t k = i + 1; k <= j; ++k) {
            const std::int32_t c = Counts[static_cast<std::size_t>(k)];
            if (c < Counts[static_cast<std::size_t>(low)]) low = k;
            if (c > Counts[static_cast<std::size_t>(high)]) high = k;
        }
        push(pointOf(i, x));
        // The two extremes are added in index order, so the line does not run backwards in time
        // within the column. Counts 5, 9, 2, 7 have their high at index 1 and low at index 2 and
        // give 5, 9, 2, 7; a constant column shrinks to one point.
        if (low <= high) push(pointOf(low, x)), push(pointOf(high, x));
        else push(pointOf(high, x)), push(pointOf(low, x));
        push(pointOf(j, x));
        i = j + 1;
    }
    return out;
}

void AddScanAxes(Scene& scene, const TextMetrics& metrics, const TOptional& Options, const TMeasurementParameter& Scan,
                 std::int32_t W, std::int32_t H, bool ToMetafile) {
    XAxisContext x;
    x.W = W, x.H = H, x.Start = Scan.STARTPOSITION, x.End = Scan.ENDPOSITION;
    x.ScanAxis = Scan.SCANAXIS;
    x.DrawingMode = kViewAnalyze;
    x.ToMetafile = ToMetafile;
    DrawXAxis(scene, metrics, Options, x);
    DrawYAxis(scene, metrics, Options, Scan, W, H, ToMetafile);
}

// Adds one count array to the scene, as a single polyline or as a small box around each distinct
// pixel. It sets no clip itself, so a caller with counts above Max must have opened one, as
// AddCurves does.
void AddCountCurve(Scene& scene, const std::vector<std::int32_t>& Counts, double GridStart, double Step, float Start,
                   float End, const PlotFrame& Frame, std::uint8_t Scale, std::int32_t Min, std::int32_t Max,
                   bool AsLine, const ScenePen& Pen, const char* Role) {
    std::vector<ScenePoint> points =
        CountCurvePoints(Counts, GridStart, Step, Start, End, Frame, Scale, Min, Max, AsLine);
    if (points.empty()) return;
    if (AsLine) {
        scene.AddPolyline(std::move(points), Pen, Role);
        return;
    }
    for (const ScenePoint& p : points) scene.AddRect({p.X - 1, p.Y - 1, p.X + 1, p.Y + 1}, Pen, {}, Role);
}

void AddDocumentLettering(Scene& scene, const Document& doc, std::int32_t W, std::int32_t H, bool ToMetafile) {
    AddLettering(scene, doc, W, H, ToMetafile);
}

// Joins the chosen scan details in the order of Entries, skipping empty ones so that no doubled
// separators appear. The result is empty if none has text.
std::string ScanLegendText(const TMeasurementParameter& Scan, const ScanListEntries& Entries) {
    std::string line;
    for (EnmScanListEntry entry : Entries) {
        std::string text;
        GetScanInfoText(Scan, entry, text);
        text = Trim(text);
        if (!text.empty()) line += "; " + text;
    }
    if (!line.empty()) line.erase(0, 1);
    return line;
}

// Shortens a legend that is too wide from its end until it fits together with the dots. At 10
// pixels per character and a width of 100, a text of 12 characters keeps 7 plus the three dots. If
// even the dots are too wide, they are returned alone.
std::string LegendWithin(std::string Legend, std::int32_t Width, const TextMetrics& Metrics, const SceneFont& Font) {
    if (Metrics.TextWidth(Legend, Font) <= Width) return Legend;
    const std::string dots = "...";
    while (!Legend.empty() && Metrics.TextWidth(Legend + dots, Font) > Width) Legend.pop_back();
    return Legend + dots;
}

// Builds the whole view. The document must have at least one scan and a peak table, as both are
// used without a test. The scan is not constant here, because the range updates work on it.
void BuildAnalyzeView(Scene& scene, const TextMetrics& metrics, Document& doc, const AnalyzeViewRequest& request) {
    const TOptional& o = doc.Options;
    const std::int32_t W = request.W, H = request.H;
    // Set before the test for counts, so that an empty scan still gives an area of the right size
    // and background colour.
    scene.SetArea(W, H, o.BACKCOLOR, request.ToMetafile);
    TMeasurementParameter& scan = doc.Scans[0];
    if (scan.IOBS.empty()) return;

    const PlotFrame f = MainPlotFrame(W, H, o.BORDERWIDTH);
    scene.AddRect(f.Box, {o.BORDERCOLOR, 1, kPenClear}, Solid(o.GRAFBACKCOLOR), "plotarea");
    // Must stay ahead of the axes and curves: both read the scan after these two calls, so its
    // labels and lines refer to the same intensity range.
    UpdateDisplayIntensityRange(o, scan);
    UpdateVisibleAreaMax(o, *doc.PeakTable, scan);

    AddScanAxes(scene, metrics, o, scan, W, H, request.ToMetafile);
    AddCurves(scene, doc, request, f);

    // The outline is added after the curves, separately from the filled plot area, which had to
    // come before them so as not to cover them.
    scene.AddFrameOutline(f.Box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH));

    if (o.SHOWMATCHES) AddReferenceSticks(scene, metrics, doc, request, f);
    AddLettering(scene, doc, W, H, request.ToMetafile);
    if (request.PeakLabels)
        AddPeakLabels(scene, metrics, *request.PeakLabels, *doc.PeakTable, o, scan, W, H, request.ToMetafile,
                      PeakLabelPatterns{request.PeakRefPatterns, &doc.SearchParameter.Patterns});
    if (o.PEAKDISPLAY == pdInsideAndOutside || o.PEAKDISPLAY == pdOutside) AddPeakMarkers(scene, doc, W, H, scan.STARTPOSITION, scan.ENDPOSITION);
    if (o.SHOWLEGEND) {
        const std::string legend = ScanLegendText(scan, o.SCANVIEWTEXTS);
        if (!legend.empty()) {
            SceneFont font = DocumentFont(o, request.ToMetafile);
            if (o.SCANVIEWTEXTLINECOL) font.Color = scan.MPLINECOLOR;
            // Inside the frame, clear of its border on the right.
            const std::int32_t room = f.Box.Right - f.Box.Left - o.BORDERWIDTH - 2;
            scene.AddText(LegendWithin(legend, room, metrics, font), RoundToInt32(W / 9.1), RoundToInt32(H / 9.6),
                          TextAnchor::TopLeft, font, "legend");
        }
    }
    // Base points are left out of metafiles and are drawn only if the request supplies them.
    if (!request.ToMetafile && request.BasePoints) AddBasePoints(scene, doc, *request.BasePoints, f, W, H);
}

}  // namespace qv
