// Every start-up failure through the built ostlin against a host written by
// ostlin-host init: the message logged with its date and time in the right
// directory, exit status 0, and the host's files untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>

#include "support/lock_holder.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

using test::readFile;
using test::writeFile;

struct BinaryHost {
    test::TempDir dir;
    std::string lord = dir / "lord";
    std::string court = dir / "court";
    std::string start = dir / "start";  // where the host starts the program

    BinaryHost() {
        const test::RunResult init = test::runOstlinHost({"init", dir.path()});
        if (!init.exited || init.exitStatus != 0) throw std::runtime_error("init failed: " + init.output);
        test::makeDirectory(start);
    }
    std::string upperLord() const {
        std::string text;
        for (char c : lord) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text + "\\";
    }
};

std::string dropWithLine(const std::string& drop, int number, const std::string& value) {
    std::size_t begin = 0;
    for (int i = 1; i < number; ++i) begin = drop.find("\r\n", begin) + 2;
    std::string text = drop;
    text.replace(begin, text.find("\r\n", begin) - begin, value);
    return text;
}

TEST(ProgramFailures, EachFailureIsLoggedAndLeavesTheHostAlone) {
    enum class LogIn { Start, Court };
    struct Case {
        const char* name;
        std::function<void(BinaryHost&)> prepare;
        std::function<std::string(BinaryHost&)> arguments;
        std::function<std::string(BinaryHost&)> message;
        LogIn logIn;
    };
    auto normal = [](BinaryHost& h) { return "/CP" + h.court + " /N1"; };
    auto fixed = [](std::string text) { return [text](BinaryHost&) { return text; }; };
    auto nothing = [](BinaryHost&) {};
    auto dropLine = [](int number, std::string value) {
        return [number, value](BinaryHost& h) {
            writeFile(h.lord + "/INFO.1", dropWithLine(readFile(h.lord + "/INFO.1"), number, value));
        };
    };
    const Case cases[] = {
        {"no /CP", nothing, fixed("/N1"), fixed("Invalid Path Data on CommandLine!!!, Terminating..."), LogIn::Start},
        {"no /N", nothing, [](BinaryHost& h) { return "/CP" + h.court; }, fixed("Program error #5, Terminating..."),
         LogIn::Start},
        {"wrong module directory", nothing, [](BinaryHost& h) { return "/CP" + h.lord + " /N1"; },
         fixed("Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating..."), LogIn::Start},
        {"configuration of one line", [](BinaryHost& h) { writeFile(h.court + "/ZIVIRU.DAT", h.lord + "\r\n"); },
         normal, fixed("Program error #62, Terminating..."), LogIn::Start},
        {"no PLAYER.DAT", [](BinaryHost& h) { std::remove((h.lord + "/PLAYER.DAT").c_str()); }, normal,
         fixed("Invalid configuration file!!!, Terminating..."), LogIn::Court},
        {"no drop file", [](BinaryHost& h) { std::remove((h.lord + "/INFO.1").c_str()); }, normal,
         [](BinaryHost& h) { return h.upperLord() + "INFO.1 NOT FOUND!!!, Terminating..."; }, LogIn::Court},
        {"no node data file", [](BinaryHost& h) { std::remove((h.lord + "/NODE1.DAT").c_str()); }, normal,
         [](BinaryHost& h) { return h.upperLord() + "NODE1.DAT NOT FOUND!!!, Terminating..."; }, LogIn::Court},
        {"drop file of 13 lines",
         [](BinaryHost& h) {
             const std::string drop = readFile(h.lord + "/INFO.1");
             std::size_t end = 0;
             for (int i = 0; i < 13; ++i) end = drop.find("\r\n", end) + 2;
             writeFile(h.lord + "/INFO.1", drop.substr(0, end));
         },
         normal, fixed("Program error #62, Terminating..."), LogIn::Court},
        {"record index past the end", dropLine(1, "6"), normal, fixed("Program error #5, Terminating..."),
         LogIn::Court},
        {"name differs from the record", dropLine(6, "Somebody Else"), normal,
         fixed("Lord PLAYER.DAT Corrupt!!!, Terminating..."), LogIn::Court},
        {"FOSSIL that cannot set the rate",
         [](BinaryHost& h) {
             std::string drop = readFile(h.lord + "/INFO.1");
             drop = dropWithLine(drop, 9, "1");
             drop = dropWithLine(drop, 10, "14400");
             drop = dropWithLine(drop, 12, "FOSSIL");
             writeFile(h.lord + "/INFO.1", drop);
         },
         normal, fixed("Fossil Initialization error!!!, Terminating..."), LogIn::Court},
    };
    const std::regex stamp(R"(^\d\d-\d\d-\d{4}-\d\d:\d\d:\d\d)");
    for (const Case& c : cases) {
        BinaryHost h;
        c.prepare(h);
        const std::string player = readFile(h.lord + "/PLAYER.DAT");
        const std::string drop = readFile(h.lord + "/INFO.1");
        const test::RunResult run = test::runOstlin(c.arguments(h), h.start);
        EXPECT_TRUE(run.exited) << c.name << (run.timedOut ? " timed out" : " was killed");
        EXPECT_EQ(run.exitStatus, 0) << c.name;

        const std::string logDir = c.logIn == LogIn::Start ? h.start : h.court;
        const std::string otherDir = c.logIn == LogIn::Start ? h.court : h.start;
        const std::string log = readFile(logDir + "/ZIVIRU.ERR");
        EXPECT_TRUE(std::regex_search(log, stamp)) << c.name << ": " << log;
        EXPECT_EQ(log.size() > 19 ? log.substr(19) : log, c.message(h) + "\r\n") << c.name;
        EXPECT_FALSE(test::pathExists(otherDir + "/ZIVIRU.ERR")) << c.name;
        EXPECT_EQ(readFile(h.lord + "/PLAYER.DAT"), player) << c.name;
        EXPECT_EQ(readFile(h.lord + "/INFO.1"), drop) << c.name;
        EXPECT_FALSE(test::pathExists(h.lord + "/INFO$$$$.1")) << c.name;
    }
}

TEST(ProgramFailures, DropFileLockedForGoodEndsWithFileAccessError70) {
    BinaryHost h;
    const std::string drop = readFile(h.lord + "/INFO.1");
    test::LockHolder holder(h.lord + "/INFO.1", -1);
    const test::RunResult run = test::runOstlin("/CP" + h.court + " /N1", h.start);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(h.court + "/ZIVIRU.ERR").substr(19), "File access error #70\r\n");
    EXPECT_EQ(readFile(h.lord + "/INFO.1"), drop);
}

TEST(ProgramFailures, TwoFailuresAppendTwoLines) {
    BinaryHost h;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(test::runOstlin("/N1", h.start).exitStatus, 0);
    const std::string log = readFile(h.start + "/ZIVIRU.ERR");
    const std::string line = "Invalid Path Data on CommandLine!!!, Terminating...\r\n";
    ASSERT_EQ(log.size(), 2 * (19 + line.size()));
    EXPECT_EQ(log.substr(19, line.size()), line);
    EXPECT_EQ(log.substr(19 + line.size() + 19), line);
}

}  // namespace
}  // namespace ostlin
