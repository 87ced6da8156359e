#include "document/Workspace.h"

#include <exception>
#include <utility>

#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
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
    const std::string stored = WithTrailingSeparator(Stored.empty() ? ExampleDatabaseFolder() : Stored);
    if (ReferenceDatabaseExists(stored)) return {stored, false};
    // A folder written by an earlier installation (or a database that was moved): the example
    // database of this installation keeps the database commands working.
    const std::string example = ExampleDatabaseFolder();
    if (stored != example && ReferenceDatabaseExists(example)) return {example, true};
    return {stored, false};
}

Workspace::Workspace(TUserSettings& Settings)
    : settings_(Settings),
      database_(std::make_unique<TReferenceDatabase>()),
      installed_(std::make_unique<ScopedReferenceDatabase>(*database_)),
      resolver_(std::make_unique<MainDatabaseResolver>(*database_)) {
    SettingsChanged();
}

Workspace::~Workspace() {
    // The documents go first: their drivers read the database.
    opener_.reset();
    documents_.clear();
    installed_.reset();
    try {
        database_->Close();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

ReferenceResolver& Workspace::Resolver() { return *resolver_; }

void Workspace::SettingsChanged() {
    const std::string stored = settings_.DatabasePath;
    const DatabaseFolderChoice choice = ChooseDatabaseFolder(stored);
    // The same setting leaves an open database alone.
    if (applied_ && stored == appliedSetting_ && database_->GetDatabaseName() == choice.Folder) return;
    applied_ = true;
    appliedSetting_ = stored;
    database_->SetDatabaseName(choice.Folder);
    if (choice.FellBack && announcedFolder_ != stored) {
        announcedFolder_ = stored;
        ShowWarning(FillRes(Res::SmDatabaseFallback, {stored}));
    }
}

std::unique_ptr<DocumentController> Workspace::NewDocument(MainWindowServices& MainWindow,
                                                           DocumentFileChooser& Chooser, DocumentView& View) {
    auto controller = std::make_unique<DocumentController>(MainWindow, Chooser, View, settings_);
    try {
        controller->CreateSearchMatch(*database_);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    return controller;
}

// ---- Without windows ------------------------------------------------------------------------------

DocumentController* Workspace::ActiveDocument() { return documents_.empty() ? nullptr : documents_.back().get(); }

DocumentController* Workspace::NewDocumentWindow() {
    documents_.push_back(NewDocument(headlessMain_, headlessChooser_, headlessView_));
    return documents_.back().get();
}

DocumentController* Workspace::Open(const std::string& FileName) {
    if (!opener_) opener_ = std::make_unique<FileOpener>(static_cast<OpenFileHost&>(*this), *resolver_, settings_);
    const std::size_t before = documents_.size();
    opener_->OpenFile(FileName, OpenMode::NewWindow);
    if (opener_->StagedStatus != 0 || documents_.size() == before) return nullptr;
    return documents_.back().get();
}

BatchOutcome Workspace::RunBatch(DocumentController& Document, const std::string& Name) {
    bool finished = false;
    const bool started = Document.ExecuteUserBatch(Name, [&finished](std::exception_ptr) { finished = true; });
    if (!started || !finished) {
        BatchOutcome refused;
        refused.Ok = false;
        refused.Message = ResText(Res::BatchDocumentBusy);
        refused.ProcessLog = Document.Doc().FileInfo.PROCESSLOG;
        return refused;
    }
    return Document.LastBatchOutcome();
}

}  // namespace qv
