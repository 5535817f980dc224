/*
 * Turns the run-time member kind into a template argument, then reads the file afresh for each
 * metric that kind has, storing a value or an error for each.
 */
#include "analysis/routines.h"

namespace larkspan::analysis {
namespace {

template <MemberKind kKind>
MemberMetrics ScanKindSeparately(const std::string& path) {
    MemberMetrics metrics;
    metrics.kind = kKind;
    ForEachMetricIndex([&](auto index) {
        // Must be decided at compile time: RunMetric does not build for a metric the kind lacks.
        if constexpr (kMetric<index>.Has(kKind)) {
            using Value = MetricValue<index>;
            // Caught per metric, so one failed read or rule leaves the others to run.
            try {
                SetField<index>(metrics, Outcome<Value>(std::in_place_index<0>,
                                                        Value(RunMetric<kKind, index>(path))));
            } catch (const Error& error) {
                SetField<index>(metrics, error);
            }
        }
    });
    return metrics;
}

}  // namespace

// Any other kind value has the rules of classes, as in the fused scan.
MemberMetrics ScanSeparately(MemberKind kind, const std::string& path) {
    MemberMetrics metrics =
        kind == MemberKind::kForm          ? ScanKindSeparately<MemberKind::kForm>(path)
        : kind == MemberKind::kModule      ? ScanKindSeparately<MemberKind::kModule>(path)
        : kind == MemberKind::kUserControl ? ScanKindSeparately<MemberKind::kUserControl>(path)
                                           : ScanKindSeparately<MemberKind::kClass>(path);
    // The fallback scan has set kClass here; the caller gets back the kind it passed.
    metrics.kind = kind;
    return metrics;
}

}  // namespace larkspan::analysis
