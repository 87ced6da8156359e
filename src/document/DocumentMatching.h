#pragma once
// DocumentMatching: the search-match side of one document: the observer of its driver, the
// search-match switches, the one refresh after every change (scores, residue, panes), the display
// toggles, the commands that move candidates and accepted patterns between the two lists, and
// loading reference patterns from the database. The controller owns it and holds the driver; it
// reaches the controller through DocumentOwner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RefCode.h"
#include "document/Document.h"
#include "document/DocumentOwner.h"
#include "document/DocumentServices.h"
#include "refdb/SearchMatch.h"

namespace qv {

class ISM;
class Notifier;
class SubsetUi;
class TColPSRestrictions;
class TReferenceDatabase;
class TReferencePattern;
class TSearchMatch;

class DocumentMatching : private SearchMatchObserver {
public:
    explicit DocumentMatching(DocumentOwner& Owner);
    DocumentMatching(const DocumentMatching&) = delete;
    DocumentMatching& operator=(const DocumentMatching&) = delete;

    // Commands of the main window and of the pattern and candidate panes:
    //   "Search-Match..."                          StartSearchMatch
    //   "Profile" / "Peak List" / "Both"           SetDataSource(0 / 1 / 2)
    //   data source (cycle)                        ToggleDataSource
    //   "Multi Phase" / "Single Phase"             SetMultiPhase(true / false)
    //   phase mode (toggle)                        TogglePhaseMode
    //   auto residue                               ToggleAutoResidue
    //   demote unmatched strong lines              ToggleDemoteUnmatchedStrong
    //   match intensities                          ToggleMatchIntensity
    //   allow pattern shift                        TogglePatternShift
    //   track zoomed range                         ToggleTrackRange
    //   insert reflection (cursor mode)            ToggleInsertReflectionMode
    //   "Show Selected Candidate On/Off"           SetShowSelectedCandidate(!SHOWSELCANDIDATE)
    //   "Show Reference Patterns On/Off"           SetShowMatches(!SHOWMATCHES)
    //   "Show Calculated Profile On/Off"           SetHideCalcProfile(!HIDEPROF)
    //   "Show Explained Features On/Off"           SetFillMatchedScan(!FILLMATCHEDSCAN)
    //   candidate popup "Accept Candidate", double click, drop on the pattern grid
    //                                              AcceptCandidate / CandidateDoubleClicked
    //   drop of a pattern on the candidate grid    CanUnacceptByDrag (drag-over), UnacceptPattern
    //   "Hide Candidate" / "Unhide All Candidates" HideCandidate / UnhideAllCandidates
    //   "Remove All Candidates"                    RemoveAllCandidates
    //   colour button / scale-factor edit          SetSelectedPatternColor / SetSelectedPatternScaleFactor
    //   pattern popup "Remove Pattern", Delete     RemoveSelectedPatterns
    //   "Remove All Patterns"                      RemoveAllPatterns
    //   "Toggle visible", Space, Insert            ToggleVisiblePatterns
    //   a click on the pattern grid                SelectedPatternControls
    // The document owns its driver: CreateSearchMatch makes it (our engine when Engine is null)
    // over Database, hands it the document's options, peaks, switches and accepted patterns and
    // is its observer.
    TSearchMatch& CreateSearchMatch(TReferenceDatabase& Database, std::unique_ptr<ISM> Engine = nullptr);
    // The driver takes over the document's candidates and accepted patterns (after the document
    // was opened, undone or redone) and scores again.
    void SearchMatchDocumentChanged();

    // Starts the interactive search-match: ShowDialog (the window's) opens the dialog on the
    // driver, which starts the driver's interactive use. The document stays busy until the
    // dialog closes (the driver's SearchMatchDialogClosed), or when ShowDialog fails. A working
    // scan whose ESD, background or calculated profile differs in length from its counts raises
    // "StartSearchMatch: Length MP[0].Iobs <> Length MP[0].IobsESD" (IBackground, Icalc).
    void StartSearchMatch(const std::function<void(TSearchMatch& Driver)>& ShowDialog);
    // The driver's end of a search run and the dialog's close (accepted: one undo step
    // "Search-Match" holding the document from before the dialog opened).
    void SearchMatchFinished();
    void SearchMatchClosed();

    bool GetAutoResidue() const { return doc_->SearchMatchSwitches.AUTORESIDUE; }
    bool GetDemoteUnmatchedStrong() const { return doc_->SearchMatchSwitches.DEMOTEUNMATCHEDSTRONG; }
    bool GetMatchIntensity() const { return doc_->SearchMatchSwitches.MATCHINTENSITY; }
    bool GetAllowPatternShift() const { return doc_->SearchMatchSwitches.ALLOWPATTERNSHIFT; }
    bool GetMultiPhase() const { return doc_->SearchMatchSwitches.FOMMULTIPHASE; }
    std::uint8_t GetDataSource() const { return doc_->SearchMatchSwitches.DATASOURCE; }
    bool GetTrackRange() const { return doc_->SearchMatchSwitches.TRACKRANGE; }
    void SetDataSource(std::uint8_t Value);
    void ToggleDataSource();
    void SetMultiPhase(bool Value);
    void ToggleAutoResidue();
    void ToggleDemoteUnmatchedStrong();
    void ToggleMatchIntensity();
    void TogglePatternShift();
    void TogglePhaseMode();
    void ToggleTrackRange();
    void ToggleInsertReflectionMode();
    void SetShowSelectedCandidate(bool Value);
    void SetShowMatches(bool Value);
    void SetHideCalcProfile(bool Value);
    void SetFillMatchedScan(bool Value);

    // The one refresh after any change of the scan, the peaks or the patterns: rescoring, the
    // residue, the panes and the graphics. UpdateRange (range tracking): the visible range of the
    // working scan becomes the search range first.
    void FillSearchMatchLists(bool UpdateRange);
    // The residue scan IRESIDUAL of the working scan (SearchMatchResidue.h).
    void CalculateResidue();

    // Candidates (row = visible candidate row from 1) and accepted patterns (row from 1).
    void AcceptCandidate(std::int32_t CandidateRow);
    // The double click: shows the pattern when the user setting "Show pattern" is on (true
    // returned: the caller shows the candidate's card), otherwise accepts the candidate.
    bool CandidateDoubleClicked(std::int32_t CandidateRow);
    // Only a pattern that came from the candidate list may be dragged back onto it.
    bool CanUnacceptByDrag(std::int32_t PatternRow) const;
    void UnacceptPattern(std::int32_t PatternRow);
    void HideCandidate(std::int32_t CandidateRow);
    void UnhideAllCandidates();
    void RemoveAllCandidates();
    void SetSelectedPatternColor(std::int32_t PatternRow, std::int32_t Color);
    void SetSelectedPatternScaleFactor(std::int32_t PatternRow, double Value);
    // SelectedRows: the pattern rows selected in the grid.
    void RemoveSelectedPatterns(const std::vector<std::int32_t>& SelectedRows);
    void RemoveAllPatterns();
    void ToggleVisiblePatterns(const std::vector<std::int32_t>& SelectedRows);
    // What the accepted-pattern panel shows for the selected row (0: none).
    struct PatternControls {
        bool ColorEnabled = false;
        std::int32_t Color = -1;  // -1: the button-face colour
        std::string Label;
        bool ScaleEnabled = false;
        double Scale = 0;
    };
    PatternControls SelectedPatternControls(std::int32_t PatternRow) const;

    // Loading the accepted-pattern list from the reference database (Ui: the subset routines'
    // windows). Commands:
    //   "Reference Code..." dialog's Load          LoadPatternsByCodes
    //   load subset to the pattern list            LoadSubsetToPatternList
    //   save the pattern list as a subset          SavePatternListAsSubset
    //   pattern popup "Simulate Scan from Pattern" PDBToRfl
    // At most kMaxLoadedPatterns codes go into an empty list at once (the combine routine asks
    // before it cuts a longer list). One undo step "Load Patterns"; true when the list changed.
    static constexpr std::int64_t kMaxLoadedPatterns = 500;
    bool LoadCodesIntoPatternList(SubsetUi& Ui, TReferenceDatabase& Database, const TRefCodeList& Codes);
    bool LoadPatternsByCodes(SubsetUi& Ui, TReferenceDatabase& Database, TRefCodeList Codes);
    bool LoadSubsetToPatternList(SubsetUi& Ui, TReferenceDatabase& Database);
    void SavePatternListAsSubset(SubsetUi& Ui);
    // A simulated scan for each selected pattern (the user settings "Start 2Theta", "Step
    // 2Theta", "End 2Theta", "HWB Parameter", "ETA Parameter", "Max Counts", "Background
    // Counts"): in a document without counts the first one becomes the working scan and, without
    // peaks, brings the pattern's lines as peaks; otherwise each is a further scan. One undo step
    // "Convert Pattern to Scan". A grid of fewer than 2 or more than kMaxSimulatedPoints points
    // is refused with an error box.
    static constexpr double kMaxSimulatedPoints = 10000000;
    void PDBToRfl(const std::vector<std::int32_t>& SelectedRows);

    // The restrictions dialog's "Load": the codes the current restriction set admits go into the
    // list ("No pattern found matching these criteria!" when none).
    bool RestrictionsLoad(SubsetUi& Ui, TReferenceDatabase& Database, TColPSRestrictions& Sets);
    // The OK of the "Add User Reference Pattern" dialog: NewPattern is appended to the database
    // (switched to writable for it and back to read-only). Read-only database files refuse with
    // a warning; an error while appending is shown. True when appended.
    bool AddUserPattern(TReferenceDatabase& Database, TReferencePattern& NewPattern);
    // "Modify RIR...": refused with a warning while database files are read-only; after the
    // dialog's OK on the pattern of PatternRow, RIRModified updates the candidate's copy of that
    // pattern and the semi-quantitative values.
    // "Modify RIR..." on Pattern (when given): refused with a warning when a database file is
    // read-only or the pattern has no record in the database.
    bool CanModifyRIR(const TReferenceDatabase& Database, const TReferencePattern* Pattern = nullptr) const;
    void RIRModified(std::int32_t PatternRow);

    // The free-text search: the sorted codes of the patterns whose field holds Text (the whole
    // field with WholeStrings, else a substring); an error clears the list and is shown.
    // TextSearchLoad puts them into the pattern list ("Load patterns by text search").
    enum class TextSearchField { CompoundName, Formula, MineralName, Author, Journal, Color };
    TRefCodeList SearchPatternsByText(TReferenceDatabase& Database, TextSearchField Field, const std::string& Text,
                                      bool WholeStrings);
    bool TextSearchLoad(SubsetUi& Ui, TReferenceDatabase& Database, TextSearchField Field, const std::string& Text,
                        bool WholeStrings);
    // Range tracking: the graphics ask after painting; true when TrackRange is on, the document
    // has counts and accepted patterns or visible candidates, and the visible range differs from
    // the one last handed to the driver. They then call FillSearchMatchLists(true).
    bool VisibleRangeNeedsSearch() const;

private:
    // ---- SearchMatchObserver
    void Prepare(TSearchMatch& Sender) override;
    void StepStarted(TSearchMatch& Sender, Step Which) override;
    void StepDone(TSearchMatch& Sender, Step Which) override;
    void Progress(TSearchMatch& Sender, float Percent) override;
    void RunDone(TSearchMatch& Sender) override;
    void RunFailed(TSearchMatch& Sender) override;
    void DialogClosed(TSearchMatch& Sender) override;

    void PullCandidates();
    std::int32_t DriverVisibleIndex(std::int32_t CandidateRow) const;
    void StartProgress(const std::string& Text, long Maximum);
    void EndProgress();
    void RecalculateWith(const std::function<void()>& Change);
    // The document's context's notifier: every report of this side goes there.
    Notifier& Notify() const;

    DocumentOwner& owner_;
    // The controller's state this side works on.
    std::unique_ptr<Document>& doc_;
    MainWindowServices& mainWindow_;
    DocumentViews& view_;
    TUserSettings& settings_;
    TSearchMatch*& searchMatch_;
    std::unique_ptr<TSearchMatch>& ownedSearchMatch_;
    std::string progressCaption_;
};

}  // namespace qv
