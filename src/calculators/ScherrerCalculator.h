#pragma once
// The rules of the Scherrer calculator, free of any window: each grid row is one peak with the
// observed width B obs, the instrumental width B std, the structural width B struct (degrees
// 2-theta), the position 2-theta and the result, a crystallite size in angstrom (widths add
// linearly, D = K lambda / (B struct cos theta)) or a lattice strain in percent (widths add in
// quadrature, e = B struct / (4 tan theta)). The user types any sufficient subset of a row; an
// ordered table of rules decides what is worked out, and the whole row is written back.
#include <array>
#include <string>
#include <vector>

#include "calculators/GridCalculator.h"

namespace qv {

// Markers of the working values: a blank value ("-") and a failed calculation.
inline constexpr float kScherrerBlank = -999.0f;
inline constexpr float kScherrerFailed = -9999.0f;

enum class TScherrerMode { CrystalliteSize = 0, LatticeStrain = 1 };

// One row as last calculated: B obs, B std, B struct, position, result, K, lambda.
struct TScherrerRowValues {
    float BObserved = kScherrerBlank;
    float BStandard = kScherrerBlank;
    float BStructure = kScherrerBlank;
    float PeakPosition = kScherrerBlank;
    float SizeOrStrain = kScherrerBlank;
    float K = kScherrerBlank;
    float Lambda = kScherrerBlank;
};

class TScherrerCalculator {
public:
    explicit TScherrerCalculator(GridData& Grid);

    GridData& Grid;  // six columns: No., B obs, B std, position, B struct, result
    int CurCol = 1, CurRow = 1;

    float BObserved = kScherrerBlank, BStandard = kScherrerBlank, BStructure = kScherrerBlank,
          PeakPosition = kScherrerBlank, SizeOrStrain = kScherrerBlank;
    bool NothingCalculated = true;
    bool Clearing = false;
    bool Busy = false;
    int ReturnRow = 1, ReturnCol = 1;
    float LastWavelength = 0;
    std::vector<TScherrerRowValues> RowValues;
    // Set by a range message: the window runs its range timer, then calls RangeTimerFired.
    bool RangeTimerActive = false;

    // The top panel.
    int AnodeIndex = 0;
    TWavelength KAlpha1{true, 1.540598f}, KAlpha2{true, 1.544426f};
    float KAlpha = 0;
    float Ratio = 0.5f;
    float ShapeFactorK = 0.9f;
    TCalcLine CalcBasedOn = TCalcLine::KAlpha1;  // K-Alpha1, K-Alpha2 or K-Alpha
    TScherrerMode Mode = TScherrerMode::CrystalliteSize;
    bool WavelengthsReadOnly = true;

    // The rule of the current row by the rule table (1..18), 0 for none, -1 after a range error.
    int DetermineCase();
    // Evaluates the current row; true when a rule applied.
    bool AssignCase();
    void CalculateValues(int rule);
    void WriteRowValues();
    void AppendResultRow();
    void RecalculateAllRows();
    void ConvertPositions();
    // Column 5's header in the current mode.
    std::string ResultHeader() const;
    float Lambda() const;

    // Creation: headers, Copper, K-Alpha1, ratio 0.5, K 0.9, one record.
    void FormCreate();
    // The anode list, the line list or the ratio changed.
    void AnodeChanged();
    // K-Alpha1 or K-Alpha2 left while the anode is "Other".
    void WavelengthLeft();
    void PeriodicTablePicked(bool confirmed, int atomicNumber, float kAlpha1, float kAlpha2);
    void ModeChanged(TScherrerMode mode);
    void RangeTimerFired();
    std::string CopyText() const;
    void ClearTable();
    // A cell typed into; Before: what it held before the typing. The first typing after its row
    // was last evaluated without a range error counts.
    void CellEdited(int col, int row, const std::string& before);
    // The window closed: every typed value its row's evaluation did not take (refused, or never
    // evaluated) is dropped, and its cell shows again what it held before the typing.
    void AbandonEdits();

private:
    // A cell typed since its row was last evaluated without a range error.
    struct TPendingCell {
        int Col = 0, Row = 0;
        std::string Before;
    };
    std::vector<TPendingCell> pending_;
    void AcceptEdits(int row);

    void RangeError(const std::string& message);
    std::string WidthText(float value, float low, float high, bool whole = false) const;
};

}  // namespace qv
