// The profile fit driver: staged refinement one cycle per queued call, stopping, the refusal of
// unusable start peaks, a fit that never converges, and the R-values of the fit window.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DocumentFixture.h"
#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "document/FileOpener.h"
#include "refdb/MainDatabaseResolver.h"
#include "treatments/CorrectBackground.h"
#include "treatments/PeakSearch.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/TreatmentClasses.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/NumberText.h"
#include "document/RValueSeries.h"
#include "numerics/ProfileFit.h"
#include "numerics/ProfileModel.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::FakeView;
using test::MakeScan;

constexpr float kCentres[3] = {25.0f, 30.0f, 35.0f};
constexpr float kAreas[3] = {200.0f, 300.0f, 150.0f};
constexpr float kFwhm = 0.15f;

// Records the cycle at every refill of the lists and every state of the R-values window.
class FitView : public FakeView {
public:
    void DocumentChanged() override {
        FakeView::DocumentChanged();
        if (controller) refills.push_back(controller->Toolbox().ProfileFitCycle());
    }
    void ShowRValues(const RValueSeries* Samples) override {
        rValueCalls.push_back(Samples ? static_cast<int>(Samples->Samples().size()) : -1);
        if (Samples && !Samples->Empty()) lastRp = Samples->Samples().back().Rp();
    }
    DocumentController* controller = nullptr;
    std::vector<std::int32_t> refills;
    std::vector<int> rValueCalls;
    float lastRp = 0;
};

// The largest count of the calculated profile above the background within a full width of
// Position: the top of the line drawn there.
float ProfileTopAboveBackground(const TMeasurementParameter& Scan, float Position, float Fwhm) {
    float top = 0;
    for (std::size_t j = 0; j < Scan.ICALC.size(); ++j) {
        const float x = Scan.STARTPOSITIONORG + static_cast<float>(j) * Scan.STEP;
        if (std::fabs(x - Position) > Fwhm) continue;
        const float background = j < Scan.IBACKGR.size() ? static_cast<float>(Scan.IBACKGR[j]) : 0.0f;
        top = std::max(top, static_cast<float>(Scan.ICALC[j]) - background);
    }
    return top;
}

class DocumentFitting : public DocumentTest {
protected:
    // A monochromatic scan 20..40 of three pseudo-Voigt peaks on a flat background of 100, and
    // start peaks from a peak search a little off in position, width and area.
    std::unique_ptr<DocumentController> FitDocument(bool withBackground) {
        auto c = MakeController(mainWindow_, chooser_, fitView_, GetUserSettings(), UserRegistry(), listLayouts_);
        fitView_.controller = c.get();
        Document& d = c->Doc();
        TMeasurementParameter& scan = d.Scans[0];
        scan = MakeScan("/data/fit.CAF", 20, 0.02f, 1001);
        for (std::size_t i = 0; i < scan.IOBS.size(); ++i) {
            const float x = 20 + static_cast<float>(i) * 0.02f;
            float y = 100;
            for (int k = 0; k < 3; ++k) y += PseudoVoigt(kAreas[k], kFwhm, kCentres[k], x, 0.5f, kSqrtPi, kGaussFactor);
            scan.IOBS[i] = static_cast<std::int32_t>(std::lround(y));
        }
        if (withBackground) scan.IBACKGR.assign(scan.IOBS.size(), 100);
        ResetVisibleRange(scan);
        CalculateScanStatistics(scan);
        d.Options.MONOCHROM = true;  // no Kalpha2 line
        d.Options.STARTA2A1 = 0;
        d.Options.REFA2A1RATIO = false;
        d.Options.STARTSHAPE = 0.5f;
        d.Options.MAXCYCLES = 10;
        TPeakTable& p = *d.PeakTable;
        p.NOOFPEAKS = 3;
        for (int k = 0; k < 3; ++k) {
            p.TWOTHETA[k + 1] = kCentres[k] + 0.02f;
            p.FWHM[k + 1] = 0.2f;
            p.AREA[k + 1] = 0.8f * kAreas[k];
            p.SOURCE[k + 1] = kPeakOriginPeakSearch;
            p.ALPHA2[k + 1] = ksPureKA1;
        }
        GetUserSettings().RValueGraphics = false;
        return c;
    }
    // FitDocument(true) with a fourth start peak at 39.9, in the tail of a line just beyond the
    // range: once positions are refined it runs out of the range and is dropped. Adjust sets
    // options of the case.
    std::unique_ptr<DocumentController> FitDocumentWithPeakRunningOut(std::int32_t maxCycles,
                                                                      const std::function<void(Document&)>& adjust) {
        auto c = FitDocument(true);
        Document& d = c->Doc();
        d.Options.MAXCYCLES = maxCycles;
        TMeasurementParameter& scan = d.Scans[0];
        for (std::size_t i = 0; i < scan.IOBS.size(); ++i)
            scan.IOBS[i] += static_cast<std::int32_t>(std::lround(
                PseudoVoigt(400, kFwhm, 40.1f, 20 + static_cast<float>(i) * 0.02f, 0.5f, kSqrtPi, kGaussFactor)));
        TPeakTable& p = *d.PeakTable;
        p.NOOFPEAKS = 4;
        p.TWOTHETA[4] = 39.9f;
        p.FWHM[4] = 0.2f;
        p.AREA[4] = 50;
        p.SOURCE[4] = kPeakOriginPeakSearch;
        p.ALPHA2[4] = ksPureKA1;
        if (adjust) adjust(d);
        return c;
    }
    // A fit document after an earlier edit (its undo step "Earlier edit"), not modified since.
    std::unique_ptr<DocumentController> EditedFitDocument() {
        auto c = FitDocument(true);
        c->DoUndoBackUp("Earlier edit");
        c->Doc().Modified = false;
        return c;
    }
    // The cycle of a long fit of that document that drops the peak (0: none does); After, when
    // given, receives the table as that cycle left it.
    std::int32_t DropCycle(const std::function<void(Document&)>& adjust, TPeakTable* After = nullptr) {
        auto c = FitDocumentWithPeakRunningOut(40, adjust);
        c->Toolbox().ToggleProfileFitting();
        std::int32_t cycle = 0;
        Drain(*c, [&](int) {
            if (cycle != 0 || c->Doc().PeakTable->NOOFPEAKS != 3) return;
            cycle = c->Toolbox().ProfileFitCycle() - 1;
            if (After) *After = *c->Doc().PeakTable;
        });
        return cycle;
    }
    // Runs the queued calls one by one, with Each after every one; the number run.
    static int Drain(DocumentController& c, const std::function<void(int)>& Each = {}) {
        int runs = 0;
        while (c.RunQueuedCalls()) {
            ++runs;
            if (Each) Each(runs);
            if (runs > 200) break;
        }
        return runs;
    }
    // The cycle and result read-outs go to the hint panel (the rest of the status bar), not to
    // the narrow operation panel.
    int CyclesShown() const {
        int cycles = 0;
        for (const std::string& h : mainWindow_.hints)
            if (h.rfind("Cycle number: ", 0) == 0) ++cycles;
        return cycles;
    }
    std::string LastHint() const {
        for (auto h = mainWindow_.hints.rbegin(); h != mainWindow_.hints.rend(); ++h)
            if (!h->empty()) return *h;
        return {};
    }
    bool OperationPanelShowedFitText() const {
        for (const auto& e : notifier_.Events())
            if (e.kind == RecordingNotifier::Kind::Status &&
                (e.text.rfind("Cycle number: ", 0) == 0 || e.text.rfind("Rp: ", 0) == 0))
                return true;
        return false;
    }
    // A fit without a result leaves the document of EditedFitDocument as it was: its own last
    // undo step, not modified, and no read-out of the cycles left in the status bar.
    void ExpectLeftAsItWas(const Document& d) const {
        EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
        EXPECT_EQ(d.Scans[0].LASTMODACTION.str(), "Earlier edit");  // the scan's record of its last change
        EXPECT_FALSE(d.CanRedo());
        EXPECT_FALSE(d.Modified);
        ASSERT_FALSE(mainWindow_.hints.empty());
        EXPECT_EQ(mainWindow_.hints.back(), "");
        EXPECT_EQ(mainWindow_.undoCaption, "Undo Earlier edit");
    }
    // The refinement switches as letters: B background, A areas, P positions, W widths.
    static std::string Switches(const TPeakTable& p) {
        std::string s;
        if (p.REFINEB1 && p.REFINEB2 && p.REFINEB3) s += 'B';
        if (p.REFINEAREA) s += 'A';
        if (p.REFINEPOSITION) s += 'P';
        if (p.REFINEWIDTH) s += 'W';
        return s;
    }
    FitView fitView_;
};

TEST_F(DocumentFitting, RefinesInStagesOneCyclePerTurnAndWritesTheResult) {
    struct Case {
        bool withBackground;  // a determined background, used: the background is not refined
        std::vector<std::string> stages;
    };
    const Case cases[] = {
        {true, {"W", "W", "PW", "PW", "PW", "APW", "APW", "APW", "APW", "APW", "APW"}},
        {false, {"B", "B", "BW", "BW", "BW", "BPW", "BPW", "BAPW", "BAPW", "BAPW", "BAPW"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.withBackground ? "background used" : "background refined");
        notifier_.Clear();
        mainWindow_.hints.clear();
        auto c = FitDocument(k.withBackground);
        Document& d = c->Doc();
        c->Toolbox().ToggleProfileFitting();
        EXPECT_TRUE(d.Busy());
        EXPECT_TRUE(d.ProfileFitting());
        EXPECT_EQ(CyclesShown(), 0);  // the start is queued
        std::vector<std::string> seen;
        Drain(*c, [&](int) {
            if (d.Busy()) seen.push_back(Switches(*d.PeakTable));
        });
        // Cycles 1 to MAXCYCLES + 1, one per turn; the last turn also wrote the result.
        EXPECT_EQ(CyclesShown(), 11);
        EXPECT_EQ(seen, std::vector<std::string>(k.stages.begin(), k.stages.end() - 1));
        EXPECT_EQ(Switches(*d.PeakTable), k.stages.back());

        EXPECT_FALSE(d.Busy());
        EXPECT_EQ(d.UndoStack[0].Caption, "Profile fitting");
        EXPECT_EQ(d.UndoStack[1].Caption, "");
        EXPECT_EQ(LastHint().rfind("Rp: ", 0), 0u) << LastHint();
        EXPECT_FALSE(OperationPanelShowedFitText());
        ASSERT_FALSE(d.FileInfo.PROCESSHISTORY.empty());
        EXPECT_NE(d.FileInfo.PROCESSHISTORY.back().find(std::string("Background refined = \"") +
                                                        (k.withBackground ? "No" : "Yes") + "\""),
                  std::string::npos)
            << d.FileInfo.PROCESSHISTORY.back();
        EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u);
        EXPECT_TRUE(d.Options.USEAVAILBACK);  // the option the fit switched off is back
        // The fit found the peaks.
        const TPeakTable& p = *d.PeakTable;
        ASSERT_EQ(p.NOOFPEAKS, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p.TWOTHETA[i + 1], kCentres[i], 0.003);
            EXPECT_NEAR(p.FWHM[i + 1], kFwhm, 0.01);
            EXPECT_NEAR(p.AREA[i + 1], kAreas[i], 0.05 * kAreas[i]);
            EXPECT_EQ(p.SOURCE[i + 1], kPeakOriginProfileFit);
        }
        EXPECT_LT(p.RPROFILE, 0.02);
        EXPECT_GT(p.RPROFILE, 0);
        c->ExecuteUndo();
        EXPECT_FLOAT_EQ(d.PeakTable->TWOTHETA[1], kCentres[0] + 0.02f);
    }
}

TEST_F(DocumentFitting, SecondToggleStopsAfterTheCurrentCycleAndStillWrites) {
    auto c = FitDocument(true);
    Document& d = c->Doc();
    c->Toolbox().ToggleProfileFitting();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->RunQueuedCalls());
    EXPECT_EQ(CyclesShown(), 3);
    c->Toolbox().ToggleProfileFitting();
    EXPECT_TRUE(d.Busy());
    c->Toolbox().ToggleProfileFitting();  // a stopped fit that has not ended yet starts nothing
    EXPECT_EQ(d.Activity(), DocumentActivity::ProfileFitStopping);
    EXPECT_EQ(Drain(*c), 1);
    EXPECT_EQ(CyclesShown(), 3);
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(LastHint().rfind("Rp: ", 0), 0u);
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u);
    EXPECT_EQ(d.UndoStack[0].Caption, "Profile fitting");
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Profile fitting");
    EXPECT_TRUE(mainWindow_.undoEnabled);
}

// Escape between two cycles stops the fit: peaks, profile, background and options are those of
// before it, no undo or redo step of it is left, and the modified flag is as it was.
TEST_F(DocumentFitting, AStoppedFitLeavesTheDocumentAsItWas) {
    auto c = EditedFitDocument();
    Document& d = c->Doc();
    const TPeakTable peaks = *d.PeakTable;
    const TMeasurementParameter scan = d.Scans[0];
    const TOptional options = d.Options;
    c->Toolbox().ToggleProfileFitting();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->RunQueuedCalls());
    ASSERT_NE(d.PeakTable->TWOTHETA[1], peaks.TWOTHETA[1]) << "the cycles so far moved the peaks";
    notifier_.SetCancelRequested(true);
    Drain(*c);
    notifier_.SetCancelRequested(false);
    EXPECT_EQ(CyclesShown(), 3);
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, peaks.NOOFPEAKS);
    for (int k = 1; k <= peaks.NOOFPEAKS; ++k) {
        EXPECT_EQ(d.PeakTable->TWOTHETA[k], peaks.TWOTHETA[k]) << k;
        EXPECT_EQ(d.PeakTable->FWHM[k], peaks.FWHM[k]) << k;
        EXPECT_EQ(d.PeakTable->AREA[k], peaks.AREA[k]) << k;
    }
    EXPECT_EQ(d.Scans[0].ICALC, scan.ICALC);
    EXPECT_EQ(d.Scans[0].IBACKGR, scan.IBACKGR);
    EXPECT_EQ(d.Options.MONOCHROM, options.MONOCHROM);
    EXPECT_EQ(d.Options.USEAVAILBACK, options.USEAVAILBACK);
    EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
    EXPECT_FALSE(d.CanRedo());
    EXPECT_FALSE(d.Modified);
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
}

// A fit whose undo step cannot be written (the snapshot folder cannot be made) runs without one;
// when it then gives no result, or the user stops it, the newest undo step is still the user's
// earlier edit, and the document is the one before the fit.
TEST_F(DocumentFitting, AFitWithoutItsOwnUndoStepLeavesTheEarlierStepAlone) {
    const struct {
        const char* name;
        std::function<void(DocumentController&)> run;
    } cases[] = {
        {"never converges",
         [this](DocumentController& c) {
             c.Doc().Options.DAMPEN = 0;  // every step fails
             c.Toolbox().ToggleProfileFitting();
             Drain(c);
         }},
        {"stopped by the user",
         [this](DocumentController& c) {
             c.Toolbox().ToggleProfileFitting();
             for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.RunQueuedCalls());
             notifier_.SetCancelRequested(true);
             Drain(c);
             notifier_.SetCancelRequested(false);
         }},
    };
    const std::string folder = GetUserSettings().TempFolder;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        GetUserSettings().TempFolder = folder;
        auto c = EditedFitDocument();
        Document& d = c->Doc();
        d.PeakTable->PEAKHEIGHT[2] = 77;  // what the earlier edit changed
        const TPeakTable peaks = *d.PeakTable;
        GetUserSettings().TempFolder = Path("missing/folder/");
        k.run(*c);
        EXPECT_FALSE(d.Busy());
        EXPECT_EQ(*d.PeakTable, peaks);
        EXPECT_TRUE(d.Scans[0].ICALC.empty());
        EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
        EXPECT_TRUE(d.UndoStack[1].Caption.empty());
        ExpectLeftAsItWas(d);
    }
}

// Closing the window (the program's end closes each window too) while the fit runs stops the fit
// at once: nothing is written back, the document is the one before the fit, and the window
// closes; the turns still queued do nothing. So does a close that the progress lets through in
// the middle of a turn, and one before the fit's queued start.
TEST_F(DocumentFitting, ClosingTheWindowStopsTheFitAndWritesNothingBack) {
    // Calls Hook (once) when the running fit asks whether to stop, as the window's events reach
    // the program while the progress is shown.
    class ClosingNotifier : public RecordingNotifier {
    public:
        bool CancelRequested() override {
            if (Hook) std::exchange(Hook, nullptr)();
            return false;
        }
        std::function<void()> Hook;
    };
    enum class When { BeforeTheStart, BetweenTurns, InsideATurn };
    for (When when : {When::BeforeTheStart, When::BetweenTurns, When::InsideATurn}) {
        SCOPED_TRACE(static_cast<int>(when));
        ClosingNotifier closing;
        ScopedThreadNotifier scope(closing);
        auto c = EditedFitDocument();
        Document& d = c->Doc();
        const TPeakTable peaks = *d.PeakTable;
        const TDynamicIntegerarray calculated = d.Scans[0].ICALC;
        const bool useBackground = d.Options.USEAVAILBACK;
        c->Toolbox().ToggleProfileFitting();
        if (when != When::BeforeTheStart) {
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(c->RunQueuedCalls());
            ASSERT_NE(d.PeakTable->TWOTHETA[1], peaks.TWOTHETA[1]) << "the cycles so far moved the peaks";
        }
        bool closed = false;
        if (when == When::InsideATurn) {
            closing.Hook = [&] { closed = c->CloseQuery(); };
            ASSERT_TRUE(c->RunQueuedCalls());
            EXPECT_EQ(closing.Hook, nullptr) << "the turn asked";
        } else {
            closed = c->CloseQuery();
        }
        EXPECT_TRUE(closed);
        Drain(*c);  // the turns still queued
        EXPECT_FALSE(d.Busy());
        EXPECT_EQ(d.Activity(), DocumentActivity::Idle);
        ASSERT_EQ(d.PeakTable->NOOFPEAKS, peaks.NOOFPEAKS);
        for (int k = 1; k <= peaks.NOOFPEAKS; ++k) {
            EXPECT_EQ(d.PeakTable->TWOTHETA[k], peaks.TWOTHETA[k]) << k;
            EXPECT_EQ(d.PeakTable->FWHM[k], peaks.FWHM[k]) << k;
        }
        EXPECT_EQ(d.Scans[0].ICALC, calculated);
        EXPECT_EQ(d.Options.USEAVAILBACK, useBackground);
        EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
        EXPECT_FALSE(d.Modified);
        EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
        EXPECT_TRUE(closing.MessageTexts().empty());
    }
}

TEST_F(DocumentFitting, ListsAndGraphicsRefreshEveryShowCycles) {
    auto c = FitDocument(true);
    c->Doc().Options.MAXCYCLES = 24;
    c->Doc().Options.SHOWCYCLES = 6;
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    // Cycles 6, 12, 18 and 24, then the written result (after cycle 25).
    EXPECT_EQ(fitView_.refills, (std::vector<std::int32_t>{6, 12, 18, 24, 26}));
}

TEST_F(DocumentFitting, UnusableStartPeaksStartNothing) {
    struct Case {
        const char* name;
        std::function<void(Document&)> spoil;
        std::string warning;
    };
    const Case cases[] = {
        {"no peak in range", [](Document& d) { d.Scans[0].ENDPOSITION = 24; }, "No peaks in the visible range."},
        {"peak from a file", [](Document& d) { d.PeakTable->SOURCE[2] = 0; },
         "Only peaks from peak search or manually inserted peaks\rare valid start parameters for profile "
         "fitting!\rPlease first execute a peak search or insert peaks."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        notifier_.Clear();
        mainWindow_.hints.clear();
        auto c = FitDocument(true);
        Document& d = c->Doc();
        k.spoil(d);
        c->Toolbox().ToggleProfileFitting();
        Drain(*c);
        EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{k.warning});
        EXPECT_FALSE(d.CanUndo());
        EXPECT_FALSE(d.Busy());
        EXPECT_EQ(CyclesShown(), 0);
        EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    }
}

TEST_F(DocumentFitting, FitThatNeverConvergesWritesNothingBackAndSaysSo) {
    auto c = EditedFitDocument();
    Document& d = c->Doc();
    d.Options.DAMPEN = 0;  // every step fails
    d.Options.STARTA2A1 = 0.5f;
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    EXPECT_EQ(CyclesShown(), 11);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Profile fitting did not converge."});
    EXPECT_TRUE(d.FileInfo.PROCESSHISTORY.empty());
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    ExpectLeftAsItWas(d);
    EXPECT_FALSE(d.Busy());
    EXPECT_FLOAT_EQ(d.Options.STARTA2A1, 0.5f);
    // The annealing widened peaks on the way; the document has its own peaks back.
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(d.PeakTable->FWHM[i], 0.2f);
    EXPECT_FLOAT_EQ(d.PeakTable->TWOTHETA[2], kCentres[1] + 0.02f);
    EXPECT_TRUE(d.Scans[0].ICALC.empty());
}

// A fit that diverges says "Annealing peak parameters..." where its cycles are read out, until
// the next cycle's read-out takes its place; a fit that failed leaves neither there nor in the
// operation panel.
TEST_F(DocumentFitting, TheAnnealingWordGoesWithTheFitThatFailed) {
    auto c = EditedFitDocument();
    Document& d = c->Doc();
    d.Options.DAMPEN = 0;  // every step fails
    c->Toolbox().ToggleProfileFitting();
    int annealingShown = 0;
    Drain(*c, [&](int) {
        if (!mainWindow_.hints.empty() && mainWindow_.hints.back() == "Annealing peak parameters...") ++annealingShown;
    });
    EXPECT_EQ(annealingShown, 10) << "after each cycle but the last, which ends the fit";
    ASSERT_FALSE(mainWindow_.hints.empty());
    EXPECT_EQ(mainWindow_.hints.back(), "");
    EXPECT_EQ(c->HintText(), "");
    for (const auto& e : notifier_.Events()) {
        if (e.kind == RecordingNotifier::Kind::Status) {
            EXPECT_NE(e.text, "Annealing peak parameters...");
        }
    }
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Profile fitting did not converge."});
}

// Undo of a fit takes its R-values out of the status bar: they describe the fitted peaks, which
// are gone; so does redo, which brings back a state the read-out was not made for.
TEST_F(DocumentFitting, UndoOfAFitTakesItsRValuesAway) {
    auto c = EditedFitDocument();
    Document& d = c->Doc();
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    ASSERT_EQ(d.UndoStack[0].Caption, "Profile fitting");
    ASSERT_EQ(c->HintText().rfind("Rp: ", 0), 0u) << c->HintText();
    c->ExecuteUndo();
    EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
    EXPECT_EQ(c->HintText(), "");
    ASSERT_FALSE(mainWindow_.hints.empty());
    EXPECT_EQ(mainWindow_.hints.back(), "");
    c->ExecuteRedo();
    EXPECT_EQ(d.UndoStack[0].Caption, "Profile fitting");
    EXPECT_EQ(c->HintText(), "");
}

// A fit that raises (here: out of the progress between two cycles) ends as a fit without a
// result does: the document is the one before the fit, with the user's earlier undo step
// newest, nothing to redo, not modified, the options of before, no read-out; the error is
// reported, and the next fit starts. So with and without an undo step of the fit's own.
TEST_F(DocumentFitting, AFitThatRaisesTakesBackOnlyItsOwnStep) {
    class FailingNotifier : public RecordingNotifier {
    public:
        bool CancelRequested() override {
            if (++asked == failAt) throw std::runtime_error("Profile fit: broken cycle");
            return false;
        }
        int asked = 0, failAt = 0;
    };
    const struct {
        const char* name;
        int failAt;       // the progress call that raises
        bool ownStep;     // the fit's snapshot can be written
    } cases[] = {
        {"first cycle turn", 1, true},
        {"later cycle turn", 4, true},
        {"later cycle turn, no step of its own", 4, false},
    };
    const std::string folder = GetUserSettings().TempFolder;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        GetUserSettings().TempFolder = folder;
        FailingNotifier failing;
        failing.failAt = k.failAt;
        ScopedThreadNotifier scope(failing);
        mainWindow_.hints.clear();
        auto c = EditedFitDocument();
        Document& d = c->Doc();
        d.PeakTable->PEAKHEIGHT[2] = 77;  // what the earlier edit changed
        const TPeakTable peaks = *d.PeakTable;
        const TOptional options = d.Options;
        d.Scans[0].IBACKGR.clear();  // the fit switches USEAVAILBACK off for its run
        const bool useBackground = d.Options.USEAVAILBACK;
        if (!k.ownStep) GetUserSettings().TempFolder = Path("missing/folder/");
        c->Toolbox().ToggleProfileFitting();
        Drain(*c);
        EXPECT_EQ(failing.asked, k.failAt);
        const std::vector<std::string> said = failing.MessageTexts();
        EXPECT_NE(std::find(said.begin(), said.end(), "Profile fit: broken cycle"), said.end());
        EXPECT_FALSE(d.Busy());
        EXPECT_EQ(*d.PeakTable, peaks);
        EXPECT_TRUE(d.Scans[0].ICALC.empty());
        EXPECT_EQ(d.Options.USEAVAILBACK, useBackground);
        EXPECT_EQ(d.Options.MONOCHROM, options.MONOCHROM);
        EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
        EXPECT_EQ(c->HintText(), "");
        if (k.ownStep) {
            EXPECT_TRUE(d.UndoStack[1].Caption.empty());
        }
        ExpectLeftAsItWas(d);
        // The next fit runs.
        GetUserSettings().TempFolder = folder;
        failing.failAt = 0;
        c->Toolbox().ToggleProfileFitting();
        Drain(*c);
        EXPECT_EQ(d.UndoStack[0].Caption, "Profile fitting");
        EXPECT_EQ(c->HintText().rfind("Rp: ", 0), 0u) << c->HintText();
    }
}

TEST_F(DocumentFitting, FitThatLosesEveryPeakGivesTheStartPeaksBack) {
    // The visible range ends just before the line at 30; its one start peak runs out of the range.
    auto c = EditedFitDocument();
    Document& d = c->Doc();
    TMeasurementParameter& scan = d.Scans[0];
    scan.NOOFDATAPOINTS = 496;  // 20 .. 29.9
    scan.ENDPOSITION = 29.9f;
    TPeakTable& p = *d.PeakTable;
    p.NOOFPEAKS = 2;
    p.TWOTHETA[1] = 29.86f;
    p.AREA[1] = 300;
    p.TWOTHETA[2] = 35.02f;  // outside the range
    const TPeakTable before = p;
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"No Peaks anymore."});
    EXPECT_EQ(*d.PeakTable, before);
    EXPECT_TRUE(d.Scans[0].ICALC.empty());
    EXPECT_TRUE(d.FileInfo.PROCESSHISTORY.empty());
    ExpectLeftAsItWas(d);
    EXPECT_FALSE(d.Busy());
}

TEST_F(DocumentFitting, PeakDroppedInTheLastCycleLeavesTheKeptPeaksTheirOwnDeviations) {
    // The vector is rebuilt just before the last undamped cycle that gives the deviations.
    const std::int32_t dropCycle = DropCycle({});
    ASSERT_GT(dropCycle, 1) << "the peak at 39.9 was not dropped during the fit";
    auto c = FitDocumentWithPeakRunningOut(dropCycle - 1, {});
    Document& d = c->Doc();
    notifier_.Clear();
    notifier_.Answer(mbYes);  // keep the result without the dropped peak
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0].rfind("Profile fitting removed 1 of the peaks in the range (at 39.9000)", 0), 0u)
        << notifier_.MessageTexts()[0];
    const TPeakTable& p = *d.PeakTable;
    ASSERT_EQ(p.NOOFPEAKS, 3);

    // The deviations of the three kept peaks, computed afresh from the written result with the
    // switches of the last stage.
    auto kept = std::make_unique<TPeakTable>(p);
    CountPeaksInRange(*kept, 20, 40);
    std::int32_t m = 0, f = 0;
    ProfileFitVector parameters{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *kept, d.Options, parameters, list);
    ASSERT_EQ(m, 14);
    TMeasurementParameter scan = d.Scans[0];
    std::vector<float> positions;
    for (std::int32_t i = 0; i < scan.NOOFDATAPOINTS; ++i)
        positions.push_back(static_cast<float>(i) * scan.STEP + scan.STARTPOSITION);
    auto alpha = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector beta{};
    long double chiSquare = 0;
    ComputeCurvature(parameters, m, f, list, d.Options, scan, positions, *alpha, beta, chiSquare);
    std::vector<long double> none(static_cast<std::size_t>(f), 0.0L);
    std::uint8_t code = 0;
    GaussJordan(*alpha, f, none, code, 1);
    ASSERT_EQ(code, 0);
    const long double scale = chiSquare / (scan.NOOFDATAPOINTS - f);
    std::int32_t compared = 0;
    const auto expectSigma = [&](float actual, std::int32_t index) {
        const auto place = std::find(list.begin(), list.begin() + f, index + 1) - list.begin();
        if (place == f) return;  // not refined in the last stage
        const auto expected = static_cast<double>(std::sqrt((*alpha)[place][place] * scale));
        EXPECT_NEAR(actual, expected, 1e-4 * expected) << "parameter " << index;
        ++compared;
    };
    for (std::int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "peak at " << kCentres[k]);
        EXPECT_NEAR(p.TWOTHETA[k + 1], kCentres[k], 0.01);
        expectSigma(p.SIGMAAREA[k + 1], FitAreaIndex(k));
        expectSigma(p.SIGMATWOTHETA[k + 1], FitPositionIndex(k));
        expectSigma(p.SIGMAFWHM[k + 1], FitWidthIndex(k));
    }
    EXPECT_GE(compared, 6);
}

TEST_F(DocumentFitting, PeakDroppedInTheLastCycleKeepsTheRefinedShape) {
    // The shape is refined from a start of 0.8 (the lines have 0.5). Rebuilding the vector after
    // the drop must not put the start shape back: the result has the shape the fit had reached.
    // The start areas are far off too: the fit gains more on the kept lines than the dropped
    // peak costs it in the tail of the line beyond the range, and so ends better than it began.
    const auto refineShape = [](Document& d) {
        d.Options.REFSHAPE = true;
        d.Options.STARTSHAPE = 0.8f;
        for (std::int32_t i = 1; i <= 3; ++i) d.PeakTable->AREA[i] *= 0.5f;
    };
    auto reached = std::make_unique<TPeakTable>();
    const std::int32_t dropCycle = DropCycle(refineShape, reached.get());
    ASSERT_GT(dropCycle, 1) << "the peak at 39.9 was not dropped during the fit";
    ASSERT_LT(reached->SHAPE[1], 0.75f);
    auto c = FitDocumentWithPeakRunningOut(dropCycle - 1, refineShape);
    Document& d = c->Doc();
    notifier_.Clear();
    notifier_.Answer(mbYes);  // keep the result without the dropped peak
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0].rfind("Profile fitting removed 1 of the peaks in the range (at 39.9000)", 0), 0u)
        << notifier_.MessageTexts()[0];
    const TPeakTable& p = *d.PeakTable;
    ASSERT_EQ(p.NOOFPEAKS, 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(p.SHAPE[i], reached->SHAPE[i]) << i;
        EXPECT_NEAR(p.FWHM[i], reached->FWHM[i], 1e-5) << i;
        EXPECT_GT(p.SIGMAETA[i], 0) << i;
    }
}

TEST_F(DocumentFitting, ViewMovedDuringTheFitLeavesTheFittedPointsAlone) {
    // The window stays responsive between cycles: the user scrolls or zooms the view. The fit
    // goes on over the points of its start and gives the result of an undisturbed fit; the view
    // keeps the user's window.
    const auto fitted = [this](const std::function<void(TMeasurementParameter&)>& moveView) {
        auto c = FitDocument(false);
        Document& d = c->Doc();
        c->Toolbox().ToggleProfileFitting();
        Drain(*c, [&](int run) {
            if (run == 4 && moveView) moveView(d.Scans[0]);
        });
        EXPECT_TRUE(notifier_.MessageTexts().empty());
        return c;
    };
    const auto undisturbed = fitted({});
    const TPeakTable& expected = *undisturbed->Doc().PeakTable;
    struct Case {
        const char* name;
        std::function<void(TMeasurementParameter&)> moveView;
    };
    const Case cases[] = {
        {"window starting a point later",
         [](TMeasurementParameter& s) {
             s.ADDON = 1;
             s.NOOFDATAPOINTS = 1000;
             s.STARTPOSITION = 20.02f;
         }},
        {"zoomed into the first line", [](TMeasurementParameter& s) {
             s.ADDON = 200;
             s.NOOFDATAPOINTS = 101;
             s.STARTPOSITION = 24;
             s.ENDPOSITION = 26;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto c = fitted(k.moveView);
        const Document& d = c->Doc();
        TMeasurementParameter view = d.Scans[0];
        const TPeakTable& p = *d.PeakTable;
        ASSERT_EQ(p.NOOFPEAKS, expected.NOOFPEAKS);
        for (std::int32_t i = 1; i <= p.NOOFPEAKS; ++i) {
            EXPECT_EQ(p.TWOTHETA[i], expected.TWOTHETA[i]) << i;
            EXPECT_EQ(p.AREA[i], expected.AREA[i]) << i;
            EXPECT_EQ(p.FWHM[i], expected.FWHM[i]) << i;
            EXPECT_EQ(p.SIGMATWOTHETA[i], expected.SIGMATWOTHETA[i]) << i;
        }
        EXPECT_EQ(p.RPROFILE, expected.RPROFILE);
        EXPECT_EQ(d.Scans[0].ICALC, undisturbed->Doc().Scans[0].ICALC);
        TMeasurementParameter moved = undisturbed->Doc().Scans[0];
        k.moveView(moved);
        EXPECT_EQ(view.ADDON, moved.ADDON);
        EXPECT_EQ(view.NOOFDATAPOINTS, moved.NOOFDATAPOINTS);
        EXPECT_EQ(view.STARTPOSITION, moved.STARTPOSITION);
    }
}

// Copper radiation without a monochromator: the fit builds a Kalpha2 companion for every line.
void WithKAlpha2(Document& d) {
    d.Options.MONOCHROM = false;
    d.Options.STARTA2A1 = 0.2f;
    d.Options.RADIATION = 1.540598f;
    d.Options.KALPHA2 = 1.544426f;
}

TEST_F(DocumentFitting, FittingTheSameRangeAgainKeepsOneKAlpha2CompanionPerPeak) {
    // The range ends between the line at 35 and its Kalpha2 companion (at about 35.09): a second
    // fit of the range rebuilds that companion instead of adding another one.
    auto c = FitDocument(true);
    Document& d = c->Doc();
    TMeasurementParameter& scan = d.Scans[0];
    scan.NOOFDATAPOINTS = 753;  // 20 .. 35.04
    scan.ENDPOSITION = 35.04f;
    WithKAlpha2(d);
    const auto companions = [&d] {
        int n = 0;
        for (std::int32_t i = 1; i <= d.PeakTable->NOOFPEAKS; ++i) n += d.PeakTable->ALPHA2[i] == ksPureKA2;
        return n;
    };
    for (int fit = 1; fit <= 2; ++fit) {
        c->Toolbox().ToggleProfileFitting();
        Drain(*c);
        ASSERT_TRUE(notifier_.MessageTexts().empty()) << fit;
        EXPECT_EQ(d.PeakTable->NOOFPEAKS, 6) << fit;
        EXPECT_EQ(companions(), 3) << fit;
        EXPECT_GT(d.PeakTable->TWOTHETA[6], 35.04f) << fit;
    }
}

TEST_F(DocumentFitting, KAlpha2PeakOfALineBelowTheRangeSurvivesTheFit) {
    // The range starts between the line at 25 and its Kalpha2 companion (at about 25.06): the
    // fit neither refines that line nor rebuilds its companion, so the companion stays as it was.
    auto c = FitDocument(true);
    Document& d = c->Doc();
    TMeasurementParameter& scan = d.Scans[0];
    scan.ADDON = 252;  // 25.04 .. 40
    scan.STARTPOSITION = 25.04f;
    scan.NOOFDATAPOINTS = 1001 - 252;
    WithKAlpha2(d);
    TPeakTable& p = *d.PeakTable;
    const float companion = 2.0f * ArcSinDeg(1.544426f / 1.540598f * SinDeg(kCentres[0] / 2.0f));
    ASSERT_GT(companion, 25.04f);
    p.NOOFPEAKS = 4;
    p.TWOTHETA[4] = companion;
    p.AREA[4] = 40;
    p.FWHM[4] = kFwhm;
    p.SOURCE[4] = kPeakOriginProfileFit;
    p.ALPHA2[4] = ksPureKA2;
    SortPeakTable(p, 1, 4);
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    ASSERT_TRUE(notifier_.MessageTexts().empty());
    // The line below the range, its kept companion, the two fitted lines and their new companions.
    ASSERT_EQ(p.NOOFPEAKS, 6);
    EXPECT_EQ(p.TWOTHETA[1], kCentres[0] + 0.02f);
    EXPECT_EQ(p.TWOTHETA[2], companion);
    EXPECT_EQ(p.ALPHA2[2], ksPureKA2);
    EXPECT_EQ(p.AREA[2], 40);
    for (std::int32_t i = 1; i < p.NOOFPEAKS; ++i) EXPECT_LE(p.TWOTHETA[i], p.TWOTHETA[i + 1]) << i;
}

TEST_F(DocumentFitting, RValuesWindowFollowsTheCyclesAndCloses) {
    auto c = FitDocument(true);
    GetUserSettings().RValueGraphics = true;
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    // Opened empty, one sample per cycle, closed at the end.
    std::vector<int> expected{0};
    for (int n = 1; n <= 11; ++n) expected.push_back(n);
    expected.push_back(-1);
    EXPECT_EQ(fitView_.rValueCalls, expected);
    EXPECT_GT(fitView_.lastRp, 0);
    EXPECT_LT(fitView_.lastRp, 5);  // percent
    EXPECT_EQ(c->Toolbox().RValues(), nullptr);
}

TEST(RValueSeries, ValuesAreStoredWithin0To100) {
    RValueSeries series;
    std::array<float, RValueSeries::kFurtherValues> further{};
    further.fill(-1);
    further[2] = 250;
    series.AddRValues(150, -3, NAN, further);
    series.AddRValues(12.5f, 7, 99.5f, further);
    ASSERT_EQ(series.Samples().size(), 2u);
    const RValueSample& first = series.Samples()[0];
    EXPECT_EQ(first.Rexp(), 100);
    EXPECT_EQ(first.Rp(), 0);
    EXPECT_EQ(first.Rwp(), 0);
    EXPECT_EQ(first.Values[3], 0);
    EXPECT_EQ(first.Values[5], 100);
    EXPECT_EQ(series.Largest(), 100);
    series.ClearRValues();
    EXPECT_TRUE(series.Empty());
    EXPECT_EQ(series.Largest(), 0);
}



// A fit that ends further from the counts than its start values were has no result: the peaks
// stay as they were, and the user is told. Here the one line of the range is a dip below the
// background, which its start peak describes with a negative area; the limits of the fit keep
// areas positive and so take the dip out of the model.
TEST_F(DocumentFitting, AFitEndingWorseThanItStartedKeepsThePeaksAndSaysSo) {
    auto c = EditedFitDocument();
    Document& d = c->Doc();
    TMeasurementParameter& scan = d.Scans[0];
    for (std::size_t i = 0; i < scan.IOBS.size(); ++i)
        scan.IOBS[i] = 100 - static_cast<std::int32_t>(std::lround(
                                 PseudoVoigt(kAreas[0], kFwhm, kCentres[0], 20 + static_cast<float>(i) * 0.02f, 0.5f,
                                             kSqrtPi, kGaussFactor)));
    scan.ADDON = 150;  // 23 .. 27
    scan.NOOFDATAPOINTS = 201;
    scan.STARTPOSITION = 23;
    scan.ENDPOSITION = 27;
    d.Options.MAXCYCLES = 2;
    d.PeakTable->AREA[1] = -kAreas[0];
    const TPeakTable before = *d.PeakTable;
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0].rfind("Profile fitting ended with a worse agreement than it started with", 0),
              0u)
        << notifier_.MessageTexts()[0];
    EXPECT_EQ(*d.PeakTable, before);
    EXPECT_TRUE(d.Scans[0].ICALC.empty());
    EXPECT_TRUE(d.FileInfo.PROCESSHISTORY.empty());
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_NE(LastHint().rfind("Rp: ", 0), 0u) << "no agreement of a result is shown";
    ExpectLeftAsItWas(d);
    EXPECT_FALSE(d.Busy());
}

// The height written for a fitted line and for its Kalpha2 companion is the top of that line as
// the calculated profile draws it above the background. One line at 100 degrees, where copper's
// Kalpha2 line lies a third of a degree higher, clear of the first.
TEST_F(DocumentFitting, FittedHeightsAreTheTopsOfTheDrawnLines) {
    auto c = FitDocument(true);
    Document& d = c->Doc();
    WithKAlpha2(d);
    d.Options.STARTA2A1 = 0.5f;
    TMeasurementParameter& scan = d.Scans[0];
    constexpr float kLine = 100, kArea = 50, kWidth = 0.1f;
    const float companion = 2.0f * ArcSinDeg(d.Options.KALPHA2 / d.Options.RADIATION * SinDeg(kLine / 2.0f));
    scan = MakeScan("/data/fit.CAF", 99, 0.01f, 201);
    for (std::size_t i = 0; i < scan.IOBS.size(); ++i) {
        const float x = 99 + static_cast<float>(i) * 0.01f;
        const float y = 100 + PseudoVoigt(kArea, kWidth, kLine, x, 0.5f, kSqrtPi, kGaussFactor) +
                        PseudoVoigt(kArea / 2, kWidth, companion, x, 0.5f, kSqrtPi, kGaussFactor);
        scan.IOBS[i] = static_cast<std::int32_t>(std::lround(y));
    }
    scan.IBACKGR.assign(scan.IOBS.size(), 100);
    ResetVisibleRange(scan);
    CalculateScanStatistics(scan);
    TPeakTable& p = *d.PeakTable;
    p.NOOFPEAKS = 1;
    p.TWOTHETA[1] = kLine + 0.01f;
    p.FWHM[1] = 0.12f;
    p.AREA[1] = 40;
    c->Toolbox().ToggleProfileFitting();
    Drain(*c);
    ASSERT_TRUE(notifier_.MessageTexts().empty());
    ASSERT_EQ(p.NOOFPEAKS, 2);
    EXPECT_EQ(p.ALPHA2[1], ksPureKA1);
    EXPECT_EQ(p.ALPHA2[2], ksPureKA2);
    for (std::int32_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(p.TWOTHETA[i]);
        const float top = ProfileTopAboveBackground(d.Scans[0], p.TWOTHETA[i], p.FWHM[i]);
        ASSERT_GT(top, 0);
        EXPECT_NEAR(p.PEAKHEIGHT[i], top, 0.03f * top);
    }
}

// The shipped corundum scan as a user treats it: background determined and accepted, Kalpha2
// stripped, peaks searched and accepted (all with the default sets), the view zoomed to 24-45
// degrees and Fit Profile. The fit must keep the strong (110) line at 37.72 degrees, and the
// weak peaks its limits remove go only with the user's consent.
class MeasuredScanFitting : public DocumentTest {
protected:
    MeasuredScanFitting() {
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        RegisterTreatmentFormFactory(TCorrectBackground::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmCorrectBackground>(t.UserSettings(), t.Store(), false);
                                     });
        RegisterTreatmentFormFactory(TStripKAlpha2::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmStripKAlpha2>(t.UserSettings(), t.Store(), false);
                                     });
        RegisterTreatmentFormFactory(TPeakSearch::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmPeakSearch>(t.UserSettings(), t.Store(), false);
                                     });
    }
    ~MeasuredScanFitting() override {
        ClearTreatmentFormFactories();
        TTreatment::FreeTreatmentClassList();
    }
    // Opens the scan as the program does and treats it up to the fit.
    DocumentController& TreatedCorundum() {
        FileOpener opener(host_, MainDatabaseReferences(), test::ProgramContext());
        opener.OpenFile(test::SharedScan("CORUNDUM.RD"), OpenMode::NewWindow);
        EXPECT_EQ(opener.StagedStatus, 0);
        DocumentController& c = *host_.windows.at(0);
        // The background dialog shows its background at once: Accept takes it as it is.
        Treat(c, "actCorrectBackground", false);
        Treat(c, "actStripKAlpha2", true);
        Treat(c, "actSearchPeaks", true);
        TMeasurementParameter& s = c.Doc().Scans[0];
        s.STARTPOSITION = 24;
        s.ENDPOSITION = 45;
        s.ADDON = 950;
        s.NOOFDATAPOINTS = 1051;
        return c;
    }
    static void Treat(DocumentController& c, const std::string& Action, bool RunFirst) {
        c.Processing().StartTreatment(Action);
        TTreatment* t = c.Processing().RunningTreatment();
        ASSERT_NE(t, nullptr) << Action;
        if (RunFirst) t->FobjTreatmentForm->cmdActionClick();
        ASSERT_TRUE(t->FobjTreatmentForm->AcceptEnabled) << Action;
        t->FobjTreatmentForm->cmdAcceptClick();
        while (c.RunQueuedCalls()) {
        }
        ASSERT_EQ(c.Processing().RunningTreatment(), nullptr) << Action;
    }

    class OneWindowHost : public OpenFileHost {
    public:
        OneWindowHost(MainWindowServices& Main, DocumentFileChooser& Chooser, FakeView& View)
            : main_(Main), chooser_(Chooser), view_(View) {}
        DocumentController* NewDocumentWindow() override {
            windows.push_back(MakeController(main_, chooser_, view_, GetUserSettings(), UserRegistry(), listLayouts_));
            return windows.back().get();
        }
        std::vector<std::unique_ptr<DocumentController>> windows;

    private:
        MainWindowServices& main_;
        DocumentFileChooser& chooser_;
        FakeView& view_;
        TGridSettingsContainer listLayouts_{UserRegistry()};
    };
    OneWindowHost host_{mainWindow_, chooser_, view_};
};

// The positions a removed-peaks question names, as written between "(at " and ")".
std::vector<std::string> NamedPositions(const std::string& Question) {
    std::vector<std::string> named;
    const std::size_t from = Question.find("(at ");
    const std::size_t to = Question.find(')', from);
    if (from == std::string::npos || to == std::string::npos) return named;
    std::string list = Question.substr(from + 4, to - from - 4);
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find("; ", start);
        named.push_back(list.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return named;
}

TEST_F(MeasuredScanFitting, CorundumKeepsItsStrongLineAndAsksBeforeDroppingPeaks) {
    constexpr float k110 = 37.7245f;  // the (110) line as the peak search found it
    for (const MsgButton answer : {mbNo, mbYes}) {
        SCOPED_TRACE(answer == mbYes ? "fitted peaks kept" : "peaks kept as they were");
        notifier_.Clear();
        mainWindow_.hints.clear();
        host_.windows.clear();
        DocumentController& c = TreatedCorundum();
        Document& d = c.Doc();
        ASSERT_EQ(d.PeakTable->NOOFPEAKS, 66);
        const TPeakTable before = *d.PeakTable;
        const std::string undoBefore = d.UndoStack[0].Caption;
        d.Modified = false;  // as just saved
        notifier_.Answer(answer);
        c.Toolbox().ToggleProfileFitting();
        while (c.RunQueuedCalls()) {
        }
        ASSERT_FALSE(d.Busy());
        // The limits removed weak peaks beside the strong lines; the user is asked, by position.
        ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
        const std::string question = notifier_.MessageTexts()[0];
        EXPECT_EQ(question.rfind("Profile fitting removed ", 0), 0u) << question;
        EXPECT_NE(question.find("Keep the fitted peaks without them?"), std::string::npos) << question;
        // The question names the peaks where the peak list showed them, not where the fit had
        // moved them when it let them go.
        const std::vector<std::string> named = NamedPositions(question);
        ASSERT_FALSE(named.empty()) << question;
        EXPECT_NE(question.find("removed " + std::to_string(named.size()) + " of"), std::string::npos) << question;
        for (const std::string& position : named) {
            bool listed = false;
            for (std::int32_t i = 1; i <= before.NOOFPEAKS; ++i)
                listed |= position == FormatFixedPrecision(before.TWOTHETA[i], 7, 4, DisplayDecimalSeparator());
            EXPECT_TRUE(listed) << position << " in " << question;
        }
        const TPeakTable& p = *d.PeakTable;
        if (answer == mbNo) {
            // No result: the document is the one before the fit, with nothing to undo of it,
            // not modified, and no read-out of the cycles left in the status bar.
            EXPECT_EQ(p, before);
            EXPECT_NE(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u);
            EXPECT_EQ(d.UndoStack[0].Caption, undoBefore);
            EXPECT_FALSE(d.Modified);
            ASSERT_FALSE(mainWindow_.hints.empty());
            EXPECT_EQ(mainWindow_.hints.back(), "");
            continue;
        }
        EXPECT_TRUE(d.Modified);
        EXPECT_EQ(d.UndoStack[0].Caption, "Profile fitting");
        EXPECT_LT(p.NOOFPEAKS, 66);
        EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u);
        // Every strong line of the range is still there, near where it was and about as wide.
        std::int32_t strong = 0;
        for (std::int32_t i = 1; i <= before.NOOFPEAKS; ++i) {
            if (before.TWOTHETA[i] < 24 || before.TWOTHETA[i] > 45 || before.PEAKHEIGHT[i] < 1000) continue;
            ++strong;
            SCOPED_TRACE(before.TWOTHETA[i]);
            std::int32_t nearest = 1;
            for (std::int32_t j = 2; j <= p.NOOFPEAKS; ++j)
                if (std::fabs(p.TWOTHETA[j] - before.TWOTHETA[i]) < std::fabs(p.TWOTHETA[nearest] - before.TWOTHETA[i]))
                    nearest = j;
            EXPECT_NEAR(p.TWOTHETA[nearest], before.TWOTHETA[i], 0.02);
            EXPECT_NEAR(p.FWHM[nearest], before.FWHM[i], 0.05);
            EXPECT_GT(p.AREA[nearest], 0.8f * before.AREA[i]);
        }
        EXPECT_EQ(strong, 4);
        std::int32_t e = 0;  // the fitted (110) line
        for (std::int32_t i = 1; i <= p.NOOFPEAKS && e == 0; ++i)
            if (std::fabs(p.TWOTHETA[i] - k110) < 0.02f) e = i;
        ASSERT_NE(e, 0);
        // Its height is the top of the calculated profile drawn over it, above the background.
        const float top = ProfileTopAboveBackground(d.Scans[0], p.TWOTHETA[e], p.FWHM[e]);
        EXPECT_NEAR(p.PEAKHEIGHT[e], top, 0.03f * top);
        EXPECT_GT(p.RPROFILE, 0);
        EXPECT_LT(p.RPROFILE, 0.2f);
    }
}

}  // namespace
}  // namespace qv
