#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "params/ListLayouts.h"
#include "params/ReportSettingsSet.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

TEST_F(ParamsTest, DefaultReportDefinition) {
    TUserSettings settings;
    settings.PathToSystemFiles = "/sys/";
    const auto collection = TColPSReportSettings::Create(UserRegistry(), settings);
    EXPECT_EQ(collection->GetNames(), Names{"Default"});
    const std::string text = TPSReportSettings("/sys/").GetParameterValues();
    EXPECT_EQ(collection->CopyCurrentAs("Default")->GetParameterValues(), text);
    EXPECT_EQ(text,
              "37711.00000000;Dravonetics;This is the Default Report;/sys/Quorvanta.ott;Default;1;0;1;"
              "actReportMeasParameters;;Bookmark1;actPrintGraphics;Default;Bookmark2;actConfigurePeakList;Default;"
              "Bookmark3;actConfigurePatternList;Default;Bookmark4;actReportHistory;;Bookmark5;");
    EXPECT_EQ(ValueFields(text).Count(), 23);
    EXPECT_EQ(collection->GetReportsUsingParameterSet("actSaveDoc", "Default"), Names{"Default"});
    EXPECT_EQ(collection->GetReportsUsingParameterSet("actConfigurePeakList", "Default"), Names{"Default"});
    EXPECT_TRUE(collection->GetReportsUsingParameterSet("actReportHistory", "Default").empty());
    EXPECT_EQ(TColPSReportSettings::ReportsUsingParameterSet(UserRegistry(), "actConfigurePeakList", "Default"),
              Names{"Default"});
}

TEST_F(ParamsTest, ReportDefinitionRoundTripAndItsEdges) {
    TPSReportSettings report("/sys/");
    report.Save = false;  // the save-as name is not kept while saving is off
    report.SetReportItemCount(0);
    const auto read = TPSReportSettings::CreateFromString("R", report.GetParameterValues(), "/sys/");
    EXPECT_EQ(read->Name, "R");
    EXPECT_EQ(read->SaveAsSetName, "");
    EXPECT_EQ(read->GetReportItemCount(), 0);
    EXPECT_FALSE(read->Save);

    struct Case {
        std::string templ, folder, expected;
    } templates[] = {
        {"/gone/FANCY.DOT", "/sys/", "/sys/Fancy.dot"},
        {"/gone/Other.dot", "/sys/", "/gone/Other.dot"},
        // A system-files folder stored without its closing separator (the settings file edited
        // by hand) still gives templates inside it.
        {"/gone/Fancy.dot", "/sys", "/sys/Fancy.dot"},
    };
    for (const Case& k : templates) {
        const auto set = TPSReportSettings::CreateFromString("T", "39448.5;x;d;" + k.templ + ";S;1;0;1;", k.folder);
        EXPECT_EQ(set->Template, k.expected);
    }
    EXPECT_EQ(TPSReportSettings("/sys").Template, "/sys/Quorvanta.ott");
    // A last item with missing fields gets empty texts; an unclosed remainder is the last field.
    const auto partial = TPSReportSettings::CreateFromString("P", "39448.5;x;d;t;S;1;0;1;actPrintGraphics;Set", "/sys/");
    ASSERT_EQ(partial->GetReportItemCount(), 1);
    EXPECT_EQ(partial->GetReportItem(0).ParameterSetName, "Set");
    EXPECT_EQ(partial->GetReportItem(0).BookmarkName, "");
    EXPECT_TRUE(notifier_.Empty());

    const auto bad = TPSReportSettings::CreateFromString("B", "39448.5;x;d;t;S;2;0;1;", "/sys/");
    EXPECT_EQ(bad->Name, "Default");
    EXPECT_EQ(bad->Template, "/sys/Quorvanta.ott");
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Error during load of Report Settings Parameter Set. Report Settings Parameter Set reset to default."}));
}

// The stamp of a stored set and the default template of the report definitions follow the user
// settings handed to the collection, whatever the program's own settings say.
TEST_F(ParamsTest, StampAndDefaultTemplateFollowTheSettingsHandedIn) {
    GetUserSettings().FullUserName = "Program's User";
    GetUserSettings().PathToSystemFiles = "/program/";
    struct Case {
        std::string fullName, folder, editor, defaultTemplate, movedTemplate;
    } cases[] = {
        {"Ada Lovelace", "/ada/sys/", "Ada Lovelace", "/ada/sys/Quorvanta.ott", "/ada/sys/Fancy.dot"},
        {"", "/other", GetWindowsUserName(), "/other/Quorvanta.ott", "/other/Fancy.dot"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.folder);
        TUserSettings settings;
        settings.FullUserName = k.fullName;
        settings.PathToSystemFiles = k.folder;
        SettingsStore store;
        store.WriteString(TColPSReportSettings::kClassName, "Moved", "39448.5;x;d;/gone/Fancy.dot;S;1;0;1;");
        const auto reports = TColPSReportSettings::Create(store, settings);
        ASSERT_TRUE(reports->SelectParameterSet("Default"));
        EXPECT_EQ(reports->GetWordTemplate(), k.defaultTemplate);
        ASSERT_TRUE(reports->SelectParameterSet("Moved"));
        EXPECT_EQ(reports->GetWordTemplate(), k.movedTemplate);
        // The registry's class reference makes the same collection.
        const auto viaRegistry = CollectionClassOf<TColPSReportSettings>().Create(store, settings);
        viaRegistry->SelectParameterSet("Default");
        EXPECT_EQ(dynamic_cast<TColPSReportSettings&>(*viaRegistry).GetWordTemplate(), k.defaultTemplate);

        ASSERT_TRUE(reports->StoreParameterSet(reports->CopyCurrentAs("Mine"), settings));
        const auto mine = reports->CopyCurrentAs("Mine");
        EXPECT_EQ(mine->ModificationEditor, k.editor);
        EXPECT_EQ(ValueFields(mine->GetParameterValues()).String(2), k.editor);
    }
}

// A set read with an empty editor is written with the current user's name: that of the
// settings the collection was made or last stored with, the log-on name when it had none; the
// program's own settings play no part. A set with an editor keeps it.
TEST_F(ParamsTest, AnUnstampedSetIsWrittenWithTheCurrentUser) {
    GetUserSettings().FullUserName = "Program's User";
    TUserSettings ada;
    ada.FullUserName = "Ada Lovelace";
    TUserSettings noName;
    SettingsStore store;
    store.WriteString(TColPSReportSettings::kClassName, "Last Used", "Default");
    store.WriteString(TColPSReportSettings::kClassName, "Plain", "39448.50000000;;d;t.dot;S;1;0;1;");
    store.WriteString(TColPSReportSettings::kClassName, "Signed", "39448.50000000;Bea;d;t.dot;S;1;0;1;");
    using Make = std::function<std::unique_ptr<TColParameterSet>()>;
    const struct {
        const char* how;
        Make make;
        std::string editor;
    } cases[] = {
        {"made with settings", [&] { return TColPSReportSettings::Create(store, ada); }, "Ada Lovelace"},
        {"through the registry", [&] { return CollectionClassOf<TColPSReportSettings>().Create(store, ada); }, "Ada Lovelace"},
        {"settings without a full name", [&] { return TColPSReportSettings::Create(store, noName); }, GetWindowsUserName()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        const auto sets = k.make();
        EXPECT_FALSE(sets->StoredAsIs(store));
        SettingsStore written;
        sets->SaveTo(written);
        EXPECT_EQ(written.ReadString(TColPSReportSettings::kClassName, "Plain", ""),
                  "39448.50000000;" + k.editor + ";d;t.dot;S;1;0;1;");
        EXPECT_EQ(written.ReadString(TColPSReportSettings::kClassName, "Signed", ""), "39448.50000000;Bea;d;t.dot;S;1;0;1;");
        // The set in memory keeps its empty editor.
        sets->SelectParameterSet("Plain");
        EXPECT_EQ(sets->CopyCurrentAs("Plain")->ModificationEditor, "");
    }
    // Storing a set with other settings makes their user the current one.
    const auto reports = TColPSReportSettings::Create(store, noName);
    ASSERT_TRUE(reports->StoreParameterSet(reports->CopyCurrentAs("Mine"), ada));
    SettingsStore written;
    reports->SaveTo(written);
    EXPECT_EQ(written.ReadString(TColPSReportSettings::kClassName, "Plain", ""), "39448.50000000;Ada Lovelace;d;t.dot;S;1;0;1;");

    // A kind made without settings writes the log-on name.
    TPSPeakList plain;
    plain.Name = "Plain";
    plain.ModificationTime = 39448.5;
    plain.ModificationEditor.clear();
    const std::string text = plain.GetParameterValues();
    ASSERT_EQ(text.substr(0, 16), "39448.50000000;;");
    store.WriteString(TColPSPeakList::kClassName, "Plain", text);
    const auto layouts = TColPSPeakList::Create(store);
    layouts->SaveTo(written);
    EXPECT_EQ(written.ReadString(TColPSPeakList::kClassName, "Plain", ""), "39448.50000000;" + GetWindowsUserName() + text.substr(15));
}

TEST_F(ParamsTest, ReportDefinitionInfoUsesTheActionCaptions) {
    SetActionCaptionLookup([](const std::string& action) { return action == "actPrintGraphics" ? "Print Graphics" : ""; });
    TPSReportSettings report("/sys/");
    report.Template = "t.dot";
    report.SetReportItemCount(2);
    report.SetReportItem(0, {"actPrintGraphics", "Default", "B1"});
    report.SetReportItem(1, {"actReportHistory", "", "B2"});
    const std::string info = report.GetInfo();
    SetActionCaptionLookup(nullptr);
    EXPECT_EQ(info.rfind("MS Word template = \"t.dot\";Save as Parameter Set = \"Default\";Show Report = \"Yes\";Print "
                         "Report = \"No\";Save Report = \"Yes\";1. Print Graphics, Parameters: Default, Bookmark: B1;2. "
                         ", Bookmark: B2;Modification time = \"",
                         0),
              0u)
        << info;
}

}  // namespace
}  // namespace qv
