// The kept directory listings: when a lookup reads the directory, and that
// the session's own changes never stand in for a listing not yet read.
#include "platform/directory_listings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace ostlin {
namespace {

using Answer = DirectoryListings::Answer;
using test::TempDir;
using test::writeFile;

TEST(DirectoryListings, ReadsADirectoryOnceAndAgainOnlyForAMissOrWhenAsked) {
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
        {"info.1", false, "Info.1", Answer::Remembered},
        {"Info.1", true, "Info.1", Answer::ReadNow},
        {"NODE1.DAT", false, "NODE1.DAT", Answer::ReadNow},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(listings.match(dir.path(), step.name, step.reread, answer), step.expected) << step.name;
        EXPECT_EQ(answer, step.how) << step.name;
    }
    EXPECT_EQ(listings.match(dir / "missing", "INFO.1", false, answer), "INFO.1");
    EXPECT_EQ(answer, Answer::Unreadable);
}

TEST(DirectoryListings, TheSessionsOwnChangesKeepAReadListingAsTheDiskIs) {
    TempDir dir;
    writeFile(dir / "talk.dat", "");
    writeFile(dir / "TALK.DAT", "");
    DirectoryListings listings;
    Answer answer{};
    // Not read yet: a name added is no listing of its own, so the disk is
    // asked, and it holds the exact name.
    listings.add(dir.path(), "TALK.DAT");
    EXPECT_EQ(listings.match(dir.path(), "talk.dat", false, answer), "talk.dat");
    EXPECT_EQ(answer, Answer::ReadNow);
    ASSERT_EQ(::unlink((dir / "TALK.DAT").c_str()), 0);
    listings.drop(dir.path(), "TALK.DAT");

    writeFile(dir / "TALK.TMP", "");
    listings.add(dir.path(), "TALK.TMP");
    EXPECT_EQ(listings.match(dir.path(), "talk.tmp", false, answer), "TALK.TMP");
    EXPECT_EQ(answer, Answer::Remembered);

    listings.drop(dir.path(), "talk.dat");
    EXPECT_EQ(listings.match(dir.path(), "TALK.DAT", false, answer), "talk.dat");
    EXPECT_EQ(answer, Answer::ReadNow);
}

}  // namespace
}  // namespace ostlin
