#include <filesystem>
#include <set>

#include "../common/ExpectRaises.h"
#include "core/UserSettings.h"
#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "DocumentFixture.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"
#include "document/CommandLine.h"
#include "document/FileOpener.h"
#include "params/UserBatch.h"

namespace qv::test {
namespace {

// Records what the command line asks of the main window, in order.
class CommandLineFakeHost : public CommandLineHost {
public:
    bool FileExists(const std::string& FileName) const override { return files.count(FileName) > 0; }
    bool UserBatchExists(const std::string& BatchName) const override { return batches.count(BatchName) > 0; }
    void ClearDockLayout() override { calls.push_back("reset layout"); }
    void SetWaitCursor(bool On) override { waitDepth += On ? 1 : -1; }
    bool DocumentWindowActive() const override { return windows > 0; }
    void MinimiseMainWindow() override { calls.push_back("minimise"); }
    void ProcessPendingMessages() override {}
    void OpenDocument(const std::string& FileName) override {
        calls.push_back("open " + FileName);
        if (!unreadable.contains(FileName)) ++windows;
    }
    void CreateNewDocument() override {
        calls.push_back("new");
        ++windows;
    }
    bool InsertOrOpenFile(const std::string& FileName) override {
        calls.push_back("insert " + FileName);
        return !refused.contains(FileName);
    }
    bool ExecuteUserBatch(const std::string& BatchName) override {
        calls.push_back("batch " + BatchName);
        return !failingBatches.contains(BatchName);
    }
    void ClearModifiedFlags() override { calls.push_back("clear modified"); }
    void EndProgram(int ExitCode) override { calls.push_back("end " + std::to_string(ExitCode)); }

    std::set<std::string> files{"a.rd", "b.rd", "c.xy", "doc.caf", "/data/abs.rd", "/w/a.rd"};
    std::set<std::string> batches{"Demo", "Broken"};
    std::set<std::string> failingBatches{"Broken"};
    std::set<std::string> unreadable;  // exist, but open into no document
    std::set<std::string> refused;     // exist, but the document does not take them
    int windows = 0;
    int waitDepth = 0;
    std::vector<std::string> calls;
};

class CommandLine : public ::testing::Test {
protected:
    void Run(const std::vector<std::string>& arguments) {
        ProcessCommandLineOptions(state_, host_, arguments, "quorvanta");
    }
    void Forward(const std::string& text, bool waiting = false) {
        ProcessReceivedCmdLineOptions(state_, host_, text, {}, waiting, "quorvanta");
    }

    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    CommandLineFakeHost host_;
    CommandLineState state_;
};

using Calls = std::vector<std::string>;

TEST_F(CommandLine, UsageTextIsExact) {
    EXPECT_EQ(CommandLineUsage("quorvanta"),
              "Usage: quorvanta [<File name>] [/?] [/Q] [/R] \r[/B=<User Batches>] [/I=<File name>]\r\r"
              "\tOpen <File Name> as document\r/?\tCommand line help\r/Q\tRun minimized and Exit program\r"
              "/R\tReset the layout of the document panes (when the program starts)\r"
              "/B\tExecute User Batch\r/I\tInsert <File Name> into document");
}

TEST_F(CommandLine, ParseClassifiesEachArgument) {
    struct Case {
        std::vector<std::string> args;
        CommandLineSource source;
        bool ok;
        std::string actions;  // letter and text of each action, separated by "|"
    };
    const auto P = CommandLineSource::Program;
    const auto F = CommandLineSource::Forwarded;
    const std::vector<Case> cases = {
        {{"a.rd", "/q", "/i=b.rd", "/b=Demo"}, P, true, "Da.rd|Q|Ib.rd|BDemo"},
        {{"/?", "/R"}, P, true, "?|R"},
        {{"/r"}, F, false, ""},  // /R only from the program's own arguments
        {{"/data/abs.rd"}, P, true, "D/data/abs.rd"},  // an absolute name is a file
        {{"missing.rd"}, P, false, ""},
        {{"/Q", ""}, P, false, ""},
        {{"/"}, P, false, ""},
        {{"/X"}, P, false, ""},
        {{"/I="}, P, false, ""},  // too short for a value
        {{"/Q=x"}, P, false, ""},  // neither I nor B in it
        {{"/X=BATCH"}, P, true, "XBATCH"},  // passes the parse, refused when run
        {{"/I:b.rd"}, P, false, ""},
    };
    for (const Case& c : cases) {
        std::vector<TCmdLineAction> actions{{'Z', "old"}};
        EXPECT_EQ(ParseCommandLine(c.args, c.source, host_, actions), c.ok) << c.args.front();
        std::string text;
        for (const TCmdLineAction& a : actions) text += (text.empty() ? "" : "|") + std::string(1, a.Action) + a.Parameter;
        EXPECT_EQ(text, c.actions) << c.args.front();
    }

    // Relative names are taken in the start's working folder; absolute ones and switches stay.
    std::vector<TCmdLineAction> actions;
    ASSERT_TRUE(ParseCommandLine({"a.rd", "/I=c.xy", "/i=/data/abs.rd", "/B=Demo"}, CommandLineSource::Program,
                                 host_, actions, "/w"));
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].Parameter, "/w/a.rd");
    EXPECT_EQ(actions[1].Parameter, "/w/c.xy");
    EXPECT_EQ(actions[2].Parameter, "/data/abs.rd");
    EXPECT_EQ(actions[3].Parameter, "Demo");
}

// No box waits for an answer; the information panel (a script's error output) names what was
// refused, without the usage.
TEST_F(CommandLine, QuietValidationFailuresSetTheirExitCodeWithoutABoxAndSayWhatWasRefused) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"/Q", "/I=missing.rd"}, 1001, "File: missing.rd does not exist."},
        {{"/Q", "a.rd", "b.rd"}, 1002, "Duplicate documents not allowed: b.rd"},
        {{"/Q", "/I=doc.caf"}, 1003, "Can not insert document doc.caf into a document."},
        {{"/Q", "/B=NoSuch"}, 1004, "Batch: NoSuch does not exist."},
    };
    for (const Case& c : cases) {
        host_.calls.clear();
        notifier_.Clear();
        Run(c.args);
        EXPECT_EQ(host_.calls, Calls{"end " + std::to_string(c.code)}) << c.code;
        EXPECT_EQ(state_.ExitCode, c.code);
        EXPECT_FALSE(state_.QuietMode);
        ASSERT_EQ(notifier_.Events().size(), 1u) << c.code;
        EXPECT_EQ(notifier_.Events()[0].kind, RecordingNotifier::Kind::Info) << c.code;
        EXPECT_EQ(notifier_.Events()[0].text, c.said);
    }
    EXPECT_EQ(host_.waitDepth, 0);
}

// A script's quiet line that does not parse has nobody to answer a box: it ends with a code (a
// document that does not exist: the missing-file code) and says why in the information panel. A
// forwarded line is answered in the running copy's window as before.
TEST_F(CommandLine, AQuietLineThatDoesNotParseEndsWithACodeAndShowsNoBox) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;  // after "Command line parameter not correct"
    };
    const std::string missing = "\rFile: missing.rd does not exist.";
    for (const Case& c : std::vector<Case>{{{"/Q", "missing.rd"}, kExitFileMissing, missing},
                                           {{"missing.rd", "/q", "/B=Demo"}, kExitFileMissing, missing},
                                           {{"a.rd", "missing.rd", "/Q"}, kExitFileMissing, missing},
                                           {{"/Q", "/Z"}, kExitNotCorrect, ""},
                                           {{"/q", "/I"}, kExitNotCorrect, ""}}) {
        notifier_.Clear();
        host_.calls.clear();
        Run(c.args);
        EXPECT_EQ(host_.calls, Calls{"end " + std::to_string(c.code)}) << c.code;
        EXPECT_EQ(state_.ExitCode, c.code);
        ASSERT_EQ(notifier_.Events().size(), 1u);
        EXPECT_EQ(notifier_.Events()[0].kind, RecordingNotifier::Kind::Info);
        EXPECT_EQ(notifier_.Events()[0].text, "Command line parameter not correct" + c.said);
    }
    notifier_.Clear();
    Forward("/Q;missing.rd;");
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.kind, MsgKind::Warning);
}

TEST_F(CommandLine, WithoutQuietEachFailureShowsItsBoxWithTheUsageAndEndsWithCodeZero) {
    const std::string usage = "\r\r" + CommandLineUsage("quorvanta");
    struct Case {
        std::vector<std::string> args;
        MsgKind kind;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"/i=missing.rd"}, MsgKind::Error, "File: missing.rd does not exist."},
        {{"a.rd", "b.rd"}, MsgKind::Error, "Duplicate documents not allowed"},
        {{"/I=doc.caf"}, MsgKind::Error, "Can not insert document doc.caf into a document."},
        {{"/B=NoSuch"}, MsgKind::Error, "Batch: NoSuch does not exist."},
        {{"missing.rd"}, MsgKind::Warning, "Command line parameter not correct"},
    };
    for (const Case& c : cases) {
        notifier_.Clear();
        host_.calls.clear();
        Run(c.args);
        ASSERT_EQ(notifier_.Events().size(), 1u) << c.text;
        EXPECT_EQ(notifier_.Events()[0].message.kind, c.kind);
        EXPECT_EQ(notifier_.Events()[0].message.text, c.text + usage);
        EXPECT_EQ(host_.calls, Calls{"end 0"}) << c.text;
    }
}

// Asking for the usage shows it, quiet or not (a quiet line writes it out), and the program ends
// with the usage code either way; a line handed to the running program leaves it running.
TEST_F(CommandLine, TheUsageIsShownAndEndsWithItsCodeWithAndWithoutQuiet) {
    const std::string text = "Command line help: quorvanta\r\r" + CommandLineUsage("quorvanta");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/?"}, {"/?", "/Q"}, {"/q", "/?"}}) {
        notifier_.Clear();
        host_.calls.clear();
        Run(args);
        ASSERT_EQ(notifier_.Events().size(), 1u) << args.size();
        EXPECT_EQ(notifier_.Events()[0].message.kind, MsgKind::Information);
        EXPECT_EQ(notifier_.Events()[0].message.text, text);
        EXPECT_EQ(host_.calls, Calls{"end 1005"}) << args.size();
    }
    notifier_.Clear();
    host_.calls.clear();
    Forward("/?;");
    EXPECT_EQ(notifier_.Events().size(), 1u);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(state_.ExitCode, 0);
}

TEST_F(CommandLine, AValidLineRunsDocumentInsertsAndBatchesInOrder) {
    Run({"/b=Demo", "/I=b.rd", "a.rd", "/I=c.xy", "/R"});
    EXPECT_EQ(host_.calls, (Calls{"reset layout", "open a.rd", "insert b.rd", "insert c.xy", "batch Demo"}));
    EXPECT_TRUE(notifier_.Empty());

    // Inserts without a document make one new document, once.
    host_ = CommandLineFakeHost{};
    Run({"/I=b.rd", "/I=c.xy"});
    EXPECT_EQ(host_.calls, (Calls{"new", "insert b.rd", "insert c.xy"}));
}

TEST_F(CommandLine, TheHeadlessJobClearsTheModifiedFlagsAndEndsWithZero) {
    Run({"/Q", "a.rd", "/B=Demo"});
    EXPECT_EQ(host_.calls, (Calls{"minimise", "open a.rd", "batch Demo", "clear modified", "end 0"}));
    EXPECT_TRUE(state_.QuietMode);
    EXPECT_EQ(state_.CmdLineActions.front().Action, 'X');
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(CommandLine, AQuietRunWhoseBatchFailedEndsWithTheBatchFailureCode) {
    // Every batch runs; the failure of one decides the code of the quiet run.
    Run({"/Q", "a.rd", "/B=Broken", "/B=Demo"});
    EXPECT_EQ(host_.calls, (Calls{"minimise", "open a.rd", "batch Broken", "batch Demo", "clear modified", "end 1006"}));
    EXPECT_EQ(state_.ExitCode, kExitBatchFailed);
    // Without /Q the program goes on running: no code, no end.
    host_ = CommandLineFakeHost{};
    Run({"a.rd", "/B=Broken"});
    EXPECT_EQ(host_.calls, (Calls{"open a.rd", "batch Broken"}));
    EXPECT_EQ(state_.ExitCode, 0);
}

TEST_F(CommandLine, AQuietRunWhoseInsertWasRefusedEndsWithTheInsertFailureCode) {
    struct Case {
        std::vector<std::string> args;
        Calls calls;
        int code;
    };
    host_.refused = {"b.rd"};
    for (const Case& c : std::vector<Case>{
             // The later inserts still run; the refusal decides the code.
             {{"/Q", "a.rd", "/I=b.rd", "/I=c.xy"},
              {"minimise", "open a.rd", "insert b.rd", "insert c.xy", "clear modified", "end 1008"},
              kExitInsertFailed},
             // Into a new document too.
             {{"/q", "/I=b.rd"}, {"minimise", "new", "insert b.rd", "clear modified", "end 1008"}, kExitInsertFailed},
             // A failed batch after it gives the batch's code.
             {{"/Q", "a.rd", "/I=b.rd", "/B=Broken"},
              {"minimise", "open a.rd", "insert b.rd", "batch Broken", "clear modified", "end 1006"},
              kExitBatchFailed},
             // Without /Q the program goes on running: no code, no end.
             {{"a.rd", "/I=b.rd"}, {"open a.rd", "insert b.rd"}, 0}}) {
        host_.calls.clear();
        host_.windows = 0;
        Run(c.args);
        EXPECT_EQ(host_.calls, c.calls) << c.args.back();
        EXPECT_EQ(state_.ExitCode, c.code) << c.args.back();
    }
}

TEST_F(CommandLine, AQuietBatchWithoutADocumentToRunOnFails) {
    // The named file exists but does not open (not a scan): the batch cannot run, and a script
    // must not be told that it did.
    host_.unreadable = {"a.rd"};
    Run({"/Q", "a.rd", "/B=Demo"});
    EXPECT_EQ(host_.calls, (Calls{"minimise", "open a.rd", "clear modified", "end 1006"}));
    EXPECT_EQ(state_.ExitCode, kExitBatchFailed);
    // A quiet line without a batch has nothing that failed: it ends with 0.
    host_ = CommandLineFakeHost{};
    host_.unreadable = {"a.rd"};
    Run({"/Q", "a.rd"});
    EXPECT_EQ(host_.calls, (Calls{"minimise", "open a.rd", "clear modified", "end 0"}));
}

TEST_F(CommandLine, AnUnknownSwitchRaisesAndRunsNothing) {
    ExpectRaises([&] { Run({"a.rd", "/X=BATCH"}); },
                            "FMain - ProcessCommandLineOptions: Unknown switch: X");
    ExpectRaises([&] { Forward("/X=BATCH;"); },
                            "FMain - ProcessReceivedCmdLineOptions: Unknown switch: X");
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(host_.waitDepth, 0);  // the hourglass went in every case
}

TEST_F(CommandLine, ForwardedLines) {
    // A forwarded /Q while a document is open is dropped: nothing minimised, nothing ends.
    host_.windows = 1;
    Forward("b.rd;/q;");
    EXPECT_EQ(host_.calls, Calls{"open b.rd"});
    EXPECT_FALSE(state_.QuietMode);

    // Without a document it stays, and ends the program once no other line waits.
    host_ = CommandLineFakeHost{};
    Forward("a.rd;/Q;", true);
    EXPECT_EQ(host_.calls, (Calls{"minimise", "open a.rd"}));
    host_ = CommandLineFakeHost{};
    Forward("a.rd;/Q;", false);
    EXPECT_EQ(host_.calls.back(), "end 0");

    // A failing line leaves the running program to its user, with or without a document open
    // and whether or not other lines wait; /R is not correct here.
    for (const int windows : {0, 1})
        for (const char* line : {"/R;", "missing.rd;", "/?;", "/B=NoSuch;", "a.rd;b.rd;"})
            for (const bool waiting : {false, true}) {
                host_ = CommandLineFakeHost{};
                host_.windows = windows;
                Forward(line, waiting);
                EXPECT_TRUE(host_.calls.empty()) << line << " " << windows << " " << waiting;
            }
    // A script's quiet line on a program without documents ends it with its code once no other
    // line waits; with a document open its /Q is dropped and nothing ends.
    host_ = CommandLineFakeHost{};
    Forward("/Q;/B=NoSuch;", true);
    EXPECT_TRUE(host_.calls.empty());
    Forward("/Q;/B=NoSuch;", false);
    EXPECT_EQ(host_.calls, Calls{"end 1004"});
    host_ = CommandLineFakeHost{};
    Forward("/Q;missing.rd;", false);
    EXPECT_EQ(host_.calls, Calls{"end 0"});
    host_ = CommandLineFakeHost{};
    host_.windows = 1;
    Forward("/Q;/B=NoSuch;", false);
    EXPECT_TRUE(host_.calls.empty());

    // With a document open the running instance goes on, whatever the failing line held: the
    // user's documents do not close because a second start named a file wrongly.
    for (const char* line : {"missing.rd;", "/R;", "a.rd;/B=NoSuchBatch;"}) {
        SCOPED_TRACE(line);
        host_ = CommandLineFakeHost{};
        host_.files = {"a.rd"};
        host_.windows = 1;
        notifier_.Clear();
        Forward(line, false);
        EXPECT_EQ(host_.calls, Calls{});
        EXPECT_FALSE(notifier_.Empty());  // the failure is still told
    }
}

// The forwarded text joins the arguments with ";": a file whose name holds ";" is put together
// again, to be opened or inserted as a first start with the same arguments would.
TEST_F(CommandLine, ForwardedFileNamesWithSemicolonsArriveWhole) {
    host_.files = {"/w/a;b.rd", "/w/x;y;z.rd", "/w/a", "b.rd"};
    const struct {
        const char* text;
        Calls calls;
    } cases[] = {
        {"/w/a;b.rd;", {"open /w/a;b.rd"}},
        {"/w/x;y;z.rd;/I=/w/a;b.rd;", {"open /w/x;y;z.rd", "insert /w/a;b.rd"}},
        // The longest name that exists wins over its first piece.
        {"/w/a;b.rd;/B=Demo;", {"open /w/a;b.rd", "batch Demo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host_.calls.clear();
        host_.windows = 0;
        Forward(c.text);
        EXPECT_EQ(host_.calls, c.calls);
    }
}

// /R: the pane layout leaves the store and the user settings, which would write it back at the end.
class ResetLayout : public DocumentTest {};

TEST_F(ResetLayout, ThePaneLayoutIsResetInTheStoreAndTheSettings) {
    TUserSettings& settings = GetUserSettings();
    struct Host : CommandLineFakeHost {
        explicit Host(TUserSettings& Settings) : settings(Settings) {}
        void ClearDockLayout() override { ClearPaneLayout(settings, UserRegistry()); }
        TUserSettings& settings;
    } host(settings);
    settings.LockPanes = false;
    settings.PaneLayouts[0].Width = 555;
    TUserSettings::Save(UserRegistry());
    ASSERT_TRUE(UserRegistry().SectionExists("Dockable windows"));
    CommandLineState state;
    ProcessCommandLineOptions(state, host, {"/R"}, "quorvanta");
    EXPECT_FALSE(UserRegistry().SectionExists("Dockable windows"));
    EXPECT_TRUE(settings.LockPanes);
    EXPECT_EQ(settings.PaneLayouts[0].Width, 100);
    EXPECT_TRUE(notifier_.Empty());
}

// The inserts of a command line, on real files: into an empty document the file opens in place;
// into one with scan data the working scan is appended.
class InsertOrOpen : public DocumentTest {
protected:
    struct InsertHost : OpenFileHost {
        DocumentController* active = nullptr;
        DocumentController* ActiveDocument() override { return active; }
        DocumentController* NewDocumentWindow() override { return nullptr; }
    };
    InsertHost host_;
    FileOpener opener_{host_, MainDatabaseReferences(), test::ProgramContext()};
};

TEST_F(InsertOrOpen, FirstInsertLoadsLaterOnesAppend) {
    auto c = NewDocument();
    host_.active = c.get();
    c->Doc().Lettering.Lines.resize(1);
    ASSERT_TRUE(InsertOrOpenFile(opener_, *c, SharedScan("CORUNDUM.RD")));
    EXPECT_TRUE(c->Doc().HasScanData());
    EXPECT_EQ(c->Doc().Scans.size(), 1u);
    EXPECT_EQ(c->Doc().Lettering.Lines.size(), 1u);  // the document's own labels stay
    const std::size_t logLines = c->Doc().FileInfo.PROCESSLOG.size();

    ASSERT_TRUE(InsertOrOpenFile(opener_, *c, SharedScan("CORUNDUM.RD")));
    EXPECT_EQ(c->Doc().Scans.size(), 2u);
    EXPECT_GT(c->Doc().FileInfo.PROCESSLOG.size(), logLines);

    // A file that cannot be read changes nothing.
    EXPECT_FALSE(InsertOrOpenFile(opener_, *c, Path("missing.rd")));
    EXPECT_EQ(c->Doc().Scans.size(), 2u);
}

}  // namespace
}  // namespace qv::test
