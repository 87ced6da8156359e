/*
 * Holds the state behind a dialog that overwrites counts of a scan, without touching the scan or
 * any control itself. Fill reads the scan into the fields and ends in Show, which turns them into
 * texts and box states. Edited and ApplyClicked then record what the user does, and Ok combines
 * both with the intensities the scan has into a list of writes. Show also resets the recorded
 * edits, so calling it again before Ok discards them.
 */
#include "document/AnchorScanEdit.h"

#include <charconv>

#include "core/NumberText.h"

namespace qv {

std::string AnchorAxisLabel(std::uint8_t ScanAxis) {
    switch (ScanAxis) {
        case 0: case 1: case 2: case 11: return "Position [\xB0" "2Theta]";
        case 3: case 4: return "Position [\xB0" "Omega]";
        case 5: return "Position [\xB0" "PHI]";
        case 6: return "Position [\xB0" "PSI]";
        case 7: return "Position [rlu Q]";
        case 8: return "Position [mm X]";
        case 9: return "Position [mm Y]";
        case 10: return "Position [mm Z]";
        default: return "Position";
    }
}

namespace {

// Callers pass a 1-based row less one, so row 0, a row past the end or an empty list reads as 0.
std::int32_t At(const TDynamicIntegerarray& counts, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < counts.size() ? counts[static_cast<std::size_t>(index)] : 0;
}

}  // namespace

void TAnchorScanEditRules::Fill(const TMeasurementParameter& Scan, std::int32_t FirstRow, std::int32_t LastRow,
                                std::int32_t CurrentRow) {
    // A list of one element counts as absent, just like an empty one.
    HasCalculated = Scan.ICALC.size() > 1;
    HasBackground = Scan.IBACKGR.size() > 1;
    AxisLabel = AnchorAxisLabel(Scan.SCANAXIS);
    // Rows are 1-based: with start 10 and step 0.5, rows 1 to 5 give 10 and 12.
    StartPosition = Scan.STARTPOSITIONORG + static_cast<float>(FirstRow - 1) * Scan.STEP;
    EndPosition = Scan.STARTPOSITIONORG + static_cast<float>(LastRow - 1) * Scan.STEP;
    Current = {At(Scan.IOBS, CurrentRow - 1), At(Scan.ICALC, CurrentRow - 1), At(Scan.IBACKGR, CurrentRow - 1)};
    Points = static_cast<std::int32_t>(Scan.IOBS.size());
    // A step time of zero or nearly zero is replaced by 1, which avoids the division by zero and
    // makes the cps sums equal the cts sums.
    const long double time = Scan.SCANSTEPTIME > 1e-6f ? Scan.SCANSTEPTIME : 1.0L;
    SumBackgroundCts = SumBackgroundCps = SumObservedCts = SumObservedCps = 0;
    // The sums run over the whole scan, not just the selected rows.
    for (std::int32_t v : Scan.IBACKGR) {
        SumBackgroundCts += v;
        SumBackgroundCps += v / time;
    }
    for (std::int32_t v : Scan.IOBS) {
        SumObservedCts += v;
        SumObservedCps += v / time;
    }
    Show();
}

void TAnchorScanEditRules::Show() {
    PointsText = std::to_string(Points);
    const auto sum = [](long double x) { return FormatFixed(x, 2); };
    // The test is on the sum, so a background list holding only zeros leaves these texts empty
    // too.
    if (SumBackgroundCts > 0) {
        BackgroundCtsText = sum(SumBackgroundCts);
        BackgroundCpsText = sum(SumBackgroundCps);
        NetCtsText = sum(SumObservedCts - SumBackgroundCts);
        NetCpsText = sum(SumObservedCps - SumBackgroundCps);
    } else {
        BackgroundCtsText = BackgroundCpsText = NetCtsText = NetCpsText = "";
    }
    ObservedCtsText = sum(SumObservedCts);
    ObservedCpsText = sum(SumObservedCps);
    ApplyEnabled = {true, true, true};
    ApplyChecked = {true, true, true};
    EditEnabled = {true, true, true};
    PositionLabel = AxisLabel + ":";
    EditText[aiObserved] = std::to_string(Current[aiObserved]);
    if (Range()) {
        PositionText = FormatFixed(StartPosition, 4) + " - " + FormatFixed(EndPosition, 4);
        // No single count stands for a range, so the box starts empty.
        EditText[aiObserved].clear();
    } else {
        // One point: the boxes stay checked, so the value applies to it.
        ApplyEnabled = {false, false, false};
        PositionText = FormatFixed(StartPosition, 4);
    }
    const bool has[3] = {true, HasCalculated, HasBackground};
    // This comes after the range test so that a missing intensity ends up unchecked and locked in
    // either case.
    for (int k : {aiCalculated, aiBackground}) {
        if (has[k]) {
            EditText[k] = Range() ? std::string() : std::to_string(Current[k]);
        } else {
            ApplyChecked[k] = false;
            ApplyEnabled[k] = false;
            EditEnabled[k] = false;
            EditText[k].clear();
        }
    }
    changed_ = {};
    value_ = Current;
}

void TAnchorScanEditRules::Edited(AnchorIntensity Which, const std::string& Text) {
    std::int32_t v = 0;
    const char* first = Text.data();
    while (first != Text.data() + Text.size() && *first == ' ') ++first;
    if (first != Text.data() + Text.size() && *first == '+') ++first;
    // from_chars accepts neither leading blanks nor a plus sign, hence the skipping above. It
    // stops at the first non-digit: " +12x" gives 12, while "abc" or a number too large for 32
    // bits gives 0.
    const auto [end, ec] = std::from_chars(first, Text.data() + Text.size(), v);
    if (ec != std::errc() || end == first) v = 0;
    value_[Which] = v;
    // Set even when the typed value equals the old one.
    changed_[Which] = true;
    EditText[Which] = Text;
}

void TAnchorScanEditRules::ApplyClicked(AnchorIntensity Which, bool Checked) { ApplyChecked[Which] = Checked; }

AnchorScanEditResult TAnchorScanEditRules::Ok() const {
    static const char* const kMessages[3] = {"Intensity observed changed", "Intensity calculated changed",
                                             "Intensity background changed"};
    const bool has[3] = {true, HasCalculated, HasBackground};
    AnchorScanEditResult r;
    for (int k = 0; k < 3; ++k) {
        // Only a value that is written goes into the history.
        r.Write[static_cast<std::size_t>(k)] = changed_[static_cast<std::size_t>(k)] &&
                                               ApplyChecked[static_cast<std::size_t>(k)] && has[k];
        // Filled even when Write is false, so the caller must test Write first.
        r.Value[static_cast<std::size_t>(k)] = value_[static_cast<std::size_t>(k)];
        if (r.Write[static_cast<std::size_t>(k)]) r.Description += std::string(kMessages[k]) + ";";
    }
    if (!r.Description.empty()) r.Description = AxisLabel + " = " + PositionText + ";" + r.Description;
    return r;
}

}  // namespace qv
