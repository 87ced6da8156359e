#pragma once
// The windows of a document's tools: the dialogs of peak labelling and of the two anchor tools,
// attached to their dialog logic when the document starts the tool, and the "R-values" window
// of a running profile fit.
#include <QPointer>

#include "document/DocumentServices.h"

class QWidget;

namespace qv {

class RValuesWindow;

class DocumentToolWindows final : public DocumentToolViews {
public:
    // Owner: the document window the R-values window stays beside.
    explicit DocumentToolWindows(QWidget& Owner) : owner_(Owner) {}

    void AttachLabelPeaksView(TfrmLabelPeaks& Form) override;
    void AttachAdjustToAnchorView(TfrmAdjustToAnchor& Form) override;
    void AttachCombineWithAnchorView(TfrmCombineWithAnchor& Form) override;
    void ShowRValues(const RValueSeries* Samples) override;
    // The R-values window of the running fit (null when none is shown).
    RValuesWindow* RValuesChart() const;

private:
    QWidget& owner_;
    QPointer<RValuesWindow> rValues_;
};

}  // namespace qv
