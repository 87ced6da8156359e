#pragma once
// The Bragg calculator (a d-spacing and its angle at one chosen line: 2-theta, theta, 4-theta,
// sin^2 theta, sin theta) and the alpha/beta calculator (the 2-theta positions of K-Beta,
// K-Alpha1, K-Alpha and K-Alpha2 for one d-spacing), on the grid-calculator rules. Every value
// is computed in 32-bit floats; range messages go to the Notifier.
#include "calculators/GridCalculator.h"
#include "core/UserSettings.h"

namespace qv {

class TBraggCalculator final : public TGridCalculator {
public:
    // The column layout is read from and stored into Settings, which must outlive the calculator.
    TBraggCalculator(GridData& Grid, TUserSettings& Settings);

    // "Positions based on": the line whose wavelength the angles use.
    TCalcLine PosBasedOn = TCalcLine::KAlpha1;
    float Wavelength = 0;

    int KindCount() const override { return 7; }
    std::string KindHeader(int kind) const override;
    int KindWidth(int kind) const override { return kind == 0 ? 30 : 100; }
    std::string KindWidestText(int kind) const override;
    TDynamicIntegerarray StoredKinds() const override;
    TDynamicIntegerarray StoredWidths() const override;
    void StoreLayout(const TDynamicIntegerarray& kinds, const TDynamicIntegerarray& widths) const override;
    bool ProcessRow(int col, int row) override;
    void CalculateRows(int col, int row) override;
    void WavelengthsChanged() override { SelectWavelength(); }

    // Takes the chosen line's wavelength and recalculates, or disables the grid with a warning.
    void SelectWavelength();
    void SetPosBasedOn(TCalcLine line);
    // The range message of a kind ("" for a kind without range).
    static std::string RangeMessage(int kind);

private:
    TUserSettings& settings_;
};

class TAlphaBetaCalculator final : public TGridCalculator {
public:
    // The column layout is read from and stored into Settings, which must outlive the calculator.
    TAlphaBetaCalculator(GridData& Grid, TUserSettings& Settings);

    int KindCount() const override { return 6; }
    std::string KindHeader(int kind) const override;
    int KindWidth(int kind) const override { return kind == 0 ? 30 : 100; }
    std::string KindWidestText(int kind) const override;
    TDynamicIntegerarray StoredKinds() const override;
    TDynamicIntegerarray StoredWidths() const override;
    void StoreLayout(const TDynamicIntegerarray& kinds, const TDynamicIntegerarray& widths) const override;
    bool ProcessRow(int col, int row) override;
    void CalculateRows(int col, int row) override;
    void WavelengthsChanged() override { CalculateRows(1, 1); }

    // The wavelength of a 2-theta kind (2 K-Beta, 3 K-Alpha1, 4 K-Alpha, 5 K-Alpha2).
    const TWavelength& KindLine(int kind) const;
    static std::string RangeMessage(int kind);

private:
    TUserSettings& settings_;
};

}  // namespace qv
