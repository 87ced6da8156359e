/*
 * Runs a search for reference patterns that explain a measured scan: it feeds scan, peaks and
 * options to an engine behind the ISM interface, streams the database's strongest lines into it,
 * and turns its candidates into scored and, on request, accepted patterns. The engine holds its
 * own candidate and accepted lists beside Candidates and PatternList, so accepting, removing and
 * restoring touch both sides, with the PDF number as the link. Switches live in SearchOptions and
 * take effect when LoadSMScorePSToCCO copies them to the engine, which RetrieveNewScores does
 * before reading scores. A dialog session goes from Execute through searches to
 * SearchMatchDialogClosed; ExecuteBatch does one run by itself.
 */
#include "refdb/SearchMatch.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <utility>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/GraphicsCoordinates.h"
#include "core/InstalledNotifier.h"
#include "core/LongOperation.h"
#include "core/Notifier.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Subsets.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The full stop also decides how WithReason joins the reason: with it a blank follows, without it
// a colon and a blank.
std::string ErrorText(const char* Operation, bool FullStop = true) {
    return ResText(Res::SmErrorIn) + " " + Operation + (FullStop ? "." : "");
}

// The operation's message followed by the reason of the inner failure, so that the user learns
// why ("Error in FullSearch. Folder ... doesn't exist.").
std::string WithReason(const std::string& Message, const char* Reason) {
    // A null or blank reason leaves the message as it is, so no dangling separator appears.
    const std::string reason = Trim(Reason ? std::string(Reason) : std::string());
    if (reason.empty()) return Message;
    return Message + (!Message.empty() && Message.back() == '.' ? " " : ": ") + reason;
}

// Runs Body; what it raises reaches the caller as ESearchMatch of the operation: an
// ESearchMatch of a nested operation unchanged, an engine failure with its code and message,
// anything else with code 0; the message keeps the reason. A failed consistency check is no
// failure of the operation and passes unchanged to the error handler.
template <class F>
auto Guarded(std::int32_t Code, const std::string& Message, F&& Body) -> decltype(Body()) {
    try {
        return Body();
    } catch (const ESearchMatch&) {
        // The innermost operation keeps its code: a failure in GetPDFLinesInfo called from
        // GetDeltaD_D arrives with code 4, not 3.
        throw;
    } catch (const OperationStopped&) {
        throw;  // the user's stop is no failure of the step
    } catch (const SearchMatchEngineError& e) {
        throw ESearchMatch(WithReason(Message, e.what()), Code, e.what(), e.ErrorCode);
    } catch (const std::exception& e) {
        throw ESearchMatch(WithReason(Message, e.what()), Code, "", 0);
    }
}

// Gives about twenty progress reports per loop. The lower bound of 1 matters because callers
// compute i % step: 1000 items give 50, while 5 items or none give 1 instead of a division by
// zero.
std::int32_t ProgressStep(std::int64_t Work) {
    return std::max(1, RoundToInt32(static_cast<double>(Work) / 20.0));
}

// An entry without a pattern yields 0, which the engine calls then receive as its number.
std::int32_t PDFNumberOf(const TAcceptedPattern& Item) {
    return Item.Pattern ? RefCodeToPDFNo(Item.Pattern->GetReferenceCode()) : 0;
}

// Mean of the two K-alpha wavelengths weighted by their intensity ratio: with a ratio of 0.5,
// KALPHA2 counts one third and RADIATION two thirds.
double MeanWavelength(const TOptional& Options) {
    return (static_cast<double>(Options.KA2KA1RATIO) * Options.KALPHA2 + Options.RADIATION) /
           (static_cast<double>(Options.KA2KA1RATIO) + 1.0);
}

}  // namespace

namespace {

// The coded lines of a pattern, without its number.
TEngineLines CodedLines(const TReferencePattern& Pattern) {
    TEngineLines lines;
    // Lines beyond kEngineMaxLines are dropped, since the engine arrays have a fixed size.
    // PDFNumber is left for the caller to fill.
    lines.LineCount = std::min(Pattern.GetNoOfLines(), kEngineMaxLines);
    for (std::int32_t i = 0; i < lines.LineCount; ++i) {
        lines.D[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(CodeDSpacing(Pattern.GetDValue(i)));
        lines.Intensity[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(CodeIntensity(Pattern.GetRelativeIntensity(i)));
    }
    return lines;
}

}  // namespace

TEngineLines PatternToEngineLines(const TReferencePattern& Pattern) {
    TEngineLines lines = CodedLines(Pattern);
    // The number is derived from the reference code, so this suits patterns that have one.
    // MatchNewCandidateList uses CodedLines instead and keeps the engine's number.
    lines.PDFNumber = RefCodeToPDFNo(Pattern.GetReferenceCode());
    return lines;
}

// The list must be in ascending order, as the binary search would miss codes in an unsorted one.
// The number is first turned into the text form the list holds.
bool RefCodeListContains(const TRefCodeList& List, std::int32_t PDFNumber) {
    return std::binary_search(List.begin(), List.end(), PDFNoToRefCode(PDFNumber));
}

// ---- Creation ---------------------------------------------------------------------------------


TSearchMatch::TSearchMatch(std::unique_ptr<ISM> Engine, const WorkContext& Context)
    : settings_(Context.Settings), store_(Context.Store), notify_(Context.Notify) {
    try {
        // A caller may supply its own engine, which is then owned here; without one the standard
        // engine is created.
        engine_ = Engine ? std::move(Engine) : CreateSearchMatchEngine();
        // Updates stay locked until RetrieveNewScores asks for figures and SetLockUpdates finds
        // something to score.
        engine_->LockUpdates(true);
        engine_->Initialize(0);
    } catch (const std::exception&) {
        // Whatever went wrong while creating or initialising the engine is reported as this one
        // message with code 2, without the inner reason.
        throw ESearchMatch(ResText(Res::SmCouldNotInitialize), 2, "", 0);
    }
}

TSearchMatch::~TSearchMatch() = default;

// ParameterSets is created by Execute and ExecuteBatch and dropped when the dialog closes or the
// batch ends. Calls that depend on the current set belong between these points.
const TPSSearchMatch& TSearchMatch::CurrentSet() const {
    QV_ASSERT(ParameterSets != nullptr, "TSearchMatch: no parameter sets loaded");
    return ParameterSets->GetCurrentSet();
}

// ---- Feeding the engine -------------------------------------------------------------------------

void TSearchMatch::SetSearchRange(double Lowest, double Highest) {
    Guarded(32, ErrorText("SetSearchRange", false), [&] {
        // The limits are remembered as well as passed on, because RunNewCandidateList sends them
        // again after NewSearch when TRACKRANGE is on.
        SearchRangeMin = Lowest;
        SearchRangeMax = Highest;
        engine_->SetRange(Lowest, Highest);
    });
}

void TSearchMatch::ScanOrPeaksChanged(const TMeasurementParameter& Scan) {
    Guarded(23, ErrorText("ScanOrPeaksChanged"), [&] {
        // These are the scan axes that CheckPreconditions refuses. The engine is not told about
        // such a scan and keeps what it had.
        if (Scan.SCANAXIS >= 3 && Scan.SCANAXIS <= 10) return;
        SetScanParameters(Scan);
        SetPeakParameters();
        // The width comes last: without suitable peaks it is asked from the engine, which must
        // have received the new scan by then.
        engine_->SetFeatureWidth(GetFeatureWidth());
    });
}

void TSearchMatch::SetScanParameters(const TMeasurementParameter& S) {
    Guarded(29, ErrorText("SetScanParameters"), [&] {
        QV_ASSERT(Options != nullptr, "SetScanParameters: no options assigned!");
        // Radius and offset are not sent to the engine; GetMeanDispl needs them later to turn a
        // shift into a displacement.
        GoniometerRadius = S.GONIORADIUS;
        ScanOffset = S.OFFSET;
        bool subtracted = S.BACKGROUNDSUBTRACTED;
        // With K-alpha2 absent from the data, -1 goes to the engine in place of its wavelength,
        // and the last flag of SetScanWithESD becomes false to match.
        const bool noKAlpha2 = S.PRIMMONOCHROM || S.KALPHASTRIPPED;
        engine_->SetWavelengths(Options->RADIATION, noKAlpha2 ? -1.0 : static_cast<double>(Options->KALPHA2),
                                Options->KA2KA1RATIO);
        const double first = S.STARTPOSITIONORG, step = S.STEP;
        // A scan without counts is still passed on, with its start and step and zero points.
        if (S.IOBS.empty()) {
            engine_->SetScan(first, step, {}, 0);
            return;
        }
        const std::size_t n = S.IOBS.size();
        std::vector<double> counts(S.IOBS.begin(), S.IOBS.end());
        std::vector<double> esd;
        // Deviations are used when they cover the whole scan; a shorter array is ignored as if
        // there were none. The background is treated the same way below.
        const bool hasEsd = S.IOBSESD.size() >= n;
        if (hasEsd) esd.assign(S.IOBSESD.begin(), S.IOBSESD.begin() + static_cast<std::ptrdiff_t>(n));
        if (S.IBACKGR.size() >= n) {
            // Overrides the flag of the scan, since the counts handed over from here on are net
            // counts.
            subtracted = true;
            std::vector<double> deviations(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double background = S.IBACKGR[i];
                counts[i] = static_cast<double>(S.IOBS[i]) - background;
                // The variance of a net count is the sum of the variances of count and background,
                // each taken as the number of counts unless a deviation is given. A count of 100
                // over a background of 40 becomes 60 with a deviation of sqrt(140), about 11.8; a
                // given deviation of 10 leads to the same value. A negative sum is raised to 0
                // before the root, which would otherwise give NaN.
                const double sum = hasEsd ? background + esd[i] * esd[i] : background + S.IOBS[i];
                deviations[i] = std::sqrt(std::max(sum, 0.0));
            }
            // From here esd is filled even if the scan brought no deviations, so a scan with a
            // background takes the SetScanWithESD branch below.
            esd.swap(deviations);
        }
        const auto points = static_cast<std::int32_t>(n);
        // The two flags tell the engine what the counts still contain: the first is true while the
        // background is in them, the second while K-alpha2 is.
        if (esd.empty()) engine_->SetScan(first, step, counts, points);
        else engine_->SetScanWithESD(first, step, counts, esd, points, !subtracted, !noKAlpha2);
    });
}

void TSearchMatch::SetPeakParameters() {
    Guarded(28, ErrorText("SetPeakParameters"), [&] {
        QV_ASSERT(Options != nullptr && PeakTable != nullptr, "SetPeakParameters: no options or peak table assigned!");
        const double lambdaMean = MeanWavelength(*Options);
        const double ratio = Options->KA2KA1RATIO;
        std::vector<double> positions, intensities;
        for (std::int32_t p = 1; p <= PeakTable->NOOFPEAKS; ++p) {
            // The peak table counts from 1. Written as a negated comparison, the position test
            // also rejects NaN. Peaks marked 2 in ALPHA2 are left out.
            if (!PeakTable->INCLUDED[p] || !(PeakTable->TWOTHETA[p] > 0) || PeakTable->ALPHA2[p] == 2) continue;
            double position = PeakTable->TWOTHETA[p];
            double intensity = PeakTable->PEAKHEIGHT[p];
            if (PeakTable->ALPHA2[p] == 3) {
                // A peak marked 3 is treated as both K-alpha lines in one: its height is cut to
                // the K-alpha1 share and its position converted from the mean wavelength to
                // RADIATION. With a ratio of 0.5, a height of 300 becomes 200.
                intensity /= ratio + 1.0;
                position = ConvertTwoThetaWavelength(static_cast<float>(position), static_cast<float>(lambdaMean),
                                                     Options->RADIATION);
            }
            positions.push_back(position);
            intensities.push_back(intensity);
        }
        // Without a usable peak the search has to work on the profile, source 0. SearchOptions may
        // still be unassigned when a scan arrives, hence the test.
        if (positions.empty() && SearchOptions) SearchOptions->DATASOURCE = 0;
        engine_->SetPeaks(positions, intensities, static_cast<std::int32_t>(positions.size()));
    });
}

double TSearchMatch::GetFeatureWidth() {
    return Guarded(6, ErrorText("GetFeatureWidth"), [&] {
        // Averages the FWHM of included peaks up to 70 degrees that are marked 1 or 3 in ALPHA2:
        // widths of 0.10 and 0.14 give 0.12. When no peak qualifies, the engine's own estimate is
        // taken.
        double width = 0;
        int counted = 0;
        if (HasPeaks())
            for (std::int32_t p = 1; p <= PeakTable->NOOFPEAKS; ++p)
                if (PeakTable->INCLUDED[p] && PeakTable->TWOTHETA[p] > 0 && PeakTable->TWOTHETA[p] <= 70 &&
                    (PeakTable->ALPHA2[p] == 1 || PeakTable->ALPHA2[p] == 3)) {
                    width += PeakTable->FWHM[p];
                    ++counted;
                }
        if (counted > 0) {
            width /= counted;
        } else {
            width = engine_->GetEngineFeatureWidth();
            // A negative answer is replaced by 0.1, whereas an answer of 0 passes on and is raised
            // to 0.01 by the clamp.
            if (width < 0) width = 0.1;
        }
        return std::clamp(width, 0.01, 4.0);
    });
}

// Does not go through CurrentSet, so it can be called before Execute or ExecuteBatch has loaded
// ParameterSets.
void TSearchMatch::ApplyCurrentParameterSet() {
    // A collection of its own: the one of an open dialog stays untouched.
    const auto sets = TColPSSearchMatch::Create(store_);
    StepStarted(SearchMatchObserver::Step::ApplyParameterSet);
    ApplySet(sets->GetCurrentSet());
}

void TSearchMatch::ApplyParameterSet() {
    StepStarted(SearchMatchObserver::Step::ApplyParameterSet);
    ApplySet(CurrentSet());
}

// Writes to SearchOptions alone; the engine learns of the values through LoadSMScorePSToCCO.
// TRACKRANGE is not part of a set and keeps its state.
void TSearchMatch::ApplySet(const TPSSearchMatch& set) {
    QV_ASSERT(SearchOptions != nullptr, "ApplyParameterSet: no search options assigned!");
    SearchOptions->ALLOWPATTERNSHIFT = set.AllowPatternShift;
    SearchOptions->AUTORESIDUE = set.AutoResidue;
    // The stored source is honoured when there are included peaks; otherwise the profile is used
    // whatever the set says.
    SearchOptions->DATASOURCE = HasPeaks() ? static_cast<std::uint8_t>(set.DataSource) : 0;
    SearchOptions->DEMOTEUNMATCHEDSTRONG = set.DemoteUnmatchedStrong;
    SearchOptions->FOMMULTIPHASE = set.MultiPhase;
    SearchOptions->TWOTHETASHIFT = set.TwoThetaShift;
    SearchOptions->MATCHINTENSITY = set.MatchIntensity;
}

void TSearchMatch::LoadSMScorePSToCCO() {
    Guarded(16, ErrorText("LoadSMScorePSToCCO"), [&] {
        QV_ASSERT(SearchOptions != nullptr, "LoadSMScorePSToCCO: no search options assigned!");
        const TSearchMatchScoreParameters& o = *SearchOptions;
        engine_->SetTwoThetaShift(o.TWOTHETASHIFT);
        // The engine counts its data sources from 1, so 0, 1 and 2 become 1, 2 and 3.
        engine_->SetDataSourceKind(o.DATASOURCE + 1);
        engine_->SetFomMultiPhase(o.FOMMULTIPHASE ? 1 : 0);
        engine_->SetAllowPatternShift(o.ALLOWPATTERNSHIFT);
        engine_->SetMatchIntensity(o.MATCHINTENSITY);
        engine_->SetDemoteUnmatchedStrong(o.DEMOTEUNMATCHEDSTRONG);
        engine_->SetAutoResidue(o.AUTORESIDUE);
        // Without range tracking the full range replaces any zoomed one, in the engine and in the
        // remembered limits. With tracking on, the range is left alone here.
        if (!o.TRACKRANGE) SetSearchRange(0, 180);
    });
}

// ---- Search options ------------------------------------------------------------------------------

bool TSearchMatch::HasPeaks() const {
    // A missing peak table counts as one without peaks.
    if (!PeakTable) return false;
    for (std::int32_t p = 1; p <= PeakTable->NOOFPEAKS; ++p)
        if (PeakTable->INCLUDED[p]) return true;
    return false;
}

// This setter and the switches below change SearchOptions, which must be assigned; the engine sees
// the change at the next LoadSMScorePSToCCO. A new run overwrites them from the current parameter
// set, except TRACKRANGE.
void TSearchMatch::SetDataSource(std::uint8_t DataSource) { SearchOptions->DATASOURCE = HasPeaks() ? DataSource : 0; }
void TSearchMatch::SetMultiPhase(bool Value) { SearchOptions->FOMMULTIPHASE = Value; }
void TSearchMatch::NextDataSource() {
    // The cycle runs 2, 1, 0 and back to 2. Without included peaks the result is 0 whatever the
    // state was.
    const std::uint8_t next = SearchOptions->DATASOURCE == 2 ? 1 : (SearchOptions->DATASOURCE == 1 ? 0 : 2);
    SearchOptions->DATASOURCE = HasPeaks() ? next : 0;
}
void TSearchMatch::ToggleAutoResidue() { SearchOptions->AUTORESIDUE = !SearchOptions->AUTORESIDUE; }
void TSearchMatch::ToggleDemoteUnmatchedStrong() {
    SearchOptions->DEMOTEUNMATCHEDSTRONG = !SearchOptions->DEMOTEUNMATCHEDSTRONG;
}
void TSearchMatch::ToggleMatchIntensity() { SearchOptions->MATCHINTENSITY = !SearchOptions->MATCHINTENSITY; }
void TSearchMatch::ToggleAllowPatternShift() { SearchOptions->ALLOWPATTERNSHIFT = !SearchOptions->ALLOWPATTERNSHIFT; }
void TSearchMatch::ToggleMultiPhase() { SearchOptions->FOMMULTIPHASE = !SearchOptions->FOMMULTIPHASE; }
void TSearchMatch::ToggleUseZoomedRange() { SearchOptions->TRACKRANGE = !SearchOptions->TRACKRANGE; }

void TSearchMatch::SaveSearchOptions() {
    // The zoom switch is kept out of both saving and restoring, so cancelling the dialog does not
    // undo the user's choice of range.
    const bool track = SavedSearchOptions.TRACKRANGE;
    SavedSearchOptions = *SearchOptions;
    SavedSearchOptions.TRACKRANGE = track;
}

void TSearchMatch::RestoreSearchOptions() {
    const bool track = SearchOptions->TRACKRANGE;
    *SearchOptions = SavedSearchOptions;
    SearchOptions->TRACKRANGE = track;
}

// ---- The run ---------------------------------------------------------------------------------------

void TSearchMatch::ClearCandidates() {
    // Both lists are emptied together, because scores are looked up in the engine by the numbers
    // held in Candidates.
    Guarded(10, ErrorText("ClearCandidates"), [&] {
        engine_->RemoveAllCandidates();
        Candidates.Clear();
    });
}

// Takes copies of everything a run changes, then lets RunNewCandidateList work on the live
// objects; the copies are put back if the user stops it.
void TSearchMatch::SearchMatchNewCandidateList() {
    // A run the user stops (its progress hook throws OperationStopped) leaves the candidates, the
    // accepted patterns and the switches as they were before it.
    TColCandidate candidatesBefore;
    AssignCandidates(candidatesBefore, Candidates);
    TSearchParameter patternsBefore;
    CopyPatternList(*PatternList, patternsBefore);
    const std::vector<std::int32_t> identifiedBefore = IdentifiedItems;
    // Unlike SaveSearchOptions this copies every switch, TRACKRANGE included.
    const auto switchesBefore = *SearchOptions;
    try {
        RunNewCandidateList();
    } catch (const OperationStopped&) {
        AssignCandidates(Candidates, candidatesBefore);
        CopyPatternList(patternsBefore, *PatternList);
        IdentifiedItems = identifiedBefore;
        *SearchOptions = switchesBefore;
        // Restoring the members is not enough, as the engine holds its own lists from the
        // broken-off run. They are rebuilt from the restored candidates and accepted patterns.
        LoadAllCandidates();
        ReacceptAllAccepted();
        FreePatternListPatterns(patternsBefore);
        // A batch ends as a whole; the dialog stays open for another run.
        if (!Interactive) throw;
        notify_.ShowInfo(ResText(Res::OperationCancelled), kInfoPanelSeconds);
        return;
    }
    FreePatternListPatterns(patternsBefore);
}

void TSearchMatch::RunNewCandidateList() {
    // Reports a failed run from its destructor, so that each way out by exception is covered, the
    // user's stop included. It stands outside Guarded and acts after the error has been
    // translated.
    struct FailedRun {
        TSearchMatch& self;
        const int exceptions = std::uncaught_exceptions();
        // Comparing with the count taken at the start tells an exception of this run from one
        // already in flight. RunFailed is called from a destructor, so an exception leaving it
        // would end the program.
        ~FailedRun() {
            if (std::uncaught_exceptions() > exceptions && self.Observer) self.Observer->RunFailed(self);
        }
    } failedRun{*this};
    Guarded(24, ErrorText("SearchMatchNewCandidateList"), [&] {
        Candidates.Clear();
        // Takes back what the previous run identified by itself; patterns accepted by other means
        // stay. It relies on the recorded positions still matching PatternList.
        UnacceptIdentified();
        // The order counts: the set is written to SearchOptions first and then from there to the
        // engine, before the new search begins.
        ApplyParameterSet();
        LoadSMScorePSToCCO();
        engine_->NewSearch();
        // Sends the remembered limits again, since LoadSMScorePSToCCO leaves the range alone while
        // tracking is on.
        if (SearchOptions->TRACKRANGE) SetSearchRange(SearchRangeMin, SearchRangeMax);
        SearchNewCandidateList();
        MatchNewCandidateList();
        if (CurrentSet().Identify) {
            // Identification is done with the residue switch on, whatever the set says. The engine
            // receives it because Identify begins with RetrieveNewScores, which loads the options
            // again.
            if (!SearchOptions->AUTORESIDUE) SearchOptions->AUTORESIDUE = true;
            Identify();
        }
        if (Observer) Observer->RunDone(*this);
        InfoText = ParameterSets->GetCurrentInfo();
        if (!HasPeaks()) {
            // The set may name a data source that was not used for lack of peaks. The first field
            // of the text, up to the semicolon, is therefore replaced by the profile source and
            // the remaining fields are kept.
            const std::size_t first = InfoText.find(';');
            InfoText = ResText(Res::SmDataSource) + " = " + ResText(Res::DataSourceProfile) + ";" +
                       (first == std::string::npos ? std::string() : InfoText.substr(first + 1));
        }
        // A batch shows no message here, even when the list stays empty.
        if (Interactive && Candidates.GetNoOfCandidates() == 0)
            ShowMessage(notify_, ResText(Res::SmNoCandidatesFound));
    });
}

void TSearchMatch::SearchNewCandidateList() {
    Guarded(25, ErrorText("SearchNewCandidateList"), [&] {
        switch (CurrentSet().RestrictionType) {
            case rtNone: FullSearch(); break;
            case rtRestrictionSet: {
                const TRefCodeList codes = GetRestrictionCodeList();
                RestrictedSearch(&codes);
                break;
            }
            case rtSubset: {
                TRefCodeList codes;
                // The return value is not needed: a subset that cannot be read leaves the list
                // empty, and RestrictedSearch then searches nothing.
                GetSubsetCodeList(codes);
                RestrictedSearch(&codes);
                break;
            }
        }
        // Closes the search for all three restriction types, also when no record was handed over,
        // before the matching step asks for candidates.
        engine_->EndSearch();
    });
}

// Reads the strongest-line records from first to last and hands over those whose code is in Codes;
// a null pointer means no filter.
void TSearchMatch::StreamStrongestLines(const TRefCodeList* Codes) {
    QV_ASSERT(Database != nullptr, "TSearchMatch: no database assigned");
    const std::int32_t patterns = Database->GetNoOfPatterns();
    const std::int32_t step = ProgressStep(Codes ? static_cast<std::int64_t>(Codes->size()) : patterns);
    std::int32_t record = 0, handed = 0;
    // The records go to the engine in blocks; every record read is with the engine before the
    // progress is shown or the stream ends.
    std::vector<TEngineStrongestLines> block;
    block.reserve(kEngineStrongestLinesBlock);
    const auto handOver = [&] {
        if (block.empty()) return;
        engine_->AddStrongestLinesBlock(block);
        block.clear();
    };
    for (bool ok = Database->FirstStrongestLines(); ok; ok = Database->NextStrongestLines()) {
        // Counts all records read, skipped ones included, because MatchNewCandidateList uses the
        // number to fetch the pattern with GetPatternByRecord.
        ++record;
        const TStrongestLinesRecord& r = Database->CurrentStrongestLines();
        if (!Codes || RefCodeListContains(*Codes, r.PDFNumber)) {
            TEngineStrongestLines& e = block.emplace_back();
            e.PDFNumber = r.PDFNumber;
            e.RecordNumber = record;
            e.LineCount = r.NoOfLines;
            for (std::size_t k = 0; k < e.D.size(); ++k) {
                e.D[k] = static_cast<std::uint16_t>(r.D[k]);
                e.Intensities[k] = static_cast<std::uint16_t>(r.Intensity[k]);
            }
            if (block.size() == kEngineStrongestLinesBlock) handOver();
            ++handed;
        }
        if (record < 2) continue;
        // A full search reports by records read, a restricted one by records handed over. The
        // latter test also holds at zero, so progress is reported while no code has been found
        // yet.
        const bool progress = (!Codes && record % step == 0 && patterns > 0) || (Codes && handed % step == 0);
        if (!progress) continue;
        // DoProgress may throw when the user stops, so the pending records are delivered first.
        handOver();
        // The extra 1 in the restricted case keeps the figure below 100 and the divisor above
        // zero: 19 codes, all found, show 95 percent.
        if (!Codes)
            DoProgress(static_cast<float>(record) / static_cast<float>(patterns) * 100.0f);
        else
            DoProgress(static_cast<float>(handed) / static_cast<float>(Codes->size() + 1) * 100.0f);
    }
    handOver();
}

void TSearchMatch::FullSearch() {
    Guarded(13, ErrorText("FullSearch"), [&] {
        StepStarted(SearchMatchObserver::Step::Search);
        StreamStrongestLines(nullptr);
    });
}

void TSearchMatch::RestrictedSearch(const TRefCodeList* Codes) {
    Guarded(19, ErrorText("RestrictedSearch"), [&] {
        // A null list must not pass, because StreamStrongestLines would take it as a request for
        // the whole database.
        QV_ASSERT(Codes != nullptr, "RestrictedSearch: objRefCodes not assigned!");
        StepStarted(SearchMatchObserver::Step::Search);
        // An empty list can match nothing, so reading the database is spared.
        if (!Codes->empty()) StreamStrongestLines(Codes);
    });
}

TRefCodeList TSearchMatch::GetRestrictionCodeList() {
    StepStarted(SearchMatchObserver::Step::Restrictions);
    QV_ASSERT(Database != nullptr, "TSearchMatch: no database assigned");
    // Declared before the restriction that refers to it, and thus destroyed after it.
    const auto restrictionSets = TColPSRestrictions::Create(store_);
    TRestriction restriction(*Database, *restrictionSets);
    restriction.OnProgress = [this](TRestriction&, std::int32_t, float Percent) { DoProgress(Percent); };
    // An unknown set name falls back to "Default", which admits all patterns. The result is
    // sorted, as RefCodeListContains requires.
    restriction.Execute(CurrentSet().RestrictionSetName);
    return restriction.GetResult();
}

bool TSearchMatch::GetSubsetCodeList(TRefCodeList& Codes) {
    Codes.clear();
    const std::string file = CurrentSet().SubsetName;
    std::error_code ec;
    // The error_code form makes an inaccessible path count as a missing file instead of raising an
    // exception.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    // The subset readers give the codes in the database's form (old numbers, nine digits and
    // .SEA lines included), the form the strongest-line records are looked up in. A file they
    // refuse has been reported (through the driver's notifier) and searches nothing.
    try {
        const ScopedContextNotifier readers(notify_);
        if (ReadSubsetFile(file, Codes)) return true;
    } catch (const Exception& e) {
        ShowError(notify_, e.what());
    }
    // Codes collected before the reader gave up are discarded, so a damaged file does not lead to
    // a partial search.
    Codes.clear();
    return false;
}

namespace {

// Keeps the messages of a subset read as the reason of a batch step instead of showing them.
class SubsetReadReason final : public Notifier {
public:
    MsgButton Ask(const Message& message) override {
        // The first message is kept, as later ones may be mere consequences. The default button is
        // returned because nobody is there to answer.
        if (reason.empty()) reason = message.text;
        return message.defaultButton;
    }
    void ShowWarnings(const std::string& caption, const std::vector<std::string>&) override {
        if (reason.empty()) reason = caption;
    }
    void ShowInfo(const std::string&, int) override {}
    void Status(const std::string&) override {}
    void Progress(const std::string&, long, long) override {}
    std::string reason;
};

}  // namespace

// Returns an empty text when the search may go ahead, which includes sets without a subset. The
// file is read once on trial and its codes are dropped; the search itself reads it again.
std::string TSearchMatch::SubsetRefusal() {
    if (CurrentSet().RestrictionType != rtSubset) return {};
    const std::string file = CurrentSet().SubsetName;
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return ResText(Res::SmSubsetFileMissing) + (file.empty() ? std::string() : " " + file);
    SubsetReadReason read;
    TRefCodeList codes;
    try {
        const ScopedThreadNotifier kept(read);
        if (ReadSubsetFile(file, codes)) return {};
    } catch (const Exception& e) {
        // The text of an exception takes precedence over a message caught earlier.
        read.reason = e.what();
    }
    return read.reason.empty() ? ResText(Res::SmSubsetFileMissing) + " " + file : read.reason;
}

void TSearchMatch::MatchNewCandidateList() {
    Guarded(18, ErrorText("MatchNewCandidateList"), [&] {
        StepStarted(SearchMatchObserver::Step::Match);
        QV_ASSERT(Database != nullptr, "TSearchMatch: no database assigned");
        // The count serves the progress display; the loop ends when the engine has no further
        // candidate.
        const std::int32_t n = engine_->GetCandidateCount();
        const std::int32_t step = ProgressStep(n);
        std::int32_t pdf = 0, record = 0, i = 0;
        while (engine_->GetNextCandidate(pdf, record)) {
            auto candidate = std::make_unique<TCandidate>();
            candidate->PDFNumber = pdf;
            candidate->Pattern = NewReferencePattern();
            // The record number is the one StreamStrongestLines gave the engine. Assign copies the
            // pattern into the candidate's own object.
            candidate->Pattern->Assign(Database->GetPatternByRecord(record));
            // The number the engine delivered names the pattern (a blank record has no code).
            const TEngineLines lines = CodedLines(*candidate->Pattern);
            // The lines had to be taken before this move, after which the local pointer is null.
            Candidates.Add(std::move(candidate));
            engine_->MatchPattern(pdf, lines.D, lines.Intensity, lines.LineCount);
            ++i;
            if (i % step == 0 && n > 0) DoProgress(static_cast<float>(i) / static_cast<float>(n) * 100.0f);
        }
        engine_->EndMatch();
    });
}

bool TSearchMatch::CheckPreconditions() {
    // Called before the checks, so that they see whatever the observer has prepared.
    if (Observer) Observer->Prepare(*this);
    bool ok = true;
    NotApplicable = false;
    // The driver's own database is the one the search reads.
    const bool noDatabase = !Database || !ReferenceDatabaseExists(Database->GetDatabaseName());
    if (noDatabase) {
        InfoText = ResText(Res::TreatmentNotExecuted) + ", " + ResText(Res::SmDatabaseNotFound) + ";";
        ok = false;
    }
    // When both checks fail, this text replaces the database message. NotApplicable is set when
    // the axis is the sole obstacle.
    if (ScanAxis >= 3 && ScanAxis <= 10) {
        InfoText = ResText(Res::TreatmentNotExecuted) + ", " + ResText(Res::TreatmentAxisNotAllowed) +
                   ScanAxisName(ScanAxis) + ";";
        ok = false;
        NotApplicable = !noDatabase;
    }
    return ok;
}

void TSearchMatch::ExecuteBatch(const std::string& SetName) {
    // InfoText already tells why the step was not executed.
    if (!CheckPreconditions()) return;
    Interactive = false;
    ParameterSets = TColPSSearchMatch::Create(store_);
    try {
        if (!ParameterSets->SelectParameterSet(SetName)) {
            InfoText = ResText(Res::TreatmentSetNotFound) + ";";
        } else if (const std::string refusal = SubsetRefusal(); !refusal.empty()) {
            // A subset file that is missing or cannot be read searches nothing: the step is not
            // executed, as the dialog refuses such a search, and says why.
            InfoText = NotExecutedStatus(refusal);
        } else {
            SearchMatchNewCandidateList();
            // Forgetting the positions turns the identified patterns into ordinary accepted ones,
            // which a later run no longer removes.
            IdentifiedItems.clear();
        }
    } catch (...) {
        // The sets belong to this batch step and are dropped on failure too; the exception, such
        // as the user's stop, goes on to the caller.
        ParameterSets.reset();
        throw;
    }
    ParameterSets.reset();
}

// ---- Interactive use -------------------------------------------------------------------------------

void TSearchMatch::Execute() {
    Guarded(12, ErrorText("Execute"), [&] {
        Interactive = true;
        // Options, candidates and accepted patterns are copied at the start of the session, before
        // the dialog can change them.
        SaveSearchOptions();
        ParameterSets = TColPSSearchMatch::Create(store_);
        AssignCandidates(CandidatesBackup, Candidates);
        CopyPatternList(*PatternList, PatternListBackup);
    });
}

void TSearchMatch::SearchMatchDialogSearch() {
    // The question comes first because the run reads TRACKRANGE to decide on its range.
    ConfirmZoomedRange();
    SearchMatchNewCandidateList();
}

void TSearchMatch::ConfirmZoomedRange() {
    if (!SearchOptions->TRACKRANGE || !Interactive) return;
    if (AskQuestion(notify_, ResText(Res::SmUseZoomedRange), mbYes | mbNo, mbYes) == mbNo) {
        SearchOptions->TRACKRANGE = false;
        // Declining resets the engine and the remembered limits to the full range.
        SetSearchRange(0, 180);
    }
}

void TSearchMatch::SearchMatchDialogClosed(bool Accepted) {
    if (Accepted) {
        // Once accepted, the identified patterns stay in the list and the next run does not take
        // them back.
        IdentifiedItems.clear();
        DialogAccepted = true;
    } else {
        // Identified patterns are removed first, while their positions are valid. Then the
        // candidates are restored and loaded into the engine again, and the options follow.
        UnacceptIdentified();
        AssignCandidates(Candidates, CandidatesBackup);
        LoadAllCandidates();
        RestoreSearchOptions();
        DialogAccepted = false;
    }
    if (ParameterSets) {
        // The sets are saved whether the dialog was accepted or cancelled.
        ParameterSets->Save(store_);
        ParameterSets.reset();
    }
    if (Observer) Observer->DialogClosed(*this);
    FreePatternListPatterns(PatternListBackup);
}

// ---- Scores ------------------------------------------------------------------------------------------

void TSearchMatch::RetrieveNewScores() {
    // The steps build on one another: options reach the engine, updates are released, candidate
    // figures are read and sorted, then come the accepted patterns and the explained peaks. The
    // lock is set again at the end, as the constructor left it.
    Guarded(22, ErrorText("RetrieveNewScores"), [&] {
        LoadSMScorePSToCCO();
        SetLockUpdates();
        RetrieveCandidateScores();
        // Identify examines the candidates at the head of this order, so its choice depends on the
        // sorting.
        SetCandidateSortOrder(Candidates, ceScore, false);
        RetrieveAcceptedScores();
        MarkExplainedPeaks();
        engine_->LockUpdates(true);
    });
}

void TSearchMatch::SetLockUpdates() {
    Guarded(27, ErrorText("SetLockUpdates"), [&] {
        // With neither candidates nor accepted patterns there is nothing to score, and the engine
        // stays locked.
        const bool empty = engine_->GetCandidateCount() <= 0 && engine_->GetAcceptedCount() <= 0;
        engine_->LockUpdates(empty);
    });
}

void TSearchMatch::RetrieveCandidateScores() {
    Guarded(21, ErrorText("RetrieveCandidateScores"), [&] {
        StepStarted(SearchMatchObserver::Step::CandidateScores);
        const std::int32_t n = Candidates.GetNoOfCandidates();
        const std::int32_t step = ProgressStep(n);
        for (std::int32_t i = 0; i < n; ++i) {
            TCandidate& c = Candidates.Items(i);
            const TEngineScores s = engine_->GetCandidateScores(c.PDFNumber);
            c.Score = s.Score;
            c.TotalPeaks = s.TotalPeaks;
            c.MatchedPeaks = s.MatchedPeaks;
            c.NewMatchedPeaks = s.NewMatchedPeaks;
            c.StrongUnmatchedPeaks = s.StrongUnmatchedPeaks;
            // The engine's shift is relative to the general shift set for the search, so the two
            // are added: 0.02 found on top of 0.05 gives 0.07. Both derived figures below use this
            // sum.
            c.PeakShift = s.Shift + SearchOptions->TWOTHETASHIFT;
            c.ScalingFactor = s.ScaleFactor;
            c.Deltad_d = GetDeltaD_D(c.PDFNumber, c.PeakShift);
            c.SpecDispl = GetMeanDispl(c.PDFNumber, c.PeakShift);
            if (i % step == 0) DoProgress(static_cast<float>(i) / static_cast<float>(n) * 100.0f);
        }
        StepDone(SearchMatchObserver::Step::CandidateScores);
    });
}

void TSearchMatch::AcceptedScoresOf(TAcceptedPattern& Item) {
    const std::int32_t pdf = PDFNumberOf(Item);
    const TEngineScores s = engine_->GetAcceptedScores(pdf);
    Item.Score = s.Score;
    Item.TotalLines = s.TotalPeaks;
    Item.MatchedLines = s.MatchedPeaks;
    Item.NewMatchedLines = s.NewMatchedPeaks;
    Item.StrongUnmatchedLines = s.StrongUnmatchedPeaks;
    Item.Displacement = s.Shift + SearchOptions->TWOTHETASHIFT;
    // A scale factor set by the user survives each new scoring; the engine's value is used
    // otherwise.
    if (!Item.UserScaleFactor) Item.ScaleFactor = s.ScaleFactor;
    Item.DeltaDOverD = GetDeltaD_D(pdf, Item.Displacement);
    Item.SpecimenDisplacement = GetMeanDispl(pdf, Item.Displacement);
}

void TSearchMatch::NoScoresOf(TAcceptedPattern& Item) {
    Item.Score = 0;
    Item.TotalLines = Item.MatchedLines = Item.NewMatchedLines = Item.StrongUnmatchedLines = 0;
    // The general shift still applies to a pattern without figures of its own, and a user's scale
    // factor is kept as well.
    Item.Displacement = SearchOptions->TWOTHETASHIFT;
    if (!Item.UserScaleFactor) Item.ScaleFactor = 0;
    Item.DeltaDOverD = Item.SpecimenDisplacement = 0;
}

void TSearchMatch::RetrieveAcceptedScores() {
    Guarded(20, ErrorText("RetrieveAcceptedScores"), [&] {
        StepStarted(SearchMatchObserver::Step::AcceptedScores);
        const auto n = static_cast<std::int32_t>(PatternList->Patterns.size());
        const std::int32_t step = ProgressStep(n);
        for (std::int32_t i = 0; i < n; ++i) {
            TAcceptedPattern& item = PatternList->Patterns[static_cast<std::size_t>(i)];
            // Beyond the fully scored twenty the engine holds only extras it knows the lines of
            // (candidates); a pattern loaded by its code is not among them and has no figures
            // until it moves up into the twenty.
            if (i >= kEngineMaxFullyAccepted && engine_->GetLineCount(PDFNumberOf(item)) == 0) {
                NoScoresOf(item);
                continue;
            }
            AcceptedScoresOf(item);
            if (i % step == 0) DoProgress(static_cast<float>(i) / static_cast<float>(n) * 100.0f);
        }
        // Waits until all scale factors are renewed, because each share depends on the sum over
        // the others.
        CalculateSemiQuant();
        StepDone(SearchMatchObserver::Step::AcceptedScores);
    });
}

float TSearchMatch::GetDeltaD_D(std::int32_t PDFNumber, double Shift) {
    return Guarded(3, ErrorText("GetDeltaD_D"), [&]() -> float {
        // No shift means no deviation, so the engine need not be asked for lines.
        if (Shift == 0) return 0;
        const float lambda = static_cast<float>(MeanWavelength(*Options));
        // Half the shift, in radians.
        const float k = std::sin(static_cast<float>(Shift / 2.0 * kPi / 180.0)) * 0.5f * lambda;
        TPDFLinesInfo info;
        GetPDFLinesInfo(PDFNoToRefCode(PDFNumber), info);
        float sum = 0;
        int matched = 0;
        for (std::size_t i = 0; i < info.CodedD.size(); ++i) {
            // Unmatched lines do not count, and a zero code would make the division below fail.
            if (!info.Matched[i] || info.CodedD[i] == 0) continue;
            // Spacings are coded as 16384 / d, so a code of 8192 stands for 2.0.
            const float d = 16384.0f / info.CodedD[i];
            // Each matched line adds its own value, scaled by 1000, and the mean is returned. A
            // shift of 0.1 degrees at a wavelength of 1.54 gives k of about 0.000672, and a line
            // at d = 2 then adds about -0.336.
            sum += -1000.0f * k / d;
            ++matched;
        }
        return matched > 0 ? sum / static_cast<float>(matched) : 0.0f;
    });
}

float TSearchMatch::GetMeanDispl(std::int32_t PDFNumber, double Shift) {
    return Guarded(7, ErrorText("GetMeanDispl"), [&]() -> float {
        if (Shift == 0) return 0;
        TPDFLinesInfo info;
        GetPDFLinesInfo(PDFNoToRefCode(PDFNumber), info);
        // Just the outermost matched lines matter. With a single one both indices are equal and
        // the angle difference is zero; with none the result is 0.
        int first = -1, last = -1;
        for (std::size_t i = 0; i < info.CodedD.size(); ++i)
            if (info.Matched[i] && info.CodedD[i] > 0) {
                if (first < 0) first = static_cast<int>(i);
                last = static_cast<int>(i);
            }
        if (first < 0) return 0;
        auto radians = [&](int i) {
            return DToTwoTheta(16384.0f / info.CodedD[static_cast<std::size_t>(i)], Options->RADIATION) * kPi / 180.0;
        };
        const double value = Shift * kPi / 180.0 * GoniometerRadius * 500.0 /
                             std::cos((radians(last) - radians(first)) / 2.0 + ScanOffset);
        return static_cast<float>(value);
    });
}

void TSearchMatch::CalculateSemiQuant() {
    auto& items = PatternList->Patterns;
    // The sum covers at most the first twenty entries.
    const std::size_t counted = std::min<std::size_t>(20, items.size());
    double sum = 0;
    bool valid = true;
    for (std::size_t i = 0; i < counted; ++i) {
        const float rir = items[i].Pattern ? items[i].Pattern->GetRIR() : 0.0f;
        // Shares need the reference ratio of all patterns in the sum. One missing value there
        // makes the whole result invalid, and all entries get 0.
        if (!(rir > 0)) valid = false;
        else sum += items[i].ScaleFactor / rir;
    }
    if (!valid) sum = 0;
    for (TAcceptedPattern& item : items) {
        const float rir = item.Pattern ? item.Pattern->GetRIR() : 0.0f;
        // Scale over ratio, in percent of the sum: scale 40 with ratio 2 and scale 10 with ratio 1
        // give 20 and 10, hence 67 and 33. Entries after the twentieth are measured against the
        // same sum without being part of it.
        item.SemiQuant = sum > 0 && rir > 0 ? RoundToInt32(item.ScaleFactor * 100.0 / rir / sum) : 0;
    }
}

void TSearchMatch::MarkExplainedPeaks() {
    StepStarted(SearchMatchObserver::Step::ExplainedPeaks);
    const std::int32_t n = PeakTable ? PeakTable->NOOFPEAKS : 0;
    const std::int32_t step = ProgressStep(n);
    for (std::int32_t p = 1; p <= n; ++p) {
        // Peaks that are excluded, marked 2 in ALPHA2 or without a position get an empty list and
        // so count as unexplained.
        PeakTable->MATCHED[p] = !GetPeakRefPatterns(p).empty();
        if (p % step == 0) DoProgress(static_cast<float>(p) / static_cast<float>(n) * 100.0f);
    }
    StepDone(SearchMatchObserver::Step::ExplainedPeaks);
}

std::vector<std::int32_t> TSearchMatch::GetPeakRefPatterns(std::int32_t Peak) {
    return Guarded(8, ErrorText("GetPeakRefPatterns"), [&] {
        QV_ASSERT(PeakTable != nullptr && Peak >= 1 && Peak <= PeakTable->NOOFPEAKS,
                  "GetPeakRefPatterns: intIndex not within range!");
        std::vector<std::int32_t> numbers;
        if (PeakTable->INCLUDED[Peak] && PeakTable->ALPHA2[Peak] != 2 && PeakTable->TWOTHETA[Peak] > 0) {
            numbers.resize(500);
            const std::int32_t n = engine_->GetPatternsAtPosition(PeakTable->TWOTHETA[Peak], numbers, 500);
            // The buffer holds 500 numbers; clamping keeps a negative or larger count from the
            // engine from producing a wrong size.
            numbers.resize(static_cast<std::size_t>(std::clamp(n, 0, 500)));
        }
        return numbers;
    });
}

bool TSearchMatch::GetExplainedDataPoint(float TwoTheta) {
    return Guarded(5, ErrorText("GetExplainedDataPoint"), [&] {
        if (!(TwoTheta > 0)) return false;
        std::int32_t number = 0;
        // Room for one number is enough, as just the existence of a pattern at this position is
        // asked.
        return engine_->GetPatternsAtPosition(TwoTheta, std::span(&number, 1), 1) > 0;
    });
}

void TSearchMatch::GetPDFLinesInfo(const std::string& ReferenceCode, TPDFLinesInfo& Info) {
    Guarded(4, ErrorText("GetPDFLinesInfo"), [&] {
        const std::int32_t pdf = RefCodeToPDFNo(ReferenceCode);
        const std::int32_t n = engine_->GetLineCount(pdf);
        // Info is left untouched for a pattern whose lines the engine does not know. Callers pass
        // a fresh one, so their loops then find nothing.
        if (n <= 0) return;
        Info.CodedD.assign(static_cast<std::size_t>(n), 0);
        Info.Intensity.assign(static_cast<std::size_t>(n), 0);
        // A plain array is used because std::vector of bool packs its values and cannot be viewed
        // as a span of bool. The empty parentheses set all entries to false.
        std::unique_ptr<bool[]> matched(new bool[static_cast<std::size_t>(n)]());
        const std::int32_t got =
            engine_->GetLines(pdf, Info.CodedD, Info.Intensity, std::span(matched.get(), static_cast<std::size_t>(n)), n);
        Info.Matched.assign(static_cast<std::size_t>(n), 0);
        // Lines the engine did not fill keep the mark 0; matched ones get 0xFFFF.
        for (std::int32_t i = 0; i < std::clamp(got, 0, n); ++i)
            Info.Matched[static_cast<std::size_t>(i)] = matched[static_cast<std::size_t>(i)] ? 0xFFFF : 0;
    });
}

// ---- Acceptance ---------------------------------------------------------------------------------

void TSearchMatch::AcceptCandidate(std::int32_t VisibleIndex) {
    Guarded(9, ErrorText("AcceptCandidate"), [&] {
        QV_ASSERT(VisibleIndex >= 0 && VisibleIndex < Candidates.GetNoOfVisibleCandidates(),
                  "AcceptCandidate: intIndex not within range!");
        TCandidate* candidate = Candidates.Item(VisibleIndex);
        if (!candidate) return;
        // The engine scores a limited number of accepted patterns fully; those beyond it are
        // registered as extras.
        if (engine_->GetAcceptedCount() >= kEngineMaxFullyAccepted) engine_->AcceptExtra(candidate->PDFNumber);
        else engine_->AcceptCandidateByNumber(candidate->PDFNumber);
        auto& items = PatternList->Patterns;
        TAcceptedPattern item;
        item.Pattern = NewReferencePattern();
        // A copy is stored, so the accepted pattern survives when the candidate list is cleared.
        if (candidate->Pattern) item.Pattern->Assign(*candidate->Pattern);
        // The first entry takes the start of the colour wheel, later ones the colour after that of
        // the last entry.
        item.LINECOLOR =
            items.empty() ? settings_.GetWheelColor(0) : NextWheelColor(items.back().LINECOLOR, settings_);
        item.VISIBLE = true;
        item.OrderNumber = NextPatternOrderNumber(*PatternList);
        item.FromSearch = true;
        items.push_back(std::move(item));
    });
}

void TSearchMatch::UnacceptAccepted(std::int32_t Position) {
    Guarded(30, ErrorText("UnacceptAccepted"), [&] {
        auto& items = PatternList->Patterns;
        QV_ASSERT(Position >= 0 && Position < static_cast<std::int32_t>(items.size()),
                  "UnacceptAccepted: intIndex not within range!");
        const std::int32_t pdf = PDFNumberOf(items[static_cast<std::size_t>(Position)]);
        // A false result means the pattern was not among the fully scored ones, so it is removed
        // from the extras instead.
        if (!engine_->UnacceptPattern(pdf)) {
            engine_->UnacceptExtra(pdf);
        } else if (items.size() > kEngineMaxFullyAccepted) {
            // The first extra moves up into the fully scored twenty.
            const TAcceptedPattern& extra = items[kEngineMaxFullyAccepted];
            // PatternList has not been shortened yet, so the first extra still stands at index
            // kEngineMaxFullyAccepted.
            const std::int32_t extraPdf = PDFNumberOf(extra);
            if (!engine_->AcceptCandidateByNumber(extraPdf)) {
                // A pattern the engine does not know as a candidate, such as one loaded by its
                // code, has to be accepted with its lines.
                const TEngineLines lines = PatternToEngineLines(*extra.Pattern);
                engine_->AcceptPattern(extraPdf, lines.D, lines.Intensity, lines.LineCount);
            }
        }
        // Every later entry moves one place down with its pattern, visibility, colour and
        // figures; the order number, the origin flag and the semi-quantitative value stay with
        // the place.
        for (std::size_t i = static_cast<std::size_t>(Position); i + 1 < items.size(); ++i) {
            TAcceptedPattern& to = items[i];
            TAcceptedPattern& from = items[i + 1];
            // Swapping carries the removed pattern step by step to the last entry, where pop_back
            // disposes of it.
            std::swap(to.Pattern, from.Pattern);
            to.VISIBLE = from.VISIBLE;
            to.LINECOLOR = from.LINECOLOR;
            to.Score = from.Score;
            to.TotalLines = from.TotalLines;
            to.MatchedLines = from.MatchedLines;
            to.NewMatchedLines = from.NewMatchedLines;
            to.StrongUnmatchedLines = from.StrongUnmatchedLines;
            to.Displacement = from.Displacement;
            to.ScaleFactor = from.ScaleFactor;
            to.UserScaleFactor = from.UserScaleFactor;
            to.DeltaDOverD = from.DeltaDOverD;
            to.SpecimenDisplacement = from.SpecimenDisplacement;
        }
        items.pop_back();
    });
}

void TSearchMatch::UnacceptAllAccepted() {
    Guarded(31, ErrorText("UnacceptAllAccepted"), [&] {
        // PatternList is not changed, which lets ReacceptAllAccepted rebuild the engine's lists
        // from it.
        engine_->UnacceptAllExtra();
        engine_->UnacceptAll();
    });
}

void TSearchMatch::ReacceptAllAccepted() {
    Guarded(17, ErrorText("ReacceptAllAccepted"), [&] {
        UnacceptAllAccepted();
        for (const TAcceptedPattern& item : PatternList->Patterns) {
            if (!item.Pattern) continue;
            const TEngineLines lines = PatternToEngineLines(*item.Pattern);
            // Patterns are accepted in list order, so the first ones become the fully scored
            // again. Lines are passed for those; an extra is given by its number alone.
            if (engine_->GetAcceptedCount() >= kEngineMaxFullyAccepted) engine_->AcceptExtra(lines.PDFNumber);
            else engine_->AcceptPattern(lines.PDFNumber, lines.D, lines.Intensity, lines.LineCount);
        }
    });
}

void TSearchMatch::LoadAllCandidates() {
    Guarded(15, ErrorText("LoadAllCandidates"), [&] {
        engine_->RemoveAllCandidates();
        for (std::int32_t i = 0; i < Candidates.GetNoOfCandidates(); ++i) {
            const TCandidate& c = Candidates.Items(i);
            TEngineLines lines;
            // A candidate without a pattern is still loaded under its number, with a default line
            // set.
            if (c.Pattern) lines = PatternToEngineLines(*c.Pattern);
            engine_->LoadCandidate(c.PDFNumber, lines.D, lines.Intensity, lines.LineCount);
        }
    });
}

void TSearchMatch::UnacceptIdentified() {
    // Works from the last position to the first, because each removal moves later entries down.
    // With 3, 4 and 5 recorded, removing 3 first would put the old entry 4 at place 3 and make the
    // other positions wrong.
    for (auto it = IdentifiedItems.rbegin(); it != IdentifiedItems.rend(); ++it) UnacceptAccepted(*it);
    IdentifiedItems.clear();
}

void TSearchMatch::Identify() {
    Guarded(14, ErrorText("Identify"), [&] {
        const TPSSearchMatch& set = CurrentSet();
        // AcceptCandidate appends to the list, so the present size is the position of the next
        // identified pattern.
        auto next = static_cast<std::int32_t>(PatternList->Patterns.size());
        RetrieveNewScores();
        bool accepted = true;
        while (accepted && Candidates.GetNoOfVisibleCandidates() > 0 &&
               static_cast<std::int32_t>(PatternList->Patterns.size()) < set.MaxAccepted) {
            // The loop goes on after a successful acceptance. MaxAccepted limits the whole list,
            // including patterns that were accepted before.
            accepted = false;
            const std::int32_t depth = std::min(set.SearchDepth, Candidates.GetNoOfVisibleCandidates());
            // Starts below zero so that a candidate with scaling factor 0 can still be chosen if
            // it passes the tests.
            double best = -1;
            std::int32_t chosen = -1;
            for (std::int32_t v = 0; v < depth; ++v) {
                const TCandidate* c = Candidates.Item(v);
                // A candidate without considered lines has no matched share: it fails the test.
                if (!c || c->TotalPeaks <= 0) continue;
                // The matched share in percent: 6 of 8 considered lines give 75, which passes a
                // limit of 75 and fails one of 80.
                if (c->MatchedPeaks * 100.0 / c->TotalPeaks < set.MinNewLinesPerTotal) continue;
                if (c->NewMatchedPeaks < set.MinNewLines) continue;
                if (c->Score * 100.0 < set.MinimumScore) continue;
                if (c->ScalingFactor < set.MinimumScaleFactor) continue;
                // The largest scaling factor wins, not the best score. With equal factors the
                // candidate higher in the list is kept.
                if (c->ScalingFactor > best) {
                    best = c->ScalingFactor;
                    chosen = v;
                }
            }
            if (chosen < 0) break;
            AcceptCandidate(chosen);
            IdentifiedItems.push_back(next++);
            accepted = true;
            // An acceptance changes what counts as newly matched, so the figures are renewed
            // before the next candidate is judged.
            RetrieveNewScores();
        }
    });
}

}  // namespace qv
