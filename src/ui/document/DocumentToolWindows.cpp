/*
 * Creates the dialogs of the anchor tools and hands each to its form's View, and runs one R-values
 * window from the first non-null samples until a null ends it.
 */
#include "ui/document/DocumentToolWindows.h"

#include "ui/document/FitChartWindows.h"
#include "ui/treatments/AnchorDialogs.h"
#include "ui/treatments/LabelPeaksDialog.h"

namespace qv {

void DocumentToolWindows::AttachLabelPeaksView(TfrmLabelPeaks& Form) { AttachLabelPeaksDialog(Form); }

void DocumentToolWindows::AttachAdjustToAnchorView(TfrmAdjustToAnchor& Form) {
    Form.View = std::make_unique<AdjustToAnchorDialog>(Form);
}

void DocumentToolWindows::AttachCombineWithAnchorView(TfrmCombineWithAnchor& Form) {
    Form.View = std::make_unique<CombineWithAnchorDialog>(Form);
}

RValuesWindow* DocumentToolWindows::RValuesChart() const { return rValues_.data(); }

void DocumentToolWindows::ShowRValues(const RValueSeries* Samples) {
    if (!Samples) {
        if (rValues_) {
            rValues_->close();
            rValues_->deleteLater();
        }
        // deleteLater only queues the deletion, so the QPointer would still find the closed
        // window; clearing it here lets samples arriving before the event loop runs create a new
        // one.
        rValues_ = nullptr;
        return;
    }
    if (!rValues_) {
        rValues_ = new RValuesWindow(&owner_);
        rValues_->SetSamples(Samples);
        rValues_->show();
        return;
    }
    // A window the user closed stays closed until the next fit.
    if (rValues_->isVisible()) rValues_->SetSamples(Samples);
}

}  // namespace qv
