#include "formats/FormatTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TestData.h"
#include "TextScanFixture.h"
#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/DocumentFile.h"
#include "formats/OpenFile.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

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
class RoundTrip : public test::OpenedTextScanTest {};

TEST_F(RoundTrip, EveryWritableFormatGivesBackTheScansOfRealFiles) {
    struct Holds {
        double lastPoint;    // degrees: the position of the last point, from start and step
        bool exactCounts;    // else counts as the square of a stored root: within a tenth of its root
        std::size_t sample;  // characters of the sample identity held; 0: none
        double stepTime;     // seconds; negative: not held
        std::size_t titles = 0;       // title lines held, each of up to titleWidth characters
        std::size_t titleWidth = 0;
        // The Kalpha1 wavelength held: any, only a known anode's (another comes back as the user's
        // default), or none (the template's comes back).
        enum class Wavelength { Any, Anode, None } wavelength = Wavelength::Any;
    };
    using W = Holds::Wavelength;
    // What each file holds of a scan; a new type that writes scans needs its row here. The start
    // comes back within 5e-4 degrees and the Kalpha1 wavelength within 1e-5 from every one.
    const std::map<std::string, Holds> holds = {
        {"Velkor Quorvanta (*.CAF)", {1e-5, true, 79, 1e-6, 99, 1000}},
        {"KELVORN Velkor Plus (*.IDF)", {1e-5, true, 79, 1e-6, 2, 1000}},
        {"KELVORN binary scan (*.RD)", {1e-3, false, 20, 0.05, 2, 40, W::Anode}},
        {"KELVORN ASCII scan (*.UDF)", {2e-3, true, 79, 0.005, 2, 1000}},
        {"STOE CSD ASCII scan (*.PRO)", {6e-3, true, 0, -1, 0, 0, W::None}},
        {"General ASCII scan (*.ASC)", {1e-3, true, 0, -1, 0, 0, W::None}},
        {"LH-Rietveld ASCII scan (*.LHP)", {6e-3, true, 0, -1, 0, 0, W::None}},
        {"DBW-Rietveld ASCII scan (*.RFL)", {6e-3, true, 0, -1, 0, 0, W::None}},
        {"Crystallographic Information File (*.CIF)", {1e-5, true, 0, -1}},
        {"ICDD PD3 ASCII scan (*.PD3)", {1e-3, true, 79, 5e-4, 0, 0, W::Anode}},
        {"GSAS ASCII scan (*.RAW)", {1e-3, true, 79, -1, 0, 0, W::None}},
        {"JCAMP ASCII scan (*.JDX)", {1e-4, true, 79, 1e-6}},
        {"XRD measurement (*.XRDML)", {1e-5, true, 79, 1e-6}},
    };
    // The types that hold no scan: pictures, peaks, the options only.
    const std::set<WriteKind> noScan = {WriteKind::Picture, WriteKind::Peaks};
    // Every real file: among them a scan of round steps, one of a detector's step of 0.0155922
    // over 2374 points, one whose range has six decimals and counts above 100000, and the first
    // range of a file of three.
    for (const std::string& name : test::SharedScanNames()) {
        SCOPED_TRACE(name);
        StagingDocument staged;
        ASSERT_EQ(OpenFile(test::SharedScan(name), staged, GetUserSettings()), 0);
        const TMeasurementParameter original = staged.Scans[0];
        const std::size_t n = original.IOBS.size();
        const auto lastPoint = [n](const TMeasurementParameter& s) {
            return s.STARTPOSITIONORG + (static_cast<double>(n) - 1) * s.STEP;
        };

        std::size_t checked = 0;
        for (const WriterEntry* type : SaveTypes()) {
            const std::string caption(type->Caption);
            SCOPED_TRACE(caption);
            if (noScan.count(type->Kind) || type->Extension == ".CLT") {
                EXPECT_EQ(holds.count(caption), 0u);
                continue;
            }
            const auto row = holds.find(caption);
            ASSERT_NE(row, holds.end()) << "no row for a type that writes scans";
            const Holds& h = row->second;

            const std::string file = config.Path("scan" + std::string(type->Extension));
            TMeasurementParameterarray scans(1, original);
            WriteSource source{scans, staged.Options, *staged.PeakTable, staged.FileInfo};
            source.EtaParameter = GetUserSettings().EtaParameter, source.HwbParameter = GetUserSettings().HwbParameter;
            std::int32_t status = 0;
            if (type->Kind == WriteKind::Document) {
                // The window writes its whole document.
                ExportCAF(file, *staged.PeakTable, scans, staged.Options, staged.Lettering, staged.Views,
                          staged.SearchParameter, staged.SearchMatchSwitches, staged.Candidates, staged.FileInfo, nullptr, status,
                          false);
            } else {
                if (type->Extension == ".XRDML" && original.SCANTYPE.str().empty()) {
                    // The measurement file needs the scan mode, which some files do not give:
                    // refused with a message that says so, and nothing is written.
                    fs::remove(file);
                    try {
                        type->Write(file, source, 0, status);
                        ADD_FAILURE() << "a scan without scan mode was written";
                    } catch (const Exception& e) {
                        EXPECT_NE(std::string(e.what()).find("Scan type unknown."), std::string::npos) << e.what();
                    }
                    EXPECT_FALSE(fs::exists(file));
                    ++checked;
                    continue;
                }
                type->Write(file, source, 0, status);
            }
            ASSERT_EQ(status, 0);

            StagingDocument back;
            notifier.Clear();
            if (OpenFile(file, back, GetUserSettings()) != 0) {
                ADD_FAILURE() << "not read back: " << ::testing::PrintToString(notifier.MessageTexts());
                continue;
            }
            const TMeasurementParameter& read = back.Scans[0];
            if (read.IOBS.size() != n) {
                ADD_FAILURE() << read.IOBS.size() << " points back of " << n;
                continue;
            }
            EXPECT_NEAR(read.STARTPOSITIONORG, original.STARTPOSITIONORG, 5e-4);
            EXPECT_NEAR(lastPoint(read), lastPoint(original), h.lastPoint);
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double allowed = h.exactCounts ? 0 : std::sqrt(double(original.IOBS[i])) / 10 + 1;
                if (std::abs(double(read.IOBS[i]) - double(original.IOBS[i])) > allowed) ++wrong;
            }
            EXPECT_EQ(wrong, 0u);
            // An anode's file gives back its table value; the template and the user's default
            // tube are Cu.
            const AnodeLines* anode = FindAnodeLines(original.ANODEMATERIAL);
            const float wavelength = h.wavelength == W::Any                 ? staged.Options.RADIATION
                                     : h.wavelength == W::Anode && anode ? anode->KAlpha1
                                                                         : kAnodeTable[0].KAlpha1;
            EXPECT_NEAR(back.Options.RADIATION, wavelength, 1e-5);
            // (An anode file's own code for "another wavelength" is the user's tube or "other".)
            if (h.wavelength != W::Anode || anode) {
                EXPECT_EQ(read.ANODEMATERIAL, WavelengthToAnodeMaterial(wavelength));
            }
            if (h.sample > 0) {
                EXPECT_EQ(Trim(read.SAMPLEIDENT.str()), Trim(original.SAMPLEIDENT.str().substr(0, h.sample)));
            }
            if (h.stepTime >= 0) {
                EXPECT_NEAR(read.SCANSTEPTIME, original.SCANSTEPTIME, h.stepTime);
            }
            for (std::size_t i = 0; i < std::min(h.titles, original.TITEL.size()); ++i) {
                ASSERT_LT(i, read.TITEL.size());
                EXPECT_EQ(Trim(read.TITEL[i]), Trim(original.TITEL[i].substr(0, h.titleWidth)));
            }
            ++checked;
        }
        EXPECT_EQ(checked, holds.size());  // every type wrote and read the scan
    }
}

}  // namespace
}  // namespace qv
