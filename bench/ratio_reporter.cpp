/*
 * Records the seconds per iteration of each measured run under the benchmark's name and arguments,
 * and answers a query with the median of the runs stored there.
 */
#include "ratio_reporter.h"

#include <algorithm>

namespace larkspan::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) {
            ++failures_;
            continue;
        }
        // Aggregate rows, such as a mean, would otherwise count the same repetitions twice.
        if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
        // The family's name and its arguments, without repetition or time suffixes.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        seconds_[name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Seconds(const std::string& name) const {
    auto found = seconds_.find(name);
    if (found == seconds_.end() || found->second.empty()) return -1;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace larkspan::bench
