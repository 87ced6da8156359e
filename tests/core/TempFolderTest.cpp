// The program's temporary files live in a folder of the user's own inside the shared temporary
// folder; whatever another user (or anybody) left under that name is never used.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TempConfig.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::TempConfig;

std::string UsualName(const TempConfig& config) { return config.Path("quorvanta-" + std::to_string(::geteuid()) + "/"); }

std::string WithoutTrailing(std::string folder) {
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

mode_t ModeOf(const std::string& path) {
    struct stat info{};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

TEST(TempFolder, IsMadeForTheUserAloneOnFirstUseInsideTheSystemFolder) {
    TempConfig config;  // TMPDIR
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    // A permissive umask must not open the folder to others.
    ScopedUmask open(0);
    ASSERT_FALSE(fs::exists(UsualName(config)));
    EXPECT_EQ(SystemTempFolder(), config.Folder());
    EXPECT_EQ(TempFolder(), UsualName(config));
    EXPECT_EQ(GetTempFolder(), UsualName(config));
    EXPECT_EQ(ModeOf(UsualName(config)), 0700u);
    EXPECT_TRUE(IsPrivateFolder(UsualName(config)));
    // Taken away during the run (a cleaner of the temporary folder, with the run's lock file in
    // it), it is made again.
    fs::remove_all(UsualName(config));
    EXPECT_EQ(TempFolder(), UsualName(config));
    EXPECT_TRUE(IsPrivateFolder(UsualName(config)));
    EXPECT_TRUE(notifier.Empty());
}

// What stands under the usual name is left as it is; the run gets a fresh private folder and is
// told so once.
void ExpectRefused(const TempConfig& config, const std::string& what) {
    SCOPED_TRACE(what);
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const std::string first = TempFolder();
    EXPECT_NE(first, UsualName(config));
    EXPECT_EQ(first.rfind(config.Path("quorvanta-"), 0), 0u) << first;
    EXPECT_TRUE(IsPrivateFolder(first));
    EXPECT_FALSE(IsPrivateFolder(UsualName(config)));
    // The run keeps its folder, and the warning is not repeated.
    EXPECT_EQ(TempFolder(), first);
    EXPECT_EQ(GetTempFolder(), first);
    const auto warnings = notifier.Messages(MsgKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, ResText(Res::TempFolderNotPrivate) + "\n" + UsualName(config) + "\n" +
                                    ResText(Res::TempFolderUsedInstead) + "\n" + first);
}

TEST(TempFolder, ANameTakenByAnythingButAPrivateFolderIsNotUsed) {
    const struct {
        const char* what;
        std::function<void(const std::string& usual, const TempConfig& config)> take;
    } cases[] = {
        {"a link to a private folder",
         [](const std::string& usual, const TempConfig& config) {
             fs::create_directory(config.Path("elsewhere"));
             fs::permissions(config.Path("elsewhere"), fs::perms::owner_all);
             fs::create_directory_symlink(config.Path("elsewhere"), usual);
         }},
        {"a dangling link",
         [](const std::string& usual, const TempConfig& config) { fs::create_symlink(config.Path("nowhere"), usual); }},
        {"a file", [](const std::string& usual, const TempConfig&) { test::WriteFileBytes(usual, "x"); }},
        {"a folder that the group may write",
         [](const std::string& usual, const TempConfig&) {
             fs::create_directory(usual);
             fs::permissions(usual, fs::perms::owner_all | fs::perms::group_all);
         }},
        {"a folder that others may read",
         [](const std::string& usual, const TempConfig&) {
             fs::create_directory(usual);
             fs::permissions(usual, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
         }},
    };
    for (const auto& c : cases) {
        TempConfig config;
        std::string usual = UsualName(config);
        usual.pop_back();
        c.take(usual, config);
        ExpectRefused(config, c.what);
        if (std::string(c.what) == "a link to a private folder") {
            EXPECT_TRUE(fs::is_empty(config.Path("elsewhere")));  // nothing was made behind the link
        }
    }
}

TEST(TempFolder, AFolderOfAnotherUserIsNotUsed) {
    TempConfig config;
    std::string usual = UsualName(config);
    usual.pop_back();
    fs::create_directory(usual);
    fs::permissions(usual, fs::perms::owner_all);
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    if (::chown(usual.c_str(), other, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "giving a folder to another user needs the right to (root)";
    ExpectRefused(config, "another user's folder");
}

TEST(TempFolder, WhereNoFolderCanBeMadeTheNameIsOneNobodyCanPrepare) {
    TempConfig config;
    const std::string base = config.Path("missing/");
    const PrivateTempFolder first = PrivateTempFolderIn(base);
    const PrivateTempFolder second = PrivateTempFolderIn(base);
    EXPECT_EQ(first.OsError, ENOENT);
    EXPECT_FALSE(fs::exists(first.Folder));
    EXPECT_EQ(first.Folder.rfind(base + "quorvanta-" + std::to_string(::geteuid()) + "-", 0), 0u) << first.Folder;
    EXPECT_NE(first.Folder, second.Folder);
}

TEST(TempFolder, TheSettingsFolderIsUsedOnlyWhenPrivate) {
    TempConfig config;
    TUserSettings settings;
    EXPECT_EQ(TempFolderOf(settings), TempFolder());  // none named

    settings.TempFolder = config.Path("own/");
    fs::create_directory(config.Path("own"));
    fs::permissions(config.Path("own"), fs::perms::owner_all);
    EXPECT_EQ(TempFolderOf(settings), config.Path("own/"));
    // Taken away during the run, it is made again for the user alone.
    fs::remove(config.Path("own"));
    {
        ScopedUmask open(0);
        EXPECT_EQ(TempFolderOf(settings), config.Path("own/"));
    }
    EXPECT_EQ(ModeOf(config.Path("own")), 0700u);

    // One open to the group is passed over for the program's private folder.
    fs::permissions(config.Path("own"), fs::perms::owner_all | fs::perms::group_write);
    EXPECT_EQ(TempFolderOf(settings), TempFolder());
    EXPECT_NE(TempFolder(), config.Path("own/"));
}

// The end of a run removes the fresh folder that served it, with what the run left there, and
// nothing outside it; a defect copy (the error box named it to the user) keeps the folder. The
// usual folder, which later runs use, stays with what it holds.
TEST(TempFolder, TheEndOfTheRunRemovesItsFreshFolderAndNothingElse) {
    const struct {
        const char* what;
        bool refused;        // the usual name is taken: the run gets a fresh folder
        const char* defect;  // a defect copy left in the folder, or null
    } cases[] = {
        {"a fresh folder", true, nullptr},
        {"a fresh folder that holds a defect copy", true, "quartz_Defect.CAF"},
        {"the usual folder", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfig config;
        RecordingNotifier notifier;
        ScopedThreadNotifier install(notifier);
        std::string usual = UsualName(config);
        usual.pop_back();
        if (c.refused) test::WriteFileBytes(usual, "not a folder");
        InitialiseUserSettings(UserRegistry());
        // The copy's own folder inside the run's folder.
        const std::string copy = GetUserSettings().TempFolder;
        ASSERT_EQ(copy, InstanceTempFolder(RunningCopyIdentity()));
        ASSERT_TRUE(IsPrivateFolder(copy));
        const std::string folder = FolderOf(WithoutTrailing(copy));
        ASSERT_EQ(folder, TempFolder());
        ASSERT_EQ(folder != UsualName(config), c.refused) << folder;
        ASSERT_TRUE(IsPrivateFolder(folder));
        EXPECT_EQ(IsFreshTempFolderName(config.Folder(), folder), c.refused) << folder;

        // What a run leaves: an autosaved document on record, an undo file, a folder of its
        // own, and links to a file and to a folder outside.
        UserRegistry().WriteInteger("AutoSave", "Number Temp Files", 1);
        test::WriteFileBytes(copy + "CLTempFile#1.CAF", "autosaved");
        test::WriteFileBytes(copy + "C1CLUndo1.TMP", "undo");
        fs::create_directories(folder + "qv-userdata-1/Backup");
        test::WriteFileBytes(folder + "qv-userdata-1/Backup/Codes.PDB", "rescued");
        test::WriteFileBytes(config.Path("outside.CAF"), "not the run's");
        fs::create_directory(config.Path("outside"));
        test::WriteFileBytes(config.Path("outside/inner.CAF"), "not the run's");
        fs::create_symlink(config.Path("outside.CAF"), folder + "link.CAF");
        fs::create_directory_symlink(config.Path("outside"), folder + "linked folder");
        if (c.defect) test::WriteFileBytes(copy + c.defect, "defect copy");

        FinaliseUserSettings(UserRegistry());
        EXPECT_FALSE(fs::exists(copy + "CLTempFile#1.CAF"));
        EXPECT_EQ(test::ReadFileBytes(config.Path("outside.CAF")), "not the run's");
        EXPECT_EQ(test::ReadFileBytes(config.Path("outside/inner.CAF")), "not the run's");
        if (c.refused) {
            EXPECT_EQ(test::ReadFileBytes(usual), "not a folder");
        }
        if (!c.refused) {
            EXPECT_TRUE(IsPrivateFolder(folder));
            EXPECT_EQ(test::ReadFileBytes(copy + "C1CLUndo1.TMP"), "undo");
        } else if (c.defect) {
            std::vector<std::string> left;
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                left.push_back(fs::relative(entry.path(), folder).string());
            std::sort(left.begin(), left.end());
            const std::string name = FileNameOnly(WithoutTrailing(copy));
            EXPECT_EQ(left, (std::vector<std::string>{name, name + "/" + c.defect}));
            EXPECT_TRUE(IsPrivateFolder(folder));
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(WithoutTrailing(folder)))) << folder;
        }
    }
}

// Two copies of the program that do not hand over to each other (here: on two settings folders)
// run side by side: each keeps its undo files and autosaved documents in a private folder of
// its own, so that the end of one never deletes the other's, and a restart of a copy finds its
// own autosaved documents again.
TEST(InstanceTempFolder, CopiesThatRunSideBySideKeepTheirFilesApart) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    ScopedUmask open(0);
    // Copy A autosaves and ends abnormally: its record stays in its settings.
    InitialiseUserSettings(UserRegistry());
    const std::string ofA = GetUserSettings().TempFolder;
    test::WriteFileBytes(ofA + "CLTempFile#1.CAF", "A's document");
    test::WriteFileBytes(ofA + "C1CLUndo1.TMP", "A's undo");
    UserRegistry().WriteInteger("AutoSave", "Number Temp Files", 1);
    SaveUserRegistry();
    ReleaseUserRegistry();
    FreeUserSettings();
    std::string ofB;
    {
        test::ScopedEnv otherSettings("QUORVANTA_CONFIG_DIR", config.Path("other settings"));
        ASSERT_NE(RunningCopyIdentity(), InstanceIdentity(kProductTitle, GetWindowsUserName(), ProgramFileName(),
                                                          config.Folder()));
        InitialiseUserSettings(UserRegistry());
        ofB = GetUserSettings().TempFolder;
        EXPECT_NE(ofB, ofA);
        for (const std::string& copy : {ofA, ofB}) {
            EXPECT_EQ(FolderOf(WithoutTrailing(copy)), TempFolder()) << copy;
            EXPECT_EQ(ModeOf(WithoutTrailing(copy)), 0700u) << copy;
        }
        test::WriteFileBytes(ofB + "CLTempFile#1.CAF", "B's document");
        test::WriteFileBytes(ofB + "C1CLUndo1.TMP", "B's undo");
        UserRegistry().WriteInteger("AutoSave", "Number Temp Files", 1);
        FinaliseUserSettings(UserRegistry());  // B ends: its autosaved document goes
        ReleaseUserRegistry();
    }
    EXPECT_FALSE(fs::exists(ofB + "CLTempFile#1.CAF"));
    EXPECT_EQ(test::ReadFileBytes(ofA + "CLTempFile#1.CAF"), "A's document");
    EXPECT_EQ(test::ReadFileBytes(ofA + "C1CLUndo1.TMP"), "A's undo");
    // A starts again: the same folder, with its document on record.
    InitialiseUserSettings(UserRegistry());
    EXPECT_EQ(GetUserSettings().TempFolder, ofA);
    EXPECT_EQ(TempFolderOf(GetUserSettings()), ofA);
    EXPECT_EQ(GetUserSettings().AutoSaveCount, 1);
    EXPECT_TRUE(notifier.Empty());
}

// What stands under a copy's folder name in the program's folder is left as it is: the copy gets
// a fresh private folder there for the rest of the run, is told so once, and the end of the run
// removes it (a defect copy keeps it). The settings' folder gives way to the same fresh one.
TEST(InstanceTempFolder, ANameTakenByAnythingButAPrivateFolderIsNotUsed) {
    const std::string id = "0123456789abcdef";
    const struct {
        const char* what;
        std::function<void(const std::string& usual, const TempConfig& config)> take;
        const char* defect;
    } cases[] = {
        {"a link to a private folder",
         [](const std::string& usual, const TempConfig& config) {
             fs::create_directory(config.Path("elsewhere"));
             fs::permissions(config.Path("elsewhere"), fs::perms::owner_all);
             fs::create_directory_symlink(config.Path("elsewhere"), usual);
         },
         nullptr},
        {"a file", [](const std::string& usual, const TempConfig&) { test::WriteFileBytes(usual, "x"); }, "x_Defect.CAF"},
        {"a folder that others may read",
         [](const std::string& usual, const TempConfig&) {
             fs::create_directory(usual);
             fs::permissions(usual, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfig config;
        RecordingNotifier notifier;
        ScopedThreadNotifier install(notifier);
        const std::string usual = TempFolder() + id;
        c.take(usual, config);
        const std::string fresh = InstanceTempFolder(id);
        EXPECT_EQ(fresh.rfind(usual + "-", 0), 0u) << fresh;
        EXPECT_TRUE(IsPrivateFolder(fresh));
        EXPECT_EQ(InstanceTempFolder(id), fresh);
        TUserSettings settings;
        settings.TempFolder = usual + "/";
        EXPECT_EQ(TempFolderOf(settings), fresh);
        const auto warnings = notifier.Messages(MsgKind::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, ResText(Res::TempFolderNotPrivate) + "\n" + usual + "/\n" +
                                        ResText(Res::TempFolderUsedInstead) + "\n" + fresh);
        if (std::string(c.what) == "a link to a private folder") {
            EXPECT_TRUE(fs::is_empty(config.Path("elsewhere")));
        }

        test::WriteFileBytes(fresh + "C1CLUndo1.TMP", "undo");
        if (c.defect) test::WriteFileBytes(fresh + c.defect, "defect copy");
        RemoveFreshTempFolder([](const std::string& name) { return IsDefectFileName(name); });
        EXPECT_FALSE(fs::exists(fresh + "C1CLUndo1.TMP"));
        EXPECT_EQ(fs::exists(fresh), c.defect != nullptr);
        EXPECT_TRUE(fs::exists(fs::symlink_status(usual)));
        EXPECT_TRUE(IsPrivateFolder(TempFolder()));
    }
}

// A fresh folder that is not the user's private one any more at the end is not emptied.
TEST(TempFolder, AFreshFolderOpenedToOthersIsLeftAlone) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    std::string usual = UsualName(config);
    usual.pop_back();
    test::WriteFileBytes(usual, "not a folder");
    const std::string folder = TempFolder();
    ASSERT_TRUE(IsFreshTempFolderName(config.Folder(), folder)) << folder;
    test::WriteFileBytes(folder + "shared.txt", "someone's");
    fs::permissions(WithoutTrailing(folder), fs::perms::all);
    RemoveFreshTempFolder();
    EXPECT_EQ(test::ReadFileBytes(folder + "shared.txt"), "someone's");
}

TEST(TempFolder, FreshFolderNames) {
    const std::string base = "/var/tmp/";
    const std::string own = base + "quorvanta-" + std::to_string(::geteuid());
    const std::string other = base + "quorvanta-" + std::to_string(::geteuid() + 1);
    const struct {
        std::string folder;
        bool fresh;
    } cases[] = {
        {own + "-a1B2c3/", true},
        {own + "-a1B2c3", true},
        {own + "/", false},            // the usual folder
        {own + "-a1B2c/", false},      // too short
        {own + "-a1B2c34/", false},    // too long
        {own + "-a1B2.c/", false},     // not from mkdtemp
        {other + "-a1B2c3/", false},   // another user's
        {base + "sub/quorvanta-" + std::to_string(::geteuid()) + "-a1B2c3/", false},  // not directly in the base
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFreshTempFolderName(base, c.folder), c.fresh) << c.folder;
    EXPECT_TRUE(IsFreshTempFolderName("/var/tmp", own + "-a1B2c3/"));  // a base without its separator
}

// The runs that meet in the single-instance hand-over are those of the user's runtime folder,
// which is the same for every run; only a folder of the user's own that nobody else may open
// qualifies. Else the system's temporary folder scopes them, whether or not the private folder
// in it can be used (a refused one gives each run a fresh folder of its own).
TEST(InstanceServerScope, IsTheUsersOwnRuntimeFolderElseTheSystemsTemporaryFolder) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const auto folder = [&](const std::string& name, fs::perms perms) {
        fs::create_directory(config.Path(name));
        fs::permissions(config.Path(name), perms);
        return config.Path(name);
    };
    const std::string own = folder("run", fs::perms::owner_all);
    const std::string open = folder("open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const std::string unwritable = folder("unwritable", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(own, config.Path("link"));
    const std::string temp = SystemTempFolder();
    const struct {
        std::string runtime, expected;
    } cases[] = {
        {own, own + "/"},
        {own + "/", own + "/"},
        {"", temp},                    // not set
        {"run", temp},                 // relative: no place of its own
        {config.Path("link"), temp},   // a link, even to the own folder
        {open, temp},                  // others may look in
        {unwritable, temp},            // not the mode of a private folder
        {config.Path("missing"), temp},
    };
    for (const auto& c : cases) {
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(InstanceServerScope(), c.expected) << c.runtime;
    }
    EXPECT_TRUE(notifier.Empty());
}

}  // namespace
}  // namespace qv
