#pragma once
// The two divergence-slit conversion dialogs: read-only edits of the scan's values and, under
// "Targets", the edits the user types in. Everything they show comes from TfrmConvertADSToFDS or
// TfrmConvertFDSToADS.
#include <vector>

#include "treatments/SlitConversionForms.h"
#include "ui/treatments/TreatmentDialog.h"

class QLineEdit;

namespace qv {

class SlitConversionDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit SlitConversionDialog(TfrmConvertADSToFDS& Form);
    explicit SlitConversionDialog(TfrmConvertFDSToADS& Form);
    ~SlitConversionDialog() override;

protected:
    void RefreshControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLineEdit* edit;
        SlitEdit* model;
        bool typed;  // a Targets edit
        SlitField field;
    };
    explicit SlitConversionDialog(TfrmSlitConversion& Form);
    void AddRow(const char* name, const char* caption, SlitEdit& model);
    void AddTarget(const char* name, const char* caption, SlitEdit& model, SlitField field);
    void AddTargetsCaption();

    TfrmSlitConversion& slitForm_;
    std::vector<Row> rows_;
};

}  // namespace qv
