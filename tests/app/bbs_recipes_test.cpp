// The BBS recipes of examples/, run as a sysop would run them: the systemd
// socket unit under systemd-socket-activate and the inetd line under socat,
// each with the real telnet client as the caller; the wrapper's door
// commands on stdio (through socat on a pty), connecting back to a port the
// test opened, and on a socket handed over as a descriptor; ENiGMA's door
// block in both its modes; and the node's start script, with a stand-in
// for LORD that starts the module as LORD does. Each recipe is read from
// its file, with the example's paths swapped for a sample host's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "door/node_claim.h"
#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/child_process.h"
#include "support/host_fixture.h"
#include "support/key_wait.h"
#include "support/lock_holder.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/terminal_pane.h"

namespace ostlin::test {
namespace {

const std::string kExamples = std::string(OSTLIN_SOURCE_DIR) + "/examples";
const std::string kTitlePrompt = "What is your wish, ";
const std::string kFarewell = "Returning to LORD...";

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The lines of an example file that start with `lead`, `lead` removed.
std::vector<std::string> linesStarting(const std::string& file, const std::string& lead) {
    std::istringstream in(readFile(kExamples + "/" + file));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(lead)) found.push_back(line.substr(lead.size()));
    }
    return found;
}

// A recipe's words with this machine's places and the BBS's placeholders
// filled in: the wrapper from the source tree, the sample host's module
// directory, node 1, and the port and descriptor the test chose.
std::vector<std::string> localised(std::vector<std::string> words, const TestHost& host, int port = 0, int fd = 0) {
    for (std::string& w : words) {
        if (w.starts_with("/usr/local/bin/")) w = kExamples + w.substr(14);
        if (w == "/srv/bbs/court") w = host.paths().courtDir;
        if (w == "{node}" || w == "%#") w = "1";
        if (const auto at = w.find("{srvPort}"); at != std::string::npos) w.replace(at, 9, std::to_string(port));
        if (const auto at = w.find("%H"); at != std::string::npos) w.replace(at, 2, std::to_string(fd));
    }
    return words;
}

// The words as one socat EXEC command, its address colons escaped.
std::string socatCommand(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        for (char c : w) text += c == ':' ? std::string("\\:") : std::string(1, c);
    }
    return text;
}

// The door's environment as a BBS gives it: the built ostlin on the PATH.
std::vector<std::string> doorEnvironment() {
    return {"PATH=" + std::filesystem::path(OSTLIN_BINARY).parent_path().string() + ":/usr/bin:/bin"};
}

// The text with the example's host paths swapped for the sample host's.
std::string onSampleHost(std::string text, const TestHost& host) {
    for (const auto& [from, to] : {std::pair{std::string("/srv/bbs/lord"), host.paths().lordDir},
                                   std::pair{std::string("/srv/bbs/court"), host.paths().courtDir}}) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// A systemd unit's Environment= settings, as systemd-socket-activate's -E
// options.
std::vector<std::string> unitSettings(const std::string& unit, const TestHost& host) {
    std::vector<std::string> options;
    for (const std::string& line : linesStarting(unit, "Environment=")) {
        for (const std::string& setting : wordsOf(line)) options.push_back("-E" + onSampleHost(setting, host));
    }
    return options;
}

// A BBS-side program (a listener that starts the door per caller), ended
// with everything it started once the test is done.
struct Listener {
    explicit Listener(const ChildSpec& launch) : process(launch) {}
    ~Listener() { ::kill(-process.pid(), SIGKILL); }
    ChildProcess process;
};

// A terminal client a caller dials the door with: its command line before
// the host and port, and whether a test may go without it (only outside CI).
struct TelnetClient {
    std::string name;
    std::string command;
    bool optionalOutsideCi;
};

const TelnetClient kTelnet{"telnet", "telnet", false};
// PuTTY's command-line client, which speaks telnet as PuTTY does.
const TelnetClient kPlink{"plink", "plink -telnet -P", true};

void PrintTo(const TelnetClient& client, std::ostream* out) { *out << client.name; }

bool haveClient(const TelnetClient& client) {
    return !command("command -v " + client.name).empty();
}

// A whole visit by a real telnet client in a tmux pane, the caller's
// terminal, which answers the position request itself: the door puts the
// client in character mode, so one key without Enter enters the court, in
// colour, and one more leaves. Each key goes once the door under `holder`
// sleeps in its key wait.
void visitByTelnet(const TelnetClient& client, int port, pid_t holder, const TestHost& host) {
    ASSERT_TRUE(haveTmux());
    ASSERT_TRUE(waitUntilListening(port));
    const std::string hostAndPort = client.name == "plink" ? std::to_string(port) + " 127.0.0.1"
                                                           : "127.0.0.1 " + std::to_string(port);
    TmuxPane pane(client.command + " " + hostAndPort + "; echo \"[caller gone]\"; sleep 60", 80, 25);
    const auto screen = [&] {
        std::string text;
        for (const std::string& row : pane.rows()) text += row + "\n";
        return text;
    };
    ASSERT_TRUE(pane.waitFor(kTitlePrompt)) << screen();
    // The first screen starts at the top and is in colour: its bright white title.
    EXPECT_EQ(pane.rows().at(0).find("Ostlin's Court v2.0"), 0u) << screen();
    EXPECT_NE(pane.tmux("capture-pane -p -e -t 0").find("\x1b[1m\x1b[37m"), std::string::npos);
    waitUntilAsleep(doorProcess(holder));
    pane.sendKeys("e");
    ASSERT_TRUE(pane.waitFor("(M)arketplace")) << screen();
    EXPECT_EQ(screen().find("Why don't you enter something that works?"), std::string::npos) << screen();
    // The court's colours reached the terminal: its bright green letters.
    EXPECT_NE(pane.tmux("capture-pane -p -e -t 0").find("\x1b[1m\x1b[32m"), std::string::npos);
    waitUntilAsleep(doorProcess(holder));
    pane.sendKeys("q");
    ASSERT_TRUE(pane.waitFor("[caller gone]")) << screen();
    EXPECT_NE(screen().find(kFarewell), std::string::npos) << screen();
    for (int i = 0; i < 100 && !host.playerWrittenBack(); ++i) ::usleep(100'000);
    EXPECT_TRUE(host.playerWrittenBack());
    // The client named a modern terminal type (tmux's, or PuTTY's xterm),
    // so the session spoke UTF-8.
    const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
    EXPECT_TRUE(log.ends_with("\tquit\tmodern\n")) << log;
}

// A whole visit on a raw line (the BBS speaks to the caller itself) to the
// door that runs under `holder`.
void visitRaw(int line, pid_t holder, const TestHost& host) {
    std::string got;
    ASSERT_TRUE(answerProbe(line, got)) << got;
    ASSERT_TRUE(readPrompt(line, doorProcess(holder), kTitlePrompt, got)) << got;
    writeBytes(line, "q");
    const std::string rest = readToEnd(line);
    EXPECT_NE(rest.find(kFarewell), std::string::npos) << rest;
    EXPECT_TRUE(host.playerWrittenBack());
}

int loopbackListener(int port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

int acceptWithin(int listener, int timeoutMs) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return -1;
    return ::accept(listener, nullptr, nullptr);
}

// A caller connected on loopback, then the BBS's accepted end of it, which
// the BBS hands the door as a descriptor (-1 when it could not be made).
std::pair<int, int> callerAndHandle() {
    const int port = freeLoopbackPort();
    const int listener = loopbackListener(port);
    if (listener < 0) return {-1, -1};
    const int caller = connectLoopback(port);
    const int handle = acceptWithin(listener, 20'000);
    ::close(listener);
    return {caller, handle};
}

// A whole visit on the door's line, then the clean exit of the program that
// holds the door.
void visitThenExit(int line, ChildProcess& door, const TestHost& host) {
    visitRaw(line, door.pid(), host);
    ::close(line);
    const RunResult run = door.wait(30);
    EXPECT_TRUE(run.exited && run.exitStatus == 0);
}

// A BBS that runs the door's command on a pty and relays its TCP caller
// there (socat), and a whole visit by that caller.
void visitThroughPtyRelay(const std::vector<std::string>& words, const std::vector<std::string>& environment,
                          const TestHost& host) {
    const int port = freeLoopbackPort();
    Listener bbs({"/usr/bin/socat",
                  {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                   "EXEC:" + socatCommand(localised(words, host)) + ",pty,raw,echo=0,setsid"},
                  host.root(), environment, {}});
    const int caller = connectLoopback(port);
    ASSERT_GE(caller, 0);
    visitRaw(caller, bbs.process.pid(), host);
    ::close(caller);
    EXPECT_TRUE(bbs.process.wait(30).exited);
}

// The fields of inetd.conf's service line.
std::vector<std::string> inetdFields() {
    std::vector<std::string> fields;
    for (const std::string& line : linesStarting("inetd.conf", "")) {
        if (!line.empty() && line[0] != '#') fields = wordsOf(line);
    }
    return fields;
}

// inetd serving the line's `fields` on `port`, as socat plays it. inetd's
// argv is the program, then its own name and arguments; socat's nofork
// hands the door the accepted socket itself, as inetd does.
Listener inetdOn(int port, const std::vector<std::string>& fields, const TestHost& host) {
    const std::vector<std::string> argv = localised({fields.begin() + 5, fields.end()}, host);
    std::vector<std::string> command{argv[0]};
    command.insert(command.end(), argv.begin() + 2, argv.end());
    return Listener({"/usr/bin/socat",
                     {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                      "EXEC:" + socatCommand(command) + ",nofork"},
                     host.root(), doorEnvironment(), {}});
}

// The recipes where the door holds the caller's telnet line, each called by
// every client in turn. A missing plink skips its runs outside CI only.
class TelnetRecipes : public ::testing::TestWithParam<TelnetClient> {
protected:
    void SetUp() override {
        if (!haveClient(GetParam()) && GetParam().optionalOutsideCi && std::getenv("CI") == nullptr) {
            GTEST_SKIP() << GetParam().name << " is not installed (Debian: putty-tools)";
        }
        ASSERT_TRUE(haveClient(GetParam())) << GetParam().name << " is not installed";
    }
};

INSTANTIATE_TEST_SUITE_P(BbsRecipes, TelnetRecipes, ::testing::Values(kTelnet, kPlink),
                         [](const ::testing::TestParamInfo<TelnetClient>& run) { return run.param.name; });

TEST_P(TelnetRecipes, SystemdSocketUnitServesATelnetCallerOnDescriptor3) {
    const std::string socketUnit = readFile(kExamples + "/systemd/ostlin-node1.socket");
    ASSERT_NE(socketUnit.find("\nAccept=yes\n"), std::string::npos) << socketUnit;
    ASSERT_NE(socketUnit.find("\nListenStream=2323\n"), std::string::npos) << socketUnit;
    const auto exec = linesStarting("systemd/ostlin-node1@.service", "ExecStart=");
    ASSERT_EQ(exec.size(), 1u);
    TestHost host(kThorne);
    host.ageHostFiles();
    const int port = freeLoopbackPort();
    std::vector<std::string> args{"-l", "127.0.0.1:" + std::to_string(port), "-a"};
    for (const std::string& o : unitSettings("systemd/ostlin-node1@.service", host)) args.push_back(o);
    for (const std::string& w : localised(wordsOf(exec[0]), host)) args.push_back(w);
    Listener systemd({"/usr/bin/systemd-socket-activate", args, host.root(), doorEnvironment(), {}});
    visitByTelnet(GetParam(), port, systemd.process.pid(), host);
}

// A stand-in for LORD, as LORD_DIR's program: it starts the module as
// LORD does (the drop file is the sample host's), then carries on.
std::string standInLord(const TestHost& host) {
    return "#!/bin/sh\n"
           "ostlin \"/CP" + host.paths().courtDir + "\" /N1\n"
           "echo \"LORD carries on\" >lord-resumed\n";
}

void installStandInLord(const TestHost& host) {
    const std::string lord = host.paths().lordDir + "/lord";
    writeFile(lord, standInLord(host));
    ASSERT_EQ(::chmod(lord.c_str(), 0755), 0);
}

// The unit started for a real node, as its comment says (lord-node in
// ostlin-node's place): its Environment= alone tells lord-node where LORD is.
TEST_P(TelnetRecipes, SystemdUnitHandsLordNodeItsSettings) {
    const std::string socketUnit = readFile(kExamples + "/systemd/ostlin-node1.socket");
    const std::string lead = "(ExecStart=";
    const auto at = socketUnit.find(lead);
    ASSERT_NE(at, std::string::npos) << socketUnit;
    const std::string exec = socketUnit.substr(at + lead.size(), socketUnit.find(" ...)", at) - at - lead.size());
    const std::vector<std::string> words = wordsOf(exec);
    ASSERT_EQ(words, (std::vector<std::string>{"/usr/local/bin/lord-node", "fd:3"}));
    TestHost host(kThorne);
    host.ageHostFiles();
    installStandInLord(host);
    const std::vector<std::string> settings = unitSettings("systemd/ostlin-node1@.service", host);
    ASSERT_NE(std::find(settings.begin(), settings.end(), "-ELORD_DIR=" + host.paths().lordDir), settings.end());
    const int port = freeLoopbackPort();
    std::vector<std::string> args{"-l", "127.0.0.1:" + std::to_string(port), "-a"};
    args.insert(args.end(), settings.begin(), settings.end());
    for (const std::string& w : localised(words, host)) args.push_back(w);
    Listener systemd({"/usr/bin/systemd-socket-activate", args, host.root(), doorEnvironment(), {}});
    visitByTelnet(GetParam(), port, systemd.process.pid(), host);
    EXPECT_EQ(readFile(host.paths().lordDir + "/lord-resumed"), "LORD carries on\n");
}

TEST_P(TelnetRecipes, InetdLineServesATelnetCallerOnStandardInput) {
    const std::vector<std::string> fields = inetdFields();
    ASSERT_GE(fields.size(), 7u);
    EXPECT_EQ(fields[0], "ostlin");
    EXPECT_EQ(linesStarting("inetd.conf", "#   ostlin          ").at(0), "2323/tcp");
    EXPECT_EQ(fields[3], "nowait");
    TestHost host(kThorne);
    host.ageHostFiles();
    const int port = freeLoopbackPort();
    const Listener inetd = inetdOn(port, fields, host);
    visitByTelnet(GetParam(), port, inetd.process.pid(), host);
}

// Three callers at once on the inetd line with two nodes: two play, each on
// a node of their own with that node's player, and the third is shown that
// every node is busy and its line closes.
TEST(BbsRecipes, InetdLineGivesTwoCallersANodeEachAndTheThirdTheBusyScreen) {
    std::vector<std::string> fields = inetdFields();
    ASSERT_GE(fields.size(), 10u);
    ASSERT_EQ(fields[8], "1-4");
    fields[8] = "1-2";
    const TestHost host(kThorne);
    const int port = freeLoopbackPort();
    const Listener inetd = inetdOn(port, fields, host);
    ASSERT_TRUE(waitUntilListening(port));
    std::vector<int> callers;
    for (int i = 0; i < 3; ++i) callers.push_back(connectLoopback(port));
    std::vector<int> playing;
    std::string busy;
    for (const int caller : callers) {
        std::string got;
        if (readUntil(caller, kAnsiProbe, got, 20'000)) {
            writeBytes(caller, kProbeAnswer);
            playing.push_back(caller);
        } else {
            busy = got;
        }
    }
    ASSERT_EQ(playing.size(), 2u) << busy;
    EXPECT_NE(busy.find("All nodes (1-2) are busy"), std::string::npos) << busy;
    EXPECT_NE(busy.find("Please call back later."), std::string::npos) << busy;
    for (const int caller : playing) {
        std::string got;
        ASSERT_TRUE(readUntil(caller, kTitlePrompt, got)) << got;
    }
    const RunResult who = runOstlinHost({"who", host.root()});
    EXPECT_TRUE(std::regex_search(who.output, std::regex("\n1 +Thorne "))) << who.output;
    EXPECT_TRUE(std::regex_search(who.output, std::regex("\n2 +`#Lady Wren "))) << who.output;
    for (const int caller : playing) {
        readUntilQuiet(caller);
        writeBytes(caller, "q");
        EXPECT_NE(readToEnd(caller).find(kFarewell), std::string::npos);
    }
    for (const int caller : callers) ::close(caller);
    const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
    EXPECT_TRUE(std::regex_search(log, std::regex("\t1\tThorne\t[0-9]+\tquit\t"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\t2\t`#Lady Wren\t[0-9]+\tquit\t"))) << log;
    for (int node : {1, 2}) {
        const std::string drop = readFile(host.paths().lordDir + "/INFO." + std::to_string(node));
        EXPECT_EQ(std::count(drop.begin(), drop.end(), '\n'), 14) << drop;
        EXPECT_NE(drop.find(node == 1 ? "\r\nThorne\r\n" : "\r\n`#Lady Wren\r\n"), std::string::npos) << drop;
    }
}

TEST(BbsRecipes, WrapperDoorCommandsServeTheirCallers) {
    const auto commands = linesStarting("bbs-doors.txt", "    /usr/local/bin/ostlin-node");
    ASSERT_EQ(commands.size(), 3u);
    const auto command = [&](std::size_t i) { return wordsOf("/usr/local/bin/ostlin-node" + commands[i]); };
    {
        SCOPED_TRACE("stdio: the BBS runs the door on a pty and relays the caller");
        const std::vector<std::string> words = command(0);
        ASSERT_EQ(words.size(), 3u);
        TestHost host(kThorne);
        host.ageHostFiles();
        visitThroughPtyRelay(words, doorEnvironment(), host);
    }
    {
        SCOPED_TRACE("connect: the door connects to the port the BBS opened");
        TestHost host(kThorne);
        host.ageHostFiles();
        const int port = freeLoopbackPort();
        const int listener = loopbackListener(port);
        ASSERT_GE(listener, 0);
        const std::vector<std::string> words = localised(command(1), host, port);
        ChildProcess door({words[0], {words.begin() + 1, words.end()}, host.root(), doorEnvironment(), {}});
        const int line = acceptWithin(listener, 20'000);
        ::close(listener);
        ASSERT_GE(line, 0);
        visitThenExit(line, door, host);
    }
    {
        SCOPED_TRACE("fd:%H: the caller's socket handed over as a descriptor");
        TestHost host(kThorne);
        host.ageHostFiles();
        const auto [caller, handle] = callerAndHandle();
        ASSERT_GE(handle, 0);
        constexpr int kHandle = 5;
        const std::vector<std::string> words = localised(command(2), host, 0, kHandle);
        ChildProcess door({words[0], {words.begin() + 1, words.end()}, host.root(), doorEnvironment(),
                           {{handle, kHandle}}});
        ::close(handle);
        visitThenExit(caller, door, host);
    }
}

// A door entry of the ENiGMA block, as the BBS reads it.
struct EnigmaDoor {
    std::string io;
    std::vector<std::string> command;      // cmd, then args
    std::vector<std::string> environment;  // env, as NAME=VALUE
};

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

// The ENiGMA block read as JSON once its comment lines are gone (HJSON
// reads the same text as it is): per door entry of its menus, which an item
// of the doors menu must reach and which lets one caller in at a time, a
// line of io, cmd and args and a line of env settings, tab-separated.
std::vector<EnigmaDoor> enigmaDoors() {
    const std::string reader =
        "import json, sys\n"
        "text = ''.join(l for l in open(sys.argv[1]) if not l.lstrip().startswith('//'))\n"
        "menus = json.loads(text)['menus']\n"
        "reached = [item['action'] for item in menus['doorsMainMenu']['submit']]\n"
        "for key, entry in menus.items():\n"
        "    if entry.get('module') != 'abracadabra': continue\n"
        "    c = entry['config']\n"
        "    assert '@menu:' + key in reached, key\n"
        "    assert c['nodeMax'] == 1, key\n"
        "    print('\\t'.join([c['io'], c['cmd']] + c['args']))\n"
        "    print('\\t'.join('%s=%s' % kv for kv in c.get('env', {}).items()))\n";
    const RunResult run = runBinary("/usr/bin/python3", {"-c", reader, kExamples + "/enigma-door.hjson"}, "/");
    EXPECT_TRUE(run.exited && run.exitStatus == 0) << run.output;
    std::istringstream in(run.output);
    std::vector<EnigmaDoor> doors;
    for (std::string head, env; std::getline(in, head) && std::getline(in, env);) {
        std::vector<std::string> fields = tabFields(head);
        if (fields.size() < 2) continue;
        doors.push_back({fields[0], {fields.begin() + 1, fields.end()}, tabFields(env)});
    }
    return doors;
}

// This build installed by `cmake --install` into a prefix of its own, with
// ostlin-node copied from the installed recipes into its bin, as a sysop
// copies it to /usr/local/bin.
class InstalledPrefix {
public:
    InstalledPrefix() {
        const std::string manifest = std::string(OSTLIN_BUILD_DIR) + "/install_manifest.txt";
        const bool hadManifest = pathExists(manifest);
        install_ = runBinary(OSTLIN_CMAKE_COMMAND, {"--install", OSTLIN_BUILD_DIR, "--prefix", root()}, "/");
        if (!hadManifest) std::filesystem::remove(manifest);
        std::filesystem::copy_file(root() + "/share/doc/ostlin/examples/ostlin-node", bin() + "/ostlin-node", error_);
    }
    std::string root() const { return dir_ / "prefix"; }
    std::string bin() const { return root() + "/bin"; }
    // What went wrong, or "" when the programs are in place.
    std::string problem() const {
        if (!install_.exited || install_.exitStatus != 0) return "cmake --install: " + install_.output;
        return error_ ? "copying ostlin-node: " + error_.message() : "";
    }
    // A sysop's text with /usr/local/bin turned into this prefix's bin.
    std::string placed(std::string text) const {
        const std::string from = "/usr/local/bin";
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + bin().size())) {
            text.replace(at, from.size(), bin());
        }
        return text;
    }

private:
    TempDir dir_;
    RunResult install_;
    std::error_code error_;
};

// A command of the ENiGMA block's comment that starts with `lead`, as the
// sysop types it there, on the sample host and the installed prefix.
std::string enigmaStep(const std::string& lead, const InstalledPrefix& prefix, const TestHost& host) {
    for (const std::string& line : linesStarting("enigma-door.hjson", "//         ")) {
        if (line.starts_with(lead)) return prefix.placed(onSampleHost(line, host));
    }
    return {};
}

// Each entry started as ENiGMA starts it, with exactly the environment the
// entry states (env -i and its env), on a pty of default settings, in the
// directory of its cmd, from an installed prefix that no built-in PATH
// holds; before it, the sysop's two steps of the comment: the drop file's
// port, then a sound check. Then a whole visit, written back.
TEST(BbsRecipes, EnigmaDoorsServeTheirCallerWithTheirOwnEnvironmentAlone) {
    const std::vector<EnigmaDoor> doors = enigmaDoors();
    ASSERT_EQ(doors.size(), 2u);
    const InstalledPrefix prefix;
    ASSERT_EQ(prefix.problem(), "");
    for (const EnigmaDoor& door : doors) {
        SCOPED_TRACE("io: " + door.io);
        TestHost host(kThorne, false);
        host.ageHostFiles();
        for (const std::string lead : {"sed -i '9s", "env -i "}) {
            const std::string step = enigmaStep(lead, prefix, host);
            ASSERT_FALSE(step.empty()) << lead;
            const RunResult run = runBinary("/bin/sh", {"-c", step}, host.root());
            ASSERT_TRUE(run.exited && run.exitStatus == 0) << step << "\n" << run.output;
        }
        const int port = freeLoopbackPort();
        const int listener = door.io == "socket" ? loopbackListener(port) : -1;
        std::vector<std::string> args{"-i"};
        for (const std::string& setting : door.environment) args.push_back(prefix.placed(setting));
        std::vector<std::string> command = door.command;
        command[0] = prefix.placed(command[0]);
        for (const std::string& w : localised(command, host, port)) args.push_back(w);
        int terminal = -1;
        int side = -1;
        ASSERT_EQ(::openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
        ChildProcess child({"/usr/bin/env", args, prefix.bin(), {}, {{side, 0}, {side, 1}, {side, 2}}});
        ::close(side);
        if (door.io == "stdio") {
            visitThenExit(terminal, child, host);
            continue;
        }
        ASSERT_EQ(door.io, "socket");
        ASSERT_GE(listener, 0);
        const int line = acceptWithin(listener, 20'000);
        ::close(listener);
        ASSERT_GE(line, 0);
        visitThenExit(line, child, host);
        ::close(terminal);
    }
}

TEST(BbsRecipes, NodeStartScriptHandsLordsEnvironmentAndDescriptorsToTheModule) {
    const auto commands = linesStarting("bbs-doors.txt", "    /usr/local/bin/lord-node ");
    ASSERT_EQ(commands.size(), 2u);
    const std::vector<std::string> words = wordsOf("/usr/local/bin/lord-node " + commands[1]);
    ASSERT_EQ(words.size(), 3u);
    ASSERT_EQ(words[1], "fd:%H");
    TestHost host(kThorne);
    host.ageHostFiles();
    installStandInLord(host);
    const auto [caller, handle] = callerAndHandle();
    ASSERT_GE(handle, 0);
    constexpr int kHandle = 5;
    // The BBS's own arguments for LORD ("...") are the stand-in's none.
    std::vector<std::string> command = localised({words[0], words[1]}, host, 0, kHandle);
    std::vector<std::string> environment = doorEnvironment();
    environment.push_back("LORD_DIR=" + host.paths().lordDir);
    ChildProcess node({command[0], {command.begin() + 1, command.end()}, host.root(), environment,
                       {{handle, kHandle}}});
    ::close(handle);
    visitThenExit(caller, node, host);
    EXPECT_EQ(readFile(host.paths().lordDir + "/lord-resumed"), "LORD carries on\n");
}

// A wrapper that cannot start what it starts, or whose node is in use, tells
// its caller (here on standard output) one line and ends with its status.
TEST(BbsRecipes, AWrapperThatCannotStartTheDoorTellsTheCallerOneLine) {
    const TestHost host(kThorne);
    const LockHolder session(host.courtFile(nodeLockFileName(2)), -1, LockHolder::Kind::Node);
    const std::string cannot = "The door cannot be started now; please call back later.\r\n";
    // A PATH that holds nothing, so neither an installed package nor a
    // source install can stand in for the programs.
    const TempDir emptyBin;
    const std::string bareBin = "PATH=" + emptyBin.path();
    struct Case {
        std::string name;
        std::vector<std::string> command;
        std::vector<std::string> environment;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"ostlin-node without the programs on PATH", {kExamples + "/ostlin-node", host.paths().courtDir, "1"}, {bareBin}, 1,
         cannot},
        {"lord-node without LORD's directory", {kExamples + "/lord-node"}, {"LORD_DIR=" + host.root() + "/none"}, 1, cannot},
        {"lord-node on a node in use",
         {kExamples + "/lord-node"},
         {doorEnvironment()[0], "LORD_DIR=" + host.paths().lordDir, "COURT_DIR=" + host.paths().courtDir, "LORD_NODE=2"},
         kNodeInUseExitStatus,
         "Node 2 is in use by another session; please call back later.\r\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = runBinary("/bin/sh", c.command, host.root(), c.environment);
        EXPECT_EQ(run.exitStatus, c.status) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << c.name << ": " << run.output;
    }
}

}  // namespace
}  // namespace ostlin::test
