#pragma once
// The main window's status bar: panel 0 with the text of the running operation (after the
// open-document image while a file is imported), panel 1 with the hints, and the progress bar
// with its "Cancel" button, which the notifier shows and steps. A running database conversion
// keeps its phase in panel 0: a progress that ends inside it gives the phase back. A text the
// program puts into panel 1 (the active document's read-out, a fit's R-values) stays there: the
// hint of a menu entry covers it while the entry is selected, and a progress while it runs.
// Neither panel holds the bar, and with it the window, at the width of its text.
#include <QStatusBar>

#include <optional>
#include <string>

#include "app/QtNotifier.h"
#include "document/ShellRules.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class StatusPanel;
struct ConversionStatus;

class MainStatusBar : public QStatusBar, public NotifierStatusBar {
public:
    explicit MainStatusBar(QWidget* parent);

    // Panel 0 (record text), repainted at once.
    void SetStatusText(const std::string& Text) override;
    QString StatusText() const;
    // Panel 1: the program's text, and the hint of the selected entry (empty: the program's
    // text again).
    void SetHintText(const std::string& Text);
    void ShowHint(const QString& Text);
    QString HintText() const;
    // The panels of a running conversion: 0 the phase, 1 the item (ConversionStatus).
    void SetConversionStatus(const ConversionStatus& Status);

    // The progress bar.
    void StartProgress(const std::string& Text, int Maximum) override;
    void StepProgress() override;
    void EndProgress() override;
    bool ProgressRunning() const override { return progress_.Visible(); }
    int ProgressPosition() const override { return progress_.Position(); }
    QProgressBar& ProgressBar() { return *progressBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceProgressBar();
    void FitStatusPanel();

    StatusPanel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    ProgressState progress_;
    std::optional<std::string> conversionPhase_;
    QString programHint_;  // what panel 1 shows when no hint or progress covers it
};

}  // namespace qv
