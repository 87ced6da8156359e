#pragma once
// The main window's way of turning a file into a document: the staging document, filled by the
// open-file dispatch (or by the document and template readers for ".CAF" and ".CLT"), checked
// and completed scan by scan, processed automatically as the user settings ask (a temporary
// user batch), given its process-history and process-log lines, and then adopted by a new or
// the active document window, or left for the document window that inserts its working scan.
// Also the recent-file list of the user settings.
//
// No window here: the main window implements OpenFileHost, and every message goes through the
// Notifier.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/WorkContext.h"
#include "document/Document.h"
#include "document/DocumentController.h"
#include "formats/StagingDocument.h"
#include "refdb/MainDatabaseResolver.h"

namespace qv {

class SettingsStore;

class TBatchManager;
class TUserSettings;

// Who asked for the file: a new document window adopts it (open, recent files, dropped files,
// recovery, command line); a document window inserts the working scan itself; or the active
// document window adopts it in place of its own content.
enum class OpenMode { NewWindow, Insert, IntoActive };

class OpenFileHost {
public:
    virtual ~OpenFileHost() = default;
    // The active document window's controller; nullptr when there is none.
    virtual DocumentController* ActiveDocument() { return nullptr; }
    // Creates a document window, which becomes the active one, and returns its controller.
    virtual DocumentController* NewDocumentWindow() = 0;
    // Hourglass on or off.
    virtual void SetWaitCursor(bool On) { (void)On; }
    // The recent-file list of the user settings changed (rebuild its menu).
    virtual void RecentFilesChanged() {}
    // Every document window, with its caption.
    virtual std::vector<std::pair<std::string, DocumentController*>> DocumentWindowList() { return {}; }
    // Brings the window of Document (one of DocumentWindowList) to the front as the active one.
    virtual void ActivateDocument(DocumentController& Document) { (void)Document; }
};

// Whether Window's document is the document file FileName (the same file under any spelling of its
// path); only ".CAF" files count, the files a document is saved to.
bool ShowsDocumentFile(DocumentController& Window, const std::string& Caption, const std::string& FileName);

// Puts FileName at the top of the recent-file list of Settings: entries equal to it without
// regard to case leave the list first; the others move one place down, the 20th falling off;
// the count grows by one while it is below "Number of Recent Files".
void AddRecentFile(TUserSettings& Settings, const std::string& FileName);

// The recent files as the menu lists them, newest first (entries 1 .. count), never more than
// "Number of Recent Files": a list made longer before the user shortened it shows its newest
// entries only (the others stay stored until the list next changes).
std::vector<std::string> RecentFiles(const TUserSettings& Settings);

// The text of status panel 0 while FileName is read: "Import of <name> in progress...".
std::string ImportStatusText(const std::string& FileName);

// The scan of "Copy Peaks to new Document": a profile simulated from Peaks (monochromatic, with
// the anode of Scan) that takes the instrument of Scan, named Name and marked as calculated from
// a peak list. The defaults of the scan and of the simulation are those of Settings.
TMeasurementParameter ScanSimulatedFromPeaks(TPeakTable& Peaks, const TMeasurementParameter& Scan,
                                             const std::string& Name, const TUserSettings& Settings);

class FileOpener {
public:
    // Documents find their reference patterns through Resolver (the workspace gives the one on
    // its database); it must outlive the opener. The settings of Context (the workspace's) are
    // those the opening follows (the defaults of what is read, the Normal template, the author
    // and file creator, automatic processing, maximum counts, scan colours, the recent-file list
    // and the last folder); the automatic processing runs in Context, its parameter sets from the
    // context's store. The context's objects must outlive the opener.
    FileOpener(OpenFileHost& Host, ReferenceResolver& Resolver, const WorkContext& Context);

    // Reads FileName into the staging document and hands it on as Mode says. The outcome is
    // StagedStatus: 0 opened; otherwise the failure has been reported (a refusal by this class
    // stores 99) and no window was made, the recent-file list and the settings are unchanged.
    // A document file (".CAF") that a window already shows is not read a second time in the
    // NewWindow mode: that window becomes the active one, so that two windows never save over
    // each other's changes in one file.
    void OpenFile(const std::string& FileName, OpenMode Mode);
    // The document window that shows the document file FileName; nullptr when none does.
    DocumentController* WindowOfDocumentFile(const std::string& FileName);

    // Clears the staging document for the next open; KeepView keeps the lettering lines, the
    // main view and the accepted patterns that an IntoActive caller has put in place.
    void ResetStaging(bool KeepView);

    // A line of the staged process log, stamped with the modification time and editor (an old
    // stamp in Text is cut off first).
    void AddLogLine(const std::string& Text);
    // A line of the history of this open, stamped with quoted values.
    void AddHistoryLine(const std::string& Text);
    // The step event of the automatic processing.
    void AutoProcessingStepDone(TBatchManager& Sender);

    // "Copy Peaks to new Document": only for the target "New Document", a new document window
    // gets Peaks and a scan simulated from them with the instrument of Scan.
    void CopyPeaksToNewDocument(const std::string& Target, TPeakTable& Peaks, const TMeasurementParameter& Scan);
    // Sends a copy of Scan to a new document ("New Document") or to every document window whose
    // caption is Target.
    void SendScanToDocument(const std::string& Target, const TMeasurementParameter& Scan);

    // The staging document that the open-file dispatch reads into (element 0 of its scans is
    // the working scan; it keeps the template "Normal.CLT" cached), and the result of the last
    // open. Between opens it holds the last file read, unless a document window adopted it.
    StagingDocument Staged;
    std::int32_t StagedStatus = 0;
    bool AutoStepNotExecuted = false;

    // The automatic processing's batch of the last scan processed (steps as action name and
    // parameter-set name); empty when none ran.
    const std::vector<TBatchItem>& LastAutomaticBatch() const { return lastBatch_; }

private:
    struct WaitState;

    bool ReadByExtension(const std::string& FileName, const std::string& Extension, OpenMode Mode);
    void CheckScans(const std::string& Extension);
    void RunAutomaticProcessing(std::size_t Index);
    void OpenWaiting(const std::string& FileName, OpenMode Mode);
    void AddFileLines(bool Peaks);
    void Finish(const std::string& FileName, const std::string& Extension, OpenMode Mode);
    void Refuse(const std::string& Text);
    // New file information for a file that brings none: the open time, the author and the company.
    void StampFileInfo();

    OpenFileHost& host_;
    // The resolver through which documents find their patterns.
    ReferenceResolver& resolver_;
    WorkContext context_;
    TUserSettings& settings_;
    SettingsStore& store_;
    std::optional<std::vector<std::string>> historyLines_;
    std::vector<TBatchItem> lastBatch_;
    // Said in the status bar once the open has ended: the scans whose point count the automatic
    // processing changed.
    std::string pointCountNote_;
};

}  // namespace qv
