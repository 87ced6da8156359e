#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "document/Recovery.h"
#include "refdb/SearchMatch.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class Recovery : public DocumentTest {
protected:
    // Two modified documents autosaved as numbers 1 and 2, then a start after an abnormal end
    // (the settings read back from the store the autosave wrote).
    // RunFolder: the temporary folder of the run that ends abnormally, NextFolder: the one of the
    // next start (both the settings' folder when empty).
    void CrashWithTwoAutosavedDocuments(const std::string& RunFolder = {}, const std::string& NextFolder = {}) {
        if (!RunFolder.empty()) GetUserSettings().TempFolder = RunFolder;
        mainWindow_.windowCount = 2;
        for (int k = 1; k <= 2; ++k) {
            auto c = NewDocument();
            c->Doc().Scans[0] = MakeScan(Path("scan" + std::to_string(k) + ".RD"), 10, 0.02f, 50);
            c->Doc().Modified = true;
            c->SaveTempFile(k);
        }
        ReleaseUserRegistry();
        FreeUserSettings();
        TUserSettings::Load(UserRegistry());
        GetUserSettings().TempFolder = NextFolder.empty() ? config_.Folder() : NextFolder;
    }
    // A fresh folder as a run gets one while the usual name is taken by something else.
    std::string FreshFolder() {
        const std::string usual = Path("quorvanta-" + std::to_string(::geteuid()));
        if (!Exists(usual)) WriteFileBytes(usual, "not a folder");
        const PrivateTempFolder made = PrivateTempFolderIn(config_.Folder());
        EXPECT_TRUE(made.Refused && made.OsError == 0) << made.Folder;
        return made.Folder;
    }
    std::string AutoSaved(int k) const { return config_.Path("CLTempFile#" + std::to_string(k) + ".CAF"); }
    // A folder of the user's alone, as the program makes them, with a trailing separator.
    std::string PrivateFolder(const std::string& name) const {
        fs::create_directory(Path(name));
        fs::permissions(Path(name), fs::perms::owner_all);
        return Path(name + "/");
    }

    std::vector<std::string> opened_;
    std::function<void(const std::string&)> open_ = [this](const std::string& f) { opened_.push_back(f); };
};

TEST_F(Recovery, ABusyDocumentKeepsItsEarlierAutosave) {
    // A running treatment shows its preview in the document; what was accepted before stays
    // the recoverable state until the treatment has ended.
    mainWindow_.windowCount = 1;
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan(Path("scan.RD"), 10, 0.02f, 50);
    d.Modified = true;
    c->SaveTempFile(1);
    const std::string accepted = ReadFileBytes(AutoSaved(1));
    d.Begin(DocumentActivity::Treatment);
    d.Scans[0].IBACKGR.assign(d.Scans[0].IOBS.size(), 7);
    c->SaveTempFile(1);
    EXPECT_EQ(ReadFileBytes(AutoSaved(1)), accepted);
    d.End(DocumentActivity::Treatment);
    c->SaveTempFile(1);
    EXPECT_NE(ReadFileBytes(AutoSaved(1)), accepted);
}

TEST_F(Recovery, YesRenamesAndOpensEveryAutosavedDocumentAndAsksOnlyOnce) {
    CrashWithTwoAutosavedDocuments();
    ASSERT_EQ(GetUserSettings().AutoSaveCount, 2);
    // An older recovered file of the same number is replaced.
    WriteFileBytes(RecoveredFileName(config_.Folder(), 1), "old");
    notifier_.Answer(mbYes);
    RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);

    const auto questions = notifier_.Messages(MsgKind::Confirmation);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text,
              "Velkor Quorvanta has detected temporary data files, \rcaused by an improper program termination !\r"
              "Press Yes to restore the autosaved documents or No to delete them.");
    EXPECT_EQ(questions[0].buttons, mbYes | mbNo);
    EXPECT_EQ(opened_, (std::vector<std::string>{config_.Path("CLTempFile#1Recovered.CAF"),
                                                 config_.Path("CLTempFile#2Recovered.CAF")}));
    EXPECT_FALSE(Exists(AutoSaved(1)));
    EXPECT_NE(ReadFileBytes(opened_[0]), "old");
    EXPECT_EQ(GetUserSettings().AutoSaveCount, 0);

    // The next start asks nothing.
    notifier_.Clear();
    RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_EQ(opened_.size(), 2u);
}

// The record counts every open window, but only modified documents were written: a window that
// had nothing to save is skipped, without a "file not found" box for it.
TEST_F(Recovery, OnlyDocumentsThatWereWrittenAreOpened) {
    mainWindow_.windowCount = 3;
    for (int k = 1; k <= 3; ++k) {
        auto c = NewDocument();
        c->Doc().Scans[0] = MakeScan(Path("scan" + std::to_string(k) + ".RD"), 10, 0.02f, 50);
        c->Doc().Modified = k != 2;
        c->SaveTempFile(k);
    }
    ReleaseUserRegistry();
    FreeUserSettings();
    TUserSettings::Load(UserRegistry());
    GetUserSettings().TempFolder = config_.Folder();
    ASSERT_EQ(GetUserSettings().AutoSaveCount, 3);
    ASSERT_FALSE(Exists(AutoSaved(2)));
    notifier_.Answer(mbYes);
    RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);
    EXPECT_EQ(opened_, (std::vector<std::string>{config_.Path("CLTempFile#1Recovered.CAF"),
                                                 config_.Path("CLTempFile#3Recovered.CAF")}));
    EXPECT_FALSE(Exists(RecoveredFileName(config_.Folder(), 2)));
}

TEST_F(Recovery, NoDeletesTheAutosavedDocuments) {
    CrashWithTwoAutosavedDocuments();
    ASSERT_TRUE(Exists(AutoSaved(2)));
    notifier_.Answer(mbNo);
    RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(Exists(AutoSaved(1)));
    EXPECT_FALSE(Exists(AutoSaved(2)));
    EXPECT_EQ(GetUserSettings().AutoSaveCount, 0);
}

// A start that ends while the question waits (killed, the session closed) must leave the
// record to the next start, although the start wrote the settings file before asking.
TEST_F(Recovery, TheRecordStaysOnDiskUntilTheQuestionIsAnswered) {
    struct RecordOnDiskWhenAsked : RecordingNotifier {
        MsgButton Ask(const Message& message) override {
            recordOnDisk = SettingsStore(UserSettingsFileName()).ReadInteger("AutoSave", "Number Temp Files", 0);
            return RecordingNotifier::Ask(message);
        }
        int recordOnDisk = -1;
    };
    for (const MsgButton answer : {mbYes, mbNo}) {
        CrashWithTwoAutosavedDocuments();
        UserRegistry().WriteString("Configuration", "Last Directory", "/data");  // the start writes the store
        SaveUserRegistry();
        RecordOnDiskWhenAsked asking;
        ScopedThreadNotifier install(asking);
        asking.Answer(answer);
        RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);
        EXPECT_EQ(asking.recordOnDisk, 2) << answer;
        // Answered: the record is gone from the file, and the end of the run takes nothing away.
        EXPECT_FALSE(SettingsStore(UserSettingsFileName()).SectionExists("AutoSave")) << answer;
        EXPECT_FALSE(GetUserSettings().AutoSaveKept());
    }
}

// Two settings with temporary folders of their own (two users, or two configurations of one):
// each keeps its autosaved documents, and the answer to one recovery touches nothing of the other.
TEST_F(Recovery, SettingsWithFoldersOfTheirOwnKeepTheirAutosavesApart) {
    TUserSettings a = GetUserSettings();
    TUserSettings b = GetUserSettings();
    a.TempFolder = PrivateFolder("a");
    b.TempFolder = PrivateFolder("b");
    int points = 10;
    for (TUserSettings* settings : {&a, &b}) {
        DocumentController c(mainWindow_, chooser_, view_, WorkContext{*settings, UserRegistry(), GetNotifier(), random_},
                             listLayouts_);
        c.Doc().Scans[0] = MakeScan(Path("scan.RD"), 10, 0.02f, points += 10);
        c.Doc().Modified = true;
        c.SaveTempFile(1);
    }
    const std::string ofA = DocumentController::AutoSaveFileName(a, 1);
    const std::string ofB = DocumentController::AutoSaveFileName(b, 1);
    EXPECT_EQ(ofA, Path("a/CLTempFile#1.CAF"));
    EXPECT_EQ(ofB, Path("b/CLTempFile#1.CAF"));
    const std::string bytesOfB = ReadFileBytes(ofB);
    ASSERT_TRUE(Exists(ofA));
    EXPECT_NE(ReadFileBytes(ofA), bytesOfB);

    a.AutoSaveCount = b.AutoSaveCount = 1;
    notifier_.Answer(mbNo);
    RecoverAutoSavedDocuments(a, UserRegistry(), open_);
    EXPECT_FALSE(Exists(ofA));
    EXPECT_EQ(ReadFileBytes(ofB), bytesOfB);
    notifier_.Answer(mbYes);
    RecoverAutoSavedDocuments(b, UserRegistry(), open_);
    EXPECT_EQ(opened_, std::vector<std::string>{RecoveredFileName(Path("b/"), 1)});
    EXPECT_EQ(ReadFileBytes(opened_[0]), bytesOfB);
}

// The record names documents by number only: what lies under such a name where anybody else
// could have put it is not the user's document, is not offered, and is left alone.
TEST_F(Recovery, NothingOutsideTheUsersOwnFolderIsOffered) {
    const struct {
        const char* what;
        std::function<std::string(TUserSettings&)> place;  // returns the file left there
    } cases[] = {
        {"a file in the shared temporary folder",
         [this](TUserSettings& s) {
             s.TempFolder.clear();  // the program's own folder inside it
             return Path("CLTempFile#1.CAF");
         }},
        {"a file in a folder that others may write",
         [this](TUserSettings& s) {
             s.TempFolder = PrivateFolder("open");
             fs::permissions(Path("open"), fs::perms::all);
             return Path("open/CLTempFile#1.CAF");
         }},
        {"a link in the user's folder to a document elsewhere",
         [this](TUserSettings& s) {
             s.TempFolder = PrivateFolder("mine");
             WriteFileBytes(Path("elsewhere.CAF"), "someone else's");
             fs::create_symlink(Path("elsewhere.CAF"), Path("mine/CLTempFile#1.CAF"));
             return Path("elsewhere.CAF");
         }},
    };
    for (const MsgButton answer : {mbYes, mbNo}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (answer == mbYes ? ", yes" : ", no"));
            TUserSettings settings = GetUserSettings();
            const std::string left = c.place(settings);
            if (!Exists(left)) WriteFileBytes(left, "someone else's");
            settings.AutoSaveCount = 1;
            notifier_.Clear();
            notifier_.Answer(answer);
            RecoverAutoSavedDocuments(settings, UserRegistry(), open_);
            EXPECT_TRUE(notifier_.Messages(MsgKind::Confirmation).empty());
            EXPECT_TRUE(opened_.empty());
            EXPECT_EQ(ReadFileBytes(left), "someone else's");
            EXPECT_EQ(settings.AutoSaveCount, 0);
            fs::remove_all(Path("open"));
            fs::remove_all(Path("mine"));
            fs::remove(left);
        }
    }
}

// A run whose usual temporary folder was taken autosaved into a fresh folder of its own (earlier
// versions straight into it, this one into the copy's folder inside it); the next start, which
// gets another fresh folder, finds the documents there. No leaves the earlier folder empty, and
// it goes.
TEST_F(Recovery, AnEarlierRunsFreshFolderIsSearched) {
    const std::string copy = "0123456789abcdef";
    const auto copyFolderIn = [&](const std::string& fresh) {
        fs::create_directory(fresh + copy);
        fs::permissions(fresh + copy, fs::perms::owner_all);
        return fresh + copy + "/";
    };
    for (const bool inCopyFolder : {false, true})
    for (const MsgButton answer : {mbYes, mbNo}) {
        SCOPED_TRACE(std::string(answer == mbYes ? "yes" : "no") + (inCopyFolder ? ", the copy's folder" : ""));
        const std::string earlierRun = FreshFolder();
        const std::string nextRun = FreshFolder();
        const std::string earlier = inCopyFolder ? copyFolderIn(earlierRun) : earlierRun;
        const std::string next = inCopyFolder ? copyFolderIn(nextRun) : nextRun;
        ASSERT_NE(earlier, next);
        CrashWithTwoAutosavedDocuments(earlier, next);
        ASSERT_EQ(GetUserSettings().AutoSaveFolder, earlier);
        const std::string second = ReadFileBytes(earlier + "CLTempFile#2.CAF");
        ASSERT_FALSE(second.empty());
        opened_.clear();
        notifier_.Clear();
        notifier_.Answer(answer);
        RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);
        EXPECT_EQ(notifier_.Messages(MsgKind::Confirmation).size(), 1u);
        EXPECT_FALSE(Exists(earlier + "CLTempFile#1.CAF"));
        EXPECT_FALSE(Exists(earlier + "CLTempFile#2.CAF"));
        if (answer == mbYes) {
            EXPECT_EQ(opened_, (std::vector<std::string>{RecoveredFileName(earlier, 1), RecoveredFileName(earlier, 2)}));
            EXPECT_EQ(ReadFileBytes(RecoveredFileName(earlier, 2)), second);
        } else {
            EXPECT_TRUE(opened_.empty());
            EXPECT_FALSE(Exists(earlier));
            EXPECT_FALSE(Exists(earlierRun));
        }
        EXPECT_TRUE(IsPrivateFolder(next));
        EXPECT_EQ(GetUserSettings().AutoSaveCount, 0);
    }
}

// The record names the folder, but only a fresh folder of the user's own in the temporary folder
// is searched: what stands elsewhere or under another's name is not offered, and is left alone.
TEST_F(Recovery, ARecordedFolderIsFollowedOnlyIntoTheUsersOwnFreshFolder) {
    const std::string uid = std::to_string(::geteuid());
    const struct {
        const char* what;
        std::function<std::string()> make;  // the recorded folder, holding "CLTempFile#1.CAF"
    } cases[] = {
        {"a fresh folder opened to others",
         [this] {
             const std::string folder = FreshFolder();
             fs::permissions(folder, fs::perms::all);
             return folder;
         }},
        {"a link under a fresh folder's name",
         [this, uid] {
             PrivateFolder("target");
             fs::create_directory_symlink(Path("target"), Path("quorvanta-" + uid + "-linked"));
             return Path("quorvanta-" + uid + "-linked/");
         }},
        {"a private folder under another name", [this] { return PrivateFolder("private"); }},
        {"a fresh folder's name outside the temporary folder",
         [this, uid] {
             fs::create_directory(Path("deeper"));
             fs::permissions(Path("deeper"), fs::perms::owner_all);
             return PrivateFolder("deeper/quorvanta-" + uid + "-a1b2c3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string recorded = c.make();
        WriteFileBytes(recorded + "CLTempFile#1.CAF", "someone's");
        TUserSettings settings = GetUserSettings();
        settings.TempFolder = FreshFolder();
        settings.AutoSaveCount = 1;
        settings.AutoSaveFolder = recorded;
        notifier_.Clear();
        notifier_.Answer(mbNo);
        RecoverAutoSavedDocuments(settings, UserRegistry(), open_);
        EXPECT_TRUE(notifier_.Messages(MsgKind::Confirmation).empty());
        EXPECT_EQ(ReadFileBytes(recorded + "CLTempFile#1.CAF"), "someone's");
        EXPECT_EQ(settings.AutoSaveCount, 0);
    }
    EXPECT_TRUE(opened_.empty());
}

// Earlier versions autosaved straight into the program's folder that every copy shares: their
// documents are found there when the record names that folder or, naming none, when the copy's
// own folder holds none of them. A record naming another copy's folder is not followed there.
TEST_F(Recovery, AnEarlierVersionsAutosaveInTheSharedFolderIsRecovered) {
    const std::string other = "fedcba9876543210";
    const struct {
        const char* what;
        std::function<std::string()> recorded;
        bool ownToo;  // the copy's own folder holds the document too
        bool sharedOffered;
    } cases[] = {
        {"a record naming the shared folder", [] { return TempFolder(); }, false, true},
        {"a record naming no folder", [] { return std::string(); }, false, true},
        {"a record naming no folder, the own folder holds it", [] { return std::string(); }, true, false},
        {"a record naming another copy's folder", [&] { return InstanceTempFolder(other); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TUserSettings settings = GetUserSettings();
        settings.TempFolder = InstanceTempFolder("0123456789abcdef");
        settings.AutoSaveCount = 1;
        settings.AutoSaveFolder = c.recorded();
        const std::string shared = TempFolder();
        ASSERT_NE(settings.TempFolder, shared);
        WriteFileBytes(shared + "CLTempFile#1.CAF", "earlier version's");
        WriteFileBytes(InstanceTempFolder(other) + "CLTempFile#1.CAF", "other copy's");
        if (c.ownToo) WriteFileBytes(settings.TempFolder + "CLTempFile#1.CAF", "own");
        opened_.clear();
        notifier_.Clear();
        notifier_.Answer(mbYes);
        RecoverAutoSavedDocuments(settings, UserRegistry(), open_);
        if (c.sharedOffered) {
            EXPECT_EQ(opened_, std::vector<std::string>{RecoveredFileName(shared, 1)});
            EXPECT_EQ(ReadFileBytes(RecoveredFileName(shared, 1)), "earlier version's");
        } else {
            EXPECT_EQ(ReadFileBytes(shared + "CLTempFile#1.CAF"), "earlier version's");
            if (c.ownToo) {
                EXPECT_EQ(opened_, std::vector<std::string>{RecoveredFileName(settings.TempFolder, 1)});
            } else {
                EXPECT_TRUE(opened_.empty());
                EXPECT_TRUE(notifier_.Messages(MsgKind::Confirmation).empty());
            }
        }
        EXPECT_EQ(ReadFileBytes(InstanceTempFolder(other) + "CLTempFile#1.CAF"), "other copy's");
        fs::remove_all(shared);
    }
}

// Beside the user's own autosaved documents, a link under the name of another number is passed
// over: the rest are restored.
TEST_F(Recovery, ALinkAmongTheAutosavedDocumentsIsPassedOver) {
    CrashWithTwoAutosavedDocuments();
    WriteFileBytes(Path("elsewhere.CAF"), "someone else's");
    fs::remove(AutoSaved(1));
    fs::create_symlink(Path("elsewhere.CAF"), AutoSaved(1));
    notifier_.Answer(mbYes);
    RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), open_);
    EXPECT_EQ(opened_, std::vector<std::string>{RecoveredFileName(config_.Folder(), 2)});
    EXPECT_FALSE(Exists(RecoveredFileName(config_.Folder(), 1)));
    EXPECT_EQ(ReadFileBytes(Path("elsewhere.CAF")), "someone else's");
}

class UnhandledError : public DocumentTest {};

TEST_F(UnhandledError, WithoutADocumentOnlyTheMessageIsShown) {
    const UnhandledErrorOutcome outcome = ReportUnhandledError(std::runtime_error("List index out of bounds"), "", nullptr);
    EXPECT_FALSE(outcome.EndApplication);
    const auto errors = notifier_.Messages(MsgKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Velkor Quorvanta detected an error.\rList index out of bounds");
    EXPECT_EQ(errors[0].buttons, mbOK);
}

TEST_F(UnhandledError, TheActiveDocumentIsSavedAsADefectCopyAndTheBoxNamesIt) {
    auto c = NewDocument();
    c->Doc().Scans[0] = MakeScan("/data/quartz.RD", 10, 0.02f, 50);
    c->Doc().Modified = true;
    const UnhandledErrorOutcome outcome = ReportUnhandledError(std::runtime_error("Division by zero"), "actSearchPeaks", c.get());
    const std::string copy = config_.Path("quartz_Defect.CAF");
    EXPECT_EQ(outcome.DefectFileName, copy);
    EXPECT_TRUE(Exists(copy));
    EXPECT_EQ(c->Doc().FileInfo.PROCESSLOG.back().rfind("Division by zero;Sender = actSearchPeaks;", 0), 0u);
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Velkor Quorvanta detected an error.\rDivision by zero\rSender: actSearchPeaks\r"
                                       "Your document was renamed and saved as: " + copy + "\r"
                                       "1. Press OK and try to continue which is often possible.\r"
                                       "   Then save under the original name.\r-  If this does not work  -\r"
                                       "2. Close Velkor Quorvanta and re-start the application.\r"
                                       "   Use the *_Defect.CAF to report the error."});
}

TEST_F(UnhandledError, ACopyThatCannotBeWrittenIsReportedAsSuch) {
    auto c = NewDocument();
    c->Doc().Scans[0] = MakeScan("/data/quartz.RD", 10, 0.02f, 50);
    GetUserSettings().TempFolder = config_.Path("missing/folder/");
    const UnhandledErrorOutcome outcome = ReportUnhandledError(std::runtime_error("Boom"), "", c.get());
    EXPECT_TRUE(outcome.DefectFileName.empty());
    ASSERT_FALSE(notifier_.MessageTexts().empty());
    EXPECT_EQ(notifier_.MessageTexts().back(), "Velkor Quorvanta detected an error.\rBoom\rFailed to save document data.");
}

TEST_F(UnhandledError, SearchMatchFailures) {
    // Any operation but the creation of the engine: source and message, and the program goes on.
    ReportUnhandledError(ESearchMatch("Search failed", 5, "Engine", 7), "", nullptr);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Velkor Quorvanta detected an error.\rEngine;Search failed"});

    // The engine cannot be created: the message, the defect copy, and the program ends.
    notifier_.Clear();
    auto c = NewDocument();
    c->Doc().Scans[0] = MakeScan("/data/quartz.RD", 10, 0.02f, 50);
    const UnhandledErrorOutcome outcome = ReportUnhandledError(ESearchMatch("No engine", 2, "Engine", 1), "", c.get());
    EXPECT_TRUE(outcome.EndApplication);
    EXPECT_FALSE(outcome.DefectFileName.empty());
    const auto texts = notifier_.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Velkor Quorvanta detected an error.\rNo engine");
    EXPECT_EQ(texts[1].rfind("Velkor Quorvanta detected an error.\r\rYour document was renamed", 0), 0u);
}

TEST(ProgramSettings, AngleDisplayCaptionsAndAutoSaveInterval) {
    EXPECT_EQ(AngleDisplayCaption(1), std::optional<std::string>("Pos. [\xBATh.]"));
    EXPECT_EQ(AngleDisplayCaption(2), std::optional<std::string>("Pos. [\xB0" "2Th.]"));
    EXPECT_EQ(AngleDisplayCaption(5), std::optional<std::string>("d-spacing [\xC5]"));
    EXPECT_EQ(AngleDisplayCaption(0), std::nullopt);
    EXPECT_EQ(AngleDisplayCaption(6), std::nullopt);

    EXPECT_EQ(AutoSaveInterval(true, 10), 600000);
    EXPECT_EQ(AutoSaveInterval(false, 10), 0);
    // A time of 0 minutes would save without pause: the timer stays off.
    EXPECT_EQ(AutoSaveInterval(true, 0), 0);
    EXPECT_EQ(AutoSaveInterval(true, 100000), INT_MAX);
}

}  // namespace
}  // namespace qv::test
