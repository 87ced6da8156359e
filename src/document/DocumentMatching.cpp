// The document's side of search-match: the driver it owns and observes, the
// search-match switches, the one refresh after every change (scores, residue, panes), the display
// toggles, and the commands that move candidates and accepted patterns between the two lists.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "core/Anodes.h"
#include "core/Clock.h"
#include "core/GraphicsCoordinates.h"
#include "core/InstalledNotifier.h"
#include "core/LongOperation.h"
#include "core/Notifier.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "document/ListPanes.h"
#include "document/ViewSwitch.h"
#include "document/DocumentMatching.h"
#include "document/SearchMatchResidue.h"
#include "numerics/ProfileModel.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Subsets.h"
#include "refdb/UserPatterns.h"

namespace qv {

namespace {

// 2 sqrt(log10 2) and 4 log10 2: the Gaussian constants of the simulated patterns.
constexpr double kResidueGaussAmplitude = 1.09732401;
constexpr double kResidueGaussExponent = 1.204119983;

// Puts the status text back on the way out, also on an exception, through the notifier that
// showed the text in its place.
class StatusKeeper {
public:
    // The text is handed in by the caller, so it has to be read from the status panel before the
    // new text is shown. Read afterwards, the destructor would put the new text back over itself.
    StatusKeeper(Notifier& notify, std::string text) : notify_(notify), text_(std::move(text)) {}
    ~StatusKeeper() { notify_.Status(text_); }
    // A copy would write the old text a second time when it is destroyed, perhaps over a newer
    // status, so copying is off.
    StatusKeeper(const StatusKeeper&) = delete;
    StatusKeeper& operator=(const StatusKeeper&) = delete;

private:
    Notifier& notify_;
    std::string text_;
};

// Adds the line profile of height Height at Centre over the 81 points around the nearest point
// of P (grid Start + j * Step); points outside P are left out.
void AddLine(std::vector<std::int64_t>& P, double Start, double Step, double Centre, double Width, double Height,
             float Eta) {
    const double n = static_cast<double>(P.size());
    const double nearest = std::nearbyint((Centre - Start) / Step);
    // The test is made on the double, because converting a NaN or a huge value to an integer is
    // undefined. It also drops lines whose window misses the grid: with 1000 points and 40 points
    // to each side, a nearest index of 1040 is left out, while 1039 still touches the last point,
    // 999.
    if (!std::isfinite(nearest) || nearest + kResidueHalfWindow < 0 || nearest - kResidueHalfWindow >= n) return;
    const auto c = static_cast<std::int64_t>(nearest);
    // The window is cut at both ends of the grid. With Start 10, Step 0.02 and Centre 10.2 the
    // nearest index is 10, so the loop runs from 0 to 50 instead of from -30. For an empty P the
    // upper end is -1 and the loop does not run.
    const std::int64_t from = std::max<std::int64_t>(0, c - kResidueHalfWindow);
    const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(P.size()) - 1, c + kResidueHalfWindow);
    for (std::int64_t j = from; j <= to; ++j) {
        const double x = Start + static_cast<double>(j) * Step;
        // Contributions are rounded to whole numbers before they are summed, so a value below one
        // half is lost. Callers therefore pass heights that are large against 1 and scale the
        // finished profile afterwards.
        const double v = std::nearbyint(ResidueLineValue(x, Centre, Width, Height, Eta));
        if (std::isfinite(v)) P[static_cast<std::size_t>(j)] += static_cast<std::int64_t>(v);
    }
}

}  // namespace

// ---- Residue --------------------------------------------------------------------------------------

double ResidueLineValue(double X, double Centre, double Width, double Height, float Eta) {
    // ProfileOld takes height, width, centre and position in another order than this function
    // does. They are doubles here, so the compiler would not notice two of them swapped.
    return ProfileOld(5, Height, Width, Centre, X, kResidueGaussAmplitude, kResidueGaussExponent, Eta);
}

// Starts from the observed counts and takes the accepted patterns off one after the other. A
// pattern's lines are first summed in P, then the sum is scaled to the scan and subtracted point
// by point. Patterns holds the accepted patterns alone; candidates take no part here.
void ComputeResidue(TMeasurementParameter& Scan, const TOptional& Options, const TSearchParameter& Patterns,
                    double FeatureWidth, float Eta) {
    const std::size_t n = Scan.IOBS.size();
    if (n == 0) {
        Scan.IRESIDUAL.clear();
        return;
    }
    // The copy is made before the width and step are checked, so a scan that cannot be simulated
    // ends with a residue equal to its observed counts and not with a stale or empty one.
    Scan.IRESIDUAL = Scan.IOBS;
    // A width that is not positive draws no line (it would divide by zero).
    if (!(FeatureWidth > 0) || !std::isfinite(FeatureWidth) || !(Scan.STEP > 0)) return;
    // A ratio that is not positive is replaced by 1, since the next line divides by it. H
    // multiplies every line alike, and the summed profile is divided by its own maximum further
    // down, so H mainly decides how finely the rounded values in P resolve the profile.
    const double tipToFwhm = Options.TIPWIDTHTOFWHM > 0 ? Options.TIPWIDTHTOFWHM : 1.0;
    const double H = FeatureWidth / tipToFwhm * 1.6;
    // The background curve serves as the floor if it has one value for each count. Otherwise
    // IMINORG is the floor for the whole scan, which also keeps the indexing below inside the
    // array.
    const bool background = Scan.IBACKGR.size() == n;
    const double start = Scan.STARTPOSITIONORG;
    std::vector<std::int64_t> P(n);
    for (const TAcceptedPattern& entry : Patterns.Patterns) {
        // P is shared by the loop's passes to avoid a new allocation, so it must be zeroed first
        // or the lines of the previous pattern would be subtracted again.
        std::fill(P.begin(), P.end(), 0);
        if (entry.Pattern) {
            const TReferencePattern& pattern = *entry.Pattern;
            for (std::int32_t i = 0; i < pattern.GetNoOfLines(); ++i) {
                const double t = DToTwoTheta(pattern.GetDValue(i), Options.RADIATION) + entry.Displacement;
                // The displaced position must lie strictly inside the scan. Written as a negated
                // test, it also skips a line whose angle came out as NaN. A line centred just
                // outside is dropped whole, even if its flank would reach into the scan.
                if (!(t > Scan.STARTPOSITIONORG && t < Scan.ENDPOSITIONORG)) continue;
                const double height = static_cast<double>(pattern.GetIntensity(i)) * H;
                AddLine(P, start, Scan.STEP, t, FeatureWidth, height, Eta);
                if (!Options.MONOCHROM && Options.RADIATION > 0) {
                    // Both wavelengths diffract at the same lattice spacing, so by Bragg's law the
                    // sine of half the angle grows with the wavelength. For t = 60 and a
                    // wavelength ratio of 1.0025, s is 0.5 * 1.0025 = 0.50125 and the second line
                    // falls at about 60.165 degrees.
                    const double s = std::sin(t / 2 * std::numbers::pi / 180) * Options.KALPHA2 / Options.RADIATION;
                    // Outside this interval the arcsine gives no usable angle, and the second line
                    // does not exist. Its position is not compared with the scan's end, because
                    // AddLine cuts whatever leaves the grid.
                    if (s > -1 && s < 1) {
                        const double t2 = 2 * std::asin(s) * 180 / std::numbers::pi;
                        AddLine(P, start, Scan.STEP, t2, FeatureWidth, height * Options.KA2KA1RATIO, Eta);
                    }
                }
            }
        }
        // The lower limit of 1 avoids dividing by zero for an entry without a pattern or without a
        // line in the range. P is then all zeros and nothing is subtracted. The early return for n
        // == 0 guarantees that max_element has an element to point to.
        const std::int64_t M = std::max<std::int64_t>(1, *std::max_element(P.begin(), P.end()));
        for (std::size_t i = 0; i < n; ++i) {
            // The highest point of the profile is set to IMAXORG times the scale factor. With P[i]
            // = 500, M = 2000, IMAXORG = 10000 and a factor of 0.5, r is 1250, and a residue of
            // 3000 drops to 1750.
            const double r = std::nearbyint(static_cast<double>(P[i]) / static_cast<double>(M) *
                                            static_cast<double>(Scan.IMAXORG) * entry.ScaleFactor);
            const double lowered = static_cast<double>(Scan.IRESIDUAL[i]) - (std::isfinite(r) ? r : 0.0);
            const double floor = background ? Scan.IBACKGR[i] : Scan.IMINORG;
            // The floor is applied after each pattern, so overlapping patterns cannot push a point
            // below it together. A point that was observed below the floor is raised to it as soon
            // as there is one entry in the list.
            const double value = std::max(lowered, floor);
            // The clamp comes before the conversion because a double outside the 32-bit range has
            // no defined integer value. The cast cuts off the fraction, so a floor of 100.7 is
            // stored as 100.
            Scan.IRESIDUAL[i] = static_cast<std::int32_t>(std::clamp(
                value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
        }
    }
}

// ---- The driver -------------------------------------------------------------------------------------

DocumentMatching::DocumentMatching(DocumentOwner& Owner)
    : owner_(Owner),
      doc_(Owner.SharedState().Doc),
      mainWindow_(Owner.SharedState().MainWindow),
      view_(Owner.SharedState().View),
      settings_(Owner.SharedState().Settings),
      searchMatch_(Owner.SharedState().SearchMatch),
      ownedSearchMatch_(Owner.SharedState().OwnedSearchMatch) {}

// Builds the driver and connects it to this document. The driver gets the addresses of the
// document's options, switches, pattern list and peak table, not copies: what it changes there
// shows in the document at once, and those objects have to stay in place while the driver lives.
TSearchMatch& DocumentMatching::CreateSearchMatch(TReferenceDatabase& Database, std::unique_ptr<ISM> Engine) {
    Document& d = *doc_;
    auto driver = std::make_unique<TSearchMatch>(std::move(Engine), owner_.Context());
    TSearchMatch& sm = *driver;
    sm.Database = &Database;
    sm.Options = &d.Options;
    sm.PeakTable = d.PeakTable.get();
    sm.SearchOptions = &d.SearchMatchSwitches;
    sm.PatternList = &d.SearchParameter;
    sm.Observer = this;
    // Moving the pointer leaves the driver object where it is, so sm stays valid. An earlier
    // driver is replaced by this assignment, which is why searchMatch_ is set to the new one
    // directly afterwards.
    ownedSearchMatch_ = std::move(driver);
    searchMatch_ = &sm;
    // Runs last, because it reaches the driver through searchMatch_ and relies on the database,
    // options and list set above.
    SearchMatchDocumentChanged();
    return sm;
}

// The scan axis is taken from the first scan when the driver asks for it, so Scans must not be
// empty at that moment.
void DocumentMatching::Prepare(TSearchMatch& Sender) { Sender.ScanAxis = doc_->Scans[0].SCANAXIS; }

// The first step passes a maximum of 0, which makes StartProgress show the text without a bar. The
// others run to 100, the scale on which Progress reports its percentage.
void DocumentMatching::StepStarted(TSearchMatch&, Step Which) {
    switch (Which) {
    case Step::ApplyParameterSet: StartProgress(ResText(Res::DsmInitializing), 0); break;
    case Step::Restrictions: StartProgress(ResText(Res::DsmCreatingRestrictions), 100); break;
    case Step::Search: StartProgress(ResText(Res::DsmSearching) + " " + ResText(Res::DsmInProgress), 100); break;
    case Step::Match: StartProgress(ResText(Res::DsmLoadingPatterns), 100); break;
    case Step::CandidateScores: StartProgress(ResText(Res::DsmCandidateScores), 100); break;
    case Step::AcceptedScores: StartProgress(ResText(Res::DsmAcceptedScores), 100); break;
    case Step::ExplainedPeaks: StartProgress(ResText(Res::DsmIdentifyingPeaks), 100); break;
    }
}

// The bar stays up between steps, as the next StepStarted replaces it, and goes after the
// explained peaks. A run that breaks off earlier has it cleared by RunFailed.
void DocumentMatching::StepDone(TSearchMatch&, Step Which) {
    if (Which == Step::ExplainedPeaks) EndProgress();
}

void DocumentMatching::Progress(TSearchMatch&, float Percent) {
    Notify().Progress(progressCaption_, static_cast<long>(std::nearbyint(Percent)), 100);
    // Escape stops the run; the driver puts back what it had before it.
    if (Notify().CancelRequested()) throw OperationStopped();
}

void DocumentMatching::RunDone(TSearchMatch&) { SearchMatchFinished(); }

void DocumentMatching::RunFailed(TSearchMatch&) { EndProgress(); }

void DocumentMatching::DialogClosed(TSearchMatch&) { SearchMatchClosed(); }

// Brings the driver up to date after the document's contents changed. Candidates are copied from
// the document to the driver here, the opposite direction to PullCandidates, so calling it after
// the driver changed its own list would discard that change.
void DocumentMatching::SearchMatchDocumentChanged() {
    if (!searchMatch_) return;
    Document& d = *doc_;
    TSearchMatch& sm = *searchMatch_;
    // The driver holds a plain pointer to the peak table, which goes stale when the document puts
    // another table in place. It is renewed before the calls below that may make the driver look
    // at the peaks.
    sm.PeakTable = d.PeakTable.get();
    CopyCandidates(d.Candidates, sm.Candidates);
    sm.LoadAllCandidates();
    sm.ReacceptAllAccepted();
    if (d.HasScanData()) sm.ScanOrPeaksChanged(d.Scans[0]);
}

// Overwrites the document's candidates with the driver's. A change made to the document's list
// alone is lost at the next refresh, so methods such as HideCandidate and RemoveAllCandidates
// change both lists.
void DocumentMatching::PullCandidates() {
    if (searchMatch_) CopyCandidates(searchMatch_->Candidates, doc_->Candidates);
}

// Translates a position in the document's list into the one the driver's AcceptCandidate expects.
// The two lists are matched by PDFNumber and not by position. The result is -1 without a driver,
// for an index out of range, and for a candidate that is hidden in either list or unknown to the
// driver.
std::int32_t DocumentMatching::DriverVisibleIndex(std::int32_t CandidateIndex) const {
    const TColCandidate& list = doc_->Candidates;
    if (!searchMatch_ || CandidateIndex < 0 || CandidateIndex >= list.GetNoOfCandidates()) return -1;
    const TCandidate& candidate = list.Items(CandidateIndex);
    if (candidate.Hidden) return -1;
    const TColCandidate& driverList = searchMatch_->Candidates;
    const std::int32_t raw = driverList.IndexOf(candidate.PDFNumber);
    if (raw < 0 || driverList.Items(raw).Hidden) return -1;
    return driverList.QuasiIndexOf(candidate.PDFNumber);
}

Notifier& DocumentMatching::Notify() const { return owner_.Context().Notify; }

void DocumentMatching::StartProgress(const std::string& Text, long Maximum) {
    // The caption is kept because the later progress calls pass progressCaption_ along with their
    // percentage. A new step therefore has to start here before it reports.
    progressCaption_ = Text;
    if (Maximum <= 0) {
        // A step without a measure: the bar of an earlier one goes, the text stays.
        Notify().Progress("", 0, 0);
        Notify().Status(Text);
        return;
    }
    Notify().Status(Text);
    Notify().Progress(Text, 0, Maximum);
}

void DocumentMatching::EndProgress() {
    // The caption and the bar are cleared, but the status text stays. Whoever wants the earlier
    // text back has to restore it, as StatusKeeper and SearchMatchClosed do.
    progressCaption_.clear();
    Notify().Progress("", 0, 0);
}

// ---- The interactive run ------------------------------------------------------------------------------

void DocumentMatching::StartSearchMatch(const std::function<void(TSearchMatch& Driver)>& ShowDialog) {
    Document& d = *doc_;
    owner_.CheckWorkingScanLengths("StartSearchMatch");
    QV_ASSERT(searchMatch_ != nullptr, "StartSearchMatch: the document has no search-match driver");
    // A document that is already busy ignores the call without a message. This comes before the
    // guard below is created, so the panes are not refreshed either.
    if (d.Busy()) return;
    TSearchMatch& sm = *searchMatch_;
    Hourglass wait(mainWindow_);
    // Refreshes the lists and the graph on every way out from here on, including an exception from
    // the dialog. Being declared after the hourglass, it is destroyed first, so the redraw still
    // runs under the wait cursor.
    struct Finally {
        DocumentMatching& self;
        ~Finally() {
            self.view_.Lists().SearchMatchListsChanged();
            self.view_.Graphics().Redraw();
        }
    } finally{*this};
    // Saved before the search writes its own texts. SearchMatchClosed shows this text again when
    // the dialog goes.
    d.SavedStatusText = mainWindow_.StatusPanelText();
    // The views as the dialog finds them: what its undo step holds, and what Cancel brings back,
    // however many searches switched the additional graph meanwhile.
    d.ViewModesBackup = d.Views;
    // Marks the document as occupied by the dialog. The matching End is in SearchMatchClosed,
    // which the driver reaches through DialogClosed, and not at the end of this method.
    d.Begin(DocumentActivity::SearchMatchDialog);
    try {
        sm.ScanOrPeaksChanged(d.Scans[0]);
        ShowDialog(sm);
    } catch (...) {
        // The dialog never opened: nothing will close it.
        d.End(DocumentActivity::SearchMatchDialog);
        throw;
    }
}

// Takes over the result of one run while the dialog's activity is still on. The refresh inside
// draws the graph with the old secondary view, so a second redraw follows once the view has been
// switched.
void DocumentMatching::SearchMatchFinished() {
    Document& d = *doc_;
    EndProgress();
    FillSearchMatchLists(false);
    // The setting is compared by number: 2 gives separate patterns, 3 gives all in one, and any
    // other value falls back to the compare mode.
    switch (static_cast<int>(settings_.AdditionalView)) {
    case 2: d.Views.SecondaryView = svSeparatePatterns; break;
    case 3: d.Views.SecondaryView = svAllInOne; break;
    default: d.Views.SecondaryView = svCompareMode; break;
    }
    view_.Graphics().Redraw();
    view_.Lists().ShowPatternListPage();
}

// Ends what StartSearchMatch began, and needs the driver to be there still. An accepted dialog
// leaves an undo step and a history line; otherwise the views go back to their backup. Both ways
// end in a full refresh.
void DocumentMatching::SearchMatchClosed() {
    Document& d = *doc_;
    TSearchMatch& sm = *searchMatch_;
    // Runs on an exception too, so a failed undo backup cannot leave the document marked as busy.
    // The saved status text goes up after the refresh at the end, which keeps and restores a text
    // of its own.
    struct Finally {
        DocumentMatching& self;
        ~Finally() {
            Document& doc = *self.doc_;
            self.Notify().Status(doc.SavedStatusText);
            doc.End(DocumentActivity::SearchMatchDialog);
            self.view_.Graphics().RepaintViewTabs();
        }
    } finally{*this};
    if (sm.DialogAccepted) {
        // The undo step holds the document as it was when the dialog opened.
        TColCandidate newCandidates;
        // The results are set aside and the state before the dialog is put into the document,
        // because DoUndoBackUp is to record that earlier state. Candidates, pattern list and views
        // have to be exchanged together, or the undo step would mix old and new.
        CopyCandidates(sm.Candidates, newCandidates);
        CopyCandidates(sm.CandidatesBackup, d.Candidates);
        // The list's contents are moved out while the object stays where it is, since the driver's
        // PatternList points to it. The next line gives it a fresh value, because a moved-from
        // object is in no particular state.
        TSearchParameter newList = std::move(d.SearchParameter);
        d.SearchParameter = TSearchParameter{};
        CopyPatternList(sm.PatternListBackup, d.SearchParameter);
        const ViewModes newViews = d.Views;
        d.Views = d.ViewModesBackup;
        try {
            owner_.DoUndoBackUp(ResText(Res::DocSearchMatch));
        } catch (...) {
            // When no undo step could be made, the results are put back just as on the normal path
            // and the error goes on to the caller. The user keeps the search result, but no
            // history or log line is written.
            FreePatternListPatterns(d.SearchParameter);
            d.SearchParameter = std::move(newList);
            d.Views = newViews;
            CopyCandidates(newCandidates, d.Candidates);
            throw;
        }
        // The patterns of the temporary list are released before the results overwrite it.
        // Afterwards nothing in the document refers to the backup contents any more.
        FreePatternListPatterns(d.SearchParameter);
        d.SearchParameter = std::move(newList);
        d.Views = newViews;
        CopyCandidates(newCandidates, d.Candidates);
        owner_.AddHistoryLine(ResText(Res::DocSearchMatch) + ";" + sm.InfoText);
        owner_.AddProcessLogLine(ResText(Res::DocSearchMatch) + ";");
    } else {
        d.Views = d.ViewModesBackup;  // the runs are taken back, and so is the graph they switched
    }
    FillSearchMatchLists(false);
}

// ---- Switches -------------------------------------------------------------------------------------------

void DocumentMatching::RecalculateWith(const std::function<void()>& Change) {
    Hourglass wait(mainWindow_);
    // The lambdas passed in use searchMatch_ without a test of their own, so this check protects
    // them. The refresh follows even without a driver, because the residue and the panes do not
    // depend on one.
    if (searchMatch_) Change();
    FillSearchMatchLists(false);
}

void DocumentMatching::SetDataSource(std::uint8_t Value) {
    Hourglass wait(mainWindow_);
    // The panel text is read before the message replaces it. The refresh below has its own keeper,
    // which ends first, so this outer one has the last word and brings back the text from before
    // the command.
    StatusKeeper keep(Notify(), mainWindow_.StatusPanelText());
    Notify().Status(ResText(Res::DsmRecalculatingScores));
    if (searchMatch_) searchMatch_->SetDataSource(Value);
    FillSearchMatchLists(false);
}

void DocumentMatching::ToggleDataSource() {
    Hourglass wait(mainWindow_);
    StatusKeeper keep(Notify(), mainWindow_.StatusPanelText());
    Notify().Status(ResText(Res::DsmRecalculatingScores));
    // Differs from SetDataSource in letting the driver choose the next source; the message and the
    // refresh are the same.
    if (searchMatch_) searchMatch_->NextDataSource();
    FillSearchMatchLists(false);
}

void DocumentMatching::SetMultiPhase(bool Value) {
    RecalculateWith([&] { searchMatch_->SetMultiPhase(Value); });
}
void DocumentMatching::ToggleAutoResidue() {
    RecalculateWith([&] { searchMatch_->ToggleAutoResidue(); });
}
void DocumentMatching::ToggleDemoteUnmatchedStrong() {
    RecalculateWith([&] { searchMatch_->ToggleDemoteUnmatchedStrong(); });
}
void DocumentMatching::ToggleMatchIntensity() {
    RecalculateWith([&] { searchMatch_->ToggleMatchIntensity(); });
}
void DocumentMatching::TogglePatternShift() {
    RecalculateWith([&] { searchMatch_->ToggleAllowPatternShift(); });
}
void DocumentMatching::TogglePhaseMode() {
    RecalculateWith([&] { searchMatch_->ToggleMultiPhase(); });
}

void DocumentMatching::ToggleTrackRange() {
    RecalculateWith([&] {
        searchMatch_->ToggleUseZoomedRange();
        // The driver works on the document's own switches through SearchOptions, so the value read
        // here is the one just toggled. Switching on limits the search to the visible range and
        // records that range, so VisibleRangeNeedsSearch asks for nothing until the zoom changes.
        // Switching off leaves the recorded range as it is.
        if (doc_->SearchMatchSwitches.TRACKRANGE) {
            const TMeasurementParameter& scan = doc_->Scans[0];
            searchMatch_->SetSearchRange(scan.STARTPOSITION, scan.ENDPOSITION);
            doc_->TrackedRangeStart = scan.STARTPOSITION;
            doc_->TrackedRangeEnd = scan.ENDPOSITION;
        }
    });
}

void DocumentMatching::ToggleInsertReflectionMode() {
    Document& d = *doc_;
    d.InsertReflectionMode = !d.InsertReflectionMode;
    // Leaving the mode takes the cursor overlay away at once; entering it draws nothing here.
    if (!d.InsertReflectionMode) view_.Graphics().RemoveCursorOverlay();
}

void DocumentMatching::SetShowSelectedCandidate(bool Value) {
    // This and the three setters below change how the graph is drawn, so a redraw is enough.
    // Scores, residue and lists are not touched.
    doc_->Options.SHOWSELCANDIDATE = Value;
    view_.Graphics().Redraw();
}
void DocumentMatching::SetShowMatches(bool Value) {
    doc_->Options.SHOWMATCHES = Value;
    view_.Graphics().Redraw();
}
void DocumentMatching::SetHideCalcProfile(bool Value) {
    doc_->Options.HIDEPROF = Value;
    view_.Graphics().Redraw();
}
void DocumentMatching::SetFillMatchedScan(bool Value) {
    doc_->Options.FILLMATCHEDSCAN = Value;
    view_.Graphics().Redraw();
}

// ---- Refresh -----------------------------------------------------------------------------------------------

void DocumentMatching::FillSearchMatchLists(bool UpdateRange) {
    // The common refresh after a change. The order matters: the range must be set before the
    // scores are computed, the scores exist before the candidates are pulled, and CalculateResidue
    // looks at the pulled candidates. The panes come last so that they show the finished state.
    Document& d = *doc_;
    Hourglass wait(mainWindow_);
    StatusKeeper keep(Notify(), mainWindow_.StatusPanelText());
    if (searchMatch_) {
        // Used when the zoom has moved. Recording the range together with setting it makes
        // VisibleRangeNeedsSearch false again; with UpdateRange false the recorded range stays and
        // a pending change is still noticed.
        if (UpdateRange) {
            const TMeasurementParameter& scan = d.Scans[0];
            searchMatch_->SetSearchRange(scan.STARTPOSITION, scan.ENDPOSITION);
            d.TrackedRangeStart = scan.STARTPOSITION;
            d.TrackedRangeEnd = scan.ENDPOSITION;
        }
        searchMatch_->RetrieveNewScores();
        PullCandidates();
    }
    CalculateResidue();
    view_.Lists().SearchMatchListsChanged();
    // After a change of range RedrawSecondary is called in place of the full Redraw.
    if (UpdateRange) view_.Graphics().RedrawSecondary();
    else view_.Graphics().Redraw();
}

void DocumentMatching::CalculateResidue() {
    Document& d = *doc_;
    TMeasurementParameter& scan = d.Scans[0];
    // With neither accepted patterns nor visible candidates there is nothing to compare, and the
    // residue is emptied. Visible candidates alone are enough to keep it: no pattern is subtracted
    // then, and it equals the observed counts.
    if ((!d.HasAcceptedPatterns() && d.Candidates.GetNoOfVisibleCandidates() == 0) || scan.IOBS.empty()) {
        scan.IRESIDUAL.clear();
        return;
    }
    Hourglass wait(mainWindow_);
    // Without a driver (no engine to ask) the width of the simulated lines stands for the mean
    // peak width.
    const double width = searchMatch_ ? searchMatch_->GetFeatureWidth() : settings_.HwbParameter;
    ComputeResidue(scan, d.Options, d.SearchParameter, width, settings_.EtaParameter);
}

// ---- Candidates ------------------------------------------------------------------------------------------------

void DocumentMatching::AcceptCandidate(std::int32_t CandidateIndex) {
    // The index is translated before anything changes, so a hidden or unknown candidate leaves no
    // undo step and no log line behind.
    const std::int32_t visible = DriverVisibleIndex(CandidateIndex);
    if (visible < 0) return;
    // The accepted candidate leaves its place in the list, so the old selection index would point
    // to another one.
    doc_->SelectedCandidate = -1;
    owner_.DoUndoBackUp(ResText(Res::DsmAcceptCandidate));
    searchMatch_->AcceptCandidate(visible);
    owner_.AddProcessLogLine(ResText(Res::DsmAcceptCandidate) + ";");
    FillSearchMatchLists(false);
}

bool DocumentMatching::CandidateDoubleClicked(std::int32_t CandidateIndex) {
    // True tells the caller that the double click is still to be handled by showing the pattern.
    // False means the click was used up here, also when AcceptCandidate found nothing to accept.
    if (settings_.SearchMatchShowPattern) return true;
    AcceptCandidate(CandidateIndex);
    return false;
}

// Pattern rows count from 1 while the list counts from 0, here and in the methods below: row 1 is
// item 0. A pattern can go back if the document's candidates hold its number; a pattern loaded
// from elsewhere has no place to return to.
bool DocumentMatching::CanUnacceptByDrag(std::int32_t PatternRow) const {
    const Document& d = *doc_;
    const auto& items = d.SearchParameter.Patterns;
    if (!searchMatch_ || PatternRow < 1 || PatternRow > static_cast<std::int32_t>(items.size())) return false;
    const TAcceptedPattern& item = items[static_cast<std::size_t>(PatternRow - 1)];
    if (!item.Pattern) return false;
    try {
        return d.Candidates.IndexOf(RefCodeToPDFNo(item.Pattern->GetReferenceCode())) >= 0;
    } catch (const Exception&) {
        return false;  // a code that is no reference code came from no candidate
    }
}

void DocumentMatching::UnacceptPattern(std::int32_t PatternRow) {
    // This check also covers the driver and the row's range, so both can be used below without
    // another test.
    if (!CanUnacceptByDrag(PatternRow)) return;
    owner_.DoUndoBackUp(ResText(Res::DsmUnacceptPattern));
    searchMatch_->UnacceptAccepted(PatternRow - 1);
    FillSearchMatchLists(false);
}

void DocumentMatching::HideCandidate(std::int32_t CandidateIndex) {
    Document& d = *doc_;
    if (d.Candidates.GetNoOfVisibleCandidates() > 0 && CandidateIndex >= 0 &&
        CandidateIndex < d.Candidates.GetNoOfCandidates() && !d.Candidates.Items(CandidateIndex).Hidden) {
        TCandidate& candidate = d.Candidates.Items(CandidateIndex);
        candidate.Hidden = true;
        // The driver's copy has to be marked as well, because the refresh pulls the driver's list
        // over the document's and the candidate would show up again.
        if (searchMatch_)
            if (TCandidate* own = searchMatch_->Candidates.PDFNoItems(candidate.PDFNumber)) own->Hidden = true;
        owner_.AddProcessLogLine(ResText(Res::DsmHideCandidate) + ";");
    }
    FillSearchMatchLists(false);
}

void DocumentMatching::UnhideAllCandidates() {
    doc_->Candidates.UnhideAll();
    // Both lists are changed for the same reason as in HideCandidate. Hiding and unhiding make no
    // undo step.
    if (searchMatch_) searchMatch_->Candidates.UnhideAll();
    owner_.AddProcessLogLine(ResText(Res::DsmUnhideAllCandidates) + ";");
    FillSearchMatchLists(false);
}

void DocumentMatching::RemoveAllCandidates() {
    owner_.DoUndoBackUp(ResText(Res::DsmRemoveAllCandidates));
    owner_.AddProcessLogLine(ResText(Res::DsmRemoveAllCandidates) + ";");
    // Clearing the document's list alone would not last, since the refresh copies the driver's
    // candidates back into it. The undo step is taken before either list is emptied.
    if (searchMatch_) searchMatch_->ClearCandidates();
    doc_->Candidates.Clear();
    FillSearchMatchLists(false);
}

// ---- Accepted patterns --------------------------------------------------------------------------------------------

void DocumentMatching::SetSelectedPatternColor(std::int32_t PatternRow, std::int32_t Color) {
    auto& items = doc_->SearchParameter.Patterns;
    // An invalid row is ignored, for example 0 or a row beyond the list. A colour has no influence
    // on scores or residue, so the full refresh is not needed.
    if (PatternRow < 1 || PatternRow > static_cast<std::int32_t>(items.size())) return;
    items[static_cast<std::size_t>(PatternRow - 1)].LINECOLOR = Color;
    doc_->Modified = true;
    view_.Lists().SearchMatchListsChanged();
    view_.Graphics().Redraw();
}

void DocumentMatching::SetSelectedPatternScaleFactor(std::int32_t PatternRow, double Value) {
    auto& items = doc_->SearchParameter.Patterns;
    // A negative factor would add the pattern's profile to the residue and give it a negative
    // share: it is refused like a factor that is no number.
    if (PatternRow < 1 || PatternRow > static_cast<std::int32_t>(items.size()) || !std::isfinite(Value) || Value < 0)
        return;
    // Zero is accepted and makes the pattern subtract nothing in ComputeResidue. UserScaleFactor
    // marks the value as entered by hand.
    items[static_cast<std::size_t>(PatternRow - 1)].ScaleFactor = Value;
    items[static_cast<std::size_t>(PatternRow - 1)].UserScaleFactor = true;
    doc_->Modified = true;
    view_.Lists().SearchMatchListsChanged();
    view_.Graphics().Redraw();
}

void DocumentMatching::RemoveSelectedPatterns(const std::vector<std::int32_t>& SelectedRows) {
    Document& d = *doc_;
    auto& items = d.SearchParameter.Patterns;
    if (items.empty()) return;
    Hourglass wait(mainWindow_);
    StartProgress(ResText(Res::DsmUnacceptingPatterns), 100);
    const auto count = static_cast<std::int32_t>(items.size());
    // Progress is reported about twenty times however long the list is. For 100 patterns the step
    // is 5; for 5 patterns the quotient rounds to 0, and the lower limit of 1 prevents a remainder
    // by zero below.
    const std::int32_t step = std::max(1, static_cast<std::int32_t>(std::nearbyint(count / 20.0)));
    struct Finally {
        DocumentMatching& self;
        ~Finally() { self.EndProgress(); }
    } finally{*this};
    owner_.DoUndoBackUp(ResText(Res::DsmRemovePattern));
    std::int32_t b = 0;
    // Going from the end keeps the remaining indexes right while items disappear. With rows 2 and
    // 4 selected out of 5, item 3 goes first and item 1 is still where it was; going forward, the
    // removal of item 1 would shift the other one.
    for (std::int32_t k = count - 1; k >= 0; --k) {
        ++b;
        if (b % step == 0) Notify().Progress(progressCaption_, static_cast<long>(b * 100 / count), 100);
        if (std::find(SelectedRows.begin(), SelectedRows.end(), k + 1) == SelectedRows.end()) continue;
        // The driver works on this same list through its PatternList pointer and takes the item
        // out itself. Without a driver the item is erased directly.
        if (searchMatch_) searchMatch_->UnacceptAccepted(k);
        else items.erase(items.begin() + k);
    }
    owner_.AddProcessLogLine(ResText(Res::DsmRemovePattern) + ";");
    FillSearchMatchLists(false);
}

void DocumentMatching::RemoveAllPatterns() {
    Document& d = *doc_;
    Hourglass wait(mainWindow_);
    owner_.DoUndoBackUp(ResText(Res::DsmRemoveAllPatterns));
    // Asked before the list is emptied, as it decides whether a log line is written. The undo step
    // above is taken in either case.
    const bool hadPatterns = d.HasAcceptedPatterns();
    while (!d.SearchParameter.Patterns.empty()) d.SearchParameter.Patterns.pop_back();
    if (hadPatterns) owner_.AddProcessLogLine(ResText(Res::DsmRemoveAllPatterns) + ";");
    if (searchMatch_) searchMatch_->UnacceptAllAccepted();
    FillSearchMatchLists(false);
}

void DocumentMatching::ToggleVisiblePatterns(const std::vector<std::int32_t>& SelectedRows) {
    Document& d = *doc_;
    auto& items = d.SearchParameter.Patterns;
    // Rows outside the list are skipped. A row named twice is switched twice and ends as it began.
    for (std::int32_t row : SelectedRows)
        if (row >= 1 && row <= static_cast<std::int32_t>(items.size()))
            items[static_cast<std::size_t>(row - 1)].VISIBLE = !items[static_cast<std::size_t>(row - 1)].VISIBLE;
    d.Modified = true;
    d.GetSPTMaxOrg();
    view_.Lists().SearchMatchListsChanged();
    view_.Graphics().Redraw();
}

DocumentMatching::PatternControls DocumentMatching::SelectedPatternControls(std::int32_t PatternRow) const {
    const Document& d = *doc_;
    const auto& items = d.SearchParameter.Patterns;
    PatternControls controls;
    controls.Label = ResText(Res::DsmRefPattern) + ": " + ResText(Res::DsmNone);
    // Without a valid row the caller gets the label for no pattern, and the other controls keep
    // their default values.
    if (PatternRow < 1 || PatternRow > static_cast<std::int32_t>(items.size())) return controls;
    const TAcceptedPattern& item = items[static_cast<std::size_t>(PatternRow - 1)];
    controls.ColorEnabled = true;
    controls.Color = item.LINECOLOR;
    controls.Label = ResText(Res::DsmRefPattern) + ": " + (item.Pattern ? item.Pattern->GetReferenceCode() : "");
    // The scale control is offered for the first 20 rows and if there is scan data. Row 21 still
    // gets its colour and label.
    if (PatternRow <= 20 && d.HasScanData()) {
        controls.ScaleEnabled = true;
        controls.Scale = item.ScaleFactor;
    }
    return controls;
}

}  // namespace qv

// ---- Loading reference patterns into the list -------------------------------------------------------

namespace qv {

// Shared by the loading commands. The codes already in the list are collected, combined with the
// new ones, and the list is loaded from the result. The caller must have started the progress,
// whose caption is used here, and has to end it. The result is true if the list was loaded anew.
bool DocumentMatching::LoadCodesIntoPatternList(SubsetUi& Ui, TReferenceDatabase& Database, const TRefCodeList& Codes) {
    Document& d = *doc_;
    Hourglass wait(mainWindow_);
    auto progress = [&](long Percent) { Notify().Progress(progressCaption_, Percent, 100); };
    progress(5);
    progress(10);
    // Taken before the user interface is consulted, so an undo step exists even when the combining
    // is turned down and nothing is loaded.
    owner_.DoUndoBackUp(ResText(Res::DsmLoadPatterns));
    TRefCodeList current;
    for (const TAcceptedPattern& item : d.SearchParameter.Patterns)
        if (item.Pattern) current.push_back(item.Pattern->GetReferenceCode());
    std::sort(current.begin(), current.end());
    progress(15);
    progress(20);
    bool changed = false;
    // Refreshes the lists and switches to the pattern view however the method is left. The switch
    // is skipped when the list is empty or that view is already showing.
    struct Finally {
        DocumentMatching& self;
        std::function<void(long)> progress;
        ~Finally() {
            self.view_.Lists().SearchMatchListsChanged();
            progress(90);
            if (self.doc_->HasAcceptedPatterns() && self.doc_->Views.MainView != kViewPattern) {
                SwitchView(*self.doc_, kViewPattern);
                self.view_.Graphics().SwitchMainView(kViewPattern);
            }
        }
    } finally{*this, progress};
    // The subset and pattern-list code reports through the installed notifier: for these calls,
    // that is the document's context's.
    bool combined = false;
    {
        const ScopedContextNotifier route(Notify());
        combined = CombineSubsetsToTarget(Ui, kMaxLoadedPatterns, Codes, current);
    }
    if (combined) {
        progress(50);
        {
            const ScopedContextNotifier route(Notify());
            LoadPatternsIntoPatternList(Database, current, d.SearchParameter, d.Options.RADIATION, settings_);
        }
        // The driver has to take in the enlarged list before the refresh asks it for new scores.
        if (searchMatch_) searchMatch_->ReacceptAllAccepted();
        FillSearchMatchLists(false);
        changed = true;
    }
    progress(75);
    return changed;
}

bool DocumentMatching::LoadPatternsByCodes(SubsetUi& Ui, TReferenceDatabase& Database, TRefCodeList Codes) {
    // unique removes neighbouring duplicates alone, hence the sort before it. Codes is a copy, so
    // the caller's list keeps its order. If nothing remains, the method returns before a progress
    // bar or an undo step is made.
    std::sort(Codes.begin(), Codes.end());
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    if (Codes.empty()) return false;
    StartProgress(ResText(Res::DsmLoadingPatterns), 100);
    struct Finally {
        DocumentMatching& self;
        ~Finally() { self.EndProgress(); }
    } finally{*this};
    const bool loaded = LoadCodesIntoPatternList(Ui, Database, Codes);
    owner_.AddProcessLogLine(ResText(Res::DsmLoadPatternsByNumber) + ";");
    return loaded;
}

bool DocumentMatching::LoadSubsetToPatternList(SubsetUi& Ui, TReferenceDatabase& Database) {
    StartProgress(ResText(Res::DsmLoadingPatterns), 100);
    struct Finally {
        DocumentMatching& self;
        ~Finally() { self.EndProgress(); }
    } finally{*this};
    TRefCodeList codes;
    {
        const ScopedContextNotifier route(Notify());
        // If no subset is imported, the guard takes the bar away and neither an undo step nor a
        // log line is made. The inner block ends the notifier's routing before the loading sets up
        // its own.
        if (!ImportSubset(Ui, settings_.LastDirectory, codes)) return false;
    }
    const bool loaded = LoadCodesIntoPatternList(Ui, Database, codes);
    owner_.AddProcessLogLine(ResText(Res::DsmLoadSubset) + ";");
    return loaded;
}

void DocumentMatching::SavePatternListAsSubset(SubsetUi& Ui) {
    {
        const ScopedContextNotifier route(Notify());
        ExportPatternListAsSubset(Ui, settings_.LastDirectory, doc_->Scans[0].SCANNAME, doc_->SearchParameter);
    }
    // Reached when the export returns normally; an exception from it leaves the log as it was.
    owner_.AddProcessLogLine(ResText(Res::DsmSavePatternListAsSubset) + ";");
}

// ---- Simulating a scan from a pattern ------------------------------------------------------------------------

void DocumentMatching::PDBToRfl(const std::vector<std::int32_t>& SelectedRows) {
    // Turns each selected pattern into a simulated scan on the grid given by the user settings:
    // its lines are summed as in ComputeResidue, scaled to the wanted maximum and set on a flat
    // background. Views, driver and lists are refreshed once, after the last pattern.
    Document& d = *doc_;
    const TUserSettings& settings = settings_;
    const double start = settings.Start2Theta, step = settings.Step2Theta, end = settings.End2Theta;
    // Both ends belong to the grid, hence the added 1: from 5 to 85 in steps of 0.02 there are
    // 4001 points. A step that is not positive yields 0 points, and the test below refuses it, as
    // it does a NaN, before the value is converted to an integer.
    const double points = step > 0 ? std::nearbyint((end - start) / step) + 1 : 0;
    // A range or step that makes no grid (or one beyond any memory) simulates nothing.
    if (!(points >= 2 && points <= kMaxSimulatedPoints)) {
        ShowError(Notify(), ResText(Res::DsmSimulationRangeInvalid));
        return;
    }
    const auto n = static_cast<std::int32_t>(points);
    const double W = settings.HwbParameter;
    const float eta = settings.EtaParameter;
    const double tipToFwhm = d.Options.TIPWIDTHTOFWHM > 0 ? d.Options.TIPWIDTHTOFWHM : 1.0;
    const double H = W / tipToFwhm * 1.6;
    const double maxCounts = settings.MaxCounts;
    const std::int32_t background = settings.BackgroundCounts;
    auto& items = d.SearchParameter.Patterns;

    // One undo step covers all selected patterns. It comes after the grid check, so a refused
    // range does not create one.
    owner_.DoUndoBackUp(ResText(Res::DsmConvertPatternToScan));
    // Without counts the first simulated scan takes the working scan's place.
    bool replaceWorking = !d.HasScanData();
    Hourglass wait(mainWindow_);
    // The list is walked from its end, so the scans arrive in reverse order. With rows 1 and 3
    // selected and no scan data, row 3 becomes the working scan and row 1 is appended behind it.
    for (std::int32_t k = static_cast<std::int32_t>(items.size()) - 1; k >= 0; --k) {
        if (std::find(SelectedRows.begin(), SelectedRows.end(), k + 1) == SelectedRows.end()) continue;
        const TAcceptedPattern& item = items[static_cast<std::size_t>(k)];
        if (!item.Pattern) continue;
        const TReferencePattern& pattern = *item.Pattern;
        TMeasurementParameter scan;
        try {
            // The first scan serves as a template for the fields that are not set below, so Scans
            // must hold an entry even when there are no counts. Its arrays do not fit the new grid
            // and are cleared or filled again.
            CopyMeasurementParameter(d.Scans[0], scan);
            scan.IOBS.assign(static_cast<std::size_t>(n), 0);
        } catch (const std::bad_alloc&) {
            ShowError(Notify(), ResText(Res::DsmNotEnoughMemory));
            return;
        }
        scan.IOBSESD.clear();
        scan.IPREVIEW.clear();
        scan.IRESIDUAL.clear();
        scan.ICALC.clear();
        scan.IBACKGR.clear();
        scan.FILLCOLOR = d.Options.D3FILLCOLOR;
        scan.RAWDATAORG = 3;
        scan.STARTPOSITION = scan.STARTPOSITIONORG = static_cast<float>(start);
        scan.STEP = static_cast<float>(step);
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
        // The end is computed from the number of points and not taken from the settings, so it
        // fits the last count. From 5 to 85.005 in steps of 0.02 there are 4001 points, and the
        // scan ends at 85.
        scan.ENDPOSITION = scan.ENDPOSITIONORG = static_cast<float>(start + step * (n - 1));
        scan.ADDON = 0;
        scan.ANODEMATERIAL = WavelengthToAnodeMaterial(d.Options.RADIATION);
        scan.PRIMMONOCHROM = d.Options.MONOCHROM;
        scan.DATETIME = DateTimeToText(GetClock().Now()).substr(0, 79);
        const bool only = replaceWorking || d.Scans.empty();
        // A scan that stands alone gets the first colour of the wheel, and an appended one gets
        // the colour after that of the last scan.
        scan.MPLINECOLOR = only ? settings.GetWheelColor(0) : NextWheelColor(d.Scans.back().MPLINECOLOR, settings);

        // Peaks are created from one pattern at most, and if the document has none yet. After the
        // first scan is stored, neither replaceWorking nor an empty list can make another one the
        // sole scan.
        const bool makePeaks = !d.HasPeaks() && only;
        // Brings both intensity scales to about the same size: a maximum of 999 becomes 9990 and
        // one of 100 becomes 10000. Such heights keep the rounding in AddLine small.
        const double F = pattern.GetMaxIntensity() > 100 ? 10 : 100;
        TPeakTable& peaks = *d.PeakTable;
        std::vector<std::int64_t> counts(static_cast<std::size_t>(n), 0);
        double largestHeight = 0;
        for (std::int32_t i = 0; i < pattern.GetNoOfLines(); ++i) {
            // Uses the pattern's own line position. Unlike ComputeResidue, it leaves out the
            // displacement of the accepted entry.
            const double t = DToTwoTheta(pattern.GetDValue(i), d.Options.RADIATION);
            if (!(t > start && t < end)) continue;
            const double h = pattern.GetIntensity(i) * F;
            if (makePeaks && peaks.NOOFPEAKS < kMaxPeaks) {
                // The peak table counts from 1, so the number is raised before the entry is
                // written. Once kMaxPeaks is reached, further lines still go into the simulated
                // counts but get no peak.
                const std::int32_t p = ++peaks.NOOFPEAKS;
                peaks.TWOTHETA[p] = static_cast<float>(t);
                peaks.FWHM[p] = static_cast<float>(W);
                peaks.PEAKHEIGHT[p] = static_cast<float>(h);
                peaks.PROFILEETA[p] = eta;
                peaks.SOURCE[p] = 9;
                peaks.INCLUDED[p] = true;
                peaks.ALPHA2[p] = 1;
                peaks.H[p] = peaks.K[p] = peaks.L[p] = 100;
                peaks.TIPWIDTH[p] = static_cast<float>(W / tipToFwhm);
                peaks.AREA[p] = static_cast<float>(h * H);
                largestHeight = std::max(largestHeight, h);
                peaks.PEAKHEIGHTMAX = std::max(peaks.PEAKHEIGHTMAX, static_cast<float>(h));
            }
            // Without a positive width no profile can be drawn, yet the peak above has been
            // recorded.
            if (!(W > 0)) continue;
            AddLine(counts, start, step, t, W, h * H, eta);
            if (!d.Options.MONOCHROM && d.Options.RADIATION > 0) {
                // The second wavelength's line is placed by the same sine relation as in
                // ComputeResidue.
                const double s = std::sin(t / 2 * std::numbers::pi / 180) * d.Options.KALPHA2 / d.Options.RADIATION;
                if (s > -1 && s < 1)
                    AddLine(counts, start, step, 2 * std::asin(s) * 180 / std::numbers::pi, W,
                            h * H * d.Options.KA2KA1RATIO, eta);
            }
        }
        const std::int64_t M = std::max<std::int64_t>(1, *std::max_element(counts.begin(), counts.end()));
        if (makePeaks && peaks.NOOFPEAKS > 0) {
            float areaMax = 0;
            for (std::int32_t p = 1; p <= peaks.NOOFPEAKS; ++p) {
                // The strongest peak is set to maxCounts and the others in proportion: a height of
                // 2500 against a largest of 10000 with maxCounts 5000 becomes 1250. The area is
                // then computed again from the new height, replacing the value stored in the line
                // loop.
                if (largestHeight > 0) peaks.PEAKHEIGHT[p] = static_cast<float>(maxCounts * peaks.PEAKHEIGHT[p] / largestHeight);
                peaks.AREA[p] = peaks.PEAKHEIGHT[p] * 1.6f * peaks.TIPWIDTH[p];
                peaks.PEAKBACKGR[p] = static_cast<float>(background);
                areaMax = std::max(areaMax, peaks.AREA[p]);
            }
            peaks.AREAMAXORG = areaMax;
            // Sorting waits until heights, areas and backgrounds are final, because the loop above
            // goes through the entries by number.
            SortPeakTable(peaks, 1, peaks.NOOFPEAKS);
        }
        for (std::size_t j = 0; j < counts.size(); ++j) {
            // The highest point becomes maxCounts plus the background. With counts[j] = 500, M =
            // 2000, maxCounts 10000 and a background of 100 the result is 2600. The clamp keeps it
            // within 0 and the largest 32-bit value.
            const double v = std::nearbyint(maxCounts * static_cast<double>(counts[j]) / static_cast<double>(M)) + background;
            scan.IOBS[j] = static_cast<std::int32_t>(std::clamp(v, 0.0, 2147483647.0));
        }
        scan.ICALC = scan.IOBS;
        // One background value for each count lets ComputeResidue use this array as its floor.
        scan.IBACKGR.assign(scan.IOBS.size(), background);
        // Needs the finished counts, so it follows the loop that fills them.
        CalculateScanStatistics(scan);
        ResetVisibleRange(scan);
        scan.SCANNAME = pattern.GetReferenceCode() + ".CAF";
        try {
            if (replaceWorking) {
                // The new scan becomes the first one and therefore carries the number of further
                // scans itself. Scans behind it stay, so that number comes from the current size.
                scan.NOOFADDITIONALSCANS = static_cast<std::int32_t>(d.Scans.size()) - 1;
                d.Scans[0] = std::move(scan);
                replaceWorking = false;
            } else {
                d.Scans.push_back(std::move(scan));
                // The number of further scans is kept in the first scan and is updated after the
                // append, when the size already includes the new one.
                d.Scans[0].NOOFADDITIONALSCANS = static_cast<std::int32_t>(d.Scans.size()) - 1;
            }
        } catch (const std::bad_alloc&) {
            ShowError(Notify(), ResText(Res::DsmNotEnoughMemory));
            return;
        }
        owner_.AddProcessLogLine(ResText(Res::DsmConvertPatternToScan) + ";");
    }
    if (d.Scans.size() > 1) {
        d.Rescale3D();
        SwitchView(d, kView2D);
        view_.Graphics().SwitchMainView(kView2D);
    }
    if (searchMatch_) {
        // The driver learns of the new working scan and peaks first, then takes the accepted
        // patterns in again on that basis, and the refresh below asks for scores last.
        searchMatch_->ScanOrPeaksChanged(d.Scans[0]);
        searchMatch_->ReacceptAllAccepted();
    }
    view_.Window().ScansChanged();
    FillSearchMatchLists(false);
    d.Modified = true;
}

}  // namespace qv

// ---- Restriction sets, user patterns and RIR ---------------------------------------------------------------

namespace qv {

bool DocumentMatching::RestrictionsLoad(SubsetUi& Ui, TReferenceDatabase& Database, TColPSRestrictions& Sets) {
    Hourglass wait(mainWindow_);
    struct Finally {
        DocumentMatching& self;
        ~Finally() { self.EndProgress(); }
    } finally{*this};
    StartProgress(ResText(Res::DsmCreatingRestrictions), 100);
    TRestriction restriction(Database, Sets);
    // The callback uses this object's caption and notifier. It belongs to the local restriction
    // object and so goes away with it when the method returns.
    restriction.OnProgress = [this](TRestriction&, std::int32_t, float Percent) {
        Notify().Progress(progressCaption_, static_cast<long>(std::nearbyint(Percent)), 100);
    };
    restriction.Execute(Sets.GetCurrentSet().Name);
    const TRefCodeList codes = restriction.GetResult();
    // No hit is reported to the user and ends the method before an undo step or a log line is
    // made; the guard clears the bar.
    if (codes.empty()) {
        ShowMessage(Notify(), ResText(Res::DsmNoPatternFound));
        return false;
    }
    owner_.AddProcessLogLine(ResText(Res::DsmLoadPatternsByRestrictions) + ";");
    StartProgress(ResText(Res::DsmLoadingPatterns), 100);
    return LoadCodesIntoPatternList(Ui, Database, codes);
}

bool DocumentMatching::AddUserPattern(TReferenceDatabase& Database, TReferencePattern& NewPattern) {
    // Refused before the open mode is switched, so a database with read-only files is left as it
    // was.
    if (Database.HasReadOnlyFiles()) {
        ShowWarning(Notify(), ResText(Res::DsmDatabaseReadOnly));
        return false;
    }
    Hourglass wait(mainWindow_);
    // The database is opened for writing for this one addition. An Exception is caught and shown,
    // so control reaches the call that makes it read-only again, and the method returns false.
    Database.SetOpenReadOnly(false);
    bool added = false;
    try {
        Database.AddUserPattern(NewPattern);
        added = true;
    } catch (const Exception& e) {
        ShowError(Notify(), e.what());
    }
    Database.SetOpenReadOnly(true);
    return added;
}

bool DocumentMatching::CanModifyRIR(const TReferenceDatabase& Database, const TReferencePattern* Pattern) const {
    if (Database.HasReadOnlyFiles()) {
        ShowWarning(Notify(), ResText(Res::DsmDatabaseReadOnly));
        return false;
    }
    // Without a pattern the answer concerns the database alone and is yes once the read-only test
    // has passed.
    return !Pattern || RIRCanBeStored(*Pattern);
}

void DocumentMatching::RIRModified(std::int32_t PatternRow) {
    Document& d = *doc_;
    auto& items = d.SearchParameter.Patterns;
    if (PatternRow < 1 || PatternRow > static_cast<std::int32_t>(items.size())) return;
    const TAcceptedPattern& item = items[static_cast<std::size_t>(PatternRow - 1)];
    if (!item.Pattern) return;
    Hourglass wait(mainWindow_);
    // Zero stands for a pattern without a usable number, and the loop below then leaves both
    // candidate lists alone.
    std::int32_t pdf = 0;
    try {
        pdf = RefCodeToPDFNo(item.Pattern->GetReferenceCode());
    } catch (const Exception&) {
        pdf = 0;  // no reference code: no candidate shares it
    }
    // The candidate of the same pattern keeps its own copy: it takes the new RIR too.
    for (TColCandidate* list : {&d.Candidates, searchMatch_ ? &searchMatch_->Candidates : nullptr}) {
        if (!list || pdf == 0) continue;
        const std::int32_t at = list->IndexOf(pdf);
        // Assign takes over the pattern as a whole and not the RIR by itself. A candidate that has
        // no pattern loaded is left without one.
        if (at >= 0 && list->Items(at).Pattern) list->Items(at).Pattern->Assign(*item.Pattern);
    }
    // The semi-quantitative shares are computed before the lists are refreshed, so the panes show
    // them with the new RIR. Scores and residue are not recalculated here.
    if (searchMatch_) searchMatch_->CalculateSemiQuant();
    view_.Lists().SearchMatchListsChanged();
}

}  // namespace qv

// ---- Text search and range tracking -----------------------------------------------------------------------

namespace qv {

TRefCodeList DocumentMatching::SearchPatternsByText(TReferenceDatabase& Database, TextSearchField Field,
                                                      const std::string& Text, bool WholeStrings) {
    // Runs one text search through the database and returns the reference codes sorted and without
    // duplicates. An Exception is shown to the user and gives an empty list, so the caller cannot
    // tell it from a search without hits by the result.
    StartProgress(ResText(Res::DsmRetrieveByText), 100);
    struct Finally {
        DocumentMatching& self;
        TReferenceDatabase& database;
        bool ownProgress;
        ~Finally() {
            // The callback captures this object, so it must not stay in the database after the
            // search. One that a caller had installed is left in place; whether it was ours is
            // noted when the guard is created, before the callback is set.
            if (ownProgress) database.OnSearchProgress = nullptr;
            self.EndProgress();
        }
    } finally{*this, Database, !Database.OnSearchProgress};
    if (!Database.OnSearchProgress)
        Database.OnSearchProgress = [this](float Percent) {
            Notify().Progress(progressCaption_, static_cast<long>(std::nearbyint(Percent)), 100);
        };
    TRefCodeList codes;
    try {
        using Find = TReferencePattern& (TReferenceDatabase::*)(std::string_view);
        // The search functions share one signature, so a member pointer picks the field and the
        // whole or partial comparison, and one call below serves all cases.
        Find find = nullptr;
        switch (Field) {
        case TextSearchField::CompoundName:
            find = WholeStrings ? &TReferenceDatabase::FindFirstName : &TReferenceDatabase::FindFirstNameSubstring;
            break;
        case TextSearchField::Formula:
            find = WholeStrings ? &TReferenceDatabase::FindFirstFormula : &TReferenceDatabase::FindFirstFormulaSubstring;
            break;
        case TextSearchField::MineralName:
            find = WholeStrings ? &TReferenceDatabase::FindFirstMineralName
                                : &TReferenceDatabase::FindFirstMineralNameSubstring;
            break;
        case TextSearchField::Author:
            find = WholeStrings ? &TReferenceDatabase::FindFirstAuthor : &TReferenceDatabase::FindFirstAuthorSubstring;
            break;
        case TextSearchField::Journal:
            find = WholeStrings ? &TReferenceDatabase::FindFirstJournal : &TReferenceDatabase::FindFirstJournalSubstring;
            break;
        case TextSearchField::Color:
            find = WholeStrings ? &TReferenceDatabase::FindFirstColor : &TReferenceDatabase::FindFirstColorSubstring;
            break;
        }
        codes.push_back((Database.*find)(Text).GetReferenceCode());
        while (Database.FindNext()) codes.push_back(Database.GetCurrentPattern().GetReferenceCode());
    } catch (const Exception& e) {
        // Codes collected before the failure are dropped, so a search that broke off does not pass
        // for a complete one.
        codes.clear();
        ShowError(Notify(), e.what());
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

bool DocumentMatching::TextSearchLoad(SubsetUi& Ui, TReferenceDatabase& Database, TextSearchField Field,
                                        const std::string& Text, bool WholeStrings) {
    Hourglass wait(mainWindow_);
    const TRefCodeList codes = SearchPatternsByText(Database, Field, Text, WholeStrings);
    // An empty result ends here without a message of its own, and before loading makes an undo
    // step.
    if (codes.empty()) return false;
    // The loading reports its progress too; the bar goes when it is done.
    StartProgress(ResText(Res::DsmLoadingPatterns), 100);
    struct Finally {
        DocumentMatching& self;
        ~Finally() { self.EndProgress(); }
    } finally{*this};
    const bool loaded = LoadCodesIntoPatternList(Ui, Database, codes);
    owner_.AddProcessLogLine(ResText(Res::DsmLoadPatternsByText) + ";");
    return loaded;
}

// Tells whether the zoom has moved away from the range last searched, which matters if tracking is
// on and there is something to score. With 10 to 80 recorded and 20 to 40 visible the answer is
// true; after FillSearchMatchLists(true) has recorded 20 to 40 it is false.
bool DocumentMatching::VisibleRangeNeedsSearch() const {
    const Document& d = *doc_;
    if (!d.SearchMatchSwitches.TRACKRANGE || !d.HasScanData()) return false;
    if (!d.HasAcceptedPatterns() && d.Candidates.GetNoOfVisibleCandidates() == 0) return false;
    const TMeasurementParameter& scan = d.Scans[0];
    // Exact comparison is enough here, because the recorded values were assigned from these same
    // fields without any arithmetic.
    return scan.STARTPOSITION != d.TrackedRangeStart || scan.ENDPOSITION != d.TrackedRangeEnd;
}

}  // namespace qv
