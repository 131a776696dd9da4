// The DOS file layer against real files: path resolution, open modes, lines,
// records, the sharing refusal and the error numbers.
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

int errorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const DosError& e) {
        return e.number();
    }
    return 0;
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name_); }

private:
    const char* name_;
};

TEST(DosFileSystem, ResolvesComponentsCaseBlindPreferringExactMatch) {
    TempDir dir;
    test::makeDirectory(dir / "Lord");
    writeFile(dir / "Lord/Player.dat", "x");
    writeFile(dir / "Lord/info.1", "lower");
    writeFile(dir / "Lord/INFO.1", "upper");
    DosFileSystem fs(dir.path());

    EXPECT_EQ(fs.resolve("LORD\\PLAYER.DAT"), dir / "Lord/Player.dat");
    EXPECT_EQ(fs.resolve("lord/player.DAT"), dir / "Lord/Player.dat");
    EXPECT_EQ(fs.resolve("LORD\\info.1"), dir / "Lord/info.1");
    EXPECT_EQ(fs.resolve("LORD\\INFO.1"), dir / "Lord/INFO.1");
    // A name that matches nothing is kept as written, so new files get it.
    EXPECT_EQ(fs.resolve("LORD\\INFO$$$$.1"), dir / "Lord/INFO$$$$.1");
    EXPECT_EQ(fs.resolve(".\\LORD\\..\\LORD\\PLAYER.DAT"), dir / "Lord/Player.dat");
}

// Two entries that differ only in case: the exact spelling wins, otherwise
// the first in byte order ("Info.1" before "info.1"); asked again, the same.
TEST(DosFileSystem, NamesDifferingOnlyInCaseResolveExactFirstThenInByteOrder) {
    TempDir dir;
    for (const char* sub : {"lord", "Lord"}) {
        test::makeDirectory(dir / sub);
        writeFile(dir / (std::string(sub) + "/info.1"), std::string(sub) + " lower");
        writeFile(dir / (std::string(sub) + "/Info.1"), std::string(sub) + " mixed");
    }
    DosFileSystem fs(dir.path());
    const std::pair<const char*, const char*> cases[] = {
        {"LORD\\INFO.1", "Lord/Info.1"}, {"lord\\info.1", "lord/info.1"}, {"Lord\\info.1", "Lord/info.1"},
        {"LoRd\\Info.1", "Lord/Info.1"}, {"lord\\INFO.1", "lord/Info.1"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& [written, onDisk] : cases) {
            EXPECT_EQ(fs.resolve(written), dir / onDisk) << written << " round " << round;
            DosFile file;
            file.open(fs, written, DosFile::kTextRead);
            EXPECT_EQ(file.readLine(), readFile(dir / onDisk)) << written << " round " << round;
        }
    }
}

TEST(DosFileSystem, UpperCasedPosixPathFindsTheRealDirectory) {
    TempDir dir;
    test::makeDirectory(dir / "srv/bbs/lord");
    writeFile(dir / "srv/bbs/lord/PLAYER.DAT", "x");
    DosFileSystem fs("/");
    std::string upperPath;
    for (char c : dir.path() + "/srv/bbs/lord/player.dat") upperPath += static_cast<char>(std::toupper(c));

    EXPECT_EQ(fs.resolve(upperPath), dir / "srv/bbs/lord/PLAYER.DAT");
    EXPECT_TRUE(fs.findFirst(upperPath));
}

TEST(DosFileSystem, DriveLettersMapThroughTheEnvironment) {
    TempDir dir;
    test::makeDirectory(dir / "lord");
    writeFile(dir / "lord/PLAYER.DAT", "x");
    ScopedEnv drive("OSTLIN_DRIVE_C", dir.path());
    DosFileSystem fs("/");

    EXPECT_EQ(fs.resolve("C:\\LORD\\PLAYER.DAT"), dir / "lord/PLAYER.DAT");
    EXPECT_EQ(fs.resolve("c:/lord/player.dat"), dir / "lord/PLAYER.DAT");
    // An unmapped drive is the host root.
    EXPECT_EQ(fs.resolve("Q:\\TMP"), "/tmp");

    fs.selectDrive('c');
    fs.changeDirectory("C:\\LORD");
    EXPECT_EQ(fs.currentDirectory(), dir / "lord");
    EXPECT_EQ(fs.resolve("PLAYER.DAT"), dir / "lord/PLAYER.DAT");
    // A rooted path without a drive is on the selected drive.
    EXPECT_EQ(fs.resolve("\\LORD\\PLAYER.DAT"), dir / "lord/PLAYER.DAT");
    EXPECT_EQ(errorOf([&] { fs.changeDirectory("C:\\NOWHERE"); }), 76);
    EXPECT_EQ(fs.currentDirectory(), dir / "lord");
}

TEST(DosFileSystem, DriveMappedWithClosingSlashIsTheSameDirectory) {
    TempDir dir;
    test::makeDirectory(dir / "court");
    ScopedEnv drive("OSTLIN_DRIVE_D", dir / "court/");
    DosFileSystem fs("/");
    fs.selectDrive('D');
    EXPECT_EQ(fs.currentDirectory(), dir / "court");
    EXPECT_EQ(fs.resolve("D:\\"), dir / "court");
    EXPECT_EQ(fs.resolve(".."), dir.path());
}

TEST(DosFileSystem, FindFirstSeesOnlyNormalFiles) {
    TempDir dir;
    test::makeDirectory(dir / "SUB");
    writeFile(dir / "ZIVIRU1.DAT", "");
    writeFile(dir / ".HIDDEN", "x");
    DosFileSystem fs(dir.path());

    EXPECT_TRUE(fs.findFirst("ziviru1.dat"));
    EXPECT_FALSE(fs.findFirst("SUB"));
    EXPECT_FALSE(fs.findFirst(".HIDDEN"));
    EXPECT_FALSE(fs.findFirst("MISSING.DAT"));
    EXPECT_FALSE(fs.findFirst("NODIR\\ZIVIRU1.DAT"));
    EXPECT_TRUE(fs.findFirst("ZIV*.DAT"));
    EXPECT_FALSE(fs.findFirst("S?B"));
}

TEST(DosFile, TextLinesEndAtCrLfLfOrCrAndAtCtrlZ) {
    TempDir dir;
    writeFile(dir / "T.TXT", std::string("one\r\ntwo\nthree\rfour\r\n\r\nlast\x1A" "garbage", 36));
    DosFileSystem fs(dir.path());
    DosFile file;
    file.open(fs, "T.TXT", DosFile::kTextRead);
    std::vector<std::string> lines;
    while (!file.atEnd()) lines.push_back(file.readLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
    EXPECT_EQ(errorOf([&] { file.readLine(); }), 62);
}

TEST(DosFile, LastLineWithoutLineEndIsRead) {
    TempDir dir;
    writeFile(dir / "T.TXT", "a\r\nb");
    DosFileSystem fs(dir.path());
    DosFile file;
    file.open(fs, "T.TXT", DosFile::kTextRead);
    EXPECT_EQ(file.readLine(), "a");
    EXPECT_EQ(file.readLine(), "b");
    EXPECT_TRUE(file.atEnd());
}

TEST(DosFile, OverlongLineIsCutAtTheStringLimit) {
    TempDir dir;
    writeFile(dir / "BIG.TXT", std::string(100000, 'x') + "\r\nnext\r\n");
    DosFileSystem fs(dir.path());
    DosFile file;
    file.open(fs, "BIG.TXT", DosFile::kTextRead);
    EXPECT_EQ(file.readLine().size(), 32767u);
    EXPECT_EQ(file.readLine(), "next");
}

TEST(DosFile, WriteEmptiesAndAppendExtends) {
    TempDir dir;
    writeFile(dir / "LOG.TXT", "old contents\r\n");
    DosFileSystem fs(dir.path());
    {
        DosFile file;
        file.open(fs, "log.txt", DosFile::kTextWrite);
        file.writeLine("first");
    }
    EXPECT_EQ(readFile(dir / "LOG.TXT"), "first\r\n");
    {
        DosFile file;
        file.open(fs, "LOG.TXT", DosFile::kTextAppend);
        file.writeLine("second");
        file.flushToDisk();
    }
    EXPECT_EQ(readFile(dir / "LOG.TXT"), "first\r\nsecond\r\n");
    {
        DosFile file;
        file.open(fs, "NEW.TXT", DosFile::kTextAppend);
        file.writeLine("created");
    }
    EXPECT_EQ(readFile(dir / "NEW.TXT"), "created\r\n");
}

TEST(DosFile, RecordsReadWriteAndGrow) {
    TempDir dir;
    writeFile(dir / "R.DAT", std::string("AAAABBBBCC", 10));
    DosFileSystem fs(dir.path());
    DosFile file;
    file.open(fs, "R.DAT", DosFile::kRecords, 4);
    std::string bytes;
    ASSERT_TRUE(file.readRecord(2, bytes));
    EXPECT_EQ(bytes, "BBBB");
    ASSERT_TRUE(file.readRecord(3, bytes));
    EXPECT_EQ(bytes, std::string("CC\0\0", 4));
    EXPECT_FALSE(file.readRecord(4, bytes));
    EXPECT_EQ(bytes, std::string("CC\0\0", 4));

    file.writeRecord(2, "XY");
    file.writeRecord(5, "EEEE");
    EXPECT_EQ(file.length(), 20);
    file.close();
    EXPECT_EQ(readFile(dir / "R.DAT"), std::string("AAAAXY\0\0CC\0\0\0\0\0\0EEEE", 20));
}

// A read-only file is refused for records (reading and writing), as DOS
// refuses it, so a write-back retries the open it needs; binary reading
// still reads its records.
TEST(DosFile, RecordsOnReadOnlyFileAreRefusedButReadInBinary) {
    TempDir dir;
    writeFile(dir / "R.DAT", "ABCD");
    ::chmod((dir / "R.DAT").c_str(), 0444);
    ::chmod(dir.path().c_str(), 0755);
    // Root ignores permissions, so the check runs in a child process as an
    // unprivileged user; its exit code says which step failed.
    auto readOnlyRecords = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        DosFileSystem fs(dir.path());
        DosFile file;
        if (errorOf([&] { file.open(fs, "R.DAT", DosFile::kRecords, 4); }) != 70) std::_Exit(3);
        if (errorOf([&] { file.open(fs, "R.DAT", DosFile::kBinaryRead, 4); }) != 0) std::_Exit(4);
        std::string bytes;
        if (!file.readRecord(1, bytes) || bytes != "ABCD") std::_Exit(5);
        std::_Exit(0);
    };
    EXPECT_EXIT(readOnlyRecords(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(dir / "R.DAT"), "ABCD");
}

TEST(DosFile, OpenFailuresCarryDosNumbers) {
    TempDir dir;
    test::makeDirectory(dir / "SUB");
    writeFile(dir / "FILE", "x");
    DosFileSystem fs(dir.path());
    struct Case {
        const char* path;
        int mode;
        int number;
    };
    const Case cases[] = {
        {"MISSING.DAT", DosFile::kTextRead, 53},
        {"MISSING.DAT", DosFile::kBinaryRead, 53},
        {"NODIR\\X.DAT", DosFile::kTextRead, 76},
        {"NODIR\\X.DAT", DosFile::kTextWrite, 76},
        {"SUB", DosFile::kTextRead, 75},
        {"FILE\\X", DosFile::kTextRead, 76},
    };
    for (const Case& c : cases) {
        DosFile file;
        EXPECT_EQ(errorOf([&] { file.open(fs, c.path, c.mode); }), c.number) << c.path << " mode " << c.mode;
        EXPECT_FALSE(file.isOpen());
    }
}

TEST(DosFile, ExclusiveLockOfAnotherProcessRefusesWithoutTruncating) {
    TempDir dir;
    writeFile(dir / "INFO.1", "keep me\r\n");
    DosFileSystem fs(dir.path());
    {
        test::LockHolder holder(dir / "INFO.1", -1);
        for (int mode : {DosFile::kTextRead, DosFile::kTextWrite, DosFile::kTextAppend, DosFile::kRecords}) {
            DosFile file;
            EXPECT_EQ(errorOf([&] { file.open(fs, "INFO.1", mode); }), 70) << "mode " << mode;
        }
    }
    EXPECT_EQ(readFile(dir / "INFO.1"), "keep me\r\n");
    DosFile file;
    file.open(fs, "INFO.1", DosFile::kTextRead);
    EXPECT_EQ(file.readLine(), "keep me");
}

TEST(DosFileSystem, RenameReplacesAndRemoveDeletes) {
    TempDir dir;
    writeFile(dir / "INFO.1", "old");
    writeFile(dir / "INFO$$$$.1", "new");
    DosFileSystem fs(dir.path());
    EXPECT_EQ(fs.rename("INFO$$$$.1", "info.1"), std::nullopt) << "the directory was flushed";
    EXPECT_EQ(readFile(dir / "INFO.1"), "new");
    EXPECT_FALSE(test::pathExists(dir / "INFO$$$$.1"));
    EXPECT_EQ(fs.fileLength("INFO.1"), 3);

    fs.remove("INFO.1");
    EXPECT_FALSE(test::pathExists(dir / "INFO.1"));
    EXPECT_EQ(errorOf([&] { fs.remove("INFO.1"); }), 53);
    EXPECT_EQ(errorOf([&] { fs.rename("GONE", "INFO.1"); }), 53);
    EXPECT_EQ(errorOf([&] { (void)fs.fileLength("GONE"); }), 53);
}

// A session keeps what it has read of its directories; what another node or
// the sysop changes meanwhile is seen at the next access all the same.
TEST(DosFileSystem, ChangesMadeUnderTheSessionAreSeenAtTheNextAccess) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        const char* dosPath;
        const char* resolved;
        const char* line;  // the file's first line, or nullptr when it is not there
        int error;         // the open's DOS error when it is not there
    };
    const auto moveDir = [](const TempDir& dir, const char* from, const char* to) {
        ASSERT_EQ(::rename((dir / from).c_str(), (dir / to).c_str()), 0);
    };
    const Case cases[] = {
        {"a file made after the first lookup", [](const TempDir& d) { writeFile(d / "lord/node1.dat", "new"); },
         "LORD\\NODE1.DAT", "lord/node1.dat", "new", 0},
        {"a file removed", [](const TempDir& d) { ::unlink((d / "lord/info.1").c_str()); }, "LORD\\INFO.1",
         "lord/INFO.1", nullptr, 53},
        {"a file written again in other letters",
         [](const TempDir& d) {
             ::unlink((d / "lord/info.1").c_str());
             writeFile(d / "lord/INFO.1", "again");
         },
         "LORD\\INFO.1", "lord/INFO.1", "again", 0},
        {"the directory renamed in other letters", [&](const TempDir& d) { moveDir(d, "lord", "Lord"); },
         "LORD\\INFO.1", "Lord/info.1", "one", 0},
        {"the directory renamed away", [&](const TempDir& d) { moveDir(d, "lord", "lord.old"); }, "LORD\\INFO.1",
         "LORD/INFO.1", nullptr, 76},
        {"the directory replaced",
         [&](const TempDir& d) {
             moveDir(d, "lord", "lord.old");
             test::makeDirectory(d / "Lord");
             writeFile(d / "Lord/Info.1", "replaced");
         },
         "LORD\\INFO.1", "Lord/Info.1", "replaced", 0},
        {"a directory on the way renamed", [&](const TempDir& d) { moveDir(d, "bbs", "BBS.1"); },
         "BBS\\LORD\\INFO.1", "BBS/LORD/INFO.1", nullptr, 76},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::makeDirectory(dir / "lord");
        writeFile(dir / "lord/info.1", "one");
        test::makeDirectory(dir / "bbs/lord");
        writeFile(dir / "bbs/lord/info.1", "one");
        DosFileSystem fs(dir.path());
        // Every name of the case looked up once, so the directories are read.
        for (const char* known : {"LORD\\INFO.1", "LORD\\NODE1.DAT", "BBS\\LORD\\INFO.1"}) (void)fs.findFirst(known);
        c.change(dir);

        EXPECT_EQ(fs.findFirst(c.dosPath), c.line != nullptr) << c.what;
        EXPECT_EQ(fs.resolve(c.dosPath), dir / c.resolved) << c.what;
        DosFile file;
        EXPECT_EQ(errorOf([&] { file.open(fs, c.dosPath, DosFile::kTextRead); }), c.error) << c.what;
        if (c.line != nullptr && file.isOpen()) {
            EXPECT_EQ(file.readLine(), c.line) << c.what;
            EXPECT_EQ(fs.fileLength(c.dosPath), static_cast<std::int64_t>(std::string(c.line).size())) << c.what;
        }
    }
}

// A name the kept listing lacks is looked for on disk before it counts as new.
TEST(DosFileSystem, ANameTheListingLacksReadsTheDirectoryAgain) {
    TempDir dir;
    test::makeDirectory(dir / "lord");
    writeFile(dir / "lord/info.1", "one");
    DosFileSystem fs(dir.path());
    ASSERT_EQ(fs.resolve("LORD\\INFO.1"), dir / "lord/info.1");
    writeFile(dir / "lord/Node1.dat", "new");
    EXPECT_EQ(fs.resolve("LORD\\NODE1.DAT"), dir / "lord/Node1.dat");
    test::makeDirectory(dir / "Court");
    EXPECT_EQ(fs.resolve("COURT\\TALK.DAT"), dir / "Court/TALK.DAT");
}

// Files the session makes, renames and removes are found, or not, at once.
TEST(DosFileSystem, FilesTheSessionMakesAndRenamesAreFoundByTheirNewNames) {
    TempDir dir;
    writeFile(dir / "talk.dat", "old board\r\n");
    DosFileSystem fs(dir.path());
    ASSERT_TRUE(fs.findFirst("TALK.DAT"));
    EXPECT_FALSE(fs.findFirst("TALK.TMP"));
    {
        DosFile copy;
        copy.open(fs, "TALK.TMP", DosFile::kTextWrite);
        copy.writeLine("new board");
    }
    EXPECT_TRUE(fs.findFirst("talk.tmp"));
    EXPECT_EQ(fs.resolve("talk.tmp"), dir / "TALK.TMP");

    fs.rename("TALK.TMP", "TALK.DAT");
    EXPECT_FALSE(fs.findFirst("TALK.TMP"));
    EXPECT_EQ(fs.resolve("TALK.DAT"), dir / "talk.dat");
    EXPECT_EQ(readFile(dir / "talk.dat"), "new board\r\n");
    EXPECT_FALSE(test::pathExists(dir / "TALK.TMP"));

    fs.remove("Talk.Dat");
    EXPECT_FALSE(fs.findFirst("TALK.DAT"));
    DosFile board;
    EXPECT_EQ(errorOf([&] { board.open(fs, "TALK.DAT", DosFile::kTextRead); }), 53);
}

// Another node renames a file the session has matched in other letters: an
// open that may create, and a rename onto it, find the file as it is named
// now, and never make a second one whose name differs only in letter case.
TEST(DosFileSystem, WritesFindAFileAnotherNodeRenamedInOtherLetters) {
    const struct {
        const char* what;
        std::function<void(DosFileSystem&)> write;
    } writes[] = {
        {"append",
         [](DosFileSystem& fs) {
             DosFile f;
             f.open(fs, "OSTLIN.LOG", DosFile::kTextAppend);
             f.writeLine("new");
         }},
        {"write",
         [](DosFileSystem& fs) {
             DosFile f;
             f.open(fs, "OSTLIN.LOG", DosFile::kTextWrite);
             f.writeLine("new");
         }},
        {"records",
         [](DosFileSystem& fs) {
             DosFile f;
             f.open(fs, "OSTLIN.LOG", DosFile::kRecords, 5);
             f.writeRecord(1, "new\r\n");
         }},
        {"rename onto it",
         [](DosFileSystem& fs) {
             {
                 DosFile f;
                 f.open(fs, "NEW.TMP", DosFile::kTextWrite);
                 f.writeLine("new");
             }
             fs.rename("NEW.TMP", "OSTLIN.LOG");
         }},
    };
    const std::pair<const char*, const char*> renamings[] = {{"ostlin.log", "OSTLIN.LOG"}, {"OSTLIN.LOG", "Ostlin.Log"}};
    for (const auto& w : writes) {
        for (const auto& [before, after] : renamings) {
            SCOPED_TRACE(std::string(w.what) + ": " + before + " -> " + after);
            TempDir dir;
            writeFile(dir / before, "old\r\n");
            DosFileSystem fs(dir.path());
            ASSERT_TRUE(fs.findFirst("OSTLIN.LOG"));
            ASSERT_EQ(::rename((dir / before).c_str(), (dir / after).c_str()), 0);
            w.write(fs);
            EXPECT_FALSE(test::pathExists(dir / before));
            EXPECT_NE(readFile(dir / after).find("new\r\n"), std::string::npos);
        }
    }
}

TEST(DosErrorFromErrno, MapsTheUsualFailures) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 53}, {EACCES, 70}, {EPERM, 70}, {EWOULDBLOCK, 70}, {EROFS, 70}, {EISDIR, 75},
        {ENOTDIR, 76}, {ENOSPC, 61}, {EIO, 57}, {EMFILE, 67}, {ENAMETOOLONG, 64}, {EEXIST, 58},
    };
    for (const auto& [error, number] : cases) EXPECT_EQ(dosErrorFromErrno(error), number) << "errno " << error;
}

}  // namespace
}  // namespace ostlin
