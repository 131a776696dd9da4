// Every terminal profile of the table, as each layer meets it: the start-up
// chooses it by its name and by the terminal types it lists, the caller is
// sent its coding and its home after a clear, its Backspace key erases, its
// cursor keys are bytes or one ignored key, and the session log names it.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "door/key_input.h"
#include "door/open_port.h"
#include "door/session_log.h"
#include "door/terminal_profile.h"
#include "session/basic_text.h"
#include "support/ansi_probe.h"
#include "support/sim_session.h"
#include "term/colour_text.h"
#include "term/screen_control.h"
#include "term/terminal_profiles.h"

namespace ostlin::test {
namespace {

// A type a pattern stands for: "XTERM*" for "xterm-256color".
std::string typeFor(std::string_view pattern) {
    std::string type(pattern);
    if (type.ends_with('*')) type.replace(type.size() - 1, 1, "-256color");
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

// The profile the start-up's probe chooses under OSTLIN_TERMINAL=`setting`
// for a terminal on `line` that answers the probe with `answer`.
const TerminalProfile& chosenBy(const std::string& setting, CallerLine line,
                                const std::string& answer = kProbeAnswer) {
    SimSession t;
    t.platform.simSerial().line = std::move(line);
    t.platform.callerBytes(answer);
    probeAnsi(t.s, *parseProfileSetting(setting));
    return callerProfile(t.s);
}

std::string keyAfter(const TerminalProfile& profile, const std::string& callerBytes) {
    SimSession t;
    useProfile(t.s, profile);
    t.s.ctx.minutesLeft = 30;
    t.platform.callerBytes(callerBytes);
    t.platform.callerBytes("Q");
    std::string key;
    getKey(t.s, key);
    return key;
}

TEST(TerminalProfiles, EachLayerDoesWhatTheProfileSays) {
    std::set<std::string> names;
    for (const TerminalProfile& profile : terminalProfiles()) {
        const std::string name(profile.name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(upper(name)).second) << "two profiles of one name";

        EXPECT_EQ(&chosenBy(name, {}), &profile);
        EXPECT_EQ(&chosenBy(upper(name), {true, "xterm"}), &profile);
        for (std::string_view pattern : profile.terminalTypes) {
            EXPECT_EQ(&chosenBy("auto", {true, typeFor(pattern)}), &profile) << pattern;
        }

        SimSession t;
        useProfile(t.s, profile);
        clearScreen(t.s);
        EXPECT_EQ(t.takeSent(), profile.homeAfterClear ? "\x1b[2J\x1b[H" : "\x1b[2J");
        writeBoth(t.s, "\xc9\xcd\xbb");
        EXPECT_EQ(t.takeSent(), profile.output == OutputCoding::Utf8 ? "╔═╗" : "\xc9\xcd\xbb");
        EXPECT_TRUE(sessionLogLine(t.s, {}).ends_with("\t" + name + "\n")) << sessionLogLine(t.s, {});

        EXPECT_EQ(keyAfter(profile, std::string(1, static_cast<char>(profile.backspaceKey))), "\b");
        EXPECT_EQ(keyAfter(profile, "\b"), "\b");
        EXPECT_EQ(keyAfter(profile, "\x1b[D"), profile.cursorKeys == CursorKeys::Ignored ? "Q" : "[");
    }
}

// The first profile is every session's until the start-up chooses, and what
// auto gives a terminal that neither names itself nor shows it reads UTF-8;
// one that shows it (the position after a zero-width space) gets UTF-8.
TEST(TerminalProfiles, TheFirstIsThePcsOwnBytes) {
    const TerminalProfile& first = terminalProfiles().front();
    EXPECT_EQ(first.output, OutputCoding::Cp437);
    EXPECT_FALSE(first.homeAfterClear);
    EXPECT_EQ(first.cursorKeys, CursorKeys::Bytes);
    SimSession t;
    EXPECT_EQ(&callerProfile(t.s), &first);
    EXPECT_EQ(&chosenBy("", {}), &first);
    EXPECT_EQ(&chosenBy("auto", {true, ""}), &first);
    EXPECT_EQ(chosenBy("auto", {true, ""}, "\x1b[5;1R").output, OutputCoding::Utf8);
}

}  // namespace
}  // namespace ostlin::test
