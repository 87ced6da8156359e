#pragma once
// The workspace: the composition root below the windows. It owns the program's one reference
// database, opened on the folder of the user setting "Database path" (the example database
// beside the program when that folder holds none) and set again whenever the settings change;
// it owns every document controller, each with a search-match driver over that database, and the
// file opener that turns files into documents; and it runs documents without any window: open a
// file into a document, run a stored user batch on it.
//
// The Qt windows take their controllers and the opener from the workspace; the command line's
// batches run through it. No window and no Qt here.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/InstalledNotifier.h"
#include "core/Notifier.h"
#include "core/WorkContext.h"
#include "document/DocumentController.h"
#include "document/FileOpener.h"
#include "numerics/SingleMath.h"

namespace qv {

class MainDatabaseResolver;
class ScopedReferenceDatabase;
class TReferenceDatabase;
class SettingsStore;
class TGridSettingsContainer;
class TUserSettings;

// The folder the reference database opens on, for the stored "Database path": that folder when
// it holds a reference database; else the program's example database when that one is complete
// (FellBack set); else the stored folder as it is, and the database reports what is missing when
// it is used.
struct DatabaseFolderChoice {
    std::string Folder;
    bool FellBack = false;
};
DatabaseFolderChoice ChooseDatabaseFolder(const std::string& Stored);

// The registrations of the program's start below the windows: every parameter-set collection
// class (those of the search-match sets and the restriction sets included) and every treatment
// class. Repeating them is harmless.
void RegisterWorkspaceClasses();

class Workspace : private OpenFileHost {
public:
    // Creates the reference database on the folder of Settings' "Database path" (see
    // ChooseDatabaseFolder; a fallback is announced with one warning naming the stored folder)
    // and makes it the main reference database (MainReferenceDatabase) while the workspace
    // lives. Settings and Store (the settings store the documents read and keep their parameter
    // sets, user batches and records in) and Notify (what the documents report through) stay owned
    // by the caller and must outlive the workspace.
    Workspace(TUserSettings& Settings, SettingsStore& Store, Notifier& Notify = InstalledNotifier());
    // Closes every document still open (their drivers read the database), then the database.
    ~Workspace() override;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    TUserSettings& Settings() { return settings_; }
    SettingsStore& Store() { return store_; }
    // What the workspace hands to the documents it makes: its settings, store and notifier, and
    // its random source (one for the whole workspace, so that a run repeats from its seed).
    const WorkContext& Context() const { return context_; }
    // The live list layouts of Store that every document window reads (built on first use).
    TGridSettingsContainer& ListLayouts() { return *listLayouts_; }
    // The list layouts in use become the ones selected at the next start: each one's current
    // set becomes its "Last Used" and all are saved into Store (see TGridSettingsContainer::Save).
    void SaveListLayouts();
    TReferenceDatabase& Database() { return *database_; }
    // How documents read here and by the windows find their reference patterns: in Database().
    ReferenceResolver& Resolver();
    // The settings have changed (program settings, an import): the database follows "Database
    // path" again. A stored folder that was already announced as holding no database is not
    // announced a second time.
    void SettingsChanged();

    // ---- Documents -------------------------------------------------------------------------
    // The hold of a window on a document the workspace owns: releasing it closes the document
    // in the workspace. A hold released after the workspace has gone does nothing.
    class DocumentRelease {
    public:
        DocumentRelease() = default;
        void operator()(DocumentController* Document) const;

    private:
        friend class Workspace;
        explicit DocumentRelease(std::weak_ptr<Workspace*> Owner) : owner_(std::move(Owner)) {}
        std::weak_ptr<Workspace*> owner_;
    };
    using DocumentHandle = std::unique_ptr<DocumentController, DocumentRelease>;

    // A new document, owned by the workspace, whose search-match driver reads the workspace's
    // database (a driver that cannot be made is reported, and the document works without
    // search-match). The window that shows it keeps the handle; View must outlive the handle.
    DocumentHandle NewDocument(MainWindowServices& MainWindow, DocumentFileChooser& Chooser, DocumentView& View);
    // Closes Document now (nothing when the workspace does not hold it).
    void CloseDocument(DocumentController& Document);
    // Every document the workspace holds, in the order they were made.
    std::vector<DocumentController*> Documents() const;

    // Where the report objects of the documents made from now on come from (the program's
    // reports; without one a document keeps its own default).
    void SetReportFactory(ReportFactory Factory) { reportFactory_ = std::move(Factory); }

    // ---- Opening files ---------------------------------------------------------------------
    // The one way files become documents. While a window host is set (the main window), its
    // document windows adopt what is opened; without one the workspace keeps the documents
    // itself (headless runs, tests).
    FileOpener& Opener();
    void SetWindowHost(OpenFileHost* Host) { windowHost_ = Host; }
    // Opens FileName into a new document; nullptr when the file was refused (the reason has been
    // reported). A document file that is open already gives its document again.
    DocumentController* Open(const std::string& FileName);

    // ---- User batches ----------------------------------------------------------------------
    // How a batch ended: the document's outcome and the error a step raised (null when none).
    using BatchFinished = std::function<void(const BatchOutcome& Outcome, std::exception_ptr Error)>;
    // Starts the stored user batch Name on Document; Finished is called once at its end (inside
    // this call when the document runs its steps without an event loop). False, and Finished
    // not called, when the document is busy.
    bool StartBatch(DocumentController& Document, const std::string& Name, BatchFinished Finished);
    // Runs the stored user batch Name on Document to its end (no event loop needed).
    BatchOutcome RunBatch(DocumentController& Document, const std::string& Name);

private:
    DocumentController* ActiveDocument() override;
    DocumentController* NewDocumentWindow() override;
    void SetWaitCursor(bool On) override;
    void RecentFilesChanged() override;
    std::vector<std::pair<std::string, DocumentController*>> DocumentWindowList() override;
    void ActivateDocument(DocumentController& Document) override;

    TUserSettings& settings_;
    SettingsStore& store_;
    RandomSource random_;
    WorkContext context_;
    std::unique_ptr<TGridSettingsContainer> listLayouts_;
    std::unique_ptr<TReferenceDatabase> database_;
    // The readers of documents find their reference patterns in the same database.
    std::unique_ptr<ScopedReferenceDatabase> installed_;
    std::unique_ptr<MainDatabaseResolver> resolver_;
    // The stored folder last applied, and the one last announced as holding no database.
    std::string appliedSetting_;
    std::string announcedFolder_;
    bool applied_ = false;

    // What the handles find while the workspace lives.
    std::shared_ptr<Workspace*> self_;
    OpenFileHost* windowHost_ = nullptr;
    // What the documents without windows talk to.
    MainWindowServices headlessMain_;
    DocumentFileChooser headlessChooser_;
    DocumentView headlessView_;
    std::vector<std::unique_ptr<DocumentController>> documents_;
    std::unique_ptr<FileOpener> opener_;
    ReportFactory reportFactory_;
};

}  // namespace qv
