/*
 * Completes a grid row of peak values from whichever ones are typed, for crystallite size or
 * lattice strain. AssignCase drives one row: DetermineCase reads its cells into the working values
 * and picks a rule number, CalculateValues derives the rest, and WriteRowValues puts the row back.
 * These steps share CurRow and the working values, so CurRow must be set first. RowValues keeps
 * each row's last unrounded result at index row - 1, and a new evaluation is compared with it to
 * see what changed. Changes of anode, wavelength or mode run through RecalculateAllRows.
 */
#include "calculators/ScherrerCalculator.h"

#include <cmath>
#include <numbers>

#include "calculators/ElementData.h"
#include "core/Anodes.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Exact comparison works because both markers are whole numbers that float and double hold
// exactly, so they survive the widening in CalculateValues.
bool IsMarker(double v) { return v == kScherrerBlank || v == kScherrerFailed; }

// The limits of the columns.
constexpr float kMaxWidth = 20.0f;
// A 2-theta from 1 to 179 keeps theta between 0.5 and 89.5 degrees, where the tangent is finite
// and the cosine is above zero.
constexpr float kMinPosition = 1.0f, kMaxPosition = 179.0f;
constexpr float kMaxSize = 9000.0f, kMaxStrain = 100.0f;

}  // namespace

TScherrerCalculator::TScherrerCalculator(GridData& grid) : Grid(grid) { RowValues.resize(1); }

// Returns 0 when the chosen line has no wavelength. CalculateValues then fails every size
// calculation, while strain does not need the wavelength.
float TScherrerCalculator::Lambda() const {
    switch (CalcBasedOn) {
    case TCalcLine::KAlpha2: return KAlpha2.Available ? KAlpha2.Value : 0.0f;
    case TCalcLine::KAlpha: return KAlpha;
    default: return KAlpha1.Available ? KAlpha1.Value : 0.0f;
    }
}

std::string TScherrerCalculator::ResultHeader() const {
    return Mode == TScherrerMode::CrystalliteSize ? ResText(Res::ScherrerCrystalliteSize) + " " + ResText(Res::ScherrerUnitSize)
                                                   : ResText(Res::ScherrerLatticeStrain) + " " + ResText(Res::ScherrerUnitStrain);
}

void TScherrerCalculator::FormCreate() {
    Grid.SetColCount(6);
    Grid.SetRowCount(2);
    static constexpr Res kHeaders[] = {Res::ScherrerColumn0, Res::ScherrerColumn1, Res::ScherrerColumn2,
                                       Res::ScherrerColumn3, Res::ScherrerColumn4};
    for (int c = 0; c < 5; ++c) Grid.SetCell(c, 0, ResText(kHeaders[c]));
    Grid.SetCell(5, 0, ResultHeader());
    for (int c = 0; c < 6; ++c) Grid.SetCell(c, 1, "");
    RowValues.assign(1, TScherrerRowValues{});
    BObserved = BStandard = BStructure = PeakPosition = SizeOrStrain = kScherrerBlank;
    ReturnRow = ReturnCol = 1;
    CurRow = CurCol = 1;
    AnodeIndex = 0;
    CalcBasedOn = TCalcLine::KAlpha1;
    Ratio = 0.5f;
    ShapeFactorK = 0.9f;
    // Must come last: it derives KAlpha from the ratio and anode set above and uses the line
    // chosen in CalcBasedOn.
    AnodeChanged();
}

// While RangeTimerActive is set, RecalculateAllRows does not start. RangeTimerFired clears it.
void TScherrerCalculator::RangeError(const std::string& message) {
    ShowWarning(message);
    RangeTimerActive = true;
}

// Loads the row, checks the limits, compares it with its last record and returns the first rule
// that fits. CurRow must be a data row, since row 0 would index before the first record.
int TScherrerCalculator::DetermineCase() {
    BObserved = BStandard = BStructure = PeakPosition = SizeOrStrain = kScherrerBlank;
    if (RowValues.size() < static_cast<std::size_t>(Grid.RowCount() - 1))
        RowValues.resize(static_cast<std::size_t>(Grid.RowCount() - 1));
    const TScherrerRowValues& rec = RowValues[static_cast<std::size_t>(CurRow - 1)];
    const bool size = Mode == TScherrerMode::CrystalliteSize;
    // A cell still showing the text written for the row's last calculation stands for the full
    // value behind it (what the user typed, or what was worked out), not for its rounded text:
    // otherwise the result would depend on the order in which the cells were typed.
    const auto read = [&](int col, float& value, float stored, bool whole) {
        float x = 0;
        const std::string& text = Grid.Cell(col, CurRow);
        if (!ReadCellFloat(text, x)) return false;
        // For example, a stored 0.12345 is shown as "0.123". While the cell reads "0.123" the
        // value used is 0.12345, but after typing "0.124" it is 0.124.
        value = !IsMarker(stored) && text == FormatCell(whole ? "%1.0f" : "%1.3f", stored) ? stored : x;
        return true;
    };
    const bool gObs = read(1, BObserved, rec.BObserved, false), gStd = read(2, BStandard, rec.BStandard, false),
               gPos = read(3, PeakPosition, rec.PeakPosition, false), gStruct = read(4, BStructure, rec.BStructure, false),
               gRes = read(5, SizeOrStrain, rec.SizeOrStrain, size);
    const auto limits = [](Res prefix, float low, float high) {
        return ResText(prefix) + " " + FormatCell("%1.3f", low) + " " + ResText(Res::CalcAnd) + " " + FormatCell("%1.3f", high);
    };
    // Written as a negated range test so that a NaN also counts as outside.
    const auto outside = [](bool given, float v, float low, float high) { return given && !(v >= low && v <= high); };
    if (outside(gObs, BObserved, 0, kMaxWidth)) return RangeError(limits(Res::ScherrerBObsRange, 0, kMaxWidth)), -1;
    if (outside(gStd, BStandard, 0, kMaxWidth)) return RangeError(limits(Res::ScherrerBStdRange, 0, kMaxWidth)), -1;
    // Equal widths are refused too, as they would leave a structural width of zero, by which a
    // size cannot be divided.
    if (gObs && gStd && !(BStandard < BObserved)) return RangeError(ResText(Res::ScherrerBStdNotLess)), -1;
    if (outside(gStruct, BStructure, 0, kMaxWidth)) return RangeError(limits(Res::ScherrerBStructRange, 0, kMaxWidth)), -1;
    if (outside(gPos, PeakPosition, kMinPosition, kMaxPosition))
        return RangeError(limits(Res::ScherrerPositionRange, kMinPosition, kMaxPosition)), -1;
    const float maxResult = size ? kMaxSize : kMaxStrain;
    if (outside(gRes, SizeOrStrain, 0, maxResult)) {
        const std::string prefix = ResText(Res::ScherrerThe) + " " +
                                   ResText(size ? Res::ScherrerCrystalliteSize : Res::ScherrerLatticeStrain) + " " +
                                   ResText(Res::ScherrerMustBeBetween);
        RangeError(prefix + " " + FormatCell("%1.3f", 0.0f) + " " + ResText(Res::CalcAnd) + " " + FormatCell("%1.3f", maxResult));
        return -1;
    }

    // The tolerances lie just under the last digit shown, and sizes get 0.1 because they are kept
    // as whole numbers. A blank record holds -999, so a typed 0.2 differs by 999.2 and counts as
    // changed.
    const auto differs = [](float v, float stored, float tolerance) { return std::fabs(v - stored) > tolerance; };
    const bool cObs = gObs && differs(BObserved, rec.BObserved, 0.0009f);
    const bool cStd = gStd && differs(BStandard, rec.BStandard, 0.0009f);
    const bool cStruct = gStruct && differs(BStructure, rec.BStructure, 0.0009f);
    const bool cPos = gPos && differs(PeakPosition, rec.PeakPosition, 0.0009f);
    const bool cRes = gRes && differs(SizeOrStrain, rec.SizeOrStrain, size ? 0.1f : 0.0009f);
    // K and lambda are also blank in a new record, so a row that was never calculated always
    // passes on to the rules below.
    const bool cK = differs(ShapeFactorK, rec.K, 0.0000009f);
    const bool cLambda = differs(Lambda(), rec.Lambda, 0.0000009f);
    if (!(cObs || cStd || cStruct || cPos || cRes || cK || cLambda)) return 0;

    // The order decides, as a full row satisfies many of these conditions. Rules 1 to 4 look at
    // what was changed: in a full row a new result moves the position, a new position moves the
    // result, and a new B struct moves B obs and the result. A new B obs, B std, K or wavelength
    // falls through to rule 5, which recalculates B struct and the result.
    if (cRes && gObs && gStd && gStruct) return 1;
    if (cPos && gObs && gStd && gStruct) return 2;
    if (cStruct && gStd && gPos) return 3;
    if ((cPos && gStd && gRes) || (cRes && gStd && gPos)) return 4;
    if (gObs && gStd && gPos) return 5;
    if (gObs && gStd && gRes) return 6;
    if (gObs && gStruct && gPos) return 7;
    if (gObs && gStruct && gRes) return 8;
    if (gStd && gStruct && gPos) return 9;
    if (gStd && gStruct && gRes) return 10;
    // Rules 11 and 12 must precede 13 and 16. With three widths and nothing else, a new B struct
    // recalculates B obs here, whereas rule 13 would overwrite it with the value from B obs and B
    // std.
    if (cStruct && gStd) return 11;
    if (cStruct && gPos) return 12;
    if (gObs && gStd) return 13;
    if (gObs && gStruct) return 14;
    if (gStd && gStruct) return 15;
    if (gPos && gRes) return 16;
    if (gStruct && gPos) return 17;
    if (gStruct && gRes) return 18;
    // Too little is known, for example B obs and a position without B std or B struct.
    return 0;
}

// Turns the working values into radians and theta, fills in what the rule leaves open, converts
// back and stores the row's record. A failed step yields the failed marker, which the next helper
// passes on instead of calculating with it.
void TScherrerCalculator::CalculateValues(int rule) {
    const bool strain = Mode == TScherrerMode::LatticeStrain;
    const double k = ShapeFactorK;
    const double lambda = Lambda();
    // Remembers which wavelength the positions belong to. ConvertPositions later converts from
    // this one.
    LastWavelength = static_cast<float>(lambda);
    // Widths in radians, the position as theta in degrees; markers stay markers.
    double obs = IsMarker(BObserved) ? BObserved : BObserved * kDegToRad;
    double std_ = IsMarker(BStandard) ? BStandard : BStandard * kDegToRad;
    double str = IsMarker(BStructure) ? BStructure : BStructure * kDegToRad;
    double theta = IsMarker(PeakPosition) ? PeakPosition : PeakPosition / 2.0;
    double result = SizeOrStrain;

    // A computation fails on a failed or blank input, a root of a negative number, a division
    // by zero or a cosine outside its domain.
    const auto done = [](double v) { return std::isfinite(v) ? v : static_cast<double>(kScherrerFailed); };
    const auto quotient = [&](double a, double b) { return b == 0 ? static_cast<double>(kScherrerFailed) : done(a / b); };
    const auto root = [&](double a) { return a < 0 ? static_cast<double>(kScherrerFailed) : done(std::sqrt(a)); };
    const auto anyMarker = [](std::initializer_list<double> values) {
        for (const double v : values)
            if (IsMarker(v)) return true;
        return false;
    };
    // With B obs 0.5 and B std 0.3, a size uses 0.5 - 0.3 = 0.2, while a strain uses the root of
    // 0.25 - 0.09, which is 0.4.
    const auto structFromObsStd = [&] {
        if (anyMarker({obs, std_})) return static_cast<double>(kScherrerFailed);
        return strain ? root(obs * obs - std_ * std_) : obs - std_;
    };
    const auto stdFromObsStruct = [&] {
        if (anyMarker({obs, str})) return static_cast<double>(kScherrerFailed);
        return strain ? root(obs * obs - str * str) : obs - str;
    };
    const auto obsFromStructStd = [&] {
        if (anyMarker({str, std_})) return static_cast<double>(kScherrerFailed);
        return strain ? root(str * str + std_ * std_) : str + std_;
    };
    // A size needs the wavelength: a line without one ("-") gives none, nor a width or position
    // derived from a size.
    const bool noLambda = !strain && !(lambda > 0);
    // With K 0.9, lambda 1.540598, B struct 0.2 and 2-theta 40 degrees, the size is 1.38654 / (cos
    // 20 * 0.0034907), about 422.7. The strain for the same peak is 0.34907 / (4 tan 20), about
    // 0.240 percent.
    const auto resultFromStructTheta = [&] {
        if (noLambda || anyMarker({str, theta})) return static_cast<double>(kScherrerFailed);
        const double t = theta * kDegToRad;
        return strain ? quotient(100.0 * str, 4.0 * std::tan(t)) : quotient(k * lambda, std::cos(t) * str);
    };
    const auto structFromThetaResult = [&] {
        if (noLambda || anyMarker({theta, result})) return static_cast<double>(kScherrerFailed);
        const double t = theta * kDegToRad;
        return strain ? done(4.0 * (result / 100.0) * std::tan(t)) : quotient(k * lambda, std::cos(t) * result);
    };
    const auto thetaFromStructResult = [&] {
        if (noLambda || anyMarker({str, result})) return static_cast<double>(kScherrerFailed);
        if (strain) {
            const double q = quotient(str, 4.0 * result / 100.0);
            return q == kScherrerFailed ? q : done(std::atan(q) / kDegToRad);
        }
        const double q = quotient(k * lambda, str * result);
        // No angle has a cosine above 1. With K 0.9, lambda 1.540598 and B struct 0.2 degrees, a
        // size of 100 gives 3.97, so the position fails.
        if (q == kScherrerFailed || q < -1 || q > 1) return static_cast<double>(kScherrerFailed);
        return done(std::acos(q) / kDegToRad);
    };
    const double blank = kScherrerBlank;

    // The helpers read the variables by reference, so the order within a case matters: in rules 1
    // and 6 B struct must be assigned before theta is worked out from it.
    switch (rule) {
    case 1:
    case 6:
        str = structFromObsStd();
        theta = thetaFromStructResult();
        break;
    case 2:
    case 5:
        str = structFromObsStd();
        result = resultFromStructTheta();
        break;
    case 3:
        result = resultFromStructTheta();
        obs = obsFromStructStd();
        break;
    case 4:
        str = structFromThetaResult();
        obs = obsFromStructStd();
        break;
    case 7:
        std_ = stdFromObsStruct();
        result = resultFromStructTheta();
        break;
    case 8:
        std_ = stdFromObsStruct();
        theta = thetaFromStructResult();
        break;
    case 9:
        obs = obsFromStructStd();
        result = resultFromStructTheta();
        break;
    case 10:
        obs = obsFromStructStd();
        theta = thetaFromStructResult();
        break;
    case 11:
    case 15:
        obs = obsFromStructStd();
        // Widths alone fix neither position nor result, so both become blank and show "-".
        theta = result = blank;
        break;
    case 12:
    case 17:
        result = resultFromStructTheta();
        obs = std_ = blank;
        break;
    case 13:
        str = structFromObsStd();
        theta = result = blank;
        break;
    case 14:
        std_ = stdFromObsStruct();
        theta = result = blank;
        break;
    case 16:
        str = structFromThetaResult();
        obs = std_ = blank;
        break;
    case 18:
        theta = thetaFromStructResult();
        obs = std_ = blank;
        break;
    default: return;
    }

    // Markers pass through unscaled, otherwise they would no longer be recognised.
    const auto toDegrees = [](double v) { return IsMarker(v) ? static_cast<float>(v) : static_cast<float>(v / kDegToRad); };
    BObserved = toDegrees(obs);
    BStandard = toDegrees(std_);
    BStructure = toDegrees(str);
    PeakPosition = IsMarker(theta) ? static_cast<float>(theta) : static_cast<float>(theta * 2.0);
    // Sizes are kept as whole numbers, so 422.7 is stored as 423, even when the size was typed.
    SizeOrStrain = !strain && !IsMarker(result) ? static_cast<float>(std::nearbyint(result)) : static_cast<float>(result);

    if (RowValues.size() < static_cast<std::size_t>(Grid.RowCount() - 1))
        RowValues.resize(static_cast<std::size_t>(Grid.RowCount() - 1));
    TScherrerRowValues& rec = RowValues[static_cast<std::size_t>(CurRow - 1)];
    // Stores the wavelength and K with the values, so evaluating the same row again finds no
    // difference and returns 0.
    rec = {BObserved, BStandard, BStructure, PeakPosition, SizeOrStrain, static_cast<float>(k), static_cast<float>(lambda)};
}

// The markers are tested before the limits because both are negative and would otherwise read as
// below the minimum.
std::string TScherrerCalculator::WidthText(float value, float low, float high, bool whole) const {
    if (value == kScherrerBlank) return "-";
    if (value == kScherrerFailed) return ResText(Res::ScherrerUnableToCalculate);
    if (value < low) return ResText(Res::ScherrerBelowMinimum);
    if (value > high) return ResText(Res::ScherrerAboveMaximum);
    return FormatCell(whole ? "%1.0f" : "%1.3f", value);
}

// Position goes to column 3 and B struct to column 4, the reverse of their order in
// TScherrerRowValues. B obs is first written as usual, then replaced by the failure text when it
// does not exceed B std.
void TScherrerCalculator::WriteRowValues() {
    const int r = CurRow;
    Grid.SetCell(0, r, std::to_string(r));
    Grid.SetCell(1, r, WidthText(BObserved, 0, kMaxWidth));
    Grid.SetCell(2, r, WidthText(BStandard, 0, kMaxWidth));
    // Two blank widths are no contradiction: B obs keeps its "-".
    if (!(BObserved > BStandard) && !(BObserved == kScherrerBlank && BStandard == kScherrerBlank))
        Grid.SetCell(1, r, ResText(Res::ScherrerUnableToCalculate));
    Grid.SetCell(3, r, WidthText(PeakPosition, kMinPosition, kMaxPosition));
    Grid.SetCell(4, r, WidthText(BStructure, 0, kMaxWidth));
    const bool size = Mode == TScherrerMode::CrystalliteSize;
    Grid.SetCell(5, r, WidthText(SizeOrStrain, 0, size ? kMaxSize : kMaxStrain, size));
}

// Moves CurRow to the new empty row, so callers that still need the old row must save it first.
// The record list grows along with the grid.
void TScherrerCalculator::AppendResultRow() {
    const int row = Grid.RowCount();
    Grid.SetRowCount(row + 1);
    CurRow = row;
    for (int c = 0; c < 6; ++c) Grid.SetCell(c, row, "");
    RowValues.resize(static_cast<std::size_t>(Grid.RowCount() - 1));
    RowValues.back() = TScherrerRowValues{};
}

// Refuses the header row, rows beyond the grid and calls made during ClearTable. Busy is reset on
// both ways out after it is set.
bool TScherrerCalculator::AssignCase() {
    if (Clearing || CurRow < 1 || CurRow >= Grid.RowCount()) return false;
    Busy = true;
    const int rule = DetermineCase();
    // Values that passed the range checks are the row's own, whether or not they were enough for
    // a rule; a refused one stays typed but not taken.
    if (rule >= 0) AcceptEdits(CurRow);
    if (rule <= 0) {
        Busy = false;
        return false;
    }
    NothingCalculated = false;
    CalculateValues(rule);
    WriteRowValues();
    // Keeps an empty row at the bottom for the next peak, added once the last row has been
    // calculated.
    if (CurRow == Grid.RowCount() - 1) AppendResultRow();
    Busy = false;
    return true;
}

void TScherrerCalculator::RecalculateAllRows() {
    if (RangeTimerActive || NothingCalculated) return;
    const int current = CurRow;
    // Leaves out the last row, which is still being filled in, so no row is appended here. With a
    // header and three rows it visits row 2, then row 1.
    for (int r = Grid.RowCount() - 2; r >= 1; --r) {
        CurRow = r;
        AssignCase();
    }
    CurRow = current;
}

void TScherrerCalculator::ConvertPositions() {
    // Positions typed before the first calculation belong to no wavelength yet: they stay.
    if (LastWavelength == 0) return;
    const float lambda = Lambda();
    for (int r = 1; r < Grid.RowCount(); ++r) {
        float position = 0;
        if (!ReadCellFloat(Grid.Cell(3, r), position)) continue;
        const float converted = ConvertTwoThetaWavelength(position, LastWavelength, lambda);
        // A position that leaves the range of 1 to 179 degrees is replaced by the text for the
        // limit it passed.
        Grid.SetCell(3, r, WidthText(converted, kMinPosition, kMaxPosition));
    }
    // A position to go back to moves with the others.
    for (TPendingCell& cell : pending_) {
        float position = 0;
        if (cell.Col == 3 && ReadCellFloat(cell.Before, position))
            cell.Before = WidthText(ConvertTwoThetaWavelength(position, LastWavelength, lambda), kMinPosition, kMaxPosition);
    }
    LastWavelength = lambda;
}

void TScherrerCalculator::AnodeChanged() {
    WavelengthsReadOnly = AnodeIndex != kCalcAnodeOther;
    // For "Other" the two wavelengths stay as they are and become editable.
    if (AnodeIndex >= 0 && AnodeIndex < kCalcAnodeOther) {
        const AnodeLines& lines = kAnodeTable[static_cast<std::size_t>(AnodeIndex)];
        KAlpha1 = {true, lines.KAlpha1};
        KAlpha2 = {true, lines.KAlpha2};
    }
    KAlpha = KAlpha1.Available && KAlpha2.Available ? WeightedKAlpha(Ratio, KAlpha2.Value, KAlpha1.Value) : 0.0f;
    // Must run before the recalculation, because CalculateValues sets LastWavelength to the new
    // wavelength and the old one would be lost for the conversion.
    ConvertPositions();
    RecalculateAllRows();
}

// Recalculates with the wavelengths now entered but, unlike AnodeChanged, leaves the positions as
// they stand.
void TScherrerCalculator::WavelengthLeft() {
    if (AnodeIndex != kCalcAnodeOther) return;
    KAlpha = KAlpha1.Available && KAlpha2.Available ? WeightedKAlpha(Ratio, KAlpha2.Value, KAlpha1.Value) : 0.0f;
    RecalculateAllRows();
}

void TScherrerCalculator::PeriodicTablePicked(bool confirmed, int atomicNumber, float kAlpha1, float kAlpha2) {
    if (!confirmed || !(kAlpha1 > 0)) return;
    // A wavelength outside the limits, or NaN, makes its line unavailable, and KAlpha then becomes
    // 0.
    const auto line = [](float v) { return v >= kMinWavelength && v <= kMaxWavelength ? TWavelength{true, v} : TWavelength{false, 0}; };
    KAlpha1 = line(kAlpha1);
    KAlpha2 = line(kAlpha2);
    AnodeIndex = AnodeIndexOfElement(atomicNumber);
    // If the element is in the anode table, this replaces the picked wavelengths with those of the
    // table.
    AnodeChanged();
}

// B struct and the result mean something else in each mode, so filled cells are reset to "-" and
// worked out anew from B obs, B std and the position where these are given.
void TScherrerCalculator::ModeChanged(TScherrerMode mode) {
    Mode = mode;
    Grid.SetCell(5, 0, ResultHeader());
    for (int r = 1; r < Grid.RowCount(); ++r) {
        if (!Grid.Cell(5, r).empty()) Grid.SetCell(5, r, "-");
        if (!Grid.Cell(4, r).empty()) Grid.SetCell(4, r, "-");
    }
    // Otherwise AbandonEdits could bring back a value that belongs to the previous mode.
    for (TPendingCell& cell : pending_)
        if ((cell.Col == 4 || cell.Col == 5) && !cell.Before.empty()) cell.Before = "-";
    // Blank records make K and lambda count as changed, so no row is skipped as unchanged.
    for (TScherrerRowValues& rec : RowValues) rec = TScherrerRowValues{};
    RecalculateAllRows();
}

// Returns to the cell noted in ReturnRow and ReturnCol and lets RecalculateAllRows run again.
void TScherrerCalculator::RangeTimerFired() {
    CurRow = ReturnRow;
    CurCol = ReturnCol;
    RangeTimerActive = false;
}

std::string TScherrerCalculator::CopyText() const { return GridRowsText(Grid, Grid.RowCount(), 6); }

void TScherrerCalculator::ClearTable() {
    // Makes AssignCase refuse to evaluate while the rows are half emptied.
    Clearing = true;
    NothingCalculated = true;
    // Row 1 survives the shrinking below, so its text has to be blanked as well.
    for (int r = 1; r < Grid.RowCount(); ++r)
        for (int c = 0; c < 6; ++c) Grid.SetCell(c, r, "");
    Grid.SetRowCount(2);
    CurRow = 1;
    BObserved = BStandard = BStructure = PeakPosition = SizeOrStrain = kScherrerBlank;
    RowValues.assign(1, TScherrerRowValues{});
    pending_.clear();
    Clearing = false;
}

// Keeps the first text per cell: if "0.200" is overtyped with 0.3 and then 0.4 before an
// evaluation takes it, "0.200" is what AbandonEdits restores.
void TScherrerCalculator::CellEdited(int col, int row, const std::string& before) {
    if (col < 1 || row < 1) return;
    for (const TPendingCell& cell : pending_)
        if (cell.Col == col && cell.Row == row) return;
    pending_.push_back({col, row, before});
}

// Forgets the earlier texts of one row, after which AbandonEdits leaves that row as it is.
void TScherrerCalculator::AcceptEdits(int row) {
    std::erase_if(pending_, [row](const TPendingCell& cell) { return cell.Row == row; });
}

void TScherrerCalculator::AbandonEdits() {
    for (const TPendingCell& cell : pending_) {
        // The row may have gone since the edit, so entries outside the grid are skipped.
        if (cell.Row >= Grid.RowCount() || cell.Col >= Grid.ColCount()) continue;
        Grid.SetCell(cell.Col, cell.Row, cell.Before);
        // The cursor ends on the last cell restored, and stays where it was if there is none.
        CurCol = cell.Col;
        CurRow = cell.Row;
    }
    pending_.clear();
}

}  // namespace qv
