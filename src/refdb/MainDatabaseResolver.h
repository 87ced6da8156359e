#pragma once
// The program's reference resolver: the main reference database in the folder of the user
// setting "Database path" (or the folder given).
#include <string>

#include "core/ReferenceResolver.h"

namespace qv {

class MainDatabaseResolver final : public ReferenceResolver {
public:
    MainDatabaseResolver();
    explicit MainDatabaseResolver(std::string Folder);

    // True when the folder holds a database; it then becomes the main database's folder.
    bool Available() override;
    std::string Location() const override { return folder_; }
    std::string DatabaseName() const override;
    ReferencePatternPtr Resolve(const std::string& Code) override;

private:
    std::string folder_;
};

}  // namespace qv
