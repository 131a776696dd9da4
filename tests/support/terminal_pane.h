// What a terminal shows, for tests that read a tmux pane: a row of the cell
// buffer as its UTF-8 glyphs, and a shell command's output.
#pragma once

#include <string>
#include <vector>

#include "platform/video_memory.h"
#include "support/temp_dir.h"

namespace ostlin::test {

// A row of the cell buffer as the terminal should show it, trailing blanks off.
std::string shownRow(const VideoMemory& video, int row);

// The standard output of a shell command line.
std::string command(const std::string& line);

}  // namespace ostlin::test

namespace ostlin::test {

// A command running in a detached tmux window of its own tmux server, whose
// socket lies in a temporary directory of its own: tmux removes no socket,
// even at kill-server, so its usual folder would fill with them.
class TmuxPane {
public:
    TmuxPane(const std::string& commandLine, int columns, int rows);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // The pane's rows, trailing blanks off.
    std::vector<std::string> rows() const;
    // Waits up to ten seconds for a row that holds `text`.
    bool waitFor(const std::string& text) const;
    // tmux send-keys with these arguments (key names or -l text).
    void sendKeys(const std::string& keys) const;
    // Any tmux command on this pane's server; its output.
    std::string tmux(const std::string& arguments) const;

private:
    TempDir dir_;
    std::string tmux_;
};

bool haveTmux();

}  // namespace ostlin::test
