#include "treatments/Treatment.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "params/ClassRegistry.h"
#include "treatments/TreatmentForm.h"

namespace qv {

namespace {

ClassRegistry<const TTreatmentClass*>& Registry() {
    static ClassRegistry<const TTreatmentClass*> registry;
    return registry;
}

}  // namespace

TTreatment::OperationScope::OperationScope(TTreatment& Treatment) : treatment_(Treatment), own_(!Treatment.FOperation) {
    if (!own_) return;
    std::string caption;
    try {
        caption = GetTreatmentTitle(Treatment.ClassName());
    } catch (const ConvertError&) {
        caption = Treatment.ClassName();
    }
    // Its progress and the user's stop go through the notifier of whoever runs the treatment.
    treatment_.FOperation = std::make_unique<LongOperation>(caption, 0, treatment_.FContext.Notify);
}

TTreatment::OperationScope::~OperationScope() {
    if (own_) treatment_.FOperation.reset();
}

void TTreatment::StopIfCancelled() {
    if (FOperation) FOperation->StopIfCancelled();
}

void TTreatment::SayStopped() const { FContext.Notify.ShowInfo(ResText(Res::OperationCancelled), kInfoPanelSeconds); }

std::string TTreatment::StatusItem(const std::string& text) { return text + ";"; }

TTreatment::TTreatment(const WorkContext& Context)
    : FStatus(StatusItem(ResText(Res::TreatmentNotExecuted))), FContext(Context) {}

TTreatment::~TTreatment() {
    // The dialog goes first: it points at the collection.
    FobjTreatmentForm.reset();
}

void TTreatment::LoadParameterSets(const SettingsStore& Store) {
    if (FobjColParameterSet) FobjColParameterSet->LoadFrom(Store);
}

bool TTreatment::StoreParameterSets(SettingsStore& Store) const {
    if (!FobjColParameterSet || FobjColParameterSet->StoredAsIs(Store)) return false;
    FobjColParameterSet->SaveTo(Store);
    return true;
}

bool TTreatment::CanExecute() { return true; }

std::unique_ptr<TfrmTreatment> TTreatment::CreateForm() {
    const TreatmentFormFactory factory = FindTreatmentFormFactory(ClassName());
    return factory ? factory(*this) : nullptr;
}

void TTreatment::TreatFreshSideArrays() {
    FudtBackIntensities = FudtBackIntensitiesOrg;
    FudtCalcIntensities = FudtCalcIntensitiesOrg;
    FudtESD = FudtESDOrg;
    TreatSideArrays();
}

void TTreatment::TreatSideArrays() {
    if (!FudtBackIntensities.empty()) TreatBackground();
    StopIfCancelled();
    if (!FudtCalcIntensities.empty()) TreatCalculatedProfile();
    StopIfCancelled();
    TreatESD();
    StopIfCancelled();
}

void TTreatment::SaveToList() {
    OperationScope operation(*this);
    TDynamicIntegerarray background = FudtBackIntensities;
    TDynamicIntegerarray profile = FudtCalcIntensities;
    TDynamicSinglearray esd = FudtESD;
    try {
        TreatFreshSideArrays();
    } catch (const OperationStopped&) {
        // Nothing is added to the list; the arrays are as the last complete step left them.
        FudtBackIntensities = std::move(background);
        FudtCalcIntensities = std::move(profile);
        FudtESD = std::move(esd);
        SayStopped();
        return;
    }
    UpdateInfo();
    if (FOnSaveToList) FOnSaveToList(*this);
}

bool TTreatment::Preview() {
    OperationScope operation(*this);
    TDynamicIntegerarray shown = FudtIntensities;
    try {
        FudtIntensities = FudtIntensitiesOrg;
        TreatIntensities();
        StopIfCancelled();
    } catch (const OperationStopped&) {
        // The preview shown before stays (and is what an accept takes).
        FudtIntensities = std::move(shown);
        SayStopped();
        return false;
    }
    if (FOnPreview) FOnPreview(*this);
    return true;
}

void TTreatment::Accept() {
    FExecuted = FobjTreatmentForm && FobjTreatmentForm->Accepted;
    std::exception_ptr failure;
    bool stopped = false;
    if (FExecuted) {
        OperationScope operation(*this);
        const TPeaks peaks = FudtPeaks;
        try {
            TreatFreshSideArrays();
            TreatPeaks();
            StopIfCancelled();
        } catch (const OperationStopped&) {
            // Stopped by the user: the run was not executed and the document stays as it was.
            stopped = true;
            FExecuted = false;
            FudtPeaks = peaks;
        } catch (...) {  // boundary: the owner gets its end first; the failure is rethrown after it
            // A treatment that fails here changes nothing; the owner still gets its end.
            failure = std::current_exception();
            FExecuted = false;
            FudtPeaks = peaks;
        }
    }
    if (failure || stopped) FStatus = StatusItem(ResText(Res::TreatmentNotExecuted));
    else UpdateInfo();
    if (FOnAccept) FOnAccept(*this);
    if (FCompletion && FOnCompleted) FCompletion->Post(FOnCompleted);
    if (stopped) SayStopped();
    if (failure) std::rethrow_exception(failure);
}

void TTreatment::AcceptWhenIdle() {
    if (InOperation() && FCompletion) {
        FCompletion->Post([this] { AcceptWhenIdle(); });
        return;
    }
    Accept();
}

void TTreatment::PrepareForm() {
    BackupData();
    QV_ASSERT(FobjTreatmentForm != nullptr, "Form not created");
}

void TTreatment::UpdateInfo() {
    if (FobjColParameterSet) FStatus = FobjColParameterSet->GetCurrentInfo();
}

void TTreatment::ShowForm() {
    QV_ASSERT(FobjColParameterSet != nullptr, "no ParameterSet collection assigned!");
    QV_ASSERT(CanExecute(), "Not Allowed action passed Actionlist Update!!");
    const TRect animation = FScreenToClient ? FScreenToClient(FMenuRect) : FMenuRect;
    if (!FobjTreatmentForm) {
        FobjTreatmentForm = CreateForm();
        QV_ASSERT(FobjTreatmentForm != nullptr, "no Treatmentform assigned!");
        TfrmTreatment& form = *FobjTreatmentForm;
        // A computation looks at the user's input (for Escape) while it runs; a dialog event that
        // reaches it meanwhile must not start a second computation inside the first: a further
        // action is dropped, the close waits until the computation has returned.
        form.FOnAction = [this](TfrmTreatment& Form) {
            // An error passes on with ActionWithoutResult still set.
            Form.ActionWithoutResult = true;
            if (!InOperation()) Form.ActionWithoutResult = !Preview();
        };
        form.FOnSaveToList = [this](TfrmTreatment&) {
            if (!InOperation()) SaveToList();
        };
        form.OnDialogClose = [this] { AcceptWhenIdle(); };
        form.FobjParameterSets = FobjColParameterSet.get();
        form.FScanAxis = FScanAxis;
        form.FAnimationRect = animation;
    }
    PrepareForm();
    FobjTreatmentForm->FormShow();
}

void TTreatment::RunBatchStep(const std::string& SetName, const std::function<void()>& Step) {
    QV_ASSERT(FobjColParameterSet != nullptr, "no ParameterSet collection assigned!");
    try {
        FNotApplicable = false;
        if (!CanExecute()) {
            FNotApplicable = true;
            return;
        }
        if (FobjColParameterSet->SelectParameterSet(SetName)) {
            Step();
        } else {
            // A stored set that could not be read is not silently replaced by another one.
            FExecuted = false;
            FStatus = StatusItem(ResText(FobjColParameterSet->IsUnreadSet(SetName) ? Res::TreatmentSetUnreadable
                                                                                   : Res::TreatmentSetNotFound));
        }
    } catch (const Exception& e) {
        // A refusal of the data or of the set (a stored value out of range, a scan the
        // treatment cannot work on, a calibration set that is not stored): the step was not
        // executed, and the status says why.
        FExecuted = false;
        FStatus = NotExecutedStatus(e.what());
    }
}

void TTreatment::ExecuteBatch(const std::string& SetName) {
    OperationScope operation(*this);
    // A stop passes on to the batch, which puts the document back as it was before it.
    RunBatchStep(SetName, [this] {
        BackupData();
        TreatSideArrays();
        TreatIntensities();
        StopIfCancelled();
        TreatPeaks();
        StopIfCancelled();
        UpdateInfo();
        FExecuted = true;
    });
}

void TTreatment::TakeClassInputs(const TreatmentInputs&) {}

void TTreatment::WriteBackClassResults(TreatmentTargets&) {}

void TTreatment::BackupData() {
    FudtBackIntensitiesOrg = FudtBackIntensities;
    FudtCalcIntensitiesOrg = FudtCalcIntensities;
    FudtESDOrg = FudtESD;
    FudtIntensitiesOrg = FudtIntensities;
    FStartPositionOrg = FStartPosition;
    FEndPositionOrg = FEndPosition;
    FStepOrg = FStep;
}

TDynamicSinglearray TTreatment::UntreatedVariance() const {
    TDynamicSinglearray variance;
    if (FudtESDOrg.empty()) {
        variance.reserve(FudtIntensitiesOrg.size());
        for (std::int32_t c : FudtIntensitiesOrg) variance.push_back(static_cast<float>(c));
    } else {
        variance.reserve(FudtESDOrg.size());
        for (float e : FudtESDOrg) variance.push_back(e * e);
    }
    return variance;
}

// ---- Registry ----------------------------------------------------------------------------------

void TTreatment::RegisterTreatmentClass(std::string_view Name, const TTreatmentClass& Class) {
    Registry().Register(Name, &Class);
}

const TTreatmentClass* TTreatment::FindTreatmentClass(std::string_view Name) { return Registry().Find(Name); }

int TTreatment::TreatmentClassCount() { return Registry().Count(); }

const TTreatmentClass* TTreatment::TreatmentClassAt(int Index) { return Registry().Get(Index); }

std::string TTreatment::TreatmentClassKey(const TTreatmentClass& Class) { return Registry().KeyOf(&Class); }

void TTreatment::ConnectSubClassesToActions(std::span<const ActionDescriptor> ActionList) {
    ConnectTreatmentClassesToActions(Registry(), ActionList);
}

void TTreatment::FreeTreatmentClassList() { Registry().Clear(); }

// ---- Filling -----------------------------------------------------------------------------------

void FillTreatment(TTreatment& Treatment, const TreatmentInputs& Inputs) {
    const TMeasurementParameter& scan = Inputs.Scan;
    const TOptional& options = Inputs.Options;
    Treatment.FStep = scan.STEP;
    Treatment.FStartPosition = scan.STARTPOSITIONORG;
    Treatment.FEndPosition = scan.ENDPOSITIONORG;
    Treatment.FScanAxis = scan.SCANAXIS;
    Treatment.FScanStepTime = scan.SCANSTEPTIME;
    Treatment.FGonioRadius = scan.GONIORADIUS;
    Treatment.FKAlpha1 = options.RADIATION;
    Treatment.FKAlpha2 = options.KALPHA2;
    Treatment.FKA2KA1Ratio = options.KA2KA1RATIO;
    Treatment.FNoKAlpha2 = scan.PRIMMONOCHROM || scan.KALPHASTRIPPED;
    Treatment.FAnodeType = options.RADIATIONTYPE;
    Treatment.FDistFocDivSlit = scan.DISTFOCDIVSLIT;
    Treatment.FDivSlit = scan.DIVSLIT;
    Treatment.FAutomaticSlit = scan.DIVSLITTYPE != 0;

    Treatment.FudtIntensities = scan.IOBS;
    if (!scan.IOBSESD.empty()) Treatment.FudtESD = scan.IOBSESD;
    if (!scan.IBACKGR.empty()) Treatment.FudtBackIntensities = scan.IBACKGR;
    if (!scan.ICALC.empty()) Treatment.FudtCalcIntensities = scan.ICALC;

    // A damaged count never reads beyond the table's 4096 entries.
    const std::int32_t peaks = std::clamp(Inputs.PeakTable.NOOFPEAKS, 0, kMaxPeaks);
    Treatment.FudtPeaks.clear();
    Treatment.FudtPeaks.reserve(static_cast<std::size_t>(peaks));
    for (std::int32_t i = 1; i <= peaks; ++i) {
        TreatmentPeak peak;
        peak.Position = Inputs.PeakTable.TWOTHETA[i];
        peak.Height = Inputs.PeakTable.PEAKHEIGHT[i];
        peak.Background = Inputs.PeakTable.PEAKBACKGR[i];
        peak.Included = Inputs.PeakTable.INCLUDED[i];
        peak.KAlphaStatus = static_cast<std::uint8_t>(IntToKAlphaStatus(Inputs.PeakTable.ALPHA2[i]));
        Treatment.FudtPeaks.push_back(peak);
    }
    Treatment.TakeClassInputs(Inputs);
}

std::optional<std::size_t> PeakPointIndex(float Position, float Start, float Step, std::size_t Count) {
    if (!(Step > 0) || Count == 0) return std::nullopt;
    const double index = std::nearbyint((static_cast<double>(Position) - Start) / Step);
    if (!(index >= 0) || index >= static_cast<double>(Count)) return std::nullopt;
    return static_cast<std::size_t>(index);
}

bool StatusNotExecuted(std::string_view Status) {
    return Status.find(ResText(Res::TreatmentNotExecuted)) != std::string_view::npos;
}

std::string AxisNotAllowedStatus(std::uint8_t ScanAxis) {
    return ResText(Res::TreatmentAxisNotAllowed) + ScanAxisName(ScanAxis) + ";";
}


}  // namespace qv
