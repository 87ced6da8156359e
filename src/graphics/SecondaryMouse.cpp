#include "graphics/SecondaryMouse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "document/ViewSwitch.h"
#include "graphics/PlotAxes.h"
#include "graphics/ScanWindows.h"
#include "graphics/SceneColours.h"
#include "graphics/SecondaryGraphs.h"
#include "graphics/ViewModel.h"

namespace qv {
namespace {

bool Is3DOrIso(std::uint8_t m) { return m == kView3D || m == kViewIsolines; }
bool IsOverviewCursor(SecondCursor c) { return c != SecondCursor::Default && c != SecondCursor::Unchanged && c != SecondCursor::Zoom && c != SecondCursor::Select; }

// The secondary plot's left edge and x extent for a client width.
float PlotLeft(std::int32_t W) { return static_cast<float>(W / 9.1); }
float PlotExtent(std::int32_t W) { return static_cast<float>(W / 1.185); }

// The pattern view's window after a band from X1 to X2: at least 0.4 wide, widened to 2 at its end,
// kept below TMAXORG.
void ZoomPatternWindow(Document& doc, std::int32_t X1, std::int32_t X2, std::int32_t W) {
    TSearchParameter& sp = doc.SearchParameter;
    doc.ZoomPrevXStart = sp.TMIN, doc.ZoomPrevXEnd = sp.TMAX;
    doc.GetSPTMaxOrg();
    float a = PixelToValue(X1, sp.TMIN, sp.TMAX, PlotLeft(W), PlotExtent(W));
    float b = PixelToValue(X2, sp.TMIN, sp.TMAX, PlotLeft(W), PlotExtent(W));
    if (a > b) std::swap(a, b);
    if (b - a < 0.4f) return;
    sp.TMIN = a, sp.TMAX = b;
    if (sp.TMAX - sp.TMIN < 2) sp.TMAX += 2;
    if (sp.TMIN > sp.TMAXORG) sp.TMIN = sp.TMAXORG - 2;
    if (sp.TMAX > sp.TMAXORG) sp.TMAX = sp.TMAXORG;
    if (sp.TMAX - sp.TMIN < 2) sp.TMIN -= 2;
}

// One pan step of the main view's window [a, b] by the mouse distance (dx, dy) over a main area
// W x H: up widens, down narrows, sideways shifts against the mouse; Step snaps (0: no snapping).
// A window that collapses becomes [a - Collapsed, a + Collapsed], moved inside [Lo, Hi] so that
// it never ends up turned round outside the data; then the window is kept within [Lo, Hi].
void PanWindow(float& a, float& b, std::int32_t dx, std::int32_t dy, std::int32_t W, std::int32_t H, float Step,
               float Collapsed, float Lo, float Hi) {
    const float width = b - a;
    float u = static_cast<float>(dy) / static_cast<float>(H) * width;
    float v = static_cast<float>(dx) / static_cast<float>(W) * width;
    if (Step > 0) u = SnapToStep(u, Step), v = SnapToStep(v, Step);
    b = b + u + v;
    a = a - u + v;
    if (a >= b) {
        b = a + Collapsed, a = a - Collapsed;
        if (b > Hi) a -= b - Hi, b = Hi;
        if (a < Lo) b += Lo - a, a = Lo;
    }
    b = std::min(b, Hi);
    a = std::max(a, Lo);
}

void PanMainView(Document& doc, std::int32_t dx, std::int32_t dy, std::int32_t W, std::int32_t H) {
    if (W <= 0 || H <= 0) return;
    TMeasurementParameter& s = doc.Scans[0];
    const std::uint8_t m = doc.Views.MainView;
    const auto panPattern = [&] {
        TSearchParameter& sp = doc.SearchParameter;
        PanWindow(sp.TMIN, sp.TMAX, dx, dy, W, H, 0, 0.1f, sp.TMINORG, sp.TMAXORG);
    };
    if (m == kViewAnalyze) {
        if (!doc.HasScanData()) return panPattern();
        PanWindow(s.STARTPOSITION, s.ENDPOSITION, dx, dy, W, H, s.STEP, 4 * s.STEP, s.STARTPOSITIONORG, s.ENDPOSITIONORG);
        RecountWindow(s);
    } else if (IsMultiScanView(m)) {
        PanWindow(doc.MultiXStart, doc.MultiXEnd, dx, dy, W, H, s.STEP, 0.5f, doc.MultiXFullStart, doc.MultiXFullEnd);
        RealignScans(doc);
    } else if (m == kViewPattern) {
        panPattern();
    }
}

// A position read-out in the unit of an "Angle display" code (angle axes and the pattern view).
std::string AngleReadout(float p, int Code, float Radiation) {
    const char sep = DisplayDecimalSeparator();
    const double rad = p / 2.0 * std::numbers::pi / 180.0;
    switch (Code) {
        case 1: return FormatFixedPrecision(p / 2.0, 7, 3, sep);
        case 2: return FormatFixedPrecision(p, 7, 3, sep);
        case 3: return FormatFixedPrecision(2.0 * p, 7, 3, sep);
        case 4: return FormatFixedPrecision(std::sin(rad) * std::sin(rad), 7, 5, sep);
        case 5: return p > 0 ? FormatFixedPrecision(TwoThetaToD(p, Radiation), 7, 4, sep) : std::string();
        default: return {};
    }
}

TRect BandRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

SecondCursor SecondGraphCursor(const Document& doc) {
    const std::uint8_t style = doc.Views.SecondaryView;
    if (style == kSecondOverview) return SecondCursor::Unchanged;
    if (doc.ZoomMode) return SecondCursor::Zoom;
    switch (style) {
        case kSecondDifferences:
        case kSecondFWHM: return SecondCursor::Select;
        case kSecondSeparate:
        case kSecondAllInOne:
        case kSecondCompare: return SecondCursor::Zoom;
        default: return SecondCursor::Unchanged;
    }
}

OverviewHit OverviewCursor(const Document& doc, std::int32_t X, std::int32_t Y, const TRect& Frame) {
    OverviewHit hit;
    if (doc.Views.MainView != kViewAnalyze || !doc.HasScanData()) return hit;
    hit.Grip = HitTestFrameHandle(X, Y, Frame);
    hit.Cursor = PointInRect(X, Y, Frame) ? SecondCursor::Drag : SecondCursor::Default;
    const bool cut = doc.Options.CUTINTENSITY;
    switch (hit.Grip) {
        case 2:
        case 7: hit.Cursor = SecondCursor::SizeHorizontal; break;
        case 1:
        case 8:
            if (cut) hit.Cursor = SecondCursor::SizeDiagonalDown;
            break;
        case 3:
        case 6:
            if (cut) hit.Cursor = SecondCursor::SizeDiagonalUp;
            break;
        case 4:
        case 5:
            if (cut) hit.Cursor = SecondCursor::SizeVertical;
            break;
        default: break;
    }
    return hit;
}

TRect DragOverviewFrame(Document& doc, const TRect& Frame, std::uint8_t Grip, SecondCursor Cursor, std::int32_t dx,
                        std::int32_t dy, std::int32_t W2, std::int32_t H2) {
    TMeasurementParameter& s = doc.Scans[0];
    const TOptional& o = doc.Options;
    const bool cut = o.CUTINTENSITY;
    const float s0 = s.STARTPOSITION, e0 = s.ENDPOSITION;
    const std::int32_t i0 = s.IMINVISIBLE, i1 = s.IMAXVISIBLE;
    const std::int32_t m = std::min(s.IMINORG, 0);
    const PlotFrame f = MainPlotFrame(W2, H2, o.BORDERWIDTH);
    const auto positionOf = [&](std::int32_t x) {
        return PixelToValue(x, s.STARTPOSITIONORG, s.ENDPOSITIONORG, static_cast<float>(f.Left), static_cast<float>(f.XExtent));
    };
    const auto intensityOf = [&](std::int32_t y) {
        return PixelToIntensity(y, m, s.IMAXORG, static_cast<float>(f.Bottom + o.BORDERWIDTH),
                                static_cast<float>(f.YExtent + o.BORDERWIDTH), o.INTENSCALE);
    };

    // The frame moved as a whole by the drag cursor, or by the edges of the grip.
    TRect r = Frame;
    const bool whole = Cursor == SecondCursor::Drag;
    const bool leftGrip = Grip >= 1 && Grip <= 3, rightGrip = Grip >= 6 && Grip <= 8;
    const bool topGrip = Grip == 1 || Grip == 4 || Grip == 6, bottomGrip = Grip == 3 || Grip == 5 || Grip == 8;
    if (whole) {
        r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    } else if (IsOverviewCursor(Cursor)) {
        if (leftGrip) r.Left += dx;
        if (rightGrip) r.Right += dx;
        if (cut && topGrip) r.Top += dy;
        if (cut && bottomGrip) r.Bottom += dy;
    }
    const bool swappedX = r.Left > r.Right, swappedY = r.Top > r.Bottom;
    if (swappedX) std::swap(r.Left, r.Right);
    if (swappedY) std::swap(r.Top, r.Bottom);

    if (whole) {
        // The window moves by the mouse's distance (not from the rounded frame pixels, which would
        // let it creep) and keeps its width; against an end of the scan it stops there.
        const float width = e0 - s0;
        const float perPixel = (s.ENDPOSITIONORG - s.STARTPOSITIONORG) / static_cast<float>(f.XExtent);
        float start = std::clamp(s0 + static_cast<float>(dx) * perPixel, s.STARTPOSITIONORG, s.ENDPOSITIONORG);
        if (start + width > s.ENDPOSITIONORG) start = s.ENDPOSITIONORG - width;
        s.STARTPOSITION = std::max(start, s.STARTPOSITIONORG);
        s.ENDPOSITION = std::min(s.STARTPOSITION + width, s.ENDPOSITIONORG);
        if (cut && dy != 0) {
            std::int32_t top = std::clamp(intensityOf(r.Top), m, s.IMAXORG);
            std::int32_t bottom = std::clamp(intensityOf(r.Bottom), m, s.IMAXORG);
            if (top - bottom < i1 - i0) {
                if (top == s.IMAXORG) bottom = top - (i1 - i0);
                else if (bottom == m) top = bottom + (i1 - i0);
            }
            s.IMAXVISIBLE = top, s.IMINVISIBLE = bottom;
        }
    } else if (IsOverviewCursor(Cursor)) {
        // An edge dragged past the other one swaps them: the window takes both edges then.
        if (swappedX) s.STARTPOSITION = positionOf(r.Left), s.ENDPOSITION = positionOf(r.Right);
        else if (leftGrip && dx != 0) s.STARTPOSITION = positionOf(r.Left);
        else if (rightGrip && dx != 0) s.ENDPOSITION = positionOf(r.Right);
        if (cut && (dy != 0 || swappedY)) {
            if (swappedY) s.IMAXVISIBLE = intensityOf(r.Top), s.IMINVISIBLE = intensityOf(r.Bottom);
            else if (topGrip) s.IMAXVISIBLE = intensityOf(r.Top);
            else if (bottomGrip) s.IMINVISIBLE = intensityOf(r.Bottom);
        }
    }

    s.STARTPOSITION = std::clamp(s.STARTPOSITION, s.STARTPOSITIONORG, s.ENDPOSITIONORG);
    s.ENDPOSITION = std::clamp(s.ENDPOSITION, s.STARTPOSITIONORG, s.ENDPOSITIONORG);
    s.IMAXVISIBLE = std::clamp(s.IMAXVISIBLE, m, std::max(m, s.IMAXORG));
    s.IMINVISIBLE = std::clamp(s.IMINVISIBLE, m, std::max(m, s.IMAXORG));
    if (s.ENDPOSITION - s.STARTPOSITION < s.STEP) s.STARTPOSITION = s0, s.ENDPOSITION = e0;
    RecountWindow(s);

    // The frame from the new window.
    const std::int32_t top = RoundToInt32(H2 / 9.6), bottom = RoundToInt32(H2 / 1.17 + 2.0 * o.BORDERWIDTH);
    const auto xOf = [&](float v) {
        return ValueToPixel(v, s.STARTPOSITIONORG, s.ENDPOSITIONORG, static_cast<float>(f.Left), static_cast<float>(f.XExtent));
    };
    const auto yOf = [&](std::int32_t v) {
        const std::int32_t y = IntensityToPixel(o.INTENSCALE, static_cast<float>(v), static_cast<float>(m),
                                                static_cast<float>(s.IMAXORG), static_cast<float>(f.Top),
                                                static_cast<float>(f.Bottom + o.BORDERWIDTH),
                                                static_cast<float>(f.YExtent + o.BORDERWIDTH));
        return std::clamp(y, top, std::max(top, bottom));
    };
    return {xOf(s.STARTPOSITION), yOf(s.IMAXVISIBLE), xOf(s.ENDPOSITION), yOf(s.IMINVISIBLE)};
}

SecondMouseResult ZoomFromSecondGraph(Document& doc, std::int32_t X1, std::int32_t X2, const SecondMouseSizes& Sizes) {
    // The secondary graph shares the main view's position axis: a secondary pixel is measured on
    // its own area, which is the main graphics' geometry scaled by W / W2.
    SecondMouseResult r;
    r.Redraw = true;
    const std::int32_t W2 = Sizes.W2;
    TMeasurementParameter& s = doc.Scans[0];
    const std::uint8_t m = doc.Views.MainView;
    if (m == kViewAnalyze && doc.HasScanData()) {
        doc.ZoomPrevXStart = s.STARTPOSITION, doc.ZoomPrevXEnd = s.ENDPOSITION;
        float a = SnapToStep(PixelToValue(X1, s.STARTPOSITION, s.ENDPOSITION, PlotLeft(W2), PlotExtent(W2)), s.STEP);
        float b = SnapToStep(PixelToValue(X2, s.STARTPOSITION, s.ENDPOSITION, PlotLeft(W2), PlotExtent(W2)), s.STEP);
        if (a > b) std::swap(a, b);
        s.STARTPOSITION = std::max(a, s.STARTPOSITIONORG);
        s.ENDPOSITION = std::min(b, s.ENDPOSITIONORG);
        if (s.STEP > 0 && s.ENDPOSITION - s.STARTPOSITION >= s.STEP) {
            RecountWindow(s);
            s.ENDPOSITION = s.STARTPOSITION + static_cast<float>(s.NOOFDATAPOINTS - 1) * s.STEP;
            r.AnchorTopRow = std::max(s.ADDON, 1);
        } else {
            s.STARTPOSITION = doc.ZoomPrevXStart, s.ENDPOSITION = doc.ZoomPrevXEnd;
        }
    } else if (m == kViewAnalyze || m == kViewPattern) {
        ZoomPatternWindow(doc, X1, X2, W2);
    } else if (m == kView2D || m == kViewCompare) {
        doc.ZoomPrevXStart = doc.MultiXStart, doc.ZoomPrevXEnd = doc.MultiXEnd;
        float a = PixelToValue(X1, doc.MultiXStart, doc.MultiXEnd, PlotLeft(W2), PlotExtent(W2));
        float b = PixelToValue(X2, doc.MultiXStart, doc.MultiXEnd, PlotLeft(W2), PlotExtent(W2));
        if (a > b) std::swap(a, b);
        doc.MultiXStart = std::max(a, doc.MultiXFullStart);
        doc.MultiXEnd = std::min(b, doc.MultiXFullEnd);
        if (doc.MultiXEnd - doc.MultiXStart >= s.STEP && s.STEP > 0) {
            RealignScans(doc);
            r.AnchorTopRow = std::max(s.ADDON3D, 1);
        } else {
            doc.MultiXStart = doc.ZoomPrevXStart, doc.MultiXEnd = doc.ZoomPrevXEnd;
        }
    }
    return r;
}

SecondGraphPick SearchReflection(const Document& doc, float Start, float End, std::int32_t W2, std::int32_t H2) {
    SecondGraphPick pick;
    if (doc.Busy()) return pick;
    const TPeakTable& p = *doc.PeakTable;
    const TMeasurementParameter& s = doc.Scans[0];
    const std::int32_t n = std::clamp(p.NOOFPEAKS, 0, kMaxPeaks);
    bool allKa2 = true, noneKa2 = true;
    for (std::int32_t i = 1; i <= n; ++i) {
        const float position = p.TWOTHETA[i];
        if (position < Start || position > End) continue;
        VerticalMark mark;
        mark.X = ValueToPixel(position, s.STARTPOSITION, s.ENDPOSITION, PlotLeft(W2), PlotExtent(W2));
        mark.Top = RoundToInt32(H2 / 9.6);
        mark.Bottom = RoundToInt32(H2 / 1.12);
        mark.Color = p.INCLUDED[i] ? doc.Options.INPEAKSCOLOR : doc.Options.EXPEAKSCOLOR;
        mark.Dotted = p.ALPHA2[i] == 2;
        pick.Marks.push_back(mark);
        if (pick.FirstRow == 0) pick.FirstRow = i;
        pick.LastRow = i;
        allKa2 = allKa2 && p.ALPHA2[i] == 2;
        noneKa2 = noneKa2 && p.ALPHA2[i] != 2;
    }
    pick.KAlpha2.Enabled = allKa2 || noneKa2;
    pick.KAlpha2.Checked = pick.Any() && allKa2;
    return pick;
}

std::optional<SecondGraphPick> PeakListPick(const Document& doc, std::int32_t CurrentRow, std::int32_t FirstRow,
                                            std::int32_t LastRow, std::int32_t W2, std::int32_t H2) {
    const TPeakTable& p = *doc.PeakTable;
    const TMeasurementParameter& s = doc.Scans[0];
    if (!doc.HasPeaks() || doc.Views.MainView != kViewAnalyze) return std::nullopt;
    const std::int32_t n = std::clamp(p.NOOFPEAKS, 0, kMaxPeaks);
    if (CurrentRow < 1 || CurrentRow > n) return std::nullopt;
    const float current = p.TWOTHETA[CurrentRow];
    if (current < s.STARTPOSITION || current > s.ENDPOSITION) return std::nullopt;
    if (FirstRow > LastRow) std::swap(FirstRow, LastRow);
    SecondGraphPick pick;
    pick.FirstRow = std::max(FirstRow, 1);
    pick.LastRow = std::min(LastRow, n);
    const double right = W2 / 1.049;
    for (std::int32_t i = pick.FirstRow; i <= pick.LastRow; ++i) {
        VerticalMark mark;
        mark.X = ValueToPixel(p.TWOTHETA[i], s.STARTPOSITION, s.ENDPOSITION, PlotLeft(W2), PlotExtent(W2));
        if (!(mark.X < right)) continue;
        mark.Top = RoundToInt32(H2 / 9.6);
        mark.Bottom = RoundToInt32(H2 / 1.12);
        mark.Color = kRed;
        mark.Dotted = p.ALPHA2[i] == 2;
        pick.Marks.push_back(mark);
    }
    pick.KAlpha2 = KAlpha2PeakItemState(p, pick.FirstRow, pick.LastRow);
    return pick;
}

bool SetPeaksEnabled(const Document& doc, bool PeaksPicked) {
    return PeaksPicked && !doc.Busy() && doc.Views.SecondaryView <= kSecondFWHM;
}

bool PeakListMayTakeFocus(const PeakListPlace& Place, bool Busy) {
    if (!Place.PanelVisible || Busy) return false;
    if (Place.TabShown && (!Place.PageActive || !Place.PagesVisible)) return false;
    return true;
}

// ---- The handlers -----------------------------------------------------------------------------

SecondMouseResult SecondaryMouse::Press(Document& doc, const SecondMouseEvent& e, const SecondMouseSizes&,
                                        const TRect& Frame, bool MenuBarActive) {
    SecondMouseResult r;
    const std::uint8_t m = doc.Views.MainView, style = doc.Views.SecondaryView;
    if (Is3DOrIso(m)) return r;
    if ((m == kView2D || m == kViewPattern || m == kViewCompare) && style <= kSecondFWHM) return r;
    const bool left = e.Button == SecondMouseEvent::Key::Left;
    if (style == kSecondOverview) {
        dragStartX_ = e.X, dragStartY_ = e.Y;
        // The grip under the press, as the hover before it found it.
        const OverviewHit hit = OverviewCursor(doc, e.X, e.Y, Frame);
        grip_ = hit.Grip, cursor_ = hit.Cursor;
        frame_ = Frame;
        frameDrag_ = left && IsOverviewCursor(cursor_);
        r.Cursor = cursor_;
        return r;
    }
    if (!left || !SecondGraphHasContent(doc)) return r;
    if (e.Alt) {
        TMeasurementParameter& s = doc.Scans[0];
        if (m == kViewAnalyze && doc.HasScanData()) doc.ZoomPrevXStart = s.STARTPOSITION, doc.ZoomPrevXEnd = s.ENDPOSITION;
        else if (IsMultiScanView(m)) doc.ZoomPrevXStart = doc.MultiXStart, doc.ZoomPrevXEnd = doc.MultiXEnd;
        else doc.ZoomPrevXStart = doc.SearchParameter.TMIN, doc.ZoomPrevXEnd = doc.SearchParameter.TMAX;
        dragStartX_ = e.X, dragStartY_ = e.Y;
        panActive_ = true;
        return r;
    }
    if (MenuBarActive) return r;
    dragStartX_ = dragEndX_ = e.X;
    dragStartY_ = dragEndY_ = e.Y;
    rubberBandActive_ = true;
    r.Band = BandRect(e.X, e.Y, e.X, e.Y);
    return r;
}

SecondMouseResult SecondaryMouse::Move(Document& doc, const SecondMouseEvent& e, const SecondMouseSizes& Sizes,
                                       const TRect& Frame) {
    SecondMouseResult r;
    const std::uint8_t m = doc.Views.MainView, style = doc.Views.SecondaryView;
    r.Cursor = SecondGraphCursor(doc);
    if (style == kSecondOverview && !e.LeftHeld) {
        const OverviewHit hit = OverviewCursor(doc, e.X, e.Y, Frame);
        grip_ = hit.Grip, cursor_ = hit.Cursor;
        r.Cursor = cursor_;
    }

    // The overview frame follows the mouse, which stays inside the limits of the grip.
    if (frameDrag_ && e.LeftHeld && style == kSecondOverview && doc.HasScanData() && m == kViewAnalyze) {
        const TRect limits = OverviewDragLimits(Sizes.W2, Sizes.H2, frame_, cursor_ == SecondCursor::Drag ? 0 : grip_);
        const std::int32_t x = std::clamp(e.X, limits.Left, std::max(limits.Left, limits.Right));
        const std::int32_t y = std::clamp(e.Y, limits.Top, std::max(limits.Top, limits.Bottom));
        frame_ = DragOverviewFrame(doc, frame_, grip_, cursor_, x - dragStartX_, y - dragStartY_, Sizes.W2, Sizes.H2);
        dragStartX_ = x, dragStartY_ = y;
        r.Cursor = cursor_;
        r.OverviewFrame = frame_;
        r.Redraw = true;
        return r;
    }

    if (e.Alt && panActive_) {
        PanMainView(doc, dragStartX_ - e.X, dragStartY_ - e.Y, Sizes.W, Sizes.H);
        dragStartX_ = e.X, dragStartY_ = e.Y;
        r.Redraw = true;
        return r;
    }

    if (Is3DOrIso(m) || !(m == kViewAnalyze || style > kSecondFWHM)) return r;
    const std::int32_t W2 = Sizes.W2, H2 = Sizes.H2;
    if (rubberBandActive_ && e.LeftHeld) {
        dragEndX_ = e.X, dragEndY_ = e.Y;
        r.Band = BandRect(dragStartX_, dragStartY_, dragEndX_, dragEndY_);
        r.StatusText = "X position: " + std::to_string(e.X) + ";  Y position: " + std::to_string(e.Y);
        return r;
    }
    if (doc.Options.CROSS && SecondGraphHasContent(doc) && style != kSecondOverview && e.X > W2 / 9.1 && e.X < W2 / 1.049) {
        crossX_ = e.X;
        r.SecondHairline = VerticalMark{e.X, RoundToInt32(H2 / 9.6), RoundToInt32(H2 / 1.12), kBlack, false};
        if (W2 > 0)
            r.MainHairline = VerticalMark{RoundToInt32(static_cast<double>(e.X) * Sizes.W / W2), RoundToInt32(Sizes.H / 9.6),
                                          RoundToInt32(Sizes.H / 1.17), kBlack, false};
        const TMeasurementParameter& s = doc.Scans[0];
        const bool patternAxis = style >= kSecondSeparate;
        const float a = patternAxis ? doc.SearchParameter.TMIN : s.STARTPOSITION;
        const float b = patternAxis ? doc.SearchParameter.TMAX : s.ENDPOSITION;
        const float p = PixelToValue(e.X, a, b, PlotLeft(W2), PlotExtent(W2));
        const std::uint8_t axis = s.SCANAXIS;
        if (axis <= 2 || axis == 11 || m == kViewPattern) {
            r.PositionText = AngleReadout(p, AngleDisplay, doc.Options.RADIATION);
            r.Position2Text = AngleReadout(p, AngleDisplay2, doc.Options.RADIATION);
        } else {
            r.PositionText = r.Position2Text = FormatFixedPrecision(p, 7, 3, DisplayDecimalSeparator());
        }
        r.IntensityText = std::string();
        return r;
    }
    r.PositionText = r.Position2Text = r.IntensityText = std::string();
    r.ClearFeedback = !rubberBandActive_;
    return r;
}

SecondMouseResult SecondaryMouse::Release(Document& doc, const SecondMouseEvent& e, const SecondMouseSizes& Sizes) {
    SecondMouseResult r;
    const std::uint8_t m = doc.Views.MainView, style = doc.Views.SecondaryView;
    if (style == kSecondOverview) {
        frameDrag_ = false;
        return r;
    }
    if (panActive_) {
        panActive_ = false;
        r.AnchorTopRow = std::max(doc.Scans[0].ADDON, 1);
    }
    const bool left = e.Button == SecondMouseEvent::Key::Left;
    if (left && rubberBandActive_) {
        // A band ends with every left release, also one that neither zooms nor picks.
        rubberBandActive_ = false;
        const TMeasurementParameter& s = doc.Scans[0];
        if (doc.ZoomMode) {
            r = ZoomFromSecondGraph(doc, dragStartX_, dragEndX_, Sizes);
        } else if (!Is3DOrIso(m) && (m == kViewAnalyze || style > kSecondFWHM) && s.NOOFDATAPOINTS > 1 &&
                   !doc.InsertReflectionMode) {
            float a = PixelToValue(dragStartX_, s.STARTPOSITION, s.ENDPOSITION, PlotLeft(Sizes.W2), PlotExtent(Sizes.W2));
            float b = PixelToValue(dragEndX_, s.STARTPOSITION, s.ENDPOSITION, PlotLeft(Sizes.W2), PlotExtent(Sizes.W2));
            if (a > b) std::swap(a, b);
            r.Redraw = true;
            r.Pick = SearchReflection(doc, a, b, Sizes.W2, Sizes.H2);
        }
        r.ClearFeedback = true;
    }
    r.StatusText = std::string();
    return r;
}

}  // namespace qv
