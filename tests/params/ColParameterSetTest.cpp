#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "params/ColParameterSet.h"
#include "params/ListLayouts.h"
#include "params/ParameterSetClasses.h"
#include "params/UserBatch.h"

namespace qv {
namespace {

using test::Names;
using test::Pairs;
using test::ParamsTest;
using test::ReadFileBytes;
using test::WriteFileBytes;

// A kind whose loader lets a conversion error pass, as the treatments' kinds do.
class TPSStrict final : public TParameterSet {
public:
    std::int32_t Level = 1;

    static std::unique_ptr<TPSStrict> CreateFromString(const std::string& Name, const std::string& ValueText) {
        auto set = std::make_unique<TPSStrict>();
        set->Name = Name;
        set->ReadBaseFields(ValueText);
        set->Level = GetIntegerValue(3, ValueText);
        return set;
    }
    std::string GetInfo() const override { return "Level = " + std::to_string(Level) + ";"; }
    std::string GetParameterValues() const override {
        std::string text = BaseValueText();
        AppendIntField(text, Level);
        return text;
    }
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override {
        auto copy = std::make_unique<TPSStrict>(*this);
        copy->Name = Name;
        return copy;
    }
};

class TColPSStrict final : public ParameterSetCollection<TColPSStrict, TPSStrict> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSStrict";
};

// A kind whose loader breaks an invariant of ours on any stored set: not a damaged set, a defect.
class TPSDefective final : public TParameterSet {
public:
    static std::unique_ptr<TPSDefective> CreateFromString(const std::string&, const std::string&) {
        QV_ASSERT(false, "TPSDefective: broken loader");
        return nullptr;
    }
    std::string GetInfo() const override { return ""; }
    std::string GetParameterValues() const override { return BaseValueText(); }
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override {
        auto copy = std::make_unique<TPSDefective>(*this);
        copy->Name = Name;
        return copy;
    }
};

class TColPSDefective final : public ParameterSetCollection<TColPSDefective, TPSDefective> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSDefective";
};

// A kind that forgets its built-in set.
class TColPSForgetful final : public ParameterSetCollection<TColPSForgetful, TPSStrict> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSForgetful";

protected:
    void AddDefaultParameterSets() override {}
};

std::unique_ptr<TPSUserBatch> Batch(const std::string& name, const std::string& description = "") {
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = name;
    batch->Description = description;
    return batch;
}

// The description of a batch other than the current one.
std::string BatchDescription(TColPSUserBatch& batches, const std::string& name) {
    const std::string current = batches.GetCurrentName();
    batches.SelectParameterSet(name);
    const std::string description = batches.GetDescription();
    batches.SelectParameterSet(current);
    return description;
}

constexpr const char* kBatch = "TColPSUserBatch";

// ---- In memory ----------------------------------------------------------------------------------------

// The collections work on a store of their own (kept in a file of its own), as they do on the
// store of whoever makes them; the program's settings are never touched.
class CollectionTest : public ParamsTest {
protected:
    ~CollectionTest() override { EXPECT_FALSE(std::filesystem::exists(UserSettingsFileName())); }
    // The lines of a section of the store as its file holds them.
    Pairs StoredInFile(const std::string& section) const {
        return SettingsStore(store_.FileName()).ReadSectionValues(section);
    }
    SettingsStore store_{config_.Path("Collections.ini")};
};

TEST_F(CollectionTest, AddingReplacesTheSetOfTheSameNameWhateverItsCase) {
    auto batches = TColPSUserBatch::Create(store_);
    batches->AddParameterSet(Batch("ABC", "upper"));
    batches->AddParameterSet(Batch("b"));
    batches->AddParameterSet(Batch("abc", "lower"));
    EXPECT_EQ(batches->GetNames(), (Names{"abc", "b", "Default"}));
    EXPECT_EQ(batches->GetCurrentName(), "abc");
    EXPECT_EQ(batches->CurrentIndex(), 0);
    EXPECT_EQ(batches->GetDescription(), "lower");

    // Storing goes the same way: the stored spelling wins and the set becomes current.
    batches->SelectParameterSet("b");
    batches->StoreParameterSet(Batch("ABC", "stored"), GetUserSettings());
    EXPECT_EQ(batches->GetNames(), (Names{"ABC", "b", "Default"}));
    EXPECT_EQ(batches->GetCurrentName(), "ABC");
    EXPECT_EQ(batches->GetDescription(), "stored");
}

TEST_F(CollectionTest, StoringStampsTheSet) {
    auto batches = TColPSUserBatch::Create(store_);
    batches->StoreParameterSet(Batch("Weekly"), GetUserSettings());
    const auto copy = batches->CopyCurrentAs("Copy");
    EXPECT_EQ(copy->Name, "Copy");
    EXPECT_EQ(copy->ModificationEditor, "analyst");
    EXPECT_DOUBLE_EQ(copy->ModificationTime, 39448.5);
    EXPECT_EQ(batches->GetCurrentName(), "Weekly");
    EXPECT_EQ(batches->Count(), 2);  // the copy is not in the collection
}

TEST_F(CollectionTest, SelectingAnUnknownSetSelectsDefault) {
    auto batches = TColPSUserBatch::Create(store_);
    batches->AddParameterSet(Batch("Weekly"));
    batches->LastUsed = "Weekly";
    EXPECT_TRUE(batches->SelectParameterSet("WEEKLY"));
    EXPECT_EQ(batches->GetCurrentName(), "Weekly");
    EXPECT_FALSE(batches->SelectParameterSet("Monthly"));
    EXPECT_EQ(batches->GetCurrentName(), "Default");
    EXPECT_EQ(batches->LastUsed, "Weekly");
}

TEST_F(CollectionTest, DeletingKeepsTheCurrentSetOrFallsBackToDefault) {
    const struct {
        const char* current;
        const char* deleted;
        const char* currentAfter;
    } cases[] = {
        {"A", "A", "Default"},  // sorts before "Default"
        {"Z", "z", "Default"},  // after it
        {"Z", "A", "Z"},        // before the current one
        {"A", "Z", "A"},        // after the current one
    };
    for (const auto& c : cases) {
        auto batches = TColPSUserBatch::Create(store_);
        for (const char* name : {"A", "M", "Z"}) batches->AddParameterSet(Batch(name));
        batches->SelectParameterSet(c.current);
        EXPECT_TRUE(batches->DeleteParameterSet(c.deleted));
        EXPECT_EQ(batches->GetCurrentName(), c.currentAfter) << c.current << " - " << c.deleted;
        EXPECT_EQ(batches->Count(), 3);
    }
}

TEST_F(CollectionTest, DefaultCannotBeDeleted) {
    auto batches = TColPSUserBatch::Create(store_);
    batches->AddParameterSet(Batch("A"));
    EXPECT_FALSE(batches->DeleteParameterSet("Missing"));
    EXPECT_FALSE(batches->DeleteParameterSet("default"));
    EXPECT_EQ(batches->GetNames(), (Names{"A", "Default"}));
    EXPECT_FALSE(batches->SelectParameterSet("Missing"));
    EXPECT_EQ(batches->GetCurrentName(), "Default");
}

TEST_F(CollectionTest, DeleteAllButDefault) {
    auto batches = TColPSUserBatch::Create(store_);
    for (const char* name : {"A", "Untitled", "Z"}) batches->AddParameterSet(Batch(name));
    batches->DeleteAllButDefault();
    EXPECT_EQ(batches->GetNames(), (Names{"Default"}));
    EXPECT_EQ(batches->CurrentIndex(), 0);
    EXPECT_EQ(batches->GetCurrentInfo(), TPSUserBatch().GetInfo());
}

TEST_F(CollectionTest, CollectionWithoutDefaultSetFailsItsAssertion) {
    try {
        TColPSForgetful::Create(store_);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "Create: The Default Parameterset must be Added!!");
    }
}

// ---- Storage ------------------------------------------------------------------------------------------

TEST_F(CollectionTest, SaveWritesLastUsedAndTheStoredSetsOnly) {
    auto batches = TColPSUserBatch::Create(store_);
    for (const char* name : {"Document", "Untitled", "A"}) batches->AddParameterSet(Batch(name));
    batches->LastUsed = "A";
    store_.WriteString(kBatch, "Old", "stale");
    batches->Save(store_);
    const std::string defaultText = Batch("A")->GetParameterValues();
    // Written to disk at once, the old lines gone.
    EXPECT_EQ(StoredInFile(kBatch), (Pairs{{"Last Used", "A"}, {"A", defaultText}, {"Untitled", defaultText}}));
}

TEST_F(CollectionTest, LoadSelectsLastUsed) {
    const struct {
        const char* lastUsed;  // nullptr: no "Last Used" key
        const char* current;
        const char* lastUsedAfter;
    } cases[] = {{"weekly", "Weekly", "weekly"}, {"Gone", "Default", "Default"}, {nullptr, "Default", "Default"}};
    for (const auto& c : cases) {
        store_.EraseSection(kBatch);
        store_.WriteString(kBatch, "Weekly", "39448.5;ed;d;");
        if (c.lastUsed) store_.WriteString(kBatch, "Last Used", c.lastUsed);
        const auto batches = TColPSUserBatch::Create(store_);
        EXPECT_EQ(batches->GetCurrentName(), c.current);
        EXPECT_EQ(batches->LastUsed, c.lastUsedAfter);
    }
    // Without a section nothing is stored and "Default" is current; LastUsed stays as it was.
    store_.EraseSection(kBatch);
    const auto batches = TColPSUserBatch::Create(store_);
    EXPECT_EQ(batches->GetNames(), (Names{"Default"}));
    EXPECT_EQ(batches->LastUsed, "");
    EXPECT_TRUE(notifier_.Empty());
}

// Saving a collection as it was loaded leaves the store and its file as they were, whatever form
// the section has that a load reads the same way: no section (an empty "Last Used" in memory), an
// empty "Last Used", one naming no set, none at all. A last used set changed after the load is
// written.
TEST_F(CollectionTest, SavingWhatWasLoadedWritesNothing) {
    const struct {
        const char* how;
        bool section;
        const char* lastUsed;  // nullptr: no "Last Used" line
    } cases[] = {{"no section", false, nullptr},
                 {"empty last used", true, ""},
                 {"last used naming no set", true, "Gone"},
                 {"no last used line", true, nullptr},
                 {"last used in other letters", true, "weekly"},
                 {"default last used", true, "Default"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        store_.EraseSection(kBatch);
        store_.WriteString("Other", "Kept", "1");
        if (c.section) store_.WriteString(kBatch, "Weekly", "39448.50000000;ed;d;");
        if (c.lastUsed) store_.WriteString(kBatch, "Last Used", c.lastUsed);
        store_.Save();
        const std::string file = ReadFileBytes(store_.FileName());
        auto batches = TColPSUserBatch::Create(store_);
        EXPECT_TRUE(batches->StoredAsIs(store_));
        batches->Save(store_);
        EXPECT_FALSE(store_.Modified());
        EXPECT_EQ(ReadFileBytes(store_.FileName()), file);
        if (!c.section) continue;
        batches->LastUsed = SameText(batches->LastUsed, "Weekly") ? "Default" : "Weekly";
        EXPECT_FALSE(batches->StoredAsIs(store_));
        batches->Save(store_);
        EXPECT_EQ(SettingsStore(store_.FileName()).ReadString(kBatch, "Last Used", "?"), batches->LastUsed);
    }
}

// Lines written by hand, shorter than the sets write them (a short time, a number with a leading
// zero, a last field without its ";"), stay byte for byte while their sets are as read, also
// when a dialog put an equal copy back; a set that really changes is written in full.
TEST_F(CollectionTest, LinesStoredShorterThanWrittenStayAsTheyAre) {
    const std::string strict = TColPSStrict::kClassName;
    store_.WriteString(kBatch, "Last Used", "Weekly");
    store_.WriteString(kBatch, "Weekly", "39448.5;ed;d;");
    store_.WriteString(kBatch, "Open", "39448.50000000;ed;d");
    store_.WriteString(strict, "Last Used", "Low");
    store_.WriteString(strict, "Low", "39448.5;ed;07;");
    store_.Save();
    const std::string file = ReadFileBytes(store_.FileName());
    auto batches = TColPSUserBatch::Create(store_);
    auto levels = TColPSStrict::Create(store_);
    ASSERT_EQ(levels->GetCurrentName(), "Low");
    // An equal copy put back, as a dialog left without changes does.
    levels->AddParameterSet(levels->CopyCurrentAs("Low"));
    batches->SelectParameterSet("Open");
    batches->AddParameterSet(batches->CopyCurrentAs("Open"));
    batches->LastUsed = "Weekly";
    for (TColParameterSet* sets : {static_cast<TColParameterSet*>(batches.get()), static_cast<TColParameterSet*>(levels.get())}) {
        SCOPED_TRACE(sets->ClassName());
        EXPECT_TRUE(sets->StoredAsIs(store_));
        sets->Save(store_);
        EXPECT_FALSE(store_.Modified());
    }
    EXPECT_EQ(ReadFileBytes(store_.FileName()), file);

    // Another level, or the same one stored anew (a new stamp): the line as the set writes it.
    auto higher = levels->CopyCurrentAs("Low");
    dynamic_cast<TPSStrict&>(*higher).Level = 8;
    levels->AddParameterSet(std::move(higher));
    levels->Save(store_);
    EXPECT_EQ(SettingsStore(store_.FileName()).ReadString(strict, "Low", "?"), "39448.50000000;ed;8;");
    batches->StoreParameterSet(batches->CopyCurrentAs("Weekly"), GetUserSettings());
    batches->Save(store_);
    EXPECT_NE(SettingsStore(store_.FileName()).ReadString(kBatch, "Weekly", "?"), "39448.5;ed;d;");
    EXPECT_EQ(SettingsStore(store_.FileName()).ReadString(kBatch, "Open", "?"), "39448.50000000;ed;d");
}

TEST_F(CollectionTest, LastUsedKeyIsNeverASetName) {
    // The store's keys ignore case, so "last used" is the "Last Used" key.
    store_.WriteString(kBatch, "last used", "Weekly");
    store_.WriteString(kBatch, "Weekly", "39448.5;ed;d;");
    auto batches = TColPSUserBatch::Create(store_);
    EXPECT_EQ(batches->GetNames(), (Names{"Default", "Weekly"}));
    EXPECT_EQ(batches->GetCurrentName(), "Weekly");
    // A set of that name would overwrite the key: it is not written (beside a set stored anew,
    // which is).
    batches->AddParameterSet(Batch("LAST USED"));
    batches->StoreParameterSet(Batch("Weekly", "d"), GetUserSettings());
    batches->LastUsed = "Weekly";
    batches->Save(store_);
    EXPECT_EQ(store_.ReadString(kBatch, "Last Used", ""), "Weekly");
    EXPECT_EQ(store_.ReadSectionKeys(kBatch), (Names{"Last Used", "Weekly"}));

    // Storing a set under that name is refused with a message instead of being lost silently.
    auto fresh = TColPSUserBatch::Create(store_);
    EXPECT_FALSE(fresh->StoreParameterSet(Batch("last Used", "lost"), GetUserSettings()));
    EXPECT_EQ(notifier_.MessageTexts(), (Names{ResText(Res::LastUsedIsReserved)}));
    EXPECT_EQ(fresh->GetNames(), (Names{"Default", "Weekly"}));
    EXPECT_EQ(fresh->GetCurrentName(), "Weekly");
}

TEST_F(CollectionTest, EveryNameTheSaveDialogAllowsComesBackAsStored) {
    // Brackets and blanks are allowed name characters; each name is a set of its own.
    const Names names{"  ", " Fast", "[", "[Fast]", "Fast", "Fast ", "a]"};
    auto batches = TColPSUserBatch::Create(store_);
    for (const std::string& name : names) EXPECT_TRUE(batches->StoreParameterSet(Batch(name, "d" + name), GetUserSettings()));
    batches->LastUsed = "[Fast]";
    batches->Save(store_);
    store_.Load(store_.FileName());  // read back from the file
    auto again = TColPSUserBatch::Create(store_);
    // Sorted without regard to case.
    EXPECT_EQ(again->GetNames(), (Names{"  ", " Fast", "[", "[Fast]", "a]", "Default", "Fast", "Fast "}));
    EXPECT_EQ(again->GetCurrentName(), "[Fast]");
    for (const std::string& name : names) EXPECT_EQ(BatchDescription(*again, name), "d" + name) << '"' << name << '"';
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(CollectionTest, SaveAndLoadRoundTrip) {
    auto batches = TColPSUserBatch::Create(store_);
    batches->StoreParameterSet(Batch("Weekly", "weekly check"), GetUserSettings());
    batches->StoreParameterSet(Batch("untitled", "scratch"), GetUserSettings());
    batches->LastUsed = batches->GetCurrentName();
    batches->Save(store_);
    store_.Load(store_.FileName());  // read back from the file
    const auto again = TColPSUserBatch::Create(store_);
    EXPECT_EQ(again->GetNames(), (Names{"Default", "untitled", "Weekly"}));
    EXPECT_EQ(again->GetCurrentName(), "untitled");
    EXPECT_EQ(again->GetDescription(), "scratch");
    EXPECT_EQ(BatchDescription(*again, "Weekly"), "weekly check");
}

TEST_F(CollectionTest, UnstorableSetLeavesTheStoredSectionAsItWas) {
    store_.WriteString(kBatch, "Weekly", "39448.5;ed;d;");
    auto batches = TColPSUserBatch::Create(store_);
    batches->AddParameterSet(Batch("bad=name"));  // a key cannot hold "="
    EXPECT_THROW(batches->Save(store_), AssertionFailure);
    EXPECT_EQ(store_.ReadSectionValues(kBatch), (Pairs{{"Weekly", "39448.5;ed;d;"}}));
}

TEST_F(CollectionTest, DamagedStoredSetOfAGuardedKindIsResetToDefault) {
    store_.WriteString(kBatch, "Last Used", "Broken");
    store_.WriteString(kBatch, "Broken", "abc;ed;desc;");
    store_.WriteString(kBatch, "Weekly", "39448.50000000;ed;weekly;");
    auto batches = TColPSUserBatch::Create(store_);
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Error during load of User Batches Parameter Set. User Batches Parameter Set reset to default."}));
    // The real "Default" stays, the other sets survive, and the damaged set is not offered.
    EXPECT_EQ(batches->GetNames(), (Names{"Default", "Weekly"}));
    EXPECT_EQ(batches->GetCurrentName(), "Default");
    EXPECT_EQ(batches->GetCurrentInfo(), TPSUserBatch().GetInfo());
    EXPECT_EQ(BatchDescription(*batches, "Weekly"), "weekly");

    EXPECT_TRUE(batches->IsUnreadSet("broken"));

    // As the message says, the set is reset: the next save drops its line, and the next load is
    // quiet.
    batches->LastUsed = batches->GetCurrentName();
    batches->Save(store_);
    EXPECT_EQ(StoredInFile(kBatch), (Pairs{{"Last Used", "Default"}, {"Weekly", "39448.50000000;ed;weekly;"}}));
    notifier_.Clear();
    EXPECT_EQ(TColPSUserBatch::Create(store_)->GetNames(), (Names{"Default", "Weekly"}));
    EXPECT_TRUE(notifier_.Empty());

    // A set of that name stored in the same run is kept.
    store_.WriteString(kBatch, "Second", "bad;");
    auto reloaded = TColPSUserBatch::Create(store_);
    reloaded->StoreParameterSet(Batch("second", "repaired"), GetUserSettings());
    EXPECT_FALSE(reloaded->IsUnreadSet("Second"));
    reloaded->Save(store_);
    EXPECT_EQ(store_.ReadString(kBatch, "second", ""), reloaded->CopyCurrentAs("x")->GetParameterValues());
}

TEST_F(CollectionTest, KindWithoutKindTextReportsTheConversionErrorAndKeepsTheLine) {
    // One bad float (the time) and one bad integer; the good set and "Last Used" still load.
    store_.WriteString("TColPSStrict", "Last Used", "Fine");
    store_.WriteString("TColPSStrict", "Bad", "46370.2;root;x;");
    store_.WriteString("TColPSStrict", "Fine", "39448.50000000;ed;7;");
    store_.WriteString("TColPSStrict", "Worse", "x;root;7;");
    store_.Save();
    auto sets = TColPSStrict::Create(store_);
    // The message names the set and says what becomes of it.
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Parameter set \"Bad\": 'x' is not a valid integer value. The set is not used and stays stored as "
                     "it is.",
                     "Parameter set \"Worse\": _Util - StrToFloatPoint: xis a invalid floating point value! The set is "
                     "not used and stays stored as it is."}));
    EXPECT_EQ(sets->GetNames(), (Names{"Default", "Fine"}));
    EXPECT_EQ(sets->GetCurrentName(), "Fine");
    EXPECT_TRUE(sets->IsUnreadSet("BAD"));
    EXPECT_TRUE(sets->IsUnreadSet("Worse"));
    EXPECT_FALSE(sets->IsUnreadSet("Fine"));
    EXPECT_FALSE(sets->SelectParameterSet("Bad"));

    // Written back as they were, even when something else changed.
    sets->StoreParameterSet(std::make_unique<TPSStrict>(), GetUserSettings());
    sets->DeleteParameterSet("Default");
    auto other = std::make_unique<TPSStrict>();
    other->Name = "Other";
    sets->AddParameterSet(std::move(other));
    sets->Save(store_);
    EXPECT_EQ(StoredInFile("TColPSStrict"), (Pairs{{"Last Used", "Fine"},
                                                   {"Bad", "46370.2;root;x;"},
                                                   {"Fine", "39448.50000000;ed;7;"},
                                                   {"Other", "37711.00000000;Dravonetics;1;"},
                                                   {"Worse", "x;root;7;"}}));
}

TEST_F(ParamsTest, CollectionInASettingsFile) {
    const std::string file = config_.Path("export.ini");
    EXPECT_THROW(TColPSUserBatch::CreateFromFile(file), IOError);  // reading needs the file
    auto batches = TColPSUserBatch::Create(UserRegistry());
    batches->AddParameterSet(Batch("Weekly", "w"));
    batches->LastUsed = "Weekly";
    batches->SaveToFile(file);
    EXPECT_FALSE(UserRegistry().SectionExists(kBatch));
    const auto fromFile = TColPSUserBatch::CreateFromFile(file);
    EXPECT_EQ(fromFile->GetNames(), (Names{"Default", "Weekly"}));
    EXPECT_EQ(fromFile->GetDescription(), "w");
    WriteFileBytes(file, "not an ini file\r\n");
    EXPECT_THROW(TColPSUserBatch::CreateFromFile(file), Exception);
}

TEST_F(ParamsTest, ACollectionWorksWithTheStoreItIsGivenNotTheUsers) {
    // The user's store holds "Theirs" (selected); the given store holds "Ours" (selected).
    UserRegistry().WriteString(kBatch, "Last Used", "Theirs");
    UserRegistry().WriteString(kBatch, "Theirs", "39448.5;ed;theirs;");
    SettingsStore given;
    given.WriteString(kBatch, "Last Used", "Ours");
    given.WriteString(kBatch, "Ours", "39448.5;ed;ours;");
    const auto userBefore = UserRegistry().ReadSectionValues(kBatch);
    struct Row {
        const char* name;
        std::function<std::unique_ptr<TColPSUserBatch>()> make;
        Names names;
        const char* current;
    };
    const Row rows[] = {
        {"built from the given store", [&] { return TColPSUserBatch::Create(given); }, {"Default", "Ours"}, "Ours"},
        {"built-in sets only", [] { return TColPSUserBatch::CreateBuiltIn(); }, {"Default"}, "Default"},
        {"built-in, then the given store loaded",
         [&] {
             auto sets = TColPSUserBatch::CreateBuiltIn();
             sets->LoadFrom(given);
             return sets;
         },
         {"Default", "Ours"}, "Ours"},
        {"the user's store, for comparison", [] { return TColPSUserBatch::Create(UserRegistry()); }, {"Default", "Theirs"}, "Theirs"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto sets = row.make();
        EXPECT_EQ(sets->GetNames(), row.names);
        EXPECT_EQ(sets->GetCurrentName(), row.current);
    }
    // Writing goes to the given store only.
    auto sets = TColPSUserBatch::Create(given);
    sets->AddParameterSet(Batch("Added", "a"));
    EXPECT_FALSE(sets->StoredAsIs(given));
    sets->SaveTo(given);
    EXPECT_TRUE(sets->StoredAsIs(given));
    EXPECT_TRUE(given.KeyExists(kBatch, "Added"));
    EXPECT_EQ(UserRegistry().ReadSectionValues(kBatch), userBefore);

    // Save writes the store it is given to that store's own file at once; the program's settings
    // file stays byte for byte as it was, and so does a given store that already holds the sets.
    SaveUserRegistry();
    const std::string userFile = ReadFileBytes(UserSettingsFileName());
    const std::string path = config_.Path("Other.ini");
    SettingsStore other(path);
    auto onOther = TColPSUserBatch::Create(other);
    onOther->AddParameterSet(Batch("Kept", "k"));
    onOther->LastUsed = "Kept";
    onOther->Save(other);
    EXPECT_FALSE(other.Modified());
    EXPECT_EQ(SettingsStore(path).ReadString(kBatch, "Last Used", ""), "Kept");
    EXPECT_EQ(SettingsStore(path).ReadString(kBatch, "Kept", ""), onOther->CopyCurrentAs("Kept")->GetParameterValues());
    EXPECT_EQ(ReadFileBytes(UserSettingsFileName()), userFile);
    EXPECT_FALSE(UserRegistry().Modified());
    std::filesystem::remove(path);
    onOther->Save(other);  // nothing changed: nothing written
    EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- Import and export of all kinds -----------------------------------------------------------------------

class ImportExportTest : public ParamsTest {
protected:
    ImportExportTest() {
        RegisterParameterSetClasses();
        UserRegistry().WriteString(kBatch, "Last Used", "Mine");
        UserRegistry().WriteString(kBatch, "Mine", "39448.50000000;ed;mine;");
        UserRegistry().WriteString("TColPSPeakList", "My peaks", TPSPeakList().GetParameterValues());
        SaveUserRegistry();
    }
    const std::string file_ = config_.Path("import.ini");
};

// Every kind is replaced: one the file has no section of keeps no stored set and an empty
// "Last Used", and reads back with "Default" current.
TEST_F(ImportExportTest, ImportReplacesEveryKindAndEmptiesThoseTheFileLacks) {
    WriteFileBytes(file_, "[Quorvanta]\r\nVersion=1.0d\r\n[TColPSUserBatch]\r\nLast Used=Theirs\r\n"
                          "Theirs=39448.5;ed;theirs;\r\n");
    TColParameterSet::ImportAllFromIniFile(file_, UserRegistry(), GetUserSettings());
    EXPECT_EQ(StoredOnDisk(kBatch), (Pairs{{"Last Used", "Theirs"}, {"Theirs", "39448.50000000;ed;theirs;"}}));
    EXPECT_EQ(StoredOnDisk("TColPSPeakList"), (Pairs{{"Last Used", ""}}));
    const auto batches = TColPSUserBatch::Create(UserRegistry());
    EXPECT_EQ(batches->GetNames(), (Names{"Default", "Theirs"}));

    // A file without the user batches' section takes the stored batches away too.
    WriteFileBytes(file_, "[Quorvanta]\r\nVersion=1.0d\r\n");
    TColParameterSet::ImportAllFromIniFile(file_, UserRegistry(), GetUserSettings());
    EXPECT_EQ(StoredOnDisk(kBatch), (Pairs{{"Last Used", ""}}));
    const auto none = TColPSUserBatch::Create(UserRegistry());
    EXPECT_EQ(none->GetNames(), (Names{"Default"}));
    EXPECT_EQ(none->GetCurrentName(), "Default");
}

TEST_F(ImportExportTest, FailedImportChangesNothing) {
    const SettingsStore before = UserRegistry();
    EXPECT_THROW(TColParameterSet::ImportAllFromIniFile(config_.Path("missing.ini"), UserRegistry(), GetUserSettings()), IOError);
    WriteFileBytes(file_, "garbage\r\n");
    EXPECT_THROW(TColParameterSet::ImportAllFromIniFile(file_, UserRegistry(), GetUserSettings()), Exception);
    // A kind registered after the user batches raises while it is read.
    TColParameterSet::RegisterCollectionClass("TColPSDefective", CollectionClassOf<TColPSDefective>());
    WriteFileBytes(file_, "[TColPSUserBatch]\r\nTheirs=39448.5;ed;theirs;\r\n[TColPSDefective]\r\nAny=39448.5;ed;\r\n");
    EXPECT_THROW(TColParameterSet::ImportAllFromIniFile(file_, UserRegistry(), GetUserSettings()), AssertionFailure);
    EXPECT_TRUE(UserRegistry() == before);
    ReleaseUserRegistry();
    EXPECT_TRUE(UserRegistry() == before);
}

TEST_F(ImportExportTest, DamagedSetsInTheFileAreImportedAsTheirMessagesSay) {
    TColParameterSet::RegisterCollectionClass("TColPSStrict", CollectionClassOf<TColPSStrict>());
    WriteFileBytes(file_, "[TColPSUserBatch]\r\nTheirs=39448.5;ed;theirs;\r\nBroken=abc;ed;b;\r\n"
                          "[TColPSStrict]\r\nLast Used=Good\r\nBad=39448.5;ed;x;\r\nGood=39448.50000000;ed;3;\r\n");
    TColParameterSet::ImportAllFromIniFile(file_, UserRegistry(), GetUserSettings());
    EXPECT_EQ(notifier_.MessageTexts().size(), 2u);  // each damaged set once
    // A treatment kind's set stays stored as it is; a user batch is reset to the default.
    EXPECT_EQ(StoredOnDisk("TColPSStrict"),
              (Pairs{{"Last Used", "Good"}, {"Bad", "39448.5;ed;x;"}, {"Good", "39448.50000000;ed;3;"}}));
    EXPECT_EQ(StoredOnDisk(kBatch), (Pairs{{"Last Used", "Default"}, {"Theirs", "39448.50000000;ed;theirs;"}}));
}

TEST_F(ImportExportTest, ExportWritesEveryKind) {
    WriteFileBytes(file_, "[Quorvanta]\r\nVersion=1.0d\r\n[TColPSUserBatch]\r\nOld=39448.5;ed;old;\r\n");
    TColParameterSet::ExportAllToIniFile(file_, UserRegistry(), GetUserSettings());
    SettingsStore exported(file_);
    EXPECT_EQ(exported.ReadString("Quorvanta", "Version", ""), "1.0d");
    EXPECT_EQ(exported.ReadSectionValues(kBatch), (Pairs{{"Last Used", "Mine"}, {"Mine", "39448.50000000;ed;mine;"}}));
    EXPECT_EQ(exported.ReadSectionKeys("TColPSPeakList"), (Names{"Last Used", "My peaks"}));
    // A kind never stored writes only its (empty) "Last Used".
    EXPECT_EQ(exported.ReadSectionValues("TColPSCandidateList"), (Pairs{{"Last Used", ""}}));

    // A damaged stored set goes out as it is stored, beside the other kinds.
    TColParameterSet::RegisterCollectionClass("TColPSStrict", CollectionClassOf<TColPSStrict>());
    UserRegistry().WriteString("TColPSStrict", "Bad", "39448.5;ed;x;");
    TColParameterSet::ExportAllToIniFile(file_, UserRegistry(), GetUserSettings());
    EXPECT_EQ(SettingsStore(file_).ReadSectionValues("TColPSStrict"), (Pairs{{"Last Used", "Default"}, {"Bad", "39448.5;ed;x;"}}));
    EXPECT_EQ(SettingsStore(file_).ReadSectionValues(kBatch), exported.ReadSectionValues(kBatch));

    // A kind that raises leaves the file as it was.
    const std::string written = ReadFileBytes(file_);
    TColParameterSet::RegisterCollectionClass("TColPSDefective", CollectionClassOf<TColPSDefective>());
    UserRegistry().WriteString("TColPSDefective", "Any", "39448.5;ed;");
    EXPECT_THROW(TColParameterSet::ExportAllToIniFile(file_, UserRegistry(), GetUserSettings()), AssertionFailure);
    EXPECT_EQ(ReadFileBytes(file_), written);
}

}  // namespace
}  // namespace qv
