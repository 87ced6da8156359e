#include "refdb/DatabaseFiles.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ErrorText.h"

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(ConvertOldReferenceCode, PrefixesByNumberRange) {
    const struct {
        const char* old;
        const char* code;
    } cases[] = {{"002318", "990002318"}, {"009999", "990009999"}, {"010000", "000010000"},
                 {"699999", "000699999"}, {"700000", "010700000"}, {"12-3456", "000123456"},
                 {"02-0318", "000020318"}};
    for (const auto& c : cases) EXPECT_EQ(ConvertOldReferenceCode(c.old), c.code) << c.old;
    EXPECT_EQ(test::ErrorText([] { ConvertOldReferenceCode("12345"); }),
              "Length of old reference code must be 6 or 7 (with \"-\").");
    EXPECT_THROW(ConvertOldReferenceCode("12345"), AssertionFailure);
    EXPECT_EQ(test::ErrorText([] { ConvertOldReferenceCode("12a456"); }), "ReferenceCode not correct.");
    EXPECT_EQ(test::ErrorText([] { ConvertOldReferenceCode("1-23456"); }), "ReferenceCode not correct.");
}

TEST(StrongestLinesRecord, CodesTheStrongestLines) {
    EXPECT_EQ(CodeDSpacing(2.0f), 8192);
    EXPECT_EQ(CodeDSpacing(0.0f), 32767);  // no division by zero, no overflow
    EXPECT_EQ(CodeDSpacing(0.1f), 32767);
    EXPECT_EQ(CodeIntensity(100.0f), 1000);
    EXPECT_EQ(CodeIntensity(0.25f), 2);  // halves to even
    EXPECT_EQ(CodeIntensity(0.75f), 8);
    EXPECT_EQ(CodeDSpacing(32768.0f), 0);

    TReferencePattern p;
    p.SetReferenceCode("00-002-0318");
    p.AddLine(2.0f, 500, 0, 0, 0);
    p.AddLine(4.0f, 1000, 0, 0, 0);
    p.AddLine(1.0f, 500, 0, 0, 0);
    const TStrongestLinesRecord r = MakeStrongestLinesRecord(p);
    EXPECT_EQ(r.PDFNumber, 20318);
    EXPECT_EQ(r.NoOfLines, 3);
    std::array<std::uint8_t, kStrongestLinesRecordSize> bytes{};
    bytes.fill(0xEE);
    EncodeStrongestLinesRecord(r, bytes);
    const TStrongestLinesRecord back = DecodeStrongestLinesRecord(bytes);
    const std::int16_t d[] = {4096, 8192, 16384, 0, 0, 0, 0, 0};
    const std::int16_t i[] = {1000, 500, 500, 0, 0, 0, 0, 0};  // ties by decreasing d
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(back.D[k], d[k]) << k;
        EXPECT_EQ(back.Intensity[k], i[k]) << k;
    }
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[38], 0);
    EXPECT_EQ(bytes[39], 0);

    TReferencePattern other;
    other.SetReferenceCode("AB1234567");
    for (int k = 0; k < 12; ++k) other.AddLine(1.0f + static_cast<float>(k), static_cast<std::int16_t>(10 * k), 0, 0, 0);
    const TStrongestLinesRecord many = MakeStrongestLinesRecord(other);
    EXPECT_EQ(many.PDFNumber, -1);
    EXPECT_EQ(many.NoOfLines, 8);
    EXPECT_EQ(many.D[0], CodeDSpacing(12.0f));
}

TEST(IndexRecords, PackedLayouts) {
    TIndexRecord r;
    r.Elements.set(8);
    r.Elements.set(111);
    r.Subfiles = 0x10;
    r.Status = 2;
    r.Quality = 5;
    r.ReferenceCode = "000020318";
    std::array<std::uint8_t, kIndexRecordSize> b{};
    EncodeIndexRecord(r, b);
    EXPECT_EQ(b[1], 1);      // atomic number 8: byte 1, bit 0
    EXPECT_EQ(b[13], 0x80);  // 111: byte 13, bit 7
    EXPECT_EQ(b[14], 0x10);
    EXPECT_EQ(b[18], 2);
    EXPECT_EQ(b[20], 5);
    EXPECT_EQ(b[21], 9);
    EXPECT_EQ(b[22], '0');
    const TIndexRecord back = DecodeIndexRecord(b);
    EXPECT_EQ(back.Elements, r.Elements);
    EXPECT_EQ(back.ReferenceCode, r.ReferenceCode);

    TReferencePattern p;
    p.SetReferenceCode("000020318");
    p.SetMeasuredDensity(0.5f);
    p.SetCalculatedDensity(3.2f);
    p.SetSpaceGroupNumber(0x1A7);
    std::array<std::uint8_t, kCrystalIndexRecordSize> c{};
    EncodeCrystalIndexRecord(MakeCrystalIndexRecord(p), c);
    const TCrystalIndexRecord cr = DecodeCrystalIndexRecord(c);
    EXPECT_FLOAT_EQ(cr.Density, 3.2f);
    EXPECT_EQ(c[36], 0xA7);
    EXPECT_EQ(cr.ReferenceCode, "000020318");
    p.SetMeasuredDensity(2.5f);
    EXPECT_FLOAT_EQ(MakeCrystalIndexRecord(p).Density, 2.5f);
}

TEST(TextIndex, WrittenSortedAndReadBack) {
    test::TempConfig config;
    const std::string file = config.Path("Name.PDB");
    WriteTextIndex(file, {});
    EXPECT_EQ(test::ReadFileBytes(file), "      0\r\n");
    EXPECT_TRUE(ReadTextIndex(file).empty());

    AppendTextIndexEntry(file, 3, "Quartz");
    AppendTextIndexEntry(file, 12, "alpha");
    AppendTextIndexEntry(file, 7, "Beta two");
    EXPECT_EQ(test::ReadFileBytes(file), "      3\r\n3 Quartz\r\n12 alpha\r\n7 Beta two\r\n");
    ASSERT_TRUE(SortTextIndexFile(file));
    EXPECT_EQ(test::ReadFileBytes(file), "      3\r\n12 ALPHA\r\n7 BETA TWO\r\n3 QUARTZ\r\n");
    const TIndexes entries = ReadTextIndex(file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Key, "BETA TWO");
    EXPECT_EQ(entries[1].RecordNumber, 7);

    // A missing file is sorted into an empty index.
    EXPECT_TRUE(SortTextIndexFile(config.Path("Color.PDB")));
    EXPECT_EQ(test::ReadFileBytes(config.Path("Color.PDB")), "      0\r\n");
}

TEST(TextIndex, DamagedFilesAreRefused) {
    test::TempConfig config;
    const std::string file = config.Path("Formula.PDB");
    const struct {
        const char* content;
        std::string message;
    } cases[] = {
        {"", "No data in index file \"" + file + "\"."},
        {"  \r\n1 A\r\n", "No data in index file \"" + file + "\"."},
        {"abc\r\n", "Error in index file " + file},
        {"      1\r\nx A\r\n", "Error in index file " + file},
        {"      2\n1 AL2O3\n\n2 SIO2", "<no error>"},  // LF ends and blank lines are accepted
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(file, c.content);
        EXPECT_EQ(test::ErrorText([&] { ReadTextIndex(file); }), c.message) << c.content;
        EXPECT_FALSE(c.message != "<no error>" && SortTextIndexFile(file));  // left unchanged
    }
    EXPECT_THROW(ReadTextIndex(config.Path("none.PDB")), IOError);
}

TEST(SubfileList, CodesMustMatchTheDefaults) {
    test::TempConfig config;
    const std::string file = config.Path("Subfiles.PDB");
    test::WriteFileBytes(file, "I=Inorganic\r\no=organic matter\r\nM=Mineral\r\n");
    EXPECT_EQ(ReadSubfileList(file).size(), 3u);
    test::WriteFileBytes(file, "I=Inorganic\r\nO=Organic\r\nM=Mineral\r\nX=Other\r\n");
    EXPECT_EQ(test::ErrorText([&] { ReadSubfileList(file); }), "Incorrect entry in the file with subfiles.");
    EXPECT_EQ(EntryName("CEM=Cement"), "CEM");
    EXPECT_EQ(EntryValue("CEM=Cement"), "Cement");
    EXPECT_EQ(NameValueLookup({"JACGAR=J. Appl. Cryst.", "AMMIAY=Am. Mineral."}, "ammiay"), "Am. Mineral.");
    EXPECT_EQ(NameValueLookup({"JACGAR=J. Appl. Cryst."}, "XXX"), "");
}

TEST(LineRecords, AppendedPaddedAndReadTrimmed) {
    test::TempConfig config;
    const std::string file = config.Path("Comment.PDB");
    EXPECT_EQ(AppendLineRecords(file, {}), -1);
    EXPECT_EQ(AppendLineRecords(file, {"first", std::string(75, 'x')}), 0);
    EXPECT_EQ(AppendLineRecords(file, {"third  "}), 2);
    EXPECT_EQ(fs::file_size(file), 210u);
    const auto lines = ReadLineRecords(file, 1, 5);  // stops at the end of the file
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(70, 'x'));
    EXPECT_EQ(lines[1], "third");
    EXPECT_TRUE(ReadLineRecords(file, 7, 2).empty());
    EXPECT_TRUE(ReadLineRecords(file, -1, 2).empty());
    // A partial record at the end (a damaged file) is not read, and appending starts after it.
    test::WriteFileBytes(file, test::ReadFileBytes(file) + "abc");
    EXPECT_EQ(ReadLineRecords(file, 0, 10).size(), 3u);
    EXPECT_EQ(AppendLineRecords(file, {"fourth"}), 4);
}

TEST(DatabaseFolder, CreateCheckAndSize) {
    test::TempConfig config;
    const std::string folder = config.Path("db/sub");
    EXPECT_EQ(test::ErrorText([&] { CheckDatabaseFolder(folder); }), "Folder " + folder + " doesn't exist.");
    EXPECT_EQ(GetDatabaseSizeKB(folder), 0);
    CreateEmptyDatabase(folder, "Example");
    EXPECT_TRUE(ReferenceDatabaseExists(folder));
    EXPECT_EQ(test::ErrorText([&] { CheckDatabaseFolder(folder); }), "<no error>");
    EXPECT_EQ(fs::file_size(folder + "/ReferenceDatabase.PDB"), 3310u);
    EXPECT_EQ(test::ReadFileBytes(folder + "/Author.PDB"), "      0\r\n");
    const std::string subfiles = test::ReadFileBytes(folder + "/Subfiles.PDB");
    EXPECT_EQ(subfiles.substr(0, 13), "I=Inorganic\r\n");
    EXPECT_NE(subfiles.find("ION=Ionic Conductors\r\n"), std::string::npos);
    EXPECT_EQ(subfiles.find("R09"), std::string::npos);
    // 3310 bytes round to 3 KB; the empty and 9-byte files to 0; Subfiles.PDB to 1.
    EXPECT_EQ(GetDatabaseSizeKB(folder), 4);

    const std::string head = test::ReadFileBytes(folder + "/ReferenceDatabase.PDB");
    const TDatabaseHeader h = DecodeDatabaseHeader(
        std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
    EXPECT_EQ(h.Version, "2.0");
    EXPECT_EQ(h.Identifier, "Example");
    EXPECT_EQ(h.NoOfPatterns, 0);

    fs::remove(folder + "/Author.PDB");
    EXPECT_EQ(test::ErrorText([&] { CheckDatabaseFolder(folder); }),
              "Folder " + folder + " doesn't contain an index file for the authors.");
    EXPECT_EQ(GetDatabaseSizeKB(folder), 0);
}

}  // namespace
}  // namespace qv
