// Screen control on both screens: clearing and cursor moves.
#include <gtest/gtest.h>

#include <string>

#include "support/sim_session.h"
#include "term/local_writer.h"
#include "term/screen_control.h"

namespace ostlin::test {
namespace {

TEST(ClearScreen, AnsiOffSendsFormFeedAndKeepsTheAttribute) {
    SimSession t(false);
    localWrite(t.s, "\x1b[44mtext\x1b[5;5H");
    clearScreen(t.s);
    EXPECT_EQ(t.takeSent(), "\f");
    EXPECT_EQ(t.cell(1, 1), (Cell{' ', 0x17}));
    EXPECT_EQ(t.s.term.writer.row, 1);
    EXPECT_EQ(t.s.term.writer.column, 1);
    SimSession a(true);
    clearScreen(a.s);
    EXPECT_EQ(a.takeSent(), "\x1b[2J");
}

TEST(MoveCursor, SendsTheCallerFirstAndMovesTheWriter) {
    SimSession t;
    moveCursor(t.s, 5, 1);
    EXPECT_EQ(t.takeSent(), "\x1b[5;1H");
    EXPECT_EQ(t.s.term.writer.row, 5);
    EXPECT_EQ(t.s.term.writer.column, 1);
}

}  // namespace
}  // namespace ostlin::test
