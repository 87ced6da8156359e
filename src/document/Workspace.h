#pragma once
// The workspace: the composition root below the windows. It owns the program's one reference
// database, opened on the folder of the user setting "Database path" (the example database
// beside the program when that folder holds none) and set again whenever the settings change;
// it makes every document controller with a search-match driver over that database; and it runs
// documents without any window: open a file into a document, run a stored user batch on it.
//
// The Qt windows take their controllers from the workspace; the quiet command line runs through
// the same controllers. No window and no Qt here.
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentController.h"
#include "document/FileOpener.h"

namespace qv {

class MainDatabaseResolver;
class ScopedReferenceDatabase;
class TReferenceDatabase;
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
    // lives. Settings stay owned by the caller and must outlive the workspace.
    explicit Workspace(TUserSettings& Settings);
    ~Workspace() override;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    TUserSettings& Settings() { return settings_; }
    TReferenceDatabase& Database() { return *database_; }
    // How documents read here and by the windows find their reference patterns: in Database().
    ReferenceResolver& Resolver();
    // The settings have changed (program settings, an import): the database follows "Database
    // path" again. A stored folder that was already announced as holding no database is not
    // announced a second time.
    void SettingsChanged();

    // A document controller whose search-match driver reads the workspace's database. A driver
    // that cannot be made is reported, and the document works without search-match.
    std::unique_ptr<DocumentController> NewDocument(MainWindowServices& MainWindow, DocumentFileChooser& Chooser,
                                                    DocumentView& View);

    // ---- Without windows -------------------------------------------------------------------
    // Opens FileName into a new document that the workspace keeps; nullptr when the file was
    // refused (the reason has been reported).
    DocumentController* Open(const std::string& FileName);
    // Runs the stored user batch Name on Document to its end (no event loop needed).
    BatchOutcome RunBatch(DocumentController& Document, const std::string& Name);
    // The documents Open made, in order.
    const std::vector<std::unique_ptr<DocumentController>>& Documents() const { return documents_; }

private:
    DocumentController* ActiveDocument() override;
    DocumentController* NewDocumentWindow() override;

    TUserSettings& settings_;
    std::unique_ptr<TReferenceDatabase> database_;
    // The readers of documents find their reference patterns in the same database.
    std::unique_ptr<ScopedReferenceDatabase> installed_;
    std::unique_ptr<MainDatabaseResolver> resolver_;
    // The stored folder last applied, and the one last announced as holding no database.
    std::string appliedSetting_;
    std::string announcedFolder_;
    bool applied_ = false;

    // What the documents without windows talk to.
    MainWindowServices headlessMain_;
    DocumentFileChooser headlessChooser_;
    DocumentView headlessView_;
    std::vector<std::unique_ptr<DocumentController>> documents_;
    std::unique_ptr<FileOpener> opener_;
};

}  // namespace qv
