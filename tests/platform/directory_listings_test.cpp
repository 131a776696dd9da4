// The kept matches of case-blind lookups: when a lookup reads the directory,
// and that the session's own changes stand for what is on disk.
#include "platform/directory_listings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace ostlin {
namespace {

using Answer = DirectoryListings::Answer;
using test::TempDir;
using test::writeFile;

TEST(DirectoryListings, ReadsADirectoryOnceForEachNameAndAgainOnlyForAMissOrWhenAsked) {
    TempDir dir;
    writeFile(dir / "Info.1", "");
    DirectoryListings listings;
    Answer answer{};
    const struct {
        const char* name;
        bool reread;
        const char* expected;
        Answer how;
    } steps[] = {
        {"INFO.1", false, "Info.1", Answer::ReadNow},
        {"INFO.1", false, "Info.1", Answer::Remembered},
        {"INFO.1", true, "Info.1", Answer::ReadNow},
        // The same name in other letters is a lookup of its own: the
        // directory may hold an exact match for it.
        {"info.1", false, "Info.1", Answer::ReadNow},
        // A miss is not kept: the file may be made meanwhile.
        {"NODE1.DAT", false, "NODE1.DAT", Answer::ReadNow},
        {"NODE1.DAT", false, "NODE1.DAT", Answer::ReadNow},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(listings.match(dir.path(), step.name, step.reread, answer), step.expected) << step.name;
        EXPECT_EQ(answer, step.how) << step.name;
    }
    EXPECT_EQ(listings.match(dir / "missing", "INFO.1", false, answer), "INFO.1");
    EXPECT_EQ(answer, Answer::Unreadable);
}

TEST(DirectoryListings, TheSessionsOwnChangesStandForTheDisk) {
    TempDir dir;
    writeFile(dir / "talk.dat", "");
    writeFile(dir / "TALK.DAT", "");
    DirectoryListings listings;
    Answer answer{};
    // A name made stands for itself; another spelling asks the disk, which
    // holds an exact match for it.
    listings.add(dir.path(), "TALK.DAT");
    EXPECT_EQ(listings.match(dir.path(), "TALK.DAT", false, answer), "TALK.DAT");
    EXPECT_EQ(answer, Answer::Remembered);
    EXPECT_EQ(listings.match(dir.path(), "talk.dat", false, answer), "talk.dat");
    EXPECT_EQ(answer, Answer::ReadNow);

    // A removed entry stands for nothing, under any name that matched it.
    ASSERT_EQ(::unlink((dir / "talk.dat").c_str()), 0);
    listings.drop(dir.path(), "talk.dat");
    EXPECT_EQ(listings.match(dir.path(), "talk.dat", false, answer), "TALK.DAT");
    EXPECT_EQ(answer, Answer::ReadNow);
    ASSERT_EQ(::unlink((dir / "TALK.DAT").c_str()), 0);
    listings.drop(dir.path(), "TALK.DAT");
    EXPECT_EQ(listings.match(dir.path(), "talk.dat", false, answer), "talk.dat");
    EXPECT_EQ(answer, Answer::ReadNow);
}

}  // namespace
}  // namespace ostlin
