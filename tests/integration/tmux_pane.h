// A terminal for tests: one tmux server of its own (on a socket in a test's
// folder) with one pane running a command, whose screen can be read and
// to which keys can be sent.
//
//   TmuxPane pane(dir / "tmux.sock", 80, 10, "larkspan report ...");
//   pane.Rows();            // the rows that hold anything
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace larkspan::testing {

bool TmuxAvailable();

class TmuxPane {
  public:
    // command is run by the pane's shell; it may hold single quotes.
    TmuxPane(const std::filesystem::path& socket, int width, int height,
             const std::string& command);
    ~TmuxPane();  // ends the server and what runs in it
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool Started() const { return started_; }
    // The rows of the visible screen that hold anything, without trailing blanks.
    std::vector<std::string> Rows() const;
    void Resize(int width) const;
    // keys as tmux names them ("C-c", "Tab", "Enter"), or typed literally.
    void PressKey(const std::string& key) const;
    void Type(const std::string& text) const;

  private:
    std::string tmux_;
    bool started_ = false;
};

}  // namespace larkspan::testing
