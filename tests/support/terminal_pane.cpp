// UTF-8 rows of the cell buffer and shell commands for pane tests.
#include "support/terminal_pane.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>


#include "platform/local_console.h"
#include "session/basic_text.h"

namespace ostlin::test {

std::string shownRow(const VideoMemory& video, int row) {
    std::string text;
    for (int column = 1; column <= VideoMemory::kColumns; ++column) text += cp437Utf8(video.at(row, column).ch);
    return rtrim(text);
}

std::string command(const std::string& line) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
}

}  // namespace ostlin::test

namespace ostlin::test {

TmuxPane::TmuxPane(const std::string& commandLine, int columns, int rows)
    : tmux_("tmux -S " + (dir_ / "tmux") + " -f /dev/null ") {
    command(tmux_ + "new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" +
            commandLine + "' 2>&1");
}

TmuxPane::~TmuxPane() { command(tmux_ + "kill-server 2>/dev/null"); }

std::vector<std::string> TmuxPane::rows() const {
    const std::string pane = tmux("capture-pane -p -t 0");
    std::vector<std::string> rows;
    for (std::size_t start = 0, end; (end = pane.find('\n', start)) != std::string::npos; start = end + 1) {
        rows.push_back(rtrim(pane.substr(start, end - start)));
    }
    return rows;
}

bool TmuxPane::waitFor(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
        for (const std::string& row : rows()) {
            if (row.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void TmuxPane::sendKeys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }

std::string TmuxPane::tmux(const std::string& arguments) const { return command(tmux_ + arguments); }

bool haveTmux() { return !command("command -v tmux").empty(); }

}  // namespace ostlin::test
