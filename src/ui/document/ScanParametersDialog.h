#pragma once
// The "Scan Parameters" dialog (TfrmEditScanParameters) on a ScanParametersForm: three pages
// ("General Data", "Special Data", "Intensity Distribution"), the line style and colours below
// them, OK and Cancel. Every control is named as the form names it (objectName), so that tests
// find it. "Creation Parameters" (TfrmShowParameters) shows a creation-parameter text as a title
// with bulleted items.
#include <QDialog>
#include <QWidget>

#include "document/ScanParameters.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace qv {

class TColorButton;
class TIntegerEdit;
class TRealEdit;

// The drawing of the intensity distribution with its two mouse read-outs.
class CountingStatisticsView : public QWidget {
    Q_OBJECT
public:
    CountingStatisticsView(const ScanParametersForm& Form, QLabel& CountRate, QLabel& Population,
                           QWidget* parent = nullptr);
    void SetDivisor(int Divisor);
    const CountingChart& Chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    const ScanParametersForm& form_;
    QLabel& countRate_;
    QLabel& population_;
    std::array<std::int32_t, 401> bins_{};
    int divisor_ = 1;
    CountingChart chart_;
};

class TfrmEditScanParameters : public QDialog {
    Q_OBJECT
public:
    TfrmEditScanParameters(ScanParametersForm& Form, QWidget* parent = nullptr);
    ScanParametersForm& Form() { return form_; }
    QTabWidget* Pages() const { return pages_; }
    // OK: the controls read into the form; the dialog closes only when the form accepts.
    void cmdOKClick();

private:
    QWidget* GeneralPage();
    QWidget* SpecialPage();
    QWidget* DistributionPage();
    TRealEdit* Real(const char* Name, const char* Format, double Min, double Max, float& Field, ScanChange Change);
    TRealEdit* TemperatureField();
    QLineEdit* Text(const char* Name, const std::string& Value, ScanChange Change);
    QComboBox* Combo(const char* Name, const std::vector<std::string>& Items, int Index, ScanChange Change);
    QCheckBox* Check(const char* Name, const char* Caption, bool Value, ScanChange Change);
    void SetEditable(QLineEdit& Edit, bool On);
    // The operations group after a check box changed; the labels after an axis changed; the slit and
    // PSD controls after their type changed.
    void ShowOperations();
    void ShowAxisLabels();
    void ShowSlitAndPsd();
    void ReadControls();

    ScanParametersForm& form_;
    QTabWidget* pages_ = nullptr;
    int currentPage_ = 0;
    std::vector<std::pair<TRealEdit*, float*>> reals_;
    QLabel *lblStart_ = nullptr, *lblEnd_ = nullptr, *lblStep_ = nullptr, *lblShift_ = nullptr, *lblPsd_ = nullptr,
           *lblStepAxisValue_ = nullptr;
    TRealEdit *start_ = nullptr, *end_ = nullptr, *shift_ = nullptr, *scale_ = nullptr, *noise_ = nullptr;
    TRealEdit *psdLength_ = nullptr, *recSlit_ = nullptr, *fds_ = nullptr, *ads_ = nullptr, *stepAxisValue_ = nullptr;
    TRealEdit* temperature_ = nullptr;  // empty: no measurement temperature
    TIntegerEdit *minimum_ = nullptr, *maximum_ = nullptr, *add_ = nullptr;
    QCheckBox *chkShift_ = nullptr, *chkMinimum_ = nullptr, *chkMaximum_ = nullptr, *chkAdd_ = nullptr,
              *chkScale_ = nullptr, *chkNoise_ = nullptr;
    QComboBox *scanAxis_ = nullptr, *stepAxis_ = nullptr, *psdMode_ = nullptr, *slitType_ = nullptr,
              *anode_ = nullptr, *lineStyle_ = nullptr, *range_ = nullptr;
    QCheckBox *mono_ = nullptr, *spinning_ = nullptr, *stripped_ = nullptr, *subtracted_ = nullptr;
    std::vector<std::pair<QLineEdit*, ShortText<79>*>> texts_;
    QPlainTextEdit* comment_ = nullptr;
    TColorButton *lineColor_ = nullptr, *fillColor_ = nullptr;
    CountingStatisticsView* chart_ = nullptr;
};

class TfrmShowParameters : public QDialog {
    Q_OBJECT
public:
    TfrmShowParameters(const std::string& ParameterText, QWidget* parent = nullptr);
    QTextEdit* Box() const { return rieParameters_; }

private:
    QTextEdit* rieParameters_ = nullptr;
};

}  // namespace qv
