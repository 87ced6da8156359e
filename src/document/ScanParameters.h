#pragma once
// The rules of the "Scan Parameters" dialog: the copy of the scan it edits, the values of its
// controls, which of them the user changed, the crop and intensity operations, the list of
// changes written on OK, the labels that follow the scan axis, the intensity distribution with
// the geometry of its drawing, and the parts of a creation-parameter text. The command that
// opens the dialog and writes its result back is DocumentScanList::EditScanParameters.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MeasurementParameter.h"
#include "numerics/ScanOperations.h"

namespace qv {

// The editable values of the dialog, in the order in which a change is listed.
enum class ScanChange : std::uint8_t {
    Start, End, TimePerStep, ScanAxis, StepAxis, StepAxisValue, PsdLength, PsdMode, Monochromator, Spinning,
    LineStyle, LineColor, FillColor, KAlpha2Stripped, BackgroundSubtracted, Operator, SampleIdent, Comment,
    DateTime, Generator, Diffractometer, SlitType, AdsLength, FdsSize, SampleLength, ScanType, ReceivingSlit,
    GonioRadius, FocusDistance, Temperature, Anode, Offset, Count_
};

class ScanParametersForm {
public:
    // Shows Scan: the record copied, the controls set from it, the operations unchecked (shift 0,
    // minimum and maximum the scan's own, add 0, scale 1, noise level 1), no change flag set.
    ScanParametersForm(const TMeasurementParameter& Scan, bool IsWorkingScan);

    TMeasurementParameter FScanRecord;  // written on OK
    bool FIsWorkingScan = false;
    TMeasurementParameter Values;  // what the controls show; the dialog edits these
    ScanParameterEdits Edits;      // crop range, operations and their check boxes
    std::string FDescription;      // the ";"-closed list of changes, set by Accept

    void SetChanged(ScanChange Change) { changed_.set(static_cast<std::size_t>(Change)); }
    bool Changed(ScanChange Change) const { return changed_.test(static_cast<std::size_t>(Change)); }
    // The end of showing: only what the user changes afterwards counts.
    void ClearChanges() { changed_.reset(); }

    // The check boxes of the intensity group. Unchecking resets the value (shift 0, minimum and
    // maximum the scan's own, add 0, scale 1); add and scale exclude each other. Noise keeps its level.
    void CheckShift(bool On);
    void CheckMinimum(bool On);
    void CheckMaximum(bool On);
    void CheckAddCounts(bool On);
    void CheckScale(bool On);
    void CheckNoise(bool On) { Edits.AddPoissonNoiseChecked = On; }

    // Labels that follow the axes: "Start pos. [°2Th.]", "End pos. ...", "Step ...", "S&hift
    // position by [°2Th.]:", "PS&D length [°2Th.]:", "Step axis value [..]:".
    std::string StartCaption() const;
    std::string EndCaption() const;
    std::string StepCaption() const;
    std::string ShiftCaption() const;
    std::string PsdLengthCaption() const;
    std::string StepAxisValueCaption() const;
    bool StepAxisValueEnabled() const { return Values.SECONDSCANAXIS != 12; }

    // The end is not beyond the start: OK and leaving the first page are refused with this warning.
    bool EndBeforeStart() const { return !(Edits.End2Theta > Edits.Start2Theta); }
    std::string EndBeforeStartWarning() const;
    // A crop to a range narrower than one step would leave a single data point, which no view
    // can draw and no treatment can work on: OK refuses it with its own warning.
    bool CropLeavesOnePoint() const;
    // OK: false after the warning when the end is not beyond the start or the crop would leave a
    // single point; otherwise FDescription is built and every changed value is written into
    // FScanRecord (texts trimmed, at most 79 characters).
    bool Accept();

private:
    std::bitset<static_cast<std::size_t>(ScanChange::Count_)> changed_;
};

// The axis names of the two axis lists (12; the step-axis list adds "None"), the PSD modes, the
// anodes ("Copper (Cu)" .. "Other", code = index + 1), line styles, slit types and ranges.
const std::vector<std::string>& AnodeListNames();
const std::vector<std::string>& LineStyleNames();

// The intensity distribution: 401 bins (1..400 used); bin width = maximum count / 399; a count c
// goes to bin |trunc(c / width)| + 1 when that is at most 400. Empty for a maximum of 0.
std::array<std::int32_t, 401> CountingStatistics(const TDynamicIntegerarray& Counts, std::int32_t MaximumCount);

// The geometry of the distribution chart on a W x H drawing for the range divisor (1, 2, 4, 8).
struct CountingChart {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // the frame
    struct Tick {
        int Pos = 0;      // x of a count-rate tick, y of a population tick
        int Length = 0;   // pixels
        std::string Label;  // empty: no label
    };
    std::vector<Tick> CountTicks;
    std::vector<Tick> PopulationTicks;  // empty when the population maximum is 0
    struct Mark {
        int X = 0, Y = 0;
    };
    std::vector<Mark> Marks;
    std::int32_t CountMaximum = 0;       // e
    std::int32_t PopulationMaximum = 0;  // p
};
int CountRateTickStep(std::int32_t CountMaximum);
CountingChart CountingChartLayout(int W, int H, const std::array<std::int32_t, 401>& Bins, std::int32_t MaximumCount,
                                  int Divisor);

// A creation-parameter text "title;item;item;..." cut at each ";": the title and the items (a
// last part without ";" counts; nothing follows a final ";").
std::vector<std::string> SplitParameterText(const std::string& Text);

}  // namespace qv
