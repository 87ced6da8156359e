/*
 * Checks how display options are written to a template file, read back from a template or a whole
 * document, and applied from the normal template to a new document. Two known records drive the
 * tests: one with the defaults, one that differs in several fields; reading into the opposite
 * record shows what really came from the file. The normal template is created from the caller's
 * options when it is missing, remembered between calls, and looked at again after an interval or
 * after a write by the program itself. Trouble with it is told once per template and leaves the
 * options alone.
 */
#include "formats/TemplateFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/DocumentOptions.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/SystemUtil.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/DocumentFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Points the user's template folder at a folder of the test and records every message. The
// settings are global, so tests that choose another template folder rely on SetUp to set it back
// for the next one.
class TemplateFile : public ::testing::Test {
protected:
    void SetUp() override { GetUserSettings().TemplateDirectory = config_.Folder(); }

    static TOptional Defaults() {
        TOptional o;
        InitOptional(o, GetUserSettings());
        return o;
    }
    // A record whose fields differ from the defaults, lists included.
    static TOptional Changed() {
        // Covers an integer, a switch, a float, a text, a list made empty and a list made longer,
        // since each kind can go wrong in its own way. Copying the front entry requires that the
        // defaults hold at least one scan view text.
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
    // Declared after the notifier it refers to: members are destroyed in reverse order, so the
    // redirection ends before the notifier goes.
    ScopedThreadNotifier scoped_{notifier_};
};

TEST_F(TemplateFile, DefaultsWrittenAndReadBack) {
    const std::string fileName = config_.Path("t.CLT");
    // Starts at -1 so that the 0 checked later must have been set by the export.
    std::int32_t status = -1;
    ExportCLT(fileName, Defaults(), status);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(fileName);
    // rfind with position 0 can match at the very start alone, which makes this a test for the
    // opening lines.
    EXPECT_EQ(text.rfind("[FILECREATEDWITH] Velkor Quorvanta 1.0d\r\n[TEMPLATE]\r\n[OPTIONS]\r\n", 0), 0u);
    EXPECT_EQ(text.find("[SWITCHES]"), std::string::npos);
    // The final CR LF begins at size - 2. Searching back from size - 3 skips it and finds the line
    // end before, and two more characters lead to the start of the last line.
    const std::size_t last = text.rfind("\r\n", text.size() - 3) + 2;
    EXPECT_EQ(text.compare(last, 16, "[RADIATIONTYPE] "), 0);

    // Reading into the changed record shows that the file holds every key: a field the export left
    // out would keep its changed value.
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
    // Without an "[OPTIONS]" line there is nothing to take over; that counts as success and leaves
    // even the fields that differ from the defaults.
    ImportCLT(fileName, read, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, Changed());
}

TEST_F(TemplateFile, DocumentGivesItsOptions) {
    auto peaks = std::make_unique<TPeakTable>();
    InitPeakTable(*peaks, GetUserSettings());
    TMeasurementParameterarray scans(1);
    InitMeasurementParameter(scans[0], GetUserSettings());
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
    // Of everything passed in, the options are what the import is expected to find again; the rest
    // fills the document around them.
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

    // Unlike the import, the export reports its failure itself, so a caller should not show the
    // same error again.
    ExportCLT(config_.Path("no folder/t.CLT"), Defaults(), status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, config_.Path("no folder/t.CLT"))});
}

TEST_F(TemplateFile, RefusedValueRaisesAfterStoringTheEarlierKeys) {
    const std::string fileName = config_.Path("bad.CLT");
    // Lines before "[OPTIONS]" are passed over. The first key is accepted, and the 2 for the
    // second one is refused.
    WriteFileBytes(fileName, "x\r\ny\r\n[OPTIONS]\r\n[ICALCCOLOR]          9\r\n[ISOMESHED] 2\r\n");
    TOptional read = Defaults();
    std::int32_t status = -1;
    EXPECT_THROW(ImportCLT(fileName, read, status), Exception);
    // Nothing is rolled back when the import throws. A caller that wants all or nothing has to
    // read into a copy.
    EXPECT_EQ(read.ICALCCOLOR, 9);
}

TEST_F(TemplateFile, MissingNormalTemplateIsCreatedThenUsed) {
    const std::string normal = config_.Path("Normal.CLT");
    EXPECT_EQ(NormalTemplateFileName(GetUserSettings()), normal);
    TOptional options = Defaults();
    ApplyNormalTemplate(options, GetUserSettings());
    // With no template on disk the options stay as they are, and they become the content of the
    // new file.
    EXPECT_EQ(options, Defaults());
    std::int32_t status = -1;
    ExportCLT(config_.Path("expected.CLT"), Defaults(), status);
    EXPECT_EQ(ReadFileBytes(normal), ReadFileBytes(config_.Path("expected.CLT")));

    // Rewrites the file right after it was applied; the next call must see the new content and not
    // what it may remember.
    ExportCLT(normal, Changed(), status);
    TOptional second = Defaults();
    ApplyNormalTemplate(second, GetUserSettings());
    EXPECT_EQ(second, Changed());

    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(TemplateFile, BrokenNormalTemplateIsToldOnceAndTheDefaultsAreUsed) {
    const std::string normal = NormalTemplateFileName(GetUserSettings());
    WriteFileBytes(normal, "[OPTIONS]\r\n[ICALCCOLOR]          9\r\n[ISOMESHED] 2\r\n");
    std::string conversion;
    // Takes the wording of the refusal from the import itself, so the expected message below need
    // not repeat it. If nothing were thrown, the text would stay empty and the prefix check would
    // fail.
    try {
        TOptional scratch = Defaults();
        std::int32_t status = -1;
        ImportCLT(normal, scratch, status);
    } catch (const Exception& e) {
        conversion = e.what();
    }
    ASSERT_EQ(conversion.rfind("UConversion: ", 0), 0u) << conversion;

    for (int open = 0; open < 3; ++open) {
        TOptional options = Defaults();
        ApplyNormalTemplate(options, GetUserSettings());
        // The import stores 9 before it fails at the next key, so the template must be read into a
        // scratch record and copied over after success.
        EXPECT_EQ(options, Defaults());  // not even the keys before the refused one
    }
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{ResText(Res::NormalTemplateNotRead) + "\n" + normal + "\n" + conversion});
    EXPECT_EQ(ReadFileBytes(normal), "[OPTIONS]\r\n[ICALCCOLOR]          9\r\n[ISOMESHED] 2\r\n");  // kept

    // A template in another folder is a problem of its own.
    notifier_.Clear();
    const std::string other = config_.Path("other/");
    std::filesystem::create_directory(other);
    std::filesystem::copy_file(normal, other + "Normal.CLT");
    // The same broken content under another path is told again: what has been reported is
    // remembered by file, not once for the whole run.
    GetUserSettings().TemplateDirectory = other;
    TOptional options = Defaults();
    ApplyNormalTemplate(options, GetUserSettings());
    EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
}

TEST_F(TemplateFile, NormalTemplateThatCannotBeCreatedIsToldOnce) {
    // A template folder that is a file: no write succeeds, whoever runs the test.
    WriteFileBytes(config_.Path("plain"), "x");
    // Given without a closing slash; the expected path "plain/Normal.CLT" shows that the separator
    // is added.
    GetUserSettings().TemplateDirectory = config_.Path("plain");
    for (int open = 0; open < 3; ++open) {
        TOptional options = Changed();
        ApplyNormalTemplate(options, GetUserSettings());
        EXPECT_EQ(options, Changed());
    }
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{ResText(Res::NormalTemplateNotCreated) + "\n" + config_.Path("plain/Normal.CLT") +
                                       "\n" + IOErrorMessage(3)});
}

// A template folder stored empty (or blank) is the settings folder, whatever the working folder:
// a new document never leaves a template where the program was started.
TEST_F(TemplateFile, EmptyStoredTemplateFolderIsTheSettingsFolder) {
    const std::string work = config_.Path("work/");
    std::filesystem::create_directory(work);
    const std::filesystem::path started = std::filesystem::current_path();
    for (const char* stored : {"", "   "}) {
        SCOPED_TRACE(std::string("stored \"") + stored + "\"");
        // Removes the file of the round before, so that finding it later proves this round created
        // it.
        std::filesystem::remove(config_.Path("Normal.CLT"));
        // The registry and settings held in memory are dropped first, so that Load takes the
        // folder from the Settings.ini written here.
        ReleaseUserRegistry();
        FreeUserSettings();
        WriteFileBytes(config_.Path("Settings.ini"), std::string("[Configuration]\nTemplate Directory=") + stored + "\n");
        TUserSettings::Load(UserRegistry());
        // The working folder belongs to the whole process. It is changed for this one call and put
        // back before any check runs.
        std::filesystem::current_path(work);
        TOptional options = Changed();
        ApplyNormalTemplate(options, GetUserSettings());
        std::filesystem::current_path(started);
        EXPECT_EQ(NormalTemplateFileName(GetUserSettings()), config_.Path("Normal.CLT"));
        EXPECT_TRUE(std::filesystem::is_regular_file(config_.Path("Normal.CLT")));
        EXPECT_TRUE(std::filesystem::is_empty(work));
        EXPECT_EQ(options, Changed());  // written from them
    }
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(notifier_.Empty()) << notifier_.MessageTexts().front();
}

TEST_F(TemplateFile, NormalTemplateFolderIsMadeWhenMissing) {
    // The default folder, the user's configuration folder, may not exist before the first save.
    GetUserSettings().TemplateDirectory = config_.Path("not yet/made/");
    TOptional options = Defaults();
    // Both folder levels are missing, and both have to be made before the template can be written.
    ApplyNormalTemplate(options, GetUserSettings());
    EXPECT_TRUE(std::filesystem::is_regular_file(config_.Path("not yet/made/Normal.CLT")));
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(TemplateFile, CachedNormalTemplateFollowsChangesOfItsFile) {
    // Opening file after file asks the file system about the template at most once per
    // interval of the installed clock; the three texts differ in size, so that a rewrite within
    // one tick of the file system's clock still shows.
    TOptional second = Defaults();
    // The length of this name sets the file size apart from the one with "Courier", so a change
    // shows by size even if the time stamps are equal.
    second.BFONTNAME = "A much longer font name";
    TOptional third = Defaults();
    third.BFONTNAME = "Mono";
    std::int32_t status = -1;
    ExportCLT(config_.Path("changed.CLT"), Changed(), status);
    ExportCLT(config_.Path("second.CLT"), second, status);
    const std::string changedText = ReadFileBytes(config_.Path("changed.CLT"));
    const std::string secondText = ReadFileBytes(config_.Path("second.CLT"));
    ASSERT_NE(changedText.size(), secondText.size());

    FixedClock clock(45000.0);
    ScopedClock scopedClock(clock);
    // The clock counts in days and the recheck time is in milliseconds, of which a day has
    // 86,400,000.
    const double interval = kTemplateRecheckMs / 86400000.0;  // in days
    const std::string normal = NormalTemplateFileName(GetUserSettings());
    WriteFileBytes(normal, changedText);
    TemplateCache cache;
    const auto apply = [&cache] {
        // Each call starts from the defaults, so the result shows what the template supplied and
        // nothing from an earlier call.
        TOptional options = Defaults();
        ApplyNormalTemplate(options, cache, GetUserSettings());
        return options;
    };
    EXPECT_EQ(apply(), Changed());

    // Another program rewrites the template: seen once the interval has passed.
    WriteFileBytes(normal, secondText);
    // Half the interval later the file on disk is already different, but the remembered content is
    // still used without a look at it.
    clock.Set(45000.0 + 0.5 * interval);
    EXPECT_EQ(apply(), Changed());
    // Exactly one interval counts as passed.
    clock.Set(45000.0 + interval);
    EXPECT_EQ(apply(), second);

    // A clock that went back asks the file system again.
    WriteFileBytes(normal, changedText);
    // The time since the last look is now negative. Taken as "not yet due", it would keep the old
    // content until the clock had caught up by a whole day.
    clock.Set(44999.0);
    EXPECT_EQ(apply(), Changed());

    // What this program writes is seen at the next open.
    ExportCLT(normal, third, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(apply(), third);

    // Removed by another program: after the interval the template is written anew.
    std::filesystem::remove(normal);
    // The interval runs from the last look, which happened with the clock at 44999.
    clock.Set(44999.0 + interval);
    EXPECT_EQ(apply(), Defaults());
    EXPECT_TRUE(std::filesystem::is_regular_file(normal));
    EXPECT_TRUE(notifier_.Empty());
}

}  // namespace
}  // namespace qv
