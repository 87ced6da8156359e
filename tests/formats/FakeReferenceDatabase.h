#pragma once
// A reference database for the document tests: it holds the patterns whose nine-digit codes were
// added, each with its code, and counts the lookups. MakeDatabaseFolder puts
// the nine main files of a database (empty) into a folder, so the folder counts as a database.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "refdb/ReferenceDatabase.h"

namespace qv::test {

class FakeReferenceDatabase : public TReferenceDatabase {
public:
    void Add(const std::string& nineDigits) { codes_.insert(nineDigits); }
    int Lookups() const { return lookups_; }

protected:
    bool ReadPatternOfCode(const std::string& NineDigits, TReferencePattern& Pattern) override {
        ++lookups_;
        if (codes_.count(NineDigits) == 0) return false;
        Pattern.SetReferenceCode(NineDigits);
        return true;
    }

private:
    std::set<std::string> codes_;
    int lookups_ = 0;
};

inline void MakeDatabaseFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const char* name : {"ReferenceDatabase", "ReferenceCode", "Name", "MineralName", "Formula", "Color",
                             "StrongestLines", "Author", "Journal"})
        std::ofstream(folder + "/" + name + ".PDB");
}

}  // namespace qv::test
