#pragma once
// The lock by which a run of the program, and every process that puts files into the user's
// temporary folder, tells that it is alive: an exclusive flock(2) on ".run-<process number>.lock"
// in that folder, which the system releases whatever way the process ends (RunFiles.h says what a
// start removes of the runs whose lock is free).
#include <string>

namespace qv {

// The lock file's name of a process number, in the user's temporary folder.
std::string LockName(long ProcessNumber);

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

}  // namespace qv
