#pragma once
// Brings a converted database of the older own format (3307-byte pattern records, header
// version below "2.0") into the current format: the files of the folder move into a new backup
// folder and the database is rebuilt in the folder from there, every pattern read through the
// database class (which converts older records while reading) except those a user deleted.
// User patterns and changed RIR values travel inside their own records.
//
// A failed run moves the old files back and removes the partial new set before the error
// reaches the caller.
#include <string>
#include <vector>

#include "refdb/DBConverter.h"

namespace qv {

class TUlvarDBConverter : public TDBConverter {
public:
    TUlvarDBConverter();
    ~TUlvarDBConverter() override;

    // Loads Codes.PDB of the backup folder, sorts it and saves it at Path; a missing file
    // raises its I/O error.
    void ReadCodens(const std::string& Path) override;
    void Convert() override;

private:
    // Moves the database files of the target folder into a new backup folder (Backup, or the
    // first free Backup-nnn); does nothing when the folder holds none of the main files.
    void MoveToBackup();
    void MoveBack();

    std::vector<std::string> journals_;
    std::vector<std::string> moved_;  // names moved by MoveToBackup
    bool createdBackup_ = false;
};

}  // namespace qv
