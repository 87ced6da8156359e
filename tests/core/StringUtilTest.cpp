#include <array>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ScanSniffing.h"
#include "core/StringUtil.h"
#include "core/Paths.h"

namespace qv {
namespace {

TEST(TextHelpers, TrimRemovesControlCodesAndBlanksOnly) {
    const std::string text = "\t \r\n a b\xA0 \x01";
    EXPECT_EQ(Trim(text), "a b\xA0");  // 0xA0 (no-break space) is above the blank and stays
    EXPECT_EQ(TrimLeft(text), "a b\xA0 \x01");
    EXPECT_EQ(TrimRight(text), "\t \r\n a b\xA0");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(std::string("x\0", 2)), "x");
}

TEST(TextHelpers, CaseChangesTouchAsciiLettersOnly) {
    EXPECT_EQ(UpperCase("Fe2o3 \xE9z"), "FE2O3 \xE9Z");  // é (0xE9) stays
    EXPECT_EQ(LowerCase("AbC-\xC9"), "abc-\xC9");
    EXPECT_TRUE(SameText("Default", "DEFAULT"));
    EXPECT_FALSE(SameText("Default", "Defaults"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));
    EXPECT_FALSE(SameText("[", "{"));  // 0x5B and 0x7B differ by the case bit but are no letters
}

TEST(TextHelpers, UpperCase1252FoldsEveryWindows1252Letter) {
    const std::pair<const char*, const char*> cases[] = {
        {"\xE5ngstr\xF6m", "\xC5NGSTR\xD6M"},                  // å, ö
        {"\xE0\xFE\xE7\xF1", "\xC0\xDE\xC7\xD1"},              // the ends of the accented block, ç, ñ
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},              // š, œ, ž, ÿ
        {"\xC5\x8A\x9F", "\xC5\x8A\x9F"},                        // upper case stays
        {"\xF7\xD7\xDF\xB5\xAA\xBA{[", "\xF7\xD7\xDF\xB5\xAA\xBA{["},  // no letters or no upper case
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UpperCase1252(in), out) << in;
    for (int b = 0; b < 256; ++b) {  // the fold is stable: upper case has no further upper case
        const std::string once = UpperCase1252(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(UpperCase1252(once), once) << b;
    }
}

TEST(NumberEntry, FilterNumericKeyPassesNumberKeysOnly) {
    const std::pair<char, char> cases[] = {{',', '.'}, {'.', '.'}, {'-', '-'}, {'0', '0'}, {'9', '9'},
                                           {8, 8},     {3, 3},     {22, 22},   {24, 24},   {'a', 0},
                                           {'e', 0},   {'+', 0},   {' ', 0},   {13, 0},    {'\xB7', 0}};
    for (auto [in, out] : cases) {
        char key = in;
        FilterNumericKey(key);
        EXPECT_EQ(key, out) << static_cast<int>(in);
    }
}

TEST(NumberEntry, KeepFiltersDropOtherCharacters) {
    EXPECT_EQ(KeepNumericChars("  -1.5e3  "), "-1.53");
    EXPECT_EQ(KeepNumericChars("1 234,5"), "12345");
    EXPECT_EQ(KeepNumericChars(""), "");
    CharSet name;
    for (char c : std::string("abc_")) name.set(static_cast<unsigned char>(c));
    name.set(0xE9);
    EXPECT_EQ(KeepCharsInSet(name, "a*b/c_\xE9?d"), "abc_\xE9");
    EXPECT_EQ(KeepCharsInSet(CharSet(), "abc"), "");
}

TEST(Strings, SplitStringDropsOnlyTrailingEmptyItems) {
    using V = TDynamicStringarray;
    const std::pair<std::string, V> cases[] = {
        {"a;b;", V{"a", "b"}},      {"a;;b", V{"a", "", "b"}}, {"", V{}},          {";;", V{}},
        {";a", V{"", "a"}},         {"abc", V{"abc"}},         {"a;;", V{"a"}},    {" ; ", V{" ", " "}},
        {"file1;file2", V{"file1", "file2"}},
    };
    for (const auto& [text, items] : cases) EXPECT_EQ(SplitString(text, ';'), items) << text;
}

TEST(Strings, TextBetweenDelimiters) {
    const std::pair<std::string, std::string> cases[] = {
        {"x'abc'def", "abc"}, {"'a'b'c", "a"}, {"''x", ""},   {"'a", ""},  {"abc", ""},
        {"abc''", ""},         // first delimiter is one of the last two characters
        {"ab'c'", "c"},
        {"a'bc", ""},          // no second delimiter
        {"'ab'", "ab"},       {"''", ""},    {"", ""},
    };
    for (const auto& [text, between] : cases) EXPECT_EQ(TextBetweenDelimiters('\'', text), between) << text;
}

TEST(Strings, RemoveStripAndPad) {
    EXPECT_EQ(RemoveBlanks(" P 21/c 1 "), "P21/c1");
    EXPECT_EQ(RemoveBlanks("a\tb"), "a\tb");
    EXPECT_EQ(StripAmpersands("&File && &Edit"), "File  Edit");
    EXPECT_EQ(PadWithSpaces("ab"), "ab  ");
    EXPECT_EQ(PadWithSpaces(""), "");
}

TEST(Strings, AbbreviateMiddleKeepsHeadAndTail) {
    const std::string text = "abcdefghijklmnopqrst";
    EXPECT_EQ(AbbreviateMiddle(10, text), "abcd...rst");
    EXPECT_EQ(AbbreviateMiddle(9, text), "abc...rst");
    EXPECT_EQ(AbbreviateMiddle(3, text), "...");
    EXPECT_EQ(AbbreviateMiddle(20, text), text);
    EXPECT_EQ(AbbreviateMiddle(200, text), text);
    EXPECT_EQ(AbbreviateMiddle(2, text), "ab");  // no room for "...": cut
    EXPECT_EQ(AbbreviateMiddle(0, text), "");
    for (int max = 0; max <= 255; ++max)
        EXPECT_EQ(AbbreviateMiddle(static_cast<std::uint8_t>(max), text).size(),
                  std::min<std::size_t>(text.size(), static_cast<std::size_t>(max)))
            << max;
}

TEST(Strings, ShortenWithTildeKeepsLast13Characters) {
    const std::string text = "/home/user/data/long_folder/scan0001.xrdml";  // 42 characters
    EXPECT_EQ(ShortenWithTilde(20, text), "/home/u~can0001.xrdml");
    EXPECT_EQ(ShortenWithTilde(13, text), "~can0001.xrdml");
    EXPECT_EQ(ShortenWithTilde(42, text), text);
    EXPECT_EQ(ShortenWithTilde(5, text), "~xrdml");  // below 13: the tail shrinks, never a crash
    EXPECT_EQ(ShortenWithTilde(0, text), "~");
    EXPECT_EQ(ShortenWithTilde(12, text).size(), 13u);  // maxLength + 1 characters also below 13
}

TEST(Strings, RemoveFileExtKeepsTheFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"/data/scan.rd", "/data/scan"},   {"scan.tar.gz", "scan.tar"},      {"scan", "scan"},
        {"/da.ta/scan", "/da.ta/scan"},    {"C:\\da.ta\\scan", "C:\\da.ta\\scan"},
        {"C:\\data\\scan.UDF", "C:\\data\\scan"}, {"scan.", "scan"}, {"", ""},
    };
    for (const auto& [name, stripped] : cases) EXPECT_EQ(RemoveFileExt(name), stripped) << name;
}

TEST(Paths, ComponentsOfAFileName) {
    const struct {
        const char* path;
        const char* name;
        const char* folder;
        const char* extension;
        const char* bare;
    } cases[] = {
        {"/data/scan.rd", "scan.rd", "/data/", ".rd", "scan"},
        {"C:\\x\\y.rd", "y.rd", "C:\\x\\", ".rd", "y"},
        {"mixed/dir\\n.x", "n.x", "mixed/dir\\", ".x", "n"},
        {"/a.b/c", "c", "/a.b/", "", "c"},  // a dot in a folder is no extension
        {"scan.tar.gz", "scan.tar.gz", "", ".gz", "scan.tar"},
        {"/data/", "", "/data/", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(FileNameOnly(k.path), k.name) << k.path;
        EXPECT_EQ(FolderOf(k.path), k.folder) << k.path;
        EXPECT_EQ(ExtensionOf(k.path), k.extension) << k.path;
        EXPECT_EQ(BareFileName(k.path), k.bare) << k.path;
        EXPECT_EQ(FolderOf(k.path) + FileNameOnly(k.path), k.path);
        EXPECT_EQ(WithoutExtension(k.path) + ExtensionOf(k.path), k.path);
    }
    EXPECT_EQ(ChangeExtension("/a.b/c", ".CAF"), "/a.b/c.CAF");
    EXPECT_EQ(ChangeExtension("C:\\x\\y.rd", ".CAF"), "C:\\x\\y.CAF");
    EXPECT_EQ(ChangeExtension("y.rd", ""), "y");
    EXPECT_EQ(UpperExtensionOf("/data/a.xrdml"), ".XRDML");
}

TEST(Strings, NulTerminatedFields) {
    std::string s("abc\0def", 7);
    TrimAtNul(s);
    EXPECT_EQ(s, "abc");
    std::string plain = "abc";
    TrimAtNul(plain);
    EXPECT_EQ(plain, "abc");

    const char field[8] = {'S', 'i', '\0', 'O', '2', '\0', '\0', '\0'};
    EXPECT_EQ(CharArrayToStr(field), "SiO2");
    EXPECT_EQ(CharArrayToStr(std::array<char, 3>{'\0', '\0', '\0'}), "");
    EXPECT_EQ(CharArrayToStr(std::array<char, 3>{'a', 'b', 'c'}), "abc");
}

TEST(Strings, StrToCharBufferStaysInsideTheField) {
    // A 40-character field with guard bytes on both sides.
    std::array<char, 48> memory;
    memory.fill('#');
    const std::span<char> field(memory.data() + 4, 40);
    const std::string title(50, 'T');
    StrToCharBuffer(title, field);
    EXPECT_EQ(std::string(memory.data(), 4), "####");
    EXPECT_EQ(std::string(field.data(), 40), std::string(40, 'T'));
    EXPECT_EQ(std::string(memory.data() + 44, 4), "####");

    StrToCharBuffer("quartz", field);
    EXPECT_EQ(std::string(field.data(), 40), "quartz" + std::string(34, 'T'));  // no terminator, no fill
    StrToCharBuffer("abc", std::span<char>());                                     // empty field: nothing
}

TEST(Strings, JcampLabelWithBlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"##XUNITS=", "## XUNITS="}, {"## XUNITS=", "## XUNITS="}, {"##$REF=", "##$REF="},
        {"##", "##"},                {"##X", "## X"},             {"", ""},
    };
    for (const auto& [label, spaced] : cases) EXPECT_EQ(JcampLabelWithBlank(label), spaced) << label;
}

TEST(ScanSniffing, ReadAngleCountLineSkipsLinesWithoutAnAnglePair) {
    std::istringstream in(
        "Measured scan\r\n"
        "\r\n"
        "Angle only 12.5\r\n"
        "1.2.3 40\r\n"                        // angle does not convert
        "10.0 12345678901\r\n"                // count does not fit
        + std::string(80, 'x') + " 11 5\r\n"  // numbers beyond column 79 are not seen
        "  2Theta: 10.020 , I = 1534.7 cps\r\n"
        "12345678901 77");                   // last line without a line end
    float angle = 0;
    std::int32_t count = 0;
    ReadAngleCountLine(angle, count, in);
    // "2" of "2Theta" is a number too: the first pair is 2 and 10 ("." ends the count).
    EXPECT_FLOAT_EQ(angle, 2.0f);
    EXPECT_EQ(count, 10);
    ReadAngleCountLine(angle, count, in);
    EXPECT_FLOAT_EQ(angle, 1234567890.0f);  // the angle is read from its first 10 characters
    EXPECT_EQ(count, 77);
    ReadAngleCountLine(angle, count, in);
    EXPECT_EQ(angle, -999.0f);
    EXPECT_EQ(count, 77);
}

TEST(ScanSniffing, ReadAngleCountLineReadsNegativeAnglesAndSignedCounts) {
    std::istringstream in("-1.50\t-3\n");
    float angle = 0;
    std::int32_t count = 0;
    ReadAngleCountLine(angle, count, in);
    EXPECT_FLOAT_EQ(angle, -1.5f);
    EXPECT_EQ(count, -3);
}

class ConstantStep : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qv_strutil_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes one "angle count" line per angle (CR LF) after a header line.
    std::string Write(const std::vector<float>& angles) {
        const std::string name = (dir_ / "scan.txt").string();
        std::ofstream out(name, std::ios::binary);
        out << "Sample scan\r\n";
        out << std::fixed << std::setprecision(4);
        for (float a : angles) out << a << "  100\r\n";
        return name;
    }
    static std::vector<float> Ramp(float start, float step, int n) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i) v.push_back(start + step * static_cast<float>(i));
        return v;
    }

    std::filesystem::path dir_;
};

TEST_F(ConstantStep, RegularScanIsConstant) {
    EXPECT_TRUE(HasConstantStepSize(Write(Ramp(10.0f, 0.02f, 30))));
    EXPECT_TRUE(HasConstantStepSize(Write(Ramp(0.005f, 0.005f, 30))));
    // Starts below zero: the first positive angle is the 12th reading and has no step before it.
    EXPECT_TRUE(HasConstantStepSize(Write(Ramp(-0.5f, 0.05f, 30))));
}

TEST_F(ConstantStep, ChangedStepIsFound) {
    std::vector<float> a = Ramp(10.0f, 0.02f, 30);
    for (std::size_t i = 8; i < a.size(); ++i) a[i] += 0.01f;  // one longer step between lines 8 and 9
    EXPECT_FALSE(HasConstantStepSize(Write(a)));
    // Non-positive angles count as readings and end the step into the first positive angle.
    std::vector<float> b = Ramp(-0.5f, 0.05f, 30);
    for (std::size_t i = 14; i < b.size(); ++i) b[i] += 0.01f;
    EXPECT_FALSE(HasConstantStepSize(Write(b)));
}

TEST_F(ConstantStep, ReadingsOutsideTheComparedRangeAreNotChecked) {
    // The header line yields no pair: the first reading goes on to the first data line.
    std::vector<float> early = Ramp(10.0f, 0.02f, 30);
    early[0] = 9.5f;  // first two steps differ: compared only from the fifth reading on
    EXPECT_TRUE(HasConstantStepSize(Write(early)));

    std::vector<float> last = Ramp(10.0f, 0.02f, 8);
    last.back() += 0.5f;  // the last reading of the file is not compared
    EXPECT_TRUE(HasConstantStepSize(Write(last)));

    std::vector<float> late = Ramp(10.0f, 0.02f, 40);
    for (std::size_t i = 25; i < late.size(); ++i) late[i] += 1.0f;  // beyond 20 readings
    EXPECT_TRUE(HasConstantStepSize(Write(late)));
}

TEST_F(ConstantStep, EmptyAndMissingFiles) {
    const std::string empty = (dir_ / "empty.txt").string();
    std::ofstream(empty).close();
    EXPECT_TRUE(HasConstantStepSize(empty));  // no comparison fails
    EXPECT_FALSE(HasConstantStepSize((dir_ / "missing.txt").string()));
    EXPECT_FALSE(HasConstantStepSize(dir_.string()));  // a folder opens but is no file
}

TEST(Arrays, FillAndSwap) {
    std::vector<std::int32_t> ints(5, 1);
    FillIntegers(-7, std::span<std::int32_t>(ints).subspan(1, 3));
    EXPECT_EQ(ints, (std::vector<std::int32_t>{1, -7, -7, -7, 1}));
    std::array<std::uint8_t, 3> bytes{};
    FillBytes(255, bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{255, 255, 255}));
    FillIntegers(3, std::span<std::int32_t>());

    float a = 1.5f, b = -2.0f;
    SwapSingles(a, b);
    EXPECT_EQ(a, -2.0f);
    EXPECT_EQ(b, 1.5f);
    std::int32_t i = 3, j = 4;
    SwapIntegers(i, j);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 3);
}

}  // namespace
}  // namespace qv
