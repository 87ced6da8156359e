#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/HelpContextMap.h"
#include "core/Notifier.h"

namespace qv {
namespace {

TEST(HelpContextMap, HashIgnoresCaseAndFollowsTheCharacterTable) {
    EXPECT_EQ(HashContextName("btnOK"), 64457500);
    EXPECT_EQ(HashContextName("BTNOK"), 64457500);
    EXPECT_EQ(HashContextName(""), 0);
    // One character gives its table value.
    const std::pair<std::string, std::int32_t> singles[] = {
        {"0", 10}, {"!", 11}, {"[", 11}, {".", 12}, {"\\", 12}, {"]", 13}, {"_", 13}, {"^", 14},
        {"#", 35 + 208}, {"\x01", 209}, {" ", -16}, {"1", 1}, {"A", 17}, {"a", 17}, {"\x7F", 47},
        {"\x91", 97}, {"\x80", -176}, {"\xFF", -49}, {std::string(1, '\0'), 0},
    };
    for (const auto& [name, value] : singles) EXPECT_EQ(HashContextName(name), value) << int(name[0]);
    // The sum wraps in 32 bits: 43^6 * 17 overflows.
    EXPECT_EQ(HashContextName("AAAAAAA"), static_cast<std::int32_t>(17u * (1u + 43u + 1849u + 79507u + 3418801u +
                                                                           147008443u + 6321363049u)));
}

std::map<std::int32_t, std::int32_t> AsMap(const std::vector<HelpContextEntry>& entries) {
    std::map<std::int32_t, std::int32_t> m;
    for (const auto& e : entries) m[e.Hash] = e.Context;
    return m;
}

TEST(HelpContextMap, MapSectionRulesAndLineForms) {
    const std::string text =
        "[OPTIONS]\n"
        "ignored=1\n"
        "[MAP]\n"
        "  btnOK = 100  \r\n"
        "#define frmMain_btnHelp 200\n"
        "slashes 9 // not a comment here\n"
        "tab\t300\n"
        "hex=$1F\n"
        "neg=-7\n"
        "commented=40 ; trailing\n"
        "; whole line comment\n"
        "novalue=\n"
        "notnumber=12a\n"
        "\n"
        "afterEmpty=500\n"
        "[MAP]\n"
        "again=600\n"
        "[FILES]\n"
        "[MAP]\n"
        "neverReached=700\n";
    const auto entries = ParseContextHeader(text, false, {}, nullptr);
    const auto m = AsMap(entries);
    EXPECT_EQ(m.size(), 7u);
    EXPECT_EQ(m.at(HashContextName("btnOK")), 100);
    EXPECT_EQ(m.at(HashContextName("frmMain_btnHelp")), 200);
    EXPECT_EQ(m.at(HashContextName("tab")), 300);
    EXPECT_EQ(m.at(HashContextName("hex")), 31);
    EXPECT_EQ(m.at(HashContextName("neg")), -7);
    EXPECT_EQ(m.at(HashContextName("commented")), 40);
    EXPECT_EQ(m.at(HashContextName("again")), 600);
    for (const char* absent : {"ignored", "slashes", "novalue", "notnumber", "afterEmpty", "neverReached"})
        EXPECT_EQ(m.count(HashContextName(absent)), 0u) << absent;
}

TEST(HelpContextMap, IncludesResolveAgainstTheFileFolderAndStopAtCycles) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-help-map-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "Help.hpj") << "[MAP]\n#include sub/ids.h\n#include missing.h\ntop=1\n";
    // An included file is wholly inside the map; it includes itself and its includer.
    std::ofstream(folder / "sub" / "ids.h") << "#define IDH_A 10\n#include ids.h\n#include ../Help.hpj\n[END]\nIDH_B 11\n";
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    THelpContextMap map;
    map.SetFileName((folder / "Help.hpj").string());
    EXPECT_EQ(map.GetContext("IDH_A"), 10);
    EXPECT_EQ(map.GetContext("idh_a"), 10);
    EXPECT_EQ(map.GetContext("IDH_B"), 0);  // after the "[" that ends the included file
    EXPECT_EQ(map.GetContext("top"), 1);    // the including file goes on
    EXPECT_EQ(map.GetContext("nothing"), 0);
    ASSERT_EQ(notifier.Events().size(), 1u);
    EXPECT_EQ(notifier.Events()[0].message.text,
              "Include file \"" + (folder / "missing.h").string() + "\" not found!");

    try {
        map.SetFileName((folder / "none.hpj").string());
        FAIL() << "a missing map file was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "File " + (folder / "none.hpj").string() + " not found.");
    }
    EXPECT_EQ(map.GetContext("top"), 1);  // the map stays as it was
    std::filesystem::remove_all(folder);
}

TEST(HelpContextMap, StoredMapRoundTripsAndRefusesBrokenData) {
    THelpContextMap map;
    EXPECT_EQ(map.FileData(), "");
    // Hashes of both signs, given out of order: the lookup needs them sorted as signed numbers.
    map.SetEntries({{HashContextName("zzzzzzz"), 3}, {HashContextName("b"), 2}, {HashContextName("\x80"), 1}});
    ASSERT_LT(HashContextName("\x80"), 0);
    for (const auto& [name, id] : std::vector<std::pair<std::string, int>>{{"zzzzzzz", 3}, {"b", 2}, {"\x80", 1}})
        EXPECT_EQ(map.GetContext(name), id) << name;
    const std::string data = map.FileData();
    ASSERT_EQ(data.size(), 4u + 3 * 8);
    EXPECT_EQ(data.substr(0, 4), std::string("\x18\0\0\0", 4));

    THelpContextMap back;
    ASSERT_TRUE(back.SetFileData(data));
    EXPECT_EQ(back.Entries(), map.Entries());
    for (const std::string& bad : {std::string("\x18\0\0", 3), data.substr(0, data.size() - 1),
                                  std::string("\x07\0\0\0" "1234567", 11), std::string("\xFF\xFF\xFF\xFF", 4)})
        EXPECT_FALSE(back.SetFileData(bad));
    EXPECT_EQ(back.Entries(), map.Entries());
}

TEST(HelpContextMap, MapNamesFollowTheProjectKind) {
    EXPECT_EQ(MapContextName("X.HPJ", "frmMain", "btnOK", false), "frmMain.btnOK");
    EXPECT_EQ(MapContextName("x.hhp", "frmMain", "btnOK", false), "frmMain_btnOK");
    EXPECT_EQ(MapContextName("x.hhp", "frmMain", "frmMain", true), "");
    EXPECT_EQ(MapContextName("x.h", "frmMain", "btnOK", false), "");
}

}  // namespace
}  // namespace qv
