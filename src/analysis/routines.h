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

// A structure metric run alone: an analysis of its own, fed each piece as
// it comes, and the metric's value taken from its result.
template <class Metric>
class StructureRoutine : public PieceFed<CodeStructureRule> {
  public:
    using Result = typename Metric::Result;
    explicit StructureRoutine(bool utf8) : PieceFed<CodeStructureRule>(utf8) {}
    Result Finish() const { return Metric::kTakeFrom(PieceFed<CodeStructureRule>::Finish()); }
};

// What a separate routine runs for a metric: its rule, or for a structure
// metric its StructureRoutine.
template <MemberKind kKind, std::size_t kIndex>
auto MakeRoutineRule(bool utf8) {
    using Rule = RuleOf<kKind, kIndex>;
    if constexpr (kIsStructureMetric<Rule>)
        return StructureRoutine<Rule>(utf8);
    else
        return MakeRule<kKind, kIndex>(utf8);
}

// The rule is made once the file is open (the text rules need to know how
// the reader decodes).
template <MemberKind kKind, std::size_t kIndex>
typename RuleOf<kKind, kIndex>::Result RunMetric(const std::string& path) {
    static_assert(kMetric<kIndex>.Has(kKind), "the kind has no such metric");
    return OutOfMemoryAsError([&] {
        platform::TextReader reader(path);
        auto rule = MakeRoutineRule<kKind, kIndex>(reader.Decoded());
        auto result = RunRule(reader, rule);
        reader.Close();
        return result;
    });
}

// Every metric of the kind, each from a read of the file of its own: what
// the member methods give one at a time, in the shape of the fused scan.
MemberMetrics ScanSeparately(MemberKind kind, const std::string& path);

}  // namespace larkspan::analysis
