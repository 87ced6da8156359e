/*
 * Converts between d-spacings and diffraction angles in the rows of a grid, with one wavelength
 * for the whole grid (Bragg) or one per column (alpha/beta). In both calculators ProcessRow checks
 * one entered cell and turns an angle into a d-spacing in the base column. CalculateRows then
 * derives the other columns from that base cell, so the base column must be filled first. Both
 * share the range table and show "-" for a value that is missing, out of range or not computable.
 */
#include "calculators/BraggCalculator.h"

#include <cmath>
#include <iterator>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"

namespace qv {

namespace {

// The limits are kept twice: as floats for the comparison and as text for the messages, so that a
// limit such as 0.00001f is written 1E-5 whatever its float rounding.
struct KindRange {
    float low, high;
    const char* lowText;   // the limits as the messages write them
    const char* highText;
};

// Valid ranges of the Bragg kinds 1..6 (kind 0 has none).
constexpr KindRange kBraggRanges[] = {
    {0, 0, "", ""},
    {0.1f, 1000.0f, "0.1", "1000"},
    {0.5f, 179.0f, "0.5", "179"},
    {0.25f, 89.5f, "0.25", "89.5"},
    {1.0f, 358.0f, "1", "358"},
    {0.00001f, 0.99999f, "1E-5", "0.99999"},
    {0.00001f, 0.99999f, "1E-5", "0.99999"},
};

// Both limits belong to the range. A NaN fails both comparisons and so counts as outside.
bool InRange(const KindRange& r, float x) { return x >= r.low && x <= r.high; }

// A limit in the display decimal separator.
std::string LimitText(const char* text) {
    std::string t = text;
    // Only the point is exchanged: with a comma as separator "89.5" becomes "89,5", while "1E-5"
    // stays as it is.
    for (char& c : t)
        if (c == '.') c = DisplayDecimalSeparator();
    return t;
}

// prefix, the limits, then the unit and a full stop (none without a unit).
std::string BuildRangeMessage(Res prefix, const KindRange& r, const std::string& unit) {
    std::string text = ResText(prefix) + " " + LimitText(r.lowText) + " " + ResText(Res::CalcAnd) + " " + LimitText(r.highText);
    if (!unit.empty()) text += " " + unit + ".";
    return text;
}

// Zero, negative, infinite and NaN spacings are refused; ProcessRow relies on this when it sets d
// to 0 after a failed conversion.
bool ValidD(float d) { return std::isfinite(d) && d > 0; }

// The general float format of the d-spacing written into the base column.
std::string GeneralText(float value) { return FormatCell("%g", value); }

// The widest text of a column: its largest value in its format; four digits of row numbers.
std::string WidestText(int kind, const char* format) {
    if (kind == 0) return "9999";
    // The bounds test keeps the index inside the table; kind 4, for example, yields its upper
    // limit 358 with three decimals.
    if (kind < 1 || kind >= static_cast<int>(std::size(kBraggRanges))) return {};
    return FormatCell(format, kBraggRanges[kind].high);
}

}  // namespace

// ---- Bragg --------------------------------------------------------------------------------------------

TBraggCalculator::TBraggCalculator(GridData& grid, TUserSettings& Settings) : TGridCalculator(grid), settings_(Settings) {}

std::string TBraggCalculator::KindHeader(int kind) const {
    return kind >= 0 && kind < KindCount() ? DSpacingTableCaption(kind) : std::string();
}

std::string TBraggCalculator::KindWidestText(int kind) const {
    // Five decimals for the d-spacing and the two sine kinds, three for the angles, as
    // CalculateRows writes them; the two must change together or the measured width no longer fits
    // the cells.
    return WidestText(kind, kind == 1 || kind >= 5 ? "%1.5f" : "%1.3f");
}

TDynamicIntegerarray TBraggCalculator::StoredKinds() const { return settings_.GetBraggColumns(); }
TDynamicIntegerarray TBraggCalculator::StoredWidths() const { return settings_.GetBraggColumnWidths(); }
void TBraggCalculator::StoreLayout(const TDynamicIntegerarray& kinds, const TDynamicIntegerarray& widths) const {
    settings_.SetBraggColumns(kinds);
    settings_.SetBraggColumnWidths(widths);
}

std::string TBraggCalculator::RangeMessage(int kind) {
    switch (kind) {
    case 1: return BuildRangeMessage(Res::CalcDSpacingRange, kBraggRanges[1], ResText(Res::CalcUnitAngstrom));
    case 2: return BuildRangeMessage(Res::CalcTwoThetaRange, kBraggRanges[2], ResText(Res::CalcUnitDegrees));
    case 3: return BuildRangeMessage(Res::CalcThetaRange, kBraggRanges[3], ResText(Res::CalcUnitDegrees));
    case 4: return BuildRangeMessage(Res::CalcFourThetaRange, kBraggRanges[4], ResText(Res::CalcUnitDegrees));
    case 5: return BuildRangeMessage(Res::CalcSin2ThetaRange, kBraggRanges[5], "");
    case 6: return BuildRangeMessage(Res::CalcSinThetaRange, kBraggRanges[6], "");
    default: return {};
    }
}

// Returns false once the user has been told why the entry is refused, with the grid left
// untouched. True means the entry was taken, even when no spacing resulted and the cell now shows
// "-".
bool TBraggCalculator::ProcessRow(int col, int row) {
    const int kind = KindOfColumn(col);
    if (kind < 1 || kind > 6) {
        ShowError(ResText(Res::CalcNotCalculated));
        return false;
    }
    float x = 0;
    if (!ReadCellFloat(Grid.Cell(col, row), x) || !InRange(kBraggRanges[kind], x)) {
        ShowWarning(RangeMessage(kind));
        return false;
    }
    // A d-spacing is already the value the row is computed from, so there is nothing to convert.
    if (kind == 1) return true;
    float d = 0;
    try {
        // Each kind is first brought to 2-theta, the angle TwoThetaToD expects. Theta 30, 4-theta
        // 120, sin^2 0.25 (root 0.5, arc sine 30) and sine 0.5 all become 60 degrees, where the
        // spacing equals the wavelength.
        switch (kind) {
        case 2: d = TwoThetaToD(x, Wavelength); break;
        case 3: d = TwoThetaToD(2 * x, Wavelength); break;
        case 4: d = TwoThetaToD(x / 2, Wavelength); break;
        case 5: d = TwoThetaToD(2 * ArcSinDeg(std::sqrt(x)), Wavelength); break;
        default: d = TwoThetaToD(2 * ArcSinDeg(x), Wavelength); break;
        }
    } catch (const FloatError&) {
        d = 0;  // no angle gives this value: the row shows "-"
    }
    // On failure the mark goes into the entered cell, and the base cell keeps its former content.
    if (ValidD(d)) Grid.SetCell(GetBaseColumn(), row, GeneralText(d));
    else Grid.SetCell(col, row, "-");
    return true;
}

// Column col of row row is the cell just entered: the filling loop leaves its text as typed, but
// the range check after it still applies. Rows start at 1, and a row whose base cell is empty gets
// no computed values.
void TBraggCalculator::CalculateRows(int col, int row) {
    const int base = GetBaseColumn();
    for (int i = 1; i < Grid.RowCount(); ++i) {
        if (!RowComputed(i)) continue;
        if (!Grid.Cell(base, i).empty()) {
            float d = 0;
            if (!ReadCellFloat(Grid.Cell(base, i), d)) {
                Grid.SetCell(base, i, "-");
            } else try {
                // With wavelength 1.5 and d 1.5 the sine is 0.5, so 2-theta is 60 and the row
                // shows theta 30, 4-theta 120, sin^2 0.25 and sine 0.5.
                const float twoTheta = DToTwoTheta(d, Wavelength);
                const float sinTheta = SinDeg(twoTheta / 2);
                // A wavelength longer than twice the spacing gives no reflection: DToTwoTheta's
                // folded angle beyond 180 degrees has no meaning, in any angle unit.
                const bool reflects = twoTheta > 0 && twoTheta <= 180;
                for (int c = 0; c < Grid.ColCount(); ++c) {
                    if (c == col && i == row) continue;
                    std::string text;
                    const int kind = KindOfColumn(c);
                    // Only the angle and sine kinds depend on a reflection; the row number and the
                    // d-spacing are still written without one.
                    if (kind >= 2 && kind <= 6 && !reflects) {
                        Grid.SetCell(c, i, "-");
                        continue;
                    }
                    switch (kind) {
                    case 0: text = std::to_string(i); break;
                    case 1: text = FormatCell("%1.5f", d); break;
                    case 2: text = FormatCell("%1.3f", twoTheta); break;
                    case 3: text = FormatCell("%1.3f", twoTheta / 2); break;
                    case 4: text = FormatCell("%1.3f", twoTheta * 2); break;
                    case 5: text = FormatCell("%1.5f", sinTheta * sinTheta); break;
                    case 6: text = FormatCell("%1.5f", sinTheta); break;
                    default: QV_ASSERT(false, "FBraggCalculator - CalculateRows: Unknown column in Row!");
                    }
                    Grid.SetCell(c, i, text);
                }
            } catch (const FloatError&) {
                Grid.SetCell(base, i, "-");
            }
        }
        // A value outside its column's range shows "-".
        for (int c = 1; c < Grid.ColCount(); ++c) {
            // Column 0 is left out of this check, so its row number survives.
            const int kind = KindOfColumn(c);
            float x = 0;
            if (kind < 1 || kind > 6 || !ReadCellFloat(Grid.Cell(c, i), x) || !InRange(kBraggRanges[kind], x))
                Grid.SetCell(c, i, "-");
        }
        // This must follow the range check, which has just put "-" into the cells of an unused
        // last row; without a row number in column 0 the whole row is blanked again.
        if (IsLastRow(i) && Grid.Cell(0, i).empty())
            for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetCell(c, i, "");
    }
}

void TBraggCalculator::SetPosBasedOn(TCalcLine line) {
    PosBasedOn = line;
    SelectWavelength();
}

void TBraggCalculator::SelectWavelength() {
    const TWavelength& line = Line(PosBasedOn);
    // The wavelength has to be set before CalculateRows, which reads it for each row.
    if (line.Available) {
        Wavelength = line.Value;
        GridEnabled = true;
        CalculateRows(1, 1);
        return;
    }
    // Wavelength and the cells keep their previous values here; only the grid is marked as
    // disabled and the user told the valid range.
    GridEnabled = false;
    ShowWarning(ResText(Res::CalcBasedOn) + " " + CalcLineName(PosBasedOn) + " " + ResText(Res::CalcWavelengthRange) + " " +
                LimitText("0.05") + " " + ResText(Res::CalcAnd) + " " + LimitText("240") + " " +
                ResText(Res::CalcUnitAngstrom) + ".");
}

// ---- Alpha / beta -------------------------------------------------------------------------------------

TAlphaBetaCalculator::TAlphaBetaCalculator(GridData& grid, TUserSettings& Settings)
    : TGridCalculator(grid), settings_(Settings) {}

std::string TAlphaBetaCalculator::KindHeader(int kind) const {
    return kind >= 0 && kind < KindCount() ? AngleCalculatorCaption(kind) : std::string();
}

std::string TAlphaBetaCalculator::KindWidestText(int kind) const {
    if (kind < 0 || kind >= KindCount()) return {};
    // Kinds 2 to 5 are all 2-theta positions, so they share table entry 2 and are measured by its
    // limit 179.
    return kind <= 1 ? WidestText(kind, "%1.5f") : WidestText(2, "%1.3f");
}

TDynamicIntegerarray TAlphaBetaCalculator::StoredKinds() const { return settings_.GetAlphaBetaColumns(); }
TDynamicIntegerarray TAlphaBetaCalculator::StoredWidths() const { return settings_.GetAlphaBetaColumnWidths(); }
void TAlphaBetaCalculator::StoreLayout(const TDynamicIntegerarray& kinds, const TDynamicIntegerarray& widths) const {
    settings_.SetAlphaBetaColumns(kinds);
    settings_.SetAlphaBetaColumnWidths(widths);
}

// The default stands for kind 5, but any other number lands there too, so the callers in this
// class check the kind before they ask.
const TWavelength& TAlphaBetaCalculator::KindLine(int kind) const {
    switch (kind) {
    case 2: return KBeta;
    case 3: return KAlpha1;
    case 4: return KAlpha;
    default: return KAlpha2;
    }
}

std::string TAlphaBetaCalculator::RangeMessage(int kind) {
    if (kind == 1) return BuildRangeMessage(Res::CalcDSpacingRange, kBraggRanges[1], ResText(Res::CalcUnitAngstrom));
    if (kind >= 2 && kind <= 5) return BuildRangeMessage(Res::CalcTwoThetaRange, kBraggRanges[2], ResText(Res::CalcUnitDegrees));
    return {};
}

bool TAlphaBetaCalculator::ProcessRow(int col, int row) {
    const int kind = KindOfColumn(col);
    if (kind < 1 || kind > 5) {
        ShowError(ResText(Res::CalcNotCalculated));
        return false;
    }
    // A line without a wavelength cannot give a spacing: the cell is marked without a warning, and
    // the entry still counts as handled.
    if (kind >= 2 && !KindLine(kind).Available) {
        Grid.SetCell(col, row, "-");
        return true;
    }
    float x = 0;
    // The table is laid out for the Bragg kinds, so kinds 2 to 5 are mapped to its 2-theta entry;
    // indexing by kind would test K-Alpha1 (kind 3) against the theta limit 89.5.
    if (!ReadCellFloat(Grid.Cell(col, row), x) || !InRange(kBraggRanges[kind == 1 ? 1 : 2], x)) {
        ShowWarning(RangeMessage(kind));
        return false;
    }
    if (kind == 1) return true;
    // The entered column's own line gives the spacing; CalculateRows then uses that one spacing
    // with the wavelengths of the other lines.
    const float d = TwoThetaToD(x, KindLine(kind).Value);
    if (ValidD(d)) Grid.SetCell(GetBaseColumn(), row, GeneralText(d));
    else Grid.SetCell(col, row, "-");
    return true;
}

void TAlphaBetaCalculator::CalculateRows(int col, int row) {
    const int base = GetBaseColumn();
    for (int i = 1; i < Grid.RowCount(); ++i) {
        if (!RowComputed(i)) continue;
        if (!Grid.Cell(base, i).empty()) {
            float d = 0;
            if (ReadCellFloat(Grid.Cell(base, i), d)) {
                for (int c = 0; c < Grid.ColCount(); ++c) {
                    // The entered cell keeps the user's text instead of a recomputed and
                    // reformatted value.
                    if (c == col && i == row) continue;
                    const int kind = KindOfColumn(c);
                    std::string text;
                    if (kind == 0) text = std::to_string(i);
                    else if (kind == 1) text = FormatCell("%1.5f", d);
                    else if (kind >= 2 && kind <= 5)
                        text = KindLine(kind).Available ? FormatCell("%1.3f", DToTwoTheta(d, KindLine(kind).Value)) : "-";
                    else text = "-";
                    Grid.SetCell(c, i, text);
                }
            } else {
                Grid.SetCell(base, i, "-");
            }
        }
        // Computed positions are checked as well as entered ones: a 2-theta above 179 or below 0.5
        // is replaced by "-".
        for (int c = 1; c < Grid.ColCount(); ++c) {
            const int kind = KindOfColumn(c);
            float x = 0;
            if (kind < 1 || kind > 5 || !ReadCellFloat(Grid.Cell(c, i), x) || !InRange(kBraggRanges[kind == 1 ? 1 : 2], x))
                Grid.SetCell(c, i, "-");
        }
        // Clears the marks the check above left in a last row that has no row number, so it has to
        // come last.
        if (IsLastRow(i) && Grid.Cell(0, i).empty())
            for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetCell(c, i, "");
    }
}

}  // namespace qv
