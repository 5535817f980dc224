#include "ratio_reporter.h"

namespace larkspan::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) {
            ++failures_;
            continue;
        }
        if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
        // The family's name and its arguments, without repetition or time suffixes.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        Sum& sum = sums_[name];
        sum.seconds += run.real_accumulated_time / static_cast<double>(run.iterations);
        ++sum.runs;
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Seconds(const std::string& name) const {
    auto found = sums_.find(name);
    if (found == sums_.end() || found->second.runs == 0) return -1;
    return found->second.seconds / found->second.runs;
}

}  // namespace larkspan::bench
