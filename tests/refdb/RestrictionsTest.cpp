#include "refdb/Restrictions.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "SyntheticDatabase.h"

namespace qv {
namespace {

// A database of `count` blank patterns (enough for what a restriction reads of the header).
std::string BlankDatabase(const test::TempConfig& config, const std::string& name, std::int32_t count) {
    const std::string folder = config.Path(name);
    CreateEmptyDatabase(folder, "");
    std::array<std::uint8_t, kPatternRecordSize> header{};
    EncodeDatabaseHeader({"2.0", count, 0, ""}, header);
    test::WriteFileBytes(folder + "/ReferenceDatabase.PDB", std::string(header.begin(), header.end()));
    std::filesystem::resize_file(folder + "/ReferenceDatabase.PDB", (count + 1) * kPatternRecordSize);
    return folder;
}

TElementSet Elements(std::initializer_list<int> numbers) {
    TElementSet set;
    for (int n : numbers) set.set(static_cast<std::size_t>(n));
    return set;
}

TEST(RestrictionSet, StoredFormReadsBack) {
    TPSRestrictions set;
    set.Name = "Iron oxides";
    set.ModificationTime = 45000.5;
    set.ModificationEditor = "anna";
    set.Description = "Fe with O or S";
    set.AllOfElements = Elements({26});
    set.AtLeastOneOfElements = Elements({8, 16});
    set.NoneOfElements = Elements({1});
    set.NoOfElements = 3;
    set.PreciseNoOfElements = true;
    set.SkipDeletedByUser = true;
    set.QualityMarks.set(1);
    set.QualityMarks.set(5);
    set.SubfileIntersection = true;
    set.Subfiles = {"M", "UP"};
    const std::string text = set.GetParameterValues();
    EXPECT_EQ(text, "45000.50000000;anna;Fe with O or S;26;8,16;1;3;1;0;1;S, C;1;M;UP;");
    const auto back = TPSRestrictions::CreateFromString("x", text);
    EXPECT_EQ(back->GetParameterValues(), text);
    EXPECT_EQ(back->Name, "x");

    // The older layout has no "deleted by a user" flag: field 10 holds the quality marks.
    const auto old = TPSRestrictions::CreateFromString("old", "45000;anna;d;;;;105;0;1; , I;0;CEM;;M;");
    EXPECT_FALSE(old->SkipDeletedByUser);
    EXPECT_TRUE(old->SkipDeletedByICDD);
    EXPECT_TRUE(old->QualityMarks[0] && old->QualityMarks[2]);
    EXPECT_EQ(old->Subfiles, (std::vector<std::string>{"CEM", "M"}));  // an empty field is passed over
    // An empty code is not written, and the codes behind it survive the round trip.
    TPSRestrictions gap;
    gap.Subfiles = {"M", "", "UP"};
    const std::string gapText = gap.GetParameterValues();
    EXPECT_TRUE(gapText.ends_with(";0;M;UP;")) << gapText;
    EXPECT_EQ(TPSRestrictions::CreateFromString("gap", gapText)->Subfiles, (std::vector<std::string>{"M", "UP"}));
    EXPECT_THROW(TPSRestrictions::CreateFromString("bad", "45000;a;d;26,x;;;105;0;0;0;;0;"), ConvertError);

    // Info: the combination only with two or more subfiles; values in double quotes.
    const std::string info = set.GetInfo();
    EXPECT_NE(info.find("All of: elements = \"Fe\";"), std::string::npos) << info;
    EXPECT_NE(info.find("At least one of: elements = \"O, S\";"), std::string::npos) << info;
    EXPECT_NE(info.find("Precise no. of elements = \"3\";"), std::string::npos) << info;
    EXPECT_NE(info.find("Subfile combination = \"Intersection\";Subfiles = \"M, UP\";"), std::string::npos) << info;
    set.Subfiles = {"M"};
    EXPECT_EQ(set.GetInfo().find("Subfile combination"), std::string::npos);
    set.PreciseNoOfElements = false;
    EXPECT_NE(set.GetInfo().find("Maximum no. of elements = \"3\";"), std::string::npos);

    const auto copy = set.CopyAs("Copy");
    EXPECT_EQ(copy->Name, "Copy");
    EXPECT_EQ(copy->ModificationEditor, "anna");
    EXPECT_EQ(copy->GetParameterValues(), set.GetParameterValues());

    TPSRestrictions defaults;
    EXPECT_EQ(defaults.Description, "Default - All ref. patterns possible");
    EXPECT_EQ(defaults.NoOfElements, 105);
    defaults.SetSubfileCount(2);
    defaults.SetSubfile(1, "CEM");
    EXPECT_EQ(defaults.GetSubfile(0), "");
    EXPECT_THROW(defaults.GetSubfile(2), AssertionFailure);
}

TEST(Restriction, CheckPatternRules) {
    test::TempConfig config;
    TReferenceDatabase db;
    db.SetDatabaseName(BlankDatabase(config, "db", 95));
    auto collection = TColPSRestrictions::Create(SettingsStore());
    TRestriction r(db, *collection);
    EXPECT_EQ(r.GetProgressStep(), 5);

    auto use = [&](auto configure) {
        auto set = std::make_unique<TPSRestrictions>();
        set->Name = "t";
        configure(*set);
        collection->AddParameterSet(std::move(set));
    };
    auto check = [&](TElementSet e, std::int32_t subfiles = 0, std::uint16_t status = 0, std::uint8_t quality = 0) {
        return r.CheckPattern(e, subfiles, status, quality, "00-002-0318");
    };

    use([](TPSRestrictions& s) {
        s.PreciseNoOfElements = true;
        s.NoOfElements = 2;
    });
    EXPECT_TRUE(check(Elements({8, 14, 26})));  // no element sets: the count is not tested

    use([](TPSRestrictions& s) {
        s.AllOfElements = Elements({26});
        s.AtLeastOneOfElements = Elements({8, 16});
    });
    EXPECT_TRUE(check(Elements({8, 26})));
    EXPECT_FALSE(check(Elements({26})));
    EXPECT_FALSE(check(Elements({8})));

    use([](TPSRestrictions& s) { s.AtLeastOneOfElements = Elements({29}); });
    EXPECT_FALSE(check(Elements({8, 26})));
    use([](TPSRestrictions& s) {
        s.NoneOfElements = Elements({1});
        s.NoOfElements = 2;
    });
    EXPECT_TRUE(check(Elements({8, 26})));
    EXPECT_FALSE(check(Elements({1, 8})));
    EXPECT_FALSE(check(Elements({8, 14, 26})));  // more than the maximum
    use([](TPSRestrictions& s) {
        s.NoneOfElements = Elements({1});
        s.NoOfElements = 2;
        s.PreciseNoOfElements = true;
    });
    EXPECT_FALSE(check(Elements({8})));

    // Subfiles: bit j is the database's subfile j (I, O, M, A, CEM, ...).
    use([](TPSRestrictions& s) {
        s.Subfiles = {"M", "CEM"};
        s.SubfileIntersection = true;
    });
    EXPECT_TRUE(check({}, (1 << 2) | (1 << 4)));
    EXPECT_FALSE(check({}, 1 << 2));
    EXPECT_FALSE(check({}, (1 << 2) | (1 << 4), 4));  // RIR edited: user data without "UP"
    use([](TPSRestrictions& s) { s.Subfiles = {"M", "UP"}; });
    EXPECT_TRUE(check({}, 0, 8));  // a user pattern whatever its bits
    EXPECT_FALSE(check({}, 1 << 0, 0));
    EXPECT_TRUE(check({}, 1 << 2, 0));
    use([](TPSRestrictions& s) { s.Subfiles = {"XYZ", "m"}; });  // unknown (and case-sensitive) codes
    EXPECT_TRUE(check({}, 0, 0));

    use([](TPSRestrictions& s) { s.QualityMarks.set(1); });
    EXPECT_TRUE(check({}, 0, 0, 1));
    EXPECT_FALSE(check({}, 0, 0, 2));
    EXPECT_FALSE(check({}, 0, 0, 16));
    use([](TPSRestrictions& s) {
        s.SkipDeletedByICDD = true;
        s.SkipDeletedByUser = true;
    });
    EXPECT_FALSE(check({}, 0, 1));
    EXPECT_FALSE(check({}, 0, 2));
    EXPECT_TRUE(check({}, 0, 4));
}

TEST(Restriction, ProgressStepsAndCounting) {
    test::TempConfig config;
    for (const auto& [count, step] : std::vector<std::pair<int, int>>{{50, 2}, {30, 2}, {10, 1}, {95, 5}, {0, 1}}) {
        TReferenceDatabase db;
        db.SetDatabaseName(BlankDatabase(config, "db" + std::to_string(count), count));
        auto collection = TColPSRestrictions::Create(SettingsStore());
        TRestriction r(db, *collection);
        EXPECT_EQ(r.GetProgressStep(), step) << count;
    }
    TReferenceDatabase db;
    db.SetDatabaseName(BlankDatabase(config, "db50", 50));
    auto collection = TColPSRestrictions::Create(SettingsStore());
    TRestriction r(db, *collection);
    std::vector<float> percents;
    r.OnProgress = [&](TRestriction&, std::int32_t, float percent) { percents.push_back(percent); };
    for (int i = 0; i < 5; ++i) r.CheckPattern({}, 0, 0, 0, "");
    EXPECT_EQ(percents, (std::vector<float>{4.0f, 8.0f}));
}

TEST(Restriction, RunAdmitsWhatRecordChecksAdmit) {
    // A whole run prepares each set once; it must admit exactly the records that checking them
    // one by one admits, for sets that use every rule.
    test::TempConfig config;
    const std::string folder = config.Path("synthetic");
    synthetic::WriteIndexOnlyDatabase(folder, 3000, 11);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    auto collection = TColPSRestrictions::Create(SettingsStore());
    auto add = [&](const std::string& name, auto configure) {
        auto set = std::make_unique<TPSRestrictions>();
        set->Name = name;
        configure(*set);
        collection->AddParameterSet(std::move(set));
    };
    add("Oxides", [](TPSRestrictions& s) {
        s.AllOfElements = Elements({8});
        s.NoneOfElements = Elements({1});
        s.NoOfElements = 3;
        s.QualityMarks.set(1);
        s.QualityMarks.set(2);
    });
    add("Subfiles", [&](TPSRestrictions& s) {
        s.Subfiles = {db.GetSubfileCode(0), db.GetSubfileCode(2), "UP"};
        s.SkipDeletedByUser = true;
    });
    add("Intersection", [&](TPSRestrictions& s) {
        s.Subfiles = {db.GetSubfileCode(1)};
        s.SubfileIntersection = true;
        s.AtLeastOneOfElements = Elements({8, 26});
    });
    for (const std::string name : {"Oxides", "Subfiles", "Intersection"}) {
        TRestriction run(db, *collection);
        run.Execute(name);
        TRestriction single(db, *collection);
        TRefCodeList expected;
        ScanIndexFile(
            db,
            [&](const TElementSet& e, std::int32_t b, std::uint16_t st, std::uint8_t q, const std::string& code) {
                return single.CheckPattern(e, b, st, q, code);
            },
            [&](std::int32_t, const std::string& code) { expected.push_back(code); });
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(run.GetResult(), expected) << name;
        EXPECT_EQ(run.GetCounter(), 3000) << name;
        EXPECT_GT(expected.size(), 10u) << name;
        EXPECT_LT(expected.size(), 2990u) << name;
    }
}

TEST(Restriction, ExampleDatabaseSiliconOnly) {
#ifdef QV_EXAMPLE_DB_DIR
    test::TempConfig config;  // no stored restriction sets
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    auto collection = TColPSRestrictions::Create(SettingsStore());
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = "Silicon only";
    set->AllOfElements = Elements({14});
    set->NoOfElements = 1;
    collection->AddParameterSet(std::move(set));
    TRestriction r(db, *collection);
    std::int32_t finished = -1;
    r.OnFinished = [&](std::int32_t n, TRestriction&) { finished = n; };
    r.Execute("silicon ONLY");
    ASSERT_EQ(r.GetResult().size(), 1u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(db.GetPatternByCode(r.GetResult()[0]).GetChemicalName(), "Silicon");
    EXPECT_EQ(r.GetCounter(), 86);

    // An unknown set name runs "Default": every pattern.
    auto stored = TColPSRestrictions::Create(SettingsStore());
    TRestriction all(db, *stored);
    all.Execute("no such set");
    EXPECT_EQ(all.GetResult().size(), 86u);
#endif
}

}  // namespace
}  // namespace qv
