#pragma once
// "Manual Ranges": the user types the shown position range and intensity range of the current
// view instead of zooming with the mouse. The dialog works in scan-axis positions or d-spacings
// and in counts or counts per second, as the document's axis settings say; what it applies is
// always in scan-axis positions and counts. This class holds the dialog's rules; the Qt dialog
// copies the edits in and out.
#include <cstdint>
#include <functional>
#include <string>

#include "document/Document.h"
#include "graphics/ViewModel.h"

namespace qv {

class ManualRangesForm {
public:
    // --- Filled by the caller before showing ------------------------------------------------------
    float InitialStart = 0, InitialEnd = 0;  // the shown position range (scan-axis units)
    float Wavelength = 0;                    // K-alpha1, for d-spacings
    float MinIntensity = 0, MaxIntensity = 0;  // counts
    float TimePerStep = 1.0f;
    float LowerLimit = 1.0f, UpperLimit = 180.0f;
    float Step = 0.02f;                  // the smallest range is two steps wide
    std::uint8_t IntensityUnit = 0;      // 0 counts, 1 counts per second
    std::uint8_t PositionUnit = 2;       // 5 d-spacing
    std::uint8_t ViewMode = 1;           // 2 and 4 have no intensity range
    std::uint8_t ScanAxis = 2;
    float PreviousStart = -1, PreviousEnd = -1, PreviousMin = -1, PreviousMax = -1;
    std::function<void(ManualRangesForm&)> OnApply;

    // --- The applied range (scan-axis positions, counts) ------------------------------------------
    float ResultStart = 0, ResultEnd = 0, ResultMin = 0, ResultMax = 0;

    // --- The controls -------------------------------------------------------------------------------
    double StartEdit = 0, EndEdit = 0, MinEdit = 0, MaxEdit = 0;  // values as shown
    double PositionEditMin = 0, PositionEditMax = 0;              // allowed range of the position edits
    static constexpr double kIntensityEditMin = -100000000.0, kIntensityEditMax = 100000000.0;
    std::string StartLabel, EndLabel, MinLabel, MaxLabel;
    bool IntensityEnabled = true;
    bool LastRangeEnabled = false;

    static std::string Caption() { return "Manual Ranges"; }
    bool DSpacing() const { return PositionUnit == 5; }

    // Labels, enabled states and the shown values, as the dialog opens.
    void Show();
    // "&Apply", OK and Enter in an edit: the edits are put in order, converted and applied.
    void Apply();
    // "&Get Previous Range": the edits show the range before the last apply.
    void GetPreviousRange();

private:
    double ShownPosition(float position) const;
    float PositionOf(double shown) const;
    double ShownIntensity(float counts) const;
    float CountsOf(double shown) const;

    bool applied_ = false;
    double shownStart_ = 0, shownEnd_ = 0, shownMin_ = 0, shownMax_ = 0;
};

// The dialog filled from the document's current view and last manual range (SetManualRanges);
// its apply callback is left to the caller.
ManualRangesForm ManualRangesFromDocument(const Document& doc, const GraphicsViewState& state);

}  // namespace qv
