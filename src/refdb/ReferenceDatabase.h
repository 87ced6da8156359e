#pragma once
// The reference-pattern database as the document files see it: whether a folder holds a
// database, the lookup of a pattern by its reference code, the conversion of the pattern numbers
// of old documents, and the accepted-pattern list reset.
//
// TReferenceDatabase is the base of the database objects. It keeps the folder and the current
// pattern and checks the code; reading the pattern files is the job of a derived class
// (ReadPatternOfCode). The program has one database object, the main window's, reached through
// MainReferenceDatabase(); the program installs its own, tests install a fake.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/DocumentRecords.h"
#include "core/RefCode.h"
#include "refdb/ReferencePattern.h"

namespace qv {

// True when Folder holds the nine main files of a database: ReferenceDatabase, ReferenceCode,
// Name, MineralName, Formula, Color, StrongestLines, Author and Journal, each with ".PDB"
// (the names compared without regard to case).
bool ReferenceDatabaseExists(const std::string& Folder);

class TReferenceDatabase {
public:
    TReferenceDatabase() = default;
    virtual ~TReferenceDatabase() = default;
    TReferenceDatabase(const TReferenceDatabase&) = delete;
    TReferenceDatabase& operator=(const TReferenceDatabase&) = delete;

    // When Value differs from the folder, the database is closed and the folder becomes Value
    // with a trailing "/".
    void SetDatabaseName(const std::string& Value);
    // The folder, "Unknown" before one was set.
    const std::string& GetDatabaseName() const { return folder_; }

    // Reads the pattern of Code (nine digits, or eleven characters with "-" at positions 3 and
    // 7) into the current pattern and returns it; the pattern stays owned by the database.
    // Another length fails the assertion "Length of the reference code should be 9 or 11 (with
    // 2 "-")"; a code the database lacks raises Exception "No pattern found with "Reference
    // code <Code>".".
    TReferencePattern& GetPatternByCode(std::string_view Code);
    TReferencePattern& GetCurrentPattern() { return current_; }

    // Releases the open files; a no-op when nothing is open.
    virtual void Close() {}

protected:
    // Reads the pattern of the nine-digit code into Pattern; false when the database lacks it.
    virtual bool ReadPatternOfCode(const std::string& NineDigits, TReferencePattern& Pattern) = 0;

private:
    std::string folder_ = "Unknown";
    TReferencePattern current_;
};

// The main window's database. Until the program installs one, a database that holds no pattern
// answers (every lookup raises the "No pattern found" error).
TReferenceDatabase& MainReferenceDatabase();
// Installs Database (not owned); nullptr restores the empty one.
void SetMainReferenceDatabase(TReferenceDatabase* Database);

class ScopedReferenceDatabase {
public:
    explicit ScopedReferenceDatabase(TReferenceDatabase& Database);
    ~ScopedReferenceDatabase();
    ScopedReferenceDatabase(const ScopedReferenceDatabase&) = delete;
    ScopedReferenceDatabase& operator=(const ScopedReferenceDatabase&) = delete;

private:
    TReferenceDatabase* previous_;
};

// ConvertOldReferenceCode: core/RefCode.h.

// ClearPatternList: core/DocumentRecords.h.

}  // namespace qv
