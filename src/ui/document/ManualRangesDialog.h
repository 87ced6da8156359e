#pragma once
// "Manual Ranges": the Qt form of ManualRangesForm (graphics/ManualRanges.h). Four real edits for
// the position and intensity range and the buttons "&Apply", "OK", "Cancel" and "&Get Previous
// Range"; every rule is the form's.
#include <QDialog>

#include "graphics/ManualRanges.h"

class QLabel;
class QPushButton;

namespace qv {

class TRealEdit;

class ManualRangesDialog : public QDialog {
    Q_OBJECT
public:
    // Form is filled by the caller; Show runs when the dialog is built.
    ManualRangesDialog(ManualRangesForm& Form, QWidget* parent = nullptr);

    TRealEdit& StartEdit() const { return *edits_[0]; }
    TRealEdit& EndEdit() const { return *edits_[1]; }
    TRealEdit& MinEdit() const { return *edits_[2]; }
    TRealEdit& MaxEdit() const { return *edits_[3]; }
    QPushButton& ApplyButton() const { return *apply_; }
    QPushButton& LastRangeButton() const { return *lastRange_; }
    QString LabelText(int i) const;

    void Apply();
    void GetPreviousRange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadEdits();
    void WriteEdits();
    void ShowForm();

    ManualRangesForm& form_;
    TRealEdit* edits_[4] = {};
    QLabel* labels_[4] = {};
    QPushButton* apply_ = nullptr;
    QPushButton* lastRange_ = nullptr;
};

}  // namespace qv
