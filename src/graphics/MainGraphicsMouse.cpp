// The dispatch of the main graphics' mouse events, the navigation gestures (rubber band, pan, 3D
// adjust) and the read-outs that follow the mouse. The edits are in MainGraphicsEdits.cpp.
#include "graphics/MainGraphicsMouse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/GraphicsCoordinates.h"
#include "core/ListCells.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/ListPanes.h"
#include "graphics/ScanWindows.h"
#include "graphics/ViewModel.h"

namespace qv {
namespace {

// Every scan's point window for the multi-scan window [a, b].
void AlignScansTo(Document& doc, float a, float b) {
    for (TMeasurementParameter& s : doc.Scans) {
        // Written as a negation so that a NaN step is skipped as well as a zero or negative one;
        // such a scan keeps its old window and nothing is divided by it.
        if (!(s.STEP > 0)) continue;
        // Both ends count, hence the + 1: a window from 20 to 30 with a step of 0.02 gives 500
        // steps and so 501 points.
        s.NOOFDATA3D = RoundToInt32((static_cast<double>(b) - a) / s.STEP) + 1;
        // The offset of the window's first point from the scan's own first point. A scan that
        // begins at 10 gets 500 for a window at 20 with a step of 0.02; one that begins at 25 gets
        // -250, so users of ADDON3D must expect negative values.
        s.ADDON3D = RoundToInt32((static_cast<double>(a) - s.STARTPOSITIONORG) / s.STEP);
    }
}

// Zooms an intensity window [Low, High] to the rows y1 and y2 of a plot from Top to Bottom;
// nothing when both rows lie below or both above the plot; back to the old window when the new
// one spans less than 2 counts.
void ZoomIntensity(std::int32_t& Low, std::int32_t& High, std::int32_t y1, std::int32_t y2, double Top, double Bottom,
                   double Extent, std::uint8_t Scale) {
    // Pixel rows grow downwards, so a row greater than Bottom lies below the plot. A band with
    // just one edge outside is kept, and that edge is cut to the plot in the next two lines.
    if ((y1 > Bottom && y2 > Bottom) || (y1 < Top && y2 < Top)) return;
    const std::int32_t upper = std::max(RoundToInt32(Top), std::min(y1, y2));
    const std::int32_t lower = std::min(RoundToInt32(Bottom), std::max(y1, y2));
    const std::int32_t oldLow = Low, oldHigh = High;
    // Both rows are converted with the same old window. Low and High are references to the live
    // window, so writing either before both conversions are done would change the scale halfway.
    const std::int32_t i1 = PixelToIntensity(upper, oldLow, oldHigh, static_cast<float>(Bottom), static_cast<float>(Extent), Scale);
    const std::int32_t i2 = PixelToIntensity(lower, oldLow, oldHigh, static_cast<float>(Bottom), static_cast<float>(Extent), Scale);
    High = std::max(i1, i2);
    Low = std::min(i1, i2);
    // The comma makes both assignments one statement under the if. A plain click gives two equal
    // rows, hence a span of 0, and ends here with the window unchanged.
    if (High - Low < 2) Low = oldLow, High = oldHigh;
}

std::string Fixed(double x, int decimals) { return CellNumberText(static_cast<long double>(x), decimals); }

}  // namespace

// ---- Texts ---------------------------------------------------------------------------------------

std::string AngleDisplayText(int Code, float P, float Lambda) {
    // P is taken as a full 2-theta angle in degrees. For P = 60 the codes 1 to 4 give 30, 60, 120
    // and sin²(30°) = 0.25; code 5 gives the lattice spacing, which also needs Lambda. An unknown
    // code gives an empty text.
    const double p = P;
    switch (Code) {
        case 1: return Fixed(p / 2, 3);
        case 2: return Fixed(p, 3);
        case 3: return Fixed(2 * p, 3);
        case 4: {
            const double s = std::sin(p / 2 * std::numbers::pi / 180);
            return Fixed(s * s, 5);
        }
        // A spacing exists just for a positive angle, since the sine in Bragg's law would be zero
        // at 0; other positions give an empty text.
        case 5: return P > 0 ? Fixed(TwoThetaToD(P, Lambda), 4) : std::string();
        default: return {};
    }
}

// P is read as the position of a reflection measured with the wavelength Radiation. The other
// members say where the same lattice spacing would appear with the other wavelengths, so they move
// along with P.
SpectralLinePositions SpectralLinesAt(float P, float Radiation, float Ratio, const TInstrumentDefaults& Defaults) {
    float kAlpha2 = 0, kBeta = 0;
    GetKAlpha2ForKAlpha1(Radiation, Defaults, kAlpha2, kBeta);
    SpectralLinePositions l;
    l.KAlpha1 = P;
    l.KAlpha2 = ConvertTwoThetaWavelength(P, Radiation, kAlpha2);
    l.KBeta = ConvertTwoThetaWavelength(P, Radiation, kBeta);
    // The mean is weighted by the intensity ratio of the two lines. With 1.5406, 1.5444 and a
    // ratio of 0.5 it is (1.5406 + 0.7722) / 1.5 = 1.5419, nearer to the stronger line.
    const float mean = (Radiation + Ratio * kAlpha2) / (1 + Ratio);
    l.Mean = ConvertTwoThetaWavelength(P, Radiation, mean);
    // This wavelength does not depend on Radiation, unlike the others, so the line shifts against
    // them when the radiation is changed.
    l.Fixed = ConvertTwoThetaWavelength(P, Radiation, 1.4767f);
    return l;
}

// The Fixed position is drawn by SpectralLines but has no entry in this text. The last item is
// built by hand because it takes no closing semicolon.
std::string SpectralLinesText(const SpectralLinePositions& L) {
    const auto item = [](Res caption, float value) { return ResText(caption) + ": " + Fixed(value, 3) + ";"; };
    return item(Res::MouseKBeta, L.KBeta) + "  " + item(Res::MouseKAlpha1, L.KAlpha1) + "  " +
           item(Res::MouseKAlphaM, L.Mean) + "  " + ResText(Res::MouseKAlpha2) + ": " + Fixed(L.KAlpha2, 3);
}

// ---- The mouse -----------------------------------------------------------------------------------

MainGraphicsMouse::MainGraphicsMouse(DocumentController& Controller, MainGraphicsContext Context)
    : controller_(Controller), context_(std::move(Context)) {}

Document& MainGraphicsMouse::Doc() { return controller_.Doc(); }

// The bounds are the left and right edges of the plot as fractions of the window width, both
// excluded. At a width of 910 the columns 101 to 867 are inside; at a width of 0 no column is,
// which also keeps callers from working with an empty plot.
bool MainGraphicsMouse::Inside(std::int32_t X) const { return X > w_ / 9.1 && X < w_ / 1.049; }

bool IsThreeDAdjust(const Document& Doc) { return Doc.Views.MainView == kView3D && (Doc.Adjust3DAngle() || Doc.Adjust3DDepth()); }

bool MainGraphicsMouse::Cursor3D() const { return IsThreeDAdjust(controller_.Doc()); }

// The callback is optional and may itself return null when no base-point editing runs, so callers
// must test the result before use.
BasePointTarget* MainGraphicsMouse::RunningBasePoints() const {
    return context_.BasePoints ? context_.BasePoints() : nullptr;
}

float MainGraphicsMouse::AnalyzePosition(std::int32_t X) const {
    const TMeasurementParameter& s = controller_.Doc().Scans[0];
    // Maps the plot, which starts at w_ / 9.1 and is w_ / 1.185 wide, onto the shown window of the
    // first scan. The result depends on STARTPOSITION and ENDPOSITION, so convert pixels before
    // changing either. The same fractions are repeated in the other views' conversions and must
    // stay in step with Inside.
    return PixelToValue(X, s.STARTPOSITION, s.ENDPOSITION, static_cast<float>(w_ / 9.1), static_cast<float>(w_ / 1.185));
}

std::int32_t MainGraphicsMouse::AnalyzePixelOf(float Count) const {
    const Document& d = controller_.Doc();
    const TMeasurementParameter& s = d.Scans[0];
    // The counterpart of AnalyzeIntensityAt: both use the bottom h_ / 1.17, the height h_ / 1.33
    // and the INTENSCALE setting, and must agree, or hit tests would miss the curve. This
    // direction also takes the plot's top, h_ / 9.6, for clipping.
    return IntensityToPixelClipped(d.Options.INTENSCALE, Count, static_cast<float>(s.IMINVISIBLE),
                                   static_cast<float>(s.IMAXVISIBLE), static_cast<float>(h_ / 9.6),
                                   static_cast<float>(h_ / 1.17), static_cast<float>(h_ / 1.33));
}

std::int32_t MainGraphicsMouse::AnalyzeIntensityAt(std::int32_t Y) const {
    const Document& d = controller_.Doc();
    const TMeasurementParameter& s = d.Scans[0];
    return PixelToIntensity(Y, s.IMINVISIBLE, s.IMAXVISIBLE, static_cast<float>(h_ / 1.17), static_cast<float>(h_ / 1.33),
                            d.Options.INTENSCALE);
}

std::string MainGraphicsMouse::XYText(std::int32_t X, std::int32_t Y) const {
    return ResText(Res::MouseXPosition) + ": " + std::to_string(X) + ";  " + ResText(Res::MouseYPosition) + ": " +
           std::to_string(Y);
}

// ---- Press ---------------------------------------------------------------------------------------

MouseFeedback MainGraphicsMouse::Down(const MouseInput& In) {
    MouseFeedback fb;
    Document& d = Doc();
    const bool left = In.Button == MouseButton::Left;
    const std::uint8_t view = d.Views.MainView;
    const bool points = d.HasScanData();
    // Tested before the Alt gesture below, so that Alt stays free as a modifier of the 3D
    // adjustment instead of starting a pan.
    if (Cursor3D() && left) {
        Adjust3DActive = true;
        DragStartX = In.X, DragStartY = In.Y;
        return fb;
    }
    // Panning needs something to move: scan points in the scan views, accepted patterns in the
    // pattern view. Without them an Alt press falls through to the tests below.
    if (In.Alt && left &&
        (((view == kViewAnalyze || IsMultiScanView(view)) && points) || (view == kViewPattern && d.HasAcceptedPatterns()))) {
        StartPan(In);
        return fb;
    }
    // Text mode together with zoom mode opens the label editor and ends the press; text mode alone
    // picks up a label further down and lets the press go on.
    if (d.TextMode() && d.ZoomMode && left && (points || d.HasAcceptedPatterns()) && !d.Busy()) {
        OpenLabelEditor(In, fb);
        return fb;
    }
    if (left) {
        // There is no return here: the press goes on, and the rubber band below is held back by
        // MoveBasePointActive if a base point was picked up. This test must therefore stay ahead
        // of the band.
        if (BasePointTarget* target = RunningBasePoints(); target && target->EditMode() < 3) PressBasePoint(In, *target, fb);
    }
    if (d.TextMode() && !d.ZoomMode && left && !d.Busy()) PickLabel(In, fb);
    if (d.EraserMode() && left && !d.Busy()) {
        EraseLabel(In, fb);
        return fb;
    }
    // The pattern view can be zoomed with visible patterns alone, without a loaded scan.
    const bool bandData = points || (view == kViewPattern && d.HasVisiblePatterns());
    const bool menuActive = context_.MenuBarActive && context_.MenuBarActive();
    // The modes excluded here have their own use for a left press. When the band is refused, the
    // press goes to the data point instead, so one press does not start both.
    if (left && bandData && d.ZoomMode && !d.InsertReflectionMode && !d.TextMode() && !MoveBasePointActive && !menuActive) {
        // The end is set along with the start, so that a release without a move sees a band of
        // zero width and not the end of an earlier drag.
        DragStartX = DragEndX = In.X;
        DragStartY = DragEndY = In.Y;
        RubberBandActive = true;
        fb.Overlay = true;
        fb.RubberBand = TRect{In.X, In.Y, In.X, In.Y};
        fb.RubberBandSolid = d.Options.CUTINTENSITY && (view == kViewAnalyze || view == kView3D || view == kViewCompare);
    } else if (left && d.Scans[0].IOBS.size() > 1) {
        PressDataPoint(In, fb);
    }
    if (left && d.Scans[0].IOBS.size() > 1 && d.InsertReflectionMode && view == kViewAnalyze && !d.Busy()) InsertPeak(In, fb);
    return fb;
}

// ---- Move ----------------------------------------------------------------------------------------

MouseFeedback MainGraphicsMouse::Move(const MouseInput& In) {
    MouseFeedback fb;
    Document& d = Doc();
    const std::uint8_t view = d.Views.MainView;
    BasePointTarget* basePoints = RunningBasePoints();
    // 1. Reflection hint.
    if (d.Options.PEAKDISPLAY < 3 && view == kViewAnalyze && !RubberBandActive && controller_.Settings().ShowReflectionHints &&
        !d.Options.CROSS && !d.SpectralLinesOn && !d.TextMode() && !d.EraserMode() && In.Y > h_ / 9.6 - h_ / 20.0 &&
        In.Y < h_ / 1.17 && Inside(In.X) && !basePoints)
        ShowReflectionHint(In, AnalyzePosition(In.X), fb);
    // 2. Pan.
    if (PanActive && In.Alt) {
        PanStep(In, fb);
        return fb;
    }
    // 3. Base-point cursor.
    if (basePoints) HoverBasePoint(In, *basePoints, fb);
    // 4. 3D adjust.
    if (Adjust3DActive && Cursor3D()) {
        Adjust3D(In, fb);
        return fb;
    }
    // 5. Label drag.
    if (d.Lettering.Dragging) DragLabel(In, fb);
    // The eraser has no hairline, read-outs or edit drags. The base-point cursor and the label
    // drag above have already been served.
    if (d.EraserMode()) return fb;
    // 7. Hairline, 8. read-outs.
    if (d.Options.CROSS) Hairline(In, fb);
    // Runs after Hairline because it leaves the intensity written there alone when the cross is on
    // in the analyze view.
    ReadOuts(In, fb);
    // 9. Curve cursor.
    if (!MoveDataPointActive && d.HasScanData() && !d.ZoomMode && !d.InsertReflectionMode && !d.TextMode() && view == kViewAnalyze &&
        Inside(In.X)) {
        const TMeasurementParameter& s = d.Scans[0];
        // Index of the data point nearest to the mouse, counted from the start of the whole scan
        // and not of the shown window: 12.5 in a scan from 10 with a step of 0.02 gives 125.
        // Without a usable step, -1 makes the test below fail.
        const std::int32_t k = s.STEP > 0 ? RoundToInt32((static_cast<double>(AnalyzePosition(In.X)) - s.STARTPOSITIONORG) / s.STEP) : -1;
        // The range is checked before IOBS is read, as the index can lie outside the data. The
        // hand appears when the curve is at most 7 rows above or below the mouse.
        const bool near = k >= 0 && static_cast<std::size_t>(k) < s.IOBS.size() &&
                          std::abs(AnalyzePixelOf(static_cast<float>(s.IOBS[static_cast<std::size_t>(k)])) - In.Y) < 8;
        // Replaces a cursor that the base-point hover may have set earlier in this move.
        fb.Cursor = near ? MouseCursor::HandPoint : MouseCursor::Select;
    }
    // 10. Edit drags.
    if (MoveDataPointActive) DragDataPoint(In, fb);
    if (MoveBasePointActive) DragBasePoint(In, fb);
    // 11. Spectral lines.
    if (d.SpectralLinesOn && Inside(In.X) &&
        (view == kViewAnalyze || view == kView2D || view == kViewPattern || view == kViewCompare))
        SpectralLines(In, fb);
    // 12. Rubber band.
    if (RubberBandActive && In.LeftHeld) {
        fb.Status0 = XYText(In.X, In.Y);
        // EndRubberBand takes the horizontal end from here, so the last move with the button held
        // decides the zoomed range.
        DragEndX = In.X, DragEndY = In.Y;
        fb.Overlay = true;
        // The rectangle is put in order for drawing, because the user may drag towards any corner;
        // DragStart itself stays where the press was.
        fb.RubberBand = TRect{std::min(DragStartX, DragEndX), std::min(DragStartY, DragEndY), std::max(DragStartX, DragEndX),
                              std::max(DragStartY, DragEndY)};
        fb.RubberBandSolid = d.Options.CUTINTENSITY && (view == kViewAnalyze || view == kView3D || view == kViewCompare);
    }
    return fb;
}

// ---- Release -------------------------------------------------------------------------------------

MouseFeedback MainGraphicsMouse::Up(const MouseInput& In) {
    MouseFeedback fb;
    Document& d = Doc();
    // The 3D adjustment and the pan are ended first and return at once, so their release is not
    // also taken as the end of a zoom or of a point edit.
    if (Adjust3DActive) {
        Adjust3DActive = false;
        return fb;
    }
    if (PanActive) {
        PanActive = false;
        // ADDON counts the points left of the window while list rows begin at 1, so a window at
        // the very start of the scan (ADDON 0) still gives a valid row.
        fb.AnchorTopRow = std::max(d.Scans[0].ADDON, 1);
        return fb;
    }
    if (d.Lettering.Dragging) DropLabel(In, fb);
    if (!d.TextMode() && !d.EraserMode()) {
        // RubberBandActive decides between the two releases: a press that started no band goes to
        // ReleaseDataPoint, even in zoom mode.
        if (In.Button == MouseButton::Left && (d.HasScanData() || d.Views.MainView == kViewPattern) && d.ZoomMode &&
            !d.InsertReflectionMode && !MoveBasePointActive && RubberBandActive)
            EndRubberBand(In, fb);
        else
            ReleaseDataPoint(In, fb);
        fb.Status0 = "";
    }
    // A base point pressed in any cursor mode (the press does not look at them) is put down here,
    // or it would go on following the mouse with no button held.
    if (MoveBasePointActive) {
        ReleaseBasePoint(In, fb);
        fb.Status0 = "";
    }
    return fb;
}

// ---- Pan -----------------------------------------------------------------------------------------

void MainGraphicsMouse::StartPan(const MouseInput& In) {
    Document& d = Doc();
    TMeasurementParameter& s = d.Scans[0];
    const bool cut = d.Options.CUTINTENSITY;
    switch (d.Views.MainView) {
        case kViewAnalyze:
            // The window before the pan is remembered once, at the press; PanStep does not touch
            // these fields, so they still hold the starting window after many steps. The intensity
            // limits are kept just when CUTINTENSITY is on.
            d.ZoomPrevXStart = s.STARTPOSITION, d.ZoomPrevXEnd = s.ENDPOSITION;
            if (cut) d.ZoomPrevYHigh = s.IMAXVISIBLE, d.ZoomPrevYLow = s.IMINVISIBLE;
            break;
        case kView2D: d.ZoomPrevXStart = d.MultiXStart, d.ZoomPrevXEnd = d.MultiXEnd; break;
        case kView3D:
        case kViewCompare:
            d.ZoomPrevXStart = d.MultiXStart, d.ZoomPrevXEnd = d.MultiXEnd;
            if (cut) d.ZoomPrevYHigh = d.MultiYShownHigh, d.ZoomPrevYLow = d.MultiYShownLow;
            break;
        case kViewPattern: d.ZoomPrevXStart = d.SearchParameter.TMIN, d.ZoomPrevXEnd = d.SearchParameter.TMAX; break;
        default: break;
    }
    DragStartX = In.X, DragStartY = In.Y;
    PanActive = true;
}

void MainGraphicsMouse::PanStep(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const std::uint8_t view = d.Views.MainView;
    // Isolines are not panned, and a zero width or height would divide by zero below.
    if (view == kViewIsolines || w_ <= 0 || h_ <= 0) return;
    TMeasurementParameter& s = d.Scans[0];
    // Moving the mouse right makes dx negative and moving it up makes dy positive.
    const double dx = DragStartX - In.X, dy = DragStartY - In.Y;
    // Horizontal movement shifts the window and vertical movement widens or narrows it at both
    // ends. For 20 to 40 in a 1000-wide window, 100 pixels to the right give v = -2 and thus 18 to
    // 38, so the curve follows the mouse. A tenth of the height upwards gives u = 2 and thus 18 to
    // 42. Both amounts are taken from the old window before a or b changes.
    const auto shift = [&](float& a, float& b, bool snap) {
        const double u = dy / h_ * (static_cast<double>(b) - a);
        const double v = dx / w_ * (static_cast<double>(b) - a);
        // Snapping moves the ends by whole steps, so a window that began on measured points stays
        // on them.
        const float su = snap ? SnapToStep(static_cast<float>(u), s.STEP) : static_cast<float>(u);
        const float sv = snap ? SnapToStep(static_cast<float>(v), s.STEP) : static_cast<float>(v);
        b = b + su + sv;
        a = a - su + sv;
    };
    if (view == kViewAnalyze) {
        float a = s.STARTPOSITION, b = s.ENDPOSITION;
        shift(a, b, true);
        // Narrowing can make the ends meet or cross. The window is then reopened to 8 steps around
        // a: 30 with a step of 0.02 gives 29.92 to 30.08. b has to be set first, since it needs
        // the old a.
        if (a >= b) b = a + 4 * s.STEP, a = a - 4 * s.STEP;
        // Each end is limited by itself, so a pan against the edge of the data narrows the window:
        // 18 to 38 in a scan that begins at 20 becomes 20 to 38.
        b = std::min(b, s.ENDPOSITIONORG);
        a = std::max(a, s.STARTPOSITIONORG);
        s.STARTPOSITION = a, s.ENDPOSITION = b;
        if (s.STEP > 0) {
            // ADDON and NOOFDATAPOINTS repeat the window as point numbers and have to follow each
            // change of the positions. The offset is taken from the limited start.
            s.ADDON = RoundToInt32((static_cast<double>(a) - s.STARTPOSITIONORG) / s.STEP);
            s.NOOFDATAPOINTS = RoundToInt32((static_cast<double>(b) - a) / s.STEP) + 1;
        }
    } else if (IsMultiScanView(view)) {
        float a = d.MultiXStart, b = d.MultiXEnd;
        shift(a, b, true);
        if (a >= b) b = a + 0.5f, a = a - 0.5f;
        b = std::min(b, d.MultiXFullEnd);
        a = std::max(a, d.MultiXFullStart);
        d.MultiXStart = a, d.MultiXEnd = b;
        // The scans may differ in step and start, so their point windows are derived again from
        // the common position window.
        AlignScansTo(d, a, b);
    } else if (view == kViewPattern) {
        TSearchParameter& sp = d.SearchParameter;
        float a = sp.TMIN, b = sp.TMAX;
        // A pattern has no measuring step to snap to, so the shift is continuous.
        shift(a, b, false);
        if (a >= b) b = a + 0.1f, a = a - 0.1f;
        sp.TMAX = std::min(b, sp.TMAXORG);
        sp.TMIN = std::max(a, sp.TMINORG);
    }
    // The next step measures from here. Without this the whole distance since the press would be
    // applied again at each move.
    DragStartX = In.X, DragStartY = In.Y;
    Fb.Redraw = true;
}

// ---- Rubber band ---------------------------------------------------------------------------------

void MainGraphicsMouse::EndRubberBand(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    // Cleared before the zoom, with the overlay raised and no rectangle set, so the band does not
    // outlive the release.
    RubberBandActive = false;
    Fb.Overlay = true;
    TMeasurementParameter& s = d.Scans[0];
    const std::uint8_t view = d.Views.MainView;
    const bool cut = d.Options.CUTINTENSITY;
    const double left = w_ / 9.1;
    const double top = h_ / 9.6, bottom = h_ / 1.17;
    if (view == kViewAnalyze) {
        d.ZoomPrevXStart = s.STARTPOSITION, d.ZoomPrevXEnd = s.ENDPOSITION;
        if (cut) {
            d.ZoomPrevYHigh = s.IMAXVISIBLE, d.ZoomPrevYLow = s.IMINVISIBLE;
            ZoomIntensity(s.IMINVISIBLE, s.IMAXVISIBLE, DragStartY, In.Y, top, bottom, h_ / 1.33, d.Options.INTENSCALE);
        }
        // Both edges are converted through the window still shown, so STARTPOSITION and
        // ENDPOSITION must not change until p2 is known.
        float p1 = SnapToStep(AnalyzePosition(DragStartX), s.STEP);
        float p2 = SnapToStep(AnalyzePosition(DragEndX), s.STEP);
        if (p1 > p2) std::swap(p1, p2);
        const float start = std::max(p1, s.STARTPOSITIONORG), end = std::min(p2, s.ENDPOSITIONORG);
        // One step wide, allowing for the rounding of the snapped float positions.
        if (s.STEP > 0 && static_cast<double>(end) - start >= s.STEP * (1 - 1e-4)) {
            s.STARTPOSITION = start;
            s.NOOFDATAPOINTS = RoundToInt32((static_cast<double>(end) - start) / s.STEP) + 1;
            s.ADDON = RoundToInt32((static_cast<double>(start) - s.STARTPOSITIONORG) / s.STEP);
            // The end is recomputed from the point count so that start, end and count agree
            // exactly. From 20 to 20.1 with a step of 0.02 there are 6 points, and the end is 20 +
            // 5 * 0.02.
            s.ENDPOSITION = static_cast<float>(start + static_cast<double>(s.NOOFDATAPOINTS - 1) * s.STEP);
            Fb.AnchorTopRow = std::max(s.ADDON, 1);
        } else {
            s.STARTPOSITION = d.ZoomPrevXStart, s.ENDPOSITION = d.ZoomPrevXEnd;
        }
    } else if (IsMultiScanView(view)) {
        d.ZoomPrevXStart = d.MultiXStart, d.ZoomPrevXEnd = d.MultiXEnd;
        // The 2D view has no intensity window to zoom, so a band there acts on the positions
        // alone.
        if (view != kView2D && cut) {
            d.ZoomPrevYHigh = d.MultiYShownHigh, d.ZoomPrevYLow = d.MultiYShownLow;
            ZoomIntensity(d.MultiYShownLow, d.MultiYShownHigh, DragStartY, In.Y, top, bottom,
                          view == kViewCompare ? h_ / 1.33 : h_ / 1.65371, d.Options.INTENSCALE);
        }
        double extent = w_ / 1.185;
        // The 3D box leaves part of the width to the depth axis, so its front is narrower than the
        // flat plots and its extent comes from the box factors. Drawing and reading have to use
        // the same factors; ReadOuts does this too.
        if (view == kView3D) {
            float f1 = 0, right = 0;
            Calc3DBoxFactors(d.Options.D3VIEWBOXWIDTH, f1, right);
            extent = right != 0 ? w_ / right : 0;
        }
        float p1 = PixelToValue(DragStartX, d.MultiXStart, d.MultiXEnd, static_cast<float>(left), static_cast<float>(extent));
        float p2 = PixelToValue(DragEndX, d.MultiXStart, d.MultiXEnd, static_cast<float>(left), static_cast<float>(extent));
        if (p1 > p2) std::swap(p1, p2);
        p1 = std::max(p1, d.MultiXFullStart);
        p2 = std::min(p2, d.MultiXFullEnd);
        // A band narrower than one step of the first scan, such as a click, leaves the window as
        // it was.
        if (s.STEP > 0 && p2 - p1 >= s.STEP) {
            d.MultiXStart = p1, d.MultiXEnd = p2;
            AlignScansTo(d, p1, p2);
            Fb.AnchorTopRow = std::max(s.ADDON, 1);
        }
    } else if (view == kViewPattern) {
        TSearchParameter& sp = d.SearchParameter;
        d.ZoomPrevXStart = sp.TMIN, d.ZoomPrevXEnd = sp.TMAX;
        d.GetSPTMaxOrg();
        float p1 = PixelToValue(DragStartX, sp.TMIN, sp.TMAX, static_cast<float>(left), static_cast<float>(w_ / 1.185));
        float p2 = PixelToValue(DragEndX, sp.TMIN, sp.TMAX, static_cast<float>(left), static_cast<float>(w_ / 1.185));
        if (p1 > p2) std::swap(p1, p2);
        // Below 0.4 the band counts as a click and the range stays.
        if (p2 - p1 >= 0.4f) {
            sp.TMIN = p1, sp.TMAX = p2;
            // The range is kept at least 2 wide. A band from 30 to 31 becomes 30 to 33. If TMAXORG
            // is 31.5 the end is cut to 31.5, and the last line then moves the start to 28. The
            // order matters, since cutting the end can make the range too narrow again.
            if (sp.TMAX - sp.TMIN < 2) sp.TMAX += 2;
            if (sp.TMIN > sp.TMAXORG) sp.TMIN = sp.TMAXORG - 2;
            if (sp.TMAX > sp.TMAXORG) sp.TMAX = sp.TMAXORG;
            if (sp.TMAX - sp.TMIN < 2) sp.TMIN -= 2;
        }
    }
    Fb.Redraw = true;
}

// ---- 3D adjust -----------------------------------------------------------------------------------

void MainGraphicsMouse::Adjust3D(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    TOptional& o = d.Options;
    const float dx = static_cast<float>(In.X - DragStartX), dy = static_cast<float>(DragStartY - In.Y);
    // The cursor says which: "MOVEXY" (the angle) wins when both modes are on.
    if (!d.Adjust3DAngle()) {
        if (In.Alt) o.D3DEPTHCUEING += dy * 0.001f;
        else if (In.Ctrl) o.D3BOX += dy * 0.1f;
        else o.D3BOX += dy;
    } else {
        const float f = In.Ctrl ? 0.1f : 1.0f;
        o.D3XV += dx * f;
        o.D3YV += dy * f;
    }
    // The limits are applied after each move, so a long drag past an end does not build up a
    // hidden surplus that must be dragged back first.
    o.D3DEPTHCUEING = std::clamp(o.D3DEPTHCUEING, 0.01f, 10.0f);
    o.D3BOX = std::max(o.D3BOX, 0.0f);
    o.D3XV = std::max(o.D3XV, 0.0f);
    o.D3YV = std::max(o.D3YV, 0.0f);
    // The changes are added to the options, so the origin moves along with the mouse; otherwise
    // earlier distance would be counted twice.
    DragStartX = In.X, DragStartY = In.Y;
    Fb.Status0 = XYText(In.X, In.Y);
    Fb.Redraw = true;
}

// ---- Hairline and read-outs ----------------------------------------------------------------------

void MainGraphicsMouse::Hairline(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const std::uint8_t view = d.Views.MainView;
    const std::int32_t top = RoundToInt32(h_ / 9.6), bottom = RoundToInt32(h_ / 1.17);
    if (view == kViewPattern) {
        if (RubberBandActive || !Inside(In.X)) return;
        CrossX = In.X;
        Fb.Overlay = true;
        Fb.Lines.push_back({In.X, bottom, In.X, top, kFeedbackBlack});
        const std::uint8_t second = d.Views.SecondaryView;
        if (second == kSecondSeparate || second == kSecondAllInOne || second == kSecondCompare || second == kSecondPattern)
            Fb.SecondHairline = w_ > 0 ? static_cast<double>(In.X) / w_ : 0;
        return;
    }
    if (!d.HasScanData() || RubberBandActive || MoveDataPointActive || d.InsertReflectionMode || d.TextMode() || !Inside(In.X))
        return;
    CrossX = In.X;
    Fb.Overlay = true;
    Fb.Lines.push_back({In.X, top, In.X, bottom, kFeedbackBlack});
    const std::uint8_t second = d.Views.SecondaryView;
    // A secondary view gets the line just when it is one of the listed kinds and its data can be
    // shown.
    const bool secondShows = ((second == kSecondDifferences || second == kSecondFWHM) && CanShowFWHMStatistics(d)) ||
                             (second == kSecondCompare && CanShowCompareMode(d)) ||
                             ((second == kSecondSeparate || second == kSecondAllInOne || second == kSecondPattern) &&
                              CanShowAllInOne(d));
    if (secondShows) Fb.SecondHairline = w_ > 0 ? static_cast<double>(In.X) / w_ : 0;
    if (view != kViewAnalyze) return;
    const TMeasurementParameter& s = d.Scans[0];
    if (!(s.STEP > 0)) return;
    // Steps from the left edge of the shown window, not from the start of the scan; ADDON is added
    // below to get the place in the whole scan.
    const double f = (static_cast<double>(AnalyzePosition(In.X)) - s.STARTPOSITION) / s.STEP;
    std::int32_t k = TruncToInt32(f);
    // The next point is taken from just above 0.4 of a step: 7.45 gives 8, while 7.3 stays 7.
    if (f - k > 0.4) ++k;
    k = std::max(k, 0);
    // List rows begin at 1 and IOBS at 0, so with ADDON 500 and k = 8 the row is 509 and the index
    // below 508.
    Fb.AnchorSelectRow = s.ADDON + k + 1;
    const std::int64_t index = static_cast<std::int64_t>(s.ADDON) + k;
    // Without a maximum or past the data just the vertical line is drawn, and Intensity is not set
    // here.
    if (s.IMAX != 0 && index >= 0 && index < static_cast<std::int64_t>(s.IOBS.size())) {
        const std::int32_t c = s.IOBS[static_cast<std::size_t>(index)];
        CrossY = AnalyzePixelOf(static_cast<float>(c));
        Fb.Lines.push_back({RoundToInt32(w_ / 9.1), CrossY, RoundToInt32(w_ / 1.049), CrossY, kFeedbackBlack});
        Fb.Intensity = std::to_string(c);
    }
}

void MainGraphicsMouse::ReadOuts(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const std::uint8_t view = d.Views.MainView;
    const TMeasurementParameter& s = d.Scans[0];
    // With the cross on in the analyze view, Hairline supplies the count of the measured point.
    // The height of the mouse must not overwrite it, so the later intensity branches are skipped.
    const bool crossAnalyze = d.Options.CROSS && view == kViewAnalyze;
    const bool readable = Inside(In.X) && (d.HasScanData() || (view == kViewPattern && d.HasAcceptedPatterns()));
    if (!readable || view == kViewIsolines) {
        Fb.Position = "", Fb.Position2 = "";
        if (!crossAnalyze) Fb.Intensity = "";
        return;
    }
    const float left = static_cast<float>(w_ / 9.1), extent = static_cast<float>(w_ / 1.185);
    const float bottom = static_cast<float>(h_ / 1.17);
    float p = 0;
    std::int32_t intensity = 0;
    switch (view) {
        case kViewAnalyze:
            p = AnalyzePosition(In.X);
            intensity = AnalyzeIntensityAt(In.Y);
            break;
        case kView2D: p = PixelToValue(In.X, d.MultiXStart, d.MultiXEnd, left, extent); break;
        case kViewCompare:
            p = PixelToValue(In.X, d.MultiXStart, d.MultiXEnd, left, extent);
            intensity = PixelToIntensity(In.Y, d.MultiYShownLow, d.MultiYShownHigh, bottom, static_cast<float>(h_ / 1.33),
                                         d.Options.INTENSCALE);
            break;
        case kView3D: {
            float f1 = 0, right = 0;
            Calc3DBoxFactors(d.Options.D3VIEWBOXWIDTH, f1, right);
            p = PixelToValue(In.X, d.MultiXStart, d.MultiXEnd, left, right != 0 ? static_cast<float>(w_ / right) : 0.0f);
            intensity = PixelToIntensity(In.Y, d.MultiYShownLow, d.MultiYShownHigh, bottom, static_cast<float>(h_ / 1.65371),
                                         d.Options.INTENSCALE);
            break;
        }
        case kViewPattern: p = PixelToValue(In.X, d.SearchParameter.TMIN, d.SearchParameter.TMAX, left, extent); break;
        default: break;
    }
    std::string t1, t2;
    // The angle formats make sense for a two-theta axis or a pattern. On other scan axes both
    // fields show the plain position, whatever the settings say.
    if (IsTwoThetaAxis(s.SCANAXIS) || view == kViewPattern) {
        const TUserSettings& settings = controller_.Settings();
        t1 = AngleDisplayText(settings.AngleDisplay, p, d.Options.RADIATION);
        t2 = AngleDisplayText(settings.AngleDisplay2, p, d.Options.RADIATION);
    } else {
        t1 = t2 = Fixed(p, 3);
    }
    if (((view == kViewAnalyze || IsMultiScanView(view)) && s.IOBS.size() > 1) || view == kViewPattern) {
        Fb.Position = t1, Fb.Position2 = t2;
    } else {
        Fb.Position = "", Fb.Position2 = "";
    }
    if (crossAnalyze) return;
    // The intensity belongs to the mouse row, so it is shown just between the top and bottom of
    // the plot and in views with an intensity axis; the 2D view gets an empty text.
    if (s.IOBS.size() < 2) Fb.Intensity = "";
    else if ((view == kViewAnalyze || view == kView3D || view == kViewCompare) && In.Y > h_ / 9.6 && In.Y < h_ / 1.17)
        Fb.Intensity = std::to_string(intensity);
    else
        Fb.Intensity = "";
}

// ---- Spectral lines ------------------------------------------------------------------------------

void MainGraphicsMouse::SpectralLines(const MouseInput& In, MouseFeedback& Fb) {
    Document& d = Doc();
    const std::uint8_t view = d.Views.MainView;
    float a = 0, b = 0;
    if (view == kView2D || view == kViewCompare) a = d.MultiXStart, b = d.MultiXEnd;
    else if (view == kViewPattern) a = d.SearchParameter.TMIN, b = d.SearchParameter.TMAX;
    else a = d.Scans[0].STARTPOSITION, b = d.Scans[0].ENDPOSITION;
    const float left = static_cast<float>(w_ / 9.1), extent = static_cast<float>(w_ / 1.185);
    // The position under the mouse is taken as that of K-alpha1; the other lines are placed
    // relative to it.
    const float p = PixelToValue(In.X, a, b, left, extent);
    const SpectralLinePositions l = SpectralLinesAt(p, d.Options.RADIATION, d.Options.KA2KA1RATIO,
                                                       controller_.Settings().InstrumentDefaults);
    Fb.Status1 = SpectralLinesText(l);
    const std::int32_t top = RoundToInt32(h_ / 9.6), bottom = RoundToInt32(h_ / 1.17);
    const auto line = [&](float position, std::int32_t color, bool dotted, bool nudge) {
        std::int32_t x = ValueToPixel(position, a, b, left, extent);
        // A line whose wavelength puts it outside the plot is left out; the others are still
        // drawn.
        if (!Inside(x)) return;
        // At small angles or in a wide window K-alpha2 can fall on the mouse's own column. It is
        // then moved one pixel to the right, so it does not vanish under the solid line added
        // next.
        if (nudge && x == In.X) ++x;
        Fb.Lines.push_back({x, bottom, x, top, color, dotted});
    };
    Fb.Overlay = true;
    line(l.KAlpha2, kFeedbackRed, true, true);
    Fb.Lines.push_back({In.X, bottom, In.X, top, kFeedbackRed, false});
    line(l.Mean, kFeedbackRed, false, false);
    line(l.KBeta, kFeedbackBlue, false, false);
    line(l.Fixed, kFeedbackBlue, true, false);
}

// ---- Reflection hint -----------------------------------------------------------------------------

void MainGraphicsMouse::ShowReflectionHint(const MouseInput& In, float Position, MouseFeedback& Fb) {
    Document& d = Doc();
    const TPeakTable& peaks = *d.PeakTable;
    const TMeasurementParameter& s = d.Scans[0];
    // The catch range is 0.4 % of the shown window and so shrinks with zooming: 20 to 70 gives 0.2
    // on either side of a reflection.
    const double tolerance = (static_cast<double>(s.ENDPOSITION) - s.STARTPOSITION) * 0.4 / 100;
    const std::uint8_t display = d.Options.PEAKDISPLAY;
    const double markTop = h_ / 9.6 - h_ / 20.0, markBottom = h_ / 9.6;
    // The peak table is counted from 1, which leaves 0 free to mean that nothing was found. The
    // count is capped at kMaxPeaks before it is used as an index.
    const std::int32_t n = std::min(peaks.NOOFPEAKS, kMaxPeaks);
    std::int32_t found = 0;
    // The first hit in table order wins, even if a later reflection lies closer to the mouse.
    for (std::int32_t i = 1; i <= n && !found; ++i) {
        if (!(std::abs(static_cast<double>(peaks.TWOTHETA[i]) - Position) < tolerance)) continue;
        bool hit = false;
        if (display == 0 || display == 1) {
            // The curve part is hit between the row of the background and the row of background
            // plus height. The higher intensity has the smaller row number, hence the direction of
            // the comparison.
            const std::int32_t upper = AnalyzePixelOf(peaks.PEAKHEIGHT[i] + peaks.PEAKBACKGR[i]);
            const std::int32_t lower = AnalyzePixelOf(peaks.PEAKBACKGR[i]);
            hit = In.Y > upper && In.Y < lower;
        }
        // The second target is the strip of marks just above the plot, rows 53 to 99 at a height
        // of 960. PEAKDISPLAY 0 accepts both targets, 1 the peak itself and 2 the marks.
        if (!hit && (display == 0 || display == 2)) hit = In.Y > markTop && In.Y < markBottom;
        if (hit) found = i;
    }
    if (!found) return;
    const TOptional& o = d.Options;
    const float mean = MeanWavelength(o);
    std::string text;
    for (const EnmPeakListEntry item : controller_.Settings().GetPeakHintItems()) {
        text += PeakListHeader(item, s.SCANAXIS) + ": " +
                PeakListCellText(peaks, found, item, s.SCANAXIS, o.RADIATION, o.KALPHA2, mean, s.SCANSTEPTIME, nullptr) + "; ";
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Each item ends with a semicolon and a space; the trailing spaces have to go first, or the
    // last semicolon would not be at the end.
    if (!text.empty() && text.back() == ';') text.pop_back();
    // The same table index serves the hint and the row in the peak list, so both refer to one
    // reflection.
    Fb.Hint = ReflectionHint{In.X - 3, In.Y - 3, found, text};
    Fb.PeakRow = found;
    Fb.FocusPeakList = true;
}

}  // namespace qv
