#pragma once
// PeakListCommands: the hand edits of a document's peak table. Edit one peak, add a peak, delete
// the selected peaks, the included, the excluded or the pure K-alpha2 peaks, set peaks included,
// excluded or inverted, the same on a position range chosen in the secondary graph (from the
// peak list's selection or from two drag pixels), the K-alpha2 assignment of such a range, and
// taking the results of the "Set Peak Status" and "Edit Anchor Scan Data" dialogs. Each command
// takes what its dialog returned; the dialogs' own rules are in PeakDialogRules.h and
// AnchorScanEdit.h.
//
// A cheap object over the controller and the window's view; make one where a command runs.
// Every undoable command takes one undo snapshot, writes its history and process-log lines and
// ends by rescoring the search-match lists.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/PeakTable.h"
#include "document/DocumentServices.h"

namespace qv {

class DocumentController;
struct AnchorScanEditResult;

// A position range of the peak commands, ends included.
struct PeakRange {
    float Start = 0;
    float End = 0;
};

// "Start position = <start>;End position = <end>;", both fixed-point with 4 decimals.
std::string PeakRangeText(float Start, float End);

// The range of the peaks of list rows FirstRow..LastRow (1-based): first position - 0.001 to
// last position + 0.001. Rows outside the table are limited to it; nullopt without peaks.
std::optional<PeakRange> RangeFromPeakRows(const TPeakTable& Peaks, int FirstRow, int LastRow);
// The range of a drag in the secondary graph of client width Width that shows WindowStart..
// WindowEnd: each pixel x becomes WindowStart + (x - w/9.1) * (end - start) / (w/1.185); the
// two ends in ascending order.
PeakRange RangeFromDragPixels(int X1, int X2, int Width, float WindowStart, float WindowEnd);
// The same for "K-Alpha2 Peak": each pixel becomes the point index k = round((x - w/9.1) /
// (w/1.185) * VisiblePoints) and the position Start + k * Step.
PeakRange Ka2RangeFromDragPixels(int X1, int X2, int Width, std::int32_t VisiblePoints, float Start, float Step);

// The enabled state and check mark of the secondary graph's "K-Alpha2 Peak" for the peaks of list
// rows FirstRow..LastRow: enabled and unchecked when each is of Ka1 type (status 1 or 3, also
// when no peak is marked), enabled and checked when each is pure Ka2, otherwise disabled.
struct KAlpha2ItemState {
    bool Enabled = true;
    bool Checked = false;
};
KAlpha2ItemState KAlpha2PeakItemState(const TPeakTable& Peaks, int FirstRow, int LastRow);

// What the four range actions of the secondary graph and the "Set Peak(s)" items do.
enum class PeakAction : std::uint8_t { Include, Exclude, Invert, Delete };

// The proposal of "Add Peak...": the table copy handed to the dialog (the new peak prefilled in
// slot NOOFPEAKS + 1), the allowed positions and what the dialog is told.
struct AddPeakProposal {
    TPeakTable Peaks;
    std::int32_t PeakNumber = 1;
    float RangeStart = 0;  // x0 - 1, the start the dialog allows
    float MinPosition = 0; // x0: an added peak must lie in MinPosition..RangeEnd
    float RangeEnd = 0;
    float Height = 0;      // the stored maximum height taken on OK
    float Background = 0;
    bool NeedsScan = false;  // a flat scan is made from the user settings first
};

class PeakListCommands {
public:
    explicit PeakListCommands(DocumentController& Controller);

    // "Edit Peak Parameters..." after OK: Edited is the dialog's table, Changes its change list
    // (nothing happens when empty). The peaks are sorted again; no profile is computed.
    void EditPeak(const TPeakTable& Edited, const std::string& Changes);

    // "Add Peak...": the proposal for the dialog; nullopt (after the error box of the pattern
    // simulation) when the document has no scan and the user settings give no grid.
    std::optional<AddPeakProposal> ProposeAddPeak();
    // After OK: the new peak NewPeak of the dialog's table joins the document when its position
    // lies in the allowed range; false (nothing changed) otherwise.
    bool AddPeak(const AddPeakProposal& Proposal, const TPeakTable& DialogTable);

    // "Delete Peak": the peaks of the selected list rows (1-based, any order).
    void DeletePeakRows(const std::vector<std::int32_t>& Rows);
    // "Delete" > "Included Peaks" (Included) or "Excluded Peaks".
    void DeleteSpecialPeaks(bool Included);
    // "Delete all K-Alpha2 Peaks": status 2 only.
    void DeleteAllKAlpha2Peaks();
    // "Set Peak(s)" > "Included", "Excluded", "Invert" on list rows FirstRow..LastRow.
    void SetListPeaks(std::int32_t FirstRow, std::int32_t LastRow, PeakAction Action);
    // The secondary graph's "Delete  Peak" and "Set Peak(s)" items on the selected range (nullopt:
    // nothing selected, only the refresh runs).
    void PhaseAssignement(PeakAction Action, const std::optional<PeakRange>& Range);
    // The secondary graph's "K-Alpha2 Peak": Checked is the item's new check mark; the peaks in
    // the range become pure Ka2 (checked) or pure Ka1.
    void KAlpha2Peak(bool Checked, const std::optional<PeakRange>& Range);

    // "Set Peak Status..." after OK: the dialog's table and its history text.
    void SetPeakStatus(const TPeakTable& Result, const std::string& Description);

    // "Edit Anchor Scan Data..." after OK on the working scan's points FirstRow..LastRow
    // (1-based list rows); nothing without a change.
    void EditAnchorScan(const AnchorScanEditResult& Result, std::int32_t FirstRow, std::int32_t LastRow);

private:
    void Refresh(bool ScanChanged);
    void ProfileAfterDelete();

    DocumentController& controller_;
};

}  // namespace qv
