#pragma once
// Print-graphics sets: which main view and which additional graph of a document are put on paper
// or into a report, how the printable height is shared between them and which position and
// intensity ranges are shown. TPSPrintGraphicsSettings is the set class, TColPSPrintGraphicsSettings
// its collection (section "TColPSPrintGraphicsSettings").
//
// Value text: time; editor; height ratio; max intensity; min intensity; full intensity range;
// max position; full position range; min position; main view ("Analyze" .. "Compare", empty for
// none); additional graph ("Difference plot" .. "Pattern view");
#include <cstdint>
#include <memory>
#include <string>

#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"

namespace qv {

class TPSPrintGraphicsSettings final : public TParameterSet {
public:
    // The default set: the analyze view with the difference plot, all of the height for the main
    // graphics, full ranges, limits 0 to 1.
    TPSPrintGraphicsSettings() = default;

    static std::unique_ptr<TPSPrintGraphicsSettings> CreateFromString(const std::string& Name,
                                                                      const std::string& ValueText);
    static std::unique_ptr<TPSPrintGraphicsSettings> ReadFromString(const std::string& Name,
                                                                    const std::string& ValueText);
    // "Print/Report Graphics Parameter Set".
    static std::string KindText();

    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    bool FullIntensityRange = true;
    bool FullPositionRange = true;
    float MaxIntensity = 1.0f;
    float MinIntensity = 0.0f;
    double MaxPosition = 1.0;
    double MinPosition = 0.0;
    std::uint8_t MainGraphics = vwAnalyze;          // a DrawingMode, 0 none
    std::uint8_t AdditionalGraphics = svDifferencePlot;  // a SecondGraphStyle
    std::int32_t HeightRatio = 100;                 // percent of the height for the main graphics
};

class TColPSPrintGraphicsSettings final
    : public ParameterSetCollection<TColPSPrintGraphicsSettings, TPSPrintGraphicsSettings> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSPrintGraphicsSettings";

    // The fields of the current set.
    std::uint8_t GetMainGraphics() const { return Current().MainGraphics; }
    std::uint8_t GetAdditionalGraphics() const { return Current().AdditionalGraphics; }
    std::int32_t GetHeightRatio() const { return Current().HeightRatio; }
    bool GetFullIntensityRange() const { return Current().FullIntensityRange; }
    float GetMinIntensity() const { return Current().MinIntensity; }
    float GetMaxIntensity() const { return Current().MaxIntensity; }
    bool GetFullPositionRange() const { return Current().FullPositionRange; }
    double GetMinPosition() const { return Current().MinPosition; }
    double GetMaxPosition() const { return Current().MaxPosition; }
    const TPSPrintGraphicsSettings& CurrentSettings() const { return Current(); }
};

// The rules of the print-graphics set dialog, without widgets: the state of its controls and
// what each change does to the others.
class PrintGraphicsSettingsForm {
public:
    // Combo indices: main view i + 1 at index i (-1 no selection), additional graph j at index j.
    int MainIndex = 0;
    int AdditionalIndex = 0;
    std::int32_t HeightRatio = 100;
    bool FullPosition = true;
    bool FullIntensity = true;
    double StartPosition = 0, EndPosition = 1;
    double MinIntensity = 0, MaxIntensity = 1;

    // What the controls' enabled states are after EnableDisableControls.
    struct Enabled {
        bool IntensityCheck = false, IntensityEdits = false;
        bool PositionCheck = false, PositionEdits = false;
        bool HeightRatio = false;
    };

    void Fill(const TPSPrintGraphicsSettings& Set);
    // A new set named Name from the controls; raises "Unknown drawing mode." or
    // "Unknown additional graph style." for a combo index outside its table.
    std::unique_ptr<TPSPrintGraphicsSettings> Save(const std::string& Name) const;
    // The enabled states for the selected view; a view that cannot share the height sets the
    // ratio to 100. Raises "FPrintGraphicsSettings - EnableDisableControls: Not primary view
    // selected!" without a view.
    Enabled EnableDisableControls();
    std::int32_t SecondaryShare() const { return 100 - HeightRatio; }

    enum class RangeEdit { Start, End, Minimum, Maximum };
    // Leaving a range edit whose value was Remembered on entering: when the pair is not in order
    // the edit gets Remembered back and the message to show comes back (empty when all is well).
    std::string LeaveRangeEdit(RangeEdit Edit, double Remembered);

    // The key filter of the height-ratio spin edit: only the digits pass (Backspace does not).
    static bool SpinKeyAccepted(char Key) { return Key >= '0' && Key <= '9'; }
};

}  // namespace qv
