/*
 * Runs a command in a detached tmux session and drives it through tmux's command line. The
 * constructor builds a prefix naming the socket, which later calls reuse to reach the same server;
 * /dev/null as configuration keeps the user's settings out. Started() should be checked before the
 * screen is read or keys are sent.
 */
#include "tmux_pane.h"

#include <cstdlib>

#include "cli/usage_hints.h"
#include "command_runner.h"

namespace larkspan::testing {

bool TmuxAvailable() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxPane::TmuxPane(const std::filesystem::path& socket, int width, int height,
                   const std::string& command)
    : tmux_("tmux -f /dev/null -S " + cli::ShellWord(socket.string()) + " ") {
    const std::string start = tmux_ + "new-session -d -s run -x " + std::to_string(width) + " -y " +
                              std::to_string(height) + " " + cli::ShellWord(command);
    // Now and then, with many tests at once, a new tmux server is gone
    // before its first client hears from it ("server exited unexpectedly"):
    // tried again.
    std::string complaint;
    for (int attempt = 0; attempt < 3; ++attempt) {
        complaint = RunShell(start).out;
        // A detached new-session prints nothing on success, so any output counts as failure.
        if (complaint.empty()) break;
    }
    started_ = complaint.empty();
}

TmuxPane::~TmuxPane() {
    RunShell(tmux_ + "kill-server");
}

std::vector<std::string> TmuxPane::Rows() const {
    std::vector<std::string> rows;
    const std::string screen = RunShell(tmux_ + "capture-pane -p -t run").out;
    std::size_t start = 0;
    // Blank rows are dropped, so an index is no screen position: "ab  \n\ncd\n" gives "ab", "cd".
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string row = screen.substr(start, end - start);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

void TmuxPane::Resize(int width) const {
    RunShell(tmux_ + "resize-window -t run -x " + std::to_string(width));
}

void TmuxPane::PressKey(const std::string& key) const {
    RunShell(tmux_ + "send-keys -t run " + key);
}

void TmuxPane::Type(const std::string& text) const {
    // With -l, "Enter" is typed as five letters, not pressed.
    RunShell(tmux_ + "send-keys -t run -l " + cli::ShellWord(text));
}

}  // namespace larkspan::testing
