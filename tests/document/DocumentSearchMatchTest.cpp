// The document's side of search-match: the residue scan, the interactive run with its undo step,
// the switches, and the commands on candidates and accepted patterns, over the example database
// with our own search-match engine.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../common/UserBatches.h"
#include "../common/WorkContexts.h"
#include "core/UserSettings.h"
#include "DocumentFixture.h"
#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/RefCode.h"
#include "document/FileOpener.h"
#include "document/SearchMatchResidue.h"
#include "document/Workspace.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/PatternListCells.h"
#include "refdb/ReferencePattern.h"
#include "refdb/UserPatterns.h"
#include "refdb/Restrictions.h"
#include "refdb/Subsets.h"
#include "core/SettingsStore.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::MakeScan;
using test::ContextNotifier;
using test::ReportLines;
using test::ReportsPastTheContext;
using test::ScopedContextStop;
using test::TestContextNotifier;

constexpr float kLambda = 1.540598f;

// A flat scan of n points from 20 degrees in steps of 0.02 with counts Level; its lowest count
// (the floor of the residue without background) is 0.
TMeasurementParameter FlatScan(int n, std::int32_t Level) {
    TMeasurementParameter scan = MakeScan("flat", 20.0f, 0.02f, n);
    std::fill(scan.IOBS.begin(), scan.IOBS.end(), Level);
    scan.IMINORG = 0;
    scan.IMAXORG = Level;
    return scan;
}

TOptional CuOptions(bool Monochromatic) {
    TOptional options;
    InitOptional(options, GetUserSettings());
    options.RADIATION = kLambda;
    options.KALPHA2 = 1.544426f;
    options.KA2KA1RATIO = 0.5f;
    options.MONOCHROM = Monochromatic;
    options.TIPWIDTHTOFWHM = 1.0f;
    return options;
}

// An accepted pattern with one line (intensity 100) at each 2-theta of TwoThetas.
TAcceptedPattern LinesAt(const std::vector<double>& TwoThetas, double Scale) {
    TAcceptedPattern item;
    item.Pattern = NewReferencePattern();
    item.Pattern->SetReferenceCode("00-001-0001");
    for (double t : TwoThetas) item.Pattern->AddLine(TwoThetaToD(static_cast<float>(t), kLambda), 100, 1, 0, 0);
    item.ScaleFactor = Scale;
    item.VISIBLE = true;
    return item;
}

std::vector<int> ChangedPoints(const TMeasurementParameter& Scan) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < Scan.IOBS.size(); ++i)
        if (Scan.IRESIDUAL[i] != Scan.IOBS[i]) changed.push_back(static_cast<int>(i));
    return changed;
}

TEST(SearchMatchResidue, LineShapeUsesTheDecimalLogarithmConstants) {
    const double w = 0.2, eta = 0.6f;
    const double centre = 1000 * (eta * 2 / (std::numbers::pi * w) + (1 - eta) * 1.09732401 / (w * std::sqrt(std::numbers::pi)));
    EXPECT_NEAR(ResidueLineValue(30, 30, w, 1000, 0.6f), centre, 1e-6 * centre);
    // Half a width away the Gaussian part falls by exp(-1.204119983 / 4), not by one half.
    const double u = 0.5;
    const double off = 1000 * (eta * 2 / (std::numbers::pi * w * (1 + 4 * u * u)) +
                               (1 - eta) * 1.09732401 / (w * std::sqrt(std::numbers::pi)) * std::exp(-1.204119983 * u * u));
    EXPECT_NEAR(ResidueLineValue(30.1, 30, w, 1000, 0.6f), off, 1e-6 * off);
}

TEST(SearchMatchResidue, SubtractsEachPatternScaledToTheHighestCount) {
    TMeasurementParameter scan = FlatScan(1001, 1000);  // 20 .. 40 degrees
    TSearchParameter list;
    // One line exactly on point 250 (25 degrees): its own maximum, so 1000 * 0.4 comes off there.
    list.Patterns.push_back(LinesAt({25.0}, 0.4));
    ComputeResidue(scan, CuOptions(true), list, 0.1, 0.6f);
    ASSERT_EQ(scan.IRESIDUAL.size(), scan.IOBS.size());
    EXPECT_EQ(scan.IRESIDUAL[250], 600);
    const std::vector<int> changed = ChangedPoints(scan);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), 250 - kResidueHalfWindow);
    EXPECT_LE(changed.back(), 250 + kResidueHalfWindow);
    EXPECT_EQ(scan.IRESIDUAL[249], scan.IRESIDUAL[251]);  // symmetric about the line

    // Without monochromator the Ka2 companion comes off too, at its own position.
    TMeasurementParameter withKa2 = FlatScan(1001, 1000);
    ComputeResidue(withKa2, CuOptions(false), list, 0.1, 0.6f);
    const double ka2 = 2 * std::asin(std::sin(25.0 / 2 * std::numbers::pi / 180) * 1.544426 / kLambda) * 180 / std::numbers::pi;
    const int ka2Point = static_cast<int>(std::nearbyint((ka2 - 20) / 0.02));
    EXPECT_LT(withKa2.IRESIDUAL[ka2Point], scan.IRESIDUAL[ka2Point]);
    EXPECT_LT(withKa2.IRESIDUAL[ka2Point], 1000);
}

TEST(SearchMatchResidue, ALineNearTheStartSpreadsOnlyIntoTheScan) {
    TMeasurementParameter scan = FlatScan(1001, 1000);
    TSearchParameter list;
    list.Patterns.push_back(LinesAt({20.2}, 1.0));  // 10 points from the start
    ComputeResidue(scan, CuOptions(true), list, 0.5, 0.6f);
    const std::vector<int> changed = ChangedPoints(scan);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), 0);
    EXPECT_EQ(changed.back(), 50);
}

TEST(SearchMatchResidue, NeverFallsBelowTheFloor) {
    struct Case {
        const char* name;
        bool background;
        std::vector<double> lines;  // none inside: the profile is zero everywhere
    };
    for (const Case& c : {Case{"background", true, {25.0}}, Case{"lowest count", false, {25.0}},
                          Case{"lines outside, background", true, {10.0, 50.0}}}) {
        SCOPED_TRACE(c.name);
        TMeasurementParameter scan = FlatScan(1001, 1000);
        scan.IOBS[600] = 50;  // below the floor before anything is subtracted
        scan.IMINORG = 300;
        if (c.background) scan.IBACKGR.assign(scan.IOBS.size(), 400);
        TSearchParameter list;
        list.Patterns.push_back(LinesAt(c.lines, 3.0));  // would take 3000 off at the line
        ComputeResidue(scan, CuOptions(true), list, 0.1, 0.6f);
        const std::int32_t floor = c.background ? 400 : 300;
        EXPECT_EQ(*std::min_element(scan.IRESIDUAL.begin(), scan.IRESIDUAL.end()), floor);
        EXPECT_EQ(scan.IRESIDUAL[600], floor);
        if (c.lines.front() < 20) EXPECT_EQ(scan.IRESIDUAL[100], 1000);  // nothing subtracted
        else EXPECT_EQ(scan.IRESIDUAL[250], floor);
    }
}

TEST(SearchMatchResidue, BadWidthsAndEmptyScansAreHarmless) {
    TSearchParameter list;
    list.Patterns.push_back(LinesAt({25.0}, 1.0));
    for (double width : {0.0, -1.0, std::nan("")}) {
        TMeasurementParameter scan = FlatScan(101, 500);
        ComputeResidue(scan, CuOptions(false), list, width, 0.6f);
        EXPECT_EQ(scan.IRESIDUAL, scan.IOBS);
    }
    TMeasurementParameter empty = FlatScan(3, 1);
    empty.IOBS.clear();
    empty.IRESIDUAL = {1, 2, 3};
    ComputeResidue(empty, CuOptions(true), list, 0.1, 0.6f);
    EXPECT_TRUE(empty.IRESIDUAL.empty());
}

// ---- The document with its driver ------------------------------------------------------------------

// What the window does with the search-match dialog it shows: Search and the close go to the
// driver.
struct FakeSearchMatchDialog {
    std::function<void()> search;
    std::function<void(bool)> closed;
};

class CountingView : public test::FakeView {
public:
    void SearchMatchListsChanged() override { ++listFills; }
    void ShowPatternListPage() override { ++patternPages; }
    int listFills = 0;
    int patternPages = 0;
};

class DocumentSearchMatch : public DocumentTest {
protected:
    DocumentSearchMatch() {
        doc_ = MakeController(mainWindow_, chooser_, views_, GetUserSettings(), UserRegistry(), listLayouts_);
    }
    ~DocumentSearchMatch() override { doc_.reset(); }

    // The reference pattern of a mineral of the example database.
    TReferencePattern& Mineral(const std::string& Name) {
        for (std::int32_t r = 1; r <= database_.GetNoOfPatterns(); ++r)
            if (database_.GetPatternByRecord(r).GetMineralName() == Name) return database_.GetPatternByRecord(r);
        throw std::runtime_error("no " + Name);
    }
    // A corundum scan (10-80 degrees) with its strongest lines as peaks, and the driver.
    TSearchMatch& CorundumDocument() {
        Document& d = doc_->Doc();
        d.Options = CuOptions(true);
        TMeasurementParameter scan = FlatScan(3501, 100);
        scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = 80;
        d.Scans[0] = std::move(scan);
        AddPhase(Mineral("Corundum"));
        return doc_->Matching().CreateSearchMatch(database_);
    }
    // "Search-Match...": the window's dialog opens on the driver as the document asks.
    void OpenDialog() {
        doc_->Matching().StartSearchMatch([this](TSearchMatch& sm) {
            sm.Execute();
            dialog_ = &openDialog_;
            openDialog_.search = [&sm] { sm.SearchMatchDialogSearch(); };
            openDialog_.closed = [&sm](bool Accepted) { sm.SearchMatchDialogClosed(Accepted); };
        });
    }
    // The profile and the peaks (intensity 10 or more) of Pattern's lines added to the working
    // scan of 10-80 degrees.
    void AddPhase(const TReferencePattern& Pattern) {
        Document& d = doc_->Doc();
        TMeasurementParameter& scan = d.Scans[0];
        for (std::int32_t i = 0; i < Pattern.GetNoOfLines(); ++i) {
            const double t = DToTwoTheta(Pattern.GetDValue(i), kLambda);
            if (t <= 10.5 || t >= 79.5) continue;
            for (int j = 0; j < 3501; ++j)
                scan.IOBS[static_cast<std::size_t>(j)] +=
                    static_cast<std::int32_t>(std::nearbyint(ResidueLineValue(10 + j * 0.02, t, 0.1, Pattern.GetIntensity(i) * 2.0, 0.6f)));
            if (Pattern.GetIntensity(i) >= 10) {
                const std::int32_t n = ++d.PeakTable->NOOFPEAKS;
                d.PeakTable->TWOTHETA[n] = static_cast<float>(t);
                d.PeakTable->PEAKHEIGHT[n] = Pattern.GetIntensity(i) * 10.0f;
                d.PeakTable->FWHM[n] = 0.1f;
                d.PeakTable->ALPHA2[n] = 1;
                d.PeakTable->INCLUDED[n] = true;
            }
        }
        scan.IMINORG = *std::min_element(scan.IOBS.begin(), scan.IOBS.end());
        scan.IMAXORG = *std::max_element(scan.IOBS.begin(), scan.IOBS.end());
    }
    // Opens the dialog, searches, and closes it with Accept.
    void RunSearch(bool Accept) {
        OpenDialog();
        ASSERT_NE(dialog_, nullptr);
        dialog_->search();
        dialog_->closed(Accept);
    }
    std::int32_t CandidateIndexOf(const std::string& Code) const {
        return doc_->Doc().Candidates.IndexOf(RefCodeToPDFNo(Code));
    }
    std::vector<std::string> AcceptedCodes() const {
        std::vector<std::string> codes;
        for (const auto& item : doc_->Doc().SearchParameter.Patterns) codes.push_back(item.Pattern->GetReferenceCode());
        return codes;
    }
    // The process log holds Line (before its modification stamp).
    bool Logged(const std::string& Line) const {
        const auto& log = doc_->Doc().FileInfo.PROCESSLOG;
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(Line, 0) == 0; });
    }

    // "Database path" as a fresh installation has it (the base fixture points it nowhere).
    static TUserSettings& FreshDatabasePath() {
        for (const UserSettingKey& key : UserSettingKeys())
            if (key.Key == "Database path") key.Read(GetUserSettings(), SettingsStore());
        return GetUserSettings();
    }
    // The workspace as the program makes it at start: its database is the program's own.
    Workspace workspace_{FreshDatabasePath(), UserRegistry()};
    TReferenceDatabase& database_ = workspace_.Database();
    CountingView views_;
    std::unique_ptr<DocumentController> doc_;
    FakeSearchMatchDialog openDialog_;
    FakeSearchMatchDialog* dialog_ = nullptr;
};

TEST_F(DocumentSearchMatch, AcceptedRunIsOneUndoStepHoldingTheDocumentFromBeforeTheDialog) {
    CorundumDocument();
    mainWindow_.statusText = "before";
    OpenDialog();
    EXPECT_TRUE(doc_->Doc().Busy());
    EXPECT_EQ(doc_->Doc().SavedStatusText, "before");
    dialog_->search();
    Document& d = doc_->Doc();
    ASSERT_GT(d.Candidates.GetNoOfVisibleCandidates(), 0);
    EXPECT_GE(CandidateIndexOf(Mineral("Corundum").GetReferenceCode()), 0);
    EXPECT_EQ(d.Views.SecondaryView, svAllInOne);  // "Additional view" 3
    EXPECT_EQ(views_.patternPages, 1);
    EXPECT_FALSE(d.Scans[0].IRESIDUAL.empty());  // visible candidates: the residue is the counts
    EXPECT_EQ(d.Scans[0].IRESIDUAL, d.Scans[0].IOBS);
    EXPECT_FALSE(d.CanUndo());
    dialog_->closed(true);
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.UndoStack[0].Caption, "Search-Match");
    EXPECT_TRUE(Logged("Search-Match;"));
    ASSERT_FALSE(d.FileInfo.PROCESSHISTORY.empty());
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY.back().rfind("Search-Match;", 0), 0u);
    EXPECT_GT(d.Candidates.GetNoOfCandidates(), 0);
    // The snapshot holds the document as it was: no candidates, the views of before the run.
    doc_->ExecuteUndo();
    EXPECT_EQ(doc_->Doc().Candidates.GetNoOfCandidates(), 0);
    EXPECT_NE(doc_->Doc().Views.SecondaryView, svAllInOne);
    const bool statusBack = std::any_of(notifier_.Events().begin(), notifier_.Events().end(), [](const auto& e) {
        return e.kind == RecordingNotifier::Kind::Status && e.text == "Searching in progress...";
    });
    EXPECT_TRUE(statusBack);
}

// Undoing a run whose identification accepted patterns brings back the residue and the matched
// peaks of the document before the run, and redoing it those of after the run: the snapshot of
// the run was taken when the dialog closed, with the figures of the run in it.
TEST_F(DocumentSearchMatch, UndoAndRedoOfAnIdentifyingRunRefreshResidueAndMatchedPeaks) {
    {
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = "Identify";
        set->Identify = true;
        auto sets = TColPSSearchMatch::Create(UserRegistry());
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->LastUsed = "Identify";  // the set the dialog shows and searches with
        sets->Save(UserRegistry());
    }
    CorundumDocument();
    Document& d = doc_->Doc();
    // Undo and redo replace the scans: each look goes to the working scan of the moment.
    const auto scan = [&]() -> const TMeasurementParameter& { return d.Scans[0]; };
    const auto top = static_cast<std::size_t>(std::max_element(scan().IOBS.begin(), scan().IOBS.end()) - scan().IOBS.begin());
    const auto matchedPeaks = [&] {
        int n = 0;
        for (std::int32_t p = 1; p <= d.PeakTable->NOOFPEAKS; ++p) n += d.PeakTable->MATCHED[p] ? 1 : 0;
        return n;
    };
    ASSERT_EQ(matchedPeaks(), 0);
    RunSearch(true);
    ASSERT_EQ(AcceptedCodes(), std::vector<std::string>{Mineral("Corundum").GetReferenceCode()});
    const int matchedAfterRun = matchedPeaks();
    ASSERT_GT(matchedAfterRun, 0);
    ASSERT_EQ(scan().IRESIDUAL.size(), scan().IOBS.size());
    ASSERT_LT(scan().IRESIDUAL[top], scan().IOBS[top]);

    doc_->ExecuteUndo();
    EXPECT_TRUE(d.SearchParameter.Patterns.empty());
    EXPECT_EQ(matchedPeaks(), 0);
    EXPECT_TRUE(scan().IRESIDUAL.empty() || scan().IRESIDUAL == scan().IOBS);

    doc_->ExecuteRedo();
    ASSERT_EQ(d.SearchParameter.Patterns.size(), 1u);
    EXPECT_EQ(matchedPeaks(), matchedAfterRun);
    ASSERT_EQ(scan().IRESIDUAL.size(), scan().IOBS.size());
    EXPECT_LT(scan().IRESIDUAL[top], scan().IOBS[top]);
}

// Two searches in one dialog: the undo step of OK holds the views from before the dialog, not those
// the first search switched to.
TEST_F(DocumentSearchMatch, TheUndoStepOfSeveralSearchesHoldsTheViewsFromBeforeTheDialog) {
    CorundumDocument();
    const ViewModes before = doc_->Doc().Views;
    ASSERT_NE(before.SecondaryView, svAllInOne);
    OpenDialog();
    dialog_->search();
    dialog_->search();
    dialog_->closed(true);
    EXPECT_EQ(doc_->Doc().Views.SecondaryView, svAllInOne);
    doc_->ExecuteUndo();
    EXPECT_EQ(doc_->Doc().Views.SecondaryView, before.SecondaryView);
    EXPECT_EQ(doc_->Doc().Views.MainView, before.MainView);
}

// A search that fails on a damaged database leaves no progress standing beside the open dialog.
TEST_F(DocumentSearchMatch, AFailedSearchEndsItsProgress) {
    TSearchMatch& sm = CorundumDocument();
    const std::string damagedFolder = Path("damaged/");
    std::filesystem::copy(database_.GetDatabaseName(), damagedFolder);
    std::filesystem::resize_file(damagedFolder + "ReferenceDatabase.PDB", 5000);
    TReferenceDatabase damaged;
    damaged.SetDatabaseName(damagedFolder);
    sm.Database = &damaged;
    OpenDialog();
    ASSERT_NE(dialog_, nullptr);
    EXPECT_THROW(dialog_->search(), ESearchMatch);
    std::vector<RecordingNotifier::Event> progress;
    for (const auto& e : notifier_.Events())
        if (e.kind == RecordingNotifier::Kind::Progress) progress.push_back(e);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(),
                            [](const auto& e) { return e.text == "Searching in progress..."; }));
    EXPECT_EQ(progress.back().text, "");
    EXPECT_EQ(progress.back().maximum, 0);
    dialog_->closed(false);
    sm.Database = &database_;
}

// The first step has no measure: its text stays in the status bar until the next step's.
TEST_F(DocumentSearchMatch, TheInitialisingStepShowsItsText) {
    CorundumDocument();
    RunSearch(false);
    const auto& events = notifier_.Events();
    const auto initialising = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == RecordingNotifier::Kind::Status && e.text == "Initializing search-match...";
    });
    ASSERT_NE(initialising, events.end());
    const auto next = std::find_if(initialising + 1, events.end(), [](const auto& e) {
        return e.kind == RecordingNotifier::Kind::Status || e.kind == RecordingNotifier::Kind::Progress;
    });
    ASSERT_NE(next, events.end());
    EXPECT_NE(next->text, "");  // not taken away by an ended progress
}

TEST_F(DocumentSearchMatch, CancelledRunChangesNothingAndAddsNoUndoStep) {
    CorundumDocument();
    const ViewModes before = doc_->Doc().Views;
    ASSERT_NE(before.SecondaryView, svAllInOne);
    RunSearch(false);
    const Document& d = doc_->Doc();
    EXPECT_EQ(d.Views.MainView, before.MainView);
    EXPECT_EQ(d.Views.SecondaryView, before.SecondaryView);  // the graph the run switched comes back
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), 0);
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(Logged("Search-Match;"));
    EXPECT_TRUE(d.Scans[0].IRESIDUAL.empty());  // nothing accepted, no candidate
}

// Escape in the middle of a search (during its progress) stops it: the candidates and accepted
// patterns are those of before the search, the dialog stays open, and the next search runs in full.
TEST_F(DocumentSearchMatch, AStoppedSearchLeavesTheDocumentAsItWas) {
    CorundumDocument();
    Document& d = doc_->Doc();
    d.Modified = false;
    OpenDialog();
    ASSERT_NE(dialog_, nullptr);
    notifier_.SetCancelRequested(true, 1);
    dialog_->search();  // the first search: nothing before it
    notifier_.SetCancelRequested(false);
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), 0);
    EXPECT_TRUE(d.SearchParameter.Patterns.empty());
    EXPECT_EQ(doc_->SearchMatch()->Candidates.GetNoOfCandidates(), 0);

    dialog_->search();
    const std::int32_t found = d.Candidates.GetNoOfCandidates();
    ASSERT_GT(found, 0);
    const std::vector<std::string> accepted = AcceptedCodes();
    notifier_.Clear();
    notifier_.SetCancelRequested(true, 2);
    dialog_->search();  // a second search, stopped
    notifier_.SetCancelRequested(false);
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), found);
    EXPECT_EQ(doc_->SearchMatch()->Candidates.GetNoOfCandidates(), found);
    EXPECT_EQ(AcceptedCodes(), accepted);
    const auto& events = notifier_.Events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) {
        return e.kind == RecordingNotifier::Kind::Info && e.text == "Cancelled; the document is unchanged.";
    }));
    const auto lastProgress = std::find_if(events.rbegin(), events.rend(),
                                           [](const auto& e) { return e.kind == RecordingNotifier::Kind::Progress; });
    ASSERT_NE(lastProgress, events.rend());
    EXPECT_EQ(lastProgress->maximum, 0) << "no progress left standing";

    dialog_->closed(false);
    EXPECT_FALSE(d.Busy());
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), 0);
}

// What a search-match run through the document reports reaches the document's context: each
// step's status and progress, the end of the progress, the status from before the dialog when it
// closes, a recalculation's status and the one it puts back; the user stops a search through the
// context alone.
TEST_F(DocumentSearchMatch, EverythingARunReportsGoesThroughTheDocumentsContext) {
    CorundumDocument();
    ContextNotifier& context = TestContextNotifier();
    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    mainWindow_.statusText = "Ready";
    context.Clear();
    notifier_.Clear();
    RunSearch(true);
    std::vector<std::string> seen = ReportLines(context.Seen());
    EXPECT_TRUE(has(seen, "Status: Initializing search-match...")) << ::testing::PrintToString(seen);
    EXPECT_TRUE(has(seen, "Status: Searching in progress...")) << ::testing::PrintToString(seen);
    EXPECT_TRUE(has(seen, "Progress: Searching in progress... 0/100")) << ::testing::PrintToString(seen);
    EXPECT_TRUE(has(seen, "Progress:  0/0")) << ::testing::PrintToString(seen);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Status: Ready");
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));

    mainWindow_.statusText = "ready again";
    context.Clear();
    notifier_.Clear();
    doc_->Matching().ToggleDataSource();
    seen = ReportLines(context.Seen());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().rfind("Status: Recalculating", 0), 0u) << seen.front();
    EXPECT_EQ(seen.back(), "Status: ready again");
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));

    Document& d = doc_->Doc();
    const std::int32_t found = d.Candidates.GetNoOfCandidates();
    ASSERT_GT(found, 0);
    OpenDialog();
    ASSERT_NE(dialog_, nullptr);
    context.Clear();
    notifier_.Clear();
    {
        const ScopedContextStop stop;
        EXPECT_NO_THROW(dialog_->search());
    }
    EXPECT_TRUE(has(ReportLines(context.Seen()), "Info: Cancelled; the document is unchanged."))
        << ::testing::PrintToString(ReportLines(context.Seen()));
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
    dialog_->closed(false);
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), found);
}

// A dialog that cannot open leaves the document free; a busy document opens none.
TEST_F(DocumentSearchMatch, TheDocumentIsBusyExactlyWhileItsDialogIsOpen) {
    CorundumDocument();
    EXPECT_THROW(doc_->Matching().StartSearchMatch([](TSearchMatch&) { throw DataError("no dialog"); }), DataError);
    EXPECT_FALSE(doc_->Doc().Busy());
    OpenDialog();
    ASSERT_NE(dialog_, nullptr);
    EXPECT_TRUE(doc_->Doc().Busy());
    int shown = 0;
    doc_->Matching().StartSearchMatch([&](TSearchMatch&) { ++shown; });
    EXPECT_EQ(shown, 0);
    dialog_->closed(false);
    EXPECT_FALSE(doc_->Doc().Busy());
}

TEST_F(DocumentSearchMatch, StartRefusesAScanWithMismatchedArraysBeforeAnythingChanges) {
    CorundumDocument();
    doc_->Doc().Scans[0].IOBSESD = {1, 2};
    try {
        OpenDialog();
        FAIL();
    } catch (const AssertionFailure& e) {  // a defect of the scan's arrays, for the error handler
        EXPECT_EQ(e.text(), "StartSearchMatch: Length MP[0].Iobs <> Length MP[0].IobsESD");
    }
    EXPECT_FALSE(doc_->Doc().Busy());
    EXPECT_EQ(dialog_, nullptr);
}

TEST_F(DocumentSearchMatch, AcceptingAndUnacceptingMoveTheCandidateBetweenTheLists) {
    CorundumDocument();
    RunSearch(true);
    Document& d = doc_->Doc();
    const std::string corundum = Mineral("Corundum").GetReferenceCode();
    const std::int32_t before = d.Candidates.GetNoOfVisibleCandidates();
    doc_->Matching().AcceptCandidate(CandidateIndexOf(corundum));
    ASSERT_EQ(AcceptedCodes(), std::vector<std::string>{corundum});
    EXPECT_EQ(d.UndoStack[0].Caption, "Accept Candidate");
    EXPECT_TRUE(Logged("Accept Candidate;"));
    // The residue has the corundum profile taken off, at least at its strongest line.
    const TMeasurementParameter& scan = d.Scans[0];
    ASSERT_EQ(scan.IRESIDUAL.size(), scan.IOBS.size());
    EXPECT_GT(d.SearchParameter.Patterns[0].ScaleFactor, 0);
    const auto top = std::max_element(scan.IOBS.begin(), scan.IOBS.end()) - scan.IOBS.begin();
    EXPECT_LT(scan.IRESIDUAL[static_cast<std::size_t>(top)], scan.IOBS[static_cast<std::size_t>(top)]);
    EXPECT_LE(d.Candidates.GetNoOfVisibleCandidates(), before);

    // Only a pattern that came from the candidates goes back by dragging.
    EXPECT_TRUE(doc_->Matching().CanUnacceptByDrag(1));
    TAcceptedPattern byCode;
    byCode.Pattern = NewReferencePattern();
    byCode.Pattern->Assign(Mineral("Quartz"));
    byCode.VISIBLE = true;
    if (CandidateIndexOf(Mineral("Quartz").GetReferenceCode()) < 0) {
        d.SearchParameter.Patterns.push_back(std::move(byCode));
        EXPECT_FALSE(doc_->Matching().CanUnacceptByDrag(2));
        doc_->Matching().UnacceptPattern(2);  // refused
        EXPECT_EQ(d.SearchParameter.Patterns.size(), 2u);
        d.SearchParameter.Patterns.pop_back();
    }
    EXPECT_FALSE(doc_->Matching().CanUnacceptByDrag(0));
    EXPECT_FALSE(doc_->Matching().CanUnacceptByDrag(5));
    doc_->Matching().UnacceptPattern(1);
    EXPECT_TRUE(AcceptedCodes().empty());
    EXPECT_EQ(d.UndoStack[0].Caption, "Unaccept Pattern");
    doc_->ExecuteUndo();
    EXPECT_EQ(AcceptedCodes(), std::vector<std::string>{corundum});
}

TEST_F(DocumentSearchMatch, ATypedScaleFactorOutlivesTheNextRefreshAndItsResidueUsesIt) {
    CorundumDocument();
    RunSearch(true);
    Document& d = doc_->Doc();
    doc_->Matching().AcceptCandidate(CandidateIndexOf(Mineral("Corundum").GetReferenceCode()));
    ASSERT_EQ(d.SearchParameter.Patterns.size(), 1u);
    const double engine = d.SearchParameter.Patterns[0].ScaleFactor;
    ASSERT_GT(engine, 0);
    const std::vector<std::int32_t> engineResidue = d.Scans[0].IRESIDUAL;
    const double typed = engine / 2;
    doc_->Matching().SetSelectedPatternScaleFactor(1, typed);
    for (int refresh = 0; refresh < 2; ++refresh) {
        doc_->Matching().FillSearchMatchLists(refresh == 1);
        EXPECT_EQ(d.SearchParameter.Patterns[0].ScaleFactor, typed);
    }
    // Half the profile comes off: more counts are left than with the engine's factor.
    const TMeasurementParameter& scan = d.Scans[0];
    const auto top = static_cast<std::size_t>(std::max_element(scan.IOBS.begin(), scan.IOBS.end()) - scan.IOBS.begin());
    EXPECT_GT(scan.IRESIDUAL[top], engineResidue[top]);
}

// A factor that is negative or no number never reaches the pattern.
TEST_F(DocumentSearchMatch, ANegativeOrNonNumberScaleFactorIsRefused) {
    CorundumDocument();
    RunSearch(true);
    Document& d = doc_->Doc();
    doc_->Matching().AcceptCandidate(CandidateIndexOf(Mineral("Corundum").GetReferenceCode()));
    ASSERT_EQ(d.SearchParameter.Patterns.size(), 1u);
    const double engine = d.SearchParameter.Patterns[0].ScaleFactor;
    for (double refused : {-5.0, -1e-9, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(refused);
        doc_->Matching().SetSelectedPatternScaleFactor(1, refused);
        EXPECT_EQ(d.SearchParameter.Patterns[0].ScaleFactor, engine);
        EXPECT_FALSE(d.SearchParameter.Patterns[0].UserScaleFactor);
    }
    doc_->Matching().SetSelectedPatternScaleFactor(1, 0);
    EXPECT_EQ(d.SearchParameter.Patterns[0].ScaleFactor, 0);
}

// The document file keeps no typed scale factor; undo and redo bring it back all the same, and
// the refresh after the step scores the pattern without replacing it.
TEST_F(DocumentSearchMatch, UndoAndRedoKeepATypedScaleFactor) {
    CorundumDocument();
    AddPhase(Mineral("Fluorite"));  // a candidate stays beside the accepted pattern
    RunSearch(true);
    Document& d = doc_->Doc();
    doc_->Matching().AcceptCandidate(CandidateIndexOf(Mineral("Corundum").GetReferenceCode()));
    ASSERT_EQ(d.SearchParameter.Patterns.size(), 1u);
    const double typed = d.SearchParameter.Patterns[0].ScaleFactor / 3;
    ASSERT_GT(typed, 0);
    doc_->Matching().SetSelectedPatternScaleFactor(1, typed);
    ASSERT_GT(d.Candidates.GetNoOfCandidates(), 0);
    doc_->Matching().RemoveAllCandidates();  // one undo step taken while the factor is typed
    ASSERT_EQ(d.Candidates.GetNoOfCandidates(), 0);

    auto expectTyped = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(d.SearchParameter.Patterns.size(), 1u);
        EXPECT_EQ(d.SearchParameter.Patterns[0].ScaleFactor, typed);
        EXPECT_TRUE(d.SearchParameter.Patterns[0].UserScaleFactor);
        // A later refresh keeps it too: the flag came back with the factor.
        doc_->Matching().FillSearchMatchLists(true);
        EXPECT_EQ(d.SearchParameter.Patterns[0].ScaleFactor, typed);
    };
    doc_->ExecuteUndo();
    EXPECT_GT(d.Candidates.GetNoOfCandidates(), 0);
    expectTyped("undo");
    doc_->ExecuteRedo();
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), 0);
    expectTyped("redo");
}

TEST_F(DocumentSearchMatch, AWavelengthChangeInTheDocumentSettingsScoresTheCandidatesAnew) {
    CorundumDocument();
    RunSearch(true);
    Document& d = doc_->Doc();
    const std::string corundum = Mineral("Corundum").GetReferenceCode();
    ASSERT_GE(CandidateIndexOf(corundum), 0);
    const double before = d.Candidates.Items(CandidateIndexOf(corundum)).Score;
    ASSERT_GT(before, 0);
    d.Modified = false;
    // Cobalt: the corundum lines no longer fall on the peaks measured with copper.
    TOptional cobalt = d.Options;
    cobalt.RADIATION = 1.788965f;
    cobalt.KALPHA2 = 1.792850f;
    const int fills = views_.listFills;
    doc_->ApplyDocumentSettings(cobalt, true);
    EXPECT_TRUE(d.Modified);
    EXPECT_FLOAT_EQ(d.Options.RADIATION, 1.788965f);
    EXPECT_GT(views_.listFills, fills);
    const std::int32_t index = CandidateIndexOf(corundum);
    ASSERT_GE(index, 0);
    EXPECT_LT(d.Candidates.Items(index).Score, before);
    // Going back to copper gives the first score again.
    doc_->ApplyDocumentSettings(CuOptions(true), true);
    EXPECT_NEAR(d.Candidates.Items(CandidateIndexOf(corundum)).Score, before, 1e-9);
}

TEST_F(DocumentSearchMatch, DoubleClickAcceptsOnlyWhenShowPatternIsOff) {
    CorundumDocument();
    RunSearch(true);
    const std::int32_t index = CandidateIndexOf(Mineral("Corundum").GetReferenceCode());
    GetUserSettings().SearchMatchShowPattern = true;
    EXPECT_TRUE(doc_->Matching().CandidateDoubleClicked(index));
    EXPECT_TRUE(AcceptedCodes().empty());
    GetUserSettings().SearchMatchShowPattern = false;
    const std::string undoBefore = doc_->Doc().UndoStack[0].Caption;
    EXPECT_FALSE(doc_->Matching().CandidateDoubleClicked(index));
    EXPECT_EQ(AcceptedCodes().size(), 1u);
    EXPECT_EQ(doc_->Doc().UndoStack[0].Caption, "Accept Candidate");
    EXPECT_EQ(doc_->Doc().UndoStack[1].Caption, undoBefore);
}

TEST_F(DocumentSearchMatch, HideUnhideAndRemoveAllCandidates) {
    CorundumDocument();
    RunSearch(true);
    Document& d = doc_->Doc();
    const std::int32_t total = d.Candidates.GetNoOfCandidates();
    // Hide every candidate, one at a time, always through the pane's first row.
    while (d.Candidates.GetNoOfVisibleCandidates() > 0) {
        const std::int32_t visible = d.Candidates.GetNoOfVisibleCandidates();
        doc_->Matching().HideCandidate(d.Candidates.VisibleToListIndex(0));
        ASSERT_EQ(d.Candidates.GetNoOfVisibleCandidates(), visible - 1);
    }
    EXPECT_TRUE(Logged("Hide candidate;"));
    EXPECT_TRUE(d.Scans[0].IRESIDUAL.empty());  // no visible candidate, nothing accepted
    const std::string undo = d.UndoStack[0].Caption;
    doc_->Matching().HideCandidate(0);  // already hidden: nothing but the refresh
    doc_->Matching().UnhideAllCandidates();
    EXPECT_EQ(d.Candidates.GetNoOfVisibleCandidates(), total);
    EXPECT_EQ(d.UndoStack[0].Caption, undo);  // neither is an undo step
    // Accepting still finds the candidate in the driver after hiding and unhiding.
    doc_->Matching().AcceptCandidate(d.Candidates.VisibleToListIndex(0));
    EXPECT_EQ(AcceptedCodes().size(), 1u);
    doc_->Matching().RemoveAllCandidates();
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(doc_->SearchMatch()->Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(d.UndoStack[0].Caption, "Remove All Candidates");
    doc_->ExecuteUndo();
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), total);
    // The driver took the candidates back too: the next refresh keeps them, and they accept.
    doc_->Matching().FillSearchMatchLists(false);
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), total);
    const std::string accepted = AcceptedCodes().at(0);
    doc_->Matching().UnacceptPattern(1);
    ASSERT_TRUE(AcceptedCodes().empty());
    doc_->Matching().AcceptCandidate(CandidateIndexOf(accepted));
    EXPECT_EQ(AcceptedCodes(), std::vector<std::string>{accepted});
}

TEST_F(DocumentSearchMatch, DataSourcePeakListWithoutPeaksBecomesProfile) {
    CorundumDocument();
    Document& d = doc_->Doc();
    doc_->Matching().SetDataSource(1);
    EXPECT_EQ(doc_->Matching().GetDataSource(), 1);
    doc_->Matching().ToggleDataSource();  // 1 -> 0
    EXPECT_EQ(doc_->Matching().GetDataSource(), 0);
    d.PeakTable->NOOFPEAKS = 0;
    doc_->Matching().SetDataSource(1);
    EXPECT_EQ(doc_->Matching().GetDataSource(), 0);
    const bool match = doc_->Matching().GetMatchIntensity();
    doc_->Matching().ToggleMatchIntensity();
    EXPECT_NE(doc_->Matching().GetMatchIntensity(), match);
    // The status text is back after the recalculation.
    mainWindow_.statusText = "ready";
    notifier_.Clear();
    doc_->Matching().ToggleDataSource();
    ASSERT_FALSE(notifier_.Events().empty());
    const auto& last = notifier_.Events().back();
    EXPECT_EQ(last.kind, RecordingNotifier::Kind::Status);
    EXPECT_EQ(last.text, "ready");
}

TEST_F(DocumentSearchMatch, RemovingSelectedPatternsRemovesExactlyThoseRows) {
    CorundumDocument();
    Document& d = doc_->Doc();
    std::vector<std::string> codes;
    for (std::int32_t r = 1; r <= 5; ++r) {
        TAcceptedPattern item;
        item.Pattern = NewReferencePattern();
        item.Pattern->Assign(database_.GetPatternByRecord(r));
        item.VISIBLE = true;
        codes.push_back(item.Pattern->GetReferenceCode());
        d.SearchParameter.Patterns.push_back(std::move(item));
    }
    doc_->Matching().SearchMatchDocumentChanged();
    doc_->Matching().RemoveSelectedPatterns({2, 3});
    EXPECT_EQ(AcceptedCodes(), (std::vector<std::string>{codes[0], codes[3], codes[4]}));
    EXPECT_EQ(d.UndoStack[0].Caption, "Remove Pattern");
    EXPECT_TRUE(Logged("Remove Pattern;"));
    doc_->Matching().ToggleVisiblePatterns({1, 3});
    EXPECT_FALSE(d.SearchParameter.Patterns[0].VISIBLE);
    EXPECT_TRUE(d.SearchParameter.Patterns[1].VISIBLE);
    EXPECT_FALSE(d.SearchParameter.Patterns[2].VISIBLE);
    doc_->Matching().RemoveAllPatterns();
    EXPECT_TRUE(AcceptedCodes().empty());
    EXPECT_TRUE(Logged("Remove All Patterns;"));
    // On an empty list: an undo step, no further log line.
    const auto logged = d.FileInfo.PROCESSLOG.size();
    doc_->Matching().RemoveAllPatterns();
    EXPECT_EQ(d.UndoStack[0].Caption, "Remove All Patterns");
    EXPECT_EQ(d.UndoStack[1].Caption, "Remove All Patterns");
    EXPECT_EQ(d.FileInfo.PROCESSLOG.size(), logged);
}

TEST_F(DocumentSearchMatch, SelectedPatternControls) {
    Document& d = doc_->Doc();
    EXPECT_EQ(doc_->Matching().SelectedPatternControls(1).Label, "Ref. Pattern: None");
    for (int i = 0; i < 21; ++i) {
        TAcceptedPattern item = LinesAt({30}, 0.25);
        item.LINECOLOR = i;
        d.SearchParameter.Patterns.push_back(std::move(item));
    }
    // No counts: the scale factor cannot be edited.
    EXPECT_FALSE(doc_->Matching().SelectedPatternControls(1).ScaleEnabled);
    d.Scans[0] = FlatScan(11, 5);
    const auto first = doc_->Matching().SelectedPatternControls(1);
    EXPECT_TRUE(first.ColorEnabled && first.ScaleEnabled);
    EXPECT_EQ(first.Scale, 0.25);
    EXPECT_EQ(first.Label, "Ref. Pattern: 00-001-0001");
    const auto last = doc_->Matching().SelectedPatternControls(21);
    EXPECT_TRUE(last.ColorEnabled);
    EXPECT_EQ(last.Color, 20);
    EXPECT_FALSE(last.ScaleEnabled);
    // A new scale factor is drawn at once; the residue follows at the next refresh.
    doc_->Matching().SetSelectedPatternScaleFactor(2, 0.75);
    EXPECT_EQ(d.SearchParameter.Patterns[1].ScaleFactor, 0.75);
    EXPECT_TRUE(d.Modified);
}

// The subset routines' windows: every combine question answered with Answer (nullopt: Cancel).
// New document windows with a search-match driver over the test's database, as the main window
// makes them.
class DriverWindowHost : public OpenFileHost {
public:
    DriverWindowHost(MainWindowServices& Main, DocumentFileChooser& Chooser, TReferenceDatabase& Database)
        : main_(Main), chooser_(Chooser), database_(Database) {}
    TGridSettingsContainer listLayouts_{UserRegistry()};
    DocumentController* NewDocumentWindow() override {
        windows.push_back(MakeController(main_, chooser_, view_, GetUserSettings(), UserRegistry(), listLayouts_));
        windows.back()->Matching().CreateSearchMatch(database_);
        return windows.back().get();
    }
    std::vector<std::unique_ptr<DocumentController>> windows;

private:
    MainWindowServices& main_;
    DocumentFileChooser& chooser_;
    TReferenceDatabase& database_;
    CountingView view_;
};

// The file keeps only the codes of the candidates and accepted patterns; opened again, they show
// the figures they had when the document was saved.
TEST_F(DocumentSearchMatch, ASearchedDocumentReopensWithItsFigures) {
    CorundumDocument();
    AddPhase(Mineral("Fluorite"));  // a second phase: a candidate stays beside the accepted one
    RunSearch(true);
    doc_->Matching().AcceptCandidate(CandidateIndexOf(Mineral("Fluorite").GetReferenceCode()));
    const Document& saved = doc_->Doc();
    ASSERT_GT(saved.Candidates.GetNoOfCandidates(), 1);
    ASSERT_EQ(saved.SearchParameter.Patterns.size(), 1u);
    ASSERT_GT(saved.SearchParameter.Patterns[0].Score, 0);
    chooser_.saveAs.push_back(SaveAsChoice{Out("searched.CAF"), 1});
    ASSERT_TRUE(doc_->SaveAs());

    ScopedReferenceDatabase main(database_);  // the reader resolves the codes in the main database
    DriverWindowHost host(mainWindow_, chooser_, database_);
    FileOpener opener(host, MainDatabaseReferences(), test::ProgramContext());
    opener.OpenFile(Out("searched.CAF"), OpenMode::NewWindow);
    ASSERT_EQ(opener.StagedStatus, 0);
    ASSERT_EQ(host.windows.size(), 1u);
    const Document& opened = host.windows[0]->Doc();

    ASSERT_EQ(opened.Candidates.GetNoOfCandidates(), saved.Candidates.GetNoOfCandidates());
    bool scored = false;
    for (std::int32_t i = 0; i < saved.Candidates.GetNoOfCandidates(); ++i) {
        const TCandidate& was = saved.Candidates.Items(i);
        SCOPED_TRACE(was.PDFNumber);
        const std::int32_t k = opened.Candidates.IndexOf(was.PDFNumber);
        ASSERT_GE(k, 0);
        const TCandidate& is = opened.Candidates.Items(k);
        EXPECT_NEAR(is.Score, was.Score, 1e-6);
        EXPECT_NEAR(is.ScalingFactor, was.ScalingFactor, 1e-6 * std::max(1.0, was.ScalingFactor));
        EXPECT_NEAR(is.PeakShift, was.PeakShift, 1e-6);
        EXPECT_EQ(is.TotalPeaks, was.TotalPeaks);
        EXPECT_EQ(is.MatchedPeaks, was.MatchedPeaks);
        EXPECT_EQ(is.NewMatchedPeaks, was.NewMatchedPeaks);
        EXPECT_EQ(is.StrongUnmatchedPeaks, was.StrongUnmatchedPeaks);
        scored = scored || was.Score > 0;
    }
    EXPECT_TRUE(scored);
    // The list shows the candidates in score order, as it did.
    for (std::int32_t i = 0; i < saved.Candidates.GetNoOfCandidates(); ++i)
        EXPECT_EQ(opened.Candidates.Items(i).PDFNumber, saved.Candidates.Items(i).PDFNumber);

    ASSERT_EQ(opened.SearchParameter.Patterns.size(), 1u);
    const TAcceptedPattern& was = saved.SearchParameter.Patterns[0];
    const TAcceptedPattern& is = opened.SearchParameter.Patterns[0];
    EXPECT_NEAR(is.Score, was.Score, 1e-6);
    EXPECT_NEAR(is.ScaleFactor, was.ScaleFactor, 1e-6 * std::max(1.0, was.ScaleFactor));
    EXPECT_EQ(is.TotalLines, was.TotalLines);
    EXPECT_EQ(is.MatchedLines, was.MatchedLines);
    EXPECT_EQ(is.SemiQuant, was.SemiQuant);
    EXPECT_FALSE(opened.Modified);
}

// A profile fit moves the peaks: the scores and scale factors of the accepted patterns shown
// after it are those the document gives when it is saved and opened again.
TEST_F(DocumentSearchMatch, AFittedDocumentShowsTheScoresItReopensWith) {
    CorundumDocument();
    AddPhase(Mineral("Fluorite"));
    RunSearch(true);
    for (const char* mineral : {"Corundum", "Fluorite"}) {
        const std::int32_t k = CandidateIndexOf(Mineral(mineral).GetReferenceCode());
        ASSERT_GE(k, 0) << mineral;
        doc_->Matching().AcceptCandidate(k);
    }
    Document& d = doc_->Doc();
    ASSERT_EQ(d.SearchParameter.Patterns.size(), 2u);
    // Start peaks a peak search could have given: a little off, as the fit finds them.
    TPeakTable& peaks = *d.PeakTable;
    for (std::int32_t i = 1; i <= peaks.NOOFPEAKS; ++i) {
        peaks.SOURCE[i] = kPeakOriginPeakSearch;
        peaks.TWOTHETA[i] += 0.03f;
        peaks.FWHM[i] = 0.2f;
        peaks.AREA[i] = peaks.PEAKHEIGHT[i] * 0.05f;
    }
    doc_->Matching().FillSearchMatchLists(false);
    const auto figures = [](const Document& doc) {
        std::vector<std::pair<double, double>> f;
        for (const TAcceptedPattern& item : doc.SearchParameter.Patterns) f.emplace_back(item.Score, item.ScaleFactor);
        return f;
    };
    const auto before = figures(d);
    TMeasurementParameter& scan = d.Scans[0];  // the fitted range: 30 to 40 degrees
    scan.ADDON = 1000;
    scan.NOOFDATAPOINTS = 501;
    scan.STARTPOSITION = 30;
    scan.ENDPOSITION = 40;
    doc_->Toolbox().ToggleProfileFitting();
    for (int turn = 0; turn < 100 && doc_->RunQueuedCalls(); ++turn) {}
    ASSERT_FALSE(d.Busy());
    ASSERT_TRUE(notifier_.MessageTexts().empty()) << notifier_.MessageTexts().front();
    ASSERT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u);
    const auto shown = figures(d);
    chooser_.saveAs.push_back(SaveAsChoice{Out("fitted.CAF"), 1});
    ASSERT_TRUE(doc_->SaveAs());

    ScopedReferenceDatabase main(database_);
    DriverWindowHost host(mainWindow_, chooser_, database_);
    FileOpener opener(host, MainDatabaseReferences(), test::ProgramContext());
    opener.OpenFile(Out("fitted.CAF"), OpenMode::NewWindow);
    ASSERT_EQ(opener.StagedStatus, 0);
    ASSERT_EQ(host.windows.size(), 1u);
    const auto reopened = figures(host.windows[0]->Doc());
    ASSERT_EQ(reopened.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shown[i].first, reopened[i].first, 1e-6);
        EXPECT_NEAR(shown[i].second, reopened[i].second, 1e-6 * std::max(1.0, reopened[i].second));
    }
    EXPECT_NE(reopened, before) << "the fitted peaks score otherwise than the start peaks";
}

// A scale factor typed for an accepted pattern is saved with the document: opened again, the
// pattern has it, and the refresh of the lists does not replace it with the engine's.
TEST_F(DocumentSearchMatch, ATypedScaleFactorIsSavedWithTheDocument) {
    CorundumDocument();
    RunSearch(true);
    doc_->Matching().AcceptCandidate(CandidateIndexOf(Mineral("Corundum").GetReferenceCode()));
    ASSERT_EQ(doc_->Doc().SearchParameter.Patterns.size(), 1u);
    const double typed = 0.125;
    ASSERT_NE(doc_->Doc().SearchParameter.Patterns[0].ScaleFactor, typed);
    doc_->Matching().SetSelectedPatternScaleFactor(1, typed);
    chooser_.saveAs.push_back(SaveAsChoice{Out("typed.CAF"), 1});
    ASSERT_TRUE(doc_->SaveAs());

    ScopedReferenceDatabase main(database_);
    DriverWindowHost host(mainWindow_, chooser_, database_);
    FileOpener opener(host, MainDatabaseReferences(), test::ProgramContext());
    opener.OpenFile(Out("typed.CAF"), OpenMode::NewWindow);
    ASSERT_EQ(opener.StagedStatus, 0);
    ASSERT_EQ(host.windows.size(), 1u);
    const auto& patterns = host.windows[0]->Doc().SearchParameter.Patterns;
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].ScaleFactor, typed);
    EXPECT_TRUE(patterns[0].UserScaleFactor);
    host.windows[0]->Matching().FillSearchMatchLists(false);
    EXPECT_EQ(patterns[0].ScaleFactor, typed);
}

// Opened where no reference database exists at all, a document keeps its accepted patterns by
// their codes; saved there and opened again with the database, they are whole.
TEST_F(DocumentSearchMatch, AcceptedPatternsSurviveADocumentOpenedAndSavedWithoutADatabase) {
    CorundumDocument();
    RunSearch(true);
    const std::string corundum = Mineral("Corundum").GetReferenceCode();
    doc_->Matching().AcceptCandidate(CandidateIndexOf(corundum));
    chooser_.saveAs.push_back(SaveAsChoice{Out("accepted.CAF"), 1});
    ASSERT_TRUE(doc_->SaveAs());

    TReferenceDatabase none;
    none.SetDatabaseName(Out("no database here"));
    {
        ScopedReferenceDatabase main(none);
        DriverWindowHost host(mainWindow_, chooser_, none);
        FileOpener opener(host, MainDatabaseReferences(), test::ProgramContext());
        notifier_.Clear();
        opener.OpenFile(Out("accepted.CAF"), OpenMode::NewWindow);
        ASSERT_EQ(opener.StagedStatus, 0);
        ASSERT_EQ(host.windows.size(), 1u);
        DocumentController& window = *host.windows[0];
        EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);  // the database is not found
        ASSERT_EQ(window.Doc().SearchParameter.Patterns.size(), 1u);
        EXPECT_EQ(window.Doc().SearchParameter.Patterns[0].Pattern->GetReferenceCode(), corundum);
        EXPECT_EQ(window.Doc().Candidates.GetNoOfCandidates(), 0);
        window.Matching().FillSearchMatchLists(false);  // the lists and the residue cope with a pattern of no lines
        // Its RIR has nowhere to go: "Modify RIR..." is refused with a message, and the dialog's
        // OK (reached some other way) stores nothing and says so instead of reporting success.
        TReferencePattern& kept = *window.Doc().SearchParameter.Patterns[0].Pattern;
        const float rir = kept.GetRIR();
        notifier_.Clear();
        EXPECT_FALSE(window.Matching().CanModifyRIR(none, &kept));
        EXPECT_FALSE(ModifyRIR(kept, rir + 1));
        EXPECT_EQ(kept.GetRIR(), rir);
        const std::string refusal =
            "The reference pattern " + corundum + " is not in the reference database: its RIR cannot be changed.";
        EXPECT_EQ(notifier_.MessageTexts(), (std::vector<std::string>{refusal, refusal}));
        // The pane says where the rest of the pattern is; an undo step keeps the entry as it is.
        const auto shown = [&window] {
            const auto& patterns = window.Doc().SearchParameter.Patterns;
            return patterns.empty() ? std::string()
                                    : patterns[0].Pattern->GetReferenceCode() + " " +
                                          PatternListCellText(1, patterns[0], leMineralName);
        };
        EXPECT_EQ(shown(), corundum + " not in the database");
        window.Matching().RemoveAllPatterns();
        EXPECT_EQ(shown(), "");
        window.UndoSteps(1);
        EXPECT_EQ(shown(), corundum + " not in the database");
        chooser_.saveAs.push_back(SaveAsChoice{Out("kept.CAF"), 1});
        ASSERT_TRUE(window.SaveAs());
    }

    ScopedReferenceDatabase main(database_);
    DriverWindowHost host(mainWindow_, chooser_, database_);
    FileOpener opener(host, MainDatabaseReferences(), test::ProgramContext());
    opener.OpenFile(Out("kept.CAF"), OpenMode::NewWindow);
    ASSERT_EQ(opener.StagedStatus, 0);
    ASSERT_EQ(host.windows.size(), 1u);
    const auto& patterns = host.windows[0]->Doc().SearchParameter.Patterns;
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].Pattern->GetReferenceCode(), corundum);
    EXPECT_EQ(patterns[0].Pattern->GetNoOfLines(), Mineral("Corundum").GetNoOfLines());
}

class ScriptedSubsetUi : public SubsetUi {
public:
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel&) override {
        ++asked;
        return answer;
    }
    std::optional<TCombineOperator> answer = TCombineOperator::Add;
    int asked = 0;
};

// Loading patterns into the document, from codes or from a subset file, reports through the
// document's context, also what the subset reader says about a file it cannot read.
TEST_F(DocumentSearchMatch, LoadingPatternsReportsThroughTheDocumentsContext) {
    CorundumDocument();
    struct OpeningUi : ScriptedSubsetUi {
        std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return file; }
        std::string file;
    } ui;
    ui.file = Path("codes.txt");
    test::WriteFileBytes(ui.file, "00-001-0001\n");
    ContextNotifier& context = TestContextNotifier();
    context.Clear();
    notifier_.Clear();
    EXPECT_FALSE(doc_->Matching().LoadSubsetToPatternList(ui, database_));
    EXPECT_EQ(context.Seen().MessageTexts().size(), 1u) << ::testing::PrintToString(ReportLines(context.Seen()));
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));

    context.Clear();
    notifier_.Clear();
    EXPECT_TRUE(doc_->Matching().LoadPatternsByCodes(ui, database_, {database_.GetPatternByRecord(1).GetReferenceCode()}));
    EXPECT_FALSE(context.Seen().Events().empty());
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
}

TEST_F(DocumentSearchMatch, LoadingCodesCombinesThemWithTheListInOneUndoStep) {
    CorundumDocument();
    Document& d = doc_->Doc();
    const std::string first = database_.GetPatternByRecord(1).GetReferenceCode();
    const std::string second = database_.GetPatternByRecord(2).GetReferenceCode();
    const std::string third = database_.GetPatternByRecord(3).GetReferenceCode();
    ScriptedSubsetUi ui;
    // Into the empty list without a question; duplicates count once.
    EXPECT_TRUE(doc_->Matching().LoadPatternsByCodes(ui, database_, {second, first, second}));
    EXPECT_EQ(ui.asked, 0);
    std::vector<std::string> expected{first, second};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> codes = AcceptedCodes();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(d.UndoStack[0].Caption, "Load Patterns");
    EXPECT_EQ(d.Views.MainView, kViewPattern);
    // The pattern view opens over the analyze view's window, within the patterns' extent.
    const TSearchParameter& sp = d.SearchParameter;
    EXPECT_GT(sp.TMAXORG, sp.TMINORG);
    EXPECT_FLOAT_EQ(sp.TMIN, std::max(d.Scans[0].STARTPOSITION, sp.TMINORG));
    EXPECT_FLOAT_EQ(sp.TMAX, std::min(d.Scans[0].ENDPOSITION, sp.TMAXORG));
    EXPECT_TRUE(Logged("Load patterns by number;"));
    // The driver scores the loaded patterns.
    EXPECT_EQ(d.Scans[0].IRESIDUAL.size(), d.Scans[0].IOBS.size());
    // A further code is added after the question; cancelling it changes nothing.
    EXPECT_TRUE(doc_->Matching().LoadPatternsByCodes(ui, database_, {third}));
    EXPECT_EQ(ui.asked, 1);
    EXPECT_EQ(AcceptedCodes().size(), 3u);
    ui.answer = std::nullopt;
    EXPECT_FALSE(doc_->Matching().LoadPatternsByCodes(ui, database_, {database_.GetPatternByRecord(4).GetReferenceCode()}));
    EXPECT_EQ(AcceptedCodes().size(), 3u);
    // Undo brings back the list of before the last load.
    doc_->ExecuteUndo();
    doc_->ExecuteUndo();
    EXPECT_EQ(AcceptedCodes().size(), 2u);
}

TEST_F(DocumentSearchMatch, RestrictionSetsLoadTheirPatternsOrSayNoneWasFound) {
    CorundumDocument();
    ScriptedSubsetUi ui;
    auto sets = TColPSRestrictions::Create(SettingsStore());
    for (const auto& [name, none] : {std::pair{"Silicon only", false}, std::pair{"Nothing", true}}) {
        auto set = std::make_unique<TPSRestrictions>();
        set->Name = name;
        set->AllOfElements.set(14);
        set->NoOfElements = 1;
        if (none) set->NoneOfElements.set(14);
        sets->AddParameterSet(std::move(set));
    }
    ASSERT_TRUE(sets->SelectParameterSet("Nothing"));
    EXPECT_FALSE(doc_->Matching().RestrictionsLoad(ui, database_, *sets));
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"No pattern found matching these criteria!"});
    EXPECT_FALSE(doc_->Doc().CanUndo());
    ASSERT_TRUE(sets->SelectParameterSet("Silicon only"));
    EXPECT_TRUE(doc_->Matching().RestrictionsLoad(ui, database_, *sets));
    ASSERT_EQ(AcceptedCodes().size(), 1u);
    EXPECT_EQ(doc_->Doc().SearchParameter.Patterns[0].Pattern->GetChemicalName(), "Silicon");
    EXPECT_TRUE(Logged("Load patterns by restrictions;"));
}

TEST_F(DocumentSearchMatch, UserPatternsGoIntoAWritableDatabaseOnly) {
    // A copy of the example database that may be written.
    const std::string folder = Path("userdb/");
    std::filesystem::copy(QV_EXAMPLE_DB_DIR, folder, std::filesystem::copy_options::recursive);
    TReferenceDatabase copy;
    copy.SetDatabaseName(folder);
    const std::int32_t before = copy.GetNoOfPatterns();
    TReferencePattern pattern;
    pattern.Assign(Mineral("Corundum"));
    pattern.SetDatabase(nullptr);
    pattern.SetReferenceCode("99-000-0001");  // a code of its own: the database holds corundum's
    ASSERT_TRUE(doc_->Matching().AddUserPattern(copy, pattern));
    EXPECT_EQ(copy.GetNoOfPatterns(), before + 1);
    EXPECT_TRUE(copy.GetOpenReadOnly());
    EXPECT_TRUE(doc_->Matching().CanModifyRIR(copy));
    // Read-only files: a warning and nothing appended.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                       std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    ASSERT_TRUE(copy.HasReadOnlyFiles());
    EXPECT_FALSE(doc_->Matching().AddUserPattern(copy, pattern));
    EXPECT_FALSE(doc_->Matching().CanModifyRIR(copy));
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 2u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text, "One or more database files have the Read-only attribute set");
    EXPECT_EQ(copy.GetNoOfPatterns(), before + 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(DocumentSearchMatch, TextSearchFindsWholeFieldsOrSubstrings) {
    CorundumDocument();
    using Field = DocumentMatching::TextSearchField;
    const std::string corundum = Mineral("Corundum").GetReferenceCode();
    EXPECT_EQ(doc_->Matching().SearchPatternsByText(database_, Field::MineralName, "Corundum", true), std::vector<std::string>{corundum});
    EXPECT_EQ(doc_->Matching().SearchPatternsByText(database_, Field::MineralName, "orund", false), std::vector<std::string>{corundum});
    // No hit: an error box, no codes, nothing loaded.
    ScriptedSubsetUi ui;
    EXPECT_FALSE(doc_->Matching().TextSearchLoad(ui, database_, Field::MineralName, "orund", true));
    EXPECT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_TRUE(AcceptedCodes().empty());
    EXPECT_TRUE(doc_->Matching().TextSearchLoad(ui, database_, Field::MineralName, "Corundum", true));
    EXPECT_EQ(AcceptedCodes(), std::vector<std::string>{corundum});
    EXPECT_TRUE(Logged("Load patterns by text search;"));
}

TEST_F(DocumentSearchMatch, RangeTrackingSearchesEachNewVisibleRangeOnce) {
    CorundumDocument();
    Document& d = doc_->Doc();
    EXPECT_FALSE(doc_->Matching().VisibleRangeNeedsSearch());  // tracking off
    doc_->Matching().ToggleTrackRange();
    ASSERT_TRUE(doc_->Matching().GetTrackRange());
    EXPECT_FALSE(doc_->Matching().VisibleRangeNeedsSearch());  // nothing accepted, no candidate
    RunSearch(true);
    EXPECT_FALSE(doc_->Matching().VisibleRangeNeedsSearch());  // the range searched is the visible one
    d.Scans[0].STARTPOSITION = 30;
    d.Scans[0].ENDPOSITION = 50;
    ASSERT_TRUE(doc_->Matching().VisibleRangeNeedsSearch());
    doc_->Matching().FillSearchMatchLists(true);
    EXPECT_FALSE(doc_->Matching().VisibleRangeNeedsSearch());
    EXPECT_EQ(doc_->SearchMatch()->SearchRangeMin, 30);
    EXPECT_EQ(doc_->SearchMatch()->SearchRangeMax, 50);
}

TEST_F(DocumentSearchMatch, SimulatedScanReplacesAnEmptyWorkingScanOrIsAddedAsAFurtherScan) {
    Document& d = doc_->Doc();
    d.Options = CuOptions(false);
    TSearchMatch& sm = doc_->Matching().CreateSearchMatch(database_);
    (void)sm;
    TUserSettings& settings = GetUserSettings();
    settings.Start2Theta = 10, settings.Step2Theta = 0.02f, settings.End2Theta = 80;
    settings.HwbParameter = 0.1f, settings.EtaParameter = 0.6f, settings.MaxCounts = 20000, settings.BackgroundCounts = 600;
    for (const char* mineral : {"Corundum", "Quartz"}) {
        TAcceptedPattern item;
        item.Pattern = NewReferencePattern();
        item.Pattern->Assign(Mineral(mineral));
        item.VISIBLE = true;
        d.SearchParameter.Patterns.push_back(std::move(item));
    }
    doc_->Matching().SearchMatchDocumentChanged();
    // Empty document: the corundum scan becomes the working scan with its lines as peaks.
    doc_->Matching().PDBToRfl({1});
    ASSERT_EQ(d.Scans.size(), 1u);
    const TMeasurementParameter& scan = d.Scans[0];
    EXPECT_EQ(scan.SCANNAME, Mineral("Corundum").GetReferenceCode() + ".CAF");
    EXPECT_EQ(scan.NOOFDATAPOINTS, 3501);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 80.0f);
    EXPECT_EQ(scan.RAWDATAORG, 3);
    EXPECT_EQ(*std::min_element(scan.IOBS.begin(), scan.IOBS.end()), 600);
    EXPECT_EQ(*std::max_element(scan.IOBS.begin(), scan.IOBS.end()), 20600);
    EXPECT_EQ(scan.IBACKGR, std::vector<std::int32_t>(3501, 600));
    EXPECT_EQ(scan.ICALC, scan.IOBS);
    ASSERT_GT(d.PeakTable->NOOFPEAKS, 5);
    float highest = 0;
    for (std::int32_t p = 1; p <= d.PeakTable->NOOFPEAKS; ++p) {
        EXPECT_EQ(d.PeakTable->SOURCE[p], 9);
        EXPECT_GT(d.PeakTable->TWOTHETA[p], 10);
        EXPECT_LT(d.PeakTable->TWOTHETA[p], 80);
        if (p > 1) {
            EXPECT_LE(d.PeakTable->TWOTHETA[p - 1], d.PeakTable->TWOTHETA[p]);
        }
        highest = std::max(highest, d.PeakTable->PEAKHEIGHT[p]);
    }
    EXPECT_FLOAT_EQ(highest, 20000.0f);
    EXPECT_EQ(d.UndoStack[0].Caption, "Convert Pattern to Scan");
    EXPECT_TRUE(Logged("Convert Pattern to Scan;"));
    // With scan data: a further scan, and the peaks stay those of the first.
    const std::int32_t peaks = d.PeakTable->NOOFPEAKS;
    doc_->Matching().PDBToRfl({2});
    ASSERT_EQ(d.Scans.size(), 2u);
    EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 1);
    EXPECT_EQ(d.Scans[1].SCANNAME, Mineral("Quartz").GetReferenceCode() + ".CAF");
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, peaks);
    EXPECT_EQ(d.Views.MainView, kView2D);
    EXPECT_FLOAT_EQ(d.MultiXStart, d.Scans[0].STARTPOSITION);  // the analyze window carried over
    EXPECT_EQ(d.Scans[1].NOOFDATA3D, 3501);
    // Settings that make no grid are refused with an error and change nothing.
    settings.Step2Theta = 0;
    doc_->Matching().PDBToRfl({1});
    EXPECT_EQ(d.Scans.size(), 2u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
}

TEST_F(DocumentSearchMatch, UserBatchSearchMatchStepRunsTheDocumentsDriver) {
    test::StoreUserBatch("SM", {{"actSearchMatch", "Default"}});
    CorundumDocument();
    Document& d = doc_->Doc();
    d.SearchMatchSwitches.TRACKRANGE = true;
    ASSERT_TRUE(doc_->Processing().ExecuteUserBatch("SM"));  // no event loop: runs inside the call
    EXPECT_FALSE(d.SearchMatchSwitches.TRACKRANGE);
    EXPECT_GT(d.Candidates.GetNoOfVisibleCandidates(), 0);
    EXPECT_TRUE(Logged("Search-Match;"));
    ASSERT_EQ(d.FileInfo.PROCESSHISTORY.size(), 1u);
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY[0].rfind("Search-Match;", 0), 0u);
    EXPECT_FALSE(d.StepNotExecuted);
    EXPECT_EQ(d.UndoStack[0].Caption, "Batch SM");
}

// With 21 accepted patterns our engine scores the first twenty fully; taking back one of them
// moves the 21st into the twenty instead of leaving it an extra that explains nothing.
TEST_F(DocumentSearchMatch, UnacceptingOneOfTwentyMovesTheExtraIntoTheScoredTwenty) {
    TSearchMatch& sm = CorundumDocument();
    std::vector<std::string> codes;
    for (std::int32_t r = 1; r <= 21; ++r) codes.push_back(database_.GetPatternByRecord(r).GetReferenceCode());
    ScriptedSubsetUi ui;
    ASSERT_TRUE(doc_->Matching().LoadPatternsByCodes(ui, database_, codes));
    ASSERT_EQ(doc_->Doc().SearchParameter.Patterns.size(), 21u);
    EXPECT_EQ(sm.Engine().GetAcceptedCount(), 20);
    const std::string extra = AcceptedCodes()[20];
    doc_->Matching().RemoveSelectedPatterns({3});
    ASSERT_EQ(AcceptedCodes().size(), 20u);
    EXPECT_EQ(AcceptedCodes()[19], extra);
    EXPECT_EQ(sm.Engine().GetAcceptedCount(), 20);
    // Scored as one of the twenty: its figures come from the engine's accepted list.
    const TEngineScores scores = sm.Engine().GetAcceptedScores(RefCodeToPDFNo(extra));
    EXPECT_EQ(doc_->Doc().SearchParameter.Patterns[19].Score, scores.Score);
    // Taking it back too leaves nineteen: it was no extra any more.
    doc_->Matching().RemoveSelectedPatterns({20});
    EXPECT_EQ(sm.Engine().GetAcceptedCount(), 19);
}

}  // namespace
}  // namespace qv
