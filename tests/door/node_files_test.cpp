// The drop file and the node data file: reading, the write-back of lines 4
// and 5, and the failures.
#include "door/node_files.h"
#include "door/session_exit.h"

#include <gtest/gtest.h>

#include "app/sample_host.h"
#include "session/basic_text.h"
#include "support/simulated_platform.h"
#include "support/host_fixture.h"

namespace ostlin {
namespace {

using test::TestHost;

std::string dropText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::vector<std::string> fourteenLines() {
    return {"0", "3", "no", "FAIRY NO", "60", "Thorne", "Sysop", "Local", "0", "38400", "0", "UART", "1", "0"};
}

struct NodeRun {
    TestHost host;
    SimPlatform platform;
    Session s = test::makeSession(platform, host);

    NodeRun() {
        s.ctx.hostDir = fitField(host.paths().lordDir + "/", 31);
        s.ctx.kitDir = fitField(host.paths().courtDir + "/", 31);
        s.ctx.configLoaded = true;
        s.ctx.node = 1;
    }
    std::string dropPath() const { return host.paths().dropFile; }
    std::string preparedPath() const { return host.paths().lordDir + "/INFO$$$$.1"; }
    // The drop file as the exit would put it in place.
    std::string prepared() {
        prepareDropFile(s, dropPath(), preparedPath());
        return test::readFile(preparedPath());
    }
    // Runs a step; returns the message logged when the session ended.
    template <typename Step>
    std::string ended(Step step) {
        if (runSession(s, step)) {
            const auto lines = host.errorLogLines();
            return lines.empty() ? "(nothing logged)" : lines.back().substr(19);
        }
        return "";
    }
};

TEST(DropFile, LinesSetTheSessionValues) {
    NodeRun run;
    auto lines = fourteenLines();
    lines[0] = "41";
    lines[2] = "Yes, RIP";
    lines[3] = "the player has a fairy: yes";
    lines[4] = "  37.5 minutes";
    lines[5] = "A name much longer than thirty characters";
    lines[8] = "2";
    lines[9] = "2400";
    lines[10] = "19200";
    lines[11] = "fossil";
    run.host.writeDropFile(dropText(lines));
    ASSERT_EQ(run.ended([&] { readDropFile(run.s); }), "");
    const DoorContext& c = run.s.ctx;
    EXPECT_EQ(rtrim(c.dropFilePath), rtrim(c.hostDir) + "INFO.1");
    EXPECT_EQ(c.playerRecordNumber, 42);
    EXPECT_EQ(c.ansi, 1);
    EXPECT_EQ(c.rip, 1);
    EXPECT_EQ(c.fairy, 1);
    EXPECT_EQ(c.minutesLeft, 38);  // 37.5 rounds to the even 38
    EXPECT_EQ(c.dropPlayerName, "A name much longer than thirty");
    EXPECT_EQ(c.commPort, 2);
    EXPECT_EQ(c.baud, 2400);
    EXPECT_EQ(c.lockedBaud, 19200);
    EXPECT_EQ(c.fossil, 1);
}

TEST(DropFile, TerminalLineSwitchesAnsi) {
    const std::pair<const char*, int> cases[] = {{"3", 1}, {"2", 0}, {"0", 0}, {"", 0}, {"2.6", 1}};
    for (const auto& [line, ansi] : cases) {
        NodeRun run;
        auto lines = fourteenLines();
        lines[1] = line;
        run.host.writeDropFile(dropText(lines));
        ASSERT_EQ(run.ended([&] { readDropFile(run.s); }), "");
        EXPECT_EQ(run.s.ctx.ansi, ansi) << "line 2 \"" << line << "\"";
    }
}

TEST(DropFile, BadDropFilesEndTheSession) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    auto withLine = [](int index, const char* value) {
        auto lines = fourteenLines();
        lines[static_cast<std::size_t>(index)] = value;
        return dropText(lines);
    };
    auto firstLines = [](std::size_t count) {
        auto lines = fourteenLines();
        lines.resize(count);
        return dropText(lines);
    };
    const Case cases[] = {
        {"13 lines", firstLines(13), "Program error #62, Terminating..."},
        {"empty", "", "Program error #62, Terminating..."},
        {"minutes above 32767", withLine(4, "40000"), "Program error #6, Terminating..."},
        {"record index 32767", withLine(0, "32767"), "Program error #6, Terminating..."},
        {"speed above 32 bits", withLine(9, "3000000000"), "Program error #6, Terminating..."},
    };
    for (const Case& c : cases) {
        NodeRun run;
        run.host.writeDropFile(c.text);
        EXPECT_EQ(run.ended([&] { readDropFile(run.s); }), c.message) << c.name;
    }
}

TEST(DropFile, MissingDropFileNamesItsPath) {
    NodeRun run;
    run.s.ctx.node = 7;
    EXPECT_EQ(run.ended([&] { readDropFile(run.s); }), rtrim(run.s.ctx.hostDir) + "INFO.7 NOT FOUND!!!, Terminating...");
}

TEST(DropFile, TheRewriteReplacesLinesFourAndFiveAndKeepsFourteenLines) {
    NodeRun run;
    auto lines = fourteenLines();
    lines.push_back("line fifteen");
    lines.push_back("line sixteen");
    lines[2] = "  odd spacing kept  ";
    run.host.writeDropFile(dropText(lines));
    run.s.ctx.fairy = true;
    run.s.ctx.minutesLeft = 37;
    auto expected = fourteenLines();
    expected[2] = "  odd spacing kept  ";
    expected[3] = "FAIRY YES";
    expected[4] = "37";
    EXPECT_EQ(run.prepared(), dropText(expected));

    // The host never reads a negative count.
    run.s.ctx.fairy = false;
    run.s.ctx.minutesLeft = -3;
    expected[3] = "FAIRY NO";
    expected[4] = "0";
    EXPECT_EQ(run.prepared(), dropText(expected));

    run.s.ctx.minutesLeft = 32767;
    expected[4] = "32767";
    EXPECT_EQ(run.prepared(), dropText(expected));
}

// A drop file that ends early is past-the-end (62), and no half rewrite is
// left beside it.
TEST(DropFile, ShortDropFileLeavesNoPreparedFile) {
    NodeRun run;
    auto lines = fourteenLines();
    lines.resize(10);
    run.host.writeDropFile(dropText(lines));
    run.s.ctx.minutesLeft = 5;
    try {
        run.prepared();
        ADD_FAILURE() << "a drop file of 10 lines was rewritten";
    } catch (const DosError& e) {
        EXPECT_EQ(e.number(), 62);
    }
    EXPECT_EQ(test::readFile(run.dropPath()), dropText(lines));
    EXPECT_FALSE(test::pathExists(run.preparedPath()));
}

// The sample host writes its drop file by the same list the door reads it
// by: every value it was given comes back.
TEST(DropFile, TheSampleHostsDropFileReadsBackToItsValues) {
    SampleHostOptions remote;
    remote.playerIndex = 3;
    remote.port = 2;
    remote.minutes = 7;
    remote.ansi = false;
    remote.fairy = false;
    remote.baud = 115200;
    remote.fossil = true;
    SampleHostOptions local;
    local.playerIndex = 2;  // "Pip   ": the name's blanks are not written
    local.fairy = true;
    for (const SampleHostOptions& o : {remote, local}) {
        NodeRun run;
        run.host.writeDropFile(sampleDropFile(o));
        ASSERT_EQ(run.ended([&] { readDropFile(run.s); }), "");
        const DoorContext& c = run.s.ctx;
        const PlayerRecord player = samplePlayers().at(static_cast<std::size_t>(o.playerIndex)).record;
        EXPECT_EQ(c.playerRecordNumber, o.playerIndex + 1);
        EXPECT_EQ(c.ansi, o.ansi);
        EXPECT_FALSE(c.rip);
        EXPECT_EQ(c.fairy, *o.fairy);
        EXPECT_EQ(c.minutesLeft, o.minutes);
        EXPECT_EQ(c.dropPlayerName, fitField(rtrim(player.name), 30));
        EXPECT_EQ(c.commPort, o.port);
        EXPECT_EQ(c.baud, o.baud);
        EXPECT_EQ(c.lockedBaud, 0);
        EXPECT_EQ(c.fossil, o.fossil);
        EXPECT_EQ(test::readFile(run.dropPath()).find(rtrim(player.name) + " \r\n"), std::string::npos);
    }
}

TEST(NodeFile, LastUpperCasePortLineSetsTheInterruptLine) {
    struct Case {
        const char* text;
        int irq;
    };
    const Case cases[] = {
        {"Node 1\r\nno port here\r\n", 0},
        {"port 5\r\n", 0},
        {"PORT 3\r\nport 5\r\n", 3},
        {"PORT 3\r\nPORT 7\r\nother\r\n", 7},
        {"PORT IRQ 4", 4},
        {"PORT", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        NodeRun run;
        test::writeFile(run.host.paths().nodeFile, c.text);
        ASSERT_EQ(run.ended([&] { readNodeFile(run.s); }), "") << c.text;
        EXPECT_EQ(run.s.ctx.irq, c.irq) << c.text;
    }
}

TEST(NodeFile, MissingNodeFileNamesItsPath) {
    NodeRun run;
    run.s.ctx.node = 12;
    EXPECT_EQ(run.ended([&] { readNodeFile(run.s); }), rtrim(run.s.ctx.hostDir) + "NODE12.DAT NOT FOUND!!!, Terminating...");
}

}  // namespace
}  // namespace ostlin
