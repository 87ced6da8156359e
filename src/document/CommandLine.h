#pragma once
// The command line of the program: a document or scan file, files to insert and user batches to
// run, given as the program's own arguments (run once the main window is shown) or forwarded by
// a second start to the running copy. Here: the parse into actions, the usage text, the
// validation with its messages and exit codes, and the order in which the actions run. The main
// window implements CommandLineHost; tests fake it.
//
// Exit codes of a quiet line (/Q): 1001 a file to insert (or the document) does not exist,
// 1002 a second document is named, 1003 a ".CAF" document is named for insertion, 1004 the
// user batch does not exist, 1005 the usage was asked for (with or without /Q: the usage is
// shown either way), 1006 a user batch failed (a step raised an error or failed, or no document
// was open to run it on; a step that does not apply to the scan is no failure), 1007 the line
// does not parse or names an unknown switch, 1008 a file to insert was not taken (it could not
// be read, or the document refused its scan).
#include <string>
#include <vector>

#include "core/DocumentRecords.h"

namespace qv {

class DocumentController;
class FileOpener;
class TUserSettings;

inline constexpr int kExitFileMissing = 1001;
inline constexpr int kExitDuplicateDocument = 1002;
inline constexpr int kExitInsertDocument = 1003;
inline constexpr int kExitBatchMissing = 1004;
inline constexpr int kExitUsage = 1005;
inline constexpr int kExitBatchFailed = 1006;
inline constexpr int kExitNotCorrect = 1007;
inline constexpr int kExitInsertFailed = 1008;

enum class CommandLineSource { Program, Forwarded };

// The usage text for the program file ProgramFileName (without folder).
std::string CommandLineUsage(const std::string& ProgramFileName);

class SettingsStore;
class TUserSettings;

// Erases the pane layout kept in Store and puts the layout keys of Settings, which would write it
// back at the end, to their defaults.
void ClearPaneLayout(TUserSettings& Settings, SettingsStore& Store);
// Whether the user batches stored in Store hold one named BatchName (without regard to case).
bool UserBatchStored(const SettingsStore& Store, const std::string& BatchName);

// What the command line needs of the main window.
class CommandLineHost {
public:
    virtual ~CommandLineHost() = default;
    // Whether a file of that name exists (a folder is no file).
    virtual bool FileExists(const std::string& FileName) const;
    // Whether the stored user batches hold one of that name (UserBatchStored on the program's
    // store).
    virtual bool UserBatchExists(const std::string& BatchName) const = 0;
    // Erases the stored pane layout, also from the user settings, which would write it back
    // (ClearPaneLayout below, on the program's settings and store).
    virtual void ClearDockLayout() = 0;
    virtual void SetWaitCursor(bool On) { (void)On; }
    // A quiet line of the program's own start (a script) runs: nobody is there to answer or read a
    // window, so from now on every message, refusals first, goes to the error output and is
    // answered with its default button.
    virtual void AnswerQuietly() {}
    virtual bool DocumentWindowActive() const = 0;
    virtual void MinimiseMainWindow() {}
    virtual void ProcessPendingMessages() {}
    // Opens the file into a new document window.
    virtual void OpenDocument(const std::string& FileName) = 0;
    // Creates a new empty document window, which becomes the active one.
    virtual void CreateNewDocument() = 0;
    // The active document window inserts the file (InsertOrOpenFile below); false when the
    // document did not take it (the refusal has been shown).
    virtual bool InsertOrOpenFile(const std::string& FileName) = 0;
    // The active document window runs the stored user batch; returns when the batch has ended,
    // false when it failed (a step raised an error or failed; a step that did not apply to the
    // scan is no failure).
    virtual bool ExecuteUserBatch(const std::string& BatchName) = 0;
    // Clears the modified flag of every document window, so that none asks to be saved.
    virtual void ClearModifiedFlags() = 0;
    // Closes the main window (the document windows first) and ends the program with ExitCode.
    virtual void EndProgram(int ExitCode) = 0;
};

// The command-line state the main window keeps between runs.
struct CommandLineState {
    // The actions of the last command line; its Q actions decide, at the next forwarded line,
    // whether quiet switches stay in that line.
    std::vector<TCmdLineAction> CmdLineActions;
    // Set once a quiet line has run, for the rest of the program's run (the window placement is
    // then not stored at the end).
    bool QuietMode = false;
    // The exit code a failed quiet validation, a failed insert or a failed batch of a quiet line
    // set, or the usage code of a line that asked for the usage, quiet or not (0 otherwise).
    int ExitCode = 0;
};

// Parses the program's own arguments (Forwarded: the items of a forwarded text) into Actions.
// False, with Actions empty, when an item is not valid. /R is accepted only from the program's
// own arguments. An item that is not a switch ("/" and one letter or "?", alone or followed by
// "=") names a file, so absolute file names, which start with "/" too, are files. A relative
// file name (of a document or an insert) is taken in Folder, the working folder of the start,
// when one is given.
bool ParseCommandLine(const std::vector<std::string>& Arguments, CommandLineSource Source,
                      const CommandLineHost& Host, std::vector<TCmdLineAction>& Actions,
                      const std::string& Folder = {});

// True when Actions holds a Q action.
bool IsQuietMode(const std::vector<TCmdLineAction>& Actions);
// Removes every Q action, keeping the order of the others.
void RemoveQuietSwitches(std::vector<TCmdLineAction>& Actions);

// Runs the program's own arguments (ProcessCommandLineOptions); relative file names are taken in
// Folder, the program's working folder, when one is given.
void ProcessCommandLineOptions(CommandLineState& State, CommandLineHost& Host,
                               const std::vector<std::string>& Arguments, const std::string& ProgramFileName,
                               const std::string& Folder = {});

// Runs a text forwarded by a second start (ProcessReceivedCmdLineOptions). LinesWaiting: other
// forwarded lines still wait to run (a failed or quiet line then leaves the program running).
void ProcessReceivedCmdLineOptions(CommandLineState& State, CommandLineHost& Host, const std::string& Text,
                                   const std::string& Folder, bool LinesWaiting,
                                   const std::string& ProgramFileName);

// A file named on the command line for insertion: into a document without scan data the file is
// opened in place (keeping the document's options, accepted patterns, lettering and views);
// otherwise its working scan is appended to the document with the staged process log. True when
// the document took the file.
bool InsertOrOpenFile(FileOpener& Opener, DocumentController& Window, const std::string& FileName);

}  // namespace qv
