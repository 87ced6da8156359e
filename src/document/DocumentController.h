#pragma once
// DocumentController: the operations of one document window on its Document. It creates the
// document (from the template "Normal.CLT"), adopts a file the main window has read, applies a
// template, writes process-history and process-log lines, takes undo snapshots and undoes and
// redoes them, autosaves, saves and saves as, runs the save step of user batches, writes the
// defect copy and answers the close question. It owns the document's concerns: treatments and
// batches, tools and fitting, search-match and reference patterns. It reaches outward only
// through the Notifier and the interfaces of DocumentServices.h.
//
// Files written here go through the writers of the formats library, each of which writes a
// temporary file and renames it over the target only when the whole file was written.
#include <array>
#include <exception>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/DocumentMatching.h"
#include "document/DocumentOwner.h"
#include "document/DocumentProcessing.h"
#include "document/DocumentReports.h"
#include "document/DocumentToolbox.h"
#include "document/DocumentServices.h"
#include "treatments/BatchManager.h"
#include "treatments/Treatment.h"
#include "document/RValueSeries.h"
#include "core/Rect.h"
#include "core/WorkContext.h"
#include "refdb/SearchMatch.h"

namespace qv {

class SettingsStore;
class TGridSettingsContainer;

struct StagingDocument;
struct WriterEntry;
class CompletionDispatcher;
class DocumentScanList;
class TSearchMatch;

// One item of the undo or redo drop-down list.
struct UndoMenuItem {
    std::string Caption;
    int Tag = 0;  // steps undone by the item; 100 for the closing "Undo x Actions" item
    std::string Hint;
};


class DocumentController final : public DocumentOwner {
public:
    // Creates an empty document: window number from the main window, name "Untitled" + number +
    // ".CAF", stamps, options from the template "Normal.CLT" (written with the defaults when
    // missing), search-match switches from the defaults.
    // The document works with Settings (the workspace's; they must outlive the controller): its
    // folders, undo depth, save and search-match choices, the defaults of a new document (author,
    // file creator, instrument and radiation, the Normal template) and what its runs keep.
    // Store is the workspace's settings store (it must outlive the controller): the parameter
    // sets and user batches the document's work reads and keeps, the autosave record.
    // ListLayouts are the live list layouts of that store (the workspace's), which the document's
    // list panes read; they must outlive the controller too.
    // All of them come with Context (the workspace's), whose notifier and random source the
    // document's work uses too.
    DocumentController(MainWindowServices& mainWindow, DocumentFileChooser& chooser, DocumentView& view,
                       const WorkContext& Context, TGridSettingsContainer& ListLayouts);
    // Frees the document; the main window's Undo and Redo actions say "Can't Undo" and "Can't
    // Redo".
    ~DocumentController();
    DocumentController(const DocumentController&) = delete;
    DocumentController& operator=(const DocumentController&) = delete;

    Document& Doc() { return *doc_; }
    const Document& Doc() const { return *doc_; }
    const WorkContext& Context() const override { return context_; }
    TUserSettings& Settings() const { return settings_; }
    SettingsStore& Store() const override { return store_; }
    TGridSettingsContainer& ListLayouts() const { return listLayouts_; }
    // The views of the document's window; the widgets that implement them attach themselves.
    DocumentViews& Views() { return view_; }

    // --- Life cycle ---------------------------------------------------------------------------
    // Adopts a document the main window has read: its scans, file information, lettering,
    // accepted patterns, candidates and label-peaks set move into the document, which leaves
    // Staged with one default scan and those records empty; the peak table, options, views and
    // switches are copied (the document's keep their addresses). Extension: the upper-case
    // extension of the file.
    void OpenDocument(StagingDocument& Staged, const std::string& Extension);
    // The close question. False: the window stays open (a worker runs, or the user cancelled).
    // True: the temporary files of the window are deleted and it may be destroyed.
    bool CloseQuery();
    // The template dialog; a chosen ".CLT" file that exists replaces the options (the radiation
    // options stay when the document holds scan data) and marks the document modified.
    void ApplyTemplate();
    // The apply step of the Document Settings dialog: the document takes Options and counts as
    // modified. When a wavelength or the Ka2/Ka1 ratio changed (WavelengthChanged) and the working
    // scan has counts, the scan and the peaks go to search-match again and the candidates and
    // accepted patterns are scored anew.
    void ApplyDocumentSettings(const TOptional& Options, bool WavelengthChanged);

    // --- History and log ----------------------------------------------------------------------
    void AddHistoryLine(const std::string& Text) override;
    void AddProcessLogLine(const std::string& Text) override;

    // --- Hint panel ---------------------------------------------------------------------------
    // The document's read-out in the main window's hint panel (empty: none), kept with the
    // document: the main window shows it while this window is the active one.
    void SetHintText(const std::string& Text) override;
    const std::string& HintText() const { return hintText_; }

    // --- Undo and redo ------------------------------------------------------------------------
    // Takes the snapshot of the current state before an edit captioned Caption; false when it
    // could not be written (no step was added).
    bool DoUndoBackUp(const std::string& Caption) override;
    // The snapshot of an accepted peak search, written from the backup fields.
    void UndoPeakSearch() override;
    void ResetRedoSet() override;
    void NewUndoCaption() override;
    void NewRedoCaption() override;
    void ExecuteUndo() { UndoSteps(1); }
    void ExecuteRedo() { RedoSteps(1); }
    // Undo or redo Count steps at once (fewer when the stack holds fewer).
    void UndoSteps(int Count) override { Steps(true, Count); }
    void DropUndoStep() override;
    void RedoSteps(int Count) { Steps(false, Count); }
    // The drop-down lists: the steps up to the depth, then "Undo x Actions" (tag 100).
    std::vector<UndoMenuItem> FillUndoPopup() const;
    std::vector<UndoMenuItem> FillRedoPopup() const;

    // --- Autosave -----------------------------------------------------------------------------
    // Writes a modified document to "CLTempFile#" + Number + ".CAF" in the temporary folder and
    // records it in section "AutoSave" of the user settings (with the folder as "Temp Folder");
    // an unmodified one is left alone.
    void SaveTempFile(std::int32_t Number);
    // One tick of the main window's autosave timer: the status text "Auto save in progress...",
    // then SaveTempFile with 1, 2, 3 ... for the windows in the main window's order. Nothing
    // while the user settings keep the last run's autosaved documents for the next start.
    static void AutoSaveDocuments(const std::vector<DocumentController*>& Windows);
    static std::string AutoSaveFileName(const TUserSettings& Settings, std::int32_t Number);

    // --- Saving -------------------------------------------------------------------------------
    // Save under the document's name (Save As for a new document, another type, a read-only
    // file or one in the temporary folder). True when the document was written.
    bool SaveDocument();
    // The Save As dialog and the writers of the chosen type. True when something was written.
    bool SaveAs();
    // The "Save Document" step of a user batch with the named save-as set.
    void BatchSaveDocumentAs(const std::string& SetName, const BatchSaveContext& Batch) override;
    // After an unhandled error: the document is written to the temporary folder as
    // "<name>_Defect.CAF" and keeps that name. True when the copy was written.
    bool SaveDefectCopy(const std::string& ErrorText);


    // --- The concerns of the document ---------------------------------------------------------
    // Each is a class the controller owns and the document window talks to:
    //   Processing()  treatments, user batches and reports (DocumentProcessing.h)
    //   Toolbox()     peak labelling, the anchor tools, profile fitting (DocumentToolbox.h)
    //   Matching()    search-match and reference patterns (DocumentMatching.h)
    DocumentProcessing& Processing() { return *processing_; }
    const DocumentProcessing& Processing() const { return *processing_; }
    DocumentToolbox& Toolbox() { return *toolbox_; }
    const DocumentToolbox& Toolbox() const { return *toolbox_; }
    DocumentMatching& Matching() override { return *matching_; }
    const DocumentMatching& Matching() const { return *matching_; }
    //   ScanList()    the scan list's commands: insert, remove, reorder, new scans (ScanListCommands.h)
    DocumentScanList& ScanList() { return *scanList_; }

    // --- State the concerns share ---------------------------------------------------------------
    // The event loop on which a treatment, a tool or a fit hands back its end and a user batch
    // runs its steps (not owned; the window's). Without one they end on the controller's own
    // queue (RunQueuedCalls) and a batch runs all its steps inside ExecuteUserBatch.
    void SetCompletionDispatcher(CompletionDispatcher* Dispatcher) { dispatcher_ = Dispatcher; }
    // Runs one of the calls queued while no dispatcher is set (headless runs, tests); true when
    // one ran.
    bool RunQueuedCalls();
    // The document's search-match driver (not owned; Matching().CreateSearchMatch makes one the
    // controller owns); the batch's search-match step needs it.
    void SetSearchMatch(TSearchMatch* Driver) { searchMatch_ = Driver; }
    TSearchMatch* SearchMatch() const { return searchMatch_; }

private:
    // FileName lies in the program's temporary folder.
    bool IsInTemporaryFolder(const std::string& FileName) const;
    struct SnapshotExtras;
    struct WaitCursor;

    // The working scan's deviations, background and calculated profile, where present, have one
    // value per count; otherwise an assertion "<Caller>: Length MP[0].Iobs <> Length MP[0].<array>".
    void CheckWorkingScanLengths(const std::string& Caller) const override;

    void WriteDocument(const std::string& FileName, std::int32_t& Status, bool AllowBakFile);
    // Pushes an undo step whose snapshot Write makes; a snapshot that cannot be written adds no
    // step (false). Then the redo steps end, the scan is stamped and the document is modified.
    bool TakeUndoStep(const std::string& Caption, const std::function<void(const std::string&, std::int32_t&)>& Write);
    // Reads a snapshot into the document; false (document unchanged) when it cannot be read.
    bool ReadSnapshot(const std::string& FileName, const SnapshotExtras& Extras);
    bool StepBack(bool undo);
    void Steps(bool undo, int Count);
    void RefreshAfterUndo(std::uint8_t previousView);
    bool NeedsSaveAs() const;
    // The name a Save As choice writes (a name the dialog completed with ".CAF" takes the
    // extension of the chosen type) and the type that writes it (nullptr: no type does).
    std::pair<std::string, const WriterEntry*> SaveAsTarget(const SaveAsChoice& Choice) const;
    // Refuses, with its warning, a choice that would write the document file of another window.
    bool RefusedAsFileOfAnotherWindow(const SaveAsChoice& Choice) const;
    bool PrepareTarget(const std::string& FileName);
    // Save As: the further scans the user ticks for a type that offers them (1 the second scan),
    // the writer of a format with them, and the pictures of the graphics.
    std::vector<int> ChooseFurtherScans(const std::string& Folder, const WriterEntry& Type);
    void WriteWithType(const WriterEntry& Type, const std::string& FileName, const std::vector<int>& Further,
                       const std::optional<PeakExportChoice>& Peaks, std::int32_t& Status);
    void SavePictures(const std::string& FileName, const WriterEntry& Type, std::int32_t& Status);

    // The dispatcher when one is set, else the controller's own queue.
    CompletionDispatcher& Queue() override;
    using ToolState = DocumentToolbox::ToolState;
    CompletionDispatcher* dispatcher_ = nullptr;
    TSearchMatch* searchMatch_ = nullptr;

    MainWindowServices& mainWindow_;
    DocumentFileChooser& chooser_;
    DocumentViews view_;
    WorkContext context_;
    TUserSettings& settings_;
    SettingsStore& store_;
    TGridSettingsContainer& listLayouts_;
    std::unique_ptr<Document> doc_;
    std::string hintText_;
    // The accepted patterns and candidates of each snapshot, kept beside its file so that a
    // snapshot reads back whole whatever the reference database holds; index = stack slot.
    std::unique_ptr<std::array<SnapshotExtras, kBackRedoStackSize>> undoExtras_;
    std::unique_ptr<std::array<SnapshotExtras, kBackRedoStackSize>> redoExtras_;
    // The running tools and profile fit (DocumentToolState.h); freed first.
    std::unique_ptr<ToolState> tools_;
    std::unique_ptr<TSearchMatch> ownedSearchMatch_;
    // The concerns; each holds references to the state above.
    Shared SharedState() override {
        return {doc_, mainWindow_, view_, settings_, dispatcher_, searchMatch_, ownedSearchMatch_};
    }
    std::unique_ptr<DocumentMatching> matching_;
    std::unique_ptr<DocumentToolbox> toolbox_;
    std::unique_ptr<DocumentProcessing> processing_;
    friend class DocumentScanList;
    // Made and freed beside the scan list's commands (ScanListCommands.cpp), which use the
    // controller: the controller does not include them.
    struct ScanListDeleter {
        void operator()(DocumentScanList* List) const;
    };
    static std::unique_ptr<DocumentScanList, ScanListDeleter> NewScanList(DocumentController& Owner);
    std::unique_ptr<DocumentScanList, ScanListDeleter> scanList_;
};

}  // namespace qv
