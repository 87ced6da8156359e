#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "params/ReportSettingsSet.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

TEST_F(ParamsTest, DefaultReportDefinition) {
    GetUserSettings().PathToSystemFiles = "/sys/";
    const auto collection = TColPSReportSettings::Create(UserRegistry());
    EXPECT_EQ(collection->GetNames(), Names{"Default"});
    const std::string text = TPSReportSettings().GetParameterValues();
    EXPECT_EQ(text,
              "37711.00000000;Dravonetics;This is the Default Report;/sys/Quorvanta.ott;Default;1;0;1;"
              "actReportMeasParameters;;Bookmark1;actPrintGraphics;Default;Bookmark2;actConfigurePeakList;Default;"
              "Bookmark3;actConfigurePatternList;Default;Bookmark4;actReportHistory;;Bookmark5;");
    EXPECT_EQ(ValueFields(text).Count(), 23);
    EXPECT_EQ(collection->GetReportsUsingParameterSet("actSaveDoc", "Default"), Names{"Default"});
    EXPECT_EQ(collection->GetReportsUsingParameterSet("actConfigurePeakList", "Default"), Names{"Default"});
    EXPECT_TRUE(collection->GetReportsUsingParameterSet("actReportHistory", "Default").empty());
}

TEST_F(ParamsTest, ReportDefinitionRoundTripAndItsEdges) {
    GetUserSettings().PathToSystemFiles = "/sys/";
    TPSReportSettings report;
    report.Save = false;  // the save-as name is not kept while saving is off
    report.SetReportItemCount(0);
    const auto read = TPSReportSettings::CreateFromString("R", report.GetParameterValues());
    EXPECT_EQ(read->Name, "R");
    EXPECT_EQ(read->SaveAsSetName, "");
    EXPECT_EQ(read->GetReportItemCount(), 0);
    EXPECT_FALSE(read->Save);

    struct Case {
        std::string templ, expected;
    } templates[] = {
        {"/gone/FANCY.DOT", "/sys/Fancy.dot"},
        {"/gone/Other.dot", "/gone/Other.dot"},
    };
    for (const Case& k : templates) {
        const auto set = TPSReportSettings::CreateFromString("T", "39448.5;x;d;" + k.templ + ";S;1;0;1;");
        EXPECT_EQ(set->Template, k.expected);
    }
    // A system-files folder stored without its closing separator (the settings file edited by
    // hand) still gives templates inside it.
    GetUserSettings().PathToSystemFiles = "/sys";
    EXPECT_EQ(TPSReportSettings().Template, "/sys/Quorvanta.ott");
    EXPECT_EQ(TPSReportSettings::CreateFromString("T", "39448.5;x;d;/gone/Fancy.dot;S;1;0;1;")->Template, "/sys/Fancy.dot");
    GetUserSettings().PathToSystemFiles = "/sys/";
    // A last item with missing fields gets empty texts; an unclosed remainder is the last field.
    const auto partial = TPSReportSettings::CreateFromString("P", "39448.5;x;d;t;S;1;0;1;actPrintGraphics;Set");
    ASSERT_EQ(partial->GetReportItemCount(), 1);
    EXPECT_EQ(partial->GetReportItem(0).ParameterSetName, "Set");
    EXPECT_EQ(partial->GetReportItem(0).BookmarkName, "");
    EXPECT_TRUE(notifier_.Empty());

    const auto bad = TPSReportSettings::CreateFromString("B", "39448.5;x;d;t;S;2;0;1;");
    EXPECT_EQ(bad->Name, "Default");
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Error during load of Report Settings Parameter Set. Report Settings Parameter Set reset to default."}));
}

TEST_F(ParamsTest, ReportDefinitionInfoUsesTheActionCaptions) {
    SetActionCaptionLookup([](const std::string& action) { return action == "actPrintGraphics" ? "Print Graphics" : ""; });
    TPSReportSettings report;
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
