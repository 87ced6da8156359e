// The workspace as the program makes it at start: the one reference database on "Database path"
// of fresh settings (the example database beside the program), documents opened and batches run
// without any window, and the fallback when the stored folder holds no database.
#include "document/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "../common/UserBatches.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/DocumentFile.h"
#include "formats/TemplateFile.h"
#include "params/UserBatch.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/SearchMatchParameters.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"

namespace qv {
namespace {

class WorkspaceTest : public ::testing::Test {
protected:
    WorkspaceTest() {
        // What the program's start does before it makes the workspace (the treatments are bound
        // to their actions as the main window's command table binds them).
        RegisterWorkspaceClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        InitialiseUserSettings(UserRegistry());
    }
    ~WorkspaceTest() override { TTreatment::FreeTreatmentClassList(); }
    static std::vector<std::string> Minerals(const TSearchParameter& List) {
        std::vector<std::string> names;
        for (const TAcceptedPattern& item : List.Patterns) names.push_back(item.Pattern ? item.Pattern->GetMineralName() : "?");
        return names;
    }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    MainWindowServices mainWindow_;
    DocumentFileChooser chooser_;
    DocumentView view_;
};

// The headless job on a fresh installation: nothing sets a database folder.
TEST_F(WorkspaceTest, ABatchWithSearchMatchAndSaveIdentifiesCorundumAndWritesTheDocument) {
    Workspace workspace(GetUserSettings(), UserRegistry());
    EXPECT_EQ(workspace.Database().GetDatabaseName(), ExampleDatabaseFolder());
    const std::string scan = config_.Path("CORUNDUM.RD");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", scan);
    {
        auto sets = TColPSSearchMatch::Create(UserRegistry());
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = "Identify";
        set->Identify = true;
        set->AllowPatternShift = true;
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->Save(UserRegistry());
    }
    test::StoreUserBatch("Job", {{"actCorrectBackground", "Default"},
                                 {"actSearchPeaks", "Default"},
                                 {"actSearchMatch", "Identify"},
                                 {"actSaveDoc", "Default"}});

    DocumentController* document = workspace.Open(scan);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->SearchMatch(), nullptr);
    EXPECT_EQ(document->SearchMatch()->Database, &workspace.Database());
    const BatchOutcome outcome = workspace.RunBatch(*document, "Job");
    std::string log;
    for (const std::string& line : outcome.ProcessLog) log += line + "\n";
    EXPECT_TRUE(outcome.Ok) << outcome.FailedStep << ": " << outcome.Message << "\n" << log;
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());
    const Document& d = document->Doc();
    EXPECT_GT(d.PeakTable->NOOFPEAKS, 20);
    EXPECT_GT(d.Candidates.GetNoOfCandidates(), 0);
    // The scan shows corundum alone: the accepted patterns are that phase.
    EXPECT_EQ(Minerals(d.SearchParameter), std::vector<std::string>{"Corundum"});

    // The document the save step wrote holds the accepted corundum and the batch's log.
    const std::string written = config_.Path("CORUNDUM.CAF");
    ASSERT_TRUE(std::filesystem::exists(written));
    // While the document is open, opening its file gives it again rather than a second copy.
    EXPECT_EQ(workspace.Open(written), document);
    EXPECT_EQ(workspace.Documents().size(), 1u);
    const std::vector<std::string> minerals = Minerals(d.SearchParameter);
    workspace.CloseDocument(*document);
    DocumentController* reopened = workspace.Open(written);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(workspace.Documents().size(), 1u);
    EXPECT_EQ(Minerals(reopened->Doc().SearchParameter), minerals);
    bool logged = false;
    for (const std::string& line : reopened->Doc().FileInfo.PROCESSLOG) logged |= line.rfind("Search-Match;", 0) == 0;
    EXPECT_TRUE(logged);
}

// A batch that cannot start is no success either.
TEST_F(WorkspaceTest, ABusyDocumentRunsNoBatchAndSaysSo) {
    Workspace workspace(GetUserSettings(), UserRegistry());
    auto document = workspace.NewDocument(mainWindow_, chooser_, view_);
    document->Doc().Begin(DocumentActivity::Treatment);
    const BatchOutcome outcome = workspace.RunBatch(*document, "Default");
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Message, "The batch did not run: the document is busy.");
}

// The windows hold their documents from the workspace: what the workspace opens while a window
// host is set becomes that host's document, every document is listed until its hold is
// released, and a hold that outlives the workspace releases nothing.
TEST_F(WorkspaceTest, DocumentsBelongToTheWorkspaceAndWindowsHoldThem) {
    struct WindowHost : OpenFileHost {
        Workspace* space = nullptr;
        MainWindowServices main;
        DocumentFileChooser chooser;
        DocumentView view;
        std::vector<Workspace::DocumentHandle> windows;
        DocumentController* ActiveDocument() override { return windows.empty() ? nullptr : windows.back().get(); }
        DocumentController* NewDocumentWindow() override {
            windows.push_back(space->NewDocument(main, chooser, view));
            return windows.back().get();
        }
    };
    const std::string scan = config_.Path("CORUNDUM.RD");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", scan);
    WindowHost host;
    auto workspace = std::make_unique<Workspace>(GetUserSettings(), UserRegistry());
    host.space = workspace.get();

    // Without a host the workspace keeps what it opens; a refused file makes no document.
    DocumentController* headless = workspace->Open(scan);
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(workspace->Open(config_.Path("missing.rd")), nullptr);
    EXPECT_EQ(workspace->Documents(), std::vector<DocumentController*>{headless});

    workspace->SetWindowHost(&host);
    DocumentController* shown = workspace->Open(scan);
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(shown, host.windows[0].get());
    EXPECT_EQ(&workspace->Opener(), &workspace->Opener());
    EXPECT_EQ(shown->SearchMatch()->Database, &workspace->Database());
    EXPECT_EQ(shown->Doc().Scans[0].IOBS, headless->Doc().Scans[0].IOBS);
    EXPECT_EQ(workspace->Documents(), (std::vector<DocumentController*>{headless, shown}));

    // A batch started through the workspace hands its outcome to the caller.
    test::StoreUserBatch("Peaks", {{"actSearchPeaks", "Default"}});
    std::vector<BatchOutcome> ended;
    ASSERT_TRUE(workspace->StartBatch(*shown, "Peaks", [&ended](const BatchOutcome& Outcome, std::exception_ptr Error) {
        EXPECT_FALSE(Error);
        ended.push_back(Outcome);
    }));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].Ok) << ended[0].FailedStep << ": " << ended[0].Message;
    EXPECT_EQ(ended[0].ProcessLog, shown->Doc().FileInfo.PROCESSLOG);
    EXPECT_GT(shown->Doc().PeakTable->NOOFPEAKS, 20);
    EXPECT_EQ(headless->Doc().PeakTable->NOOFPEAKS, 0);

    // The window closes: its document leaves the workspace.
    host.windows.clear();
    EXPECT_EQ(workspace->Documents(), std::vector<DocumentController*>{headless});
    // A window that outlives the workspace finds its document closed with it.
    workspace->NewDocument(host.main, host.chooser, host.view).swap(host.windows.emplace_back());
    EXPECT_EQ(workspace->Documents().size(), 2u);
    workspace.reset();
    host.windows.clear();
}

// A "Database path" written by an earlier installation (a program folder that has moved): the
// example database of this installation serves, with one warning naming the stored folder.
TEST_F(WorkspaceTest, AWorkspaceReportsThroughTheNotifierInForceAtEachCall) {
    // Made while a passing notifier is installed (the quiet start's), the workspace reports later
    // through the notifier installed then, not through the one it was made under.
    const std::string scan = config_.Path("CORUNDUM.RD");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", scan);
    RecordingNotifier atStart;
    std::unique_ptr<Workspace> workspace;
    {
        ScopedThreadNotifier starting(atStart);
        workspace = std::make_unique<Workspace>(GetUserSettings(), UserRegistry());
    }
    RecordingNotifier later;
    ScopedThreadNotifier running(later);
    ASSERT_NE(workspace->Open(scan), nullptr);
    const auto importStatus = [](const RecordingNotifier& n) {
        return std::count_if(n.Events().begin(), n.Events().end(), [](const RecordingNotifier::Event& e) {
            return e.kind == RecordingNotifier::Kind::Status && e.text == "Import of CORUNDUM.RD in progress...";
        });
    };
    EXPECT_EQ(importStatus(later), 1);
    EXPECT_EQ(importStatus(atStart), 0);
}

TEST_F(WorkspaceTest, AStaleDatabasePathFallsBackToTheExampleDatabaseWithOneWarning) {
    const std::string stale = config_.Path("old-install/ExampleDb/");
    GetUserSettings().DatabasePath = stale;
    Workspace workspace(GetUserSettings(), UserRegistry());
    EXPECT_EQ(workspace.Database().GetDatabaseName(), ExampleDatabaseFolder());
    ASSERT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_NE(notifier_.Messages(MsgKind::Warning)[0].text.find(stale), std::string::npos);
    // The setting keeps the user's folder; applying the settings again warns no more.
    workspace.SettingsChanged();
    workspace.SettingsChanged();
    EXPECT_EQ(GetUserSettings().DatabasePath, stale);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    // A document's search-match step finds the database it uses.
    auto document = workspace.NewDocument(mainWindow_, chooser_, view_);
    ASSERT_NE(document->SearchMatch(), nullptr);
    EXPECT_EQ(document->SearchMatch()->Database, &workspace.Database());
    EXPECT_TRUE(document->SearchMatch()->CheckPreconditions());

    // A folder that holds a database is used as it is, and the database follows the setting.
    const std::string own = config_.Path("own/");
    std::filesystem::copy(ExampleDatabaseFolder(), own, std::filesystem::copy_options::recursive);
    GetUserSettings().DatabasePath = own;
    workspace.SettingsChanged();
    EXPECT_EQ(workspace.Database().GetDatabaseName(), own);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    // An empty setting is the example database itself, without a warning.
    EXPECT_EQ(ChooseDatabaseFolder("").Folder, ExampleDatabaseFolder());
    EXPECT_FALSE(ChooseDatabaseFolder("").FellBack);
    EXPECT_TRUE(ChooseDatabaseFolder(stale).FellBack);
}

// Neutron data have one wavelength: a user batch that strips Kalpha2 leaves their counts alone
// and logs the step as not executed, and the document stays monochromatic. The step does not
// apply to such a scan, which is no failure of the batch: its notice names the step and why.
TEST_F(WorkspaceTest, AKAlpha2StepLeavesANeutronScanAlone) {
    Workspace workspace(GetUserSettings(), UserRegistry());
    const std::string scan = config_.Path("1517474.cif");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/1517474.cif", scan);
    test::StoreUserBatch("Strip", {{"actStripKAlpha2", "Default"}});
    DocumentController* document = workspace.Open(scan);
    ASSERT_NE(document, nullptr);
    const Document& d = document->Doc();
    const std::vector<std::int32_t> counts(d.Scans[0].IOBS.begin(), d.Scans[0].IOBS.end());
    ASSERT_FALSE(counts.empty());
    const BatchOutcome outcome = workspace.RunBatch(*document, "Strip");
    EXPECT_TRUE(outcome.Ok) << outcome.Message;
    const auto notices = notifier_.Events();
    ASSERT_FALSE(notices.empty());
    bool named = false;
    for (const auto& e : notices)
        named = named || e.text == "Batch step not executed. Strip K-Alpha2 (not executed, Scan already K-Alpha2 stripped)";
    EXPECT_TRUE(named);
    EXPECT_EQ(std::vector<std::int32_t>(d.Scans[0].IOBS.begin(), d.Scans[0].IOBS.end()), counts);
    EXPECT_FALSE(d.Scans[0].KALPHASTRIPPED);
    EXPECT_TRUE(d.Options.MONOCHROM);
    EXPECT_EQ(d.Options.KA2KA1RATIO, 0);
}

// A document with accepted corundum, opened while "Database path" is stale: its patterns come
// from the database the workspace fell back to, with no word about the stored folder beyond the
// workspace's one warning, and a save keeps them.
TEST_F(WorkspaceTest, ADocumentOpenedWithAStaleDatabasePathKeepsItsAcceptedPatterns) {
    GetUserSettings().DatabasePath = config_.Path("old-install/ExampleDb/");
    Workspace workspace(GetUserSettings(), UserRegistry());
    ASSERT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    const std::string scan = config_.Path("CORUNDUM.RD");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", scan);
    DocumentController* source = workspace.Open(scan);
    ASSERT_NE(source, nullptr);
    Document& d = source->Doc();
    TReferenceDatabase& database = workspace.Database();
    for (std::int32_t r = 1; r <= database.GetNoOfPatterns() && d.SearchParameter.Patterns.empty(); ++r) {
        if (database.GetPatternByRecord(r).GetMineralName() != "Corundum") continue;
        TAcceptedPattern item;
        item.Pattern = NewReferencePattern();
        item.Pattern->Assign(database.GetPatternByRecord(r));
        d.SearchParameter.Patterns.push_back(std::move(item));
    }
    ASSERT_EQ(Minerals(d.SearchParameter), std::vector<std::string>{"Corundum"});
    const std::string saved = config_.Path("CORUNDUM.CAF");
    std::int32_t status = -1;
    ExportCAF(saved, *d.PeakTable, d.Scans, d.Options, d.Lettering, d.Views, d.SearchParameter,
              d.SearchMatchSwitches, d.Candidates, d.FileInfo, d.LabelPeaksSet.get(), status, false);
    ASSERT_EQ(status, 0);

    DocumentController* opened = workspace.Open(saved);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Minerals(opened->Doc().SearchParameter), std::vector<std::string>{"Corundum"});
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());
    // The database stays where the workspace put it.
    EXPECT_EQ(database.GetDatabaseName(), ExampleDatabaseFolder());

    ASSERT_TRUE(opened->SaveDocument());
    DocumentController* again = workspace.Open(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Minerals(again->Doc().SearchParameter), std::vector<std::string>{"Corundum"});
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
}

// A workspace made on settings of its own works with them, not with the program's: each row
// gives the two settings different values, and new documents and opened files follow the
// workspace's.
TEST_F(WorkspaceTest, NewAndOpenedDocumentsFollowTheWorkspacesSettings) {
    const std::string scan = config_.Path("CORUNDUM.RD");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", scan);
    // A template folder of each settings with a Normal template of its own scale.
    const auto templateFolder = [this](const std::string& Name, std::uint8_t Scale) {
        const std::string folder = config_.Path(Name + "/");
        std::filesystem::create_directories(folder);
        TOptional options;
        InitOptional(options, GetUserSettings());
        options.INTENSCALE = Scale;
        std::int32_t status = -1;
        ExportCLT(folder + "Normal.CLT", options, status);
        EXPECT_EQ(status, 0);
        return folder;
    };
    struct Row {
        const char* name;
        std::function<void(TUserSettings& Global, TUserSettings& Own)> differ;
        std::function<void(const Document& New, const Document& Opened)> check;
    };
    const Row rows[] = {
        {"author",
         [](TUserSettings& global, TUserSettings& own) {
             global.FullUserName = "Global Author";
             own.FullUserName = "Own Author";
         },
         [](const Document& created, const Document& opened) {
             EXPECT_EQ(created.FileInfo.AUTHOR.str(), "Own Author");
             EXPECT_EQ(opened.FileInfo.AUTHOR.str(), "Own Author");
         }},
        {"file creator",
         [](TUserSettings& global, TUserSettings& own) {
             global.FullUserName = "Global Creator";
             own.FullUserName = "Own Creator";
         },
         [](const Document& created, const Document& opened) {
             EXPECT_EQ(created.Scans[0].FILECREATOR.str(), "Own Creator");
             EXPECT_EQ(opened.Scans[0].FILECREATOR.str(), "Own Creator");
         }},
        {"default wavelength",
         [this](TUserSettings& global, TUserSettings& own) {
             // Empty template folders: the Normal template is made from each one's defaults.
             global.TemplateDirectory = config_.Path("global-empty/");
             own.TemplateDirectory = config_.Path("own-empty/");
             own.InstrumentDefaults.KAlpha1Wavelength = 0.70932f;  // molybdenum
             own.InstrumentDefaults.KAlpha2Wavelength = 0.71361f;
             own.InstrumentDefaults.KBetaWavelength = 0.63230f;
         },
         [this](const Document& created, const Document&) {
             EXPECT_FLOAT_EQ(created.Options.RADIATION, 0.70932f);
             EXPECT_FLOAT_EQ(created.Options.KALPHA2, 0.71361f);
             EXPECT_FALSE(std::filesystem::exists(config_.Path("global-empty/Normal.CLT")));
         }},
        {"template folder",
         [&templateFolder](TUserSettings& global, TUserSettings& own) {
             global.TemplateDirectory = templateFolder("global-templates", 1);
             own.TemplateDirectory = templateFolder("own-templates", 3);
         },
         [](const Document& created, const Document& opened) {
             EXPECT_EQ(created.Options.INTENSCALE, 3);
             EXPECT_EQ(opened.Options.INTENSCALE, 3);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InitialiseUserSettings(UserRegistry());
        TUserSettings own = GetUserSettings();
        SettingsStore store;
        row.differ(GetUserSettings(), own);
        Workspace workspace(own, store);
        auto created = workspace.NewDocument(mainWindow_, chooser_, view_);
        DocumentController* opened = workspace.Open(scan);
        ASSERT_NE(opened, nullptr);
        row.check(created->Doc(), opened->Doc());
    }
}

// The workspace's settings store is where its documents' work reads and keeps parameter sets and
// batches: a batch of background, peak search and search-match on a workspace with a store of
// its own finds its batch and its search-match set there, and leaves the program's settings file
// exactly as it was.
TEST_F(WorkspaceTest, ABatchOnAPrivateStoreLeavesTheProgramsSettingsFileAsItWas) {
    const std::string scan = config_.Path("CORUNDUM.RD");
    std::filesystem::copy_file(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", scan);
    // The program's store holds a batch of the same name that would run something else.
    test::StoreUserBatch("Job", {{"actSearchPeaks", "Default"}});
    SaveUserRegistry();
    const std::string globalFile = UserSettingsFileName();
    const auto bytes = [](const std::string& File) {
        std::ifstream in(File, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes(globalFile);
    ASSERT_FALSE(before.empty());

    SettingsStore store(config_.Path("private/Settings.ini"));
    {
        auto sets = TColPSSearchMatch::Create(store);
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = "Identify";
        set->Identify = true;
        set->AllowPatternShift = true;
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->SaveTo(store);
        auto batches = TColPSUserBatch::Create(store);
        auto batch = std::make_unique<TPSUserBatch>();
        batch->Name = "Job";
        const std::vector<TBatchItem> steps = {
            {"actCorrectBackground", "Default"}, {"actSearchPeaks", "Default"}, {"actSearchMatch", "Identify"}};
        batch->SetItemCount(static_cast<int>(steps.size()));
        for (std::size_t i = 0; i < steps.size(); ++i) batch->SetItem(static_cast<int>(i), steps[i]);
        batches->StoreParameterSet(std::move(batch), GetUserSettings());
        batches->SaveTo(store);
    }
    TUserSettings own = GetUserSettings();
    {
        Workspace workspace(own, store);
        DocumentController* document = workspace.Open(scan);
        ASSERT_NE(document, nullptr);
        const BatchOutcome outcome = workspace.RunBatch(*document, "Job");
        EXPECT_TRUE(outcome.Ok) << outcome.FailedStep << ": " << outcome.Message;
        const Document& d = document->Doc();
        EXPECT_NE(d.Scans[0].IBACKGR.size(), 0u);
        EXPECT_GT(d.PeakTable->NOOFPEAKS, 20);
        EXPECT_EQ(Minerals(d.SearchParameter), std::vector<std::string>{"Corundum"});
    }
    // Whatever the run had put into the program's store would be written now.
    SaveUserRegistry();
    EXPECT_EQ(bytes(globalFile), before);
}

}  // namespace
}  // namespace qv
