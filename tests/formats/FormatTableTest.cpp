#include "formats/FormatTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/UserSettings.h"
#include "formats/DocumentFile.h"
#include "formats/OpenFile.h"
#include "formats/TemplateFile.h"

namespace qv {
namespace {

TEST(SaveTypes, TheSaveAsFilterComesFromTheWriterEntriesInItsOrder) {
    const std::vector<std::string> captions = {
        "Velkor Quorvanta (*.CAF)",
        "Document Template (*.CLT)",
        "KELVORN Velkor Plus (*.IDF)",
        "KELVORN binary scan (*.RD)",
        "KELVORN binary peaks (*.DI)",
        "KELVORN ASCII scan (*.UDF)",
        "KELVORN ASCII peaks (*.UDI)",
        "STOE CSD ASCII scan (*.PRO)",
        "General ASCII scan (*.ASC)",
        "LH-Rietveld ASCII scan (*.LHP)",
        "DBW-Rietveld ASCII scan (*.RFL)",
        "Crystallographic Information File (*.CIF)",
        "ICDD PD3 ASCII scan (*.PD3)",
        "Scalable vector graphics (*.SVG)",
        "PDF vector graphics (*.PDF)",
        "WINDOWS bitmap graphics (*.BMP)",
        "JPEG bitmap graphics (*.JPG)",
        "GSAS ASCII scan (*.RAW)",
        "JCAMP ASCII scan (*.JDX)",
        "JCAMP ASCII peaks (*.JDX)",
        "XRD measurement (*.XRDML)",
    };
    const std::vector<FilterEntry> filter = SaveFilter();
    ASSERT_EQ(filter.size(), captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(filter[i].Caption, captions[i]);
        // The pattern is the one the caption shows, and the filter index finds the same type.
        EXPECT_NE(filter[i].Caption.find("(" + filter[i].Pattern + ")"), std::string::npos) << filter[i].Caption;
        EXPECT_EQ(SaveTypeOfFilter(static_cast<int>(i) + 1).Caption, captions[i]);
    }
    // An index outside the filter is the document type.
    EXPECT_EQ(&SaveTypeOfFilter(0), &SaveTypeOfFilter(1));
    EXPECT_EQ(&SaveTypeOfFilter(22), &SaveTypeOfFilter(1));
}

TEST(SaveTypes, EveryTypeCanBeWrittenByItsKind) {
    for (const WriterEntry* type : SaveTypes()) {
        SCOPED_TRACE(std::string(type->Caption));
        const bool window = type->Kind == WriteKind::Document || type->Kind == WriteKind::Picture;
        EXPECT_NE(type->Kind, WriteKind::None);
        EXPECT_EQ(type->Write == nullptr, window);
        // Only a type that writes scans one by one can offer further scans.
        if (type->Has(kWriterFurtherScans)) {
            EXPECT_EQ(type->Kind, WriteKind::Scan);
        }
    }
}

TEST(SaveTypes, TheNameDecidesTheTypeAndTheChoiceOnlyWhereTheNameCannot) {
    const struct {
        const char* name;
        int filter;
        const char* caption;  // null: no type writes the name
    } cases[] = {
        {"/data/a.RD", 4, "KELVORN binary scan (*.RD)"},
        {"/data/a.rd", 1, "KELVORN binary scan (*.RD)"},  // the name wins over the choice
        {"/data/a.udf", 4, "KELVORN ASCII scan (*.UDF)"},
        {"/data/a.jdx", 19, "JCAMP ASCII scan (*.JDX)"},
        {"/data/a.JDX", 20, "JCAMP ASCII peaks (*.JDX)"},
        {"/data/a.JDX", 4, nullptr},  // two JCAMP types and neither chosen
        {"/data/a.TXT", 1, nullptr},
        {"/data.RD/a", 4, nullptr},  // no extension: the folder's does not count
        {"C:\\data\\a.xrdml", 1, "XRD measurement (*.XRDML)"},
    };
    for (const auto& k : cases) {
        const WriterEntry* type = SaveTypeOfName(k.name, SaveTypeOfFilter(k.filter));
        if (!k.caption) {
            EXPECT_EQ(type, nullptr) << k.name;
            continue;
        }
        ASSERT_NE(type, nullptr) << k.name;
        EXPECT_EQ(type->Caption, k.caption) << k.name;
    }
}

// Every type that writes a scan takes the scan of a real instrument file and gives it back, read
// by the same program, within what its file can hold.
class RoundTrip : public test::TextScanFileTest {
protected:
    void SetUp() override {
        TextScanFileTest::SetUp();
        GetUserSettings().TemplateDirectory = config.Folder();
        TOptional defaults;
        InitOptional(defaults);
        ApplyNormalTemplate(defaults);  // creates Normal.CLT with the defaults
    }
};

TEST_F(RoundTrip, EveryWritableFormatGivesBackTheScan) {
    struct Precision {
        double position;  // start, step and end, in degrees
        double counts;    // per count, relative to the largest count
    };
    // What each file holds of a scan; a new type that writes scans needs its row here.
    const std::map<std::string, Precision> precision = {
        {"Velkor Quorvanta (*.CAF)", {5e-6, 0}},
        {"KELVORN Velkor Plus (*.IDF)", {5e-6, 0}},
        {"KELVORN binary scan (*.RD)", {5e-6, 0}},
        {"KELVORN ASCII scan (*.UDF)", {5e-6, 0}},
        {"STOE CSD ASCII scan (*.PRO)", {5e-6, 0}},
        {"General ASCII scan (*.ASC)", {5e-6, 0}},
        {"LH-Rietveld ASCII scan (*.LHP)", {5e-6, 0}},
        {"DBW-Rietveld ASCII scan (*.RFL)", {5e-6, 0}},
        {"Crystallographic Information File (*.CIF)", {5e-6, 0}},
        {"ICDD PD3 ASCII scan (*.PD3)", {5e-6, 0}},
        {"GSAS ASCII scan (*.RAW)", {5e-6, 0}},
        {"JCAMP ASCII scan (*.JDX)", {5e-6, 0}},
        {"XRD measurement (*.XRDML)", {5e-6, 0}},
    };
    // The types that hold no scan: pictures, peaks, the options only.
    const std::set<WriteKind> noScan = {WriteKind::Picture, WriteKind::Peaks};

    StagingDocument staged;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), staged), 0);
    const TMeasurementParameter original = staged.Scans[0];
    ASSERT_EQ(original.IOBS.size(), 7251u);
    const double largest = *std::max_element(original.IOBS.begin(), original.IOBS.end());

    std::size_t checked = 0;
    for (const WriterEntry* type : SaveTypes()) {
        const std::string caption(type->Caption);
        SCOPED_TRACE(caption);
        if (noScan.count(type->Kind) || type->Extension == ".CLT") {
            EXPECT_EQ(precision.count(caption), 0u);
            continue;
        }
        const auto row = precision.find(caption);
        ASSERT_NE(row, precision.end()) << "no precision for a type that writes scans";

        const std::string file = config.Path("corundum" + std::string(type->Extension));
        TMeasurementParameterarray scans(1, original);
        WriteSource source{scans, staged.Options, *staged.Peaks, staged.FileInfo};
        std::int32_t status = 0;
        if (type->Kind == WriteKind::Document) {
            // The window writes its whole document.
            ExportCAF(file, *staged.Peaks, scans, staged.Options, staged.Lettering, staged.Views, staged.Patterns,
                      staged.Switches, staged.Candidates, staged.FileInfo, nullptr, status, false);
        } else {
            type->Write(file, source, 0, status);
        }
        ASSERT_EQ(status, 0);

        StagingDocument back;
        ASSERT_EQ(OpenFile(file, back), 0);
        const TMeasurementParameter& read = back.Scans[0];
        ASSERT_EQ(read.IOBS.size(), original.IOBS.size());
        EXPECT_NEAR(read.STARTPOSITIONORG, original.STARTPOSITIONORG, row->second.position);
        EXPECT_NEAR(read.STEP, original.STEP, row->second.position);
        EXPECT_NEAR(read.ENDPOSITIONORG, original.ENDPOSITIONORG, row->second.position * 10);
        double worst = 0;
        for (std::size_t i = 0; i < original.IOBS.size(); ++i)
            worst = std::max(worst, std::abs(double(read.IOBS[i]) - double(original.IOBS[i])));
        EXPECT_LE(worst / largest, row->second.counts);
        ++checked;
    }
    EXPECT_EQ(checked, precision.size());
}

}  // namespace
}  // namespace qv
