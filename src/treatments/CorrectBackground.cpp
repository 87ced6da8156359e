/*
 * Finds the base points under a scan, interpolates a background through them, and either subtracts
 * that background or keeps it beside the counts. The dialog reaches the treatment through the
 * callbacks PrepareForm installs, and Accept or SaveToList finishes the work; ExecuteBatch runs
 * the same steps without a dialog. The base points live in two parallel arrays, values and
 * indices, which the search, the manual edits and BuildBackground share. FBackgroundSubtracted
 * decides which of the two results applies, and each new search resets it. The peaks are treated
 * last, because they read the finished background.
 */
#include "treatments/CorrectBackground.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "numerics/CountInterpolation.h"
#include "numerics/Smoothing.h"
#include "treatments/BatchManager.h"

namespace qv {

// ---- Parameter set -----------------------------------------------------------------------------

std::unique_ptr<TPSCorrectBackground> TPSCorrectBackground::CreateFromString(const std::string& Name,
                                                                             const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectBackground>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // Fields 3 to 11 follow the base fields in the order GetParameterValues writes them, so a
    // change to one side needs the same change in the other. Going through the enum and back
    // applies its range check to the stored number.
    set->MinIntensityMode = static_cast<std::uint8_t>(MinIntensityModeToInt(IntToMinIntensityMode(GetIntegerValue(3, ValueText))));
    set->UserIntensity = GetIntegerValue(4, ValueText);
    // The stored method is checked against the same range, with the same message. Manual base
    // points are no method a set can hold (its dialog never stores it, its description and its
    // recalculation refuse it): such a set is refused as it is read, not each time it is used.
    set->Method = static_cast<std::uint8_t>(MinIntensityModeToInt(IntToMinIntensityMode(GetIntegerValue(5, ValueText))));
    if (set->Method == 1) throw ConvertError(ResText(Res::BackgroundNoCorrectionType));
    set->BendingFactor = GetIntegerValue(6, ValueText);
    set->MinSignificance = static_cast<float>(GetFloatValue(7, ValueText));
    set->MinTipWidth = static_cast<float>(GetFloatValue(8, ValueText));
    set->MaxTipWidth = static_cast<float>(GetFloatValue(9, ValueText));
    set->PeakBaseWidth = static_cast<float>(GetFloatValue(10, ValueText));
    set->UseSmoothedInput = GetBooleanValue(11, ValueText);
    CheckStoredValue(set->BendingFactor, kBendingFactors, Name, ResText(Res::BackgroundBendingFactor));
    CheckStoredSearchValues(set->MinSignificance, set->MinTipWidth, set->MaxTipWidth, set->PeakBaseWidth, Name);
    return set;
}

// Lists only the parameters the chosen method uses. Method 1 and unknown numbers throw, so a set
// must hold method 0 or 2 before its description is asked for.
std::string TPSCorrectBackground::GetInfo() const {
    std::string info = ResText(Res::BackgroundCorrectionMethod) + " = ";
    if (Method == 0) {
        info += ResText(Res::BackgroundAutomatic) + ";" + ResText(Res::BackgroundBendingFactor) + " = " +
                std::to_string(BendingFactor) + ";" + ResText(Res::BackgroundUseSmoothed) + " = " +
                BoolToYesNoStr(UseSmoothedInput) + ";";
    } else if (Method == 2) {
        info += ResText(Res::BackgroundPeakSearch) + ";" + ResText(Res::PeakSearchMinSignificance) + " = " +
                FormatFixed(MinSignificance, 2) + ";" + ResText(Res::PeakSearchMinTipWidth) + " = " +
                FormatFixed(MinTipWidth, 2) + ";" + ResText(Res::PeakSearchMaxTipWidth) + " = " +
                FormatFixed(MaxTipWidth, 2) + ";" + ResText(Res::PeakSearchPeakBaseWidth) + " = " +
                FormatFixed(PeakBaseWidth, 2) + ";";
    } else {
        throw Exception(ResText(Res::BackgroundCorrectionModeNotCorrect));
    }
    info += ResText(Res::BackgroundAddToNetScan) + " = ";
    switch (MinIntensityMode) {
        case 0: info += ResText(Res::BackgroundAddNothing); break;
        case 1: info += ResText(Res::BackgroundAddMinimum); break;
        case 2: info += ResText(Res::BackgroundAddUser) + ": " + std::to_string(UserIntensity); break;
        default: throw Exception(ResText(Res::BackgroundIntensityModeNotCorrect));
    }
    // The modification details stay at the end: UpdateInfo cuts the text where they begin, and
    // anything placed after them would be lost from the status.
    return QuoteParameterValues(info + ";" + ModificationInfo());
}

// The decimals limit what survives storing: significance and base width keep three, the tip widths
// two, so a tip width of 0.126 comes back as 0.13.
std::string TPSCorrectBackground::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendIntField(text, MinIntensityMode);
    AppendIntField(text, UserIntensity);
    AppendIntField(text, Method);
    AppendIntField(text, BendingFactor);
    AppendField(text, FormatFixed(MinSignificance, 3));
    AppendField(text, FormatFixed(MinTipWidth, 2));
    AppendField(text, FormatFixed(MaxTipWidth, 2));
    AppendField(text, FormatFixed(PeakBaseWidth, 3));
    AppendBoolField(text, UseSmoothedInput);
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectBackground::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSCorrectBackground>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment ---------------------------------------------------------------------------------

TCorrectBackground::TCorrectBackground(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSCorrectBackground::CreateBuiltIn();
}

// The static cast is unchecked and relies on the collection being of the type the constructor
// creates.
const TColPSCorrectBackground& TCorrectBackground::Sets() const {
    return static_cast<const TColPSCorrectBackground&>(*FobjColParameterSet);
}

// An empty scan gives 0, as min_element then returns the end, which must not be dereferenced.
std::int32_t TCorrectBackground::LowestUntreatedCount() const {
    const auto it = std::min_element(FudtIntensitiesOrg.begin(), FudtIntensitiesOrg.end());
    return it == FudtIntensitiesOrg.end() ? 0 : *it;
}

// The level that is put back on the net counts, or taken off a kept background. The caller
// supplies the message for an unknown mode, so counts and peaks can report it differently.
std::int32_t TCorrectBackground::AddedIntensity(Res Message) const {
    switch (Sets().GetMinIntensityMode()) {
        case 0: return 0;
        case 1: return LowestUntreatedCount();
        case 2: return Sets().GetUserIntensity();
        default: throw Exception(ResText(Message));
    }
}

void TCorrectBackground::TakeClassInputs(const TreatmentInputs& Inputs) { FSubtractBackground = Inputs.SubtractBackground; }

void TCorrectBackground::WriteBackClassResults(TreatmentTargets& Targets) {
    WriteBackBackground(Targets, FBackgroundSubtracted, FudtBackIntensities);
}

// Runs the search the current set asks for. The old points and the subtracted flag are copied
// first, so a stopped search can put them back before the exception goes on to the caller.
void TCorrectBackground::CalculateBasePoints() {
    const std::uint8_t method = Sets().GetMethod();
    TDynamicIntegerarray values = FudtBasePointValues;
    TDynamicIntegerarray indices = FudtBasePointIndices;
    const bool subtracted = FBackgroundSubtracted;
    try {
        // New base points make an earlier subtraction obsolete, so a caller that wants to subtract
        // must set the flag after this method returns, as ExecuteBatch does.
        FBackgroundSubtracted = false;
        if (method == 0) CalculateBasePointsAutomatic();
        else if (method == 2) CalculateBasePointsByPeakSearch();
        else throw Exception(ResText(Res::BackgroundNoCorrectionType));
        // Catches a cancel that arrived during the search without ending it; its result is then
        // discarded as well.
        StopIfCancelled();
    } catch (const OperationStopped&) {
        // A stopped search keeps the base points it had.
        FudtBasePointValues = std::move(values);
        FudtBasePointIndices = std::move(indices);
        FBackgroundSubtracted = subtracted;
        throw;
    }
    // Recorded only once the search has succeeded, so the status text names the method that
    // produced the points now held.
    FBasePointsMethod = method;
    if (FOnBasePointsChanged) FOnBasePointsChanged(*this);
}

// Smoothing works on a copy, so the untreated counts stay as they are for building the background.
// Scans of fewer than 13 points are searched unsmoothed even if the set asks for smoothing.
void TCorrectBackground::CalculateBasePointsAutomatic() {
    TDynamicIntegerarray counts = FudtIntensitiesOrg;
    if (counts.size() >= 13 && Sets().GetUseSmoothedInput())
        SmoothCounts(counts, 2, FStartPositionOrg, FStepOrg, FEndPositionOrg, 4, Operation());
    FindBasePointsByBendingFactor(Sets().GetBendingFactor(), counts, FudtBasePointValues, FudtBasePointIndices);
}

// Both comparisons are strict: widths of 0.1, 1.0 and 1.5 pass, while 0.1, 1.0 and 1.0 fail
// because the tip may not be as wide as the base.
bool TCorrectBackground::PeakWidthsConsistent() const {
    const TColPSCorrectBackground& sets = Sets();
    return sets.GetMinTipWidth() < sets.GetMaxTipWidth() && sets.GetMaxTipWidth() < sets.GetPeakBaseWidth();
}

// Contradictory widths leave both arrays empty instead of throwing. Callers have to test for that:
// the batch skips the scan and the dialog shows a message.
void TCorrectBackground::CalculateBasePointsByPeakSearch() {
    const TColPSCorrectBackground& sets = Sets();
    if (!PeakWidthsConsistent()) {
        FudtBasePointValues.clear();
        FudtBasePointIndices.clear();
        return;
    }
    // The wrapper may be the shared instance and still hold the values of another search, so each
    // parameter and the scan are set again before Execute.
    TPeakSearchDLLWrapper& w = FWrapper ? *FWrapper : TPeakSearchDLLWrapper::GetInstance();
    w.UseBackground = false;
    w.MinSignificance = sets.GetMinSignificance();
    w.MinTipWidth = sets.GetMinTipWidth();
    w.MaxTipWidth = sets.GetMaxTipWidth();
    w.MaxBaseWidth = sets.GetPeakBaseWidth();
    SetPeakSearchScan(w, FudtIntensitiesOrg, FStartPositionOrg, FEndPositionOrg, FStepOrg);
    w.Execute(Operation());
    FudtBasePointValues = w.GetBackgroundValues();
    FudtBasePointIndices = w.GetBackgroundIndices();
}

// The minima of the scan serve as starting points for editing by hand. Method 1 is recorded before
// the callback runs, so listeners already see the manual state.
void TCorrectBackground::StartManualBasePoints() {
    FBackgroundSubtracted = false;
    FBasePointsMethod = 1;
    FindBasePointsByMinima(FudtIntensitiesOrg, FudtBasePointValues, FudtBasePointIndices, FEndPositionOrg,
                           FStartPositionOrg, FStepOrg);
    if (FOnBasePointsChanged) FOnBasePointsChanged(*this);
}

// Starts from the untreated counts, which give the array its length, and lets the interpolation
// work on them. Without base points the result would be the counts themselves, and subtracting it
// would leave nothing, so callers check for points first.
void TCorrectBackground::BuildBackground() {
    FudtBackIntensities = FudtIntensitiesOrg;
    InterpolateBasePoints(FudtBasePointValues, FudtBasePointIndices, FudtBackIntensities);
}

// Makes counts less background show the same net level as a real subtraction. With a count of 500,
// a background of 200 and an added level of 50, the background becomes 150, and 500 - 150 equals
// 500 - 200 + 50.
void TCorrectBackground::LowerBackground() {
    const std::int32_t lowered = AddedIntensity(Res::BackgroundNoMinimumMode);
    // As for the net counts: a background lowered by a user intensity at an end of the integers
    // stays at the end of the range instead of wrapping round.
    for (std::int32_t& b : FudtBackIntensities) b = ClampToInt32(static_cast<std::int64_t>(b) - lowered);
}

// Serves any array on the scan's points; the background always comes from the untreated counts,
// not from the array passed in. A count of 500 over a background of 480 becomes 20, and with a
// scan minimum of 100 added it ends at 120.
void TCorrectBackground::CalculateNewIntensities(TDynamicIntegerarray& Counts) {
    FBackgroundSubtracted = true;
    BuildBackground();
    // The passed array may differ in length from the scan; points beyond the shorter one get no
    // subtraction, only the added level.
    const std::size_t n = std::min(Counts.size(), FudtBackIntensities.size());
    // Counts near the top of the range less a negative background (or plus the added level)
    // stay at the largest count instead of wrapping round.
    for (std::size_t i = 0; i < n; ++i)
        Counts[i] = ClampToInt32(static_cast<std::int64_t>(Counts[i]) - FudtBackIntensities[i]);
    const std::int32_t added = AddedIntensity(Res::BackgroundNoMinimumMode);
    for (std::int32_t& c : Counts) c = ClampToInt32(static_cast<std::int64_t>(c) + added);
}

// Starts again from the untreated profile, so a repeated call does not subtract the background
// twice.
void TCorrectBackground::TreatCalculatedProfile() {
    FudtCalcIntensities = FudtCalcIntensitiesOrg;
    CalculateNewIntensities(FudtCalcIntensities);
}

// Adds the background to the untreated variance and takes the root: a variance of 400 and a
// background of 225 give an ESD of 25. A negative sum counts as 0. The background is built afresh
// here, which also leaves it unlowered for TreatPeaks.
void TCorrectBackground::TreatESD() {
    try {
        const TDynamicSinglearray variance = UntreatedVariance();
        BuildBackground();
        // Caught just below, so a mismatch ends in the fallback and does not reach the caller.
        if (variance.size() != FudtBackIntensities.size()) throw DataError("ESD and counts differ in length");
        FudtESD.assign(variance.size(), 0.0f);
        for (std::size_t i = 0; i < variance.size(); ++i)
            FudtESD[i] = static_cast<float>(std::sqrt(std::max(static_cast<double>(FudtBackIntensities[i]) + variance[i], 0.0)));
    } catch (const DataError&) {
        // Where no variance fits the scan, the untreated ESD is kept.
        FudtESD = FudtESDOrg;
    }
}

// Needs a background built beforehand. When subtracted, a peak background of 210 over a scan
// background of 200 with 50 added becomes 60. This changes the peaks in place, so a second call
// would subtract again.
void TCorrectBackground::TreatPeaks() {
    for (TreatmentPeak& peak : FudtPeaks) {
        const auto k = PeakPointIndex(peak.Position, FStartPosition, FStep, FudtBackIntensities.size());
        // A peak whose position has no point in the scan keeps its values.
        if (!k) continue;
        const auto background = static_cast<float>(FudtBackIntensities[*k]);
        if (FBackgroundSubtracted)
            peak.Background = peak.Background - background + static_cast<float>(AddedIntensity(Res::BackgroundNoMinimumModePeaks));
        else
            peak.Background = background;
    }
}

// Hands either the background or the net scan to the list, depending on which button the dialog
// recorded. Without this dialog the net scan is taken.
void TCorrectBackground::SaveToList() {
    OperationScope operation(*this);
    const auto* form = dynamic_cast<const TfrmCorrectBackground*>(FobjTreatmentForm.get());
    if (form && form->FSaveBackgroundToList) {
        BuildBackground();
        LowerBackground();
        // Stays set until the callback has returned, because UpdateInfo uses it to leave out the
        // "subtracted" remark.
        FSaveBackground = true;
    } else {
        FSaveBackground = false;
        if (!FudtCalcIntensitiesOrg.empty()) TreatCalculatedProfile();
        TreatESD();
    }
    try {
        // Checked before anything is handed out, so a stopped operation adds no half-finished
        // entry.
        StopIfCancelled();
    } catch (const OperationStopped&) {
        // Nothing is added to the list (the arrays are made afresh by the next use).
        FSaveBackground = false;
        SayStopped();
        return;
    }
    UpdateInfo();
    if (FOnSaveToList) FOnSaveToList(*this);
    FSaveBackground = false;
}

// Manual points get a text of their own, since the current set describes a computed method that
// did not produce them.
void TCorrectBackground::UpdateInfo() {
    if (FBasePointsMethod == 1) {
        FStatus = ResText(Res::BackgroundCorrectionMethod) + " = " + ResText(Res::BackgroundManual) + ";";
    } else {
        FStatus = FobjColParameterSet->GetCurrentInfo();
        // The status describes the treatment, not the set's history, so the text ends before the
        // modification time. If that label is not found, the text stays whole.
        if (const auto cut = FStatus.find(ResText(Res::ModificationTime)); cut != std::string::npos) FStatus.resize(cut);
    }
    if (FBackgroundSubtracted && !FSaveBackground) FStatus += ResText(Res::BackgroundSubtracted) + ";";
}

// Completes the result after the dialog closes. The listeners are told in every case, whether
// accepted, refused or stopped, and read the outcome from FExecuted and FStatus.
void TCorrectBackground::Accept() {
    FExecuted = FobjTreatmentForm && FobjTreatmentForm->Accepted;
    bool stopped = false;
    if (FExecuted) {
        OperationScope operation(*this);
        // TreatPeaks overwrites the peaks in place, so this copy is what a stop restores.
        const TPeaks peaks = FudtPeaks;
        try {
            if (FBackgroundSubtracted) {
                if (!FudtCalcIntensitiesOrg.empty()) TreatCalculatedProfile();
                StopIfCancelled();
                TreatESD();
            } else {
                // Keeping the background means the counts go back to their untreated values,
                // undoing any subtraction tried out in the dialog.
                FudtIntensities = FudtIntensitiesOrg;
                BuildBackground();
                LowerBackground();
            }
            StopIfCancelled();
            TreatPeaks();
        } catch (const OperationStopped&) {
            // Stopped by the user: not executed, the document stays as it was.
            stopped = true;
            FExecuted = false;
            FudtPeaks = peaks;
        }
    }
    UpdateInfo();
    // Has to follow UpdateInfo, which would otherwise overwrite it with the description of the
    // set.
    if (stopped) FStatus = StatusItem(ResText(Res::TreatmentNotExecuted));
    if (FOnAccept) FOnAccept(*this);
    if (FCompletion && FOnCompleted) FCompletion->Post(FOnCompleted);
    if (stopped) SayStopped();
}

// The callbacks capture this treatment, so the form may call them only while the treatment exists.
void TCorrectBackground::PrepareForm() {
    TTreatment::PrepareForm();
    if (auto* form = dynamic_cast<TfrmCorrectBackground*>(FobjTreatmentForm.get())) {
        // The dialog shows this number in the mode that adds the scan's minimum; it has no scan of
        // its own to take it from.
        form->FMinIntensityFromScan = LowestUntreatedCount();
        form->FOnRecalculate = [this] {
            if (InOperation()) return;  // a click that reached a running computation
            OperationScope operation(*this);
            try {
                CalculateBasePoints();
            } catch (const OperationStopped&) {
                SayStopped();
                return;
            }
            // The dialog says why the by-peak-search set finds no base points.
            if (FBasePointsMethod == 2 && !PeakWidthsConsistent())
                ShowError(Context().Notify, ResText(Res::PeakWidthCondition));
        };
        form->FOnManualMode = [this] { StartManualBasePoints(); };
        // The dialog enables its buttons by this answer, so both arrays must hold points.
        form->FHasBasePoints = [this] { return !FudtBasePointIndices.empty() && !FudtBasePointValues.empty(); };
    }
    FBackgroundSubtracted = false;
}

void TCorrectBackground::ExecuteBatch(const std::string& SetName) {
    OperationScope operation(*this);
    RunBatchStep(SetName, [this] {
        BackupData();
        CalculateBasePoints();
        if (FudtBasePointIndices.empty() || FudtBasePointValues.empty()) {
            // Without base points there is no background to keep or subtract (a by-peak-search
            // set whose widths contradict each other): the scan stays as it is.
            FExecuted = false;
            FStatus = StatusItem(ResText(Res::PeakSearchSetNotCorrect));
            return;
        }
        // Placed after CalculateBasePoints, which clears the flag; set earlier, the request to
        // subtract would be lost.
        FBackgroundSubtracted = FSubtractBackground;
        if (FBackgroundSubtracted) {
            if (!FudtCalcIntensities.empty()) TreatCalculatedProfile();
            StopIfCancelled();
            TreatESD();
            StopIfCancelled();
            TreatIntensities();
        } else {
            BuildBackground();
        }
        StopIfCancelled();
        // Both branches have built the background by now, which the peaks need.
        TreatPeaks();
        UpdateInfo();
        // Set as the last step, so a stop on the way cannot leave the scan marked as executed.
        FExecuted = true;
    });
}

// Without a dialog the answer is 1, the same mode a new dialog starts with.
std::int32_t TCorrectBackground::GetBasePointEditMode() const {
    const auto* form = dynamic_cast<const TfrmCorrectBackground*>(FobjTreatmentForm.get());
    return form ? form->FEditMode : 1;
}

// Appends to both arrays and then sorts them together, so each value stays paired with its index.
void TCorrectBackground::AddBasePoint(std::int32_t Count, std::int32_t Index) {
    FudtBasePointValues.push_back(Count);
    FudtBasePointIndices.push_back(Index);
    SortBasePoints(FudtBasePointValues, FudtBasePointIndices);
}

// Removes points less than 8 positions from X, but never the first or last base point, which hold
// the ends of the background. With points at 0, 100, 104 and 300 and X = 102, the 100 goes, 104
// moves into its place unexamined, and 104 stays.
void TCorrectBackground::DeleteBasePoint(std::int32_t X) {
    const auto last = static_cast<std::int64_t>(FudtIntensities.size()) - 1;
    if (!(1 < X && X < last)) return;
    TDynamicIntegerarray& values = FudtBasePointValues;
    TDynamicIntegerarray& indices = FudtBasePointIndices;
    // Equal lengths make the paired erase below valid for both arrays.
    const std::size_t n = std::min(values.size(), indices.size());
    values.resize(n);
    indices.resize(n);
    // A base point that moves up into position i is not examined again.
    for (std::size_t i = 1; i + 1 < indices.size(); ++i) {
        if (std::llabs(static_cast<long long>(indices[i]) - X) < 8) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
            indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    SortBasePoints(values, indices);
}

void TCorrectBackground::MoveBasePoint(std::int32_t I, std::int32_t Count, std::int32_t Index) {
    if (I < 0 || static_cast<std::size_t>(I) >= FudtBasePointValues.size() ||
        static_cast<std::size_t>(I) >= FudtBasePointIndices.size())
        return;
    FudtBasePointValues[static_cast<std::size_t>(I)] = Count;
    FudtBasePointIndices[static_cast<std::size_t>(I)] = Index;
    SortBasePoints(FudtBasePointValues, FudtBasePointIndices);
}

// ---- Dialog logic ------------------------------------------------------------------------------

TfrmCorrectBackground::TfrmCorrectBackground(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmPeakSearchValues(ResText(Res::BackgroundCaption), ResText(Res::BackgroundSubtract),
                           EditOnly, 0.6, Settings, Store) {
    ActionName = "actCorrectBackground";
    SaveToListCaption = ResText(Res::BackgroundSaveNetScan);
    // FEditMode is the mode in force and falls back to 1 on the computed pages, while
    // EditModeIndex remembers the user's choice for the manual page.
    FEditMode = 1;
    SaveToListEnabled = false;
    AcceptEnabled = !EditOnly;
    SaveBackgroundEnabled = !EditOnly;
    AcceptDefault = true;
    RecalculateEnabled = !EditOnly;
    ManualPageVisible = !EditOnly;
    // The order of the items must match modes 0, 1 and 2, because the selected index is stored as
    // the mode.
    MinIntensityModes = {ResText(Res::BackgroundAddNothing), ResText(Res::BackgroundItemMinimum),
                         ResText(Res::BackgroundItemUser)};
}

// Loads the current set into the controls. Recalculate can run before the track bar and check box
// are filled, since the treatment computes from the set and not from the controls.
void TfrmCorrectBackground::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSCorrectBackground&>(*FobjParameterSets);
    MinIntensityModeIndex = sets.GetMinIntensityMode();
    FUserIntensity = sets.GetUserIntensity();
    SetMinIntensityControls();
    BendingFactor = sets.GetBendingFactor();
    ShowValues(sets.GetMinSignificance(), sets.GetMinTipWidth(), sets.GetMaxTipWidth(), sets.GetPeakBaseWidth());
    Page = sets.GetMethod();
    // Remembered so that a set stored from the manual page still gets a computed method.
    if (Page != 1) computedPage_ = Page;
    Recalculate();
    TrackBarPosition = static_cast<int>(kBendingFactors.Maximum) - BendingFactor;
    UseSmoothedInput = sets.GetUseSmoothedInput();
    RefreshView();
}

void TfrmCorrectBackground::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectBackground>();
    set->Name = Name;
    set->MinIntensityMode = static_cast<std::uint8_t>(MinIntensityModeIndex);
    set->UserIntensity = FUserIntensity;
    // Manual base points are no method a set can hold (its info and its recalculation refuse
    // method 1): a set stored from the manual page keeps the method shown before it.
    set->Method = static_cast<std::uint8_t>(Page == 1 ? computedPage_ : Page);
    set->BendingFactor = BendingFactor;
    set->MinSignificance = ValueOf(MinSignificance, set->MinSignificance);
    set->MinTipWidth = ValueOf(MinTipWidth, set->MinTipWidth);
    set->MaxTipWidth = ValueOf(MaxTipWidth, set->MaxTipWidth);
    set->PeakBaseWidth = ValueOf(PeakBaseWidth, set->PeakBaseWidth);
    set->UseSmoothedInput = UseSmoothedInput;
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

// Only mode 2 lets the user type. Its number is kept apart from the shown text, so switching to
// another mode and back brings it up again.
void TfrmCorrectBackground::SetMinIntensityControls() {
    switch (MinIntensityModeIndex) {
        case 0:
            MinIntensityText = "0";
            MinIntensityReadOnly = true;
            break;
        case 1:
            // When only sets are edited there is no scan to take a minimum from, so a word stands
            // in for the number.
            MinIntensityText = EditOnly() ? ResText(Res::TreatmentActual) : std::to_string(FMinIntensityFromScan);
            MinIntensityReadOnly = true;
            break;
        case 2:
            MinIntensityText = std::to_string(FUserIntensity);
            MinIntensityReadOnly = false;
            break;
        default: throw Exception(ResText(Res::BackgroundMinimumModeRange));
    }
}

void TfrmCorrectBackground::cmbMinIntensityModeClick(int Index) {
    MinIntensityModeIndex = Index;
    SetMinIntensityControls();
    SaveAsUntitled();
}

void TfrmCorrectBackground::iedMinIntensityTyped(const std::string& Text) { MinIntensityText = Text; }

// Typed text becomes a number only on leaving the field: " 50 " gives 50, and text that is no
// integer gives 0. Read-only modes are skipped, or their displayed text would replace the user's
// number.
void TfrmCorrectBackground::iedMinIntensityExit() {
    if (MinIntensityReadOnly) return;
    std::int32_t value = 0;
    FUserIntensity = TryStrToInt(Trim(MinIntensityText), value) ? value : 0;
    MinIntensityText = std::to_string(FUserIntensity);
    SaveAsUntitled();
}

// The bar runs against the factor: position 0 is the largest factor and the last position the
// smallest. Positions beyond the ends are clamped.
void TfrmCorrectBackground::trbBendingfactorChange(int Position) {
    const int top = static_cast<int>(kBendingFactors.Maximum);
    TrackBarPosition = std::clamp(Position, 0, top - static_cast<int>(kBendingFactors.Minimum));
    BendingFactor = top - TrackBarPosition;
    // Only a move made while the bar has the focus counts as an edit of the set. It is stored
    // before Recalculate, because the search reads the set.
    if (trackFocused_) SaveAsUntitled();
    Recalculate();
}

void TfrmCorrectBackground::chkUseSmoothedInputClick(bool Checked) {
    UseSmoothedInput = Checked;
    // Without the focus the change did not come from the user, so the set and the base points stay
    // as they are.
    if (!smoothedFocused_) return;
    SaveAsUntitled();
    Recalculate();
}

// Only ever switches the background button off; turning it on again is left to Recalculate and the
// page change.
void TfrmCorrectBackground::UpdateBasePointButtons() {
    if (EditOnly() || !FHasBasePoints) return;
    const bool basePoints = FHasBasePoints();
    ActionEnabled = basePoints;
    AcceptEnabled = basePoints;
    if (!basePoints) SaveBackgroundEnabled = false;  // the "background" would be the counts themselves
}

// A new calculation outdates a subtraction already shown, so the caption returns to accepting and
// the net scan cannot be saved until it is made again.
void TfrmCorrectBackground::Recalculate() {
    AcceptCaption = ResText(Res::BackgroundAccept);
    SaveToListEnabled = false;
    if (FOnRecalculate) FOnRecalculate();
    UpdateBasePointButtons();
    // Relies on UpdateBasePointButtons having just set ActionEnabled, so the order of these lines
    // matters.
    if (ActionEnabled) SaveBackgroundEnabled = true;
    RefreshView();
}

// Ignores unknown pages, and the manual page where it is hidden. A computed page is stored as the
// set's method and recalculated; the manual page blocks the set list, because no set can hold
// manual points.
void TfrmCorrectBackground::PageControl1Change(int NewPage) {
    if (NewPage < 0 || NewPage > 2 || (NewPage == 1 && !ManualPageVisible)) return;
    Page = NewPage;
    if (Page != 1) {
        computedPage_ = Page;
        SetListEnabled = true;
        FEditMode = 1;
        SaveAsUntitled();
        DeleteEnabled = !SameText(SelectedSetName, "Default");
        Recalculate();
    } else {
        FEditMode = EditModeIndex;
        SetListEnabled = false;
        DeleteEnabled = false;
        AcceptCaption = ResText(Res::BackgroundAccept);
        // Enabled before UpdateBasePointButtons runs, which switches it off again if the scan gave
        // no points.
        SaveBackgroundEnabled = true;
        SaveToListEnabled = false;
        if (FOnManualMode) FOnManualMode();
        UpdateBasePointButtons();
        RefreshView();
    }
}

void TfrmCorrectBackground::optEditModeClick(int Index) {
    if (Index < 0 || Index > 2) return;
    EditModeIndex = Index;
    FEditMode = Index;
}

// After a subtraction, accepting replaces the scan, and the caption says so until the next
// Recalculate or change to the manual page.
void TfrmCorrectBackground::cmdActionClick() {
    AcceptCaption = ResText(Res::TreatmentReplace);
    TfrmTreatment::cmdActionClick();
}

// Cleared first, because SaveToList reads this flag to choose between net scan and background.
void TfrmCorrectBackground::cmdSaveToListClick() {
    FSaveBackgroundToList = false;
    TfrmTreatment::cmdSaveToListClick();
}

void TfrmCorrectBackground::cmdSaveBackgroundToListClick() {
    // Keeps the same background from being added twice; a recalculation or a change to the manual
    // page enables the button again.
    SaveBackgroundEnabled = false;
    FSaveBackgroundToList = true;
    RefreshView();
    if (FOnSaveToList) FOnSaveToList(*this);
}

}  // namespace qv
