// The start-up's ANSI probe as the caller's terminal meets it: the cursor
// report request the door sends, and the report an ANSI terminal answers
// with (any answer holding ESC in time keeps ANSI on).
#pragma once

#include <string>

namespace ostlin::test {

inline const std::string kAnsiProbe = "\x1b[6n";
inline const std::string kProbeAnswer = "\x1b[24;80R";

// Reads from `fd` into `got` until the probe has come, then answers it on
// `answerFd` (the same line unless given); false when the probe never came.
bool answerProbe(int fd, std::string& got, int answerFd = -1);

}  // namespace ostlin::test
