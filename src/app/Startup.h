#pragma once

namespace qv {

// Start-up work that must run before any window exists and the matching finalisation.
// Later subsystems add their registrations here in a fixed order.
void InitialiseProgram();
void FinaliseProgram();
// Writes what the session changed (the list layouts in use, the user settings and with them the
// whole settings store) to the settings file. The program's end calls it before its windows are
// torn down, so that a fault there cannot take the session's settings with it; FinaliseProgram
// writes them once more afterwards.
void SaveProgramSettings();

class Workspace;
// The workspace InitialiseProgram made (settings, the one reference database, the documents);
// it lives until FinaliseProgram.
Workspace& ProgramWorkspace();

}  // namespace qv
