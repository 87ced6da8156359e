/*
 * Computes what a graphics print, preview or copy shows and where, before anything is painted. One
 * group of functions works out the sheet, its place in the preview window and the page layout in
 * 0.1 mm; another decides which graphs appear and how they share the height. The last group puts a
 * print set's ranges into the document itself, so ScopedPrintSetView wraps it: it saves the views
 * and flags, switches to the set's view, applies the ranges and later restores what it saved,
 * though not the ranges.
 */
#include "graphics/GraphicsOutput.h"

#include <algorithm>
#include <cmath>

#include "core/GraphicsCoordinates.h"
#include "core/Rounding.h"
#include "graphics/MultiScanViews.h"
#include "graphics/ViewModel.h"
#include "numerics/ScanOperations.h"

namespace qv {

namespace {

std::int32_t Round(double x) { return RoundToInt32(x); }

constexpr double kMillimetresPerInch = 25.4;

// The part of a set's limits [Min, Max] that lies inside [Low, High]; the whole of [Low, High]
// when the limits miss it (the sets belong to the user, so a set made for one scan may lie
// beside another), so that the view never gets an empty or inverted window.
template <class T>
void ClipToRange(double Min, double Max, double Low, double High, T& Start, T& End) {
    // For a scan from 10 to 80, limits of 5 to 20 become 10 to 20, while limits of 90 to 100 give
    // start 90 and end 80 and fall back to the whole 10 to 80.
    const double start = std::max(Min, Low), end = std::min(Max, High);
    if (start < end) {
        Start = static_cast<T>(start), End = static_cast<T>(end);
    } else {
        Start = static_cast<T>(Low), End = static_cast<T>(High);
    }
}

void SetPointRange(double Start, double End, double Origin, double Step, std::int32_t& Count, std::int32_t& First) {
    // A step of zero, below zero or NaN leaves both outputs as they were. Otherwise a window of 20
    // to 30 on a scan that starts at 10 with step 0.02 gives 501 points, both ends counted, from
    // index 500.
    if (!(Step > 0)) return;
    Count = Round((End - Start) / Step) + 1;
    First = Round((Start - Origin) / Step);
}

}  // namespace

// ---- Sheet ----------------------------------------------------------------------------------------

SheetSize GraphicsSheetSize(std::optional<SheetSize> Printer, bool Portrait) {
    // A usable printer size is returned as it is; Portrait matters only without one.
    if (Printer && Printer->Width > 0 && Printer->Height > 0) return *Printer;
    return Portrait ? SheetSize{201, 288} : SheetSize{288, 201};
}

SheetPlacement FitSheet(SheetSize Sheet, std::int32_t ClientWidth, std::int32_t ClientHeight,
                        std::int32_t StatusBarHeight) {
    const float h0 = static_cast<float>(ClientHeight - StatusBarHeight - 35);
    const float w0 = static_cast<float>(ClientWidth - 10);
    if (!(h0 > 0) || !(w0 > 0) || Sheet.Width <= 0 || Sheet.Height <= 0) return {};
    // A 1000 x 600 window with a 20-pixel status bar has the ratio 990 / 545 = 1.82 against 1.43
    // for a 288 x 201 sheet, so the height decides: 535 high and 767 wide.
    const float windowRatio = w0 / h0;
    const float sheetRatio = static_cast<float>(Sheet.Width) / static_cast<float>(Sheet.Height);
    SheetPlacement p;
    if (windowRatio < sheetRatio) {
        p.Width = ClientWidth - 20;
        p.Height = Round(p.Width / sheetRatio);
        p.Left = 10;
        p.Top = Round((ClientHeight - StatusBarHeight) / 2.0 + 8 - p.Height / 2.0);
    } else {
        p.Height = ClientHeight - StatusBarHeight - 45;
        p.Width = Round(p.Height * sheetRatio);
        p.Left = Round(ClientWidth / 2.0 - p.Width / 2.0);
        p.Top = 35;
    }
    // The first test lets through windows that the larger margins then use up: a client width of
    // 15 passes it, yet leaves a width of -5.
    if (p.Width <= 0 || p.Height <= 0) return {};
    return p;
}

// ---- Page -------------------------------------------------------------------------------------------

std::int32_t MarginTenthsMM(std::int32_t Thousandths) {
    // Half an inch, 500 thousandths, becomes 12.7 mm and so 127.
    return Round(Thousandths / 1000.0 * kMillimetresPerInch * 10.0);
}

std::int32_t PageFontSize(std::int32_t FontHeight, std::int32_t PixelsPerInch) {
    if (PixelsPerInch <= 0) return 0;
    // The minus sign turns the negative character height positive: -13 at 96 pixels per inch is
    // 9.75 points, times 2.64 gives 26.
    return Round(-static_cast<double>(FontHeight) * 72.0 / PixelsPerInch * 2.64);
}

std::int32_t GraphicsPageLayout::TextCentreX(int Column, std::int32_t TextWidth) const {
    // The result is the middle of the text, so the outer columns move in by half its width to end
    // flush with the margins; the centre column needs no width.
    switch (Column) {
        case 0: return L + Round(TextWidth / 2.0);
        case 1: return L + Round((W - L - R) / 2.0);
        default: return Round(W - TextWidth / 2.0) - R;
    }
}

GraphicsPageLayout LayoutGraphicsPage(const GraphicsPageInput& In) {
    GraphicsPageLayout g;
    g.PrintAdditional = In.PercentMainGraphics < 100;
    const bool mainGraphics = In.PercentMainGraphics > 0;
    g.L = MarginTenthsMM(In.RealMargins.Left);
    g.T = MarginTenthsMM(In.RealMargins.Top);
    g.R = MarginTenthsMM(In.RealMargins.Right);
    g.B = MarginTenthsMM(In.RealMargins.Bottom);
    g.W = In.Sheet.Width * 10;
    g.H = In.Sheet.Height * 10;
    if (!In.GraphicsReady) return g;
    g.HeaderBand = In.PrintHeader ? g.T + In.HeaderTextHeight : g.T;
    g.FooterBand = In.PrintFooter ? g.B + In.FooterTextHeight : g.B;
    g.AreaHeight = g.H - g.FooterBand - g.HeaderBand;
    g.AreaWidth = g.W - g.R - g.L;
    g.Share = In.PercentMainGraphics / 100.0f;
    const std::int32_t A = g.AreaHeight;
    const float s = g.Share;
    if (g.PrintAdditional) {
        // With A = 1710, a header band of 150 and a share of 0.6, the additional graph starts at
        // -(150 + 1026) = -1176. Without a paint callback the two heights are then 1026 and 684.
        const std::int32_t additionalTop = -(g.HeaderBand + Round(A * static_cast<double>(s)));
        if (In.HasPaintCallback) {
            // Each picture covers the whole area and carries its graph in its own share of it.
            g.Additional = PageRect{g.L, additionalTop, g.AreaWidth, A};
            if (mainGraphics) g.Main = PageRect{g.L, -g.HeaderBand, g.AreaWidth, A};
        } else {
            g.Additional = PageRect{g.L, additionalTop, g.AreaWidth, Round(A * (1.0 - static_cast<double>(s)))};
            if (mainGraphics) g.Main = PageRect{g.L, -g.HeaderBand, g.AreaWidth, Round(A * static_cast<double>(s))};
        }
    } else {
        g.Main = PageRect{g.L, -g.HeaderBand, g.AreaWidth, A};
    }
    g.HeaderTextBottom = -(In.HeaderTextHeight + g.T);
    g.HeaderLineY = -g.HeaderBand;
    // Y runs negative downwards, so the 5 puts the text's lower edge half a millimetre into the
    // bottom margin.
    g.FooterTextBottom = -(g.H - g.B + 5);
    g.FooterLineY = -(g.H - g.FooterBand);
    return g;
}

// ---- Choices ----------------------------------------------------------------------------------------

float ScreenMainShare(std::int32_t MainPanelHeight, std::int32_t SecondaryPanelHeight) {
    const std::int32_t total = MainPanelHeight + SecondaryPanelHeight;
    // Avoids dividing by zero when neither panel has a height; panels of 600 and 200 give 75.
    if (total <= 0) return 100;
    return static_cast<float>(MainPanelHeight) * 100.0f / static_cast<float>(total);
}

bool CanPrintDocumentGraphics(const Document& doc) {
    // The view is tested first, so the pattern view never touches Scans[0]; the other views need
    // at least one scan in the document.
    return doc.Views.MainView == kViewPattern || doc.Scans[0].IOBS.size() >= 2;
}

bool CanPreviewDocumentGraphics(const Document& doc) {
    return doc.Views.MainView == kViewPattern || !doc.Scans[0].IOBS.empty();
}

PrintPairing ScreenPrintPairing(bool SecondaryVisible, std::uint8_t MainView, std::uint8_t SecondView,
                                float ScreenShare) {
    if (SecondaryVisible && CanPrintSecondGraphics(MainView, SecondView)) return {true, ScreenShare};
    return {false, 100};
}

PrintPairing BatchPrintPairing(std::int32_t HeightRatio) {
    if (HeightRatio > 99) return {false, 100};
    return {true, static_cast<float>(HeightRatio)};
}

CopyContent ChooseCopyContent(std::int32_t CopyGraphics, bool SecondaryVisible) {
    if (CopyGraphics == 1) return CopyContent::MainOnly;
    // Asking for the additional graph while it is hidden falls through to the combined picture.
    if (CopyGraphics == 2 && SecondaryVisible) return CopyContent::SecondaryOnly;
    return CopyContent::Combined;
}

std::int32_t CombinedAdditionalTop(std::int32_t MainHeight, float Share) {
    return Round(static_cast<double>(MainHeight) * static_cast<double>(Share));
}

// ---- A set applied to the document --------------------------------------------------------------

void ApplyPrintSetRanges(Document& doc, const TPSPrintGraphicsSettings& Set, bool Batch) {
    // The current main view selects the branch, so a caller has to switch the view before applying
    // the ranges.
    const std::uint8_t view = doc.Views.MainView;
    const bool fullPosition = Set.FullPositionRange;
    const bool fullIntensity = Set.FullIntensityRange;
    if (view == kViewAnalyze) {
        TMeasurementParameter& s = doc.Scans[0];
        if (s.IOBS.empty()) return;
        if (fullPosition) {
            s.STARTPOSITION = s.STARTPOSITIONORG;
            s.ENDPOSITION = s.ENDPOSITIONORG;
        } else {
            ClipToRange(Set.MinPosition, Set.MaxPosition, s.STARTPOSITIONORG, s.ENDPOSITIONORG, s.STARTPOSITION,
                        s.ENDPOSITION);
        }
        // Works from the start and end just set, so it has to follow them.
        SetPointRange(s.STARTPOSITION, s.ENDPOSITION, s.STARTPOSITIONORG, s.STEP, s.NOOFDATAPOINTS, s.ADDON);
        const std::int32_t low = std::max(Round(Set.MinIntensity), s.IMINORG);
        const std::int32_t high = std::min(Round(Set.MaxIntensity), s.IMAXORG);
        // Limits that miss the scan's intensities or are inverted leave low at or above high, and
        // the full range is shown instead.
        if (fullIntensity || !(low < high)) {
            UpdateVisibleIntensityRange(s, doc.Options);
            // Assigned after the update so that these values stand: the lower limit is 0, or IMIN
            // when that is negative.
            s.IMINVISIBLE = std::min(0, s.IMIN);
            s.IMAXVISIBLE = s.IMAX;
        } else {
            s.IMINVISIBLE = low;
            s.IMAXVISIBLE = high;
        }
    } else if (view == kView2D || view == kView3D || view == kViewCompare) {
        if (doc.Scans.size() < 2) return;
        if (fullPosition) {
            doc.MultiXStart = doc.MultiXFullStart;
            doc.MultiXEnd = doc.MultiXFullEnd;
        } else {
            ClipToRange(Set.MinPosition, Set.MaxPosition, doc.MultiXFullStart, doc.MultiXFullEnd, doc.MultiXStart,
                        doc.MultiXEnd);
        }
        // The scans share one window but not their origin or step: 10 to 20 is 501 points at step
        // 0.02 and 251 at step 0.04.
        for (TMeasurementParameter& s : doc.Scans)
            SetPointRange(doc.MultiXStart, doc.MultiXEnd, s.STARTPOSITIONORG, s.STEP, s.NOOFDATA3D, s.ADDON3D);
        const std::int32_t low = std::max(Round(Set.MinIntensity), doc.MultiYFullLow);
        const std::int32_t high = std::min(Round(Set.MaxIntensity), doc.MultiYFullHigh);
        // The 2D view ignores the set's intensity limits.
        if (view == kView2D) {
            doc.UpdateScanIntensityRanges(false);
        } else if (fullIntensity || !(low < high)) {
            doc.UpdateScanIntensityRanges(false);
            UpdateCommonIntensityRange(doc);
        } else {
            doc.MultiYShownLow = low;
            doc.MultiYShownHigh = high;
        }
    } else if (view == kViewPattern) {
        TSearchParameter& sp = doc.SearchParameter;
        const TMeasurementParameter& s = doc.Scans[0];
        double lower = sp.TMINORG, upper = sp.TMAXORG;
        // Outside a batch the limits widen to take in the scan: patterns from 5 to 60 and a scan
        // from 10 to 80 allow 5 to 80, in a batch only 5 to 60.
        if (!Batch && !s.IOBS.empty()) {
            lower = std::min(static_cast<double>(s.STARTPOSITIONORG), lower);
            upper = std::max(static_cast<double>(s.ENDPOSITIONORG), upper);
        }
        if (fullPosition) {
            sp.TMIN = static_cast<float>(lower);
            sp.TMAX = static_cast<float>(upper);
        } else {
            ClipToRange(Set.MinPosition, Set.MaxPosition, lower, upper, sp.TMIN, sp.TMAX);
        }
    }
}

ScopedPrintSetView::ScopedPrintSetView(Document& doc, const TPSPrintGraphicsSettings& Set, bool Batch)
    : doc_(doc), mainView_(doc.Views.MainView), secondView_(doc.Views.SecondaryView),
      cutIntensity_(doc.Options.CUTINTENSITY), modified_(doc.Modified) {
    // The initialisers above have already saved the old state, so changes may start here.
    if (!doc.Options.CUTINTENSITY) ToggleCutPeakTops(doc);
    // A value outside the known views keeps the current one. This must precede
    // ApplyPrintSetRanges, which would otherwise set the ranges of the wrong view.
    if (Set.MainGraphics >= kViewAnalyze && Set.MainGraphics <= kViewCompare) doc.Views.MainView = Set.MainGraphics;
    if (Set.AdditionalGraphics <= 6) doc.Views.SecondaryView = Set.AdditionalGraphics;
    ApplyPrintSetRanges(doc, Set, Batch);
}

ScopedPrintSetView::~ScopedPrintSetView() {
    doc_.Views.MainView = mainView_;
    doc_.Views.SecondaryView = secondView_;
    // Toggles only when the state differs from the saved one, since an unconditional toggle would
    // switch the zoom off for a document that had it on. The document must outlive this object.
    if (doc_.Options.CUTINTENSITY != cutIntensity_) ToggleCutPeakTops(doc_);
    // Rendering for a report or a batch print is no change of the document.
    doc_.Modified = modified_;
}

}  // namespace qv
