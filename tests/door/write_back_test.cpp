// The saving exit's write-back through the built ostlin, with each write,
// flush and rename of the quit made to fail under strace: the player's
// record, the drop file and the court's day record land all three or stay
// all three as they were, and no prepared drop file is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "session/basic_text.h"
#include "support/court_fixture.h"
#include "support/door_caller.h"
#include "support/host_fixture.h"

namespace ostlin::test {
namespace {

const std::string kWish = "What is your wish, ";

// A quit after five gems bought, so that each of the three files changes.
// "" when it went through, else where it stopped and what the caller saw.
std::string buyGemsAndQuit(DoorCaller& caller) {
    const auto stopped = [&](const std::string& where) {
        const std::string seen = plainText(caller.received());
        return where + ", after: " + seen.substr(seen.size() > 300 ? seen.size() - 300 : 0);
    };
    if (!caller.answerProbe()) return stopped("no ANSI probe");
    for (const char* key : {"e", "M", "E", "G", "b"}) {
        if (!caller.answer(kWish, key)) return stopped(std::string("no prompt for ") + key);
    }
    if (!caller.answer("Press a key ...", " ")) return stopped("no key prompt");
    // Out of the shops, the marketplace and the court.
    for (int i = 0; i < 3; ++i) {
        if (!caller.answer(kWish, "Q")) return stopped("no prompt for Q " + std::to_string(i + 1));
    }
    if (!caller.expect("Returning to LORD...")) return stopped("no return");
    return caller.exitedCleanly() ? "" : stopped("no clean exit");
}

struct HostFiles {
    std::string player;
    std::string drop;
    std::string day;
    bool operator==(const HostFiles&) const = default;
};

HostFiles filesOf(const TestHost& host) {
    return {readFile(host.paths().playerFile), readFile(host.paths().dropFile), readFile(host.courtFile("OSTLIN.DAT"))};
}

// Thorne's host, with a drop file whose fairy line the exit rewrites.
struct QuitHost {
    TestHost host{kThorne};
    QuitHost() {
        std::string drop = readFile(host.paths().dropFile);
        drop.replace(drop.find("FAIRY NO"), 8, "NO FAIRY");
        host.writeDropFile(drop);
    }
    // Runs the visit with strace injecting `inject` into the syscalls on `path`.
    std::string visit(const std::string& path, const std::string& trace, const std::string& inject) {
        std::vector<std::string> environment = driveEnvironment(host.paths());
        // A sanitized door's leak check cannot stop a traced process.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        DoorCaller caller(host.paths().courtDir, host.commandLine(), environment, DoorCaller::Line::Local,
                          {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=" + trace, "-e",
                           "inject=" + trace + ":" + inject});
        return buyGemsAndQuit(caller);
    }
};

TEST(WriteBack, EachFailingStepOfTheQuitLeavesTheFilesAllOldOrAllNew) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/deps.sh)";
    // The files after an undisturbed visit.
    HostFiles fresh;
    {
        QuitHost plain;
        const HostFiles before = filesOf(plain.host);
        ASSERT_EQ(plain.visit(plain.host.paths().nodeFile, "write", "error=EIO"), "");
        fresh = filesOf(plain.host);
        ASSERT_NE(fresh.player, before.player);
        ASSERT_NE(fresh.drop, before.drop);
        ASSERT_NE(fresh.day, before.day);
    }
    enum class Lands { Old, New };
    const std::string prepared = "INFO$$$$.1";
    const std::string renames = "rename,renameat,renameat2";
    const struct {
        const char* name;
        std::string file;  // in the LORD directory ("." for the directory itself), or the court's
        std::string trace;
        std::string inject;
        Lands lands;
        std::string logged;  // the error log's last line, without its date
    } cases[] = {
        {"the prepared drop file cannot be created", prepared, "openat", "error=ENOSPC", Lands::Old,
         "Program error #61, Terminating..."},
        {"a line of the prepared drop file fails", prepared, "write", "error=EIO:when=3", Lands::Old,
         "Program error #57, Terminating..."},
        {"the prepared drop file's flush fails", prepared, "fsync", "error=EIO", Lands::Old,
         "Program error #57, Terminating..."},
        {"PLAYER.DAT refused once for writing", "PLAYER.DAT", "openat", "error=EACCES:when=2", Lands::New, ""},
        {"PLAYER.DAT refused for good for writing", "PLAYER.DAT", "openat", "error=EACCES:when=2+", Lands::Old,
         "File access error #70"},
        {"the record's write fails", "PLAYER.DAT", "pwrite64", "error=ENOSPC:when=1", Lands::Old,
         "Program error #61, Terminating..."},
        {"the record's flush fails", "PLAYER.DAT", "fsync", "error=EIO:when=1", Lands::Old,
         "Program error #57, Terminating..."},
        {"the day record's write fails", "court:OSTLIN.DAT", "pwrite64", "error=ENOSPC:when=1", Lands::Old,
         "Program error #61, Terminating..."},
        {"the day record's flush fails", "court:OSTLIN.DAT", "fsync", "error=EIO:when=1", Lands::Old,
         "Program error #57, Terminating..."},
        {"the rename is refused once", prepared, renames, "error=EACCES:when=1", Lands::New, ""},
        {"the rename fails", prepared, renames, "error=EIO", Lands::Old, "Program error #57, Terminating..."},
        {"the directory's flush after the rename fails", ".", "fsync", "error=EIO", Lands::New, "renamed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuitHost q;
        const HostFiles before = filesOf(q.host);
        const std::string path = c.file.starts_with("court:") ? q.host.courtFile(c.file.substr(6))
                                 : c.file == "."             ? q.host.paths().lordDir
                                                             : q.host.paths().lordDir + "/" + c.file;
        EXPECT_EQ(q.visit(path, c.trace, c.inject), "");
        const HostFiles after = filesOf(q.host);
        if (c.lands == Lands::New) {
            // The minutes left may have stepped meanwhile; the rest is exact.
            EXPECT_EQ(after.player, fresh.player);
            EXPECT_EQ(after.day, fresh.day);
            EXPECT_NE(after.drop, before.drop);
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_FALSE(pathExists(q.host.paths().lordDir + "/" + prepared));
        const auto log = q.host.errorLogLines();
        if (c.logged.empty()) {
            EXPECT_TRUE(log.empty()) << log.back();
        } else {
            ASSERT_FALSE(log.empty());
            EXPECT_NE(log.back().find(c.logged), std::string::npos) << log.back();
        }
    }
}

// Another node renames the host files in other letters while the session
// plays: the quit's writes land in the renamed files, and no second file
// whose name differs only in letter case is made beside them.
TEST(WriteBack, FilesRenamedInOtherLettersMidSessionTakeTheQuitsWrites) {
    QuitHost q;
    const std::string lord = q.host.paths().lordDir + "/";
    const std::string court = q.host.paths().courtDir + "/";
    writeFile(court + "OSTLIN.LOG", "");
    const HostFiles before = filesOf(q.host);
    const struct {
        std::string from, to;
    } renames[] = {
        {lord + "PLAYER.DAT", lord + "player.dat"},
        {lord + "INFO.1", lord + "info.1"},
        {court + "OSTLIN.DAT", court + "ostlin.dat"},
        {court + "OSTLIN.LOG", court + "ostlin.log"},
    };
    {
        DoorCaller caller(q.host.paths().courtDir, q.host.commandLine(), driveEnvironment(q.host.paths()));
        ASSERT_TRUE(caller.answerProbe());
        for (const char* key : {"e", "M", "E", "G", "b"}) ASSERT_TRUE(caller.answer(kWish, key)) << key;
        ASSERT_TRUE(caller.expect("Press a key ..."));
        for (const auto& r : renames) ASSERT_EQ(std::rename(r.from.c_str(), r.to.c_str()), 0) << r.from;
        caller.send(" ");
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(caller.answer(kWish, "Q")) << i;
        ASSERT_TRUE(caller.expect("Returning to LORD..."));
        ASSERT_TRUE(caller.exitedCleanly());
    }
    for (const auto& r : renames) EXPECT_FALSE(pathExists(r.from)) << "a twin of " << r.to;
    EXPECT_FALSE(pathExists(lord + "INFO$$$$.1"));
    EXPECT_NE(readFile(lord + "player.dat"), before.player);
    EXPECT_NE(readFile(lord + "info.1"), before.drop);
    EXPECT_NE(readFile(court + "ostlin.dat"), before.day);
    const std::string log = readFile(court + "ostlin.log");
    EXPECT_NE(log.find("quit"), std::string::npos) << log;
}

}  // namespace
}  // namespace ostlin::test
