#include "ui/treatments/TreatmentDialogs.h"

#include <memory>

#include "treatments/ConvertSlit.h"
#include "treatments/SlitConversionForms.h"
#include "ui/treatments/CorrectionDialogs.h"
#include "ui/treatments/PeakBackgroundDialogs.h"
#include "ui/treatments/GridShiftDialogs.h"
#include "ui/treatments/SystematicErrorDialog.h"
#include "ui/treatments/SlitConversionDialog.h"

namespace qv {

namespace {

template <class Form, class Dialog>
std::unique_ptr<TfrmTreatment> MakeDialog(TTreatment&) {
    auto form = std::make_unique<Form>(false);
    form->View = std::make_unique<Dialog>(*form);
    return form;
}

}  // namespace

void RegisterTreatmentDialogs() {
    RegisterTreatmentFormFactory(TPeakSearch::kClassName, MakeDialog<TfrmPeakSearch, PeakSearchDialog>);
    RegisterTreatmentFormFactory(TCorrectBackground::kClassName,
                                 MakeDialog<TfrmCorrectBackground, CorrectBackgroundDialog>);
    RegisterTreatmentFormFactory(TConvertADSToFDS::kClassName, MakeDialog<TfrmConvertADSToFDS, SlitConversionDialog>);
    RegisterTreatmentFormFactory(TConvertFDSToADS::kClassName, MakeDialog<TfrmConvertFDSToADS, SlitConversionDialog>);
    RegisterTreatmentFormFactory(TStripKAlpha2::kClassName, MakeDialog<TfrmStripKAlpha2, StripKAlpha2Dialog>);
    RegisterTreatmentFormFactory(TSmoothing::kClassName, MakeDialog<TfrmSmoothing, SmoothingDialog>);
    RegisterTreatmentFormFactory(TCorrectOutliers::kClassName, MakeDialog<TfrmCorrectOutliers, CorrectOutliersDialog>);
    RegisterTreatmentFormFactory(TCorrectBeamOverflow::kClassName,
                                 MakeDialog<TfrmCorrectBeamOverflow, CorrectBeamOverflowDialog>);
    RegisterTreatmentFormFactory(TInterpolatePSDStepSize::kClassName,
                                 MakeDialog<TfrmInterpolatePSDStepSize, InterpolatePSDStepSizeDialog>);
    RegisterTreatmentFormFactory(TCorrectDisplacement::kClassName,
                                 MakeDialog<TfrmCorrectDisplacement, CorrectDisplacementDialog>);
    RegisterTreatmentFormFactory(TCorrectTempPress::kClassName, MakeDialog<TfrmCorrectTempPress, CorrectTempPressDialog>);
    RegisterTreatmentFormFactory(TCorrectSystematicError::kClassName,
                                 MakeDialog<TfrmCorrectSystematicError, CorrectSystematicErrorDialog>);
}

}  // namespace qv
