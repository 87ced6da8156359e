/*
 * Checks the system helpers against real files, folders, links and environment variables, so
 * results come from the operating system and not from mocks. Tests that touch the disk first
 * create a TempConfig, and the paths they use lie below its folder. Settings helpers are given a
 * local SettingsStore, and UserRegistry serves to show that the two stay separate. The OpenCommand
 * fixture builds a small desktop of MIME and application files, which its tests then extend.
 * Several tests depend on their order of steps, because later expectations rely on files,
 * permissions or settings left by earlier ones.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::TempConfig;
using test::WriteFileBytes;

TEST(SystemUtil, TempFolderEndsWithASeparator) {
    TempConfig config;
    // The effective user id is part of the name, so for user 1000 the path ends in
    // "quorvanta-1000/". Callers can append a file name directly because of the final slash.
    EXPECT_EQ(GetTempFolder(), config.Path("quorvanta-" + std::to_string(::geteuid()) + "/"));
}

TEST(SystemUtil, FolderWritability) {
    TempConfig config;
    EXPECT_TRUE(IsFolderWritable(config.Folder()));
    // Without the trailing separator the folder itself is tested, not its parent.
    fs::create_directory(config.Path("sub"));
    EXPECT_TRUE(IsFolderWritable(config.Path("sub")));
    // The probe has to clean up after itself: a folder that was empty before the check is empty
    // afterwards.
    EXPECT_TRUE(fs::is_empty(config.Path("sub")));
    EXPECT_FALSE(IsFolderWritable(config.Path("missing/")));
    // An empty path counts as not writable; it is not taken to mean the current folder.
    EXPECT_FALSE(IsFolderWritable(""));
    // A user's own file of the test name survives the test.
    WriteFileBytes(config.Path("test.$$$"), "keep me");
    EXPECT_TRUE(IsFolderWritable(config.Folder()));
    EXPECT_EQ(ReadFileBytes(config.Path("test.$$$")), "keep me");
    // The two entries are "sub" and the user's "test.$$$". A third would mean that a probe file
    // was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.Folder()), fs::directory_iterator()), 2);
    // Root may write whatever the permission bits say, so the refusal can only be observed as
    // another user.
    if (::geteuid() != 0) {
        // Read and execute without write (0500) leaves the folder reachable, so the refusal comes
        // from the missing write permission alone.
        fs::permissions(config.Path("sub"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(IsFolderWritable(config.Path("sub")));
        fs::permissions(config.Path("sub"), fs::perms::owner_all);
    }
}

TEST(SystemUtil, FileSizeOfRegularFilesOnly) {
    TempConfig config;
    WriteFileBytes(config.Path("five.RD"), "12345");
    EXPECT_EQ(GetFileSizeByName(config.Path("five.RD")), 5);
    // Failure is -1 and not 0, which keeps a missing file distinct from an empty one.
    EXPECT_EQ(GetFileSizeByName(config.Path("missing.RD")), -1);
    EXPECT_EQ(GetFileSizeByName(config.Folder()), -1);
    // A FIFO neither hangs the call nor counts as a file.
    ASSERT_EQ(::mkfifo(config.Path("fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a size taken by a plain open would never return.
    EXPECT_EQ(GetFileSizeByName(config.Path("fifo")), -1);
}

TEST(SystemUtil, ReadOnlyAttributeIsTheOwnersWritePermission) {
    TempConfig config;
    const std::string file = config.Path("scan.CAF");
    WriteFileBytes(file, "x");
    EXPECT_FALSE(IsFileReadOnly(file));
    // Mode 0440: the owner can't write, and the group bit is there to show later that clearing the
    // flag keeps it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(IsFileReadOnly(file));
    ClearReadOnlyFlag(file);
    EXPECT_FALSE(IsFileReadOnly(file));
    // Only the owner's write bit is added, 0440 becoming 0640. The comparison is exact, so a group
    // or other write bit set by mistake would fail it.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(IsFileReadOnly(config.Path("missing.CAF")));
    // Clearing the flag of a missing file must do nothing, in particular not create the file.
    ClearReadOnlyFlag(config.Path("missing.CAF"));
    EXPECT_FALSE(fs::exists(config.Path("missing.CAF")));
}

TEST(SystemUtil, IOErrorMessagesOfStatusCodes) {
    // The status codes are Windows numbers, while the text is the system's own for the matching
    // errno: 2 gives the text of ENOENT.
    EXPECT_EQ(IOErrorMessage(2), std::strerror(ENOENT));
    EXPECT_EQ(IOErrorMessage(5), std::strerror(EACCES));
    EXPECT_EQ(IOErrorMessage(112), std::strerror(ENOSPC));
    // A code without a matching errno keeps its number in the text, so the user can still report
    // it.
    EXPECT_EQ(IOErrorMessage(99), "I/O error 99");
    // Whatever stops a write is told with the system's own reason: a read-only file system, a
    // full disk or quota, a file too large for the system are not "access denied" or an I/O error.
    for (int err : {ENOENT, EACCES, EROFS, ENOSPC, EDQUOT, EFBIG, ENAMETOOLONG})
        EXPECT_EQ(IOErrorMessage(WindowsErrorFromErrno(err)), std::strerror(err)) << err;
}

TEST(SystemUtil, IniValueExists) {
    TempConfig config;
    const std::string file = config.Path("layout.ini");
    WriteFileBytes(file, "[Dockable windows]\r\nDock Data Stream=0A1B\r\n[Other]\r\nx=1\r\n");
    EXPECT_TRUE(IniValueExists(file, "Dockable windows", "Dock Data Stream"));
    // Section and value names match without regard to case, as in Windows INI files.
    EXPECT_TRUE(IniValueExists(file, "DOCKABLE WINDOWS", "dock data stream"));
    // The value x does exist, but under [Other]; a search that ignored section borders would find
    // it.
    EXPECT_FALSE(IniValueExists(file, "Dockable windows", "x"));
    EXPECT_FALSE(IniValueExists(file, "Missing", "x"));
    EXPECT_FALSE(IniValueExists(config.Path("missing.ini"), "Dockable windows", "Dock Data Stream"));
}

TEST(SystemUtil, RegistryReadsMapOntoTheGivenStore) {
    SettingsStore store;
    // The trailing blank is deliberate: the value must come back untrimmed.
    store.WriteString("Configuration", "Last Directory", "/data/ ");
    // This section bears the product's name because a key that ends at the product itself, with
    // nothing below it, is looked up there.
    store.WriteString("Quorvanta", "Version", "1.0d");
    const struct {
        RegistryRoot root;
        const char* key;
        const char* name;
        const char* expected;
    } cases[] = {
        {RegistryRoot::CurrentUser, "\\Software\\Kelvorn\\Quorvanta\\Configuration", "Last Directory", "/data/ "},
        {RegistryRoot::CurrentUser, "Software\\kelvorn\\QUORVANTA\\Configuration\\", "last directory", "/data/ "},
        {RegistryRoot::CurrentUser, "\\Software\\Kelvorn\\Quorvanta\\", "Version", "1.0d"},
        {RegistryRoot::CurrentUser, "\\Software\\Kelvorn\\Quorvanta\\Configuration", "Missing", "def"},
        {RegistryRoot::CurrentUser, "\\Software\\Kelvorn\\QuorvantaX\\Configuration", "Last Directory", "def"},
        {RegistryRoot::CurrentUser, "\\Software\\Other\\Configuration", "Last Directory", "def"},
        {RegistryRoot::LocalMachine, "\\Software\\Kelvorn\\Quorvanta\\Configuration", "Last Directory", "def"},
    };
    // The part of the key below the product folder names the section, so
    // "\Software\Kelvorn\Quorvanta\Configuration" reads "Configuration". Leading and trailing
    // backslashes and letter case don't matter. The folder name must match whole, so "QuorvantaX"
    // yields the default, as does the same key under LocalMachine.
    for (const auto& c : cases)
        EXPECT_EQ(ReadRegistryString(store, c.root, c.key, c.name, "def"), c.expected) << c.key;
    // Another store holds none of it.
    EXPECT_EQ(ReadRegistryString(SettingsStore{}, RegistryRoot::CurrentUser, "Software\\Kelvorn\\Quorvanta\\",
                                 "Version", "def"),
              "def");
    EXPECT_TRUE(IsMinAnimateOn());
}

TEST(SystemUtil, ParameterSetsAndDockLayoutInTheGivenStore) {
    TempConfig config;
    SettingsStore store;
    EXPECT_TRUE(ParameterSetsNotInRegistry(store));
    store.WriteString("TColPSPeakSearch", "Current", "Default");
    EXPECT_FALSE(ParameterSetsNotInRegistry(store));
    // The write above went to the local store only, so the user's registry still reports no
    // parameter sets.
    EXPECT_TRUE(ParameterSetsNotInRegistry(UserRegistry()));

    // The same section is put in both stores, so that a clear which reached the wrong one would
    // show.
    UserRegistry().WriteString("Dockable windows", "Lock panes", "1");
    store.WriteString("Dockable windows", "Lock panes", "1");
    // A subsection is a section whose name continues after a backslash; clearing the layout has to
    // take it along with its parent.
    store.WriteBinary("Dockable windows\\Streams", "Dock Data Stream", std::vector<std::uint8_t>{1, 2});
    ClearDockLayout(store);
    EXPECT_FALSE(store.SectionExists("Dockable windows"));
    EXPECT_FALSE(store.SectionExists("Dockable windows\\Streams"));
    EXPECT_TRUE(store.SectionExists("TColPSPeakSearch"));
    EXPECT_TRUE(UserRegistry().SectionExists("Dockable windows"));
    ClearDockLayout(store);  // nothing left to erase
}

// A desktop with its own MIME database and application lists in a temporary folder.
class OpenCommand : public ::testing::Test {
protected:
    // The variables point into config_, which works because members are initialised in declaration
    // order and config_ is declared first.
    OpenCommand()
        : dataHome_("XDG_DATA_HOME", config_.Path("home-data")),
          dataDirs_("XDG_DATA_DIRS", config_.Path("sys-data")),
          configHome_("XDG_CONFIG_HOME", config_.Path("home-config")),
          configDirs_("XDG_CONFIG_DIRS", config_.Path("sys-config")) {
        for (const char* folder : {"home-data/applications", "sys-data/mime", "sys-data/applications", "home-config"})
            fs::create_directories(config_.Path(folder));
        // A globs2 line is weight:type:pattern. Two types claim *.doc, and the one of weight 50
        // must beat the one of weight 10 although it comes later, so "doc" means
        // application/msword.
        WriteFileBytes(config_.Path("sys-data/mime/globs2"),
                       "# comment\n10:text/x-other:*.doc\n50:application/msword:*.doc\n50:text/plain:*.txt\n");
    }

    // Writes or overwrites the entry named id. The second Exec belongs to an action group and must
    // not be taken for the program's; the CRLF line ends must not end up in the command.
    void Desktop(const std::string& id, const std::string& exec) {
        WriteFileBytes(config_.Path("sys-data/applications/" + id),
                       "[Desktop Entry]\r\nName=Writer\r\nExec=" + exec + "\r\n[Desktop Action New]\r\nExec=other\r\n");
    }

    // Keep this before the ScopedEnv members: they take their paths from it, and are destroyed
    // before it.
    TempConfig config_;
    ScopedEnv dataHome_, dataDirs_, configHome_, configDirs_;
};

TEST_F(OpenCommand, ProgramOfTheDefaultApplication) {
    const struct {
        const char* exec;
        const char* program;
    } cases[] = {
        {"\"/opt/My Writer/writer\" \"%1\"", "/opt/My Writer/writer"},
        {"lowriter %U", "lowriter"},
        {"\"/opt/writer\"", "/opt/writer"},
        {"/usr/bin/abiword", "/usr/bin/abiword"},
    };
    // Neither other.desktop nor missing.desktop exists. The lookup has to pass over the missing
    // default and go on to writer.desktop, the next in the list.
    WriteFileBytes(config_.Path("home-config/mimeapps.list"),
                   "[Added Associations]\napplication/msword=other.desktop;\n"
                   "[Default Applications]\napplication/msword=missing.desktop;writer.desktop;\n");
    // The entry is rewritten on each pass, so an answer remembered from the pass before would
    // fail. The program is the first word of Exec, where quotes keep blanks together and are then
    // dropped, as are the arguments.
    for (const auto& c : cases) {
        Desktop("writer.desktop", c.exec);
        EXPECT_EQ(GetAssociatedOpenCommand("doc"), c.program) << c.exec;
    }
    // A leading dot and capitals make no difference. The expected program is that of the last
    // case, whose entry is still on disk.
    EXPECT_EQ(GetAssociatedOpenCommand(".DOC"), "/usr/bin/abiword");
    EXPECT_TRUE(IsWordAvailable());
}

TEST_F(OpenCommand, AnyApplicationOfTheTypeWhenThereIsNoDefault) {
    // The type of "doc" is known from globs2, but no application is registered for it yet.
    EXPECT_EQ(GetAssociatedOpenCommand("doc"), "");
    EXPECT_FALSE(IsWordAvailable());
    Desktop("any.desktop", "anywriter %F");
    // With no default set, the cache of applications by type is the fallback.
    WriteFileBytes(config_.Path("sys-data/applications/mimeinfo.cache"),
                   "[MIME Cache]\napplication/msword=any.desktop;\n");
    EXPECT_EQ(GetAssociatedOpenCommand("doc"), "anywriter");
    // "txt" has a type but no application, "xyz" has no type at all, and both give an empty
    // command.
    EXPECT_EQ(GetAssociatedOpenCommand("txt"), "");
    EXPECT_EQ(GetAssociatedOpenCommand("xyz"), "");
    EXPECT_EQ(GetAssociatedOpenCommand(""), "");
}

TEST(SystemUtil, ShellLinksAreRefusedAndSymlinksFollowed) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    // Neither file exists, so the refusal rests on the extension alone, in either case of letters.
    for (const char* name : {"scan.LNK", "scan.lnk"}) {
        EXPECT_EQ(ResolveShortcut(config.Path(name)), "");
    }
    ASSERT_EQ(notifier.Messages(MsgKind::Error).size(), 2u);
    EXPECT_EQ(notifier.Messages(MsgKind::Error)[0].text,
              "Windows shell links (.LNK) are not supported; use a symbolic link instead:\n" + config.Path("scan.LNK"));
    // Emptied here so that the final check covers the symbolic links only.
    notifier.Clear();

    fs::create_directory(config.Path("data"));
    WriteFileBytes(config.Path("data/quartz.RD"), "x");
    fs::create_symlink(config.Path("data/quartz.RD"), config.Path("first.lnk2"));
    // A relative target is resolved from the link's own folder, and this link leads to another
    // link, so the chain has two steps.
    fs::create_symlink("first.lnk2", config.Path("second"));
    fs::create_symlink(config.Path("data/gone.RD"), config.Path("broken"));
    // The expected path is made canonical too, since the temporary folder may itself lie behind a
    // link.
    const std::string target = fs::canonical(config.Path("data/quartz.RD")).string();
    EXPECT_EQ(ResolveShortcut(config.Path("second")), target);
    EXPECT_EQ(ResolveShortcut(config.Path("first.lnk2")), target);
    EXPECT_EQ(ResolveShortcut(config.Path("data/quartz.RD")), config.Path("data/quartz.RD"));
    // A dangling link comes back as given and without a message, like a path that is no link.
    EXPECT_EQ(ResolveShortcut(config.Path("broken")), config.Path("broken"));
    EXPECT_TRUE(notifier.Empty());
}

TEST(SystemUtil, TemplatesFolderFromTheUserDirectories) {
    TempConfig config;
    ScopedEnv home("HOME", config.Path("home"));
    ScopedEnv configHome("XDG_CONFIG_HOME", config.Path("home/.config"));
    fs::create_directories(config.Path("home/.config"));
    // Nothing yet: the user's configuration folder, not the program folder.
    EXPECT_EQ(GetTemplatesFolder(), "");
    // The default never comes back empty here: without a templates folder it falls back to the
    // configuration folder.
    EXPECT_EQ(GetDefaultTemplateFolder(), config.Folder());
    EXPECT_NE(GetDefaultTemplateFolder(), ProgramFolder());
    // The usual folder of the home folder.
    fs::create_directory(config.Path("home/Templates"));
    EXPECT_EQ(GetTemplatesFolder(), config.Path("home/Templates"));
    // Unlike GetTemplatesFolder, the default folder ends with a separator.
    EXPECT_EQ(GetDefaultTemplateFolder(), config.Path("home/Templates/"));
    // A folder named in user-dirs.dirs wins; one that does not exist gives nothing.
    WriteFileBytes(config.Path("home/.config/user-dirs.dirs"),
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                   "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen/\"\n");
    // Vorlagen doesn't exist yet. The existing home/Templates is not used in its place, because
    // the named folder has precedence even when absent.
    EXPECT_EQ(GetTemplatesFolder(), "");
    fs::create_directory(config.Path("home/Vorlagen"));
    // $HOME is expanded and the trailing slash of the entry dropped.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_TEMPLATES), config.Path("home/Vorlagen"));
    // A folder set to the home folder itself is switched off.
    WriteFileBytes(config.Path("home/.config/user-dirs.dirs"), "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(GetTemplatesFolder(), "");
    // An unknown folder number gives an empty path.
    EXPECT_EQ(GetSpecialFolderPath(12345), "");
}

TEST(SystemUtil, MenuItemsOfAnimatedActions) {
    EXPECT_EQ(ActionMenuItemName("actSmoothing"), "mniSmoothing");
    // The usual rule swaps the prefix "act" for "mni"; this action and the next have menu items
    // whose names differ beyond the prefix, so the rule alone would give a wrong name.
    EXPECT_EQ(ActionMenuItemName("actEditScanParameters"), "mniSetMeasurementPar");
    EXPECT_EQ(ActionMenuItemName("actConvertDivergenceSlit"), "mniConvertDivSlit");
    EXPECT_EQ(ActionMenuItemName("actSearchMatch"), "mniSearchMatch");
    // An action outside the known set gives an empty name, not a derived "mniPrint".
    EXPECT_EQ(ActionMenuItemName("actPrint"), "");
}

}  // namespace
}  // namespace qv
