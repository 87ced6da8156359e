#include "document/PaneLayoutStream.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little helpers that spell a stream field by field.
void Int(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
void Name(Bytes& b, const std::string& s) {
    Int(b, static_cast<std::int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
void Zone(Bytes& b, std::int32_t level, std::uint8_t orientation, std::int32_t limit, const std::string& name) {
    Int(b, level);
    b.push_back(orientation);
    Int(b, limit);
    Name(b, name);
}

// The main graphics over a side-by-side pair, one pane hidden; the name lengths 59 and 10 give
// the bytes ';' (0x3B) and line feed in the stream.
Bytes NestedStream(std::int32_t version = kPaneLayoutStreamVersion) {
    Bytes b;
    Int(b, version);
    Int(b, 1);
    Name(b, "pnlSecondaryGraphics");
    Int(b, 800);
    Zone(b, 0, 1, 600, "");
    Zone(b, 1, 0, 300, "pnlMainGraphics");
    Zone(b, 1, 2, 600, "");
    Zone(b, 2, 0, 400, std::string(59, 'x'));
    Zone(b, 2, 0, 800, "pnlPageCon");
    Int(b, -1);
    return b;
}

TEST(PaneLayoutStream, ReadsTheTreeAndWritesTheSameBytes) {
    const Bytes bytes = NestedStream();
    const auto layout = ReadPaneLayoutStream(bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Hidden, std::vector<std::string>{"pnlSecondaryGraphics"});
    EXPECT_EQ(layout->TopLimit, 800);
    EXPECT_EQ(layout->Top.Orientation, ZoneOrientation::Horizontal);
    ASSERT_EQ(layout->Top.Children.size(), 2u);
    EXPECT_EQ(layout->Top.Children[0].Control, "pnlMainGraphics");
    EXPECT_EQ(layout->Top.Children[0].Limit, 300);
    const DockZone& pair = layout->Top.Children[1];
    EXPECT_EQ(pair.Orientation, ZoneOrientation::Vertical);
    ASSERT_EQ(pair.Children.size(), 2u);
    EXPECT_EQ(pair.Children[1].Control, "pnlPageCon");
    EXPECT_EQ(pair.Children[1].Limit, 800);

    EXPECT_EQ(WritePaneLayoutStream(*layout), bytes);
    // Written again from what was read back: still the same bytes.
    EXPECT_EQ(WritePaneLayoutStream(*ReadPaneLayoutStream(WritePaneLayoutStream(*layout))), bytes);
}

TEST(PaneLayoutStream, VersionIsWrittenAsFixedAndIgnoredOnRead) {
    const auto layout = ReadPaneLayoutStream(NestedStream(7));
    ASSERT_TRUE(layout);
    EXPECT_EQ(*layout, *ReadPaneLayoutStream(NestedStream()));
    const Bytes written = WritePaneLayoutStream(*layout);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0x00, 0x00, 0x04, 0x00}));
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(PaneLayoutStream, EveryTruncationIsRefused) {
    const Bytes bytes = NestedStream();
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(ReadPaneLayoutStream(std::span(bytes.data(), n))) << "prefix of " << n << " bytes";
}

TEST(PaneLayoutStream, DamagedStreamsAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    auto header = [](std::int32_t hidden) {
        Bytes b;
        Int(b, kPaneLayoutStreamVersion);
        Int(b, hidden);
        return b;
    };
    auto withZones = [&](auto&& zones) {
        Bytes b = header(0);
        Int(b, 100);
        zones(b);
        Int(b, -1);
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"negative hidden count", [&] { Bytes b = header(-1); Int(b, 0); Zone(b, 0, 0, 0, ""); Int(b, -1); return b; }()});
    cases.push_back({"hidden count beyond the bytes", [&] { Bytes b = header(1000000); Int(b, 0); Int(b, -1); return b; }()});
    cases.push_back({"name longer than the bytes", [&] { Bytes b = header(1); Int(b, 50); b.push_back('p'); Int(b, -1); return b; }()});
    cases.push_back({"negative name length", [&] { Bytes b = header(1); Int(b, -5); Int(b, 0); Int(b, -1); return b; }()});
    cases.push_back({"no top zone", withZones([](Bytes&) {})});
    cases.push_back({"first zone not level 0", withZones([](Bytes& b) { Zone(b, 1, 0, 0, "a"); })});
    cases.push_back({"second top zone", withZones([](Bytes& b) { Zone(b, 0, 1, 0, ""); Zone(b, 0, 0, 0, "a"); })});
    cases.push_back({"level jumps by two", withZones([](Bytes& b) { Zone(b, 0, 1, 0, ""); Zone(b, 2, 0, 0, "a"); })});
    cases.push_back({"negative level", withZones([](Bytes& b) { Zone(b, 0, 1, 0, ""); Zone(b, -2, 0, 0, "a"); })});
    cases.push_back({"orientation 3", withZones([](Bytes& b) { Zone(b, 0, 3, 0, ""); })});
    cases.push_back({"pane zone with children", withZones([](Bytes& b) {
                         Zone(b, 0, 1, 0, "");
                         Zone(b, 1, 0, 10, "a");
                         Zone(b, 2, 0, 10, "b");
                     })});
    cases.push_back({"tree too deep", withZones([](Bytes& b) {
                         for (int level = 0; level <= kMaxZoneDepth; ++level) Zone(b, level, 1, 0, "");
                     })});
    cases.push_back({"too many zones", withZones([](Bytes& b) {
                         Zone(b, 0, 2, 0, "");
                         for (int i = 0; i < kMaxZoneCount; ++i) Zone(b, 1, 0, i, "a");
                     })});
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ReadPaneLayoutStream(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // The edges of those limits still read.
    EXPECT_TRUE(ReadPaneLayoutStream(withZones([](Bytes& b) {
        for (int level = 0; level < kMaxZoneDepth; ++level) Zone(b, level, 1, 0, "");
    })));
    EXPECT_TRUE(ReadPaneLayoutStream(withZones([](Bytes& b) {
        Zone(b, 0, 2, 0, "");
        for (int i = 1; i < kMaxZoneCount; ++i) Zone(b, 1, 0, i, "a");
    })));
}

TEST(PaneLayoutStream, RegistryValues) {
    SettingsStore store;
    EXPECT_FALSE(LoadDockStreamFromRegistry(store, false));  // missing
    store.WriteString(kDockableWindowsSection, kDockDataStreamKey, "not hex");
    EXPECT_FALSE(LoadDockStreamFromRegistry(store, false));  // not binary
    store.WriteString(kDockableWindowsSection, kDockDataStreamKey, "");
    EXPECT_FALSE(LoadDockStreamFromRegistry(store, false));  // empty

    const Bytes stream = NestedStream();
    SaveDockStreamToRegistry(store, true, stream);
    EXPECT_FALSE(LoadDockStreamFromRegistry(store, false));
    EXPECT_EQ(LoadDockStreamFromRegistry(store, true), stream);
    SaveDockStreamToRegistry(store, false, Bytes{1, 2});
    EXPECT_EQ(LoadDockStreamFromRegistry(store, false), (Bytes{1, 2}));
    EXPECT_EQ(LoadDockStreamFromRegistry(store, true), stream);
}

TEST(PaneLayoutStream, ResetOfThePaneLayoutRemovesBothStreams) {
    test::TempConfig config;
    SaveDockStreamToRegistry(UserRegistry(), false, NestedStream());
    SaveDockStreamToRegistry(UserRegistry(), true, NestedStream());
    ClearDockLayout(UserRegistry());
    EXPECT_FALSE(LoadDockStreamFromRegistry(UserRegistry(), false));
    EXPECT_FALSE(LoadDockStreamFromRegistry(UserRegistry(), true));
}

TEST(PaneLayoutStream, IniFormKeepsEveryByteThroughTheFile) {
    // Zero, ';', CR, LF, '=' and high bytes all survive a settings file written and read again.
    Bytes stream = NestedStream();
    for (std::uint8_t b : {0x00, 0x3B, 0x0D, 0x0A, 0x3D, 0x5B, 0xFF}) stream.push_back(b);
    SettingsStore file;
    SaveDockStreamToIniFile(file, stream);
    SettingsStore back;
    ASSERT_TRUE(back.FromText(file.ToText()));
    EXPECT_EQ(LoadDockStreamFromIniFile(back), stream);
}

TEST(PaneLayoutStream, IniFormReadsTheSemicolonForm) {
    // The older form: every zero byte written as ';'.
    const Bytes stream = NestedStream();
    std::string text;
    for (std::uint8_t b : stream) text.push_back(b == 0 ? ';' : static_cast<char>(b));
    ASSERT_EQ(text.substr(0, 4), std::string(";;\x04;"));
    const auto bytes = DockStreamFromIniText(text);
    // The name of 59 characters had the length byte ';', which comes back as zero in that form.
    ASSERT_TRUE(bytes);
    Bytes expected = stream;
    for (auto& b : expected)
        if (b == ';') b = 0;
    EXPECT_EQ(*bytes, expected);
    // A text that starts with the marker but is no hex is read the older way.
    EXPECT_EQ(DockStreamFromIniText("hex:;"), (Bytes{'h', 'e', 'x', ':', 0}));
    EXPECT_FALSE(DockStreamFromIniText(""));
    SettingsStore empty;
    EXPECT_FALSE(LoadDockStreamFromIniFile(empty));
}

TEST(PaneLayoutStream, DefaultLayoutFileByScreenHeight) {
    struct Case {
        int height;
        const char* file;
    };
    for (const Case& c : {Case{1001, "HighRes.dat"}, Case{1000, "MidRes.dat"}, Case{701, "MidRes.dat"},
                          Case{700, "LowRes.dat"}, Case{0, "LowRes.dat"}, Case{2160, "HighRes.dat"}})
        EXPECT_EQ(DefaultLayoutFileName(c.height), c.file) << c.height;

    test::TempConfig config;
    EXPECT_FALSE(ReadDefaultLayoutFile(config.Folder(), 800));
    test::WriteFileBytes(config.Path("MidRes.dat"), "abc");
    EXPECT_EQ(ReadDefaultLayoutFile(config.Folder(), 800), (Bytes{'a', 'b', 'c'}));
    EXPECT_FALSE(ReadDefaultLayoutFile(config.Folder(), 1200));
    test::WriteFileBytes(config.Path("HighRes.dat"), std::string(kMaxPaneLayoutFileSize + 1, 'x'));
    EXPECT_FALSE(ReadDefaultLayoutFile(config.Folder(), 1200));
    std::filesystem::create_directory(config.Path("LowRes.dat"));
    EXPECT_FALSE(ReadDefaultLayoutFile(config.Folder(), 600));
}

}  // namespace
}  // namespace qv
