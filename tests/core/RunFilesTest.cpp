// What runs that ended left in the user's temporary folder, judged by their locks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../common/TempConfig.h"
#include "core/RunFiles.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& name, const std::string& text = "x") { std::ofstream(name, std::ios::binary) << text; }

void PrivateFolder(const std::string& name) {
    fs::create_directories(name);
    ::chmod(name.c_str(), 0700);
}

// A run alive: its lock file, locked (from another open file, as another process holds it).
struct LiveRun {
    LiveRun(const std::string& shared, long pid, const std::string& folder) {
        const std::string name = shared + "/.run-" + std::to_string(pid) + ".lock";
        Write(name, folder);
        fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~LiveRun() { ::close(fd); }
    int fd = -1;
};

TEST(RunFiles, WhatEndedRunsLeftGoesAndWhatLiveRunsUseStays) {
    TempConfig config;
    const std::string shared = config.Path("quorvanta-1");
    PrivateFolder(shared);
    const std::string own = shared + "/00000000000000aa";
    const std::string unused = shared + "/00000000000000bb";
    const std::string used = shared + "/00000000000000cc";
    const std::string deadBeside = shared + "/00000000000000aa-4194399";
    const std::string liveBeside = shared + "/00000000000000aa-4194398";
    for (const std::string& f : {own, unused, used, deadBeside, liveBeside}) PrivateFolder(f);
    const LiveRun live(shared, 4194398, used);
    Write(shared + "/.run-4194397.lock", unused);  // ended: nobody holds it
    Write(shared + "/LOG4194397-abcdef.TMP");
    Write(shared + "/LOG4194398-abcdef.TMP");
    Write(shared + "/LOGabcdef.TMP");  // of an older version: whose, nobody knows
    for (const std::string& f : {unused, used, own, liveBeside}) {
        for (const char* name : {"C1CLUndo1.TMP", "C-2CLRedo3.TMP", "CLTempFile#1Recovered.CAF", ".CLTempFile#1.CAF.a1b2c3",
                                 "CLTempFile#1.CAF", "CLTempFile#2.CAF", "DOC_Defect.CAF", "notes.txt"})
            Write(f + "/" + name);
    }
    Write(deadBeside + "/C1CLUndo1.TMP");
    Write(deadBeside + "/CLTempFile#1.CAF");
    fs::create_symlink(config.Path("outside.TMP"), unused + "/C9CLUndo1.TMP");
    Write(config.Path("outside.TMP"));

    RemoveFilesOfEndedRuns(shared + "/", own + "/", 1);

    EXPECT_FALSE(fs::exists(shared + "/.run-4194397.lock"));
    EXPECT_FALSE(fs::exists(shared + "/LOG4194397-abcdef.TMP"));
    EXPECT_TRUE(fs::exists(shared + "/.run-4194398.lock"));
    EXPECT_TRUE(fs::exists(shared + "/LOG4194398-abcdef.TMP"));
    EXPECT_TRUE(fs::exists(shared + "/LOGabcdef.TMP"));
    EXPECT_FALSE(fs::exists(deadBeside));
    for (const std::string& f : {unused, own}) {
        SCOPED_TRACE(f);
        for (const char* name : {"C1CLUndo1.TMP", "C-2CLRedo3.TMP", "CLTempFile#1Recovered.CAF", ".CLTempFile#1.CAF.a1b2c3"})
            EXPECT_FALSE(fs::exists(f + "/" + name)) << name;
        for (const char* name : {"CLTempFile#1.CAF", "DOC_Defect.CAF", "notes.txt"}) EXPECT_TRUE(fs::exists(f + "/" + name)) << name;
    }
    // The recovery offers one autosaved document: a second one of the own folder is nobody's.
    EXPECT_FALSE(fs::exists(own + "/CLTempFile#2.CAF"));
    EXPECT_TRUE(fs::exists(unused + "/CLTempFile#2.CAF"));
    // A link is no file of the program's: it stays, and so does what it names.
    EXPECT_TRUE(fs::is_symlink(unused + "/C9CLUndo1.TMP"));
    EXPECT_TRUE(fs::exists(config.Path("outside.TMP")));
    // The folders of live runs are theirs.
    for (const std::string& f : {used, liveBeside})
        for (const char* name : {"C1CLUndo1.TMP", "CLTempFile#1Recovered.CAF", ".CLTempFile#1.CAF.a1b2c3", "CLTempFile#2.CAF"})
            EXPECT_TRUE(fs::exists(f + "/" + name)) << f << "/" << name;
}

// A run alive that has not yet named its folder may use any copy's folder: none is touched.
TEST(RunFiles, ARunThatHasNotNamedItsFolderKeepsEveryCopysFolder) {
    TempConfig config;
    const std::string shared = config.Path("quorvanta-1");
    PrivateFolder(shared);
    const std::string unused = shared + "/00000000000000bb";
    PrivateFolder(unused);
    Write(unused + "/C1CLUndo1.TMP");
    const LiveRun starting(shared, 4194396, "");
    RemoveFilesOfEndedRuns(shared, shared + "/00000000000000aa", 0);
    EXPECT_TRUE(fs::exists(unused + "/C1CLUndo1.TMP"));
}

// The run's own lock: held while it runs, gone with the empty folder at its end.
TEST(RunFiles, TheRunsLockTellsItIsAliveAndGoesWithTheEmptyFolder) {
    TempConfig config;
    const std::string shared = config.Path("quorvanta-1");
    // The test program took its own lock when it first used the temporary folder.
    ReleaseRunLock();
    ASSERT_TRUE(HoldRunLock(shared));
    EXPECT_TRUE(RunIsAlive(shared, static_cast<long>(::getpid())));
    EXPECT_FALSE(RunIsAlive(shared, 4194399));
    NameRunFolder(shared + "/00000000000000aa/");
    std::ifstream in(RunLockFileName());
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, shared + "/00000000000000aa");
    ReleaseRunLock();
    EXPECT_FALSE(fs::exists(shared));
    EXPECT_FALSE(RunIsAlive(shared, static_cast<long>(::getpid())));
}

}  // namespace
}  // namespace qv::test
