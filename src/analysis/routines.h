// The separate routines behind the member methods: each opens the file at
// the given path, runs the rule of one row of the metric table over its
// lines, closes the file and returns the rule's result; errors are thrown as
// larkspan::Error. ScanMember (larkspan/metrics.h) runs the same rules over
// one read.
//
//   std::int16_t subs = RunMetric<MemberKind::kClass, 12>("classes/clsOrder.cls");
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "analysis/metric_table.h"
#include "analysis/rule_runner.h"
#include "larkspan/metrics.h"
#include "platform/text_reader.h"

namespace larkspan::analysis {

// What a separate routine runs for a metric: its rule (the code structure
// reads whole lines, joined from the pieces of a long one).
template <MemberKind kKind, std::size_t kIndex>
using RoutineRuleOf = std::conditional_t<kIsStructureMetric<RuleOf<kKind, kIndex>>,
                                         JoinedLines<RuleOf<kKind, kIndex>>, RuleOf<kKind, kIndex>>;

// The rule is made once the file is open (the text rules need to know how
// the reader decodes).
template <MemberKind kKind, std::size_t kIndex>
typename RuleOf<kKind, kIndex>::Result RunMetric(const std::string& path) {
    static_assert(kMetric<kIndex>.Has(kKind), "the kind has no such metric");
    return OutOfMemoryAsError([&] {
        platform::TextReader reader(path);
        RoutineRuleOf<kKind, kIndex> rule(MakeRule<kKind, kIndex>(reader.Decoded()));
        auto result = RunRule(reader, rule);
        reader.Close();
        return result;
    });
}

// Every metric of the kind, each from a read of the file of its own: what
// the member methods give one at a time, in the shape of the fused scan.
MemberMetrics ScanSeparately(MemberKind kind, const std::string& path);

}  // namespace larkspan::analysis
