// Telnet's bytes as the tests write them, and the opening the door sends on
// every telnet line it owns.
#pragma once

#include <string>

namespace ostlin::test {

inline const std::string IAC = "\xff";
inline const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe";
inline const std::string SB = "\xfa", SE = "\xf0", NOP = "\xf1";
inline const std::string ECHO_ = "\x01", SGA = "\x03", BINARY = std::string(1, '\0'), TTYPE = "\x18",
                         NAWS = "\x1f", TM = "\x06";
// TTYPE's IS and SEND.
inline const std::string IS = std::string(1, '\0'), SEND = "\x01";

// The door echoes, suppresses go-ahead and takes binary both ways, asks for
// the terminal type and the window size, and ends with a timing mark.
inline const std::string kDoorOpening = IAC + WILL + ECHO_ + IAC + WILL + SGA + IAC + WILL + BINARY + IAC + DO +
                                        BINARY + IAC + DO + TTYPE + IAC + DO + NAWS + IAC + DO + TM;
// A client that agrees to all of it, and the door's question that follows.
inline const std::string kClientAgrees = IAC + DO + ECHO_ + IAC + DO + SGA + IAC + DO + BINARY + IAC + WILL +
                                         BINARY + IAC + WILL + TTYPE + IAC + WILL + NAWS + IAC + WILL + TM;
// A client that agreed to all of it before the door came (with the BBS that
// hands the door its socket) answers only the timing mark.
inline const std::string kClientAgreedBefore = IAC + WILL + TM;
inline const std::string kAskTerminalType = IAC + SB + TTYPE + SEND + IAC + SE;

inline std::string terminalTypeIs(const std::string& name) { return IAC + SB + TTYPE + IS + name + IAC + SE; }

}  // namespace ostlin::test
