#include "ui/treatments/TreatmentDialogs.h"

#include <memory>

#include <QEventLoop>

#include "params/FormClassRegistry.h"
#include "params/LabelPeaksSet.h"
#include "treatments/ConvertSlit.h"
#include "treatments/SlitConversionForms.h"
#include "ui/treatments/CorrectionDialogs.h"
#include "ui/treatments/PeakBackgroundDialogs.h"
#include "ui/treatments/GridShiftDialogs.h"
#include "ui/treatments/LabelPeaksDialog.h"
#include "ui/treatments/SystematicErrorDialog.h"
#include "ui/treatments/SlitConversionDialog.h"

namespace qv {

namespace {

template <class Form, class Dialog>
std::unique_ptr<TfrmTreatment> MakeDialog(TTreatment& Treatment) {
    auto form = std::make_unique<Form>(Treatment.UserSettings(), Treatment.Store(), false);
    form->View = std::make_unique<Dialog>(*form);
    return form;
}

// The edit-only dialog of a treatment (or of the peak labels) as the editors of stored sets open
// it: modal, on the collection they hand in, until the user closes it.
template <class Form, class Dialog>
class EditOnlyDialogClass final : public StoredSetEditorClass {
public:
    void EditStoredSets(TColParameterSet& Collection, TUserSettings& Settings, SettingsStore& Store) const override {
        QEventLoop loop;
        Form form(Settings, Store, true);
        auto view = std::make_unique<Dialog>(form);
        view->setWindowModality(Qt::ApplicationModal);
        form.View = std::move(view);
        form.FobjParameterSets = &Collection;
        form.OnDialogClose = [&loop] { loop.quit(); };
        form.FormShow();
        if (!form.Closed()) loop.exec();
    }
};

template <class Form, class Dialog>
void RegisterEditOnly(const char* CollectionClassName) {
    static const EditOnlyDialogClass<Form, Dialog> instance;
    FormClassRegistry::RegisterFormClass(CollectionClassName, instance);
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

    // The same dialogs as editors of the stored sets, registered under their collections.
    RegisterEditOnly<TfrmPeakSearch, PeakSearchDialog>(TColPSPeakSearch::kClassName);
    RegisterEditOnly<TfrmCorrectBackground, CorrectBackgroundDialog>(TColPSCorrectBackground::kClassName);
    RegisterEditOnly<TfrmConvertADSToFDS, SlitConversionDialog>(TColPSConvertADSToFDS::kClassName);
    RegisterEditOnly<TfrmConvertFDSToADS, SlitConversionDialog>(TColPSConvertFDSToADS::kClassName);
    RegisterEditOnly<TfrmStripKAlpha2, StripKAlpha2Dialog>(TColPSStripKAlpha2::kClassName);
    RegisterEditOnly<TfrmSmoothing, SmoothingDialog>(TColPSSmoothing::kClassName);
    RegisterEditOnly<TfrmCorrectOutliers, CorrectOutliersDialog>(TColPSCorrectOutliers::kClassName);
    RegisterEditOnly<TfrmCorrectBeamOverflow, CorrectBeamOverflowDialog>(TColPSCorrectBeamOverflow::kClassName);
    RegisterEditOnly<TfrmInterpolatePSDStepSize, InterpolatePSDStepSizeDialog>(TColPSInterpolatePSDStepSize::kClassName);
    RegisterEditOnly<TfrmCorrectDisplacement, CorrectDisplacementDialog>(TColPSCorrectDisplacement::kClassName);
    RegisterEditOnly<TfrmCorrectTempPress, CorrectTempPressDialog>(TColPSCorrectTempPress::kClassName);
    RegisterEditOnly<TfrmCorrectSystematicError, CorrectSystematicErrorDialog>(TColPSCorrectSystematicError::kClassName);
    RegisterEditOnly<TfrmLabelPeaks, LabelPeaksDialog>(TColPSLabelPeaks::kClassName);
}

}  // namespace qv
