#include "document/CommandLine.h"
#include "document/ScanListCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/FileOpener.h"
#include "document/PaneLayoutStream.h"
#include "document/ScanTransfer.h"
#include "document/ShellRules.h"
#include "params/UserBatch.h"
#include "refdb/PatternListUtils.h"

namespace qv {
namespace {

// An item of the line that names a document file: an absolute file name starts with "/" too, and
// only "/" with one letter or "?", alone or followed by "=", is a switch.
bool IsDocumentItem(const std::string& Item) {
    return !Item.empty() && (Item[0] != '/' || !IsCommandLineSwitch(Item));
}

char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool ContainsNoCase(const std::string& Text, char Letter) {
    const char upper = UpperLetter(Letter);
    return std::any_of(Text.begin(), Text.end(), [upper](char c) { return UpperLetter(c) == upper; });
}

// The hourglass for the whole run, also when an exception leaves it.
struct RunCursor {
    explicit RunCursor(CommandLineHost& host) : host_(host) { host_.SetWaitCursor(true); }
    ~RunCursor() { host_.SetWaitCursor(false); }
    CommandLineHost& host_;
};

// One validation box; the usage text closes every box. Quiet: the exit code instead, and the
// box's text, without the usage, in the information panel (written out where nobody looks at a
// screen), so that a script's log says what was refused.
void RefuseLine(CommandLineState& State, bool Quiet, int ExitCode, MsgKind Kind, const std::string& Text,
                const std::string& Usage) {
    if (Quiet) {
        State.ExitCode = ExitCode;
        GetNotifier().ShowInfo(Text);
        return;
    }
    Message box;
    box.kind = Kind;
    box.text = Text + kCR + kCR + Usage;
    GetNotifier().Ask(box);
}

// Validates the actions in their order; false at the first failure.
bool Validate(CommandLineState& State, CommandLineHost& Host, CommandLineSource Source,
              const std::string& ProgramFileName, const std::string& Usage) {
    const bool quiet = IsQuietMode(State.CmdLineActions);
    bool documentSeen = false;
    const auto missingFile = [&](const std::string& name) {
        RefuseLine(State, quiet, kExitFileMissing, MsgKind::Error,
                   ResText(Res::CmdFile) + ": " + name + " " + ResText(Res::CmdDoesNotExist), Usage);
    };
    for (const TCmdLineAction& action : State.CmdLineActions) {
        switch (action.Action) {
        case '?': {
            // The usage is what was asked for: it is shown (written out when nobody can see a box,
            // as on a quiet line) and the program ends with the usage code, quiet or not.
            Message box;
            box.kind = MsgKind::Information;
            box.text = ResText(Res::CmdHelp) + ": " + ProgramFileName + kCR + kCR + Usage;
            GetNotifier().Ask(box);
            // A line handed to the running program leaves it running, and its code to its own start.
            if (quiet || Source == CommandLineSource::Program) State.ExitCode = kExitUsage;
            return false;
        }
        case 'B':
            if (!Host.UserBatchExists(action.Parameter)) {
                RefuseLine(State, quiet, kExitBatchMissing, MsgKind::Error,
                           ResText(Res::CmdBatch) + ": " + action.Parameter + " " + ResText(Res::CmdDoesNotExist),
                           Usage);
                return false;
            }
            break;
        case 'D':
            if (documentSeen) {
                // Quiet, the log names the document that was one too many.
                RefuseLine(State, quiet, kExitDuplicateDocument, MsgKind::Error,
                           quiet ? ResText(Res::CmdDuplicateDocuments) + ": " + action.Parameter
                                 : ResText(Res::CmdDuplicateDocuments),
                           Usage);
                return false;
            }
            documentSeen = true;
            if (!Host.FileExists(action.Parameter)) {
                missingFile(action.Parameter);
                return false;
            }
            break;
        case 'I':
            if (!Host.FileExists(action.Parameter)) {
                missingFile(action.Parameter);
                return false;
            }
            if (UpperExtensionOf(action.Parameter) == ".CAF") {
                RefuseLine(State, quiet, kExitInsertDocument, MsgKind::Error,
                           ResText(Res::CmdCannotInsert) + action.Parameter + ResText(Res::CmdIntoADocument), Usage);
                return false;
            }
            break;
        case 'Q':
            break;
        case 'R':
            if (Source == CommandLineSource::Program) {
                Host.ClearDockLayout();
                break;
            }
            [[fallthrough]];
        default:
            throw Exception(std::string(Source == CommandLineSource::Program
                                            ? "FMain - ProcessCommandLineOptions: "
                                            : "FMain - ProcessReceivedCmdLineOptions: ") +
                            ResText(Res::CmdUnknownSwitch) + ": " + action.Action);
        }
    }
    return true;
}

// Step 7: the actions run, the stages separated by the pending messages. True when the line
// ended the program.
bool Execute(CommandLineState& State, CommandLineHost& Host, bool MayEnd) {
    std::vector<TCmdLineAction>& actions = State.CmdLineActions;
    const auto q = std::find_if(actions.begin(), actions.end(), [](const TCmdLineAction& a) { return a.Action == 'Q'; });
    if (q != actions.end()) {
        q->Action = 'X';
        Host.MinimiseMainWindow();
        State.QuietMode = true;
    }
    Host.ProcessPendingMessages();
    const auto d = std::find_if(actions.begin(), actions.end(), [](const TCmdLineAction& a) { return a.Action == 'D'; });
    if (d != actions.end()) Host.OpenDocument(d->Parameter);
    Host.ProcessPendingMessages();
    bool newDocumentMade = false;
    bool insertFailed = false;
    bool insertTaken = false;
    for (const TCmdLineAction& action : actions) {
        if (action.Action != 'I') continue;
        if (d == actions.end() && !newDocumentMade) {
            Host.CreateNewDocument();
            newDocumentMade = true;
        }
        if (!Host.DocumentWindowActive()) continue;
        if (Host.InsertOrOpenFile(action.Parameter)) insertTaken = true;
        else insertFailed = true;
    }
    Host.ProcessPendingMessages();
    // The document made for the inserts holds nothing when none of them was taken: like a
    // document that could not be read, it is no document to run a batch on (the refusals of the
    // files have said why; its steps would only fail one by one for want of a scan).
    const bool nothingToRunOn = newDocumentMade && !insertTaken;
    bool batchFailed = false;
    for (const TCmdLineAction& action : actions) {
        if (action.Action != 'B') continue;
        // A batch with no document to run on (the document could not be read) has done nothing.
        if (nothingToRunOn || !Host.DocumentWindowActive() || !Host.ExecuteUserBatch(action.Parameter))
            batchFailed = true;
        Host.ProcessPendingMessages();
    }
    const bool quiet = std::any_of(actions.begin(), actions.end(), [](const TCmdLineAction& a) { return a.Action == 'X'; });
    // A script learns that a file was not inserted or that its batch failed: the quiet run ends
    // with a code of its own (the batch's when both failed, as the batch ran on what was taken).
    if (quiet && insertFailed) State.ExitCode = kExitInsertFailed;
    if (quiet && batchFailed) State.ExitCode = kExitBatchFailed;
    if (quiet && MayEnd) {
        Host.ClearModifiedFlags();
        Host.EndProgram(State.ExitCode);
        return true;
    }
    return false;
}

// Whether the program's own arguments hold a quiet switch ("/Q", any case).
bool HasQuietSwitch(const std::vector<std::string>& Items) {
    return std::any_of(Items.begin(), Items.end(),
                       [](const std::string& i) { return i.size() == 2 && i[0] == '/' && (i[1] == 'Q' || i[1] == 'q'); });
}

// The first document file an item of the line names that does not exist (empty: none).
std::string MissingDocumentFile(const std::vector<std::string>& Items, const CommandLineHost& Host,
                                const std::string& Folder) {
    for (const std::string& item : Items) {
        if (!IsDocumentItem(item)) continue;
        const std::string file = ResolveForwardedArgument(item, Folder);
        if (!Host.FileExists(file)) return file;
    }
    return {};
}

void Run(CommandLineState& State, CommandLineHost& Host, CommandLineSource Source,
         const std::vector<std::string>& Items, const std::string& Folder, bool LinesWaiting,
         const std::string& ProgramFileName) {
    RunCursor cursor(Host);
    const std::string usage = CommandLineUsage(ProgramFileName);
    const bool forwarded = Source == CommandLineSource::Forwarded;
    const bool dropQuiet = forwarded && !IsQuietMode(State.CmdLineActions) && Host.DocumentWindowActive();
    State.ExitCode = 0;
    // A script's quiet line says why it is refused where the script reads, also when the line
    // does not parse and on a desktop, where a window would vanish with the program.
    if (!forwarded && HasQuietSwitch(Items)) Host.AnswerQuietly();
    bool ok = ParseCommandLine(Items, Source, Host, State.CmdLineActions, Folder);
    if (!ok && !forwarded && HasQuietSwitch(Items)) {
        // A script's quiet line that does not parse (a document that does not exist, an item
        // that is no switch) has nobody to answer a box: it ends with a code of its own, the
        // message, with the file that does not exist, goes to the information panel (written
        // out where there is no screen).
        const std::string missing = MissingDocumentFile(Items, Host, Folder);
        State.ExitCode = missing.empty() ? kExitNotCorrect : kExitFileMissing;
        std::string text = ResText(Res::CmdParameterNotCorrect);
        if (!missing.empty())
            text += kCR + ResText(Res::CmdFile) + ": " + missing + " " + ResText(Res::CmdDoesNotExist);
        GetNotifier().ShowInfo(text);
    } else if (!ok) {
        Message box;
        box.kind = MsgKind::Warning;
        box.text = ResText(Res::CmdParameterNotCorrect) + kCR + kCR + usage;
        GetNotifier().Ask(box);
    } else {
        if (dropQuiet) RemoveQuietSwitches(State.CmdLineActions);
        ok = Validate(State, Host, Source, ProgramFileName, usage);
    }
    if (ok) {
        Execute(State, Host, !forwarded || !LinesWaiting);
        return;
    }
    // A failed line of the program's own start ends it. A line handed over by a second start
    // leaves the running program to its user (a mistyped name must not close the documents at
    // work); only a quiet line that kept its switch, a script's on a program without documents,
    // ends it as its own start would, once no other line waits.
    const bool quietForwarded = forwarded && !dropQuiet && HasQuietSwitch(Items);
    if (!forwarded || (quietForwarded && !LinesWaiting)) Host.EndProgram(State.ExitCode);
}

}  // namespace

bool CommandLineHost::FileExists(const std::string& FileName) const {
    std::error_code ec;
    return !FileName.empty() && std::filesystem::is_regular_file(FileName, ec);
}

bool UserBatchStored(const SettingsStore& Store, const std::string& BatchName) {
    auto batches = TColPSUserBatch::Create(Store);
    return batches->SelectParameterSet(BatchName);
}

void ClearPaneLayout(TUserSettings& Settings, SettingsStore& Store) {
    ClearDockLayout(Store);
    // The user settings hold the layout read at start and would write it back at the end.
    const SettingsStore empty;
    for (const UserSettingKey& key : UserSettingKeys())
        if (key.Section == kDockableWindowsSection) key.Read(Settings, empty);
}

std::string CommandLineUsage(const std::string& ProgramFileName) {
    const std::string file = ResText(Res::CmdFileName);
    const std::string batches = ResText(Res::CmdUserBatches);
    std::string u;
    u += ResText(Res::CmdUsage) + ": " + ProgramFileName + " [<" + file + ">] [/" + "?" + "] [/" + "Q" + "] [/" + "R" +
         "] " + kCR;
    u += std::string("[/") + "B" + "=<" + batches + ">] " + "[/" + "I" + "=<" + file + ">]" + kCR + kCR;
    u += '\t' + ResText(Res::CmdOpenAsDocument) + kCR;
    u += std::string("/") + "?" + '\t' + ResText(Res::CmdLineHelp) + kCR;
    u += std::string("/") + "Q" + '\t' + ResText(Res::CmdRunMinimized) + kCR;
    u += std::string("/") + "R" + '\t' + ResText(Res::CmdResetPaneLayout) + kCR;
    u += std::string("/") + "B" + '\t' + ResText(Res::CmdExecuteUserBatch) + kCR;
    u += std::string("/") + "I" + '\t' + ResText(Res::CmdInsertIntoDocument);
    return u;
}

bool ParseCommandLine(const std::vector<std::string>& Arguments, CommandLineSource Source,
                      const CommandLineHost& Host, std::vector<TCmdLineAction>& Actions, const std::string& Folder) {
    Actions.clear();
    const bool forwarded = Source == CommandLineSource::Forwarded;
    const auto fail = [&Actions] {
        Actions.clear();
        return false;
    };
    for (const std::string& item : Arguments) {
        if (IsDocumentItem(item)) {
            const std::string file = ResolveForwardedArgument(item, Folder);
            if (!Host.FileExists(file)) return fail();
            Actions.push_back({'D', file});
        } else if (item.size() <= 1) {
            return fail();
        } else if (item.size() == 2 &&
                   (item.find('?') != std::string::npos || ContainsNoCase(item, 'Q') ||
                    (!forwarded && ContainsNoCase(item, 'R')))) {
            Actions.push_back({UpperLetter(item[1]), {}});
        } else if (item.size() >= 4 && item.find('=') == 2 && (ContainsNoCase(item, 'I') || ContainsNoCase(item, 'B'))) {
            TCmdLineAction action{UpperLetter(item[1]), item.substr(3)};
            // A file to insert is found where the start was working.
            if (action.Action == 'I' && !Folder.empty() && !std::filesystem::path(action.Parameter).is_absolute())
                action.Parameter = (std::filesystem::path(Folder) / action.Parameter).string();
            Actions.push_back(std::move(action));
        } else {
            return fail();
        }
    }
    return true;
}

bool IsQuietMode(const std::vector<TCmdLineAction>& Actions) {
    return std::any_of(Actions.begin(), Actions.end(), [](const TCmdLineAction& a) { return a.Action == 'Q'; });
}

void RemoveQuietSwitches(std::vector<TCmdLineAction>& Actions) {
    std::erase_if(Actions, [](const TCmdLineAction& a) { return a.Action == 'Q'; });
}

void ProcessCommandLineOptions(CommandLineState& State, CommandLineHost& Host,
                               const std::vector<std::string>& Arguments, const std::string& ProgramFileName,
                               const std::string& Folder) {
    Run(State, Host, CommandLineSource::Program, Arguments, Folder, false, ProgramFileName);
}

void ProcessReceivedCmdLineOptions(CommandLineState& State, CommandLineHost& Host, const std::string& Text,
                                   const std::string& Folder, bool LinesWaiting,
                                   const std::string& ProgramFileName) {
    // The ";" after the last argument closes it and makes no item of its own. A file name that
    // holds ";" itself was cut apart by the joining: its pieces are put together again.
    const auto namesFile = [&](const std::string& Argument) {
        if (IsDocumentItem(Argument)) return Host.FileExists(ResolveForwardedArgument(Argument, Folder));
        if (Argument.size() > 3 && Argument[0] == '/' && UpperLetter(Argument[1]) == 'I' && Argument[2] == '=') {
            const std::string file = Argument.substr(3);
            return Host.FileExists(Folder.empty() || std::filesystem::path(file).is_absolute()
                                       ? file
                                       : (std::filesystem::path(Folder) / file).string());
        }
        return false;
    };
    Run(State, Host, CommandLineSource::Forwarded, RejoinFileArguments(SplitForwardedText(Text), namesFile), Folder,
        LinesWaiting, ProgramFileName);
}

bool InsertOrOpenFile(FileOpener& Opener, DocumentController& Window, const std::string& FileName) {
    return Window.ScanList().InsertOrOpenFile(Opener, FileName);
}

}  // namespace qv
