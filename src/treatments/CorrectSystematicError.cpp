/*
 * Corrects the positions of a scan with a stored calibration polynomial and holds the logic of the
 * dialog that picks or refits it. The treatment looks up the record named in the current parameter
 * set before each step, then puts counts and ESD on the corrected grid and moves the peaks by the
 * polynomial itself. In the dialog, Record is the shared state: choosing a standard loads it,
 * MatchAndFit pairs its reflections with the scan's peaks and refits it, and the grid, formula
 * lines and plot are built from the result. Changes to the matching or the ticks therefore go
 * through MatchAndFit before RefreshView. Outside calibration mode the stored polynomials are only
 * displayed.
 */
#include "treatments/CorrectSystematicError.h"

#include <algorithm>
#include <cmath>

#include "core/Anodes.h"
#include "core/Clock.h"
#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "core/UserStamps.h"
#include "numerics/CalibrationFit.h"
#include "treatments/GridShiftTreatments.h"

namespace qv {

namespace {

// Indexed by the numeric value of the order, so the entries must stay in the sequence constant,
// linear, quadratic, cubic.
const Res kOrderTexts[] = {Res::PolynomialOrder0, Res::PolynomialOrder1, Res::PolynomialOrder2,
                           Res::PolynomialOrder3};

// Does no range check of its own: GetInfo rejects values above 3 first, and BuildFormulaLines
// passes fixed orders.
std::string OrderText(EnmPolynomialSelection order) { return ResText(kOrderTexts[static_cast<int>(order)]); }

// f(x) − x of an order, in extended precision.
long double Correction(const TCalibrationSet& set, int order, long double x) {
    switch (order) {
        // The constant order stores the shift itself, so no x is subtracted here. The other orders
        // store the whole f(x): with Linear 0.05 and 1.001, x = 50 gives 0.05 + 50.05 − 50 = 0.1.
        case 0: return set.Constant[0];
        case 1: return set.Linear[0] + set.Linear[1] * x - x;
        case 2: return set.Quadratic[0] + set.Quadratic[1] * x + set.Quadratic[2] * x * x - x;
        default:
            return set.Cubic[0] + set.Cubic[1] * x + set.Cubic[2] * x * x + set.Cubic[3] * x * x * x - x;
    }
}

// Takes a comma or a point as decimal separator. On failure value stays as it was, so the callers
// set their own fallback of 0.1.
bool ParseWindow(const std::string& text, float& value) {
    std::string t = Trim(text);
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    if (!TryStrToFloatPoint(t, v) || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

// Expects text written with a decimal point; ParseWindow turns a comma back into a point when such
// text is read again.
std::string WithSeparator(std::string text) {
    std::replace(text.begin(), text.end(), '.', DisplayDecimalSeparator());
    return text;
}

}  // namespace

std::string GridNumber(long double Value, int Decimals) {
    return FormatFixedPrecision(Value, 7, Decimals, DisplayDecimalSeparator());
}

// ---- Parameter set ------------------------------------------------------------------------------

std::unique_ptr<TPSCorrectSystematicError> TPSCorrectSystematicError::CreateFromString(const std::string& Name,
                                                                                       const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectSystematicError>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // Fields 3 and 4 follow the base fields and must match the order in which GetParameterValues
    // appends them. The set's name is not part of the value text, so it comes in separately.
    set->PolynomialName = GetStringValue(3, ValueText);
    set->Selection = IntToPolynomialSelection(GetIntegerValue(4, ValueText));
    return set;
}

std::string TPSCorrectSystematicError::GetInfo() const {
    // Must come before OrderText, which would otherwise index past the four entries of
    // kOrderTexts.
    if (static_cast<int>(Selection) > 3) Fail(ResText(Res::PolynomialSelectionInvalid));
    return QuoteParameterValues(ResText(Res::PolynomialName) + " = " + Trim(PolynomialName) + ";" +
                                ResText(Res::PolynomialSelection) + " = " + OrderText(Selection) + ";" +
                                ModificationInfo());
}

std::string TPSCorrectSystematicError::GetParameterValues() const {
    // The order of these fields is the stored format: base fields, polynomial name, then
    // selection. Changing it would make CreateFromString misread sets that are already stored.
    std::string text = BaseValueText();
    AppendField(text, PolynomialName);
    AppendIntField(text, PolynomialSelectionToInt(Selection));
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectSystematicError::CopyAs(const std::string& Name) const {
    // The copy constructor takes over every field, the base fields included; just the name differs
    // afterwards.
    auto copy = std::make_unique<TPSCorrectSystematicError>(*this);
    copy->Name = Name;
    return copy;
}

// One entry per parameter set, duplicates included. The dialog uses the list to refuse deleting a
// calibration set that a parameter set still names.
std::vector<std::string> TColPSCorrectSystematicError::PolynomialNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < Count(); ++i) names.push_back(At(i).PolynomialName);
    return names;
}

// ---- Treatment ----------------------------------------------------------------------------------

TCorrectSystematicError::TCorrectSystematicError(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSCorrectSystematicError::CreateBuiltIn();
    ResetCalibrationRecord(FRecord);
}

bool TCorrectSystematicError::CanExecute() { return ScanAxisAllowsShift(FScanAxis, FStatus); }

// Refills FRecord from the store at each call, so a treatment step always works with the
// polynomial that the current parameter set names. A missing set ends the step with an error
// before any data is changed.
void TCorrectSystematicError::LoadRecord() {
    const std::string name = static_cast<const TColPSCorrectSystematicError&>(*FobjColParameterSet).GetPolynomialName();
    if (!FindCalibrationSet(Store(), name, FRecord)) Fail(ResText(Res::CalibrationSetNotFound) + " " + Trim(name));
}

void TCorrectSystematicError::CalcNewIntensities(TDynamicIntegerarray& counts) {
    LoadRecord();
    const auto order = static_cast<const TColPSCorrectSystematicError&>(*FobjColParameterSet).GetPolynomialSelection();
    PutTreatmentArrayOnGrid(*this, counts, FScanStepTime, true, FRecord, static_cast<std::int32_t>(order), -1);
}

void TCorrectSystematicError::TreatESD() {
    // Without ESD values the step ends before the store is read, so a missing calibration set
    // raises no error here.
    if (FudtESDOrg.empty()) return;
    LoadRecord();
    const auto order = static_cast<const TColPSCorrectSystematicError&>(*FobjColParameterSet).GetPolynomialSelection();
    PutTreatmentESDOnGrid(*this, FScanStepTime, true, FRecord, static_cast<std::int32_t>(order), -1);
}

void TCorrectSystematicError::TreatPeaks() {
    if (FudtPeaks.empty()) return;
    LoadRecord();
    CheckTreatmentGrid(*this, true, -1);  // a scan that cannot be corrected keeps its peaks too
    const auto order = static_cast<const TColPSCorrectSystematicError&>(*FobjColParameterSet).GetPolynomialSelection();
    // A peak position is a single number, so the polynomial is applied to it directly, whereas
    // counts and ESD have to be put on a grid.
    for (TreatmentPeak& p : FudtPeaks) p.Position = ApplyCorrectionPolynomial(FRecord, order, p.Position);
}

void TCorrectSystematicError::PrepareForm() {
    TTreatment::PrepareForm();
    // The form receives its own copy of the peaks, because SetScanValues takes them by value;
    // nothing done in the dialog alters the peaks of the scan.
    if (auto* form = dynamic_cast<TfrmCorrectSystematicError*>(FobjTreatmentForm.get())) {
        form->SetScanValues(FKAlpha1, FKAlpha2, FKA2KA1Ratio, FudtPeaks);
    }
}

// ---- Plot geometry ------------------------------------------------------------------------------

double DeviationPlot::XOf(double x) const { return (x - Left) * (W / 1.185) / (Right - Left) + W / 9.1; }

// Pixel rows grow downwards, hence the minus sign. With H = 400, +HalfRange lands at about 41.7,
// zero at 192.0 and −HalfRange at 342.4. HalfRange must not be 0, which BuildPlot ensures.
double DeviationPlot::YOf(double delta) const { return -delta * (H / 1.33 / 2) / HalfRange + H / 9.6 + H / 1.33 / 2; }

// ---- Dialog logic -------------------------------------------------------------------------------

TfrmCorrectSystematicError::TfrmCorrectSystematicError(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::CorrectSystematicErrorCaption), ResText(Res::CorrectAction),
                    EditOnly, Settings, Store) {
    ActionName = "actCorrectSystematicErrors";
    UseItems = {ResText(Res::UseIncludedPeaks), ResText(Res::UseExcludedPeaks), ResText(Res::UseAllPeaks)};
    for (double w : {0.05, 0.10, 0.15, 0.20, 0.25, 0.30}) ErrorWindowItems.push_back(WithSeparator(FormatFixed(w, 2)));
    // The second entry, 0.10, is the starting window and agrees with the 0.1 used when a text
    // cannot be read.
    ErrorWindowText = ErrorWindowItems[1];
    PolynomialItems = {ResText(Res::CorrectionConstant), ResText(Res::CorrectionLinear),
                       ResText(Res::CorrectionQuadratic), ResText(Res::CorrectionCubic)};
    ResetCalibrationRecord(Record);
    Used.fill(true);
}

void TfrmCorrectSystematicError::SetScanValues(float KAlpha1, float KAlpha2, float Ratio, TPeaks Peaks) {
    kAlpha1_ = KAlpha1;
    kAlpha2_ = KAlpha2;
    ratio_ = Ratio;
    peaks_ = std::move(Peaks);
}

// Calibration sets live in the same store as the parameter sets.
SettingsStore& TfrmCorrectSystematicError::CalibrationStore() const { return ParameterStore; }

std::string TfrmCorrectSystematicError::Unit() const {
    return FScanAxis >= 12 ? std::string() : ScanAxisUnit(FScanAxis);
}

// The clamp keeps the cast within the four orders even when no radio button is chosen: an index of
// −1 becomes the constant order.
EnmPolynomialSelection TfrmCorrectSystematicError::Order() const {
    return static_cast<EnmPolynomialSelection>(std::clamp(PolynomialIndex, 0, 3));
}

void TfrmCorrectSystematicError::FillStandardList() {
    StandardItems = StandardListItems(CalibrationStore());
    // The first and last list entries are not stored sets: index 0 means no standard and the last
    // one opens the dialog for a new set. With 7 items there are 5 stored sets, at indices 1 to 5.
    StoredCount = static_cast<std::int32_t>(StandardItems.size()) - 2;
}

void TfrmCorrectSystematicError::ClearGrid() {
    // Leaves the header and one blank row of eight cells, so that an empty grid still has a data
    // row. MatchAndFit removes the blank row before it adds pairs.
    const std::string unit = Unit();
    Grid = {{ResText(Res::MatchNo), ResText(Res::MatchUsed), unit + ResText(Res::MatchStandard),
             ResText(Res::MatchStandardIntensity), unit + ResText(Res::MatchObserved),
             ResText(Res::MatchObservedIntensity), unit + ResText(Res::MatchCorrected),
             ResText(Res::MatchRestError) + unit},
            std::vector<std::string>(8)};
}

void TfrmCorrectSystematicError::FormShow() {
    ColumnWidths = {42, 40, 64, 64, 64, 64, 64, 85};
    ClearGrid();
    ResetCalibrationRecord(Record);
    // The predefined sets must be written before the list is filled, or a new store would show
    // none of them.
    WritePredefinedCalibrationSets(CalibrationStore());
    DelStandardEnabled = false;
    FillStandardList();
    StandardIndex = 0;
    Used.fill(true);
    if (!ParseWindow(ErrorWindowText, ErrorWindow)) ErrorWindow = 0.1f;
    ErrorWindowLabel = ResText(Res::ErrorWindowLabel) + " " + Unit() + ":";
    RecallEnabled = true;
    UseEnabled = false;
    ErrorWindowEnabled = false;
    ParameterSetsEnabled = true;
    StandardEnabled = CopyEnabled = !EditOnly();
    TfrmTreatment::FormShow();
}

void TfrmCorrectSystematicError::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSCorrectSystematicError&>(*FobjParameterSets);
    PolynomialIndex = static_cast<int>(sets.GetPolynomialSelection());
    // When the named set is gone, the first predefined set with the linear order takes its place.
    // Record and PolynomialIndex must both be set before SaveFormControls, which reads them to
    // store "Default".
    if (!FindCalibrationSet(CalibrationStore(), sets.GetPolynomialName(), Record)) {
        Record = PredefinedCalibrationSet(1);
        PolynomialIndex = static_cast<int>(poLinear);
        SaveFormControls("Default");
        FillParameterSetList();
        ShowWarning(ResText(Res::PolynomialSetMissing));
    }
    MatchAndFit();
    RefreshView();
}

void TfrmCorrectSystematicError::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectSystematicError>();
    set->Name = Name;
    // The parameter set keeps just the name of the calibration set, not its coefficients; those
    // are looked up by this name when the treatment runs.
    set->PolynomialName = CalibrationSetName(Record);
    set->Selection = IntToPolynomialSelection(std::clamp(PolynomialIndex, 0, 3));
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmCorrectSystematicError::StandardChange(int Index) {
    const int last = static_cast<int>(StandardItems.size()) - 1;
    if (Index == last) {
        TfrmCreateStandardSet create(kAlpha1_, kAlpha2_, ratio_, peaks_, Record, CalibrationStore());
        create.UserName = GetCurrentUserName(UserSettings());
        create.FormShow();
        // The list is refilled only if a dialog callback is installed and reports success. Either
        // way the selection goes back to index 0, so a new set has to be chosen from the list
        // afterwards.
        if (ShowCreateStandardSet && ShowCreateStandardSet(create)) FillStandardList();
        Index = 0;
    } else if (Index > 0 && Index <= StoredCount) {
        LoadCalibrationSet(CalibrationStore(), Record, Index);
    } else {
        Index = 0;
    }
    StandardIndex = Index;
    RecallEnabled = Index == 0;
    // Predefined sets come first in the list and cannot be deleted; cmdDelStandardClick repeats
    // this check.
    DelStandardEnabled = Index > kPredefinedCalibrationSets && Index <= StoredCount;
    if (Index != 0) {
        UseEnabled = ErrorWindowEnabled = true;
        // While a standard is selected, the parameter sets and the action are locked, because
        // Record now holds the calibration being worked on and not the set named by the parameter
        // set.
        ParameterSetsEnabled = false;
        ActionEnabled = false;
        DeleteEnabled = false;
        MatchAndFit();
        RefreshView();
    } else {
        UseEnabled = ErrorWindowEnabled = false;
        ParameterSetsEnabled = true;
        ActionEnabled = !EditOnly();
        // Calibration has overwritten Record and perhaps the order, so the selected parameter set
        // is loaded again and the controls are filled from it.
        cmbParameterSetsChange(SelectedSetName);
        FillFormControls();
    }
}

void TfrmCorrectSystematicError::UseClick(int Index) {
    UseIndex = std::clamp(Index, 0, 2);
    MatchAndFit();
    RefreshView();
}

void TfrmCorrectSystematicError::ErrorWindowChange(const std::string& Text) {
    ErrorWindowText = Text;
    // ParseWindow leaves the old number in place on failure, so text and number are both reset to
    // keep them in step.
    if (!ParseWindow(Text, ErrorWindow)) {
        ErrorWindowText = WithSeparator("0.1");
        ErrorWindow = 0.1f;
    }
    MatchAndFit();
    RefreshView();
}

bool TfrmCorrectSystematicError::ErrorWindowKeyAccepted(char Key) {
    // 8 is Backspace and 13 is Enter. Of the two decimal separators just the displayed one can be
    // typed, although ParseWindow reads both.
    return (Key >= '0' && Key <= '9') || Key == 8 || Key == 13 || Key == DisplayDecimalSeparator();
}

void TfrmCorrectSystematicError::PolynomialClick(int Index) {
    PolynomialIndex = std::clamp(Index, 0, 3);
    MatchAndFit();
    // In calibration mode a new order is merely shown; the parameter set is changed only outside
    // it.
    if (!CalibrationMode()) SaveAsUntitled();
    else RefreshView();
}

void TfrmCorrectSystematicError::cmdAcceptNewPolynomClick() {
    // Only an existing stored set can be overwritten: the refitted Record goes back to the index
    // it was loaded from.
    if (!CalibrationMode() || StandardIndex > StoredCount) return;
    Record.DateTime = GetClock().Now();
    SaveCalibrationSet(CalibrationStore(), Record, StandardIndex);
}

void TfrmCorrectSystematicError::cmdRecalPolynomialsClick() {
    TfrmSelectPolynomial select(Record, CalibrationStore());
    select.FormShow();
    // Without a callback, or when the dialog is cancelled, the method ends before "Untitled" is
    // stored.
    if (!ShowSelectPolynomial || !ShowSelectPolynomial(select)) return;
    StoredCount = select.StoredCount;
    MatchAndFit();
    SaveAsUntitled();
}

void TfrmCorrectSystematicError::cmdDelStandardClick() {
    const int index = StandardIndex;
    // Also keeps the index within StandardItems for the name lookup below.
    if (index <= kPredefinedCalibrationSets || index > StoredCount) return;
    const std::string chosen = Trim(StandardItems[static_cast<std::size_t>(index)]);
    const auto& sets = dynamic_cast<const TColPSCorrectSystematicError&>(*FobjParameterSets);
    for (const std::string& name : sets.PolynomialNames()) {
        // Both names are trimmed so that padding blanks cannot hide a match.
        if (Trim(name) == chosen) {
            ShowWarning(ResText(Res::PolynomialUsedInSet));
            return;
        }
    }
    SettingsStore& store = CalibrationStore();
    TCalibrationSet set;
    std::int32_t target = 1;
    // Closes the gap by moving each later set down one place. With 8 stored sets and index 6
    // deleted, sets 1 to 5 stay untouched, 7 is written to 6 and 8 to 7. Going upwards means a set
    // is read before its place is overwritten.
    for (std::int32_t n = 1; n <= StoredCount; ++n) {
        if (n == index) continue;
        LoadCalibrationSet(store, set, n);
        if (target != n) SaveCalibrationSet(store, set, target);
        ++target;
    }
    // The last place can go only after the loop, since it is the source of the final move. The
    // count is then lowered to match.
    DeleteCalibrationSet(store, StoredCount);
    SetCalibrationSetCount(store, StoredCount - 1);
    // The list and StoredCount must be renewed first, because StandardChange checks its index
    // against them.
    FillStandardList();
    StandardChange(0);
}

void TfrmCorrectSystematicError::BuildFormulaLines() {
    const std::string unit = Unit();
    auto f = [](long double v, long double s) { return FormatValueWithEsd(static_cast<float>(v), static_cast<float>(s)); };
    const TCalibrationSet& r = Record;
    const std::string c = " : " + unit + "c = ";
    long double chi = 0;
    // Each order stores its coefficients, then as many ESDs, then chi-square. The linear array
    // thus has coefficients at 0 and 1, ESDs at 2 and 3 and chi-square at 4; the cubic one has
    // chi-square at 8.
    switch (Order()) {
        case poConstant:
            FormulaLines[0] = OrderText(poConstant) + c + f(r.Constant[0], r.Constant[1]) + " + " + unit + "o";
            chi = r.Constant[2];
            break;
        case poLinear:
            FormulaLines[0] = OrderText(poLinear) + c + f(r.Linear[0], r.Linear[2]) + " +" + f(r.Linear[1], r.Linear[3]) +
                              " * " + unit + "o";
            chi = r.Linear[4];
            break;
        case poQuadratic:
            FormulaLines[0] = OrderText(poQuadratic) + c + f(r.Quadratic[0], r.Quadratic[3]) + " +" +
                              f(r.Quadratic[1], r.Quadratic[4]) + " * " + unit + "o +" +
                              f(r.Quadratic[2], r.Quadratic[5]) + " * " + unit + "o2";
            chi = r.Quadratic[6];
            break;
        case poCubic:
            FormulaLines[0] = OrderText(poCubic) + c + f(r.Cubic[0], r.Cubic[4]) + " +" + f(r.Cubic[1], r.Cubic[5]) +
                              " * " + unit + "o +" + f(r.Cubic[2], r.Cubic[6]) + " * " + unit + "o2 +" +
                              f(r.Cubic[3], r.Cubic[7]) + " * " + unit + "o3";
            chi = r.Cubic[8];
            break;
    }
    FormulaLines[1] = ResText(Res::ChiSquare) + ": " + GridNumber(chi, 6);
}

void TfrmCorrectSystematicError::MatchAndFit() {
    // Without a standard there is nothing to match: the formula shows the stored polynomial, and
    // old pairs are dropped so that neither grid nor plot can show them.
    if (!CalibrationMode()) {
        BuildFormulaLines();
        AcceptNewEnabled = false;
        Matches.clear();
        ClearGrid();
        return;
    }
    // 1. Matching: each reflection takes the nearest peak that passes "Use" and is no Kα2 peak;
    //    a peak is not taken twice in a row.
    Matches.clear();
    int previous = -1;
    const int reflections = std::min<int>(Record.PeakCount, kCalibrationLineCount);
    for (int k = 0; k < reflections; ++k) {
        float best = 1000;
        int bestPeak = -1;
        for (std::size_t i = 0; i < peaks_.size(); ++i) {
            const TreatmentPeak& p = peaks_[i];
            // The expected position is worked out anew for each peak, because the wavelength to
            // use depends on the peak.
            const float t = DToTwoTheta(Record.DSpacings[static_cast<std::size_t>(k)],
                                        PeakWavelength(p, kAlpha1_, kAlpha2_, ratio_));
            const float dist = std::fabs(p.Position - t);
            // The strict comparison keeps the earlier peak when two are equally near.
            if (dist < best && PeakPassesUse(p, UseIndex) && p.KAlphaStatus != 2) {
                best = dist;
                bestPeak = static_cast<int>(i);
            }
        }
        // The window limit is inclusive. With a window of 0.10 and an expected 28.44, a peak at
        // 28.52 is paired, while one at 28.56 leaves the reflection unmatched. The nearest peak
        // being already taken by the previous pair also drops the reflection; no second choice is
        // tried.
        if (bestPeak >= 0 && best <= ErrorWindow && bestPeak != previous) {
            StandardMatch m;
            m.PeakIndex = bestPeak;
            m.ReflectionIndex = k;
            Matches.push_back(m);
            previous = bestPeak;
        }
    }
    // 2. Observed and standard values.
    float maxI = 0;
    // The maximum is taken over the matched peaks alone, so the strongest of them gets 100: with
    // heights 2000 and 500 the second shows 25. A maximum of 0 gives 0 and avoids a division by
    // zero.
    for (const StandardMatch& m : Matches) maxI = std::max(maxI, peaks_[static_cast<std::size_t>(m.PeakIndex)].Height);
    for (StandardMatch& m : Matches) {
        const TreatmentPeak& p = peaks_[static_cast<std::size_t>(m.PeakIndex)];
        m.Observed = p.Position;
        m.ObservedIntensity = maxI > 0 ? RoundToInt32(p.Height / maxI * 100.0) : 0;
        m.Standard = DToTwoTheta(Record.DSpacings[static_cast<std::size_t>(m.ReflectionIndex)],
                                 PeakWavelength(p, kAlpha1_, kAlpha2_, ratio_));
    }
    // 3./4. The fit of the used pairs.
    std::vector<long double> x, y;
    for (std::size_t n = 0; n < Matches.size(); ++n) {
        // Used is read by position in Matches, the same numbering as the grid rows and plot
        // markers.
        if (!Used[n]) continue;
        // Observed is the argument and standard the target, so the fitted polynomial turns
        // measured positions into true ones.
        x.push_back(Matches[n].Observed);
        y.push_back(Matches[n].Standard);
    }
    AcceptNewEnabled = !x.empty();
    FitCorrectionPolynomials(Record, x, y);  // none used: the identity polynomials
    // 5. The grid. Unticked pairs stay listed, so that they can be ticked again in the grid (a
    //    single matched pair too).
    ClearGrid();
    if (Matches.empty()) return;
    Grid.pop_back();
    for (std::size_t n = 0; n < Matches.size(); ++n) {
        const StandardMatch& m = Matches[n];
        // Uses the selected order, although all four were fitted. For an observed 28.52 corrected
        // to 28.45 and a standard of 28.44, the rest error is −0.01.
        const float corrected = ApplyCorrectionPolynomial(Record, Order(), m.Observed);
        Grid.push_back({std::to_string(n + 1), Used[n] ? " * " : "", GridNumber(m.Standard, 4),
                        std::to_string(Record.Intensities[static_cast<std::size_t>(m.ReflectionIndex)]),
                        GridNumber(m.Observed, 4), std::to_string(m.ObservedIntensity), GridNumber(corrected, 4),
                        GridNumber(static_cast<long double>(m.Standard) - corrected, 4)});
    }
    // 6. The formula lines (none used: they keep their text).
    if (AcceptNewEnabled) BuildFormulaLines();
}

void TfrmCorrectSystematicError::PlotClick(double X, double Y, int W, int H) {
    if (!CalibrationMode()) return;
    // Rebuilds the plot to get the marker positions, so W and H must be the size at which it was
    // drawn.
    const DeviationPlot plot = BuildPlot(W, H);
    if (plot.Cleared || !(plot.Right > 1)) return;
    bool toggled = false;
    for (std::size_t n = 0; n < Matches.size(); ++n) {
        const double px = plot.XOf(Matches[n].Standard);
        const double py = plot.YOf(static_cast<double>(Matches[n].Standard) - Matches[n].Observed);
        // A click counts within 3 pixels in both directions. The loop runs on after a hit, so
        // overlapping markers are toggled together.
        if (std::fabs(px - X) <= 3 && std::fabs(py - Y) <= 3) {
            Used[n] = !Used[n];
            toggled = true;
        }
    }
    if (!toggled) return;
    MatchAndFit();
    RefreshView();
}

void TfrmCorrectSystematicError::GridClick(int Row, int Column) {
    // Column 1 holds the tick mark; a click there acts like the space key.
    if (Column == 1) GridKey(Row, GridToggleKey::Space);
}

void TfrmCorrectSystematicError::GridKey(int Row, GridToggleKey) {
    // Row 0 is the header, so row n belongs to pair n − 1. The upper limit also rejects the blank
    // row of an empty grid.
    if (!GridHasCheckBoxes() || Row < 1 || Row > static_cast<int>(Matches.size())) return;
    Used[static_cast<std::size_t>(Row - 1)] = !Used[static_cast<std::size_t>(Row - 1)];
    MatchAndFit();
    RefreshView();
}

DeviationPlot TfrmCorrectSystematicError::BuildPlot(int W, int H) const {
    DeviationPlot plot;
    plot.W = W;
    plot.H = H;
    const bool calibration = CalibrationMode();
    // 1. The vertical half-range.
    double half = 0;
    if (calibration) {
        for (const StandardMatch& m : Matches)
            half = std::max(half, std::fabs(static_cast<double>(m.Standard) - m.Observed));
    } else {
        // Outside calibration the scale is at least ±0.2 and grows with the cubic correction,
        // sampled from 5 to 140 in steps of 0.1. The other orders do not widen it; their curves
        // are clamped below.
        half = 0.2;
        for (int i = 0; 5 + i * 0.1 <= 140; ++i) {
            const long double x = 5 + i * 0.1L;
            half = std::max(half, static_cast<double>(std::fabs(Correction(Record, 3, x))));
        }
    }
    // YOf divides by the half-range, so a perfect or nearly perfect match still needs a scale
    // above zero.
    if (half < 0.001) half = 0.01;
    plot.HalfRange = half;
    // 2. Nothing to show.
    if (calibration && Matches.empty()) {
        plot.Cleared = true;
        return plot;
    }
    // 3. The horizontal range.
    if (calibration) {
        // Takes the first and last pair as the ends and adds a margin of 2: pairs observed at 28.5
        // and 76.4 give a range from 26.5 to 78.4.
        plot.Left = Matches.front().Observed - 2.0;
        plot.Right = Matches.back().Observed + 2.0;
    } else {
        plot.Left = 5;
        plot.Right = 140;
    }
    // XOf divides by the width of the range, which therefore has to be positive.
    if (!(plot.Right > plot.Left)) plot.Right = plot.Left + 4;
    // 4. Frame, zero line, vertical labels.
    plot.FrameLeft = W / 9.1;
    plot.FrameTop = H / 9.6;
    plot.FrameRight = W / 1.049;
    plot.FrameBottom = H / 1.17;
    const double fl = plot.FrameLeft, ft = plot.FrameTop, fr = plot.FrameRight, fb = plot.FrameBottom;
    plot.Segments.push_back({fl, ft, fr, ft});
    plot.Segments.push_back({fr, ft, fr, fb});
    plot.Segments.push_back({fr, fb, fl, fb});
    plot.Segments.push_back({fl, fb, fl, ft});
    const double zero = plot.YOf(0);
    plot.Segments.push_back({fl, zero, fr, zero, kPlotBlack, true});
    const std::string unit = Unit();
    plot.Labels.push_back({2, H - 15.0, ResText(Res::DeviationDelta) + " " + unit});
    plot.Labels.push_back({2, zero - 7, "   0"});
    plot.Labels.push_back({2, plot.YOf(half) - 7, "+" + WithSeparator(FormatFixed(half, 3))});
    plot.Labels.push_back({2, plot.YOf(-half) - 7, WithSeparator(FormatFixed(-half, 3))});
    if (!calibration) {
        std::string name = CalibrationSetName(Record);
        if (Record.DateTime != 0) name += ", " + DisplayDateTimeText(Record.DateTime);
        plot.Labels.push_back({fl + 4, fb - 18, name});
    }
    // 5. Ticks at the whole degrees, labelled at the multiples of the step.
    const double range = plot.Right - plot.Left;
    // Wider ranges get fewer labels: 51.9 gives a step of 10, 12 a step of 5, and a single pair,
    // with a range of 4, a step of 1.
    const int step = range >= 30 ? 10 : range >= 10 ? 5 : range >= 5 ? 2 : 1;
    const double first = std::ceil(plot.Left);
    // Starts at the first whole degree inside the range; the limit of 2000 bounds the number of
    // ticks for an extreme range.
    for (int i = 0; first + i <= plot.Right && i <= 2000; ++i) {
        const double v = first + i;
        const double x = plot.XOf(v);
        const long whole = std::lround(v);
        if (whole % step == 0) {
            plot.Segments.push_back({x, fb, x, fb + 0.02 * H});
            plot.Labels.push_back({x, fb + 0.02 * H, std::to_string(whole), kPlotBlack, 10, true});
        } else {
            plot.Segments.push_back({x, fb, x, fb + 0.007 * H});
        }
    }
    // 6. The pairs.
    if (calibration) {
        // PlotClick computes marker positions with the same expressions, so both places must
        // change together or clicks will miss the markers.
        for (std::size_t n = 0; n < Matches.size(); ++n)
            plot.Markers.push_back({plot.XOf(Matches[n].Standard),
                                    plot.YOf(static_cast<double>(Matches[n].Standard) - Matches[n].Observed), Used[n]});
    }
    // 7. The four corrections f(x) − x.
    for (int order = 0; order < 4; ++order) {
        PlotCurve curve{{}, kOrderColors[static_cast<std::size_t>(order)]};
        for (int i = 0; plot.Left + i * 0.1 < plot.Right && i < 100000; ++i) {
            // Each x is computed from the index, not by adding up steps, so rounding errors do not
            // build up along the curve.
            const long double x = plot.Left + i * 0.1L;
            // Keeps the curve within the scale: with a half-range of 0.2, a correction of 0.35 is
            // drawn at the upper limit.
            const double delta = std::clamp(static_cast<double>(Correction(Record, order, x)), -half, half);
            curve.Points.push_back({plot.XOf(static_cast<double>(x)), plot.YOf(delta)});
        }
        plot.Curves.push_back(std::move(curve));
    }
    // 8. The formula lines.
    plot.Labels.push_back({5, 2, FormulaLines[0], kOrderColors[static_cast<std::size_t>(Order())], 8});
    plot.Labels.push_back({2.0 * W / 3, H / 9.6 + 2, FormulaLines[1], kPlotBlack, 8});
    return plot;
}

}  // namespace qv
