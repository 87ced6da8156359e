#include "ui/treatments/TreatmentDialogs.h"

#include <memory>

#include "treatments/ConvertSlit.h"
#include "treatments/SlitConversionForms.h"
#include "ui/treatments/SlitConversionDialog.h"

namespace qv {

namespace {

template <class Form>
std::unique_ptr<TfrmTreatment> MakeSlitDialog(TTreatment&) {
    auto form = std::make_unique<Form>(false);
    form->View = std::make_unique<SlitConversionDialog>(*form);
    return form;
}

}  // namespace

void RegisterTreatmentDialogs() {
    RegisterTreatmentFormFactory(TConvertADSToFDS::kClassName, MakeSlitDialog<TfrmConvertADSToFDS>);
    RegisterTreatmentFormFactory(TConvertFDSToADS::kClassName, MakeSlitDialog<TfrmConvertFDSToADS>);
}

}  // namespace qv
