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

namespace qv {

// Takes the run's lock in Folder (the user's temporary folder; made when missing). Called once,
// first thing at the start; false when the lock file cannot be made (the run then goes on, and
// a later start cannot tell whether it is alive: its files are left alone).
bool HoldRunLock(const std::string& Folder);
// The folder of the run's own files, written into its lock file.
void NameRunFolder(const std::string& Folder);
// The lock file's name (empty before HoldRunLock succeeded), for the end by a signal.
const std::string& RunLockFileName();
// The end of the run: the lock file goes, and so does the user's temporary folder when nothing
// else is left in it.
void ReleaseRunLock();

// True while the run of the process number holds its lock in SharedFolder (a lock file missing:
// not alive; a lock file that cannot be asked: alive, its files are left alone).
bool RunIsAlive(const std::string& SharedFolder, long ProcessNumber);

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
