#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "core/Notifier.h"

class QWidget;

namespace qv {

class TfrmInfoPanel;

// Record texts are 8-bit with Windows-1252 meaning; these convert at the Qt boundary.
QString FromRecordText(const std::string& text);
std::string ToRecordText(const QString& text);
// A record text for a label: CR LF, CR and LF each break the line.
QString FromRecordLines(const std::string& text);

// The status bar of the program's main window, where the notifier shows status texts and the
// progress of long work (the main window's MainStatusBar; another owner window gets its
// status-bar message).
class NotifierStatusBar {
public:
    virtual ~NotifierStatusBar() = default;
    virtual void SetStatusText(const std::string& Text) = 0;
    virtual void StartProgress(const std::string& Text, int Maximum) = 0;
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
    virtual bool ProgressRunning() const = 0;
    virtual int ProgressPosition() const = 0;
};

// Shows the notifications of the code below the GUI as real windows.
class QtNotifier : public Notifier {
public:
    explicit QtNotifier(QWidget* owner = nullptr);
    ~QtNotifier() override;
    void SetOwner(QWidget* owner) { owner_ = owner; }

    MsgButton Ask(const Message& message) override;
    // The warnings list: the explanation (a CR or LF in it breaks the line) above the items.
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override;
    // Shows the text in the one info panel, created on first use.
    void ShowInfo(const std::string& text, int seconds = kInfoPanelSeconds) override;
    void Status(const std::string& text) override;
    void Progress(const std::string& caption, long position, long maximum) override;
    // Looks at the user's input (at most every 50 ms): Escape, or a click on the progress
    // display's "Cancel" button, asks the running operation to stop; every other key press, click
    // and wheel turn is dropped while the operation runs. True once per Escape or click: the
    // operation that hears it stops.
    bool CancelRequested() override;

    // The info panel; nullptr before the first ShowInfo.
    TfrmInfoPanel* InfoPanel() const { return infoPanel_.get(); }

private:
    QWidget* owner_;
    std::unique_ptr<TfrmInfoPanel> infoPanel_;
    QElapsedTimer sinceLook_;
    bool cancel_ = false;
    QMetaObject::Connection cancelClicked_;  // the progress display's Cancel button, while shown
};

}  // namespace qv
