#pragma once
// One document's search-match driver: it feeds the search-match engine (engines/
// SearchMatchEngine.h) the working scan, the peaks, the options and the feature width, runs the
// search over the strongest lines of every admitted reference pattern and the match of the full
// line lists of the survivors, reads the candidates back into the candidate list, keeps the
// engine in step with the document's accepted-pattern list, reads the figures of merit, and
// accepts patterns on request or automatically (identification).
//
// The document hands the driver its options, peak table, search switches, accepted-pattern list
// and the reference database; its observer hears the steps of a run. Every failure of an operation
// reaches the caller as ESearchMatch with the operation's code.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/Errors.h"
#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "core/ListCells.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "engines/SearchMatchEngine.h"
#include "refdb/Candidates.h"
#include "refdb/Restrictions.h"
#include "refdb/SearchMatchParameters.h"

namespace qv {

class Notifier;
class SettingsStore;

class TReferenceDatabase;
class TReferencePattern;
class TSearchMatch;

// The failure of a search-match operation: the engine's result code (0 when the failure was no
// engine error), the operation's code and the engine's message.
class ESearchMatch : public Exception {
public:
    ESearchMatch(const std::string& Message, std::int32_t Code, std::string OleMessage, std::int32_t ErrorCode)
        : Exception(Message), ErrorCode(ErrorCode), Code(Code), OleMessage(std::move(OleMessage)) {}
    std::int32_t ErrorCode;
    std::int32_t Code;
    std::string OleMessage;
};

// A whole pattern as the engine takes it: up to 204 coded lines.
struct TEngineLines {
    std::int32_t PDFNumber = 0;
    std::int32_t LineCount = 0;
    std::array<std::uint16_t, kEngineMaxLines> D{};
    std::array<std::uint16_t, kEngineMaxLines> Intensity{};
};
// PDF number from the reference code, line count (at most 204), and per line round(16384 / d)
// and round(relative intensity × 10), in the pattern's line order.
TEngineLines PatternToEngineLines(const TReferencePattern& Pattern);

// A sorted code list contains the hyphenated code of PDFNumber (binary search, ordinal order).
bool RefCodeListContains(const TRefCodeList& List, std::int32_t PDFNumber);

// What a driver tells its owner while it works. A run announces each of its steps as it starts
// (the owner shows the step's text with a progress bar), reports the progress of the step, and
// ends with RunDone or, when it raises, RunFailed. The scoring steps also say when they are done.
// The interactive use ends with DialogClosed. Every member does nothing unless overridden.
class SearchMatchObserver {
public:
    enum class Step { ApplyParameterSet, Restrictions, Search, Match, CandidateScores, AcceptedScores, ExplainedPeaks };
    virtual ~SearchMatchObserver() = default;
    // Before a batch run checks whether it can start: the owner sets the driver's ScanAxis.
    virtual void Prepare(TSearchMatch& Sender) { (void)Sender; }
    virtual void StepStarted(TSearchMatch& Sender, Step Which) { (void)Sender, (void)Which; }
    // CandidateScores, AcceptedScores and ExplainedPeaks only.
    virtual void StepDone(TSearchMatch& Sender, Step Which) { (void)Sender, (void)Which; }
    // Percent of the current step. The owner may stop the run here by throwing OperationStopped.
    virtual void Progress(TSearchMatch& Sender, float Percent) { (void)Sender, (void)Percent; }
    virtual void RunDone(TSearchMatch& Sender) { (void)Sender; }
    // A run that ends in an error: the progress it started is over, no list came of it.
    virtual void RunFailed(TSearchMatch& Sender) { (void)Sender; }
    virtual void DialogClosed(TSearchMatch& Sender) { (void)Sender; }
};

class TSearchMatch {
public:
    // Creates the driver around Engine (our engine when null): LockUpdates(true), Initialize(0).
    // A failure raises ESearchMatch code 2 "Could not initialize the Search-Match Component.".
    // Context is the owner's (the workspace's), whose objects must outlive the driver: accepted
    // patterns take their colours from the colour wheel of its settings, the search-match
    // parameter sets are read from and saved to its store, and the driver's messages go to its
    // notifier.
    TSearchMatch(std::unique_ptr<ISM> Engine, const WorkContext& Context);
    ~TSearchMatch();
    TSearchMatch(const TSearchMatch&) = delete;
    TSearchMatch& operator=(const TSearchMatch&) = delete;
    // The store the parameter sets come from and go to.
    SettingsStore& Store() const { return store_; }

    // ---- Feeding the engine
    void SetSearchRange(double Lowest, double Highest);
    // Scan, peaks and feature width, unless the scan axis is 3 .. 10.
    void ScanOrPeaksChanged(const TMeasurementParameter& Scan);
    void SetScanParameters(const TMeasurementParameter& Scan);
    void SetPeakParameters();
    double GetFeatureWidth();
    void ApplyCurrentParameterSet();
    void ApplyParameterSet();
    void LoadSMScorePSToCCO();

    // ---- Search options
    bool HasPeaks() const;
    void SetDataSource(std::uint8_t DataSource);
    void SetMultiPhase(bool Value);
    void NextDataSource();
    void ToggleAutoResidue();
    void ToggleDemoteUnmatchedStrong();
    void ToggleMatchIntensity();
    void ToggleAllowPatternShift();
    void ToggleMultiPhase();
    void ToggleUseZoomedRange();
    void SaveSearchOptions();
    void RestoreSearchOptions();

    // ---- The run
    TCandidate* GetCandidate(std::int32_t VisibleIndex) { return Candidates.Item(VisibleIndex); }
    void ClearCandidates();
    void SearchMatchNewCandidateList();
    // The run itself, without the restore of a stopped run.
    void RunNewCandidateList();
    void SearchNewCandidateList();
    void FullSearch();
    void RestrictedSearch(const TRefCodeList* Codes);
    TRefCodeList GetRestrictionCodeList();
    // False (and an empty list) when the subset file does not exist or cannot be read (its
    // reader's message has been shown).
    bool GetSubsetCodeList(TRefCodeList& Codes);
    // Why the current set cannot search its subset file: "Subset file does not exist." with the
    // file's name, or the reader's message of a file it cannot read; empty when the set searches
    // no subset or its file can be read. Nothing is shown.
    std::string SubsetRefusal();
    void MatchNewCandidateList();
    // Batch use: false with InfoText set when the run cannot start.
    bool CheckPreconditions();
    void ExecuteBatch(const std::string& SetName);

    // ---- Interactive use (the search-match dialog, which the window shows, calls these)
    // Saves the options, loads the sets into ParameterSets (which the dialog edits) and backs up
    // candidates and accepted patterns.
    void Execute();
    // The dialog's Search button: ConfirmZoomedRange, then the run.
    void SearchMatchDialogSearch();
    void ConfirmZoomedRange();
    // OK keeps the run; otherwise candidates, accepted patterns and options go back to what they
    // were when the dialog opened. Either way the sets are saved and the observer hears
    // DialogClosed.
    void SearchMatchDialogClosed(bool Accepted);
    TSearchParameter PatternListBackup;

    // ---- Scores, acceptance and identification
    void RetrieveNewScores();
    void RetrieveCandidateScores();
    void RetrieveAcceptedScores();
    void SetLockUpdates();
    void AcceptCandidate(std::int32_t VisibleIndex);
    void UnacceptAccepted(std::int32_t Position);
    void UnacceptAllAccepted();
    void ReacceptAllAccepted();
    void LoadAllCandidates();
    void UnacceptIdentified();
    void Identify();
    void CalculateSemiQuant();
    void MarkExplainedPeaks();
    // Peak number 1-based.
    std::vector<std::int32_t> GetPeakRefPatterns(std::int32_t Peak);
    bool GetExplainedDataPoint(float TwoTheta);
    void GetPDFLinesInfo(const std::string& ReferenceCode, TPDFLinesInfo& Info);
    float GetDeltaD_D(std::int32_t PDFNumber, double Shift);
    float GetMeanDispl(std::int32_t PDFNumber, double Shift);

    ISM& Engine() { return *engine_; }

    // ---- State (the document reads and sets these directly)
    std::uint8_t ScanAxis = 0;
    TSearchMatchScoreParameters SavedSearchOptions;
    bool DialogAccepted = false;
    bool Interactive = false;
    std::unique_ptr<TColPSSearchMatch> ParameterSets;
    float GoniometerRadius = 0;
    float ScanOffset = 0;
    std::string InfoText;
    // The last batch run did not start because the scan's axis admits no search-match (the step
    // does not apply to the scan; a missing database is a failure).
    bool NotApplicable = false;
    std::vector<std::int32_t> IdentifiedItems;
    double SearchRangeMin = 0;
    double SearchRangeMax = 180;
    TColCandidate Candidates;
    TColCandidate CandidatesBackup;
    TReferenceDatabase* Database = nullptr;
    const TOptional* Options = nullptr;
    TPeakTable* PeakTable = nullptr;
    TSearchMatchScoreParameters* SearchOptions = nullptr;
    TSearchParameter* PatternList = nullptr;

    // The owner that hears the steps of a run (none: nobody listens).
    SearchMatchObserver* Observer = nullptr;

private:
    void StepStarted(SearchMatchObserver::Step Which) {
        if (Observer) Observer->StepStarted(*this, Which);
    }
    void StepDone(SearchMatchObserver::Step Which) {
        if (Observer) Observer->StepDone(*this, Which);
    }
    void DoProgress(float Percent) {
        if (Observer) Observer->Progress(*this, Percent);
    }
    // The current set of ParameterSets; asserts that the collection exists.
    const TPSSearchMatch& CurrentSet() const;
    // The seven switches of a set into the search options (data source 0 without peaks).
    void ApplySet(const TPSSearchMatch& Set);
    void AcceptedScoresOf(TAcceptedPattern& Item);
    void NoScoresOf(TAcceptedPattern& Item);
    void StreamStrongestLines(const TRefCodeList* Codes);

    std::unique_ptr<ISM> engine_;
    const TUserSettings& settings_;
    SettingsStore& store_;
    Notifier& notify_;
};

// The "Matched by" column of the peak list read from a driver: the reference numbers of the
// accepted patterns that explain a peak (GetPeakRefPatterns, peak number from 1).
class TSearchMatchPeakRefs : public PeakRefPatternSource {
public:
    explicit TSearchMatchPeakRefs(TSearchMatch& Driver) : driver_(Driver) {}
    void GetPeakRefPatterns(std::int32_t Index, TDynamicIntegerarray& Numbers) const override {
        Numbers = driver_.GetPeakRefPatterns(Index);
    }

private:
    TSearchMatch& driver_;
};

}  // namespace qv
