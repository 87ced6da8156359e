/*
 * Runs TParameterImport through its whole course: read the current sets, select a file, move sets
 * across, commit. The fixture fills an INI file and the user settings through the collection
 * classes, and this must happen before Open() builds an import that compares the two. Add and
 * AddAll only mark and list sets within the import; Commit is what stores them. List layouts are
 * the exception to plain storing, as they go into a live container that the fixture shares between
 * successive imports. Refusals show up as a false result and as a message in notifier_.
 */
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "core/CalibrationSets.h"
#include "params/ParameterImport.h"
#include "params/ParameterSetClasses.h"
#include "params/ReportSettingsSet.h"
#include "params/SaveDocAsSet.h"
#include "params/UserBatch.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

// The action table that ties captions to collection kinds. The captions matter to the tests
// because the messages print them, dots included. Two actions name TColPSReportSettings, but the
// cuNone one takes no part.
std::vector<ActionDescriptor> ImportActions() {
    return {
        {"actSaveDoc", "Save Document", 3, "TColPSSaveDocAs", cuEdit, false, "", true},
        {"actSetUserBatches", "Edit User Batches...", 4, "TColPSUserBatch", cuIndirectEdit, false, "", false},
        {"actConfigurePeakList", "Configure Peak List...", 5, "TColPSPeakList", cuEdit, false, "", false},
        {"actReportSettings", "Edit Report Definition...", 6, "TColPSReportSettings", cuEdit, false, "", false},
        {"actBatchWordReport", "MS Word Report", 7, "TColPSReportSettings", cuNone, false, "", true},
    };
}

class ParameterImportTest : public ParamsTest {
protected:
    // The classes must be registered before AddSets can look one up by name. The file starts out
    // empty, so each test sees only the sets it adds itself.
    ParameterImportTest() {
        RegisterParameterSetClasses();
        file_ = config_.Path("other.ini");
        test::WriteFileBytes(file_, "");
    }

    // Stores copies of "Default" named Names in the kind's section of the file or the user settings.
    void AddSets(const std::string& ColPSName, const Names& names, bool toFile) {
        // ColPSName must be a registered kind, as the class pointer is used directly.
        const ColParameterSetClass* cls = TColParameterSet::FindCollectionClass(ColPSName);
        auto col = toFile ? cls->CreateFromFile(file_, GetUserSettings()) : cls->Create(UserRegistry(), GetUserSettings());
        for (const std::string& n : names) {
            // Selecting "Default" each time makes every new set a copy of it, whatever adding the
            // previous one left selected.
            col->SelectParameterSet("Default");
            col->AddParameterSet(col->CopyCurrentAs(n));
        }
        // Leaves "Default" as the stored selection. The commit test relies on this when it checks
        // that an import does not change the selection.
        col->LastUsed = "Default";
        if (toFile) col->SaveToFile(file_);
        else col->Save(UserRegistry());
    }
    // Adds one batch to the file. The steps are written as "action;set;" pairs, so
    // "actSaveDoc;Taken;actSaveDoc;Free;" makes two steps; the fixed text in front fills the
    // fields that precede them.
    void AddBatch(const std::string& name, const std::string& steps) {
        auto col = TColPSUserBatch::CreateFromFile(file_);
        col->AddParameterSet(TPSUserBatch::CreateFromString(name, "39000;ed;d;" + steps));
        col->SaveToFile(file_);
    }
    // Adds one report definition to the file. It can refer to other sets in two ways: saveAs names
    // a Save As set, and each item names an action together with a set of that action's kind.
    void AddReport(const std::string& name, const std::string& saveAs, const std::vector<TReportItem>& items) {
        auto col = TColPSReportSettings::CreateFromFile(file_, GetUserSettings());
        auto set = std::make_unique<TPSReportSettings>(GetUserSettings().PathToSystemFiles);
        set->Name = name;
        set->SaveAsSetName = saveAs;
        set->SetReportItemCount(static_cast<int>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) set->SetReportItem(static_cast<int>(i), items[i]);
        col->AddParameterSet(std::move(set));
        col->SaveToFile(file_);
    }

    // Reads the current sides first and then the file, which must be accepted. Call it after the
    // sets have been added; a second call gives a fresh import on the same layout container.
    TParameterImport Open() {
        TParameterImport import(ImportActions(), {}, UserRegistry(), GetUserSettings(), Layouts());
        import.ReadCurrentParameterSets();
        EXPECT_TRUE(import.SelectFile(file_, "1.0d"));
        return import;
    }

    // Returns the record of a set on one side, or nullptr when that side does not hold it. The
    // pointer leads into the side's own vectors, so look the set up again after a move instead of
    // keeping it, since a growing vector may relocate its elements.
    static const TPSStatus* Find(const std::vector<TColAndPS>& side, const std::string& col, const std::string& set) {
        for (const TColAndPS& r : side)
            for (const TPSStatus& s : r.Statuses)
                if (r.ColPSName == col && s.SetName == set) return &s;
        return nullptr;
    }
    // Turns names into the record and status indexes that TParameterImport::Add expects. A set
    // that is not on the import side fails the test and yields -1 for both.
    static std::pair<int, int> IndexOf(const TParameterImport& import, const std::string& col, const std::string& set) {
        const auto& side = import.ImportSide();
        for (std::size_t r = 0; r < side.size(); ++r)
            for (std::size_t s = 0; s < side[r].Statuses.size(); ++s)
                if (side[r].ColPSName == col && side[r].Statuses[s].SetName == set)
                    return {static_cast<int>(r), static_cast<int>(s)};
        ADD_FAILURE() << set;
        return {-1, -1};
    }
    bool Add(TParameterImport& import, const std::string& col, const std::string& set) {
        const auto [r, s] = IndexOf(import, col, set);
        return import.Add(r, s);
    }

    // The file the helpers write to and Open() reads. A test may point it to another path to build
    // a second file.
    std::string file_;
    // The program's live list layouts (the workspace's), made with the first import.
    std::optional<TGridSettingsContainer> layouts_;
    // Made on first use, so layouts added to the user settings before that are part of it. Every
    // later call returns the same container, which is how a second import sees what the first one
    // moved.
    TGridSettingsContainer& Layouts() {
        if (!layouts_) layouts_.emplace(UserRegistry());
        return *layouts_;
    }
};

TEST(ParameterImportVersion, ComparesVersionTexts) {
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {{"1.0", "1.0d", -1}, {"1.0d", "1.0D", 0}, {"1.10", "1.9", 1}, {" 2.0 ", "1.0d", 1},
                 {"1.0", "1.00", 0},  {"1.0e", "1.0d", 1}};
    // The parts of a version compare as numbers, so "1.10" is above "1.9" and "1.00" equals "1.0".
    // A trailing letter ranks above none and by the alphabet, without regard to case, and blanks
    // around the text do not count.
    for (const auto& c : cases) EXPECT_EQ(TParameterImport::CompareVersions(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST_F(ParameterImportTest, FileVersionDecidesWhetherItIsRead) {
    AddSets("TColPSSaveDocAs", {"Mine"}, true);
    EXPECT_EQ(TParameterImport::FileVersion(file_), "1.0");  // no section "Quorvanta"

    TParameterImport import(ImportActions(), {}, UserRegistry(), GetUserSettings(), Layouts());
    import.ReadCurrentParameterSets();
    const auto currentBefore = import.CurrentSide().size();
    // 1.1 is above the program's 1.0d, so the file must be refused. The blanks around the value
    // belong to the test.
    std::ofstream(file_, std::ios::app) << "[Quorvanta]\nVersion= 1.1 \n";
    EXPECT_FALSE(import.SelectFile(file_, "1.0d"));
    EXPECT_EQ(notifier_.MessageTexts(),
              Names{"The .INI file is from a newer version of Velkor Quorvanta. It is not possible to import the "
                    "parameter sets."});
    EXPECT_TRUE(import.ImportSide().empty());
    EXPECT_EQ(import.CurrentSide().size(), currentBefore);
    EXPECT_TRUE(import.ImportFileName().empty());

    // A file that fails half-way leaves no half-read side and the current side as stored.
    const std::string good = file_;
    // Writing the file anew removes the version entry that had it refused.
    test::WriteFileBytes(good, "");
    AddSets("TColPSSaveDocAs", {"Mine"}, true);
    file_ = config_.Path("bad.ini");
    test::WriteFileBytes(file_, "");
    AddSets("TColPSSaveDocAs", {"Mine"}, true);
    WriteCalibrationSetCount(file_, 1);
    // The count promises one calibration set, and this section supplies it with an intensity that
    // is no number. Reading therefore fails after the parameter sets themselves were written
    // correctly.
    std::ofstream(file_, std::ios::app) << "[Calibration Sets1]\nNumber of peaks=1\nIntensities=x;\n";
    // A good file is loaded first so that there is an import side to lose. Otherwise the empty
    // side after the failure would prove nothing.
    ASSERT_TRUE(import.SelectFile(good, "1.0d"));
    ASSERT_FALSE(import.ImportSide().empty());
    EXPECT_ANY_THROW(import.SelectFile(file_, "1.0d"));
    EXPECT_TRUE(import.ImportSide().empty());
    EXPECT_TRUE(import.ImportFileName().empty());
    EXPECT_EQ(import.CurrentSide().size(), currentBefore);
}

TEST_F(ParameterImportTest, SidesAndImportability) {
    AddSets("TColPSSaveDocAs", {"Untitled", "Shared", "Fresh"}, false);
    AddSets("TColPSSaveDocAs", {"Untitled", "SHARED", "New"}, true);
    TParameterImport import = Open();

    // The current side holds every set, "Default" and "Untitled" included; none importable.
    const TPSStatus* current = Find(import.CurrentSide(), "TColPSSaveDocAs", "Untitled");
    // Must be an ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->Importable);
    EXPECT_NE(Find(import.CurrentSide(), "TColPSSaveDocAs", "Default"), nullptr);
    // The file side never offers "Default" or "Untitled"; a name equal but for case is taken.
    EXPECT_EQ(Find(import.ImportSide(), "TColPSSaveDocAs", "Default"), nullptr);
    EXPECT_EQ(Find(import.ImportSide(), "TColPSSaveDocAs", "Untitled"), nullptr);
    // "SHARED" is still listed, though the user settings hold "Shared"; it is shown but cannot be
    // moved.
    EXPECT_FALSE(Find(import.ImportSide(), "TColPSSaveDocAs", "SHARED")->Importable);
    EXPECT_TRUE(Find(import.ImportSide(), "TColPSSaveDocAs", "New")->Importable);
    // Kinds without an action that takes part (cuNone) have no record.
    EXPECT_EQ(import.ImportSide().size(), 4u);

    EXPECT_FALSE(Add(import, "TColPSSaveDocAs", "SHARED"));
    EXPECT_EQ(notifier_.MessageTexts().back(), "SHARED already exists in Save Document");
}

TEST_F(ParameterImportTest, BatchesSpreadNonImportability) {
    AddSets("TColPSSaveDocAs", {"Taken"}, false);
    AddSets("TColPSSaveDocAs", {"Taken", "Free", "Alone"}, true);
    AddSets("TColPSPeakList", {"Layout"}, true);
    // "Taken" exists in the user settings, which blocks "Bad", and "Bad" in turn blocks "Free",
    // whose own name is new. "Alone" is in no batch and stays importable.
    AddBatch("Bad", "actSaveDoc;Taken;actSaveDoc;Free;");
    AddBatch("Good", "actConfigurePeakList;Layout;");
    TParameterImport import = Open();

    const auto& side = import.ImportSide();
    EXPECT_FALSE(Find(side, "TColPSUserBatch", "Bad")->Importable);
    EXPECT_FALSE(Find(side, "TColPSSaveDocAs", "Free")->Importable);  // used by the batch that cannot come
    EXPECT_TRUE(Find(side, "TColPSSaveDocAs", "Alone")->Importable);
    EXPECT_TRUE(Find(side, "TColPSUserBatch", "Good")->Importable);
    EXPECT_TRUE(Find(side, "TColPSPeakList", "Layout")->Importable);
    EXPECT_EQ(Find(side, "TColPSSaveDocAs", "Free")->UsedInBatches, Names{"Bad"});

    EXPECT_FALSE(Add(import, "TColPSSaveDocAs", "Free"));
    // The message names the batch as the cause, since "Free" itself does not clash with anything.
    EXPECT_EQ(notifier_.MessageTexts().back(), "Free in user batch(es): Bad, which is/are not importable.");
    EXPECT_FALSE(Add(import, "TColPSUserBatch", "Bad"));
    EXPECT_EQ(notifier_.MessageTexts().back(),
              "One of the parameter sets used by Bad already exists in current user settings.");

    // ">" on a batch moves first the sets it uses; a second time says so and moves nothing.
    EXPECT_TRUE(Add(import, "TColPSUserBatch", "Good"));
    // Only the batch was added, yet its layout is now marked as imported on the file side and
    // listed on the current side.
    EXPECT_TRUE(Find(import.ImportSide(), "TColPSPeakList", "Layout")->Imported);
    const TPSStatus* moved = Find(import.CurrentSide(), "TColPSPeakList", "Layout");
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->Imported);
    EXPECT_FALSE(moved->Importable);
    // Counted after the first move, so that the refused second one can be shown to add no record.
    const auto count = import.CurrentSide().size();
    EXPECT_FALSE(Add(import, "TColPSUserBatch", "Good"));
    EXPECT_EQ(notifier_.MessageTexts().back(), "Good already imported.");
    EXPECT_EQ(import.CurrentSide().size(), count);

    // ">>" reports what stays behind and moves the rest.
    notifier_.Clear();
    import.AddAll();
    // "Taken" is listed under the batch heading, not among the existing sets, because a batch uses
    // it. "Free" comes before "Taken" although they were stored the other way round. "Good" and
    // "Layout" are not mentioned, having been moved already.
    EXPECT_EQ(notifier_.MessageTexts(),
              Names{"The following parameter set(s) already exist: \rEdit User Batches...: Bad\r\n"
                    "The following parameter set(s) where used in user batch(es): \r"
                    "Save Document: Free in user batch(es): Bad\r\n"
                    "Save Document: Taken in user batch(es): Bad\r\n"
                    "\rThe(se) parameter set(s) will not be imported."});
    EXPECT_TRUE(Find(import.ImportSide(), "TColPSSaveDocAs", "Alone")->Imported);
    EXPECT_TRUE(Find(import.ImportSide(), "TColPSUserBatch", "Good")->Imported);
    EXPECT_FALSE(Find(import.ImportSide(), "TColPSSaveDocAs", "Free")->Imported);
}

TEST_F(ParameterImportTest, ReportDefinitionsAndTheirReferences) {
    AddSets("TColPSPeakList", {"Taken"}, false);
    AddSets("TColPSSaveDocAs", {"Words", "Other"}, true);
    AddSets("TColPSPeakList", {"Taken", "Peaks", "Unused"}, true);
    // The layout "Taken" is already in the user settings, and that alone blocks the definition.
    AddReport("Blocked", "Default", {{"actConfigurePeakList", "Taken", "b1"}});
    // "words" differs in case from the stored "Words". The item naming "Default" does not block
    // the definition, even though every kind has a set of that name.
    AddReport("Clean", "words", {{"actConfigurePeakList", "Default", "b1"}, {"actConfigurePeakList", "Peaks", "b2"},
                                  {"actSaveDoc", "Other", "b3"}});
    TParameterImport import = Open();
    EXPECT_FALSE(Find(import.ImportSide(), "TColPSReportSettings", "Blocked")->Importable);
    EXPECT_TRUE(Find(import.ImportSide(), "TColPSReportSettings", "Clean")->Importable);

    EXPECT_FALSE(Add(import, "TColPSReportSettings", "Blocked"));
    EXPECT_EQ(notifier_.MessageTexts().back(),
              "One of the parameter sets used by Blocked already exists in current user settings.");
    // The Save As set (found without regard to case) and the list layouts its items name move along;
    // an item of another action names nothing to move.
    EXPECT_TRUE(Add(import, "TColPSReportSettings", "Clean"));
    const auto& side = import.ImportSide();
    EXPECT_TRUE(Find(side, "TColPSSaveDocAs", "Words")->Imported);
    EXPECT_TRUE(Find(side, "TColPSPeakList", "Peaks")->Imported);
    EXPECT_FALSE(Find(side, "TColPSSaveDocAs", "Other")->Imported);
    // No report item names "Unused", so it stays behind although nothing would prevent its import.
    EXPECT_FALSE(Find(side, "TColPSPeakList", "Unused")->Imported);
}

TEST_F(ParameterImportTest, CommitStoresTheMovedSetsOnly) {
    AddSets("TColPSSaveDocAs", {"Kept"}, false);
    AddSets("TColPSSaveDocAs", {"Moved", "Left"}, true);
    AddSets("TColPSPeakList", {"Layout"}, true);
    // Kept to show that moving a set without committing leaves the stored section as it was.
    const auto before = StoredOnDisk("TColPSSaveDocAs");
    {
        // Moves without OK change nothing.
        TParameterImport import = Open();
        Add(import, "TColPSSaveDocAs", "Moved");
        EXPECT_EQ(StoredOnDisk("TColPSSaveDocAs"), before);
    }
    // Set before the second import so that the time stamp checked below is known. 40000.25 has an
    // exact binary form, so comparing with EXPECT_EQ is sound.
    clock_.Set(40000.25);
    TParameterImport import = Open();
    Add(import, "TColPSSaveDocAs", "Moved");
    Add(import, "TColPSPeakList", "Layout");
    import.Commit();

    auto stored = TColPSSaveDocAs::Create(UserRegistry());
    // "Left" was in the file but never moved, so Commit must not store it.
    EXPECT_EQ(stored->GetNames(), (Names{"Default", "Kept", "Moved"}));
    // The kind keeps the set its user last worked with: an import chooses none.
    EXPECT_EQ(stored->GetCurrentName(), "Default");
    // List layouts go to the live container, which saves them itself.
    auto& layouts = Layouts().PeakList();
    // Unlike the Save As kind above, the live container ends up with the imported layout selected.
    EXPECT_EQ(layouts.GetCurrentName(), "Layout");
    // CopyCurrentAs works on the current set, here "Layout", which gives access to its editor and
    // time.
    auto copy = layouts.CopyCurrentAs("x");
    EXPECT_EQ(copy->ModificationEditor, "analyst");
    EXPECT_EQ(copy->ModificationTime, 40000.25);
    // Commit itself did not write the layout to the user settings; they still hold "Default"
    // alone.
    EXPECT_EQ(TColPSPeakList::Create(UserRegistry())->GetNames(), Names{"Default"});

    // Opened again in the same run, the import sees the layout where it now lives.
    TParameterImport again = Open();
    EXPECT_NE(Find(again.CurrentSide(), "TColPSPeakList", "Layout"), nullptr);
    // The file still contains "Layout", but the name is now taken by the set in the live
    // container.
    EXPECT_FALSE(Find(again.ImportSide(), "TColPSPeakList", "Layout")->Importable);
}

TEST_F(ParameterImportTest, PolynomialsOfMovedSystematicErrorSets) {
    // The systematic-error kind lives above this layer: a save-document collection stands in for it,
    // and the query names each set's polynomial after the set.
    std::vector<ActionDescriptor> actions = {
        {"actCorrectSystematicErrors", "Correct Systematic Error...", 1, "TColPSSaveDocAs", cuTreatment, true, "", true}};
    TImportKindQueries queries;
    queries.PolynomialName = [](TColParameterSet& col, const std::string& name) {
        // The import has to select a set before it asks for the polynomial, since the query reads
        // the collection's current set.
        EXPECT_EQ(col.GetCurrentName(), name);
        // A and B name the same polynomial in different case, which tests that it is imported
        // once.
        return std::string(name == "A" ? "P1" : name == "B" ? "p1" : "P2");
    };
    const auto calibration = [](const char* name) {
        TCalibrationSet set;
        // The name is a fixed-size array padded with blanks, so blanks go in first and the letters
        // over them. The text must fit the array.
        set.Name.fill(' ');
        std::copy(name, name + std::char_traits<char>::length(name), set.Name.begin());
        return set;
    };
    // The calibration sets are those of the store the import is handed.
    SettingsStore store;
    // Calibration sets are numbered from 1, and the count is stored separately. "P2" is thus the
    // one set already present.
    SaveCalibrationSet(store, calibration("P2"), 1);
    SetCalibrationSetCount(store, 1);
    AddSets("TColPSSaveDocAs", {"A", "B", "C"}, true);  // A and B use P1, C uses P2 (present)
    WriteCalibrationSetCount(file_, 2);
    WriteCalibrationSet(file_, calibration("P1"), 1);
    WriteCalibrationSet(file_, calibration("P2"), 2);

    // The import gets this store and a container built on it, so that nothing should reach
    // UserRegistry(); the last check of the test confirms it for the calibration sets.
    TGridSettingsContainer storeLayouts(store);
    TParameterImport import(actions, queries, store, GetUserSettings(), storeLayouts);
    import.ReadCurrentParameterSets();
    ASSERT_TRUE(import.SelectFile(file_, "1.0d"));
    // The name "C" is new, but its polynomial P2 is already in the store, and that is enough to
    // block it.
    EXPECT_FALSE(Find(import.ImportSide(), "TColPSSaveDocAs", "C")->Importable);
    EXPECT_FALSE(Add(import, "TColPSSaveDocAs", "C"));
    EXPECT_EQ(notifier_.MessageTexts().back(), "Polynomial used by C already exists in current user settings.");
    import.AddAll();
    EXPECT_EQ(import.PolynomialsToImport(), Names{"P1"});  // written once
    import.Commit();
    // One set was there and one came along, 1 + 1 = 2. The new one is appended, so it is read back
    // at position 2 and P2 keeps position 1.
    EXPECT_EQ(GetCalibrationSetCount(store), 2);
    TCalibrationSet second;
    LoadCalibrationSet(store, second, 2);
    EXPECT_EQ(second, calibration("P1"));
    EXPECT_EQ(GetCalibrationSetCount(UserRegistry()), 0);
}

TEST_F(ParameterImportTest, DamagedSetsInTheFileAreReportedOnce) {
    // A file whose user batch and report definition cannot be read, beside sets that can.
    AddSets("TColPSSaveDocAs", {"Words"}, true);
    AddBatch("Fine", "actSaveDoc;Words;");
    AddReport("Clean", "Words", {});
    AddReport("Also", "Default", {});
    {
        // The damaged entries are written as raw text, past the collection classes. They must be
        // saved before Open() reads the file.
        SettingsStore file = OpenSettingsFile(file_, false);
        file.WriteString("TColPSUserBatch", "Broken", "not a date;x;");
        file.WriteString("TColPSReportSettings", "Damaged", "not a date;x;");
        file.Save();
    }
    TParameterImport import = Open();
    // Each damaged set is reported once, and it is not offered.
    const auto damaged = notifier_.MessageTexts();
    // One message for each of the two damaged sets. The copy is compared again after the commit to
    // show that nothing was added.
    EXPECT_EQ(damaged.size(), 2u) << ::testing::PrintToString(damaged);
    EXPECT_EQ(Find(import.ImportSide(), "TColPSUserBatch", "Broken"), nullptr);
    EXPECT_EQ(Find(import.ImportSide(), "TColPSReportSettings", "Damaged"), nullptr);

    // Moving and storing the sound sets does not report the damaged ones again.
    EXPECT_TRUE(Add(import, "TColPSReportSettings", "Clean"));
    import.AddAll();
    import.Commit();
    EXPECT_EQ(notifier_.MessageTexts(), damaged);
    EXPECT_EQ(TColPSReportSettings::Create(UserRegistry(), GetUserSettings())->GetNames(), (Names{"Also", "Clean", "Default"}));
    EXPECT_EQ(TColPSUserBatch::Create(UserRegistry())->GetNames(), (Names{"Default", "Fine"}));
    // "Words" is used by both the batch and the report definition, yet it is stored once.
    EXPECT_EQ(TColPSSaveDocAs::Create(UserRegistry())->GetNames(), (Names{"Default", "Words"}));
}

TEST_F(ParameterImportTest, SearchMatchSetsBringTheirRestrictionSet) {
    // Stand-ins: peak-list layouts play the restriction sets, scan-list layouts the search-match
    // sets, whose restriction set is "R" followed by their own name.
    std::vector<ActionDescriptor> actions = {
        {"actRestrictions", "Restrictions...", 1, "TColPSPeakList", cuEdit, false, "", false},
        {"actSearchMatch", "Search-Match...", 2, "TColPSScanList", cuEdit, false, "", true}};
    TImportKindQueries queries;
    // The restriction set is derived from the name: "M1" needs "RM1" and "M2" needs "RM2". As with
    // polynomials, the set must be selected before the query is called.
    queries.RestrictionSetName = [](TColParameterSet& col, const std::string& name) {
        EXPECT_EQ(col.GetCurrentName(), name);
        return "R" + name;
    };
    // Only "RM1" is in the user settings beforehand, so "M1" is blocked through it while "M2"
    // stays free.
    AddSets("TColPSPeakList", {"RM1"}, false);
    AddSets("TColPSPeakList", {"RM1", "RM2"}, true);
    AddSets("TColPSScanList", {"M1", "M2"}, true);
    TParameterImport import(actions, queries, UserRegistry(), GetUserSettings(), Layouts());
    import.ReadCurrentParameterSets();
    ASSERT_TRUE(import.SelectFile(file_, "1.0d"));
    EXPECT_FALSE(Find(import.ImportSide(), "TColPSScanList", "M1")->Importable);
    EXPECT_FALSE(Add(import, "TColPSScanList", "M1"));
    EXPECT_EQ(notifier_.MessageTexts().back(),
              "One of the parameter sets used by M1 already exists in current user settings.");
    EXPECT_TRUE(Add(import, "TColPSScanList", "M2"));
    // "RM2" was never added by hand; it moved along with "M2".
    EXPECT_TRUE(Find(import.ImportSide(), "TColPSPeakList", "RM2")->Imported);
    notifier_.Clear();
    import.AddAll();
    // "RM1" is reported as existing, while "M1" gets a heading of its own because its name is new
    // and only its restriction set clashes. "M2" and "RM2" have moved and are left out.
    EXPECT_EQ(notifier_.MessageTexts(),
              Names{"The following parameter set(s) already exist: \rRestrictions...: RM1\r\n"
                    "The following parameter set(s) use a Restriction set which is already in the user settings: "
                    "\rSearch-Match...: M1\r\n\rThe(se) parameter set(s) will not be imported."});
}

}  // namespace
}  // namespace qv
