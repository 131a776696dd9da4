// The table of ostlin-host's commands, and the dispatch that reads a
// command line by it.
#include "app/host/command_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>

#include "app/host/commands.h"

namespace ostlin::host {

namespace {

constexpr HostCommand kCommands[] = {
    {"init", "DIR", "write a sample host into DIR (DIR/lord and DIR/court)", runInit},
    {"check", "DIR [NODE]", "check the install for node NODE (default 1)", runCheck},
    {"player", "DIR RECORD", "print record RECORD of PLAYER.DAT", runPlayer},
    {"day", "DIR", "print the court's day records (OSTLIN.DAT)", runDay},
    {"day", "DIR reset [RECORD]", "start a fresh day for record RECORD, or for every player", runDayReset},
    {"board", "DIR", "print the inn's conversation board (TALK.DAT)", runBoard},
    {"board", "DIR clear", "empty the board", runBoardClear},
    {"board", "DIR remove ENTRY", "remove entry ENTRY, as board DIR numbers them", runBoardRemove},
    {"log", "DIR", "print the session log (OSTLIN.LOG)", runLog},
    {"who", "DIR", "list the sessions running in DIR", runWho},
    {"watch", "DIR NODE", "show node NODE's console here and type for it (Ctrl-] leaves)", runWatch},
    {"free", "DIR NODE", "say whether node NODE is free (status 0) or in a session (status 3)", runFree},
    {"trial", "DIR NODES", "start the door for a trial caller on the first free node of NODES (N or FIRST-LAST)",
     runTrial},
};

constexpr std::string_view kDirNote =
    "DIR is the module directory (the one holding ZIVIRU.DAT), the root of a\n"
    "sample host made by init (its court/ holds it), or a LORD directory, standing\n"
    "for the module directories beside it whose ZIVIRU.DAT names it. The LORD\n"
    "directory is the one ZIVIRU.DAT names. init writes a new sample host into DIR.\n";

// The smallest and largest value of each number word. A node has one or two
// digits, as the door's /N reads it.
struct NumberWord {
    std::string_view word;
    int least;
    int most;
};
constexpr NumberWord kNumberWords[] = {{"NODE", 0, 99}, {"RECORD", 1, 32767}, {"ENTRY", 1, 32767}};

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string usageOf(const HostCommand& c) {
    return "ostlin-host " + std::string(c.name) + " " + std::string(c.arguments);
}

const NumberWord* numberWord(std::string_view word) {
    if (word.starts_with('[')) word = word.substr(1, word.size() - 2);
    for (const NumberWord& n : kNumberWords) {
        if (n.word == word) return &n;
    }
    return nullptr;
}

// Whether `given` (the words after the command's name) has the shape of the
// entry's arguments: every literal word in its place, every value there
// unless it is the optional last one.
bool fits(const HostCommand& c, const std::vector<std::string>& given) {
    const std::vector<std::string_view> words = wordsOf(c.arguments);
    const bool lastOptional = !words.empty() && words.back().starts_with('[');
    if (given.size() != words.size() && !(lastOptional && given.size() + 1 == words.size())) return false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const bool literal = std::islower(static_cast<unsigned char>(words[i][0])) != 0;
        if (literal && given[i] != words[i]) return false;
    }
    return true;
}

// `text` as the number word `n` stands for; none, after saying why.
std::optional<int> numberIn(std::string_view text, const NumberWord& n) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end || number < n.least || number > n.most) {
        std::cerr << "ostlin-host: " << n.word << " is a whole number from " << n.least << " to " << n.most
                  << ", not \"" << text << "\"\n";
        return std::nullopt;
    }
    return number;
}

// NODES: one node, or FIRST-LAST with FIRST at most LAST.
bool readNodes(std::string_view text, CommandValues& values) {
    const NumberWord& node = *numberWord("NODE");
    const std::size_t dash = text.find('-');
    const std::optional<int> first = numberIn(text.substr(0, dash), node);
    const std::optional<int> last = dash == std::string_view::npos ? first : numberIn(text.substr(dash + 1), node);
    if (!first || !last) return false;
    if (*first > *last) {
        std::cerr << "ostlin-host: NODES runs from its first node to its last, not \"" << text << "\"\n";
        return false;
    }
    values.firstNode = *first;
    values.lastNode = *last;
    return true;
}

// The values of a command line that fits the entry; none, after saying why,
// when a number is not one.
std::optional<CommandValues> valuesOf(const HostCommand& c, const std::vector<std::string>& given) {
    const std::vector<std::string_view> words = wordsOf(c.arguments);
    CommandValues values;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (words[i] == "DIR") values.dir = given[i];
        if (words[i] == "NODES") {
            if (!readNodes(given[i], values)) return std::nullopt;
            continue;
        }
        const NumberWord* n = numberWord(words[i]);
        if (n == nullptr) continue;
        const std::optional<int> number = numberIn(given[i], *n);
        if (!number) return std::nullopt;
        values.number = *number;
    }
    return values;
}

void printHelp(std::ostream& out) {
    std::size_t width = 0;
    for (const HostCommand& c : kCommands) width = std::max(width, usageOf(c).size());
    out << "usage:\n";
    for (const HostCommand& c : kCommands) {
        const std::string usage = usageOf(c);
        out << "  " << usage << std::string(width + 2 - usage.size(), ' ') << c.summary << "\n";
    }
    out << "  ostlin-host --help | -h | --version\n" << kDirNote;
}

}  // namespace

std::span<const HostCommand> hostCommands() { return kCommands; }

int runHostCommand(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        printHelp(std::cout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "ostlin-host " << OSTLIN_VERSION << "\n";
        return 0;
    }
    const std::vector<std::string> given(args.empty() ? args.end() : args.begin() + 1, args.end());
    bool named = false;
    for (const HostCommand& c : kCommands) {
        if (args.empty() || c.name != args[0]) continue;
        named = true;
        if (!fits(c, given)) continue;
        const std::optional<CommandValues> values = valuesOf(c, given);
        if (!values) {
            std::cerr << "usage: " << usageOf(c) << "\n";
            return 2;
        }
        return c.run(*values);
    }
    if (!named) {
        if (!args.empty()) std::cerr << "ostlin-host: no command \"" << args[0] << "\"\n";
        printHelp(std::cerr);
        return 2;
    }
    const char* lead = "usage: ";
    for (const HostCommand& c : kCommands) {
        if (c.name != args[0]) continue;
        std::cerr << lead << usageOf(c) << "\n";
        lead = "       ";
    }
    return 2;
}

}  // namespace ostlin::host
