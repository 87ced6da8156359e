#pragma once
// DocumentOwner: the document controller as the parts it owns (DocumentMatching,
// DocumentProcessing, DocumentToolbox) reach it: the state they share with it and the steps on
// the whole document (history and log lines, undo steps, the queue of calls). The parts include
// this header instead of the controller's, so that the controller and its parts do not include
// each other.
#include <memory>
#include <string>

namespace qv {

class CompletionDispatcher;
class Document;
class DocumentMatching;
class DocumentViews;
class MainWindowServices;
class SettingsStore;
class TSearchMatch;
class TUserSettings;
struct WorkContext;
struct BatchSaveContext;

class DocumentOwner {
public:
    // The controller's state its parts work on (references into the controller).
    struct Shared {
        std::unique_ptr<Document>& Doc;
        MainWindowServices& MainWindow;
        DocumentViews& View;
        TUserSettings& Settings;
        CompletionDispatcher*& Dispatcher;
        TSearchMatch*& SearchMatch;
        std::unique_ptr<TSearchMatch>& OwnedSearchMatch;
    };
    virtual Shared SharedState() = 0;

    virtual void AddHistoryLine(const std::string& Text) = 0;
    virtual void AddProcessLogLine(const std::string& Text) = 0;
    // The document's read-out in the main window's hint panel (a fit's cycles, its R-values): it
    // stays with the document and shows while the document's window is the active one.
    virtual void SetHintText(const std::string& Text) = 0;
    // True when the step was taken; a snapshot that cannot be written adds none (the writer has
    // said why) and the edit goes on.
    virtual bool DoUndoBackUp(const std::string& Caption) = 0;
    virtual void UndoPeakSearch() = 0;
    virtual void ResetRedoSet() = 0;
    virtual void NewUndoCaption() = 0;
    virtual void NewRedoCaption() = 0;
    virtual void UndoSteps(int Count) = 0;
    // Drops the newest undo step (its snapshot goes) without reading it back: the command that
    // took it has put the document back as it was itself.
    virtual void DropUndoStep() = 0;
    virtual void BatchSaveDocumentAs(const std::string& SetName, const BatchSaveContext& Batch) = 0;
    // Asserts that the working scan's ESD, background and calculated profile have its length.
    virtual void CheckWorkingScanLengths(const std::string& Caller) const = 0;
    // Where the parts post the ends of their work (the view's event loop, or the controller's
    // own queue when the view has none).
    virtual CompletionDispatcher& Queue() = 0;
    virtual DocumentMatching& Matching() = 0;
    // The settings store the workspace hands down (parameter sets, batches, the autosave record).
    virtual SettingsStore& Store() const = 0;
    // The workspace's context (settings, store, notifier, random source) the parts hand on to the
    // work they start.
    virtual const WorkContext& Context() const = 0;

protected:
    ~DocumentOwner() = default;
};

}  // namespace qv
