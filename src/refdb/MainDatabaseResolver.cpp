#include "refdb/MainDatabaseResolver.h"

#include <utility>

#include "core/Errors.h"
#include "core/UserSettings.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {

MainDatabaseResolver::MainDatabaseResolver() : folder_(GetUserSettings().DatabasePath) {}

MainDatabaseResolver::MainDatabaseResolver(std::string Folder) : folder_(std::move(Folder)) {}

bool MainDatabaseResolver::Available() {
    if (!ReferenceDatabaseExists(folder_)) return false;
    MainReferenceDatabase().SetDatabaseName(folder_);
    return true;
}

std::string MainDatabaseResolver::DatabaseName() const { return MainReferenceDatabase().GetDatabaseName(); }

ReferencePatternPtr MainDatabaseResolver::Resolve(const std::string& Code) {
    // A code of a damaged document is no reference code: missing, not a failed check.
    const bool dashed = Code.size() == 11 && Code[2] == '-' && Code[6] == '-';
    if (Code.size() != 9 && !dashed) return nullptr;
    ReferencePatternPtr pattern = NewReferencePattern();
    try {
        pattern->Assign(MainReferenceDatabase().GetPatternByCode(Code));
    } catch (const AssertionFailure&) {
        throw;
    } catch (const Exception&) {
        // "No pattern found with ...": the database does not hold the code.
        return nullptr;
    }
    return pattern;
}

}  // namespace qv
