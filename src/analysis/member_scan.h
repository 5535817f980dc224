// The fused scan: every rule of a member kind over one pass of its lines.
//
// The rules are the ones the separate routines run (routines.h), made from
// the same rows of the metric table and fed the same lines in the same
// order, so each metric is exactly what its separate call gives: its value,
// or the error number it would raise. A rule that fails stops alone; a read
// error reaches only the rules not yet done.
//
//   MemoryLines lines(text);
//   MemberMetrics m = ScanLines(MemberKind::kClass, lines);
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

#include "analysis/metric_table.h"
#include "analysis/rule_runner.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"

namespace larkspan::analysis {

// Every metric of the kind set to the same error (a file that cannot be
// opened).
MemberMetrics FailedMetrics(MemberKind kind, const Error& error);

// The slot of a metric in the scan of a kind: its rule's, or an absent one
// where the kind does not have the metric.
template <MemberKind kKind, std::size_t kIndex, bool = kMetric<kIndex>.Has(kKind)>
struct ScanSlot {
    using Type = AbsentSlot;
    static Type Make(bool) { return Type(); }
};
template <MemberKind kKind, std::size_t kIndex>
struct ScanSlot<kKind, kIndex, true> {
    using Type = RuleSlot<RuleOf<kKind, kIndex>>;
    static Type Make(bool utf8) { return Type(MakeRule<kKind, kIndex>(utf8)); }
};

// The scan of one member kind: only the rules of the kind exist, each fed
// directly, so no line goes to a metric the kind does not have.
template <MemberKind kKind, class Source>
MemberMetrics ScanKind(Source& source) {
    return [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
        const bool utf8 = source.Decoded();
        std::tuple<typename ScanSlot<kKind, kIndex>::Type...> slots(
            ScanSlot<kKind, kIndex>::Make(utf8)...);
        try {
            while (!source.AtEnd()) {
                const Line line(source.ReadLine());
                (std::get<kIndex>(slots).Feed(line), ...);
            }
        } catch (const Error& error) {
            (std::get<kIndex>(slots).Interrupt(error), ...);
        }
        MemberMetrics metrics;
        metrics.kind = kKind;
        (
            [&] {
                if constexpr (kMetric<kIndex>.Has(kKind))
                    SetField<kIndex>(metrics,
                                     std::get<kIndex>(slots).template Take<MetricValue<kIndex>>());
            }(),
            ...);
        return metrics;
    }
    (std::make_index_sequence<kMetricCount>{});
}

// User controls have the rules of classes (as has any other kind value).
template <class Source>
MemberMetrics ScanLines(MemberKind kind, Source& source) {
    MemberMetrics metrics = kind == MemberKind::kForm     ? ScanKind<MemberKind::kForm>(source)
                            : kind == MemberKind::kModule ? ScanKind<MemberKind::kModule>(source)
                                                          : ScanKind<MemberKind::kClass>(source);
    metrics.kind = kind;
    return metrics;
}

}  // namespace larkspan::analysis
