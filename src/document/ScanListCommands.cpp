#include "document/ScanListCommands.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/Anodes.h"
#include "core/CalibrationSets.h"
#include "core/Clock.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "document/DocumentController.h"
#include "document/FileOpener.h"
#include "document/ScanTransfer.h"
#include "document/SearchMatchResidue.h"
#include "document/ViewSwitch.h"
#include "numerics/GridResampling.h"
#include "numerics/ProfileModel.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "refdb/SearchMatch.h"

namespace qv {

namespace {

// Raw-data origins of the scans made here.
constexpr std::uint8_t kOriginDifference = 16;
constexpr std::uint8_t kOriginCalculatedProfile = 29;
constexpr std::uint8_t kOriginFromPeakList = 30;
constexpr std::uint8_t kOriginBackground = 33;

// A simulated line is the unit-area pseudo-Voigt of the peak's FWHM (Gauss part with
// 2 sqrt(ln 2) and 4 ln 2), so that the simulated scan shows the widths of the peak table.
constexpr double kSimulatedGaussAmplitude = 1.6651092223153954;
constexpr double kSimulatedGaussExponent = 2.772588722239781;
// A line reaches over at least 40 points each side and at least 5 FWHM, where the Lorentz part
// has fallen to 1/100 of its top: a fine step does not cut the peak off at its flanks.
constexpr double kSimulatedLineReachInFwhm = 5.0;

void SetView(Document& d, DocumentGraphicsView& view, std::uint8_t Mode) {
    SwitchView(d, Mode);
    view.SwitchMainView(Mode);
}

}  // namespace

DocumentScanList::DocumentScanList(DocumentController& Owner) : owner_(Owner) {}

std::unique_ptr<DocumentScanList, DocumentController::ScanListDeleter> DocumentController::NewScanList(
    DocumentController& Owner) {
    return std::unique_ptr<DocumentScanList, ScanListDeleter>(new DocumentScanList(Owner));
}

void DocumentController::ScanListDeleter::operator()(DocumentScanList* List) const { delete List; }

// ---- Inserting ------------------------------------------------------------------------------------

bool DocumentScanList::InsertMeasurement(FileOpener& Opener, const std::string& FileName) {
    Opener.OpenFile(FileName, OpenMode::Insert);
    if (Opener.StagedStatus != 0 || Opener.Staged.Scans.empty()) return false;
    Document& d = owner_.Doc();
    TMeasurementParameter& staged = Opener.Staged.Scans[0];
    const TMeasurementParameter& work = d.Scans[0];
    if (d.HasScanData() && staged.SCANAXIS != work.SCANAXIS) {
        ShowWarning(owner_.Context().Notify, ResText(Res::ScanAxesDiffer));
        return false;
    }
    if (staged.ANODEMATERIAL != work.ANODEMATERIAL) {
        const std::string conversion = ResText(Res::GridWavelengthConversion);
        const std::string params = conversion + ";" + AnodeMeterialToName(staged.ANODEMATERIAL) + " " +
                                   ResText(Res::CountsRangeTo) + " " + AnodeMeterialToName(work.ANODEMATERIAL) + ";";
        try {
            // The converted scan takes the working scan's step: a step the grid cannot take is
            // refused in plain words before anything is resampled.
            CheckGridSteps(staged.STEP, work.STEP);
            CombineScansOnGrid(work, staged, staged, false, true, TCalibrationSet{}, kGridWavelength, 0.0f,
                               d.Options.RADIATION, owner_.Settings().InstrumentDefaults, owner_.Context().Notify);
        } catch (const std::exception& e) {
            // A scan that cannot be converted is not appended half-converted.
            ShowError(owner_.Context().Notify, e.what());
            return false;
        }
        staged.CREATEPARAMS = AppendModificationStamp(params, true, owner_.Settings());
        owner_.AddProcessLogLine(conversion + ";");
    }
    if (d.Scans.size() == 1) {
        d.MultiXFullStart = work.STARTPOSITIONORG;
        d.MultiXFullEnd = work.ENDPOSITIONORG;
    }
    const std::int32_t previousColor = d.Scans.back().MPLINECOLOR;
    d.Scans.emplace_back();
    TMeasurementParameter& scan = d.Scans.back();
    CopyMeasurementParameter(staged, scan);
    d.Scans[0].NOOFADDITIONALSCANS = d.LastScanIndex();
    scan.MPLINECOLOR = NextWheelColor(previousColor, owner_.Settings());
    scan.FILLCOLOR = d.Options.D3FILLCOLOR;
    ResetVisibleRange(scan);
    CalculateScanStatistics(scan);
    const std::vector<std::string>& log = Opener.Staged.FileInfo.PROCESSLOG;
    d.FileInfo.PROCESSLOG.insert(d.FileInfo.PROCESSLOG.end(), log.begin(), log.end());
    return true;
}

void DocumentScanList::ShowInsertedScans() {
    Document& d = owner_.Doc();
    if (d.Scans.size() > 1) {
        d.Rescale3D();
        SetView(d, owner_.view_.Graphics(), kView2D);
    }
    owner_.view_.Window().ScansChanged();
    d.Modified = true;
}

void DocumentScanList::InsertMeasurements(FileOpener& Opener, const InsertFileChooser& Choose) {
    Document& d = owner_.Doc();
    if (!d.HasScanData()) {
        SubstituteMeasurement(Opener, Choose);
        return;
    }
    TUserSettings& settings = owner_.Settings();
    const std::optional<InsertFileChoice> choice =
        Choose ? Choose(true, std::max(settings.LastMeasurementFilter, 1), settings.LastDirectory) : std::nullopt;
    if (!choice) return;
    owner_.DoUndoBackUp(ResText(Res::InsertMeasurement));
    settings.LastMeasurementFilter = choice->FilterIndex;
    for (auto it = choice->Files.rbegin(); it != choice->Files.rend(); ++it) {
        if (RefuseInsertion(*it)) continue;
        InsertMeasurement(Opener, *it);
    }
    ShowInsertedScans();
}

namespace {

// The document without counts adopts FileName with its own accepted patterns, lettering and
// views (its options come through the open itself); the working scan takes the first colours.
bool AdoptFile(DocumentController& Owner, FileOpener& Opener, const std::string& FileName) {
    Document& d = Owner.Doc();
    CopyPatternList(d.SearchParameter, Opener.Staged.SearchParameter);
    CopyLettering(d.Lettering, Opener.Staged.Lettering);
    Opener.Staged.Views = d.Views;
    Opener.OpenFile(FileName, OpenMode::IntoActive);
    if (Opener.StagedStatus != 0) return false;
    d.Scans[0].MPLINECOLOR = Owner.Settings().GetWheelColor(0);
    d.Scans[0].FILLCOLOR = d.Options.D3FILLCOLOR;
    return true;
}

}  // namespace

void DocumentScanList::SubstituteMeasurement(FileOpener& Opener, const InsertFileChooser& Choose) {
    TUserSettings& settings = owner_.Settings();
    const std::optional<InsertFileChoice> choice =
        Choose ? Choose(false, std::max(settings.LastMeasurementFilter, 1), settings.LastDirectory) : std::nullopt;
    if (!choice || choice->Files.empty()) return;
    const std::string& file = choice->Files.front();
    if (RefuseInsertion(file)) return;
    settings.LastMeasurementFilter = choice->FilterIndex;
    owner_.DoUndoBackUp(ResText(Res::InsertMeasurement));
    AdoptFile(owner_, Opener, file);
    owner_.view_.Window().ScansChanged();
}

bool DocumentScanList::InsertOrOpenFile(FileOpener& Opener, const std::string& FileName) {
    Document& d = owner_.Doc();
    owner_.DoUndoBackUp(ResText(Res::InsertMeasurement));
    if (!d.HasScanData()) {
        const bool adopted = AdoptFile(owner_, Opener, FileName);
        owner_.view_.Window().ScansChanged();
        return adopted;
    }
    const bool inserted = InsertMeasurement(Opener, FileName);
    ShowInsertedScans();
    return inserted;
}

// ---- Removing and reordering ---------------------------------------------------------------------

void DocumentScanList::RemoveMeasurement(std::int32_t Index) {
    Document& d = owner_.Doc();
    if (Index < 1 || Index > d.LastScanIndex()) return;
    d.Scans.erase(d.Scans.begin() + Index);
    d.Scans[0].NOOFADDITIONALSCANS = d.LastScanIndex();
    d.Modified = true;
}

void DocumentScanList::RemoveScans(std::int32_t Top, std::int32_t Bottom) {
    Document& d = owner_.Doc();
    if (Top <= 1 || d.Busy()) return;
    owner_.DoUndoBackUp(ResText(Res::SlRemoveScan));
    for (std::int32_t row = std::min(Bottom, d.LastScanIndex() + 1); row >= Top; --row) {
        const std::int32_t index = row - 1;
        owner_.AddProcessLogLine(ResText(Res::SlRemoveScan) + ";" + ResText(Res::ScanNameKey) + " = " +
                                 BareFileName(d.Scans[static_cast<std::size_t>(index)].SCANNAME.str()) + ";");
        RemoveMeasurement(index);
    }
    if (d.Scans.size() > 1) d.Rescale3D();
    else SetView(d, owner_.view_.Graphics(), kViewAnalyze);
    if (TSearchMatch* sm = owner_.SearchMatch()) sm->ScanOrPeaksChanged(d.Scans[0]);
    owner_.view_.Window().ScansChanged();
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
    owner_.Matching().FillSearchMatchLists(false);
}

bool DocumentScanList::ClearPeaksAndCandidates() { return owner_.Toolbox().ConfirmClearPeaksAndCandidates(); }

void DocumentScanList::MonochromatorFromWorkingScan() {
    Document& d = owner_.Doc();
    const TMeasurementParameter& scan = d.Scans[0];
    if (scan.PRIMMONOCHROM || scan.KALPHASTRIPPED) {
        d.Options.MONOCHROM = true;
        d.Options.KA2KA1RATIO = 0;
        d.Options.STARTA2A1 = 0;
    } else {
        d.Options.MONOCHROM = false;
        d.Options.KA2KA1RATIO = d.Options.STARTA2A1 = owner_.Settings().InstrumentDefaults.KAlpha2KAlpha1Ratio;
    }
}

namespace {

void DropPeaksCandidatesAndHistory(DocumentController& Owner) {
    Document& d = Owner.Doc();
    d.PeakTable->NOOFPEAKS = 0;
    if (TSearchMatch* sm = Owner.SearchMatch()) sm->ClearCandidates();
    d.Candidates.Clear();
    d.FileInfo.PROCESSHISTORY.clear();
}

}  // namespace

void DocumentScanList::TakeAsAnchorScan(std::int32_t Row) {
    Document& d = owner_.Doc();
    const std::int32_t index = Row - 1;
    if (index < 1 || index > d.LastScanIndex() || d.Busy()) return;
    TMeasurementParameter& chosen = d.Scans[static_cast<std::size_t>(index)];
    if (chosen.CREATEPARAMS.find(ResText(Res::GridWavelengthConversion)) != std::string::npos) {
        ShowWarning(owner_.Context().Notify, ResText(Res::SlConvertedScanNotAnchor));
        return;
    }
    // The user may keep the peaks and candidates by cancelling: then nothing changes.
    if (!ClearPeaksAndCandidates()) return;
    const std::string caption = ResText(Res::SlTakeAsAnchorScan);
    owner_.DoUndoBackUp(caption);
    DropPeaksCandidatesAndHistory(owner_);
    const std::int32_t further = d.Scans[0].NOOFADDITIONALSCANS;
    std::swap(d.Scans[0], d.Scans[static_cast<std::size_t>(index)]);
    d.Scans[0].NOOFADDITIONALSCANS = further;
    d.Scans[0].SCANVISIBLE = true;
    owner_.AddProcessLogLine(caption + ";");
    owner_.AddHistoryLine(caption + ";" + ResText(Res::ScanNameKey) + " = \"" + FileNameOnly(d.Scans[0].SCANNAME.str()) +
                          "\";");
    // The anode code goes with its wavelengths: the document settings and the Kα2 position read it.
    const std::uint8_t anode = d.Scans[0].ANODEMATERIAL;
    d.Options.RADIATIONTYPE = KnownAnodeOrOther(anode);
    GetAnodeWavelengths(anode, owner_.Settings().InstrumentDefaults, d.Options.RADIATION, d.Options.KALPHA2, d.Options.KBETA);
    MonochromatorFromWorkingScan();
    if (TSearchMatch* sm = owner_.SearchMatch()) sm->ScanOrPeaksChanged(d.Scans[0]);
    Hourglass wait(owner_.mainWindow_);
    owner_.view_.Window().ScansChanged();
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
    owner_.Matching().FillSearchMatchLists(false);
}

void DocumentScanList::ReverseOrder() {
    Document& d = owner_.Doc();
    if (d.Scans.size() < 2 || d.Busy()) return;
    if (!ClearPeaksAndCandidates()) return;
    const std::string caption = ResText(Res::SlReverseOrder);
    owner_.DoUndoBackUp(caption);
    DropPeaksCandidatesAndHistory(owner_);
    owner_.AddProcessLogLine(caption + ";");
    const std::int32_t further = d.LastScanIndex();
    for (TMeasurementParameter& scan : d.Scans) scan.NOOFADDITIONALSCANS = further;
    std::reverse(d.Scans.begin(), d.Scans.end());
    d.Scans[0].SCANVISIBLE = true;
    MonochromatorFromWorkingScan();
    d.Rescale3D();
    // The anchor-scan list is refilled with the other lists, so it shows the new working scan.
    owner_.view_.Window().ScansChanged();
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
    if (TSearchMatch* sm = owner_.SearchMatch()) sm->ScanOrPeaksChanged(d.Scans[0]);
    owner_.Matching().FillSearchMatchLists(false);
}

void DocumentScanList::TakeAsBackground(std::int32_t Row) {
    Document& d = owner_.Doc();
    const std::int32_t index = Row - 1;
    if (index < 1 || index > d.LastScanIndex() || d.Busy()) return;
    const TMeasurementParameter& chosen = d.Scans[static_cast<std::size_t>(index)];
    TMeasurementParameter& work = d.Scans[0];
    if (std::fabs(chosen.STEP - work.STEP) > 0.00001f) {
        ShowWarning(owner_.Context().Notify, ResText(Res::SlSameStepSize));
        return;
    }
    if (std::fabs(chosen.STARTPOSITIONORG - work.STARTPOSITIONORG) > 0.00001f) {
        ShowWarning(owner_.Context().Notify, ResText(Res::SlSameStartAngle));
        return;
    }
    const std::string caption = ResText(Res::SlTakeAsBackground);
    owner_.DoUndoBackUp(caption);
    owner_.AddHistoryLine(caption + ";");
    owner_.AddProcessLogLine(caption + ";");
    TDynamicIntegerarray background = d.Scans[static_cast<std::size_t>(index)].IOBS;
    background.resize(d.Scans[0].IOBS.size(), 0);
    d.Scans[0].IBACKGR = std::move(background);
    d.Modified = true;
    owner_.view_.Window().ScansChanged();
}

void DocumentScanList::DuplicateScan(std::int32_t Row) {
    Document& d = owner_.Doc();
    const std::int32_t index = Row - 1;
    if (index < 0 || index > d.LastScanIndex() || d.Busy()) return;
    owner_.DoUndoBackUp(ResText(Res::SlDuplicateScan));
    TMeasurementParameter copy;
    CopyMeasurementParameter(d.Scans[static_cast<std::size_t>(index)], copy);
    const std::string name = copy.SCANNAME.str();
    copy.SCANNAME = FolderOf(name) + ResText(Res::SlDuplicatePrefix) + FileNameOnly(name);
    copy.MPLINECOLOR = NextWheelColor(d.Scans.back().MPLINECOLOR, owner_.Settings());
    copy.NOOFADDITIONALSCANS = 0;
    d.Scans.push_back(std::move(copy));
    d.Scans[0].NOOFADDITIONALSCANS = d.LastScanIndex();
    owner_.AddProcessLogLine(ResText(Res::SlDuplicateScan) + ";");
    d.Rescale3D();
    d.Modified = true;
    owner_.view_.Window().ScansChanged();
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
}

void DocumentScanList::ToggleVisible(std::int32_t Top, std::int32_t Bottom) {
    Document& d = owner_.Doc();
    for (std::int32_t row = std::max(Top, 1); row <= Bottom && row <= d.LastScanIndex() + 1; ++row) {
        TMeasurementParameter& scan = d.Scans[static_cast<std::size_t>(row - 1)];
        scan.SCANVISIBLE = !scan.SCANVISIBLE;
    }
    d.Modified = true;
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
    else owner_.view_.Graphics().Redraw();
}

void DocumentScanList::MoveScanRow(std::int32_t From, std::int32_t To) {
    Document& d = owner_.Doc();
    const std::int32_t rows = d.LastScanIndex() + 1;
    if (From != 1 && To != 1 && From != To && From >= 1 && To >= 1 && From <= rows && To <= rows) {
        const auto from = static_cast<std::ptrdiff_t>(From - 1);
        const auto to = static_cast<std::ptrdiff_t>(To - 1);
        // Take the scan out and put it in at To; the scans between move by one place.
        if (from < to) std::rotate(d.Scans.begin() + from, d.Scans.begin() + from + 1, d.Scans.begin() + to + 1);
        else std::rotate(d.Scans.begin() + to, d.Scans.begin() + from, d.Scans.begin() + from + 1);
    }
    owner_.view_.Window().ScansChanged();
    if (d.Views.MainView == kViewIsolines) owner_.view_.Graphics().SwitchMainView(kViewIsolines);
}

// ---- New scans from the working scan ----------------------------------------------------------------

void DocumentScanList::AppendDerivedScan(const std::vector<std::int32_t>& Counts, const std::string& Prefix,
                                         std::uint8_t Source, const std::string& LogLine) {
    Document& d = owner_.Doc();
    TMeasurementParameter scan;
    CopyMeasurementParameter(d.Scans[0], scan);
    scan.NOOFADDITIONALSCANS = 0;
    scan.FILLCOLOR = d.Options.D3FILLCOLOR;
    scan.IOBS = Counts;
    scan.IOBSESD.clear();
    scan.ICALC.clear();
    scan.IBACKGR.clear();
    scan.IRESIDUAL.clear();
    scan.IPREVIEW.clear();
    scan.RAWDATAORG = Source;
    scan.STARTPOSITION = scan.STARTPOSITIONORG;
    scan.ENDPOSITION = scan.ENDPOSITIONORG;
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(scan.IOBS.size());
    scan.ADDON = 0;
    scan.SCANNAME = Prefix + "_" + FileNameOnly(d.Scans[0].SCANNAME.str());
    scan.MPLINECOLOR = NextWheelColor(d.Scans.back().MPLINECOLOR, owner_.Settings());
    CalculateScanStatistics(scan);
    ResetVisibleRange(scan);
    d.Scans.push_back(std::move(scan));
    d.Scans[0].NOOFADDITIONALSCANS = d.LastScanIndex();
    owner_.AddProcessLogLine(LogLine + ";");
    d.Rescale3D();
    d.Modified = true;
    owner_.view_.Window().ScansChanged();
}

void DocumentScanList::ConvertProfileToScan() {
    const TMeasurementParameter& work = owner_.Doc().Scans[0];
    if (work.ICALC.empty() || owner_.Doc().Busy()) return;
    AppendDerivedScan(work.ICALC, ResText(Res::SlCalculatedProfilePrefix), kOriginCalculatedProfile,
                      ResText(Res::SlConvertProfileToScan));
}

void DocumentScanList::ConvertBackgroundToScan() {
    const TMeasurementParameter& work = owner_.Doc().Scans[0];
    if (work.IBACKGR.empty() || owner_.Doc().Busy()) return;
    AppendDerivedScan(work.IBACKGR, ResText(Res::SlBackgroundPrefix), kOriginBackground,
                      ResText(Res::SlConvertBackgroundToScan));
}

void DocumentScanList::ConvertDifferenceToScan() {
    const TMeasurementParameter& work = owner_.Doc().Scans[0];
    if (work.ICALC.empty() || owner_.Doc().Busy()) return;
    std::vector<std::int32_t> difference(work.IOBS.size(), 0);
    bool positive = false;
    for (std::size_t i = 0; i < work.IOBS.size(); ++i) {
        const std::int64_t calc = i < work.ICALC.size() ? work.ICALC[i] : 0;
        const std::int64_t v = static_cast<std::int64_t>(work.IOBS[i]) - calc;
        difference[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        positive = positive || v > 0;
    }
    if (!positive) {
        ShowError(owner_.Context().Notify, ResText(Res::SlAllPointsZero));
        return;
    }
    AppendDerivedScan(difference, ResText(Res::SlDifferencesPrefix), kOriginDifference,
                      ResText(Res::SlConvertDifferenceToScan));
}

void DocumentScanList::SimulateScanFromPeaks(SimulatedPeaks Which) {
    Document& d = owner_.Doc();
    if (!d.HasPeaks() || d.Busy()) return;
    const TUserSettings& settings = owner_.Settings();
    const double s = settings.Start2Theta, step = settings.Step2Theta, e = settings.End2Theta;
    const double points = step > 0 ? std::nearbyint((e - s) / step) + 1 : 0;
    // A step of 0 or below, an end not beyond the start or a grid beyond any memory gives no scan.
    if (!(points >= 2 && points <= DocumentMatching::kMaxSimulatedPoints)) {
        ShowError(owner_.Context().Notify, ResText(Res::DsmSimulationRangeInvalid));
        return;
    }
    const auto n = static_cast<std::int32_t>(points);
    const std::string prefix = ResText(Which == SimulatedPeaks::Included   ? Res::SlIncludedPeaksPrefix
                                       : Which == SimulatedPeaks::Excluded ? Res::SlExcludedPeaksPrefix
                                                                           : Res::SlAllPeaksPrefix) +
                               "_";
    Hourglass wait(owner_.mainWindow_);
    TMeasurementParameter scan;
    std::vector<std::int64_t> sums;
    try {
        CopyMeasurementParameter(d.Scans[0], scan);
        sums.assign(static_cast<std::size_t>(n), 0);
        scan.IOBS.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        ShowError(owner_.Context().Notify, ResText(Res::DsmNotEnoughMemory));
        return;
    }
    scan.NOOFADDITIONALSCANS = 0;
    scan.IOBSESD.clear();
    scan.ICALC.clear();
    scan.IBACKGR.clear();
    scan.IRESIDUAL.clear();
    scan.IPREVIEW.clear();
    scan.MPLINECOLOR = NextWheelColor(d.Scans.back().MPLINECOLOR, settings);
    scan.FILLCOLOR = d.Options.D3FILLCOLOR;
    scan.RAWDATAORG = kOriginFromPeakList;
    const double end = s + (n - 1) * step;
    scan.STARTPOSITION = scan.STARTPOSITIONORG = static_cast<float>(s);
    scan.ENDPOSITION = scan.ENDPOSITIONORG = static_cast<float>(end);
    scan.STEP = static_cast<float>(step);
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
    scan.ADDON = 0;
    scan.ANODEMATERIAL = WavelengthToAnodeMaterial(d.Options.RADIATION);
    scan.PRIMMONOCHROM = d.Options.MONOCHROM;
    scan.DATETIME = DateTimeToText(GetClock().Now());

    const TPeakTable& peaks = *d.PeakTable;
    const float eta = settings.EtaParameter;
    for (std::int32_t p = 1; p <= peaks.NOOFPEAKS; ++p) {
        const bool included = peaks.INCLUDED[p];
        if ((Which == SimulatedPeaks::Included && !included) || (Which == SimulatedPeaks::Excluded && included)) continue;
        const double position = peaks.TWOTHETA[p];
        if (!(position > s && position < e)) continue;
        const double width = std::max(static_cast<double>(peaks.FWHM[p]), 0.01);
        const auto k = static_cast<std::int32_t>(std::nearbyint((position - s) / step));
        const auto reach = static_cast<std::int32_t>(std::min<double>(
            n, std::max<double>(kResidueHalfWindow, std::ceil(kSimulatedLineReachInFwhm * width / step))));
        for (std::int32_t j = std::max(k - reach, 0); j <= std::min(k + reach, n - 1); ++j) {
            const double v = std::nearbyint(ProfileOld(5, peaks.AREA[p], width, position, s + j * step,
                                                       kSimulatedGaussAmplitude, kSimulatedGaussExponent, eta));
            if (std::isfinite(v)) sums[static_cast<std::size_t>(j)] += static_cast<std::int64_t>(v);
        }
    }
    const std::int64_t m = std::max<std::int64_t>(1, *std::max_element(sums.begin(), sums.end()));
    const std::int32_t background = settings.BackgroundCounts;
    for (std::size_t j = 0; j < sums.size(); ++j) {
        const double v =
            std::nearbyint(static_cast<double>(settings.MaxCounts) * static_cast<double>(sums[j]) / static_cast<double>(m)) +
            background;
        scan.IOBS[j] = static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    }
    scan.ICALC = scan.IOBS;
    scan.IBACKGR.assign(scan.IOBS.size(), background);
    ResetVisibleRange(scan);
    CalculateScanStatistics(scan);
    scan.SCANNAME = prefix + ".CAF";
    d.Scans.push_back(std::move(scan));
    d.Scans[0].NOOFADDITIONALSCANS = d.LastScanIndex();
    owner_.AddProcessLogLine(ResText(Res::SlSimulateScanFromPeaks) + ";");
    ShowInsertedScans();
}

}  // namespace qv
