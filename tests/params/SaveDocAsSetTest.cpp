#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "params/SaveDocAsSet.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

TEST_F(ParamsTest, DefaultSaveAsSetAndItsValueText) {
    const TPSSaveDocAs set;
    EXPECT_EQ(set.Name, "Default");
    EXPECT_EQ(set.GetParameterValues(), "37711.00000000;Dravonetics;;0;1;;1;");
    const auto collection = TColPSSaveDocAs::Create(UserRegistry());
    EXPECT_EQ(collection->GetNames(), Names{"Default"});
    EXPECT_TRUE(collection->GetUseFileOpenFolder());
    EXPECT_EQ(collection->GetFileNameSelection(), fnCopyFromAnchor);
    EXPECT_EQ(collection->GetOverwriteBehavior(), obAddSerialNumber);
}

TEST_F(ParamsTest, SaveAsSetReadsItsSevenFields) {
    const auto set = TPSSaveDocAs::CreateFromString("Mine", "39448.50000000;someone;report;2;0;/data/out/;1;");
    EXPECT_EQ(set->Name, "Mine");
    EXPECT_EQ(set->ModificationEditor, "someone");
    EXPECT_EQ(set->FileName, "report");
    EXPECT_EQ(set->FileNameType, fnCustom);
    EXPECT_EQ(set->OverwriteBehaviour, obOverwrite);
    EXPECT_EQ(set->SaveFolder, "/data/out/");
    EXPECT_TRUE(set->UseFileOpenFolder);
    EXPECT_EQ(set->GetParameterValues(), "39448.50000000;someone;report;2;0;/data/out/;1;");
    EXPECT_EQ(set->CopyAs("Copy")->GetParameterValues(), set->GetParameterValues());
    EXPECT_TRUE(notifier_.Empty());
    // Any seventh field but "1" turns the file-open folder off, without an error.
    for (const char* last : {"yes;", "2;", ";", ""}) {
        const auto off = TPSSaveDocAs::CreateFromString("Mine", std::string("39448.5;x;r;0;0;/d/;") + last);
        EXPECT_FALSE(off->UseFileOpenFolder) << last;
        EXPECT_EQ(off->Name, "Mine") << last;
    }
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(ParamsTest, UnreadableSaveAsSetBecomesTheDefaultWithOneErrorBox) {
    const auto set = TPSSaveDocAs::CreateFromString("Bad", "39448.5;x;r;7;0;/d/;1;");
    EXPECT_EQ(set->Name, "Default");
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Error during load of Save Document As Parameter Set. Save Document As Parameter Set reset to "
                     "default."}));
}

TEST_F(ParamsTest, SaveAsSetInfoNamesTheFolderAndTheCustomName) {
    TPSSaveDocAs set;
    set.UseFileOpenFolder = false;
    set.SaveFolder = "/out/";
    set.FileNameType = fnCustom;
    set.FileName = "report";
    const std::string info = set.GetInfo();
    EXPECT_EQ(info.rfind("Save folder = \"Custom\";Save folder = \"/out/\";File name selection = \"", 0), 0u) << info;
    EXPECT_NE(info.find("File name = \"report\";Overwrite behavior = \""), std::string::npos) << info;
    EXPECT_NE(info.find("Modification editor = \"Dravonetics\";"), std::string::npos) << info;
    EXPECT_EQ(TPSSaveDocAs().GetInfo().rfind("Save folder = \"Use file open folder\";File name selection", 0), 0u);
}

}  // namespace
}  // namespace qv
