#pragma once

namespace qv {

// Start-up work that must run before any window exists and the matching finalisation.
// Later subsystems add their registrations here in a fixed order.
void InitialiseProgram();
void FinaliseProgram();

class Workspace;
// The workspace InitialiseProgram made (settings, the one reference database, the documents);
// it lives until FinaliseProgram.
Workspace& ProgramWorkspace();

}  // namespace qv
