#pragma once
// The systematic-error dialog (standard list, matching options, the grid of matched peaks over
// the deviation plot, copy as text and image) and its two modal dialogs: creating a standard set
// and recalling stored polynomials. The rules are all in treatments/CorrectSystematicError.h and
// treatments/StandardSets.h.
#include <QDialog>
#include <QWidget>

#include "treatments/CorrectSystematicError.h"
#include "ui/treatments/TreatmentDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;

namespace qv {

class TRealEdit;
class TSortGrid;

// Paints the plot geometry on any paint device.
void PaintDeviationPlot(QPainter& Painter, const DeviationPlot& Plot);
// The plot drawn into an image of W × H.
QImage DeviationPlotImage(const TfrmCorrectSystematicError& Form, int W, int H);

class DeviationPlotView final : public QWidget {
    Q_OBJECT
public:
    explicit DeviationPlotView(TfrmCorrectSystematicError& Form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TfrmCorrectSystematicError& form_;
};

class CorrectSystematicErrorDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit CorrectSystematicErrorDialog(TfrmCorrectSystematicError& Form);

protected:
    void RefreshControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrid();
    void CopyToClipboard();
    TfrmCorrectSystematicError& form_;
    QComboBox *standards_, *use_, *errorWindow_, *polynomial_;
    QLabel* errorWindowLabel_;
    QPushButton *delStandard_, *acceptNew_, *recall_, *copy_;
    TSortGrid* grid_;
    DeviationPlotView* plot_;
};

class CreateStandardSetDialog final : public QDialog {
    Q_OBJECT
public:
    CreateStandardSetDialog(TfrmCreateStandardSet& Form, QWidget* parent);

private:
    void Refresh();
    TfrmCreateStandardSet& form_;
    QLineEdit* name_;
    QComboBox* use_;
    QRadioButton *none_, *threshold_;
    TRealEdit* limit_;
};

class SelectPolynomialDialog final : public QDialog {
    Q_OBJECT
public:
    SelectPolynomialDialog(TfrmSelectPolynomial& Form, QWidget* parent);

private:
    void Choose();
    TfrmSelectPolynomial& form_;
    TSortGrid* grid_;
};

}  // namespace qv
