/*
 * Runs the commands of the peak list and the anchor scan list. Each dialog command first checks
 * that the document can take it, then fills a rules object from the document, shows a modal dialog
 * over it and, once accepted, passes the rules' result to PeakListCommands. A cancelled dialog
 * returns before that last step. RunPeakListItem picks the command from a popup caption and sends
 * the items without a dialog straight to PeakListCommands. Grid rows and peak numbers count from
 * 1.
 */
#include "ui/document/PeakListActions.h"

#include <QDialog>

#include "core/ListCells.h"
#include "document/DocumentController.h"
#include "document/PeakListCommands.h"
#include "refdb/SearchMatch.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/PeakDialogs.h"

namespace qv {

// Defined here because the header only forward-declares DocumentController.
const Document& PeakListWindowRef::Doc() const { return controller_->Doc(); }

namespace {

PeakListCommands Commands(PeakListWindowRef Window) { return PeakListCommands(Window.Controller()); }

// The "Matched by" text of an included peak: the reference codes of the accepted patterns that
// explain it.
std::string MatchedBy(PeakListWindowRef Window, std::int32_t Peak) {
    TSearchMatch* driver = Window.Controller().SearchMatch();
    // Without a search-match engine there are no references to name, so the text stays empty.
    if (!driver) return {};
    const Document& d = Window.Doc();
    const TSearchMatchPeakRefs refs(*driver);
    return PeakListCellText(*d.PeakTable, Peak, peMatchedBy, d.GetScanAxis(), d.Options.RADIATION, d.Options.KALPHA2,
                            MeanWavelength(d.Options), d.Scans[0].SCANSTEPTIME, &refs);
}

// The rules of the peak dialog for Peaks and peak Number, from the document.
TEditPeakParametersRules PeakRules(const Document& d, const TPeakTable& Peaks, std::int32_t Number) {
    // The table is a parameter of its own because a new peak is shown from the proposal's table,
    // not the document's. Scans[0] is read unconditionally, so the document must hold a scan.
    TEditPeakParametersRules rules;
    rules.Peaks = Peaks;
    rules.PeakNumber = Number;
    rules.KAlpha1 = d.Options.RADIATION;
    rules.KAlpha2 = d.Options.KALPHA2;
    rules.Ratio = d.Options.KA2KA1RATIO;
    rules.ScanAxis = d.Scans[0].SCANAXIS;
    rules.ScanStart = d.Scans[0].STARTPOSITIONORG;
    rules.ScanEnd = d.Scans[0].ENDPOSITIONORG;
    rules.TipWidthToFwhm = d.Options.TIPWIDTHTOFWHM;
    rules.TimePerStep = d.Scans[0].SCANSTEPTIME;
    return rules;
}

}  // namespace

void EditCurrentPeak(PeakListWindowRef Window) {
    const Document& d = Window.Doc();
    const int row = Window.Panes().Grid(ListKind::Peak).Row();
    // HasPeaks() is tested before PeakTable is dereferenced below; a row under 1 means that no
    // peak is current.
    if (!d.HasPeaks() || row < 1 || d.Busy()) return;
    // The grid's row may lie past the table: row 12 with 10 peaks edits peak 10.
    const std::int32_t peak = std::min(row, d.PeakTable->NOOFPEAKS);
    TEditPeakParametersRules rules = PeakRules(d, *d.PeakTable, peak);
    rules.MatchingRefCodes = MatchedBy(Window, peak);
    // The dialog keeps a reference to rules and edits it in place, so rules must be declared first
    // and outlive it.
    EditPeakParametersDialog dialog(rules, d.Options.EXPEAKSCOLOR, d.Options.INPEAKSCOLOR, &Window.Parent());
    if (dialog.exec() != QDialog::Accepted) return;
    Commands(Window).EditPeak(rules.Peaks, rules.Description);
}

void AddPeakWithDialog(PeakListWindowRef Window) {
    if (Window.Doc().Busy()) return;
    PeakListCommands commands = Commands(Window);
    const std::optional<AddPeakProposal> proposal = commands.ProposeAddPeak();
    if (!proposal) return;
    const Document& d = Window.Doc();
    TEditPeakParametersRules rules = PeakRules(d, proposal->Peaks, proposal->PeakNumber);
    // Replaces the whole scan range set by PeakRules with the range proposed for the new peak.
    rules.ScanStart = proposal->RangeStart;
    rules.ScanEnd = proposal->RangeEnd;
    rules.Peaks.NOOFPEAKS = proposal->PeakNumber;  // the statistics count the new peak
    EditPeakParametersDialog dialog(rules, d.Options.EXPEAKSCOLOR, d.Options.INPEAKSCOLOR, &Window.Parent());
    if (dialog.exec() != QDialog::Accepted) return;
    commands.AddPeak(*proposal, rules.Peaks);
}

void SetPeakStatusWithDialog(PeakListWindowRef Window) {
    const Document& d = Window.Doc();
    if (d.Busy()) return;
    // The dialog is a direct child of the window: the first call creates it, later calls find it
    // again with its choices, and the window deletes it.
    auto* dialog = Window.Parent().findChild<SetPeakStatusDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new SetPeakStatusDialog(&Window.Parent());
    TSetPeakStatusRules& rules = dialog->Rules;
    // Refilled on every call, since the kept rules still hold the peaks and options of the
    // previous showing.
    rules.Peaks = *d.PeakTable;
    rules.KAlpha1 = d.Options.RADIATION;
    rules.KAlpha2 = d.Options.KALPHA2;
    rules.Ratio = d.Options.KA2KA1RATIO;
    rules.TimePerStep = d.Scans[0].SCANSTEPTIME;
    dialog->ShowRules();
    if (dialog->exec() != QDialog::Accepted) return;
    Commands(Window).SetPeakStatus(rules.Peaks, rules.GetDescription());
}

void EditAnchorScanData(PeakListWindowRef Window) {
    const Document& d = Window.Doc();
    // An empty scan must stop here: the clamp below needs an upper bound of at least 1.
    if (d.Busy() || d.Scans[0].IOBS.empty()) return;
    const auto [first, last] = Window.Panes().SelectedRowRange(ListKind::Anchor);
    const int points = static_cast<int>(d.Scans[0].IOBS.size());
    if (first > points) return;
    const int current = std::clamp(Window.Panes().Grid(ListKind::Anchor).Row(), 1, points);
    TAnchorScanEditRules rules;
    // The selection is cut to the measured points: rows 95 to 120 of 100 points become 95 to 100.
    // EditAnchorScan below must get the same range that Fill got.
    rules.Fill(d.Scans[0], first, std::min(last, points), current);
    EditAnchorScanDialog dialog(rules, &Window.Parent());
    if (dialog.exec() != QDialog::Accepted) return;
    Commands(Window).EditAnchorScan(rules.Ok(), first, std::min(last, points));
}

void RunPeakListItem(PeakListWindowRef Window, ListKind Kind, const std::string& Caption) {
    // The delete and set items below have no busy check of their own in this function.
    if (Window.Doc().Busy()) return;
    if (Kind == ListKind::Anchor) {
        if (Caption == "Edit Anchor Scan Data...") EditAnchorScanData(Window);
        return;
    }
    if (Kind != ListKind::Peak) return;
    // The range serves the delete and set items; "Edit Peak Parameters..." takes the current row
    // instead.
    const auto [first, last] = Window.Panes().SelectedRowRange(ListKind::Peak);
    if (Caption == "Edit Peak Parameters...") EditCurrentPeak(Window);
    else if (Caption == "Add Peak...") AddPeakWithDialog(Window);
    else if (Caption == "Delete Peak") {
        std::vector<std::int32_t> rows;
        // Both ends are included: a selection from 3 to 5 gives 3, 4, 5.
        for (int r = first; r <= last; ++r) rows.push_back(r);
        Commands(Window).DeletePeakRows(rows);
    } else if (Caption == "Delete all K-Alpha2 Peaks") Commands(Window).DeleteAllKAlpha2Peaks();
    else if (Caption == "Delete > Included Peaks") Commands(Window).DeleteSpecialPeaks(true);
    else if (Caption == "Delete > Excluded Peaks") Commands(Window).DeleteSpecialPeaks(false);
    else if (Caption == "Set Peak(s) > Included") Commands(Window).SetListPeaks(first, last, PeakAction::Include);
    else if (Caption == "Set Peak(s) > Excluded") Commands(Window).SetListPeaks(first, last, PeakAction::Exclude);
    else if (Caption == "Set Peak(s) > Invert") Commands(Window).SetListPeaks(first, last, PeakAction::Invert);
}

}  // namespace qv
