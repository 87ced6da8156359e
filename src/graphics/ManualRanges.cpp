#include "graphics/ManualRanges.h"

#include <algorithm>
#include <utility>

#include "core/Anodes.h"
#include "core/EnumTables.h"

namespace qv {

double ManualRangesForm::ShownPosition(float position) const {
    return DSpacing() ? TwoThetaToD(position, Wavelength) : position;
}

float ManualRangesForm::PositionOf(double shown) const {
    return DSpacing() ? DToTwoTheta(static_cast<float>(shown), Wavelength) : static_cast<float>(shown);
}

namespace {

// Counts per second need a time per step; without one the dialog works in counts.
double PerSecondDivisor(std::uint8_t unit, float timePerStep) {
    return unit == 1 && timePerStep > 0 ? static_cast<double>(timePerStep) : 1.0;
}

}  // namespace

double ManualRangesForm::ShownIntensity(float counts) const {
    return counts / PerSecondDivisor(IntensityUnit, TimePerStep);
}

float ManualRangesForm::CountsOf(double shown) const {
    return static_cast<float>(shown * PerSecondDivisor(IntensityUnit, TimePerStep));
}

void ManualRangesForm::Show() {
    LastRangeEnabled = PreviousStart != -1;
    IntensityEnabled = ViewMode != 2 && ViewMode != 4;
    const std::string unit = IntensityUnit == 1 ? "counts/s" : "counts";
    MinLabel = "&Min. intensity [" + unit + "]:";
    MaxLabel = "Ma&x. intensity [" + unit + "]:";
    MinEdit = ShownIntensity(MinIntensity);
    MaxEdit = ShownIntensity(MaxIntensity);
    if (DSpacing()) {
        PositionEditMin = TwoThetaToD(UpperLimit + 0.00001f, Wavelength);
        // The multi-scan views start at 0 deg, whose d-spacing does not exist: no upper bound then.
        const double dMax = TwoThetaToD(LowerLimit - 0.00001f, Wavelength);
        PositionEditMax = dMax > 0 ? dMax : kIntensityEditMax;
        StartLabel = "&Start d-spacing [A]:";
        EndLabel = "&End d-spacing [A]:";
    } else {
        PositionEditMin = LowerLimit - 0.00001;
        PositionEditMax = UpperLimit + 0.00001;
        StartLabel = "&" + ScanAxisCaption(ScanAxis, acStartPos) + ":";
        EndLabel = "&" + ScanAxisCaption(ScanAxis, acEndPos) + ":";
    }
    StartEdit = ShownPosition(InitialStart);
    EndEdit = ShownPosition(InitialEnd);
    shownStart_ = StartEdit, shownEnd_ = EndEdit, shownMin_ = MinEdit, shownMax_ = MaxEdit;
    applied_ = false;
}

void ManualRangesForm::Apply() {
    // The range shown until now becomes the previous one: after an apply it is the applied
    // range itself, before the first one the range the dialog opened with.
    if (applied_) {
        if (ResultEnd > 0)
            PreviousStart = ResultStart, PreviousEnd = ResultEnd, PreviousMin = ResultMin, PreviousMax = ResultMax;
    } else if (shownEnd_ > 0) {
        PreviousStart = PositionOf(shownStart_), PreviousEnd = PositionOf(shownEnd_);
        PreviousMin = CountsOf(shownMin_), PreviousMax = CountsOf(shownMax_);
    }
    LastRangeEnabled = true;
    // The edits hold only what their limits allow, as leaving one clamps it: a range typed beyond
    // the scan (-100 .. 1000 deg, a d-spacing of 0) shows the scan's edge, not empty space.
    const auto within = [](double& value, double low, double high) {
        if (low <= high) value = std::clamp(value, low, high);
    };
    within(StartEdit, PositionEditMin, PositionEditMax);
    within(EndEdit, PositionEditMin, PositionEditMax);
    within(MinEdit, kIntensityEditMin, kIntensityEditMax);
    within(MaxEdit, kIntensityEditMin, kIntensityEditMax);
    if (MinEdit > MaxEdit) std::swap(MinEdit, MaxEdit);
    // Larger d-spacings are smaller angles.
    if (DSpacing() ? StartEdit < EndEdit : EndEdit < StartEdit) std::swap(StartEdit, EndEdit);
    ResultMin = CountsOf(MinEdit);
    ResultMax = CountsOf(MaxEdit);
    ResultStart = PositionOf(StartEdit);
    ResultEnd = PositionOf(EndEdit);
    if (ResultEnd - ResultStart < 2 * Step) {
        ResultEnd = std::min(UpperLimit, ResultEnd + 2 * Step);
        ResultStart = std::max(LowerLimit, ResultStart - 2 * Step);
        StartEdit = ShownPosition(InitialStart);
        EndEdit = ShownPosition(InitialEnd);
    }
    applied_ = true;
    if (OnApply) OnApply(*this);
}

void ManualRangesForm::GetPreviousRange() {
    StartEdit = ShownPosition(PreviousStart);
    EndEdit = ShownPosition(PreviousEnd);
    MinEdit = ShownIntensity(PreviousMin);
    MaxEdit = ShownIntensity(PreviousMax);
}

ManualRangesForm ManualRangesFromDocument(const Document& doc, const GraphicsViewState& state) {
    ManualRangesForm f;
    const TMeasurementParameter& scan = doc.Scans[0];
    f.Wavelength = doc.Options.RADIATION;
    f.IntensityUnit = doc.Options.INTENUNITS ? 1 : 0;
    f.PositionUnit = doc.Options.ANGLESCALE;
    f.ViewMode = doc.Views.MainView;
    f.Step = scan.STEP;
    f.ScanAxis = scan.SCANAXIS;
    f.PreviousStart = state.LastManualStart, f.PreviousEnd = state.LastManualEnd;
    f.PreviousMin = state.LastManualIMin, f.PreviousMax = state.LastManualIMax;
    switch (doc.Views.MainView) {
        case kViewAnalyze:
            f.InitialStart = scan.STARTPOSITION, f.InitialEnd = scan.ENDPOSITION;
            f.MinIntensity = static_cast<float>(scan.IMINVISIBLE), f.MaxIntensity = static_cast<float>(scan.IMAXVISIBLE);
            f.TimePerStep = scan.SCANSTEPTIME;
            f.LowerLimit = scan.STARTPOSITIONORG, f.UpperLimit = scan.ENDPOSITIONORG;
            break;
        case kView2D:
        case kView3D:
        case kViewCompare:
            f.InitialStart = doc.MultiXStart, f.InitialEnd = doc.MultiXEnd;
            f.MinIntensity = static_cast<float>(doc.MultiYShownLow);
            f.MaxIntensity = static_cast<float>(doc.MultiYShownHigh);
            f.TimePerStep = doc.MultiPeakStepTime;
            // 0 .. 180 deg, widened to the scans' own range: positions along another axis (mm,
            // PHI up to 360 deg) may lie outside it, and the edits clamp to these limits.
            f.LowerLimit = std::min(0.0f, doc.MultiXFullStart);
            f.UpperLimit = std::max(180.0f, doc.MultiXFullEnd);
            break;
        case kViewPattern:
            f.InitialStart = doc.SearchParameter.TMIN, f.InitialEnd = doc.SearchParameter.TMAX;
            f.LowerLimit = doc.SearchParameter.TMINORG, f.UpperLimit = doc.SearchParameter.TMAXORG;
            break;
        default: break;
    }
    return f;
}

}  // namespace qv
