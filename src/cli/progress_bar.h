// A one-line progress bar on standard error: counts and the project being
// read, redrawn at most a few times a second and erased at the end.
#pragma once

#include <chrono>
#include <cstdio>

#include "cli/report_runner.h"

namespace larkspan::cli {

class ProgressBar : public ProgressListener {
  public:
    explicit ProgressBar(std::FILE* terminal);
    void Update(std::size_t done, std::size_t total, const std::string& current) override;
    void Finish() override;

    // Whether a bar belongs on this stream for this run.
    static bool Wanted(std::FILE* stream, std::size_t projects, bool quiet);

  private:
    std::FILE* terminal_;
    std::size_t width_ = 80;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace larkspan::cli
