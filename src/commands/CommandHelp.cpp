/*
 * Works out what the help can say of a command from the command table, with no real document
 * involved. AvailabilityOf builds artificial states with FullState, one for each main view, and
 * asks the command's enable rule in each. From the lowest view in which the rule holds it then
 * applies the entries of Conditions one at a time, each to a fresh copy, and records the reason of
 * those that make the rule fail. CommandHelpContext is independent of this and only looks up a
 * page number. A term newly used by an enable rule needs its counterpart in both FullState and
 * Conditions, or the answers here become incomplete.
 */
#include "commands/CommandHelp.h"

#include <functional>
#include <string_view>

#include "graphics/ViewModel.h"

namespace qv {

namespace {

// The commands without a number of their own in the table, and the page each belongs to.
struct SharedTopic {
    std::string_view Name;
    std::int32_t Context;
};
// Consulted only for commands whose own number in the command table is 0. actDelete, for example,
// carries 0 there and gets 12060 from here, while an entry for a command with its own number would
// have no effect. Several names may share one page, as the three data sources and their toggle do
// with 20080.
constexpr SharedTopic kSharedTopics[] = {
    {"actDelete", 12060},
    {"actSubtractBackground", 16015},
    {"actMatchIntensity", 20030},
    {"actTogglePhase", 20040},
    {"actMultiPhase", 20040},
    {"actSinglePhase", 20040},
    {"actPatternShift", 20050},
    {"actAutoResidue", 20060},
    {"actDemoteUnmatchedStrong", 20070},
    {"actToggleDataSource", 20080},
    {"actDataSourceProfile", 20080},
    {"actDataSourcePeakList", 20080},
    {"actDataSourceBoth", 20080},
    {"actSetIsoRotateZMode", 14355},
    {"actShowPeaksInside", 14470},
    {"actShowCalcProfile", 14502},
    {"actShowRefPatterns", 14504},
    {"actShowSelectedCandidate", 14506},
    {"actBatchWordReport", 22060},
    {"actBatchRichTextReport", 22060},
    {"actReportHistory", 22070},
    {"actReportMeasParameters", 22070},
};

// Indexed by the main view code, 1 to 6. Slot 0 is a filler that keeps the codes usable as indexes
// without subtracting one.
constexpr const char* kViewNames[7] = {"", "Analyze", "2D", "3D", "SMI (pattern)", "Isolines", "Compare"};

// A state in which every condition any rule asks for holds, with MainView as the main view.
CommandState FullState(std::uint8_t MainView) {
    // Fields not assigned below, such as Busy, Fitting, AutomaticSlitScan and MainGraphMaximized,
    // keep the defaults of their types. A new rule that asks for a flag to be set needs that flag
    // set here too, otherwise AvailabilityOf reports the command as never enabled.
    CommandState s;
    DocumentCommandState d;
    d.HasScanData = d.HasPeaks = d.HasIncludedPeaks = d.HasPatterns = d.HasVisiblePatterns = true;
    d.HasCandidates = d.HasLettering = d.HasBackground = d.HasCalcProfile = true;
    d.LastScanIndex = 1;
    d.MainView = MainView;
    d.ScanAxis = saTwoThetaOmega;  // a 2theta axis that the slit conversions take too
    d.Zoomed = d.CanZoomPrevious = d.CanStripKAlpha2 = true;
    d.IsoMeshedOrShaded = true;
    d.UndoCaption = d.RedoCaption = "Smooth";
    for (bool& b : d.CanShowView) b = true;
    for (bool& b : d.CanShowSecondGraph) b = true;
    s.Active = d;
    s.DocumentWindows = 2;
    s.Database = s.ModifiableDatabase = s.Printer = true;
    s.PrinterName = "Printer";
    return s;
}

// TakeAway changes the state it is given in place, and most entries reach through Active without
// testing it. It must therefore get a state that has an active document, and a copy the caller can
// spare.
struct Condition {
    const char* Reason;
    std::function<void(CommandState&)> TakeAway;
};

// Built on the first call and kept afterwards; its order is the order of the reasons in the
// result. Flags that depend on each other are cleared together: without peaks there are no
// included peaks either, so a rule that asks only for HasIncludedPeaks also fails under "no peaks
// yet".
const std::vector<Condition>& Conditions() {
    static const std::vector<Condition> list = {
        {"No document window is open.", [](CommandState& s) { s.Active.reset(); }},
        {"The document is busy: a treatment, a batch, a profile fit or one of its dialogs is running. Wait for it "
         "to end, or cancel it.",
         [](CommandState& s) { s.Active->Busy = true; }},
        {"The document has no measured points (a new, empty document).",
         [](CommandState& s) { s.Active->HasScanData = false; }},
        {"The working scan has no peaks yet: search peaks first.",
         [](CommandState& s) { s.Active->HasPeaks = s.Active->HasIncludedPeaks = false; }},
        {"None of the peaks is included in the analysis.", [](CommandState& s) { s.Active->HasIncludedPeaks = false; }},
        {"No reference pattern is accepted in the pattern list.",
         [](CommandState& s) { s.Active->HasPatterns = s.Active->HasVisiblePatterns = false; }},
        {"The candidate list is empty: search-match has not proposed candidates.",
         [](CommandState& s) { s.Active->HasCandidates = false; }},
        {"There are neither accepted patterns nor candidates: run search-match or retrieve patterns first.",
         [](CommandState& s) {
             // Both sources have to go at once, because a rule such as PatternsOrCandidates still
             // holds when only one of them is missing.
             s.Active->HasPatterns = s.Active->HasVisiblePatterns = s.Active->HasCandidates = false;
         }},
        {"The graphics holds no text.", [](CommandState& s) { s.Active->HasLettering = false; }},
        {"The working scan has no background: determine the background first.",
         [](CommandState& s) { s.Active->HasBackground = false; }},
        {"There is no calculated profile: fit the profile first.",
         [](CommandState& s) { s.Active->HasCalcProfile = false; }},
        {"The document holds a single scan; it needs additional scans beside the anchor scan.",
         [](CommandState& s) { s.Active->LastScanIndex = 0; }},
        {"The working scan is not a 2Theta scan (its scan axis is Omega-2Theta, Omega, Phi, Psi, Q or a sample "
         "position).",
         [](CommandState& s) { s.Active->ScanAxis = saPhi; }},
        {"The scan axis of the working scan is not one for which the slit width is known (2Theta-Omega, "
         "goniometer, Omega-2Theta or Omega).",
         [](CommandState& s) { s.Active->ScanAxis = saTwoThetaOnly; }},
        {"The working scan was measured with an automatic divergence slit.",
         [](CommandState& s) { s.Active->AutomaticSlitScan = true; }},
        {"The working scan cannot lose a K-Alpha2 part: it was measured with a monochromator, the document's "
         "options say monochromatic, or the K-Alpha2/K-Alpha1 ratio is 0.",
         [](CommandState& s) { s.Active->CanStripKAlpha2 = false; }},
        {"No complete reference database is chosen (Customize > Program Settings, page Reference Patterns).",
         [](CommandState& s) { s.Database = false; }},
        {"Changes to the reference database are not allowed (\"Allow database modification\" in the program "
         "settings).",
         [](CommandState& s) { s.ModifiableDatabase = false; }},
        {"Only one document window is open.", [](CommandState& s) { s.DocumentWindows = 1; }},
        {"The graphics is not zoomed in.", [](CommandState& s) { s.Active->Zoomed = false; }},
        {"A profile fit is running.", [](CommandState& s) { s.Active->Fitting = true; }},
        {"There is no earlier zoom to go back to.", [](CommandState& s) { s.Active->CanZoomPrevious = false; }},
        {"The main graphics is maximized: restore it first (View > Maximize Main Graphics On/Off).",
         [](CommandState& s) { s.Active->MainGraphMaximized = true; }},
        {"The lists pane is hidden and the list pane is docked inside it.",
         [](CommandState& s) { s.Active->PagesPaneVisible = false; }},
        {"There is nothing to undo.", [](CommandState& s) { s.Active->UndoCaption.clear(); }},
        {"There is nothing to redo.", [](CommandState& s) { s.Active->RedoCaption.clear(); }},
        {"The isolines view is drawn as plain lines, not meshed or shaded.",
         [](CommandState& s) { s.Active->IsoMeshedOrShaded = false; }},
        {"\"Zoom Intensity\" is on: the intensity scale is set by hand.",
         [](CommandState& s) { s.Active->Options.CUTINTENSITY = true; }},
        {"The document's scans cannot be shown in this view (see the page of the view for what it needs).",
         [](CommandState& s) {
             // A rule reads just the slot of its own view, so all slots are cleared and the entry
             // works for whichever view the command opens.
             for (bool& b : s.Active->CanShowView) b = false;
         }},
        {"The document cannot show this additional graphics (see its page for what it needs).",
         [](CommandState& s) {
             for (bool& b : s.Active->CanShowSecondGraph) b = false;
         }},
    };
    return list;
}

// An empty answer from the rule counts as available. The rule pointer itself is called unchecked,
// so the caller has to rule out null first.
bool EnabledIn(const Command& Cmd, const CommandState& State) {
    const std::optional<bool> e = Cmd.Enabled(State);
    return e.value_or(true);
}

}  // namespace

// The number in the table wins; the shared topics are searched only when it is 0, by exact name. A
// command found in neither place yields 0.
std::int32_t CommandHelpContext(const Command& Cmd) {
    if (Cmd.HelpContext != 0) return Cmd.HelpContext;
    for (const SharedTopic& t : kSharedTopics)
        if (t.Name == Cmd.Name) return t.Context;
    return 0;
}

// Traced for actSmoothing, whose rule needs scan data, the Analyze view and an idle document: only
// view 1 passes, so OnlyInViews holds "Analyze", and the reasons are the missing window, the busy
// document and the missing measured points.
CommandAvailability AvailabilityOf(const Command& Cmd) {
    CommandAvailability a;
    if (Cmd.Enabled == nullptr) return a;
    a.Ruled = true;
    std::vector<std::uint8_t> views;
    for (std::uint8_t v = 1; v <= 6; ++v)
        if (EnabledIn(Cmd, FullState(v))) views.push_back(v);
    // Has to come before views.front() below, which needs at least one element. Commands with the
    // rule Never, such as actCut, end here.
    if (views.empty()) {
        a.Never = true;
        return a;
    }
    // With all six views accepted the list stays empty, which the caller reads as "the view does
    // not matter".
    if (views.size() < 6)
        for (const std::uint8_t v : views) a.OnlyInViews.emplace_back(kViewNames[v]);
    // The reasons describe the lowest accepted view. For actSetXAxis that is view 1, where the
    // scan data are needed, although view 4 does without them.
    const CommandState base = FullState(views.front());
    for (const Condition& c : Conditions()) {
        // A fresh copy for each condition keeps the changes from adding up, so a reason is
        // recorded only if that one entry is enough to disable the command.
        CommandState s = base;
        c.TakeAway(s);
        if (!EnabledIn(Cmd, s)) a.Reasons.emplace_back(c.Reason);
    }
    return a;
}

}  // namespace qv
