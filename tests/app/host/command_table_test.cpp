// ostlin-host's command line: --help and --version on stdout, each
// command's own usage on stderr when its arguments are wrong, and the man
// page's synopsis, all of them against the table of commands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "app/host/command_table.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace ostlin::test {
namespace {

struct Streams {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The built ostlin-host with its stdout and stderr kept apart.
Streams runHost(const std::vector<std::string>& args) {
    TempDir dir;
    const std::string outPath = dir / "out", errPath = dir / "err";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildProcess child({OSTLIN_HOST_BINARY, args, dir.path(), {}, {{out, 1}, {err, 2}}});
    ::close(out);
    ::close(err);
    const RunResult run = child.wait();
    return {run.exited ? run.exitStatus : -1, readFile(outPath), readFile(errPath)};
}

// Each command's usage line, as --help and the errors show it.
std::vector<std::string> usages() {
    std::vector<std::string> lines;
    for (const host::HostCommand& c : host::hostCommands()) {
        lines.push_back("ostlin-host " + std::string(c.name) + " " + std::string(c.arguments));
    }
    return lines;
}

// A synopsis entry of the man page in the usage lines' own form: a word in
// italics is an argument, written in capitals; the others stand as typed.
// Takes text lines, .B, .I and the two-font macros (.RI, .BI, ...), which
// glue their words together; "" for any other request.
std::string synopsisLine(const std::vector<std::string>& requests) {
    std::string line;
    for (const std::string& request : requests) {
        std::istringstream in(request);
        std::string fonts = "R";  // a text line
        if (request.starts_with('.')) {
            in >> fonts;
            fonts.erase(0, 1);
        }
        if (fonts.empty() || fonts.size() > 2 || fonts.find_first_not_of("BIR") != std::string::npos) return "";
        std::string text;
        int index = 0;
        for (std::string word; in >> word; ++index) {
            for (std::size_t at; (at = word.find("\\-")) != std::string::npos;) word.replace(at, 2, "-");
            const char font = fonts[fonts.size() == 1 ? 0 : index % 2];
            if (font == 'I') std::transform(word.begin(), word.end(), word.begin(), ::toupper);
            text += (fonts.size() == 1 && index > 0 ? " " : "") + word;
        }
        line += (line.empty() ? "" : " ") + text;
    }
    return line;
}

// The man page's synopsis, one entry per line between its .br requests.
std::vector<std::string> manSynopsis() {
    std::istringstream page(readFile(std::string(OSTLIN_SOURCE_DIR) + "/man/ostlin-host.1"));
    std::vector<std::string> entries;
    std::vector<std::string> requests;
    bool inSynopsis = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with(".SH")) {
            if (inSynopsis) break;
            inSynopsis = line == ".SH SYNOPSIS";
        } else if (inSynopsis && line == ".br") {
            entries.push_back(synopsisLine(requests));
            requests.clear();
        } else if (inSynopsis) {
            requests.push_back(line);
        }
    }
    if (!requests.empty()) entries.push_back(synopsisLine(requests));
    return entries;
}

TEST(HostCommands, TheManPagesSynopsisShowsEveryCommandOfTheTable) {
    const std::vector<std::string> synopsis = manSynopsis();
    std::vector<std::string> expected = usages();
    expected.push_back("ostlin-host --help | --version");
    EXPECT_EQ(synopsis, expected);
}

TEST(HostCommands, HelpListsEveryCommandOnStdout) {
    for (const char* help : {"--help", "-h"}) {
        const Streams run = runHost({help});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        for (const std::string& usage : usages()) {
            EXPECT_NE(run.out.find("  " + usage + "  "), std::string::npos) << usage << "\n" << run.out;
        }
    }
    const Streams version = runHost({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "ostlin-host 2.0\n");
}

TEST(HostCommands, BadArgumentsShowTheCommandsOwnUsage) {
    const struct {
        std::vector<std::string> args;
        std::string err;  // all of stderr
    } cases[] = {
        {{"init"}, "usage: ostlin-host init DIR\n"},
        {{"who", "/tmp", "1"}, "usage: ostlin-host who DIR\n"},
        {{"log"}, "usage: ostlin-host log DIR\n"},
        {{"player", "/tmp"}, "usage: ostlin-host player DIR RECORD\n"},
        {{"player", "/tmp", "x"},
         "ostlin-host: RECORD is a whole number from 1 to 32767, not \"x\"\nusage: ostlin-host player DIR RECORD\n"},
        {{"player", "/tmp", "0"},
         "ostlin-host: RECORD is a whole number from 1 to 32767, not \"0\"\nusage: ostlin-host player DIR RECORD\n"},
        {{"check", "/tmp", "1", "2"}, "usage: ostlin-host check DIR [NODE]\n"},
        {{"check", "/tmp", "+1"},
         "ostlin-host: NODE is a whole number from 0 to 99, not \"+1\"\nusage: ostlin-host check DIR [NODE]\n"},
        {{"watch", "/tmp", "100"},
         "ostlin-host: NODE is a whole number from 0 to 99, not \"100\"\nusage: ostlin-host watch DIR NODE\n"},
        {{"day", "/tmp", "reset", ""},
         "ostlin-host: RECORD is a whole number from 1 to 32767, not \"\"\nusage: ostlin-host day DIR reset [RECORD]\n"},
        {{"day", "/tmp", "rest"}, "usage: ostlin-host day DIR\n       ostlin-host day DIR reset [RECORD]\n"},
        {{"board", "/tmp", "remove"},
         "usage: ostlin-host board DIR\n       ostlin-host board DIR clear\n"
         "       ostlin-host board DIR remove ENTRY\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " with " + std::to_string(c.args.size() - 1) + " argument(s)");
        const Streams run = runHost(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(HostCommands, NoOrAnUnknownCommandListsThemAllOnStderr) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"frobnicate"}}) {
        const Streams run = runHost(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("ostlin-host: no command \"frobnicate\"") == 0, !args.empty()) << run.err;
        for (const std::string& usage : usages()) EXPECT_NE(run.err.find(usage), std::string::npos) << usage;
    }
}

}  // namespace
}  // namespace ostlin::test
