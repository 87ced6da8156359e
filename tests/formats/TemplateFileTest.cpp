#include "formats/TemplateFile.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Optional.h"
#include "core/UserSettings.h"
#include "formats/DocumentFile.h"
#include "formats/ScanFileConventions.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class TemplateFile : public ::testing::Test {
protected:
    void SetUp() override { GetUserSettings().TemplateDirectory = config_.Folder(); }

    static TOptional Defaults() {
        TOptional o;
        InitOptional(o);
        return o;
    }
    // A record whose fields differ from the defaults, lists included.
    static TOptional Changed() {
        TOptional o = Defaults();
        o.ICALCCOLOR = 7;
        o.LINE = !o.LINE;
        o.RADIATION = 0.5f;
        o.BFONTNAME = "Courier";
        o.PATVIEWTEXTS.clear();
        o.SCANVIEWTEXTS.push_back(o.SCANVIEWTEXTS.front());
        return o;
    }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedNotifier scoped_{notifier_};
};

TEST_F(TemplateFile, DefaultsWrittenAndReadBack) {
    const std::string fileName = config_.Path("t.CLT");
    std::int32_t status = -1;
    ExportCLT(fileName, Defaults(), status);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(fileName);
    EXPECT_EQ(text.rfind("[FILECREATEDWITH] Velkor Quorvanta 1.0d\r\n[TEMPLATE]\r\n[OPTIONS]\r\n", 0), 0u);
    EXPECT_EQ(text.find("[SWITCHES]"), std::string::npos);
    const std::size_t last = text.rfind("\r\n", text.size() - 3) + 2;
    EXPECT_EQ(text.compare(last, 16, "[RADIATIONTYPE] "), 0);

    TOptional read = Changed();
    ImportCLT(fileName, read, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, Defaults());
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(TemplateFile, FileWithoutOptionsLeavesTheRecord) {
    const std::string fileName = config_.Path("plain.CLT");
    WriteFileBytes(fileName, "[FILECREATEDWITH] Velkor Quorvanta 1.0d\r\n[TEMPLATE]\r\n");
    TOptional read = Changed();
    std::int32_t status = -1;
    ImportCLT(fileName, read, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, Changed());
}

TEST_F(TemplateFile, DocumentGivesItsOptions) {
    auto peaks = std::make_unique<TPeakTable>();
    InitPeakTable(*peaks);
    TMeasurementParameterarray scans(1);
    InitMeasurementParameter(scans[0]);
    TLettering lettering;
    ViewModes views;
    InitViewModes(views);
    TSearchParameter search;
    TSearchMatchScoreParameters score;
    TColCandidate candidates;
    TFileInfo info;
    InitFileInfo(info);
    const std::string fileName = config_.Path("doc.CAF");
    std::int32_t status = -1;
    ExportCAF(fileName, *peaks, scans, Changed(), lettering, views, search, score, candidates, info, nullptr, status);
    ASSERT_EQ(status, 0);

    TOptional read = Defaults();
    ImportCLT(fileName, read, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, Changed());  // the block ends at "[SWITCHES]": the scan keys that follow are not read
}

TEST_F(TemplateFile, FilesThatCannotBeOpenedOrCreated) {
    TOptional read = Changed();
    std::int32_t status = -1;
    ImportCLT(config_.Path("missing.CLT"), read, status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(notifier_.Empty());  // the caller decides what to tell

    ExportCLT(config_.Path("no folder/t.CLT"), Defaults(), status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{IOErrorMessage(2)});
}

TEST_F(TemplateFile, RefusedValueRaisesAfterStoringTheEarlierKeys) {
    const std::string fileName = config_.Path("bad.CLT");
    WriteFileBytes(fileName, "x\r\ny\r\n[OPTIONS]\r\n[ICALCCOLOR]          9\r\n[ISOMESHED] 2\r\n");
    TOptional read = Defaults();
    std::int32_t status = -1;
    EXPECT_THROW(ImportCLT(fileName, read, status), Exception);
    EXPECT_EQ(read.ICALCCOLOR, 9);
}

TEST_F(TemplateFile, MissingNormalTemplateIsCreatedThenUsed) {
    const std::string normal = config_.Path("Normal.CLT");
    EXPECT_EQ(NormalTemplateFileName(), normal);
    TOptional options = Defaults();
    ApplyNormalTemplate(options);
    EXPECT_EQ(options, Defaults());
    std::int32_t status = -1;
    ExportCLT(config_.Path("expected.CLT"), Defaults(), status);
    EXPECT_EQ(ReadFileBytes(normal), ReadFileBytes(config_.Path("expected.CLT")));

    ExportCLT(normal, Changed(), status);
    TOptional second = Defaults();
    ApplyNormalTemplate(second);
    EXPECT_EQ(second, Changed());

    WriteFileBytes(normal, "[OPTIONS]\r\n[ICALCCOLOR]          9\r\n[ISOMESHED] 2\r\n");
    TOptional damaged = Defaults();
    ApplyNormalTemplate(damaged);
    EXPECT_EQ(damaged, Defaults());  // an unreadable template leaves the defaults
}

}  // namespace
}  // namespace qv
