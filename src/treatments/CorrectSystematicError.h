#pragma once
// Systematic-error correction: the positions of the scan and of its peaks move through a
// calibration polynomial (numerics/CalibrationFit.h) of a chosen order, taken from a stored
// calibration set (treatments/StandardSets.h). The dialog has two faces:
// - parameter-set mode (standard "None"): it edits a set that names a calibration set and an
//   order; "Correct" applies that polynomial like every treatment;
// - calibration mode (a stored standard chosen): the document's peaks, measured on that standard,
//   are matched to its reflections within an error window, the four polynomials are fitted to the
//   matched pairs, shown in a table and a deviation plot, and can be stored in the set.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CalibrationSets.h"
#include "core/DocumentRecords.h"
#include "core/Enums.h"
#include "core/ListExport.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/StandardSets.h"
#include "treatments/Treatment.h"

namespace qv {

// Value text: time; editor; polynomial name; order 0..3;
class TPSCorrectSystematicError final : public TParameterSet {
public:
    TPSCorrectSystematicError() = default;
    // An order outside 0..3 raises "UConversion: Polynomial selection not correct!!".
    static std::unique_ptr<TPSCorrectSystematicError> CreateFromString(const std::string& Name,
                                                                       const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    std::string PolynomialName = "Silicon (Si)";
    EnmPolynomialSelection Selection = poLinear;
};

class TColPSCorrectSystematicError final
    : public ParameterSetCollection<TColPSCorrectSystematicError, TPSCorrectSystematicError> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSCorrectSystematicError";
    std::string GetPolynomialName() const { return Current().PolynomialName; }
    EnmPolynomialSelection GetPolynomialSelection() const { return Current().Selection; }
    // The polynomial names of all sets, in the collection's order.
    std::vector<std::string> PolynomialNames() const;
};

class TCorrectSystematicError final : public TTreatment {
public:
    static constexpr const char* kClassName = "TCorrectSystematicError";
    explicit TCorrectSystematicError(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    // Refused for the axes 3 to 10.
    bool CanExecute() override;
    void TreatBackground() override { CalcNewIntensities(FudtBackIntensities); }
    void TreatCalculatedProfile() override { CalcNewIntensities(FudtCalcIntensities); }
    void TreatIntensities() override { CalcNewIntensities(FudtIntensities); }
    // The ESD moves with the counts (it keeps the counts' grid).
    void TreatESD() override;
    // Each peak position through the polynomial of the current order.
    void TreatPeaks() override;
    // The dialog gets the wavelengths, the ratio, the axis and the peaks.
    void PrepareForm() override;

    TCalibrationSet FRecord;

private:
    // The calibration set named by the current parameter set; one that is not stored raises
    // "The calibration set named by the parameter set does not exist: <name>".
    void LoadRecord();
    void CalcNewIntensities(TDynamicIntegerarray& counts);
};

// One peak matched to a reflection of the standard.
struct StandardMatch {
    int PeakIndex = 0;        // into the peaks, from 0
    int ReflectionIndex = 0;  // into the set's reflections, from 0
    float Observed = 0;       // the peak's position
    int ObservedIntensity = 0;
    float Standard = 0;  // 2θ of the reflection at the peak's wavelength
};

// ---- The deviation plot as geometry ------------------------------------------------------------

inline constexpr std::uint32_t kPlotBlack = 0x000000;
inline constexpr std::uint32_t kPlotRed = 0xFF0000;
// Colours of the orders 0..3 (curves, formula and the swatches of the order combo).
inline constexpr std::array<std::uint32_t, 4> kOrderColors = {0xFF00FF, 0x0000FF, 0xFF0000, 0x008000};

struct PlotSegment {
    double X1, Y1, X2, Y2;
    std::uint32_t Color = kPlotBlack;
    bool Dotted = false;
};
struct PlotLabel {
    double X, Y;  // top left (CenterX: top centre)
    std::string Text;
    std::uint32_t Color = kPlotBlack;
    int FontSize = 10;  // "Arial"
    bool CenterX = false;
};
struct PlotMarker {
    double X, Y;  // centre: a red circle of radius 3, a red square of half-size 5 when used
    bool Used;
};
struct PlotCurve {
    std::vector<std::array<double, 2>> Points;
    std::uint32_t Color;
};

// What the plot draws on a W × H canvas (white background).
struct DeviationPlot {
    bool Cleared = false;  // calibration mode without a pair: the canvas is only cleared
    double Left = -2, Right = 2, HalfRange = 0.01;  // horizontal range, vertical half-range
    double FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
    std::vector<PlotSegment> Segments;  // frame, zero line, ticks
    std::vector<PlotLabel> Labels;
    std::vector<PlotMarker> Markers;
    std::vector<PlotCurve> Curves;

    // The mapping: x = (x − Left)·(W/1.185)/(Right − Left) + W/9.1; a deviation δ at
    // H/9.6 + H/2.66 − δ·(H/2.66)/HalfRange (positive deviations above the zero line).
    double W = 0, H = 0;
    double XOf(double x) const;
    double YOf(double delta) const;
};

// Key codes of the grid that toggle a row.
enum class GridToggleKey { Space, Insert };

// The dialog logic.
class TfrmCorrectSystematicError final : public TfrmTreatment {
public:
    TfrmCorrectSystematicError(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void SetScanValues(float KAlpha1, float KAlpha2, float Ratio, TPeaks Peaks);

    // Headers, a fresh record, the predefined sets when fewer than 4 are stored, the standard
    // list at "None", every row used, the error window read; then the base show.
    void FormShow() override;
    // Parameter-set mode: the order and the calibration set of the current set; a set that names
    // no stored calibration set falls back to the predefined silicon set (identity polynomials),
    // stored as "Default", with the warning "Polynomial of parameter set does not exist, default
    // is taken.".
    void FillFormControls() override;
    // Polynomial name = the record's name, order = the order combo.
    void SaveFormControls(const std::string& Name) override;

    // The standard combo changed (see the top of this file); the last entry opens the dialog
    // that creates a standard set and returns to "None".
    void StandardChange(int Index);
    void UseClick(int Index);
    void ErrorWindowChange(const std::string& Text);
    // The keys the error window takes as typed characters: digits, Backspace (8), Enter (13) and
    // the decimal separator. Navigation keys (arrows) are keys, not characters, and always pass.
    static bool ErrorWindowKeyAccepted(char Key);
    void PolynomialClick(int Index);
    // The fitted polynomials are stored in the chosen set, stamped now.
    void cmdAcceptNewPolynomClick();
    // "Recall Polynomials...": on OK the chosen set is shown and stored as "Untitled".
    void cmdRecalPolynomialsClick();
    // Deletes the chosen user set unless a parameter set names it ("Polynomial used in parameter
    // set, delete not possible."); the sets after it move down by one.
    void cmdDelStandardClick();
    // The grid as text: cells separated by a tab, rows ended by a line feed.
    std::string CopyText() const { return GridToText(Grid, "\t"); }
    // A left click at (X, Y) in the plot of W × H toggles the pairs whose point lies within 3
    // pixels (calibration mode only).
    void PlotClick(double X, double Y, int W, int H);
    // A left click in the "Used" column or Space / Insert on a data row toggles that row.
    void GridClick(int Row, int Column);
    void GridKey(int Row, GridToggleKey Key);
    // The grid draws check boxes and takes clicks while there is a matched pair, a single one
    // included.
    bool GridHasCheckBoxes() const { return !Matches.empty(); }

    // Matching, fit, grid and formula lines; see the implementation.
    void MatchAndFit();
    DeviationPlot BuildPlot(int W, int H) const;
    bool CalibrationMode() const { return StandardIndex != 0; }
    EnmPolynomialSelection Order() const;

    TCalibrationSet Record{};
    std::int32_t StoredCount = 0;
    std::vector<std::string> StandardItems;
    int StandardIndex = 0;
    bool StandardEnabled = true;
    bool DelStandardEnabled = false;
    bool RecallEnabled = true;
    bool AcceptNewEnabled = false;
    bool CopyEnabled = true;
    bool ParameterSetsEnabled = true;  // the set label, list, Save and Delete of the strip
    std::vector<std::string> UseItems;
    int UseIndex = 0;
    bool UseEnabled = false;
    std::string ErrorWindowLabel;
    std::vector<std::string> ErrorWindowItems;
    std::string ErrorWindowText;
    float ErrorWindow = 0.1f;
    bool ErrorWindowEnabled = false;
    std::vector<std::string> PolynomialItems;  // "Constant" .. "Cubic"
    int PolynomialIndex = 1;
    std::vector<StandardMatch> Matches;
    std::array<bool, kCalibrationLineCount> Used{};
    ListGrid Grid;  // header row and the rows of the matches
    std::vector<int> ColumnWidths;
    std::array<std::string, 2> FormulaLines;

    // The modal dialogs; true for OK. Without them (headless) nothing opens.
    std::function<bool(TfrmCreateStandardSet&)> ShowCreateStandardSet;
    std::function<bool(TfrmSelectPolynomial&)> ShowSelectPolynomial;

private:
    // The store that keeps the calibration sets: ParameterStore (the treatment's, or the one the
    // maker of an edit-only dialog hands in).
    SettingsStore& CalibrationStore() const;
    void FillStandardList();
    void ClearGrid();
    void BuildFormulaLines();
    std::string Unit() const;
    float kAlpha1_ = 0, kAlpha2_ = 0, ratio_ = 0;
    TPeaks peaks_;
};

// The text of a value in the grid and the chi-square line: fixed decimals with the display
// decimal separator (precision 7).
std::string GridNumber(long double Value, int Decimals);

}  // namespace qv
