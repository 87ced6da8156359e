#pragma once
// The rules of the "Edit Anchor Scan Data" dialog: overwriting the observed, calculated or
// background count of one data point of the working scan or of a selected range of points.
// What the dialog shows (position text, enabled boxes, the edits, the intensity sums) and the
// change list it hands to the command. The dialog only copies these fields into its controls and
// reports the user's edits back.
#include <array>
#include <cstdint>
#include <string>

#include "core/MeasurementParameter.h"

namespace qv {

// The three intensities of a data point, in the dialog's order.
enum AnchorIntensity : int { aiObserved = 0, aiCalculated = 1, aiBackground = 2 };

// What OK hands to the command: for each intensity whether it is written, and its value.
struct AnchorScanEditResult {
    std::array<bool, 3> Write{};
    std::array<std::int32_t, 3> Value{};
    std::string Description;  // ';'-terminated change list; empty: nothing changed
};

// "Position [°2Theta]" for the 2-theta axes, "Position [°Omega]", "Position [°PHI]", ... by the
// scan axis; "Position" for axis 12 "None".
std::string AnchorAxisLabel(std::uint8_t ScanAxis);

class TAnchorScanEditRules {
public:
    // Fills the fields from the working scan, its list rows FirstRow..LastRow (1-based) and the
    // current row, then shows them (Show).
    void Fill(const TMeasurementParameter& Scan, std::int32_t FirstRow, std::int32_t LastRow, std::int32_t CurrentRow);

    // Fields.
    bool HasCalculated = false, HasBackground = false;
    std::string AxisLabel;
    float StartPosition = 0, EndPosition = 0;
    std::array<std::int32_t, 3> Current{};  // the current row's counts
    std::int32_t Points = 0;
    long double SumBackgroundCts = 0, SumBackgroundCps = 0, SumObservedCts = 0, SumObservedCps = 0;

    // What the controls show after Show.
    std::string PositionLabel;  // axis label + ":"
    std::string PositionText;   // "start - end" or the start alone
    std::array<bool, 3> ApplyEnabled{}, ApplyChecked{}, EditEnabled{};
    std::array<std::string, 3> EditText;
    std::string PointsText;
    // Background, observed and net sums (cts, cps); background and net empty without background.
    std::string BackgroundCtsText, BackgroundCpsText, ObservedCtsText, ObservedCpsText, NetCtsText, NetCpsText;

    void Show();
    // An edit changed to Text (an empty or unreadable text counts as 0).
    void Edited(AnchorIntensity Which, const std::string& Text);
    // An "Apply on selected" box clicked.
    void ApplyClicked(AnchorIntensity Which, bool Checked);
    // OK: the values to write and the change list (only values that are written are listed),
    // prefixed with "<axis label> = <position text>;" when not empty.
    AnchorScanEditResult Ok() const;

private:
    bool Range() const { return StartPosition != EndPosition; }
    std::array<bool, 3> changed_{};
    std::array<std::int32_t, 3> value_{};
};

}  // namespace qv
