#pragma once
// What the main window's parts (its actions and command routes, its bars) ask of the main window:
// the document windows in the MDI area, the program's workspace, the status bar's hint, the
// program settings, placement and printer. The main window implements it; the parts hold this
// instead of the window's class, so they and the window do not include each other.
#include <QMainWindow>
#include <QStringList>

#include <string>
#include <vector>

#include "document/FileOpener.h"
#include "document/Workspace.h"

class QMdiArea;

namespace qv {

class DocumentController;
class DocumentWindow;
class MainWindowBars;

class MainWindowHost : public QMainWindow {
public:
    using QMainWindow::QMainWindow;

    // --- The documents
    virtual QMdiArea& MdiArea() = 0;
    virtual DocumentWindow* ActiveDocumentWindow() const = 0;
    virtual std::vector<DocumentWindow*> DocumentWindows() const = 0;
    virtual DocumentController* NewDocumentWindow() = 0;
    virtual void OpenFile(const std::string& FileName, OpenMode Mode = OpenMode::NewWindow) = 0;
    virtual Workspace& ProgramWorkspace() = 0;
    FileOpener& Opener() { return ProgramWorkspace().Opener(); }

    // --- The start and the idle pass
    // The start is over (what the first paint did not need has run).
    virtual bool StartUpDone() const = 0;
    // The main window's part of an idle pass: one forwarded command line that waits, once no
    // document is busy.
    virtual void IdleCheck() = 0;
    // The documents close for the program's end (their save questions may be on the screen): a
    // line handed over meanwhile waits (and keeps the program running).
    void SetClosingDocuments(bool Closing) { closingDocuments_ = Closing; }
    // The command lines handed over by later starts that wait to run, oldest first.
    const QStringList& ReceivedCommandLines() const { return receivedCommandLines_; }
    bool HandedOverLinesWait() const { return !receivedCommandLines_.isEmpty(); }

    // --- The window
    virtual MainWindowBars& Bars() = 0;
    virtual void SetWaitCursor(bool On) = 0;
    virtual void SetHintText(const std::string& Text) = 0;
    // "Program Settings" shown modally (opened on its "Reference Patterns" page when asked), and
    // the program settings applied to the window.
    virtual void ExecProgramSettings(bool ReferencePatternsPage = false) = 0;
    virtual void ApplyProgramSettings() = 0;
    virtual void RestorePlacement() = 0;
    virtual void RestorePrinter() = 0;
    virtual void SavePrinterAndPlacement() = 0;

protected:
    QStringList receivedCommandLines_;
    bool closingDocuments_ = false;
};

}  // namespace qv
