/*
 * Exercises the reading and writing of binary peak files: a 250-byte header followed by 12-byte
 * records of six little-endian words. Most tests build a file image byte by byte, write it to the
 * temporary folder and import it into the fixture's scan, options and peak table, so the expected
 * numbers don't depend on the exporter. The damage test that checks message texts goes through
 * OpenFile instead, and the export tests look at raw bytes before reading them back. The scan and
 * options persist between reads within a test, and some checks rely on that to see which fields an
 * import leaves alone.
 */
#include "formats/BinaryPeakFile.h"
#include "core/UserSettings.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TempConfig.h"
#include "BinaryFixture.h"
#include "core/PeakTable.h"
#include "formats/BinaryScanFile.h"
#include "formats/OpenFile.h"
#include "formats/StagingDocument.h"

namespace qv {
namespace {

using test::Bytes;
using test::GetU16;
using test::PutText;
using test::PutU16;
using test::PutU8;

// The first five words of a stored record, in file order. Position and tip width count 1/200
// degree (5340 is 26.7), significance counts tenths, and height is ten times the square root of
// the counts, so 1000 stands for 1000 * 1000 / 100 = 10000.
struct Record {
    std::uint16_t position, tipWidth, height, background, significance;
};

class BinaryPeakFile : public test::BinaryFileTest {
protected:
    // The base must run first: it fills the user settings that InitPeakTable takes, and it
    // initialises the options, which could otherwise replace the tip width factor set here.
    void SetUp() override {
        BinaryFileTest::SetUp();
        InitPeakTable(peaks, GetUserSettings());
        options.TIPWIDTHTOFWHM = 1.5f;
    }
    // A peak file of the given records behind a header of zeros with the kind "DI".
    static Bytes PeakFile(const std::vector<Record>& records) {
        Bytes b(250, 0);
        PutText(b, 0, "V3DI");
        for (const Record& r : records) {
            // The offset is taken once per record, because each put grows the buffer and b.size()
            // moves with it. The first record therefore starts at 250, the second at 262.
            const std::size_t at = b.size();
            PutU16(b, at, r.position);
            PutU16(b, at + 2, r.tipWidth);
            PutU16(b, at + 4, r.height);
            PutU16(b, at + 6, r.background);
            PutU16(b, at + 8, r.significance);
            // The sixth word is 9 in every record, the same value the exporter is expected to
            // write at this place.
            PutU16(b, at + 10, 9);
        }
        return b;
    }
    // Runs the importer directly, without OpenFile. The scan isn't reset first, so values a test
    // plants beforehand stay visible unless the import sets them.
    void Read(const std::string& path) {
        scan.SCANNAME = path;
        ImportBinaryPeaks(scan, options, peaks, UserReaderDefaults(GetUserSettings()), status);
    }

    // Entries count from 1: the first record lands at index 1, the last at NOOFPEAKS.
    TPeakTable peaks;
};

TEST_F(BinaryPeakFile, RecordsBecomePeaks) {
    for (const bool monochrom : {false, true}) {
        SCOPED_TRACE(monochrom);
        // A fresh table for each pass, so the second one can't succeed on peaks left by the first.
        InitPeakTable(peaks, GetUserSettings());
        options.MONOCHROM = monochrom;
        Read(Write("p.di", PeakFile({{5340, 40, 1000, 100, 123}, {8000, 400, 1, 0, 0}})));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(peaks.NOOFPEAKS, 2);
        EXPECT_FLOAT_EQ(peaks.TWOTHETA[1], 26.7f);
        EXPECT_FLOAT_EQ(peaks.TIPWIDTH[1], 0.2f);
        // Tip width times the factor from SetUp: 40 / 200 = 0.2, and 0.2 * 1.5 = 0.3. The area
        // below is height times this width, 10000 * 0.3 = 3000.
        EXPECT_FLOAT_EQ(peaks.FWHM[1], 0.3f);
        EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[1], 10000);
        EXPECT_FLOAT_EQ(peaks.AREA[1], 3000);
        EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[1], 100);
        // The raw tip width 400 gives 2 degrees and would give a FWHM of 3, which is over the
        // limit.
        EXPECT_FLOAT_EQ(peaks.SIGNIFICANCE[1], 12.3f);
        // A FWHM above 2 takes the "HWB Parameter" setting, before the area is computed.
        EXPECT_FLOAT_EQ(peaks.TIPWIDTH[2], 2);
        EXPECT_FLOAT_EQ(peaks.FWHM[2], 0.12f);
        EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[2], 0.01f);
        EXPECT_FLOAT_EQ(peaks.AREA[2], 0.01f * 0.12f);
        EXPECT_FLOAT_EQ(peaks.PEAKHEIGHTMAX, 10000);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(peaks.ALPHA2[i], monochrom ? 1 : 0);
            EXPECT_EQ(peaks.SOURCE[i], 8);
            EXPECT_TRUE(peaks.INCLUDED[i]);
            EXPECT_FLOAT_EQ(peaks.PROFILEETA[i], 0.6f);
            EXPECT_EQ(peaks.H[i], 100);
            EXPECT_EQ(peaks.L[i], 100);
        }
        EXPECT_EQ(scan.RAWDATAORG, 21);
        EXPECT_TRUE(notifier.Empty());
    }
}

TEST_F(BinaryPeakFile, ReadsAtMost4096Peaks) {
    // All 5000 records are complete, so the reader stops at its limit and still reports success.
    Read(Write("many.di", PeakFile(std::vector<Record>(5000, {2000, 20, 100, 10, 50}))));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peaks.NOOFPEAKS, 4096);
}

// A bare header is a valid file: status stays 0 and the message is a warning, unlike a file cut
// inside a record.
TEST_F(BinaryPeakFile, NoPeaksOnlyWarns) {
    Read(Write("empty.di", PeakFile({})));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peaks.NOOFPEAKS, 0);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{"No peaks found in file."}));
    EXPECT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
}

TEST_F(BinaryPeakFile, DamagedFilesAreRefused) {
    Bytes cutRecord = PeakFile({{2000, 20, 100, 10, 50}, {3000, 20, 100, 10, 50}});
    // Leaves the first record whole and 7 bytes of the second, so a reader that stored peaks as it
    // went would be caught by the table comparison below.
    cutRecord.resize(cutRecord.size() - 5);
    // Snapshot of the table before any read; a refused file must leave the peaks equal to it.
    const auto noPeaks = std::make_unique<TPeakTable>(peaks);
    test::ExpectRefused(notifier, config.Path("bad.di"),
                        {{"shorter than its header", std::string(200, '\0')}, {"cut inside a record", test::AsText(cutRecord)}},
                        [this](const std::string& path) {
                            Read(path);
                            return status;
                        },
                        [&] { return peaks == *noPeaks; });
}

// A damaged peak file is refused through the program's own open naming the place: the header
// with how much of it the file holds, or the record that the end of the file cuts. The refusal
// said only "Error, while reading file <name>.".
TEST_F(BinaryPeakFile, ADamagedFileIsRefusedNamingTheHeaderOrRecord) {
    const Bytes three = PeakFile({{2000, 20, 100, 10, 50}, {3000, 20, 100, 10, 50}, {4000, 20, 100, 10, 50}});
    const auto cut = [&](std::size_t size) {
        Bytes b = three;
        b.resize(size);
        return b;
    };
    // The sizes are chosen around the boundaries. 250 + 24 + 7 keeps two whole records, so the
    // third is named with 7 bytes; 251 is one byte past a bare header, which is already a cut
    // record and not an empty list.
    const struct {
        const char* what;
        Bytes file;
        std::string said;
    } cases[] = {
        {"shorter than its header", cut(200), "File header: the header ends after 200 of its 250 bytes."},
        {"cut inside the third record", cut(250 + 24 + 7), "Record 3 ends after 7 of its 12 bytes."},
        {"cut inside the first record", cut(251), "Record 1 ends after 1 of its 12 bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.Clear();
        const std::string path = config.Path("damaged.di");
        test::WriteFileBytes(path, test::AsText(c.file));
        StagingDocument doc;
        EXPECT_EQ(OpenFile(path, doc, GetUserSettings()), 99);
        EXPECT_EQ(notifier.MessageTexts(),
                  std::vector<std::string>{ResText(Res::ErrorWhileReadingFile) + " " + path + "." + kCR + c.said});
    }
}

TEST_F(BinaryPeakFile, HeaderFieldsOfThePeakReader) {
    Bytes b = PeakFile({{2000, 20, 100, 10, 50}});
    PutU8(b, 84, 5);
    PutU8(b, 87, 6);      // 1/6 degree, as the writers have it (the scan reader: 0.125)
    PutU8(b, 121, 3);
    test::PutF64(b, 110, 0.0);
    // 9 is a marker no expected result uses, so a change shows that the import set the field. Here
    // slit byte 3 gives 0.15.
    scan.RECSLIT = 9;
    Read(Write("type5.di", b));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(scan.DIVSLIT, 1.0f / 6);
    EXPECT_EQ(scan.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(scan.RECSLIT, 0.15f);
    EXPECT_EQ(options.KA2KA1RATIO, 0);  // taken as it stands

    // Type 0 carries no receiving slit here, and types above 5 change nothing.
    PutU8(b, 84, 0);
    // A nonzero slit byte, so that RECSLIT staying at 9 comes from the type and not from an empty
    // field.
    PutU8(b, 121, 1);
    scan.RECSLIT = 9;
    Read(Write("type0.di", b));
    EXPECT_EQ(scan.RECSLIT, 9);
    PutU8(b, 84, 9);
    scan.DIFFRTYPE = "mine";
    Read(Write("type9.di", b));
    EXPECT_EQ(scan.DIFFRTYPE, "mine");
}

TEST_F(BinaryPeakFile, WrittenPeaksReadBack) {
    peaks.NOOFPEAKS = 3;
    const float positions[] = {20.1f, 26.7f, 50.3f};
    for (int i = 1; i <= 3; ++i) {
        peaks.TWOTHETA[i] = positions[i - 1];
        peaks.TIPWIDTH[i] = 0.1f;
        // Peak 2 gets height 0 to reach the lower limit of the stored word, and peak 3 is
        // excluded, so two records are expected in the file.
        peaks.PEAKHEIGHT[i] = i == 2 ? 0.0f : 2500.0f * static_cast<float>(i);
        peaks.PEAKBACKGR[i] = 400;
        peaks.SIGNIFICANCE[i] = 4.2f;
        peaks.INCLUDED[i] = i != 3;
    }
    scan.DIFFRTYPE = "KT4500";
    scan.DIVSLIT = 1.0f / 6;
    options.RADIATION = 1.540598f;
    options.KALPHA2 = 1.544426f;
    const std::string path = config.Path("out.di");
    ExportBinaryPeaks(path, scan, options, status, false, true, peaks);
    ASSERT_EQ(status, 0);
    const std::string file = test::ReadFileBytes(path);
    ASSERT_EQ(file.size(), 250u + 2 * 12);
    EXPECT_EQ(file.substr(0, 4), "V3DI");
    // The header word at 204 holds the number of records written, not the table's NOOFPEAKS of 3.
    EXPECT_EQ(GetU16(file, 204), 2);
    EXPECT_EQ(GetU16(file, 136), 500);       // sqrt(2500) / 0.1
    EXPECT_EQ(file[87], 6);
    EXPECT_EQ(GetU16(file, 250 + 12 + 4), 1);  // height 0 is written as 1
    EXPECT_EQ(GetU16(file, 250 + 10), 9);

    TPeakTable back;
    InitPeakTable(back, GetUserSettings());
    // A fresh scan and table, so the values compared below can't be left over from the exported
    // ones.
    TMeasurementParameter backScan;
    InitMeasurementParameter(backScan, GetUserSettings());
    backScan.SCANNAME = path;
    ImportBinaryPeaks(backScan, options, back, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(back.NOOFPEAKS, 2);
    EXPECT_FLOAT_EQ(back.TWOTHETA[1], 20.1f);
    EXPECT_FLOAT_EQ(back.TWOTHETA[2], 26.7f);
    EXPECT_FLOAT_EQ(back.PEAKHEIGHT[1], 2500);
    // The zero height doesn't survive the round trip: stored as 1, it comes back as 1 * 1 / 100 =
    // 0.01.
    EXPECT_FLOAT_EQ(back.PEAKHEIGHT[2], 0.01f);
    EXPECT_FLOAT_EQ(back.PEAKBACKGR[1], 400);
    EXPECT_FLOAT_EQ(back.SIGNIFICANCE[1], 4.2f);
    EXPECT_EQ(backScan.DIVSLIT, 1.0f / 6);

    // Included peaks only, from a table whose peaks are all excluded: a bare header.
    for (int i = 1; i <= 3; ++i) peaks.INCLUDED[i] = false;
    // Writes to the same path again, so the earlier 274 bytes must be replaced and not just
    // overwritten at the front.
    ExportBinaryPeaks(path, scan, options, status, false, true, peaks);
    ASSERT_EQ(status, 0);
    const std::string bare = test::ReadFileBytes(path);
    EXPECT_EQ(bare.size(), 250u);
    EXPECT_EQ(GetU16(bare, 204), 0);
}

TEST_F(BinaryPeakFile, HeightsBeyondTheWordAreRefused) {
    peaks.NOOFPEAKS = 1;
    // The square root of 5e7 is about 7071, stored as about 70711, which is more than the 65535 a
    // 16-bit word holds.
    peaks.PEAKHEIGHT[1] = 5e7f;
    const std::string path = config.Path("big.di");
    ExportBinaryPeaks(path, scan, options, status, true, true, peaks);
    EXPECT_EQ(status, 99);
    EXPECT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace qv
