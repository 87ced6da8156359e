// The tools that work on a document as modeless dialogs: peak labelling and the two anchor
// tools (adjust one scan to the anchor, combine scans with it). Each start makes the document
// busy and takes the backups; the tool's end arrives as a queued call, which writes back (with
// an undo step) or restores, frees the tool and ends the busy state.
#include <algorithm>
#include <utility>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserStamps.h"
#include "core/WorkContext.h"
#include "document/ViewSwitch.h"
#include "document/DocumentMatching.h"
#include "document/DocumentToolbox.h"
#include "document/DocumentToolState.h"
#include "document/SaveAsTypes.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "refdb/SearchMatch.h"

namespace qv {

namespace {

// The cast relies on CopyAs giving back an object of the same type as Set. Ownership leaves the
// base-class pointer through release and goes straight into the returned one. The copy is
// separate, so later writes to the document's live set don't reach a backup or a set handed to a
// tool.
std::unique_ptr<TPSLabelPeaks> DocumentCopy(const TPSLabelPeaks& Set) {
    std::unique_ptr<TParameterSet> copy = Set.CopyAs("Document");
    return std::unique_ptr<TPSLabelPeaks>(static_cast<TPSLabelPeaks*>(copy.release()));
}

}  // namespace

DocumentToolbox::DocumentToolbox(DocumentOwner& Owner, std::unique_ptr<ToolState>& Tools)
    : owner_(Owner),
      doc_(Owner.SharedState().Doc),
      view_(Owner.SharedState().View),
      settings_(Owner.SharedState().Settings),
      searchMatch_(Owner.SharedState().SearchMatch),
      tools_(Tools) {}

// This and the two getters below return null while their tool isn't running. For labelling that is
// already so once WMLabelPeaksFinished has begun, because it takes the tool out first.
TLabelPeaks* DocumentToolbox::LabelPeaksTool() { return tools_->LabelPeaks.get(); }
TAdjustToAnchor* DocumentToolbox::AdjustToAnchorTool() { return tools_->Adjust.get(); }
TCombineWithAnchor* DocumentToolbox::CombineWithAnchorTool() { return tools_->Combine.get(); }

// ---- Peak labelling ----------------------------------------------------------------------------

void DocumentToolbox::StartLabelPeaks(const TRect& AnimationRect) {
    // The document must accept the activity before a backup is touched: when Begin refuses, the
    // backups may belong to what is running now. The dialog is modeless, so this method returns
    // while the tool is still open, and WMLabelPeaksFinished ends the activity later.
    Document& d = *doc_;
    if (!d.Begin(DocumentActivity::LabelPeaks)) return;
    d.ScansBackup.assign(1, TMeasurementParameter{});
    CopyMeasurementParameter(d.Scans[0], d.ScansBackup[0]);
    *d.PeakTableBackup = *d.PeakTable;
    CopyLettering(d.Lettering, d.LetteringBackup);
    d.ViewModesBackup = d.Views;
    // An empty backup means that the document had no label settings. Cancelling moves that empty
    // pointer back, so a stale backup must not be left here.
    d.LabelPeaksSetBackup.reset();
    if (d.LabelPeaksSet) d.LabelPeaksSetBackup = DocumentCopy(*d.LabelPeaksSet);
    // LabelPeaksChanged sets Modified on each change in the dialog, so the earlier flag has to be
    // kept to undo that on cancel.
    tools_->ModifiedBeforeLabelPeaks = d.Modified;
    try {
        auto& tool = tools_->LabelPeaks;
        tool = std::make_unique<TLabelPeaks>(settings_, owner_.Store());
        // The stored sets come in here and go back when the tool has ended (WMLabelPeaksFinished).
        tool->LoadParameterSets(owner_.Store());
        // The callbacks capture only this, since they run long after this method has returned.
        // OnChange is wired before a document without label settings gets a set below, which is
        // one reason why LabelPeaksChanged checks for a missing set.
        tool->OnChange = [this](TLabelPeaks&) { LabelPeaksChanged(); };
        tool->PeakCount = d.PeakTable->NOOFPEAKS;
        tool->AnimationRect = AnimationRect;
        tool->Completion = &owner_.Queue();
        tool->OnCompleted = [this] { WMLabelPeaksFinished(); };
        // The tool gets its own copy of the document's settings beside the stored ones. A document
        // without settings gets a fresh set instead, because LabelPeaksChanged needs one to write
        // into.
        if (d.LabelPeaksSet) tool->AddParameterSet(DocumentCopy(*d.LabelPeaksSet));
        else d.LabelPeaksSet = std::make_unique<TPSLabelPeaks>();
        view_.Tools().AttachLabelPeaksView(*tool->Form);
        tool->ShowForm();
    } catch (...) {
        // A tool that cannot start leaves the document as it was.
        tools_->LabelPeaks.reset();
        if (d.LabelPeaksSetBackup) d.LabelPeaksSet = std::move(d.LabelPeaksSetBackup);
        d.End(DocumentActivity::LabelPeaks);
        throw;
    }
    view_.Graphics().Redraw();
}

// Copies all settings from the dialog into the document's live set, whichever of them changed, and
// redraws, so the document itself serves as the preview. Nothing is final yet:
// WMLabelPeaksFinished either keeps this set or puts the backup in its place.
void DocumentToolbox::LabelPeaksChanged() {
    Document& d = *doc_;
    const TLabelPeaks* tool = tools_->LabelPeaks.get();
    if (!tool || !d.LabelPeaksSet) return;
    TPSLabelPeaks& set = *d.LabelPeaksSet;
    set.AlignmentHorizontal = tool->GetAlignmentHorizontal();
    set.AlignmentVertical = tool->GetAlignmentVertical();
    set.AlignmentAngle = tool->GetAlignmentAngle();
    set.AutomaticColor = tool->GetAutomaticColor();
    set.LabelExcludedPeaks = tool->GetLabelExcludedPeaks();
    set.LabelIncludedPeaks = tool->GetLabelIncludedPeaks();
    set.Font = tool->GetFont();
    set.LabelText = tool->GetLabelText();
    set.LabelTypes = tool->GetLabelTypes();
    set.RestrictionType = tool->GetRestrictionType();
    set.RestrictionValue = tool->GetRestrictionValue();
    set.ModificationTime = GetClock().Now();
    set.ModificationEditor = GetCurrentUserName(settings_);
    d.Modified = true;
    view_.Graphics().Redraw();
}

void DocumentToolbox::WMLabelPeaksFinished() {
    Document& d = *doc_;
    // Taking the tool out of the shared state first makes a second finish call return at once, and
    // a late change call finds no tool. The local pointer keeps the tool alive for the reads
    // below.
    std::unique_ptr<TLabelPeaks> tool = std::move(tools_->LabelPeaks);
    if (!tool) return;
    try {
        // Runs for a cancelled tool as well: the stored sets belong to the settings store and not
        // to the document, so they outlast a cancel. The store is saved only when
        // StoreParameterSets returns true.
        if (tool->StoreParameterSets(owner_.Store())) SaveSettingsStore(owner_.Store());
    } catch (const IOError& e) {
        ShowError(owner_.Context().Notify, e.what());  // the tool has ended all the same
    }
    if (tool->Accepted) {
        // The snapshot holds the settings from before the tool.
        std::swap(d.LabelPeaksSet, d.LabelPeaksSetBackup);
        try {
            owner_.DoUndoBackUp(ResText(Res::LabelPeaksTitle));
        } catch (const std::exception& e) {
            // Queued calls report their errors here: nothing above them on the event loop would.
            std::swap(d.LabelPeaksSet, d.LabelPeaksSetBackup);
            // Without an undo step the accepted settings still stay in the document; just the
            // backup goes. The tool itself is freed when the method returns.
            d.LabelPeaksSetBackup.reset();
            d.End(DocumentActivity::LabelPeaks);
            view_.Graphics().Redraw();
            ShowError(owner_.Context().Notify, e.what());
            return;
        }
        // Second half of the exchange. Before the first swap the live set is the new one and the
        // backup the old; the undo step is taken with the two exchanged, and this swap makes the
        // new set live again. Leaving it out would silently drop what the user accepted.
        std::swap(d.LabelPeaksSet, d.LabelPeaksSetBackup);
        owner_.AddProcessLogLine(ResText(Res::LabelPeaksTitle) + ";");
        d.LabelPeaksSetBackup.reset();
    } else {
        // The settings as they were: so is the document, also when the dialog showed or tried
        // out others.
        d.LabelPeaksSet = std::move(d.LabelPeaksSetBackup);
        d.Modified = tools_->ModifiedBeforeLabelPeaks;
    }
    view_.Graphics().Redraw();
    tool.reset();
    d.End(DocumentActivity::LabelPeaks);
    owner_.NewUndoCaption();
    view_.Graphics().Redraw();
}

void DocumentToolbox::DeleteAllText() {
    // Like every other change of the labels it waits for a running tool or treatment: its undo
    // step would hold their unfinished state.
    if (doc_->Busy()) return;
    // The undo step must come before the clearing, or it would hold the already empty list. If
    // taking it throws, the texts are still there.
    owner_.DoUndoBackUp(ResText(Res::DocDeleteText));
    doc_->Lettering.Lines.clear();
    view_.Graphics().Redraw();
}

// ---- Anchor tools ------------------------------------------------------------------------------

void DocumentToolbox::StartAnchorTool(const std::function<void()>& Create) {
    Document& d = *doc_;
    // Scan 0 is the anchor, so a tool needs at least one more scan to work on. The code in Create
    // counts on this check and doesn't repeat it.
    if (d.Busy() || d.Scans.size() < 2) return;
    d.Begin(DocumentActivity::AnchorTool);
    d.BackupDocument();
    try {
        Create();
    } catch (...) {
        // Create may fail halfway, with the tool already stored. EndAnchorTool frees it, drops the
        // backups and makes the document idle again; the error then goes on to the caller, unlike
        // in FinishAnchorTool, which shows it.
        EndAnchorTool();
        throw;
    }
    view_.Graphics().Redraw();
}

void DocumentToolbox::FinishAnchorTool(const std::function<void()>& WriteBack) {
    try {
        // WriteBack reads the tool through a plain pointer, so the tool must live until it has
        // returned; EndAnchorTool, which frees it, therefore comes afterwards on both paths.
        WriteBack();
    } catch (const std::exception& e) {
        // The tool is freed and the document idle again whatever failed; the queued call reports
        // the error itself.
        EndAnchorTool();
        view_.Window().DocumentChanged();
        ShowError(owner_.Context().Notify, e.what());
        return;
    }
    EndAnchorTool();
    view_.Window().DocumentChanged();
}

void DocumentToolbox::StartAdjustToAnchor(std::int32_t SelectedScanRow, const TRect& AnimationRect) {
    StartAnchorTool([&] {
        Document& d = *doc_;
        auto& tool = tools_->Adjust;
        tool = std::make_unique<TAdjustToAnchor>(owner_.Context());
        tool->AnimationRect = AnimationRect;
        tool->OnAdjusted = [this](TAdjustToAnchor&) { AdjustPreview(); };
        tool->OnScanSelected = [this](TAdjustToAnchor&) { AdjustScanChosen(); };
        tool->Completion = &owner_.Queue();
        tool->OnCompleted = [this] { WMAdjustToAnchorFinished(); };
        const std::int32_t others = static_cast<std::int32_t>(d.Scans.size()) - 1;
        // The tool counts the scans without the anchor, from 0, so row 2 stands for its entry 0.
        // With 4 scans there are 3 others: row 3 gives 1, row 0 gives -2 and is raised to 0, row 9
        // gives 7 and is lowered to 2. The upper limit can't fall below 0, as StartAnchorTool
        // demands two scans.
        tool->SelectedScan = std::clamp<std::int32_t>(SelectedScanRow - 2, 0, others - 1);
        const TMeasurementParameter& anchor = d.Scans[0];
        tool->AnchorStep = anchor.STEP;
        tool->AnchorStart = anchor.STARTPOSITIONORG;
        tool->AnchorEnd = anchor.ENDPOSITIONORG;
        tool->AnchorCounts = anchor.IOBS;
        // The fit range is what the user sees: the anchor's shown range in the analysis view,
        // otherwise the range of the multi-scan display. The anchor data above cover its full
        // range in either case.
        const bool analyze = d.Views.MainView == kViewAnalyze;
        const float from = analyze ? anchor.STARTPOSITION : d.MultiXStart;
        const float to = analyze ? anchor.ENDPOSITION : d.MultiXEnd;
        tool->FitRangeStart = from;
        tool->FitRangeEnd = to;
        for (std::size_t i = 1; i < d.Scans.size(); ++i) {
            tool->FileNames.push_back(d.Scans[i].SCANNAME.str());
            // Both comparisons are strict, so scans that merely touch the range don't count. For a
            // range from 20 to 60, a scan from 50 to 90 overlaps, but one from 60 to 90 doesn't.
            // Entry i - 1 here and in FileNames belongs to scan i.
            tool->Overlaps.push_back(d.Scans[i].STARTPOSITIONORG < to && d.Scans[i].ENDPOSITIONORG > from);
        }
        tool->ScanAxis = anchor.SCANAXIS;
        view_.Tools().AttachAdjustToAnchorView(*tool->Form);
        tool->PrepareForm();
        tool->ShowForm();
    });
}

void DocumentToolbox::StartCombineWithAnchor(const TRect& AnimationRect) {
    StartAnchorTool([&] {
        const Document& d = *doc_;
        auto& tool = tools_->Combine;
        tool = std::make_unique<TCombineWithAnchor>(owner_.Context().Notify);
        tool->AnimationRect = AnimationRect;
        tool->OnCombined = [this](TCombineWithAnchor&) { CombinePreview(); };
        tool->OnGetScan = [this](TCombineWithAnchor&) { CombineScanChosen(); };
        tool->Completion = &owner_.Queue();
        tool->OnCompleted = [this] { WMCombineWithAnchorFinished(); };
        const TMeasurementParameter& anchor = d.Scans[0];
        // The result starts out as the anchor's own data over its full range, so the tool has a
        // valid curve before a scan has been combined with it.
        tool->ResultEnd = anchor.ENDPOSITIONORG;
        tool->ResultStart = anchor.STARTPOSITIONORG;
        tool->ResultTimePerStep = anchor.SCANSTEPTIME;
        tool->ResultStep = anchor.STEP;
        tool->ResultCounts = anchor.IOBS;
        tool->ResultESD = anchor.IOBSESD;
        for (std::size_t i = 1; i < d.Scans.size(); ++i) tool->FileNames.push_back(d.Scans[i].SCANNAME.str());
        view_.Tools().AttachCombineWithAnchorView(*tool->Form);
        tool->PrepareForm();
        tool->ShowForm();
    });
}

void DocumentToolbox::AdjustScanChosen() {
    TAdjustToAnchor* tool = tools_->Adjust.get();
    if (!tool) return;
    const auto index = static_cast<std::size_t>(tool->SelectedScan) + 1;
    // The test for a negative selection can't be left to the index check: -1 becomes the largest
    // size_t, and adding 1 wraps it to 0, which would pass as the anchor.
    if (tool->SelectedScan < 0 || index >= doc_->Scans.size()) return;
    const TMeasurementParameter& scan = doc_->Scans[index];
    tool->AdjustedAverage = scan.AVERAGE;
    tool->AdjustedSigma = scan.SIGMA;
    tool->AdjustedMax = scan.IMAXORG;
    tool->AdjustedMin = scan.IMINORG;
    tool->AdjustedStart = scan.STARTPOSITIONORG;
    // The full range and the arrays are copied into the tool, which works on these values; the
    // scan in the document stays untouched until WMAdjustToAnchorFinished writes the result back.
    tool->AdjustedEnd = scan.ENDPOSITIONORG;
    tool->Step = scan.STEP;
    tool->AdjustedCounts = scan.IOBS;
    tool->BackgroundCounts = scan.IBACKGR;
    tool->CalculatedCounts = scan.ICALC;
    tool->ESD = scan.IOBSESD;
}

void DocumentToolbox::CombineScanChosen() {
    TCombineWithAnchor* tool = tools_->Combine.get();
    if (!tool) return;
    const auto index = static_cast<std::size_t>(tool->CurrentScan) + 1;
    // A wrong index is treated as a programming error here, whereas AdjustScanChosen just ignores
    // it. As there, -1 would wrap to index 0, so it is tested on its own.
    if (tool->CurrentScan < 0 || index >= doc_->Scans.size())
        throw AssertionFailure("CombineScanChosen: scan index out of range", __FILE__, __LINE__);
    const TMeasurementParameter& scan = doc_->Scans[index];
    tool->OtherEnd = scan.ENDPOSITIONORG;
    tool->OtherTimePerStep = scan.SCANSTEPTIME;
    tool->OtherStart = scan.STARTPOSITIONORG;
    tool->OtherStep = scan.STEP;
    tool->OtherCounts = scan.IOBS;
    tool->OtherESD = scan.IOBSESD;
}

namespace {

// The preview is kept in separate fields of scan 0, so the measured counts of the anchor stay as
// they are. It is shown in the analysis view, to which document and view are both switched first
// if another one is open.
void ShowPreview(Document& d, DocumentGraphicsView& view, const TDynamicIntegerarray& counts, float start, float step, float end) {
    if (d.Views.MainView != kViewAnalyze) {
        SwitchView(d, kViewAnalyze);
        view.SwitchMainView(kViewAnalyze);
    }
    TMeasurementParameter& scan = d.Scans[0];
    scan.IPREVIEW = counts;
    scan.PREVIEWSTART = start;
    scan.PREVIEWSTEP = step;
    scan.PREVIEWEND = end;
    view.Redraw();
}

}  // namespace

void DocumentToolbox::AdjustPreview() {
    const TAdjustToAnchor* tool = tools_->Adjust.get();
    if (!tool) return;
    ShowPreview(*doc_, view_.Graphics(), tool->AdjustedCounts, tool->AdjustedStart, tool->Step, tool->AdjustedEnd);
}

void DocumentToolbox::CombinePreview() {
    const TCombineWithAnchor* tool = tools_->Combine.get();
    if (!tool) return;
    ShowPreview(*doc_, view_.Graphics(), tool->ResultCounts, tool->ResultStart, tool->ResultStep, tool->ResultEnd);
}

// Frees the tool that ran and ends the busy state; the preview and the backups go.
void DocumentToolbox::EndAnchorTool() {
    Document& d = *doc_;
    TMeasurementParameter& scan = d.Scans[0];
    // Runs after a finished tool and after a failed start, so it can't assume that a preview was
    // ever shown. Both tool pointers are reset because the caller doesn't say which tool ran; the
    // other one is empty already.
    scan.IPREVIEW.clear();
    scan.PREVIEWSTART = scan.PREVIEWSTEP = scan.PREVIEWEND = 0;
    d.ClearScansBackup(settings_);
    tools_->Adjust.reset();
    tools_->Combine.reset();
    d.End(DocumentActivity::AnchorTool);
    owner_.NewUndoCaption();
    view_.Graphics().Redraw();
}

void DocumentToolbox::WMAdjustToAnchorFinished() {
    Document& d = *doc_;
    TAdjustToAnchor* tool = tools_->Adjust.get();
    if (!tool) return;
    FinishAnchorTool([&] {
        const auto index = static_cast<std::size_t>(tool->SelectedScan) + 1;
        if (tool->Accepted && tool->SelectedScan >= 0 && index < d.Scans.size()) {
            const std::string history = tool->GetHistoryText();
            // The undo step precedes the first write to the scan. If it throws, FinishAnchorTool
            // reports the error and the scan keeps its old data.
            owner_.DoUndoBackUp(history);
            TMeasurementParameter& scan = d.Scans[index];
            scan.IOBS = tool->AdjustedCounts;
            // An empty array from the tool means that there is nothing to replace, so the scan
            // keeps what it has.
            if (!tool->ESD.empty()) scan.IOBSESD = tool->ESD;
            if (!tool->BackgroundCounts.empty()) scan.IBACKGR = tool->BackgroundCounts;
            if (!tool->CalculatedCounts.empty()) scan.ICALC = tool->CalculatedCounts;
            // The shown range moves with the positions: it keeps its points (ADDON and the
            // point count are indices), so it fits the data when this scan becomes the anchor.
            scan.STARTPOSITION += tool->AngleShift;
            // With a shown range from 20 to 60 and a shift of 0.05, the scan now shows 20.05 to
            // 60.05. The full range below is not shifted here but taken from the tool, which has
            // already adjusted it.
            scan.ENDPOSITION += tool->AngleShift;
            scan.STARTPOSITIONORG = tool->AdjustedStart;
            scan.ENDPOSITIONORG = tool->AdjustedEnd;
            scan.AVERAGE = tool->AdjustedAverage;
            scan.SIGMA = tool->AdjustedSigma;
            scan.IMAXORG = tool->AdjustedMax;
            scan.IMINORG = tool->AdjustedMin;
            owner_.AddProcessLogLine(history);
        }
    });
}

// Returns true without a question when there is nothing to lose. Otherwise the question is put
// together from text pieces, with the joining word only when both peaks and candidates would go.
// Only visible candidates count.
bool DocumentToolbox::ConfirmClearPeaksAndCandidates() {
    const Document& d = *doc_;
    const bool peaks = d.HasPeaks();
    const bool candidates = d.Candidates.GetNoOfVisibleCandidates() > 0;
    if (!peaks && !candidates) return true;
    std::string text = ResText(Res::DocClearThisActionWill);
    if (peaks) text += ResText(Res::DocClearDeleteAllPeaks);
    if (peaks && candidates) text += ResText(Res::DocClearAnd);
    if (candidates) text += ResText(Res::DocClearDeleteAllCandidates);
    text += ResText(Res::DocClearInTheDocument) + "\r" + ResText(Res::DocClearAreYouSure);
    return AskWarning(owner_.Context().Notify, text, mbYes | mbCancel, mbYes) == mbYes;
}

void DocumentToolbox::WMCombineWithAnchorFinished() {
    Document& d = *doc_;
    TCombineWithAnchor* tool = tools_->Combine.get();
    if (!tool) return;
    TMeasurementParameter& anchorNow = d.Scans[0];
    // Cleared before the question and the undo step below, while EndAnchorTool would do so only
    // after them.
    anchorNow.IPREVIEW.clear();
    FinishAnchorTool([&] {
        // The order matters: the user is asked only when the tool was accepted and has a result.
        // Answering no leaves the document's scans as they are, and the tool still ends normally.
        if (tool->Accepted && !tool->ResultCounts.empty() && ConfirmClearPeaksAndCandidates()) {
            owner_.DoUndoBackUp(ResText(Res::CombineWithAnchorTitle));
            // The former anchor stays beside the result as scan 1; the others move up one place.
            TMeasurementParameter formerAnchor;
            // The anchor comes from the backup made when the tool started, so this has to happen
            // before ClearScansBackup further down.
            CopyMeasurementParameter(d.ScansBackup[0], formerAnchor);
            d.Scans.emplace_back();
            // Moves from the back so that no scan is overwritten before it has been moved. Scans
            // A, B, C grow to four places: C goes to 3, then B to 2. Place 1 then takes the former
            // anchor, and the list reads result, A, B, C.
            for (std::size_t n = d.Scans.size() - 1; n >= 2; --n) d.Scans[n] = std::move(d.Scans[n - 1]);
            d.Scans[1] = std::move(formerAnchor);
            TMeasurementParameter& scan = d.Scans[0];
            scan.NOOFADDITIONALSCANS = static_cast<std::int32_t>(d.Scans.size()) - 1;
            const std::string name = scan.SCANNAME.str();
            // The prefix goes before the file name and not before the whole path, so the result is
            // named in the same folder as the anchor.
            scan.SCANNAME = FolderOf(name) + ResText(Res::DocCombinePrefix) + FileNameOnly(name);
            scan.STARTPOSITION = scan.STARTPOSITIONORG = tool->ResultStart;
            scan.ENDPOSITION = scan.ENDPOSITIONORG = tool->ResultEnd;
            scan.STEP = tool->ResultStep;
            scan.SCANSTEPTIME = tool->ResultTimePerStep;
            scan.IOBS = tool->ResultCounts;
            // Unlike in the adjust tool, missing errors empty the array: those of the former
            // anchor don't belong to the new counts. The calculated curve, background and residual
            // go for the same reason.
            if (!tool->ResultESD.empty()) scan.IOBSESD = tool->ResultESD;
            else scan.IOBSESD.clear();
            scan.ICALC.clear();
            scan.IBACKGR.clear();
            scan.IRESIDUAL.clear();
            // Point counts and ADDON are indices into the counts, so they must follow the new
            // array. The result is shown from its first point to its last.
            scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(scan.IOBS.size());
            scan.ADDON = 0;
            d.ClearScansBackup(settings_);
            d.PeakTable->NOOFPEAKS = 0;
            if (searchMatch_) searchMatch_->ClearCandidates();
            d.Candidates.Clear();
            ResetVisibleRange(scan);
            // The statistics need the new counts and point numbers, so they come after these have
            // been set; the search and its lists are refreshed last, from the finished scan.
            CalculateScanStatistics(scan);
            d.Rescale3D();
            d.Modified = true;
            owner_.AddHistoryLine(tool->GetHistoryText());
            owner_.AddProcessLogLine(ResText(Res::CombineWithAnchorTitle) + ";");
            if (searchMatch_) searchMatch_->ScanOrPeaksChanged(scan);
            owner_.Matching().FillSearchMatchLists(false);
        }
    });
}

// ---- Temperature profile -----------------------------------------------------------------------

std::vector<float> DocumentToolbox::TemperatureProfile() const {
    // Entry i is the temperature of scan i, with the anchor first. The list is built anew on each
    // call, so it follows scans that were added or reordered, as by the combine tool.
    std::vector<float> temperatures;
    for (const TMeasurementParameter& scan : doc_->Scans) temperatures.push_back(scan.TEMPERATURE);
    return temperatures;
}

}  // namespace qv
