// A one-line progress bar on a terminal: counts and the project being read.
// The line never reaches the terminal's last column (the width is read
// again at each redraw, so a resized window is followed), is redrawn at most
// ten times a second, and is erased at the end, on an error, and by the
// signal clean-up when a signal ends the run.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/report_runner.h"

namespace larkspan::cli {

class ProgressBar : public ProgressListener {
  public:
    explicit ProgressBar(std::FILE* terminal);
    ~ProgressBar() override;  // erases the line
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(std::size_t done, std::size_t total, const std::string& current) override;
    void Finish() override;

    // Whether a bar belongs on this stream for this run: a terminal that
    // understands the erase sequence, several projects, not quiet.
    static bool Wanted(std::FILE* stream, std::size_t projects, bool quiet);

    // The line for a terminal of width columns, never wider than width - 1.
    static std::string Line(std::size_t done, std::size_t total, const std::string& current,
                            std::size_t width);

  private:
    int fd_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace larkspan::cli
