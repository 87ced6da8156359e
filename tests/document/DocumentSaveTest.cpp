#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../common/FullDisk.h"
#include "../common/TestData.h"
#include "core/UserSettings.h"
#include "DocumentFixture.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"
#include "document/SaveAsTypes.h"
#include "formats/OpenFile.h"
#include "formats/TemplateFile.h"
#include "params/SaveDocAsSet.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::DocumentTest;
using test::MakeScan;

class DocumentSave : public DocumentTest {
protected:
    void ChooseSaveAs(const std::string& file, int filter = 1) { chooser_.saveAs.push_back(SaveAsChoice{file, filter}); }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> texts;
        for (const Message& m : notifier_.Messages(MsgKind::Warning)) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(DocumentSave, ANewDocumentGoesThroughSaveAsAndThenSavesDirectlyWithABackup) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("Untitled1.CAF", 10, 0.02f, 5);
    d.Modified = true;
    ChooseSaveAs(Out("sample.CAF"));
    ASSERT_TRUE(c->SaveDocument());
    ASSERT_EQ(chooser_.saveAsCalls.size(), 1u);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("sample.CAF"));
    EXPECT_EQ(d.Caption, Out("sample.CAF"));
    EXPECT_EQ(d.FileInfo.VERSION, 1);
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(mainWindow_.recentFiles, std::vector<std::string>{Out("sample.CAF")});

    d.Modified = true;
    ASSERT_TRUE(c->SaveDocument());  // directly this time
    EXPECT_EQ(chooser_.saveAsCalls.size(), 1u);
    EXPECT_EQ(d.FileInfo.VERSION, 2);
    EXPECT_EQ(d.FileInfo.LASTSAVEDNAME, "tester");
    EXPECT_TRUE(Exists(Out("sample.BAK")));
    ASSERT_TRUE(c->SaveDocument());
    EXPECT_EQ(d.FileInfo.VERSION, 3);
}

// Two windows on one document file would each save over the other's changes: Save As refuses
// the file of another window (also when the dialog was reached by closing), and the document
// keeps its name, its changes and the other window's file untouched.
TEST_F(DocumentSave, SaveAsRefusesTheDocumentFileOfAnotherWindow) {
    const std::string taken = Out("taken.CAF");
    std::ofstream(taken) << "the other window's file";
    mainWindow_.openElsewhere = taken;
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan(Out("scan.udf"), 10, 0.02f, 5);
    d.Modified = true;
    ChooseSaveAs(taken);
    EXPECT_FALSE(c->SaveAs());
    EXPECT_EQ(chooser_.refusedInDialog, 1);  // in the dialog, before its replace question
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Cannot save the file \"taken.CAF\". \nThe file is open in another document window. "
                             "Close that window first, or save the file with another file name.");
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("scan.udf"));
    EXPECT_TRUE(d.Modified);
    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the other window's file");

    // Closing with Yes reaches the same dialog: the refused save keeps the window open.
    notifier_.Answer(mbYes);
    ChooseSaveAs(taken);
    EXPECT_FALSE(c->CloseQuery());
    EXPECT_TRUE(d.Modified);
    // Another name saves.
    ChooseSaveAs(Out("mine.CAF"));
    EXPECT_TRUE(c->SaveAs());
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("mine.CAF"));
}

TEST_F(DocumentSave, AnUntitledNameGivenBySaveAsStillOpensTheDialogOnSave) {
    auto c = NewDocument();
    ChooseSaveAs(Out("Untitled7.CAF"));
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(c->Doc().FileInfo.VERSION, 1);
    c->SaveDocument();  // the dialog again, cancelled this time
    EXPECT_EQ(chooser_.saveAsCalls.size(), 2u);
}

TEST_F(DocumentSave, AFailedBackupIsReportedAndSavingGoesOn) {
    auto c = NewDocument();
    ChooseSaveAs(Out("kept.CAF"));
    ASSERT_TRUE(c->SaveAs());
    fs::create_directories(Out("kept.BAK/inside"));  // a .BAK that cannot be replaced
    notifier_.Clear();
    ASSERT_TRUE(c->SaveDocument());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Error, generating .BAK file: " + Out("kept.BAK")});
    EXPECT_EQ(c->Doc().FileInfo.VERSION, 2);
}

TEST_F(DocumentSave, AReadOnlyDocumentGoesToSaveAs) {
    auto c = NewDocument();
    ChooseSaveAs(Out("locked.CAF"));
    ASSERT_TRUE(c->SaveAs());
    c->Doc().FileInfo.VERSION = 2;
    fs::permissions(Out("locked.CAF"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(c->SaveDocument());
    EXPECT_EQ(chooser_.saveAsCalls.size(), 2u);
    // Save As onto the read-only file is refused.
    ChooseSaveAs(Out("locked.CAF"));
    EXPECT_FALSE(c->SaveAs());
    EXPECT_EQ(Warnings().back(),
              "Cannot save the file \"locked.CAF\". \nThe file exists and is marked Read-Only. Save the file with another "
              "file name or to another location.");
}

TEST_F(DocumentSave, AFailedWriteLeavesTheDocumentModifiedAndItsStampsUnchanged) {
    auto c = NewDocument();
    Document& d = c->Doc();
    fs::create_directories(Out("folder.CAF"));  // the target cannot be replaced
    d.Scans[0].SCANNAME = Out("folder.CAF");
    d.FileInfo.VERSION = 4;
    d.Modified = true;
    EXPECT_FALSE(c->SaveDocument());
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.FileInfo.VERSION, 4);
    EXPECT_TRUE(fs::is_directory(Out("folder.CAF")));

    ChooseSaveAs(Out("folder.CAF"));
    GetUserSettings().GenerateBakFiles = false;
    EXPECT_FALSE(c->SaveAs());
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.FileInfo.VERSION, 4);
    EXPECT_EQ(d.FileInfo.LASTSAVEDNAME, "");
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("folder.CAF"));
}

TEST_F(DocumentSave, ADocumentNameLongerThanTheRecordHoldsIsRefusedBeforeWriting) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("Untitled1.CAF", 10, 0.02f, 5);
    d.Modified = true;
    // A folder of some 200 characters, whatever the length of the test's own folder.
    const std::size_t base = Out("").size();
    const std::string folder = Out(std::string(base < 199 ? 200 - base : 1, 'f') + "/");
    fs::create_directories(folder);
    const std::string tooLong = folder + std::string(folder.size() < 256 ? 256 - folder.size() : 8, 'n') + ".CAF";
    ASSERT_GT(tooLong.size(), 255u);
    ChooseSaveAs(tooLong);
    EXPECT_FALSE(c->SaveAs());
    EXPECT_FALSE(Exists(tooLong));
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.Scans[0].SCANNAME, "Untitled1.CAF");
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_NE(notifier_.Messages(MsgKind::Error)[0].text.find(tooLong), std::string::npos);

    // A name of exactly 255 characters is kept whole, and Save writes it again directly.
    if (folder.size() + 5 > 255) GTEST_SKIP() << "the test's folder is too long for a name of 255 characters: " << folder;
    const std::string longest = folder + std::string(255 - folder.size() - 4, 'n') + ".CAF";
    ChooseSaveAs(longest);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(d.Scans[0].SCANNAME, longest);
    d.Modified = true;
    EXPECT_TRUE(c->SaveDocument());
    EXPECT_EQ(chooser_.saveAsCalls.size(), 2u);
    EXPECT_FALSE(d.Modified);
}

TEST_F(DocumentSave, SaveAsRefusesWhatTheTypeCannotTake) {
    struct Case {
        std::uint8_t axis;
        float step;
        int filter;
        std::string file;
        std::string warning;  // empty: written
    } cases[] = {
        {4, 0.02f, 6, "omega.UDF", "\"omega.RD\" is scan type \"Omega only\" which is not allowed for export as \".UDF\" File."},
        {4, 0.02f, 4, "omega.RD", "\"omega.RD\" is scan type \"Omega only\" which is not allowed for export as \".RD\" File."},
        {4, 0.02f, 1, "omega.CAF", ""},
        {4, 0.02f, 2, "omega.CLT", ""},
        {4, 0.02f, 21, "omega.XRDML", ""},
        {0, 0.0123456f, 6, "psd.UDF", "\"omega.RD\" is a PSD scan, please execute PSD interpolation before saving to ASCII file."},
        {0, 0.0123456f, 4, "psd.RD", ""},
        {0, 0.02f, 6, "plain.UDF", ""},
        {0, 0.02f, 1, "nowhere/x.CAF", "Drive is read-only or not accessible"},
        {0, 0.02f, 1, "x.TXT", "The file type of this name cannot be saved: " + Out("x.TXT")},
        // A name typed with the extension of another type is checked as that type, which writes it.
        {4, 0.02f, 21, "typed.UDF", "\"omega.RD\" is scan type \"Omega only\" which is not allowed for export as \".UDF\" File."},
        {0, 0.0123456f, 4, "typed.ASC", "\"omega.RD\" is a PSD scan, please execute PSD interpolation before saving to ASCII file."},
        {4, 0.02f, 6, "typed.XRDML", ""},
        // Pictures are SVG, PDF, BMP and JPG: a typed metafile name is no type that is written.
        {0, 0.02f, 16, "view.EMF", "The file type of this name cannot be saved: " + Out("view.EMF")},
        {0, 0.02f, 16, "view.WMF", "The file type of this name cannot be saved: " + Out("view.WMF")},
    };
    for (const Case& k : cases) {
        auto c = NewDocument();
        c->Doc().Scans[0] = MakeScan("omega.RD", 10, k.step, 5);
        c->Doc().Scans[0].SCANAXIS = k.axis;
        c->Doc().Modified = true;
        notifier_.Clear();
        ChooseSaveAs(Out(k.file), k.filter);
        const bool written = c->SaveAs();
        EXPECT_EQ(written, k.warning.empty()) << k.file;
        EXPECT_EQ(Exists(Out(k.file)), k.warning.empty()) << k.file;
        // Only the document file (filter 1) saves the document; any other type is an export, and
        // the document is still to be saved.
        EXPECT_EQ(c->Doc().Modified, !k.warning.empty() || k.filter != 1) << k.file;
        if (!k.warning.empty()) {
            EXPECT_EQ(Warnings(), std::vector<std::string>{k.warning}) << k.file;
        }
    }
}

// Saving as a template writes the options only, and a picture the graphics only: the document keeps
// its name, its stamps and its unsaved state, so closing it still asks to save the scan.
TEST_F(DocumentSave, SavingAsATemplateOrAPictureLeavesTheDocumentUnsaved) {
    {
        auto c = NewDocument();
        Document& d = c->Doc();
        d.Scans[0] = MakeScan(Out("scan.CAF"), 10, 0.02f, 5);
        d.FileInfo.VERSION = 3;
        d.Modified = true;
        ChooseSaveAs(Out("view.BMP"), 16);
        ASSERT_TRUE(c->SaveAs());
        EXPECT_EQ(view_.pictures, std::vector<std::string>{Out("view.BMP")});
        EXPECT_TRUE(d.Modified);
        EXPECT_EQ(d.FileInfo.VERSION, 3);
        EXPECT_EQ(d.Scans[0].SCANNAME, Out("scan.CAF"));
    }
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan(Out("scan.CAF"), 10, 0.02f, 5);
    d.Caption = Out("scan.CAF");
    d.FileInfo.VERSION = 3;
    d.Options.BACKCOLOR = 0x654321;
    d.Modified = true;
    ChooseSaveAs(Out("look.CLT"), 2);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.FileInfo.VERSION, 3);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("scan.CAF"));
    EXPECT_EQ(d.Caption, Out("scan.CAF"));
    TOptional read;
    InitOptional(read, GetUserSettings());
    std::int32_t status = -1;
    ImportCLT(Out("look.CLT"), read, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read.BACKCOLOR, 0x654321);
}

TEST_F(DocumentSave, AnExportLeavesTheDocumentToBeSavedSoClosingStillAsks) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan(Out("sample.RD"), 10, 0.02f, 5);
    d.PeakTable->NOOFPEAKS = 1;  // found peaks, which no scan file holds
    d.PeakTable->TWOTHETA[1] = 10.04f;
    d.Modified = true;
    ChooseSaveAs(Out("export.UDF"), 6);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_TRUE(Exists(Out("export.UDF")));
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("sample.RD"));
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(c->CloseQuery());
    EXPECT_EQ(notifier_.MessageTexts().back(), "Do you want to save the changes you made to " + Out("sample.CAF") + "?");
}

TEST_F(DocumentSave, AWriterThatRefusesByAnExceptionLeavesTheDocumentModified) {
    // The XML measurement needs a scan mode; a scan read from a file that gives none is refused.
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/first.UXD", 10, 0.02f, 5);
    d.Scans[0].SCANTYPE = "";
    d.Modified = true;
    ChooseSaveAs(Out("first.XRDML"), 21);
    EXPECT_THROW(c->SaveAs(), Exception);
    EXPECT_TRUE(d.Modified);
    EXPECT_FALSE(Exists(Out("first.XRDML")));
    EXPECT_EQ(d.Scans[0].SCANNAME, "/data/first.UXD");
}

// A real scan given every scan axis, saved as an XML measurement through the Save As dialog and
// through a batch's "Save Document" step (the road of the quiet command line), opens again with
// its counts, range, axis and offset: a coupled scan carries its offset in the position list of
// its other axis. The axes the format has no code for are refused, and nothing is written.
TEST_F(DocumentSave, EveryScanAxisSavedAsAnXmlMeasurementOpensAgain) {
    StagingDocument real;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), real, GetUserSettings()), 0);
    real.Scans[0].SCANTYPE = "STEP";
    GetUserSettings().LastDirectory = Out("");
    for (std::uint8_t axis = 0; axis <= 12; ++axis) {
        for (const bool batch : {false, true}) {
            SCOPED_TRACE("axis " + std::to_string(axis) + (batch ? " batch" : " Save As"));
            const bool writable = axis != 7 && axis != 11 && axis != 12;
            auto c = NewDocument();
            Document& d = c->Doc();
            d.Scans.assign(1, real.Scans[0]);
            d.Options = real.Options;
            TMeasurementParameter& scan = d.Scans[0];
            scan.SCANAXIS = axis;
            scan.OFFSET = axis == 3 ? -0.35f : 0.05f;
            const std::string name = "axis" + std::to_string(axis) + (batch ? "b" : "") + ".XRDML";
            scan.SCANNAME = "/data/" + name;
            d.Modified = true;
            if (batch) {
                GetUserSettings().BatchSaveAsXRDML = true;
                c->BatchSaveDocumentAs("Default", BatchSaveContext{&d.Scans, "batch"});
                GetUserSettings().BatchSaveAsXRDML = false;
                EXPECT_EQ(d.StepsNotExecuted.empty(), writable);
            } else {
                ChooseSaveAs(Out(name), 21);
                if (writable) {
                    EXPECT_TRUE(c->SaveAs());
                } else {
                    try {
                        c->SaveAs();
                        ADD_FAILURE() << "written";
                    } catch (const Exception& e) {
                        EXPECT_NE(std::string(e.what()).find("Scan axis unknown."), std::string::npos) << e.what();
                    }
                }
            }
            ASSERT_EQ(Exists(Out(name)), writable);
            if (!writable) continue;

            StagingDocument back;
            notifier_.Clear();
            ASSERT_EQ(OpenFile(Out(name), back, GetUserSettings()), 0) << ::testing::PrintToString(notifier_.MessageTexts());
            ASSERT_EQ(back.Scans.size(), 1u);
            const TMeasurementParameter& read = back.Scans[0];
            const TMeasurementParameter& original = real.Scans[0];
            EXPECT_EQ(read.SCANAXIS, axis);
            EXPECT_EQ(read.IOBS, original.IOBS);
            EXPECT_EQ(read.STARTPOSITIONORG, original.STARTPOSITIONORG);
            EXPECT_EQ(read.ENDPOSITIONORG, original.ENDPOSITIONORG);
            EXPECT_NEAR(read.STEP, original.STEP, 1e-7);
            EXPECT_EQ(read.SCANSTEPTIME, original.SCANSTEPTIME);
            // Only the coupled axes hold an offset; the others read back without one.
            const float offset = axis == 1 ? 0.05f : axis == 3 ? -0.35f : 0.0f;
            EXPECT_NEAR(read.OFFSET, offset, 1e-5);
        }
    }
}

// The peaks of a real scan saved as a binary peak file through the Save As dialog open again
// with the instrument the file holds: every diffractometer type with every fixed slit of its
// table, the automatic slit and a size without a code. Type 5 ("KT4500") reads its code 6 back as
// the 1/6 degree slit it was written for; a 0.125 degree slit has no code in a peak file and is
// written as code 4 (0.5 degrees). Types 0, 2 and 4 hold no divergence slit: the opened document
// has the user's default.
TEST_F(DocumentSave, EveryDiffractometerTypeAndSlitSavedAsPeakFileOpensAgain) {
    StagingDocument real;
    ASSERT_EQ(OpenFile(test::SharedScan("Sample2.rd"), real, GetUserSettings()), 0);
    TMeasurementParameter defaults;
    InitMeasurementParameter(defaults, GetUserSettings());
    struct Case {
        const char* type;
        int slitType;  // DIVSLITTYPE saved: 1 automatic
        float slit, recSlit;
        int readSlitType;
        float readSlit, readRecSlit;  // < 0: the default of a new scan
    };
    const float sixth = 1.0f / 6;
    std::vector<Case> cases;
    const float sizes13[8] = {1.0f / 30, 1.0f / 12, sixth, 0.25f, 0.5f, 1, 2, 4};
    const float rec13[8] = {0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.75f, 1.2f, 1.8f};
    for (const char* type : {"KT4100", "KT4400"}) {
        for (int i = 0; i < 8; ++i) cases.push_back({type, 0, sizes13[i], rec13[i], 0, sizes13[i], rec13[i]});
        cases.push_back({type, 1, 0.3f, 0.1f, 1, defaults.DIVSLIT, 0.1f});
        cases.push_back({type, 0, 0.3f, 0.1f, 0, 0.25f, 0.1f});  // no code: 4
    }
    const float sizes5[8] = {4, 2, 1, 0.5f, 0.25f, sixth, 0.0625f, 0.03125f};
    for (int i = 0; i < 8; ++i)
        cases.push_back({"KT4500", 0, sizes5[i], 0.05f * static_cast<float>(i + 1), 0, sizes5[i],
                         0.05f * static_cast<float>(i + 1)});
    cases.push_back({"KT4500", 0, 0.125f, 0.35f, 0, 0.5f, 0.35f});
    cases.push_back({"KT4500", 1, 0.5f, 0.1f, 1, defaults.DIVSLIT, 0.1f});
    for (const float rec : {0.05f, 0.1f, 0.2f, 0.3f}) cases.push_back({"KT4300", 0, 0.5f, rec, -1, -1, rec});
    cases.push_back({"KT4200", 0, 2, 0.3f, -1, -1, -1});
    cases.push_back({"Undefined", 1, 2, 0.3f, -1, -1, -1});

    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.type) + " slit " + std::to_string(k.slit) + " type " + std::to_string(k.slitType));
        auto c = NewDocument();
        Document& d = c->Doc();
        d.Scans.assign(1, real.Scans[0]);
        d.Options = real.Options;
        TMeasurementParameter& scan = d.Scans[0];
        scan.DIFFRTYPE = k.type;
        scan.DIVSLITTYPE = static_cast<std::uint8_t>(k.slitType);
        scan.DIVSLIT = k.slit;
        scan.RECSLIT = k.recSlit;
        scan.IRRADIATEDLENGTH = 12;
        TPeakTable& peaks = *d.PeakTable;
        peaks.NOOFPEAKS = 2;
        for (int i = 1; i <= 2; ++i) {
            peaks.TWOTHETA[i] = 10.0f * static_cast<float>(i + 1), peaks.PEAKHEIGHT[i] = 400, peaks.TIPWIDTH[i] = 0.1f;
            peaks.INCLUDED[i] = true;
        }
        const std::string file = Out("peaks" + std::to_string(++n) + ".DI");
        ChooseSaveAs(file, 5);
        ASSERT_TRUE(c->SaveAs());

        StagingDocument back;
        ASSERT_EQ(OpenFile(file, back, GetUserSettings()), 0) << ::testing::PrintToString(notifier_.MessageTexts());
        const TMeasurementParameter& read = back.Scans[0];
        EXPECT_EQ(read.DIFFRTYPE, k.type);
        EXPECT_EQ(read.DIVSLITTYPE, k.readSlitType < 0 ? defaults.DIVSLITTYPE : k.readSlitType);
        EXPECT_FLOAT_EQ(read.DIVSLIT, k.readSlit < 0 ? defaults.DIVSLIT : k.readSlit);
        EXPECT_FLOAT_EQ(read.RECSLIT, k.readRecSlit < 0 ? defaults.RECSLIT : k.readRecSlit);
        if (read.DIVSLITTYPE == 1 && k.readSlitType == 1) {
            EXPECT_EQ(read.IRRADIATEDLENGTH, 12);
        }
        ASSERT_EQ(back.PeakTable->NOOFPEAKS, 2);
        EXPECT_FLOAT_EQ(back.PeakTable->TWOTHETA[2], 30);
        EXPECT_FLOAT_EQ(back.PeakTable->PEAKHEIGHT[2], 400);
    }
}

// A peak file holds no area: the opened document gets the area of the profile simulated from the
// peaks, 1.6 x height x tip width. A fitted line of shape 0.8 (area 1.393 x height x FWHM) with
// the document's tip width of FWHM / 1.2 comes back with 96 % of its area; a Lorentzian line
// with 85 %, a Gaussian one with 125 %.
TEST_F(DocumentSave, AFittedPeakSavedAsPeakFileOpensWithTheAreaOfTheSimulatedProfile) {
    StagingDocument real;
    ASSERT_EQ(OpenFile(test::SharedScan("Sample2.rd"), real, GetUserSettings()), 0);
    const struct {
        float eta, share;
    } cases[] = {{0.8f, 0.957f}, {1.0f, 0.850f}, {0.0f, 1.252f}};
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.eta);
        auto c = NewDocument();
        Document& d = c->Doc();
        d.Scans.assign(1, real.Scans[0]);
        d.Options = real.Options;
        d.Options.TIPWIDTHTOFWHM = 1.2f;
        TPeakTable& peaks = *d.PeakTable;
        peaks.NOOFPEAKS = 1;
        const double S = 1.5162 - 0.3319 * k.eta - 0.1826 * k.eta * k.eta;
        const double areaOverTop = 1 / ((2 * k.eta / 3.14159265358979 + (1 - k.eta) * 0.6191) * S);
        // A tip width the file holds exactly (1/200 degree).
        peaks.TWOTHETA[1] = 20, peaks.FWHM[1] = 0.12f, peaks.TIPWIDTH[1] = 0.1f, peaks.AREA[1] = 1000;
        peaks.SHAPE[1] = peaks.PROFILEETA[1] = k.eta;
        peaks.PEAKHEIGHT[1] = static_cast<float>(1000 / (areaOverTop * 0.12));
        peaks.SOURCE[1] = kPeakOriginProfileFit, peaks.INCLUDED[1] = true;
        const std::string file = Out("fitted" + std::to_string(++n) + ".DI");
        ChooseSaveAs(file, 5);
        ASSERT_TRUE(c->SaveAs());
        StagingDocument back;
        ASSERT_EQ(OpenFile(file, back, GetUserSettings()), 0);
        ASSERT_EQ(back.PeakTable->NOOFPEAKS, 1);
        EXPECT_NEAR(back.PeakTable->AREA[1] / 1000, k.share, 0.005);
    }
}

TEST_F(DocumentSave, FurtherScansGetTheirOwnNamesOrASerialWhenTaken) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/first.RD", 10, 0.02f, 5);
    d.Scans.push_back(MakeScan("/data/second.RD", 10, 0.02f, 5));
    d.Scans.push_back(MakeScan("/data/third.UDF", 10, 0.02f, 5));
    std::ofstream(Out("second.RD")) << "taken";
    chooser_.additionalScans = std::vector<bool>{true, true};
    ChooseSaveAs(Out("all.CAF"), 4);  // the name the dialog completed with "CAF"
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(chooser_.additionalCall, Out("") + "|.RD Files|2");
    EXPECT_TRUE(Exists(Out("all.RD")));
    EXPECT_FALSE(Exists(Out("all.CAF")));
    EXPECT_TRUE(Exists(Out("second_1.RD")));
    EXPECT_EQ(test::ReadFileBytes(Out("second.RD")), "taken");
    EXPECT_TRUE(Exists(Out("third.RD")));
}

TEST_F(DocumentSave, AFurtherScanNeverReplacesAnExistingFileOfItsSerialName) {
    // A third export into the same folder: the scan's own name and its serial name are both taken
    // by the earlier ones (or by the user's own files).
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/first.RD", 10, 0.02f, 5);
    d.Scans.push_back(MakeScan("/data/second.RD", 20, 0.02f, 5));
    std::ofstream(Out("second.RD")) << "first export";
    std::ofstream(Out("second_1.RD")) << "second export";
    chooser_.additionalScans = std::vector<bool>{true};
    ChooseSaveAs(Out("all.RD"), 4);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(test::ReadFileBytes(Out("second.RD")), "first export");
    EXPECT_EQ(test::ReadFileBytes(Out("second_1.RD")), "second export");
    EXPECT_TRUE(Exists(Out("second_1_2.RD")));
}

TEST_F(DocumentSave, AFurtherScanNeverReplacesAFileTheSameSaveWrote) {
    // Both ranges of one file share its name; the first name of each is taken by an older export,
    // and the serial name of the first range is the very file chosen for the working scan.
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/multi.RAW", 10, 0.02f, 5);
    d.Scans.push_back(MakeScan("/data/multi.RAW", 30, 0.02f, 6));
    d.Scans.push_back(MakeScan("/data/multi.RAW", 40, 0.02f, 7));
    d.Scans.push_back(MakeScan("/data/multi_1.RAW", 50, 0.02f, 8));
    std::ofstream(Out("multi.UDF")) << "older export";
    chooser_.additionalScans = std::vector<bool>{true, true, true};
    ChooseSaveAs(Out("multi_1.UDF"), 6);
    ASSERT_TRUE(c->SaveAs());
    // Each file holds the scan it was written for: its start tells them apart.
    EXPECT_EQ(test::ReadFileBytes(Out("multi.UDF")), "older export");
    const std::string working = test::ReadFileBytes(Out("multi_1.UDF"));
    EXPECT_NE(working.find("10.0000"), std::string::npos) << working;
    EXPECT_NE(test::ReadFileBytes(Out("multi_1_2.UDF")).find("30.0000"), std::string::npos);
    EXPECT_NE(test::ReadFileBytes(Out("multi_2.UDF")).find("40.0000"), std::string::npos);
    // Its own name taken by the working scan, its serial name free.
    EXPECT_NE(test::ReadFileBytes(Out("multi_1_3.UDF")).find("50.0000"), std::string::npos);
}

TEST_F(DocumentSave, AFurtherScanThatCannotBeWrittenIsToldAndTheOthersAreStillWritten) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/first.UXD", 10, 0.02f, 5);
    d.Scans.push_back(MakeScan("/data/nomode.CIF", 10, 0.02f, 5));
    d.Scans.back().SCANTYPE = "";  // the XML measurement refuses a scan without a scan mode
    d.Scans.push_back(MakeScan("/data/third.UXD", 10, 0.02f, 5));
    d.Modified = true;
    chooser_.additionalScans = std::vector<bool>{true, true};
    ChooseSaveAs(Out("first.XRDML"), 21);
    EXPECT_TRUE(c->SaveAs());
    EXPECT_TRUE(Exists(Out("first.XRDML")));
    EXPECT_FALSE(Exists(Out("nomode.XRDML")));
    EXPECT_TRUE(Exists(Out("third.XRDML")));
    const auto errors = notifier_.Messages(MsgKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("Scan type unknown."), std::string::npos) << errors[0].text;
    // An export: the document itself is still to be saved.
    EXPECT_TRUE(d.Modified);
}

TEST_F(DocumentSave, EachTypeWritesTheFurtherScansItCanHold) {
    const struct {
        int filter;
        std::string extension;
        bool psd, omega;  // whether the PSD scan and the "Omega only" scan are written
    } cases[] = {
        {4, ".RD", false, false},
        {9, ".ASC", false, true},
        {21, ".XRDML", true, true},
    };
    for (const auto& k : cases) {
        auto c = NewDocument();
        Document& d = c->Doc();
        d.Scans[0] = MakeScan("/data/first.RD", 10, 0.02f, 5);
        d.Scans.push_back(MakeScan("/data/psd.RD", 10, 0.0123456f, 5));
        d.Scans.push_back(MakeScan("/data/omega.RD", 10, 0.02f, 5));
        d.Scans.back().SCANAXIS = 4;
        chooser_.additionalScans = std::vector<bool>{true, true};
        ChooseSaveAs(Out("all" + k.extension), k.filter);
        ASSERT_TRUE(c->SaveAs()) << k.extension;
        EXPECT_TRUE(Exists(Out("all" + k.extension))) << k.extension;
        EXPECT_EQ(Exists(Out("psd" + k.extension)), k.psd) << k.extension;
        EXPECT_EQ(Exists(Out("omega" + k.extension)), k.omega) << k.extension;
    }
}

TEST_F(DocumentSave, PicturesAreOneFileOrTwoWithTheSecondaryPane) {
    auto c = NewDocument();
    ChooseSaveAs(Out("view.BMP"), 16);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(view_.pictures, std::vector<std::string>{Out("view.BMP")});
    view_.pictures.clear();
    view_.secondaryVisible = true;
    ChooseSaveAs(Out("both.JPG"), 17);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(view_.pictures, (std::vector<std::string>{Out("both_1.JPG"), Out("both_2.JPG") + " (secondary)"}));
    EXPECT_FALSE(Exists(Out("both.JPG")));

    // The two files of a second export under that name are replaced only when the user says so,
    // each asked about; a No writes neither.
    const std::string question = " already exists.\nDo you want to replace it?";
    view_.pictures.clear();
    notifier_.Clear();
    notifier_.Answer(mbYes);
    notifier_.Answer(mbNo);
    ChooseSaveAs(Out("both.JPG"), 17);
    EXPECT_FALSE(c->SaveAs());
    EXPECT_EQ(notifier_.MessageTexts(),
              (std::vector<std::string>{Out("both_1.JPG") + question, Out("both_2.JPG") + question}));
    EXPECT_TRUE(view_.pictures.empty());
    notifier_.Clear();
    notifier_.Answer(mbYes);
    notifier_.Answer(mbYes);
    ChooseSaveAs(Out("both.JPG"), 17);
    EXPECT_TRUE(c->SaveAs());
    EXPECT_EQ(notifier_.MessageTexts().size(), 2u);
    EXPECT_EQ(view_.pictures.size(), 2u);

    // Without graphics a picture cannot be made, and the user is told.
    DocumentView headless;
    DocumentController bare(mainWindow_, chooser_, headless,
                            WorkContext{GetUserSettings(), UserRegistry(), GetNotifier(), random_}, listLayouts_);
    bare.Doc().Modified = true;
    notifier_.Clear();
    ChooseSaveAs(Out("none.PDF"), 15);
    EXPECT_FALSE(bare.SaveAs());
    EXPECT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_TRUE(bare.Doc().Modified);
}

TEST_F(DocumentSave, PeakListsFollowTheExportDataDialog) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("peaks.RD", 10, 0.02f, 5);
    d.PeakTable->NOOFPEAKS = 1;
    d.PeakTable->TWOTHETA[1] = 10.04f;
    d.PeakTable->PEAKHEIGHT[1] = 50;
    d.Modified = true;
    ChooseSaveAs(Out("peaks.CAF"), 20);  // typed without extension
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(chooser_.peakDialogs, 1);
    EXPECT_TRUE(Exists(Out("peaks.JDX")));
    EXPECT_EQ(test::ReadFileBytes(Out("peaks.JDX")).rfind("##", 0), 0u);
    // A name of another type is written in that type, whichever type was picked.
    ChooseSaveAs(Out("scan.ASC"), 20);
    ASSERT_TRUE(c->SaveAs());
    EXPECT_EQ(chooser_.peakDialogs, 1);
    EXPECT_NE(test::ReadFileBytes(Out("scan.ASC")).rfind("##", 0), 0u);

    // Cancel writes nothing, renames nothing and leaves the document modified; from the close
    // question it keeps the window open.
    chooser_.peaks.reset();
    d.Modified = true;
    test::WriteFileBytes(Out("cancelled.UDI"), "kept");
    ChooseSaveAs(Out("cancelled.UDI"), 7);
    EXPECT_FALSE(c->SaveAs());
    EXPECT_EQ(test::ReadFileBytes(Out("cancelled.UDI")), "kept");
    EXPECT_FALSE(Exists(Out("cancelled.BAK")));
    EXPECT_TRUE(d.Modified);
    notifier_.Answer(mbYes);
    ChooseSaveAs(Out("closing.DI"), 5);
    EXPECT_FALSE(c->CloseQuery());
    EXPECT_EQ(chooser_.peakDialogs, 3);
    EXPECT_FALSE(Exists(Out("closing.DI")));
    EXPECT_TRUE(d.Modified);

    // A JCAMP peak list of no chosen peak is not written: the user is told, the document is not
    // saved, and closing keeps the window open.
    chooser_.peaks = PeakExportChoice{};
    chooser_.peaks->ExportIncludedPeaks = false;  // the excluded ones, and the one peak is included
    d.PeakTable->INCLUDED[1] = true;
    notifier_.Clear();
    ChooseSaveAs(Out("none.JDX"), 20);
    EXPECT_FALSE(c->SaveAs());
    EXPECT_FALSE(Exists(Out("none.JDX")));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"No Peaks to Export to: none.JDX."});
    EXPECT_TRUE(d.Modified);
    d.Scans[0].SCANNAME = "peaks.RD";  // the close question named it .CAF: saving goes through Save As
    notifier_.Answer(mbYes);
    ChooseSaveAs(Out("closing.JDX"), 20);
    EXPECT_FALSE(c->CloseQuery());
    EXPECT_FALSE(Exists(Out("closing.JDX")));
    EXPECT_TRUE(d.Modified);
}

TEST_F(DocumentSave, LegacyDocumentsTakeOnlyOverlappingScans) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/anchor.RD", 10, 0.02f, 51);
    d.Scans.push_back(MakeScan("/data/overlap.RD", 10.5f, 0.02f, 51));
    d.Scans.push_back(MakeScan("/data/apart.RD", 40, 0.02f, 51));
    ChooseSaveAs(Out("legacy.IDF"), 3);
    ASSERT_TRUE(c->SaveAs());
    const std::string text = test::ReadFileBytes(Out("legacy.IDF"));
    EXPECT_NE(text.find("[MEASURING2]"), std::string::npos);
    EXPECT_EQ(text.find("[MEASURING3]"), std::string::npos);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Scan: \"/data/apart.RD\" has no overlap with the Anchor scan, \nit can "
                                                   "not be exported to the specified IDF document."});
}

class BatchSave : public DocumentSave {
protected:
    void StoreSet(const std::string& name, const TPSSaveDocAs& set) {
        UserRegistry().WriteString(TColPSSaveDocAs::kClassName, name, set.GetParameterValues());
    }
};

TEST_F(BatchSave, AnExistingNameGetsASerialNumber) {
    GetUserSettings().LastDirectory = Out("");
    auto c = NewDocument();
    Document& d = c->Doc();
    struct Case {
        std::string scan, existing, expected;
    } cases[] = {
        {"/data/Sample.RD", "Sample.CAF", "Sample_1.CAF"},
        {"/data/my_scan.RD", "my_scan.CAF", "my_1.CAF"},
        {"/data/my_scan.RD", "my_scan.CAF", "my_2.CAF"},  // my_1.CAF exists now
        {"/data/fresh.RD", "", "fresh.CAF"},
    };
    for (const Case& k : cases) {
        if (!k.existing.empty()) std::ofstream(Out(k.existing)) << "x";
        d.Scans[0] = MakeScan(k.scan, 10, 0.02f, 5);
        c->BatchSaveDocumentAs("Default", BatchSaveContext{&d.Scans, "batch"});
        EXPECT_TRUE(Exists(Out(k.expected))) << k.expected;
        EXPECT_EQ(d.Scans[0].SCANNAME, Out(k.expected));
        EXPECT_EQ(d.FileInfo.PROCESSLOG.back(),
                  "Save Document;Modification time = 2023-03-15 12:00:00;Modification editor = tester;");
    }
    EXPECT_EQ(d.FileInfo.VERSION, 1);
}

TEST_F(BatchSave, TheSetDecidesFolderNameAndOverwriting) {
    TPSSaveDocAs custom;
    custom.UseFileOpenFolder = false;
    custom.SaveFolder = Out("");
    custom.FileNameType = fnCustom;
    custom.FileName = "report";
    custom.OverwriteBehaviour = obDoNotSave;
    StoreSet("Custom", custom);
    TPSSaveDocAs byBatch = custom;
    byBatch.FileNameType = fnCopyFromBatch;
    byBatch.OverwriteBehaviour = obOverwrite;
    StoreSet("Batch", byBatch);
    TPSSaveDocAs missing = custom;
    missing.SaveFolder = Out("missing");
    StoreSet("Missing", missing);

    auto c = NewDocument();
    Document& d = c->Doc();
    c->BatchSaveDocumentAs("Custom", BatchSaveContext{&d.Scans, "nightly"});
    EXPECT_TRUE(Exists(Out("report.CAF")));
    const std::size_t logLines = d.FileInfo.PROCESSLOG.size();
    c->BatchSaveDocumentAs("Custom", BatchSaveContext{&d.Scans, "nightly"});  // exists: not saved, not logged
    EXPECT_EQ(d.FileInfo.PROCESSLOG.size(), logLines);

    std::ofstream(Out("nightly.CAF")) << "old";
    c->BatchSaveDocumentAs("Batch", BatchSaveContext{&d.Scans, "nightly"});
    EXPECT_NE(test::ReadFileBytes(Out("nightly.CAF")), "old");
    EXPECT_FALSE(Exists(Out("nightly.BAK")));  // no backup in batches

    // A file that cannot be written is logged, and the document keeps its name.
    fs::create_directories(Out("blocked.CAF/inside"));
    const std::string before = d.Scans[0].SCANNAME;
    c->BatchSaveDocumentAs("Batch", BatchSaveContext{&d.Scans, "blocked"});
    EXPECT_EQ(d.Scans[0].SCANNAME, before);
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind(
                  "Save Document;not executed, Path = " + Out("") + " " + FileErrorMessage(5, Out("blocked.CAF")) + ";", 0),
              0u)
        << d.FileInfo.PROCESSLOG.back();
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    // A save that failed is a step not executed.
    EXPECT_EQ(d.StepsNotExecuted, std::vector<std::string>{"Save Document"});

    c->BatchSaveDocumentAs("Missing", BatchSaveContext{&d.Scans, "nightly"});
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back(), "Save Document;not executed, Path = " + Out("missing/") +
                                                " not found, file not saved.;Modification time = 2023-03-15 "
                                                "12:00:00;Modification editor = tester;");
    EXPECT_EQ(d.StepsNotExecuted, (std::vector<std::string>{"Save Document", "Save Document"}));
}

// Batch and custom names are texts of the records (Windows-1252), edited by hand or imported: the
// document still lands in the chosen folder, under a name the file system shows.
TEST_F(BatchSave, BatchAndCustomNamesBecomeOneFileNameInTheChosenFolder) {
    fs::create_directories(Out("sub"));
    TPSSaveDocAs custom;
    custom.UseFileOpenFolder = false;
    custom.SaveFolder = Out("sub");
    custom.FileNameType = fnCustom;
    custom.OverwriteBehaviour = obOverwrite;
    TPSSaveDocAs byBatch = custom;
    byBatch.FileNameType = fnCopyFromBatch;
    StoreSet("Batch", byBatch);
    auto c = NewDocument();
    Document& d = c->Doc();
    const struct {
        std::string set, name, file;
    } cases[] = {
        {"Custom", "../up", "sub/Untitled..CAF"},  // not "up.CAF" above the folder ("./up" is the extension)
        {"Custom", "a/b", "sub/a_b.CAF"},
        {"Custom", "", "sub/Untitled.CAF"},
        {"Batch", "Gr\xF6\xDF" "e", "sub/Gr\xC3\xB6\xC3\x9F" "e.CAF"},
    };
    for (const auto& k : cases) {
        custom.FileName = k.name;
        StoreSet("Custom", custom);
        c->BatchSaveDocumentAs(k.set, BatchSaveContext{&d.Scans, k.set == "Batch" ? k.name : "nightly"});
        EXPECT_TRUE(Exists(Out(k.file))) << k.file;
        EXPECT_EQ(d.Scans[0].SCANNAME, Out(k.file));
    }
    EXPECT_FALSE(Exists(Out("up.CAF")));
    EXPECT_TRUE(d.StepsNotExecuted.empty());
}

TEST_F(DocumentSave, TheDefectCopyGoesToTheTemporaryFolderAndKeepsItsName) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0].SCANNAME = "/data/broken.RD";
    d.Modified = true;
    c->SaveDefectCopy("Access violation");
    EXPECT_EQ(d.Scans[0].SCANNAME, config_.Folder() + "broken_Defect.CAF");
    EXPECT_TRUE(Exists(config_.Folder() + "broken_Defect.CAF"));
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Access violation;Modification time = ", 0), 0u);

    // A copy that cannot be written leaves the document under its own name, still modified.
    d.Scans[0].SCANNAME = "/data/stuck.CAF";
    d.Modified = true;
    fs::create_directories(config_.Folder() + "stuck_Defect.CAF");
    EXPECT_FALSE(c->SaveDefectCopy("Access violation"));
    EXPECT_EQ(d.Scans[0].SCANNAME, "/data/stuck.CAF");
    EXPECT_TRUE(d.Modified);
}

TEST_F(DocumentSave, AFullDiskKeepsTheOldFileAndAWholeBackupAndNamesTheFile) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("Untitled1.CAF", 10, 0.02f, 400);
    ChooseSaveAs(Out("sample.CAF"));
    ASSERT_TRUE(c->SaveAs());
    const std::string saved = test::ReadFileBytes(Out("sample.CAF"));
    ASSERT_GT(saved.size(), 4096u);
    test::WriteFileBytes(Out("sample.BAK"), "an older backup");
    d.Scans[0].IOBS[7] = 12345;
    d.Modified = true;
    notifier_.Clear();
    {
        test::FullDisk full(2048);
        EXPECT_FALSE(c->SaveDocument());
        ChooseSaveAs(Out("sample.CAF"));
        EXPECT_FALSE(c->SaveAs());
        ChooseSaveAs(Out("scan.UDF"), 6);
        EXPECT_FALSE(c->SaveAs());
    }
    // The old file survives whole, and so does its backup: never half a copy of either.
    EXPECT_EQ(test::ReadFileBytes(Out("sample.CAF")), saved);
    EXPECT_EQ(test::ReadFileBytes(Out("sample.BAK")), saved);
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("sample.CAF"));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Out(""))) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"sample.BAK", "sample.CAF"}));
    // Each failure says which file could not be written.
    std::vector<std::string> errors;
    for (const Message& m : notifier_.Messages(MsgKind::Error)) errors.push_back(m.text);
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& [error, file] : {std::pair{errors[0], "sample.CAF"}, {errors[1], "sample.CAF"}, {errors[2], "scan.UDF"}})
        EXPECT_TRUE(error.ends_with(": " + Out(file))) << error;
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
}

TEST_F(DocumentSave, ADocumentInTheTemporaryFolderIsSavedWhereTheUserChooses) {
    // A defect copy and a recovered autosave carry names in the temporary folder, which the
    // next recovery and the clean-up empty: Save asks where the document goes.
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0].SCANNAME = "/data/broken.RD";
    ASSERT_TRUE(c->SaveDefectCopy("Access violation"));
    d.Modified = true;
    EXPECT_FALSE(c->SaveDocument());  // the dialog, cancelled
    EXPECT_EQ(chooser_.saveAsCalls.size(), 1u);
    EXPECT_TRUE(d.Modified);

    d.Scans[0].SCANNAME = config_.Folder() + "CLTempFile#1Recovered.CAF";
    d.FileInfo.VERSION = 3;
    ChooseSaveAs(Out("kept.CAF"));
    ASSERT_TRUE(c->SaveDocument());
    EXPECT_EQ(chooser_.saveAsCalls.size(), 2u);
    EXPECT_TRUE(Exists(Out("kept.CAF")));
    EXPECT_FALSE(Exists(config_.Folder() + "CLTempFile#1Recovered.CAF"));
    EXPECT_FALSE(d.Modified);
    d.Modified = true;
    ASSERT_TRUE(c->SaveDocument());  // under its own name now
    EXPECT_EQ(chooser_.saveAsCalls.size(), 2u);

    // An autosave that an earlier version left in the user's folder above the run's own.
    d.Scans[0].SCANNAME = TempFolder() + "CLTempFile#2Recovered.CAF";
    d.Modified = true;
    EXPECT_FALSE(c->SaveDocument());
    EXPECT_EQ(chooser_.saveAsCalls.size(), 3u);
    EXPECT_FALSE(Exists(TempFolder() + "CLTempFile#2Recovered.CAF"));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ExportData, TheSelectedEntryGivesTheTwoPeakChoices) {
    const struct {
        int selection;
        bool included, excluded;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const auto& k : cases) {
        const PeakExportChoice choice = PeakExportChoiceOf(k.selection);
        EXPECT_EQ(choice.ExportIncludedPeaks, k.included) << k.selection;
        EXPECT_EQ(choice.ExportExcludedPeaks, k.excluded) << k.selection;
    }
    // The dialog's default answer (OK at once) exports all peaks.
    EXPECT_TRUE(PeakExportChoice{}.ExportIncludedPeaks && PeakExportChoice{}.ExportExcludedPeaks);
}

}  // namespace
}  // namespace qv
