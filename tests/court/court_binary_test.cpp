// The built ostlin with a remote caller on a socket: a whole visit of every
// place with the host's files checked afterwards, and eight nodes adding to
// the conversation board at the same moment, with and without the sysop
// clearing it meanwhile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "court/court_day_state.h"
#include "support/court_fixture.h"
#include "support/door_caller.h"
#include "support/host_fixture.h"
#include "session/basic_text.h"
#include "door/player_codec.h"
#include "platform/posix_platform.h"
#include "support/child_process.h"

namespace ostlin::test {
namespace {

constexpr std::size_t kRecordLength = 236;
const std::string kWish = "What is your wish, ";
const std::string kPress = "Press a key ...";

// The number in the first match of `pattern` in the plain text, or none.
std::optional<long> figureIn(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return std::nullopt;
    return std::stol(match[1].str());
}

std::string today() { return dayDateText(SystemClock().now()); }

// A prompt the caller waits for, the key it then sends, and the name under
// which what arrived up to the prompt is kept, for the steps whose outcome
// the dice decide.
struct VisitStep {
    std::string prompt;
    std::string key;
    std::string keep = {};
};

const VisitStep kWholeVisit[] = {
    // The title, the court, the marketplace: five gems and the horse sold.
    {kWish, "e"}, {kWish, "M"}, {kWish, "E"}, {kWish, "G"}, {kWish, "b"}, {kPress, " "},
    {kWish, "H"}, {kWish, "S"}, {"Here's your 30000 gold.", ""}, {kPress, " "}, {kWish, "Q"},
    {kWish, "F"}, {kWish, "Q"}, {kWish, "Y"}, {kPress, " "}, {kWish, "Q"}, {kWish, "Q"},
    // The inn: a word on the board, then a flirt.
    {kWish, "I"}, {kWish, "C"}, {"ontinue", "A"}, {"^\r\n", "Hello from Thorne\r"}, {kWish, "F"},
    {"What do you do to her, ", "W"}, {kPress, " ", "flirt"}, {kWish, "Q"},
    // The temple: the chant, the tuba and an obscene scream.
    {kWish, "T"}, {kWish, "C"}, {kPress, " ", "chant"}, {kWish, "P"}, {"Play which instrument, ", "T"},
    {kPress, " ", "tuba"}, {kWish, "S"}, {kWish, "O"}, {kPress, " ", "scream"}, {kWish, "Q"}, {kWish, "Q"},
};

TEST(CourtBinary, AWholeVisitWritesBackExactlyTheChangesMade) {
    const TestHost host(kThorne);  // level 12, 72017 gold, 12 gems, a horse, charm 9
    const SampleHostPaths& paths = host.paths();
    const std::string playerFile = readFile(paths.playerFile);
    PlayerRecord expected = decodePlayer(playerFile.substr(0, kRecordLength));

    DoorCaller caller(paths.courtDir, paths.commandLine, driveEnvironment(paths));
    ASSERT_TRUE(caller.answerProbe());
    std::map<std::string, std::string> kept;
    for (std::size_t i = 0; i < std::size(kWholeVisit); ++i) {
        const VisitStep& step = kWholeVisit[i];
        ASSERT_TRUE(caller.answer(step.prompt, step.key)) << "step " << i + 1 << " never saw " << step.prompt;
        if (!step.keep.empty()) kept[step.keep] = plainText(caller.lastStretch());
    }
    ASSERT_TRUE(caller.expect("Returning to LORD..."));
    ASSERT_TRUE(caller.exitedCleanly());
    const std::string& flirt = kept["flirt"];
    const std::string& chant = kept["chant"];
    const std::string& tuba = kept["tuba"];
    const std::string& scream = kept["scream"];

    // What the screens said happened is exactly what the files hold.
    expected.gold += -60000 + 30000;
    expected.gems += 5;
    expected.horse = 0;
    if (const auto won = figureIn(flirt, "You recieve (\\d+) experience!")) {
        expected.experience += *won;
    } else {
        const auto lost = figureIn(flirt, "You lose (\\d+) experience for being too outgoing!");
        ASSERT_TRUE(lost.has_value()) << flirt;
        expected.experience -= *lost;
    }
    if (chant.find("You receive 1 charm point!") != std::string::npos) {
        expected.charm += 1;
    } else {
        ASSERT_NE(chant.find("You lose 1 charm point for annoying the monks"), std::string::npos) << chant;
        expected.charm -= 1;
    }
    if (tuba.find("You receive 1 charm point!") != std::string::npos) {
        expected.charm += 1;
    } else {
        ASSERT_NE(tuba.find("You lose 1 charm point!"), std::string::npos) << tuba;
        expected.charm -= 1;
    }
    if (const auto won = figureIn(scream, "You receive (\\d+) experience points!")) {
        EXPECT_EQ(*won % 12, 0);
        expected.experience += *won;
    } else {
        ASSERT_NE(scream.find("You lose 2 charm points for being SO rude!"), std::string::npos) << scream;
        expected.charm -= 2;
    }
    const std::string written = readFile(paths.playerFile);
    ASSERT_EQ(written.size(), playerFile.size());
    EXPECT_EQ(decodePlayer(written.substr(0, kRecordLength)), expected);
    EXPECT_EQ(written.substr(kRecordLength), playerFile.substr(kRecordLength)) << "the other players are untouched";

    CourtDayState day{1, 1, 1, 1, 48 - 5};
    EXPECT_EQ(readFile(paths.courtDir + "/OSTLIN.DAT"), encodeDayRecord(day, 1, "Ostlin", today()));
    EXPECT_EQ(readFile(paths.courtDir + "/TALK.DAT"), "`%Thorne:\r\nHello from Thorne\r\n");
    EXPECT_FALSE(pathExists(paths.courtDir + "/ZIVIRU.ERR")) << readFile(paths.courtDir + "/ZIVIRU.ERR");
    const std::string log = readFile(paths.courtDir + "/OSTLIN.LOG");
    EXPECT_TRUE(std::regex_match(log, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t1\tThorne\t\\d+\tquit\tbbs\n")))
        << log;
}

// A board whose new copy cannot be emptied, written or put in the board's
// place: the copy is removed (a leftover one too), the board stays as it was,
// and the session ends with the error, nothing written back.
TEST(CourtBinary, ACopyOfTheBoardThatCannotBeWrittenIsRemoved) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/deps.sh)";
    const struct {
        const char* name;
        std::string trace;
        std::string inject;
        bool leftover;  // a TALK.TMP from an earlier add is there
    } cases[] = {
        {"a line of the copy fails", "write", "error=EIO:when=2", false},
        {"emptying a new copy fails", "ftruncate", "error=EIO", false},
        {"emptying a leftover copy fails", "ftruncate", "error=EIO", true},
        {"the rename fails", "rename,renameat,renameat2", "error=EIO", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestHost host(kThorne);
        const SampleHostPaths& paths = host.paths();
        writeFile(paths.courtDir + "/TALK.DAT", "`%Pip:\r\nFirst!\r\n");
        if (c.leftover) writeFile(paths.courtDir + "/TALK.TMP", "`%Half:\r\n");
        const auto before = host.lordFiles();
        // A sanitized door's leak check cannot stop a traced process.
        std::vector<std::string> environment = driveEnvironment(paths);
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        DoorCaller caller(paths.courtDir, paths.commandLine, environment, DoorCaller::Line::Local,
                          {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-P", paths.courtDir + "/TALK.TMP", "-e",
                           "trace=" + c.trace, "-e", "inject=" + c.trace + ":" + c.inject});
        ASSERT_TRUE(caller.answerProbe());
        for (const VisitStep& step : {VisitStep{kWish, "e"}, VisitStep{kWish, "I"}, VisitStep{kWish, "C"},
                                      VisitStep{"ontinue", "A"}, VisitStep{"^\r\n", "Hello\r"}}) {
            ASSERT_TRUE(caller.answer(step.prompt, step.key)) << step.prompt;
        }
        ASSERT_TRUE(caller.exitedCleanly());
        EXPECT_FALSE(pathExists(paths.courtDir + "/TALK.TMP"));
        EXPECT_EQ(readFile(paths.courtDir + "/TALK.DAT"), "`%Pip:\r\nFirst!\r\n");
        EXPECT_EQ(host.lordFiles(), before);
        const auto errors = host.errorLogLines();
        ASSERT_FALSE(errors.empty());
        EXPECT_TRUE(errors.back().ends_with("Program error #57, Terminating...")) << errors.back();
    }
}

// Eight players on eight nodes of one host.
void writeEightNodeHost(const TestHost& host) {
    const SampleHostPaths& paths = host.paths();
    SampleHostOptions options;
    options.port = 1;
    std::string players;
    for (int i = 0; i < 8; ++i) {
        PlayerRecord p = samplePlayers()[static_cast<std::size_t>(i % 6)].record;
        p.name = fitField("Caller" + std::to_string(i + 1), 20);
        players += encodePlayer(p);
        options.playerIndex = 0;
        options.node = i + 1;
        std::string drop = sampleDropFile(options);
        drop.replace(0, drop.find("\r\n"), std::to_string(i));
        const std::string firstName = rtrim(samplePlayers()[0].record.name);
        drop.replace(drop.find(firstName), firstName.size(), rtrim(p.name));
        writeFile(paths.lordDir + "/INFO." + std::to_string(i + 1), drop);
        writeFile(paths.lordDir + "/NODE" + std::to_string(i + 1) + ".DAT",
                  "Node " + std::to_string(i + 1) + "\r\nPORT 4\r\n");
    }
    writeFile(paths.playerFile, players);
}

// A caller on each of the eight nodes, at the board's line for a new entry.
std::vector<std::unique_ptr<DoorCaller>> callersAtTheBoard(const SampleHostPaths& paths) {
    std::vector<std::unique_ptr<DoorCaller>> callers;
    for (int node = 1; node <= 8; ++node) {
        std::string commandLine = paths.commandLine;
        commandLine.replace(commandLine.rfind("/N1"), 3, "/N" + std::to_string(node));
        callers.push_back(std::make_unique<DoorCaller>(paths.courtDir, commandLine, driveEnvironment(paths)));
    }
    // Each terminal answers its probe at once; then every caller goes to the
    // inn's board and asks to add.
    for (auto& caller : callers) {
        EXPECT_TRUE(caller->answerProbe());
    }
    for (auto& caller : callers) {
        EXPECT_TRUE(caller->answer(kWish, "E"));
        EXPECT_TRUE(caller->answer(kWish, "I"));
        EXPECT_TRUE(caller->answer(kWish, "C"));
        EXPECT_TRUE(caller->answer("ontinue", "A"));
        EXPECT_TRUE(caller->expect("^\r\n"));
    }
    return callers;
}

// The board's lines when it is whole: every line ends in CR LF and every
// entry is a speaker with the words that speaker typed.
std::optional<std::vector<std::string>> wholeBoard(const std::string& board) {
    std::optional<std::vector<std::string>> read = crlfLines(board);
    if (!read || read->size() % 2 != 0) return std::nullopt;
    const std::vector<std::string>& lines = *read;
    const std::string words = "Words of node ";
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const bool sysop = lines[i] == "`%Sysop:" && lines[i + 1] == "Welcome";
        const bool caller = lines[i + 1].starts_with(words) &&
                            lines[i] == "`%Caller" + lines[i + 1].substr(words.size()) + ":";
        if (!sysop && !caller) return std::nullopt;
    }
    return read;
}

TEST(CourtBinary, EightNodesAddingAtOnceLeaveEightWholeEntries) {
    const TestHost host(kThorne);
    writeEightNodeHost(host);
    const SampleHostPaths& paths = host.paths();
    const std::vector<std::unique_ptr<DoorCaller>> callers = callersAtTheBoard(paths);
    ASSERT_FALSE(HasFailure());
    // All eight lines are typed at the same moment.
    for (std::size_t i = 0; i < callers.size(); ++i) {
        callers[i]->send("Words of node " + std::to_string(i + 1) + "\r");
    }
    for (auto& caller : callers) {
        ASSERT_TRUE(caller->answer(kWish, "Q"));
        ASSERT_TRUE(caller->answer(kWish, "Q"));
        ASSERT_TRUE(caller->expect("Returning to LORD..."));
        EXPECT_TRUE(caller->exitedCleanly());
    }

    const std::string board = readFile(paths.courtDir + "/TALK.DAT");
    const std::optional<std::vector<std::string>> whole = crlfLines(board);
    ASSERT_TRUE(whole) << "every line ends in CR LF";
    const std::vector<std::string>& lines = *whole;
    ASSERT_EQ(lines.size(), 16u) << board;
    std::set<int> nodes;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string node = lines[i + 1].substr(std::string("Words of node ").size());
        EXPECT_EQ(lines[i], "`%Caller" + node + ":");
        EXPECT_EQ(lines[i + 1], "Words of node " + node);
        nodes.insert(std::stoi(node));
    }
    EXPECT_EQ(nodes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(pathExists(paths.courtDir + "/TALK.TMP"));
}

// The sysop clears the board eight times while the eight lines go in: every
// look at the board, during and after, finds it whole.
TEST(CourtBinary, ClearingTheBoardWhileEightNodesAddLeavesItWhole) {
    const TestHost host(kThorne);
    writeEightNodeHost(host);
    const SampleHostPaths& paths = host.paths();
    const std::string boardFile = paths.courtDir + "/TALK.DAT";
    writeFile(boardFile, "`%Sysop:\r\nWelcome\r\n");
    const std::vector<std::unique_ptr<DoorCaller>> callers = callersAtTheBoard(paths);
    ASSERT_FALSE(HasFailure());

    std::vector<ChildProcess> clears;
    for (std::size_t i = 0; i < callers.size(); ++i) {
        callers[i]->send("Words of node " + std::to_string(i + 1) + "\r");
        clears.emplace_back(ChildSpec{OSTLIN_HOST_BINARY, {"board", paths.courtDir, "clear"}, "/tmp", {}, {}});
    }
    int looks = 0;
    int torn = 0;
    const auto look = [&] {
        ++looks;
        if (!wholeBoard(readFile(boardFile))) ++torn;
    };
    for (ChildProcess& clear : clears) EXPECT_EQ(clear.wait(60, look).exitStatus, 0);
    for (const auto& caller : callers) {
        ASSERT_TRUE(caller->answer(kWish, "Q"));
        ASSERT_TRUE(caller->answer(kWish, "Q"));
        ASSERT_TRUE(caller->expect("Returning to LORD..."));
        EXPECT_TRUE(caller->exitedCleanly());
        look();
    }
    EXPECT_EQ(torn, 0) << "of " << looks << " looks";

    const std::optional<std::vector<std::string>> lines = wholeBoard(readFile(boardFile));
    ASSERT_TRUE(lines) << readFile(boardFile);
    std::set<std::string> distinct(lines->begin(), lines->end());
    EXPECT_EQ(distinct.size(), lines->size()) << "no entry twice";
    EXPECT_LE(lines->size(), 16u);
    EXPECT_FALSE(pathExists(paths.courtDir + "/TALK.TMP"));
    EXPECT_FALSE(pathExists(paths.courtDir + "/ZIVIRU.ERR")) << readFile(paths.courtDir + "/ZIVIRU.ERR");
}

}  // namespace
}  // namespace ostlin::test
