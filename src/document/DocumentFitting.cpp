// The profile fit of a document: the driver of the least-squares routines of the numerics
// library. A toggle queues the start; the start checks the peaks of the visible range, takes the
// undo snapshot and sets the fit up; then every turn of the event loop runs one refinement cycle
// and queues the next, so the window stays responsive and a second toggle can stop the fit after
// the cycle that runs. The end writes the result back (a last undamped cycle with the
// covariance, R-values, Kalpha2 companions, history and log lines) and restores the options the
// fit changed for its own run.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Anodes.h"
#include "core/Enums.h"
#include "core/GraphicsCoordinates.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "document/DocumentToolbox.h"
#include "document/DocumentMatching.h"
#include "document/DocumentToolState.h"
#include "refdb/Messages.h"
#include "refdb/SearchMatch.h"

namespace qv {

namespace {

// The refinement switches of the stage that begins with cycle Cycle (1, 3, 6 or 8).
void SetStageSwitches(TPeakTable& Peaks, bool RefineBackground, std::int32_t Cycle) {
    Peaks.REFINEB1 = Peaks.REFINEB2 = Peaks.REFINEB3 = RefineBackground;
    if (RefineBackground) {
        Peaks.REFINEWIDTH = Cycle >= 3;
        Peaks.REFINEPOSITION = Cycle >= 6;
        Peaks.REFINEAREA = Cycle >= 8;
    } else {
        Peaks.REFINEWIDTH = true;
        Peaks.REFINEPOSITION = Cycle >= 3;
        Peaks.REFINEAREA = Cycle >= 6;
    }
}

// A value in general notation (up to 15 significant digits, shortest form) with the display
// decimal separator.
std::string GeneralText(long double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    std::replace(text.begin(), text.end(), '.', DisplayDecimalSeparator());
    return text;
}

// Removes the pure Kalpha2 peaks just above From..To whose Kalpha1 line lies in the range: the
// fit adds a Kalpha2 companion for every peak of the range, so they would be there twice (and
// once more at every fit of the range).
void DeleteKAlpha2PartnersAboveRange(TPeakTable& Peaks, float From, float To, float Lambda1, float Lambda2) {
    if (!(Lambda1 > 0) || !(Lambda2 > 0)) return;
    const float ratio = Lambda1 / Lambda2;
    constexpr float kTolerance = 1e-4f;  // the way back from the companion to its line
    RemovePeaks(Peaks, [&](std::int32_t i) {
        if (Peaks.ALPHA2[i] != ksPureKA2 || !(Peaks.TWOTHETA[i] > To)) return false;
        const float sine = ratio * SinDeg(Peaks.TWOTHETA[i] / 2.0f);
        if (!(std::fabs(sine) <= 1.0f)) return false;
        const float line = 2.0f * ArcSinDeg(sine);
        return line >= From - kTolerance && line <= To + kTolerance;
    });
}

// The pure Kalpha2 peaks within From..To whose Kalpha1 line lies below From (or cannot be
// placed). The fit models only the lines of peaks in the range, so it would neither refine nor
// rebuild these: they are taken out for the run and put back as they were.
std::vector<std::int32_t> KAlpha2PeaksOfLinesBelow(const TPeakTable& Peaks, float From, float To, float Lambda1,
                                                   float Lambda2) {
    std::vector<std::int32_t> entries;
    for (std::int32_t i = 1; i <= std::min(Peaks.NOOFPEAKS, kMaxPeaks); ++i) {
        if (Peaks.ALPHA2[i] != ksPureKA2 || !(Peaks.TWOTHETA[i] >= From && Peaks.TWOTHETA[i] <= To)) continue;
        const float sine = Lambda2 > 0 ? Lambda1 / Lambda2 * SinDeg(Peaks.TWOTHETA[i] / 2.0f) : 0.0f;
        const bool placed = Lambda1 > 0 && Lambda2 > 0 && std::fabs(sine) <= 1.0f;
        if (!placed || 2.0f * ArcSinDeg(sine) < From) entries.push_back(i);
    }
    return entries;
}

// Puts the entries of Source back into Peaks (as far as there is room) and sorts the table.
void PutBackPeaks(TPeakTable& Peaks, const TPeakTable& Source, std::vector<std::int32_t>& Entries) {
    if (Entries.empty()) return;
    for (const std::int32_t e : Entries) {
        if (Peaks.NOOFPEAKS >= kMaxPeaks) break;
        ++Peaks.NOOFPEAKS;
        CopyPeakEntry(Source, e, Peaks, Peaks.NOOFPEAKS);
    }
    Entries.clear();
    SortPeakTable(Peaks, 1, Peaks.NOOFPEAKS);
}

// Puts the refined ratio and shape into a vector just built from the table; refined widths are
// then taken at that shape, so that the peaks keep the full widths the table holds.
void KeepRefinedRatioAndShape(ProfileFitVector& Parameters, std::int32_t M, const TPeakTable& Peaks,
                              const TOptional& Options, long double Ratio, long double Shape) {
    if (Options.REFA2A1RATIO) Parameters[kFitRatio] = Ratio;
    if (!Options.REFSHAPE) return;
    Parameters[kFitEta] = Shape;
    if (!Peaks.REFINEWIDTH) return;  // fixed widths stay at their start values
    for (std::int32_t k = 0; k < FitPeakCount(M); ++k)
        Parameters[FitWidthIndex(k)] =
            DivideByShapeWidthFactor(Peaks.FWHM[Peaks.ADDON + k + 1], static_cast<float>(Shape));
}

// The working scan's window set to the fitted range for the life of the object, and back to what
// the view showed afterwards: the window stays responsive while a fit runs, and a scroll or zoom
// between two cycles must not move the points the fit works on.
class FittedWindow {
public:
    FittedWindow(TMeasurementParameter& Scan, float From, float To, std::int32_t First, std::int32_t Count)
        : scan_(Scan), start_(Scan.STARTPOSITION), end_(Scan.ENDPOSITION), first_(Scan.ADDON),
          count_(Scan.NOOFDATAPOINTS) {
        Scan.STARTPOSITION = From;
        Scan.ENDPOSITION = To;
        Scan.ADDON = First;
        Scan.NOOFDATAPOINTS = Count;
    }
    ~FittedWindow() {
        scan_.STARTPOSITION = start_;
        scan_.ENDPOSITION = end_;
        scan_.ADDON = first_;
        scan_.NOOFDATAPOINTS = count_;
    }
    FittedWindow(const FittedWindow&) = delete;
    FittedWindow& operator=(const FittedWindow&) = delete;

private:
    TMeasurementParameter& scan_;
    float start_, end_;
    std::int32_t first_, count_;
};

// The positions of the peaks in range of a table counted for the fit.
std::vector<float> PositionsInRange(const TPeakTable& Peaks) {
    std::vector<float> positions;
    const std::int32_t last = std::min(Peaks.ADDON + Peaks.NOOFPEAKSINRANGE, std::min(Peaks.NOOFPEAKS, kMaxPeaks));
    for (std::int32_t i = std::max(Peaks.ADDON, 0) + 1; i <= last; ++i) positions.push_back(Peaks.TWOTHETA[i]);
    return positions;
}

// Adds to Removed the listed positions of the peaks of Before that After no longer holds (the
// limits remove entries and move the later ones down, so After is Before without them), and
// takes them out of Listed, which runs parallel to Before.
void NoteRemovedPeaks(const std::vector<float>& Before, const std::vector<float>& After, std::vector<float>& Listed,
                      std::vector<float>& Removed) {
    if (Listed.size() != Before.size()) Listed = Before;  // cannot happen; the fit's own positions then
    std::vector<float> kept;
    std::size_t a = 0;
    for (std::size_t b = 0; b < Before.size(); ++b) {
        if (a < After.size() && After[a] == Before[b]) {
            ++a;
            kept.push_back(Listed[b]);
        } else {
            Removed.push_back(Listed[b]);
        }
    }
    Listed = std::move(kept);
}

// The question before a result the limits removed peaks from.
std::string RemovedPeaksText(std::vector<float> Removed) {
    std::sort(Removed.begin(), Removed.end());
    std::string positions;
    for (const float position : Removed) {
        if (!positions.empty()) positions += "; ";
        positions += FormatFixedPrecision(position, 7, 4, DisplayDecimalSeparator());
    }
    return FillRes(Res::FitRemovedPeaks, {std::to_string(Removed.size()), positions});
}

std::string ChiSquareText(long double chiSquare) { return ResText(Res::ChiSquare) + ": " + GeneralText(chiSquare); }

std::string Percent(float fraction) {
    return FormatFixedPrecision(static_cast<long double>(fraction) * 100.0L, 7, 2, DisplayDecimalSeparator());
}

// The peaks, calculated profile, background and last-change record of the working scan as they
// were before the fit.
void PutBackDocumentBeforeFit(Document& d, const DocumentFitRun& run) {
    TMeasurementParameter& scan = d.Scans[0];
    if (run.StartPeaks) {
        *d.PeakTable = *run.StartPeaks;
        scan.ICALC = run.StartCalc;
        scan.IBACKGR = run.StartBackground;
    }
    scan.LASTMODDATETIME = run.LastModDateTime;
    scan.LASTMODACTION = run.LastModAction;
    scan.LASTEDITOR = run.LastEditor;
    scan.LASTCOMPUTER = run.LastComputer;
}

}  // namespace

const RValueSeries* DocumentToolbox::RValues() const {
    return tools_->Fit ? tools_->Fit->RValues.get() : nullptr;
}

std::int32_t DocumentToolbox::ProfileFitCycle() const { return tools_->Fit ? tools_->Fit->Cycle : 0; }

void DocumentToolbox::ToggleProfileFitting() {
    Document& d = *doc_;
    // A running fit ends after its cycle.
    if (d.Begin(DocumentActivity::ProfileFitStopping)) return;
    // Another worker runs, or a stopped fit has not yet come to its end.
    if (tools_->Fit || !d.Begin(DocumentActivity::ProfileFit)) return;
    tools_->Fit = std::make_unique<FitRun>();
    owner_.Queue().Post([this] { timStartProfileFittingTimer(); });
}

void DocumentToolbox::SetUpFit() {
    FitRun& run = *tools_->Fit;
    Document& d = *doc_;
    TPeakTable& peaks = *d.PeakTable;
    const TMeasurementParameter& scan = d.Scans[0];
    // The sort moves peaks whose fitted positions have crossed: their listed positions go along.
    const std::vector<float> current = PositionsInRange(peaks);
    std::vector<std::pair<float, float>> listed;
    if (run.ListedPositions.size() == current.size())
        for (std::size_t k = 0; k < current.size(); ++k) listed.emplace_back(current[k], run.ListedPositions[k]);
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SortPeakTable(peaks, 1, peaks.NOOFPEAKS);
    CountPeaksInRange(peaks, run.From, run.To);
    run.ListedPositions.clear();
    if (listed.size() == static_cast<std::size_t>(std::max(peaks.NOOFPEAKSINRANGE, 0)))
        for (const auto& pair : listed) run.ListedPositions.push_back(pair.second);
    else
        run.ListedPositions = PositionsInRange(peaks);  // the start, or a table taken back
    run.Positions.assign(static_cast<std::size_t>(std::max(0, scan.NOOFDATAPOINTS)), 0.0f);
    for (std::size_t i = 0; i < run.Positions.size(); ++i)
        run.Positions[i] = static_cast<float>(i) * scan.STEP + scan.STARTPOSITION;
    BuildParameterVector(run.M, run.F, peaks, d.Options, run.Parameters, run.RefinementList);
    run.Lambda = -0.1L;
}

void DocumentToolbox::StopProfileFittingForClosing() {
    if (!tools_->Fit) return;
    if (!tools_->Fit->SetUp) {
        // Only its start was queued: nothing of it was done.
        ReleaseFit();
        doc_->End(DocumentActivity::ProfileFit);
        return;
    }
    CancelFit(false);
}

void DocumentToolbox::ReleaseFit() {
    if (fitTurn_) tools_->ClosedFit = std::move(tools_->Fit);
    else tools_->Fit.reset();
}

void DocumentToolbox::timStartProfileFittingTimer() {
    if (!tools_->Fit) return;
    FitRun& run = *tools_->Fit;
    Document& d = *doc_;
    try {
        if (run.SetUp) {
            bool stop = false;
            {
                // The progress lets the window's events through: a close among them ends the run.
                fitTurn_ = true;
                struct Turn {
                    bool& flag;
                    ~Turn() { flag = false; }
                } turn{fitTurn_};
                stop = run.Operation && run.Operation->Step(run.Cycle);
            }
            if (tools_->ClosedFit) {
                tools_->ClosedFit.reset();
                return;
            }
            if (stop) {
                CancelFit();
                return;
            }
            FittedWindow window(d.Scans[0], run.From, run.To, run.FirstPoint, run.PointCount);
            RunFitCycle();
            return;
        }
        TMeasurementParameter& scan = d.Scans[0];
        TOptional& options = d.Options;
        run.From = scan.STARTPOSITION;
        run.To = scan.ENDPOSITION;
        run.FirstPoint = scan.ADDON;
        run.PointCount = scan.NOOFDATAPOINTS;
        // What an end without a result gives back (kept before anything can fail).
        run.ModifiedBefore = d.Modified;
        run.LastModDateTime = scan.LASTMODDATETIME;
        run.LastModAction = scan.LASTMODACTION;
        run.LastEditor = scan.LASTEDITOR;
        run.LastComputer = scan.LASTCOMPUTER;
        if (!CheckProfileFitStartPeaks(*d.PeakTable, run.From, run.To, owner_.Context().Notify)) {
            tools_->Fit.reset();
            d.End(DocumentActivity::ProfileFit);
            return;
        }
        run.TookUndoStep = owner_.DoUndoBackUp(ResText(Res::ProfileFitCaption));
        run.Operation = std::make_unique<LongOperation>(ResText(Res::ProfileFitCaption), options.MAXCYCLES + 1,
                                                        owner_.Context().Notify);
        // What a fit that does not converge gives back.
        run.StartPeaks = std::make_unique<TPeakTable>(*d.PeakTable);
        run.StartCalc = scan.ICALC;
        run.StartBackground = scan.IBACKGR;
        run.UseAvailBack = options.USEAVAILBACK;
        run.Monochrom = options.MONOCHROM;
        run.StartA2A1 = options.STARTA2A1;
        run.RefineRatio = options.REFA2A1RATIO;
        run.SetUp = true;  // from here on the options are restored at the end
        if (run.From < 0) {
            options.MONOCHROM = true;
            options.STARTA2A1 = 0;
            options.REFA2A1RATIO = false;
        }
        if (scan.ICALC.empty()) scan.ICALC.assign(scan.IOBS.size(), 0);
        if (scan.IBACKGR.empty()) options.USEAVAILBACK = false;
        run.RefineBackground = !options.USEAVAILBACK;
        SetStageSwitches(*d.PeakTable, run.RefineBackground, 1);
        options.RADIATIONTYPE = WavelengthToAnodeMaterial(options.RADIATION);
        run.KAlpha2OfLinesBelow =
            KAlpha2PeaksOfLinesBelow(*d.PeakTable, run.From, run.To, options.RADIATION, options.KALPHA2);
        std::vector<bool> takeOut(static_cast<std::size_t>(std::max(0, d.PeakTable->NOOFPEAKS)));
        for (const std::int32_t e : run.KAlpha2OfLinesBelow) takeOut[static_cast<std::size_t>(e - 1)] = true;
        CompactPeakTable(*d.PeakTable, takeOut);
        DeleteKAlpha2PeaksInRange(*d.PeakTable, run.From, run.To);
        if (!options.MONOCHROM)
            DeleteKAlpha2PartnersAboveRange(*d.PeakTable, run.From, run.To, options.RADIATION, options.KALPHA2);
        SetUpFit();
        {
            // The agreement of the start values: a result is kept only when it does better.
            ProfileFitVector gradient{};
            ComputeCurvature(run.Parameters, run.M, 0, run.RefinementList, options, scan, run.Positions,
                             *run.Curvature, gradient, run.StartChiSquare);
        }
        if (settings_.RValueGraphics) {
            run.RValues = std::make_unique<RValueSeries>();
            view_.Tools().ShowRValues(run.RValues.get());
        }
        *d.PeakTableBackup = *d.PeakTable;
        run.BackupListedPositions = run.ListedPositions;
        run.Cycle = 1;
        RunFitCycle();
    } catch (const std::exception& e) {
        AbortFit(e.what());
    }
}

void DocumentToolbox::FitStatus(std::int32_t Cycle) {
    FitRun& run = *tools_->Fit;
    Document& d = *doc_;
    const char separator = DisplayDecimalSeparator();
    std::string text = ResText(Res::FitCycleNumber) + ": " + std::to_string(Cycle) + ";" + "   " +
                       ResText(Res::FitRatio) + ": " + FormatFixedPrecision(run.Parameters[kFitRatio], 7, 3, separator) +
                       ";" + "   " + ResText(Res::FitShapeParameter) + ": " +
                       FormatFixedPrecision(run.Parameters[kFitEta], 7, 3, separator) + ";" + "   ";
    if (Cycle >= 2) text += " " + ChiSquareText(run.ChiSquare);
    // The cycle read-out goes to the hint panel, which takes the rest of the status bar's width.
    owner_.SetHintText(text);
    if (run.RValues) {
        TPeakTable& peaks = *d.PeakTable;
        CalculateRValues(run.F, peaks, d.Scans[0], d.Options);
        std::array<float, RValueSeries::kFurtherValues> further{};
        further.fill(-1.0f);
        run.RValues->AddRValues(peaks.REXP * 100.0f, peaks.RPROFILE * 100.0f, peaks.RWPROFILE * 100.0f, further);
        view_.Tools().ShowRValues(run.RValues.get());
    }
}

void DocumentToolbox::RunFitCycle() {
    FitRun& run = *tools_->Fit;
    Document& d = *doc_;
    TPeakTable& peaks = *d.PeakTable;
    TMeasurementParameter& scan = d.Scans[0];
    const TOptional& options = d.Options;
    const std::int32_t n = run.Cycle;
    if (peaks.NOOFPEAKSINRANGE < 1) {
        ShowWarning(owner_.Context().Notify, ResText(Res::FitNoPeaksAnymore));
        FinishFit(true);
        return;
    }
    if (n > 1 && !d.ProfileFitting()) {  // stopped after the cycle before
        FinishFit(true);
        return;
    }
    FitStatus(n);
    if (n == 3 || n == 6 || (n == 8 && run.RefineBackground)) {
        SetStageSwitches(peaks, run.RefineBackground, n);
        SetUpFit();
    }
    std::uint8_t error = kFitOK;
    RunProfileFit(run.M, run.F, *run.Curvature, run.TrialChiSquare, run.Gradient, run.PreviousChiSquare, options, scan,
                  peaks, error, run.Lambda, *run.Covariance, run.RefinementList, run.Parameters, run.Positions,
                  run.ChiSquare);
    run.Diverged = error != kFitOK;
    run.LastCycleDiverged = run.Diverged;
    if (run.Diverged) {
        // Start again from the last good table, the least certain width widened. The word goes
        // where the cycles are read out: the next cycle's read-out, or the fit's end, replaces it.
        owner_.SetHintText(ResText(Res::FitAnnealing));
        TPeakTable& backup = *d.PeakTableBackup;
        CountPeaksInRange(backup, run.From, run.To);
        if (backup.NOOFPEAKSINRANGE > 0) {
            std::int32_t widest = backup.ADDON + 1;
            float largest = -1.0f;
            for (std::int32_t i = backup.ADDON + 1; i <= backup.ADDON + backup.NOOFPEAKSINRANGE; ++i)
                if (backup.SIGMAFWHM[i] > largest) {
                    largest = backup.SIGMAFWHM[i];
                    widest = i;
                }
            backup.FWHM[widest] = std::max(backup.FWHM[widest] * 1.3f, 0.01f);
        }
        peaks = backup;
        run.ListedPositions = run.BackupListedPositions;
        run.RemovedPeaks = run.BackupRemovedPeaks;
        SetUpFit();
        run.ChiSquare = 0;
    } else {
        *d.PeakTableBackup = peaks;
        run.BackupListedPositions = run.ListedPositions;
        run.BackupRemovedPeaks = run.RemovedPeaks;
        StoreFittedParameters(false, run.Parameters, *run.Covariance, options.TIPWIDTHTOFWHM, scan, peaks);
    }
    if (options.SHOWCYCLES > 0 && n % options.SHOWCYCLES == 0) view_.Window().DocumentChanged();
    if (run.Diverged) run.Diverged = false;
    else {
        const ProfileFitVector unlimited = run.Parameters;
        const std::vector<float> inRange = PositionsInRange(peaks);
        if (!CheckFitParameters(run.Parameters, peaks, run.From, run.To)) {
            // A peak was dropped: the vector is built again for the peaks that are left, with the
            // ratio and shape refined so far (the start values would undo them, for good when the
            // drop comes in the last cycle).
            NoteRemovedPeaks(inRange, PositionsInRange(peaks), run.ListedPositions, run.RemovedPeaks);
            const long double ratio = run.Parameters[kFitRatio];
            const long double shape = run.Parameters[kFitEta];
            SetUpFit();
            KeepRefinedRatioAndShape(run.Parameters, run.M, peaks, options, ratio, shape);
        } else if (run.Parameters != unlimited) {
            // The limits moved parameters the step had not chosen: the curvature and chi-square
            // kept for the next step are those of the values before, and would let it accept a
            // step that is worse than where the limits left the fit. The next step starts afresh
            // from the limited values.
            run.Lambda = -0.1L;
        }
    }
    run.Cycle = n + 1;
    if (n > options.MAXCYCLES || peaks.NOOFPEAKS < 1 || !d.ProfileFitting()) {
        FinishFit(true);
        return;
    }
    // No peak left in range: the next turn says so and ends the fit.
    owner_.Queue().Post([this] { timStartProfileFittingTimer(); });
}

void DocumentToolbox::FinishFit(bool WriteBack) {
    FitRun& run = *tools_->Fit;
    Document& d = *doc_;
    TPeakTable& peaks = *d.PeakTable;
    TMeasurementParameter& scan = d.Scans[0];
    TOptional& options = d.Options;
    view_.Graphics().Redraw();
    bool result = false;
    try {
        std::uint8_t error = kFitOK;
        const bool peaksLeft = peaks.NOOFPEAKSINRANGE >= 1 && peaks.NOOFPEAKS >= 1;
        if (WriteBack && !peaksLeft && run.StartPeaks) {
            // Every peak of the range was dropped on the way: the fit has no result, and the
            // peaks, the calculated profile and the background are those of before the fit.
            *d.PeakTable = *run.StartPeaks;
            run.KAlpha2OfLinesBelow.clear();
            scan.ICALC = run.StartCalc;
            scan.IBACKGR = run.StartBackground;
            view_.Window().DocumentChanged();
        }
        bool write = WriteBack && !run.Diverged && peaksLeft;
        if (write && !run.LastCycleDiverged) {
            run.Lambda = 0;
            RunProfileFit(run.M, run.F, *run.Curvature, run.TrialChiSquare, run.Gradient, run.PreviousChiSquare, options,
                          scan, peaks, error, run.Lambda, *run.Covariance, run.RefinementList, run.Parameters,
                          run.Positions, run.ChiSquare);
        }
        // What the user had comes back when the fit has no result to give.
        const auto keepStart = [&] {
            *d.PeakTable = *run.StartPeaks;
            run.KAlpha2OfLinesBelow.clear();
            scan.ICALC = run.StartCalc;
            scan.IBACKGR = run.StartBackground;
            view_.Window().DocumentChanged();
            write = false;
        };
        if (write && (run.LastCycleDiverged || error != kFitOK)) {
            // The fit ended on a failed step: its parameters are no result, and the peaks, the
            // calculated profile and the background are those of before the fit again (the
            // annealing has widened peaks on the way).
            keepStart();
            ShowWarning(owner_.Context().Notify, ResText(Res::FitNotConverged));
        }
        if (write && run.StartChiSquare >= 0 && run.ChiSquare > run.StartChiSquare) {
            // The limits and the rebuilds after dropped peaks are steps the damping does not
            // judge: a fit can end further from the counts than its start values were.
            keepStart();
            ShowWarning(owner_.Context().Notify,
                        FillRes(Res::FitEndedWorse, {GeneralText(run.ChiSquare), GeneralText(run.StartChiSquare)}));
        }
        if (write && !run.RemovedPeaks.empty() &&
            AskQuestion(owner_.Context().Notify, RemovedPeaksText(run.RemovedPeaks), mbYes | mbNo, mbNo) != mbYes)
            keepStart();
        if (write) {
            CalculateRValues(run.F, peaks, scan, options);
            StoreFittedParameters(true, run.Parameters, *run.Covariance, options.TIPWIDTHTOFWHM, scan, peaks);
            if (!options.MONOCHROM)
                AddKAlpha2Peaks(peaks, scan.IBACKGR, options.RADIATION, options.KALPHA2, scan.STARTPOSITIONORG, scan.STEP);
            PutBackPeaks(peaks, *run.StartPeaks, run.KAlpha2OfLinesBelow);
            owner_.SetHintText(ResText(Res::FitRp) + Percent(peaks.RPROFILE) + ";" + ResText(Res::FitRwp) +
                               Percent(peaks.RWPROFILE) + ";" + ResText(Res::FitRexp) + Percent(peaks.REXP) + ";" +
                               " " + ChiSquareText(run.ChiSquare));
            if (searchMatch_) searchMatch_->ScanOrPeaksChanged(scan);
            view_.Window().DocumentChanged();
            // The scores of the candidates and accepted patterns follow the fitted peaks, as
            // they do after every other change of the peaks (and as the document reopened
            // gives them).
            owner_.Matching().FillSearchMatchLists(false);
            owner_.AddHistoryLine(ProfileFitSummaryText(options, scan.SCANAXIS, run.From, run.To));
            owner_.AddProcessLogLine(ResText(Res::ProfileFitCaption) + ";");
        }
        if (!run.KAlpha2OfLinesBelow.empty()) {
            PutBackPeaks(peaks, *run.StartPeaks, run.KAlpha2OfLinesBelow);
            view_.Window().DocumentChanged();
        }
        result = write;
    } catch (const std::exception& e) {
        AbortFit(e.what());
        return;
    }
    if (!result) {
        DiscardFit();
        return;
    }
    options.USEAVAILBACK = run.UseAvailBack;
    options.MONOCHROM = run.Monochrom;
    options.STARTA2A1 = run.StartA2A1;
    options.REFA2A1RATIO = run.RefineRatio;
    d.End(DocumentActivity::ProfileFit);
    d.Modified = true;
    view_.Tools().ShowRValues(nullptr);
    tools_->Fit.reset();
    owner_.NewUndoCaption();
}

// A fit that ended without a result (it did not converge, lost its peaks, ended further from
// the counts than it began, or the user kept the peaks as they were): the document is the one
// before the fit, with no step of the fit to undo, the modified flag it had, and no read-out of
// the cycles left in the status bar.
void DocumentToolbox::DiscardFit() {
    Document& d = *doc_;
    FitRun& run = *tools_->Fit;
    PutBackDocumentBeforeFit(d, run);
    const bool ownStep = run.TookUndoStep;
    d.Options.USEAVAILBACK = run.UseAvailBack;
    d.Options.MONOCHROM = run.Monochrom;
    d.Options.STARTA2A1 = run.StartA2A1;
    d.Options.REFA2A1RATIO = run.RefineRatio;
    d.Modified = run.ModifiedBefore;
    d.End(DocumentActivity::ProfileFit);
    view_.Tools().ShowRValues(nullptr);
    tools_->Fit.reset();
    if (ownStep) owner_.DropUndoStep();
    owner_.NewUndoCaption();
    owner_.NewRedoCaption();
    view_.Window().DocumentChanged();
    owner_.SetHintText({});
}

void DocumentToolbox::CancelFit(bool Say) {
    Document& d = *doc_;
    FitRun& run = *tools_->Fit;
    d.Options.USEAVAILBACK = run.UseAvailBack;
    d.Options.MONOCHROM = run.Monochrom;
    d.Options.STARTA2A1 = run.StartA2A1;
    d.Options.REFA2A1RATIO = run.RefineRatio;
    const bool modified = run.ModifiedBefore;
    // Without a step of its own the fit puts back what it changed itself.
    const bool ownStep = run.TookUndoStep;
    if (!ownStep) PutBackDocumentBeforeFit(d, run);
    d.End(DocumentActivity::ProfileFit);
    view_.Tools().ShowRValues(nullptr);
    ReleaseFit();
    if (ownStep) owner_.UndoSteps(1);
    owner_.ResetRedoSet();
    d.Modified = modified;
    owner_.NewUndoCaption();
    owner_.NewRedoCaption();
    if (searchMatch_) searchMatch_->ScanOrPeaksChanged(d.Scans[0]);
    view_.Window().DocumentChanged();
    owner_.SetHintText({});  // no read-out of cycles that gave nothing
    if (Say) owner_.Context().Notify.ShowInfo(ResText(Res::OperationCancelled), kInfoPanelSeconds);
}

// A fit that raised: it ends as a fit without a result does, with the document as it was before
// the fit (the peaks, profile, background and change record put back, and the fit's own undo
// step dropped; an undo step of the user's stays), the options of its run restored, the
// modified flag it had, no read-out of its cycles, and the error reported.
void DocumentToolbox::AbortFit(const std::string& Error) {
    Document& d = *doc_;
    bool ownStep = false;
    bool modified = d.Modified;
    if (tools_->Fit) {
        FitRun& run = *tools_->Fit;
        if (run.SetUp) {
            d.Options.USEAVAILBACK = run.UseAvailBack;
            d.Options.MONOCHROM = run.Monochrom;
            d.Options.STARTA2A1 = run.StartA2A1;
            d.Options.REFA2A1RATIO = run.RefineRatio;
        }
        PutBackDocumentBeforeFit(d, run);
        ownStep = run.TookUndoStep;
        modified = run.ModifiedBefore;
    }
    d.End(DocumentActivity::ProfileFit);
    view_.Tools().ShowRValues(nullptr);
    ReleaseFit();
    if (ownStep) owner_.DropUndoStep();
    d.Modified = modified;
    owner_.NewUndoCaption();
    owner_.NewRedoCaption();
    if (searchMatch_) searchMatch_->ScanOrPeaksChanged(d.Scans[0]);
    view_.Window().DocumentChanged();
    owner_.Matching().FillSearchMatchLists(false);
    owner_.SetHintText({});
    ShowError(owner_.Context().Notify, Error);
}

}  // namespace qv
