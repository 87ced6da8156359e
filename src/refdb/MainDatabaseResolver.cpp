#include "refdb/MainDatabaseResolver.h"

#include "core/Errors.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {

TReferenceDatabase& MainDatabaseResolver::Database() const {
    return database_ ? *database_ : MainReferenceDatabase();
}

bool MainDatabaseResolver::Available() {
    const std::string& folder = Database().GetDatabaseName();
    return !folder.empty() && ReferenceDatabaseExists(folder);
}

std::string MainDatabaseResolver::Location() const {
    // The folder the database was opened on (it keeps a trailing separator; the message does not).
    std::string folder = Database().GetDatabaseName();
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string MainDatabaseResolver::DatabaseName() const { return Database().GetDatabaseName(); }

namespace {
// A code of a damaged document is no reference code: missing, not a failed check.
bool IsReferenceCode(const std::string& Code) {
    const bool dashed = Code.size() == 11 && Code[2] == '-' && Code[6] == '-';
    return Code.size() == 9 || dashed;
}
}  // namespace

ReferencePatternPtr MainDatabaseResolver::Placeholder(const std::string& Code) {
    if (!IsReferenceCode(Code)) return nullptr;
    ReferencePatternPtr pattern = NewReferencePattern();
    pattern->SetReferenceCode(Code);
    pattern->SetNotInDatabase(true);
    return pattern;
}

ReferencePatternPtr MainDatabaseResolver::Resolve(const std::string& Code) {
    if (!IsReferenceCode(Code)) return nullptr;
    ReferencePatternPtr pattern = NewReferencePattern();
    try {
        pattern->Assign(Database().GetPatternByCode(Code));
    } catch (const Exception&) {
        // "No pattern found with ...": the database does not hold the code.
        return nullptr;
    }
    return pattern;
}

ReferenceResolver& MainDatabaseReferences() {
    static MainDatabaseResolver main;
    return main;
}

}  // namespace qv
