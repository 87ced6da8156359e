#include "refdb/ReferenceDatabase.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "refdb/Candidates.h"

namespace qv {
namespace {

// Holds the code 000020318 and counts how often it was closed.
class OneCodeDatabase : public TReferenceDatabase {
public:
    int closed = 0;
    void Close() override { ++closed; }

protected:
    bool ReadPatternOfCode(const std::string& NineDigits, TReferencePattern& Pattern) override {
        if (NineDigits != "000020318") return false;
        Pattern.SetReferenceCode(NineDigits);
        return true;
    }
};

TEST(ConvertOldReferenceCode, PrefixesByNumberRange) {
    const struct {
        const char* old;
        const char* code;
    } cases[] = {{"002318", "990002318"}, {"009999", "990009999"}, {"010000", "000010000"},
                 {"699999", "000699999"}, {"700000", "010700000"}, {"12-3456", "000123456"}};
    for (const auto& c : cases) EXPECT_EQ(ConvertOldReferenceCode(c.old), c.code) << c.old;

    EXPECT_THROW(ConvertOldReferenceCode("12345"), AssertionFailure);
    test::ExpectRaises([] { ConvertOldReferenceCode("12a456"); }, "ReferenceCode not correct.");
}

TEST(ReferenceDatabaseExists, NeedsTheNineMainFiles) {
    test::TempConfig config;
    const std::string folder = config.Path("db");
    std::filesystem::create_directories(folder);
    const char* names[] = {"ReferenceDatabase", "ReferenceCode", "Name",   "MineralName", "Formula",
                           "Color",             "StrongestLines", "Author", "journal"};
    for (const char* name : names) {
        EXPECT_FALSE(ReferenceDatabaseExists(folder));
        std::ofstream(folder + "/" + name + ".PDB");
    }
    EXPECT_TRUE(ReferenceDatabaseExists(folder));  // names compared without regard to case
    EXPECT_TRUE(ReferenceDatabaseExists(folder + "/"));
    EXPECT_FALSE(ReferenceDatabaseExists(config.Path("none")));
    EXPECT_FALSE(ReferenceDatabaseExists(""));
}

TEST(ReferenceDatabase, LooksUpByCode) {
    OneCodeDatabase db;
    EXPECT_EQ(db.GetPatternByCode("00-002-0318").GetReferenceCode(), "00-002-0318");
    EXPECT_EQ(db.GetPatternByCode("000020318").GetReferenceCode(), "00-002-0318");
    EXPECT_THROW(db.GetPatternByCode("00-0020318"), AssertionFailure);
    test::ExpectRaises([&] { db.GetPatternByCode("01-002-0318"); },
                       "No pattern found with \"Reference code 01-002-0318\".");
    EXPECT_EQ(db.GetCurrentPattern().GetReferenceCode(), "00-002-0318");  // the last pattern read stays

    // Until the program installs its database, none is found.
    EXPECT_THROW(MainReferenceDatabase().GetPatternByCode("000020318"), Exception);
    {
        ScopedReferenceDatabase scoped(db);
        EXPECT_EQ(&MainReferenceDatabase(), &db);
    }
    EXPECT_NE(&MainReferenceDatabase(), &db);
}

TEST(ReferenceDatabase, ChangingTheFolderClosesTheDatabase) {
    OneCodeDatabase db;
    EXPECT_EQ(db.GetDatabaseName(), "Unknown");
    db.SetDatabaseName("/data/db");
    EXPECT_EQ(db.GetDatabaseName(), "/data/db/");
    EXPECT_EQ(db.closed, 1);
    db.SetDatabaseName("/data/db/");
    EXPECT_EQ(db.closed, 1);
}

TEST(ClearPatternList, EmptiesAndResetsTheRange) {
    TSearchParameter list;
    list.Patterns.emplace_back();
    list.Patterns.back().Pattern = NewReferencePattern();
    list.TMIN = 5;
    list.TMAXORG = 20;
    ClearPatternList(list);
    EXPECT_TRUE(list.Patterns.empty());
    EXPECT_EQ(list.TMIN, 0);
    EXPECT_EQ(list.TMAX, 90);
    EXPECT_EQ(list.TMINORG, 0);
    EXPECT_EQ(list.TMAXORG, 90);
}

TEST(ColCandidate, RawIndexIsChecked) {
    TColCandidate list;
    auto c = std::make_unique<TCandidate>();
    c->PDFNumber = 20318;
    list.Add(std::move(c));
    EXPECT_EQ(list.GetNoOfCandidates(), 1);
    EXPECT_EQ(list.Items(0).PDFNumber, 20318);
    EXPECT_THROW(list.Items(1), AssertionFailure);
    EXPECT_THROW(list.Items(-1), AssertionFailure);
    list.Clear();
    EXPECT_EQ(list.GetNoOfCandidates(), 0);
}

}  // namespace
}  // namespace qv
