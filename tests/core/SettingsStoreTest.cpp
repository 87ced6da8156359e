#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempConfig;
using test::WriteFileBytes;

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(SettingsStore, LookupIgnoresCaseButKeepsTheFirstSpellingAndOrder) {
    SettingsStore store;
    store.WriteString("Configuration", "Last Directory", "/data");
    store.WriteString("Configuration", "Auto save", "1");
    store.WriteString("CONFIGURATION", "LAST DIRECTORY", "/other");  // rewrites in place
    store.WriteString("Show Pattern", "Wavelength", "1.5");

    EXPECT_EQ(store.ReadString("configuration", "last directory", "?"), "/other");
    EXPECT_EQ(store.ReadSections(), (std::vector<std::string>{"Configuration", "Show Pattern"}));
    EXPECT_EQ(store.ReadSectionValues("Configuration"), (Pairs{{"Last Directory", "/other"}, {"Auto save", "1"}}));
    EXPECT_TRUE(store.KeyExists("show pattern", "WAVELENGTH"));
    EXPECT_FALSE(store.KeyExists("Show Pattern", "Angle Scale"));
    EXPECT_FALSE(store.KeyExists("Missing", "Wavelength"));
    EXPECT_EQ(store.ReadString("Missing", "Key", "fallback"), "fallback");
}

TEST(SettingsStore, ValuesAreRawTextThroughTheFile) {
    SettingsStore store;
    store.WriteString("Configuration", "Header Font Name", "Arial     ");
    store.WriteString("Configuration", "Indented", "  x = y ; z");
    store.WriteString("Configuration", "Empty", "");

    SettingsStore back;
    ASSERT_TRUE(back.FromText(store.ToText()));
    EXPECT_EQ(back.ReadString("Configuration", "Header Font Name", ""), "Arial     ");
    EXPECT_EQ(back.ReadString("Configuration", "Indented", ""), "  x = y ; z");
    EXPECT_TRUE(back.KeyExists("Configuration", "Empty"));
    EXPECT_EQ(back, store);
}

TEST(SettingsStore, WritesCrLfAndReadsCrLfOrLf) {
    SettingsStore store;
    store.WriteString("A", "k", "1");
    store.WriteString("B", "k", "2");
    EXPECT_EQ(store.ToText(), "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n");

    for (const std::string text : {"[A]\nk=1\n[B]\nk=2\n", "[A]\r\nk=1\r\n\r\n[B]\r\nk=2", "; note\n [A] \nk=1\n\n  ; indented note\n[B]\nk=2"}) {
        SettingsStore parsed;
        ASSERT_TRUE(parsed.FromText(text)) << text;
        EXPECT_EQ(parsed, store) << text;
        EXPECT_FALSE(parsed.Modified());
    }
}

TEST(SettingsStore, DamagedLinesAreSkippedAndEveryOtherLineRead) {
    // Each text holds the same two keys around the damage; only the damaged lines go.
    const std::string junk(200000, '\x9c');
    const struct {
        std::string text;
        std::vector<std::int32_t> damaged;
    } cases[] = {
        {"k=1\n[A]\na=1\n[B]\nb=2\n", {1}},                          // a key before any section
        {"[A]\nno equals sign\na=1\n[B]\nb=2\n", {2}},               // neither header nor key
        {"[A]\na=1\n=value\n[B]\nb=2\n", {3}},                       // an empty key
        {"[A]\na=1\n[B]\nb=2\nstray", {5}},                          // at the end, without a line end
        {"[A]\na=1\n[]\nx=1\n[B]\nb=2\n", {3, 4}},                   // an empty header and its key
        {"[A]\na=1\n[C\nc=1\n[B]\nb=2\n", {3, 4}},                   // an unclosed header and its key
        {std::string("[A]\na=1\nz=\0\n[B]\nb=2\n", 20), {3}},        // #0 in a line
        {"[A]\na=1\n" + junk + "\n[B]\nb=2\n", {3}},                 // a huge line of binary junk
        {"[A]\r\na=1\r\r\n\n[B]\rb=2\r\n", {}},                      // CR, LF and CR LF mixed
    };
    for (const auto& c : cases) {
        SettingsStore store;
        store.WriteString("Old", "k", "v");
        EXPECT_EQ(store.FromText(c.text), c.damaged.empty()) << c.text.substr(0, 40);
        EXPECT_EQ(store.DamagedLines(), c.damaged) << c.text.substr(0, 40);
        EXPECT_EQ(store.ReadSectionValues("A"), (Pairs{{"a", "1"}})) << c.text.substr(0, 40);
        EXPECT_EQ(store.ReadSectionValues("B"), (Pairs{{"b", "2"}})) << c.text.substr(0, 40);
        EXPECT_FALSE(store.SectionExists("Old"));
        EXPECT_FALSE(store.Modified());
    }
}

TEST(SettingsStore, AFileOfJunkListsItsFirstThousandDamagedLinesOnly) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "junk\n";
    SettingsStore store;
    EXPECT_FALSE(store.FromText(text + "[A]\na=1\n"));
    ASSERT_EQ(store.DamagedLines().size(), 1000u);
    EXPECT_EQ(store.DamagedLines().front(), 1);
    EXPECT_EQ(store.DamagedLines().back(), 1000);
    EXPECT_EQ(store.ReadString("A", "a", ""), "1");
}

TEST(SettingsStore, KeysKeepBracketsAndBlanksThroughTheFile) {
    // Parameter-set names are keys: every name the save dialog lets through must come back as it was.
    const std::string keys[] = {"[Fast]", "[", "a]", " Fast", "Fast ", "  ", "[S]x", "x;y"};
    SettingsStore store;
    store.WriteString("S", "Fast", "plain");
    for (const std::string& key : keys) store.WriteString("S", key, "v" + key);
    store.WriteString("T", "k", "1");
    SettingsStore back;
    ASSERT_TRUE(back.FromText(store.ToText())) << store.ToText();
    EXPECT_EQ(back, store);
    EXPECT_EQ(back.ReadSections(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(back.ReadSectionKeys("S").size(), std::size(keys) + 1);
    EXPECT_EQ(back.ReadString("S", "Fast", ""), "plain");
    for (const std::string& key : keys) EXPECT_EQ(back.ReadString("S", key, ""), "v" + key) << '"' << key << '"';
    EXPECT_TRUE(back.DeleteKey("S", " Fast"));
    EXPECT_EQ(back.ReadString("S", "Fast", ""), "plain");
    // A header is a line "[name]" without "="; "[S]=x" is the key "[S]".
    ASSERT_TRUE(back.FromText("[S]\n[S]=x\n[T]\n"));
    EXPECT_EQ(back.ReadSectionValues("S"), (std::vector<std::pair<std::string, std::string>>{{"[S]", "x"}}));
    EXPECT_TRUE(back.SectionExists("T"));
}

TEST(SettingsStore, NestedSectionsAreListedAndErasedWithTheirChildren) {
    SettingsStore store;
    store.WriteString("Toolbars\\Bar0", "Caption", "Main");
    store.WriteString("Toolbars\\Bar0\\Items", "Count", "3");
    store.WriteString("Toolbars\\Bar10", "Caption", "Extra");
    store.WriteString("Toolbars2", "Caption", "Not a child");
    store.WriteString("Panes", "Count", "1");

    EXPECT_TRUE(store.SectionExists("toolbars"));  // exists through its children alone
    EXPECT_FALSE(store.SectionExists("Toolbars\\Bar1"));
    EXPECT_EQ(store.SubSections("Toolbars"), (std::vector<std::string>{"Bar0", "Bar10"}));
    EXPECT_EQ(store.SubSections(""), (std::vector<std::string>{"Toolbars", "Toolbars2", "Panes"}));
    EXPECT_EQ(store.ReadSectionKeys("Toolbars\\Bar0"), (std::vector<std::string>{"Caption"}));

    store.EraseSection("TOOLBARS\\bar0");
    EXPECT_EQ(store.ReadSections(), (std::vector<std::string>{"Toolbars\\Bar10", "Toolbars2", "Panes"}));
    store.EraseSection("Toolbars");
    EXPECT_EQ(store.ReadSections(), (std::vector<std::string>{"Toolbars2", "Panes"}));
    EXPECT_EQ(store.ReadString("Panes", "Count", ""), "1");

    // By the beginning of the name, in the case it was stored with.
    store.WriteString("frmMain.uxBarManager.Bar0", "Row", "0");
    store.WriteString("frmMain.uxBarManager.Bar0.ItemLink0", "ItemName", "a");
    store.WriteString("FRMMAIN.uxBarManager.Bar1", "Row", "0");
    EXPECT_EQ(store.EraseSectionsStartingWith("frmMain.uxBarManager."), 2u);
    EXPECT_EQ(store.ReadSections(), (std::vector<std::string>{"Toolbars2", "Panes", "FRMMAIN.uxBarManager.Bar1"}));
    EXPECT_EQ(store.ReadString("FRMMAIN.uxBarManager.Bar1", "Row", ""), "0");
}

TEST(SettingsStore, AwkwardSectionNamesAreNormalisedOnceTheSameWayEverywhere) {
    // Each path element loses its blanks and empty elements are dropped, whether the name comes
    // from a write, a file header or a look-up; what the store lists is found again as listed.
    const std::pair<std::string, std::string> names[] = {
        {" Configuration\t", "Configuration"},
        {"\\Toolbars\\Bar0\\", "Toolbars\\Bar0"},
        {"a\\ \\", "a"},
        {" \\ a \\ ", "a"},
        {"a\\\\b", "a\\b"},
        {"a \\ b", "a\\b"},
        {"a\\x \\b", "a\\x\\b"},
        {"Search / Match\\ Last  set ", "Search / Match\\Last  set"},
    };
    for (const auto& [given, stored] : names) {
        SettingsStore written;
        written.WriteString(given, "k", "v");
        SettingsStore read;
        ASSERT_TRUE(read.FromText("[" + given + "]\nk=v\n")) << given;
        for (const SettingsStore* store : {&written, &read}) {
            EXPECT_EQ(store->ReadSections(), std::vector<std::string>{stored}) << given;
            EXPECT_TRUE(store->SectionExists(stored)) << given;
            EXPECT_EQ(store->ReadString(stored, "k", ""), "v") << given;
            EXPECT_EQ(store->ReadString(given, "k", ""), "v") << given;
            // Walking the listing of subkeys down reaches the section.
            std::string path;
            while (path.size() < stored.size()) {
                const std::vector<std::string> children = store->SubSections(path);
                ASSERT_EQ(children.size(), 1u) << given << " below \"" << path << '"';
                path = path.empty() ? children[0] : path + "\\" + children[0];
                EXPECT_TRUE(store->SectionExists(path)) << given << " at " << path;
            }
            EXPECT_EQ(path, stored) << given;
        }
        EXPECT_TRUE(written == read) << given;
        SettingsStore back;
        ASSERT_TRUE(back.FromText(written.ToText())) << given;
        EXPECT_TRUE(back == written) << given;
    }
    // Nothing left after normalising: refused when written, a damaged header when read, never found.
    for (const std::string empty : {"", "  ", "\\\\", " \\ ", "\\ \\\t\\"}) {
        SettingsStore store;
        EXPECT_THROW(store.WriteString(empty, "k", "v"), AssertionFailure) << '"' << empty << '"';
        EXPECT_FALSE(store.FromText("[" + empty + "]\nk=v\n")) << '"' << empty << '"';
        store.WriteString("S", "k", "v");
        EXPECT_FALSE(store.SectionExists(empty)) << '"' << empty << '"';
    }
}

TEST(SettingsStore, TypedValuesFallBackToTheDefaultOnBadText) {
    SettingsStore store;
    store.WriteInteger("S", "Int", -42);
    store.WriteString("S", "Padded", " 17 ");
    store.WriteString("S", "Word", "abc");
    store.WriteString("S", "Two", "2");
    store.WriteString("S", "Comma", "1,5");
    store.WriteFloat("S", "Real", 1.5);
    store.WriteString("S", "Huge", "1e300");

    EXPECT_EQ(store.ReadString("S", "Int", ""), "-42");
    EXPECT_EQ(store.ReadInteger("S", "Int", 0), -42);
    EXPECT_EQ(store.ReadInteger("S", "Padded", 0), 17);
    EXPECT_EQ(store.ReadInteger("S", "Word", 9), 9);
    EXPECT_TRUE(store.ReadBool("S", "Two", false));  // any integer but 0 is true
    EXPECT_TRUE(store.ReadBool("S", "Word", true));
    EXPECT_FALSE(store.ReadBool("S", "Word", false));
    EXPECT_EQ(store.ReadString("S", "Real", ""), "1.50000000");
    EXPECT_EQ(store.ReadFloat("S", "Real", 0), 1.5);
    EXPECT_EQ(store.ReadFloat("S", "Comma", 0.6), 0.6);
    EXPECT_EQ(store.ReadSingle("S", "Huge", 2.0f), 2.0f);  // beyond a 32-bit real
}

TEST(SettingsStore, SinglesAreWrittenAsTheDecimalTheyShow) {
    EXPECT_EQ(FloatToStrPoint(1.540598f), "1.54059803");  // why WriteFloat does not serve singles
    const std::pair<float, const char*> cases[] = {
        {1.540598f, "1.54059800"}, {0.02f, "0.02000000"}, {1.39225f, "1.39225000"},
        {-0.1f, "-0.10000000"},    {240.0f, "240.00000000"}, {1e-9f, "0.00000000"},
    };
    SettingsStore store;
    for (auto [value, text] : cases) {
        store.WriteSingle("S", "x", value);
        EXPECT_EQ(store.ReadString("S", "x", ""), text);
        EXPECT_EQ(store.ReadSingle("S", "x", 0), std::string(text) == "0.00000000" ? 0.0f : value);
    }
}

TEST(SettingsStore, BinaryValuesAreHexText) {
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    SettingsStore store;
    store.WriteBinary("Dockable windows", "Dock Data Stream", bytes);
    EXPECT_EQ(store.ReadString("Dockable windows", "Dock Data Stream", "").substr(0, 6), "FFFEFD");
    EXPECT_EQ(store.ReadBinary("Dockable windows", "Dock Data Stream"), bytes);

    store.WriteBinary("S", "Empty", {});
    EXPECT_EQ(store.ReadBinary("S", "Empty"), std::vector<std::uint8_t>{});
    store.WriteString("S", "Lower", "0a1b");
    EXPECT_EQ(store.ReadBinary("S", "Lower"), (std::vector<std::uint8_t>{0x0A, 0x1B}));
    for (const char* bad : {"ABC", "0G", "12 34"}) {
        store.WriteString("S", "Bad", bad);
        EXPECT_FALSE(store.ReadBinary("S", "Bad").has_value()) << bad;
    }
    EXPECT_FALSE(store.ReadBinary("S", "Missing").has_value());
}

TEST(SettingsStore, NamesAndValuesTheFileCannotHoldAreRefused) {
    SettingsStore store;
    EXPECT_THROW(store.WriteString("S", "a=b", "x"), AssertionFailure);
    EXPECT_THROW(store.WriteString("S", ";k", "x"), AssertionFailure);
    EXPECT_THROW(store.WriteString("S", "", "x"), AssertionFailure);
    EXPECT_THROW(store.WriteString("\\", "k", "x"), AssertionFailure);
    EXPECT_THROW(store.WriteString("a=b", "k", "x"), AssertionFailure);  // would read back as a key
    EXPECT_THROW(store.WriteString("S\nT", "k", "x"), AssertionFailure);
    EXPECT_THROW(store.WriteString("S", "k", "line\r\nbreak"), AssertionFailure);
    EXPECT_THROW(store.WriteString("S", "k", std::string("nul\0", 4)), AssertionFailure);
    EXPECT_TRUE(store.ReadSections().empty());
}

TEST(SettingsStore, ModifiedOnlyWhenTheContentChanges) {
    SettingsStore store;
    ASSERT_TRUE(store.FromText("[S]\nk=1\n[T\\U]\nk=2\n"));
    EXPECT_FALSE(store.Modified());
    store.WriteString("s", "K", "1");  // same value
    store.EraseSection("Missing");
    EXPECT_FALSE(store.DeleteKey("S", "missing"));
    EXPECT_FALSE(store.Modified());
    store.EraseSection("T");
    EXPECT_TRUE(store.Modified());

    ASSERT_TRUE(store.FromText("[S]\nk=1\n"));
    EXPECT_TRUE(store.DeleteKey("S", "K"));
    EXPECT_TRUE(store.Modified());
    EXPECT_TRUE(store.SectionExists("S"));  // the section stays
}

TEST(SettingsStore, SaveReplacesTheFileAtomicallyAndLoadReadsItBack) {
    TempConfig config;
    const std::string file = config.Path("sub/folder/Export.ini");  // folders are created
    SettingsStore store(file);
    EXPECT_EQ(store.State(), SettingsFileState::Missing);
    store.WriteString("Quorvanta", "Version", "1.0d");
    store.WriteString("TColPSUserBatch", "Weekly check", "37711.00000000;Dravonetics;");
    store.Save();
    EXPECT_FALSE(store.Modified());
    EXPECT_EQ(ReadFileBytes(file), "[Quorvanta]\r\nVersion=1.0d\r\n\r\n[TColPSUserBatch]\r\n"
                                   "Weekly check=37711.00000000;Dravonetics;\r\n");

    ::chmod(file.c_str(), 0640);
    store.WriteString("Quorvanta", "Version", "2");
    store.Save();
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
    int entries = 0;
    for (const auto& e : fs::directory_iterator(config.Path("sub/folder"))) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);  // no temporary file left behind

    SettingsStore back(file);
    EXPECT_EQ(back.State(), SettingsFileState::Sound);
    EXPECT_EQ(back, store);
}

TEST(AtomicFile, NamesUpToTheLongestTheFolderHoldsAreWrittenAndReplaced) {
    TempConfig config;
    const std::string folder = config.Path("long/");
    fs::create_directories(folder);
    for (const std::size_t length : {std::size_t{247}, std::size_t{248}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string file = folder + std::string(length - 4, 'n') + ".CAF";
        EXPECT_EQ(ReplaceFileContents(file, "first"), 0);
        EXPECT_EQ(ReplaceFileContents(file, "second"), 0);
        EXPECT_EQ(ReadFileBytes(file), "second");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
    // A name longer than any the folder holds is refused by the system, and nothing is left.
    EXPECT_EQ(ReplaceFileContents(folder + std::string(256, 'n'), "x"), ENAMETOOLONG);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST(SettingsStore, SaveThroughASymbolicLinkKeepsTheLink) {
    TempConfig config;
    const std::string real = config.Path("real.ini");
    const std::string link = config.Path("link.ini");
    WriteFileBytes(real, "[S]\r\nk=1\r\n");
    fs::create_symlink(real, link);
    SettingsStore store(link);
    store.WriteString("S", "k", "2");
    store.Save();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "[S]\r\nk=2\r\n");
}

TEST(SettingsStore, FileProblemsAreReportedByStateNotByException) {
    TempConfig config;
    fs::create_directory(config.Path("adir"));
    SettingsStore folder(config.Path("adir"));
    EXPECT_EQ(folder.State(), SettingsFileState::Unreadable);
    EXPECT_EQ(folder.OsCode(), 5);

    WriteFileBytes(config.Path("bin.ini"), std::string("\x7f" "ELF\0\0\x01", 7));
    SettingsStore binary(config.Path("bin.ini"));
    EXPECT_EQ(binary.State(), SettingsFileState::Damaged);
    EXPECT_TRUE(binary.ReadSections().empty());

    // Damaged lines make the state, the readable ones are there.
    WriteFileBytes(config.Path("part.ini"), "[S]\nk=1\ngarbage\n");
    SettingsStore part(config.Path("part.ini"));
    EXPECT_EQ(part.State(), SettingsFileState::Damaged);
    EXPECT_EQ(part.DamagedLines(), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(part.ReadString("S", "k", ""), "1");
    EXPECT_FALSE(part.Modified());
    // A sound file read into the same store clears the report.
    WriteFileBytes(config.Path("sound.ini"), "[S]\nk=2\n");
    EXPECT_EQ(part.Load(config.Path("sound.ini")), SettingsFileState::Sound);
    EXPECT_TRUE(part.DamagedLines().empty());

    // Writing below a regular file fails with the path-not-found code; nothing is left behind.
    WriteFileBytes(config.Path("plain"), "x");
    SettingsStore store(config.Path("plain/Settings.ini"));
    store.WriteString("S", "k", "v");
    try {
        store.Save();
        FAIL() << "saving below a file succeeded";
    } catch (const IOError& e) {
        EXPECT_EQ(e.osCode(), 3);
        EXPECT_EQ(std::string(e.what()).rfind(ResText(Res::SettingsFileNotWritten), 0), 0u);
    }
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(ReadFileBytes(config.Path("plain")), "x");
}

TEST(Paths, FoldersEndWithASeparatorAndFollowTheEnvironment) {
    TempConfig config;
    EXPECT_EQ(SystemTempFolder(), config.Folder());  // TMPDIR
    EXPECT_EQ(UserConfigFolder(), config.Folder());
    EXPECT_EQ(UserSettingsFileName(), config.Path("Settings.ini"));
    {
        test::ScopedEnv own("QUORVANTA_CONFIG_DIR", "");
        test::ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(UserConfigFolder(), "/xdg/config/Kelvorn/Quorvanta/");
        test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
        test::ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(UserConfigFolder(), "/home/someone/.config/Kelvorn/Quorvanta/");
    }
    const std::string program = ProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    EXPECT_TRUE(fs::exists(program + "quorvanta_core_tests"));
}

TEST(UserRegistry, OpensTheUserFileOnceAndWritesOnlyChanges) {
    TempConfig config;
    const std::string file = config.Path("Settings.ini");
    WriteFileBytes(file, "[Quorvanta]\nVersion=1.0d\n");

    SettingsStore& store = UserRegistry();
    EXPECT_EQ(&UserRegistry(), &store);
    EXPECT_EQ(store.FileName(), file);
    EXPECT_EQ(store.ReadString("Quorvanta", "Version", ""), "1.0d");

    SaveUserRegistry();  // nothing changed: the LF file stays as it is
    EXPECT_EQ(ReadFileBytes(file), "[Quorvanta]\nVersion=1.0d\n");
    store.WriteString("TColPSPeakSearch", "Last Used", "Default");
    SaveUserRegistry();
    EXPECT_EQ(ReadFileBytes(file), "[Quorvanta]\r\nVersion=1.0d\r\n\r\n[TColPSPeakSearch]\r\nLast Used=Default\r\n");

    store.WriteString("Quorvanta", "Version", "changed, not saved");
    ReleaseUserRegistry();
    EXPECT_EQ(UserRegistry().ReadString("Quorvanta", "Version", ""), "1.0d");
}

TEST(UserRegistry, ADamagedFileWarnsOnceKeepsItsReadableLinesAndIsSetAsideWhenWritten) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const std::string file = config.Path("Settings.ini");
    const std::string damaged = "garbage at the start\n[Quorvanta]\nVersion=1.0d\n\x01\x02junk\n[Configuration]\n"
                                "Last Directory=/precious\nand at the end";
    WriteFileBytes(file, damaged);

    SettingsStore& store = UserRegistry();
    EXPECT_EQ(store.State(), SettingsFileState::Damaged);
    EXPECT_EQ(store.ReadString("Quorvanta", "Version", ""), "1.0d");
    EXPECT_EQ(store.ReadString("Configuration", "Last Directory", ""), "/precious");
    UserRegistry();  // the open store again: no second warning
    const auto warnings = notifier.Messages(MsgKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, ResText(Res::SettingsFileLinesSkipped) + " 1, 4, 7\n" + file);

    SaveUserRegistry();
    EXPECT_EQ(ReadFileBytes(file), damaged);
    store.WriteString("Configuration", "Auto save", "1");
    SaveUserRegistry();
    EXPECT_EQ(ReadFileBytes(file),
              "[Quorvanta]\r\nVersion=1.0d\r\n\r\n[Configuration]\r\nLast Directory=/precious\r\nAuto save=1\r\n");
    EXPECT_EQ(store.State(), SettingsFileState::Sound);
    // The damaged lines are not lost either: the file is kept beside the new one, once.
    EXPECT_EQ(ReadFileBytes(DamagedSettingsFileName(file)), damaged);
    store.WriteString("Configuration", "Auto save", "0");
    SaveUserRegistry();
    EXPECT_EQ(ReadFileBytes(DamagedSettingsFileName(file)), damaged);
}

TEST(UserRegistry, AFileWithNothingReadableWarnsThatTheDefaultsAreUsed) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const std::string file = config.Path("Settings.ini");
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "junk\n";
    WriteFileBytes(file, lines);
    EXPECT_TRUE(UserRegistry().ReadSections().empty());
    const auto warnings = notifier.Messages(MsgKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, ResText(Res::SettingsFileDamaged) + "\n" + file);
    ReleaseUserRegistry();

    // Many damaged lines among readable ones: the first ten are named.
    WriteFileBytes(file, lines + "[S]\nk=1\n");
    EXPECT_EQ(UserRegistry().ReadString("S", "k", ""), "1");
    ASSERT_EQ(notifier.Messages(MsgKind::Warning).size(), 2u);
    EXPECT_EQ(notifier.Messages(MsgKind::Warning)[1].text,
              ResText(Res::SettingsFileLinesSkipped) + " 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...\n" + file);
    ReleaseUserRegistry();
}

}  // namespace
}  // namespace qv
