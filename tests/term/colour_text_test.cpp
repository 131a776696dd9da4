// Colour-code output: (current colour, sent-colour memory, text, ANSI) -> bytes
// on the caller's line, and the same bytes on the local screen.
#include <gtest/gtest.h>

#include <string>

#include "support/sim_session.h"
#include "term/colour_text.h"

namespace ostlin::test {
namespace {

const std::string E = "\x1b[";

struct CodedCase {
    const char* name;
    Colour current;
    int sentBlink;
    int sentBackground;
    std::string text;
    bool ansi;
    std::string expected;
};

void PrintTo(const CodedCase& c, std::ostream* out) { *out << c.name; }

class PrintCodedTable : public ::testing::TestWithParam<CodedCase> {};

TEST_P(PrintCodedTable, SendsExactBytes) {
    const CodedCase& c = GetParam();
    SimSession t(c.ansi);
    t.s.term.current = c.current;
    t.s.term.sentBlink = c.sentBlink;
    t.s.term.sentBackground = c.sentBackground;
    printCoded(t.s, c.text, LineEnd::No);
    EXPECT_EQ(t.takeSent(), c.expected);
    EXPECT_EQ(t.s.term.current, c.current);
}

INSTANTIATE_TEST_SUITE_P(
    Colour, PrintCodedTable,
    ::testing::Values(
        CodedCase{"the worked example", {3, 0, 0}, 0, 0, "`2Hello `%World`2!", true,
                  E + "0;32mHello " + E + "1;37mWorld" + E + "0;32m!" + E + "0;36m"},
        CodedCase{"the worked example without ANSI", {3, 0, 0}, 0, 0, "`2Hello `%World`2!", false, "Hello World!"},
        CodedCase{"unknown first code gives colour 0", {3, 0, 0}, 0, 0, "`Rabc", true, E + "0;30mabc" + E + "0;36m"},
        CodedCase{"unknown code repeats the previous colour", {3, 0, 0}, 0, 0, "(`5F`2)airies `R` Us", true,
                  "(" + E + "0;35mF" + E + "0;32m)airies " + E + "0;32m" + E + "0;32mUs" + E + "0;36m"},
        CodedCase{"unknown codes vanish without ANSI", {3, 0, 0}, 0, 0, "(`5F`2)airies `R` Us", false, "(F)airies Us"},
        CodedCase{"a final backquote is text", {3, 0, 0}, 0, 0, "abc`", true, "abc`" + E + "0;36m"},
        CodedCase{"a backquote followed by blanks is text", {3, 0, 0}, 0, 0, "abc`  ", true, "abc`  " + E + "0;36m"},
        CodedCase{"backquote as code starts the next code", {3, 0, 0}, 0, 0, "``2x", true,
                  E + "0;30m" + E + "0;32mx" + E + "0;36m"},
        CodedCase{"every code character", {7, 0, 0}, 0, 0, "`1`3`4`5`6`7`8`9`0`!`@`#`$`%", false, ""},
        CodedCase{"bright codes", {7, 0, 0}, 0, 0, "`8a`!b`@c`#d`$e`%f", true,
                  E + "1;30ma" + E + "1;36mb" + E + "1;31mc" + E + "1;35md" + E + "1;33me" + E + "1;37mf" + E + "0;37m"},
        CodedCase{"remembered blink and background are reset", {14, 0, 0}, 1, 4, "`2x", true,
                  E + "0;40;32mx" + E + "1;33m"},
        CodedCase{"no codes, no pipes: unchanged", {3, 0, 0}, 0, 0, "plain text", true, "plain text"},
        CodedCase{"pipe codes set the foreground and restore", {3, 0, 0}, 0, 0, "a|14|yellow|2|green", true,
                  "a" + E + "1;33myellow" + E + "0;32mgreen" + E + "0;36m"},
        CodedCase{"pipe fraction rounds", {3, 0, 0}, 0, 0, "|.6|x", true, E + "0;34mx" + E + "0;36m"},
        CodedCase{"empty pipe code is colour 0", {3, 0, 0}, 0, 0, "||x", true, E + "0;30mx" + E + "0;36m"},
        CodedCase{"pipe never closed prints the rest", {3, 0, 0}, 0, 0, "a|14 b", true, "a|14 b"},
        CodedCase{"pipe too far from the next prints it", {3, 0, 0}, 0, 0, "|2|x|abcd|y", true,
                  E + "0;32mx|abcd|y" + E + "0;36m"},
        CodedCase{"pipe number past 15 keeps the colour", {3, 0, 0}, 0, 0, "|99|x|16|y", true, "xy"},
        CodedCase{"negative pipe number keeps the colour", {3, 0, 0}, 0, 0, "|-1|x", true, "x"},
        CodedCase{"pipes without ANSI are removed", {3, 0, 0}, 0, 0, "|14|x", false, "x"}));

TEST(Colour, ExampleEndsWithALineEndAsSecondWriteAndMirrorsLocally) {
    SimSession t;
    printCoded(t.s, "`2Hello `%World`2!", LineEnd::Yes);
    EXPECT_EQ(t.takeSent(), E + "0;32mHello " + E + "1;37mWorld" + E + "0;32m!" + E + "0;36m\r\n");
    EXPECT_EQ(t.row(1), "Hello World!");
    EXPECT_EQ(t.cell(1, 1).attr, 2);
    EXPECT_EQ(t.cell(1, 7).attr, 15);
    EXPECT_EQ(t.s.term.writer.row, 2);
    EXPECT_EQ(t.s.term.writer.attribute, 3);
}

TEST(Colour, SequencesFollowTheSentMemory) {
    SimSession t;
    struct Step {
        int fg, bg, blink;
        std::string expected;
    };
    const Step steps[] = {
        {2, 0, 0, E + "0;32m"},      {15, 0, 0, E + "1;37m"},     {8, 0, 0, E + "1;30m"},
        {7, 1, 0, E + "0;44;37m"},   {7, 1, 0, E + "0;37m"},      {12, 1, 1, E + "0;5;1;31m"},
        {15, 1, 0, E + "0;1;37m"},   {3, 9, 0, E + "0;36m"},      {3, 0, 0, E + "0;40;36m"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(colourSequence(t.s, step.fg, step.bg, step.blink), step.expected)
            << step.fg << "," << step.bg << "," << step.blink;
    }
    EXPECT_EQ(colourSequence(t.s, 16, 0, 0), "");
    EXPECT_EQ(t.takeSent(), "");
}

TEST(Colour, SetColourWithAnsiOffSendsNothing) {
    SimSession t(false);
    setColour(t.s, 15, 0, 0);
    printCoded(t.s, "`2Hello", LineEnd::No);
    EXPECT_EQ(t.takeSent(), "Hello");
    EXPECT_EQ(t.s.term.current, (Colour{15, 0, 0}));
}

TEST(Colour, ExpandCodesLeavesTextWithoutBackquote) {
    SimSession t;
    std::string text = "|14|plain";
    expandCodes(t.s, text);
    EXPECT_EQ(text, "|14|plain");
    text = "`0Name";
    expandCodes(t.s, text);
    EXPECT_EQ(text, E + "1;32mName" + E + "0;36m");
    EXPECT_EQ(t.takeSent(), "");
}

struct TextCase {
    const char* name;
    Colour colour;
    std::string text;
    LineEnd lineEnd;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class PrintTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrintTextTable, SendsExactBytes) {
    const TextCase& c = GetParam();
    SimSession t;
    printText(t.s, c.colour, c.text, c.lineEnd);
    EXPECT_EQ(t.takeSent(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colour, PrintTextTable,
    ::testing::Values(TextCase{"empty text with a line end", kKeepColour, "", LineEnd::Yes, " \r\n"},
                      TextCase{"empty text without a line end", kKeepColour, "", LineEnd::No, ""},
                      TextCase{"a lone BS is destructive, no line end", kKeepColour, "\b", LineEnd::Yes, "\b \b"},
                      TextCase{"text gets CR LF", kKeepColour, "abc", LineEnd::Yes, "abc\r\n"},
                      TextCase{"CR LF is kept", kKeepColour, "abc\r\n", LineEnd::Yes, "abc\r\n"},
                      TextCase{"CR gets LF", kKeepColour, "abc\r", LineEnd::Yes, "abc\r\n"},
                      TextCase{"LF gets CR", kKeepColour, "abc\n", LineEnd::Yes, "abc\n\r"},
                      TextCase{"backquotes go out as they stand", kKeepColour, "`2x", LineEnd::No, "`2x"},
                      TextCase{"the current colour is not sent again", {3, 0, 0}, "x", LineEnd::No, "x"},
                      TextCase{"a new colour is sent first", {15, 0, 0}, "x", LineEnd::No, E + "1;37mx"}));

TEST(Colour, PrintTextColourStaysCurrent) {
    SimSession t;
    printText(t.s, {15, 0, 0}, "x", LineEnd::No);
    EXPECT_EQ(t.s.term.current, (Colour{15, 0, 0}));
    t.takeSent();
    printCoded(t.s, "`2a", LineEnd::No);
    EXPECT_EQ(t.takeSent(), E + "0;32ma" + E + "1;37m");
}

TEST(Colour, LocalSessionSendsNothingButDraws) {
    SimSession t(true, false);
    printCoded(t.s, "`2Hello", LineEnd::Yes);
    EXPECT_EQ(t.platform.simSerial().sent, "");
    EXPECT_EQ(t.row(1), "Hello");
}

}  // namespace
}  // namespace ostlin::test
