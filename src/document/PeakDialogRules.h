#pragma once
// The rules of the two peak dialogs. "Set Peak Status" marks the peaks included or excluded by a
// comparison on one peak property; "Edit Peak Parameters" shows one peak with the statistics of
// the whole table, couples the width, tip width, area and height edits (the area follows height
// times FWHM in proportion, AreaRatio), and writes the changed values back with a change list. Both work on a copy of the peak table that the command takes
// back on OK (PeakListCommands.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PeakTable.h"

namespace qv {

// The wavelength of a peak's assignment: pure Ka2 (2) -> Ka2; Ka1 + Ka2 (3) -> (r*Ka2 + Ka1) /
// (r + 1); otherwise Ka1.
float AssignmentWavelength(std::int32_t Status, float KAlpha1, float KAlpha2, float Ratio);

// ---- Set Peak Status ---------------------------------------------------------------------------

class TSetPeakStatusRules {
public:
    static constexpr int kPropertyCount = 15;
    static constexpr int kAssignment = 13;
    static constexpr int kMatched = 14;

    // Filled by the command before each showing.
    TPeakTable Peaks;
    float KAlpha1 = 0, KAlpha2 = 0, Ratio = 0;
    float TimePerStep = 1;

    // The controls; the starting choices are those of a new dialog.
    int Property = 4;  // "Rel. Int. [%]"
    std::vector<std::string> Operators{"<", ">"};
    int Operator = 0;
    bool OperatorEnabled = true;
    int ValueDecimals = 2;   // the value edit's format
    double Value = 0;
    std::string ValueText;   // the value edit's text, as the history shows it
    bool ChoiceVisible = false;
    std::vector<std::string> Choices;
    int Choice = 0;
    int Status = 1;  // 0 "Included", 1 "Excluded"
    bool CompleteEvaluation = true;

    // The 15 property names ("d-spacing [Å]" ... "Matched") and the decimals of each.
    static const std::vector<std::string>& PropertyNames();
    static int PropertyDecimals(int Property);
    static const std::vector<std::string>& StatusNames();  // "Included", "Excluded"

    // Another property chosen: operators, value format and the choice list follow it.
    void PropertyChanged(int Index);
    // The value of peak i compared for the current property (properties 0..12).
    double PeakValue(std::int32_t Peak) const;
    // OK: evaluates the comparison on Peaks.
    void Ok();
    // "Set Peak Status;Complete evaluation = "Yes";Action = "Set peaks with: ...";".
    std::string GetDescription() const;

private:
    double largestHeight_ = 0;
};

// ---- Edit Peak Parameters ----------------------------------------------------------------------

class TEditPeakParametersRules {
public:
    // Filled by the caller before showing.
    TPeakTable Peaks;
    std::int32_t PeakNumber = 1;
    float KAlpha1 = 0, KAlpha2 = 0, Ratio = 0;
    std::uint8_t ScanAxis = 0;
    float ScanStart = -360, ScanEnd = 360;
    float TipWidthToFwhm = 1;
    float TimePerStep = 1;
    std::string MatchingRefCodes;

    // What the controls show (Show fills them; the edit functions keep them coupled).
    float Position = 0, Fwhm = 0, TipWidth = 0, Area = 0, Height = 0, RelativeIntensity = 0;
    float Background = 0, Significance = 0, Shape = 0;
    bool Included = true;
    std::int32_t KAlphaStatus = 0;
    bool AssignmentEnabled = true;  // false: the list shows "None"
    std::string SineSquareText, DSpacingText;
    std::string SourceName;
    bool Matched = false;
    float PositionMin = 0, PositionMax = 0, FwhmMin = 0.01f, FwhmMax = 5, TipWidthMin = 0, TipWidthMax = 0;
    std::string PositionLabel, FwhmLabel, TipWidthLabel, AreaLabel;
    std::string SumNetCtsLabel, SumNetCpsLabel, SumBackCtsLabel, SumBackCpsLabel, SumTotalCtsLabel, SumTotalCpsLabel;
    double SumNetCts = 0, SumNetCps = 0, SumBackCts = 0, SumBackCps = 0, SumTotalCts = 0, SumTotalCps = 0;
    std::int32_t PeakCount = 0;

    // The result of OK: the ';'-terminated change list, empty when nothing changed.
    std::string Description;

    static const std::vector<std::string>& KAlphaStatusNames();  // "Undefined" .. "K-A-mixed"
    // The 2-theta axes (0, 1, 2, 11) show an assignment and a d-spacing.
    bool TwoThetaAxis() const;

    void Show();
    void PositionChanged(float Value);
    void FwhmChanged(float Value);
    void TipWidthChanged(float Value);
    void AreaChanged(float Value);
    void HeightChanged(float Value);
    void AssignmentChanged(std::int32_t Status);
    void StatusChanged(bool IsIncluded);
    void ShapeChanged(float Value);
    void BackgroundChanged(float Value);
    void SignificanceChanged(float Value);
    // OK: the changed values written into Peaks, Description built.
    void Ok();

private:
    enum Flag { fPosition, fFwhm, fArea, fStatus, fShape, fAssignment, fBackground, fSignificance, fCount };
    enum class From { User, Fwhm, TipWidth, Area, Height };
    void SetFwhm(float Value, From Source);
    void SetArea(float Value, From Source);
    float AreaOfShownPeak() const;
    void UpdateRelativeIntensity();
    void UpdateAngles();
    std::array<bool, fCount> flags_{};
    float heightBase_ = 0;  // the height that is 100 % (see Show)
    float shownArea_ = 0, shownHeight_ = 0, shownFwhm_ = 0;  // the peak as Show found it
};

}  // namespace qv
