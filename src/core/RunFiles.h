#pragma once
// Which runs of the program are alive, and what runs that ended without cleaning up (killed, a
// crash, the power gone) left in the user's temporary folder.
//
// Every run holds a lock file ".run-<process number>.lock" in the user's temporary folder
// (TempFolder()) for its whole life: an exclusive flock(2) on it, which the system releases
// whatever way the process ends. The file names the folder of the run's own files (undo
// snapshots, autosaved, recovered and defect documents) once it is known. A run is alive
// exactly while its lock is held; its trace log carries its process number in its name
// ("LOG<process number>-XXXXXX.TMP"). Files are judged by their locks, never by the process
// numbers alone: a number may be taken again by another process, or belong to another process
// namespace sharing the folder.
#include <string>

#include "core/RunLock.h"

namespace qv {

// The start of a run, once the settings are read and the run's lock names its folder: removes
// what runs no longer alive left in SharedFolder (the user's temporary folder):
// - their trace logs ("LOG<n>-....TMP") and lock files;
// - in the folders of the program's copies ("<16 hex digits>/", "<16 hex digits>-<n>/") that no
//   live run uses: half-written hidden files (".name.XXXXXX"), undo and redo snapshots
//   ("C<n>CLUndo<k>.TMP", "C<n>CLRedo<k>.TMP") and recovered documents
//   ("CLTempFile#<n>Recovered.CAF"); autosaved documents ("CLTempFile#<n>.CAF") of a run beside
//   a running copy (nothing offers them) and, in OwnFolder, those beyond AutoSaveCount (the
//   documents the recovery offers stay); a folder of a run beside a running copy that is empty
//   then goes. Defect copies ("..._Defect.CAF") stay: the user was told where they are. Nothing
//   else is touched: no link is followed, no file of another name is removed.
void RemoveFilesOfEndedRuns(const std::string& SharedFolder, const std::string& OwnFolder, int AutoSaveCount);

}  // namespace qv
