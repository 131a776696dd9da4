// The exclusive lock on a lock file: held against every other process until
// released, and created when missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/file_lock.h"
#include "support/child_process.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

// Whether another process could take the lock right now.
bool anotherProcessCanLock(const std::string& path) {
    test::ChildProcess child([&] {
        const int fd = ::open(path.c_str(), O_RDWR);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
    });
    const test::RunResult run = child.wait();
    return run.exited && run.exitStatus == 0;
}

TEST(ExclusiveFileLock, HoldsOffEveryOtherProcessUntilReleased) {
    test::TempDir dir;
    const std::string path = dir / "TALK.LCK";
    {
        const ExclusiveFileLock lock(path);
        EXPECT_TRUE(test::pathExists(path));
        EXPECT_FALSE(anotherProcessCanLock(path));
    }
    EXPECT_TRUE(anotherProcessCanLock(path));
}

TEST(ExclusiveFileLock, ALockAnotherProcessHoldsIsRefusedAt70WithoutWaiting) {
    test::TempDir dir;
    const std::string path = dir / "TALK.LCK";
    const test::LockHolder holder(path, -1);
    try {
        const ExclusiveFileLock lock(path, 0);
        FAIL() << "the lock was taken";
    } catch (const DosError& e) {
        EXPECT_EQ(e.number(), 70);
    }
}

TEST(ExclusiveFileLock, ALockFileThatCannotBeMadeIsADosError) {
    test::TempDir dir;
    try {
        const ExclusiveFileLock lock(dir / "missing/TALK.LCK");
        FAIL() << "no error";
    } catch (const DosError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

}  // namespace
}  // namespace ostlin
