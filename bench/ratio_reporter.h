// The console output of Google Benchmark, plus a record of each
// benchmark's real time per iteration, so the program can print ratios
// against the baselines measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace larkspan::bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Seconds per iteration of the named benchmark (the median of its
    // repetitions, so one disturbed repetition does not move it), or a
    // negative value when it did not run.
    double Seconds(const std::string& name) const;

    int Failures() const { return failures_; }

  private:
    std::map<std::string, std::vector<double>> seconds_;
    int failures_ = 0;
};

}  // namespace larkspan::bench
