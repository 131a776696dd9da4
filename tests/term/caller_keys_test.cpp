// The caller's bytes as keys: cursor-position reports taken out under every
// profile, cursor keys' sequences taken out where the profile ignores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/caller_keys.h"

namespace ostlin {
namespace {

struct ScanCase {
    const char* what;
    std::vector<std::string> reads;  // the caller's bytes, one read each
    std::string ignoredKeys;         // the keys where cursor keys are ignored
    std::string byteKeys;            // the keys where they are bytes
    int reports = 0;
};

const std::string kEsc = "\x1b";

TEST(CallerKeys, TakeOutReportsAndIgnoredCursorKeys) {
    const std::string longRun(40, '1');
    const ScanCase cases[] = {
        {"Up, Down, Right, Left", {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"}, "", "\x1b[A\x1b[B\x1b[C\x1b[D"},
        {"the application cursor keys", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, "", "\x1bOA\x1bOB\x1bOC\x1bOD"},
        {"Ctrl-Right with parameters", {"\x1b[1;5C"}, "", "\x1b[1;5C"},
        {"Delete and Page Down", {"\x1b[3~\x1b[6~"}, "", "\x1b[3~\x1b[6~"},
        {"keys around an arrow", {"a\x1b[Db"}, "ab", "a\x1b[Db"},
        {"an arrow split between reads", {"\x1b[", "D", "x"}, "x", "\x1b[Dx"},
        {"Alt-Up: ESC, then the arrow", {"\x1b\x1b[A"}, kEsc, "\x1b\x1b[A"},
        {"a report is no key", {"\x1b[24;1R" "e"}, "e", "e", 1},
        {"a report split between reads", {"\x1b[2", "4;80R"}, "", "", 1},
        {"an arrow and a report", {"\x1b[D\x1b[5;1Rq"}, "q", "\x1b[Dq", 1},
        {"a key's parameters are no report", {"\x1b[9;0*9R\x1b[1;2;3R\x1bO5;1R"}, "",
         "\x1b[9;0*9R\x1b[1;2;3R\x1bO5;1R"},
        {"ESC and a letter", {"\x1bx"}, "\x1bx", "\x1bx"},
        {"a control byte breaks a sequence", {"\x1b[1\r"}, "\x1b[1\r", "\x1b[1\r"},
        {"a high byte breaks one", {"\x1bO\xe9"}, "\x1bO\xe9", "\x1bO\xe9"},
        {"an endless parameter list is keys", {"\x1b[" + longRun + "C"}, "\x1b[" + longRun + "C",
         "\x1b[" + longRun + "C"},
    };
    for (const ScanCase& c : cases) {
        for (const CursorKeys mode : {CursorKeys::Ignored, CursorKeys::Bytes}) {
            CallerKeyScan scan;
            for (const std::string& read : c.reads) {
                for (char byte : read) scanCallerByte(scan, mode, static_cast<std::uint8_t>(byte));
                endOfReceived(scan, mode);
            }
            EXPECT_EQ(scan.keys, mode == CursorKeys::Ignored ? c.ignoredKeys : c.byteKeys) << c.what;
            EXPECT_EQ(scan.held, "") << c.what;
            EXPECT_EQ(scan.reports, c.reports) << c.what;
        }
    }
}

// Where cursor keys are one key, an ESC that the bytes received so far end
// with is the caller's Escape key at once, and what the caller types after
// it is keys; where they are bytes, the ESC waits for the next byte, as it
// always did.
TEST(CallerKeys, AnEscThatCameAloneIsTheEscapeKey) {
    for (const CursorKeys mode : {CursorKeys::Ignored, CursorKeys::Bytes}) {
        const bool ignored = mode == CursorKeys::Ignored;
        CallerKeyScan scan;
        scanCallerByte(scan, mode, 0x1b);
        endOfReceived(scan, mode);
        EXPECT_EQ(scan.keys, ignored ? kEsc : "") << ignored;
        for (char byte : std::string("[A")) scanCallerByte(scan, mode, static_cast<std::uint8_t>(byte));
        EXPECT_EQ(scan.keys, "\x1b[A") << ignored;
    }
}

}  // namespace
}  // namespace ostlin
