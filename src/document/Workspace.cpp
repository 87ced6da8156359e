/*
 * Owns what the open documents share (the work context, the list layouts, the reference database
 * and its resolver) as well as the documents themselves, and runs file opening and user batches on
 * them. Documents are built with the shared database attached and held in documents_; callers get
 * handles that lead back here through self_, whose reset tells them that the workspace is gone.
 * With a window host set, window requests go to it; without one, the workspace answers them from
 * its own document list.
 */
#include "document/Workspace.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "params/GridSettingsContainer.h"
#include "params/ParameterSetClasses.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/MainDatabaseResolver.h"
#include "refdb/Messages.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/Restrictions.h"
#include "refdb/SearchMatch.h"
#include "refdb/SearchMatchParameters.h"
#include "treatments/TreatmentClasses.h"

namespace qv {

void RegisterWorkspaceClasses() {
    RegisterParameterSetClasses();
    RegisterRefDbParameterSetClasses();
    RegisterSearchMatchParameterSetClass();
    RegisterTreatmentClasses();
}

DatabaseFolderChoice ChooseDatabaseFolder(const std::string& Stored) {
    // An empty setting stands for the example database.
    const std::string stored = WithTrailingSeparator(Stored.empty() ? ExampleDatabaseFolder() : Stored);
    if (ReferenceDatabaseExists(stored)) return {stored, false};
    // A folder written by an earlier installation (or a database that was moved): the example
    // database of this installation keeps the database commands working.
    const std::string example = ExampleDatabaseFolder();
    if (stored != example && ReferenceDatabaseExists(example)) return {example, true};
    // Neither folder holds a database, so the user's own choice stays in force rather than giving
    // way to a folder that is no better.
    return {stored, false};
}

// The scoped installation and the resolver both refer to the database, so database_ must be built
// before them. The folder is chosen in the body, once these members exist.
Workspace::Workspace(TUserSettings& Settings, SettingsStore& Store, Notifier& Notify)
    : settings_(Settings),
      store_(Store),
      context_{Settings, Store, Notify, random_},
      listLayouts_(std::make_unique<TGridSettingsContainer>(Store)),
      database_(std::make_unique<TReferenceDatabase>()),
      installed_(std::make_unique<ScopedReferenceDatabase>(*database_)),
      resolver_(std::make_unique<MainDatabaseResolver>(*database_)),
      self_(std::make_shared<Workspace*>(this)) {
    SettingsChanged();
}

Workspace::~Workspace() {
    // Handles released from here on find no workspace. The documents go first: their drivers
    // read the database.
    self_.reset();
    // The opener holds references to the resolver and to this workspace as its host, so it goes
    // while both are still whole.
    opener_.reset();
    while (!documents_.empty()) documents_.pop_back();
    // Ends the installation made in the constructor before the database it refers to is closed.
    installed_.reset();
    // An exception leaving a destructor would end the program through std::terminate, so a failing
    // Close becomes a message.
    try {
        database_->Close();
    } catch (const AssertionFailure& e) {
        ShowError(e.what());  // a destructor: the defect is reported here, it cannot go on
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

ReferenceResolver& Workspace::Resolver() { return *resolver_; }

void Workspace::SaveListLayouts() { listLayouts_->Save(); }

void Workspace::SettingsChanged() {
    const std::string stored = settings_.DatabasePath;
    // Chosen anew on each call, even for an unchanged setting: a database that has since appeared
    // in the stored folder, or vanished from it, changes the folder and so gets past the early
    // return below.
    const DatabaseFolderChoice choice = ChooseDatabaseFolder(stored);
    // The same setting leaves an open database alone.
    if (applied_ && stored == appliedSetting_ && database_->GetDatabaseName() == choice.Folder) return;
    applied_ = true;
    appliedSetting_ = stored;
    database_->SetDatabaseName(choice.Folder);
    // Repeated calls with the same missing folder warn once; the warning returns only after
    // another folder has been announced in between.
    if (choice.FellBack && announcedFolder_ != stored) {
        announcedFolder_ = stored;
        ShowWarning(FillRes(Res::SmDatabaseFallback, {stored}));
    }
}

// ---- Documents ------------------------------------------------------------------------------------

void Workspace::DocumentRelease::operator()(DocumentController* Document) const {
    // Letting go of a handle closes the document through its owner instead of deleting it, since
    // documents_ holds the ownership. Once the workspace has reset self_, lock() yields null and
    // the pointer, whose document is already destroyed, is not touched.
    if (!Document) return;
    if (const std::shared_ptr<Workspace*> owner = owner_.lock()) (*owner)->CloseDocument(*Document);
}

namespace {

std::unique_ptr<DocumentController> MakeDocument(TReferenceDatabase& Database, const WorkContext& Context,
                                                 TGridSettingsContainer& ListLayouts, MainWindowServices& MainWindow,
                                                 DocumentFileChooser& Chooser, DocumentView& View) {
    auto controller = std::make_unique<DocumentController>(MainWindow, Chooser, View, Context, ListLayouts);
    try {
        // A failure of type Exception costs the document its search/match but not its existence:
        // the message is shown and the controller is still returned. Other exception types pass
        // through to the caller.
        controller->Matching().CreateSearchMatch(Database);
    } catch (const Exception& e) {
        ShowError(e.what());
    }
    return controller;
}

}  // namespace

Workspace::DocumentHandle Workspace::NewDocument(MainWindowServices& MainWindow, DocumentFileChooser& Chooser,
                                                 DocumentView& View) {
    documents_.push_back(MakeDocument(*database_, context_, *listLayouts_, MainWindow, Chooser, View));
    if (reportFactory_) documents_.back()->Processing().SetReportFactory(reportFactory_);
    return DocumentHandle(documents_.back().get(), DocumentRelease(self_));
}

// Finds the document by address alone; one that is not in the list is passed over.
void Workspace::CloseDocument(DocumentController& Document) {
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [&Document](const auto& held) { return held.get() == &Document; });
    if (found == documents_.end()) return;
    // Out of the list first: whatever the controller's end calls finds it closed.
    std::unique_ptr<DocumentController> closing = std::move(*found);
    // Only the emptied slot goes here; the controller lives on in `closing` until the function
    // returns.
    documents_.erase(found);
}

std::vector<DocumentController*> Workspace::Documents() const {
    std::vector<DocumentController*> list;
    list.reserve(documents_.size());
    for (const auto& held : documents_) list.push_back(held.get());
    return list;
}

// ---- Opening files --------------------------------------------------------------------------------

FileOpener& Workspace::Opener() {
    // Made at first use. The cast passes this workspace in its role as host, through which the
    // opener asks for documents and windows.
    if (!opener_) opener_ = std::make_unique<FileOpener>(static_cast<OpenFileHost&>(*this), *resolver_, context_);
    return *opener_;
}

DocumentController* Workspace::ActiveDocument() {
    if (windowHost_) return windowHost_->ActiveDocument();
    // Without a window host the document made last counts as the active one.
    return documents_.empty() ? nullptr : documents_.back().get();
}

DocumentController* Workspace::NewDocumentWindow() {
    if (windowHost_) return windowHost_->NewDocumentWindow();
    // The headless objects take the place of a window. No handle is made for this document, so it
    // stays in the list until CloseDocument or the destructor removes it.
    documents_.push_back(MakeDocument(*database_, context_, *listLayouts_, headlessMain_, headlessChooser_, headlessView_));
    if (reportFactory_) documents_.back()->Processing().SetReportFactory(reportFactory_);
    return documents_.back().get();
}

void Workspace::SetWaitCursor(bool On) {
    if (windowHost_) windowHost_->SetWaitCursor(On);
}

void Workspace::RecentFilesChanged() {
    if (windowHost_) windowHost_->RecentFilesChanged();
}

std::vector<std::pair<std::string, DocumentController*>> Workspace::DocumentWindowList() {
    if (windowHost_) return windowHost_->DocumentWindowList();
    std::vector<std::pair<std::string, DocumentController*>> list;
    for (const auto& held : documents_) list.emplace_back(held->Doc().Caption, held.get());
    return list;
}

void Workspace::ActivateDocument(DocumentController& Document) {
    // Without a host nothing is reordered, so ActiveDocument still gives the document made last.
    if (windowHost_) windowHost_->ActivateDocument(Document);
}

DocumentController* Workspace::Open(const std::string& FileName) {
    FileOpener& opener = Opener();
    // A file that is already shown still goes through OpenFile, but the result is the existing
    // document, because the comparison further down would find no new one.
    if (DocumentController* shown = opener.WindowOfDocumentFile(FileName)) {
        opener.OpenFile(FileName, OpenMode::NewWindow);
        return shown;
    }
    // The new document is recognised by comparing the list before and after the call. New
    // documents are appended, so only the last one needs checking; if it was there before, nothing
    // was opened and the result is null.
    const std::vector<DocumentController*> before = Documents();
    opener.OpenFile(FileName, OpenMode::NewWindow);
    if (opener.StagedStatus != 0 || documents_.empty()) return nullptr;
    DocumentController* opened = documents_.back().get();
    // A refusal after the document was made leaves no new document behind it.
    return std::find(before.begin(), before.end(), opened) == before.end() ? opened : nullptr;
}

// ---- User batches ---------------------------------------------------------------------------------

bool Workspace::StartBatch(DocumentController& Document, const std::string& Name, BatchFinished Finished) {
    // The document may be closed by the batch's end: the outcome is taken inside the call.
    DocumentController* document = &Document;
    return Document.Processing().ExecuteUserBatch(Name, [document, finished = std::move(Finished)](std::exception_ptr Error) {
        // An empty Finished is allowed: the batch then ends without telling anyone.
        if (finished) finished(document->Processing().LastBatchOutcome(), Error);
    });
}

// Relies on the batch ending inside StartBatch: the callback writes to the local `ended`, which is
// tested right after the call.
BatchOutcome Workspace::RunBatch(DocumentController& Document, const std::string& Name) {
    std::optional<BatchOutcome> ended;
    const bool started = StartBatch(Document, Name, [&ended](const BatchOutcome& Outcome, std::exception_ptr) {
        ended = Outcome;
    });
    if (!started || !ended) {
        // A batch that did not start and one that left no outcome look the same to the caller: Ok
        // is false, with the busy message and the document's process log as it stands.
        BatchOutcome refused;
        refused.Ok = false;
        refused.Message = ResText(Res::BatchDocumentBusy);
        refused.ProcessLog = Document.Doc().FileInfo.PROCESSLOG;
        return refused;
    }
    return *ended;
}

}  // namespace qv
