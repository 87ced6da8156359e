#pragma once
// Where the messages of the GUI toolkit go, and what a run leaves in the temporary folder when it
// is ended by a signal.
//
// The toolkit writes warnings of its own to the error output (a platform plug-in that cannot do
// something, a missing runtime folder). The error output of the program is for its own messages,
// which scripts running it quietly read: the toolkit's messages go to the trace log instead
// (TraceLog.h), with their kind and category, while the program's own categories
// ("quorvanta.*", switched on by QT_LOGGING_RULES) stay on the error output. A trace log that
// holds nothing but the toolkit's lines goes at the end of the run.
#include <string>

namespace qv {

// Makes the program's trace log and sends the toolkit's messages to it from now on; may be
// called before the application object exists. Fatal messages go to the error output as well.
void RouteToolkitMessagesToTraceLog();
// The end of the run: the toolkit's messages go to the error output again, and a trace log that
// holds only their lines is deleted.
void EndToolkitMessageRouting();

// A run ended by SIGTERM, SIGINT or SIGHUP: before the signal ends the process as it would have,
// a trace log of only the toolkit's lines is deleted, and so is OwnFolder (the copy's temporary
// folder) when it is empty. Whatever the folder holds (an autosaved document to recover) stays.
void CleanUpOnEndSignals(const std::string& OwnFolder);

}  // namespace qv
