#pragma once
// The program's reference resolver: documents find their patterns in the program's one reference
// database (the main reference database, which the workspace installs on the folder it chose for
// "Database path", its fallback included), or in the database given.
#include <string>

#include "core/ReferenceResolver.h"

namespace qv {

class TReferenceDatabase;

class MainDatabaseResolver final : public ReferenceResolver {
public:
    // The main reference database, as it is at each call.
    MainDatabaseResolver() = default;
    explicit MainDatabaseResolver(TReferenceDatabase& Database) : database_(&Database) {}

    // True when the database's folder holds a database.
    bool Available() override;
    // The folder the database was looked for in: its own (whatever the user settings say now).
    std::string Location() const override;
    std::string DatabaseName() const override;
    ReferencePatternPtr Resolve(const std::string& Code) override;
    ReferencePatternPtr Placeholder(const std::string& Code) override;

private:
    TReferenceDatabase& Database() const;

    TReferenceDatabase* database_ = nullptr;
};

// A resolver on the main reference database for those who hold none of their own.
ReferenceResolver& MainDatabaseReferences();

}  // namespace qv
