#pragma once
// How a document reader finds the reference patterns its file names by code: an interface the
// reader is given, so that the file formats do not depend on the reference database. The
// program gives the main reference database (refdb/MainDatabaseResolver.h); tests give fakes.
#include <string>

#include "core/DocumentRecords.h"

namespace qv {

class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // Whether codes can be looked up at all (a database is there). Asked once per document.
    virtual bool Available() = 0;
    // The folder the database is looked for in, for the message when it is not available.
    virtual std::string Location() const = 0;
    // The database's name, for the list of codes it lacks.
    virtual std::string DatabaseName() const = 0;
    // A copy of the pattern of Code (a reference code as a document stores it); null when the
    // database does not hold it or the code is no reference code.
    virtual ReferencePatternPtr Resolve(const std::string& Code) = 0;
    // A pattern that holds only Code and no lines, for an accepted pattern of a document read
    // without a database: the document keeps it and writes its code back. Null when the
    // resolver cannot make patterns or the code is no reference code.
    virtual ReferencePatternPtr Placeholder(const std::string& /*Code*/) { return nullptr; }
};

// No database: documents open without their accepted patterns and candidates, with the message
// that names Folder. (It makes no patterns; the program's resolver keeps accepted patterns by
// their codes.)
class NoReferenceDatabase final : public ReferenceResolver {
public:
    explicit NoReferenceDatabase(std::string Folder) : folder_(std::move(Folder)) {}
    bool Available() override { return false; }
    std::string Location() const override { return folder_; }
    std::string DatabaseName() const override { return {}; }
    ReferencePatternPtr Resolve(const std::string&) override { return nullptr; }

private:
    std::string folder_;
};

}  // namespace qv
