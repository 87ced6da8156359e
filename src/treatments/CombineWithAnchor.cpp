/*
 * Builds a list of scans in a dialog and combines them with a kept copy of the anchor, giving
 * result counts, deviations and geometry. The dialog edits its own list; its OnCombine callback
 * enters the worker, which copies that list, fetches the scans through OnGetScan and either sums
 * them point by point or accumulates them on a common grid. The grid path holds a sum with a
 * coverage array beside it and divides by the coverage once, after the last item. Anchor values
 * must be kept before the first combination, because each run restarts from them. Closing the
 * dialog hands the accepted flag to the worker, which posts the owner's completion.
 */
#include "treatments/CombineWithAnchor.h"

#include <algorithm>
#include <cmath>

#include "core/Paths.h"
#include "core/CalibrationSets.h"
#include "core/Errors.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "numerics/GridResampling.h"
#include "numerics/ScanOperations.h"

namespace qv {

namespace {

constexpr float kSameGridTolerance = 0.0001f;
// One scan's share of a grid point in the coverage kept beside a combination on the grid (the
// grid carries integers: thousandths keep the shares of its edge points).
constexpr std::int32_t kWholeScan = 1000;

}  // namespace

// ---- Dialog logic ------------------------------------------------------------------------------

const std::vector<int>& TfrmCombineWithAnchor::ColumnWidths() {
    // One width per grid column, in the order of ColumnTitles and of the cells FillGrid pushes; a
    // new column has to be added in these places and in kColumns together.
    static const std::vector<int> widths{29, 45, 45, 240};
    return widths;
}

std::vector<std::string> TfrmCombineWithAnchor::ColumnTitles() {
    return {ResText(Res::CombineColumnNo), ResText(Res::CombineAction), ResText(Res::AnchorScaleFactor),
            ResText(Res::CombineColumnScan)};
}

// The order is fixed by its users: FillGrid takes index 1 for a subtraction, and ItemFromControls
// reads ActionIndex 1 as one. The texts are looked up once, at the first call, and then kept.
const std::vector<std::string>& TfrmCombineWithAnchor::ActionItems() {
    static const std::vector<std::string> items{ResText(Res::CombineItemAdd), ResText(Res::CombineItemSubtract)};
    return items;
}

// Runs from the worker's constructor, before file names or a view exist, so the grid starts with
// the title row and one blank row.
void TfrmCombineWithAnchor::FormCreate() {
    Accepted = false;
    RowToSelect = 1;
    FillGrid();
}

// Clearing closed_ lets FormClose work again after an earlier close. The list and the scale factor
// are left as they were.
void TfrmCombineWithAnchor::FormShow() {
    closed_ = false;
    ScanIndex = 0;
    ActionIndex = 0;
    DeleteEnabled = false;
    if (View) {
        View->ShowForm();
        View->Refresh();
    }
}

// The factor is clamped here, so a list entry made from the controls lies between 0.001 and 1000:
// an entered 0 becomes 0.001, and 5000 becomes 1000.
TCombineRec TfrmCombineWithAnchor::ItemFromControls(int scan) const {
    TCombineRec item;
    item.ScanIndex = scan;
    item.Subtract = ActionIndex == 1;
    item.ScaleFactor = std::clamp(ScaleFactor, kScaleFactorMin, kScaleFactorMax);
    return item;
}

// An index outside the file names is ignored. Duplicates are not filtered, so adding a scan twice
// makes it count twice in the combination.
void TfrmCombineWithAnchor::cmdAddToListClick() {
    if (ScanIndex < 0 || ScanIndex >= static_cast<int>(FileNames.size())) return;
    CombineList.push_back(ItemFromControls(ScanIndex));
    FillGrid();
    CombineEnabled = true;
    if (View) View->Refresh();
}

// Appends to the entries already listed, and gives the new ones the same action and factor from
// the controls.
void TfrmCombineWithAnchor::cmdAddAllClick() {
    for (int i = 0; i < static_cast<int>(FileNames.size()); ++i) CombineList.push_back(ItemFromControls(i));
    FillGrid();
    CombineEnabled = !CombineList.empty();
    if (View) View->Refresh();
}

void TfrmCombineWithAnchor::cmdDeleteClick() {
    if (CombineList.empty()) return;
    // Without marks the selected row is the one to delete; marks, when there are some, take
    // precedence over it.
    if (MarkedRows.empty()) MarkedRows.insert(SelectedRow);
    bool first = true;
    // Rows go from the bottom up, so an erase does not shift the rows still to be visited. The
    // first erased row sets the next selection, and each further one above it moves that up by
    // one: with rows 2 and 4 of 5 marked, RowToSelect becomes 4, then 3, which is where the old
    // row 5 now stands.
    for (int row = static_cast<int>(CombineList.size()); row >= 1; --row) {
        if (!MarkedRows.count(row)) continue;
        CombineList.erase(CombineList.begin() + (row - 1));
        MarkedRows.erase(row);
        if (first) {
            RowToSelect = row;
            first = false;
        } else {
            --RowToSelect;
        }
    }
    MarkedRows.clear();
    FillGrid();
    if (View) View->Refresh();
}

// Rebuilds the whole grid from CombineList, so that row i + 1 shows entry i; cmdDeleteClick relies
// on this offset. An entry whose scan index has no file name gets an empty name instead of reading
// past the array.
void TfrmCombineWithAnchor::FillGrid() {
    Cells.assign(1, ColumnTitles());
    for (std::size_t i = 0; i < CombineList.size(); ++i) {
        const TCombineRec& item = CombineList[i];
        const std::string name = item.ScanIndex >= 0 && item.ScanIndex < static_cast<std::int32_t>(FileNames.size())
                                     ? FileNames[static_cast<std::size_t>(item.ScanIndex)]
                                     : std::string();
        Cells.push_back({std::to_string(i + 1), ActionItems()[item.Subtract ? 1 : 0], FormatFixed(item.ScaleFactor, 4),
                         AbbreviateMiddle(40, name)});
    }
    // The blank row keeps lastRow at 1 or more. With the titles alone it would be 0, and
    // std::clamp is undefined when its lower bound exceeds the upper one.
    if (CombineList.empty()) Cells.push_back(std::vector<std::string>(kColumns));
    const int lastRow = static_cast<int>(Cells.size()) - 1;
    SelectedRow = std::clamp(RowToSelect, 1, lastRow);
    DeleteEnabled = !CombineList.empty();
    CombineEnabled = !CombineList.empty();
    // The combination on show is of the list before this change: Accept waits for "Combine".
    AcceptEnabled = false;
}

void TfrmCombineWithAnchor::cmdCombineClick() {
    if (OnCombine) {
        // A combination that is refused leaves nothing to accept.
        AcceptEnabled = false;
        // The view is refreshed before the error passes on, so that it shows Accept disabled while
        // the caller reports the refusal.
        try {
            OnCombine();
        } catch (...) {
            if (View) View->Refresh();
            throw;
        }
        AcceptEnabled = true;
    }
    if (View) View->Refresh();
}

// The flag must be set before FormClose, because the close event makes the worker copy it at once.
void TfrmCombineWithAnchor::cmdAcceptClick() {
    Accepted = true;
    FormClose();
}

// closed_ is set before the view and the event are called, so a second or nested close returns
// early and OnFormClosed fires once per showing.
void TfrmCombineWithAnchor::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (View) View->HideForm();  // stores Top and Left of "Treatment Form"
    if (OnFormClosed) OnFormClosed();
}

// ---- Worker ------------------------------------------------------------------------------------

TCombineWithAnchor::TCombineWithAnchor(Notifier& Notify)
    : Form(std::make_unique<TfrmCombineWithAnchor>()), notify_(Notify) {
    // The callbacks capture this. That holds because the worker owns the form and cannot be
    // copied, so the pointer stays that of the form's owner.
    Form->FormCreate();
    Form->OnCombine = [this] { Combine(); };
    Form->OnFormClosed = [this] { FormClosed(); };
}

// Call it after the owner has filled the file names and the Result fields, since it copies both as
// they stand.
void TCombineWithAnchor::PrepareForm() {
    Form->FileNames = FileNames;
    Form->AnimationRect = AnimationRect;
    KeepAnchorValues();
}

void TCombineWithAnchor::ShowForm() { Form->FormShow(); }

// Combining overwrites the Result fields; this copy lets the user change the list and combine
// again from the untouched anchor.
void TCombineWithAnchor::KeepAnchorValues() {
    AnchorEnd = ResultEnd;
    AnchorTimePerStep = ResultTimePerStep;
    AnchorStart = ResultStart;
    AnchorStep = ResultStep;
    AnchorESD = ResultESD;
    AnchorCounts = ResultCounts;
}

// OtherESD is emptied first because the owner writes it only for a scan that has deviations.
// Otherwise those of the previous scan would stay, and Combine would not see that it has to derive
// new ones.
void TCombineWithAnchor::GetScan(std::int32_t index) {
    CurrentScan = index;
    OtherESD.clear();
    if (OnGetScan) OnGetScan(*this);
}

// Also copies the dialog's list into CombineList, which Combine and GetHistoryText then use, so
// Combine must call it before its loop. An empty list counts as direct and leaves the anchor's
// values as the result.
bool TCombineWithAnchor::CanAddDirectly() {
    if (!OnGetScan) return false;
    CombineList = Form->CombineList;
    bool direct = true;
    for (const TCombineRec& item : CombineList) {
        GetScan(item.ScanIndex);
        if (item.Subtract || !SameWithin(OtherStart, AnchorStart, kSameGridTolerance) ||
            !SameWithin(OtherEnd, AnchorEnd, kSameGridTolerance) ||
            !SameWithin(OtherStep, AnchorStep, kSameGridTolerance) || OtherCounts.size() != AnchorCounts.size())
            direct = false;
    }
    return direct;
}

// Counts and deviations take the same factor, 100 / TimePerStep: 50 counts in 20 seconds become
// 250, and a deviation of 7 becomes 35.
void TCombineWithAnchor::NormalizeCounts(TDynamicIntegerarray& Counts, TDynamicSinglearray& ESD, float TimePerStep) {
    // A scan without a counting time (some formats store none) cannot be put per 100 seconds:
    // its counts stay as they are rather than turning into infinities.
    if (!(TimePerStep > 0)) return;
    for (auto& e : ESD) e = e / TimePerStep * 100.0f;
    for (auto& c : Counts) c = RoundToInt32(RoundHalfEven(static_cast<float>(c) / TimePerStep * 100.0f));
}

void TCombineWithAnchor::ScaleCounts(TDynamicIntegerarray& Counts, TDynamicSinglearray& ESD, float Factor) {
    for (auto& c : Counts) c = RoundToInt32(RoundHalfEven(static_cast<double>(c) * Factor));
    // The deviations follow the counts, so that the combined deviation stays true.
    for (auto& e : ESD) e *= std::fabs(Factor);
}

// Independent deviations add as squares: 3 and 4 give 5. The counts are added as doubles, so the
// sum cannot overflow an integer before it is rounded. The shortest array sets the number of
// points treated.
void TCombineWithAnchor::AddDirectly() {
    const std::size_t n = std::min({ResultCounts.size(), OtherCounts.size(), ResultESD.size(), OtherESD.size()});
    for (std::size_t i = 0; i < n; ++i) {
        ResultCounts[i] = RoundToInt32(static_cast<double>(ResultCounts[i]) + OtherCounts[i]);
        ResultESD[i] = std::sqrt(std::max(ResultESD[i] * ResultESD[i] + OtherESD[i] * OtherESD[i], 0.0f));
    }
    ResultTimePerStep += OtherTimePerStep;
}

void TCombineWithAnchor::CombineOnGrid(bool Subtract) {
    // A scan without a usable step is refused in plain words before it reaches the grid.
    CheckGridSteps(OtherStep, OtherStep);
    CheckGridSteps(ResultStep, std::min(ResultStep, OtherStep));  // the grid takes the smaller step
    const std::size_t n = ResultCounts.size(), m = OtherCounts.size();
    // Combine empties coverage_ before its loop, so the first item starts it at one whole scan per
    // point. Later items find it at the length of the result and keep it.
    if (coverage_.size() != n) coverage_.assign(n, kWholeScan);  // the result so far is one scan
    if (ResultESD.size() != n) ResultESD.assign(n, 0.0f);
    // A scan record of the grid of the arrays, time per step 1.
    const auto record = [](float start, float step, float end, TDynamicIntegerarray counts, TDynamicSinglearray esd) {
        TMeasurementParameter scan;
        scan.STARTPOSITION = scan.STARTPOSITIONORG = start;
        scan.STEP = step;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = end;
        scan.SCANSTEPTIME = 1;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(counts.size());
        scan.IOBS = std::move(counts);
        scan.IOBSESD = std::move(esd);
        return scan;
    };
    const auto result = [&](TDynamicIntegerarray counts, TDynamicSinglearray esd) {
        return record(ResultStart, ResultStep, ResultEnd, std::move(counts), std::move(esd));
    };
    const auto other = [&](TDynamicIntegerarray counts, TDynamicSinglearray esd) {
        TMeasurementParameter scan = record(OtherStart, OtherStep, OtherEnd, std::move(counts), std::move(esd));
        if (CurrentScan >= 0 && CurrentScan < static_cast<std::int32_t>(FileNames.size()))
            scan.SCANNAME = FileNames[static_cast<std::size_t>(CurrentScan)];
        return scan;
    };
    // The result is kept as the sum of the scans in it, with the number of scans at each point
    // beside it, so that every added scan weighs the same whatever its place in the list. The
    // grid's subtracting mode gives plain interpolated sums (it divides by nothing); the other
    // scan goes in negated to be added. Every pass has the same two geometries, so the same grid.
    const std::string label = ResText(Subtract ? Res::GridSubtracting : Res::GridAdding);
    notify_.Status(label + ": " + ShortenWithTilde(20, FileNameOnly(other({}, {}).SCANNAME)));
    SilentNotifier quiet;
    const TCalibrationSet noCorrection{};
    const TInstrumentDefaults defaults{};  // every record has its time per step
    // The first record is both input and output, so sum and covered are replaced by their versions
    // on the grid.
    const auto onGrid = [&](TMeasurementParameter& first, const TMeasurementParameter& second) {
        CombineScansOnGrid(first, second, first, true, false, noCorrection, 0, -100, 0, defaults, quiet);
    };
    TDynamicIntegerarray negated(m);
    for (std::size_t j = 0; j < m; ++j) negated[j] = -OtherCounts[j];
    const TMeasurementParameter otherCoverage = other(TDynamicIntegerarray(m, -kWholeScan), {});
    TMeasurementParameter sum = result(ResultCounts, ResultESD);
    TMeasurementParameter covered = result(coverage_, {});
    if (!Subtract) {
        onGrid(sum, other(std::move(negated), OtherESD));  // sum + scan, √(Σ deviation²)
        onGrid(covered, otherCoverage);                    // one scan more where it reaches
    } else {
        // The mean so far less the scan: the sum less the scan once for every scan in it.
        const TMeasurementParameter nothing = other(TDynamicIntegerarray(m, 0), {});
        // Combining with zeros moves the sum and its coverage onto the common grid without adding
        // to them. Their indexes then match those of scan and reach below.
        onGrid(sum, nothing);
        onGrid(covered, nothing);
        TMeasurementParameter scan = result(TDynamicIntegerarray(n, 0), TDynamicSinglearray(n, 0.0f));
        onGrid(scan, other(std::move(negated), OtherESD));
        TMeasurementParameter reach = result(TDynamicIntegerarray(n, 0), {});
        onGrid(reach, otherCoverage);
        // Subtracting s from the mean S / N is the same as taking N · s from the sum S, since
        // TakeMeanOnGrid divides by N later. With a sum of 600 from 2 scans and a scan of 100, 600
        // - 2 · 100 = 400, and 400 / 2 = 200 = 300 - 100. The coverage therefore does not grow,
        // except where the subtracted scan stands alone.
        for (std::size_t i = 0; i < sum.IOBS.size(); ++i) {
            if (covered.IOBS[i] <= 0 && reach.IOBS[i] > 0) covered.IOBS[i] = kWholeScan;  // the scan alone, negative
            const double scans = static_cast<double>(std::max(covered.IOBS[i], 0)) / kWholeScan;
            sum.IOBS[i] = RoundToInt32(RoundHalfEven(sum.IOBS[i] - scans * scan.IOBS[i]));
            sum.IOBSESD[i] = static_cast<float>(
                std::hypot(static_cast<double>(sum.IOBSESD[i]), scans * static_cast<double>(scan.IOBSESD[i])));
        }
    }
    // The grid's geometry becomes that of the result, so the next item is combined against the
    // range and step the arrays now have.
    ResultStart = sum.STARTPOSITIONORG;
    ResultStep = sum.STEP;
    ResultEnd = sum.ENDPOSITIONORG;
    ResultTimePerStep = 100;
    ResultCounts = std::move(sum.IOBS);
    ResultESD = std::move(sum.IOBSESD);
    coverage_ = std::move(covered.IOBS);
}

// Divides sum and deviation by the number of scans at the point: 500 with coverage 2000 becomes
// 250. Points without coverage are skipped, which avoids a division by zero. Clearing the coverage
// marks the result as no longer a sum.
void TCombineWithAnchor::TakeMeanOnGrid() {
    for (std::size_t i = 0; i < ResultCounts.size() && i < coverage_.size(); ++i) {
        if (coverage_[i] <= 0) continue;
        const double scans = static_cast<double>(coverage_[i]) / kWholeScan;
        ResultCounts[i] = RoundToInt32(RoundHalfEven(ResultCounts[i] / scans));
        if (i < ResultESD.size()) ResultESD[i] = static_cast<float>(ResultESD[i] / scans);
    }
    coverage_.clear();
}

// Reads the dialog's list, because CombineList still holds that of the previous run at this stage.
void TCombineWithAnchor::CheckCountingTimes() {
    bool counted = AnchorTimePerStep > 0;
    if (OnGetScan) {
        for (const TCombineRec& item : Form->CombineList) {
            GetScan(item.ScanIndex);
            if (!(OtherTimePerStep > 0)) counted = false;
        }
    }
    if (!counted) throw Exception(ResText(Res::CombineNoCountingTime));
}

void TCombineWithAnchor::Combine() {
    CheckCountingTimes();
    ResultEnd = AnchorEnd;
    ResultTimePerStep = AnchorTimePerStep;
    ResultStart = AnchorStart;
    ResultStep = AnchorStep;
    ResultCounts = AnchorCounts;
    ResultESD = AnchorESD;
    // Missing deviations have to come from the raw counts, before normalising, which then scales
    // both alike. The same order holds for the other scans below.
    if (ResultESD.empty()) CountsToESD(AnchorCounts, ResultESD);
    const bool direct = CanAddDirectly();
    coverage_.clear();
    if (!direct) NormalizeCounts(ResultCounts, ResultESD, AnchorTimePerStep);
    if (OnGetScan) {
        for (const TCombineRec& item : CombineList) {
            // Fetched again although CanAddDirectly has read it: the Other fields hold one scan at
            // a time, and scaling changes them in place.
            GetScan(item.ScanIndex);
            if (OtherESD.empty()) CountsToESD(OtherCounts, OtherESD);
            ScaleCounts(OtherCounts, OtherESD, item.ScaleFactor);
            if (direct) {
                AddDirectly();
            } else {
                NormalizeCounts(OtherCounts, OtherESD, OtherTimePerStep);
                CombineOnGrid(item.Subtract);
            }
        }
    }
    if (!direct) TakeMeanOnGrid();
    if (OnCombined) OnCombined(*this);
}

// The completion is posted, not called, because the owner frees the worker in it while the
// dialog's FormClose is still on the stack here.
void TCombineWithAnchor::FormClosed() {
    Accepted = Form->Accepted;
    if (Completion && OnCompleted) Completion->Post(OnCompleted);
}

// Describes the list as last combined, not later edits in the dialog. Three decimals are enough to
// show the smallest factor, 0.001.
std::string TCombineWithAnchor::GetHistoryText() const {
    std::string text = ResText(Res::CombineWithAnchorTitle) + ";";
    for (const TCombineRec& item : CombineList) {
        const std::string name = item.ScanIndex >= 0 && item.ScanIndex < static_cast<std::int32_t>(FileNames.size())
                                     ? FileNameOnly(FileNames[static_cast<std::size_t>(item.ScanIndex)])
                                     : std::string();
        text += name + ";";
        text += ResText(Res::CombineAction) + " = " +
                ResText(item.Subtract ? Res::CombineSubtracted : Res::CombineAdded) + ";";
        text += ResText(Res::AnchorScaleFactor) + " = " + FormatFixed(item.ScaleFactor, 3) + ";";
    }
    return QuoteParameterValues(text);
}

}  // namespace qv
