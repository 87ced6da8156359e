#pragma once
// Combine with anchor: adds other scans of a document to the anchor scan (the document's first
// scan) or subtracts them from it, each multiplied by its own scale factor. Scans on the anchor's
// grid that are all added are summed point by point (counting times added); any other
// combination is done on counts per 100 seconds per step, resampled onto a common grid.
//
// TCombineWithAnchor is the worker the document creates for one run; TfrmCombineWithAnchor the
// logic of its modeless dialog, in which the user builds the list of scans to combine (the Qt
// layer renders it through CombineWithAnchorView). The result is shown through OnCombined and,
// when the dialog closes, the owner gets one queued completion call in which it reads Accepted
// and the result and frees the worker.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"
#include "core/Rect.h"
#include "treatments/Treatment.h"

namespace qv {

class Notifier;

class CombineWithAnchorView {
public:
    virtual ~CombineWithAnchorView() = default;
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;
    virtual void Refresh() = 0;
};

class TfrmCombineWithAnchor {
public:
    using Event = std::function<void()>;
    static constexpr float kScaleFactorMin = 0.001f, kScaleFactorMax = 1000;
    static constexpr int kColumns = 4;

    bool Accepted = false;
    std::int32_t RowToSelect = 1;
    Event OnCombine, OnFormClosed;
    TDynamicStringarray FileNames;
    TDynamicCombineRecarray CombineList;
    TRect AnimationRect;

    // --- Control states ------------------------------------------------------------------------
    int ScanIndex = 0;       // cmbScanNames
    int ActionIndex = 0;     // cmbAction: 0 "Add", 1 "Subtract"
    float ScaleFactor = 1;   // redScaleFactor
    bool DeleteEnabled = false;
    bool CombineEnabled = false;
    bool AcceptEnabled = false;
    // The grid: Cells[row][column], row 0 the titles; the selected row; the multi-select marks.
    std::vector<std::vector<std::string>> Cells;
    int SelectedRow = 1;
    std::set<int> MarkedRows;
    std::unique_ptr<CombineWithAnchorView> View;

    static const std::vector<int>& ColumnWidths();
    // The column titles "No.", "Action", "Scale factor", "Scan".
    static std::vector<std::string> ColumnTitles();
    static const std::vector<std::string>& ActionItems();

    void FormCreate();
    void FormShow();
    void cmdAddToListClick();
    void cmdAddAllClick();
    void cmdDeleteClick();
    void FillGrid();
    // Fires OnCombine; Accept is enabled only when it succeeds (an error passes on).
    void cmdCombineClick();
    void cmdAcceptClick();
    void cmdCloseClick() { FormClose(); }
    void FormKeyUp(int Key) {
        if (Key == 27) FormClose();
    }
    void FormClose();
    bool Closed() const { return closed_; }

private:
    TCombineRec ItemFromControls(int scan) const;
    bool closed_ = false;
};

class TCombineWithAnchor {
public:
    using NotifyEvent = std::function<void(TCombineWithAnchor& Sender)>;

    // Notify: where the tool's status texts go (the document's context's; it must outlive the tool).
    explicit TCombineWithAnchor(Notifier& Notify);
    TCombineWithAnchor(const TCombineWithAnchor&) = delete;
    TCombineWithAnchor& operator=(const TCombineWithAnchor&) = delete;

    // Gives the file names to the dialog and keeps the anchor values (KeepAnchorValues).
    void PrepareForm();
    void ShowForm();
    // The result values just filled by the owner become the kept anchor values.
    void KeepAnchorValues();

    // The dialog's OnCombine: see the .cpp. A combination in which a scan, the anchor included,
    // has no counting time (time per step not above 0) cannot be put per 100 seconds and is
    // refused with an Exception before anything changes.
    void Combine();
    void CheckCountingTimes();
    // Every item of the dialog's list is an addition of a scan with the anchor's start, end and
    // step (each within 0.0001); asks every scan through OnGetScan. False without OnGetScan.
    bool CanAddDirectly();
    // Counts per 100 seconds per step of counts measured with TimePerStep; unchanged when
    // TimePerStep is not positive.
    static void NormalizeCounts(TDynamicIntegerarray& Counts, TDynamicSinglearray& ESD, float TimePerStep);
    // round(count × Factor); the deviations × |Factor|.
    static void ScaleCounts(TDynamicIntegerarray& Counts, TDynamicSinglearray& ESD, float Factor);
    void AddDirectly();
    // Refuses (CheckGridSteps) a result or other scan without a usable step, or a grid step
    // below 0.001, before the grid is built; the combination then ends there without OnCombined.
    // On the grid the result is held as the sum of its scans with their number at each point;
    // TakeMeanOnGrid turns it into the mean once every item is in: each added scan weighs the
    // same whatever its place in the list, and a subtracted scan comes off the mean.
    void CombineOnGrid(bool Subtract);
    void TakeMeanOnGrid();
    // The dialog's OnFormClosed: takes the accepted flag and posts the completion.
    void FormClosed();
    // "Combine With Anchor;a.rd;Action = "Added";Scale factor = "1.000";..."
    std::string GetHistoryText() const;

    // --- Fields --------------------------------------------------------------------------------
    bool Accepted = false;
    std::unique_ptr<TfrmCombineWithAnchor> Form;
    std::int32_t CurrentScan = 0;
    NotifyEvent OnCombined;
    // The owner writes the end, time per step, start and step of the additional scan CurrentScan
    // into the Other* fields, a copy of its IOBSESD (only when not empty) and of its IOBS.
    NotifyEvent OnGetScan;
    float ResultEnd = 0;
    float AnchorEnd = 0, AnchorTimePerStep = 0, AnchorStart = 0, AnchorStep = 0;
    float OtherEnd = 0, OtherTimePerStep = 0, OtherStep = 0, OtherStart = 0;
    float ResultTimePerStep = 0, ResultStart = 0, ResultStep = 0;
    TDynamicStringarray FileNames;
    TDynamicSinglearray ResultESD;
    TDynamicIntegerarray ResultCounts;
    TDynamicSinglearray AnchorESD;
    TDynamicIntegerarray AnchorCounts;
    TDynamicSinglearray OtherESD;
    TDynamicIntegerarray OtherCounts;
    TDynamicCombineRecarray CombineList;
    TRect AnimationRect;

    CompletionDispatcher* Completion = nullptr;
    std::function<void()> OnCompleted;

private:
    void GetScan(std::int32_t index);
    Notifier& notify_;
    // The number of scans at each point of the result on the grid, in thousandths; empty when
    // the result is not on the grid.
    TDynamicIntegerarray coverage_;
};

}  // namespace qv
